// The helpers that touch the user interface or wait on it.
#include "app/core/helpers.h"
#include "app/core/varnel.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

void set_cell_status(int panel, int control, int column, int row, int kind) {
  const char* text;
  int color;
  switch (kind) {
    case kCellFail:
      text = "X";
      color = 0xFF0000;
      break;
    case kCellPass:
      text = "OK";
      color = 0x00FF00;
      break;
    case kCellReset:
      text = "- - - -";
      color = 0x000000;
      break;
    default:
      return;
  }
  const ui::Cell cell{column, row};
  ui::set_cell_attribute(panel, control, cell, ui::CellAttr::TextColor, color);
  ui::set_cell_value(panel, control, cell, text);
}

// Events are processed at least once; each pass without input pauses briefly (the
// toolkit's sleep policy), which also moves a virtual clock on.
void wait_seconds(double seconds) {
  const double start = sys::timer_seconds();
  for (;;) {
    ui::wait_for_events();
    if (abort_flag) return;
    if (sys::timer_seconds() - start > seconds) return;
  }
}

}  // namespace varnel
