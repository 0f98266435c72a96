// The compliance test's passes 0-5 over a 300,000-line dynamic log (about 13 hours of
// what an aircraft transmits), on the toolkit model without a view. Target: under 0.5 s
// on one core. The counter store_bytes is what the run's decoded lines take.
// VARNEL_BENCH_LOG=<path> keeps the log there (to open it in the program).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/driver_binding.h"
#include "app/core/error_log.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/compliance_run.h"
#include "app/ui/panel_files.h"
#include "driver/codec/codec_exports.h"
#include "platform/ui/ui.h"
#include "tools/fixtures/dynamic_log.h"

namespace {

constexpr int kLines = 300000;

// Accelerates to a steady 60 kt north (a slow flight stays clear of the pole), then sends
// at the aircraft's rates.
std::string write_log(int& lines) {
  using namespace varnel::fixtures;
  Flight f;
  add_legs(f, 20, 55.0);
  add_legs(f, 10, 65.0);
  add_legs(f, kLines * 2 / 13, 60.0);
  f.first.callsign = "VRN123";
  f.first.category = 1;
  f.script = [](int k, Second& s) { s.sends = transmitted_second(k); };
  DynamicLog log;
  append_flight(log, f);
  lines = log.line_count();
  const char* keep = std::getenv("VARNEL_BENCH_LOG");
  std::string path = keep != nullptr ? keep : "";
  if (path.empty()) {
    char tmpl[] = "/tmp/varnel_bench_compliance_XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    path = tmpl;
  }
  log.write(path);
  return path;
}

void prepare() {
  using namespace varnel;
  abort_flag = 0;
  driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
  position_reference.latitude_deg = fixtures::kStartLat;
  position_reference.longitude_deg = fixtures::kStartLon;
  register_panel_files();
  panels.REP_PG1 = ui::load_panel(0, kDynamicReportUir, REP_PG1);
  panels.REP_PG2 = ui::load_panel(0, kDynamicReportUir, REP_PG2);
  panels.REP_PG3 = ui::load_panel(0, kDynamicReportUir, REP_PG3);
  panels.REP_PG4 = ui::load_panel(0, kDynamicReportUir, REP_PG4);
  panels.AC_SUMMARY = ui::load_panel(0, kDynamicReportUir, AC_SUMMARY);
}

void BM_CompliancePasses(benchmark::State& state) {
  prepare();
  int lines = 0;
  const std::string path = write_log(lines);
  std::size_t store_bytes = 0;
  for (auto _ : state) {
    varnel::clear_error_log_text();
    benchmark::DoNotOptimize(varnel::run_compliance_passes(path.c_str()));
    store_bytes = varnel::decode_store.bytes();
    varnel::decode_store.clear();
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["lines"] = lines;
  state.counters["store_bytes"] = static_cast<double>(store_bytes);
  if (std::getenv("VARNEL_BENCH_LOG") == nullptr) std::remove(path.c_str());
}
BENCHMARK(BM_CompliancePasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
