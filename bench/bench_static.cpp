// The static analysis on the toolkit model without a view: a whole run of the analysis
// button on the largest capture pair (30 passed register replies per state, UF4 and
// antenna lines, long lines; six complete UAT records), and the analysis alone on loaded
// stores (row checks, verdicts, a report of about 25,000 characters and the error log).
// Targets: under 5 ms per run, under 0.5 ms per analysis in CPU time and in wall time (the
// analysis processes events between its steps but never waits, so nothing may sleep in it).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/capture/data_tables.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/error_log.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/shell/mode_loop.h"
#include "app/static_analysis/static_analysis.h"
#include "app/static_analysis/static_report.h"
#include "app/ui/panel_files.h"
#include "bench/bench_scratch.h"
#include "driver/codec/codec_exports.h"
#include "platform/ui/ui.h"

namespace {

long no_reference(double, double) { return 0; }

std::string register_reply(int address, const char* me, std::size_t pad) {
  std::string line = "PASS,GICB Reply, 05, 1090.000, -52.00, 12.50," + std::to_string(address) + ",\"" + me +
                     "\", 0, PASS,39,02,1525,NORT, PASS,077,30,0050,WEST,  0.25, 120.5";
  if (line.size() < pad) line.append(pad - line.size(), ' ');
  return line + "\n";
}

std::string adsb_capture() {
  static const char* const kMe[] = {"202CC371C32CE0", "58C382D690C8AC", "99440994083817", "F8230006004AB8",
                                    "E1100400000000"};
  std::string uf4 = "UF4";
  for (int i = 1; i <= 13; ++i) uf4 += ",x";
  uf4 += ",PASS,38000\n";
  std::string text = "[AIRBORNE]\n";
  for (int i = 0; i < 30; ++i) text += register_reply(0xA00001, kMe[i % 5], i % 2 ? 1020 : 0);
  text += uf4 + "[SURFACE]\n";
  for (int i = 0; i < 30; ++i) text += register_reply(0xA00001, i % 5 == 1 ? "30000000000000" : kMe[i % 5], i % 2 ? 1020 : 0);
  return text + "[ANTENNA]\nANT,Bottom\n";
}

std::string uat_record(int n) {
  std::string line;
  for (int i = 0; i <= 128; ++i) {
    if (i) line += ",";
    if (i < 4) line += "PASS";
    else if (i == 8) line += std::to_string(0xA00001);
    else if (i == 62 || i == 70) line += std::to_string(2 + n % 3);
    else line += i % 2 ? "PASS" : std::to_string(i + n);
  }
  return line + "\r\n";
}

std::string uat_capture() {
  std::string text = "[AIRBORNE]\n";
  for (int n = 0; n < 3; ++n) text += uat_record(n);
  text += "[SURFACE]\n";
  for (int n = 3; n < 6; ++n) text += uat_record(n);
  return text + "[ANTENNA]\nANT,Top\n";
}

// A temporary program folder with both captures, the static window built and both loaded.
struct Setup {
  ScratchFolder folder{"varnel_bench_static"};
  const std::filesystem::path& dir = folder.path();
  bool built = false;
  Setup() {
    std::filesystem::create_directory("static_log");
    varnel::abort_flag = 0;
    varnel::driver.Quorvin2_Parse_MS_MB_Field_GICB = &::Quorvin2_Parse_MS_MB_Field_GICB;
    varnel::driver.Quorvin2_Set_SurfacePos_Reference = &no_reference;
    // A copy of the program running on the machine must not take the window's place.
    varnel::single_instance_name = "varnel-bench-" + std::to_string(getpid());
    varnel::register_panel_files();
    varnel::ui::reset();
    varnel::store_route_defaults();
    built = varnel::build_static_window() == 1;
    const std::string ads = (dir / "static_log/a.ads").string(), uat = (dir / "static_log/u.uat").string();
    varnel::write_data_file(ads, adsb_capture(), varnel::TrailerKind::Static);
    varnel::write_data_file(uat, uat_capture(), varnel::TrailerKind::Static);
    std::snprintf(varnel::adsb_file_path, sizeof varnel::adsb_file_path, "%s", ads.c_str());
    std::snprintf(varnel::uat_file_path, sizeof varnel::uat_file_path, "%s", uat.c_str());
  }
  ~Setup() { varnel::ui::reset(); }
};

int run() {
  return varnel::run_static_analysis(varnel::panels.DATAPNL, varnel::DATAPNL_STATICANALYSIS, varnel::ui::kEventCommit,
                                     nullptr, 0, 0);
}

void BM_RunStaticAnalysis(benchmark::State& state) {
  Setup setup;
  if (!setup.built) {
    state.SkipWithError("the static window was not built");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["report_chars"] = static_cast<double>(std::strlen(varnel::static_report_text));
}
BENCHMARK(BM_RunStaticAnalysis)->Unit(benchmark::kMillisecond);

void BM_AnalyzeLoadedStores(benchmark::State& state) {
  Setup setup;
  if (!setup.built) {
    state.SkipWithError("the static window was not built");
    return;
  }
  run();
  for (auto _ : state) {
    varnel::error_log_text[0] = '\0';
    varnel::analyze_static_compliance();
  }
  state.counters["report_chars"] = static_cast<double>(std::strlen(varnel::static_report_text));
}
BENCHMARK(BM_AnalyzeLoadedStores)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
