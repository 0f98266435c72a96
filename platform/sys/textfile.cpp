#include "platform/sys/textfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace varnel::sys {

bool write_line(std::FILE* f, std::string_view line) {
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), f) != line.size()) return false;
  return std::fwrite(kLineEnd, 1, 2, f) == 2;
}

long read_line(std::FILE* f, char* buf, std::size_t max_chars) {
  std::size_t n = 0;
  bool any = false;
  int c;
  int prev = EOF;
  bool cut = false;
  // One lock per line instead of one per byte: long logs are read a line at a time.
  flockfile(f);
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n < max_chars)
      buf[n++] = static_cast<char>(c);
    else
      cut = true;
    prev = c;
  }
  funlockfile(f);
  if (c == EOF && std::ferror(f)) {
    buf[0] = '\0';
    return -2;
  }
  // A CR just before the LF belongs to the line end; a CR that only happens to be the last
  // byte kept of a longer line is data.
  if (c == '\n' && prev == '\r' && !cut && n > 0) --n;
  buf[n] = '\0';
  if (!any) return -1;
  return static_cast<long>(n);
}

long read_line(std::FILE* f, std::string& out, std::size_t max_chars) {
  std::vector<char> buf(max_chars + 1);
  const long r = read_line(f, buf.data(), max_chars);
  out.assign(buf.data(), r > 0 ? static_cast<std::size_t>(r) : 0);
  return r;
}

bool LineReader::fill() {
  pos_ = 0;
  length_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (length_ == 0 && std::ferror(file_)) error_ = true;
  return length_ > 0;
}

long LineReader::read(char* out, std::size_t max_chars) {
  std::size_t n = 0;
  bool any = false, cut = false, ended = false;
  char last = '\0';
  while (pos_ < length_ || fill()) {
    const char* start = buffer_ + pos_;
    const std::size_t avail = length_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
    const std::size_t take = lf != nullptr ? static_cast<std::size_t>(lf - start) : avail;
    any = true;
    const std::size_t keep = std::min(take, max_chars - n);
    std::memcpy(out + n, start, keep);
    n += keep;
    if (keep < take) cut = true;
    if (take > 0) last = start[take - 1];
    pos_ += take;
    if (lf != nullptr) {
      ++pos_;
      ended = true;
      break;
    }
  }
  if (!ended && error_) {
    out[0] = '\0';
    return -2;
  }
  // A CR just before the LF belongs to the line end; a CR that only happens to be the last
  // byte kept of a longer line is data.
  if (ended && last == '\r' && !cut && n > 0) --n;
  out[n] = '\0';
  if (!any) return -1;
  return static_cast<long>(n);
}

int open_regular(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = e;
    return -1;
  }
  // Regular files never block; readers that poll need not be surprised by EAGAIN either.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* open_regular_file(const char* path) {
  const int fd = open_regular(path);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return f;
}

std::FILE* create_regular_file(const char* path) {
  // Non-blocking: a FIFO without a reader answers ENXIO at once instead of waiting for one.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ENXIO) errno = EINVAL;
    return nullptr;
  }
  struct stat st{};
  int e = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (::ftruncate(fd, 0) != 0)
    e = errno;
  std::FILE* f = e == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    if (e == 0) e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return f;
}

