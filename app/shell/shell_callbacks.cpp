/*
 * Holds the callbacks of the static and dynamic main windows, registered by name in
 * register_shell_callbacks, and they act through shared globals. app_settings.app_mode selects the
 * window: 1 is dynamic, anything else static. The panels and tabs globals hold the handles.
 * Closing either window goes through one confirmation popup kept in panels.close_popup;
 * close_confirm then either discards it and lifts the busy lock, or writes the config and quits
 * the event loop. change_mode also quits the loop after storing the new mode and setting
 * mode_switch_flag. The tab callbacks recolour the group of tab pages that holds the selected
 * panel.
 */
#include "app/shell/shell_callbacks.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/capture/data_tables.h"
#include "app/core/aircraft_summary.h"
#include "app/core/antenna_picker.h"
#include "app/core/busy_lock.h"
#include "app/core/config_file.h"
#include "app/core/data_file.h"
#include "app/core/error_log.h"
#include "app/core/error_panel.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/hooks.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/record_commands.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/report_cells.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/static_analysis/static_analysis.h"
#include "app/static_analysis/static_report.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/ui/ui.h"

namespace varnel {

// Set by printer_setup: 1 after the Print button is committed, 2 after Cancel.
int32_t print_setup_choice = 0;

namespace {

bool dynamic_mode() { return app_settings.app_mode == 1; }

// Sets or clears the busy state of whichever main window the current mode shows.
void lock_mode(int on) {
  if (dynamic_mode())
    set_dynamic_ui_busy(on);
  else
    set_ui_busy(on);
}

bool panel_visible(int panel) {
  int visible = 0;
  // A zero or negative handle counts as hidden without asking the UI, and so does a failed
  // attribute read.
  return panel > 0 && ui::get_panel_attribute(panel, ui::PanelAttr::Visible, visible) == ui::kOk && visible != 0;
}

// A close request of a main window: the confirmation popup, a child of that window, over
// the dimmed window (dimming stops at the window's own controls, so the popup takes input).
int request_close(int window, int file_resource, const char* file, bool dim) {
  // The popup is loaded once and reused while panels.close_popup is non-zero; close_confirm
  // discards it and zeroes the handle, so the next request loads it afresh. A failed load returns
  // -1 before anything is dimmed.
  if (panels.close_popup == 0) {
    const int popup = ui::load_panel(window, file, file_resource);
    if (popup <= 0) return -1;
    ui::set_panel_position(popup, ui::kAutoCenter, ui::kAutoCenter);
    panels.close_popup = popup;
  }
  if (dim) lock_mode(1);
  ui::display_panel(panels.close_popup);
  return 0;
}

// Tab colouring: the pages of each tab control, in table order.
struct TabGroup {
  int32_t* tab;
  int32_t* pages[4];
};

void colour_tabs(int panel, std::initializer_list<TabGroup> groups) {
  for (const TabGroup& g : groups) {
    bool member = false;
    // A group applies only if one of its pages is the panel that changed. A zero panel matches
    // none, and null entries pad groups with fewer than four pages.
    for (int32_t* p : g.pages) member = member || (p && *p == panel && panel != 0);
    if (!member) continue;
    // Only the first matching group is recoloured: the selected page gets kActiveTabColor and its
    // siblings kInactiveTabColor.
    for (int32_t* p : g.pages)
      if (p) ui::tab_set_tab_attribute(*g.tab, *p, ui::TabAttr::Color, *p == panel ? kActiveTabColor : kInactiveTabColor);
    return;
  }
}

// A chosen data-file path into its record and the name on the dynamic main window.
bool take_dynamic_path(char (&record)[kPathSize], const std::string& chosen, int control) {
  // A path too long for the record with its terminator is rejected, leaving record and window
  // unchanged. An empty path stores kNoFile, and the window shows only the file-name part.
  if (chosen.size() >= kPathSize) return false;
  copy_text(record, chosen.empty() ? kNoFile : chosen);
  ui::set_value(panels.DYNA_MAIN, control, chosen.empty() ? std::string(kNoFile) : std::string(file_name_part(chosen)));
  return true;
}

}  // namespace

// ---- Closing, quitting and the mode change ----------------------------------------------

void stop_gps_generator() {
  // Does nothing unless generator_running_flag is set.
  if (generator_running_flag) release_generator();
}

int Main_Panel_Callback(int panel, int event, void*, int, int) {
  if (event == ui::kEventClose) {
    // Close requests are ignored while close_block_flag is set or the print panel is showing.
    // Other events fall through to error_panel_rule.
    if (close_block_flag) return 0;
    if (panel_visible(panels.print_panel)) return 0;
    if (request_close(panels.ADSB, CLOSEMSG, kVarnelUir, true) < 0) return -1;
  }
  (void)panel;
  error_panel_rule();
  return 0;
}

int close_dynamic_test(int, int event, void*, int, int) {
  if (event == ui::kEventClose) {
    if (close_block_flag) return 0;
    // The dynamic window is dimmed only while acquisition_idle_flag is set; during an acquisition
    // the popup opens without taking the busy lock.
    if (request_close(panels.DYNA_MAIN, CLOSEDYNA, kDynamicMainUir, acquisition_idle_flag != 0) < 0) return -1;
  }
  error_panel_rule();
  return 0;
}

int close_confirm(int panel, int control, int event, void*, int, int) {
  // One handler serves both windows' popups, so their Yes and No ids must be equal.
  static_assert(+CLOSEMSG_YES == +CLOSEDYNA_YES && +CLOSEMSG_NO == +CLOSEDYNA_NO);
  // Commits from any panel other than the current popup are ignored, and a zero handle never
  // matches even when close_popup is 0.
  if (event != ui::kEventCommit || panel == 0 || panel != panels.close_popup) return 0;
  if (control == CLOSEMSG_NO) {
    ui::discard_panel(panels.close_popup);
    panels.close_popup = 0;
    // On No, the busy lock stays on while the about box is visible (close_about lifts it) or a
    // keypad dialog is open. In dynamic mode it also stays on while an acquisition runs.
    if (panel_visible(panels.about_box)) return 0;
    if (panels.keypad_dialog != 0) return 0;
    if (!dynamic_mode())
      set_ui_busy(0);
    else if (acquisition_idle_flag)
      set_dynamic_ui_busy(0);
  } else if (control == CLOSEMSG_YES) {
    ui::discard_panel(panels.close_popup);
    panels.close_popup = 0;
    // On Yes, both abort flags are raised before anything else. A running acquisition is marked
    // idle and pending events are handled before the config is written, the generator stopped and
    // the loop quit.
    abort_flag = 1;
    setup_cancel_flag = 1;
    if (dynamic_mode() && !acquisition_idle_flag) {
      acquisition_idle_flag = 1;
      ui::process_system_events();
    }
    write_config_file();
    stop_gps_generator();
    ui::quit_user_interface(0);
  }
  return 0;
}

void change_mode(int, int menu_item, void*, int) {
  static_assert(+MENUBAR_MODE_STATIC == +MNBARDYNA_MODE_STATIC && +MENUBAR_MODE_DYNAMIC == +MNBARDYNA_MODE_DYNAMIC);
  // Choosing the mode already active returns at once. Switching to dynamic also discards the error
  // log panel and stops the generator; switching to static does neither.
  if (menu_item == MENUBAR_MODE_STATIC) {
    if (app_settings.app_mode == 0) return;
    mode_switch_flag = 1;
    app_settings.app_mode = 0;
    abort_flag = 1;
    ui::quit_user_interface(0);
  } else if (menu_item == MENUBAR_MODE_DYNAMIC) {
    if (app_settings.app_mode == 1) return;
    mode_switch_flag = 1;
    app_settings.app_mode = 1;
    abort_flag = 1;
    if (panels.error_log_panel != 0) {
      clear_error_log_text();
      ui::discard_panel(panels.error_log_panel);
      panels.error_log_panel = 0;
    }
    stop_gps_generator();
    ui::quit_user_interface(0);
  }
}

// ---- Tab colours ------------------------------------------------------------------------

int main_tab_select(int panel, int event, void*, int, int) {
  if (event == ui::kEventTabChanged)
    colour_tabs(panel, {{&tabs.main_tabs, {&panels.DATAPNL, &panels.REPORTPNL, &panels.INSTPNL, nullptr}}});
  error_panel_rule();
  return 0;
}

int data_tab_select(int panel, int event, void*, int, int) {
  if (event != ui::kEventTabChanged) return 0;
  // Three tab controls live on the data panel, and only the group holding the changed panel is
  // recoloured. Unlike the other tab handlers, this one returns early for every other event.
  colour_tabs(panel, {{&tabs.airborne_tabs, {&panels.ADDRESS, &panels.PHYSICAL, &panels.POSITION, &panels.QUALITY}},
                      {&tabs.ground_tabs, {&panels.ADDR_GND, &panels.PHYS_GND, &panels.POS_GND, &panels.QUAL_GND}},
                      {&tabs.data_tabs, {&panels.DATAAIR, &panels.DATAGND, nullptr, nullptr}}});
  return 0;
}

int inst_tab_select(int panel, int event, void*, int, int) {
  if (event == ui::kEventTabChanged)
    colour_tabs(panel, {{&tabs.instrument_tabs, {&panels.CALDER, &panels.BRASK, &panels.PELLAM, nullptr}}});
  return 0;
}

int static_report_tab_select(int panel, int event, void*, int, int) {
  if (event == ui::kEventTabChanged)
    colour_tabs(panel, {{&tabs.report_tabs, {&panels.SUMMARY, &panels.REPORT, nullptr, nullptr}}});
  return 0;
}

int dynamic_tab_select(int panel, int event, void*, int, int) {
  if (event == ui::kEventTabChanged)
    colour_tabs(panel, {{&tabs.main_tabs, {&panels.INST_SETUP, &panels.DYNAMICREP, &panels.LATENCY, nullptr}}});
  error_panel_rule();
  return 0;
}

int dynamic_inst_select(int panel, int event, void*, int, int) {
  if (event == ui::kEventTabChanged)
    colour_tabs(panel, {{&tabs.setup_tabs, {&panels.DELAY, &panels.TEST, &panels.STARTTIME, nullptr}}});
  return 0;
}

int dynamic_report_panel_callback(int panel, int event, void*, int, int) {
  if (event == ui::kEventTabChanged) {
    colour_tabs(panel, {{&tabs.dynamic_report_tabs, {&panels.AC_SUMMARY, &panels.COMPLIANCE, nullptr, nullptr}},
                        {&tabs.page_tabs, {&panels.REP_PG1, &panels.REP_PG2, &panels.REP_PG3, &panels.REP_PG4}}});
  } else if (event == ui::kEventGotFocus) {
    // Each time the report panel gains focus, the summary is read back and shown again.
    read_aircraft_summary();
    show_aircraft_summary();
  }
  return 0;
}

// ---- Static window buttons, help and about ----------------------------------------------

int clear_data(int, int, int event, void*, int, int) {
  // Clears both capture data sets and their file names, then reruns the static analysis as a
  // commit of its Data-page button. It also empties both instrument text boxes and resets the
  // alert cells.
  if (event != ui::kEventCommit) return 0;
  clear_adsb_data();
  clear_uat_data();
  show_adsb_data();
  show_uat_data();
  copy_text(adsb_file_path, kNoFile);
  copy_text(uat_file_path, kNoFile);
  ui::set_value(panels.ADSB, ADSB_ADSBFILE, adsb_file_path);
  ui::set_value(panels.ADSB, ADSB_UATFILE, uat_file_path);
  run_static_analysis(panels.DATAPNL, DATAPNL_STATICANALYSIS, ui::kEventCommit, nullptr, 0, 0);
  for (const auto& [panel, box] : {std::pair{panels.CALDER, static_cast<int>(CALDER_TEXTBOX)},
                                   std::pair{panels.BRASK, static_cast<int>(BRASK_TEXTBOX)}}) {
    int lines = 0;
    // Lines are deleted only when the count read back is above zero; if the read fails, the count
    // stays 0 and the delete is skipped.
    ui::get_num_text_box_lines(panel, box, lines);
    if (lines > 0) ui::delete_text_box_lines(panel, box, 0, -1);
  }
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  reset_ac_alert_cells();
  reset_compare_alert_cells();
  return 0;
}

int help(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit || panel == 0) return 0;
  // Each help button shows its instructions panel, and that panel's OK hides it. The checks are
  // independent ifs, and a zero panel is ignored.
  if (panel == panels.CALDER && control == CALDER_HELP) ui::display_panel(panels.INSTRCALDER);
  if (panel == panels.INSTRCALDER && control == INSTRCALDER_OK) ui::hide_panel(panels.INSTRCALDER);
  if (panel == panels.BRASK && control == BRASK_HELP) ui::display_panel(panels.INSTRBRASK);
  if (panel == panels.INSTRBRASK && control == INSTRBRASK_OK) ui::hide_panel(panels.INSTRBRASK);
  return 0;
}

