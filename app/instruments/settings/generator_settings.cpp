/*
 * Edits the generator's scenario settings from page callbacks, each acting only on commit events.
 * Keypad buttons are rows of one table, each with a label, decimals, bounds, presets and a getter
 * and setter; the RF level keypad picks its bounds by the current RF port. The start date and time
 * fields are clamped to the simulation's allowed window as they change. The RF port and SBAS
 * buttons are toggles, and the popup answer lands in generator_popup_result.
 * register_generator_settings_callbacks binds every callback to the name the panel files use.
 */
#include "app/instruments/settings/generator_settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/page_helpers.h"
#include "platform/ui/ui.h"

namespace varnel {

// Only Pellam_Popup writes it in this file.
int32_t generator_popup_result = 0;

namespace {

// One keypad button: the dialog's text, decimals, bounds and presets, and the field.
struct KeypadRow {
  // The name register_keypads binds the row's button callback to.
  const char* callback;
  const char* label;
  // Used both by the dialog and for the button label written after Done.
  int decimals;
  double minimum, maximum;
  double presets[4];
  // Plain function pointers, so the captureless lambdas in the table convert to them and reach the
  // fields through g.
  double (*get)();
  void (*set)(double);
};

// Short alias so the table's lambdas can name the settings without captures.
GeneratorSettings& g = generator_settings;

// Bounds for the direct port, -155 to -93 dBm. The cast keeps only the whole part, since rf_level
// is int16_t and the dialog uses no decimals.
const KeypadRow kRfLevelDirect{"pellam_rf_level", "RF Level (dBm)", 0, -155, -93, {-155, -125, -115, -93},
                               [] { return double(g.rf_level); },
                               [](double v) { g.rf_level = static_cast<int16_t>(v); }};
// Same field as the direct row, with bounds shifted to -130 to -68 dBm for the antenna coupler.
const KeypadRow kRfLevelCoupler{"pellam_rf_level", "RF Level (dBm)", 0, -130, -68, {-130, -108, -88, -68},
                                kRfLevelDirect.get, kRfLevelDirect.set};

// Row order fixes each row's template index in keypad_button, and adding a row registers it
// automatically. The altitude row writes position_reference rather than the generator settings.
const KeypadRow kKeypads[] = {
    {"pellam_bearing", "Bearing (deg)", 1, -360.0, 360.0, {0, 30, 60, 120},
     [] { return g.bearing_deg; }, [](double v) { g.bearing_deg = v; }},
    {"pellam_altitude", "Altitude (ft)", 0, -1000, 126750, {-1000, 0, 5000, 126750},
     [] { return double(position_reference.altitude_ft); },
     [](double v) { position_reference.altitude_ft = static_cast<int32_t>(v); }},
    {"pellam_delay_time", "Time Delay (min)", 0, 1, 60, {5, 15, 30, 60}, [] { return g.delay_time_min; },
     [](double v) {
       g.delay_time_min = v;
       // Example: 30 minutes at 300 kts gives 30 / 60 × 300 = 150 nmi.
       g.delay_distance_nmi = g.delay_time_min / 60.0 * g.delay_speed_kts;  // its label is not refreshed
     }},
    {"pellam_delay_distance", "Distance Delay (nmi)", 0, 5, 500, {5, 200, 350, 500},
     [] { return g.delay_distance_nmi; }, [](double v) { g.delay_distance_nmi = v; }},
    {"pellam_delay_speed", "Speed Delay (kts)", 1, 0.1, 500.0, {0.1, 150, 350, 500}, [] { return g.delay_speed_kts; },
     [](double v) { g.delay_speed_kts = v; }},
    {"pellam_delay_acceleration", "Delay Acceleration (ft/s^2)", 1, 0.1, 50.0, {0.1, 16, 32, 50},
     [] { return g.delay_accel_ftps2; }, [](double v) { g.delay_accel_ftps2 = v; }},
    {"pellam_test_distance", "Test Distance (nmi)", 0, 10, 10000, {10, 3000, 6000, 10000},
     [] { return g.test_distance_nmi; }, [](double v) { g.test_distance_nmi = v; }},
    {"pellam_test_speed", "Test Speed (kts)", 1, 50.0, 600.0, {50, 100, 300, 600}, [] { return g.test_speed_kts; },
     [](double v) { g.test_speed_kts = v; }},
    {"pellam_test_acceleration", "Test Acceleration (ft/s^2)", 1, 0.1, 50.0, {0.1, 16, 32, 50},
     [] { return g.test_accel_ftps2; }, [](double v) { g.test_accel_ftps2 = v; }},
};

std::string fixed(double value, int decimals) {
  char text[64];
  // Example: fixed(12.345, 1) gives "12.3".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The dynamic pages open their keypads over the dynamic window, the static page over ADSB.
int keypad_parent(int panel) { return panel == panels.PELLAM ? panels.ADSB : panels.DYNA_MAIN; }

void run_keypad(const KeypadRow& row, int panel, int control) {
  // The dialog starts from the field's current value; its arguments are the maximum, the four
  // presets and then the minimum.
  double value = row.get();
  const double* p = row.presets;
  // A result of zero or less leaves the field and the label untouched.
  if (numeric_entry_dialog(keypad_parent(panel), row.label, row.decimals, &value, row.maximum, p[0], p[1], p[2], p[3],
                           row.minimum, 0) <= 0)
    return;
  // Done with an empty entry also keeps the old value.
  if (value == KEYPAD_BLANK) return;
  row.set(value);
  // The label is written from the accepted value with the row's own decimals.
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, fixed(value, row.decimals));
}

// Each instantiation is a separate plain function the registry can take; Row selects the table row
// it edits.
template <int Row>
int keypad_button(int panel, int control, int event, void*, int, int) {
  if (event == ui::kEventCommit) run_keypad(kKeypads[Row], panel, control);
  return 0;
}

template <std::size_t... I>
void register_keypads(std::index_sequence<I...>) {
  (ui::register_callback(kKeypads[I].callback, keypad_button<static_cast<int>(I)>), ...);
}

// Picks the row at press time, so the bounds always follow the RF port currently set.
int pellam_rf_level(int panel, int control, int event, void*, int, int) {
  if (event == ui::kEventCommit) run_keypad(g.rf_port == 0 ? kRfLevelDirect : kRfLevelCoupler, panel, control);
  return 0;
}

// The six date and time fields and the clock ring of one page.
struct StartTimeControls {
  int month, day, year, hour, minute, second, clock;
};

// Any panel other than PELLAM gets the STARTTIME page's controls.
StartTimeControls start_time_controls(int panel) {
  if (panel == panels.PELLAM)
    return {PELLAM_MO, PELLAM_DD, PELLAM_YY, PELLAM_HH, PELLAM_MM, PELLAM_SS, PELLAM_CLOCK};
  return {STARTTIME_MO, STARTTIME_DD, STARTTIME_YY, STARTTIME_HH, STARTTIME_MM, STARTTIME_SS, STARTTIME_CLOCK};
}

void set_range(int panel, int control, int minimum, int maximum) {
  ui::set_attribute(panel, control, ui::CtrlAttr::MinValue, double(minimum));
  ui::set_attribute(panel, control, ui::CtrlAttr::MaxValue, double(maximum));
}

// A simulation can start between 22 August 1999 and 20 February 2078, 00:00:00.
void commit_date(int panel, const StartTimeControls& c) {
  // Every range is reset first, so limits narrowed by an earlier date, such as months 8 to 12 or a
  // zero-only hour, are lifted when the date moves away from the edge.
  set_range(panel, c.month, 1, 12);
  set_range(panel, c.day, 1, 31);
  set_range(panel, c.hour, 0, 23);
  set_range(panel, c.minute, 0, 59);
  set_range(panel, c.second, 0, 59);
  int month = int_value_of(panel, c.month), day = int_value_of(panel, c.day);
  const int year = int_value_of(panel, c.year);
  int day_min = 1, day_limit = 31;
  // Lower edge. In 1999, any month up to August becomes August with day at least 22; for example,
  // 1999-05-10 becomes 1999-08-22.
  if (year == 1999 && month <= 8) {
    month = 8;
    set_range(panel, c.month, 8, 12);
    day_min = 22;
    day = std::max(day, 22);
  } else if (year == 2078 && month > 1) {
    month = 2;
    set_range(panel, c.month, 1, 2);
    day_limit = 20;
    if (day > 19) day = 20;
    for (int t : {c.hour, c.minute, c.second}) {
      set_range(panel, t, 0, 0);
      ui::set_value(panel, t, 0);
    }
    g.start_hour = g.start_minute = g.start_second = 0;
  }
  // Example: 2024 is a leap year, so February allows 29 days; 2078 is not, but its limit is
  // already 20.
  const bool leap = year % 4 == 0 || year % 400 == 0;
  const int month_days = month == 4 || month == 6 || month == 9 || month == 11 ? 30 : month == 2 ? (leap ? 29 : 28) : 31;
  // Choosing April after day 31 gives day_limit 30 and clamps the day to 30.
  day_limit = std::min(day_limit, month_days);
  day = std::min(day, day_limit);
  // The day's range is set only once the month and its length are known.
  set_range(panel, c.day, day_min, day_limit);
  ui::set_value(panel, c.month, month);
  ui::set_value(panel, c.day, day);
  g.start_month = month;
  g.start_day = day;
  // The year is stored as read, without clamping here.
  g.start_year = year;
}

// Shared by both pages; start_time_controls picks the fields by panel. Date fields go through
// commit_date, and time fields are stored directly.
int start_time(int panel, int control, int event) {
  if (event != ui::kEventCommit) return 0;
  const StartTimeControls c = start_time_controls(panel);
  if (control == c.month || control == c.day || control == c.year) {
    commit_date(panel, c);
  } else if (control == c.hour) {
    g.start_hour = int_value_of(panel, control);
  } else if (control == c.minute) {
    g.start_minute = int_value_of(panel, control);
  } else if (control == c.second) {
    g.start_second = int_value_of(panel, control);
  } else if (control == c.clock) {
    std::string clock;
    ui::get_value(panel, control, clock);
    copy_text(g.clock, clock);
    // Any clock choice other than "USER" dims all six date and time fields.
    const int dim = clock == "USER" ? 0 : 1;
    for (int f : {c.month, c.day, c.year, c.hour, c.minute, c.second})
      ui::set_attribute(panel, f, ui::CtrlAttr::Dimmed, dim);
  }
  return 0;
}

}  // namespace

// Flips rf_port between 0 and 1 and clamps the level into the new port's range. Going to direct
// can only break the -93 top, and going to the coupler only the -130 floor. Example: coupler at
// -80 becomes direct at -93.
int pellam_rf_port(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  g.rf_port = g.rf_port == 0 ? 1 : 0;
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, g.rf_port == 0 ? "Direct" : "Antenna Coupler");
  const int16_t before = g.rf_level;
  if (g.rf_port == 0 && g.rf_level > -93) g.rf_level = -93;
  if (g.rf_port == 1 && g.rf_level < -130) g.rf_level = -130;
  // The level label is rewritten only when the clamp changed the level, on whichever page holds
  // the button.
  if (g.rf_level != before) {
    const int level = panel == panels.PELLAM ? +PELLAM_RFLEVEL : +INST_SETUP_RFLEVEL;
    ui::set_attribute(panel, level, ui::CtrlAttr::LabelText, std::to_string(g.rf_level));
  }
  return 0;
}

