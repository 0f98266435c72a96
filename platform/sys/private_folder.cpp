#include "platform/sys/private_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace varnel::sys {

namespace {

std::string g_folder;

// A folder of this user's alone: not a link, owned by the effective user, closed to group
// and others.
bool own_private_folder(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::string base_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && own_private_folder(runtime)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

// True for a folder owner this user trusts: itself, or root, who may change anything anyway.
bool trusted_owner(uid_t uid) { return uid == ::geteuid() || uid == 0; }

// True when every folder from "/" down to the existing folder path, its links resolved, is
// this user's or root's: none lies in another user's tree (a home), and no other user can
// move one of them.
bool on_own_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return false;
  const std::string_view resolved = real.get();
  for (std::size_t end = 1;; end = resolved.find('/', end + 1)) {
    struct stat st{};
    const std::string folder(resolved.substr(0, end));
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !trusted_owner(st.st_uid)) return false;
    if (end == std::string_view::npos) return true;
  }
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

// This user's home as the account database has it (of the effective user, who owns what
// the program makes); empty when it has none.
std::string account_home() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// Where the state folder goes, without a trailing '/': the first of $XDG_STATE_HOME,
// $HOME/.local/state and the .local/state of this user's home in the account database that
// is this user's to use. A home must exist (none is made), and every folder from "/" to the
// deepest existing one of the place must be this user's or root's, so that a run as root
// with another user's environment (su without -, sudo -E) neither makes nor uses anything in
// that user's home; what is missing is made only inside a folder of this user's own. Empty,
// with error set, when none is: ENOENT when no home is found, EPERM when each is another
// user's.
std::string state_base(int& error) {
  struct Candidate {
    std::string home;  // which must exist; empty for $XDG_STATE_HOME
    std::string base;
  };
  std::vector<Candidate> candidates;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') candidates.push_back({"", state});
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    candidates.push_back({home, std::string(home) + "/.local/state"});
  if (std::string home = account_home(); !home.empty()) candidates.push_back({home, home + "/.local/state"});
  error = ENOENT;
  for (Candidate& c : candidates) {
    while (c.base.size() > 1 && c.base.back() == '/') c.base.pop_back();
    struct stat st{};
    if (!c.home.empty() && (::stat(c.home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) continue;
    const std::string found = deepest_existing(c.base, st);
    if (!found.empty() && on_own_path(found) && (found == c.base || st.st_uid == ::geteuid())) return c.base;
    error = EPERM;
  }
  return {};
}

void remove_if_empty() {
  if (!g_folder.empty()) ::rmdir(g_folder.c_str());
}

}  // namespace

std::string state_folder(FileResult& result, Missing missing) {
  int error = 0;
  const std::string base = state_base(error);
  if (base.empty()) {
    result = FileResult::failed(error);
    return {};
  }
  const std::string folder = (base == "/" ? "" : base) + "/varnel";
  struct stat st{};
  error = ::lstat(folder.c_str(), &st) == 0 ? 0 : errno;
  if (error == ENOENT && missing == Missing::Make) {
    // Made only inside a folder of this user's own (not root's either, for another user),
    // each missing one private, as the base's own rules ask.
    struct stat deepest{};
    const std::string found = deepest_existing(folder, deepest);
    error = found.empty() ? errno : deepest.st_uid != ::geteuid() ? EPERM : 0;
    for (std::size_t at = found.size(); error == 0 && at != std::string::npos;) {
      at = folder.find('/', at + 1);
      if (::mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) error = errno;
    }
    if (error == 0 && ::lstat(folder.c_str(), &st) != 0) error = errno;
  }
  if (error != 0) {
    result = FileResult::failed(error);
    return {};
  }
  if (!own_private_folder(folder)) {
    result = FileResult::failed(EPERM);
    return {};
  }
  result = {};
  return folder + "/";
}

std::string private_folder() {
  if (!g_folder.empty()) return g_folder;
  std::string path = base_folder();
  if (path.back() != '/') path += '/';
  path += "varnel-XXXXXX";
  // mkdtemp makes the folder itself, 0700, and fails rather than take an existing name.
  if (!::mkdtemp(path.data())) return {};
  if (!own_private_folder(path)) {
    ::rmdir(path.c_str());
    errno = EPERM;
    return {};
  }
  g_folder = path + "/";
  std::atexit(remove_if_empty);
  return g_folder;
}

}  // namespace varnel::sys
