/*
 * Builds the static test report as one text by appending to a fixed buffer. The order is a first
 * page of antenna texts and AC 20-165 verdict lines, then for each state (airborne, then surface)
 * five category pages driven by the row tables, then the limits page. Each ReportRow names the
 * result array and index its verdict comes from, where its user-defined value is read, which store
 * record it shows, and which links' texts fill the ADS-B and UAT columns. Every append goes
 * through one helper that remembers the end, and build_static_report resets that end before it
 * starts. Pages end in form feeds, which the display copy turns into line feeds; the alert-cell
 * resets clear columns of every data table.
 */
#include "app/static_analysis/static_report.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "app/capture/code_tables.h"
#include "app/capture/data_tables.h"
#include "app/core/busy_lock.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/static_analysis/report_format.h"
#include "app/static_analysis/row_checks.h"
#include "app/static_analysis/static_analysis.h"
#include "app/static_analysis/verdicts.h"
#include "platform/ui/ui.h"

namespace varnel {

char static_report_text[kStaticReportSize];
char static_report_display[kStaticReportSize];

namespace {

constexpr char kAirborneRule[] = "------------------------------- AIRBORNE -------------------------------\n";
constexpr char kSurfaceRule[] = "-------------------------------- SURFACE -------------------------------\n";
// Extra metres allowed past a 3.0 m NACp bound in fix_phrase, airborne and surface respectively.
constexpr double kNacp11AllowanceAirM = 5.09;
constexpr double kNacp11AllowanceGndM = 1.27;
// Size of each buffer that holds a user-defined value or an empty column in append_row.
constexpr int kCellTextSize = 50;

// Every append stops at the buffer's end. The end is remembered, so that a report of
// some thousand appends is not measured again for each one.
std::size_t report_end = 0;
// The remembered end is trusted only while it is in range, points at a terminator, and follows a
// non-terminator; otherwise the text is measured again. At most room bytes are copied, one byte
// always being kept for the terminator, so overlong text is cut silently. For example, with the
// end at 127998, room is 1 and only the first byte of a five-byte text is copied.
void append(std::string_view text) {
  if (report_end >= kStaticReportSize || static_report_text[report_end] != '\0' ||
      (report_end > 0 && static_report_text[report_end - 1] == '\0'))
    report_end = std::strlen(static_report_text);
  const std::size_t room = kStaticReportSize - 1 - report_end;
  const std::size_t n = text.size() < room ? text.size() : room;
  std::memcpy(static_report_text + report_end, text.data(), n);
  report_end += n;
  static_report_text[report_end] = '\0';
}

// ---- Rows of the category pages -------------------------------------------------------

enum class Verdict : int { Identification, Physical, Position, Quality, Intervention, Status, None, Fix };
// Where the User-defined column of a row comes from: a data-table cell, the user tail number, the
// reference altitude, the reference position, or nothing.
enum class User : int { Row, Tail, Altitude, Reference, Empty };
// Which texts fill the ADS-B and UAT columns: both records, only one link's, or the tail numbers.
enum class Links : int { Both, AdsbOnly, UatOnly, Tail };

// One printed row: a label line with its verdict, a header row, and the User-defined/ADS-B/UAT
// values.
struct ReportRow {
  const char* label;
  Verdict verdict;
  int index;  // result field, or 0 latitude / 1 longitude for Fix
  User user;
  // Row of the data table whose column 2 holds the user value; used only with User::Row.
  int row;
  ParamGroup group;
  // Record index within group; -1 means the row has no store record and its link columns stay
  // empty.
  int record;
  Links links;
  // Replaces label in the surface section when set.
  const char* surface_label = nullptr;
  // Row printed only in the surface section.
  bool surface_only = false;
};

using G = ParamGroup;
using V = Verdict;

// The result index and the table row do not follow the listing order; for example, Mode 3/A reads
// identification[5] from table row 4. Intervention rows have no record and take their verdict from
// the user cell.
const ReportRow kAddressRows[] = {
    {"Mode S Addr:", V::Identification, 0, User::Row, 1, G::Address, kModeSAddress, Links::Both},
    {"Tail:", V::Identification, 1, User::Tail, 0, G::Address, 0, Links::Tail},
    {"Call Sign/Flight ID:", V::Identification, 2, User::Row, 3, G::Address, kFlightId, Links::Both},
    {"Mode 3/A Code:", V::Identification, 5, User::Row, 4, G::Address, kModeACode, Links::Both},
    {"UAT In:", V::Identification, 3, User::Row, 5, G::Address, kUatIn, Links::Both},
    {"1090ES In:", V::Identification, 4, User::Row, 6, G::Address, kEsIn, Links::Both},
    {"VFR Code(User Intervention):", V::Intervention, 0, User::Row, 7, G::Address, -1, Links::Both},
    {"IDENT Code(User Intervention):", V::Intervention, 0, User::Row, 8, G::Address, -1, Links::Both},
    {"ADS-B MOPS Version:", V::Identification, 6, User::Row, 9, G::Address, kMopsVersion, Links::AdsbOnly},
    {"UAT MOPS Version:", V::Identification, 7, User::Row, 10, G::Address, kMopsVersion, Links::UatOnly},
};
const ReportRow kPhysicalRows[] = {
    {"Aircraft Type (Emitter Cat):", V::Physical, 0, User::Row, 1, G::Physical, kEmitterCategory, Links::Both},
    {"Aircraft Length/Width:", V::Physical, 1, User::Row, 2, G::Physical, kLengthWidth, Links::Both},
    {"GPS Ant Longitudinal Axis:", V::Physical, 2, User::Row, 3, G::Physical, kAntennaLonOffset, Links::Both},
    {"GPS Ant Lateral Axis:", V::Physical, 3, User::Row, 4, G::Physical, kAntennaLatOffset, Links::Both},
};
// Altitude rows take the reference altitude and the Fix rows take the reference position in place
// of a table cell, which is why table rows 2, 3, 7 and 8 are never read here.
const ReportRow kPositionRows[] = {
    {"Air/Ground State:", V::Position, 0, User::Row, 1, G::Position, kAirGroundState, Links::Both},
    {"Pressure Alt (Baro):", V::Position, 1, User::Altitude, 0, G::Position, kBaroAltitude, Links::Both},
    {"GPS Alt (Geo):", V::Position, 2, User::Altitude, 0, G::Position, kGeoAltitude, Links::Both},
    {"Vertical Rate:", V::Position, 3, User::Row, 4, G::Position, kVerticalRate, Links::Both},
    {"True Heading:", V::Position, 4, User::Row, 5, G::Position, kTrueHeading, Links::Both},
    {"Magnetic Heading:", V::Position, 5, User::Row, 6, G::Position, kMagneticHeading, Links::Both},
    {"Airborne Position Lat:", V::Fix, 0, User::Reference, 0, G::Position, kReportedLatitude, Links::Both,
     "Surface Position Lat:"},
    {"Airborne Position Lon:", V::Fix, 1, User::Reference, 0, G::Position, kReportedLongitude, Links::Both,
     "Surface Position Lon:"},
    {"True Airspeed:", V::Position, 8, User::Row, 9, G::Position, kTrueAirspeed, Links::Both},
    {"Indicated Airspeed:", V::Position, 9, User::Row, 10, G::Position, kIndicatedAirspeed, Links::Both},
    {"Velocity East/West:", V::Position, 10, User::Row, 11, G::Position, kVelocityEw, Links::Both},
    {"Velocity North/South:", V::Position, 11, User::Row, 12, G::Position, kVelocityNs, Links::Both},
};
const ReportRow kQualityRows[] = {
    {"NAC - Velocity:", V::Quality, 3, User::Row, 1, G::Quality, kNacv, Links::Both},
    {"NIC Barometric:", V::Quality, 0, User::Row, 2, G::Quality, kNicBaro, Links::Both},
    {"NIC / NUC:", V::Quality, 1, User::Row, 3, G::Quality, kNic, Links::Both},
    {"NAC - Position:", V::Quality, 2, User::Row, 4, G::Quality, kNacp, Links::Both},
    {"SDA:", V::Quality, 4, User::Row, 5, G::Quality, kSda, Links::Both},
    {"SIL Supplement:", V::Quality, 5, User::Row, 6, G::Quality, kSilSupplement, Links::Both},
    {"Source Integrity Level:", V::Quality, 6, User::Row, 7, G::Quality, kSil, Links::Both},
    {"Geo Vertical Accuracy:", V::Quality, 7, User::Row, 8, G::Quality, kGva, Links::Both},
};
// Status rows compare the two links' texts and have no user value; Movement gets no verdict and
// shows only the ADS-B text.
const ReportRow kMiscRows[] = {
    {"TCAS Operational:", V::Status, 0, User::Empty, 0, G::Misc, kTcasStatus, Links::Both},
    {"TCAS Resolution Advisory:", V::Status, 0, User::Empty, 0, G::Misc, kTcasRa, Links::Both},
    {"Emergency Priority:", V::Status, 0, User::Empty, 0, G::Misc, kEmergency, Links::Both},
    {"Identification Switch Status:", V::Status, 0, User::Empty, 0, G::Misc, kIdentSwitch, Links::Both},
    {"Movement:", V::None, 0, User::Empty, 0, G::Misc, kMovement, Links::AdsbOnly, nullptr, true},
};

// One category page. heading is indexed by state, so the state must be 0 or 1; table picks one of
// a state's four data tables through data_table_panel(state * 4 + table).
struct Page {
  const char* heading[2];  // airborne, surface
  int table;               // -1: no data table
  std::span<const ReportRow> rows;
};
const Page kPages[] = {
    {{"Address/Call Sign Category (Airborne):\n", "Address/Call Sign Category (Surface):\n"}, 0, kAddressRows},
    {{"Physical Category (Airborne):\n", "Physical Category (Surface):\n"}, 1, kPhysicalRows},
    {{"Position Category (Airborne):\n", "Position Category (Surface):\n"}, 2, kPositionRows},
    {{"Quality Category (Airborne):\n", "Quality Category (Surface):\n"}, 3, kQualityRows},
    {{"Miscellaneous (Airborne):\n", "Miscellaneous (Surface):\n"}, -1, kMiscRows},
};

// Null for rows without a record (record below 0), so callers must check before use.
DecodedParam* record_of(DecodedParamStore& store, const ReportRow& r) {
  return r.record < 0 ? nullptr : store.record(r.group, r.record);
}

// Looks up the precomputed row result of the state by verdict kind. Status rows pass only when
// both links have the record present with equal text; a missing record on either side gives "not
// compared".
int32_t row_code(int state, const ReportRow& r) {
  const StaticRowResults& res = static_row_results[state];
  switch (r.verdict) {
    case V::Identification: return res.identification[r.index];
    case V::Physical: return res.physical[r.index];
    case V::Position: return res.position[r.index];
    case V::Quality: return res.quality[r.index];
    case V::Status: {
      const DecodedParam* a = record_of(adsb_store(state), r);
      const DecodedParam* u = record_of(uat_store(state), r);
      if (!a || !u || !a->present || !u->present) return kRowNotCompared;
      return std::strcmp(a->text, u->text) == 0 ? kRowPass : kRowFail;
    }
    default: return kRowNotCompared;
  }
}

// Matches the user cell exactly; any other text, the empty cell included, is "Not Tested".
const char* intervention_phrase(const char* cell) {
  if (std::strcmp(cell, "Pass") == 0) return "PASS\n";
  if (std::strcmp(cell, "Fail") == 0) return "FAIL*****\n";
  return "Not Tested\n";
}

// "ADS-B 3.2m error PASS" of one link's position in a state.
std::string fix_phrase(bool uat, int state) {
  std::string phrase = uat ? "UAT " : "ADS-B ";
  // The error slots are indexed as base + state, so each link's airborne and surface slots must be
  // adjacent, in that order.
  const int slot = (uat ? kErrUatAir : kErrAdsbAir) + state;
  // A position that was never judged (no longitude, no NACp) has no error to print.
  if (!position_error_computed[slot]) return phrase + verdict_text(kRowNotCompared);
  const double error = position_error_m[slot];
  const double bound = nacp_epu_bound((uat ? uat_store(state) : adsb_store(state)).nacp().value);
  bool pass = error < bound;
  if (!pass && bound == 3.0) pass = error < bound + (state == kAirborne ? kNacp11AllowanceAirM : kNacp11AllowanceGndM);
  char number[48];
  std::snprintf(number, sizeof number, "%.1fm error ", error);
  return phrase + number + (pass ? "PASS\n" : "FAIL*****\n");
}

// Appends a row's label line, header row, compare row and blank line. Fix rows get one error line
// per link whose record is present, and those records' texts are then rewritten in the current
// lat/lon format. This changes the stores, and because it happens before the compare row is built,
// that row shows the rewritten text.
void append_row(int state, int panel, const ReportRow& r) {
  char user[kCellTextSize] = "";
  char empty_adsb[kCellTextSize] = "", empty_uat[kCellTextSize] = "";
  switch (r.user) {
    case User::Row: ui::get_cell_value(panel, kDataTableControl, {2, r.row}, user, sizeof user); break;
    case User::Tail: std::snprintf(user, sizeof user, "%s", tail_numbers[state][kTailUser].tail_text); break;
    // The reference altitude is truncated to whole feet by the cast.
    case User::Altitude: std::snprintf(user, sizeof user, "%dft", static_cast<int>(reference_label_altitude(state))); break;
    case User::Reference:
      std::snprintf(user, sizeof user, "%s",
                    format_lat_lon(r.index == 0 ? position_reference.latitude_deg : position_reference.longitude_deg,
                                   r.index));
      break;
    case User::Empty: break;
  }
  DecodedParam* adsb = record_of(adsb_store(state), r);
  DecodedParam* uat = record_of(uat_store(state), r);

  // The surface label is used only in the surface section and only where the row defines one.
  const char* label = state == kSurface && r.surface_label ? r.surface_label : r.label;
  if (r.verdict == V::Fix) {
    const bool a = adsb && adsb->present, u = uat && uat->present;
    if (a) append(label_line(label, fix_phrase(false, state)));
    if (u) append(label_line(label, fix_phrase(true, state)));
    if (!a && !u) append(label_line(label, verdict_text(kRowNotCompared)));
    for (DecodedParam* p : {adsb, uat})
      if (p && p->present) set_param_text(*p, format_lat_lon(parse_lat_lon(p->text), r.index));
  } else if (r.verdict == V::Intervention) {
    append(label_line(label, intervention_phrase(user)));
  } else {
    append(label_line(label, verdict_text(row_code(state, r))));
  }

  char h1[] = "User-defined", h2[] = "ADS-B", h3[] = "UAT";
  append(format_compare_row(h1, h2, h3));
  char* adsb_text = empty_adsb;
  char* uat_text = empty_uat;
  // Tail rows take both link columns from the tail numbers; other rows leave a column empty when
  // its record is missing or the row is limited to the other link.
  if (r.links == Links::Tail) {
    adsb_text = tail_numbers[state][kTailAdsb].tail_text;
    uat_text = tail_numbers[state][kTailUat].tail_text;
  } else {
    if (adsb && r.links != Links::UatOnly) adsb_text = adsb->text;
    if (uat && r.links != Links::AdsbOnly) uat_text = uat->text;
  }
  append(format_compare_row(user, adsb_text, uat_text));
  append("\n");
}

// Each page gets its heading, its rows and a closing form feed. The Miscellaneous page has no data
// table, so panel 0 is passed; its rows are all User::Empty and never read a cell. surface_only
// rows are skipped in the airborne section.
void append_section(int state) {
  append(state == kAirborne ? kAirborneRule : kSurfaceRule);
  append("\n");
  for (const Page& page : kPages) {
    append(page.heading[state]);
    append("\n");
    const int panel = page.table < 0 ? 0 : data_table_panel(state * 4 + page.table);
    for (const ReportRow& r : page.rows)
      if (!r.surface_only || state == kSurface) append_row(state, panel, r);
    append("\f");
  }
}

// "PASS", "FAIL*****" or "No Data" by the first of the three bits set; nothing when none.
void append_verdict_line(const char* label, int32_t flags, int32_t pass, int32_t fail, int32_t no_data) {
  append(label);
  if (flags & pass) append("PASS");
  else if (flags & fail) append("FAIL*****");
  else if (flags & no_data) append("No Data");
  append("\n");
}

// Prints the antenna texts from the airborne stores, then judges ADS-B and prints its two lines
// before UAT is judged. Both judgements also write alert cells and log failed items. The UAT bits
// are ORed into the ADS-B bits, and the union is returned.
int32_t append_first_page() {
  const DecodedParam& adsb_antenna = adsb_store(kAirborne).antenna_tested();
  const DecodedParam& uat_antenna = uat_store(kAirborne).antenna_tested();
  append("ADS-B Antenna Tested:  ");
  append(adsb_antenna.present ? adsb_antenna.text : "No Data");
  append("\nUAT Antenna Tested:  ");
  append(uat_antenna.present ? uat_antenna.text : "No Data");
  append("\n\n");
  int32_t flags = judge_adsb_ac20165();
  append_verdict_line("ADS-B AC20-165 Airborne:  ", flags, kAdsbAirPass, kAdsbAirFail, kAdsbAirNoData);
  append("\n");
  append_verdict_line("ADS-B AC20-165 Surface:  ", flags, kAdsbGndPass, kAdsbGndFail, kAdsbGndNoData);
  append("\n");
  flags |= judge_uat_ac20165();
  append_verdict_line("UAT AC20-165 Airborne:  ", flags, kUatAirPass, kUatAirFail, kUatAirNoData);
  append("\n");
  append_verdict_line("UAT AC20-165 Surface:  ", flags, kUatGndPass, kUatGndFail, kUatGndNoData);
  append("\f");
  return flags;
}

// ---- Limits page -----------------------------------------------------------------------

constexpr int32_t kNicMin = 7, kNacpMin = 8, kNacvMin = 1, kSilMin = 3, kSdaMin = 2;

// Returns the text before the first mark, or the whole text when the mark is absent; for example,
// "abc (x)" cut at '(' gives "abc ".
std::string cut_at(const char* text, char mark) {
  std::string s = text;
  const std::size_t p = s.find(mark);
  return p == std::string::npos ? s : s.substr(0, p);
}

// One line of the limits page: a link's quality record and its inclusive minimum.
struct LimitLine {
  const char* label;
  bool uat;
  int record;
  int32_t limit;
};
const LimitLine kLimitLines[] = {
    {"ADS-B NIC:  ", false, kNic, kNicMin},   {"ADS-B NACP:  ", false, kNacp, kNacpMin},
    {"ADS-B NACV:  ", false, kNacv, kNacvMin}, {"ADS-B SIL:  ", false, kSil, kSilMin},
    {"ADS-B SDA:  ", false, kSda, kSdaMin},   {"UAT NIC:  ", true, kNic, kNicMin},
    {"UAT NACP:  ", true, kNacp, kNacpMin},   {"UAT NACV:  ", true, kNacv, kNacvMin},
    {"UAT SIL:  ", true, kSil, kSilMin},      {"UAT SDA:  ", true, kSda, kSdaMin},
};

// Writes the ten link lines of a state, putting a newline before each one except the first. A
// record counts only when present equals 1; the value passes when it is at least the limit, so a
// NACp of 8 passes and a 7 fails.
void append_link_lines(int state) {
  bool first = true;
  for (const LimitLine& l : kLimitLines) {
    if (!first) append("\n");
    first = false;
    const DecodedParam& p = (l.uat ? uat_store(state) : adsb_store(state)).quality_group[l.record];
    std::string label = l.label;
    if (p.present == 1) label += p.text;
    const int32_t code = p.present != 1 ? kRowNotCompared : p.value >= l.limit ? kRowPass : kRowFail;
    append(label_line(label, verdict_text(code)));
  }
}

}  // namespace

// Each minimum is printed through the same formatter used for records: it is written into a fresh
// record and the text is cut before '(' or '/'. The record is reset between uses so no earlier
// text carries over. The SIL formatter takes a whole quality group, so a local group is filled
// with the SIL minimum and a supplement of 0.
void append_limits_block() {
  append("Limits (per Title 14 Code of Federal Regulations Section 91.227):\n");
  append("NIC:   >=" + std::to_string(kNicMin) + "\n");
  DecodedParam scratch{};
  scratch.value = kNacpMin;
  format_nacp_epu(&scratch);
  append("NACP:  " + cut_at(scratch.text, '(') + "\n");
  scratch = DecodedParam{};
  scratch.value = kNacvMin;
  format_nacv(&scratch);
  append("NACV:  " + cut_at(scratch.text, '(') + "\n");
  DecodedParam group[kQualityRecords]{};
  group[kSil].value = kSilMin;
  group[kSilSupplement].value = 0;
  format_sil(group);
  append("SIL:   " + cut_at(group[kSil].text, '/') + "\n");
  scratch = DecodedParam{};
  scratch.value = kSdaMin;
  format_sda(&scratch);
  append("SDA:   " + cut_at(scratch.text, '/') + "\n\n\n");
  append(kAirborneRule);
  append("\n");
  append_link_lines(kAirborne);
  append("\n\n");
  append(kSurfaceRule);
  append("\n");
  append_link_lines(kSurface);
}

// The busy flag is cleared on both exits. When the popup cannot be loaded, 0 is returned before
// either buffer is touched, so the previous report stays.
int32_t build_static_report() {
  set_ui_busy(1);
  const int popup = ui::load_panel(panels.ADSB, kInstrumentUir, STATICINIT);
  if (popup <= 0) {
    set_ui_busy(0);
    return 0;
  }
  panels.initializing_popup = popup;
  ui::set_panel_position(popup, 200, 200);
  ui::set_value(popup, STATICINIT_DESC, "Analyzing data...");
  ui::set_attribute(popup, STATICINIT_ABORT, ui::CtrlAttr::Visible, 0);
  ui::set_panel_attribute(popup, ui::PanelAttr::Height, 57);
  ui::display_panel(popup);

  // Both must be reset. With only the first byte cleared, an end still pointing at the old
  // terminator would pass append's check, and new text would land beyond the string's end.
  static_report_text[0] = '\0';
  report_end = 0;
  int lines = 0;
  ui::get_num_text_box_lines(panels.REPORT, REPORT_TEXTBOX, lines);
  // Empties the report tab's text box when it has any lines.
  if (lines > 0) ui::delete_text_box_lines(panels.REPORT, REPORT_TEXTBOX, 0, -1);

  const int32_t flags = append_first_page();
  append_section(kAirborne);
  append_section(kSurface);
  append("Accuracy and Integrity Performance:\n\n");
  append_limits_block();

  // Only the report is copied: what lies past its end is never read.
  const std::size_t length = strnlen(static_report_text, kStaticReportSize - 1);
  std::memcpy(static_report_display, static_report_text, length);
  static_report_display[length] = '\0';
  // Only the display copy loses its form feeds; static_report_text keeps them as page breaks.
  for (std::size_t i = 0; i < length; ++i)
    static_report_display[i] = static_report_display[i] == '\f' ? '\n' : static_report_display[i];
  ui::reset_text_box(panels.REPORT, REPORT_TEXTBOX, static_report_display);

  // The popup handle is cleared after discarding, so nothing else uses a dead panel.
  ui::discard_panel(popup);
  panels.initializing_popup = 0;
  set_ui_busy(0);
  return flags;
}

// ---- Alert cells -----------------------------------------------------------------------

namespace {
// Puts every listed column of every data table back to the reset state, for rows 1 through the
// table's current row count.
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
