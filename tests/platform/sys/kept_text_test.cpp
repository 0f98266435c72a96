// A file written in place: its old text put back after any failure, kept in a named copy in
// the state folder while the new text goes over it, what a kill leaves, and what the next
// start reports of it.
#include "platform/sys/kept_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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
// in place. The folder is in the test program's home, not in /tmp: a case that the watchdog
// cuts, or a crash, never reaches its TearDown, and the test command removes that home.
class InPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home && home[0] == '/') << "the test program gives every run a home";
    std::string pattern = std::string(home) + "/varnel_kept_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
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
  // The file name in the test's folder, holding text, with a second hard link so that every
  // rewrite writes it in place; its path.
  std::string in_place_file(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    put(path, text);
    if (fs::hard_link_count(path) < 2) fs::create_hard_link(path, dir_ + "/.link" + std::to_string(++links_));
    return path;
  }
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
  int links_ = 0;
};

// The ways a copy and its record are made: unnamed and named through /proc; by name, as on a
// file system without unnamed files; unnamed, then made by name because /proc does not give
// them their names.
enum class Made { Unnamed, ByName, NotNamedThroughProc };
constexpr Made kEveryWay[] = {Made::Unnamed, Made::ByName, Made::NotNamedThroughProc};

std::string way_name(Made made) {
  return made == Made::Unnamed  ? "unnamed files"
         : made == Made::ByName ? "files made by name"
                                : "unnamed files not named through /proc";
}

// While one lives, copies and records are made the way made says; no_descriptors is an
// empty folder, where a name through /proc is looked for and not found.
class MadeAs {
 public:
  MadeAs(Made made, const std::string& no_descriptors) {
    if (made == Made::ByName) by_name_.emplace();
    if (made == Made::NotNamedThroughProc) refused_.emplace(no_descriptors);
  }

