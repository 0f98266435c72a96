// The row checks of the static analysis on filled stores and expected cells: marks in
// column 5, result codes, ok flags and the finding lines.
#include "app/static_analysis/row_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/capture/data_tables.h"
#include "app/core/error_log.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/shell/mode_loop.h"
#include "app/ui/data_uir.h"
#include "platform/ui/ui.h"
#include "tests/app/capture/capture_fixture.h"
#include "tests/app/shell/window_fixture.h"
#include "tests/app/static_analysis/put_param.h"

namespace varnel {
namespace {

// Tables of one state, in order; four data tables per state are numbered state * 4 + table.
enum Table : int { kAddr, kPhys, kPos, kQual };

// Each test starts and ends with empty capture stores, an empty error log and a zeroed position
// reference, on a freshly built static window.
class RowChecks : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(build_static_window(), 1);
    abort_flag = 0;
    clear_capture_stores();
    clear_error_log_text();
    position_reference = {};
  }
  void TearDown() override {
    clear_capture_stores();
    clear_error_log_text();
    WindowFixture::TearDown();
  }
  // For example, state 1 with kPos gives data table 1 * 4 + 2 = 6.
  static int panel_of(int state, Table t) { return data_table_panel(state * 4 + t); }
  // Writes an expectation into column 2 of a row; a nonzero return fails the test at once.
  static void expect(int state, Table t, int row, const std::string& text) {
    ASSERT_EQ(ui::set_cell_value(panel_of(state, t), kDataTableControl, {2, row}, text), 0) << text;
  }
  // Column 5 holds the mark the check writes, such as "OK", "X" or "- - - -".
  static std::string cell(int state, Table t, int column, int row) {
    std::string s;
    ui::get_cell_value(panel_of(state, t), kDataTableControl, {column, row}, s);
    return s;
  }
  // Splits the error log at each newline; text after the last newline is not returned, so only
  // finished finding lines count.
  static std::vector<std::string> findings() {
    std::vector<std::string> out;
    std::string all = error_log_text;
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(all.substr(start, end - start));
    return out;
  }
};

using testing::put;

DecodedParamStore& adsb(int state) { return adsb_store(state); }
DecodedParamStore& uat(int state) { return uat_store(state); }

// Barometric altitude: A, F (UF4, 0 = no reply), U (0 = absent), reference R.
TEST_F(RowChecks, BaroAltitudeAgainstReferenceUf4AndTheOtherLink) {
  struct Case {
    int a, f, u, r;
    const char* mark;
    int result;
    std::vector<std::string> lines;
  };
  // A zero field means the record is not put at all, so an absent link or UF4 reply differs from
  // an altitude of 0 ft.
  const Case cases[] = {
      // The links agree with the reference and UF4 but differ by 180 ft from each other.
      {5000, 5000, 5180, 5060, "X", 3, {"ADS-B/UAT/Limit Airborne Baro Altitude Difference; Result: 5000, 5180, 125ft"}},
      // The links agree, so the mark is OK although ADS-B is off the reference.
      {5200, 5200, 5100, 5000, "OK", 0,
       {"User-defined/ADS-B/Limit Airborne Baro Altitude Difference; Result: 5000, 5200, 125ft"}},
      {5125, 5000, 5000, 5000, "OK", 1, {}},  // exactly 125 ft passes
      {5126, 5000, 0, 5000, "X", 0,
       {"ADS-B/UF4/Limit Airborne Baro Altitude Difference; Result: 5126, 5000, 125ft",
        "User-defined/ADS-B/Limit Airborne Baro Altitude Difference; Result: 5000, 5126, 125ft"}},
      // No UF4 reply: not judged as 0 ft.
      {5000, 0, 0, 5000, "OK", 1, {}},
      {5000, 0, 0, 4000, "X", 0,
       {"User-defined/ADS-B/Limit Airborne Baro Altitude Difference; Result: 4000, 5000, 125ft"}},
      {0, 0, 4000, 4200, "X", 0,
       {"User-defined/UAT/Limit Airborne Baro Altitude Difference; Result: 4200, 4000, 125ft"}},
  };
  // Each case starts from empty stores and an empty log, so records put by one case cannot leak
  // into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " " << c.f << " " << c.u << " " << c.r);
    clear_capture_stores();
    clear_error_log_text();
    // ADS-B and UAT baro texts carry an "ft" suffix, while the UF4 text is the bare number.
    if (c.a) put(adsb(kAirborne).baro_altitude(), (std::to_string(c.a) + "ft").c_str());
    if (c.f) put(adsb(kAirborne).uf4_altitude(), std::to_string(c.f).c_str());
    if (c.u) put(uat(kAirborne).baro_altitude(), (std::to_string(c.u) + "ft").c_str());
    position_reference.altitude_ft = c.r;
    check_static_rows(kAirborne);
    // Baro altitude is row 2 of the position table, and its result code is kept in position[1].
    EXPECT_EQ(cell(kAirborne, kPos, 5, 2), c.mark);
    EXPECT_EQ(static_row_results[kAirborne].position[1], c.result);
    // Only the baro findings are compared, since the other empty position rows can log findings of
    // their own.
    std::vector<std::string> baro;
    for (const auto& l : findings())
      if (l.find("Baro") != std::string::npos) baro.push_back(l);
    EXPECT_EQ(baro, c.lines);
  }
  clear_capture_stores();
  // With nothing captured the row shows the dash mark and result code 4.
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kPos, 5, 2), "- - - -");
  EXPECT_EQ(static_row_results[kAirborne].position[1], 4);
}

