// Test-system library: loading connection maps (target: five maps of 30,000 rows in all
// under 100 ms), switching a simulated switch of 6,000 rows (target: under 20 us), saving
// and loading a 10,000-test sequence of about 1.5 MB (target: under 20 ms each), and
// comparing results with a results row each (target: at least 1,000 per second).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/testsys/switch/switch.h"
#include "driver/testsys/txengine/txengine.h"
#include "driver/testsys/utility/database.h"
#include "driver/testsys/utility/utility.h"
#include "tests/driver/testsys/map_fixture.h"
#include "tests/driver/testsys/recording_operator.h"

namespace {

using quorvin::testing::MapRow;

// Builds `count` map rows for one card. The strings live in `text` and each row holds `c_str()`
// pointers into it. The pointers are taken only in the second loop, after every string is in
// place, so growth of `text` cannot move them. Each call clears `text`, so rows from an earlier
// call must be used up, as `write_map` does, before the next call.
std::vector<MapRow> rows(const char* card, int count, std::vector<std::string>& text) {
  text.clear();
  text.reserve(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    char p[16], q[16], relay[16];
    std::snprintf(p, sizeof p, "P%d", i);
    std::snprintf(q, sizeof q, "Q%d", i);
    // The relay text repeats `i % 12 + 1` on both sides of the dot, so it runs from "1.01" to
    // "12.12"; for example, i = 13 gives "2.02". At most five characters, it fits the 16-byte
    // buffer.
    std::snprintf(relay, sizeof relay, "%d.%02d", i % 12 + 1, i % 12 + 1);
    text.emplace_back(p);
    text.emplace_back(q);
    text.emplace_back(relay);
  }
  std::vector<MapRow> out;
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i) * 3;
    // Row i takes the relay text as its second field, "P<i>" as its third and "Q<i>" as its fifth.
    // Only rows whose index is a multiple of 50 (0, 50, 100, …) get "G" in the seventh field.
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
  // Five cards of 6,000 rows each make the 30,000 rows. Switch numbers 1 to 5 are set up with the
  // card type whose map file was just written.
  for (int i = 0; i < 5; ++i) {
    maps.write_map(files[i], rows(types[i], 6000, text));
    quorvin::Switch_init(static_cast<short>(i + 1), types[i], "", "", "GPIB0", "9", "0");
  }
  // Each timed iteration loads all five maps into "work.mdb" again.
  for (auto _ : state)
    quorvin::Switch_Load_MapFile(maps.work().c_str(), "work.mdb", maps.maps().c_str(), "MAPS");
  // If `op` recorded any message during the run, the benchmark is failed with the first one.
  if (!op.messages.empty()) state.SkipWithError(op.messages.front().c_str());
  // Resets the switch layer so that the next benchmark starts with no switches set up.
  quorvin::testsys::switch_reset_layer();
}
BENCHMARK(BM_LoadFiveMaps)->Unit(benchmark::kMillisecond);

void BM_SwitchOnSimulated(benchmark::State& state) {
  quorvin::testing::MapFolder maps;
  quorvin::testing::RecordingOperator op;
  std::vector<std::string> text;
  maps.write_map("map_sim.mdb", rows("PIU", 6000, text));
  quorvin::Switch_init(1, "SIMULATED", "", "", "", "", "");
  // Only switch 1 is simulated. Switches 2 to 5 are set up as not installed.
  for (short sw = 2; sw <= 5; ++sw) quorvin::Switch_init(sw, "NOT INSTALLED", "", "", "", "", "");
  op.file_answer = maps.maps() + "map_sim.mdb";
  // The map is loaded once, outside the timed loop.
  quorvin::Switch_Load_MapFile(maps.work().c_str(), "work.mdb", maps.maps().c_str(), "MAPS");
  // The last row, asked the other way round: both searches run through all rows.
  for (auto _ : state) benchmark::DoNotOptimize(quorvin::Switch_On(1, "Q5999", "P5999"));
  if (quorvin::Switch_On(1, "Q5999", "P5999") != 0) state.SkipWithError("connection not found");
  quorvin::testsys::switch_reset_layer();
}
BENCHMARK(BM_SwitchOnSimulated)->Unit(benchmark::kMicrosecond);

// 10,000 tests of about 150 bytes each in the file.
void fill_sequence() {
  // Restarting first empties the engine, so exactly 10,000 tests are added. The load benchmark
  // checks this count.
  quorvin::TX_RestartEngine();
  for (int i = 0; i < 10000; ++i) {
    const std::string name = "Test step " + std::to_string(i);
    quorvin::TX_AddTestNext(name.c_str(), "Output voltage at full load", "/opt/ate/modules/power.so",
                            "measure_output", "", "", "", "");
  }
}

