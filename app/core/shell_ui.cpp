/*
 * Forwards the shell's event servicing and two-line file-error popups to the platform
 * user-interface layer.
 */
#include "app/core/shell_ui.h"

#include <string>

#include "platform/ui/ui.h"

namespace varnel {

void process_pending_events() { ui::process_system_events(); }

void show_file_error_popup(const char* title, const char* line1, const char* line2) {
  ui::message_popup(title, std::string(line1) + "\n" + line2, "CONTINUE");
}

}  // namespace varnel