TEST_F(RowChecks, GeometricAltitudeAddsThePlusTerm) {
  position_reference.altitude_ft = 5000;
  // The text "5000+125" sums to 5125, 125 ft from the reference, which passes; "5000+126" gives
  // 5126 and fails, as does the ground UAT value of 4800, which is 200 ft off.
  put(adsb(kAirborne).geo_altitude(), "5000+125");
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kPos, 5, 3), "OK");

  put(adsb(kAirborne).geo_altitude(), "5000+126");
  put(uat(kSurface).geo_altitude(), "4800");
  clear_error_log_text();
  check_static_rows(kAirborne);
  check_static_rows(kSurface);
  EXPECT_EQ(cell(kAirborne, kPos, 5, 3), "X");
  EXPECT_EQ(cell(kSurface, kPos, 5, 3), "X");
  // Geometric altitude is row 3 of the position table, with its result code in position[2].
  EXPECT_EQ(static_row_results[kSurface].position[2], 0);
  const auto lines = findings();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "User-defined/ADS-B/Limit Airborne Geometric Altitude Difference; Result: 5000, 5126, 125ft"),
            lines.end());
  // The ground UAT-only finding carries no "/Limit".
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "User-defined/UAT Ground Geometric Altitude Difference; Result: 5000, 4800, 125ft"),
            lines.end());
}

// Reference at 0/0: a latitude of n millionths of a degree lies n * 0.1112 m away.
TEST_F(RowChecks, PositionErrorAgainstTheNacpBound) {
  // The position is given only as values, with empty texts: latitude in millionths, longitude 0,
  // and the NACp code.
  auto place = [](DecodedParamStore& s, int32_t lat_millionths, int32_t nacp) {
    put(s.reported_latitude(), "", lat_millionths);
    put(s.reported_longitude(), "", 0);
    put(s.nacp(), "", nacp);
  };
  // NACp 11 (3 m) with 6.0 m: within the airborne allowance, not the ground one.
  place(adsb(kAirborne), 54, 11);
  place(adsb(kSurface), 54, 11);
  check_static_rows(kAirborne);
  check_static_rows(kSurface);
  EXPECT_EQ(cell(kAirborne, kPos, 5, 7), "6.0m error");
  EXPECT_EQ(cell(kAirborne, kPos, 5, 8), "6.0m error");
  EXPECT_EQ(static_row_results[kAirborne].position[6], 1);
  EXPECT_EQ(adsb(kAirborne).position_check().ok, 1);
  EXPECT_EQ(cell(kSurface, kPos, 5, 7), "6.0m error");
  // The same 6.0 m error gives result 0 on the ground and clears the link's ok flag there.
  EXPECT_EQ(static_row_results[kSurface].position[7], 0);
  EXPECT_EQ(adsb(kSurface).position_check().ok, 0);
  int colour = 0;
  ui::get_cell_attribute(panel_of(kSurface, kPos), kDataTableControl, {5, 8}, ui::CellAttr::TextColor, colour);
  // The failing ground cell in row 8 is coloured red, 0xFF0000.
  EXPECT_EQ(colour, 0xFF0000);
  EXPECT_EQ(findings(), std::vector<std::string>{"ADS-B Ground Position Error:  ADSB, NACP; Result: 6.0m, 3.0m"});
  // The computed error is kept per link and state, here within 0.05 m of 6.0.
  EXPECT_NEAR(position_error_m[kErrAdsbGnd], 6.0, 0.05);

  // Each link passes alone, but the pair neither both passes by E < B nor has both bounds 3 m.
  clear_error_log_text();
  // 45 * 0.1112 = 5.004 m and 36 * 0.1112 = 4.0032 m, shown as 5.0 m and 4.0 m; both ok flags stay
  // 1 while the row result is 0.
  place(adsb(kAirborne), 45, 10);
  place(uat(kAirborne), 36, 11);
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kPos, 5, 7), "5.0m / 4.0m error");
  EXPECT_EQ(static_row_results[kAirborne].position[6], 0);
  EXPECT_EQ(adsb(kAirborne).position_check().ok, 1);
  EXPECT_EQ(uat(kAirborne).position_check().ok, 1);
  EXPECT_EQ(findings()[0], "ADS-B/UAT Airborne Position Error:  ADSB, UAT, NACP; Result: 5.0m, 4.0m, 10.0m");

  // A latitude without longitude is no position: not judged, and no 0.0 m error.
  clear_capture_stores();
  // Only a latitude and NACp are put, with no longitude.
  put(adsb(kAirborne).reported_latitude(), "", 45);
  put(adsb(kAirborne).nacp(), "", 10);
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kPos, 5, 7), "- - - -");
  EXPECT_EQ(static_row_results[kAirborne].position[7], 4);
  // A zero in position_error_computed shows that no error was worked out for this link.
  EXPECT_EQ(position_error_computed[kErrAdsbAir], 0);
}

