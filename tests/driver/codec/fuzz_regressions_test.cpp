// Replays every input the codec fuzzer ever crashed on, and its seeds, under the sanitizers
// of the test build.
#include <gtest/gtest.h>

#include "driver/codec/es_decoders.h"
#include "driver/codec/reply_codec.h"
#include "driver/codec/state.h"
#include "tests/driver/fuzz_replay.h"
#include "tools/fuzz/codec_fuzz_input.h"

namespace {

void replay_folder(const char* folder) {
  varnel::testing::replay_folder(folder, codec_fuzz::run_codec_input);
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
