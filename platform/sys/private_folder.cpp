#include "platform/sys/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sys/own_home.h"

namespace varnel::sys {

namespace {

std::string g_folder;

// A folder of this user's alone: not a link, owned by the effective user, open to it and
// closed to group and others.
bool own_private_folder(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == S_IRWXU;
}

std::string base_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && own_private_folder(runtime)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

// The deepest folder of path that exists (path itself where it does), stat in st; empty
// when something else than a missing name stops the look.
std::string deepest_existing(std::string path, struct stat& st) {
  while (::stat(path.c_str(), &st) != 0) {
    const std::size_t slash = path.rfind('/');
    if (errno != ENOENT || slash == std::string::npos || path == "/") return {};
    path.resize(slash == 0 ? 1 : slash);
  }
  if (S_ISDIR(st.st_mode)) return path;
  errno = ENOTDIR;
  return {};
}

// Why a state folder cannot be used, for the refusal that names it.
struct Unusable {
  std::string folder;
  std::string why;
  int error = 0;
};

FileResult refused(const Unusable& u) { return FileResult::refused_state_folder(u.folder, u.why, u.error); }

Unusable unusable(const std::string& folder, const std::string& why, int error) { return {folder, why, error}; }

std::string with_system_text(const char* what, int error) {
  return std::string(what) + " (" + std::strerror(error) + ")";
}

// A candidate for the state folder's base: the home it must lie in (which must exist; empty
// for $XDG_STATE_HOME), the base itself, and the folder below which the base's folders are
// the program's to make and to mend.
struct Candidate {
  std::string home;
  std::string base;
  std::string made_below;
};

// The candidates, in order: $XDG_STATE_HOME (absolute), $HOME/.local/state ($HOME absolute),
// and the .local/state of the home in the account database.
std::vector<Candidate> candidates() {
  std::vector<Candidate> found;
  const auto trimmed = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
    const std::string base = trimmed(state);
    const std::size_t slash = base.rfind('/');
    found.push_back({"", base, base.substr(0, slash == 0 ? 1 : slash)});
  }
  for (std::string home : {std::string(std::getenv("HOME") ? std::getenv("HOME") : ""), account_home()}) {
    if (home.empty() || home.front() != '/') continue;
    home = trimmed(home);
    found.push_back({home, (home == "/" ? "" : home) + "/.local/state", home});
  }
  return found;
}

// The folders of the place from the one below made_below down to folder, each a path.
std::vector<std::string> program_folders(const std::string& made_below, const std::string& folder) {
  std::vector<std::string> folders;
  for (std::size_t at = made_below.size() == 1 ? 0 : made_below.size(); at != std::string::npos;) {
    at = folder.find('/', at + 1);
    folders.push_back(folder.substr(0, at));
  }
  return folders;
}

// Gives the folder name in the folder held as at exactly mode, whatever the umask made of it
// (not following a link in its place).
bool set_mode(int at, const char* name, mode_t mode) {
  if (::fchmodat(at, name, mode, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
  // No way to change a mode without following a link here: the folder itself, opened.
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::fchmod(fd, mode) == 0;
  ::close(fd);
  return done;
}

// Mends the program's folders of an earlier run that this user may no longer use (owner
// bits cut by a tight umask when they were made: ~/.local at 0600): a folder of this user's,
// not a link, lacking its owner's read, write or search bit gets them back; nothing else of
// its mode changes. Top down, so that each below can be looked at.
Unusable mend(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) break;  // missing from here down
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & S_IRWXU) == S_IRWXU) continue;
    if (!set_mode(AT_FDCWD, folder.c_str(), (st.st_mode & 07777) | S_IRWXU))
      return unusable(folder, with_system_text("its owner's rights cannot be given back", errno), errno);
  }
  return {};
}

