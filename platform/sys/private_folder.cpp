#include "platform/sys/private_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Where the state folder goes: $XDG_STATE_HOME, else ~/.local/state. Empty when there is no
// home to be found.
std::string state_base() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return state;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  return home.empty() ? home : home + "/.local/state";
}

void remove_if_empty() {
  if (!g_folder.empty()) ::rmdir(g_folder.c_str());
}

}  // namespace

std::string state_folder(FileResult& result) {
  std::string folder = state_base();
  if (folder.empty()) {
    result = FileResult::failed(ENOENT);
    return {};
  }
  folder += "/varnel";
  struct stat st{};
  int error = ::lstat(folder.c_str(), &st) == 0 ? 0 : errno;
  if (error == ENOENT) {
    // Each missing folder on the way is made private, as the base's own rules ask; the first
    // that cannot be made is the reason when the last is still missing.
    error = 0;
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
      if (::mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST && error == 0) error = errno;
      if (at == std::string::npos) break;
    }
    if (::lstat(folder.c_str(), &st) == 0)
      error = 0;
    else if (error == 0)
      error = errno;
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