void BM_SaveSequence10000(benchmark::State& state) {
  quorvin::testing::RecordingOperator op;
  fill_sequence();
  // The process id in the path keeps runs of separate processes from sharing one file.
  const std::string path = "/tmp/varnel_bench_seq_" + std::to_string(::getpid());
  for (auto _ : state)
    if (quorvin::TX_SaveSequence(path.c_str(), nullptr) != 0) state.SkipWithError("save failed");
  // Removes the file and empties the engine for the next benchmark.
  std::remove(path.c_str());
  quorvin::TX_RestartEngine();
}
BENCHMARK(BM_SaveSequence10000)->Unit(benchmark::kMillisecond);

void BM_LoadSequence10000(benchmark::State& state) {
  quorvin::testing::RecordingOperator op;
  fill_sequence();
  const std::string path = "/tmp/varnel_bench_seq_" + std::to_string(::getpid());
  // Saved once, untimed. Every timed iteration then loads this same file.
  quorvin::TX_SaveSequence(path.c_str(), nullptr);
  for (auto _ : state)
    if (quorvin::TX_LoadSequence(path.c_str(), nullptr) != 0) state.SkipWithError("load failed");
  // After many loads the count must still be 10,000, so each load has to replace the sequence
  // rather than add to it.
  if (quorvin::gTXEngine.numTests != 10000) state.SkipWithError("tests lost");
  std::remove(path.c_str());
  quorvin::TX_RestartEngine();
}
BENCHMARK(BM_LoadSequence10000)->Unit(benchmark::kMillisecond);

// Each comparison connects to the results file, inserts its row and disconnects.
void BM_CompareResultLogged(benchmark::State& state) {
  quorvin::testing::MapFolder folder;  // its data-source file names MAPS; add two more
  quorvin::testing::RecordingOperator op;
  const std::string tps = folder.dir + "/tps.db";
  const std::string results = folder.dir + "/results.db";
  // Opened for appending, so the entries already in the file are kept and the TPS and RES lines
  // follow them.
  std::FILE* cfg = std::fopen((folder.dir + "/datasources.cfg").c_str(), "a");
  std::fprintf(cfg, "TPS=%s\nRES=%s\n", tps.c_str(), results.c_str());
  std::fclose(cfg);
  sqlite3* db = nullptr;
  sqlite3_open(tps.c_str(), &db);
  // One module with one condition and one limit. The limit's minimum is 1.00 and its maximum 2.00.
  sqlite3_exec(db,
               "create table Module(IndexNum, ModuleNum, ModuleName, ModuleTestTime, RefDocStepNum, TotalCond, "
               "TotalLimits); insert into Module values(1, 1, 'Power', 1.0, '1', 1, 1);"
               "create table Conditions(IndexNum, ModuleNum, CondNum, CondDesc, CondTypeCode, CondData, "
               "CondUnitType, CondRestriction); insert into Conditions values(1, 1, 1, '', '', '0', '', '');"
               "create table Limits(IndexNum, ModuleNum, LimitNum, LimitDesc, LimitTypeCode, LimitMinVal, "
               "LimitMaxVal, LimitUnitType, LimitRestriction, LimitStepNum);"
               "insert into Limits values(1, 1, 1, 'Supply', 'LU', '1.00', '2.00', 'VDC', '', '1');",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  sqlite3_open(results.c_str(), &db);
  // A results table of 21 columns with no declared types.
  sqlite3_exec(db,
               "create table Results(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u);",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // Order matters: the data and results files are set up by their data-source names before the
  // module data is loaded, and only then is module 1 loaded.
  quorvin::SetupDataFile("TPS", "", 1);
  quorvin::SetupResultsFile("RES", "", 1, 0, 3);
  quorvin::LoadTPSmoduleData();
  quorvin::LoadDataFileModule(1);
  for (auto _ : state) {
    quorvin::TestCounter(0);  // the count would stop the run at 99999
    // The measured value 1.5 lies between the single limit's 1.00 and 2.00.
    benchmark::DoNotOptimize(quorvin::CompareResult(1, 1, 1.5, "", ""));
  }
  // As a rate, the iteration count divided by elapsed time gives rows per second, one row per
  // comparison.
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (!op.messages.empty()) state.SkipWithError(op.messages.front().c_str());
  // Resets the utility and database state set up above.
  quorvin::testsys::utility_reset();
  quorvin::testsys::database_reset();
}
// Wall time: the commits wait on the disk, not on the processor.
BENCHMARK(BM_CompareResultLogged)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
