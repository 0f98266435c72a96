// libFuzzer entry of the codec.
#include "tools/fuzz/codec_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec_fuzz::run_codec_input(data, size);
  return 0;
}
