/*
 * Runs the program as a loop of mode passes. Each pass reads the configuration, resets the
 * loaded-file paths and builds either the static or the dynamic window, then runs the user
 * interface until it returns. When mode_switch_flag was set, the pass writes the configuration and
 * goes round again; otherwise the program ends. Each builder first claims the single-instance
 * lock, then loads its panels and repairs out-of-range values in generator_settings (aliased G) so
 * that the pages it fills show only valid settings. The repair helpers replace any value outside
 * an inclusive range with its fallback.
 */
#include "app/shell/mode_loop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "app/capture/data_tables.h"
#include "app/core/aircraft_summary.h"
#include "app/core/config_file.h"
#include "app/core/driver_binding.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/serial_ports.h"
#include "app/core/shell_ui.h"
#include "app/core/varnel.h"
#include "app/instruments/dynamic/dynamic_setup.h"
#include "app/static_analysis/static_report.h"
#include "platform/sys/kept_text.h"
#include "platform/sys/process.h"
#include "platform/ui/ui.h"

namespace varnel {

// The name under which check_single_instance takes the per-user lock.
std::string single_instance_name = "varnel";

namespace {

// The about box's link: the build names the project's documentation.
#ifdef VARNEL_DOC_URL
constexpr const char* kDocumentationUrl = VARNEL_DOC_URL;
#else
constexpr const char* kDocumentationUrl = "file:///usr/share/doc/varnel/README.md";
#endif
// Value the builders return on success. check_single_instance returns 0 when another instance runs
// and -1 on error, and run_mode_loop hands any value but this one back as its result.
constexpr int kWindowBuilt = 1;
// Serves as an open upper bound in the repair ranges.
constexpr double kInf = std::numeric_limits<double>::infinity();
GeneratorSettings& G = generator_settings;

// ---- Repairs of out-of-range settings (each bound inclusive) ----------------------------

// The generator takes RF levels from -155 to -68 dBm; -130 dBm, the nominal GPS level at a
// receiver, lies in the range of either RF port (Direct up to -93, the coupler from -130).
constexpr int16_t kGeneratorMinRfLevel = -155, kGeneratorMaxRfLevel = -68;
// Used whenever the stored RF level falls outside the two limits above.
constexpr int16_t kDefaultRfLevel = -130;

// A field with its inclusive bounds and the value put in when it falls outside them.
struct IntRange {
  int32_t* field;
  int32_t lo, hi, fallback;
};
struct RealRange {
  double* field;
  double lo, hi, fallback;
};

// For example, start_month 13 is outside 1..12, so it becomes 1; 12 stays.
void repair(std::initializer_list<IntRange> ranges) {
  for (const IntRange& r : ranges)
    if (*r.field < r.lo || *r.field > r.hi) *r.field = r.fallback;
}
void repair(std::initializer_list<RealRange> ranges) {
  for (const RealRange& r : ranges)
    if (!(*r.field >= r.lo && *r.field <= r.hi)) *r.field = r.fallback;
}

// What the static and the dynamic pass both repair: SBAS, RF level, altitude, clock, start
// date. An RF level the generator refuses would fail every scenario: 0 is what a start without
// varnel.cfg (or without its key) leaves.
void repair_generator_common() {
  // Any text other than "OFF" becomes "AUTO", so only those two values remain.
  if (std::strcmp(G.sbas, "OFF") != 0) copy_text(G.sbas, "AUTO");
  if (G.rf_level < kGeneratorMinRfLevel || G.rf_level > kGeneratorMaxRfLevel) G.rf_level = kDefaultRfLevel;
  repair({{&position_reference.altitude_ft, -1000, 126750, 5000}});
  // Only "USER" and "GPSRX" are kept; every other clock text becomes "INTERNAL".
  if (std::strcmp(G.clock, "USER") != 0 && std::strcmp(G.clock, "GPSRX") != 0) copy_text(G.clock, "INTERNAL");
  repair({{&G.start_month, 1, 12, 1},
          {&G.start_day, 1, 31, 1},
          {&G.start_year, 1900, 2200, 2000},
          {&G.start_hour, 0, 23, 0},
          {&G.start_minute, 0, 59, 0},
          {&G.start_second, 0, 59, 0}});
}

// ---- Shared control filling --------------------------------------------------------------

void set_label(int panel, int control, std::string_view text) {
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, text);
}

// Rounds to the given number of decimals: fixed(12.345, 1) gives "12.3". snprintf cuts anything
// past 63 chars.
std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

struct GeneratorControls {
  int panel, rf_port, rf_level, latitude, longitude, sbas, altitude;
};

// Labels of the generator's buttons, the same on the static and the dynamic page.
void show_generator_labels(const GeneratorControls& c) {
  // rf_port 0 shows "Direct"; any other value shows "Antenna Coupler".
  set_label(c.panel, c.rf_port, G.rf_port == 0 ? "Direct" : "Antenna Coupler");
  set_label(c.panel, c.rf_level, std::to_string(G.rf_level));
  set_label(c.panel, c.latitude, format_lat_lon(position_reference.latitude_deg, 0));
  set_label(c.panel, c.longitude, format_lat_lon(position_reference.longitude_deg, 1));
  set_label(c.panel, c.sbas, std::strcmp(G.sbas, "OFF") == 0 ? "Off" : "Auto");
  set_label(c.panel, c.altitude, std::to_string(position_reference.altitude_ft));
}

// Clock and start date and time; the six fields are live only with the "USER" clock.
void show_start_time(int panel, int clock, std::initializer_list<int> fields) {
  ui::set_value(panel, clock, G.clock);
  // The order is month, day, year, hour, minute, second. The fields list must follow that order
  // and hold at most six controls, since v walks this array once per field.
  const int32_t values[] = {G.start_month, G.start_day, G.start_year, G.start_hour, G.start_minute, G.start_second};
  // The fields are dimmed unless the clock is exactly "USER".
  const int dimmed = std::strcmp(G.clock, "USER") != 0;
  const int32_t* v = values;
  for (int field : fields) {
    ui::set_value(panel, field, *v++);
    ui::set_attribute(panel, field, ui::CtrlAttr::Dimmed, dimmed);
  }
}

void fixed_pellam_link() {
  // Both pages force 4800 baud, 8 data bits, parity 0 and 1 stop bit on each fill, whatever the
  // settings held.
  pellam_link.baud_rate = 4800;
  pellam_link.data_bits = 8;
  pellam_link.parity = 0;
  pellam_link.stop_bits = 1;
}

void check_position_format(int dd, int mm, int ss) {
  // All three items are cleared first so exactly one ends up checked: format 0 checks dd, 1 checks
  // mm, and any other value checks ss.
  for (int item : {dd, mm, ss}) ui::set_menu_attribute(panels.menu_bar, item, ui::MenuAttr::Checked, 0);
  const int format = app_settings.position_format;
  ui::set_menu_attribute(panels.menu_bar, format == 0 ? dd : format == 1 ? mm : ss, ui::MenuAttr::Checked, 1);
}

void check_mode(int static_item, int dynamic_item, bool dynamic) {
  ui::set_menu_attribute(panels.menu_bar, static_item, ui::MenuAttr::Checked, dynamic ? 0 : 1);
  ui::set_menu_attribute(panels.menu_bar, dynamic_item, ui::MenuAttr::Checked, dynamic ? 1 : 0);
}

void setup_about_box(int web, int version) {
  ui::convert_to_hyperlink(panels.about_box, web, kDocumentationUrl);
  ui::set_value(panels.about_box, version, kAppVersion);
}

// Lamp on in red with the given label, the same state common_exit gives the static GPS lamp.
void set_led(int panel, int control, const char* label) {
  ui::set_value(panel, control, 1);
  ui::set_attribute(panel, control, ui::CtrlAttr::OnColor, 0xFF0000);
  set_label(panel, control, label);
}

// A path as a message shows it: a name may hold any byte but NUL, and a line break or
// another control byte in it would break the message's lines, so each shows as "<LF>",
// "<CR>" or "<0xNN>".
std::string shown_path(std::string_view path) {
  // For example, "a\nb" becomes "a<LF>b" and a tab becomes "<0x09>". Bytes from 0x80 up are kept
  // as they are.
  std::string shown;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "<LF>";
    } else if (c == '\r') {
      shown += "<CR>";
    } else if (byte < 0x20 || byte == 0x7F) {
      // "<0xNN>" is 6 chars plus the NUL, which fits in 8.
      char code[8];
      std::snprintf(code, sizeof code, "<0x%02X>", byte);
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown;
}

// Copies of old texts that writes in place left because they did not end (the process was
// killed, or putting the old text back failed): the user is told once per copy in this run
// which file may hold neither text and where its old text is. The copies stay until the
// user removes them.
void report_interrupted_writes() {
  // Static, so it lasts across the mode loop's passes: a copy already reported is skipped when
  // check_single_instance runs again after a mode switch.
  static std::set<std::string> told;
  std::string files;
  for (const sys::KeptText& kept : sys::left_kept_texts()) {
    // insert's second member is false for a copy already seen.
    if (!told.insert(kept.copy).second) continue;
    files += "\n\n" + (kept.file.empty() ? std::string("(its record does not hold the file's name whole)")
                                          : shown_path(kept.file)) +
             "\nIts old text: " + shown_path(kept.copy);
  }
  if (files.empty()) return;
  ui::message_popup(
      "WARNING: File Write Interrupted",
      "The program ended while it wrote over these files, so each may now hold neither its old "
      "text nor its new one. The old text of each is kept in a copy:" +
          files +
          "\n\nCheck each file. Where it is not as it should be, copy the old text back over it. "
          "Then delete the copy: it is kept until you do.");
}

// One instance per user; a second start brings the first to the front and ends.
int check_single_instance() {
  // Static and acquired only once: on later passes held() is true, so the lock and the raise watch
  // stay as they were set up.
  static sys::SingleInstance instance;
  if (!instance.held()) {
    switch (instance.acquire(single_instance_name, true)) {
      case sys::InstanceCheck::Error:
        return -1;
      case sys::InstanceCheck::OtherRunning:
        // Another instance is running: 0 ends run_mode_loop, which returns it.
        return 0;
      default:
        ui::watch_raise_requests(&instance);
    }
  }
  // The only instance of this user, between two windows: none of its writes is under way,
  // so a temporary file of one is what a crash left.
  remove_write_leftovers();
  report_interrupted_writes();
  return kWindowBuilt;
}

void pass_reference_to_driver() {
  // Called only when that entry point is set; longitude goes first, then latitude.
  if (driver.Quorvin2_Set_SurfacePos_Reference)
    driver.Quorvin2_Set_SurfacePos_Reference(position_reference.longitude_deg, position_reference.latitude_deg);
}

// A loaded file's name as the part after its last folder separator; "None" as it is.
void show_file_name(int panel, int control, const char* path) {
  const std::string_view p(path);
  if (p == kNoFile) {
    ui::set_value(panel, control, p);
    return;
  }
  // Both "/" and "\" count as folder separators.
  const std::size_t slash = p.find_last_of("/\\");
  if (slash != std::string_view::npos) ui::set_value(panel, control, p.substr(slash + 1));
}

// ---- Static pass -------------------------------------------------------------------------

void fill_static_instrument_pages() {
  const int calder = panels.CALDER, brask = panels.BRASK, pellam = panels.PELLAM;
  ui::set_value(calder, CALDER_COMMPORT, calder_link.comm_port);
  ui::set_value(calder, CALDER_BAUDRATE, calder_link.baud_rate);
  ui::set_value(calder, CALDER_RFPORT, calder_link.port);
  ui::set_value(brask, BRASK_COMMPORT, brask_link.comm_port);
  ui::set_value(brask, BRASK_BAUDRATE, brask_link.baud_rate);
  ui::set_value(brask, BRASK_PORT, brask_link.port);
  ui::set_value(calder, CALDER_POSITIONSOURC, G.position_source);
  ui::set_value(pellam, PELLAM_PELLAMCOMMPORT, pellam_link.comm_port);
  ui::set_value(pellam, PELLAM_IPADDR, G.ip_address);
  // The fixed framing is set on each fill, before the generator's labels are shown.
  fixed_pellam_link();
  show_generator_labels({pellam, PELLAM_RFPORT, PELLAM_RFLEVEL, PELLAM_LATITUDE, PELLAM_LONGITUDE, PELLAM_SBAS_STATE,
                         PELLAM_ALTITUDE});
  show_start_time(pellam, PELLAM_CLOCK, {PELLAM_MO, PELLAM_DD, PELLAM_YY, PELLAM_HH, PELLAM_MM, PELLAM_SS});
}

void fill_static_summary_page() {
  const int p = panels.SUMMARY;
  // The i-th summary text goes to SUMMARY_OPERATOR + i, so those control IDs must be consecutive
  // and in the same order as summary_text's index.
  for (std::size_t i = 0; i < kSummaryTextCount; ++i)
    ui::set_value(p, SUMMARY_OPERATOR + static_cast<int>(i), summary_text(aircraft_summary, i));
  // An empty generator name becomes "Calder" before the page is shown.
  if (app_settings.atc_generator[0] == '\0') copy_text(app_settings.atc_generator, "Calder");
  ui::set_value(p, SUMMARY_TEXTMSG_13, "Calder Serial Number:");
  ui::set_value(p, SUMMARY_ATCSN, instrument_identity.calder_sn);
  ui::set_value(p, SUMMARY_TEXTMSG_15, "Calder Cal Exp Date:");
  ui::set_value(p, SUMMARY_ATCEXP, instrument_identity.calder_exp);
  ui::set_value(p, SUMMARY_PELLAMSN, instrument_identity.pellam_sn);
  ui::set_value(p, SUMMARY_PELLAMEXP, instrument_identity.pellam_exp);
  // The generator's serial number and calibration fields show only for a nonzero position source.
  const int visible = G.position_source != 0;
  for (int c : {SUMMARY_TEXTMSG_17, SUMMARY_PELLAMSN, SUMMARY_TEXTMSG_16, SUMMARY_PELLAMEXP})
    ui::set_attribute(p, c, ui::CtrlAttr::Visible, visible);
}

// ---- Dynamic pass ------------------------------------------------------------------------

// The graph pages' min/max fields show the axis ranges of the panel file.
void show_latency_graph_ranges() {
  const struct {
    int panel, decimals;
  } pages[] = {{panels.DISTANCE, 0}, {panels.PLOT2, 0}, {panels.INSTTIME, 3}};
  // The same control IDs serve all three graph pages.
  constexpr int kGraph = 2, kRightMin = 5, kRightMax = 6, kLeftMin = 7, kLeftMax = 8;
  for (const auto& g : pages) {
    ui::AxisScaling scaling;
    double lo = 0, hi = 0;
    // Reads the graph's left Y axis range and writes it into the min and max fields with the
    // page's decimals; the right Y axis follows.
    ui::get_axis_scaling(g.panel, kGraph, ui::Axis::LeftY, scaling, lo, hi);
    ui::set_value(g.panel, kLeftMax, fixed(hi, g.decimals));
    ui::set_value(g.panel, kLeftMin, fixed(lo, g.decimals));
    ui::get_axis_scaling(g.panel, kGraph, ui::Axis::RightY, scaling, lo, hi);
    ui::set_value(g.panel, kRightMax, fixed(hi, g.decimals));
    ui::set_value(g.panel, kRightMin, fixed(lo, g.decimals));
  }
}

void fill_dynamic_setup_page() {
  const int p = panels.INST_SETUP;
  ui::set_value(p, INST_SETUP_PELLAMCOMMPORT, pellam_link.comm_port);
  ui::set_value(p, INST_SETUP_IPADDR, G.ip_address);
  fixed_pellam_link();
  show_generator_labels({p, INST_SETUP_RFPORT, INST_SETUP_RFLEVEL, INST_SETUP_LATITUDE, INST_SETUP_LONGITUDE,
                         INST_SETUP_SBAS_STATE, INST_SETUP_ALTITUDE});
  set_label(p, INST_SETUP_BEARING, fixed(G.bearing_deg, 1));
  // The delay page shows only the delay time, the test page only distance and speed.
  for (int c : {DELAY_DELAYSPEED, DELAY_LBLSPEED, DELAY_NMI_DELAY, DELAY_LBLNMI, DELAY_DELAYACCEL, DELAY_LBLACCEL})
    ui::set_attribute(panels.DELAY, c, ui::CtrlAttr::Visible, 0);
  for (int c : {TEST_ACCEL, TEST_LBLACCEL}) ui::set_attribute(panels.TEST, c, ui::CtrlAttr::Visible, 0);
  set_label(panels.DELAY, DELAY_TIME, fixed(G.delay_time_min, 0));
  set_label(panels.TEST, TEST_DISTANCE, fixed(G.test_distance_nmi, 0));
  set_label(panels.TEST, TEST_SPEED, fixed(G.test_speed_kts, 1));
  show_start_time(panels.STARTTIME, STARTTIME_CLOCK,
                  {STARTTIME_MO, STARTTIME_DD, STARTTIME_YY, STARTTIME_HH, STARTTIME_MM, STARTTIME_SS});
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "");
}

