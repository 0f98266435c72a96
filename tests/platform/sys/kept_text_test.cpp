// A file written in place: its old text put back after any failure, kept in a named copy in
// the state folder while the new text goes over it, what a kill leaves, and what the next
// start reports of it.
#include "platform/sys/kept_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/private_folder.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "tests/platform/sys/file_size_limit.h"
#include "tests/platform/sys/other_user.h"
#include "tests/platform/sys/whole_file.h"

namespace varnel::sys {
namespace {

namespace fs = std::filesystem;

using varnel::testing::put;
using varnel::testing::slurp;

// A folder of the test's own, with the state folder ($XDG_STATE_HOME/varnel) inside it while
// the test runs, and a file "linked.cfg" with a second hard link, which every rewrite writes
// in place.
class InPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnel_kept_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    if (const char* old = std::getenv("XDG_STATE_HOME")) old_state_ = old;
    ::setenv("XDG_STATE_HOME", (dir_ + "/state").c_str(), 1);
    file_ = dir_ + "/linked.cfg";
    put(file_, "");
    ASSERT_EQ(::link(file_.c_str(), (dir_ + "/link.cfg").c_str()), 0);
  }
  void TearDown() override {
    if (old_state_)
      ::setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
    fs::remove_all(dir_);
  }
  std::string state() const { return dir_ + "/state/varnel/"; }
  // The names in the state folder, sorted.
  std::vector<std::string> in_state() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(state(), ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_, file_;
  std::optional<std::string> old_state_;
};

// A failure once the new text began to go over the old one puts the old text back whatever
// it was, an empty one too (by the cut), and leaves no copy behind: a sync that fails once the
// new text is in, and a copy stopped partway at the file-size limit (a disk that fills).
TEST_F(InPlace, AFailedInPlaceRewritePutsBackEveryOldTextAnEmptyOneToo) {
  const std::string new_text(12000, 'n');
  const struct {
    const char* name;
    std::function<FileResult()> write;
    int error;
  } faults[] = {
      {"sync fails",
       [&] {
         const testing::ScopedRewriteFault fault(testing::RewriteFault::Sync);
         return rewrite_file(file_, new_text);
       },
       EIO},
      {"copy stopped partway",
       [&] {
         // Set once the writer's text is staged, so it stops the copy into the file itself.
         std::optional<varnel::testing::FileSizeLimit> limit;
         return rewrite_file(file_, [&](std::FILE* f) {
           const bool ok = std::fputs(new_text.c_str(), f) >= 0 && std::fflush(f) == 0;
           limit.emplace(8192);
           return ok;
         });
       },
       EFBIG},
  };
  for (const std::string old : {"", "old line\r\n"}) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(fault.name) + ", old text of " + std::to_string(old.size()) + " bytes");
      put(file_, old);
      EXPECT_EQ(fault.write().error(), fault.error);
      const std::string held = slurp(file_);
      EXPECT_TRUE(held == old) << "the file holds " << held.size() << " bytes: " << held.substr(0, 20);
      EXPECT_EQ(fs::hard_link_count(file_), 2u);
      EXPECT_TRUE(in_state().empty()) << in_state().front();
    }
  }
  EXPECT_TRUE(rewrite_file(file_, new_text));
  EXPECT_EQ(slurp(dir_ + "/link.cfg"), new_text);
  EXPECT_TRUE(in_state().empty());
}

