/*
 * Callbacks of the reference position, the position format menu, auto scroll and the Brask cable
 * losses. Static edits of latitude, longitude or altitude redraw the static reference position
 * and, on the POSITION or POS_GND panels, rerun the static analysis. Dynamic edits relabel the
 * pressed button instead. brask_cable_loss opens the LOSSENTRY panel and waits in an event loop
 * until cable_loss_entry sees Done or abort_flag is set; the two share cable_loss_done.
 */
#include "app/instruments/settings/position_settings.h"

#include <cstdio>
#include <string>

#include "app/core/aircraft_summary.h"
#include "app/core/busy_lock.h"
#include "app/core/helpers.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/static_analysis/static_analysis.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// Set by cable_loss_entry on Done; reset and polled by brask_cable_loss.
int32_t cable_loss_done = 0;

// Runs the analysis by calling its callback as though the DATAPNL button had been committed.
void rerun_analysis() { run_static_analysis(panels.DATAPNL, DATAPNL_STATICANALYSIS, ui::kEventCommit, nullptr, 0, 0); }

bool on_data_panel(int panel) { return panel == panels.POSITION || panel == panels.POS_GND; }

std::string label_of(int panel, int control) {
  std::string label;
  ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
  return label;
}

// The pressed position button's entry: Done gives 1 and the value (KEYPAD_BLANK for an
// empty entry).
bool position_entry(int panel, int control, int parent, int axis, double* value) {
  // The dialog starts from the button's current label, parsed as a position; an empty label starts
  // it blank. Axis 0 is latitude.
  const std::string label = label_of(panel, control);
  *value = label.empty() ? KEYPAD_BLANK : parse_lat_lon(label);
  return position_entry_dialog(parent, axis == 0 ? "Latitude" : "Longitude", value, axis) > 0;
}

// Axis 0 gives latitude; any other value gives longitude.
double& reference_of(int axis) { return axis == 0 ? position_reference.latitude_deg : position_reference.longitude_deg; }

int static_position_entry(int panel, int control, int event, int axis) {
  if (event != ui::kEventCommit) return 0;
  double value = 0;
  if (!position_entry(panel, control, panels.ADSB, axis, &value)) return 0;
  // Done with a blank entry keeps the reference, yet on the data panels the analysis still reruns.
  if (value != KEYPAD_BLANK) {
    reference_of(axis) = value;
    show_static_reference_position();
  }
  if (on_data_panel(panel)) rerun_analysis();
  return 0;
}

int dynamic_position_entry(int panel, int control, int event, int axis) {
  if (event != ui::kEventCommit) return 0;
  double value = 0;
  // Cancel or a blank entry changes nothing on the dynamic page.
  if (!position_entry(panel, control, panels.DYNA_MAIN, axis, &value) || value == KEYPAD_BLANK) return 0;
  reference_of(axis) = value;
  // The label is redrawn in the current position format.
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, format_lat_lon(value, axis));
  return 0;
}

int static_latitude_entry(int panel, int control, int event, void*, int, int) {
  return static_position_entry(panel, control, event, 0);
}
int static_longitude_entry(int panel, int control, int event, void*, int, int) {
  return static_position_entry(panel, control, event, 1);
}
int dynamic_latitude_entry(int panel, int control, int event, void*, int, int) {
  return dynamic_position_entry(panel, control, event, 0);
}
int dynamic_longitude_entry(int panel, int control, int event, void*, int, int) {
  return dynamic_position_entry(panel, control, event, 1);
}

int altitude_reference_updated(int panel, int control, int event, void*, int, int) {
  // Returns at once while a dialog is already waiting.
  if (event != ui::kEventCommit || dialog_waits()) return 0;
  // Busy is set for the dialog's whole run and cleared on the single path out.
  set_ui_busy(1);
  const std::string label = label_of(panel, control);
  // The dialog starts from the label's number; strtod reads leading text such as "12500" and gives
  // 0 if it finds none.
  double value = label.empty() ? KEYPAD_BLANK : std::strtod(label.c_str(), nullptr);
  // Bounds are ±16777215 ft, with presets -1000, 1000, 25000 and 50175.
  if (numeric_entry_dialog(panels.ADSB, "Altitude Reference (ft)", 0, &value, 16777215, -1000, 1000, 25000, 50175,
                           -16777215, 0) > 0 &&
      value != KEYPAD_BLANK) {
    // The cast keeps only the whole part of a fractional entry.
    position_reference.altitude_ft = static_cast<int32_t>(value);
    show_static_reference_position();
    if (on_data_panel(panel)) rerun_analysis();
  }
  set_ui_busy(0);
  return 0;
}

int auto_scroll(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  // Flips the stored flag and writes it back, so the control shows the stored state.
  app_settings.auto_scroll = app_settings.auto_scroll ? 0 : 1;
  ui::set_value(panel, control, app_settings.auto_scroll);
  return 0;
}

