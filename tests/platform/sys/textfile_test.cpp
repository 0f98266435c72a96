#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/sys/log_file.h"
#include "tests/platform/sys/fifo_guard.h"
#include "tests/platform/sys/file_size_limit.h"
#include "tests/platform/sys/other_user.h"

namespace varnel::sys {
namespace fs = std::filesystem;

namespace {
struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/varnel_textXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

// The file's text as read_file reads it, which must succeed.
std::string read_via_read_file(const std::string& p) {
  std::string s;
  EXPECT_TRUE(read_file(p, s, 1 << 20));
  return s;
}
}  // namespace

TEST(TextFile, LinesAreWrittenWithCrLfAndHighBytesKept) {
  TempDir d;
  const auto p = d.file("a.txt");
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(write_line(f, "Lat 45\xB0"));
  EXPECT_TRUE(write_line(f, ""));
  std::fclose(f);
  EXPECT_EQ(read_via_read_file(p), std::string("Lat 45\xB0\r\n\r\n"));
}

TEST(TextFile, ReadLineBoundsAndDropsTheRestOfLongLines) {
  TempDir d;
  const auto p = d.file("b.txt");
  ASSERT_TRUE(rewrite_file(p, std::string("abcdefghij\r\nxy\nlast-no-end")));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_TRUE(f);
  char buf[5 + 1];
  // Guard bytes after the buffer catch a write past max_chars + 1.
  struct {
    char b[6];
    char guard[8];
  } g;
  std::memset(g.guard, 0x5A, sizeof g.guard);
  EXPECT_EQ(read_line(f, g.b, 5), 5);
  EXPECT_STREQ(g.b, "abcde");
  for (char c : g.guard) EXPECT_EQ(c, 0x5A);
  EXPECT_EQ(read_line(f, buf, 5), 2);  // the tail "fghij" was dropped, not returned as a line
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(read_line(f, buf, 5), 5);
  EXPECT_STREQ(buf, "last-");
  EXPECT_EQ(read_line(f, buf, 5), -1);
  std::fclose(f);
}

TEST(TextFile, CrOnlyAtTheCutIsKeptAsData) {
  TempDir d;
  const auto p = d.file("c.txt");
  ASSERT_TRUE(rewrite_file(p, std::string("ab\rcd\r\n")));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  std::string s;
  EXPECT_EQ(read_line(f, s, 3), 3);
  EXPECT_EQ(s, "ab\r");
  std::fclose(f);
}

TEST(TextFile, RewriteReplacesWholeOrNotAtAll) {
  TempDir d;
  const auto p = d.file("cfg");
  ASSERT_TRUE(rewrite_file(p, std::string("old\r\n")));
  // A writer that fails half-way leaves the old file whole and no temporary behind.
  EXPECT_FALSE(rewrite_file(p, [](std::FILE* f) {
    std::fputs("half", f);
    return false;
  }));
  EXPECT_EQ(read_via_read_file(p), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);

  EXPECT_TRUE(rewrite_file(p, std::string("new\r\n")));
  EXPECT_EQ(read_via_read_file(p), "new\r\n");
}

TEST(TextFile, RewriteIntoMissingFolderFails) {
  TempDir d;
  EXPECT_FALSE(rewrite_file(d.file("no/such/file"), std::string("x")));
}

TEST(TextFile, ReadFileRefusesOversizedFiles) {
  TempDir d;
  const auto p = d.file("big");
  ASSERT_TRUE(rewrite_file(p, std::string(100, 'x')));
  std::string s;
  EXPECT_FALSE(read_file(p, s, 99));
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(read_file(p, s, 100));
  EXPECT_EQ(s.size(), 100u);
}

namespace {
std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
mode_t mode_of(const std::string& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}
}  // namespace

TEST(TextFile, RewriteThroughASymlinkReplacesTheFileItResolvesTo) {
  TempDir d;
  fs::create_directory(d.path / "real");
  fs::create_directory(d.path / "links");
  const auto target = d.file("real/varnel.cfg");
  ASSERT_TRUE(rewrite_file(target, std::string("old")));
  const struct {
    const char* name;
    std::string link_text;  // as the link holds it
    std::string resolved;
  } cases[] = {
      {"absolute", target, target},
      {"relative", "../real/varnel.cfg", target},
      {"chain", "abs.lnk", target},  // a link to the absolute link above
      {"dangling", "../real/new.cfg", d.file("real/new.cfg")},
  };
  for (const auto& c : cases) {
    const auto link = d.file((std::string("links/") + c.name + ".lnk").c_str());
    fs::create_symlink(c.link_text, link);
    if (std::string(c.name) == "absolute") fs::create_symlink(c.link_text, d.file("links/abs.lnk"));
    ASSERT_TRUE(rewrite_file(link, std::string("via ") + c.name)) << c.name;
    EXPECT_TRUE(fs::is_symlink(link)) << c.name;
    EXPECT_EQ(read_via_read_file(c.resolved), std::string("via ") + c.name) << c.name;
  }
  // No temporary left in either folder.
  EXPECT_EQ(entries(d.path / "real"), 2u);
  EXPECT_EQ(entries(d.path / "links"), 5u);
}

namespace {
// The process's umask for a case, put back however the case ends: the next case starts clean.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};
}  // namespace

TEST(TextFile, RewriteKeepsTheModeOfAFileAndGivesANewOneTheUmasks) {
  TempDir d;
  const auto kept = d.file("kept");
  ASSERT_TRUE(rewrite_file(kept, std::string("a")));
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  const ScopedUmask umask_of_the_case(0077);
  EXPECT_TRUE(rewrite_file(kept, std::string("b")));
  EXPECT_EQ(mode_of(kept), 0640u);
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{002}}) {
    ::umask(mask);
    const auto fresh = d.file(("new" + std::to_string(mask)).c_str());
    ASSERT_TRUE(rewrite_file(fresh, std::string("c")));
    EXPECT_EQ(mode_of(fresh), 0666u & ~mask) << mask;
  }
}

TEST(TextFile, RewriteRefusesAFileItsOwnerMayNotWriteAsAFailedOpen) {
  // Decided by the mode bits, so it holds for root too.
  TempDir d;
  const auto p = d.file("ro.cfg");
  ASSERT_TRUE(rewrite_file(p, std::string("old")));
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  errno = 0;
  bool called = false;
  EXPECT_FALSE(rewrite_file(p, [&](std::FILE*) { return called = true; }));
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(called);
  EXPECT_EQ(read_via_read_file(p), "old");
  EXPECT_EQ(mode_of(p), 0444u);
  EXPECT_EQ(entries(d.path), 1u);
}

TEST(TextFile, RewriteWritesANameOfTheLongestLengthAFolderTakes) {
  TempDir d;
  const std::string name = std::string(NAME_MAX - 4, 'n') + ".usr";
  ASSERT_EQ(name.size(), 255u);
  ASSERT_TRUE(rewrite_file((d.path / name).string(), std::string("x")));
  EXPECT_EQ(read_via_read_file((d.path / name).string()), "x");
  NewFile dump;
  ASSERT_TRUE(dump.open((d.path / name).string()));
  std::fputs("y", dump.stream());
  ASSERT_TRUE(dump.finish());
  EXPECT_EQ(read_via_read_file((d.path / name).string()), "y");
  EXPECT_EQ(entries(d.path), 1u);
}

