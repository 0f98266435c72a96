// libFuzzer entry of the shell's file readers (varnel.cfg, data-file trailers, setup files,
// the error log).
#include "tools/fuzz/shell_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  shell_fuzz::run_shell_input(data, size);
  return 0;
}
