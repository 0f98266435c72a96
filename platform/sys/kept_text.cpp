#include "platform/sys/kept_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "platform/sys/private_folder.h"
#include "platform/sys/write_door.h"

namespace varnel::sys {

namespace {

constexpr std::string_view kCopy = ".old";
constexpr std::string_view kRecord = ".path";
// A staging file's name where the file system makes no unnamed file: this stem and six
// letters or digits.
constexpr std::string_view kStaging = ".staging.";
// The record's first two lines: "/" alone, then "path " and the path's length in bytes, which
// that many bytes and a line end follow. A name may hold any byte but NUL, a line end too, so
// the path is read by its length, never up to a line end. The records of the older forms
// start with the path itself; the "/" alone is no file a write in place has, so an older
// program keeps such a copy and reports it rather than take another file for its own.
constexpr std::string_view kMarker = "/\npath ";
// The record's lines after the path, each a key, a space and a value.
constexpr std::string_view kLengthKey = "length ";
constexpr std::string_view kHashKey = "fnv1a64 ";
constexpr std::size_t kHashDigits = 16;
// A record holds an absolute path: the working folder's and a path given relative to it, each
// shorter than PATH_MAX.
constexpr std::size_t kMostPath = 2 * PATH_MAX;
constexpr std::size_t kMostRecord = kMostPath + 128;
// A file's name keeps this much in its copy's name, so that the copy's and the record's
// names stay within NAME_MAX.
constexpr std::size_t kNamePart = 200;
constexpr std::size_t kMostEntries = 4096;  // of the folder, looked at
constexpr std::size_t kMostReported = 100;

bool g_no_unnamed_files = false;  // for tests: as on a file system that makes none
// Where an unnamed file's descriptor is found to give it a name; for tests, a folder that
// refuses it. Plain pointers, not strings: a save from another static object's destructor
// at the process's end finds them still there.
const char* g_link_folder = "/proc/self/fd";
const char* g_stamp = nullptr;  // for tests: every copy's six letters; null: varying ones

// Whether an error of open with O_TMPFILE says that no unnamed file can be made here: EISDIR,
// a kernel without them; EOPNOTSUPP, a file system without them.
bool no_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// An unnamed file in folder, open to read and write; -1 with errno set where none is made.
// One named_later is its owner's alone (0600 whatever the umask) before anything is written
// to it, and gets its name only once it is whole (give_name): a kill before that leaves
// nothing behind, and nothing that its owner cannot read.
int open_unnamed(const std::string& folder, bool named_later) {
  if (g_no_unnamed_files) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // A name is given through the process's own link to the file (linkat without
  // CAP_DAC_READ_SEARCH); without /proc none can be, and the file must be made by name.
  struct stat proc {};
  if (named_later && ::stat(g_link_folder, &proc) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (named_later && ::fchmod(fd, 0600) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Gives the unnamed file fd the name path; fails with EEXIST where something stands there,
// and with whatever the system says where /proc does not let the name be given.
bool give_name(int fd, const std::string& path) {
  const std::string self = std::string(g_link_folder) + "/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A new file at path, open to read and write, its owner's alone (0600 whatever the umask)
// before anything is written to it; -1 with errno (EEXIST where something stands there).
int make_named(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // Its owner reads it at the next start whatever the umask of the process that writes it
  // (a program that loads the driver library keeps its own umask: 0477 made copies 0200).
  // A kill before this leaves it empty and unreadable: the next start gives its owner's
  // rights back and removes it (a copy without a record, a record cut short).
  if (::fchmod(fd, 0600) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// What a failure at the entry (a copy, a record, or the state folder for an unnamed copy)
// is to the caller of the write: the entry named, with the system's text and number.
FileResult refused_at(const std::string& entry, int error) {
  if (error == 0) error = EIO;  // a short write sets none
  return FileResult::refused_state_folder(entry, std::strerror(error), error);
}

// The six letters of a copy's name, other from save to save.
std::string stamp() { return g_stamp ? std::string(g_stamp) : detail::varying_letters(6); }

// Gives the unnamed record fd its name path. A record whose copy the user removed may stand
// there under the same stamp: it is removed first. 0 once named, else the error, with
// refused set where the name could not be given for another reason than its being taken.
int name_record(int fd, const std::string& path, bool& refused) {
  refused = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (give_name(fd, path)) return 0;
    if (errno != EEXIST) {
      refused = true;
      return errno;
    }
    if (attempt == 0 && ::unlink(path.c_str()) != 0) return errno;  // EISDIR for a folder
  }
  return EEXIST;
}

// The record path made by name, as name_record names it; -1 with errno.
int make_record(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = make_named(path);
    if (fd >= 0 || errno != EEXIST) return fd;
    if (attempt == 0 && ::unlink(path.c_str()) != 0) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Writes text whole to the new record fd, synced where sync; a failure names path.
FileResult write_record_text(int fd, const std::string& text, bool sync, const std::string& path) {
  errno = 0;
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    return refused_at(path, errno);
  if (sync && ::fsync(fd) != 0) return refused_at(path, errno);
  return {};
}

// A copy or record of this user's in the state folder (held as folder) that a tight umask
// left without its owner's read or write right (made by name where no unnamed file can be,
// and killed before its mode was set) gets them back, so that it can be judged.
void give_back_owner_rights(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid() || (st.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR))
    return;
  const mode_t mode = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
  if (::fchmodat(folder, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0 || (errno != EOPNOTSUPP && errno != ENOSYS))
    return;
  // No way here to change a mode without following a link: the state folder is this user's
  // alone, so what was just seen to be a regular file is still one.
  ::fchmodat(folder, name.c_str(), mode, 0);
}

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

// The head of the file's name that its copy's name keeps, a control byte (a line end among
// them) as '_': the name shows whole in the report, and the user can type it.
std::string copy_name(const std::string& file) {
  std::string name = file.substr(file.rfind('/') + 1).substr(0, kNamePart);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return name;
}

// The 64-bit FNV-1a hash of bytes [0, length) of fd, read from offset 0, in hash; false when
// they cannot all be read.
bool hash_text(int fd, off_t length, std::uint64_t& hash) {
  hash = 14695981039346656037ull;
  char buffer[65536];
  for (off_t at = 0; at < length;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(length - at, static_cast<off_t>(sizeof buffer)));
    const ssize_t n = ::pread(fd, buffer, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    at += n;
  }
  return true;
}

// What a record holds: whether it is whole, the file's path where it holds it whole, and what
// the new text is where the record says it (a record of the oldest form holds the path
// alone).
struct Record {
  bool cut = false;  // cut short while it was written: the file was not yet touched
  std::string file;  // empty where the record does not hold the path whole
  bool knows_new_text = false;
  off_t length = 0;
  std::uint64_t hash = 0;
};

// How a part of a record reads: whole, cut short by its end, or not what it should be.
enum class Part { Whole, Cut, Other };

// The line "<key><digits>\n" at the start of text, its value in value, text moved past it.
Part take_field(std::string_view& text, std::string_view key, int base, std::uint64_t& value) {
  if (text.size() < key.size()) return key.starts_with(text) ? Part::Cut : Part::Other;
  if (!text.starts_with(key)) return Part::Other;
  const std::size_t end = text.find('\n', key.size());
  const std::string_view digits = text.substr(key.size(), end - key.size());
  if (digits.size() > kHashDigits + 4) return Part::Other;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (stop != digits.data() + digits.size()) return Part::Other;  // not digits of base alone
  if (end == std::string_view::npos) return Part::Cut;
  if (digits.empty() || error != std::errc()) return Part::Other;
  text.remove_prefix(end + 1);
  return Part::Whole;
}

// The new text's length and hash, the record's last two lines, from text (which holds them
// and nothing more) into record.
Part take_fields(std::string_view text, Record& record) {
  std::uint64_t length = 0, hash = 0;
  Part part = take_field(text, kLengthKey, 10, length);
  if (part == Part::Whole) part = take_field(text, kHashKey, 16, hash);
  if (part != Part::Whole) return part;
  if (!text.empty() || length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    return Part::Other;
  record.knows_new_text = true;
  record.length = static_cast<off_t>(length);
  record.hash = hash;
  return Part::Whole;
}

// A record of the present form (text starts with kMarker or is cut within it). Cut short
// anywhere, it is a record cut while it was written; one that is neither whole nor cut names
// no file where its path cannot be read back whole, and the path alone where its fields are
// not whole (then it counts as the oldest form).
Record read_present_form(std::string_view text) {
  Record cut;
  cut.cut = true;
  const Record unknown;
  if (text.size() <= kMarker.size()) return cut;
  text.remove_prefix(kMarker.size());
  std::uint64_t size = 0;
  const std::size_t end = text.find('\n');
  const std::string_view digits = text.substr(0, end);
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  if (stop != digits.data() + digits.size() || digits.size() > 5) return unknown;
  if (end == std::string_view::npos) return cut;
  if (digits.empty() || error != std::errc() || size == 0 || size >= kMostPath) return unknown;
  text.remove_prefix(end + 1);
  const std::string_view path = text.substr(0, size);
  if (path.find('\0') != std::string_view::npos) return unknown;
  if (text.size() <= size) return cut;
  if (text[size] != '\n') return unknown;
  text.remove_prefix(size + 1);
  Record record;
  record.file = std::string(path);
  switch (take_fields(text, record)) {
    case Part::Cut:
      return cut;
    case Part::Other:
      record.knows_new_text = false;
      break;
    case Part::Whole:
      break;
  }
  return record;
}

// A record of an older form: the path and a line end, then (in the newer of the two) the new
// text's length and hash, a line each. They are read from the end, so that a name holding a
// line end reads back whole; a record that does not end with a line end was cut while it was
// written. What ends otherwise than in the two fields is the path alone.
Record read_older_form(std::string_view text) {
  Record record;
  if (text.back() != '\n') {
    record.cut = true;
    return record;
  }
  std::string_view path = text.substr(0, text.size() - 1);
  const std::size_t hash_line = path.rfind('\n');
  const std::size_t length_line = hash_line == std::string_view::npos || hash_line == 0
                                      ? std::string_view::npos
                                      : path.rfind('\n', hash_line - 1);
  if (length_line != std::string_view::npos && take_fields(text.substr(length_line + 1), record) == Part::Whole)
    path = path.substr(0, length_line);
  record.file = std::string(path);
  return record;
}

// What the record name holds. A record that cannot be read, or holds a NUL, names no file.
Record read_record(int folder, const std::string& name) {
  Record cut;
  cut.cut = true;
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? cut : Record{};
  std::string buffer(kMostRecord + 1, '\0');
  std::size_t length = 0;
  bool failed = false;
  for (ssize_t n; length < buffer.size() && (n = ::read(fd, buffer.data() + length, buffer.size() - length)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      break;
    }
    length += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const std::string_view text(buffer.data(), length);
  if (failed || length > kMostRecord) return {};
  if (text.empty()) return cut;
  if (text.starts_with(kMarker) || kMarker.starts_with(text)) return read_present_form(text);
  if (text.find('\0') != std::string_view::npos) return {};
  return read_older_form(text);
}

// True when the record's file is a regular file that holds exactly the new text it names.
bool holds_the_new_text(const Record& record) {
  if (!record.knows_new_text) return false;
  const int fd = open_regular(record.file.c_str());
  if (fd < 0) return false;
  struct stat st {};
  std::uint64_t hash = 0;
  const bool same = ::fstat(fd, &st) == 0 && st.st_size == record.length && hash_text(fd, record.length, hash) &&
                    hash == record.hash;
  ::close(fd);
  return same;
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
  FileResult found;
  const std::string folder = state_folder(found, Missing::Leave);
  if (folder.empty()) return {};
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  const int fd = ::dirfd(dir);
  std::set<std::string> copies, records;  // by key
  std::set<std::string> staging;
  std::size_t seen = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (++seen > kMostEntries) break;
    if (const std::string_view key = stamped_key(e->d_name, kCopy); !key.empty()) copies.emplace(key);
    if (const std::string_view key = stamped_key(e->d_name, kRecord); !key.empty()) records.emplace(key);
    if (is_stamped_name(e->d_name, kStaging, "")) staging.emplace(e->d_name);
  }
  // A staging file's name stands only between its making and its removal at once, or after
  // a kill came between: the write that made it holds it open without needing the name.
  for (const std::string& name : staging) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlinkat(fd, name.c_str(), 0);
  }
  std::vector<KeptText> kept;
  for (const std::string& key : copies) {
    const std::string copy = key + std::string(kCopy), record = key + std::string(kRecord);
    give_back_owner_rights(fd, copy);
    give_back_owner_rights(fd, record);
    const int c = ::openat(fd, copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (c < 0) continue;
    struct stat st {};
    // Only this user's own files, and none a write holds.
    if (::fstat(c, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(c, LOCK_EX | LOCK_NB) != 0) {
      ::close(c);
      continue;
    }
    // A record that does not hold its path whole is no reason to remove anything: its copy
    // is reported without the file's name.
    const Record held = read_record(fd, record);
    if (held.cut || (!held.file.empty() && held.file.front() == '/' &&
                     (holds_the_copy(held.file, c) || holds_the_new_text(held)))) {
      ::unlinkat(fd, record.c_str(), 0);
      ::unlinkat(fd, copy.c_str(), 0);
    } else if (kept.size() < kMostReported) {
      kept.push_back({held.file, folder + copy});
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
    if (!record_.empty()) ::unlink(record_.c_str());
    if (!copy_.empty()) ::unlink(copy_.c_str());
  }
  ::close(fd_);
}

std::string OldTextCopy::entry() const {
  return copy_.empty() ? folder_.substr(0, folder_.size() - 1) : copy_;
}

FileResult OldTextCopy::open(const std::string& path, const std::string& found) {
  FileResult result;
  const std::string folder = found.empty() ? state_folder(result) : found;
  if (folder.empty()) return result;
  file_ = absolute(path);
  folder_ = folder;
  name_ = copy_name(file_);
  // Unnamed until sealed, where the file system allows: a name in the folder always stands
  // for a whole copy that its owner can read.
  if (const int fd = open_unnamed(folder, true); fd >= 0) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    fd_ = fd;
    return {};
  }
  if (!no_unnamed_files(errno)) return refused_at(entry(), errno);
  return make_copy_by_name();
}

FileResult OldTextCopy::make_copy_by_name() {
  std::string copy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    copy = folder_ + name_ + "." + stamp() + std::string(kCopy);
    const int fd = make_named(copy);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return refused_at(copy, errno);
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
    by_name_ = true;
    return {};
  }
  return refused_at(copy, EEXIST);
}

FileResult OldTextCopy::fill(int from, off_t length) {
  bool writing = false;
  const FileResult copied = detail::copy_bytes(from, fd_, length, &writing);
  return copied || !writing ? copied : refused_at(entry(), copied.error());
}

FileResult OldTextCopy::name_copy(bool sync) {
  std::string copy;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    copy = folder_ + name_ + "." + stamp() + std::string(kCopy);
    if (give_name(fd_, copy)) {
      copy_ = std::move(copy);
      record_ = copy_.substr(0, copy_.size() - kCopy.size()) + std::string(kRecord);
      return {};
    }
    error = errno;
  }
  if (error == EEXIST) return refused_at(copy, EEXIST);
  // No name can be given through /proc here (a /proc of another namespace, a guard that
  // refuses the link): the copy is made by name as where there are no unnamed files, and
  // the old text already copied goes into it whole before it counts as the copy. A kill
  // meanwhile leaves a named copy without a record, which the next start removes.
  const int unnamed = fd_;
  struct stat st {};
  if (::fstat(unnamed, &st) != 0) return refused_at(entry(), errno);
  fd_ = -1;
  FileResult made = make_copy_by_name();
  if (!made) {
    fd_ = unnamed;
    return made;
  }
  if (const FileResult copied = detail::copy_bytes(unnamed, fd_, st.st_size); !copied)
    made = refused_at(copy_, copied.error());
  if (made && sync && ::fsync(fd_) != 0) made = refused_at(copy_, errno);
  ::close(unnamed);
  return made;
}

FileResult OldTextCopy::write_record(const std::string& text, bool sync) {
  // Unnamed until whole, where it can be: a record by its name is always whole and readable.
  int record = by_name_ ? -1 : open_unnamed(folder_, true);
  if (record < 0 && !by_name_ && !no_unnamed_files(errno)) return refused_at(record_, errno);
  FileResult result;
  bool named = false;
  if (record >= 0) {
    result = write_record_text(record, text, sync, record_);
    bool refused = false;
    if (result) {
      const int error = name_record(record, record_, refused);
      named = error == 0;
      if (!named && !refused) result = refused_at(record_, error);
    }
    if (refused) {
      // As the copy: made by name where /proc does not give the name.
      ::close(record);
      record = -1;
    }
  }
  if (record < 0) {
    record = make_record(record_);
    if (record < 0) return refused_at(record_, errno);
    named = true;
    result = write_record_text(record, text, sync, record_);
  }
  if (::close(record) != 0 && result) result = refused_at(record_, errno);
  if (result && sync) {
    if (const FileResult synced = detail::sync_folder(record_); !synced)
      result = refused_at(record_, synced.error());
  }
  if (!result && named) ::unlink(record_.c_str());
  return result;
}

FileResult OldTextCopy::seal(int new_text, off_t length, bool sync) {
  std::uint64_t hash = 0;
  errno = 0;  // a text shorter than length sets none: EIO
  if (!hash_text(new_text, length, hash)) return FileResult::failed(errno);
  if (sync && ::fsync(fd_) != 0) return refused_at(entry(), errno);
  if (copy_.empty()) {
    if (FileResult named = name_copy(sync); !named) return named;
  }
  char digits[kHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  const std::string text = std::string(kMarker) + std::to_string(file_.size()) + "\n" + file_ + "\n" +
                           std::string(kLengthKey) + std::to_string(length) + "\n" + std::string(kHashKey) +
                           digits + "\n";
  const FileResult result = write_record(text, sync);
  sealed_ = static_cast<bool>(result);
  return result;
}

int open_staging_file(FileResult& result, std::string* found) {
  const std::string folder = state_folder(result);
  if (folder.empty()) return -1;
  if (found) *found = folder;
  int fd = open_unnamed(folder, false);
  if (fd >= 0) return fd;
  if (!no_unnamed_files(errno)) {
    result = FileResult::failed(errno);
    return -1;
  }
  std::string name = folder + std::string(kStaging) + "XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    result = FileResult::failed(errno);
    return -1;
  }
  ::unlink(name.c_str());
  return fd;
}

void OldTextCopy::drop(bool sync) {
  if (fd_ < 0) return;
  ::unlink(record_.c_str());
  if (sync) detail::sync_folder(record_);
  ::unlink(copy_.c_str());
  ::close(fd_);
  fd_ = -1;
}

namespace testing {
ScopedNoUnnamedFiles::ScopedNoUnnamedFiles() : previous_(g_no_unnamed_files) { g_no_unnamed_files = true; }
ScopedNoUnnamedFiles::~ScopedNoUnnamedFiles() { g_no_unnamed_files = previous_; }
ScopedLinkFolder::ScopedLinkFolder(std::string folder)
    : folder_(std::move(folder)), previous_(std::exchange(g_link_folder, folder_.c_str())) {}
ScopedLinkFolder::~ScopedLinkFolder() { g_link_folder = previous_; }
ScopedStamp::ScopedStamp(std::string letters)
    : letters_(std::move(letters)), previous_(std::exchange(g_stamp, letters_.c_str())) {}
ScopedStamp::~ScopedStamp() { g_stamp = previous_; }
}  // namespace testing

}  // namespace varnel::sys