int help_panel(int panel, int event, void*, int, int) {
  if (event == ui::kEventClose && panel != 0 && (panel == panels.INSTRCALDER || panel == panels.INSTRBRASK))
    ui::hide_panel(panel);
  return 0;
}

void about_popup(int, int menu_item, void*, int) {
  // The About item has a different id in each menu bar, so the expected id is picked by mode. The
  // window stays locked until close_about unlocks it.
  if (menu_item != (dynamic_mode() ? +MNBARDYNA_HELP_ABOUT : +MENUBAR_HELP_ABOUT)) return;
  lock_mode(1);
  // Return answers OK (Escape is its shortcut): the box holds the keyboard, not the window
  // dimmed behind it.
  ui::set_active_ctrl(panels.about_box, STAT_ABOUT_OK);
  ui::display_panel(panels.about_box);
}

int close_about(int panel, int control, int event, void*, int, int) {
  static_assert(+STAT_ABOUT_OK == +DYNA_ABOUT_OK);
  if (event != ui::kEventCommit || panel == 0 || panel != panels.about_box || control != STAT_ABOUT_OK) return 0;
  lock_mode(0);
  ui::hide_panel(panels.about_box);
  return 0;
}

void operations_manual(int, int menu_item, void*, int) {
  if (menu_item != (dynamic_mode() ? +MNBARDYNA_HELP_OPS_MANUAL : +MENUBAR_HELP_OPS_MANUAL)) return;
  // Started as a program of its own, with its path as one argument: no shell reads it.
  const std::string folder = app_folder();
  sys::WatchedProgram launcher;
  if (!launcher.start(folder + kManualLauncher, {}, folder)) return;  // missing: no message
  // Gives the launcher a tenth of a second before its exit is polled.
  wait_seconds(0.1);
  // The launcher hands the manual to the desktop's viewer and ends; one that ends in failure
  // found no way to show it, which the operator would otherwise never learn. A viewer that
  // keeps the launcher waiting is watched no longer than this (the desktop's opener, trying
  // one way after another, can take several seconds to give up).
  constexpr double kLauncherWatch = 15.0;
  const double start = sys::timer_seconds();
  int status = 0;
  // Events keep being handled while waiting. An abort or the 15-second limit stops the watch
  // silently, and only a non-zero exit status is reported.
  while (!launcher.ended(status)) {
    if (abort_flag || sys::timer_seconds() - start > kLauncherWatch) return;
    ui::wait_for_events();
  }
  if (status != 0)
    set_diagnostic_line(std::string("Diagnostic Message:  ") + kManualLauncher +
                        " could not open the Operations Manual.");
}

