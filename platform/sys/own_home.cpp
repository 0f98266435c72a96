#include "platform/sys/own_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/sys/path_names.h"

namespace varnel::sys {

namespace {

using detail::push_names;

// The folder a resolved absolute path sits in ("/" for "/").
std::string parent_of(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  return folder.substr(0, slash == 0 || slash == std::string::npos ? 1 : slash);
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Follows the links of the absolute path a name at a time, each judged as it is met: false
// when one is another user's (root's aside), they loop, or a name on the way is no folder.
// deepest gets the deepest folder reached, with no link in it: the place itself where it
// exists (whole then true), else the folder where what is missing would be made (a name this
// process may not look at counts as missing: that folder is judged, and whole is false).
bool follow_own_links(const std::string& path, std::string& deepest, bool& whole) {
  whole = false;
  std::vector<std::string> todo;
  push_names(todo, path);
  std::string at(1, '/');
  int links = 0;
  bool missing = false;
  while (!missing && !todo.empty()) {
    const std::string name = std::move(todo.back());
    todo.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      at = parent_of(at);
      continue;
    }
    const std::string next = joined(at, name);
    struct stat st{};
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno != ENOENT && errno != EACCES) return false;
      missing = true;
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      if ((st.st_uid != ::geteuid() && st.st_uid != 0) || ++links > 40) return false;
      char text[4096];
      const ssize_t n = ::readlink(next.c_str(), text, sizeof text);
      if (n <= 0 || static_cast<std::size_t>(n) == sizeof text) return false;
      if (text[0] == '/') at.resize(1);  // back to the root, which at always begins with
      push_names(todo, std::string_view(text, static_cast<std::size_t>(n)));
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    at = next;
  }
  whole = !missing;
  deepest = at;
  return true;
}

// The names of an absolute path with "." and ".." taken as written (no link followed).
std::vector<std::string> written_names(const std::string& path) {
  std::vector<std::string> todo, names;
  push_names(todo, path);
  for (; !todo.empty(); todo.pop_back()) {
    if (todo.back() == ".") continue;
    if (todo.back() != "..") {
      names.push_back(std::move(todo.back()));
    } else if (!names.empty()) {
      names.pop_back();
    }
  }
  return names;
}

// Whether the absolute path place names folder or a place in it, as the two are written.
bool written_in(const std::string& place, const std::string& folder) {
  const std::vector<std::string> in = written_names(place), of = written_names(folder);
  return in.size() >= of.size() && std::equal(of.begin(), of.end(), in.begin());
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string account_home() {
  // Read once for each effective user the process runs as: a save in place looks for its
  // state folder through the account's home several times, and every read of the account
  // database is a dozen system calls (each one more place a killed save can stop).
  static std::mutex lock;
  static uid_t read_for = static_cast<uid_t>(-1);
  static std::string home;
  const uid_t user = ::geteuid();
  const std::lock_guard<std::mutex> held(lock);
  if (read_for == user) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed read (no file handle left, say) is not kept: the next look reads again.
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0) return {};
  home = found && found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : "";
  read_for = user;
  return home;
}

bool own_home(const std::string& path) {
  std::string folder;
  bool whole = false;
  if (path.empty() || path.front() != '/' || !follow_own_links(path, folder, whole) || !whole) return false;
  struct stat st{}, account{};
  const std::string named = account_home();
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_uid == ::geteuid() || (!named.empty() && ::stat(named.c_str(), &account) == 0 && same_file(st, account)));
}

bool own_place(const std::string& path) {
  std::string folder;
  bool whole = false;
  if (path.empty() || path.front() != '/' || !follow_own_links(path, folder, whole)) return false;
  // The homes that end the look up: the account's, and $HOME where it is this user's own.
  std::vector<struct stat> homes;
  const std::string account = account_home();
  for (const std::string& home : {account, std::string(std::getenv("HOME") ? std::getenv("HOME") : "")}) {
    struct stat st{};
    if (!home.empty() && (home == account || own_home(home)) && ::stat(home.c_str(), &st) == 0) homes.push_back(st);
  }
  const uid_t user = ::geteuid();
  for (bool first = true;; first = false, folder = parent_of(folder)) {
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (std::any_of(homes.begin(), homes.end(), [&st](const struct stat& home) { return same_file(st, home); }))
      return true;
    // Above a folder of this user's, root's folder is a system one (/tmp, /scratch); another
    // user's is that user's tree.
    if (st.st_uid != user) return !first && st.st_uid == 0;
    if (folder == "/") return true;
  }
}

mode_t keep_owner_rights() {
  const mode_t asked = ::umask(0);
  const mode_t kept = asked & 077;
  ::umask(kept);
  return kept;
}

std::string own_home_environment() {
  std::string changed;
  const char* home = std::getenv("HOME");
  // The places the variables below may not lie in: the home replaced, whether it exists or
  // not (an account whose home is not made yet, an automounted one not mounted): whatever the
  // process made there would make that home, as this user's.
  std::string replaced;
  // A home that is not there is left as it is named only where it is the account's own,
  // not made yet.
  if (home && !own_home(home) && account_home() != home) {
    const std::string old = home;
    if (!old.empty() && old.front() == '/') replaced = old;
    struct stat st{};
    const std::string cookie = old + "/.Xauthority";
    if (!std::getenv("XAUTHORITY") && !replaced.empty() && ::stat(cookie.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::setenv("XAUTHORITY", cookie.c_str(), 1) == 0)
      changed += "XAUTHORITY=" + cookie + "\n";
    const std::string own = account_home();
    if (!own.empty() ? ::setenv("HOME", own.c_str(), 1) == 0 : ::unsetenv("HOME") == 0)
      changed += own.empty() ? "unset HOME\n" : "HOME=" + own + "\n";
  }
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const char* place = std::getenv(variable);
    if (place && (!own_place(place) || (!replaced.empty() && written_in(place, replaced))) && ::unsetenv(variable) == 0)
      changed += "unset " + std::string(variable) + "\n";
  }
  return changed;
}

}  // namespace varnel::sys