TEST(TextFile, RewriteFaultsLeaveTheOldFileWholeAndNoTemporary) {
  using varnel::sys::testing::RewriteFault;
  TempDir d;
  const auto p = d.file("keep");
  ASSERT_TRUE(rewrite_file(p, std::string("old")));
  for (const RewriteFault fault :
       {RewriteFault::Create, RewriteFault::Write, RewriteFault::Sync, RewriteFault::Rename}) {
    bool called = false;
    {
      varnel::sys::testing::ScopedRewriteFault scoped(fault);
      EXPECT_FALSE(rewrite_file(p, [&](std::FILE* f) {
        called = true;
        // The write fault shows at the flush of what was written, as a full disk does.
        return std::fputs(std::string(10000, 'z').c_str(), f) >= 0 && std::fflush(f) == 0;
      })) << static_cast<int>(fault);
    }
    EXPECT_EQ(called, fault != RewriteFault::Create) << static_cast<int>(fault);
    EXPECT_EQ(read_via_read_file(p), "old") << static_cast<int>(fault);
    EXPECT_EQ(entries(d.path), 1u) << static_cast<int>(fault);
  }
  EXPECT_TRUE(rewrite_file(p, std::string("new")));  // the fault ended with its scope
  EXPECT_EQ(read_via_read_file(p), "new");
}

