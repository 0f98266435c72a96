// One iteration's work of the dynamic acquisition loop, without the instruments: a history
// read of 10 records walked, each line built, shown in the live box, scrambled and written
// to the ADS-B log; then 1022 bytes of NMEA text shown, scrambled, written and watched.
// Reported as log lines per CPU second (target: at least 200,000), with the ADS-B log
// already holding 0 to 1,000,000 lines (the latency loader's capacity: the figure must stay
// flat), with and without auto scroll, on the bare panel model and with the Qt view.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/dynamic/acquisition_parts.h"
#include "app/instruments/dynamic/dynamic_log.h"
#include "app/instruments/dynamic/squitter_log.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/shell/shell_callbacks.h"
#include "app/ui/panel_files.h"
#include "bench/bench_scratch.h"
#include "bench/bench_view.h"
#include "platform/ui/ui.h"

namespace ui = varnel::ui;

namespace {

constexpr int kRecords = 10;
constexpr std::size_t kNmeaBytes = 1022;

// A full history read as the test sets return it: ";"-joined messages and times.
struct History {
  std::string messages, times;
  unsigned long counts[kRecords];
  short channels[kRecords], types[kRecords];

  History() {
    static const char* const kSquitters[] = {"8D4840D6202CC371C32CE0576098", "8D4840D658C382D690C8AC2863A7",
                                             "8D4840D699440994083817000000", "8D4840D6EA447858013C08000000",
                                             "8D4840D6F82300020049B8000000"};
    for (int i = 0; i < kRecords; ++i) {
      if (i) messages += ';', times += ';';
      messages += kSquitters[i % 5];
      char t[24];
      std::snprintf(t, sizeof t, "%.9f", 36000.0 + i * 0.153846153);
      times += t;
      counts[i] = 1;
      channels[i] = static_cast<short>(i % 2);
      types[i] = static_cast<short>(i % 3);
    }
  }
};

// 1022 bytes of a generator's NMEA output, opening with a sentence the watch does not take.
std::string nmea_text() {
  static const char* const kSentences[] = {
      "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n",
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
      "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n"};
  std::string text;
  for (int i = 0; text.size() < kNmeaBytes; ++i) text += kSentences[i % 4];
  text.resize(kNmeaBytes);
  return text;
}

// The dynamic window loaded once, in a temporary folder that also takes the logs.
bool dynamic_window() {
  static ScratchFolder folder("varnel_bench_acquisition");
  static const bool ok = [] {
    if (!folder.ok()) return false;
    varnel::register_panel_files();
    varnel::register_shell_callbacks();
    varnel::register_instrument_callbacks();
    if (varnel::load_dynamic_panels() < 0) return false;
    ui::display_panel(varnel::panels.DYNA_MAIN);
    ui::display_panel(varnel::panels.INST_SETUP);
    return true;
  }();
  return ok;
}

// Lines already in the ADS-B log, written in blocks of ready scrambled lines.
bool prefill(varnel::DynamicLog& log, long lines) {
  const History h;
  std::string block;
  varnel::for_each_history_entry(h.messages, h.times, h.counts, kRecords,
                                 [&](std::string_view m, std::string_view t, int i) {
                                   block += varnel::squitter_log_line(m, t, h.channels[i], h.types[i]);
                                   block.back() = '\r';
                                   block += '\n';
                                   return true;
                                 });
  std::string chunk;
  for (int i = 0; i < 1000; ++i) chunk += block;  // 10,000 lines
  for (long done = 0; done < lines; done += 10000)
    if (!log.write_plain(chunk)) return false;
  return true;
}

void BM_AcquisitionIteration(benchmark::State& state) {
  if (!dynamic_window()) return state.SkipWithError("the dynamic window did not load");
  const long lines_before = state.range(0);
  varnel::app_settings.auto_scroll = static_cast<int>(state.range(1));
  const bool view = state.range(2) != 0;
  if (!with_view(view)) return state.SkipWithError("no view");
  ui::reset_text_box(varnel::panels.INST_SETUP, varnel::INST_SETUP_TEXTBOX, "");
  ui::reset_text_box(varnel::panels.INST_SETUP, varnel::INST_SETUP_NMEADATA, "");

  varnel::DynamicLog adsb, nmea;
  if (!adsb.open("adsb_bench.tmp") || !nmea.open("nmea_bench.tmp")) return state.SkipWithError("no log file");
  if (!prefill(adsb, lines_before)) return state.SkipWithError("the log could not be filled");

  const History h;
  const std::string text = nmea_text();
  const int panel = varnel::panels.INST_SETUP;
  int events = 0, evidence = 0;
  bool ok = true;
  for (auto _ : state) {
    if (view && ++events % 10 == 0) ui::process_system_events();
    varnel::for_each_history_entry(h.messages, h.times, h.counts, kRecords,
                                   [&](std::string_view m, std::string_view t, int i) {
                                     evidence += varnel::fix_evidence(varnel::squitter_type_code(m));
                                     const std::string line = varnel::squitter_log_line(m, t, h.channels[i], h.types[i]);
                                     varnel::show_live_text(panel, varnel::INST_SETUP_TEXTBOX, line);
                                     ok &= adsb.write_line(line);
                                     return true;
                                   });
    varnel::show_live_text(panel, varnel::INST_SETUP_NMEADATA, text);
    varnel::NmeaWatch watch;
    benchmark::DoNotOptimize(watch.feed(text));
    ok &= nmea.write_scrambled(text);
  }
  benchmark::DoNotOptimize(evidence);
  if (view) ui::process_system_events();
  adsb.close();
  nmea.close();
  std::remove("adsb_bench.tmp");
  std::remove("nmea_bench.tmp");
  if (!ok) return state.SkipWithError("a log write failed");
  // Rates are taken over CPU time.
  state.counters["lines_per_cpu_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AcquisitionIteration)
    ->ArgsProduct({{0, 100000, 1000000}, {1, 0}, {0, 1}})
    ->ArgNames({"lines_before", "auto_scroll", "view"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
