// Replays the program fuzzers' seeds and every input they kept, through the same entries
// the fuzzers use, under the sanitizers of the test build: one folder per target.
#include <gtest/gtest.h>

#include "tests/driver/fuzz_replay.h"
#include "tools/fuzz/program_fuzz_input.h"

namespace {

struct Target {
  const char* folder;
  void (*run)(const std::uint8_t*, std::size_t);
};
const Target kTargets[] = {
    {"static_capture", app_fuzz::run_static_capture},
    {"dynamic_log", app_fuzz::run_dynamic_log},
    {"latency_logs", app_fuzz::run_latency_logs},
    {"port_files", app_fuzz::run_port_and_source_files},
};

TEST(ProgramFuzzReplay, SeedsAndKeptInputsRunClean) {
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.folder);
    varnel::testing::replay_folder(std::string(PROGRAM_FUZZ_SEEDS) + "/" + t.folder, t.run);
    varnel::testing::replay_folder(std::string(PROGRAM_FUZZ_REGRESSIONS) + "/" + t.folder, t.run);
  }
}

}  // namespace