// The buffered reader keeps read_line's rules, also where a line or its CR LF straddles
// the reader's 64 KB buffer.
TEST(TextFile, LineReaderReadsAsReadLine) {
  TempDir d;
  struct Case {
    const char* name;
    std::string content;
    std::size_t max;
    std::vector<std::string> lines;
  };
  const std::string a65534(65534, 'a');
  const std::string b65535(65535, 'b');
  const std::vector<Case> cases = {
      {"cut, LF only, last line without end", "abcdefghij\r\nxy\nlast-no-end", 5, {"abcde", "xy", "last-"}},
      {"CR kept at the cut and before a lone LF's end", "ab\rcd\r\nx\r", 3, {"ab\r", "x\r"}},
      {"blank lines", "\r\n\n\r\nz", 5, {"", "", "", "z"}},
      {"empty file", "", 5, {}},
      {"exactly max before CR LF", "abcde\r\nf", 5, {"abcde", "f"}},
      {"CR LF split by the buffer's end", a65534 + "\r\nq\r\n", 70000, {a65534, "q"}},
      {"LF first byte of the next buffer", b65535 + "\nr", 70000, {b65535, "r"}},
      {"long line cut across buffers", std::string(70000, 'c') + "\r\nend\r\n", 10, {"cccccccccc", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = d.file("lines.txt");
    ASSERT_TRUE(rewrite_file(p, c.content));
    std::FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_TRUE(f);
    auto reader = std::make_unique<LineReader>(f);
    std::vector<char> buf(c.max + 1);
    std::vector<std::string> got;
    long n;
    while ((n = reader->read(buf.data(), c.max)) >= 0) {
      got.emplace_back(buf.data(), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(n, -1);
    EXPECT_EQ(got, c.lines);
    std::fclose(f);
  }
}

// Files read by name: a FIFO (no writer), a folder and a device are refused at once, each
// with its errno; a regular file opens and reads as before.
// A FIFO without a partner, a folder and a regular file holding text, in d.
struct KindsOfFile {
  std::string fifo, folder, regular;
  KindsOfFile(const TempDir& d, const char* fifo_name, const std::string& text)
      : fifo(d.file(fifo_name)), folder(d.file("folder")), regular(d.file("regular")) {
    EXPECT_TRUE(varnel::testing::make_fifo(fifo));
    fs::create_directory(folder);
    EXPECT_TRUE(rewrite_file(regular, text));
  }
};

TEST(TextFile, ReadersTakeOnlyRegularFilesAndNeverWait) {
  TempDir d;
  const KindsOfFile kinds(d, "comports.cfg", "COM3=/dev/ttyUSB0\r\n");
  const std::string &fifo = kinds.fifo, &folder = kinds.folder, &regular = kinds.regular;
  struct Case {
    std::string path;
    int error;  // 0: opens
  };
  const Case cases[] = {{fifo, EINVAL}, {folder, EISDIR}, {"/dev/null", EINVAL}, {d.file("missing"), ENOENT},
                        {regular, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    bool read = false;
    int read_errno = 0, open_errno = 0;
    std::FILE* f = nullptr;
    ASSERT_TRUE(varnel::testing::returns_without_waiting(fifo, [&] {
      read = read_file(c.path, text, 1 << 16);
      read_errno = errno;
      f = open_regular_file(c.path.c_str());
      open_errno = errno;
    }));
    EXPECT_EQ(read, c.error == 0);
    EXPECT_EQ(f != nullptr, c.error == 0);
    if (f) {
      // A regular file reads as any stream, without the open's non-blocking mode.
      EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
      std::fclose(f);
      EXPECT_EQ(text, "COM3=/dev/ttyUSB0\r\n");
    } else {
      EXPECT_EQ(read_errno, c.error);
      EXPECT_EQ(open_errno, c.error);
    }
  }
}

// A file over the bound is refused as too large (EFBIG) after reading no more than the
// bound and a byte, however large it is.
TEST(TextFile, ReadFileStopsAtItsBound) {
  TempDir d;
  const auto p = d.file("huge");
  {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(ftruncate(fileno(f), off_t{1} << 40), 0);  // a terabyte, all hole
    std::fclose(f);
  }
  std::string s;
  errno = 0;
  EXPECT_FALSE(read_file(p, s, 1 << 20));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(s.empty());
}

namespace {
// The five letters a save's temporary name gives the id of the process that made it.
std::string process_mark(pid_t pid) {
  std::string mark(5, '0');
  for (auto v = static_cast<unsigned long>(pid), i = 5ul; i-- > 0; v /= 36)
    mark[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
  return mark;
}
}  // namespace

// What a crash between a temporary file's write and its rename leaves is removed: ".tmp",
// six letters for the file, five for the process ("zzzzz" and "00000" are no process's), three
// more. Names of other patterns, a save's temporary whose process runs (this one, or init),
// links, folders and other users' files stay.
TEST(TextFile, LeftoversOfThisUserAreRemovedByName) {
  TempDir d;
  const std::string leftovers[] = {".tmpa1b2c3zzzzz000", ".tmp00000000000zzz"};
  const std::string kept[] = {".tmpA1B2C3zzzzz000",
                              ".tmpa1b2c3zzzzz00",
                              ".tmpa1b2c3zzzzz0000",
                              "tmpa1b2c3zzzzz0000",
                              ".tmp-a1b2czzzzz000",
                              "varnel.cfg",
                              ".tmpa1b2c3" + process_mark(::getpid()) + "000",
                              ".tmpa1b2c300001000"};
  for (const std::string& name : leftovers) ASSERT_TRUE(rewrite_file(d.file(name.c_str()), std::string("x")));
  for (const std::string& name : kept) ASSERT_TRUE(rewrite_file(d.file(name.c_str()), std::string("x")));
  for (const std::string& name : leftovers)
    EXPECT_TRUE(is_rewrite_temporary(name) && is_rewrite_leftover(name)) << name;
  EXPECT_TRUE(is_rewrite_temporary(kept[6]));
  fs::create_directory(d.file(".tmpfolderzzzzz000"));
  fs::create_symlink(d.file("varnel.cfg"), d.file(".tmplinkedzzzzz000"));
  const int expected = 2;
  if (geteuid() == 0) {
    ASSERT_TRUE(rewrite_file(d.file(".tmptheirszzzzz000"), std::string("x")));
    ASSERT_EQ(chown(d.file(".tmptheirszzzzz000").c_str(), 65534, 65534), 0);
  }
  EXPECT_EQ(remove_leftovers(d.path.string(), is_rewrite_leftover), expected);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(d.file(name.c_str()))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(d.file(name.c_str()))) << name;
  EXPECT_TRUE(fs::is_directory(d.file(".tmpfolderzzzzz000")));
  EXPECT_TRUE(fs::is_symlink(d.file(".tmplinkedzzzzz000")));
  if (geteuid() == 0) {
    EXPECT_TRUE(fs::exists(d.file(".tmptheirszzzzz000")));
  }
  EXPECT_TRUE(is_stamped_name(".export-Ab12Cd.pdf", ".export-", ".pdf"));
  EXPECT_FALSE(is_stamped_name(".export-Ab12C.pdf", ".export-", ".pdf"));
  EXPECT_FALSE(is_stamped_name(".export-Ab1_Cd.pdf", ".export-", ".pdf"));
  EXPECT_FALSE(is_stamped_name("report.pdf", ".export-", ".pdf"));
}

namespace {
// The save's temporary files in folder.
std::vector<std::string> temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (is_rewrite_temporary(e.path().filename().string())) found.push_back(e.path().filename().string());
  std::sort(found.begin(), found.end());
  return found;
}

// A save of path by another process, killed (SIGKILL) once its temporary file is written,
// before the rename: what it leaves is that temporary, named as the save named it.
std::string killed_save(const TempDir& d, const std::string& path) {
  const auto before = temporaries(d.path);
  const pid_t child = ::fork();
  if (child == 0) {
    rewrite_file(path, [](std::FILE* f) {
      std::fputs("half", f);
      std::fflush(f);
      ::kill(::getpid(), SIGKILL);
      return true;
    });
    ::_exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left;
  const auto after = temporaries(d.path);
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(left));
  EXPECT_EQ(left.size(), 1u);
  return left.empty() ? std::string() : left.front();
}

// A save of path in another process, held once its temporary file is written until
// release() (or, when a test ends early, failed by the end of this object).
class HeldSave {
 public:
  HeldSave(const std::string& path, const std::string& text) {
    int go[2], written[2];
    if (::pipe(go) != 0) return;
    if (::pipe(written) != 0) {
      ::close(go[0]);
      ::close(go[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(go[1]);
      ::close(written[0]);
      const bool saved = static_cast<bool>(rewrite_file(path, [&](std::FILE* f) {
        char byte = 0;
        return std::fputs(text.c_str(), f) >= 0 && std::fflush(f) == 0 && ::write(written[1], "w", 1) == 1 &&
               ::read(go[0], &byte, 1) == 1;
      }));
      ::_exit(saved ? 0 : 1);
    }
    ::close(go[0]);
    ::close(written[1]);
    go_ = go[1];
    char byte = 0;
    started_ = pid_ > 0 && ::read(written[0], &byte, 1) == 1;
    ::close(written[0]);
  }
  ~HeldSave() {
    if (go_ >= 0) ::close(go_);  // the held save reads the end of the pipe and fails
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  HeldSave(const HeldSave&) = delete;
  HeldSave& operator=(const HeldSave&) = delete;
  bool started() const { return started_; }
  // Lets the save go on; true when it completed.
  bool release() {
    if (pid_ <= 0) return false;
    const bool sent = ::write(go_, "g", 1) == 1;
    ::close(std::exchange(go_, -1));
    int status = 0;
    const bool ended = ::waitpid(std::exchange(pid_, -1), &status, 0) > 0;
    return sent && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool started_ = false;
};
}  // namespace

// A save removes what saves of the same file by this user left when they were killed
// before their rename. It leaves the temporary of another file's killed save (another
// program's in the same folder), another user's, and that of a save of the same file that
// another process is still writing, whose save then completes. Start-up clearing takes the
// same view: a leftover is a temporary whose process is gone.
TEST(TextFile, ASaveRemovesWhatKilledSavesOfTheSameFileLeft) {
  TempDir d;
  const std::string cfg = d.file("varnel.cfg"), other = d.file("other.cfg");
  ASSERT_TRUE(rewrite_file(cfg, std::string("old")));
  ASSERT_TRUE(rewrite_file(other, std::string("old")));
  // A save of the same file in another process, held after writing its temporary file.
  HeldSave running(cfg, "from the running save");
  ASSERT_TRUE(running.started());
  // Another user's first: a killed save of this user's would not remove it either.
  std::string theirs;
  if (::geteuid() == 0) {
    theirs = killed_save(d, cfg);
    ASSERT_EQ(
        ::chown(d.file(theirs.c_str()).c_str(), varnel::testing::kOtherUser, varnel::testing::kOtherUser), 0);
  }
  const std::string own = killed_save(d, cfg), others = killed_save(d, other);
  EXPECT_TRUE(is_rewrite_leftover(own)) << own;
  const auto before = temporaries(d.path);
  EXPECT_TRUE(rewrite_file(cfg, std::string("saved")));
  const auto after = temporaries(d.path);
  EXPECT_FALSE(std::binary_search(after.begin(), after.end(), own));
  EXPECT_TRUE(std::binary_search(after.begin(), after.end(), others));
  if (!theirs.empty()) {
    EXPECT_TRUE(std::binary_search(after.begin(), after.end(), theirs));
  }
  const std::size_t kept = theirs.empty() ? 2 : 3;  // another file's, the running save's, another user's
  ASSERT_EQ(after.size(), kept) << "the running save's temporary is kept";
  EXPECT_EQ(before.size(), kept + 1);
  EXPECT_EQ(read_via_read_file(cfg), "saved");
  EXPECT_TRUE(running.release());
  EXPECT_EQ(read_via_read_file(cfg), "from the running save");
  // What start-up would clear: another file's leftover too, never another user's.
  EXPECT_EQ(remove_leftovers(d.path.string(), is_rewrite_leftover), 1);
  EXPECT_EQ(temporaries(d.path),
            theirs.empty() ? std::vector<std::string>{} : std::vector<std::string>{theirs});
}

// Saves killed with SIGKILL at random moments by another process, as a kill or a crash
// would end them: whatever temporaries they left, the next save of the file clears them all
// and writes the file whole. What each kill left is counted (and printed).
TEST(TextFile, KilledSavesLeaveNothingAfterTheNextSave) {
  TempDir d;
  const std::string cfg = d.file("varnel.cfg");
  ASSERT_TRUE(rewrite_file(cfg, std::string("first")));
  constexpr int kKills = 110;
  std::srand(static_cast<unsigned>(::getpid()));
  std::vector<std::string> seen;
  std::size_t most = 0;
  for (int i = 0; i < kKills; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Texts that differ, so that every save writes.
      for (char c = 'a';; c = c == 'z' ? 'a' : static_cast<char>(c + 1))
        rewrite_file(cfg, std::string(64 * 1024, c));
    }
    ::usleep(static_cast<useconds_t>(1000 + std::rand() % 20000));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const auto left = temporaries(d.path);
    most = std::max(most, left.size());
    seen.insert(seen.end(), left.begin(), left.end());
  }
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  std::printf("%zu of %d killed saves left a temporary file; at most %zu stood at once\n", seen.size(),
              kKills, most);
  ASSERT_TRUE(rewrite_file(cfg, std::string("after")));
  EXPECT_TRUE(temporaries(d.path).empty());
  EXPECT_EQ(read_via_read_file(cfg), "after");
}

namespace {
// What stands at a path, without following a link.
struct Kind {
  bool exists = false;
  mode_t type = 0;
  dev_t rdev = 0;
};
Kind kind_of(const std::string& p) {
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0) return {};
  return {true, static_cast<mode_t>(st.st_mode & S_IFMT), st.st_rdev};
}
bool operator==(const Kind& a, const Kind& b) {
  return a.exists == b.exists && a.type == b.type && a.rdev == b.rdev;
}

// Every writer of a file by name, writing text to path whole and reporting how it ended:
// the rewrite, a NewFile's stream (a dump), and a log.
struct Writer {
  const char* name;
  std::function<FileResult(const std::string& path, const std::string& text)> write;
};
const Writer kWriters[] = {
    {"rewrite_file", [](const std::string& p, const std::string& text) { return rewrite_file(p, text); }},
    {"NewFile",
     [](const std::string& p, const std::string& text) {
       NewFile dump;
       if (FileResult opened = dump.open(p); !opened) return opened;
       std::fputs(text.c_str(), dump.stream());
       return dump.finish();
     }},
    {"LogFile",
     [](const std::string& p, const std::string& text) {
       LogFile log;
       FileResult r = log.open(p);
       if (r) r = log.append(text);
       const FileResult closed = log.close();
       return r ? closed : r;
     }},
};

// A writer through open_file's stream in mode.
Writer stream_writer(const char* name, const char* mode) {
  return {name, [mode](const std::string& p, const std::string& text) {
            FileResult opened;
            std::FILE* f = open_file(p, mode, &opened);
            if (!f) return opened;
            std::fputs(text.c_str(), f);
            return finish_file(f);
          }};
}

// Whether a file is opened (in any mode) while it is watched, or, watched for other events
// (IN_MODIFY), whether one of them came.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path, std::uint32_t events = IN_OPEN | IN_CLOSE_WRITE)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, path.c_str(), events | IN_DONT_FOLLOW);
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  bool opened() const {
    char events[4096];
    return fd_ >= 0 && ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};
}  // namespace

// A target that is not a regular file (directly or behind a link) is refused by every writer
// at once, with its reason as a value, and never opened: a FIFO with a reader or a device
// (a serial line raises its modem lines at the open) would take the open, and a rename would
// put a regular file in the place of the device or FIFO. A regular file is written.
TEST(TextFile, EveryWriterRefusesWhatIsNotARegularFileWithoutOpeningIt) {
  bool device_run = true;
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    TempDir d;
    const KindsOfFile kinds(d, "fifo", "old");
    const std::string &fifo = kinds.fifo, &folder = kinds.folder, &regular = kinds.regular;
    const auto device = d.file("null");  // the system's null device, made here
    const bool have_device = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // A reader on the FIFO, so that an open for writing would not be turned away.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    struct Case {
      std::string path, target;
      Refusal refusal;  // None: written
    };
    std::vector<Case> cases = {{fifo, fifo, Refusal::NotRegular},
                               {folder, folder, Refusal::Folder},
                               {regular, regular, Refusal::None}};
    if (have_device) cases.push_back({device, device, Refusal::NotRegular});
    for (std::size_t i = 0, n = cases.size(); i < n; ++i) {
      const auto link = d.file(("link" + std::to_string(i)).c_str());
      fs::create_symlink(cases[i].path, link);
      cases.push_back({link, cases[i].target, cases[i].refusal});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      const Kind before = kind_of(c.path);
      const OpenWatch watch(c.target);
      FileResult result;
      int error = 0;
      ASSERT_TRUE(varnel::testing::returns_without_waiting(fifo, [&] {
        errno = 0;
        result = w.write(c.path, "new");
        error = errno;
      }));
      EXPECT_EQ(static_cast<bool>(result), c.refusal == Refusal::None);
      EXPECT_EQ(result.refusal(), c.refusal);
      if (c.refusal != Refusal::None) {
        EXPECT_EQ(error, result.error());  // errno says it too, as after a system call
        EXPECT_FALSE(watch.opened());
      }
      EXPECT_TRUE(kind_of(c.path) == before);
    }
    ::close(reader);
    EXPECT_TRUE(kind_of(fifo) == (Kind{true, S_IFIFO, 0}));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(read_via_read_file(regular), "new");
    EXPECT_EQ(entries(d.path), cases.size());  // the targets and their links, no temporary
    device_run = device_run && have_device;
  }
  if (!device_run) GTEST_SKIP() << "the character-device case was not run: mknod is not allowed here";
}

namespace {
// One file of the owner table: whose it is, its mode, and the folder it sits in.
struct OwnerCase {
  std::string path;
  std::string name;
  bool exists;
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool writable;  // what this user may do, by the permission rules
};

// Three folders (the user's own, root's 0755, a sticky 1777 one), each with the user's own,
// root's or another user's and the user's group's file in the four modes, and a missing
// file. me is the user the rewrite runs as.
std::vector<OwnerCase> lay_out_owner_table(const fs::path& base, uid_t me, gid_t my_group) {
  const uid_t other = me == 0 ? varnel::testing::kOtherUser : 0;
  const gid_t other_group = my_group == 0 ? varnel::testing::kOtherUser : 0;
  std::vector<OwnerCase> cases;
  const struct {
    const char* name;
    uid_t uid;
    mode_t mode;
    bool writable;  // by this user, for a new file
  } folders[] = {{"own", me, 0755, true}, {"root", 0, 0755, me == 0}, {"sticky", 0, 01777, true}};
  for (const auto& f : folders) {
    const fs::path dir = base / f.name;
    fs::create_directory(dir);
    EXPECT_EQ(::chown(dir.c_str(), f.uid, f.uid == 0 ? 0 : my_group), 0);
    EXPECT_EQ(::chmod(dir.c_str(), f.mode), 0);
    const struct {
      const char* name;
      uid_t uid;
      gid_t gid;
    } owners[] = {{"mine", me, my_group}, {"others", other, other_group}, {"group", other, my_group}};
    for (const auto& o : owners) {
      for (const mode_t mode : {mode_t{0444}, mode_t{0644}, mode_t{0664}, mode_t{0666}}) {
        OwnerCase c;
        c.name = std::string(f.name) + "/" + o.name + "-" + std::to_string(mode);
        c.path = (dir / (std::string(o.name) + "-" + std::to_string(mode))).string();
        c.exists = true;
        c.uid = o.uid;
        c.gid = o.gid;
        c.mode = mode;
        // Root may write any file, but one without a write bit is meant to be kept; anyone
        // else by the class of the file they are in. In the sticky folder nobody writes a
        // file of neither their own nor the folder owner's.
        const bool planted = (f.mode & S_ISVTX) && o.uid != me && o.uid != f.uid;
        c.writable = planted             ? false
                     : me == 0           ? (mode & 0222) != 0
                     : o.uid == me       ? (mode & 0200) != 0
                     : o.gid == my_group ? (mode & 0020) != 0
                                         : (mode & 0002) != 0;
        std::FILE* out = std::fopen(c.path.c_str(), "wb");
        EXPECT_TRUE(out && std::fputs("old", out) >= 0 && std::fclose(out) == 0) << c.path;
        EXPECT_EQ(::chown(c.path.c_str(), c.uid, c.gid), 0);
        EXPECT_EQ(::chmod(c.path.c_str(), c.mode), 0);
        cases.push_back(c);
      }
    }
    cases.push_back({(dir / "new").string(), std::string(f.name) + "/new", false, me, my_group, 0, f.writable});
  }
  return cases;
}

// Writes every file of the table with the writer; one line per case: "1" written, else "0"
// and the result's error.
std::string write_owner_table(const Writer& w, const std::vector<OwnerCase>& cases) {
  std::string out;
  for (const OwnerCase& c : cases) {
    const FileResult result = w.write(c.path, "new " + c.name);
    out += result ? "1\n" : "0 " + std::to_string(result.error()) + "\n";
  }
  return out;
}

// Checks what the writer did against the table: a file this user may write is written and
// keeps its owner, group and mode; one it may not write is refused (EACCES) and left as it
// was; no folder keeps a temporary file.
void check_owner_table(const fs::path& base, const std::vector<OwnerCase>& cases, const std::string& results) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, lf; (lf = results.find('\n', at)) != std::string::npos; at = lf + 1)
    lines.push_back(results.substr(at, lf - at));
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const OwnerCase& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines[i], c.writable ? "1" : "0 " + std::to_string(EACCES));
    struct stat st{};
    if (!c.exists) {
      EXPECT_EQ(::lstat(c.path.c_str(), &st) == 0, c.writable);
      if (c.writable) {
        EXPECT_EQ(read_via_read_file(c.path), "new " + c.name);
      }
      continue;
    }
    ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(read_via_read_file(c.path), c.writable ? "new " + c.name : "old");
  }
  for (const char* folder : {"own", "root", "sticky"})
    for (const auto& e : fs::directory_iterator(base / folder))
      EXPECT_FALSE(is_rewrite_temporary(e.path().filename().string())) << e.path();
}
}  // namespace

