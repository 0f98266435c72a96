/*
 * Handles the operator's entries in column 2 of the data tables. A commit on a cell picks the
 * row's entry: a hex dialog for the address or Mode A code, a text dialog for the call sign, a
 * numeric keypad for the seven position rows, or the antenna picker for the physical table. The
 * entry runs under the busy lock, writes the formatted value back to the cell, and reruns the
 * static analysis when confirmed. Numeric cells are parsed by value_of_cell and written by
 * cell_of_value, so a direction word in the cell stands for the value's sign.
 */
#include "app/capture/table_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/capture/adsb_capture.h"
#include "app/capture/capture_fields.h"
#include "app/capture/capture_file.h"
#include "app/capture/uat_capture.h"
#include "app/core/antenna_picker.h"
#include "app/core/busy_lock.h"
#include "app/core/hooks.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// The cell text as the entries read it: at most 19 characters.
using CellText = char[20];

enum class Table { Address, Physical, Position, Other };

// Panel 0 is tested first and never counts as an entry table.
Table table_of(int panel) {
  if (panel == 0) return Table::Other;
  if (panel == panels.ADDRESS || panel == panels.ADDR_GND) return Table::Address;
  if (panel == panels.PHYSICAL || panel == panels.PHYS_GND) return Table::Physical;
  if (panel == panels.POSITION || panel == panels.POS_GND) return Table::Position;
  return Table::Other;
}

// How a numeric entry reads its cell and writes the confirmed value back.
enum class Unit { VerticalRate, Heading, Airspeed, VelocityEw, VelocityNs };

// One keypad entry per position row: the dialog's range (maximum, minimum), its four presets and
// sign_list, all passed unchanged to numeric_entry_dialog.
struct NumericEntry {
  int row;
  const char* label;
  Unit unit;
  double maximum, preset1, preset2, preset3, preset4, minimum;
  int sign_list;
};

constexpr NumericEntry kNumericEntries[] = {
    {4, "Vertical Rate (ft/min)", Unit::VerticalRate, 16777215, 0, 64, 16320, 32576, -16777215, 1},
    {5, "True Heading (Degree)", Unit::Heading, 180, 45, 90, 135, 180, -180, 0},
    {6, "Magnetic Heading (Degree)", Unit::Heading, 180, 45, 90, 135, 180, -180, 0},
    {9, "True Airspeed (kts)", Unit::Airspeed, 16777215, 0, 1, 2040, 4084, 0, 0},
    {10, "Indicated Airspeed (kts)", Unit::Airspeed, 16777215, 0, 1, 2040, 4084, 0, 0},
    {11, "Velocity E/W (kts)", Unit::VelocityEw, 16777215, 0, 1, 2040, 4084, -16777215, 1},
    {12, "Velocity N/S (kts)", Unit::VelocityNs, 16777215, 0, 1, 2040, 4084, -16777215, 1},
};

// An empty cell gives the keypad's blank marker, and "No Info" gives its no-info marker except for
// headings. Otherwise the cell's leading integer is negated by its direction: "500ft/min Down"
// gives -500 and "25kts W" gives -25.
double value_of_cell(const char* text, Unit unit) {
  const std::string_view t(text);
  if (t.empty()) return KEYPAD_BLANK;
  if (unit != Unit::Heading && t == "No Info") return KEYPAD_NO_INFO;
  const double v = leading_int(t);
  switch (unit) {
    case Unit::VerticalRate: return t.find("Down") != std::string_view::npos ? -v : v;
    case Unit::VelocityEw: return t.back() == 'W' ? -v : v;
    case Unit::VelocityNs: return t.back() == 'S' ? -v : v;
    default: return v;
  }
}

// Reverses value_of_cell: -25 for VelocityEw writes "25kts W" and 500 for VerticalRate writes
// "500ft/min Up". Headings and airspeeds print their own sign.
void cell_of_value(double value, Unit unit, char* out, std::size_t size) {
  if (value == KEYPAD_BLANK) {
    out[0] = '\0';
    return;
  }
  // For a heading the no-info value falls through and is printed as a number.
  if (value == KEYPAD_NO_INFO && unit != Unit::Heading) {
    std::snprintf(out, size, "No Info");
    return;
  }
  const long long v = static_cast<long long>(value);
  const long long magnitude = std::llabs(v);
  switch (unit) {
    case Unit::VerticalRate: std::snprintf(out, size, "%lldft/min %s", magnitude, v < 0 ? "Down" : "Up"); break;
    case Unit::Heading: std::snprintf(out, size, "%lld\xB0", v); break;
    case Unit::Airspeed: std::snprintf(out, size, "%lldkts", v); break;
    case Unit::VelocityEw: std::snprintf(out, size, "%lldkts %s", magnitude, v < 0 ? "W" : "E"); break;
    case Unit::VelocityNs: std::snprintf(out, size, "%lldkts %s", magnitude, v < 0 ? "S" : "N"); break;
  }
}

void set_cell(int panel, int row, const char* text) { ui::set_cell_value(panel, kDataTableControl, {2, row}, text); }

