// Module loads are refused below any folder that another user could write to, so the tests
// that load modules need a scratch folder whose every parent is protected. The build folder
// usually is one; a clone under /tmp is not, and then the user's runtime folder or home
// serves (the home of the account: the test programs' $HOME is a folder of their own inside
// the build folder).
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace varnel::testing {

// Owned by this user or root and writable by nobody else, from path up to "/".
inline bool every_folder_protected(std::string path) {
  while (!path.empty()) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_uid != geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH))) return false;
    if (path == "/") return true;
    const auto cut = path.rfind('/');
    if (cut == std::string::npos) return false;
    path.resize(cut == 0 ? 1 : cut);
  }
  return false;
}

// Why a test that loads modules skips when protected_scratch_base finds nothing.
inline constexpr const char* kNoProtectedScratch =
    "no scratch folder whose every parent only this user or root may write: a folder above the build "
    "folder (a clone under /tmp), above $XDG_RUNTIME_DIR and above the home may be written by others";

// The first of the build folder, $XDG_RUNTIME_DIR and the account's home that qualifies;
// empty when none does (the caller skips with kNoProtectedScratch).
inline std::string protected_scratch_base(const std::string& build_folder) {
  const passwd* account = getpwuid(geteuid());
  for (const char* candidate : std::initializer_list<const char*>{
           build_folder.c_str(), std::getenv("XDG_RUNTIME_DIR"), account ? account->pw_dir : nullptr}) {
    if (!candidate || candidate[0] != '/') continue;
    char resolved[PATH_MAX];
    if (realpath(candidate, resolved) && every_folder_protected(resolved)) return resolved;
  }
  return {};
}

}  // namespace varnel::testing
