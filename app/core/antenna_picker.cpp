/*
 * Drives the GPS antenna offset picker. Pressing a class button highlights it, restores the plain
 * colour of the button chosen before, and stores its label in gps_antenna_choice. Done writes that
 * choice into the offset cell of the table named by gps_antenna_picker_table and sets the result
 * to 1; Cancel sets it to 2. The keypress handler routes Escape and Enter through the same commit
 * handler. All four globals persist between openings, so the last choice carries over to the next
 * one.
 */
#include "app/core/antenna_picker.h"

#include <string>

#include "app/core/panels.h"
#include "app/core/settings.h"
#include "platform/ui/ui.h"

namespace varnel {

char gps_antenna_choice[20] = "";
int32_t gps_antenna_selected_button = 0;
int32_t gps_antenna_picker_result = 0;
int32_t gps_antenna_picker_table = 0;

namespace {
// The cell of the antenna offset: column 2, row 3 of the physical-parameter table.
constexpr ui::Cell kOffsetCell{2, 3};
}  // namespace

void reset_gps_antenna_buttons() {
  for (int c = GPSANTLON_SEL1; c <= GPSANTLON_SEL33; ++c)
    ui::set_attribute(panels.GPSANTLON, c, ui::CtrlAttr::BackColor, kAntennaButtonColor);
}

int gps_antenna_longitudinal(int panel, int control, int event, void*, int, int) {
  if (panel != panels.GPSANTLON || event != ui::kEventCommit) return 0;
  if (control == GPSANTLON_DONE) {
    gps_antenna_picker_result = 1;
    // Any value other than PHYS_GND, including 0 when nothing was set, sends the choice to
    // PHYSICAL.
    const int table = gps_antenna_picker_table == panels.PHYS_GND ? panels.PHYS_GND : panels.PHYSICAL;
    // The cell receives gps_antenna_choice as it stands: the last choice made in any opening, or
    // an empty string if no button was ever pressed.
    ui::set_cell_value(table, kDataTableControl, kOffsetCell, gps_antenna_choice);
  } else if (control == GPSANTLON_CANCEL) {
    gps_antenna_picker_result = 2;
  } else if (control >= GPSANTLON_SEL1 && control <= GPSANTLON_SEL33) {
    // Only the button recorded last is restored, so at most one button carries the chosen colour.
    if (gps_antenna_selected_button != 0)
      ui::set_attribute(panel, gps_antenna_selected_button, ui::CtrlAttr::BackColor, kAntennaButtonColor);
    ui::set_attribute(panel, control, ui::CtrlAttr::BackColor, kAntennaChosenColor);
    std::string label;
    ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
    // "Blank" is stored as a single space, so the cell shows an empty-looking value rather than
    // the word.
    if (label == "Blank") label = " ";
    copy_text(gps_antenna_choice, label);
    gps_antenna_selected_button = control;
  }
  return 0;
}

int gpsant_keypress(int panel, int event, void*, int key, int) {
  if (panel != panels.GPSANTLON || event != ui::kEventKeyPress) return 0;
  // Escape acts as Cancel and Enter as Done through the commit path, so the result flag and the
  // cell write happen in one place; every other key returns 0.
  if (key == ui::kKeyEscape) {
    gps_antenna_longitudinal(panel, GPSANTLON_CANCEL, ui::kEventCommit, nullptr, 0, 0);
    return 1;
  }
  if (key == ui::kKeyEnter) {
    gps_antenna_longitudinal(panel, GPSANTLON_DONE, ui::kEventCommit, nullptr, 0, 0);
    return 1;
  }
  return 0;
}

void register_antenna_picker_callbacks() {
  ui::register_callback("gps_antenna_longitudinal", gps_antenna_longitudinal);
  ui::register_callback("gpsant_keypress", gpsant_keypress);
}

}  // namespace varnel
