// Replays every input the reply fuzzer kept, and its seeds, under the sanitizers of the
// test build: a fault aborts or is reported by them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/brask/core.h"
#include "tools/fuzz/brask_fuzz_input.h"

namespace {

void replay_folder(const std::filesystem::path& folder) {
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    brask_fuzz::run_brask_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << folder;
}

class ReplyFuzzRegressions : public ::testing::Test {
 protected:
  void TearDown() override { brask::reset_driver_to_load(); }
};

TEST_F(ReplyFuzzRegressions, KeptInputsRunClean) { replay_folder(BRASK_FUZZ_REGRESSIONS); }

TEST_F(ReplyFuzzRegressions, SeedsRunClean) { replay_folder(BRASK_FUZZ_SEEDS); }

}  // namespace