bool read_file(const std::string& path, std::string& out, std::size_t max_bytes) {
  out.clear();
  const int fd = open_regular(path.c_str());
  if (fd < 0) return false;
  // The size the file claims is only a hint (files under /sys claim a page); the read
  // itself stops one byte past the bound.
  struct stat st{};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::size_t>(st.st_size) <= max_bytes)
    out.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  int err = 0;
  while (true) {
    const std::size_t left = max_bytes - out.size();
    const ssize_t got = ::read(fd, chunk, left < sizeof chunk ? left + 1 : sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (got == 0) break;
    if (static_cast<std::size_t>(got) > left) {
      err = EFBIG;
      break;
    }
    out.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (err == 0) return true;
  out.clear();
  errno = err;
  return false;
}

std::string refusal_text(int error, std::size_t max_bytes) {
  switch (error) {
    case EFBIG:
      if (max_bytes >= (1u << 20) && max_bytes % (1u << 20) == 0)
        return "it is larger than " + std::to_string(max_bytes >> 20) + " MB";
      if (max_bytes >= 1024 && max_bytes % 1024 == 0) return "it is larger than " + std::to_string(max_bytes >> 10) + " KB";
      return "it is larger than " + std::to_string(max_bytes) + " bytes";
    case EISDIR:
      return "it is a folder";
    case EINVAL:
      return "it is not a regular file";
    default:
      return std::strerror(error);
  }
}

std::string kind_refusal_text(int error) {
  return error == EISDIR || error == EINVAL ? refusal_text(error, 0) : std::string();
}

int FileResult::error() const {
  switch (refusal_) {
    case Refusal::Folder:
      return EISDIR;
    case Refusal::NotRegular:
      return EINVAL;
    case Refusal::NoWrite:
      return EACCES;
    case Refusal::None:
      break;
  }
  return error_;
}

std::string FileResult::reason() const {
  switch (refusal_) {
    case Refusal::Folder:
      return "it is a folder";
    case Refusal::NotRegular:
      return "it is not a regular file";
    case Refusal::NoWrite:
      return std::strerror(EACCES);
    case Refusal::None:
      break;
  }
  return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

namespace {

testing::RewriteFault g_fault = testing::RewriteFault::None;

// Up to and including the last '/'; empty for a bare name.
std::string_view folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

// The file path names once symlinks are followed; a dangling link names the file it
// points to. False (errno set) when a link cannot be read or the links loop.
bool resolve_links(const std::string& path, std::string& out) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // A missing file is created; other errors show at the open.
      out = p;
      return true;
    }
    char target[4096];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
    if (n <= 0) return false;
    if (static_cast<std::size_t>(n) == sizeof target) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(target, static_cast<std::size_t>(n));
    if (next.front() != '/') next = std::string(folder_of(p)) + next;
    p = std::move(next);
  }
  errno = ELOOP;
  return false;
}

