// Files opened by name in a stream mode, the end of a written stream, and the private
// folder that stands in for a shared one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "platform/sys/private_folder.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "tests/platform/sys/fifo_guard.h"
#include "tests/platform/sys/file_size_limit.h"
#include "tests/platform/sys/other_user.h"
#include "tests/platform/sys/whole_file.h"

namespace varnel::sys {
namespace {

using varnel::testing::put;
using varnel::testing::slurp;

class FileDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnel_door_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string at(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

// What each mode does to a file that holds "old text", read back after writing "NEW".
TEST_F(FileDoor, ModesKeepTheirMeanings) {
  const struct {
    const char* mode;
    const char* after;  // the file after "NEW" was written
    const char* read;   // what the stream reads from the start before writing; "-" cannot
  } cases[] = {
      {"wb", "NEW", "-"},           {"w", "NEW", "-"},          {"ab", "old textNEW", "-"},
      {"r+b", "NEW text", "old text"}, {"rb+", "NEW text", "old text"}, {"w+b", "NEW", ""},
      {"a+", "old textNEW", "old text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string path = at("file.bin");
    put(path, "old text");
    FileResult why = FileResult::failed(EIO);
    std::FILE* f = open_file(path, c.mode, &why);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(why);
    if (std::string(c.read) != "-") {
      char buf[32] = {};
      std::rewind(f);
      EXPECT_EQ(std::string(buf, std::fread(buf, 1, sizeof buf, f)), c.read);
    }
    std::rewind(f);
    std::fputs("NEW", f);
    EXPECT_TRUE(finish_file(f));
    EXPECT_EQ(slurp(path), c.after);
  }
  // Reading only takes the file as it is.
  std::FILE* f = open_file(at("file.bin"), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(finish_file(f, Sync::No));
  // A missing file: made by "w" and "a", not by "r+" or "r".
  for (const char* mode : {"r+b", "rb"}) {
    errno = 0;
    FileResult why;
    EXPECT_EQ(open_file(at("missing"), mode, &why), nullptr) << mode;
    EXPECT_EQ(why.error(), ENOENT) << mode;
    EXPECT_FALSE(std::filesystem::exists(at("missing"))) << mode;
  }
  for (const char* mode : {"", "q", "rw", "wbb", "w++", "x", "wx"}) {
    FileResult why;
    EXPECT_EQ(open_file(at("file.bin"), mode, &why), nullptr) << mode;
    EXPECT_EQ(why.error(), EINVAL) << mode;
  }
  EXPECT_EQ(slurp(at("file.bin")), "old textNEW");
}

// No mode that writes opens a folder, a FIFO (which would wait for a reader) or a device, as
// they are or behind a link; each is refused with its kind and stays what it was. A link
// to a regular file is followed and stays a link.
TEST_F(FileDoor, WritingModesOpenNothingButARegularFile) {
  const std::string fifo = at("fifo"), folder = at("folder"), file = at("file");
  ASSERT_TRUE(varnel::testing::make_fifo(fifo));
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  put(file, "kept");
  ASSERT_EQ(::symlink(fifo.c_str(), at("to_fifo").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", at("to_null").c_str()), 0);
  ASSERT_EQ(::symlink(folder.c_str(), at("to_folder").c_str()), 0);
  ASSERT_EQ(::symlink(file.c_str(), at("to_file").c_str()), 0);
  const struct {
    std::string path;
    const char* reason;
  } refused[] = {
      {fifo, "it is not a regular file"},   {at("to_fifo"), "it is not a regular file"},
      {"/dev/null", "it is not a regular file"}, {at("to_null"), "it is not a regular file"},
      {folder, "it is a folder"},           {at("to_folder"), "it is a folder"},
  };
  for (const char* mode : {"wb", "ab", "r+b", "w+b", "a+b"}) {
    for (const auto& r : refused) {
      SCOPED_TRACE(std::string(mode) + " " + r.path);
      FileResult why;
      std::FILE* f = reinterpret_cast<std::FILE*>(1);
      ASSERT_TRUE(varnel::testing::returns_without_waiting(fifo, [&] { f = open_file(r.path, mode, &why); }));
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(why.reason(), r.reason);
    }
  }
  struct stat st{};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::FILE* f = open_file(at("to_file"), "ab");
  ASSERT_NE(f, nullptr);
  std::fputs(" and more", f);
  EXPECT_TRUE(finish_file(f));
  EXPECT_EQ(slurp(file), "kept and more");
  ASSERT_EQ(::lstat(at("to_file").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The one rule: a file without any write bit is not written, by root either, in any mode.
TEST_F(FileDoor, AFileWithoutWriteBitsIsRefusedAndKept) {
  const std::string file = at("kept");
  put(file, "as it was");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  for (const char* mode : {"wb", "ab", "r+b"}) {
    FileResult why;
    EXPECT_EQ(open_file(file, mode, &why), nullptr) << mode;
    EXPECT_EQ(why.refusal(), Refusal::NoWrite) << mode;
  }
  EXPECT_EQ(slurp(file), "as it was");
  std::FILE* f = open_file(file, "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

// A stream whose bytes are still in its buffer when the disk is full: finishing it fails,
// so a writer cannot take the write for done.
TEST_F(FileDoor, FinishingAStreamOnAFullDiskFails) {
  const std::string file = at("dump.bin");
  std::FILE* f = open_file(file, "wb");
  ASSERT_NE(f, nullptr);
  {
    const varnel::testing::FileSizeLimit full(100);
    ASSERT_EQ(std::fwrite(std::string(600, 'x').data(), 1, 600, f), 600u);  // buffered, not yet written
    const FileResult result = finish_file(f);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), EFBIG);
  }
  EXPECT_LE(std::filesystem::file_size(file), 100u);
  EXPECT_FALSE(finish_file(nullptr));
}

// A dump takes the old dump's place only once it is complete. A 4,092-byte dump that a new
// one fails to replace (the disk fills at 4,096 bytes, a write, sync or rename fault, or the
// dump dropped unfinished) stays byte for byte, also where the new text is written in place
// (the old dump has a second hard link; nothing is renamed there), and no temporary is left;
// with no old dump, no file is left. A complete dump replaces it.
TEST_F(FileDoor, AFailedDumpKeepsTheOldDumpWhole) {
  using testing::RewriteFault;
  std::string old(4092, '\0'), fresh(8192, '\0');
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (i < old.size()) old[i] = static_cast<char>(i % 251);
    fresh[i] = static_cast<char>('a' + i % 26);
  }
  const struct {
    const char* name;
    RewriteFault fault;
    bool full, finished;
  } cases[] = {
      {"a disk that fills", RewriteFault::None, true, true},
      {"a write fault", RewriteFault::Write, false, true},
      {"a sync fault", RewriteFault::Sync, false, true},
      {"a rename fault", RewriteFault::Rename, false, true},
      {"dropped unfinished", RewriteFault::None, false, false},
  };
  const std::string path = at("adsb.ads"), second = at("second.ads");
  for (const bool linked : {false, true}) {
    for (const bool existed : {true, false}) {
      for (const auto& c : cases) {
        if (linked && c.fault == RewriteFault::Rename) continue;
        SCOPED_TRACE(std::string(c.name) + (linked ? ", in place" : "") + (existed ? "" : ", no old dump"));
        std::filesystem::remove(path);
        std::filesystem::remove(second);
        if (existed) put(path, old);
        if (existed && linked) {
          ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
        }
        {
          const testing::ScopedRewriteFault fault(c.fault);
          std::optional<varnel::testing::FileSizeLimit> limit;
          if (c.full) limit.emplace(4096);
          NewFile dump;
          ASSERT_TRUE(dump.open(path));
          std::setvbuf(dump.stream(), nullptr, _IONBF, 0);
          bool written = true;
          for (std::size_t at = 0; written && at < fresh.size(); at += 512)
            written = std::fwrite(fresh.data() + at, 1, 512, dump.stream()) == 512;
          if (c.finished) {
            EXPECT_FALSE(dump.finish());
          }
        }
        EXPECT_EQ(std::filesystem::exists(path), existed);
        if (existed) {
          EXPECT_TRUE(slurp(path) == old) << slurp(path).size() << " bytes";
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}),
                  existed ? (linked ? 2 : 1) : 0);
      }
    }
  }
  NewFile dump;
  ASSERT_TRUE(dump.open(path));
  std::fputs("complete", dump.stream());
  EXPECT_TRUE(dump.finish());
  EXPECT_EQ(slurp(path), "complete");
  EXPECT_FALSE(dump.finish()) << "finished once";
}

TEST_F(FileDoor, AFolderAcceptsFilesWhenOneCanBeMadeThere) {
  put(at("plain"), "x");
  EXPECT_TRUE(folder_accepts_files(dir_));
  EXPECT_TRUE(folder_accepts_files(dir_ + "/"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "the probe is removed";
  // Tried, not judged from the bits: holds for root too.
  EXPECT_FALSE(folder_accepts_files(at("plain")));
  EXPECT_FALSE(folder_accepts_files(at("gone")));
}

// private_folder() is made once per process: each case runs in a child with its own
// environment and hands back the folder it got, with what it found of it.
std::optional<std::string> in_child(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const std::string text = body();
    const bool sent = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(out[1]);
    // exit, not _exit: the folder is removed at the process's end.
    std::exit(sent ? 0 : 1);
  }
  ::close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return text;
}

// The folder the child got, "/"-ended, after a check that it is a private one.
std::string private_folder_checked() {
  const std::string folder = private_folder();
  if (folder.empty() || folder != private_folder()) return "unstable";
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) return "not private";
  return folder;
}

TEST_F(FileDoor, APrivateFolderIsMadeInTheRuntimeFolderOnlyWhereThatIsPrivate) {
  const std::string tmp = at("tmp");
  const std::string runtime = at("runtime");
  ASSERT_EQ(::mkdir(tmp.c_str(), 0777), 0);
  const struct {
    const char* name;
    mode_t mode;     // of the runtime folder; 0 leaves it out
    bool link;       // the variable names a link to a private folder
    bool other;      // the folder belongs to another user (root only)
    bool in_runtime;
  } cases[] = {
      {"private runtime folder", 0700, false, false, true},
      {"open to others", 0755, false, false, false},
      {"open to the group", 0770, false, false, false},
      {"a link to a private folder", 0700, true, false, false},
      {"another user's", 0700, false, true, false},
      {"no runtime folder", 0, false, false, false},
  };
  const char* not_run = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.other && !varnel::testing::can_act_as_other_user()) {
      not_run = c.name;
      continue;
    }
    std::filesystem::remove_all(runtime);
    std::filesystem::remove_all(at("real"));
    if (c.mode != 0) {
      const std::string real = c.link ? at("real") : runtime;
      ASSERT_EQ(::mkdir(real.c_str(), c.mode), 0);
      ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
      if (c.other) {
        ASSERT_EQ(::chown(real.c_str(), varnel::testing::kOtherUser, varnel::testing::kOtherUser), 0);
      }
      if (c.link) {
        ASSERT_EQ(::symlink(real.c_str(), runtime.c_str()), 0);
      }
    }
    const auto got = in_child([&] {
      if (c.mode != 0)
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      else
        ::unsetenv("XDG_RUNTIME_DIR");
      ::setenv("TMPDIR", tmp.c_str(), 1);
      return private_folder_checked();
    });
    ASSERT_TRUE(got.has_value());
    const std::string base = (c.in_runtime ? runtime : tmp) + "/varnel-";
    EXPECT_EQ(got->substr(0, base.size()), base) << *got;
    EXPECT_FALSE(std::filesystem::exists(*got)) << "an empty folder is removed at the end";
  }
  // What is left in it keeps it.
  const auto kept = in_child([&] {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string folder = private_folder_checked();
    put(folder + "tmp_debug.txt", "transcript");
    return folder;
  });
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(slurp(*kept + "tmp_debug.txt"), "transcript");
  if (not_run) GTEST_SKIP() << "case \"" << not_run << "\" not run: only root can give a folder to another user";
}

// A tight umask cuts mkdtemp's 0700 to a folder its owner cannot enter: the private folder
// gets exactly 0700 whatever the umask, and takes files.
TEST_F(FileDoor, APrivateFolderIsUsableWhateverTheUmask) {
  const std::string tmp = at("tmp");
  ASSERT_EQ(::mkdir(tmp.c_str(), 0777), 0);
  const auto got = in_child([&] {
    ::umask(0177);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string folder = private_folder_checked();
    if (folder.front() == '/') put(folder + "tmp_debug.txt", "transcript");
    return folder;
  });
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->substr(0, tmp.size() + 8), tmp + "/varnel-") << *got;
  EXPECT_EQ(slurp(*got + "tmp_debug.txt"), "transcript");
}

}  // namespace
}  // namespace varnel::sys
