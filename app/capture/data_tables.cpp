#include "app/capture/data_tables.h"

#include "app/shell/helpers.h"
#include "app/shell/panels.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr int kAdsbColumn = 3;
constexpr int kUatColumn = 4;
constexpr int kAdsbAlertColumn = 6;
constexpr int kUatAlertColumn = 7;

void reset_alert_column(int column) {
  for (int i = 0; i < kDataTablePanelCount; ++i) {
    const int p = data_table_panel(i);
    int rows = 0;
    ui::get_num_table_rows(p, kDataTableControl, rows);
    for (int row = 1; row <= rows; ++row) set_cell_status(p, kDataTableControl, column, row, kCellReset);
  }
}

void no_data_in_verdict_row(int row) {
  for (int column : {1, 2}) {
    ui::set_cell_attribute(panels.ADSB, ADSB_AC20165TABLE, {column, row}, ui::CellAttr::TextColor, ui::kBlack);
    ui::set_cell_value(panels.ADSB, ADSB_AC20165TABLE, {column, row}, "No Data");
  }
}

// With empty stores every parameter row shows "No Data".
void show_column(int column) {
  for (int i = 0; i < kDataTablePanelCount; ++i) {
    const int p = data_table_panel(i);
    int rows = 0;
    ui::get_num_table_rows(p, kDataTableControl, rows);
    for (int row = 1; row <= rows; ++row) ui::set_cell_value(p, kDataTableControl, {column, row}, "No Data");
  }
}

}  // namespace

int data_table_panel(int index) {
  const int handles[kDataTablePanelCount] = {panels.ADDRESS,  panels.PHYSICAL, panels.POSITION, panels.QUALITY,
                                             panels.ADDR_GND, panels.PHYS_GND, panels.POS_GND,  panels.QUAL_GND};
  return index >= 0 && index < kDataTablePanelCount ? handles[index] : 0;
}

void clear_adsb_data() {
  no_data_in_verdict_row(1);
  reset_alert_column(kAdsbAlertColumn);
}

void clear_uat_data() {
  no_data_in_verdict_row(2);
  reset_alert_column(kUatAlertColumn);
}

void show_adsb_data() { show_column(kAdsbColumn); }
void show_uat_data() { show_column(kUatColumn); }

}  // namespace varnel
