// libFuzzer entry: an ADS-B log and an NMEA log (split at the first NUL) through the latency run.
#include "tools/fuzz/program_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  app_fuzz::run_latency_logs(data, size);
  return 0;
}
