#include "app/static_analysis/static_report.h"

#include <initializer_list>

#include "app/capture/data_tables.h"
#include "app/shell/helpers.h"
#include "app/shell/panels.h"
#include "platform/ui/ui.h"

namespace varnel {

char static_report_text[kStaticReportSize];

namespace {
void reset_columns(std::initializer_list<int> columns) {
  for (int i = 0; i < kDataTablePanelCount; ++i) {
    const int p = data_table_panel(i);
    int rows = 0;
    ui::get_num_table_rows(p, kDataTableControl, rows);
    for (int row = 1; row <= rows; ++row)
      for (int column : columns) set_cell_status(p, kDataTableControl, column, row, kCellReset);
  }
}
}  // namespace

void reset_ac_alert_cells() { reset_columns({6, 7}); }
void reset_compare_alert_cells() { reset_columns({5}); }

}  // namespace varnel
