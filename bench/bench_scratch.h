// A scratch folder under /tmp that a benchmark works in (it becomes the working folder). It
// goes with everything in it when the object ends: held in a static, when the process ends,
// also after a benchmark gave up with an error.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    std::error_code ec;
    previous_ = std::filesystem::current_path(ec);
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / (name + "_XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) return;
    dir_ = tmpl;
    std::filesystem::current_path(dir_, ec);
    ok_ = !ec;
  }
  ~ScratchFolder() {
    if (dir_.empty()) return;
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
  bool ok_ = false;
};