// A temporary file beside target with a short name, so that a target whose name is as
// long as a name can be still gets one. mode as for open(2) (the umask applies).
int make_temporary(const std::string& target, mode_t mode, std::string& name) {
  static unsigned counter = 0;
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  const std::string folder(folder_of(target));
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long v = static_cast<unsigned long long>(ts.tv_nsec) * 2654435761ULL ^
                           (static_cast<unsigned long long>(::getpid()) << 20) ^ ++counter;
    std::string suffix;
    for (int i = 0; i < 6; ++i, v /= 36) suffix += kDigits[v % 36];
    name = folder + ".tmp" + suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

namespace {

// Refuses an existing target that is not a regular file (errno as open_regular gives it), or
// one this process may not write. The kernel judges the write for this process (its
// effective ids, groups and ACLs); root, whom the bits do not stop, takes a file without any
// write bit as one meant to be kept.
bool may_replace(const std::string& target, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (::geteuid() == 0) {
    if (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) return true;
    errno = EACCES;
    return false;
  }
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Gives the new file fd the owner, group and mode of the file it replaces; false when it
// cannot keep all three (another user's file, a group this user is not in), and the file is
// then written in place instead.
bool take_identity(int fd, const struct stat& st) {
  if (st.st_uid != ::geteuid() && ::geteuid() != 0) return false;
  if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) return false;
  if (::fchmod(fd, st.st_mode & 07777) != 0) return false;  // the umask narrowed it at the open
  struct stat now{};
  return ::fstat(fd, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid &&
         (now.st_mode & 07777) == (st.st_mode & 07777);
}

// Stands in a full disk for fd while the Write fault is set.
void apply_write_fault(int fd) {
  if (g_fault != testing::RewriteFault::Write) return;
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    ::dup2(full, fd);
    ::close(full);
  }
}

// Closes fd keeping errno; false.
bool fail_closing(int fd) {
  const int e = errno;
  ::close(fd);
  errno = e;
  return false;
}

// The stream a writer fills: this call's own, used on this thread only, so without a lock
// per write, and with a 64 KB buffer (sequences and maps are long).
class WriterStream {
 public:
  explicit WriterStream(std::FILE* f) : f_(f) {
    if (!f_) return;
    if (buffer_) std::setvbuf(f_, buffer_.get(), _IOFBF, kBuffer);
    ::__fsetlocking(f_, FSETLOCKING_BYCALLER);
  }
  ~WriterStream() { close(); }
  WriterStream(const WriterStream&) = delete;
  WriterStream& operator=(const WriterStream&) = delete;
  std::FILE* get() const { return f_; }
  // Runs the writer and flushes what it wrote. False on any failure.
  bool fill(const std::function<bool(std::FILE*)>& writer) { return writer(f_) && std::fflush(f_) == 0; }
  // False when the close failed; errno kept otherwise.
  bool close() {
    if (!f_) return true;
    const int e = errno;
    const bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    if (ok) errno = e;
    return ok;
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 16;
  std::unique_ptr<char[]> buffer_{new (std::nothrow) char[kBuffer]};
  std::FILE* f_;
};

bool synced(int fd, Sync sync) {
  if (sync == Sync::Yes && ::fsync(fd) != 0) return false;
  if (g_fault == testing::RewriteFault::Sync) {
    errno = EIO;
    return false;
  }
  return true;
}

// Runs the writer over the new file fd (closed here): flushed and synced.
bool write_new_file(int fd, const std::function<bool(std::FILE*)>& writer, Sync sync) {
  apply_write_fault(fd);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) return fail_closing(fd);
  WriterStream stream(f);
  const bool ok = stream.fill(writer) && synced(fileno(f), sync);
  return stream.close() && ok;
}

// The existing file itself, opened for writing without creating anything, waiting on
// nothing and following no link; -1 unless it is the regular file that was judged.
int open_in_place(const std::string& target, const struct stat& judged) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != judged.st_dev || st.st_ino != judged.st_ino) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    fail_closing(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Writes the existing file fd (closed here) in place. The writer first fills an unnamed
// temporary file, so a writer that fails (or reads the target itself) leaves the file as
// it was; only then is the file cut to length 0 and the text copied in, written and synced.
bool write_in_place(int fd, const std::function<bool(std::FILE*)>& writer, Sync sync) {
  WriterStream staged(std::tmpfile());
  if (!staged.get() || !staged.fill(writer)) return fail_closing(fd);
  const int from = fileno(staged.get());
  if (::lseek(from, 0, SEEK_SET) != 0) return fail_closing(fd);
  apply_write_fault(fd);
  if (::ftruncate(fd, 0) != 0) return fail_closing(fd);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_closing(fd);
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return fail_closing(fd);
      done += w;
    }
  }
  if (!synced(fd, sync)) return fail_closing(fd);
  return ::close(fd) == 0;
}

}  // namespace

FileResult may_write(const std::string& path) {
  std::string target;
  if (!resolve_links(path, target)) return FileResult::failed(errno);
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? FileResult() : FileResult::failed(errno);
  if (may_replace(target, st)) return {};
  if (!S_ISREG(st.st_mode)) return FileResult::refused(S_ISDIR(st.st_mode) ? Refusal::Folder : Refusal::NotRegular);
  return errno == EACCES || errno == EPERM ? FileResult::refused(Refusal::NoWrite) : FileResult::failed(errno);
}