// The first command-line argument, only when the dynamic mode is entered.
void take_diagnostics_argument(int argc, char** argv) {
  // Only "/d" turns diagnostics on. Any other first argument turns them off, and with no argument
  // the value stays as it was.
  if (argc > 1 && argv[1]) comm_debug_enabled = std::strcmp(argv[1], "/d") == 0 ? 1 : 0;
}

}  // namespace

void store_route_defaults() {
  // Gives three route values their starting values; the dynamic repairs later check them against
  // their ranges.
  G.delay_speed_kts = 3.0;
  G.delay_accel_ftps2 = 1.0;
  G.test_accel_ftps2 = 20.0;
}

void repair_static_settings() { repair_generator_common(); }

void repair_dynamic_settings() {
  repair_generator_common();
  // For example, bearing 10 becomes 30 and any bearing of 30 or more stays. delay_speed_kts 0
  // becomes 0.1, and test_distance_nmi 5 becomes 500.
  repair({{&G.bearing_deg, 30.0, kInf, 30.0},
          {&G.delay_accel_ftps2, -126750.0, 126750.0, 5.0},
          {&G.delay_speed_kts, 0.1, 500.0, 0.1},
          {&G.delay_distance_nmi, 1.0, kInf, 1.0},
          {&G.test_accel_ftps2, -126750.0, 126750.0, 5.0},
          {&G.test_distance_nmi, 10.0, 10000.0, 500.0},
          {&G.test_speed_kts, 50.0, 600.0, 50.0}});
}

