#include "platform/sys/external_module.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace varnel::sys {

namespace {

struct Module {
  std::string path;
  void* handle = nullptr;
  link_map* map = nullptr;
};

struct Registry {
  std::string folder_override;
  std::map<int, Module> modules;
  int next_id = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Owned by the user or root and writable by nobody else.
bool protected_entry(const struct stat& st) {
  return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string library_folder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&test_module_folder), &info) || !info.dli_fname) return {};
  const std::string lib = resolved(info.dli_fname);
  const auto cut = lib.rfind('/');
  return cut == std::string::npos ? std::string() : lib.substr(0, cut);
}

bool is_identifier(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

bool elf_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char magic[4] = {};
  const bool ok = read(fd, magic, 4) == 4 && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
  close(fd);
  return ok;
}

}  // namespace

void set_test_module_folder(const std::string& folder) { registry().folder_override = folder; }

std::string test_module_folder() {
  if (!registry().folder_override.empty()) return registry().folder_override;
  if (const char* env = std::getenv(kTestModuleEnvVar); env && env[0] == '/') return env;
  const std::string lib = library_folder();
  return lib.empty() ? std::string() : lib + "/test_modules";
}

int load_external_module(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX || path.find('\0') != std::string::npos) return kModuleBadPath;
  const std::string folder_path = test_module_folder();
  if (folder_path.empty() || folder_path[0] != '/') return kModuleBadPath;
  const std::string folder = resolved(folder_path);
  struct stat folder_st {};
  if (folder.empty() || stat(folder.c_str(), &folder_st) != 0 || !S_ISDIR(folder_st.st_mode)) return kModuleBadPath;
  if (!protected_entry(folder_st)) return kModuleCannotOpen;

  const std::string given = path[0] == '/' ? path : folder_path + "/" + path;
  struct stat st {};
  if (lstat(given.c_str(), &st) != 0) return kModuleFileNotFound;
  const std::string file = resolved(given);
  if (file.empty() || stat(file.c_str(), &st) != 0) return kModuleFileNotFound;
  if (file.compare(0, folder.size() + 1, folder + "/") != 0) return kModuleBadPath;
  if (file.size() < 4 || file.compare(file.size() - 3, 3, ".so") != 0) return kModuleBadExtension;
  if (!S_ISREG(st.st_mode) || !protected_entry(st)) return kModuleCannotOpen;

  Registry& r = registry();
  for (const auto& [id, m] : r.modules)
    if (m.path == file) return id;
  if (!elf_file(file)) return kModuleBadFormat;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return kModuleNotLoaded;
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    dlclose(handle);
    return kModuleNotLoaded;
  }
  const int id = r.next_id++;
  r.modules[id] = Module{file, handle, map};
  return id;
}

void* external_module_function(int id, const std::string& name, int* status) {
  int dummy = 0;
  if (!status) status = &dummy;
  const auto it = registry().modules.find(id);
  if (it == registry().modules.end()) {
    *status = kModuleBadId;
    return nullptr;
  }
  *status = kModuleNoSuchFunction;
  if (!is_identifier(name)) return nullptr;
  void* address = dlsym(it->second.handle, name.c_str());
  if (!address) return nullptr;
  // The name must be a function of the module's own object, not one of its dependencies.
  Dl_info info{};
  link_map* owner = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != it->second.map)
    return nullptr;
  void* entry = nullptr;
  if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry) return nullptr;
  const int type = ELF64_ST_TYPE(static_cast<const ElfW(Sym)*>(entry)->st_info);  // same bits in 32-bit symbols
  if (type != STT_FUNC && type != STT_GNU_IFUNC) return nullptr;
  *status = 0;
  return address;
}

int unload_external_module(int id) {
  auto& modules = registry().modules;
  const auto it = modules.find(id);
  if (it == modules.end()) return kModuleBadId;
  dlclose(it->second.handle);
  modules.erase(it);
  return 0;
}

bool external_module_contains(int id, const void* address) {
  const auto it = registry().modules.find(id);
  if (it == registry().modules.end() || !address) return false;
  Dl_info info{};
  link_map* owner = nullptr;
  return dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) && owner == it->second.map;
}

}  // namespace varnel::sys