 private:
  std::optional<testing::ScopedNoUnnamedFiles> by_name_;
  std::optional<testing::ScopedLinkFolder> refused_;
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
    int error;        // 0: taken
    const char* why;  // what the refusal says of the folder
  } cases[] = {
      {"missing, parents too", [] {}, 0, ""},
      {"a link to a private folder",
       [&] {
         fs::create_directories(base);
         fs::create_directory_symlink(dir_ + "/elsewhere", base + "/varnel");
       },
       EPERM, "it is a link"},
      {"open to others",
       [&] {
         fs::create_directories(base + "/varnel");
         fs::permissions(base + "/varnel", fs::perms(0755));
       },
       EPERM, "other users may enter it"},
      {"a file in its place",
       [&] {
         fs::create_directories(base);
         put(base + "/varnel", "");
       },
       EPERM, "it is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(base);
    c.lay_out();
    FileResult result;
    const std::string folder = state_folder(result);
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(folder, c.error == 0 ? state() : "");
    // The write in place says which folder failed and why, as the messages show it.
    const FileResult written = rewrite_file(file_, std::string("new"));
    EXPECT_EQ(written.error(), c.error);
    EXPECT_EQ(kind_refusal_text(written),
              c.error == 0 ? "" : "its old text cannot be kept in " + dir_ + "/state/varnel: " + c.why);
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

// Copies and records that a kill left without their owner's rights (made by name under a
// umask such as 0477, where the file system makes no unnamed file) get them back at the next
// start and are judged as any other: an empty copy without a record and one whose record is
// empty (cut short) are removed, and a torn file's copy is reported under the file's name.
TEST_F(InPlace, ACopyOrRecordWithoutItsOwnersRightsGetsThemBackAndIsJudged) {
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  const std::string torn = dir_ + "/torn.cfg";
  put(torn, "NEW TEXTxt\r\n");
  const struct {
    const char* name;
    std::string text;
    mode_t mode;
  } laid[] = {{"torn.cfg.a1B2c3.old", "old text\r\n", 0200},
              {"torn.cfg.a1B2c3.path", torn + "\n", 0000},
              {"empty.cfg.d4E5f6.old", "", 0200},
              {"cut.cfg.g7H8i9.old", "old text\r\n", 0600},
              {"cut.cfg.g7H8i9.path", "", 0000}};
  for (const auto& l : laid) {
    put(state() + l.name, l.text);
    ASSERT_EQ(::chmod((state() + l.name).c_str(), l.mode), 0) << l.name;
  }
  const std::vector<KeptText> kept = left_kept_texts();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].file, torn);
  EXPECT_EQ(kept[0].copy, state() + "torn.cfg.a1B2c3.old");
  EXPECT_EQ(slurp(kept[0].copy), "old text\r\n");
  EXPECT_EQ(in_state(), (std::vector<std::string>{"torn.cfg.a1B2c3.old", "torn.cfg.a1B2c3.path"}));
  for (const std::string& name : in_state()) {
    struct stat st {};
    ASSERT_EQ(::stat((state() + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
}

// One rewrite of path to new_text in a child process traced at its system calls and killed
// (kill -9) as it enters system call number kill_at (counted from 0; never when it makes fewer).
// The number of system calls the child entered before it ended or was killed; -1 when the
// child cannot be traced. Where numbers is given, it gets the number of each system call
// entered (SYS_*), -1 where the system cannot tell it.
// Where a kill lands: at the kill_at-th system call the child enters, counted from 0; or,
// given an anchor (a system call's number and how many of them come before it), at the
// kill_at-th call after that anchor, so that calls a loaded machine adds or leaves out
// before it (the runtime's own) do not move the kill to another step of the rewrite.
struct Anchor {
  long number = -1;
  int nth = 0;  // 1: the first call of that number
};

int rewrite_in_child(const std::string& path, const std::string& new_text, int kill_at, Sync sync = Sync::No,
                     std::vector<long>* numbers = nullptr, Anchor anchor = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::raise(SIGSTOP);
    // Without the syncs, unless asked: they change how long a step takes but not what a kill
    // leaves.
    const FileResult written = rewrite_file(
        path,
        [&](std::FILE* f) { return std::fwrite(new_text.data(), 1, new_text.size(), f) == new_text.size(); },
        sync);
    ::_exit(written ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int entered = 0, anchors = 0, after_anchor = -1;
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
    if (numbers || anchor.number >= 0) {
      __ptrace_syscall_info info{};
      const long got = ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
      const long number = got > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY ? static_cast<long>(info.entry.nr) : -1;
      if (numbers) numbers->push_back(number);
      if (after_anchor >= 0) ++after_anchor;
      if (number == anchor.number && ++anchors == anchor.nth) after_anchor = 0;
    }
    if (anchor.number >= 0 ? after_anchor == kill_at : entered == kill_at) break;
    ++entered;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return entered;
}

// Rewrites in place killed (kill -9) at each system call the rewrite makes, once to a longer
// text and once to a shorter one: every kill leaves the old text, the new text, or a file
// with a named copy of the old text that the next start reports under the file's own name;
// a copy whose file holds either text whole is removed without a report, a reported one once
// the user removed it, and nothing else stays behind. A name holding a line break
// ("a<LF>b.txt") beside a file "a" that holds the old text makes the same system calls, and
// is killed only where its record decides what the next start does: at each call from the
// record's write to the cut of the file, where the copy stands and the file is torn. A
// record read up to the line break would take "a" for the file, and remove the copy of the
// torn file without a word. (A kill costs as many steps as the calls before it, so stepping
// through the whole save once more would double the case's time for nothing new.)
TEST_F(InPlace, AKilledInPlaceRewriteLeavesTheOldTextTheNewOrANamedCopyOfTheOld) {
  std::string old_text, longer;
  for (int i = 0; i < 1500; ++i) old_text += "old line " + std::to_string(i) + " of the settings\r\n";
  for (int i = 0; i < 4500; ++i) longer += "NEW LINE " + std::to_string(i) + " OF THE SETTINGS\r\n";
  const std::string shorter = longer.substr(0, old_text.size() / 2);
  const struct {
    std::string name;
    std::string beside;  // a file beside it that holds the old text; empty: none
    bool every_call;     // killed at every call of the save; else from the record's write to the cut
  } files[] = {{"linked.cfg", "", true}, {"a\nb.txt", "a", false}};
  // The state folder made first, as every save but the first finds it, and the account's
  // home read once, which each child then has: the counted save makes the calls that the
  // killed ones make, and no kill lands past the end of the save.
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  for (const auto& f : files) {
    SCOPED_TRACE("the file \"" + f.name + "\"");
    const std::string file = in_place_file(f.name, old_text);
    if (!f.beside.empty()) put(dir_ + "/" + f.beside, old_text);
    struct Count {
      int old_text = 0, new_text = 0, copy_and_old = 0, copy_and_new = 0, copy_and_neither = 0;
    } seen;
    int kills = 0;
    for (const std::string* new_text : std::initializer_list<const std::string*>{&longer, &shorter}) {
      put(file, old_text);
      std::vector<long> numbers;
      const int calls = rewrite_in_child(file, *new_text, -1, Sync::No, &numbers);
      if (calls < 0) GTEST_SKIP() << "not run: a child process cannot be traced here";
      ASSERT_EQ(slurp(file), *new_text);
      ASSERT_GT(calls, 0);
      // Where the kills land: from the first call to the last, or from the one after the
      // record's write (the last write before the cut) to the cut, counted from that write in
      // each run, since the calls before it may differ.
      Anchor anchor;
      int first = 0, last = calls - 1;
      if (!f.every_call) {
        if (std::count(numbers.begin(), numbers.end(), -1L) == static_cast<long>(numbers.size()))
          GTEST_SKIP() << "not run: the system does not tell a traced process's system calls apart";
        const auto cut = std::find(numbers.rbegin(), numbers.rend(), static_cast<long>(SYS_ftruncate));
        ASSERT_NE(cut, numbers.rend()) << "the rewrite never cut the file";
        const auto record = std::find(cut, numbers.rend(), static_cast<long>(SYS_write));
        ASSERT_NE(record, numbers.rend()) << "no record was written before the cut";
        anchor = {SYS_write, static_cast<int>(std::count(numbers.begin(), record.base(), static_cast<long>(SYS_write)))};
        first = 1;
        last = static_cast<int>(record - cut);
      }
      for (int kill_at = first; kill_at <= last; ++kill_at, ++kills) {
        SCOPED_TRACE("killed at system call " + std::to_string(kill_at) +
                     (f.every_call ? " of " + std::to_string(calls) : " after the record's write, of " + std::to_string(last)) +
                     (new_text == &longer ? ", a longer text" : ", a shorter text"));
        put(file, old_text);
        rewrite_in_child(file, *new_text, kill_at, Sync::No, nullptr, anchor);
        std::string held;
        ASSERT_TRUE(read_file(file, held, 1 << 20));
        const bool copy_left = !in_state().empty();
        const std::vector<KeptText> kept = left_kept_texts();
        if (held == old_text) {
          ++(copy_left ? seen.copy_and_old : seen.old_text);
          EXPECT_TRUE(kept.empty()) << "a copy whose file holds its text again is no news";
        } else if (held == *new_text) {
          ++(copy_left ? seen.copy_and_new : seen.new_text);
          EXPECT_TRUE(kept.empty()) << "a copy whose file holds its whole new text is no news";
        } else {
          ++seen.copy_and_neither;
          ASSERT_EQ(kept.size(), 1u) << "a file that holds neither text (" << held.size()
                                     << " bytes) and no copy";
          EXPECT_EQ(kept[0].file, file);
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
    // The kills reached the copy of the new text into the file; from the record's write to
    // the cut, every one of them left the copy.
    EXPECT_GT(seen.copy_and_neither, 0);
    if (!f.every_call) {
      EXPECT_EQ(seen.old_text + seen.new_text, 0);
    }
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    if (!f.beside.empty()) {
      EXPECT_EQ(slurp(dir_ + "/" + f.beside), old_text);
    }
  }
}

// A save in place under a umask that takes its owner's read right (0477, 0777), left as
// given (as a program that loads the driver library leaves it), killed (kill -9) at each
// system call it makes, with unnamed files, as on a file system without them, and with
// unnamed files that /proc does not let the save name (so that the copy and its record are
// made by name, the old text copied over from the unnamed copy). Right after each kill,
// before any next start, every entry of the state folder is 0600 where the names are given
// through /proc (an entry gets its name only once whole and its owner's); made by name, only
// an empty entry killed between its making and the setting of its mode may be otherwise. At
// each of two next starts, a torn file is reported under its name with a copy of its old
// text byte for byte, nothing else is reported, and nothing stays in the state folder that
// its owner cannot read. Run as another user where the test is root, who reads whatever the
// mode.
TEST_F(InPlace, AKillUnderATightUmaskLeavesNoFalseReportAndNothingUnreadable) {
  std::string old_text, new_text;
  for (int i = 0; i < 40; ++i) old_text += "old line " + std::to_string(i) + "\r\n";
  for (int i = 0; i < 90; ++i) new_text += "NEW LINE " + std::to_string(i) + "\r\n";
  const auto sweep = [&](const std::string& folder) -> std::string {
    const std::string file = folder + "/settings.cfg";
    put(file, old_text);
    if (::link(file.c_str(), (folder + "/settings.lnk").c_str()) != 0) return "no second link";
    // Made first, as every save but the first finds it.
    FileResult made;
    const std::string state = state_folder(made);
    if (state.empty()) return "no state folder: " + made.reason();
    // Where an unnamed file's descriptor is looked for to name it, a folder without any.
    const std::string no_descriptors = folder + "/no_descriptors";
    if (::mkdir(no_descriptors.c_str(), 0700) != 0) return "no folder " + no_descriptors;
    std::string faults;
    for (const mode_t mask : {mode_t{0477}, mode_t{0777}}) {
      for (const Made made_as : kEveryWay) {
        const MadeAs as(made_as, no_descriptors);
        const std::string where =
            std::string(mask == 0477 ? "umask 0477, " : "umask 0777, ") + way_name(made_as);
        const auto save = [&](int kill_at) {
          const mode_t given = ::umask(mask);
          const int calls = rewrite_in_child(file, new_text, kill_at);
          ::umask(given);
          return calls;
        };
        put(file, old_text);
        const int calls = save(-1);
        if (calls < 0) return "skip: not run: a child process cannot be traced here";
        if (slurp(file) != new_text) return where + ": the whole save did not write the new text";
        for (int kill_at = 0; kill_at < calls; ++kill_at) {
          const std::string at =
              where + ", killed at system call " + std::to_string(kill_at) + " of " + std::to_string(calls) + ": ";
          put(file, old_text);
          save(kill_at);
          std::error_code ec;
          for (const auto& e : fs::directory_iterator(state, ec)) {
            struct stat st {};
            if (::lstat(e.path().c_str(), &st) != 0) continue;
            if ((st.st_mode & 07777) != 0600 && (made_as == Made::Unnamed || st.st_size != 0)) {
              char mode[8];
              std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777u);
              faults += at + e.path().filename().string() + " of " + std::to_string(st.st_size) +
                        " bytes is at mode " + mode + " before the next start\n";
            }
          }
          const std::string held = slurp(file);
          const bool torn = held != old_text && held != new_text;
          std::vector<KeptText> kept;
          for (const char* start : {"first", "second"}) {
            kept = left_kept_texts();
            if (!torn && !kept.empty()) {
              faults += at + "the file holds a whole text, yet the " + start + " start reports " + kept[0].copy +
                        " for \"" + kept[0].file + "\"\n";
            } else if (torn && (kept.size() != 1 || kept[0].file != file)) {
              faults += at + "the file is torn, and the " + start + " start reports " + std::to_string(kept.size()) +
                        (kept.empty() ? "" : ", the first for \"" + kept[0].file + "\"") + "\n";
            } else if (torn && slurp(kept[0].copy) != old_text) {
              faults += at + "the copy reported does not hold the old text\n";
            }
          }
          for (const auto& e : fs::directory_iterator(state, ec)) {
            struct stat st {};
            if (::lstat(e.path().c_str(), &st) == 0 && (st.st_mode & S_IRUSR) == 0)
              faults += at + e.path().filename().string() + " is left, and its owner cannot read it\n";
          }
          if (torn && kept.size() == 1) fs::remove(kept[0].copy, ec);  // the user dealt with it
          left_kept_texts();
          if (!fs::is_empty(state, ec)) {
            faults += at + "the state folder keeps what holds nothing to lose\n";
            for (const auto& e : fs::directory_iterator(state, ec)) fs::remove(e.path(), ec);  // for the next kill
          }
        }
      }
    }
    return faults;
  };
  std::string faults;
  if (varnel::testing::can_act_as_other_user()) {
    faults = varnel::testing::as_other_user([&] { return sweep(std::getenv("XDG_STATE_HOME")); })
                 .value_or("the other user's process failed");
  } else {
    faults = sweep(dir_);
  }
  if (faults.starts_with("skip: ")) GTEST_SKIP() << faults.substr(6);
  EXPECT_EQ(faults, "");
}

// A save of a file whose name an older copy in the state folder already has (a kill left it,
// sealed and not dropped) succeeds and leaves that copy as it was, three times over; and two
// processes that each save a file of the same name in a folder of its own, at the same time,
// 200 times each, succeed every time: the six letters of a copy's name differ from save to
// save, within a process and between two. So whichever way copies and records are made.
TEST_F(InPlace, ASaveSucceedsBesideAnOlderCopyOfItsNameAndBesideAnotherSaveOfTheName) {
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  const std::string no_descriptors = dir_ + "/no_descriptors";
  ASSERT_EQ(::mkdir(no_descriptors.c_str(), 0700), 0);
  put(dir_ + "/new.txt", "new");
  const int new_fd = ::open((dir_ + "/new.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(new_fd, 0);
  std::vector<std::string> files;
  for (const char* folder : {"/a", "/b"}) {
    ASSERT_EQ(::mkdir((dir_ + folder).c_str(), 0700), 0);
    files.push_back(in_place_file(std::string(folder + 1) + "/settings.cfg", "old text\r\n"));
  }
  for (const Made way : kEveryWay) {
    SCOPED_TRACE(way_name(way));
    const MadeAs as(way, no_descriptors);
    put(file_, "old text\r\n");
    for (int round = 0; round < 3; ++round) {
      {
        OldTextCopy older;
        FileResult sealed = older.open(file_);
        if (sealed && ::write(older.fd(), "old text\r\n", 10) != 10) sealed = FileResult::failed(errno);
        if (sealed) sealed = older.seal(new_fd, 3, false);
        if (!sealed) {
          ADD_FAILURE() << "an older copy beside " << round << " others: " << sealed.reason();
          break;
        }
      }
      const std::vector<std::string> before = in_state();
      const std::string text = "saved " + std::to_string(round) + "\r\n";
      const FileResult saved = rewrite_file(file_, text);
      EXPECT_TRUE(saved) << "beside " << round + 1 << " older copies: " << saved.reason();
      EXPECT_EQ(slurp(file_), text);
      EXPECT_EQ(in_state(), before);
    }
    for (const std::string& name : in_state()) fs::remove(state() + name);

    // Both processes start once both are ready; each hands back how many of its saves failed
    // and the first reason.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<std::pair<pid_t, int>> savers;
    for (const std::string& file : files) {
      int out[2];
      ASSERT_EQ(::pipe(out), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(go[1]);
        ::close(out[0]);
        char byte;
        while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
        }
        int failed = 0;
        std::string first;
        for (int round = 0; round < 200; ++round) {
          const FileResult saved = rewrite_file(file, file + " " + std::to_string(round) + "\r\n");
          if (!saved && failed++ == 0) first = " (" + saved.reason() + ")";
        }
        const std::string report = std::to_string(failed) + first;
        const bool sent =
            ::write(out[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 1);
      }
      ::close(out[1]);
      savers.emplace_back(child, out[0]);
    }
    ::close(go[0]);
    ::close(go[1]);  // both go
    for (std::size_t i = 0; i < savers.size(); ++i) {
      std::string report;
      char buffer[512];
      for (ssize_t n; (n = ::read(savers[i].second, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
      }
      ::close(savers[i].second);
      int status = 0;
      ASSERT_EQ(::waitpid(savers[i].first, &status, 0), savers[i].first);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << files[i];
      EXPECT_EQ(report, "0") << "saves of 200 that failed, of " << files[i];
      EXPECT_EQ(slurp(files[i]), files[i] + " 199\r\n");
    }
    EXPECT_TRUE(in_state().empty()) << in_state().front();
  }
  ::close(new_fd);
}

// A copy and its record, whichever way they are made, under a umask of 0477: the save
// succeeds, where /proc does not give the names too. A copy sealed and not dropped (as a kill
// leaves it) holds the old text byte for byte, several times the size of one read; it and its
// record are their owner's alone (0600), and while its write runs the write's lock on it
// keeps the next start's look from judging it; once the write is gone, with the file torn,
// it is reported under the file's name. So too where /proc names the copy but not the
// record, which is then made by name.
TEST_F(InPlace, ACopyMadeAnyWayIsWholeItsOwnersAndHeldWhileItsWriteRuns) {
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  const std::string no_descriptors = dir_ + "/no_descriptors";
  ASSERT_EQ(::mkdir(no_descriptors.c_str(), 0700), 0);
  std::string old_text;
  for (int i = 0; old_text.size() < 300000; ++i) old_text += "old line " + std::to_string(i) + "\r\n";
  const std::string new_text = "foobar";
  put(dir_ + "/new.txt", new_text);
  const int new_fd = ::open((dir_ + "/new.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(new_fd, 0);
  const struct {
    Made way;
    bool copy_named;  // where names are looked for, the copy's descriptor has its entry
  } cases[] = {{Made::Unnamed, false},
               {Made::ByName, false},
               {Made::NotNamedThroughProc, false},
               {Made::NotNamedThroughProc, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(way_name(c.way) + (c.copy_named ? ", but for the copy's" : ""));
    const MadeAs as(c.way, no_descriptors);
    const mode_t given = ::umask(0477);
    put(file_, old_text);
    const FileResult saved = rewrite_file(file_, std::string("saved\r\n"));
    EXPECT_TRUE(saved) << saved.reason();
    EXPECT_EQ(slurp(file_), "saved\r\n");
    EXPECT_TRUE(in_state().empty()) << in_state().front();
    put(file_, old_text);
    {
      OldTextCopy copy;
      FileResult sealed = copy.open(file_);
      const int old_fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
      if (sealed) sealed = copy.fill(old_fd, static_cast<off_t>(old_text.size()));
      const std::string entry = no_descriptors + "/" + std::to_string(copy.fd());
      if (c.copy_named) fs::create_symlink("/proc/self/fd/" + std::to_string(copy.fd()), entry);
      if (sealed) sealed = copy.seal(new_fd, static_cast<off_t>(new_text.size()), true);
      fs::remove(entry);
      ::close(old_fd);
      ::umask(given);
      ASSERT_TRUE(sealed) << sealed.reason();
      put(file_, "foob");  // torn
      EXPECT_TRUE(left_kept_texts().empty()) << "a copy whose write runs is judged";
      const std::vector<std::string> names = in_state();
      ASSERT_EQ(names.size(), 2u);
      EXPECT_TRUE(names[0].ends_with(".old") && names[1].ends_with(".path")) << names[0] << ", " << names[1];
      for (const std::string& name : names) {
        struct stat st {};
        ASSERT_EQ(::lstat((state() + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
      }
      EXPECT_TRUE(slurp(state() + names[0]) == old_text) << "the copy is not the old text";
    }
    const std::vector<KeptText> kept = left_kept_texts();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].file, file_);
    EXPECT_TRUE(slurp(kept[0].copy) == old_text) << "the copy reported is not the old text";
    fs::remove(kept[0].copy);  // the user dealt with it
    EXPECT_TRUE(left_kept_texts().empty());
    EXPECT_TRUE(in_state().empty()) << in_state().front();
  }
  ::close(new_fd);
}

// A failure at the copy or its record names the entry of the state folder it concerns, as
// the messages show it, with the system's reason and error number, whichever way they are
// made, and the file keeps its old text: a folder that stands at the record's name, and a
// copy stopped partway by a full disk (a file-size limit) while the old text goes into it,
// which names the copy, or the state folder while the copy has no name yet.
TEST_F(InPlace, AFailureAtTheCopyOrItsRecordNamesTheEntry) {
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  const std::string no_descriptors = dir_ + "/no_descriptors";
  ASSERT_EQ(::mkdir(no_descriptors.c_str(), 0700), 0);
  const testing::ScopedStamp stamp("abc123");
  const std::string copy = state() + "linked.cfg.abc123.old", record = state() + "linked.cfg.abc123.path";
  const std::string folder = state().substr(0, state().size() - 1);
  const std::string old_text(16384, 'o');
  for (const Made way : kEveryWay) {
    SCOPED_TRACE(way_name(way));
    const MadeAs as(way, no_descriptors);
    put(file_, old_text);
    ASSERT_EQ(::mkdir(record.c_str(), 0700), 0);
    FileResult written = rewrite_file(file_, std::string("new"));
    EXPECT_EQ(written.error(), EISDIR);
    EXPECT_EQ(kind_refusal_text(written),
              "its old text cannot be kept in " + record + ": " + std::strerror(EISDIR));
    EXPECT_TRUE(slurp(file_) == old_text);
    EXPECT_EQ(in_state(), std::vector<std::string>{"linked.cfg.abc123.path"});
    ASSERT_EQ(::rmdir(record.c_str()), 0);

    {
      const varnel::testing::FileSizeLimit full(8192);
      written = rewrite_file(file_, std::string("new"));
    }
    EXPECT_EQ(written.error(), EFBIG);
    EXPECT_EQ(kind_refusal_text(written), "its old text cannot be kept in " +
                                              (way == Made::ByName ? copy : folder) + ": " +
                                              std::strerror(EFBIG));
    EXPECT_TRUE(slurp(file_) == old_text);
    EXPECT_TRUE(in_state().empty()) << in_state().front();
  }
}

// A look for the copies a kill left finds none where the state folder is missing, and makes
// neither the folder nor its parents: only a write that keeps a copy does.
TEST_F(InPlace, ALookForLeftCopiesMakesNoStateFolder) {
  EXPECT_TRUE(left_kept_texts().empty());
  EXPECT_FALSE(fs::exists(dir_ + "/state"));
  FileResult found;
  EXPECT_EQ(state_folder(found, Missing::Leave), "");
  EXPECT_EQ(found.error(), ENOENT);
  EXPECT_FALSE(fs::exists(dir_ + "/state"));
  put(file_, "old");
  ASSERT_TRUE(rewrite_file(file_, std::string("new")));  // in place: the copy's folder is made
  EXPECT_EQ(state_folder(found, Missing::Leave), state());
  EXPECT_TRUE(in_state().empty());
}

// The record a write in place keeps beside the copy, before its first byte goes to the file:
// a line "/", a line "path" with the path's length in bytes, the file's path and a line end,
// then the new text's length and its 64-bit FNV-1a hash (the published test vectors of
// FNV-1a: "" cbf29ce484222325, "a" af63dc4c8601ec8c, "foobar" 85944171f73967e8), a line
// each.
TEST_F(InPlace, TheRecordNamesTheNewTextsLengthAndHash) {
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  for (const auto& [text, hash] : {std::pair<std::string, std::string>{"", "cbf29ce484222325"},
                                   {"a", "af63dc4c8601ec8c"},
                                   {"foobar", "85944171f73967e8"}}) {
    SCOPED_TRACE("new text \"" + text + "\"");
    put(dir_ + "/new.txt", text);
    const int new_text = ::open((dir_ + "/new.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(new_text, 0);
    {
      OldTextCopy copy;
      ASSERT_TRUE(copy.open(file_));
      ASSERT_TRUE(copy.seal(new_text, static_cast<off_t>(text.size()), false));
      // Sealed and not dropped: it stays, as after a kill.
    }
    ::close(new_text);
    const std::vector<std::string> names = in_state();
    ASSERT_EQ(names.size(), 2u);
    ASSERT_TRUE(names[1].ends_with(".path")) << names[1];
    EXPECT_EQ(slurp(state() + names[1]), "/\npath " + std::to_string(file_.size()) + "\n" + file_ + "\nlength " +
                                            std::to_string(text.size()) + "\nfnv1a64 " + hash + "\n");
    for (const std::string& name : names) fs::remove(state() + name);
  }
}

// A record keeps every name as it was written (any byte but NUL): a copy sealed for the file,
// as a kill leaves it, is reported under the file's own path while the file holds neither
// text, and settled without a word once it holds either, whatever bytes the name holds. A
// file named by the name's first line, beside it, holds the old text, as a reading up to a
// line end would take for the file. The copy's name keeps the file's name, a control byte
// as '_', so that the report shows it whole.
TEST_F(InPlace, TheRecordKeepsEveryNameAsWritten) {
  std::string high;  // 0x80 to 0xFF
  for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
  const std::string names[] = {
      "a\nb.txt",
      "a\rb.txt",
      "a\r\nb.txt",
      "\n",
      "\nleading line break",
      "trailing line break\n",
      "  leading and trailing spaces  ",
      "path 7",
      "\npath 3\nabc",
      "x\nlength 6\nfnv1a64 85944171f73967e8",
      "tab\tand\x7f\x01 bytes",
      high,
      std::string(NAME_MAX - 4, 'n') + "\n\r\n\n",  // NAME_MAX bytes
      std::string(NAME_MAX - 1, 'n') + "\n",
  };
  const std::string old_text = "old text\r\n", new_text = "foobar";
  put(dir_ + "/new.txt", new_text);
  const int new_fd = ::open((dir_ + "/new.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(new_fd, 0);
  for (const std::string& name : names) {
    SCOPED_TRACE("the name \"" + name + "\" of " + std::to_string(name.size()) + " bytes");
    ASSERT_LE(name.size(), static_cast<std::size_t>(NAME_MAX));
    const std::string file = in_place_file(name, old_text);
    const std::string first_line = name.substr(0, name.find('\n'));
    if (!first_line.empty() && first_line != name) put(dir_ + "/" + first_line, old_text);
    for (const std::string& held : {std::string("NEW TEXText\r\n"), new_text, old_text}) {
      {
        OldTextCopy copy;
        ASSERT_TRUE(copy.open(file));
        ASSERT_EQ(::write(copy.fd(), old_text.data(), old_text.size()), static_cast<ssize_t>(old_text.size()));
        ASSERT_TRUE(copy.seal(new_fd, static_cast<off_t>(new_text.size()), false));
        // Sealed and not dropped: it stays, as after a kill.
      }
      put(file, held);
      const std::vector<KeptText> kept = left_kept_texts();
      if (held == old_text || held == new_text) {
        EXPECT_TRUE(kept.empty()) << "a file that holds a whole text is reported";
        EXPECT_TRUE(in_state().empty()) << in_state().front();
        continue;
      }
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(kept[0].file == file) << "read back as \"" << kept[0].file << "\"";
      EXPECT_EQ(slurp(kept[0].copy), old_text);
      const std::string copy_name = fs::path(kept[0].copy).filename().string();
      EXPECT_TRUE(std::none_of(copy_name.begin(), copy_name.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
          << copy_name;
      fs::remove(kept[0].copy);  // the user dealt with it
      EXPECT_TRUE(left_kept_texts().empty());
    }
    if (!first_line.empty() && first_line != name) {
      EXPECT_EQ(slurp(dir_ + "/" + first_line), old_text);
    }
  }
  ::close(new_fd);
}

// What the next start does with a copy and its record, laid out by hand (hashes as above),
// for records of the present form and of the two older ones (the path and a line end, alone
// or followed by the new text's length and hash). Where the record names the new text, a
// file that holds the old text or exactly the whole new one is settled without a word, copy
// and record removed; one that holds anything else, the same length included, is reported.
// A record of the path alone is reported unless the file holds the old text, and so is one
// whose fields are not whole. A name holding a line break reads back whole in each form,
// beside a file of its first line that holds the old text. A record cut short while it was
// written (the file was not yet touched) goes with its copy; one whose path cannot be read
// back whole removes nothing, and is reported without a name.
TEST_F(InPlace, TheNextStartSettlesAFileThatHoldsEitherTextWholeAndReportsTheRest) {
  FileResult made;
  ASSERT_EQ(state_folder(made), state());
  const std::string old_text = "old text\r\n", foobar = "length 6\nfnv1a64 85944171f73967e8\n";
  const auto present = [](const std::string& fields) {
    return [fields](const std::string& path) {
      return "/\npath " + std::to_string(path.size()) + "\n" + path + "\n" + fields;
    };
  };
  const auto older = [](const std::string& fields) {
    return [fields](const std::string& path) { return path + "\n" + fields; };
  };
  enum Reported { No, AsTheFile, AsWhatTheRecordHolds, WithoutAName };
  const struct {
    const char* name;
    std::optional<std::string> file;  // what the file holds; nothing: no file
    std::function<std::string(const std::string&)> record;  // of the file's path
    Reported reported;
    std::string file_name = "";  // empty: "file<case>.cfg"
  } cases[] = {
      {"the whole new text", "foobar", present(foobar), No},
      {"the old text", old_text, present(foobar), No},
      {"an empty new text", "", present("length 0\nfnv1a64 cbf29ce484222325\n"), No},
      {"another text of the new text's length", "foobaz", present(foobar), AsTheFile},
      {"the new text and the old text's tail", "foobarxt\r\n", present(foobar), AsTheFile},
      {"the new text cut short", "foob", present(foobar), AsTheFile},
      {"the new text, without a file", std::nullopt, present(foobar), AsTheFile},
      {"a line break in the name, the new text cut short", "foob", present(foobar), AsTheFile, "a\nb.cfg"},
      {"a line break in the name, the new text", "foobar", present(foobar), No, "c\nd.cfg"},
      {"fields not whole, the old text", old_text, present("length six\nfnv1a64 85944171f73967e8\n"), No},
      {"fields not whole, the new text", "foobar", present("length six\nfnv1a64 85944171f73967e8\n"), AsTheFile},
      {"a line after the fields", "foobar", present(foobar + "more\n"), AsTheFile},
      {"cut in its fields", "foobar", present("length 6\nfnv1a64 859441"), No},
      {"cut after its path", "foobar", present(""), No},
      {"cut in its path", "foobar",
       [](const std::string& path) { return "/\npath " + std::to_string(path.size()) + "\n" + path.substr(0, 9); },
       No},
      {"cut in its path's length", "foobar", [](const std::string&) { return std::string("/\npath 1"); }, No},
      {"a path length one short, the old text", old_text,
       [&](const std::string& path) {
         return "/\npath " + std::to_string(path.size() - 1) + "\n" + path + "\n" + foobar;
       },
       WithoutAName},
      {"a path length that is no number, the old text", old_text,
       [&](const std::string& path) { return "/\npath 4O\n" + path + "\n" + foobar; }, WithoutAName},
      {"a NUL in its path, the old text", old_text,
       [&](const std::string& path) {
         return "/\npath " + std::to_string(path.size() + 1) + "\n" + path + std::string(1, '\0') + "\n" + foobar;
       },
       WithoutAName},
      {"the older form, the new text", "foobar", older(foobar), No},
      {"the older form, the old text", old_text, older(foobar), No},
      {"the older form, another text", "foobaz", older(foobar), AsTheFile},
      {"the older form, a line break in the name, the new text cut short", "foob", older(foobar), AsTheFile,
       "e\nf.cfg"},
      {"the older form, a length that is no number", "foobar", older("length six\nfnv1a64 85944171f73967e8\n"),
       AsWhatTheRecordHolds},
      {"the older form, a field missing", "foobar", older("length 6\n"), AsWhatTheRecordHolds},
      {"the older form, cut in its fields", "foobar", older("length 6\nfnv1a64 859441"), No},
      {"the oldest form, the new text", "foobar", older(""), AsTheFile},
      {"the oldest form, the old text", old_text, older(""), No},
      {"the oldest form, a line break in the name, the old text", old_text, older(""), No, "g\nh.cfg"},
      {"the oldest form, a line break in the name, the new text", "foobar", older(""), AsTheFile, "i\nj.cfg"},
      {"a NUL in the older form", old_text,
       [&](const std::string& path) { return path + std::string(1, '\0') + "\n" + foobar; }, WithoutAName},
  };
  std::map<std::string, std::string> expected;  // the file reported, for each copy reported
  const auto key = [&](std::size_t i) { return state() + "file" + std::to_string(i) + ".cfg.a1B2c" + std::to_string(i % 10); };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string file = dir_ + "/" + (c.file_name.empty() ? "file" + std::to_string(i) + ".cfg" : c.file_name);
    if (c.file) put(file, *c.file);
    // A file named by the name's first line, beside it, holds the old text.
    if (const std::size_t line_end = c.file_name.find('\n'); line_end != std::string::npos)
      put(dir_ + "/" + c.file_name.substr(0, line_end), old_text);
    put(key(i) + ".old", old_text);
    const std::string record = c.record(file);
    put(key(i) + ".path", record);
    if (c.reported == AsTheFile) expected[key(i) + ".old"] = file;
    if (c.reported == AsWhatTheRecordHolds) expected[key(i) + ".old"] = record.substr(0, record.size() - 1);
    if (c.reported == WithoutAName) expected[key(i) + ".old"] = "";
  }
  const std::vector<KeptText> kept = left_kept_texts();
  std::map<std::string, std::string> found;
  for (const KeptText& k : kept) found[k.copy] = k.file;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const bool reported = cases[i].reported != No;
    EXPECT_EQ(found.count(key(i) + ".old"), reported ? 1u : 0u);
    if (reported && found.count(key(i) + ".old")) {
      EXPECT_TRUE(found[key(i) + ".old"] == expected[key(i) + ".old"])
          << "reported as \"" << found[key(i) + ".old"] << "\"";
    }
    EXPECT_EQ(fs::exists(key(i) + ".old"), reported);
    EXPECT_EQ(fs::exists(key(i) + ".path"), reported);
  }
  EXPECT_EQ(found, expected);
}

// Rewrites in place, with their syncs, killed (kill -9) at each system call from the one
// after the cut of the file to the new text's length to the end, to a longer and to a
// shorter text: from that cut on, the file holds its whole new text, and whatever the kill
// left of the copy and its record, the next start settles it without a word and leaves
// nothing in the state folder. So too for a name holding a line break ("a<LF>b.txt", with no
// file "a"), which a record read up to the line break would report falsely, as "a".
TEST_F(InPlace, AKillOnceTheNewTextIsWholeIsSettledWithoutAReport) {
  std::string old_text, longer;
  for (int i = 0; i < 600; ++i) old_text += "old line " + std::to_string(i) + " of the settings\r\n";
  for (int i = 0; i < 900; ++i) longer += "NEW LINE " + std::to_string(i) + " OF THE SETTINGS\r\n";
  const std::string shorter = longer.substr(0, old_text.size() / 3);
  for (const std::string name : {"linked.cfg", "a\nb.txt"}) {
    SCOPED_TRACE("the file \"" + name + "\"");
    const std::string file = in_place_file(name, old_text);
    int kills = 0, copies_left = 0;
    for (const std::string* new_text : std::initializer_list<const std::string*>{&longer, &shorter}) {
      put(file, old_text);
      std::vector<long> numbers;
      const int calls = rewrite_in_child(file, *new_text, -1, Sync::Yes, &numbers);
      if (calls < 0) GTEST_SKIP() << "not run: a child process cannot be traced here";
      if (std::count(numbers.begin(), numbers.end(), -1L) == static_cast<long>(numbers.size()))
        GTEST_SKIP() << "not run: the system does not tell a traced process's system calls apart";
      ASSERT_EQ(slurp(file), *new_text);
      const auto cut = std::find(numbers.rbegin(), numbers.rend(), static_cast<long>(SYS_ftruncate));
      ASSERT_NE(cut, numbers.rend()) << "the rewrite never cut the file";
      // The kills are counted from that cut in each run: the calls before it may differ.
      const Anchor at_cut{SYS_ftruncate,
                          static_cast<int>(std::count(numbers.begin(), cut.base(), static_cast<long>(SYS_ftruncate)))};
      const int after_cut = static_cast<int>(cut - numbers.rbegin());
      for (int kill_at = 1; kill_at <= after_cut; ++kill_at, ++kills) {
        SCOPED_TRACE("killed at system call " + std::to_string(kill_at) + " after the cut, of " +
                     std::to_string(after_cut) + (new_text == &longer ? ", a longer text" : ", a shorter text"));
        put(file, old_text);
        rewrite_in_child(file, *new_text, kill_at, Sync::Yes, nullptr, at_cut);
        ASSERT_EQ(slurp(file), *new_text);
        copies_left += in_state().empty() ? 0 : 1;
        EXPECT_TRUE(left_kept_texts().empty()) << "a file that holds its whole new text is reported";
        EXPECT_TRUE(in_state().empty()) << in_state().front();
      }
    }
    std::printf("%d kills after the cut, %d of them before the copy was removed\n", kills, copies_left);
    // The kills reached the window between the sync and the removal of the copy.
    EXPECT_GT(copies_left, 0);
    EXPECT_EQ(fs::hard_link_count(file), 2u);
  }
}

// A large write in place (5 MB) with a small /tmp (1 MB, mounted in a private mount
// namespace of a child process, root needed) succeeds for a whole text and for a dump
// written as it comes: the new text is staged in the state folder, on the disk that keeps
// the old text's copy, never on /tmp, and no staging file is left in the state folder.
TEST(InPlaceStaging, AFiveMegabyteWriteInPlaceSucceedsWithAOneMegabyteTmp) {
  if (::geteuid() != 0) GTEST_SKIP() << "not run: mounting a small /tmp needs root";
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home && home[0] == '/');
  // The file and the state folder are in the tests' home (in the build folder), not in /tmp;
  // where that home lies under /tmp (a clone there, or root's home for a run in another
  // user's build folder), the small file system would cover it, and they go to /var/tmp.
  const std::string base = std::string_view(home).starts_with("/tmp/") ? "/var/tmp" : home;
  std::string dir = base + "/varnel_staging_XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string file = dir + "/large.cfg", link = dir + "/link.cfg";
  put(file, "old text\r\n");
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);  // a second link: written in place
  std::string large;
  for (int i = 0; large.size() < 5u * 1024 * 1024; ++i) large += "large line " + std::to_string(i) + "\r\n";
  const auto results = varnel::testing::in_child_process(
      [] { return true; },
      [&]() -> std::string {
        if (std::string mounted = varnel::testing::mount_own_file_system("/tmp", "size=1m,mode=1777");
            !mounted.empty())
          return mounted;
        struct statvfs tmp {};
        if (::statvfs("/tmp", &tmp) != 0 || tmp.f_blocks * tmp.f_frsize > 1024 * 1024) return "/tmp is not small";
        ::setenv("TMPDIR", "/tmp", 1);
        ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        std::string out;
        const FileResult rewritten = rewrite_file(file, large);
        out += "rewrite " + (rewritten ? std::string("1") : "0 " + rewritten.reason()) + "\n";
        out += std::string("rewritten text ") + (slurp(link) == large ? "=" : "!=") + "\n";
        NewFile dump;
        FileResult dumped = dump.open(file);
        const std::string reversed(large.rbegin(), large.rend());
        for (std::size_t at = 0; dumped && at < reversed.size(); at += 65536)
          std::fwrite(reversed.data() + at, 1, std::min<std::size_t>(65536, reversed.size() - at), dump.stream());
        if (dumped) dumped = dump.finish();
        out += "dump " + (dumped ? std::string("1") : "0 " + dumped.reason()) + "\n";
        out += std::string("dumped text ") + (slurp(link) == reversed ? "=" : "!=") + "\n";
        FileResult made;
        const std::string state = state_folder(made, Missing::Leave);
        std::size_t entries = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator(state, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
          ++entries;
        out += "state folder entries " + std::to_string(entries) + "\n";
        return out;
      });
  fs::remove_all(dir);
  ASSERT_TRUE(results.has_value()) << "the child process failed";
  if (results->starts_with("skip: ")) GTEST_SKIP() << results->substr(6);
  EXPECT_EQ(*results, "rewrite 1\nrewritten text =\ndump 1\ndumped text =\nstate folder entries 0\n");
}

// Root with another user's $HOME, as after su without - or sudo -E (in a child process whose
// private mount namespace puts a file system of its own on root's home, as the account
// database names it): the look for left copies at start, the state folder and a write in
// place of that user's file leave that user's home exactly as it was, whether
// $XDG_STATE_HOME is unset, that user's, or missing in that home, or names a state folder
// that root made there before (as a run as root used to). Root keeps its copy in its own
// home. That user's own write in place then succeeds, its state folder made in its home and
// its own.
TEST(StateFolder, RootWithAnotherUsersHomeMakesNothingThereAndThatUserStillWritesInPlace) {
  using varnel::testing::kOtherUser;
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  const passwd* root = ::getpwuid(0);
  if (!root || !root->pw_dir || root->pw_dir[0] != '/' || std::string(root->pw_dir) == "/")
    GTEST_SKIP() << "not run: root has no home of its own in the account database";
  const std::string root_home = root->pw_dir;
  char pattern[] = "/tmp/varnel_their_home_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string home = pattern, file = home + "/settings.cfg", state = home + "/.local/state";
  ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherUser), 0);
  // Theirs, with a second link: written in place by both.
  put(file, "their old text\r\n");
  ASSERT_EQ(::link(file.c_str(), (home + "/settings.lnk").c_str()), 0);
  ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
  // Their ~/.local/state, as they made it.
  const auto lay_out_theirs = [&] {
    fs::create_directories(state);
    for (const std::string& made : {home + "/.local", state}) ::chown(made.c_str(), kOtherUser, kOtherUser);
  };
  const struct {
    const char* name;
    std::optional<std::string> xdg;  // $XDG_STATE_HOME; nothing: unset
    std::function<void()> lay_out;
    bool they_write;  // their own write in place succeeds after
  } cases[] = {
      {"XDG_STATE_HOME unset", std::nullopt, [] {}, true},
      {"XDG_STATE_HOME theirs", state, lay_out_theirs, true},
      {"XDG_STATE_HOME missing in their home", state, [] {}, true},
      // Their state folder is lost to them already; root must not use it either.
      {"a state folder of root's in their home", state,
       [&] {
         lay_out_theirs();
         ::mkdir((state + "/varnel").c_str(), 0700);
       },
       false},
  };
  // Their $HOME, and $XDG_STATE_HOME as the case has it, in a child process.
  const auto take_their_environment = [&home](const std::optional<std::string>& xdg) {
    ::setenv("HOME", home.c_str(), 1);
    if (xdg)
      ::setenv("XDG_STATE_HOME", xdg->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home + "/.local");
    put(file, "their old text\r\n");
    c.lay_out();
    const std::map<std::string, uid_t> before = varnel::testing::owners_under(home);
    const auto as_root = varnel::testing::in_child_process(
        [] { return true; },
        [&]() -> std::string {
          if (std::string mounted = varnel::testing::mount_own_file_system(root_home, "size=1m,mode=0700");
              !mounted.empty())
            return mounted;
          take_their_environment(c.xdg);
          std::string out = "left " + std::to_string(left_kept_texts().size()) + "\n";
          FileResult made;
          out += "state folder " + state_folder(made) + "\n";
          const FileResult written = rewrite_file(file, std::string("root's text\r\n"));
          out += "written " + (written ? std::string("1") : "0 " + written.reason()) + "\n";
          return out;
        });
    ASSERT_TRUE(as_root.has_value()) << "the child process failed";
    if (as_root->starts_with("skip: ")) {
      fs::remove_all(home);
      GTEST_SKIP() << as_root->substr(6);
    }
    EXPECT_EQ(*as_root, "left 0\nstate folder " + root_home + "/.local/state/varnel/\nwritten 1\n");
    EXPECT_EQ(slurp(file), "root's text\r\n");
    EXPECT_EQ(varnel::testing::owners_under(home), before) << "root made or changed something in their home";
    if (!c.they_write) continue;
    const auto as_them = varnel::testing::in_child_process(varnel::testing::become_other_user, [&] {
      take_their_environment(c.xdg);
      const FileResult written = rewrite_file(file, std::string("their new text\r\n"));
      FileResult made;
      return "written " + (written ? std::string("1") : "0 " + written.reason()) + "\nstate folder " +
             state_folder(made, Missing::Leave) + "\n";
    });
    ASSERT_TRUE(as_them.has_value()) << "the child acting as another user failed";
    EXPECT_EQ(*as_them, "written 1\nstate folder " + state + "/varnel/\n");
    EXPECT_EQ(slurp(file), "their new text\r\n");
    for (const std::string& made : {home + "/.local", state, state + "/varnel"}) {
      struct stat st {};
      ASSERT_EQ(::lstat(made.c_str(), &st), 0) << made;
      EXPECT_EQ(st.st_uid, kOtherUser) << made;
    }
  }
  fs::remove_all(home);
}

// The modes of the folders from the home down to the state folder, "<mode> <path>" a line
// each, in octal, the home's own left out ("missing" for one that is not there).
std::string state_modes(const std::string& home) {
  std::string out;
  for (const char* below : {"/.local", "/.local/state", "/.local/state/varnel"}) {
    struct stat st {};
    char mode[8] = "missing";
    if (::lstat((home + below).c_str(), &st) == 0) std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777u);
    out += std::string(mode) + " " + below + "\n";
  }
  return out;
}

// A user without ~/.local who saves in place under umask 0177, then under 022: both saves
// succeed, and the folders made are exactly 0700 (the umask cuts nothing of them). Folders of
// the program that an earlier run left without their owner's rights (~/.local at 0600, as
// that umask used to leave it) get those rights back at the next save, nothing else of their
// mode changed. Run as another user where the tests run as root, whom missing rights would
// not stop.
TEST(StateFolder, ATightUmaskLeavesUsableFoldersAndAnEarlierRunsAreMended) {
  const bool as_other = varnel::testing::can_act_as_other_user();
  const auto results = varnel::testing::in_child_process(
      [as_other] { return !as_other || varnel::testing::become_other_user(); },
      [&]() -> std::string {
        char pattern[] = "/tmp/varnel_umask_home_XXXXXX";
        if (!::mkdtemp(pattern)) return "no home";
        const std::string home = pattern, file = home + "/settings.cfg";
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_STATE_HOME");
        put(file, "old text\r\n");
        ::link(file.c_str(), (home + "/settings.lnk").c_str());  // a second link: written in place
        std::string out;
        const auto save = [&](const std::string& text) {
          const FileResult written = rewrite_file(file, text);
          out += "save " + (written ? std::string("1") : "0 " + written.reason()) + "\n";
          out += std::string("text ") + (slurp(home + "/settings.lnk") == text ? "=" : "!=") + "\n";
        };
        ::umask(0177);
        save("under 0177\r\n");
        out += state_modes(home);
        ::umask(022);
        save("under 022\r\n");
        out += state_modes(home);
        // What the umask used to leave: each folder in turn without its owner's rights.
        for (const auto& [below, mode] : {std::pair<const char*, mode_t>{"/.local", 0600},
                                          {"/.local/state", 0400},
                                          {"/.local/state/varnel", 0300},
                                          {"/.local", 0640}}) {
          ::chmod((home + below).c_str(), mode);
          save(std::string("mended ") + below + "\r\n");
          out += state_modes(home);
        }
        fs::remove_all(home);
        return out;
      });
  ASSERT_TRUE(results.has_value()) << "the child process failed";
  const std::string saved = "save 1\ntext =\n", made = "0700 /.local\n0700 /.local/state\n0700 /.local/state/varnel\n";
  EXPECT_EQ(*results, saved + made + saved + made + saved + made + saved + made + saved + made + saved +
                          "0740 /.local\n0700 /.local/state\n0700 /.local/state/varnel\n");
}

// A home below another user's folder (uid 65534 with its home in a folder of a third user,
// as an automounter or /home/<group>/<user> lays homes out) is its user's own: a save in
// place succeeds, its state folder made in that home.
TEST(StateFolder, AHomeBelowAnotherUsersFolderKeepsItsOwnersCopies) {
  using varnel::testing::kOtherUser;
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  char pattern[] = "/tmp/varnel_below_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string top = pattern, above = top + "/group", home = above + "/home65534";
  ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(above.c_str(), 0755), 0);
  ASSERT_EQ(::chown(above.c_str(), 1000, 1000), 0);  // a third user's
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherUser), 0);
  const auto as_them = varnel::testing::in_child_process(varnel::testing::become_other_user, [&] {
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_STATE_HOME");
    const std::string file = home + "/settings.cfg";
    put(file, "old text\r\n");
    ::link(file.c_str(), (home + "/settings.lnk").c_str());
    const FileResult written = rewrite_file(file, std::string("new text\r\n"));
    FileResult found;
    return "written " + (written ? std::string("1") : "0 " + written.reason()) + "\ntext " + slurp(home + "/settings.lnk") +
           "state folder " + state_folder(found, Missing::Leave) + "\n";
  });
  fs::remove_all(top);
  ASSERT_TRUE(as_them.has_value()) << "the child acting as another user failed";
  EXPECT_EQ(*as_them, "written 1\ntext new text\r\nstate folder " + home + "/.local/state/varnel/\n");
}

}  // namespace
}  // namespace varnel::sys
