// Comm-B register decoding throughput: a corpus of MB fields spread over every register the
// dispatcher decodes itself (the extended-squitter registers are measured with the squitter
// decoder).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/codec/commb.h"

namespace {

struct Sample {
  short bds;
  std::string mb;
};

std::vector<Sample> make_corpus() {
  const short registers[] = {0x07, 0x0B, 0x0C, 0x10, 0x17, 0x20, 0x21, 0x22, 0x25, 0x30, 0x40,
                             0x41, 0x42, 0x43, 0x48, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56,
                             0x5F, 0x60, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xEA, 0xF1, 0xF2};
  std::mt19937_64 random(20240501);
  std::vector<Sample> corpus;
  for (int i = 0; i < 4096; ++i) {
    char mb[32];
    std::snprintf(mb, sizeof mb, "%014llX", static_cast<unsigned long long>(random() >> 8));
    corpus.push_back({registers[i % std::size(registers)], mb});
  }
  return corpus;
}

void BM_CommbRegisters(benchmark::State& state) {
  const std::vector<Sample> corpus = make_corpus();
  std::size_t i = 0;
  for (auto _ : state) {
    const Sample& s = corpus[i++ % corpus.size()];
    benchmark::DoNotOptimize(codec::Parse_Trans_MS_MB_Field(s.bds, s.mb.c_str()));
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}
BENCHMARK(BM_CommbRegisters);

// The program's own register (BDS 0,5 with an airborne position field).
void BM_CommbRegister05(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(codec::Parse_Trans_MS_MB_Field(0x05, "58C382D690C8AC"));
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}
BENCHMARK(BM_CommbRegister05);

}  // namespace

BENCHMARK_MAIN();