bool rewrite_file(const std::string& path, const std::function<bool(std::FILE*)>& writer, Sync sync) {
  std::string target;
  if (!resolve_links(path, target)) return false;
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !may_replace(target, st)) return false;
  if (g_fault == testing::RewriteFault::Create) {
    errno = EACCES;
    return false;
  }
  // Another user's file cannot be given back its owner by this user.
  const bool beside = !exists || ::geteuid() == 0 || st.st_uid == ::geteuid();
  std::string name;
  const int fd = beside ? make_temporary(target, exists ? (st.st_mode & 07777) : 0666, name) : -1;
  if (fd < 0 && (!exists || (beside && errno != EACCES && errno != EPERM))) return false;
  if (fd < 0 || (exists && !take_identity(fd, st))) {
    if (fd >= 0) {
      ::close(fd);
      ::unlink(name.c_str());
    }
    // No file beside it can take its place (a folder this user may not write, another
    // user's file, a group this user is not in): the file itself is written.
    const int in_place = open_in_place(target, st);
    return in_place >= 0 && write_in_place(in_place, writer, sync);
  }
  bool ok = write_new_file(fd, writer, sync);
  if (ok && g_fault == testing::RewriteFault::Rename) {
    errno = EROFS;
    ok = false;
  }
  if (ok) ok = std::rename(name.c_str(), target.c_str()) == 0;
  if (!ok) {
    const int e = errno;
    ::unlink(name.c_str());
    errno = e;
  }
  return ok;
}

namespace {

// True when path is a regular file this process may write that holds exactly content. The
// analyses write their error log and its backup after every run, mostly with the lines they
// hold already (a re-run after a data-table entry); reading 20 KB back is far cheaper than
// two synced rewrites. A fault set for tests always reaches the write.
bool already_holds(const std::string& path, std::string_view content) {
  if (g_fault != testing::RewriteFault::None) return false;
  std::string target;
  struct stat st{};
  if (!resolve_links(path, target) || ::stat(target.c_str(), &st) != 0 || !may_replace(target, st) ||
      static_cast<std::size_t>(st.st_size) != content.size())
    return false;
  std::string held;
  return read_file(target, held, content.size()) && held == content;
}

}  // namespace

bool rewrite_file(const std::string& path, std::string_view content) {
  if (already_holds(path, content)) return true;
  return rewrite_file(path, [content](std::FILE* f) {
    return content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
  });
}

bool LogFile::open(const std::string& path) {
  close();
  end_ = whole_ = 0;
  // Only a regular file: writes to a FIFO or a device would wait or vanish.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    const int e = S_ISREG(st.st_mode) ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = e;
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

bool LogFile::append(std::string_view bytes) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  end_ += static_cast<long long>(done);
  const std::size_t lf = bytes.substr(0, done).rfind('\n');
  if (lf != std::string_view::npos) whole_ = end_ - static_cast<long long>(done - lf - 1);
  if (!ok && end_ != whole_) {
    const int e = errno;
    if (::ftruncate(fd_, static_cast<off_t>(whole_)) == 0 && ::lseek(fd_, static_cast<off_t>(whole_), SEEK_SET) >= 0)
      end_ = whole_;
    errno = e;
  }
  return ok;
}

bool LogFile::close() {
  if (fd_ < 0) return true;
  const int r = ::close(fd_);
  fd_ = -1;
  return r == 0;
}

bool is_stamped_name(std::string_view name, std::string_view stem, std::string_view suffix) {
  if (name.size() != stem.size() + 6 + suffix.size() || name.substr(0, stem.size()) != stem ||
      name.substr(name.size() - suffix.size()) != suffix)
    return false;
  const std::string_view stamp = name.substr(stem.size(), 6);
  return std::all_of(stamp.begin(), stamp.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

bool is_rewrite_temporary(std::string_view name) {
  if (!is_stamped_name(name, ".tmp", "")) return false;
  return std::none_of(name.begin() + 4, name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

int remove_leftovers(const std::string& folder, const std::function<bool(std::string_view name)>& match) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (!match(name)) continue;
    // Only this user's own files: another user's program may be writing its own.
    struct stat st{};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

namespace testing {
ScopedRewriteFault::ScopedRewriteFault(RewriteFault fault) : previous_(g_fault) { g_fault = fault; }
ScopedRewriteFault::~ScopedRewriteFault() { g_fault = previous_; }
}  // namespace testing

}  // namespace varnel::sys
