#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sys/process.h"
#include "tools/fixtures/hang_bound.h"

namespace varnel::sys {

TEST(SingleInstance, SecondStartFindsTheFirstAndAsksItToRaise) {
  const std::string name = "varnel-test-" + std::to_string(::getpid());
  SingleInstance first;
  ASSERT_EQ(first.acquire(name, true), InstanceCheck::First);
  EXPECT_FALSE(first.take_raise_request());

  SingleInstance second;
  EXPECT_EQ(second.acquire(name, true), InstanceCheck::OtherRunning);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(first.take_raise_request());
  EXPECT_FALSE(first.take_raise_request());

  // Without activation the other instance is found but not disturbed.
  EXPECT_EQ(second.acquire(name, false), InstanceCheck::OtherRunning);
  EXPECT_FALSE(first.take_raise_request());

  first.release();
  EXPECT_EQ(second.acquire(name, true), InstanceCheck::First);
}

// Anyone can bind an abstract socket name: a name held by someone else must not stop this
// user's program, and two copies of this user must still find each other.
TEST(SingleInstance, ANameHeldBySomeoneElseCountsAsNoInstance) {
  const struct {
    const char* name;
    bool other_user;  // a listener of another user; else a socket that takes no connection
  } cases[] = {{"another user's listener", true}, {"a socket that is not listening", false}};
  const char* not_run = nullptr;
  for (const auto& c : cases) {
    if (c.other_user && ::geteuid() != 0) {  // CI runs as root
      not_run = c.name;
      continue;
    }
    const std::string name = "varnel-squat-" + std::to_string(::getpid()) + "-" + std::to_string(c.other_user);
    // The first name this user's program tries.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string key = name + "-" + std::to_string(::geteuid());
    std::memcpy(addr.sun_path + 1, key.data(), key.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());

    pid_t squatter = -1;
    int held = -1;
    if (c.other_user) {
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      squatter = ::fork();
      ASSERT_GE(squatter, 0);
      if (squatter == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(1);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(s, 4) != 0) ::_exit(2);
        const char ok = 1;
        [[maybe_unused]] auto w = ::write(ready[1], &ok, 1);
        for (;;) ::pause();
      }
      ::close(ready[1]);
      char ok = 0;
      ASSERT_EQ(::read(ready[0], &ok, 1), 1) << "the squatter could not bind";
      ::close(ready[0]);
    } else {
      held = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&addr), len), 0);
    }

    SingleInstance first;
    EXPECT_EQ(first.acquire(name, true), InstanceCheck::First) << c.name;
    EXPECT_TRUE(first.held()) << c.name;
    SingleInstance second;
    EXPECT_EQ(second.acquire(name, true), InstanceCheck::OtherRunning) << c.name;
    EXPECT_TRUE(first.take_raise_request()) << c.name;

    if (squatter > 0) {
      ::kill(squatter, SIGKILL);
      ::waitpid(squatter, nullptr, 0);
    }
    if (held >= 0) ::close(held);
  }
  // A skip after the cases that ran, so that they still count and this one shows.
  if (not_run) GTEST_SKIP() << "case \"" << not_run << "\" not run: acting as another user needs root";
}

TEST(StartDetached, RunsTheProgramWithArgumentsInItsFolderWithoutAShell) {
  char tmpl[] = "/tmp/varnel_spawnXXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  // The argument carries shell syntax that must arrive as plain text.
  ASSERT_TRUE(start_detached("/bin/sh", {"-c", "printf '%s' \"$0\" > out.txt", "a b;$(x)"}, dir.string()));
  const auto out = dir / "out.txt";
  // The program runs on its own: its file is waited for, up to a bound that only ends a hang.
  std::string text;
  varnel::testing::wait_until([&] {
    std::ifstream in(out);
    std::getline(in, text);
    return !text.empty();
  }, varnel::testing::kHangBound, std::chrono::milliseconds(10));
  EXPECT_EQ(text, "a b;$(x)");
  std::filesystem::remove_all(dir);
}

TEST(StartDetached, MissingProgramIsReported) {
  EXPECT_FALSE(start_detached("/no/such/program", {}));
}

}  // namespace varnel::sys
