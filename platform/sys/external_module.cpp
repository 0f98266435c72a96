#include "platform/sys/external_module.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dirent.h>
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
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sys/write_door.h"

namespace varnel::sys {

namespace {

using FileId = std::pair<dev_t, ino_t>;

// One object loaded through a descriptor ("/proc/self/fd/N"): the loader knows it by that
// name, so the number stays taken while the object is mapped, or a later load through the
// same number would be handed this object again.
struct Piece {
  void* handle = nullptr;
  int fd = -1;
  FileId file{};
  // Where the object lies in the load's view folder (see View), relative to it: "/name" for
  // the module, the run path's folder below the object that needs it for a library.
  std::string view;
};

struct Module {
  std::string path;
  link_map* map = nullptr;
  // The libraries taken from the module's own folder (or folders under it named through
  // $ORIGIN), in load order, then the module itself.
  std::vector<Piece> pieces;
  void* handle() const { return pieces.back().handle; }
};

struct Registry {
  std::string folder_override;
  std::map<int, Module> modules;
  // Descriptors of files whose module stayed mapped after its unload (a C++ module with a
  // unique symbol cannot be unloaded), one per file: a later load of the file goes through
  // it again, so reloads do not take a descriptor each.
  std::map<FileId, int> lingering;
  int next_id = 0;
  int next_view = 0;  // numbers the views of loads (see View), never one twice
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

// Where the process finds its own descriptors by number.
constexpr std::string_view kDescriptorFolder = "/proc/self/fd/";

std::string descriptor_path(int fd) { return std::string(kDescriptorFolder) + std::to_string(fd); }

// True while the module loaded through the descriptor is mapped.
bool still_mapped(int fd) {
  void* still = dlopen(descriptor_path(fd).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (still) dlclose(still);
  return still != nullptr;
}

// After its handle is closed: a descriptor whose object is still mapped is kept for the
// file's next load (a second name of the same mapped file stays taken too); any other goes.
void settle(const Piece& p) {
  auto& lingering = registry().lingering;
  // A file kept from before (two names of one file were loaded) whose object is gone now.
  if (auto kept = lingering.find(p.file); kept != lingering.end() && kept->second != p.fd && !still_mapped(kept->second)) {
    close(kept->second);
    lingering.erase(kept);
  }
  if (p.fd < 0) return;
  if (still_mapped(p.fd)) {
    lingering.emplace(p.file, p.fd);
    return;
  }
  close(p.fd);
}

// The loader drops an object on its last close unless something keeps it (a C++ module with
// a unique symbol cannot be unloaded): the module goes first, then what it needed.
void release(std::vector<Piece>& pieces) {
  for (auto p = pieces.rbegin(); p != pieces.rend(); ++p)
    if (p->handle) dlclose(p->handle);
  for (const Piece& p : pieces) settle(p);
  pieces.clear();
}

// Reads count bytes at offset; false when the file has fewer.
bool read_at(int fd, void* buffer, std::size_t count, off_t offset) {
  return offset >= 0 && pread(fd, buffer, count, offset) == static_cast<ssize_t>(count);
}

// What an object asks of the loader: the libraries it needs (DT_NEEDED) and its run path
// (DT_RUNPATH or DT_RPATH), read from its descriptor. Only what an object of this process's
// own class can be is read; anything else is no such object (and the loader refuses it).
struct Dynamic {
  std::vector<std::string> needed;
  std::vector<std::string> run_paths;
};

bool read_dynamic(int fd, Dynamic& out) {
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
  std::vector<std::size_t> needed, run_paths;
  for (const auto& d : entries) {
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
    if (d.d_tag == DT_STRSZ) strsz = d.d_un.d_val;
    if (d.d_tag == DT_NEEDED) needed.push_back(d.d_un.d_val);
    if (d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH) run_paths.push_back(d.d_un.d_val);
  }
  if (needed.size() > 256 || run_paths.size() > 16) return false;
  // The string table's place in the file, from the segment that maps it.
  off_t table = -1;
  for (const auto& p : segments)
    if (p.p_type == PT_LOAD && strtab >= p.p_vaddr && strtab - p.p_vaddr < p.p_filesz)
      table = static_cast<off_t>(p.p_offset + (strtab - p.p_vaddr));
  if (table < 0) return needed.empty() && run_paths.empty();
  const auto text_at = [&](std::size_t at) {
    if (at >= strsz) return std::string();
    char text[4096] = {};
    const ssize_t got = pread(fd, text, std::min(sizeof text - 1, strsz - at), table + static_cast<off_t>(at));
    return got <= 0 ? std::string() : std::string(text, strnlen(text, static_cast<std::size_t>(got)));
  };
  for (const std::size_t at : needed) out.needed.push_back(text_at(at));
  for (const std::size_t at : run_paths) out.run_paths.push_back(text_at(at));
  return true;
}

bool inside(const std::string& path, const std::string& folder) {
  return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// A folder of an object's run path that names $ORIGIN: the text after $ORIGIN ("" or
// "/lib"), by which the loader looks for it below the folder it loaded the object from,
// and the folder it names below the object's own folder, resolved.
struct OriginFolder {
  std::string below;
  std::string folder;
};

bool names_origin(const std::string& text) {
  return text.find("$ORIGIN") != std::string::npos || text.find("${ORIGIN}") != std::string::npos;
}

// Whether a run-path folder that names $ORIGIN stays below it by its text: it begins with
// $ORIGIN (or ${ORIGIN}), names it nowhere else, and its ".." never climb above it (those
// of "$ORIGIN/../lib" do). below receives the text after $ORIGIN.
bool stays_below_origin(const std::string& entry, std::string& below) {
  std::size_t token = 0;
  for (const std::string name : {"${ORIGIN}", "$ORIGIN"})
    if (token == 0 && entry.compare(0, name.size(), name) == 0) token = name.size();
  below = entry.substr(token);
  if (token == 0 || (!below.empty() && below[0] != '/') || names_origin(below)) return false;
  int depth = 0;
  for (std::size_t at = 0; at < below.size();) {
    std::size_t next = below.find('/', at + 1);
    if (next == std::string::npos) next = below.size();
    const std::string part = below.substr(at + 1, next - at - 1);
    if (part == ".." && --depth < 0) return false;
    if (part != ".." && !part.empty() && part != ".") ++depth;
    at = next;
  }
  return true;
}

// The folders of an object's run path that name $ORIGIN, the object's own folder (origin),
// and exist: those from which the loader would take libraries beside a module. Each must
// stay in origin, by its text and with symlinks followed: the loader finds the module's
// folder under another name (its view), so a folder outside it would be looked for in the
// wrong place. 0, or kModuleBadPath with the reason in why, naming the run-path folder and
// the object (file).
int origin_folders(const Dynamic& d, const std::string& origin, const std::string& file,
                   std::vector<OriginFolder>& folders, std::string& why) {
  for (const std::string& run_path : d.run_paths) {
    std::size_t start = 0;
    while (start <= run_path.size()) {
      std::size_t end = run_path.find(':', start);
      if (end == std::string::npos) end = run_path.size();
      const std::string entry = run_path.substr(start, end - start);
      start = end + 1;
      if (!names_origin(entry)) continue;
      std::string below;
      const bool stays = stays_below_origin(entry, below);
      const std::string folder = stays ? resolved(origin + below) : std::string();
      if (!stays || (!folder.empty() && !inside(folder, origin))) {
        why = "the run path \"" + entry + "\" of " + file + " leads out of its folder";
        return kModuleBadPath;
      }
      if (!folder.empty()) folders.push_back(OriginFolder{below, folder});
    }
  }
  return 0;
}

// Chains of libraries beside modules are short; a longer one is refused rather than walked.
constexpr std::size_t kMaxLibraries = 64;
constexpr int kMaxDepth = 8;

// Finds, checks and opens every library that an object (the file object, read through fd,
// at view in the view folder) needs from its $ORIGIN folders, and theirs in turn,
// appending each once to libraries in the order they must load (what a library needs
// before it). A library there must pass the module's own check: a regular ELF file owned
// by the user or root and writable by nobody else, below folders protected the same way;
// the descriptor opened is the one checked and the one loaded. 0 or a loader code, with a
// reason in why that the code does not tell.
int gather_libraries(int fd, const std::string& object, const std::string& view, int depth,
                     std::vector<Piece>& libraries, std::vector<FileId>& seen, std::string& why) {
  Dynamic d;
  if (!read_dynamic(fd, d)) return 0;  // the loader refuses such an object itself
  const std::string origin = object.substr(0, object.rfind('/'));
  std::vector<OriginFolder> folders;
  if (const int e = origin_folders(d, origin, object, folders, why)) return e;
  const std::string view_origin = view.substr(0, view.rfind('/'));
  for (const std::string& name : d.needed) {
    if (name.empty() || name.find('/') != std::string::npos) continue;
    // One the process has already (the C library, or a library checked for an earlier
    // module) is handed over by the loader before it looks in any folder.
    if (void* loaded = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(loaded);
      continue;
    }
    for (const auto& [below, folder] : folders) {
      const std::string candidate = folder + "/" + name;
      struct stat st {};
      if (lstat(candidate.c_str(), &st) != 0) continue;
      if (depth >= kMaxDepth || libraries.size() >= kMaxLibraries) return kModuleCannotOpen;
      const std::string file = resolved(candidate);
      if (file.empty() || !protected_folders(file)) return kModuleCannotOpen;
      const int lib = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (lib < 0) return kModuleCannotOpen;
      if (fstat(lib, &st) != 0 || !S_ISREG(st.st_mode) || !protected_entry(st) || !elf_file(lib)) {
        close(lib);
        return kModuleCannotOpen;
      }
      const FileId id{st.st_dev, st.st_ino};
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
        close(lib);
        break;
      }
      seen.push_back(id);
      const std::string view_path = view_origin + below + "/" + name;
      const int e = gather_libraries(lib, file, view_path, depth + 1, libraries, seen, why);
      libraries.push_back(Piece{nullptr, lib, id, view_path});
      if (e) return e;
      break;  // the first folder that has it is the one the loader would take it from
    }
  }
  return 0;
}

// The view folders' names: the stem, the id of the process that made it, "-", and the six
// letters mkdtemp chooses.
constexpr std::string_view kViewStem = "varnel-module-";
// A view is as deep as the run paths of its objects; one left deeper is left as it is.
constexpr int kMaxViewDepth = 64;

// The id of the process that made the view folder of that name; 0 for any other name.
unsigned long long view_maker(std::string_view name) {
  if (!name.starts_with(kViewStem)) return 0;
  const std::size_t dash = name.find('-', kViewStem.size());
  if (dash == std::string_view::npos || dash == kViewStem.size() || dash - kViewStem.size() > 10) return 0;
  unsigned long long pid = 0;
  for (const char c : name.substr(kViewStem.size(), dash - kViewStem.size())) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + static_cast<unsigned long long>(c - '0');
  }
  return is_stamped_name(name, name.substr(0, dash + 1), "") ? pid : 0;
}

// A link a view holds: to a descriptor by its number.
bool view_link(int folder, const char* name) {
  char target[64];
  const ssize_t n = readlinkat(folder, name, target, sizeof target);
  if (n <= static_cast<ssize_t>(kDescriptorFolder.size()) || n == static_cast<ssize_t>(sizeof target)) return false;
  const std::string_view text(target, static_cast<std::size_t>(n));
  return text.starts_with(kDescriptorFolder) &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(kDescriptorFolder.size()), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the empty folder name in parent (a descriptor, or AT_FDCWD) while that name still
// names the folder held open: nothing that took its place goes.
void remove_held_folder(int parent, const char* name, int held) {
  struct stat named {};
  struct stat kept {};
  if (fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(held, &kept) == 0 &&
      named.st_dev == kept.st_dev && named.st_ino == kept.st_ino)
    unlinkat(parent, name, AT_REMOVEDIR);
}

// Removes the folder name in parent, a view left behind (or a folder in one), when it is
// this user's: first what a load puts there, links to descriptors and folders of the same
// kind, then the folder itself once it is empty. Everything is reached through the folder
// held open and no link is followed; anything else stays, and with it the folders that
// hold it.
void clear_view(int parent, const char* name, int depth) {
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = folder >= 0 ? fdopendir(folder) : nullptr;
  if (!dir) {
    if (folder >= 0) close(folder);
    return;
  }
  struct stat held {};
  if (fstat(folder, &held) == 0 && held.st_uid == geteuid()) {
    while (const dirent* e = readdir(dir)) {
      const std::string_view entry(e->d_name);
      if (entry == "." || entry == "..") continue;
      struct stat st {};
      if (fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(st.st_mode) && view_link(folder, e->d_name))
        unlinkat(folder, e->d_name, 0);
      else if (S_ISDIR(st.st_mode) && depth < kMaxViewDepth)
        clear_view(folder, e->d_name, depth + 1);
    }
    remove_held_folder(parent, name, folder);
  }
  closedir(dir);
}

// Removes from tmp the views of this user's loads whose process is gone: what a kill
// during a load leaves. A view of a process that still runs is in use; one whose process
// id another process took since stays until that one is gone too.
void clear_left_views(const std::string& tmp) {
  const int folder = open(tmp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = folder >= 0 ? fdopendir(folder) : nullptr;
  if (!dir) {
    if (folder >= 0) close(folder);
    return;
  }
  while (const dirent* e = readdir(dir)) {
    const unsigned long long maker = view_maker(e->d_name);
    if (maker != 0 && !process_alive(maker)) clear_view(folder, e->d_name, 0);
  }
  closedir(dir);
}

// A new folder of this user's alone in which each object of one load is a symlink, at its
// place relative to the module, to the descriptor that was checked. Given the module
// there, the loader takes the view for $ORIGIN and finds every library beside the module
// by the name the module asks for (DT_NEEDED), whatever the library calls itself
// (DT_SONAME, or nothing, as most libraries are linked), and what it opens is the file
// that was checked. The folder is made in $TMPDIR or /tmp, and then reached only through
// a descriptor of it ("/proc/self/fd/D/N/..."), so nobody who may rename what is in that
// folder can put another in its place; N is a number no other load of the process is
// given, so a name the loader keeps for an object it mapped never leads to another file.
// Removed when the load is done: the loader keeps what it mapped. Its name carries the
// process's id, so that a later load, which first clears the views of processes that are
// gone, removes what a kill left. A folder the umask left without its owner's rights is
// removed at once.
class View {
 public:
  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() {
    if (folder_ < 0) return;
    for (auto p = made_.rbegin(); p != made_.rend(); ++p)
      unlinkat(folder_, p->first.c_str(), p->second ? AT_REMOVEDIR : 0);
    remove_held_folder(AT_FDCWD, root_.c_str(), folder_);
    close(folder_);
  }
  bool make() {
    const char* tmp = std::getenv("TMPDIR");
    root_ = tmp && tmp[0] == '/' ? tmp : "/tmp";
    clear_left_views(root_);
    if (root_.back() != '/') root_ += '/';
    root_ += std::string(kViewStem) + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp makes the folder itself (0700 less the umask) and fails rather than take an
    // existing name; what is opened by that name must be that folder still.
    if (!mkdtemp(root_.data())) return false;
    folder_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool own = folder_ >= 0 && fstat(folder_, &st) == 0 && st.st_uid == geteuid();
    if (!own || (st.st_mode & 07777) != 0700) {
      // Made, but a umask tighter than 077 took the owner's rights from it (it may not even
      // open then): empty still, it goes, by the name just made when it cannot be held.
      if (own)
        remove_held_folder(AT_FDCWD, root_.c_str(), folder_);
      else if (folder_ < 0)
        rmdir(root_.c_str());
      if (folder_ >= 0) close(folder_);
      folder_ = -1;
      return false;
    }
    const std::string number = std::to_string(registry().next_view++);
    if (mkdirat(folder_, number.c_str(), 0700) != 0) return false;
    made_.emplace_back(number, true);
    base_ = descriptor_path(folder_) + "/" + number;
    return true;
  }
  // A link at below ("/libx.so", "/lib/libx.so") to the descriptor, with the folders on the
  // way made as the loader walks them; false when it cannot be made.
  bool place(const std::string& below, int fd) {
    const std::string number = made_.front().first;
    std::string folder;
    for (std::size_t at = 0, next; (next = below.find('/', at + 1)) != std::string::npos; at = next) {
      const std::string part = below.substr(at + 1, next - at - 1);
      if (part == "..") {
        if (folder.empty()) return false;
        folder.resize(folder.rfind('/'));
      } else if (!part.empty() && part != ".") {
        folder += "/" + part;
        if (mkdirat(folder_, (number + folder).c_str(), 0700) == 0)
          made_.emplace_back(number + folder, true);
        else if (errno != EEXIST)
          return false;
      }
    }
    if (symlinkat(descriptor_path(fd).c_str(), folder_, (number + below).c_str()) != 0) return false;
    made_.emplace_back(number + below, false);
    return true;
  }
  std::string path(const std::string& below) const { return base_ + below; }

 private:
  std::string root_;  // the folder's name
  int folder_ = -1;
  std::string base_;  // the view, through the folder's descriptor
  // Below the folder, in the order made, and whether a folder.
  std::vector<std::pair<std::string, bool>> made_;
};

// Loads p through its descriptor, or through the one kept for its file while an earlier
// load of it is still mapped: by its place in the view when one is given. False when the
// loader refused it.
bool load_piece(Piece& p, View* view) {
  auto& lingering = registry().lingering;
  if (auto kept = lingering.find(p.file); kept != lingering.end()) {
    close(p.fd);
    p.fd = kept->second;
    lingering.erase(kept);
  }
  if (view && !view->place(p.view, p.fd)) return false;
  p.handle = dlopen((view ? view->path(p.view) : descriptor_path(p.fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
  return p.handle != nullptr;
}

}  // namespace

void set_test_module_folder(const std::string& folder) { registry().folder_override = folder; }

std::string test_module_folder() {
  if (!registry().folder_override.empty()) return registry().folder_override;
  if (const char* env = std::getenv(kTestModuleEnvVar); env && env[0] == '/') return env;
  const std::string lib = library_folder();
  return lib.empty() ? std::string() : lib + "/test_modules";
}

int load_external_module(const std::string& path, std::string* why) {
  std::string reason;
  if (why) why->clear();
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
  // A module loaded through its descriptor has /proc/self/fd for $ORIGIN, so the loader
  // finds no library beside it by itself: every one it needs from there is checked and
  // opened here, and the module and those libraries are loaded through a view of links to
  // their descriptors, the libraries first. What runs is what was checked.
  std::vector<Piece> pieces;
  std::vector<FileId> seen{FileId{st.st_dev, st.st_ino}};
  const std::string view_name = file.substr(file.rfind('/'));
  const int refused = gather_libraries(fd, file, view_name, 0, pieces, seen, reason);
  pieces.push_back(Piece{nullptr, fd, FileId{st.st_dev, st.st_ino}, view_name});
  const auto fail = [&pieces](int code) {
    release(pieces);
    return code;
  };
  if (refused) {
    if (why) *why = reason;
    return fail(refused);
  }
  if (r.checked_hook) r.checked_hook(file);
  View view;
  const bool beside = pieces.size() > 1;
  if (beside && !view.make()) return fail(kModuleNotLoaded);
  for (Piece& p : pieces)
    if (!load_piece(p, beside ? &view : nullptr)) return fail(kModuleNotLoaded);
  Module loaded{file, nullptr, {}};
  if (dlinfo(pieces.back().handle, RTLD_DI_LINKMAP, &loaded.map) != 0 || !loaded.map) return fail(kModuleNotLoaded);
  loaded.pieces = std::move(pieces);
  const int id = r.next_id++;
  r.modules[id] = std::move(loaded);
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
  void* address = dlsym(it->second.handle(), name.c_str());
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
  release(it->second.pieces);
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