// Each returns true when the entry was confirmed (the analysis is then due).
bool enter_mode_s_address(int panel, CellText& text) {
  // Any dialog result other than 1 leaves the cell untouched and returns false.
  if (hex_octal_entry_dialog(panels.ADSB, "Mode S Address", text) != 1) return false;
  // An emptied address clears both row 1 and row 2 of column 2.
  if (text[0] == '\0') {
    set_cell(panel, 1, "");
    set_cell(panel, 2, "");
    return true;
  }
  // The entered text is read as hex; the cell shows at most its first six characters and the octal
  // form, so "ABC" becomes "ABC (00005274)".
  const unsigned long n = std::strtoul(text, nullptr, 16);
  char cell[40];
  std::snprintf(cell, sizeof cell, "%.6s (%08lo)", text, n);
  set_cell(panel, 1, cell);
  return true;
}

bool enter_call_sign(int panel, CellText& text) {
  if (text_entry_dialog(panels.ADSB, text, 8, "Call Sign / Flight ID") != 1) return false;
  set_cell(panel, 3, text);
  return true;
}

bool enter_mode_a(int panel, CellText& text) {
  if (hex_octal_entry_dialog(panels.ADSB, "Mode 3/A Code", text) != 1) return false;
  char cell[24] = "";
  // The hex text is shown as at least four octal digits, so "FFF" writes "7777".
  if (text[0] != '\0') std::snprintf(cell, sizeof cell, "%04lo", std::strtoul(text, nullptr, 16));
  set_cell(panel, 4, cell);
  return true;
}

// Shows the GPS antenna picker and processes events until the picker sets a result or abort_flag
// is raised. Only result 1 counts as confirmed.
bool pick_antenna_offset(int panel) {
  // Reset first so that a result left by an earlier pick does not end the wait at once.
  gps_antenna_picker_result = 0;
  gps_antenna_picker_table = panel;
  reset_gps_antenna_buttons();
  set_ui_busy(1);
  {
    // Scoped to the wait: it ends once the panel is hidden, before the lock is released.
    const DialogWait waiting(panels.GPSANTLON);
    ui::display_panel(panels.GPSANTLON);
    while (gps_antenna_picker_result == 0 && abort_flag == 0) ui::wait_for_events();
    ui::hide_panel(panels.GPSANTLON);
  }
  // The release of the lock processes events, and the next entry may open in them.
  const bool done = gps_antenna_picker_result == 1;
  set_ui_busy(0);
  return done;
}

bool enter_number(int panel, const NumericEntry& e, const CellText& text) {
  // The keypad opens on the cell's current value, parsed back to a signed number.
  double value = value_of_cell(text, e.unit);
  if (numeric_entry_dialog(panels.ADSB, e.label, 0, &value, e.maximum, e.preset1, e.preset2, e.preset3, e.preset4,
                           e.minimum, e.sign_list) != 1)
    return false;
  char cell[40];
  cell_of_value(value, e.unit, cell, sizeof cell);
  set_cell(panel, e.row, cell);
  return true;
}

// The entry of a column-2 cell; false when the cell has none or it was not confirmed.
bool run_entry(int panel, int row) {
  const Table table = table_of(panel);
  const NumericEntry* numeric = nullptr;
  if (table == Table::Position) {
    for (const NumericEntry& e : kNumericEntries)
      if (e.row == row) numeric = &e;
  }
  // Entry cells are address rows 1, 3 and 4, physical row 3, and the seven numeric position rows.
  // Any other cell opens nothing and returns false.
  const bool has_entry = (table == Table::Address && (row == 1 || row == 3 || row == 4)) ||
                         (table == Table::Physical && row == 3) || numeric != nullptr;
  if (!has_entry) return false;
  // A cell clicked while an entry waits (a second click on the same cell) opens nothing and
  // leaves the lock to the entry that took it.
  if (dialog_waits()) return false;
  // The picker takes and releases the busy lock itself, so it runs before this function's own
  // lock.
  if (table == Table::Physical) return pick_antenna_offset(panel);

  set_ui_busy(1);
  CellText text = "";
  // Read into 20 bytes, so cell text past 19 characters is cut before the dialog sees it.
  ui::get_cell_value(panel, kDataTableControl, {2, row}, text, sizeof text);
  bool confirmed = false;
  if (numeric != nullptr) {
    confirmed = enter_number(panel, *numeric, text);
  } else if (row == 1) {
    confirmed = enter_mode_s_address(panel, text);
  } else if (row == 3) {
    confirmed = enter_call_sign(panel, text);
  } else {
    // Row 4 of the address table is the only entry left here.
    confirmed = enter_mode_a(panel, text);
  }
  // Released on every path after a dialog, whether it was confirmed or not.
  set_ui_busy(0);
  return confirmed;
}

}  // namespace

int update_table(int panel, int control, int event, void*, int, int) {
  if (control != kDataTableControl) return 0;
  // A value change reruns the analysis without opening any entry.
  if (event == ui::kEventValueChanged) {
    rerun_static_analysis();
    return 0;
  }
  if (event != ui::kEventCommit) return 0;
  ui::Cell cell{};
  // A failed active-cell lookup or a commit outside column 2 ends here without an entry.
  if (ui::get_active_cell(panel, control, cell) < 0 || cell.column != 2) return 0;
  if (run_entry(panel, cell.row)) rerun_static_analysis();
  return 0;
}

void register_capture_callbacks() {
  ui::register_callback("open_adsb_file", open_adsb_file);
  ui::register_callback("open_uat_file", open_uat_file);
  ui::register_callback("update_table", update_table);
}

}  // namespace varnel
