// Pass 4 (other checks) over scripted identification messages and over a written flight.
#include "app/dynamic_analysis/pass_other.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/capture/icao_address.h"
#include "tests/app/dynamic_analysis/codec_pass_fixture.h"

namespace varnel {
namespace {

constexpr char kUsAddress[] = "A00002";     // registration N1A
constexpr char kDutchAddress[] = "480001";  // Netherlands, a mark the address does not give

std::string aircraft_ident(const std::string& id, int category = 3) {
  return "Register=08 (0x8); Type Code=4 (0x4); ADS-B Emitter Cat=Large (0x" + std::to_string(category) +
         "); Aircraft ID=\"" + id + "\"";
}

class OtherPass : public CodecPassFixture {
 protected:
  void SetUp() override {
    CodecPassFixture::SetUp();
    aircraft_summary.military = 0;
    aircraft_summary.flight_id[0] = '\0';
  }
  // W or R per column of a table, from its "% Fail" cell.
  static std::string colours(int table, int first, int last) {
    std::string out;
    for (int c = first; c <= last; ++c) {
      const int colour_value = colour(table, c, 2);
      out += colour_value == 0xFFFFFF ? 'W' : colour_value == 0xFF0000 ? 'R' : '?';
    }
    return out;
  }
  // The finding lines of the messages ("Other checks ..."), without the verdict lines.
  static std::string message_lines() {
    std::istringstream in(log_text());
    std::string line, out;
    while (std::getline(in, line))
      if (line.rfind("Other checks ", 0) == 0) out += line + "\n";
    return out;
  }
};

TEST_F(OtherPass, FlightIdChecks) {
  char dutch_mark[kIcaoMarkSize], dutch_country[kIcaoCountrySize];
  lookup_icao_address(0x480001, dutch_mark, dutch_country);
  ASSERT_STREQ(dutch_country, "Netherlands");
  const std::string mark = dutch_mark;
  struct Case {
    const char* name;
    std::vector<std::string> ids;  // one identification message each
    const char* address;
    int military;
    const char* entered;
    // Flight ID, Mismatch, Non-US, No N, Only N, Partial, Spaces, All Spaces, Illegal, Unavailable
    std::string columns;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"registration form that is the mark", {"N1A", "N1A"}, kUsAddress, 0, "", "WWWWWWWWWW", ""},
      {"part of the mark", {"N1"}, kUsAddress, 0, "", "WRWWWWWWWW",
       "Other checks Flight ID mismatch BDS 0,8: N1; Result: N1A\n"},
      {"registration form of 7 characters", {"N12345X"}, kUsAddress, 0, "", "RRWWWWWWWW",
       "Other checks Flight ID too long; Result: N12345X\n"
       "Other checks Flight ID mismatch BDS 0,8: N12345X; Result: N1A\n"},
      {"zero before the number: other form, judged for change only", {"N0123"}, kUsAddress, 0, "", "WWWWWWWWWW", ""},
      {"changed", {"N1A", "N1AB"}, kUsAddress, 0, "", "RWWWWWWWWW",
       "Other checks Flight ID changed: N1A; Result: N1AB\n"},
      {"airline form without a number", {"ABC"}, kUsAddress, 0, "", "WWWWWRWWWW",
       "Other checks Flight ID Partial BDS 0,8: ABC; Result: N1A\n"},
      {"airline number above 9999", {"ABC12345"}, kUsAddress, 0, "", "WWWWWRWWWW",
       "Other checks Flight ID Partial BDS 0,8: ABC12345; Result: N1A\n"},
      {"airline form with its number", {"ABC123"}, kUsAddress, 0, "", "WWWWWWWWWW", ""},
      {"only a number", {"1234"}, kUsAddress, 0, "", "WWWWWRWWWW",
       "Other checks Flight ID Partial BDS 0,8: 1234; Result: N1A\n"},
      {"an O first", {"NOA1"}, kUsAddress, 0, "", "WWWWWWWWRW",
       "Other checks Flight ID Illegal Char BDS 0,8: NOA1; Result: N1A\n"},
      {"an unavailable character first", {"N*1"}, kUsAddress, 0, "", "WWWWWWWWWR",
       "Other checks Flight ID Unavailable Char BDS 0,8: N*1; Result: N1A\n"},
      {"eight blanks", {"N1A", "        "}, kUsAddress, 0, "", "RWWWRWWRWW",
       "Other checks Flight ID changed: N1A 0; Result: 0\n"
       "Other checks Flight ID Only N BDS 0,8 0; Result: 0\n"
       "Other checks Flight ID All Spaces BDS 0,8 0; Result: 0\n"},
      {"inner blank", {"N1 A"}, kUsAddress, 0, "", "WRWWWWRWWW",
       "Other checks Flight ID mismatch BDS 0,8: N1 A; Result: N1A\n"
       "Other checks Flight ID Spaces BDS 0,8; Result: N1 A\n"},
      {"outside the United States", {"KLM123"}, kDutchAddress, 0, "", "WWRWWWWWWR",
       "Other checks Flight ID Non-US; Result: Netherlands\n"
       "Other checks Flight ID Unavailable Char BDS 0,8: KLM123; Result: " + mark + "\n"},
      {"military: the entered flight ID, whatever the form", {"VRN123"}, kDutchAddress, 1, "VRN123", "WWRWWWWWWW",
       "Other checks Flight ID Non-US; Result: Netherlands\n"},
      {"military: another flight ID", {"VRN124 X"}, kUsAddress, 1, "VRN123", "WRWWWWWWWW",
       "Other checks Flight ID mismatch BDS 0,8: VRN124 X; Result: VRN123\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_error_log_text();
    aircraft_summary.military = c.military;
    std::strcpy(aircraft_summary.flight_id, c.entered);
    std::vector<ScriptedLine> lines;
    for (std::size_t k = 0; k < c.ids.size(); ++k)
      lines.push_back({1.0 + k, aircraft_ident(c.ids[k]), c.address});
    write_script("log.ads", lines);
    ASSERT_STREQ(check_other_items("log.ads", 0, 0, 0), "PASS");
    EXPECT_EQ(colours(REP_PG4_PG4_TBL6, 2, 11), c.columns);
    EXPECT_EQ(message_lines(), c.lines);
  }
}

TEST_F(OtherPass, CountedGoodNeitherEndsNorBreaksARun) {
  // No N applies to registration forms only: N1B fails it twice around an airline form,
  // which counts good without ending the run.
  write_script("log.ads", {{1, aircraft_ident("A1B"), kUsAddress},
                           {2, aircraft_ident("ABC123"), kUsAddress},
                           {3, aircraft_ident("A1B"), kUsAddress}});
  ASSERT_STREQ(check_other_items("log.ads", 0, 0, 0), "PASS");
  EXPECT_EQ(block(REP_PG4_PG4_TBL6, 5), "66.67%| 00:00:02|2|R");
  EXPECT_NE(log_text().find("Other Checks Flight ID No N Percent fail Limit: 2.0; Result: 66.7\n"), std::string::npos);
  EXPECT_EQ(failed_test_flags[19], 1);
}

TEST_F(OtherPass, WrittenFlight) {
  // 120 s of a position, an identification and a status message each second, from the
  // address of N1A with the flight ID N1A. The category changes to 5 and back in seconds
  // 30 and 31; the Mode A code is 0 in second 20 and 7700 from second 40; seconds 60 to
  // 94 send surface positions: 35.0 s from the first to the next airborne position.
  fixtures::Flight flight;
  fixtures::add_legs(flight, 119, 300.0);
  flight.first.sends = {fixtures::Squitter::Position, fixtures::Squitter::Identification,
                        fixtures::Squitter::Status};
  flight.first.callsign = "N1A";
  flight.first.category = 3;
  flight.script = [](int k, fixtures::Second& s) {
    s.category = k == 30 ? 5 : 3;
    s.squawk = k == 20 ? 0 : k >= 40 ? 07700 : 01200;
    s.sends[0] = k >= 60 && k <= 94 ? fixtures::Squitter::Surface : fixtures::Squitter::Position;
  };
  fixtures::DynamicLog log(0xA00002);
  fixtures::append_flight(log, flight);
  ASSERT_TRUE(log.write("flight.ads"));
  ASSERT_STREQ(check_other_items("flight.ads", 0, 0, 0), "PASS");

  EXPECT_EQ(block(REP_PG4_PG4_TBL5, 2), "1.67%| 00:00:02|2|W");
  EXPECT_EQ(block(REP_PG4_PG4_TBL5, 3), "1.67%| 00:00:01|1|W");
  for (int column = 2; column <= 11; ++column) EXPECT_EQ(block(REP_PG4_PG4_TBL6, column), "0.00%| 00:00:00|0|W");
  EXPECT_EQ(block(REP_PG4_PG4_TBL7, 2), "29.17%| 00:00:35|35|R");

  std::string expected =
      "Other checks Mode 3/A Limit: 1 to 4095; Result: 0\n"
      "Other checks Emitter Cat changed (Previous value): 3; Result: 5\n"
      "Other checks Emitter Cat changed (Previous value): 5; Result: 3\n"
      // 1200 and 7700 as transmitted: C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4.
      "Other checks Mode 3/A Changed value: 2056; Result: 2730\n";
  for (int k = 60; k <= 94; ++k) expected += "Other checks Air on Gnd; Result: BDS 06 present\n";
  EXPECT_EQ(message_lines(), expected);
  EXPECT_NE(log_text().find("Other Checks Air on Ground Max Delta Time: 35.0; Result: 35.0\n"), std::string::npos);
  EXPECT_EQ(failed_test_flags[16], 1);
  EXPECT_EQ(failed_test_flags[17] + failed_test_flags[18] + failed_test_flags[19], 0);
}

TEST_F(OtherPass, AirOnGroundFromOperationalStatusAndWithoutData) {
  const std::string airborne = "Register=05 (0x5); Type Code=11 (0xB); Altitude=10000ft (0x1)";
  const std::string opstatus = "Register=65 (0x65); Type Code=31 (0x1F); Subtype Code=";
  // A surface status every few seconds, each followed by an airborne position in time.
  write_script("log.ads", {{1, airborne},
                           {2, opstatus + "1 (Surface) (0x1); ADS-B Version=2 (0x2)"},
                           {3, opstatus + "no parenthesis"},  // the last subtype stays 1
                           {10, airborne},
                           {11, opstatus + "0 (Airborne) (0x0)"}});
  ASSERT_STREQ(check_other_items("log.ads", 0, 0, 0), "PASS");
  EXPECT_EQ(block(REP_PG4_PG4_TBL7, 2), "40.00%| 00:00:08|2|W");
  EXPECT_EQ(message_lines(),
            "Other checks Air on Gnd; Result: BDS 65 indicates subtype 1\n"
            "Other checks Air on Gnd; Result: BDS 65 indicates subtype 1\n");

  // No message of any kind: every column red without a limit line, flags 16 to 19 set.
  clear_error_log_text();
  write_script("log.ads", {{1, "Register=09 (0x9); Subtype Code=1 (0x1)"}});
  ASSERT_STREQ(check_other_items("log.ads", 0, 0, 0), "PASS");
  EXPECT_EQ(block(REP_PG4_PG4_TBL5, 2), "100.00%| 00:00:00|0|R");
  EXPECT_EQ(colours(REP_PG4_PG4_TBL6, 2, 11), "RRRRRRRRRR");
  EXPECT_EQ(block(REP_PG4_PG4_TBL7, 2), "100.00%| 00:00:00|0|R");
  EXPECT_EQ(log_text(), "");
  for (int row = 16; row <= 19; ++row) EXPECT_EQ(failed_test_flags[row], 1) << row;
}

}  // namespace
}  // namespace varnel
