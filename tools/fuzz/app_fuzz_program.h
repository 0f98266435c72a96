// What the program's fuzz harnesses share: once per process a private program folder
// (removed at exit; the working folder while an input runs), the panel files, a virtual clock, no serial ports but
// a missing map file, and the codec bound as the driver library's decoders, as the
// program has them after start-up.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/driver_binding.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/shell/mode_loop.h"
#include "app/ui/panel_files.h"
#include "driver/codec/codec_exports.h"
#include "platform/io/port_map.h"
#include "platform/sys/clock.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

namespace app_fuzz {

// Answers every popup with its first button, as a technician clicking through would.
class Technician : public varnel::ui::Driver {
 public:
  void changed(varnel::ui::Change what, int handle, int control, int extra) override {
    if (what == varnel::ui::Change::PanelCreated && varnel::ui::is_popup(handle)) popups_.push_back(handle);
    Driver::changed(what, handle, control, extra);
  }
  void pump() override {
    while (!popups_.empty()) {
      const int handle = popups_.back();
      popups_.pop_back();
      if (varnel::ui::is_popup(handle)) varnel::ui::input::press(handle, varnel::ui::kPopupButton1);
    }
  }

 private:
  std::vector<int> popups_;
};

class ProgramFolder {
 public:
  ProgramFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    if (varnel::register_panel_files() != 0) std::abort();
    varnel::ui::reset();
    varnel::ui::set_driver(&technician_);
    varnel::ui::set_screen_size(1366, 768);
    varnel::sys::set_clock(&clock_);
    varnel::io::set_machine_ports_enabled(false);
    varnel::io::set_port_map_file(folder_ + "/no_such_map.cfg");
    varnel::single_instance_name = "varnel-fuzz-" + std::to_string(::getpid());
    varnel::driver = {};
    varnel::driver.Quorvin2_Parse_MS_MB_Field_GICB = &::Quorvin2_Parse_MS_MB_Field_GICB;
    varnel::driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
  }
  ~ProgramFolder() {
    varnel::ui::set_driver(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  varnel::sys::VirtualClock clock_;
  Technician technician_;
};

inline ProgramFolder& program() {
  static ProgramFolder p;
  return p;
}

// The program works in its folder while one input runs; the fuzzer's own relative paths
// (corpus, artifacts) hold again between inputs.
class InProgramFolder {
 public:
  InProgramFolder() : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (back_ < 0 || ::chdir(program().folder().c_str()) != 0) std::abort();
  }
  ~InProgramFolder() {
    if (::fchdir(back_) != 0) std::abort();
    ::close(back_);
  }
  InProgramFolder(const InProgramFolder&) = delete;
  InProgramFolder& operator=(const InProgramFolder&) = delete;

 private:
  int back_;
};

// The window of a mode (0 static, 1 dynamic), built when another or none is up.
inline void enter_mode(int mode) {
  static int current = -1;
  program();
  if (current == mode) return;
  if (current >= 0) {
    varnel::ui::reset();
    varnel::panels = {};
    varnel::tabs = {};
  }
  varnel::app_settings.app_mode = mode;
  const int built = mode == 0 ? varnel::build_static_window() : varnel::build_dynamic_window(1, nullptr);
  if (built != 1) std::abort();
  current = mode;
}

// Writes bytes to name in the working folder; the path.
inline std::string write_input(const char* name, std::string_view bytes) {
  const std::string path = program().folder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
  return path;
}

// Two files in one input: the bytes before the first NUL and those after it.
inline std::pair<std::string_view, std::string_view> split_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = all.find('\0');
  if (cut == std::string_view::npos) return {all, {}};
  return {all.substr(0, cut), all.substr(cut + 1)};
}

}  // namespace app_fuzz
