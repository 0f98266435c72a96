#include "platform/sys/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

void remove_if_empty() {
  if (!g_folder.empty()) ::rmdir(g_folder.c_str());
}

}  // namespace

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