// Whether a file is written is decided by whether this process may write it; where a new file
// beside it cannot take its place with the same owner, group and mode (a folder the user may
// not write, another user's file), the file itself is written. Run as root and as another
// user.
TEST(TextFile, RewriteOfTheTextAFileHoldsLeavesItAsItIsButRefusesAsEver) {
  TempDir d;
  const KindsOfFile kinds(d, "fifo", "same\r\n");
  const auto inode = [](const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  // The same text: no new file takes the old one's place.
  const ino_t before = inode(kinds.regular);
  EXPECT_TRUE(rewrite_file(kinds.regular, std::string("same\r\n")));
  EXPECT_EQ(inode(kinds.regular), before);
  // One byte more, or one byte other, is a new text and replaces the file.
  for (const char* text : {"same\r\n\r\n", "Same\r\n"}) {
    SCOPED_TRACE(text);
    const ino_t old = inode(kinds.regular);  // a freed number may come back, so the latest
    ASSERT_TRUE(rewrite_file(kinds.regular, std::string(text)));
    EXPECT_EQ(read_via_read_file(kinds.regular), text);
    EXPECT_NE(inode(kinds.regular), old);
  }
  // What would be refused is refused, whatever it holds: an empty FIFO asked for no text,
  // a folder, and a write-protected file asked for the text it holds.
  ASSERT_TRUE(rewrite_file(kinds.regular, std::string("kept")));
  ASSERT_EQ(::chmod(kinds.regular.c_str(), 0444), 0);
  const struct {
    std::string path, text;
    int error;
  } refused[] = {{kinds.fifo, "", EINVAL}, {kinds.folder, "", EISDIR}, {kinds.regular, "kept", EACCES}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(varnel::testing::returns_without_waiting(kinds.fifo, [&] {
      errno = 0;
      EXPECT_FALSE(rewrite_file(c.path, c.text));
      EXPECT_EQ(errno, c.error);
    }));
  }
  // A fault set for a test still reaches the write.
  ASSERT_EQ(::chmod(kinds.regular.c_str(), 0644), 0);
  varnel::sys::testing::ScopedRewriteFault fault(varnel::sys::testing::RewriteFault::Sync);
  EXPECT_FALSE(rewrite_file(kinds.regular, std::string("kept")));
}

TEST(TextFile, EveryWriterWritesWhatThisUserMayWriteAndKeepsItsOwnerGroupAndMode) {
  if (!varnel::testing::can_act_as_other_user())
    GTEST_SKIP() << "not run: files of other owners and acting as another user need root";
  const ScopedUmask umask_of_the_case(022);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    {
      SCOPED_TRACE("as root");
      TempDir d;
      const auto cases = lay_out_owner_table(d.path, ::geteuid(), ::getegid());
      check_owner_table(d.path, cases, write_owner_table(w, cases));
    }
    {
      SCOPED_TRACE("as another user");
      TempDir d;
      ASSERT_EQ(::chmod(d.path.c_str(), 0755), 0);
      const auto cases =
          lay_out_owner_table(d.path, varnel::testing::kOtherUser, varnel::testing::kOtherUser);
      const auto results = varnel::testing::as_other_user([&] { return write_owner_table(w, cases); });
      ASSERT_TRUE(results.has_value()) << "the child acting as another user failed";
      check_owner_table(d.path, cases, *results);
    }
  }
}

