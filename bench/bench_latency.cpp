// The latency run on a 10-hour test (4800 baud): the loader over about 200,000 NMEA lines
// (36,000 GGA fixes) and 234,000 ADS-B lines (72,000 airborne positions), then the four
// steps. Targets: loader and steps under 0.5 s, the four steps alone under 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/driver_binding.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/latency.h"
#include "app/dynamic_analysis/latency_loader.h"
#include "driver/codec/codec_exports.h"
#include "tools/fixtures/nmea_log.h"

namespace {

namespace fs = std::filesystem;
using namespace varnel;

// Writes both fixture logs once, into a folder named by process id so that simultaneous runs keep
// apart. It also sets the position reference to the track's start and binds the squitter decoder,
// both of which the loader needs.
struct Logs {
  fs::path dir;
  std::string adsb, nmea;
  Logs() {
    dir = fs::temp_directory_path() / ("varnel_bench_latency_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    adsb = (dir / "test.ads").string();
    nmea = (dir / "test.nme").string();
    fixtures::NmeaTrack track;
    track.knots = 150.0;
    track.track_deg = 90.0;
    track.fixes = 36000;
    track.others_per_fix = 4;
    fixtures::LaggingReports reports;
    reports.seconds = 36000.0 - 1.0;
    reports.other_squitters = true;
    fixtures::write_nmea_log(nmea, track);
    fixtures::write_lagging_adsb_log(adsb, track, reports);
    position_reference.latitude_deg = track.start_lat;
    position_reference.longitude_deg = track.start_lon;
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
    abort_flag = 0;
  }
  // Removes the folder with both logs, at process end since the object lives in a static.
  ~Logs() { fs::remove_all(dir); }
  // The loader runs only when both files open; each file that did open is closed either way.
  void load() const {
    std::FILE* a = std::fopen(adsb.c_str(), "rb");
    std::FILE* n = std::fopen(nmea.c_str(), "rb");
    if (a && n) load_latency_data(a, n);
    if (a) std::fclose(a);
    if (n) std::fclose(n);
  }
};

// A function-local static, so the logs are written once, on the first call, and both benchmarks
// share them.
const Logs& logs() {
  static const Logs l;
  return l;
}

void four_steps() {
  const int start = find_steady_speed_start();
  const int truth_start = find_truth_start(start);
  find_instantaneous_latency(start, truth_start);
  const double a = average_latency_series.size() > 0 ? average_latency_series.y[0] : 0.0;
  sweep_latency_offset(start, truth_start, a, a);
}

// Both logs are reloaded each iteration, so the time covers the loader as well as the steps.
void BM_LoadAndFourSteps(benchmark::State& state) {
  const Logs& l = logs();
  for (auto _ : state) {
    l.load();
    four_steps();
  }
  state.counters["truth"] = static_cast<double>(truth_records.size());
  state.counters["reports"] = static_cast<double>(report_records.size());
}
BENCHMARK(BM_LoadAndFourSteps)->Unit(benchmark::kMillisecond);

// Loaded once, before timing, so only the four steps are measured.
void BM_FourSteps(benchmark::State& state) {
  logs().load();
  for (auto _ : state) four_steps();
  state.counters["latency_points"] = static_cast<double>(latency_series.size());
}
BENCHMARK(BM_FourSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