// ---- Dynamic file choice ----------------------------------------------------------------

void adsb_dynamic_file(int, int, void*, int) {
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "");
  const std::string path = choose_file(ui::FileSelectMode::Load, dynamic_log_folder(), "*.ads", "*.ads; *.rep", "File Select");
  // A cancelled dialog returns before the busy lock, leaving the old file in place.
  if (path.empty()) return;
  set_dynamic_ui_busy(1);
  ui::display_panel(panels.DYNAREAD);
  // Whatever the path check or the read returns, the report page is shown and the read popup and
  // busy lock are removed. The summary is shown only when the trailer read returns above zero.
  if (take_dynamic_path(adsb_file_path, path, DYNA_MAIN_ADSBFILE)) {
    // Pending events are handled so the read popup is drawn before the trailer is read.
    ui::process_system_events();
    if (read_data_file_trailer(adsb_file_path) > 0) show_aircraft_summary();
  }
  ui::tab_set_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, panels.DYNAMICREP);
  ui::hide_panel(panels.DYNAREAD);
  set_dynamic_ui_busy(0);
}

void get_nmea_file(int, int menu_item, void*, int panel) {
  // Runs when the call comes from the dynamic main panel or from the Open NMEA menu item; any
  // other source returns.
  if (!(panel == panels.DYNA_MAIN && panel != 0) && menu_item != MNBARDYNA_FILE_OPENNMEA) return;
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "");
  const std::string path = choose_file(ui::FileSelectMode::Load, app_folder() + "dynamic_log", "*.nme", "*.nme", "NMEA File");
  // Both an empty path and one containing no '/' are dropped. The latency page is selected only
  // after the path is stored.
  if (path.empty() || path.find('/') == std::string::npos) return;
  if (!take_dynamic_path(nmea_file_path, path, DYNA_MAIN_NMEAFILE)) return;
  ui::tab_set_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, panels.LATENCY);
}

