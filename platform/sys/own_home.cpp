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

// Where an absolute path leads, walked as a save walks it when it makes the missing folders
// of a place one by one, each made before the next name is looked up in it.
struct Reach {
  std::string place;                 // where it leads: no link, "." or ".." in it; its last
                                     // names may be missing
  bool whole = false;                // place exists
  std::vector<std::string> made_in;  // each existing folder a missing name would be made in
  std::vector<std::string> made;     // each folder a save would make on the way
};

// Follows the links of the absolute path a name at a time, each judged as it is met: false
// when one is another user's (root's aside), they loop, or a name on the way is no folder.
// A missing name does not end the walk: the save makes that folder, so a ".." after it
// climbs back out of it and the names after that are looked up again where it lands (a name
// this process may not look at counts as missing).
bool follow_own_links(const std::string& path, Reach& reach) {
  reach = {};
  std::vector<std::string> todo;
  push_names(todo, path);
  std::string at(1, '/');
  int links = 0;
  std::size_t missing = 0;  // of at's last names, how many the save would make
  while (!todo.empty()) {
    const std::string name = std::move(todo.back());
    todo.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      at = parent_of(at);
      if (missing > 0) --missing;
      continue;
    }
    std::string next = joined(at, name);
    if (missing == 0) {
      struct stat st{};
      if (::lstat(next.c_str(), &st) == 0) {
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
        at = std::move(next);
        continue;
      }
      if (errno != ENOENT && errno != EACCES) return false;
      reach.made_in.push_back(at);
    }
    ++missing;
    at = std::move(next);
    reach.made.push_back(at);
  }
  reach.whole = missing == 0;
  reach.place = std::move(at);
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

// The absolute path with "." and ".." taken as written, as a program that tidies a path
// before it uses it takes it.
std::string written_path(const std::string& path) {
  std::string folded;
  for (const std::string& name : written_names(path)) folded += "/" + name;
  return folded.empty() ? "/" : folded;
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
  // A home reached only through folders a save would make (a missing name, then "..") is
  // no home yet: what is made on the way may lie anywhere.
  Reach reach;
  if (path.empty() || path.front() != '/' || !follow_own_links(path, reach) || !reach.whole || !reach.made.empty())
    return false;
  struct stat st{}, account{};
  const std::string named = account_home();
  return ::stat(reach.place.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_uid == ::geteuid() || (!named.empty() && ::stat(named.c_str(), &account) == 0 && same_file(st, account)));
}

namespace {

// Whether what a walk reaches is this user's own to write in: every folder the save would
// make a folder in, on the way as much as at its end, and the place itself where it exists.
bool own_reach(const Reach& reach) {
  // The homes that end the look up: the account's, and $HOME where it is this user's own.
  std::vector<struct stat> homes;
  const std::string account = account_home();
  for (const std::string& home : {account, std::string(std::getenv("HOME") ? std::getenv("HOME") : "")}) {
    struct stat st{};
    if (!home.empty() && (home == account || own_home(home)) && ::stat(home.c_str(), &st) == 0) homes.push_back(st);
  }
  const uid_t user = ::geteuid();
  const auto own_folder = [&](std::string folder) {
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
  };
  if (reach.whole && !own_folder(reach.place)) return false;
  return std::all_of(reach.made_in.begin(), reach.made_in.end(), own_folder);
}

}  // namespace

bool own_place(const std::string& path) {
  Reach reach;
  return !path.empty() && path.front() == '/' && follow_own_links(path, reach) && own_reach(reach);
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
  // Where the home replaced lies, whether it exists or not (an account whose home is not
  // made yet, an automounted one not mounted): whatever the process made there would make
  // that home, as this user's. As written, and where its links lead.
  std::vector<std::string> replaced;
  // A home that is not there is left as it is named only where it is the account's own,
  // not made yet.
  if (home && !own_home(home) && account_home() != home) {
    const std::string old = home;
    if (!old.empty() && old.front() == '/') {
      for (const std::string& spelling : {old, written_path(old)}) {
        Reach reach;
        if (follow_own_links(spelling, reach)) replaced.push_back(reach.place);
      }
      replaced.push_back(written_path(old));
    }
    struct stat st{};
    const std::string cookie = old + "/.Xauthority";
    if (!std::getenv("XAUTHORITY") && !replaced.empty() && ::stat(cookie.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::setenv("XAUTHORITY", cookie.c_str(), 1) == 0)
      changed += "XAUTHORITY=" + cookie + "\n";
    const std::string own = account_home();
    if (!own.empty() ? ::setenv("HOME", own.c_str(), 1) == 0 : ::unsetenv("HOME") == 0)
      changed += own.empty() ? "unset HOME\n" : "HOME=" + own + "\n";
  }
  // Whether a place is the process's own to write in and makes nothing in the home replaced,
  // judged as it is written and as a program that first takes its "." and ".." as written
  // (whoever reads the variable may take it either way).
  const auto kept = [&replaced](const std::string& place) {
    if (place.empty() || place.front() != '/') return false;
    const auto in_replaced = [&replaced](const std::string& reached) {
      return std::any_of(replaced.begin(), replaced.end(),
                         [&reached](const std::string& folder) { return written_in(reached, folder); });
    };
    for (const std::string& spelling : {place, written_path(place)}) {
      Reach reach;
      if (!follow_own_links(spelling, reach) || !own_reach(reach) || in_replaced(spelling) ||
          in_replaced(reach.place) || std::any_of(reach.made.begin(), reach.made.end(), in_replaced))
        return false;
    }
    return true;
  };
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const char* place = std::getenv(variable);
    if (place && !kept(place) && ::unsetenv(variable) == 0) changed += "unset " + std::string(variable) + "\n";
  }
  return changed;
}

}  // namespace varnel::sys
