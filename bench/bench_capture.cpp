// Reading a long ADS-B data file through the static capture readers: the static "Load..."
// also reaches dynamic logs, and a ten-hour log has about 200,000 lines. Target: at least
// one million lines per second on one core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/capture/adsb_capture.h"
#include "app/capture/data_tables.h"
#include "app/capture/uat_capture.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/varnel.h"
#include "driver/codec/codec_exports.h"

namespace {

constexpr int kLines = 200000;

// Register replies of about 120 characters (fields 9 to 18 hold the test set's position).
std::string reply_lines() {
  static const char* const kMe[] = {"202CC371C32CE0", "58C382D690C8AC", "99440994083817", "9B06B6AF189400"};
  std::string text;
  text.reserve(static_cast<std::size_t>(kLines) * 124);
  for (int i = 0; i < kLines; ++i) {
    text += "PASS,GICB Reply, 05, 1090.000, -52.00, 12.50,10597059,\"";
    text += kMe[i % 4];
    text += "\", 0, PASS,39,02,1525,NORT, PASS,077,30,0050,WEST,  0.25, 120.5\n";
  }
  return text;
}

std::string write_log(const std::string& header) {
  char path[] = "/tmp/varnel_bench_capture_XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  varnel::write_data_file(path, header + reply_lines(), varnel::TrailerKind::Static);
  return path;
}

void prepare() {
  varnel::abort_flag = 0;
  varnel::driver.Quorvin2_Parse_MS_MB_Field_GICB = &::Quorvin2_Parse_MS_MB_Field_GICB;
}

void BM_ReadAdsbFile(benchmark::State& state) {
  prepare();
  const std::string path = write_log("[AIRBORNE]\n");
  for (auto _ : state) {
    varnel::clear_adsb_stores();
    benchmark::DoNotOptimize(varnel::read_adsb_file(path.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadAdsbFile)->Unit(benchmark::kMillisecond);

void BM_ReadUatFileOfReplyLines(benchmark::State& state) {
  prepare();
  const std::string path = write_log("[AIRBORNE]\n");
  for (auto _ : state) {
    varnel::uat_airborne_store.clear();
    benchmark::DoNotOptimize(varnel::read_uat_file(path.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadUatFileOfReplyLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
