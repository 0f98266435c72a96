#include "platform/sys/write_door.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/sys/kept_text.h"
#include "platform/sys/path_names.h"

namespace varnel::sys {

namespace detail {

FileResult with_errno(FileResult result) {
  if (!result) errno = result.error();
  return result;
}

FileResult last_error() { return FileResult::failed(errno); }

FileResult sync_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? FileResult() : last_error();
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const FileResult result = ok ? FileResult() : last_error();
  ::close(fd);
  return result;
}

}  // namespace detail

// The door's descriptors, targets and placements are not file-local (they are in detail):
// NewFile::Pending, of the header's class, holds a placement, and a type that every file
// may name holds no file-local one.
namespace detail {

// A descriptor closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The file a path names once symlinks are followed, as it stands (not followed further).
struct Target {
  std::string path;  // as reached, every link followed; a dangling link names the file it points to
  std::string name;  // its name in folder; "." where the path ends at a folder of no name of its own
  Fd folder;         // the folder it sits in, held as the walk reached it (O_PATH)
  bool exists = false;
  struct stat st{};
};

}  // namespace detail

namespace {

testing::RewriteFault g_fault = testing::RewriteFault::None;

using detail::Fd;
using detail::last_error;
using detail::sync_folder;
using detail::Target;
using detail::with_errno;

// A shared folder, for both guards below: a sticky one that others may write, its group or
// everyone. A member of the folder's group can plant a link or a file there as well as
// anyone, so the kernel's narrower rule for links (everyone may write) is not kept.
bool shared_folder(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWGRP | S_IWOTH));
}

