// The program as a user starts it: before it makes a file or reads its home, its first steps
// give the owner back every right the umask would take from what it makes, and drop a home
// that is not its user's own, a home that does not exist included. The program runs without
// a display, so it ends right after those steps; a probe preloaded into it reports, as it
// ends, the process as the steps left it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/fixtures/hang_bound.h"

namespace {

namespace fs = std::filesystem;

struct Started {
  std::string err;  // what the program wrote on stderr
  bool ended = false;
};

// Starts the program at path under umask with exactly the environment given (no display,
// the probe preloaded) and collects its stderr until it ends.
Started start_program(const std::string& path, mode_t umask, const std::vector<std::string>& environment) {
  std::vector<std::string> env = environment;
  env.push_back("PATH=/usr/bin:/bin");
  env.push_back(std::string("LD_PRELOAD=") + START_PROBE);
  // The program's own leak check has nothing to say of an early end; what matters is the probe.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  int out[2];
  Started started;
  if (::pipe2(out, O_CLOEXEC) != 0) return started;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 2);
    ::umask(umask);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  const auto end = std::chrono::steady_clock::now() + varnel::testing::kHangBound;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      started.ended = n == 0;
      break;
    }
    started.err.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (child > 0) {
    if (!started.ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  return started;
}

// The probe's line, without the program's own messages around it.
std::string probe_line(const Started& s) {
  const std::size_t at = s.err.find("probe ");
  if (at == std::string::npos) return "no probe line in: " + s.err;
  return s.err.substr(at, s.err.find('\n', at) - at);
}

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // In the test program's home, which the test command removes should a cut or a crash
    // end the program before TearDown.
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home && home[0] == '/') << "the test program gives every run a home";
    std::string pattern = std::string(home) + "/varnel_start_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = fs::canonical(pattern).string();
    home_ = scratch_ + "/home";
    ASSERT_EQ(::mkdir(home_.c_str(), 0700), 0);
    // The program in a folder of its own, its library beside it: the folders it makes at
    // start-up in its program folder go there, not into the build.
    const fs::path built = VARNEL_PROGRAM, folder = scratch_ + "/bin";
    ASSERT_TRUE(fs::create_directory(folder));
    program_ = (folder / built.filename()).string();
    fs::copy_file(built, program_);
    fs::copy_file(built.parent_path() / "libQuorvin2.so", folder / "libQuorvin2.so");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  std::string scratch_, home_, program_;
};

// Under any umask the program makes what it makes usable by its owner (0177 and 0477 run as
// 0077, so Qt's ~/.config is made 0700), and keeps the group and other bits the user asked
// for (022 stays).
TEST_F(ProgramStart, RunsWithAUmaskThatKeepsTheOwnersRights) {
  const struct {
    mode_t given;
    const char* shown;
    const char* made;
  } cases[] = {{0177, "0077", "0700"}, {0477, "0077", "0700"}, {0022, "0022", "0755"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string config = home_ + "/.config";
    const Started s = start_program(program_, c.given, {"HOME=" + home_, "VARNEL_PROBE_MAKE=" + config});
    EXPECT_TRUE(s.ended);
    EXPECT_EQ(probe_line(s), std::string("probe umask=") + c.shown + " made=" + c.made + " HOME=" + home_ +
                                 " XDG_CONFIG_HOME=(unset)");
    std::error_code ec;
    fs::remove(config, ec);
  }
}

// A $HOME that does not exist and is not the account's (an account whose home is not made
// yet, an automounted home not mounted), with its configuration folder named in it: the
// program takes its own account's home and the default configuration folder, and makes
// nothing where the other home would be.
TEST_F(ProgramStart, TakesItsOwnHomeForAMissingHomeOfAnotherAccount) {
  const passwd* account = ::getpwuid(::geteuid());
  const std::string own = account && account->pw_dir && account->pw_dir[0] == '/' ? account->pw_dir : "";
  const std::string missing = scratch_ + "/their";
  const Started s = start_program(program_, 022, {"HOME=" + missing, "XDG_CONFIG_HOME=" + missing + "/.config"});
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(probe_line(s), "probe umask=0022 made=none HOME=" + (own.empty() ? "(unset)" : own) +
                               " XDG_CONFIG_HOME=(unset)");
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
