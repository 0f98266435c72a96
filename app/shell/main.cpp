#include <cstdio>
#include <string>

#include "app/capture/table_entry.h"
#include "app/core/config_file.h"
#include "app/core/driver_binding.h"
#include "app/core/folders.h"
#include "app/dynamic_analysis/latency_page.h"
#include "app/dynamic_analysis/print_handler.h"
#include "app/dynamic_analysis/report_export.h"
#include "app/instruments/generator/pellam_driver.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/shell/mode_loop.h"
#include "app/shell/shell_callbacks.h"
#include "app/static_analysis/report_output.h"
#include "app/ui/panel_files.h"
#include "platform/sys/own_home.h"
#include "platform/sys/shared_library.h"
#include "platform/ui/ui.h"

#ifdef VARNEL_WITH_QT_VIEW
#include "platform/ui/qt/view.h"
#endif

namespace {

constexpr char kStartUpTitle[] = "Varnel";

// Started from a desktop there is no terminal: a failure before the windows also gets one.
void show_failure_window([[maybe_unused]] int& argc, [[maybe_unused]] char** argv,
                         [[maybe_unused]] const std::string& message) {
#ifdef VARNEL_WITH_QT_VIEW
  if (!varnel::ui::qt::install_view(argc, argv)) return;
  varnel::ui::message_popup(kStartUpTitle, message);
  varnel::ui::qt::uninstall_view();
#endif
}

// The folder's problem for the operator, or empty when the settings can be saved there.
std::string check_program_folder(bool entered) {
  const std::string folder = varnel::sys::program_folder();
  if (!entered || !varnel::folder_writable(folder)) {
    std::string text = "The program folder " + folder +
                       " cannot be written.\n\nThe settings are used as read from varnel.cfg and are not saved;\n"
                       "logs and setup files cannot be saved in this folder.";
    // The generator's transcript goes beside the settings' copy, in a folder of the user's own.
    if (varnel::keep_config_read_only())
      text += "\nThe diagnostics' generator transcript goes to " +
              std::string(varnel::folder_part(varnel::config_file_path())) + varnel::kPellamTranscriptName + ".";
    return text;
  }
  std::string blocked;
  if (!varnel::ensure_program_folders(&blocked)) return blocked;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything makes a file or reads the environment (Qt keeps its dialogs' settings
  // under $XDG_CONFIG_HOME): what the process makes stays usable by its owner whatever the
  // umask, and it writes only in its own home, also when started with another user's (su
  // without -, sudo -E).
  varnel::sys::keep_owner_rights();
  varnel::sys::own_home_environment();
  varnel::store_route_defaults();
  const bool entered = varnel::enter_program_folder();
  static varnel::sys::SharedLibrary library;
  const auto bound = varnel::bind_driver_library(library);
  if (!bound.ok) {
    std::fprintf(stderr, "varnel: %s\n", bound.message.c_str());
    show_failure_window(argc, argv, bound.message);
    return 1;
  }
  if (varnel::register_panel_files() < 0) {
    std::fprintf(stderr, "varnel: the panel files are not valid\n");
    return -1;
  }
  const std::string folder_problem = check_program_folder(entered);
  if (!folder_problem.empty()) std::fprintf(stderr, "varnel: %s\n", folder_problem.c_str());
  varnel::register_shell_callbacks();
  varnel::register_capture_callbacks();
  varnel::register_instrument_callbacks();
  varnel::register_static_report_callbacks();
  varnel::register_dynamic_analysis_callbacks();
  varnel::register_latency_callbacks();
  varnel::register_report_export_callbacks();
#ifdef VARNEL_WITH_QT_VIEW
  if (!varnel::ui::qt::install_view(argc, argv)) {
    std::fprintf(stderr, "varnel: cannot open the user interface (is a display available?)\n");
    return -1;
  }
#endif
  if (!folder_problem.empty()) varnel::ui::message_popup(kStartUpTitle, folder_problem);
  const int result = varnel::run_mode_loop(argc, argv);
#ifdef VARNEL_WITH_QT_VIEW
  varnel::ui::qt::uninstall_view();
#endif
  library.close();
  return result;
}
