// The static report built from results, stores and tables: first page, category pages,
// position phrases, the limits page, the display copy; then the end of a run: the
// classification, the line naming the aircraft and the AC 20-165 table.
#include "app/static_analysis/static_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/capture/data_tables.h"
#include "app/core/error_log.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/shell/mode_loop.h"
#include "app/static_analysis/report_format.h"
#include "app/static_analysis/row_checks.h"
#include "app/static_analysis/static_analysis.h"
#include "app/static_analysis/verdicts.h"
#include "app/ui/data_uir.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"
#include "tests/app/capture/capture_fixture.h"
#include "tests/app/shell/window_fixture.h"
#include "tests/app/static_analysis/put_param.h"

namespace varnel {
namespace {

// Splits on every occurrence of mark and always returns at least one element; a trailing mark
// gives an empty last element, so "a\fb" yields {"a", "b"} and "a\f" yields {"a", ""}.
std::vector<std::string> split(const std::string& text, char mark) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(mark, start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

using testing::put;

// The dot run that pads a label line out to its phrase.
std::string dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }
// What follows the label and its dots.
std::string phrase_of(const std::string& line) {
  // If the line has no colon, npos + 1 wraps to 0 and the search starts at the beginning. The
  // search skips only dots, so "TCAS Operational:....PASS" gives "PASS", but "ADS-B NIC:
  // 8....PASS" would start at the spaces.
  const std::size_t colon = line.find(':');
  const std::size_t start = line.find_first_not_of('.', colon + 1);
  return start == std::string::npos ? std::string() : line.substr(start);
}
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The column header and the all-dash row printed under each physical-category label; the golden
// page below expects exactly these spacings.
const std::string kHeader = "User-defined" + blanks(21) + "ADS-B" + blanks(32) + "UAT\n";
const std::string kEmptyRow = "- - - -" + blanks(25) + "- - - -" + blanks(29) + "- - - -\n";

// Builds the static window and clears every global the report reads: abort flag, capture stores,
// error log, position reference, position errors and their computed flags, and all row verdicts.
// Each test therefore starts from a report in which every row shows "No Comparison Performed"
// unless the test sets it.
class StaticReport : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // ASSERT inside SetUp stops the test if the window does not build, so no test runs against
    // missing panels.
    ASSERT_EQ(build_static_window(), 1);
    abort_flag = 0;
    clear_capture_stores();
    clear_error_log_text();
    position_reference = {};
    std::fill(std::begin(position_error_m), std::end(position_error_m), 0.0);
    std::fill(std::begin(position_error_computed), std::end(position_error_computed), 0);
    for (StaticRowResults& r : static_row_results) {
      std::fill(std::begin(r.identification), std::end(r.identification), kRowNotCompared);
      std::fill(std::begin(r.physical), std::end(r.physical), kRowNotCompared);
      std::fill(std::begin(r.position), std::end(r.position), kRowNotCompared);
      std::fill(std::begin(r.quality), std::end(r.quality), kRowNotCompared);
    }
  }
  void TearDown() override {
    clear_capture_stores();
    clear_error_log_text();
    // Empties the report text so a later test cannot read this test's report.
    static_report_text[0] = '\0';
    WindowFixture::TearDown();
  }
  // Writes text into column 2 of the given row and asserts the write succeeded; the data table
  // panels are indexed with four tables per state, hence state * 4 + table.
  static void expect_cell(int state, int table, int row, const std::string& text) {
    ASSERT_EQ(ui::set_cell_value(data_table_panel(state * 4 + table), kDataTableControl, {2, row}, text), 0) << text;
  }
  static std::vector<std::string> pages() { return split(static_report_text, '\f'); }
  static std::vector<std::string> lines() { return split(static_report_text, '\n'); }
  // The label lines that begin with label.
  static std::vector<std::string> labelled(const std::string& label) {
    std::vector<std::string> out;
    for (const std::string& l : lines())
      if (l.rfind(label, 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(StaticReport, GoldenFirstPageAndPhysicalPage) {
  put(adsb_store(kAirborne).antenna_tested(), "Top");
  put(adsb_store(kAirborne).emitter_category(), "Light");
  put(uat_store(kAirborne).emitter_category(), "Light [<15500 lbs]");
  static_row_results[kAirborne].physical[0] = kRowPass;

  // The emitter categories are data, the rest of a PASS is missing.
  EXPECT_EQ(build_static_report(), kAdsbAirFail | kAdsbGndNoData | kUatAirFail | kUatGndNoData);
  // 1 first page + 5 airborne + 5 surface + 1 limits page = 12, so the text holds 11 form feeds.
  const std::vector<std::string> p = pages();
  // First page, five category pages per state, the limits page.
  ASSERT_EQ(p.size(), 12u);
  EXPECT_EQ(p[0],
            "ADS-B Antenna Tested:  Top\n"
            "UAT Antenna Tested:  No Data\n"
            "\n"
            "ADS-B AC20-165 Airborne:  FAIL*****\n"
            "\n"
            "ADS-B AC20-165 Surface:  No Data\n"
            "\n"
            "UAT AC20-165 Airborne:  FAIL*****\n"
            "\n"
            "UAT AC20-165 Surface:  No Data\n");
  // A prefix check that the first category page opens with the airborne banner and the
  // address/call sign category.
  EXPECT_EQ(p[1].rfind("------------------------------- AIRBORNE -------------------------------\n\n"
                       "Address/Call Sign Category (Airborne):\n\nMode S Addr:",
                       0),
            0u);
  // Every label line here is 74 characters, for example 28 + 42 + "PASS" (4) = 74 and 22 + 29 +
  // "No Comparison Performed" (23) = 74. The UAT value "Light [<15500 lbs]" is too wide for its
  // column, so it breaks and continues on a line indented by 68 blanks.
  EXPECT_EQ(p[2], "Physical Category (Airborne):\n\n"
                  "Aircraft Type (Emitter Cat):" + dots(42) + "PASS\n" + kHeader +
                  "- - - -" + blanks(26) + "Light" + blanks(27) + "Light [<15500\n" + blanks(68) + " lbs]\n\n" +
                  "Aircraft Length/Width:" + dots(29) + "No Comparison Performed\n" + kHeader + kEmptyRow + "\n" +
                  "GPS Ant Longitudinal Axis:" + dots(25) + "No Comparison Performed\n" + kHeader + kEmptyRow + "\n" +
                  "GPS Ant Lateral Axis:" + dots(30) + "No Comparison Performed\n" + kHeader + kEmptyRow + "\n");
  // Pages 1 to 5 are airborne, so page 6 opens the surface half with its banner.
  EXPECT_EQ(p[6].rfind("-------------------------------- SURFACE -------------------------------\n\n", 0), 0u);
  EXPECT_EQ(p[11].rfind("Accuracy and Integrity Performance:\n\nLimits (per Title", 0), 0u);
  // The report ends with the surface UAT SDA line and its line feed.
  const std::string all = static_report_text;
  // 10 for "UAT SDA:  " + 41 dots + 23 for the phrase = 74 characters, plus the line feed, gives
  // 75.
  EXPECT_EQ(all.substr(all.size() - 75), "UAT SDA:  " + dots(41) + "No Comparison Performed\n");

  // The display copy and the report tab: each page break one more line feed.
  std::string display = all;
  // The display copy is the report with each form feed turned into a line feed; the report tab
  // must show that same text and no form feed.
  std::replace(display.begin(), display.end(), '\f', '\n');
  EXPECT_EQ(std::string(static_report_display), display);
  std::string box;
  ui::get_value(panels.REPORT, REPORT_TEXTBOX, box);
  EXPECT_EQ(box.find('\f'), std::string::npos);
  EXPECT_EQ(box, display);
  EXPECT_EQ(panels.initializing_popup, 0);
}

// The builder processes events while it narrows a line that is too wide; that is work, and
// the toolkit must not put it to sleep (the virtual clock would move on).
TEST_F(StaticReport, BuildingTheReportNeverSleeps) {
  // Each 40-character flight ID is too wide for its column, which forces the narrowing path.
  const std::string wide_adsb(40, 'A'), wide_uat(40, 'U');
  put(adsb_store(kAirborne).flight_id(), wide_adsb.c_str());
  put(uat_store(kAirborne).flight_id(), wide_uat.c_str());
  const double start = sys::timer_seconds();
  build_static_report();
  // Any sleep would move the virtual clock, so an unchanged reading shows none happened.
  EXPECT_EQ(sys::timer_seconds(), start);
  // With no room left, the dashes and the two wide values follow one another with no padding.
  EXPECT_NE(std::string(static_report_text).find("- - - -" + wide_adsb + wide_uat), std::string::npos);
}

// Any line containing ".." counts as a label line. All of them must be exactly 74 wide, and more
// than 90 must exist, so the check cannot pass on a nearly empty report.
TEST_F(StaticReport, EveryFittingLabelLineIs74Characters) {
  put(adsb_store(kAirborne).mode_s_address(), "0A1B2C");
  // Set verdicts give some label lines a long phrase, which tests the width rule beyond the
  // default phrase.
  static_row_results[kAirborne].identification[0] = kRowPass;
  static_row_results[kSurface].quality[6] = kRowPassUserBelowLimit;
  build_static_report();
  int label_lines = 0;
  for (const std::string& l : lines()) {
    if (l.find("..") == std::string::npos) continue;
    ++label_lines;
    EXPECT_EQ(l.size(), 74u) << l;
  }
  EXPECT_GT(label_lines, 90);
  // A 23-character label plus a 49-character phrase leaves room for only 2 dots. back() takes the
  // last such line, which is the one the surface quality verdict drives.
  EXPECT_EQ(labelled("Source Integrity Level:").back(),
            "Source Integrity Level:..PASS but User-defined does not meet AC20-165*****");
}

// The phrase of a user-intervention row follows the text typed into column 2 of row 7 of the first
// airborne table; a blank cell " " reads as "Not Tested".
TEST_F(StaticReport, UserInterventionRowsFollowTheCellText) {
  struct Case {
    const char* cell;
    const char* phrase;
  };
  const Case cases[] = {{"Pass", "PASS"}, {"Fail", "FAIL*****"}, {" ", "Not Tested"}};
  for (const Case& c : cases) {
    expect_cell(kAirborne, 0, 7, c.cell);
    build_static_report();
    const std::string label = "VFR Code(User Intervention):";
    // The dot count is whatever brings the line to 74; with the 28-character label and "PASS",
    // that is 74 - 32 = 42 dots.
    EXPECT_EQ(labelled(label).front(), label + dots(74 - static_cast<int>(label.size() + std::strlen(c.phrase))) + c.phrase)
        << c.cell;
  }
}

TEST_F(StaticReport, StatusRowsCompareBothLinksCaseSensitively) {
  struct Case {
    const char* adsb;
    const char* uat;  // nullptr: absent
    const char* phrase;
  };
  const Case cases[] = {{"Operational", "Operational", "PASS"},
                        {"Operational", "operational", "FAIL*****"},
                        {"Operational", nullptr, "No Comparison Performed"}};
  for (const Case& c : cases) {
    // The stores are cleared for each case, because SetUp runs only once for the whole loop.
    clear_capture_stores();
    put(adsb_store(kAirborne).tcas_status(), c.adsb);
    if (c.uat) put(uat_store(kAirborne).tcas_status(), c.uat);
    build_static_report();
    const std::string line = labelled("TCAS Operational:").front();
    EXPECT_EQ(phrase_of(line), c.phrase) << c.uat;
  }
}

// The cases bracket the bound for each NACp and state. At NACp 9 an error exactly at the bound
// fails, so a PASS needs strictly less. 29.96 still passes yet prints as "30.0", because the error
// is shown with one decimal. NACp 0 and 12 fail even with zero error.
TEST_F(StaticReport, PositionPhrasesAgainstTheNacpBound) {
  struct Case {
    int state;
    int nacp;
    double error;
    const char* verdict;
  };
  const Case cases[] = {
      {kAirborne, 11, 8.0, "8.0m error PASS"},   {kAirborne, 11, 8.1, "8.1m error FAIL*****"},
      {kSurface, 11, 4.2, "4.2m error PASS"},    {kSurface, 11, 4.3, "4.3m error FAIL*****"},
      {kAirborne, 9, 30.0, "30.0m error FAIL*****"},  // equal to the bound
      {kAirborne, 9, 29.96, "30.0m error PASS"},
      {kAirborne, 0, 0.0, "0.0m error FAIL*****"}, {kSurface, 12, 0.0, "0.0m error FAIL*****"},
  };
  for (const Case& c : cases) {
    clear_capture_stores();
    put(adsb_store(c.state).reported_latitude(), "39 02 15.25N");
    // Only the value counts here; the text is left empty.
    put(adsb_store(c.state).nacp(), "", c.nacp);
    // The ADS-B error slot of a state is kErrAdsbAir plus the state. The computed flag must be
    // set, or the report treats the error as absent.
    position_error_m[kErrAdsbAir + c.state] = c.error;
    position_error_computed[kErrAdsbAir + c.state] = 1;
    build_static_report();
    const std::string label = c.state == kAirborne ? "Airborne Position Lat:" : "Surface Position Lat:";
    const std::vector<std::string> found = labelled(label);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(phrase_of(found[0]), std::string("ADS-B ") + c.verdict) << c.error;
  }
}

// A link gets its own position line only when it has a record for that row; with no record on
// either link, a single unprefixed line appears.
TEST_F(StaticReport, PositionRowsShowEachPresentLink) {
  // Only the UAT latitude: one line for UAT; no record at all: "No Comparison Performed".
  put(uat_store(kAirborne).reported_latitude(), "39 02 15.25N");
  put(uat_store(kAirborne).nacp(), "", 9);
  position_error_m[kErrUatAir] = 3.24;
  position_error_computed[kErrUatAir] = 1;
  // Both longitudes, the ADS-B one never judged (no NACp or latitude with it).
  put(adsb_store(kAirborne).reported_longitude(), "77 30 00.50W");
  put(uat_store(kAirborne).reported_longitude(), "77 30 00.50W");
  build_static_report();
  const std::vector<std::string> lat = labelled("Airborne Position Lat:");
  ASSERT_EQ(lat.size(), 1u);
  // 22 + 33 dots + 19 = 74; the stored error 3.24 prints as 3.2.
  EXPECT_EQ(lat[0], "Airborne Position Lat:" + dots(33) + "UAT 3.2m error PASS");
  const std::vector<std::string> lon = labelled("Airborne Position Lon:");
  ASSERT_EQ(lon.size(), 2u);
  EXPECT_EQ(phrase_of(lon[0]), "ADS-B No Comparison Performed");
  // The UAT longitude is judged with the same error and NACp as its latitude, so it shows the same
  // 3.2 m PASS.
  EXPECT_EQ(phrase_of(lon[1]), "UAT 3.2m error PASS");
  const std::vector<std::string> ground = labelled("Surface Position Lat:");
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_EQ(phrase_of(ground[0]), "No Comparison Performed");
}

// Building the report rewrites each stored position text in the format set in app_settings.
TEST_F(StaticReport, PositionTextsAreRewrittenInTheCurrentFormat) {
  app_settings.position_format = 0;
  const std::string expected = format_lat_lon(parse_lat_lon("39 02 15.25N"), 0);
  // Guards against a trivially passing test: the input must differ from its formatted form, or a
  // rewrite would go unseen.
  ASSERT_NE(expected, "39 02 15.25N");
  put(adsb_store(kAirborne).reported_latitude(), "39 02 15.25N");
  build_static_report();
  EXPECT_STREQ(adsb_store(kAirborne).reported_latitude().text, expected.c_str());
  EXPECT_NE(std::string(static_report_text).find(expected), std::string::npos);
}

// Each state's altitude column takes its value from that state's reference button label, with the
// space removed: "5000 ft" becomes "5000ft".
TEST_F(StaticReport, AltitudeColumnOfEachStateFromItsOwnLabel) {
  ui::set_attribute(panels.POSITION, POSITION_ALTREF, ui::CtrlAttr::LabelText, "5000 ft");
  ui::set_attribute(panels.POS_GND, POS_GND_ALTREF, ui::CtrlAttr::LabelText, "120 ft");
  build_static_report();
  const std::vector<std::string> p = pages();
  // Page 3 is an airborne category page and page 8 (3 + 5) is its surface counterpart.
  EXPECT_NE(p[3].find("\n5000ft "), std::string::npos);
  EXPECT_NE(p[8].find("\n120ft "), std::string::npos);
}

// The values come from the stores: ADS-B NIC 8 against >=7 passes, NACV 0 fails, SIL 2 fails, SDA
// 2 and NACP 8 pass. The surface UAT NIC of 6 fails, and its SDA is not counted as present.
TEST_F(StaticReport, LimitsPage) {
  put(adsb_store(kAirborne).nic(), "8", 8);
  put(adsb_store(kAirborne).nacp(), "EPU<92.6m(0.05nmi)", 8);
  put(adsb_store(kAirborne).nacv(), "unknown or >=10m/s", 0);
  put(adsb_store(kAirborne).sda(), "anything", 2);
  put(adsb_store(kAirborne).sil(), "<=1e-5", 2);
  put(uat_store(kSurface).nic(), "6", 6);
  put(uat_store(kSurface).sda(), "2", 2);
  uat_store(kSurface).sda().present = 2;  // only 1 counts as present
  build_static_report();
  const std::vector<std::string> p = pages();
  const std::vector<std::string> l = split(p.back(), '\n');
  // The limits header, the airborne banner and the first NIC line take exactly 14 lines.
  const std::vector<std::string> head(l.begin(), l.begin() + 14);
  const std::vector<std::string> expected = {
      "Accuracy and Integrity Performance:", "",
      "Limits (per Title 14 Code of Federal Regulations Section 91.227):", "NIC:   >=7", "NACP:  EPU<92.6m",
      "NACV:  <10m/s", "SIL:   <=1e-7", "SDA:   <=1e-5", "", "",
      "------------------------------- AIRBORNE -------------------------------", "",
      "ADS-B NIC:  8" + dots(57) + "PASS", ""};
  EXPECT_EQ(head, expected);
  const auto line = [&](const std::string& label) {
    for (const std::string& s : l)
      if (s.rfind(label, 0) == 0) return s;
    return std::string();
  };
  // 31 + 39 dots + "PASS" = 74. Unlike the category pages, the value sits after the label and the
  // dots pad what is left.
  EXPECT_EQ(line("ADS-B NACP:  "), "ADS-B NACP:  EPU<92.6m(0.05nmi)" + dots(39) + "PASS");
  EXPECT_EQ(line("ADS-B NACV:  "), "ADS-B NACV:  unknown or >=10m/s" + dots(34) + "FAIL*****");
  EXPECT_EQ(line("ADS-B SIL:  "), "ADS-B SIL:  <=1e-5" + dots(47) + "FAIL*****");
  EXPECT_EQ(line("ADS-B SDA:  "), "ADS-B SDA:  anything" + dots(50) + "PASS");
  // The first "UAT NIC:" line is the airborne one, which has no data.
  EXPECT_EQ(line("UAT NIC:  "), "UAT NIC:  " + dots(41) + "No Comparison Performed");  // airborne first
  // Searching only from the surface banner on keeps the airborne UAT lines out of the matches.
  const std::string surface = p.back().substr(p.back().find("SURFACE"));
  EXPECT_NE(surface.find("\nUAT NIC:  6" + dots(54) + "FAIL*****\n"), std::string::npos);
  EXPECT_NE(surface.find("\nUAT SDA:  " + dots(41) + "No Comparison Performed\n"), std::string::npos);
  EXPECT_EQ(surface.substr(surface.size() - 1), "\n");
}

// ---- End of a run ----------------------------------------------------------------------

TEST_F(StaticReport, ClassificationFromTheFourEmitterCategories) {
  struct Case {
    const char* adsb_air;
    const char* uat_air;
    const char* adsb_gnd;
    const char* uat_gnd;  // nullptr: not captured
    const char* expected;
  };
  const char* unable = "Unable to determine classification";
  const Case cases[] = {
      {"Light", "Light", nullptr, nullptr, "Light"},
      {"Light", "Light", "Light", "Light", "Light"},
      {"Light", "Light", "Light", "Small", unable},
      {"Light", "Light", "Small", nullptr, unable},
      {"Light", nullptr, nullptr, "Small", "Light"},  // no pair: the first present, unjudged
      {nullptr, "Small", "Small", "Small", "Small"},
      {nullptr, nullptr, "Light", "Small", unable},
      {nullptr, "Light", nullptr, "Light", "Light"},
      {"Light", "light", nullptr, nullptr, unable},  // letter case counts
      {nullptr, nullptr, nullptr, "Rotorcraft", "Rotorcraft"},
      {nullptr, nullptr, nullptr, nullptr, unable},
  };
  for (const Case& c : cases) {
    clear_capture_stores();
    if (c.adsb_air) put(adsb_store(kAirborne).emitter_category(), c.adsb_air);
    if (c.uat_air) put(uat_store(kAirborne).emitter_category(), c.uat_air);
    if (c.adsb_gnd) put(adsb_store(kSurface).emitter_category(), c.adsb_gnd);
    if (c.uat_gnd) put(uat_store(kSurface).emitter_category(), c.uat_gnd);
    // The same text must come back as the result, be stored in the summary and be shown on the
    // summary panel.
    EXPECT_STREQ(classify_emitter(), c.expected);
    EXPECT_STREQ(aircraft_summary.classification, c.expected);
    std::string shown;
    ui::get_value(panels.SUMMARY, SUMMARY_CLASSIFICATION, shown);
    EXPECT_EQ(shown, c.expected);
  }
}

// The aircraft line is written only while the error log is empty, and it names the first address
// whose ok flag is set: airborne ADS-B first, then later stores.
TEST_F(StaticReport, AircraftTestedOnlyWithoutFindings) {
  DecodedParam& adsb_air = adsb_store(kAirborne).mode_s_address();
  DecodedParam& uat_gnd = uat_store(kSurface).mode_s_address();
  put(adsb_air, "0A1B2C", 0x0A1B2C);
  put(uat_gnd, "ABCDEF", 0xABCDEF);
  // Marks the surface UAT address as passed, so it is the only candidate on the first call.
  uat_gnd.ok = 1;
  name_tested_aircraft();  // the ADS-B address did not pass: the next one in order
  EXPECT_STREQ(error_log_text, "Aircraft Tested: ABCDEF\n");
  clear_error_log_text();
  adsb_air.ok = 1;
  name_tested_aircraft();
  EXPECT_STREQ(error_log_text, "Aircraft Tested: 0A1B2C\n");
  // With only the aircraft line logged, finishing appends "No errors" without a line feed.
  finish_error_log_text();
  EXPECT_STREQ(error_log_text, "Aircraft Tested: 0A1B2C\nNo errors");
  // A finding: no line naming the aircraft.
  std::strcpy(error_log_text, "ADS-B Airborne Callsign; Result: Missing\n");
  name_tested_aircraft();
  EXPECT_STREQ(error_log_text, "ADS-B Airborne Callsign; Result: Missing\n");
  // No address passed: the text stays empty.
  clear_error_log_text();
  adsb_air.ok = uat_gnd.ok = 0;
  name_tested_aircraft();
  EXPECT_STREQ(error_log_text, "");
}

// Row 1 is ADS-B and row 2 UAT; column 1 is airborne and column 2 surface. Each cell reads back as
// "text/colour".
TEST_F(StaticReport, Ac20165TableFromTheVerdictBits) {
  const auto cell = [](int column, int row) {
    ui::CellState state;
    ui::get_cell_state(panels.ADSB, ADSB_AC20165TABLE, {column, row}, state);
    return state.text + "/" + std::to_string(state.text_color);
  };
  std::strcpy(adsb_file_path, "/tmp/a.ads");
  std::strcpy(uat_file_path, kNoFile);
  for (int row : {1, 2})
    for (int column : {1, 2}) ui::set_cell_value(panels.ADSB, ADSB_AC20165TABLE, {column, row}, "old");
  // A zero bit set counts as no report, so every cell keeps "old" and its colour.
  show_ac20165_table(0);  // no report: every cell as it was
  EXPECT_EQ(cell(1, 1), "old/0");
  // PASS wins over FAIL, FAIL over No Data; the UAT row stays while no UAT file is loaded.
  show_ac20165_table(kAdsbAirPass | kAdsbAirFail | kAdsbGndFail | kAdsbGndNoData | kUatAirPass);
  EXPECT_EQ(cell(1, 1), "PASS/" + std::to_string(0x00FF00));
  EXPECT_EQ(cell(2, 1), "FAIL/" + std::to_string(0xFF0000));
  // The UAT row is not touched while uat_file_path is kNoFile, even though a UAT bit was passed.
  EXPECT_EQ(cell(1, 2), "old/0");
  std::strcpy(uat_file_path, "/tmp/a.uat");
  show_ac20165_table(kAdsbAirNoData | kUatAirNoData | kUatGndFail);
  EXPECT_EQ(cell(1, 1), "No Data/0");
  // A cell whose state has no bit in the set keeps its text and colour from the previous call.
  EXPECT_EQ(cell(2, 1), "FAIL/" + std::to_string(0xFF0000));  // no bit of its own: kept
  EXPECT_EQ(cell(1, 2), "No Data/0");
  EXPECT_EQ(cell(2, 2), "FAIL/" + std::to_string(0xFF0000));
  // Puts both paths back to kNoFile so no later test sees a loaded file.
  std::strcpy(adsb_file_path, kNoFile);
  std::strcpy(uat_file_path, kNoFile);
}

}  // namespace
}  // namespace varnel
