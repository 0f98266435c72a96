// libFuzzer entry of the test-set driver's reply and history parsers and readers.
#include "tools/fuzz/brask_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brask_fuzz::run_brask_input(data, size);
  return 0;
}
