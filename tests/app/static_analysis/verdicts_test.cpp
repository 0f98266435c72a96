// AC 20-165 verdicts from the check flags: the verdict bits, the AC alert columns and the
// findings of a FAIL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/capture/data_tables.h"
#include "app/core/error_log.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/shell/mode_loop.h"
#include "app/static_analysis/row_checks.h"
#include "app/static_analysis/static_report.h"
#include "app/static_analysis/verdicts.h"
#include "app/ui/data_uir.h"
#include "platform/ui/ui.h"
#include "tests/app/capture/capture_fixture.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

// Marks a record as present and passing with the given value and text.
void good(DecodedParam& p, int32_t value = 0, const char* text = "") {
  p.present = 1;
  p.ok = 1;
  p.value = value;
  set_param_text(p, text);
}

// Every record that a PASS needs, passing, with a barometric altitude of 3000 ft.
void fill_passing(DecodedParamStore& s) {
  for (auto* p : {&s.mops_version(), &s.reported_latitude(), &s.reported_longitude(), &s.position_check(),
                  &s.flight_id(), &s.velocity_ew(), &s.velocity_ns(), &s.tcas_status(), &s.tcas_ra(),
                  &s.mode_a_code(), &s.emergency(), &s.ident_switch(), &s.mode_s_address(),
                  &s.emitter_category(), &s.es_in(), &s.geo_altitude(), &s.length_width()})
    good(*p);
  // The movement and UF4 records exist only in stores whose counts reach those slots, so a store
  // without them is never written past its end.
  if (s.misc_count > kMovement) good(s.movement());
  good(s.nacp(), 9);
  good(s.nacv(), 1);
  good(s.nic(), 8);
  good(s.sda(), 2);
  good(s.sil(), 3);
  good(s.baro_altitude(), 0, "3000ft");
  // UF4 reports 3000, the same as the barometric altitude and the fixture references, so the
  // altitude check passes by default.
  if (s.position_count > kUf4Altitude) good(s.uf4_altitude(), 3000, "3000");
}

// Each test starts from empty stores and log, with both reference altitudes at 3000 ft, which
// matches fill_passing's barometric altitude.
class Verdicts : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(build_static_window(), 1);
    abort_flag = 0;
    clear_capture_stores();
    clear_error_log_text();
    position_reference = {};
    references(3000, 3000);
    std::fill(std::begin(position_error_computed), std::end(position_error_computed), 0);
  }
  void TearDown() override {
    clear_capture_stores();
    clear_error_log_text();
    WindowFixture::TearDown();
  }
  // The reference altitudes as an analysis leaves them: on the labels of the two reference
  // buttons, the shared reference holding the ground one.
  static void references(int air, int ground) {
    ui::set_attribute(panels.POSITION, POSITION_ALTREF, ui::CtrlAttr::LabelText, std::to_string(air));
    ui::set_attribute(panels.POS_GND, POS_GND_ALTREF, ui::CtrlAttr::LabelText, std::to_string(ground));
    // The shared reference holds the ground altitude, while the altitude check reads the airborne
    // button label. The fixture keeps both so the test can tell them apart.
    position_reference.altitude_ft = ground;
  }
  // Reads (column, row) of the data table panel of a state, with four tables per state as in
  // data_table_panel.
  static std::string cell(int state, int table, int column, int row) {
    std::string s;
    ui::get_cell_value(data_table_panel(state * 4 + table), kDataTableControl, {column, row}, s);
    return s;
  }
  // Only text ending in a line feed becomes a line; text after the last line feed is dropped.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::string all = error_log_text;
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(all.substr(start, end - start));
    return out;
  }
};

TEST_F(Verdicts, EmptyStoresAreNoDataWithoutMarksOrLines) {
  // With nothing captured, the verdicts are fixed constants, the alert columns keep their dashes
  // and no finding is logged.
  EXPECT_EQ(judge_adsb_ac20165(), 0x030);
  EXPECT_EQ(judge_uat_ac20165(), 0x300);
  EXPECT_EQ(cell(kAirborne, 0, 6, 1), "- - - -");
  EXPECT_EQ(cell(kAirborne, 0, 7, 1), "- - - -");
  EXPECT_STREQ(error_log_text, "");
}