// A file with another hard link, or with extended attributes (ACLs, security labels,
// user.*), keeps them through every writer: a rename would split the link and drop the
// attributes, so such a file is written in place.
TEST(TextFile, EveryWriterKeepsAFilesLinksAndAttributes) {
  bool attributes_run = true;
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    TempDir d;
    const auto a = d.file("a.cfg"), b = d.file("b.cfg"), x = d.file("x.cfg");
    ASSERT_TRUE(rewrite_file(a, std::string("old")));
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    ASSERT_TRUE(w.write(a, "new a"));
    struct stat sa{};
    struct stat sb{};
    ASSERT_EQ(::stat(a.c_str(), &sa), 0);
    ASSERT_EQ(::stat(b.c_str(), &sb), 0);
    EXPECT_EQ(sa.st_ino, sb.st_ino);
    EXPECT_EQ(sa.st_nlink, 2u);
    EXPECT_EQ(read_via_read_file(b), "new a");

    ASSERT_TRUE(rewrite_file(x, std::string("old")));
    if (::setxattr(x.c_str(), "user.varnel", "kept", 4, 0) != 0) {
      ASSERT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << std::strerror(errno);
      attributes_run = false;
      continue;
    }
    ASSERT_TRUE(w.write(x, "new x"));
    EXPECT_EQ(read_via_read_file(x), "new x");
    char value[16] = {};
    EXPECT_EQ(::getxattr(x.c_str(), "user.varnel", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(entries(d.path), 3u);  // no temporary
  }
  if (!attributes_run)
    GTEST_SKIP() << "the attribute case was not run: this file system has no user.* attributes";
}

namespace {
// A folder of a test of the guards for shared folders: its name, owner, group and mode.
struct GuardedFolder {
  const char* name;
  uid_t owner;
  gid_t group;
  mode_t mode;
};
// Root's folder, root's sticky one, another user's sticky one, another user's sticky one
// that only its group may write, and root's one that everyone may write but is not sticky,
// for the links.
const GuardedFolder kLinkFolders[] = {
    {"safe", 0, 0, 0755},
    {"sticky", 0, 0, 01777},
    {"theirs", varnel::testing::kOtherUser, varnel::testing::kOtherUser, 01777},
    {"group", varnel::testing::kOtherUser, varnel::testing::kOtherUser, 01770},
    {"open", 0, 0, 0777}};
// A third user, a member of the group of the folder "group" (its links get that group).
constexpr uid_t kGroupMember = varnel::testing::kOtherUser - 1;

// Makes the folders in d; the path of d, "/"-ended and with no link in it.
template <std::size_t N>
std::string lay_out_folders(const TempDir& d, const GuardedFolder (&folders)[N]) {
  const std::string base = fs::canonical(d.path).string() + "/";
  for (const GuardedFolder& f : folders) {
    const std::string at = base + f.name;
    EXPECT_EQ(::mkdir(at.c_str(), 0700), 0) << f.name;
    EXPECT_EQ(::chown(at.c_str(), f.owner, f.group), 0) << f.name;
    EXPECT_EQ(::chmod(at.c_str(), f.mode), 0) << f.name;
  }
  return base;
}
}  // namespace

// A link in a sticky folder that others may write (as /tmp) is followed only when it is the
// writer's own or the folder owner's, as the kernel's guard for shared folders
// (fs.protected_symlinks) would follow it, whether or not that guard is on: root writes
// through no link another user planted there, on any hop of a chain, as the last name, as a
// folder of the path or to a file still to be made, and the refusal names the link. A sticky
// folder that only its group may write is as shared for links as it is for files (a member
// can plant a link as well as a file there); outside a sticky folder links are followed.
// Every writer, the streams of open_file and the rule itself (may_write) hold to it.
TEST(TextFile, NoWriterFollowsAnotherUsersLinkInASharedFolder) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: links of another user need root";
  const uid_t other = varnel::testing::kOtherUser;
  TempDir d;
  const std::string base = lay_out_folders(d, kLinkFolders);
  const std::string secret = base + "safe/secret", made = base + "safe/made";
  const auto link = [&](const char* name, const std::string& to, uid_t owner) {
    const std::string at = base + name;
    EXPECT_EQ(::symlink(to.c_str(), at.c_str()), 0) << name;
    EXPECT_EQ(::lchown(at.c_str(), owner, owner == kGroupMember ? other : owner), 0) << name;
    return at;
  };
  const std::string planted = link("sticky/planted", secret, other);
  const struct {
    const char* name;
    std::string path;
    std::string refused;  // the link the refusal names; empty: written
  } cases[] = {
      {"another user's link", planted, planted},
      {"on the second hop of a chain", link("safe/first", planted, 0), planted},
      {"as a folder of the path", link("sticky/folder", base + "safe", other) + "/secret",
       base + "sticky/folder"},
      {"to a file still to be made", link("sticky/dangling", made, other), base + "sticky/dangling"},
      {"the writer's own link", link("sticky/mine", secret, 0), ""},
      {"the folder owner's link", link("theirs/owners", secret, other), ""},
      {"a group member's link where only the folder's group may write", link("group/member", secret, kGroupMember),
       base + "group/member"},
      {"the folder owner's link where only its group may write", link("group/owners", secret, other), ""},
      {"the writer's own link where only the folder's group may write", link("group/mine", secret, 0), ""},
      {"another user's link in a folder without the sticky bit", link("open/theirs", secret, other), ""},
  };
  std::vector<Writer> writers(std::begin(kWriters), std::end(kWriters));
  writers.push_back(stream_writer("open_file wb", "wb"));
  writers.push_back(stream_writer("open_file ab", "ab"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reason =
        "it is reached through " + c.refused + ", another user's link in a shared folder";
    const FileResult judged = may_write(c.path);
    EXPECT_EQ(judged.refusal(), c.refused.empty() ? Refusal::None : Refusal::Link);
    if (!c.refused.empty()) {
      EXPECT_EQ(judged.reason(), reason);
    }
    for (const Writer& w : writers) {
      SCOPED_TRACE(w.name);
      ASSERT_TRUE(rewrite_file(secret, std::string("root only")));
      ASSERT_EQ(::chmod(secret.c_str(), 0644), 0);
      const FileResult result = w.write(c.path, "new");
      if (c.refused.empty()) {
        EXPECT_TRUE(result) << result.reason();
        EXPECT_EQ(read_via_read_file(secret), std::string(w.name) == "open_file ab" ? "root onlynew" : "new");
        continue;
      }
      EXPECT_EQ(result.refusal(), Refusal::Link);
      EXPECT_EQ(result.error(), EACCES);
      EXPECT_EQ(result.reason(), reason);
      EXPECT_EQ(read_via_read_file(secret), "root only");
      EXPECT_FALSE(fs::exists(made));
    }
  }
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(kind_refusal_text(may_write(planted)),
            "it is reached through " + planted + ", another user's link in a shared folder");
}

// An existing file in a sticky folder that others may write (everyone, or the folder's group)
// is written only when it is the writer's own or the folder owner's, as the kernel's guard
// for files in shared folders (fs.protected_regular, its strict form) would let it be
// opened, whether or not that guard is on: root writes no file another user put there, not
// by a rename over it either, and least of all a hard link to that user's own private file,
// which would then hold root's text for them. The refusal names the file, also where a link
// leads to it. Outside a sticky folder the usual rules hold.
TEST(TextFile, NoWriterWritesAnotherUsersFileInASharedFolder) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: files of another user need root";
  const uid_t other = varnel::testing::kOtherUser;
  TempDir d;
  const GuardedFolder folders[] = {{"sticky", 0, 0, 01777},
                                   {"theirs", other, other, 01777},
                                   {"group", 0, other, 01770},
                                   {"open", 0, 0, 0777},
                                   {"home", other, other, 0755}};
  const std::string base = lay_out_folders(d, folders);
  const std::string private_file = base + "home/private";
  const auto lay_out = [&](const char* name, uid_t owner, mode_t mode) {
    const std::string at = base + name;
    fs::remove(at);
    EXPECT_TRUE(rewrite_file(at, std::string("old"))) << name;
    EXPECT_EQ(::chown(at.c_str(), owner, owner), 0) << name;
    EXPECT_EQ(::chmod(at.c_str(), mode), 0) << name;
    return at;
  };
  const struct {
    const char* name;
    const char* path;
    const char* file;     // the file at the end of the path, by its own name
    const char* refused;  // the name the refusal gives it, where the walk reached it; empty: written
  } cases[] = {
      {"another user's file", "sticky/planted", "sticky/planted", "sticky/planted"},
      {"a hard link to that user's own 0600 file", "sticky/linked", "home/private", "sticky/linked"},
      {"another user's file where only the folder's group may write", "group/planted", "group/planted",
       "group/planted"},
      {"reached through the writer's own link", "sticky/mine-to-planted", "sticky/planted", "sticky/planted"},
      {"the writer's own file", "sticky/mine", "sticky/mine", ""},
      {"the folder owner's file", "theirs/owners", "theirs/owners", ""},
      {"another user's file in a folder without the sticky bit", "open/theirs", "open/theirs", ""},
  };
  std::vector<Writer> writers(std::begin(kWriters), std::end(kWriters));
  writers.push_back(stream_writer("open_file wb", "wb"));
  writers.push_back(stream_writer("open_file r+b", "r+b"));
  writers.push_back(stream_writer("open_file ab", "ab"));
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    lay_out("sticky/planted", other, 0666);
    lay_out("home/private", other, 0600);
    fs::remove(base + "sticky/linked");
    ASSERT_EQ(::link(private_file.c_str(), (base + "sticky/linked").c_str()), 0);
    lay_out("group/planted", other, 0666);
    fs::remove(base + "sticky/mine-to-planted");
    fs::create_symlink(base + "sticky/planted", base + "sticky/mine-to-planted");
    lay_out("sticky/mine", 0, 0644);
    lay_out("theirs/owners", other, 0644);
    lay_out("open/theirs", other, 0666);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = base + c.path, file = base + c.file;
      struct stat before{};
      ASSERT_EQ(::stat(file.c_str(), &before), 0);
      const FileResult result = w.write(path, "new");
      struct stat after{};
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (*c.refused == '\0') {
        EXPECT_TRUE(result) << result.reason();
        EXPECT_EQ(read_via_read_file(file), std::string(w.name) == "open_file ab" ? "oldnew" : "new");
        continue;
      }
      const std::string reason = "it is " + base + c.refused + ", another user's file in a shared folder";
      EXPECT_EQ(result.refusal(), Refusal::SharedFile);
      EXPECT_EQ(result.error(), EACCES);
      EXPECT_EQ(result.reason(), reason);
      EXPECT_EQ(kind_refusal_text(may_write(path)), reason);
      EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
      EXPECT_EQ(read_via_read_file(file), "old");
    }
  }
  EXPECT_EQ(entries(base + "sticky"), 4u) << "no temporary";
}