int build_static_window() {
  // The instance check runs first, so a second start ends before any panel is loaded.
  int r = check_single_instance();
  if (r != kWindowBuilt) return r;
  ui::set_system_attribute(1420, 1);
  r = load_static_panels();
  if (r < 0) return -1;
  // The configuration is read again once the panels exist.
  read_config_again();
  // The static report text is emptied on each static pass.
  std::memset(static_report_text, 0, sizeof static_report_text);
  clear_adsb_data();
  clear_uat_data();
  setup_about_box(STAT_ABOUT_WEB, STAT_ABOUT_VERSION);
  check_mode(MENUBAR_MODE_STATIC, MENUBAR_MODE_DYNAMIC, false);
  ui::set_panel_attribute(panels.ADSB, ui::PanelAttr::Title, kStaticTitle);
  build_static_tabs();
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  for (int i = 0; i < kDataTablePanelCount; ++i) {
    const int p = data_table_panel(i);
    ui::set_table_selection(p, kDataTableControl, {1, 1, 1, 1});
    ui::set_attribute(p, kDataTableControl, ui::CtrlAttr::TableSetting1523, 0);
    ui::set_attribute(p, kDataTableControl, ui::CtrlAttr::TableSetting1524, 0);
  }
  fill_comm_port_lists();
  // Repairs run before the pages are filled so that the controls show only repaired values.
  repair_static_settings();
  fill_static_instrument_pages();
  pass_reference_to_driver();
  fill_static_summary_page();
  ui::set_value(panels.ADSB, ADSB_ADSBFILE, adsb_file_path);
  ui::set_value(panels.ADSB, ADSB_UATFILE, uat_file_path);
  // The report format is set to 1 on each static pass, whatever the configuration held.
  app_settings.report_format = 1;
  // These four controls are hidden on each static pass.
  for (auto [panel, control] : {std::pair{panels.CALDER, int(CALDER_DATA_DUMP)}, {panels.CALDER, CALDER_UAT_DUMP},
                                {panels.CALDER, CALDER_HELP}, {panels.BRASK, BRASK_HELP}})
    ui::set_attribute(panel, control, ui::CtrlAttr::Visible, 0);
  ui::set_value(panels.CALDER, CALDER_STATAUTOCONFIG, app_settings.static_auto_config);
  ui::set_value(panels.BRASK, BRASK_STATAUTOCONFIG, app_settings.static_auto_config);
  show_static_reference_position();
  check_position_format(MENUBAR_SETTING_POSITIONFORMAT_DD_DDDD, MENUBAR_SETTING_POSITIONFORMAT_DD_MM_MMM,
                        MENUBAR_SETTING_POSITIONFORMAT_DD_MM_SS_SS);
  // All four cells of the 2x2 table start as "No Data" in black.
  for (int row : {1, 2}) {
    for (int column : {1, 2}) {
      ui::set_cell_value(panels.ADSB, ADSB_AC20165TABLE, {column, row}, "No Data");
      ui::set_cell_attribute(panels.ADSB, ADSB_AC20165TABLE, {column, row}, ui::CellAttr::TextColor, ui::kBlack);
    }
  }
  set_led(panels.CALDER, CALDER_GPSFIX, "No GPS Position Fix");
  ui::set_value(panels.CALDER, CALDER_TESTTIME, "00:00:00");
  ui::display_panel(panels.ADSB);
  return kWindowBuilt;
}

