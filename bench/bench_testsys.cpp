// Test-system switch layer: loading connection maps (target: five maps of 30,000 rows in
// all under 100 ms) and switching a simulated switch of 6,000 rows (target: under 20 us).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/testsys/switch/switch.h"
#include "tests/driver/testsys/map_fixture.h"
#include "tests/driver/testsys/recording_operator.h"

namespace {

using quorvin::testing::MapRow;

std::vector<MapRow> rows(const char* card, int count, std::vector<std::string>& text) {
  text.clear();
  text.reserve(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    char p[16], q[16], relay[16];
    std::snprintf(p, sizeof p, "P%d", i);
    std::snprintf(q, sizeof q, "Q%d", i);
    std::snprintf(relay, sizeof relay, "%d.%02d", i % 12 + 1, i % 12 + 1);
    text.emplace_back(p);
    text.emplace_back(q);
    text.emplace_back(relay);
  }
  std::vector<MapRow> out;
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i) * 3;
    out.push_back(MapRow{card, text[k + 2].c_str(), text[k].c_str(), "", text[k + 1].c_str(), "", i % 50 ? "" : "G",
                         ""});
  }
  return out;
}

void BM_LoadFiveMaps(benchmark::State& state) {
  quorvin::testing::MapFolder maps;
  quorvin::testing::RecordingOperator op;
  const char* const types[] = {"PIU", "ERU", "AIU", "419C", "CDS"};
  const char* const files[] = {"map_piu.mdb", "map_eru.mdb", "map_aiu.mdb", "map_419C.mdb", "map_cds.mdb"};
  std::vector<std::string> text;
  for (int i = 0; i < 5; ++i) {
    maps.write_map(files[i], rows(types[i], 6000, text));
    quorvin::Switch_init(static_cast<short>(i + 1), types[i], "", "", "GPIB0", "9", "0");
  }
  for (auto _ : state)
    quorvin::Switch_Load_MapFile(maps.work().c_str(), "work.mdb", maps.maps().c_str(), "MAPS");
  if (!op.messages.empty()) state.SkipWithError(op.messages.front().c_str());
  quorvin::testsys::switch_reset_layer();
}
BENCHMARK(BM_LoadFiveMaps)->Unit(benchmark::kMillisecond);

void BM_SwitchOnSimulated(benchmark::State& state) {
  quorvin::testing::MapFolder maps;
  quorvin::testing::RecordingOperator op;
  std::vector<std::string> text;
  maps.write_map("map_sim.mdb", rows("PIU", 6000, text));
  quorvin::Switch_init(1, "SIMULATED", "", "", "", "", "");
  for (short sw = 2; sw <= 5; ++sw) quorvin::Switch_init(sw, "NOT INSTALLED", "", "", "", "", "");
  op.file_answer = maps.maps() + "map_sim.mdb";
  quorvin::Switch_Load_MapFile(maps.work().c_str(), "work.mdb", maps.maps().c_str(), "MAPS");
  // The last row, asked the other way round: both searches run through all rows.
  for (auto _ : state) benchmark::DoNotOptimize(quorvin::Switch_On(1, "Q5999", "P5999"));
  if (quorvin::Switch_On(1, "Q5999", "P5999") != 0) state.SkipWithError("connection not found");
  quorvin::testsys::switch_reset_layer();
}
BENCHMARK(BM_SwitchOnSimulated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
