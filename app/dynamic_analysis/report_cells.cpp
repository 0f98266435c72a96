/*
 * Marks a table cell, addressed column then row; "Yes" on red means an exception, as the summary
 * pass's exceptions table writes it.
 */
#include "app/dynamic_analysis/report_cells.h"

#include "platform/ui/ui.h"

namespace varnel {

void set_pass_fail_cell(int panel, int control, int column, int row, int write_text, int result) {
  const ui::Cell cell{column, row};
  const bool passed = result == 1;
  ui::set_cell_attribute(panel, control, cell, ui::CellAttr::BackColor, passed ? 0xFFFFFF : 0xFF0000);
  if (write_text) ui::set_cell_value(panel, control, cell, passed ? "No" : "Yes");
}

}  // namespace varnel
