// libFuzzer entry: a static capture (ADS-B and UAT) through the static analysis.
#include "tools/fuzz/program_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  app_fuzz::run_static_capture(data, size);
  return 0;
}