int printer_setup(int, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  if (control == PRINTSETUP_PRINTBTN) print_setup_choice = 1;
  if (control == PRINTSETUP_CANCELBTN) print_setup_choice = 2;
  return 0;
}

int error_callback(int, int event, void*, int, int) {
  if (event == ui::kEventClose) hide_error_panel();
  return 0;
}

// ---- The dynamic summary form -----------------------------------------------------------

int military_aircraft(int panel, int control, int event, void*, int, int) {
  // Only commits on the summary panel count. The military switch and the two label buttons update
  // aircraft_summary, and every other control returns before anything is saved.
  if (event != ui::kEventCommit || panel == 0 || panel != panels.AC_SUMMARY) return 0;
  AircraftSummary& s = aircraft_summary;
  if (control == AC_SUMMARY_MILITARY) {
    int value = 0;
    ui::get_value(panel, control, value);
    s.military = value;
    show_military_fields(value);
  } else if (control == AC_SUMMARY_FLTID || control == AC_SUMMARY_TAILNUMBER) {
    const bool flight = control == AC_SUMMARY_FLTID;
    std::string label;
    ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
    char entry[60] = "";
    copy_text(entry, label);
    // The dialog starts from the current label text, and any result other than 1 leaves the label
    // and the summary unchanged.
    if (text_entry_dialog(panels.DYNA_MAIN, entry, 8, flight ? "Flight ID" : "Tail Number") != 1) return 0;
    const std::string_view trimmed = trim(entry);
    ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, trimmed);
    if (flight)
      copy_text(s.flight_id, trimmed);
    else
      copy_text(s.tail_number, trimmed);
  } else {
    return 0;
  }
  // With no data file loaded, the change stays in memory only. Otherwise dynamic_save runs under
  // the initializing popup with its abort button hidden, and then the compliance report is
  // cleared.
  if (std::string(adsb_file_path) == kNoFile) return 0;
  set_dynamic_ui_busy(1);
  ui::set_mouse_cursor(ui::kCursorBusy);
  const int popup = panels.initializing_popup;
  ui::set_value(popup, DYNAINIT_DESC, "Saving data...");
  ui::set_attribute(popup, DYNAINIT_ABORT, ui::CtrlAttr::Visible, 0);
  ui::display_panel(popup);
  dynamic_save(-1, -1, nullptr, 0);
  reset_compliance_report();
  ui::hide_panel(popup);
  ui::set_mouse_cursor(ui::kCursorNormal);
  set_dynamic_ui_busy(0);
  return 0;
}