struct LossButton {
  int control;
  const char* label;
  // Member pointer to the loss this button edits in brask_link.
  double BraskPortSettings::*field;
};
const LossButton kLossButtons[] = {
    {LOSSENTRY_DIRTOP, "Direct Cable Loss (dB)", &BraskPortSettings::cable_loss_top_direct_db},
    {LOSSENTRY_DIRBTM, "Direct Cable Loss (dB)", &BraskPortSettings::cable_loss_bottom_direct_db},
    {LOSSENTRY_ANTTOP, "Antenna Cable Loss (dB)", &BraskPortSettings::cable_loss_top_antenna_db},
    {LOSSENTRY_ANTBTM, "Antenna Cable Loss (dB)", &BraskPortSettings::cable_loss_bottom_antenna_db},
};

std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

int cable_loss_entry(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  if (control == LOSSENTRY_DONE) cable_loss_done = 1;
  // The Done control has no table row, so for Done the loop opens no dialog.
  for (const LossButton& b : kLossButtons) {
    if (b.control != control) continue;
    double value = brask_link.*b.field;
    // Entries have two decimals, bounds of -50 to 50 dB and presets from -7.5 to 0; a blank entry
    // keeps the old loss.
    if (numeric_entry_dialog(panels.INST_SETUP, b.label, 2, &value, 50.0, -7.5, -5.0, -2.5, 0.0, -50.0, 0) > 0 &&
        value != KEYPAD_BLANK) {
      brask_link.*b.field = value;
      ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, two_decimals(value));
    }
  }
  return 0;
}

}  // namespace

// The three items have consecutive ids from DD_DDDD of the current mode's menu bar; item first + 2
// selects format 2, and other items are ignored.
void set_position_format(int menu_bar, int menu_item, void*, int) {
  const bool dynamic = app_settings.app_mode == 1;
  const int first = dynamic ? +MNBARDYNA_SETTING_POSITIONFORMAT_DD_DDDD : +MENUBAR_SETTING_POSITIONFORMAT_DD_DDDD;
  const int format = menu_item - first;
  if (format < 0 || format > 2) return;
  app_settings.position_format = format;
  for (int i = 0; i < 3; ++i) ui::set_menu_attribute(menu_bar, first + i, ui::MenuAttr::Checked, i == format);
  // The dynamic mode relabels the set-up page's buttons; the static mode redraws the reference
  // position and reruns the analysis so its output uses the new format.
  if (dynamic) {
    ui::set_attribute(panels.INST_SETUP, INST_SETUP_LATITUDE, ui::CtrlAttr::LabelText,
                      format_lat_lon(position_reference.latitude_deg, 0));
    ui::set_attribute(panels.INST_SETUP, INST_SETUP_LONGITUDE, ui::CtrlAttr::LabelText,
                      format_lat_lon(position_reference.longitude_deg, 1));
  } else {
    show_static_reference_position();
    rerun_analysis();
  }
}

int brask_cable_loss(int panel, int control, int event, void*, int, int) {
  // Acts only on its own button of INST_SETUP.
  if (event != ui::kEventCommit || panel != panels.INST_SETUP || control != INST_SETUP_CABLELOSS_BRASK) return 0;
  set_dynamic_ui_busy(1);
  const int entry = ui::load_panel(panels.INST_SETUP, kDynamicInstrumentUir, LOSSENTRY);
  // If the load fails, busy is cleared before returning -1.
  if (entry <= 0) {
    set_dynamic_ui_busy(0);
    return -1;
  }
  // panels.LOSSENTRY holds the open panel only while the loop runs.
  panels.LOSSENTRY = entry;
  ui::set_panel_position(entry, 350, 200);
  // The buttons are labelled with the current losses before the panel is shown.
  for (const LossButton& b : kLossButtons)
    ui::set_attribute(entry, b.control, ui::CtrlAttr::LabelText, two_decimals(brask_link.*b.field));
  ui::display_panel(entry);
  // Cleared just before waiting, so that a Done from an earlier opening cannot end this wait at
  // once.
  cable_loss_done = 0;
  while (!cable_loss_done && !abort_flag) ui::wait_for_events();
  ui::discard_panel(entry);
  panels.LOSSENTRY = 0;
  set_dynamic_ui_busy(0);
  return 0;
}

// The names must match those the panel files give their controls and menu.
void register_position_settings_callbacks() {
  ui::register_callback("set_position_format", set_position_format);
  ui::register_callback("static_latitude_entry", static_latitude_entry);
  ui::register_callback("static_longitude_entry", static_longitude_entry);
  ui::register_callback("dynamic_latitude_entry", dynamic_latitude_entry);
  ui::register_callback("dynamic_longitude_entry", dynamic_longitude_entry);
  ui::register_callback("altitude_reference_updated", altitude_reference_updated);
  ui::register_callback("auto_scroll", auto_scroll);
  ui::register_callback("brask_cable_loss", brask_cable_loss);
  ui::register_callback("cable_loss_entry", cable_loss_entry);
}

}  // namespace varnel