// slot is the index into the state's quality results; the table row is mapped to a record of
// quality_group in the loop.
struct QualityCase {
  const char* name;
  int row;
  const char* expected;  // " " for none
  int adsb, uat;         // -1 absent
  const char* adsb_text;
  const char* uat_text;
  const char* mark;
  int slot, result;
  std::vector<std::string> lines;
};

TEST_F(RowChecks, CategoryRowsAgainstLimitsAndExpectation) {
  // NIC values are judged against a limit of 7 and NACp against the expectation; with an empty
  // expectation (" ") and one link only, SDA is not compared and gives result 4.
  const QualityCase cases[] = {
      {"nacp user differs", 4, "EPU<30m", 9, 10, "EPU<30m", "EPU<10m", "X", 2, 3,
       {"UAT Airborne User-defined mismatch; Result: EPU<30m, EPU<10m"}},
      {"nacp user below limit", 4, "EPU<185.2m(0.1nmi) RNP-0.1", 9, 9, "EPU<30m", "EPU<30m", "X", 2, 2,
       {"ADS-B Airborne User-defined mismatch; Result: EPU<185.2m(0.1nmi) RNP-0.1, EPU<30m",
        "UAT Airborne User-defined mismatch; Result: EPU<185.2m(0.1nmi) RNP-0.1, EPU<30m"}},
      {"nacp pass", 4, "EPU<30m", 9, 9, "EPU<30m", "EPU<30m", "OK", 2, 1, {}},
      {"nic below limit", 3, "8", 6, 8, "6", "8", "X", 1, 0, {"ADS-B Airborne NIC Limit 7; Result: 6"}},
      {"nic uat only below", 3, "8", -1, 5, "", "5", "X", 1, 0, {"UAT Airborne NIC Limit 7; Result: 5"}},
      {"nic uat only differs", 3, "9", -1, 8, "", "8", "X", 1, 3,
       {"UAT Airborne User-defined Mismatch; Result: 9, 8"}},
      {"sil links differ", 7, " ", 3, 2, "<=1e-7", "<=1e-5", "X", 6, 0,
       {"ADS-B Airborne SIL Limit; Result: <=1e-7, <=1e-5"}},
      {"nacv missing", 1, "<1m/s", -1, -1, "", "", "X", 3, 0, {"ADS-B/UAT Airborne NACV; Result: Missing"}},
      {"sda none expected one link", 5, " ", 2, -1, "x", "", "- - - -", 4, 4, {}},
  };
  for (const QualityCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_capture_stores();
    clear_error_log_text();
    // Every quality row's expectation is first set to " ", so only the row under test carries one.
    for (int row = 1; row <= 8; ++row) expect(kAirborne, kQual, row, " ");
    expect(kAirborne, kQual, c.row, c.expected);
    // Maps table rows 1 to 8 to quality_group records; index 0 is unused because rows start at 1.
    const int record[] = {0, kNacv, kNicBaro, kNic, kNacp, kSda, kSilSupplement, kSil, kGva};
    // Both value and text are set: limits are judged on the value, as with NIC 6 against limit 7,
    // while finding lines quote the text.
    if (c.adsb >= 0) put(adsb(kAirborne).quality_group[record[c.row]], c.adsb_text, c.adsb);
    if (c.uat >= 0) put(uat(kAirborne).quality_group[record[c.row]], c.uat_text, c.uat);
    check_static_rows(kAirborne);
    EXPECT_EQ(cell(kAirborne, kQual, 5, c.row), c.mark);
    EXPECT_EQ(static_row_results[kAirborne].quality[c.slot], c.result);
    std::vector<std::string> lines;
    // The filter keeps only lines from the quality rows, leaving out other rows' findings for
    // empty records.
    for (const auto& l : findings())
      if (l.find("Airborne N") != std::string::npos || l.find("Airborne S") != std::string::npos ||
          l.find("User-defined m") != std::string::npos || l.find("User-defined M") != std::string::npos)
        lines.push_back(l);
    EXPECT_EQ(lines, c.lines);
  }
  // The ok flags follow the limit, not the expectation.
  EXPECT_EQ(adsb(kAirborne).sda().ok, 1);
  clear_capture_stores();
  put(adsb(kAirborne).sil(), "", 3);
  put(uat(kAirborne).sil(), "", 2);
  check_static_rows(kAirborne);
  // With the same expectation, SIL 3 sets ok to 1 and SIL 2 sets it to 0.
  EXPECT_EQ(adsb(kAirborne).sil().ok, 1);
  EXPECT_EQ(uat(kAirborne).sil().ok, 0);
}