int pellam_sbas_state(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  // Any value other than "AUTO" becomes "AUTO", so the button alternates between Auto and Off.
  const bool was_auto = std::string_view(g.sbas) == "AUTO";
  copy_text(g.sbas, was_auto ? "OFF" : "AUTO");
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, was_auto ? "Off" : "Auto");
  return 0;
}

// Both start-time callbacks do the same thing, because start_time chooses the controls by panel,
// not by which callback fired.
int set_start_time(int panel, int control, int event, void*, int, int) { return start_time(panel, control, event); }

int set_position_source_start_time(int panel, int control, int event, void*, int, int) {
  return start_time(panel, control, event);
}

int position_sourc_toggle(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  int on = 0;
  ui::get_value(panel, control, on);
  generator_settings.position_source = on ? 1 : 0;
  // Checking adds the generator page as a tab with its label and inactive colour; unchecking
  // removes it. The summary fields follow the same choice.
  if (on) {
    ui::tab_add_page(tabs.instrument_tabs, panels.PELLAM);
    ui::tab_set_tab_attribute(tabs.instrument_tabs, panels.PELLAM, ui::TabAttr::Label, "Pellam");
    ui::tab_set_tab_attribute(tabs.instrument_tabs, panels.PELLAM, ui::TabAttr::Color, kInactiveTabColor);
  } else {
    ui::tab_remove_page(tabs.instrument_tabs, panels.PELLAM);
  }
  for (int c : {SUMMARY_PELLAMSN, SUMMARY_PELLAMEXP, SUMMARY_TEXTMSG_16, SUMMARY_TEXTMSG_17})
    ui::set_attribute(panels.SUMMARY, c, ui::CtrlAttr::Visible, on ? 1 : 0);
  ui::set_active_panel(panels.CALDER);
  return 0;
}

int Pellam_Popup(int panel, int control, int event, void*, int, int) {
  // Commits from other panels are ignored, and controls other than CONTINUE and STOP leave the
  // answer unchanged.
  if (event != ui::kEventCommit || panel != panels.PELLAMPOPUP) return 0;
  if (control == PELLAMPOPUP_CONTINUE) generator_popup_result = 1;
  if (control == PELLAMPOPUP_STOP) generator_popup_result = 2;
  return 0;
}

// The names must match those the panel files give their controls.
void register_generator_settings_callbacks() {
  register_keypads(std::make_index_sequence<std::size(kKeypads)>{});
  ui::register_callback("pellam_rf_level", pellam_rf_level);
  ui::register_callback("pellam_rf_port", pellam_rf_port);
  ui::register_callback("pellam_sbas_state", pellam_sbas_state);
  ui::register_callback("set_start_time", set_start_time);
  ui::register_callback("set_position_source_start_time", set_position_source_start_time);
  ui::register_callback("position_sourc_toggle", position_sourc_toggle);
  ui::register_callback("Pellam_Popup", Pellam_Popup);
}

}  // namespace varnel