int build_dynamic_window(int argc, char** argv) {
  int r = check_single_instance();
  if (r != kWindowBuilt) return r;
  ui::set_system_attribute(1420, 1);
  read_config_again();
  r = load_dynamic_panels();
  // A panel load failure ends the loop with -1.
  if (r < 0) return -1;
  ui::set_panel_attribute(panels.DYNA_MAIN, ui::PanelAttr::Title, kDynamicTitle);
  setup_about_box(DYNA_ABOUT_WEB, DYNA_ABOUT_VERSION);
  for (auto [panel, table] : {std::pair{panels.REP_PG3, int(REP_PG3_PG3_TBL1)}, {panels.REP_PG4, REP_PG4_PG4_TBL1},
                              {panels.REP_PG4, REP_PG4_PG4_TBL2}, {panels.REP_PG4, REP_PG4_PG4_TBL3},
                              {panels.REP_PG4, REP_PG4_PG4_TBL4}, {panels.REP_PG4, REP_PG4_PG4_TBL5},
                              {panels.REP_PG4, REP_PG4_PG4_TBL6}}) {
    ui::set_attribute(panel, table, ui::CtrlAttr::TableSetting1523, 0);
    ui::set_attribute(panel, table, ui::CtrlAttr::TableSetting1524, 0);
  }
  ui::set_value(panels.REP_PG2, REP_PG2_TEXTMSG_2, "Page 2 of 4");
  ui::set_value(panels.REP_PG3, REP_PG3_TEXTMSG_2, "Page 3 of 4");
  ui::set_value(panels.REP_PG4, REP_PG4_TEXTMSG_2, "Page 4 of 4");
  check_mode(MNBARDYNA_MODE_STATIC, MNBARDYNA_MODE_DYNAMIC, true);
  build_dynamic_tabs();
  show_latency_graph_ranges();
  read_config_again();
  fill_comm_port_lists();
  pass_reference_to_driver();
  show_aircraft_summary();
  // Repairs come right before the setup page is filled, so that page shows repaired values.
  repair_dynamic_settings();
  fill_dynamic_setup_page();
  choose_dynamic_test_set();
  show_file_name(panels.DYNA_MAIN, DYNA_MAIN_ADSBFILE, adsb_file_path);
  show_file_name(panels.DYNA_MAIN, DYNA_MAIN_NMEAFILE, nmea_file_path);
  ui::set_attribute(panels.LATENCY, LATENCY_LBLCALC, ui::CtrlAttr::Visible, 1);
  ui::set_attribute(panels.LATENCY, LATENCY_AVG, ui::CtrlAttr::Visible, 1);
  ui::set_value(panels.LATENCY, LATENCY_FILTEREN, app_settings.filter_enable);
  ui::set_value(panels.INST_SETUP, INST_SETUP_DYNAAUTOCONFIG, app_settings.dynamic_auto_config);
  set_led(panels.INST_SETUP, INST_SETUP_LED, "Test Stopped");
  set_led(panels.INST_SETUP, INST_SETUP_GPSFIX, "No GPS Position Fix");
  check_position_format(MNBARDYNA_SETTING_POSITIONFORMAT_DD_DDDD, MNBARDYNA_SETTING_POSITIONFORMAT_DD_MM_MMM,
                        MNBARDYNA_SETTING_POSITIONFORMAT_DD_MM_SS_SS);
  ui::set_value(panels.INST_SETUP, INST_SETUP_AUTO_SCROLL, app_settings.auto_scroll);
  char elapsed[32];
  // The test time starts from test_elapsed_seconds as it stands when the window is built.
  format_elapsed_time(test_elapsed_seconds, elapsed);
  ui::set_value(panels.INST_SETUP, INST_SETUP_TESTTIME, elapsed);
  // The command line is read only when the dynamic window is built.
  take_diagnostics_argument(argc, argv);
  ui::display_panel(panels.DYNA_MAIN);
  return kWindowBuilt;
}

