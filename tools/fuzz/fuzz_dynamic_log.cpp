// libFuzzer entry: a dynamic log through pass 0 and the compliance passes.
#include "tools/fuzz/program_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  app_fuzz::run_dynamic_log(data, size);
  return 0;
}
