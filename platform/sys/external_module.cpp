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

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace varnel::sys {

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Module {
  std::string path;
  void* handle = nullptr;
  link_map* map = nullptr;
  // The descriptor the module was loaded through ("/proc/self/fd/N"), -1 for a module
  // loaded by its path: the loader knows the module by that name, so the number stays taken
  // while the module is mapped, or a later load through the same number would be handed
  // this module again.
  int fd = -1;
  FileId file{};
};

struct Registry {
  std::string folder_override;
  std::map<int, Module> modules;
  // Descriptors of files whose module stayed mapped after its unload (a C++ module with a
  // unique symbol cannot be unloaded), one per file: a later load of the file goes through
  // it again, so reloads do not take a descriptor each.
  std::map<FileId, int> lingering;
  int next_id = 0;
  std::function<void(const std::string&)> checked_hook;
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

// Every folder from the one holding path (absolute, symlinks resolved) up to "/" is owned by
// the user or root and writable by nobody else, as sshd wants of the folders above its key
// files: whoever may write to a folder may rename what is in it, and a sticky bit only
// keeps them from the entries of others, not from making their own.
bool protected_folders(const std::string& path) {
  std::string folder = path;
  while (true) {
    const auto cut = folder.rfind('/');
    if (cut == std::string::npos) return false;
    folder.resize(cut == 0 ? 1 : cut);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !protected_entry(st)) return false;
    if (folder == "/") return true;
  }
}

bool elf_file(int fd) {
  unsigned char magic[SELFMAG] = {};
  return pread(fd, magic, SELFMAG, 0) == SELFMAG && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
}

std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// True while the module loaded through the descriptor is mapped.
bool still_mapped(int fd) {
  void* still = dlopen(descriptor_path(fd).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (still) dlclose(still);
  return still != nullptr;
}

// The loader drops a module on its last close unless something keeps it; while it is
// still mapped its descriptor number must not be reused: it is kept for the file's next load.
void release(Module& m) {
  dlclose(m.handle);
  auto& lingering = registry().lingering;
  // A file kept from before (two names of one file were loaded) whose module is gone now.
  if (auto kept = lingering.find(m.file); kept != lingering.end() && kept->second != m.fd && !still_mapped(kept->second)) {
    close(kept->second);
    lingering.erase(kept);
  }
  if (m.fd < 0) return;
  // Kept for the file's next load; a second name of the same mapped file stays taken too.
  if (still_mapped(m.fd)) {
    lingering.emplace(m.file, m.fd);
    return;
  }
  close(m.fd);
}

// Reads count bytes at offset; false when the file has fewer.
bool read_at(int fd, void* buffer, std::size_t count, off_t offset) {
  return offset >= 0 && pread(fd, buffer, count, offset) == static_cast<ssize_t>(count);
}

// True when the module's run path (DT_RUNPATH or DT_RPATH) names $ORIGIN, the folder the
// loader takes from the name it loads a module by. Only what a module of this process's
// own class can be is read; anything else is no such module.
bool run_path_names_origin(int fd) {
  ElfW(Ehdr) header{};
  if (!read_at(fd, &header, sizeof header, 0) || header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum > 256)
    return false;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!read_at(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), static_cast<off_t>(header.e_phoff)))
    return false;
  const ElfW(Phdr)* dynamic = nullptr;
  for (const auto& p : segments)
    if (p.p_type == PT_DYNAMIC) dynamic = &p;
  constexpr std::size_t kMaxDynamic = 1 << 16;
  if (!dynamic || dynamic->p_filesz == 0 || dynamic->p_filesz > kMaxDynamic) return false;
  std::vector<ElfW(Dyn)> entries(dynamic->p_filesz / sizeof(ElfW(Dyn)));
  if (!read_at(fd, entries.data(), entries.size() * sizeof(ElfW(Dyn)), static_cast<off_t>(dynamic->p_offset)))
    return false;
  ElfW(Addr) strtab = 0;
  std::size_t strsz = 0;
  std::vector<std::size_t> run_paths;
  for (const auto& d : entries) {
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
    if (d.d_tag == DT_STRSZ) strsz = d.d_un.d_val;
    if (d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH) run_paths.push_back(d.d_un.d_val);
  }
  if (run_paths.empty()) return false;
  // The string table's place in the file, from the segment that maps it.
  off_t table = -1;
  for (const auto& p : segments)
    if (p.p_type == PT_LOAD && strtab >= p.p_vaddr && strtab - p.p_vaddr < p.p_filesz)
      table = static_cast<off_t>(p.p_offset + (strtab - p.p_vaddr));
  if (table < 0) return false;
  for (const std::size_t at : run_paths) {
    if (at >= strsz) continue;
    char text[4096] = {};
    const ssize_t got = pread(fd, text, std::min(sizeof text - 1, strsz - at), table + static_cast<off_t>(at));
    if (got <= 0) continue;
    const std::string path(text, strnlen(text, static_cast<std::size_t>(got)));
    if (path.find("$ORIGIN") != std::string::npos || path.find("${ORIGIN}") != std::string::npos) return true;
  }
  return false;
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
  if (!protected_entry(folder_st) || !protected_folders(folder)) return kModuleCannotOpen;

  const std::string given = path[0] == '/' ? path : folder_path + "/" + path;
  struct stat st {};
  if (lstat(given.c_str(), &st) != 0) return kModuleFileNotFound;
  const std::string file = resolved(given);
  if (file.empty()) return kModuleFileNotFound;
  if (file.compare(0, folder.size() + 1, folder + "/") != 0) return kModuleBadPath;
  if (file.size() < 4 || file.compare(file.size() - 3, 3, ".so") != 0) return kModuleBadExtension;
  // With every folder on the way protected nobody else can change what the path names;
  // the file itself is still opened once and that descriptor is what is checked and loaded.
  if (!protected_folders(file)) return kModuleCannotOpen;

  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kModuleFileNotFound : kModuleCannotOpen;
  const auto refuse = [fd](int code) {
    close(fd);
    return code;
  };
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !protected_entry(st)) return refuse(kModuleCannotOpen);
  Registry& r = registry();
  for (const auto& [id, m] : r.modules)
    if (m.path == file) return refuse(id);
  if (!elf_file(fd)) return refuse(kModuleBadFormat);
  const FileId id_of_file{st.st_dev, st.st_ino};
  // A module whose run path names $ORIGIN must be loaded by its own path, or $ORIGIN names
  // /proc/self/fd. Every folder from the file's own up to "/" is protected (checked
  // above), so only the user or root can change what that path names; every other module
  // is loaded through the descriptor that was checked.
  const bool by_path = run_path_names_origin(fd);
  int load_fd = fd;
  if (!by_path) {
    if (auto kept = r.lingering.find(id_of_file); kept != r.lingering.end()) {
      // The file's module is still mapped from an earlier load, under the kept name.
      load_fd = kept->second;
      r.lingering.erase(kept);
      close(fd);
    }
  }
  if (r.checked_hook) r.checked_hook(file);
  void* handle = dlopen(by_path ? file.c_str() : descriptor_path(load_fd).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (by_path) {
    close(fd);
    load_fd = -1;
  }
  Module loaded{file, handle, nullptr, load_fd, id_of_file};
  if (!handle) {
    // A kept name stays kept (its module is still mapped); a fresh descriptor goes.
    if (load_fd >= 0 && load_fd != fd)
      r.lingering.emplace(id_of_file, load_fd);
    else if (load_fd >= 0)
      close(load_fd);
    return kModuleNotLoaded;
  }
  if (dlinfo(handle, RTLD_DI_LINKMAP, &loaded.map) != 0 || !loaded.map) {
    release(loaded);
    return kModuleNotLoaded;
  }
  const int id = r.next_id++;
  r.modules[id] = loaded;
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
  release(it->second);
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

namespace testing {
void set_module_checked_hook(std::function<void(const std::string& file)> hook) {
  registry().checked_hook = std::move(hook);
}
}  // namespace testing

}  // namespace varnel::sys
