// libFuzzer entry of the test executive's sequence-file load (and save of what loaded).
#include "tools/fuzz/sequence_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sequence_fuzz::run_sequence_input(data, size);
  return 0;
}
