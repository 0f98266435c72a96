#include <cstdio>

#include "app/capture/table_entry.h"
#include "app/instruments/position_settings.h"
#include "app/shell/driver_binding.h"
#include "app/shell/folders.h"
#include "app/shell/mode_loop.h"
#include "app/shell/shell_callbacks.h"
#include "app/ui/panel_files.h"
#include "platform/ui/ui.h"

#ifdef VARNEL_WITH_QT_VIEW
#include "platform/ui/qt/view.h"
#endif

int main(int argc, char** argv) {
  varnel::store_route_defaults();
  static varnel::sys::SharedLibrary library;
  const auto bound = varnel::bind_driver_library(library);
  if (!bound.ok) {
    std::fprintf(stderr, "varnel: %s\n", bound.message.c_str());
    return 1;
  }
  if (varnel::register_panel_files() < 0) {
    std::fprintf(stderr, "varnel: the panel files are not valid\n");
    return -1;
  }
  if (!varnel::ensure_program_folders())
    std::fprintf(stderr, "varnel: cannot create the log folders in %s\n", varnel::app_folder().c_str());
  varnel::register_shell_callbacks();
  varnel::register_capture_callbacks();
  varnel::register_instrument_callbacks();
#ifdef VARNEL_WITH_QT_VIEW
  if (!varnel::ui::qt::install_view(argc, argv)) {
    std::fprintf(stderr, "varnel: cannot open the user interface (is a display available?)\n");
    return -1;
  }
#endif
  const int result = varnel::run_mode_loop(argc, argv);
#ifdef VARNEL_WITH_QT_VIEW
  varnel::ui::qt::uninstall_view();
#endif
  library.close();
  return result;
}
