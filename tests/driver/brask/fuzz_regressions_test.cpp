// Replays every input the reply fuzzer kept, and its seeds: a fault aborts or is reported
// by the sanitizers.
#include <gtest/gtest.h>

#include "driver/brask/core.h"
#include "tests/driver/fuzz_replay.h"
#include "tools/fuzz/brask_fuzz_input.h"

namespace {

class ReplyFuzzRegressions : public ::testing::Test {
 protected:
  void TearDown() override { brask::reset_driver_to_load(); }
};

TEST_F(ReplyFuzzRegressions, KeptInputsRunClean) {
  varnel::testing::replay_folder(BRASK_FUZZ_REGRESSIONS, brask_fuzz::run_brask_input);
}

TEST_F(ReplyFuzzRegressions, SeedsRunClean) {
  varnel::testing::replay_folder(BRASK_FUZZ_SEEDS, brask_fuzz::run_brask_input);
}

}  // namespace
