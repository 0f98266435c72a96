// libFuzzer entry: the COM-port and data-source files.
#include "tools/fuzz/program_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  app_fuzz::run_port_and_source_files(data, size);
  return 0;
}