// ADS-B marks go in column 6 and UAT marks in column 7. Rows that are not AC 20-165 items keep
// their dashes even when every record passes, and the column of a state with no data stays dashed.
TEST_F(Verdicts, AllFlagsPassAndMarkTheirCells) {
  fill_passing(adsb_store(kAirborne));
  fill_passing(uat_store(kSurface));
  EXPECT_EQ(judge_adsb_ac20165(), kAdsbAirPass | kAdsbGndNoData);
  EXPECT_EQ(judge_uat_ac20165(), kUatAirNoData | kUatGndPass);
  EXPECT_STREQ(error_log_text, "");
  struct Expect {
    int state, table, column, row;
    const char* mark;
  };
  const Expect cells[] = {
      {kAirborne, 0, 6, 1, "OK"},      {kAirborne, 0, 6, 2, "- - - -"}, {kAirborne, 0, 6, 9, "OK"},
      {kAirborne, 0, 6, 10, "- - - -"}, {kAirborne, 2, 6, 2, "OK"},     {kAirborne, 2, 6, 7, "OK"},
      {kAirborne, 2, 6, 11, "OK"},     {kAirborne, 2, 6, 12, "OK"},     {kAirborne, 3, 6, 4, "OK"},
      {kSurface, 0, 7, 9, "- - - -"},  {kSurface, 0, 7, 10, "OK"},      {kSurface, 1, 7, 2, "OK"},
      {kSurface, 2, 7, 2, "- - - -"},  {kSurface, 2, 7, 8, "OK"},       {kSurface, 0, 6, 1, "- - - -"},
  };
  for (const Expect& e : cells)
    EXPECT_EQ(cell(e.state, e.table, e.column, e.row), e.mark) << e.state << " " << e.table << " " << e.column << " " << e.row;
  // A passing altitude check leaves the check record's value at 0.
  EXPECT_EQ(adsb_store(kAirborne).altitude_check().value, 0);
}

// Barometric altitude must lie within 125 ft, inclusive, of both the UF4 reply and the airborne
// reference. For example, 3130 - 3000 = 130 fails, 3125 gives exactly 125 and passes, and 3000 -
// 2874 = 126 fails. A missing UF4 reply is skipped, not read as 0 ft.
TEST_F(Verdicts, AltitudeCheckAgainstUf4AndReference) {
  struct Case {
    const char* baro;
    int uf4;  // -1: no reply
    int reference;
    int ground_reference;
    bool pass;
  };
  const Case cases[] = {
      {"3130ft", 3000, 3000, 3000, false},
      {"3125ft", 3000, 3000, 3000, true},  // exactly 125 ft
      {"3000ft", 3000, 2874, 2874, false},
      {"3000ft", -1, 3000, 3000, true},  // a missing reply is not 0 ft
      // The airborne reference, as the report shows it, not the ground one.
      {"3000ft", 3000, 3000, 500, true},
      {"3000ft", 3000, 500, 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baro);
    clear_capture_stores();
    clear_error_log_text();
    fill_passing(adsb_store(kAirborne));
    set_param_text(adsb_store(kAirborne).baro_altitude(), c.baro);
    // Resetting the record makes the UF4 reply absent.
    if (c.uf4 < 0) adsb_store(kAirborne).uf4_altitude() = {};
    references(c.reference, c.ground_reference);
    const int32_t bits = judge_adsb_ac20165();
    EXPECT_EQ(adsb_store(kAirborne).altitude_check().ok, c.pass ? 1 : 0);
    EXPECT_EQ(cell(kAirborne, 2, 6, 2), c.pass ? "OK" : "X");
    // The mask 0x005 picks the airborne ADS-B verdict bits, which must be PASS or FAIL as the case
    // says.
    EXPECT_EQ(bits & 0x005, c.pass ? kAdsbAirPass : kAdsbAirFail);
  }
  clear_capture_stores();
  clear_error_log_text();
  fill_passing(adsb_store(kAirborne));
  set_param_text(adsb_store(kAirborne).baro_altitude(), "3130ft");
  references(3000, 100);
  EXPECT_EQ(judge_adsb_ac20165() & 0x005, kAdsbAirFail);
  // The finding lists the airborne reference (3000, though the ground one is 100), the barometric
  // altitude, UF4 and the 125 ft limit.
  EXPECT_EQ(lines(), std::vector<std::string>{
                         "AC 20-165 Air User-defined/ADS-B/UF4/Limit Altitude Error; Result: 3000, 3130, 3000, 125ft"});
}

// A failed north-south velocity marks row 12 and fails the verdict, but logs a line only when both
// velocity components fail. A good true airspeed then restores the PASS. Cells are not cleared
// between calls, so the earlier X stays.
TEST_F(Verdicts, VelocityAndAirspeedMarks) {
  DecodedParamStore& s = adsb_store(kAirborne);
  fill_passing(s);
  s.velocity_ns().ok = 0;
  EXPECT_EQ(judge_adsb_ac20165() & 0x005, kAdsbAirFail);
  EXPECT_EQ(cell(kAirborne, 2, 6, 11), "OK");
  EXPECT_EQ(cell(kAirborne, 2, 6, 12), "X");
  EXPECT_STREQ(error_log_text, "");  // the velocity item fails without a line of its own
  s.velocity_ew().ok = 0;
  judge_adsb_ac20165();
  EXPECT_STREQ(error_log_text, "AC 20-165 Air ADS-B Velocity:; Result: No data found.\n");

  good(s.true_airspeed());
  EXPECT_EQ(judge_adsb_ac20165() & 0x005, kAdsbAirPass);
  EXPECT_EQ(cell(kAirborne, 2, 6, 9), "OK");
  EXPECT_EQ(cell(kAirborne, 2, 6, 10), "- - - -");
  EXPECT_EQ(cell(kAirborne, 2, 6, 12), "X");  // kept from the earlier call
}