// Removal, the folder probe, the removal of leftovers and the making of a folder reach their
// folder as the writers do: through no link another user planted in a sticky folder that
// others (everyone, or its group) may write, so root removes nothing, makes no probe and no folder where such a link
// leads. Root's own link there and the folder owner's link are followed.
TEST(TextFile, RemovalAndProbesFollowNoOtherUsersLinkInASharedFolder) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: links of another user need root";
  const uid_t other = varnel::testing::kOtherUser;
  TempDir d;
  const std::string base = lay_out_folders(d, kLinkFolders);
  const std::string safe = base + "safe/", leftover = ".tmpa1b2c3zzzzz000";
  const struct {
    const char* name;
    const char* link;
    uid_t owner;
    bool followed;
  } cases[] = {
      {"another user's link", "sticky/dir", other, false},
      {"the writer's own link", "sticky/mine", 0, true},
      {"the folder owner's link", "theirs/dir", other, true},
      {"a group member's link where only the folder's group may write", "group/dir", kGroupMember, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = base + c.link;
    ASSERT_EQ(::symlink(safe.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);
    for (const std::string& name : {std::string("secret"), leftover})
      ASSERT_TRUE(rewrite_file(safe + name, std::string("x")));
    const FileResult removed = remove_file(link + "/secret");
    const bool probed = folder_accepts_files(link);
    const int leftovers = remove_leftovers(link, is_rewrite_leftover);
    const FileResult made = make_folder(link + "/made", 0755);
    EXPECT_EQ(fs::exists(safe + "secret"), !c.followed);
    EXPECT_EQ(fs::exists(safe + leftover), !c.followed);
    EXPECT_EQ(fs::is_directory(safe + "made"), c.followed);
    EXPECT_EQ(entries(safe), c.followed ? 1u : 2u) << "no probe is left";
    EXPECT_EQ(probed, c.followed);
    EXPECT_EQ(leftovers, c.followed ? 1 : 0);
    if (c.followed) {
      EXPECT_TRUE(removed) << removed.reason();
      EXPECT_TRUE(made) << made.reason();
      fs::remove(safe + "made");
    } else {
      for (const FileResult& r : {removed, made}) {
        EXPECT_EQ(r.refusal(), Refusal::Link);
        EXPECT_EQ(r.reason(), "it is reached through " + link + ", another user's link in a shared folder");
      }
    }
    // The link itself is what remove_file removes, not what it leads to.
    EXPECT_TRUE(remove_file(link));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_directory(safe));
  }
}