// The kernel's guard for links in shared folders (fs.protected_symlinks), kept whether or
// not this system turns it on, since the door opens the file it judged without letting the
// kernel follow anything, and widened to folders that only their group may write: in a
// shared folder, a link is followed only when it is this process's user's own or the
// folder owner's. Anyone else's link there may have been planted to turn a write of this
// user onto a file of its choosing.
bool may_follow(const struct stat& link, const struct stat& folder) {
  if (!shared_folder(folder)) return true;
  return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The kernel's guard for files in shared folders (fs.protected_regular), kept in its strict
// form (2) whether or not this system turns it on: in a shared folder (sticky, its group or
// everyone may write), only a file of this process's user or of the folder's owner is
// written. Anyone else who may make names there may have put the file there for this user to
// write: a hard link to a file of their own, say, which would then hold this user's text for
// them to read. The sticky bit already keeps the file's place from anyone but its owner, the
// folder's owner and root, so a rename over it is refused as well.
bool may_write_in(const struct stat& file, const struct stat& folder) {
  if (!shared_folder(folder)) return true;
  return file.st_uid == ::geteuid() || file.st_uid == folder.st_uid;
}

using detail::push_names;

Fd open_folder_at(int at, const char* name) {
  return Fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Whether a link standing as the last name of a path is followed (a file written through
// it) or is itself what the path names (a link removed, a folder made in its place).
enum class LastLink { Followed, Kept };

// Follows the symlinks of path to the file it names, a name at a time from a folder held
// open, as the kernel walks a path, and with its guard for links in shared folders applied
// to every link met on the way (in the path's folders, the last name, and every link a link
// leads to), each judged in the folder where it sits. Failed when a link is refused
// (refused_link), cannot be read, the links loop, or a name cannot be looked at; a missing
// last name is no failure (it is created). The writers, remove_file, make_folder,
// folder_accepts_files and remove_leftovers all reach their paths by this one walk. With
// LastLink::Kept a link as the last name is not followed (unless a trailing '/' asks for a
// folder, as the kernel takes it).
FileResult resolve(const std::string& path, Target& out, LastLink last = LastLink::Followed) {
  out = Target{};
  if (path.empty()) return FileResult::failed(ENOENT);
  if (path.size() >= PATH_MAX) return FileResult::failed(ENAMETOOLONG);  // as the kernel bounds a path
  std::vector<std::string> todo;
  push_names(todo, path);
  const bool folder_asked = path.back() == '/';
  std::string at = path.front() == '/' ? "/" : "";  // the folder reached, as text
  Fd folder = open_folder_at(AT_FDCWD, at.empty() ? "." : "/");
  if (folder.get() < 0) return last_error();
  int links = 0;
  while (!todo.empty()) {
    const std::string name = std::move(todo.back());
    todo.pop_back();
    if (name == "." && !todo.empty()) continue;
    if (name == "..") {
      Fd up = open_folder_at(folder.get(), "..");
      if (up.get() < 0) return last_error();
      folder = std::move(up);
      // Every folder in at is a real one, so its last name can be taken off; ".." above the
      // working folder stays.
      if (at.empty() || at == "../" || at.ends_with("/../")) {
        at += "../";
      } else if (at != "/") {
        const std::size_t cut = at.rfind('/', at.size() - 2);
        at.resize(cut == std::string::npos ? 0 : cut + 1);
      }
      if (todo.empty()) todo.emplace_back(".");
      continue;
    }
    struct stat st{};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !todo.empty()) return last_error();
      if (folder_asked) return FileResult::failed(EISDIR);
      out.path = at + name;
      out.name = name;
      out.folder = std::move(folder);
      return {};
    }
    if (S_ISLNK(st.st_mode) && (last == LastLink::Followed || !todo.empty() || folder_asked)) {
      if (++links > 40) return FileResult::failed(ELOOP);
      struct stat held {};
      if (::fstat(folder.get(), &held) != 0) return last_error();
      if (!may_follow(st, held)) return FileResult::refused_link(at + name);
      char text[4096];
      const ssize_t n = ::readlinkat(folder.get(), name.c_str(), text, sizeof text);
      if (n < 0) return last_error();
      if (n == 0) return FileResult::failed(ENOENT);
      if (static_cast<std::size_t>(n) == sizeof text) return FileResult::failed(ENAMETOOLONG);
      if (text[0] == '/') {
        folder = open_folder_at(AT_FDCWD, "/");
        if (folder.get() < 0) return last_error();
        at.assign(1, '/');
      }
      push_names(todo, std::string_view(text, static_cast<std::size_t>(n)));
      if (todo.empty()) todo.emplace_back(".");  // a link to "/"
      continue;
    }
    if (todo.empty()) {
      if (folder_asked && !S_ISDIR(st.st_mode)) return FileResult::failed(ENOTDIR);
      out.path = at;
      if (name != ".")
        out.path += name;
      else if (out.path.empty())
        out.path.push_back('.');
      out.name = name;
      out.folder = std::move(folder);
      out.exists = true;
      out.st = st;
      return {};
    }
    if (!S_ISDIR(st.st_mode)) return FileResult::failed(ENOTDIR);
    Fd next = open_folder_at(folder.get(), name.c_str());
    if (next.get() < 0) return last_error();
    folder = std::move(next);
    at += name + "/";
  }
  // The path ended at a folder of no name of its own ("/", "."): that folder is the target.
  struct stat st {};
  if (::fstat(folder.get(), &st) != 0) return last_error();
  out.path = at;
  if (out.path.empty()) out.path.push_back('.');
  out.name.assign(1, '.');
  out.folder = std::move(folder);
  out.exists = true;
  out.st = st;
  return {};
}

// The one rule, for an existing file as it was looked at: only a regular file, and only one
// this process may write. The kernel judges the write for this process (its effective ids,
// groups and ACLs); root, whom the bits do not stop, takes a file without any write bit as
// one meant to be kept.
FileResult judge(const Target& target) {
  const struct stat& st = target.st;
  if (!S_ISREG(st.st_mode))
    return FileResult::refused(S_ISDIR(st.st_mode) ? Refusal::Folder : Refusal::NotRegular);
  struct stat folder{};
  if (::fstat(target.folder.get(), &folder) != 0) return last_error();
  if (!may_write_in(st, folder)) return FileResult::refused_shared_file(target.path);
  if (::geteuid() == 0)
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? FileResult()
                                                        : FileResult::refused(Refusal::NoWrite);
  if (::faccessat(target.folder.get(), target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
    return {};
  return errno == EACCES || errno == EPERM ? FileResult::refused(Refusal::NoWrite) : last_error();
}

// Looks at path and applies the rule to what it names; a missing file passes.
FileResult look(const std::string& path, Target& target) {
  if (FileResult resolved = resolve(path, target); !resolved) return resolved;
  return target.exists ? judge(target) : FileResult();
}

// The folder path names, reached by the same walk as a file's folder, held as target.folder
// itself (its name "."): what is done in it is done there, whatever is put in a name's place
// meanwhile.
FileResult reach_folder(const std::string& path, Target& target) {
  if (path.empty()) return FileResult::failed(ENOENT);
  return resolve(path + "/.", target);
}

// True when the file carries extended attributes (ACLs, security labels, user.*), which a
// new file taking its place would not have. A file system without them has none.
bool has_attributes(const std::string& path) { return ::llistxattr(path.c_str(), nullptr, 0) > 0; }

// The target's folder opened for reading (O_PATH cannot be synced or listed); -1 with errno.
int read_folder(const Target& target) {
  return ::openat(target.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Syncs the target's folder, so that a name just made or renamed there survives a power
// loss. A folder this process may not read cannot be synced, nor one on a file system that
// has no sync for folders; neither is a failure of the write itself.
FileResult sync_folder(const Target& target) {
  const int fd = read_folder(target);
  if (fd < 0) return errno == EACCES ? FileResult() : last_error();
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const FileResult result = ok ? FileResult() : last_error();
  ::close(fd);
  return result;
}

// The temporary file of a save is named ".tmp", then six letters marking the target's name,
// five the saving process, and three that differ from try to try, all of [0-9a-z]: 18
// characters, so a target whose name is as long as a name can be still gets one, and a later
// save of the same file tells its own leftovers (a save killed before its rename) from
// another file's temporary and from one a running save still writes.
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kMarkLength = 6, kWriterLength = 5, kTryLength = 3;
constexpr std::string_view kTemporaryStem = ".tmp";

std::string base36(unsigned long long value, std::size_t length) {
  std::string text(length, '0');
  for (std::size_t i = length; i-- > 0; value /= 36) text[i] = kDigits[value % 36];
  return text;
}

unsigned long long from_base36(std::string_view text) {
  unsigned long long value = 0;
  for (const char c : text)
    value = value * 36 + static_cast<unsigned long long>(c <= '9' ? c - '0' : c - 'a' + 10);
  return value;
}

// The six letters that mark the temporary files of saves of the file named name (FNV-1a).
std::string name_mark(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return base36(hash % 2176782336u, kMarkLength);  // 36^6
}

// Removes from the folder open as dir the regular files of this user whose names match.
int remove_leftovers_in(int dir_fd, const std::function<bool(std::string_view name)>& match) {
  DIR* dir = dir_fd >= 0 ? ::fdopendir(dir_fd) : nullptr;
  if (!dir) {
    if (dir_fd >= 0) ::close(dir_fd);
    return 0;
  }
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (!match(name)) continue;
    // Only this user's own files: another user's program may be writing its own.
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

// A new file in the folder held as folder, named stem and letters of [0-9a-z] that differ
// from try to try, its name in name; -1 with errno, name empty, when none can be made. mode
// as for open(2) (the umask applies).
int make_unique_file(int folder, const std::string& stem, std::size_t letters, mode_t mode,
                     std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + detail::varying_letters(letters);
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  errno = error;
  return -1;
}

// A temporary file beside target (in its folder), its name in name; -1 with errno, name
// empty, when none can be made. First the leftovers of earlier saves of the same file by this
// user are removed. mode as for open(2) (the umask applies).
int make_temporary(const Target& target, mode_t mode, std::string& name) {
  const std::string mark = std::string(kTemporaryStem) + name_mark(target.name);
  remove_leftovers_in(read_folder(target), [&mark](std::string_view found) {
    return found.starts_with(mark) && is_rewrite_leftover(found);
  });
  const std::string writer = mark + base36(static_cast<unsigned long long>(::getpid()), kWriterLength);
  return make_unique_file(target.folder.get(), writer, kTryLength, mode, name);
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

// Closes fd and hands on the result.
FileResult closing(int fd, FileResult result) {
  ::close(fd);
  return result;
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
  // Runs the writer and flushes what it wrote; a write of the stream that failed on the way
  // (one the writer did not check) fails it too.
  FileResult fill(const std::function<bool(std::FILE*)>& writer) {
    errno = 0;
    return writer(f_) && std::fflush(f_) == 0 && !std::ferror(f_) ? FileResult() : last_error();
  }
  FileResult close() {
    if (!f_) return {};
    const bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok ? FileResult() : last_error();
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 16;
  std::unique_ptr<char[]> buffer_{new (std::nothrow) char[kBuffer]};
  std::FILE* f_;
};

FileResult synced(int fd, Sync sync) {
  if (sync == Sync::Yes && ::fsync(fd) != 0) return last_error();
  if (g_fault == testing::RewriteFault::Sync) return FileResult::failed(EIO);
  return {};
}

// Runs the writer over the new file fd (closed here): flushed and synced.
FileResult write_new_file(int fd, const std::function<bool(std::FILE*)>& writer, Sync sync) {
  apply_write_fault(fd);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) return closing(fd, last_error());
  WriterStream stream(f);
  FileResult result = stream.fill(writer);
  if (result) result = synced(fileno(f), sync);
  const FileResult closed = stream.close();
  return result ? closed : result;
}

// The existing file that was judged, opened by its name for access (O_WRONLY or O_RDWR)
// without creating anything, waiting on nothing and following no link. *changed (and a
// failure) when what the name now opens is not that file: another file took its place.
FileResult open_judged(const Target& judged, int access, int& fd, bool& changed) {
  changed = false;
  fd = ::openat(judged.folder.get(), judged.name.c_str(),
                access | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A symlink put in its place, or a FIFO without a reader (ENXIO): not the file judged.
    changed = errno == ELOOP || errno == ENXIO || errno == ENOENT;
    return last_error();
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    const FileResult failed = last_error();
    ::close(fd);
    fd = -1;  // a log keeps what it is given: no closed descriptor left behind
    return failed;
  }
  if (st.st_dev != judged.st.st_dev || st.st_ino != judged.st.st_ino || !S_ISREG(st.st_mode)) {
    changed = true;
    ::close(fd);
    fd = -1;
    return FileResult::failed(EAGAIN);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {};
}

}  // namespace

namespace detail {

FileResult copy_bytes(int from, int to, off_t length, bool* writing) {
  if (writing) *writing = false;
  char buffer[65536];
  for (off_t at = 0; at < length;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(length - at, static_cast<off_t>(sizeof buffer)));
    const ssize_t n = ::pread(from, buffer, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) return FileResult::failed(EIO);  // shorter than it was
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (writing) *writing = true;
        return w < 0 ? last_error() : FileResult::failed(EIO);
      }
      done += w;
    }
    at += n;
  }
  return {};
}

}  // namespace detail

namespace {

using detail::copy_bytes;

off_t size_of(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

// Puts length bytes of text (from the start of fd text) over the file fd as its whole
// content: written from offset 0, cut to that length at once, then synced. A fault set for
// tests fails the sync of a new text (restoring, false), never a restore.
FileResult put_text(int fd, int text, off_t length, Sync sync, bool restoring) {
  FileResult result = copy_bytes(text, fd, length);
  if (result && ::ftruncate(fd, length) != 0) result = last_error();
  if (result)
    result =
        restoring ? (sync == Sync::Yes && ::fsync(fd) != 0 ? last_error() : FileResult()) : synced(fd, sync);
  return result;
}

// Puts the staged new text (all of the file text, read from offset 0) over the existing
// file fd (opened to read and write, closed here) in place. First the space of the longer of
// the two texts is reserved without changing the file's length, so a full disk stops the
// write before it begins, and the old text is copied to a named copy in the state folder
// (kept_text.h), synced with its record, which names the new text's length and hash. Only
// then is the new text written over the old from offset 0, the file cut to the new length
// and synced; the copy is removed once that sync succeeded. Any failure from the first byte
// written on puts the old text back the same way (an empty one by the cut alone), and the
// copy is removed once it is back; where even that fails, the copy stays for the next start
// to report. A kill from the first byte written to the removal of the copy leaves the copy
// and its record, whatever the file then holds; the next start settles one whose file holds
// either text whole.
// A file system that cannot reserve space (no fallocate) is written without the
// reservation: a full disk then shows at the copy, and the old text is put back.
FileResult put_in_place(int fd, const std::string& path, int text, const std::string& state, Sync sync) {
  const off_t length = size_of(text), old_length = size_of(fd);
  if (length < 0 || old_length < 0) return closing(fd, last_error());
  const off_t reserve = std::max(length, old_length);
  if (reserve > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, reserve) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS)
    return closing(fd, last_error());
  OldTextCopy old;
  FileResult kept = old.open(path, state);
  if (kept) kept = old.fill(fd, old_length);
  if (kept) kept = old.seal(text, length, sync == Sync::Yes);
  if (!kept) return closing(fd, kept);
  const FileResult written = put_text(fd, text, length, sync, false);
  if (written) {
    old.drop(sync == Sync::Yes);
  } else if (put_text(fd, old.fd(), old_length, sync, true)) {
    old.drop(sync == Sync::Yes);
  }
  const bool closed = ::close(fd) == 0;
  if (!written) return written;
  return closed ? FileResult() : last_error();
}

// Writes the existing file fd (opened to read and write, closed here) in place. The writer
// first fills an unnamed staging file in the state folder (open_staging_file: on the file
// system that keeps the old text's copy, not /tmp, and gone when closed), so a writer that
// fails (or reads the target itself) leaves the file as it was; then put_in_place, the copy
// in the state folder found for the staging file.
FileResult write_in_place(int fd, const std::string& path, const std::function<bool(std::FILE*)>& writer,
                          Sync sync) {
  FileResult staging;
  std::string state;
  const int staged_fd = open_staging_file(staging, &state);
  if (staged_fd < 0) return closing(fd, staging);
  WriterStream staged(::fdopen(staged_fd, "wb"));
  if (!staged.get()) {
    const FileResult failed = last_error();
    ::close(staged_fd);
    return closing(fd, failed);
  }
  apply_write_fault(fileno(staged.get()));
  if (FileResult filled = staged.fill(writer); !filled) return closing(fd, filled);
  return put_in_place(fd, path, fileno(staged.get()), state, sync);
}

}  // namespace

// Opens the file path names for writing (access O_WRONLY or O_RDWR, with O_APPEND where
// asked) under the one rule: an existing regular file this process may write, as it was
// judged, cut to length 0 where cut; or, where create, a new one, created only where
// nothing stands (O_EXCL), its folder synced. Nothing else is ever opened. Another file
// taking the judged one's place meanwhile is looked at again. fd is -1 on any failure.
FileResult open_for_writing(const std::string& path, int access, int& fd, bool create, bool cut) {
  fd = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Target target;
    if (FileResult judged = look(path, target); !judged) return judged;
    if (!target.exists) {
      if (!create) return FileResult::failed(ENOENT);
      fd = ::openat(target.folder.get(), target.name.c_str(),
                    access | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return last_error();
      if (FileResult named = sync_folder(target); !named) {
        ::close(fd);
        // The empty file just made: nothing of it is kept.
        ::unlinkat(target.folder.get(), target.name.c_str(), 0);
        fd = -1;
        return named;
      }
      return {};
    }
    bool changed = false;
    if (FileResult opened = open_judged(target, access, fd, changed); !opened) {
      if (changed) continue;
      return opened;
    }
    if (cut && ::ftruncate(fd, 0) != 0) {
      const FileResult failed = last_error();
      ::close(fd);
      fd = -1;
      return failed;
    }
    return {};
  }
  return FileResult::failed(EAGAIN);
}

namespace detail {

// Where a whole new text for a file goes, chosen once for every writer of whole files: a
// temporary file beside the target that takes its place by a rename, or the target itself,
// written in place.
struct Placement {
  Target target;
  int beside = -1;        // the temporary file, named temporary in the target's folder
  std::string temporary;  // empty once renamed (or when there is none)
  int in_place = -1;      // else the target, opened to be read and written in place
  Placement() = default;
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;
  // A placement dropped before its commit leaves the target as it was and no temporary.
  ~Placement() {
    if (beside >= 0) ::close(beside);
    if (!temporary.empty()) ::unlinkat(target.folder.get(), temporary.c_str(), 0);
    if (in_place >= 0) ::close(in_place);
  }
};

}  // namespace detail

namespace {

using detail::Placement;

FileResult place(const std::string& path, Placement& p) {
  Target& target = p.target;
  if (FileResult judged = look(path, target); !judged) return judged;
  if (g_fault == testing::RewriteFault::Create) return FileResult::failed(EACCES);
  const struct stat& st = target.st;
  // A new file beside it takes its place whole only with the same owner (which another
  // user cannot give it), as the one name of the file (a rename splits hard links), and
  // without extended attributes (which a new file does not have).
  const bool beside = !target.exists || ((::geteuid() == 0 || st.st_uid == ::geteuid()) && st.st_nlink == 1 &&
                                         !has_attributes(target.path));
  const int fd =
      beside ? make_temporary(target, target.exists ? (st.st_mode & 07777) : 0666, p.temporary) : -1;
  if (fd < 0 && (!target.exists || (beside && errno != EACCES && errno != EPERM))) return last_error();
  p.beside = fd;
  if (fd >= 0 && (!target.exists || take_identity(fd, st))) return {};
  if (fd >= 0) {
    ::close(std::exchange(p.beside, -1));
    ::unlinkat(target.folder.get(), p.temporary.c_str(), 0);
    p.temporary.clear();
  }
  // No file beside it can take its place: the file itself is written, and read as well,
  // since its old text is kept to be put back. A file this process may not read (EACCES)
  // is not written: no way back would be left.
  bool changed = false;
  return open_judged(target, O_RDWR, p.in_place, changed);
}

// Puts the complete, synced and closed temporary file in the target's place.
FileResult commit_beside(Placement& p, Sync sync) {
  if (g_fault == testing::RewriteFault::Rename) return FileResult::failed(EROFS);
  const int folder = p.target.folder.get();
  if (::renameat(folder, p.temporary.c_str(), folder, p.target.name.c_str()) != 0) return last_error();
  p.temporary.clear();
  return sync == Sync::Yes ? sync_folder(p.target) : FileResult();
}

FileResult rewrite(const std::string& path, const std::function<bool(std::FILE*)>& writer, Sync sync) {
  Placement p;
  if (FileResult placed = place(path, p); !placed) return placed;
  if (p.in_place >= 0) return write_in_place(std::exchange(p.in_place, -1), p.target.path, writer, sync);
  const FileResult written = write_new_file(std::exchange(p.beside, -1), writer, sync);
  return written ? commit_beside(p, sync) : written;
}

}  // namespace

FileResult may_write(const std::string& path) {
  Target target;
  return look(path, target);
}

FileResult rewrite_file(const std::string& path, const std::function<bool(std::FILE*)>& writer, Sync sync) {
  return with_errno(rewrite(path, writer, sync));
}

namespace {

// True when path is a regular file this process may write that holds exactly content. The
// analyses write their error log and its backup after every run, mostly with the lines they
// hold already (a re-run after a data-table entry); reading 20 KB back is far cheaper than
// two synced rewrites. A fault set for tests always reaches the write.
bool already_holds(const std::string& path, std::string_view content) {
  if (g_fault != testing::RewriteFault::None) return false;
  Target target;
  if (!look(path, target) || !target.exists || static_cast<std::size_t>(target.st.st_size) != content.size())
    return false;
  std::string held;
  return read_file(target.path, held, content.size()) && held == content;
}

}  // namespace

FileResult rewrite_file(const std::string& path, std::string_view content) {
  if (already_holds(path, content)) return {};
  return rewrite_file(path, [content](std::FILE* f) {
    return content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
  });
}

namespace {

// What an fopen mode asks: "r", "w" or "a", each with an optional "+" and "b" in either
// order (binary and text are one on this system).
struct StreamMode {
  bool reads = false;
  bool writes = false;
  bool create = false;
  bool cut = false;
  bool append = false;
};

bool parse_mode(const char* text, StreamMode& m) {
  if (!text) return false;
  switch (text[0]) {
    case 'r':
      m.reads = true;
      break;
    case 'w':
      m.writes = m.create = m.cut = true;
      break;
    case 'a':
      m.writes = m.create = m.append = true;
      break;
    default:
      return false;
  }
  bool binary = false, plus = false;
  for (const char* p = text + 1; *p; ++p) {
    bool& seen = *p == 'b' ? binary : plus;
    if ((*p != 'b' && *p != '+') || seen) return false;
    seen = true;
  }
  if (plus) m.reads = m.writes = true;
  return true;
}

}  // namespace

std::FILE* open_file(const std::string& path, const char* mode, FileResult* result) {
  StreamMode m;
  int fd = -1;
  FileResult opened = parse_mode(mode, m) ? FileResult() : FileResult::failed(EINVAL);
  if (opened && !m.writes) {
    fd = open_regular(path.c_str());
    if (fd < 0) opened = open_regular_failure(errno);
  } else if (opened) {
    opened = open_for_writing(path, (m.reads ? O_RDWR : O_WRONLY) | (m.append ? O_APPEND : 0), fd, m.create, m.cut);
  }
  std::FILE* f = opened ? ::fdopen(fd, mode) : nullptr;
  if (opened && !f) opened = closing(fd, last_error());
  if (result) *result = opened;
  with_errno(opened);
  return f;
}

FileResult finish_file(std::FILE* f, Sync sync) {
  if (!f) return with_errno(FileResult::failed(EBADF));
  // A write that failed on the way (one the caller did not check) fails it too.
  FileResult result = std::fflush(f) == 0 && !std::ferror(f) ? FileResult() : last_error();
  if (result) result = synced(fileno(f), sync);
  const bool closed = std::fclose(f) == 0;
  if (result && !closed) result = last_error();
  return with_errno(result);
}

// A whole new file on its way: where it goes, and the stream its text is written to (the
// temporary file beside the target, or, for a file written in place, an unnamed staging
// file in the state folder that holds the text until the commit).
struct NewFile::Pending {
  Placement place;
  std::FILE* stream = nullptr;
  std::string state;  // written in place: the state folder the staging file is in
  Pending() = default;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    if (stream) std::fclose(stream);
  }
};

NewFile::NewFile() = default;
NewFile::~NewFile() = default;

FileResult NewFile::open(const std::string& path) {
  pending_.reset();
  auto pending = std::make_unique<Pending>();
  Placement& p = pending->place;
  if (FileResult placed = place(path, p); !placed) return with_errno(placed);
  // A file written in place gets its text staged where write_in_place stages it, once.
  FileResult staging;
  const int fd = p.in_place >= 0 ? open_staging_file(staging, &pending->state) : std::exchange(p.beside, -1);
  if (fd < 0) return with_errno(staging);
  pending->stream = ::fdopen(fd, "wb");
  if (!pending->stream) {
    const FileResult failed = last_error();
    ::close(fd);
    return with_errno(failed);
  }
  apply_write_fault(fileno(pending->stream));
  pending_ = std::move(pending);
  return {};
}

std::FILE* NewFile::stream() const { return pending_ ? pending_->stream : nullptr; }

FileResult NewFile::finish(Sync sync) {
  if (!pending_) return with_errno(FileResult::failed(EBADF));
  const std::unique_ptr<Pending> pending = std::move(pending_);
  Placement& p = pending->place;
  if (p.in_place < 0) {
    const FileResult written = finish_file(std::exchange(pending->stream, nullptr), sync);
    return with_errno(written ? commit_beside(p, sync) : written);
  }
  // The staged text goes over the old one as it stands, copied nowhere else first.
  std::FILE* held = pending->stream;
  if (std::fflush(held) != 0 || std::ferror(held)) return with_errno(last_error());
  return with_errno(put_in_place(std::exchange(p.in_place, -1), p.target.path, fileno(held), pending->state, sync));
}

FileResult remove_file(const std::string& path) {
  Target target;
  const FileResult found = resolve(path, target, LastLink::Kept);
  if (!found) return found.error() == ENOENT ? FileResult() : with_errno(found);
  if (!target.exists) return {};
  if (S_ISDIR(target.st.st_mode)) return with_errno(FileResult::refused(Refusal::Folder));
  if (::unlinkat(target.folder.get(), target.name.c_str(), 0) != 0 && errno != ENOENT)
    return with_errno(last_error());
  return {};
}

FileResult make_folder(std::string path, mode_t mode) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Target target;
  if (FileResult found = resolve(path, target, LastLink::Kept); !found) return with_errno(found);
  if (target.exists) return with_errno(FileResult::failed(EEXIST));
  if (::mkdirat(target.folder.get(), target.name.c_str(), mode) != 0) return with_errno(last_error());
  // The umask may close the folder to group and others, not to its owner: a tight one (0177)
  // would leave a folder this user can neither enter nor write in.
  struct stat made{};
  if (::fstatat(target.folder.get(), target.name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
    return with_errno(last_error());
  const mode_t owner = mode & S_IRWXU;
  if ((made.st_mode & owner) != owner &&
      ::fchmodat(target.folder.get(), target.name.c_str(), (made.st_mode & 07777) | owner, AT_SYMLINK_NOFOLLOW) != 0)
    return with_errno(last_error());
  return {};
}

bool folder_accepts_files(const std::string& folder) {
  // Tried, not guessed from permission bits: read-only mounts, removed folders and root's
  // writes all count as they are.
  Target target;
  if (!reach_folder(folder, target)) return false;
  std::string probe;
  const int fd = make_unique_file(target.folder.get(), ".varnel_write_", 6, 0600, probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlinkat(target.folder.get(), probe.c_str(), 0);
  return true;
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
  if (name.size() != kTemporaryStem.size() + kMarkLength + kWriterLength + kTryLength ||
      !name.starts_with(kTemporaryStem))
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kTemporaryStem.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

bool process_alive(unsigned long long pid) {
  if (pid == 0 || pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool is_rewrite_leftover(std::string_view name) {
  return is_rewrite_temporary(name) &&
         !process_alive(from_base36(name.substr(kTemporaryStem.size() + kMarkLength, kWriterLength)));
}

int remove_leftovers(const std::string& folder, const std::function<bool(std::string_view name)>& match) {
  Target target;
  return reach_folder(folder, target) ? remove_leftovers_in(read_folder(target), match) : 0;
}

namespace detail {
std::string varying_letters(std::size_t letters) {
  static std::atomic<unsigned> counter = 0;
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return base36(static_cast<unsigned long long>(ts.tv_nsec) * 2654435761ULL ^ ++counter, letters);
}
}  // namespace detail

namespace testing {
ScopedRewriteFault::ScopedRewriteFault(RewriteFault fault) : previous_(g_fault) { g_fault = fault; }
ScopedRewriteFault::~ScopedRewriteFault() { g_fault = previous_; }
}  // namespace testing

}  // namespace varnel::sys