TEST_F(Verdicts, FailLinesOfEachLink) {
  fill_passing(uat_store(kAirborne));
  uat_store(kAirborne).mops_version().ok = 0;
  // The UAT version fails the verdict and marks row 10 of column 7, yet logs no line.
  EXPECT_EQ(judge_uat_ac20165(), kUatAirFail | kUatGndNoData);
  EXPECT_EQ(cell(kAirborne, 0, 7, 10), "X");
  EXPECT_EQ(cell(kAirborne, 0, 7, 9), "- - - -");
  EXPECT_STREQ(error_log_text, "");  // the version fails without a line

  DecodedParamStore& g = adsb_store(kSurface);
  fill_passing(g);
  g.nacp().ok = 0;
  g.nacp().value = 6;
  // Resetting movement makes it absent, which gives "No data found."
  g.movement() = {};
  g.position_check().ok = 0;
  EXPECT_EQ(judge_adsb_ac20165(), kAdsbAirNoData | kAdsbGndFail);
  // NACP reports its limit 8 and value 6. The position error was never computed, so it shows no
  // data. The lines appear in this order.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "AC 20-165 Surface ADS-B NACP Limit: 8; Result: 6",
                         "AC 20-165 Surface ADS-B Position Error Limit (m):; Result: No data found.",
                         "AC 20-165 Surface ADS-B Movement:; Result: No data found.",
                     }));

  clear_error_log_text();
  position_error_m[kErrAdsbGnd] = 12.34;
  position_error_computed[kErrAdsbGnd] = 1;
  g.movement().present = 1;
  g.nacp().value = 9;  // bound 30 m
  // NACp stays not ok, so its line remains even though 9 meets the limit. The computed error 12.34
  // shows as 12.3 against the 30.0 m bound, because position_check is still not ok.
  judge_adsb_ac20165();
  EXPECT_EQ(lines(), (std::vector<std::string>{"AC 20-165 Surface ADS-B NACP Limit: 8; Result: 9",
                                               "AC 20-165 Surface ADS-B Position Error Limit (m): 30.0; Result: 12.3"}));

  // The airborne 1090ES lines of missing items, with the UF4 reply.
  clear_error_log_text();
  DecodedParamStore& a = adsb_store(kAirborne);
  fill_passing(a);
  a.uf4_altitude() = {};
  a.tcas_status() = {};
  a.mode_s_address().ok = 0;
  position_error_m[kErrAdsbAir] = 0;
  EXPECT_EQ(judge_adsb_ac20165() & 0x005, kAdsbAirFail);
  // Only the first three lines are compared; any further lines are ignored.
  auto air = lines();
  air.resize(3);
  EXPECT_EQ(air, (std::vector<std::string>{
                         "AC 20-165 Air ADS-B TCAS Operational:; Result: No data found.",
                         "AC 20-165 Air ADS-B UF4 Altitude:; Result: No data found.",
                         "AC 20-165 Air ADS-B Aircraft Address:; Result: Address mismatch may have occurred.",
                     }));
}

// Marks every alert column, then resets it. Columns 5 to 7 must go back to black "- - - -", and
// columns 1 to 4 must be unchanged.
TEST_F(Verdicts, ResetPutsEveryAlertCellBackToBlackDashes) {
  fill_passing(adsb_store(kAirborne));
  adsb_store(kAirborne).nic().ok = 0;
  fill_passing(uat_store(kSurface));
  judge_adsb_ac20165();
  judge_uat_ac20165();
  // Row counts of the four tables of a state; panel i uses rows[i % 4].
  const int rows[] = {10, 4, 12, 8};
  for (int i = 0; i < kDataTablePanelCount; ++i)
    for (int r = 1; r <= rows[i % 4]; ++r) set_cell_status(data_table_panel(i), kDataTableControl, 5, r, i % 2);
  // Confirms the judged marks exist before the reset: the failed NIC gives X for airborne ADS-B,
  // and the passing surface UAT gives OK.
  ASSERT_EQ(cell(kAirborne, 3, 6, 3), "X");
  ASSERT_EQ(cell(kSurface, 3, 7, 3), "OK");
  std::vector<std::string> before;
  for (int i = 0; i < kDataTablePanelCount; ++i)
    for (int r = 1; r <= rows[i % 4]; ++r)
      for (int c = 1; c <= 4; ++c) before.push_back(cell(i / 4, i % 4, c, r));

  reset_ac_alert_cells();
  reset_compare_alert_cells();
  std::vector<std::string> after;
  for (int i = 0; i < kDataTablePanelCount; ++i)
    for (int r = 1; r <= rows[i % 4]; ++r) {
      for (int c = 1; c <= 4; ++c) after.push_back(cell(i / 4, i % 4, c, r));
      for (int c = 5; c <= 7; ++c) {
        EXPECT_EQ(cell(i / 4, i % 4, c, r), "- - - -") << i << " " << r << " " << c;
        int colour = -1;
        ui::get_cell_attribute(data_table_panel(i), kDataTableControl, {c, r}, ui::CellAttr::TextColor, colour);
        EXPECT_EQ(colour, 0x000000);
      }
    }
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace varnel