// Makes the missing folders of folder, each exactly 0700 (the umask cuts nothing), each only
// inside a folder of this user's own: the deepest existing one must be this user's (not
// root's either, for another user), and each made is held to make the next.
Unusable make_missing(const std::string& folder) {
  struct stat deepest{};
  const std::string found = deepest_existing(folder, deepest);
  if (found.empty()) return unusable(folder, with_system_text("it cannot be made", errno), errno);
  if (deepest.st_uid != ::geteuid()) return unusable(folder, "it is not in a folder of this user's own", EPERM);
  int at = ::open(found.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t from = found == "/" ? 0 : found.size(); at >= 0 && from < folder.size();) {
    const std::size_t end = std::min(folder.find('/', from + 1), folder.size());
    const std::string name = folder.substr(from + 1, end - from - 1);
    from = end;
    if (name.empty()) continue;  // a doubled slash
    const bool made = ::mkdirat(at, name.c_str(), 0700) == 0;
    if ((!made && errno != EEXIST) || (made && !set_mode(at, name.c_str(), 0700))) {
      const int error = errno;
      ::close(at);
      return unusable(folder, with_system_text("it cannot be made", error), error);
    }
    const int next = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(at);
    at = next;
  }
  if (at < 0) return unusable(folder, with_system_text("it cannot be made", errno), errno);
  ::close(at);
  return {};
}

// The state folder of a base of this user's own, made (where asked) and mended; the reason
// when it cannot be used.
Unusable use(const Candidate& c, const std::string& folder, Missing missing) {
  if (Unusable failed = mend(program_folders(c.made_below, folder)); failed.error != 0) return failed;
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return unusable(folder, with_system_text("it cannot be looked at", errno), errno);
    if (missing == Missing::Leave) return unusable(folder, "it is missing", ENOENT);
    if (Unusable failed = make_missing(folder); failed.error != 0) return failed;
    if (::lstat(folder.c_str(), &st) != 0) return unusable(folder, with_system_text("it cannot be made", errno), errno);
  }
  if (S_ISLNK(st.st_mode)) return unusable(folder, "it is a link", EPERM);
  if (!S_ISDIR(st.st_mode)) return unusable(folder, "it is not a folder", EPERM);
  if (st.st_uid != ::geteuid()) return unusable(folder, "it is another user's", EPERM);
  if (st.st_mode & (S_IRWXG | S_IRWXO)) return unusable(folder, "other users may enter it", EPERM);
  if ((st.st_mode & S_IRWXU) != S_IRWXU) return unusable(folder, "this user may not use it", EACCES);
  return {};
}

void remove_if_empty() {
  if (!g_folder.empty()) ::rmdir(g_folder.c_str());
}

}  // namespace

std::string state_folder(FileResult& result, Missing missing) {
  // The first base of this user's own is the one; where none is, the first candidate is
  // named.
  Unusable none{"", "no home folder is found", ENOENT};
  for (const Candidate& c : candidates()) {
    struct stat st{};
    if (!c.home.empty() && (::stat(c.home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) continue;
    const std::string folder = (c.base == "/" ? "" : c.base) + "/varnel";
    if ((!c.home.empty() && !own_home(c.home)) || !own_place(c.base)) {
      if (none.error == ENOENT) none = unusable(folder, "it is not in a folder of this user's own", EPERM);
      continue;
    }
    if (const Unusable failed = use(c, folder, missing); failed.error != 0) {
      result = refused(failed);
      return {};
    }
    result = {};
    return folder + "/";
  }
  result = refused(none);
  return {};
}

std::string private_folder() {
  if (!g_folder.empty()) return g_folder;
  std::string path = base_folder();
  if (path.back() != '/') path += '/';
  path += "varnel-XXXXXX";
  // mkdtemp makes the folder itself and fails rather than take an existing name; its 0700
  // is cut by the umask, which a tight one (0177) leaves without the owner's search right.
  if (!::mkdtemp(path.data())) return {};
  if (!set_mode(AT_FDCWD, path.c_str(), 0700) || !own_private_folder(path)) {
    ::rmdir(path.c_str());
    errno = EPERM;
    return {};
  }
  g_folder = path + "/";
  std::atexit(remove_if_empty);
  return g_folder;
}

}  // namespace varnel::sys
