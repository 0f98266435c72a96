// Replays every input the codec fuzzer ever crashed on, and its seeds, under the sanitizers
// of the test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/codec/es_decoders.h"
#include "driver/codec/reply_codec.h"
#include "driver/codec/state.h"
#include "tools/fuzz/codec_fuzz_input.h"

namespace {

void replay_folder(const std::filesystem::path& folder) {
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    codec_fuzz::run_codec_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

class FuzzRegressions : public ::testing::Test {
 protected:
  void TearDown() override {
    codec::reset_state_to_load();
    codec::reset_es_memory_to_load();
    codec::reset_reply_words_to_load();
  }
};

TEST_F(FuzzRegressions, CrashInputsRunClean) { replay_folder(CODEC_FUZZ_REGRESSIONS); }

TEST_F(FuzzRegressions, SeedsRunClean) { replay_folder(CODEC_FUZZ_SEEDS); }

}  // namespace
