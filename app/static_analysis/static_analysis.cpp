/*
 * Runs the static analysis from the Data page's button. Each run first writes the registration of
 * the expected address on the airborne and ground address tables. With no capture loaded, it
 * reports that on the diagnostic line and empties the report. Otherwise it starts an error log,
 * clears both stores and reloads the loaded captures. analyze_static_compliance then checks each
 * state's rows after setting position_reference's altitude for that state, classifies the emitter,
 * builds the report, names the aircraft, fills the AC 20-165 table and writes the log. run_active
 * and run_requested turn a commit made during a run into one more pass.
 */
#include "app/static_analysis/static_analysis.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/capture/adsb_capture.h"
#include "app/capture/capture_fields.h"
#include "app/capture/data_tables.h"
#include "app/capture/icao_address.h"
#include "app/capture/uat_capture.h"
#include "app/core/error_log.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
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
  // Reads at most six hex digits of either case and stops at the first other character, so
  // "a1B2c3" gives 0xA1B2C3 and "12G4" gives 0x12.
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

// A path equal to kNoFile means that link has no capture loaded.
bool loaded(const char* path) { return std::strcmp(path, kNoFile) != 0; }

// The four emitter-category records in the order the classification falls back on.
enum Capture : int { kAdsbAir, kUatAir, kAdsbGnd, kUatGnd };
// Any value other than the first three, kUatGnd included, gives the UAT surface record.
const DecodedParam& category(int capture) {
  switch (capture) {
    case kAdsbAir: return adsb_store(kAirborne).emitter_category();
    case kUatAir: return uat_store(kAirborne).emitter_category();
    case kAdsbGnd: return adsb_store(kSurface).emitter_category();
    default: return uat_store(kSurface).emitter_category();
  }
}

// The first case whose captures are all present decides: all texts equal gives the
// named capture's text.
struct ClassCase {
  unsigned captures;  // bit per Capture
  int result;
};
constexpr unsigned bit(int c) { return 1u << c; }
// Order matters: the first case whose captures are all present is the only one tried. With UAT
// airborne, ADS-B ground and UAT ground present, the first four cases need ADS-B airborne and are
// skipped, so the fifth decides and gives ADS-B ground's text.
constexpr ClassCase kClassCases[] = {
    {bit(kAdsbAir) | bit(kUatAir) | bit(kAdsbGnd) | bit(kUatGnd), kAdsbAir},
    {bit(kAdsbAir) | bit(kUatAir) | bit(kAdsbGnd), kAdsbAir},
    {bit(kAdsbAir) | bit(kUatAir) | bit(kUatGnd), kAdsbAir},
    {bit(kAdsbAir) | bit(kAdsbGnd) | bit(kUatGnd), kAdsbAir},
    {bit(kUatAir) | bit(kAdsbGnd) | bit(kUatGnd), kAdsbGnd},
    {bit(kAdsbAir) | bit(kUatAir), kAdsbAir},
    {bit(kAdsbGnd) | bit(kUatGnd), kAdsbGnd},
    {bit(kAdsbAir) | bit(kAdsbGnd), kAdsbAir},
    {bit(kUatAir) | bit(kUatGnd), kUatAir},
};

// If the deciding case's texts differ, the result is kUnableClassification and later cases are not
// tried. Every case needs at least two captures, so a lone capture falls through to the last loop
// and gives its own text; no capture at all gives kUnableClassification.
const char* classification_of_captures() {
  unsigned present = 0;
  for (int c = kAdsbAir; c <= kUatGnd; ++c)
    if (category(c).present) present |= bit(c);
  for (const ClassCase& k : kClassCases) {
    if ((present & k.captures) != k.captures) continue;
    for (int c = kAdsbAir; c <= kUatGnd; ++c)
      if ((k.captures & bit(c)) && std::strcmp(category(c).text, category(k.result).text) != 0)
        return kUnableClassification;
    return category(k.result).text;
  }
  for (int c = kAdsbAir; c <= kUatGnd; ++c)
    if (present & bit(c)) return category(c).text;
  return kUnableClassification;
}

// Column 1 uses the airborne bits and column 2 the ground bits. Only the first set bit of pass,
// fail and no data is written, so pass wins when pass and fail are both set.
void show_ac20165_row(int row, int32_t flags, const int32_t (&bits)[2][3]) {
  static const char* const kTexts[3] = {"PASS", "FAIL", "No Data"};
  static const int kColors[3] = {0x00FF00, 0xFF0000, 0x000000};
  for (int column = 1; column <= 2; ++column) {
    for (int k = 0; k < 3; ++k) {
      if (!(flags & bits[column - 1][k])) continue;
      ui::set_cell_attribute(panels.ADSB, ADSB_AC20165TABLE, {column, row}, ui::CellAttr::TextColor, kColors[k]);
      ui::set_cell_value(panels.ADSB, ADSB_AC20165TABLE, {column, row}, kTexts[k]);
      break;
    }
  }
}

}  // namespace

