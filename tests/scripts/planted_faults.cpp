// Cases that end their test process in each way a case can: by a crash (an abort, a null
// pointer's dereference) and by a hang the watchdog cuts, each with a case behind it that
// never runs, and by a stop of the whole process, watchdog and all, that only CTest's time
// limit ends; cases that pass, fail and skip as usual; and one that leaves its umask changed,
// which fails it, with the case after it starting clean. Never among the project's tests:
// run_ctest_test.py runs them under a CTest of their own and reads the test command's summary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

mode_t current_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

const mode_t umask_at_start = current_umask();

TEST(PlantedAbort, PassesFirst) {}
TEST(PlantedAbort, Aborts) { std::abort(); }
TEST(PlantedAbort, ComesAfterTheAbort) {}

TEST(PlantedNull, Dereferences) {
  // Volatile: the compiler neither sees that it is null nor leaves the store out.
  volatile int* volatile pointer = nullptr;
  *pointer = 1;
}
TEST(PlantedNull, ComesAfterTheDereference) {}
TEST(PlantedNull, ComesLast) {}

TEST(PlantedHang, Pauses) {
  for (;;) pause();
}
TEST(PlantedHang, ComesAfterThePause) {}

TEST(PlantedStop, Stops) {
  // In a process group of its own, so that no stop and continue sent to the group that ran
  // the tests (job control, a loaded host's stalls) wakes it; stopped again should anything
  // else continue it, so that it never runs on to its watchdog.
  setpgid(0, 0);
  for (;;) raise(SIGSTOP);
}

TEST(PlantedPlain, Passes) {}
TEST(PlantedPlain, Fails) { ADD_FAILURE() << "planted failure"; }
TEST(PlantedPlain, Skips) { GTEST_SKIP() << "planted skip"; }
TEST(PlantedPlain, LeavesItsUmaskChanged) { umask(current_umask() ^ 07); }
TEST(PlantedPlain, StartsClean) { EXPECT_EQ(current_umask(), umask_at_start); }

}  // namespace