// A log on a disk that fills: the piece that does not fit whole is cut back to the last
// whole line, also when the text came in chunks that split lines (NMEA as read), and what
// follows (the trailer) goes on from there, itself kept at a whole line.
TEST(TextFile, ALogKeepsItsLastWholeLineWhenAWriteFails) {
  TempDir d;
  const auto p = d.file("tmp_pellam_log.nme");
  const std::string sentence = "$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n";
  struct Case {
    const char* name;
    std::size_t chunk;  // bytes a piece holds
    rlim_t limit;
  };
  const Case cases[] = {
      {"chunks that split lines", 100, 1000},
      {"whole lines", sentence.size(), 1000},
      {"a limit inside the first line", 100, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stream;
    while (stream.size() < 3 * c.limit) stream += sentence;
    LogFile log;
    ASSERT_TRUE(log.open(p));
    bool failed = false;
    {
      varnel::testing::FileSizeLimit full(c.limit);
      for (std::size_t at = 0; at < stream.size() && !failed; at += c.chunk)
        failed = !log.append(std::string_view(stream).substr(at, c.chunk));
      EXPECT_TRUE(failed);
      EXPECT_FALSE(log.append("[Trailer]\n" + std::string(c.limit, 'x') + "\n", LogFile::Piece::Begins));
    }
    EXPECT_TRUE(log.close());
    std::string kept;
    ASSERT_TRUE(read_file(p, kept, 1 << 20));
    const std::size_t whole = c.limit / sentence.size() * sentence.size();
    EXPECT_EQ(kept.substr(0, whole), stream.substr(0, whole));
    // The trailer, a text of its own, begins after the whole sentences: its first line fits.
    EXPECT_EQ(kept.substr(whole), "[Trailer]\n");
  }
}

// A log whose write fails and then goes on (the disk has room again): the line the failed
// piece cut is dropped whole, its rest in the next pieces included, so the log holds only
// whole sentences: those before the cut, then those that begin after the failed piece.
TEST(TextFile, ALogThatGoesOnAfterACutDropsTheRestOfTheCutLine) {
  TempDir d;
  const auto p = d.file("tmp_pellam_log.nme");
  const std::string sentence = "$GPGGA,142515.00,4530.75,N,00030.00,W,1,08,0.9,120.0,M,47.0,M,,*66\r\n";
  const std::size_t length = sentence.size();
  std::string stream;
  while (stream.size() < 3000) stream += sentence;
  struct Case {
    const char* name;
    std::size_t chunk;
    std::size_t limit;
  };
  const Case cases[] = {
      {"chunks longer than a line", 100, 1000},
      {"chunks shorter than a line, some without a line end", 33, 500},
      {"a failed chunk that ends a line", length, 4 * length + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogFile log;
    ASSERT_TRUE(log.open(p));
    std::size_t at = 0;
    {
      varnel::testing::FileSizeLimit full(c.limit);
      bool failed = false;
      for (; at < stream.size() && !failed; at += c.chunk)
        failed = !log.append(std::string_view(stream).substr(at, c.chunk));
      ASSERT_TRUE(failed);
    }
    const std::size_t failed_end = at;  // where the failed piece ended
    for (; at < stream.size(); at += c.chunk)
      EXPECT_TRUE(log.append(std::string_view(stream).substr(at, c.chunk)));
    EXPECT_TRUE(log.close());
    // Whole sentences up to the limit; then from the first line start at or after the end of
    // the failed piece.
    const std::size_t whole = c.limit / length * length;
    const std::size_t resume = (failed_end + length - 1) / length * length;
    std::string kept;
    ASSERT_TRUE(read_file(p, kept, 1 << 20));
    EXPECT_EQ(kept, stream.substr(0, whole) + stream.substr(std::min(resume, stream.size())));
  }
}

namespace {
// One step of a file written in place, as a line: the step, "1" written or "0" and the
// result's error, and "=" when the file then holds expected, else what it holds.
std::string in_place_step(const char* step, const FileResult& result, const std::string& path,
                          const std::string& expected) {
  std::string held;
  read_file(path, held, 1 << 20);
  // Appended piece by piece: GCC's -Wrestrict takes "0 " + std::to_string(...) for an
  // overlapping copy.
  std::string line = step;
  if (result) {
    line += " 1 ";
  } else {
    line += " 0 ";
    line += std::to_string(result.error());
    line += ' ';
  }
  if (held == expected) {
    line += '=';
  } else {
    line += '[';
    line += held.substr(0, 40);
    line += "... ";
    line += std::to_string(held.size());
    line += " bytes]";
  }
  line += '\n';
  return line;
}
}  // namespace

// Written in place (another user's writable file in a folder that user may not write): a
// writer that fails leaves the file as it was, and so does every failure after it, the copy
// of the new text into the file included (its sync failing; a write that stops partway, at
// the process's file-size limit, as on a disk that fills): the old text is put back. A
// writer that reads the file itself while it writes (a copy onto itself) reads it whole,
// and a shorter text leaves the file at its own length.
TEST(TextFile, AFileWrittenInPlaceKeepsItsOldTextUnlessTheNewOneIsWhole) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  using varnel::sys::testing::RewriteFault;
  using varnel::sys::testing::ScopedRewriteFault;
  TempDir d;
  ASSERT_EQ(::chmod(d.path.c_str(), 0755), 0);  // root's folder: no file beside the target
  const auto p = d.file("shared.cfg"), write_only = d.file("write_only.cfg");
  const std::string old = "old line\r\n";
  for (const auto& [path, mode] : {std::pair{p, 0666}, std::pair{write_only, 0622}}) {
    ASSERT_TRUE(rewrite_file(path, old));
    ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
  }
  const auto results = varnel::testing::as_other_user([&] {
    // A file this user may write but not read could not get its old text back: refused.
    const FileResult refused = rewrite_file(write_only, std::string("new\r\n"));
    std::string out =
        std::string("write-only ") + (refused ? "1" : "0 " + std::to_string(refused.error())) + "\n";
    out += in_place_step("failing writer",
                         rewrite_file(p,
                                      [](std::FILE* f) {
                                        std::fputs("half", f);
                                        return false;
                                      }),
                         p, old);
    {
      ScopedRewriteFault full(RewriteFault::Write);
      out += in_place_step("full writer's stream", rewrite_file(p, std::string("new\r\n")), p, old);
    }
    {
      ScopedRewriteFault sync(RewriteFault::Sync);
      out += in_place_step("failed sync",
                           rewrite_file(p, std::string("a longer new text, copied in whole\r\n")), p, old);
    }
    {
      // The limit is set once the writer's text is staged, so it stops the copy itself.
      std::optional<varnel::testing::FileSizeLimit> limit;
      out += in_place_step("copy stopped partway",
                           rewrite_file(p,
                                        [&](std::FILE* f) {
                                          const bool ok =
                                              std::fputs(std::string(12000, 'n').c_str(), f) >= 0 &&
                                              std::fflush(f) == 0;
                                          limit.emplace(8192);
                                          return ok;
                                        }),
                           p, old);
    }
    std::FILE* in = std::fopen(p.c_str(), "rb");
    out += in_place_step("reads itself",
                         rewrite_file(p,
                                      [in](std::FILE* f) {
                                        char buffer[64];
                                        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
                                        return std::fwrite(buffer, 1, n, f) == n &&
                                               std::fwrite(buffer, 1, n, f) == n;
                                      }),
                         p, old + old);
    std::fclose(in);
    out += in_place_step("shorter", rewrite_file(p, std::string("new\r\n")), p, "new\r\n");
    return out;
  });
  ASSERT_TRUE(results.has_value());
  EXPECT_EQ(*results, "write-only 0 " + std::to_string(EACCES) + "\n" + "failing writer 0 " +
                          std::to_string(EIO) + " =\n" + "full writer's stream 0 " + std::to_string(ENOSPC) +
                          " =\n" + "failed sync 0 " + std::to_string(EIO) + " =\n" +
                          "copy stopped partway 0 " + std::to_string(EFBIG) + " =\n" + "reads itself 1 =\n" +
                          "shorter 1 =\n");
  EXPECT_EQ(read_via_read_file(write_only), old);
  struct stat st{};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(entries(d.path), 2u);
}

// On a disk that is full (a small file system of its own, mounted in a private mount
// namespace of a child process): a 4,098-byte 0666 file in root's 0755 folder, rewritten by
// another user with 12 KB, fails with ENOSPC before any write reaches the file, and a
// shorter text, which needs no new space, is written; root's own file,
// replaced by a rename, keeps its old text and no temporary; a dump that does not fit is
// not reported as written.
TEST(TextFile, AFullDiskFailsEveryWriterAndLeavesTheOldTextWhole) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  TempDir d;
  ASSERT_EQ(::chmod(d.path.c_str(), 0755), 0);  // the other user reaches the disk's folder
  const std::string mount_point = d.file("disk");
  fs::create_directory(mount_point);
  const std::string shared = mount_point + "/shared.cfg", own = mount_point + "/own.cfg",
                    dump = mount_point + "/dump.txt";
  const std::string old_shared(4098, 'o'), old_own(100, 'w');
  const auto results = varnel::testing::in_child_process(
      [] { return true; },
      [&]() -> std::string {
        if (std::string mounted = varnel::testing::mount_own_file_system(mount_point, "size=16k,mode=0755");
            !mounted.empty())
          return mounted;
        for (const auto& [path, text] : {std::pair{shared, old_shared}, std::pair{own, old_own}}) {
          std::FILE* f = std::fopen(path.c_str(), "wb");
          if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) return "cannot lay out " + path;
        }
        ::chmod(shared.c_str(), 0666);
        std::FILE* filler = std::fopen((mount_point + "/filler").c_str(), "wb");
        const std::string block(1024, 'f');
        while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        const int filled = errno;
        if (filler) std::fclose(filler);
        if (filled != ENOSPC) return "the file system did not fill";
        std::string out;
        const OpenWatch written(shared, IN_MODIFY);
        const auto theirs = varnel::testing::as_other_user([&] {
          std::string steps = in_place_step(
              "in place, longer", rewrite_file(shared, std::string(12 * 1024, 'n')), shared, old_shared);
          steps += written.opened() ? "modified\n" : "untouched\n";
          steps += in_place_step("in place, shorter", rewrite_file(shared, std::string(2000, 'm')), shared,
                                 std::string(2000, 'm'));
          return steps;
        });
        out += theirs ? *theirs : "the child acting as another user failed\n";
        out += in_place_step("renamed", rewrite_file(own, std::string(12 * 1024, 'n')), own, old_own);
        NewFile dumped;
        const bool opened = static_cast<bool>(dumped.open(dump));
        if (opened) std::fputs(std::string(12 * 1024, 'd').c_str(), dumped.stream());
        out += std::string("dump ") +
               (opened ? (dumped.finish() ? "1" : "0 " + std::to_string(errno)) : "not opened") + "\n";
        out += "entries " + std::to_string(entries(mount_point)) + "\n";
        return out;
      });
  ASSERT_TRUE(results.has_value()) << "the child process failed";
  if (results->starts_with("skip: ")) GTEST_SKIP() << results->substr(6);
  const std::string full = std::to_string(ENOSPC);
  EXPECT_EQ(*results, "in place, longer 0 " + full + " =\n" + "untouched\n" + "in place, shorter 1 =\n" +
                          "renamed 0 " + full + " =\n" + "dump 0 " + full + "\n" + "entries 3\n");
}

}  // namespace varnel::sys