int32_t reference_label_altitude(int state) {
  const int panel = state == kAirborne ? panels.POSITION : panels.POS_GND;
  const int control = state == kAirborne ? static_cast<int>(POSITION_ALTREF) : static_cast<int>(POS_GND_ALTREF);
  std::string label;
  ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
  return leading_int(label);
}

const char* classify_emitter() {
  const char* text = classification_of_captures();
  // The text is truncated to the summary field's size, and the caller gets that copy rather than
  // the classification table's text.
  std::snprintf(aircraft_summary.classification, sizeof aircraft_summary.classification, "%s", text);
  ui::set_value(panels.SUMMARY, SUMMARY_CLASSIFICATION, aircraft_summary.classification);
  return aircraft_summary.classification;
}

void name_tested_aircraft() {
  // A log that already has findings keeps its text; only the first store whose address check has
  // ok equal to 1 is named, masked to 24 bits.
  if (error_log_text[0] != '\0') return;
  for (const DecodedParamStore* s : {&adsb_store(kAirborne), &uat_store(kAirborne), &adsb_store(kSurface), &uat_store(kSurface)}) {
    if (s->address_group[kModeSAddress].ok != 1) continue;
    std::snprintf(error_log_text, kErrorLogTextSize, "Aircraft Tested: %06X\n",
                  static_cast<unsigned>(s->address_group[kModeSAddress].value) & 0xFFFFFFu);
    return;
  }
}

void show_ac20165_table(int32_t flags) {
  static const int32_t kAdsbBits[2][3] = {{kAdsbAirPass, kAdsbAirFail, kAdsbAirNoData},
                                          {kAdsbGndPass, kAdsbGndFail, kAdsbGndNoData}};
  static const int32_t kUatBits[2][3] = {{kUatAirPass, kUatAirFail, kUatAirNoData},
                                         {kUatGndPass, kUatGndFail, kUatGndNoData}};
  if (loaded(adsb_file_path)) show_ac20165_row(1, flags, kAdsbBits);
  if (loaded(uat_file_path)) show_ac20165_row(2, flags, kUatBits);
}

void analyze_static_compliance() {
  // Each check reads position_reference's altitude, so it must be set just before that state's
  // check; the surface value is the one left afterwards.
  position_reference.altitude_ft = reference_label_altitude(kAirborne);
  check_static_rows(kAirborne);
  position_reference.altitude_ft = reference_label_altitude(kSurface);
  check_static_rows(kSurface);
  classify_emitter();
  const int32_t flags = build_static_report();
  name_tested_aircraft();
  show_ac20165_table(flags);
  write_error_log();
}

namespace {
bool run_active = false;
bool run_requested = false;

void run_once();
}  // namespace

int run_static_analysis(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit || panel == 0 || panel != panels.DATAPNL || control != DATAPNL_STATICANALYSIS) return 0;
  // A run processes events (its popup, the end of its busy lock), where the operator may
  // load another capture: that start waits for the current run and then runs on the new
  // data, instead of running inside it and being overwritten by its stale end.
  run_requested = true;
  if (run_active) return 0;
  run_active = true;
  // Several commits during one run set the same flag, so they give just one more pass.
  while (run_requested) {
    run_requested = false;
    run_once();
  }
  run_active = false;
  return 0;
}

namespace {
void run_once() {
  show_expected_registration(panels.ADDRESS);
  show_expected_registration(panels.ADDR_GND);
  if (!loaded(adsb_file_path) && !loaded(uat_file_path)) {
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "Diagnostic Message:  No files loaded!!!");
    int lines = 0;
    ui::get_num_text_box_lines(panels.REPORT, REPORT_TEXTBOX, lines);
    // Lines are deleted only when the box has any.
    if (lines > 0) ui::delete_text_box_lines(panels.REPORT, REPORT_TEXTBOX, 0, -1);
    // Print and Save must not give the report of a capture that is no longer loaded.
    std::memset(static_report_text, 0, sizeof static_report_text);
    return;
  }
  begin_error_log();
  // A static error log never carries the cause blocks of an earlier dynamic test.
  std::memset(failed_test_flags, 0, sizeof failed_test_flags);
  // Both stores are cleared even when only one link is loaded, so an unloaded capture leaves no
  // old data for the checks.
  clear_adsb_data();
  clear_uat_data();
  if (loaded(adsb_file_path)) load_adsb_data();
  if (loaded(uat_file_path)) load_uat_data();
  analyze_static_compliance();
}
}  // namespace

}  // namespace varnel