TEST_F(RowChecks, GvaComparesContainedTextsWithoutCase) {
  put(adsb(kAirborne).gva(), "<=45M");
  put(uat(kAirborne).gva(), "<=45m");
  check_static_rows(kAirborne);
  // "<=45M" and "<=45m" match because case is ignored.
  EXPECT_EQ(cell(kAirborne, kQual, 5, 8), "OK");
  put(uat(kAirborne).gva(), "<=150m");
  check_static_rows(kSurface);
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kQual, 5, 8), "X");
  // The log was never cleared here, so this single line also shows that the first passing check
  // and the empty surface check logged nothing.
  EXPECT_EQ(findings(), std::vector<std::string>{"ADS-B/UAT Airborne GVA Mismatch; Result: <=45M, <=150m"});
}

TEST_F(RowChecks, AddressRowsAndRegistrations) {
  // An incorrect ADS-B address: the expected address is not compared.
  expect(kAirborne, kAddr, 1, "A00001");
  // The text is left empty; the check reads the numeric address field.
  put(adsb(kAirborne).mode_s_address(), "");
  adsb(kAirborne).mode_s_address().address = 0x123456;
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kAddr, 5, 1), "X");
  EXPECT_EQ(findings(), std::vector<std::string>{"ADS-B Airborne Address Incorrect; Result: 0x123456"});
  // With an incorrect ADS-B address the user tail record is not filled.
  EXPECT_EQ(tail_numbers[kAirborne][kTailUser].present, 0);

  // A UAT address of 0xA00000 alone: the absent ADS-B link's ok is 1, the UAT one 0.
  clear_capture_stores();
  put(uat(kSurface).mode_s_address(), "");
  uat(kSurface).mode_s_address().address = 0xA00000;
  check_static_rows(kSurface);
  EXPECT_EQ(adsb(kSurface).mode_s_address().ok, 1);
  EXPECT_EQ(uat(kSurface).mode_s_address().ok, 0);

  // A short expected address counts as empty and empties row 2's expected cell.
  clear_capture_stores();
  clear_error_log_text();
  // "A0" is too short to count as an address, and the check empties row 2's expectation although
  // text was written there.
  expect(kAirborne, kAddr, 1, "A0");
  expect(kAirborne, kAddr, 2, "N1 United States");
  // Both links report 0xA00001, and with no usable expectation the row passes.
  for (DecodedParamStore* s : {&adsb(kAirborne), &uat(kAirborne)}) {
    put(s->mode_s_address(), "");
    s->mode_s_address().address = 0xA00001;
  }
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kAddr, 5, 1), "OK");
  EXPECT_EQ(cell(kAirborne, kAddr, 2, 2), "");

  // A full expected address that differs; its registration goes to row 2.
  expect(kAirborne, kAddr, 1, "a00002");
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kAddr, 5, 1), "X");
  EXPECT_EQ(cell(kAirborne, kAddr, 2, 2), "N1A United States");  // the next address after N1
  EXPECT_EQ(tail_numbers[kAirborne][kTailUser].present, 1);
  EXPECT_EQ(findings()[0], "User-defined/ADS-B/UAT Airborne Address Mismatch; Result: 0xA00002, 0xA00001, 0xA00001");
}