int run_mode_loop(int argc, char** argv) {
  for (;;) {
    read_config_at_pass_start();
    // The paths are reset to kNoFile on each pass, so a file loaded in one mode does not carry
    // into the next.
    copy_text(adsb_file_path, kNoFile);
    copy_text(nmea_file_path, kNoFile);
    copy_text(uat_file_path, kNoFile);
    ui::set_system_attribute(1455, 1);
    // app_mode 1 builds the dynamic window; any other value builds the static one.
    const bool dynamic = app_settings.app_mode == 1;
    const int built = dynamic ? build_dynamic_window(argc, argv) : build_static_window();
    if (built != kWindowBuilt) return built;
    // Cleared after the build and before the UI runs, so an abort from the previous pass does not
    // end this pass's waits.
    abort_flag = 0;
    ui::set_sleep_policy(2);
    ui::run_user_interface();
    const bool switching = mode_switch_flag != 0;
    if (switching) {
      // The configuration is written only on a mode switch, so the next pass's
      // read_config_at_pass_start sees the new mode.
      write_config_file();
      mode_switch_flag = 0;
    }
    if (dynamic)
      discard_dynamic_panels();
    else
      discard_static_panels();
    // When the UI ends without a switch, the loop ends with 0 once the panels are discarded.
    if (!switching) return 0;
  }
}

}  // namespace varnel
