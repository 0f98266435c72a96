// Throughput of the codec exports the program calls for every logged squitter and every
// stored register: a corpus of DF17 squitters over all common type codes (identification,
// surface and airborne positions in even/odd pairs, velocities of all four subtypes,
// aircraft status, target state, operational status).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/codec/codec_exports.h"

namespace {

struct Squitter {
  std::string raw;  // 28 digits
  std::string me;   // 14 digits
};

// ME with the given type code and subtype, every other bit random.
std::uint64_t make_me(std::mt19937_64& random, unsigned tc, int subtype) {
  std::uint64_t me = (random() & ((std::uint64_t{1} << 51) - 1)) | std::uint64_t{tc} << 51;
  if (subtype >= 0) me = (me & ~(std::uint64_t{7} << 48)) | std::uint64_t(subtype) << 48;
  return me;
}

std::vector<Squitter> make_corpus() {
  struct Kind {
    unsigned tc;
    int subtype;  // -1: random
    int weight;
  } kinds[] = {
      {4, -1, 2},  {1, -1, 1},  {5, -1, 1},  {7, -1, 1},  {9, -1, 3},  {11, -1, 6}, {12, -1, 2}, {18, -1, 1},
      {20, -1, 1}, {19, 1, 6},  {19, 2, 1},  {19, 3, 2},  {19, 4, 1},  {28, 1, 1},  {28, 2, 1},  {29, 1, 2},
      {31, 0, 1},  {31, 1, 1},  {0, -1, 1},
  };
  std::vector<const Kind*> wheel;
  for (const Kind& k : kinds)
    for (int i = 0; i < k.weight; ++i) wheel.push_back(&k);

  std::mt19937_64 random(1090);
  std::vector<Squitter> corpus;
  for (int i = 0; i < 4096; ++i) {
    const Kind& k = *wheel[random() % wheel.size()];
    const unsigned address = static_cast<unsigned>(random() & 0xFFFFFF) % 64;  // a few aircraft, so CPR pairs form
    std::uint64_t me = make_me(random, k.tc, k.subtype);
    if (k.tc >= 5 && k.tc <= 22 && k.tc != 19) me ^= std::uint64_t(i & 1) << 34;  // alternate the CPR format bit
    char raw[32], me_text[16];
    std::snprintf(me_text, sizeof me_text, "%014llX", static_cast<unsigned long long>(me));
    std::snprintf(raw, sizeof raw, "8D%06X%s%06llX", 0x400000 + address, me_text,
                  static_cast<unsigned long long>(random() & 0xFFFFFF));
    corpus.push_back({raw, me_text});
  }
  return corpus;
}

const std::vector<Squitter>& corpus() {
  static const std::vector<Squitter> c = make_corpus();
  return c;
}

void BM_AdsbConvertRawToFields(benchmark::State& state) {
  const auto& squitters = corpus();
  std::vector<std::vector<char>> raws;
  for (const auto& s : squitters) raws.emplace_back(s.raw.begin(), s.raw.end() + 1);  // with the null
  short df = 0, bits = 0, ii = 0;
  char aa[40];
  static char decoded[2048];
  std::size_t i = 0;
  for (auto _ : state) {
    auto& raw = raws[i++ % raws.size()];
    benchmark::DoNotOptimize(
        Quorvin2_ADS_B_Convert_Raw_To_Fields(raw.data(), &df, &bits, aa, &ii, decoded, 4.0, 52.0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}
BENCHMARK(BM_AdsbConvertRawToFields);

// The program passes register 5 with an extended-squitter field for every stored register.
void BM_ParseMbFieldGicb(benchmark::State& state) {
  const auto& squitters = corpus();
  std::vector<std::vector<char>> fields;
  for (const auto& s : squitters) fields.emplace_back(s.me.begin(), s.me.end() + 1);
  static char decoded[2048];
  std::size_t i = 0;
  for (auto _ : state) {
    auto& me = fields[i++ % fields.size()];
    benchmark::DoNotOptimize(Quorvin2_Parse_MS_MB_Field_GICB(5, me.data(), decoded));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}
BENCHMARK(BM_ParseMbFieldGicb);

}  // namespace

BENCHMARK_MAIN();
