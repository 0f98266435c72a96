// Run-time loading of a shared library and binding of its exports by name.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>

namespace varnel::sys {

// Folder of the running program, without a trailing slash ("." if unknown).
std::string program_folder();

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary() { close(); }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // A plain file name is looked for first in the program's folder, then in the system's
  // search order; a name with a slash is opened as given.
  bool open(const std::string& file_name);
  void close();
  bool is_open() const { return handle_ != nullptr; }
  // Address of an export, or nullptr.
  void* symbol(const char* name) const;
  // Why the last open failed.
  const std::string& error() const { return error_; }
  // The file actually loaded.
  const std::string& path() const { return path_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
  std::string path_;
};

// One export to bind: its name and the function-pointer variable that receives it.
struct ExportBinding {
  const char* name;
  void* slot;  // address of a function pointer
};

template <class Fn>
ExportBinding bind_to(const char* name, Fn*& fn) {
  static_assert(sizeof(Fn*) == sizeof(void*));
  return ExportBinding{name, static_cast<void*>(&fn)};
}

struct BindResult {
  bool ok = false;
  std::string message;  // names the library or the export that is missing
};

// Loads the library and binds every listed export. Nothing is bound unless all are found,
// so no caller can reach a null entry point.
BindResult bind_library(SharedLibrary& lib, const std::string& file_name,
                        std::span<const ExportBinding> exports);

}  // namespace varnel::sys
