/*
 * Shows a status message on ERRORMSG and hides it again once it has been up more than five
 * seconds. show_error records when the panel was shown, and error_panel_rule compares that time
 * with the program clock.
 */
#include <cstring>

#include "app/core/error_panel.h"
#include "app/core/panels.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

ErrorPanelState error_panel_shown;

namespace {
constexpr double kErrorPanelSeconds = 5.0;
}

void show_error(int32_t code) {
  char text[256];
  // The local copy keeps the shown text even when the shared lookup buffer is reused.
  std::memcpy(text, error_message_for_code(code), sizeof text);
  text[sizeof text - 1] = '\0';
  if (text[0] == '\0') std::strcpy(text, "Communication Error");
  ui::set_value(panels.ERRORMSG, ERRORMSG_DESC, text);
  error_panel_shown.shown = 1;
  error_panel_shown.time_shown = sys::timer_seconds();
  ui::display_panel(panels.ERRORMSG);
}

void error_panel_rule() {
  if (error_panel_shown.shown && sys::timer_seconds() - error_panel_shown.time_shown > kErrorPanelSeconds)
    hide_error_panel();
}

void hide_error_panel() {
  ui::hide_panel(panels.ERRORMSG);
  error_panel_shown.shown = 0;
}

}  // namespace varnel
