#include "platform/sys/kept_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "platform/sys/private_folder.h"
#include "platform/sys/write_door.h"

namespace varnel::sys {

namespace {

constexpr std::string_view kCopy = ".old";
constexpr std::string_view kRecord = ".path";
// A file's name keeps this much in its copy's name, so that the copy's and the record's
// names stay within NAME_MAX.
constexpr std::size_t kNamePart = 200;
constexpr std::size_t kMostEntries = 4096;  // of the folder, looked at
constexpr std::size_t kMostReported = 100;

// The name without its suffix when it is one of a copy or record: the file's name, '.' and
// six letters or digits, then suffix; empty otherwise.
std::string_view stamped_key(std::string_view name, std::string_view suffix) {
  if (name.size() < 2 + 6 + suffix.size()) return {};
  const std::string_view stem = name.substr(0, name.size() - suffix.size() - 6);
  if (stem.back() != '.' || !is_stamped_name(name, stem, suffix)) return {};
  return name.substr(0, name.size() - suffix.size());
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  std::string folder(cwd);
  if (folder.back() != '/') folder += '/';
  return folder + path;
}

// The path a record holds: absolute, without NUL, ended by its line end (a record cut short
// by a kill while it was written has none). Empty when it is not such a record.
std::string read_record(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[PATH_MAX + 2];
  std::size_t length = 0;
  for (ssize_t n; length < sizeof buffer && (n = ::read(fd, buffer + length, sizeof buffer - length)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      length = 0;
      break;
    }
    length += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const std::string_view text(buffer, length);
  if (length < 2 || length > PATH_MAX || text.front() != '/' || text.back() != '\n' ||
      text.find('\0') != std::string_view::npos)
    return {};
  return std::string(text.substr(0, length - 1));
}

// True when the file at path is a regular file that holds exactly what copy holds.
bool holds_the_copy(const std::string& path, int copy) {
  const int fd = open_regular(path.c_str());
  if (fd < 0) return false;
  struct stat a {};
  struct stat b {};
  bool same = ::fstat(fd, &a) == 0 && ::fstat(copy, &b) == 0 && a.st_size == b.st_size;
  char x[65536];
  char y[sizeof x];
  for (off_t at = 0; same && at < b.st_size;) {
    const ssize_t n = ::pread(copy, x, sizeof x, at);
    same = n > 0 && ::pread(fd, y, static_cast<std::size_t>(n), at) == n &&
           std::memcmp(x, y, static_cast<std::size_t>(n)) == 0;
    at += n;
  }
  ::close(fd);
  return same;
}

}  // namespace

std::vector<KeptText> left_kept_texts() {
  FileResult made;
  const std::string folder = state_folder(made);
  if (folder.empty()) return {};
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  const int fd = ::dirfd(dir);
  std::set<std::string> copies, records;  // by key
  std::size_t seen = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (++seen > kMostEntries) break;
    if (const std::string_view key = stamped_key(e->d_name, kCopy); !key.empty()) copies.emplace(key);
    if (const std::string_view key = stamped_key(e->d_name, kRecord); !key.empty()) records.emplace(key);
  }
  std::vector<KeptText> kept;
  for (const std::string& key : copies) {
    const std::string copy = key + std::string(kCopy), record = key + std::string(kRecord);
    const int c = ::openat(fd, copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (c < 0) continue;
    struct stat st {};
    // Only this user's own files, and none a write holds.
    if (::fstat(c, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(c, LOCK_EX | LOCK_NB) != 0) {
      ::close(c);
      continue;
    }
    const std::string file = read_record(fd, record);
    if (file.empty() || holds_the_copy(file, c)) {
      ::unlinkat(fd, record.c_str(), 0);
      ::unlinkat(fd, copy.c_str(), 0);
    } else if (kept.size() < kMostReported) {
      kept.push_back({file, folder + copy});
    }
    ::close(c);
  }
  // A record whose copy the user removed holds nothing more; one whose copy came meanwhile
  // is a write's.
  for (const std::string& key : records) {
    struct stat st {};
    if (copies.count(key) == 0 &&
        ::fstatat(fd, (key + std::string(kCopy)).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      ::unlinkat(fd, (key + std::string(kRecord)).c_str(), 0);
  }
  ::closedir(dir);
  std::sort(kept.begin(), kept.end(), [](const KeptText& a, const KeptText& b) { return a.copy < b.copy; });
  return kept;
}

OldTextCopy::~OldTextCopy() {
  if (fd_ < 0) return;
  if (!sealed_) {
    ::unlink(record_.c_str());
    ::unlink(copy_.c_str());
  }
  ::close(fd_);
}

FileResult OldTextCopy::open(const std::string& path) {
  FileResult result;
  const std::string folder = state_folder(result);
  if (folder.empty()) return result;
  file_ = absolute(path);
  const std::string name = file_.substr(file_.rfind('/') + 1).substr(0, kNamePart);
  for (int attempt = 0; attempt < 10; ++attempt) {
    std::string copy = folder + name + ".XXXXXX" + std::string(kCopy);
    const int fd = ::mkostemps(copy.data(), static_cast<int>(kCopy.size()), O_CLOEXEC);
    if (fd < 0) return FileResult::failed(errno);
    // A look at the folder between the making and the lock may have taken it for a leftover
    // and removed it: then another name.
    struct stat st {};
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    copy_ = std::move(copy);
    record_ = copy_.substr(0, copy_.size() - kCopy.size()) + std::string(kRecord);
    return {};
  }
  return FileResult::failed(EAGAIN);
}

FileResult OldTextCopy::seal(bool sync) {
  if (sync && ::fsync(fd_) != 0) return FileResult::failed(errno);
  int record = -1;
  for (int attempt = 0; attempt < 2 && record < 0; ++attempt) {
    record = ::open(record_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A record whose copy the user removed may stand under the same stamp.
    if (record < 0 && errno == EEXIST && attempt == 0) ::unlink(record_.c_str());
  }
  if (record < 0) return FileResult::failed(errno);
  const std::string text = file_ + "\n";
  FileResult result;
  errno = 0;
  if (::write(record, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    result = FileResult::failed(errno);
  if (result && sync && ::fsync(record) != 0) result = FileResult::failed(errno);
  if (::close(record) != 0 && result) result = FileResult::failed(errno);
  if (result && sync) result = detail::sync_folder(record_);
  if (!result) ::unlink(record_.c_str());
  sealed_ = static_cast<bool>(result);
  return result;
}

void OldTextCopy::drop(bool sync) {
  if (fd_ < 0) return;
  ::unlink(record_.c_str());
  if (sync) detail::sync_folder(record_);
  ::unlink(copy_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace varnel::sys
