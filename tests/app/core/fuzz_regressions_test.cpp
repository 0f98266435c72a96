// Replays every input the file-reader fuzzer kept, and its seeds: a fault aborts or is
// reported by the sanitizers.
#include <gtest/gtest.h>

#include "app/core/settings.h"
#include "tests/driver/fuzz_replay.h"
#include "tools/fuzz/shell_fuzz_input.h"

namespace {

class FileReaderFuzzRegressions : public ::testing::Test {
 protected:
  void TearDown() override {
    varnel::reset_settings();
    varnel::abort_flag = 1;
  }
};

TEST_F(FileReaderFuzzRegressions, KeptInputsRunClean) {
  varnel::testing::replay_folder(SHELL_FUZZ_REGRESSIONS, shell_fuzz::run_shell_input);
}

TEST_F(FileReaderFuzzRegressions, SeedsRunClean) {
  varnel::testing::replay_folder(SHELL_FUZZ_SEEDS, shell_fuzz::run_shell_input);
}

}  // namespace