TEST_F(RowChecks, TailNumberCases) {
  struct Case {
    const char* user;  // nullptr: not present
    const char* adsb;
    const char* uat;
    const char* mark;
    const char* line;  // nullptr: none
  };
  const Case cases[] = {
      {"N1 United States", "N1 United States", "N1 United States", "OK", nullptr},
      {"N1 United States", "N2 United States", nullptr, "X",
       "User-defined/ADS-B Airborne Tail Number Mismatch; Result: N1 United States, N2 United States"},
      {nullptr, "Invalid Address", "N1 United States", "X", "ADS-B/UAT Airborne Tail Number; Result: Invalid"},
      {"N1 United States", nullptr, nullptr, "X", nullptr},
      {nullptr, "N1 United States", nullptr, "- - - -", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    clear_capture_stores();
    clear_error_log_text();
    // Texts are filled in source order (user, ADS-B, UAT), and a nullptr leaves that record
    // absent.
    const char* texts[] = {c.user, c.adsb, c.uat};
    for (int i = 0; i < kTailSources; ++i)
      if (texts[i] != nullptr) {
        std::snprintf(tail_numbers[kAirborne][i].tail_text, 52, "%s", texts[i]);
        tail_numbers[kAirborne][i].present = 1;
      }
    // The address row writes the user record only from a full expected address.
    expect(kAirborne, kAddr, 1, c.user != nullptr ? "A00001" : "");
    check_static_rows(kAirborne);
    // Row 2 of the address table is the tail number row.
    EXPECT_EQ(cell(kAirborne, kAddr, 5, 2), c.mark);
    std::vector<std::string> tail;
    for (const auto& l : findings())
      if (l.find("Tail") != std::string::npos) tail.push_back(l);
    EXPECT_EQ(tail, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

TEST_F(RowChecks, TextRowsOfTheSharedRules) {
  struct Case {
    const char* name;
    int state;
    Table table;
    int row;
    const char* expected;  // nullptr: leave the cell
    // A pointer to the store accessor of the row under test, applied to both stores in the loop.
    DecodedParam& (DecodedParamStore::*record)();
    const char* adsb;  // nullptr: absent
    const char* uat;
    const char* mark;
    const char* line;
  };
  using S = DecodedParamStore;
  // The cases show that call signs match on their first six characters, expectations ignore case,
  // contained texts match ("Rotorcraft" in "ROTORCRAFT (0x7)"), headings round (243.98 to 244) and
  // wrap (-90 equals 270), and a zero vertical rate passes airborne but not on the ground.
  const Case cases[] = {
      {"call signs share six", kAirborne, kAddr, 3, "", &S::flight_id, "KLM1023", "KLM102X", "OK", nullptr},
      {"call sign lower case", kAirborne, kAddr, 3, "klm1023", &S::flight_id, "KLM1023", nullptr, "OK", nullptr},
      {"call sign differs", kAirborne, kAddr, 3, "KLM1024", &S::flight_id, "KLM1023", "KLM1023", "X",
       "User-defined/ADS-B/UAT Airborne Callsign Mismatch; Result: KLM1024, KLM1023, KLM1023"},
      {"call sign none captured", kAirborne, kAddr, 3, "KLM1", &S::flight_id, nullptr, nullptr, "X", nullptr},
      {"offset missing", kAirborne, kPhys, 3, "4m", &S::antenna_lon_offset, nullptr, nullptr, "X",
       "ADS-B/UAT Airborne Aircraft Longitudinal GPS Position; Result: Missing"},
      {"emitter contained", kAirborne, kPhys, 1, "Rotorcraft", &S::emitter_category, "ROTORCRAFT (0x7)", nullptr,
       "OK", nullptr},
      {"air/ground case", kAirborne, kPos, 1, "Ground", &S::air_ground_state, "GROUND", nullptr, "OK", nullptr},
      {"vertical rate zero air", kAirborne, kPos, 4, "", &S::vertical_rate, "0 fpm", "0fpm (0x1)", "OK", nullptr},
      {"vertical rate zero ground", kSurface, kPos, 4, "", &S::vertical_rate, "0 fpm", "0fpm (0x1)", "X",
       "ADS-B/UAT Ground Vertical Rate Mismatch; Result: 0 fpm, 0fpm (0x1)"},
      {"heading missing", kAirborne, kPos, 5, "244", &S::true_heading, nullptr, nullptr, "X",
       "ADS-B Airborne True Heading; Result: Missing"},
      {"heading none expected", kAirborne, kPos, 5, "", &S::true_heading, "12.0\xB0", nullptr, "- - - -", nullptr},
      {"heading rounds", kAirborne, kPos, 5, "244", &S::true_heading, "243.9843750\xB0", nullptr, "OK", nullptr},
      {"heading wraps", kAirborne, kPos, 6, "-90", &S::magnetic_heading, "270.0000000\xB0", nullptr, "OK", nullptr},
      {"heading differs", kAirborne, kPos, 6, "245", &S::magnetic_heading, "243.9843750\xB0", nullptr, "X",
       "User-defined/ADS-B Airborne Magnetic Heading Mismatch; Result: 245, 243.9843750\xB0"},
      {"ground velocity item", kSurface, kPos, 11, "", &S::velocity_ew, "10 kts", "12 kts", "X",
       "ADS-B/UAT Ground East/West Velocity Mismatch; Result: 10 kts, 12 kts"},
      {"uat mops missing", kAirborne, kAddr, 10, "DO-282B", &S::mops_version, nullptr, nullptr, "X",
       "UAT Airborne UAT MOPS Version; Result: Missing"},
      {"nic baro links", kAirborne, kQual, 2, " ", &S::nic_baro, "Cross-checked", "Not Cross-checked", "X",
       "ADS-B/UAT Airborne ADS-B and UAT NIC Barometric Mismatch; Result: Cross-checked, Not Cross-checked"},
      {"nic baro links ground", kSurface, kQual, 2, " ", &S::nic_baro, "Cross-checked", "Not Cross-checked", "X",
       "ADS-B/UAT Ground NIC Barometric Mismatch; Result: Cross-checked, Not Cross-checked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_capture_stores();
    clear_error_log_text();
    expect(c.state, c.table, c.row, c.expected);
    if (c.adsb) put((adsb(c.state).*c.record)(), c.adsb);
    if (c.uat) put((uat(c.state).*c.record)(), c.uat);
    check_static_rows(c.state);
    EXPECT_EQ(cell(c.state, c.table, 5, c.row), c.mark);
    // found starts true when no line is expected; otherwise one log line must equal it exactly,
    // and other findings are allowed.
    bool found = c.line == nullptr;
    for (const auto& l : findings()) found = found || l == c.line;
    EXPECT_TRUE(found) << error_log_text;
  }
  // Expected cells survive clear_capture_stores, so row 3 still holds "KLM1" from the "call sign
  // none captured" case.
  EXPECT_EQ(cell(kAirborne, kAddr, 2, 3), "KLM1");
  expect(kAirborne, kAddr, 3, "klm1023");
  check_static_rows(kAirborne);
  // The check rewrites the expectation "klm1023" in upper case.
  EXPECT_EQ(cell(kAirborne, kAddr, 2, 3), "KLM1023");
}

TEST_F(RowChecks, SizeNoInfoAndSwitchVerdicts) {
  // "No Data" with value 0 makes the length/width row fail with a No Info finding.
  put(adsb(kAirborne).length_width(), "No Data", 0);
  // A "Fail" expectation fails row 7 on the user's word, while "Pass" in row 8 gives OK and logs
  // no Ident finding.
  expect(kAirborne, kAddr, 7, "Fail");
  expect(kAirborne, kAddr, 8, "Pass");
  check_static_rows(kAirborne);
  EXPECT_EQ(cell(kAirborne, kPhys, 5, 2), "X");
  EXPECT_EQ(cell(kAirborne, kAddr, 5, 7), "X");
  EXPECT_EQ(cell(kAirborne, kAddr, 5, 8), "OK");
  const auto lines = findings();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "ADS-B Airborne Aircraft Length/Width No Info; Result: No Info"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "User-defined Airborne VFR Code; Result: Failed by user"),
            lines.end());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Ident") != std::string::npos; }), 0);
}

}  // namespace
}  // namespace varnel
