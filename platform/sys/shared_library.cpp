/*
 * Finds the running program's folder, loads a shared library with dlopen, and binds a list of
 * named exports into function-pointer variables. SharedLibrary keeps the handle, the path actually
 * loaded and the text of the last failed try; bind_library opens through it only when nothing is
 * open yet.
 */
#include "platform/sys/shared_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace varnel::sys {

std::string program_folder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<std::size_t>(n));
  const auto slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  // A program directly under "/" gives "/", not an empty string; "/usr/bin/tool" gives "/usr/bin".
  return slash == 0 ? "/" : p.substr(0, slash);
}

bool SharedLibrary::open(const std::string& file_name) {
  close();
  error_.clear();
  std::vector<std::string> tries;
  if (file_name.find('/') == std::string::npos) tries.push_back(program_folder() + "/" + file_name);
  tries.push_back(file_name);
  for (const auto& t : tries) {
    handle_ = ::dlopen(t.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) {
      path_ = t;
      return true;
    }
    const char* e = ::dlerror();
    // Each failed try overwrites error_, so only the last try's text remains.
    error_ = e ? e : "unknown error";
  }
  return false;
}

void SharedLibrary::close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

void* SharedLibrary::symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

BindResult bind_library(SharedLibrary& lib, const std::string& file_name,
                        std::span<const ExportBinding> exports) {
  BindResult r;
  if (!lib.is_open() && !lib.open(file_name)) {
    r.message = "cannot load the driver library " + file_name + ": " + lib.error();
    return r;
  }
  std::vector<void*> found;
  found.reserve(exports.size());
  for (const auto& e : exports) {
    void* p = lib.symbol(e.name);
    if (!p) {
      r.message = "the driver library " + lib.path() + " has no export " + e.name;
      return r;
    }
    found.push_back(p);
  }
  // Slots are written only after every lookup succeeded; memcpy stores each address into its
  // function-pointer variable.
  for (std::size_t i = 0; i < exports.size(); ++i) std::memcpy(exports[i].slot, &found[i], sizeof(void*));
  r.ok = true;
  return r;
}

}  // namespace varnel::sys
