#include "app/static_analysis/static_analysis.h"

#include <cstring>
#include <string>

#include "app/capture/adsb_capture.h"
#include "app/capture/capture_fields.h"
#include "app/capture/data_tables.h"
#include "app/capture/icao_address.h"
#include "app/capture/uat_capture.h"
#include "app/shell/error_log.h"
#include "app/shell/panels.h"
#include "app/shell/settings.h"
#include "app/shell/varnel.h"
#include "app/static_analysis/row_checks.h"
#include "app/static_analysis/static_report.h"
#include "app/static_analysis/verdicts.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// Column 2, row 2 of an address table: the registration of the expected address in row 1.
void show_expected_registration(int panel) {
  char expected[64] = "";
  ui::get_cell_value(panel, kDataTableControl, {2, 1}, expected, sizeof expected);
  if (expected[0] == '\0') return;
  uint32_t address = 0;
  for (int i = 0; i < 6 && expected[i] != '\0'; ++i) {
    const char c = expected[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) break;
    address = address * 16 + static_cast<uint32_t>(d);
  }
  char text[52];
  registration_text(static_cast<int32_t>(address), text, sizeof text);
  ui::set_cell_value(panel, kDataTableControl, {2, 2}, text);
}

bool loaded(const char* path) { return std::strcmp(path, kNoFile) != 0; }

// The leading integer of a reference button's label, 0 when it does not begin with one.
int32_t label_altitude(int panel, int control) {
  std::string label;
  ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
  return leading_int(label);
}

}  // namespace

void analyze_static_compliance() {
  position_reference.altitude_ft = label_altitude(panels.POSITION, POSITION_ALTREF);
  check_static_rows(kAirborne);
  position_reference.altitude_ft = label_altitude(panels.POS_GND, POS_GND_ALTREF);
  check_static_rows(kSurface);
  judge_adsb_ac20165();
  judge_uat_ac20165();
  write_error_log();
}

int run_static_analysis(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit || panel == 0 || panel != panels.DATAPNL || control != DATAPNL_STATICANALYSIS) return 0;
  show_expected_registration(panels.ADDRESS);
  show_expected_registration(panels.ADDR_GND);
  if (!loaded(adsb_file_path) && !loaded(uat_file_path)) {
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "Diagnostic Message:  No files loaded!!!");
    int lines = 0;
    ui::get_num_text_box_lines(panels.REPORT, REPORT_TEXTBOX, lines);
    if (lines > 0) ui::delete_text_box_lines(panels.REPORT, REPORT_TEXTBOX, 0, -1);
    // Print and Save must not give the report of a capture that is no longer loaded.
    std::memset(static_report_text, 0, sizeof static_report_text);
    return 0;
  }
  clear_error_log_text();
  // A static error log never carries the cause blocks of an earlier dynamic test.
  std::memset(failed_test_flags, 0, sizeof failed_test_flags);
  clear_adsb_data();
  clear_uat_data();
  if (loaded(adsb_file_path)) load_adsb_data();
  if (loaded(uat_file_path)) load_uat_data();
  analyze_static_compliance();
  return 0;
}

}  // namespace varnel