// Blanks the message line, the summary classification and the text fields of report pages 1 to 3,
// then every cell in the listed table ranges.
void reset_compliance_report() {
  const struct {
    int32_t* panel;
    std::initializer_list<int> texts;
  } texts[] = {
      {&panels.DYNA_MAIN, {DYNA_MAIN_TEXTMSG}},
      {&panels.AC_SUMMARY, {AC_SUMMARY_CLASSIFICATION}},
      {&panels.REP_PG1, {REP_PG1_FLTID, REP_PG1_TAILNUMBER, REP_PG1_PERIOD, REP_PG1_ICAO, REP_PG1_TESTDATE}},
      {&panels.REP_PG2,
       {REP_PG2_FLTID, REP_PG2_TAILNUMBER, REP_PG2_CLASSIFICATION, REP_PG2_LINKVERSION, REP_PG2_INCAP, REP_PG2_OUTCAP,
        REP_PG2_BESTMSG, REP_PG2_MOD, REP_PG2_REPORTS, REP_PG2_STARTTIME, REP_PG2_ENDTIME, REP_PG2_DURATION,
        REP_PG2_COUNTRY, REP_PG2_ICAOASS, REP_PG2_ICAOREP}},
      {&panels.REP_PG3,
       {REP_PG3_FLTID, REP_PG3_LINKVERSION, REP_PG3_EMITCAT, REP_PG3_MODE3A, REP_PG3_ANTENNA, REP_PG3_INCAP,
        REP_PG3_OUTCAP, REP_PG3_TOTALREPORTS, REP_PG3_PROCREPORTS, REP_PG3_STARTTIME, REP_PG3_ENDTIME,
        REP_PG3_DURATION, REP_PG3_MOD}},
  };
  for (const auto& t : texts)
    for (int c : t.texts) ui::set_value(*t.panel, c, "");

  const struct {
    int32_t* panel;
    int table;
    int first_column, last_column, first_row, last_row;
    int write_text;
  } cells[] = {
      {&panels.REP_PG3, REP_PG3_PG3_TBL1, 1, 5, 2, 2, 1}, {&panels.REP_PG4, REP_PG4_PG4_TBL1, 2, 9, 2, 4, 0},
      {&panels.REP_PG4, REP_PG4_PG4_TBL2, 2, 6, 2, 4, 0}, {&panels.REP_PG4, REP_PG4_PG4_TBL3, 2, 6, 2, 4, 0},
      {&panels.REP_PG4, REP_PG4_PG4_TBL4, 2, 7, 2, 3, 0}, {&panels.REP_PG4, REP_PG4_PG4_TBL5, 2, 3, 2, 4, 0},
      {&panels.REP_PG4, REP_PG4_PG4_TBL6, 2, 11, 2, 4, 0}, {&panels.REP_PG4, REP_PG4_PG4_TBL7, 2, 2, 2, 4, 0},
  };
  // Ranges are inclusive, so the first page-4 table clears columns 2 to 9 of rows 2 to 4, which is
  // 24 cells. Only the page-3 table passes 1 as write_text.
  for (const auto& c : cells) {
    for (int column = c.first_column; column <= c.last_column; ++column) {
      for (int row = c.first_row; row <= c.last_row; ++row) {
        set_pass_fail_cell(*c.panel, c.table, column, row, c.write_text, 1);
        ui::set_cell_value(*c.panel, c.table, ui::Cell{column, row}, "");
      }
    }
  }
}