// A state folder that cannot be taken (a link, one open to others) stops a write in place
// before anything of the file changes; a missing one is made private with its parents.
TEST_F(InPlace, TheStateFolderIsMadePrivateAndTakenOnlyAsThisUsersOwn) {
  put(file_, "old");
  const std::string base = dir_ + "/state";
  ASSERT_EQ(::mkdir((dir_ + "/elsewhere").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::function<void()> lay_out;
    int error;  // 0: taken
  } cases[] = {
      {"missing, parents too", [] {}, 0},
      {"a link to a private folder",
       [&] {
         fs::create_directories(base);
         fs::create_directory_symlink(dir_ + "/elsewhere", base + "/varnel");
       },
       EPERM},
      {"open to others",
       [&] {
         fs::create_directories(base + "/varnel");
         fs::permissions(base + "/varnel", fs::perms(0755));
       },
       EPERM},
      {"a file in its place",
       [&] {
         fs::create_directories(base);
         put(base + "/varnel", "");
       },
       EPERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(base);
    c.lay_out();
    FileResult result;
    const std::string folder = state_folder(result);
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(folder, c.error == 0 ? state() : "");
    EXPECT_EQ(rewrite_file(file_, std::string("new")).error(), c.error);
    EXPECT_EQ(slurp(file_), c.error == 0 ? "new" : "old");
    put(file_, "old");
    for (const std::string& made : {base, state()}) {
      struct stat st {};
      if (c.error == 0) {
        ASSERT_EQ(::lstat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
      }
    }
  }
}

// What the next start finds in the state folder, laid out by hand: only a copy with a whole
// record whose file holds something else is reported, and kept; a copy a write holds is
// left alone; what holds nothing to lose is removed; other files stay.
TEST_F(InPlace, TheNextStartReportsOnlyCopiesWhoseFileMayHoldNeitherText) {
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  const std::string mixed = dir_ + "/mixed.cfg", whole = dir_ + "/whole.cfg", held = dir_ + "/held.cfg";
  put(mixed, "NEW TEXText\r\n");
  put(whole, "old text\r\n");
  put(held, "NEW");
  const auto lay = [&](const std::string& name, const std::string& text) { put(state() + name, text); };
  lay("mixed.cfg.a1B2c3.old", "old text\r\n");
  lay("mixed.cfg.a1B2c3.path", mixed + "\n");
  lay("whole.cfg.d4E5f6.old", "old text\r\n");  // the file holds it again
  lay("whole.cfg.d4E5f6.path", whole + "\n");
  lay("cut.cfg.g7H8i9.old", "old text\r\n");  // the record was cut short: the file was not touched
  lay("cut.cfg.g7H8i9.path", dir_ + "/cu");
  lay("alone.cfg.j1K2l3.old", "old text\r\n");        // no record: not touched, or already whole
  lay("gone.cfg.m4N5o6.path", dir_ + "/gone.cfg\n");  // its copy removed by the user
  lay("held.cfg.p7Q8r9.old", "old");
  lay("held.cfg.p7Q8r9.path", held + "\n");
  lay("notes.txt", "the user's own");
  lay("x.cfg.s1T2u3.old.bak", "the user's own");
  const int lock = ::open((state() + "held.cfg.p7Q8r9.old").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // a write under way

  const std::vector<KeptText> kept = left_kept_texts();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].file, mixed);
  EXPECT_EQ(kept[0].copy, state() + "mixed.cfg.a1B2c3.old");
  EXPECT_EQ(in_state(),
            (std::vector<std::string>{"held.cfg.p7Q8r9.old", "held.cfg.p7Q8r9.path", "mixed.cfg.a1B2c3.old",
                                      "mixed.cfg.a1B2c3.path", "notes.txt", "x.cfg.s1T2u3.old.bak"}));
  // Reported again until the user deals with it; the write's copy once it ended.
  ::close(lock);
  EXPECT_EQ(left_kept_texts().size(), 2u);
}

// One rewrite of path to new_text in a child process traced at its system calls and killed
// (kill -9) as it enters system call number kill_at (counted from 0; never when it makes fewer).
// The number of system calls the child entered before it ended or was killed; -1 when the
// child cannot be traced.
int rewrite_in_child(const std::string& path, const std::string& new_text, int kill_at) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::raise(SIGSTOP);
    // Without the syncs, which change how long a step takes but not what a kill leaves.
    const FileResult written = rewrite_file(
        path,
        [&](std::FILE* f) { return std::fwrite(new_text.data(), 1, new_text.size(), f) == new_text.size(); },
        Sync::No);
    ::_exit(written ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int entered = 0;
  bool in_call = false;
  for (int signal = 0;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0) break;
    if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) return entered;
    signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // a signal of the child's own goes on to it
      continue;
    }
    in_call = !in_call;
    if (!in_call) continue;
    if (entered++ == kill_at) break;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return entered;
}

// Rewrites in place killed (kill -9) at each system call the rewrite makes, once to a longer
// text and once to a shorter one: every kill leaves the old text, the new text, or a file
// with a named copy of the old text that the next start reports; the copy is removed once
// the user removed it, and nothing else stays behind.
TEST_F(InPlace, AKilledInPlaceRewriteLeavesTheOldTextTheNewOrANamedCopyOfTheOld) {
  std::string old_text, longer;
  for (int i = 0; i < 1500; ++i) old_text += "old line " + std::to_string(i) + " of the settings\r\n";
  for (int i = 0; i < 4500; ++i) longer += "NEW LINE " + std::to_string(i) + " OF THE SETTINGS\r\n";
  const std::string shorter = longer.substr(0, old_text.size() / 2);
  struct Count {
    int old_text = 0, new_text = 0, copy_and_old = 0, copy_and_new = 0, copy_and_neither = 0;
  } seen;
  int kills = 0;
  for (const std::string* new_text : std::initializer_list<const std::string*>{&longer, &shorter}) {
    put(file_, old_text);
    const int calls = rewrite_in_child(file_, *new_text, -1);
    if (calls < 0) GTEST_SKIP() << "not run: a child process cannot be traced here";
    ASSERT_EQ(slurp(file_), *new_text);
    ASSERT_GT(calls, 0);
    for (int kill_at = 0; kill_at < calls; ++kill_at, ++kills) {
      SCOPED_TRACE("killed at system call " + std::to_string(kill_at) + " of " + std::to_string(calls) +
                   (new_text == &longer ? ", a longer text" : ", a shorter text"));
      put(file_, old_text);
      rewrite_in_child(file_, *new_text, kill_at);
      std::string held;
      ASSERT_TRUE(read_file(file_, held, 1 << 20));
      const bool copy_left = !in_state().empty();
      const std::vector<KeptText> kept = left_kept_texts();
      if (held == old_text) {
        ++(copy_left ? seen.copy_and_old : seen.old_text);
        EXPECT_TRUE(kept.empty()) << "a copy whose file holds its text again is no news";
      } else if (held == *new_text && kept.empty()) {
        ++seen.new_text;
      } else {
        ++(held == *new_text ? seen.copy_and_new : seen.copy_and_neither);
        ASSERT_EQ(kept.size(), 1u) << "a file that holds neither text (" << held.size()
                                   << " bytes) and no copy";
        EXPECT_EQ(kept[0].file, file_);
        std::string copy;
        EXPECT_TRUE(read_file(kept[0].copy, copy, 1 << 20));
        EXPECT_EQ(copy, old_text);
        fs::remove(kept[0].copy);  // the user dealt with it
      }
      EXPECT_TRUE(left_kept_texts().empty());
      EXPECT_TRUE(in_state().empty()) << in_state().front();
    }
  }
  std::printf(
      "%d kills: old text %d, old text and a copy %d, new text %d, new text and a copy %d, "
      "neither text and a copy %d\n",
      kills, seen.old_text, seen.copy_and_old, seen.new_text, seen.copy_and_new, seen.copy_and_neither);
  // The kills reached the copy of the new text into the file.
  EXPECT_GT(seen.copy_and_neither, 0);
  EXPECT_EQ(fs::hard_link_count(file_), 2u);
}

}  // namespace
}  // namespace varnel::sys
