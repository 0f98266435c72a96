/*
 * Handles commit events of the print dialog's controls: OK and Cancel end the dialog through the
 * shared popup_done_flag, while All, Range, First and Last keep the page choice consistent.
 */
#include "app/dynamic_analysis/print_handler.h"

#include "app/core/keypads.h"
#include "app/dynamic_analysis/compliance_run.h"
#include "app/ui/dynamic_main_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

int print_handler(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  int on = 0;
  switch (control) {
    case DYNA_PRINT_OK_PRINT:
      popup_done_flag = 2;
      break;
    case DYNA_PRINT_CANCEL_PRINT:
      popup_done_flag = 1;
      break;
    case DYNA_PRINT_RANGE:
      ui::get_value(panel, DYNA_PRINT_RANGE, on);
      // Only switching one on clears the other; switching it off leaves both off.
      if (on != 0) ui::set_value(panel, DYNA_PRINT_ALL, 0);
      break;
    case DYNA_PRINT_ALL:
      ui::get_value(panel, DYNA_PRINT_ALL, on);
      if (on != 0) ui::set_value(panel, DYNA_PRINT_RANGE, 0);
      break;
    case DYNA_PRINT_FIRST:
    case DYNA_PRINT_LAST:
      ui::set_value(panel, DYNA_PRINT_RANGE, 1);
      ui::set_value(panel, DYNA_PRINT_ALL, 0);
      break;
    default:
      break;
  }
  return 0;
}

void register_dynamic_analysis_callbacks() {
  // The names must match those the panel files give these callbacks.
  ui::register_callback("print_handler", print_handler);
  ui::register_callback("start_compliance_test", start_compliance_test);
}

}  // namespace varnel