// ---- Registration -----------------------------------------------------------------------

void register_shell_callbacks() {
  // Each function is bound under its own name as a string, so renaming a function leaves the
  // string, and with it the binding name, unchanged.
  ui::register_callback("Main_Panel_Callback", Main_Panel_Callback);
  ui::register_callback("close_dynamic_test", close_dynamic_test);
  ui::register_callback("close_confirm", close_confirm);
  ui::register_callback("change_mode", change_mode);
  ui::register_callback("main_tab_select", main_tab_select);
  ui::register_callback("data_tab_select", data_tab_select);
  ui::register_callback("inst_tab_select", inst_tab_select);
  ui::register_callback("static_report_tab_select", static_report_tab_select);
  ui::register_callback("dynamic_tab_select", dynamic_tab_select);
  ui::register_callback("dynamic_inst_select", dynamic_inst_select);
  ui::register_callback("dynamic_report_panel_callback", dynamic_report_panel_callback);
  ui::register_callback("clear_data", clear_data);
  ui::register_callback("help", help);
  ui::register_callback("help_panel", help_panel);
  ui::register_callback("about_popup", about_popup);
  ui::register_callback("close_about", close_about);
  ui::register_callback("operations_manual", operations_manual);
  ui::register_callback("adsb_dynamic_file", adsb_dynamic_file);
  ui::register_callback("get_nmea_file", get_nmea_file);
  ui::register_callback("printer_setup", printer_setup);
  ui::register_callback("error_callback", error_callback);
  ui::register_callback("military_aircraft", military_aircraft);
  // The analysis button of the Data page.
  ui::register_callback("run_static_analysis", run_static_analysis);
  register_keypad_callbacks();
  register_antenna_picker_callbacks();
  register_record_callbacks();
  register_error_log_callbacks();
  // The capture readers, the table entry and the record files start the analysis again.
  layer_hooks.rerun_static_analysis = [] {
    run_static_analysis(panels.DATAPNL, DATAPNL_STATICANALYSIS, ui::kEventCommit, nullptr, 0, 0);
  };
}

}  // namespace varnel
