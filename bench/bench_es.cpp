// Extended-squitter ME decoding throughput over a corpus of the common DF17 message types
// (airborne positions in even/odd pairs, velocities, identification, operational status,
// surface positions). The export path adds the reply decoder and the splitter on top.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/codec/es_decoders.h"

namespace {

std::vector<std::string> make_corpus() {
  // Type code (and subtype) of each slot of the mix, weighted as on air.
  const unsigned mix[][2] = {{11, 0}, {11, 1}, {11, 0}, {11, 1}, {19, 1}, {19, 1}, {19, 3}, {4, 0},
                             {31, 0}, {7, 0},  {7, 1},  {29, 1}, {28, 1}, {0, 0},  {12, 0}, {12, 1}};
  std::mt19937_64 random(20240502);
  std::vector<std::string> corpus;
  for (int i = 0; i < 4096; ++i) {
    const unsigned* m = mix[i % std::size(mix)];
    std::uint64_t me = random() & ((std::uint64_t{1} << 51) - 1);
    me |= std::uint64_t{m[0]} << 51;
    if (m[0] == 19 || m[0] == 31 || m[0] == 28) me = (me & ~(std::uint64_t{7} << 48)) | (std::uint64_t{m[1]} << 48);
    if (m[0] == 29) me = (me & ~(std::uint64_t{3} << 49)) | (std::uint64_t{1} << 49);
    if (m[0] == 31) me = (me & ~(std::uint64_t{7} << 13)) | (std::uint64_t{2} << 13);  // version 2
    if (m[0] >= 5 && m[0] <= 18 && m[0] != 19) {
      me = (me & ~(std::uint64_t{1} << 34)) | (std::uint64_t{m[1]} << 34);  // CPR format bit
    }
    char text[16];
    std::snprintf(text, sizeof text, "%014llX", static_cast<unsigned long long>(me));
    corpus.emplace_back(text);
  }
  return corpus;
}

void BM_Es260b(benchmark::State& state) {
  const std::vector<std::string> corpus = make_corpus();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(codec::Parse_Trans_MS_ME_Field_260B(17, 5, corpus[i++ % corpus.size()].c_str()));
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}
BENCHMARK(BM_Es260b);

void BM_EsAdsr(benchmark::State& state) {
  const std::vector<std::string> corpus = make_corpus();
  std::size_t i = 0;
  short imf = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(codec::Parse_Trans_MS_ME_Field_ADSR(18, 6, corpus[i++ % corpus.size()].c_str(), &imf));
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}
BENCHMARK(BM_EsAdsr);

void BM_EsTisb(benchmark::State& state) {
  const std::vector<std::string> corpus = make_corpus();
  std::size_t i = 0;
  short imf = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(codec::Parse_Trans_MS_ME_Field_TISB(18, 2, corpus[i++ % corpus.size()].c_str(), &imf));
  }
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}
BENCHMARK(BM_EsTisb);

}  // namespace

BENCHMARK_MAIN();
