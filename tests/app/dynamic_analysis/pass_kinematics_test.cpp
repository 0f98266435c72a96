// Pass 3 (kinematics) over scripted decoded texts and over a written flight.
#include "app/dynamic_analysis/pass_kinematics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/script/operator.h"
#include "tests/app/dynamic_analysis/codec_pass_fixture.h"

namespace varnel {
namespace {

// Table 4 of the PG4 panel, where rows 2 and 3 hold the fail percentage and the fail count.
constexpr int kKinematicsTable = REP_PG4_PG4_TBL4;
// Columns are numbered from 2, in the order in which the blocks are compared below.
enum KinematicsColumn { kBaro = 2, kBaroRate, kGeo, kGeoRate, kVelocity, kPositionDelta };

// Latitude of a point n tenths of a nautical mile north of the start.
double north(double tenths) { return fixtures::kStartLat + tenths / 10.0 / fixtures::kNmiPerDegree; }

// The type code is printed in both decimal and hex. odd selects the CPR parity text, and lat is
// printed with six decimals so north() offsets survive.
std::string position_at(const std::string& altitude, bool odd, double lat, int type_code = 11) {
  char text[320];
  std::snprintf(text, sizeof text,
                "Register=05 (0x5); Type Code=%d (0x%X); Altitude=%s; Compact Position Reporting=%s; "
                "Latitude=%.6f\xB0 (0x1); Longitude=-77.000000\xB0 (0x1); Rc=<0.1nmi(185.2m); NIC=8",
                type_code, type_code, altitude.c_str(), odd ? "Odd (0x1)" : "Even (0x0)", lat);
  return text;
}
// The N/S velocity is fixed at 50 kts. Only E/W and the baro difference vary, and the difference
// defaults to a valid 100 ft.
std::string east_velocity(const std::string& ew, const std::string& diff = "100ft (0x5)") {
  return "Register=09 (0x9); Type Code=19 (0x13); Subtype Code=1 (0x1); E/W Direction=East (0x0); E/W Velocity=" + ew +
         "; N/S Direction=North (0x0); N/S Velocity=50kts (0x33); Vertical Rate=No Info (0x0); "
         "Diff from Baro Alt Sign=Geometric above Barometric (0x0); Diff from Baro Alt=" +
         diff;
}

class KinematicsPass : public CodecPassFixture {
 protected:
  // "% Fail|MCF|colour" of a column, colour W white or R red (both rows alike, else ?).
  static std::string block(int column) {
    // Both rows must share a colour for W or R; a mismatch or any other colour gives '?'.
    const int c = colour(kKinematicsTable, column, 2);
    const char mark = c != colour(kKinematicsTable, column, 3) ? '?'
                      : c == 0xFFFFFF                          ? 'W'
                      : c == 0xFF0000                          ? 'R'
                                                               : '?';
    return cell(kKinematicsTable, column, 2) + "|" + cell(kKinematicsTable, column, 3) + "|" + mark;
  }
};

// Every item has data and passes: baro 10025 ft (3055 m) at 0.1 nmi a second, and the
// geometric altitude derived from a difference of 100 ft (30 m).
std::vector<ScriptedLine> clean() {
  // Positions come at t = 1, 3, 5 and 6 at 0.1 nmi steps, and velocities at t = 2 and 4.
  return {
      {1, position_at("10025ft (0x1)", false, north(0))}, {2, east_velocity("100kts (0x65)")},
      {3, position_at("10025ft (0x1)", true, north(1))},  {4, east_velocity("100kts (0x65)")},
      {5, position_at("10025ft (0x1)", false, north(2))}, {6, position_at("10025ft (0x1)", true, north(3))}};
}

TEST_F(KinematicsPass, ItemsVerdictsAndFindings) {
  constexpr char kWhite[] = "0.00%|0|W";
  // blocks lists only the columns whose expected block is not white. position_flag is the expected
  // value of flag 14.
  struct Case {
    const char* name;
    std::vector<ScriptedLine> extra;  // after the clean lines
    std::vector<std::pair<int, std::string>> blocks;  // the other columns stay white
    std::string log;
    bool position_flag;
  };
  // 65700 ft × 0.3048 = 20025 m exceeds 20000, while 65600 ft = 19995 m does not. The climb from
  // 10025 ft at t = 6 is 55675 ft, or 16970 m, in 1 s. Altitude fails 1 of 6 (16.67%) and rate 1
  // of 5 (20%). 600 kts = 308.7 m/s, logged as 309; 583 kts = 299.9 m/s. Velocity fails 1 of 4
  // (25%).
  const std::vector<Case> cases = {
      {"all items pass", {}, {}, "", false},
      {"65700 ft is beyond 20000 m, 65600 ft within",
       {{7, position_at("65700ft (0x1)", false, north(4))},
        {8, position_at("65600ft (0x1)", true, north(5))}},
       {{kBaro, "16.67%|1|R"}, {kBaroRate, "20.00%|1|R"}},
       "Kinematics Barometric Altitude Limit (m): -200 to 20000; Result: 20025\n"
       "Kinematics Barometric Alt Delta < Limit (m/s): 200; Result: 16970\n"
       "Kinematics Barometric Altitude Fail count Limit: 1; Result: 1\n"
       "Kinematics Barometric Altitude Delta Fail count Limit: 1; Result: 1\n",
       false},
      {"an error-coded altitude fails with its rate and is no rate reference",
       {{7, position_at("-1003ft (0x400)", false, north(4))},
        {8, position_at("10025ft (0x1)", true, north(5))}},
       {{kBaro, "16.67%|1|R"}, {kBaroRate, "20.00%|1|R"}},
       "Kinematics Barometric Altitude Limit (ft): -1000 to 126700; Result: -1003\n"
       "Kinematics Barometric Altitude Fail count Limit: 1; Result: 1\n"
       "Kinematics Barometric Altitude Delta Fail count Limit: 1; Result: 1\n",
       false},
      {"600 kts east is beyond 300 m/s, 583 kts within",
       {{7, east_velocity("600kts (0x259)")}, {8, east_velocity("583kts (0x248)")}},
       {{kVelocity, "25.00%|1|R"}},
       "Kinematics E/W Velocity < Limit (m/s): 300; Result: 309\n"
       "Kinematics Velocity Fail count Limit: 1; Result: 1\n",
       false},
      {"3 nmi in 10 s, then 0.5 nmi in 1 s",
       {{16, position_at("10025ft (0x1)", false, north(33))},
        {17, position_at("10025ft (0x1)", true, north(38))}},
       {{kPositionDelta, "66.67%|2|R"}},
       "Kinematics Position Delta < Limit (m/s): 370; Result: 556\n"
       "Kinematics Position Delta Elapsed time between position squitters Limit(s): 2.0; Result: 10.0\n"
       "Kinematics Position Delta < Limit (m/s): 370; Result: 926\n"
       "Kinematics Position Delta Fail count Limit: 1; Result: 2\n",
       true},
      {"a difference of No Info fails the geometric altitude and its rate",
       {{7, east_velocity("100kts (0x65)", "No Info (0x0)")}, {8, east_velocity("100kts (0x65)")}},
       {{kGeo, "33.33%|1|R"}, {kGeoRate, "33.33%|1|R"}},
       "Kinematics Geoometric Altitude Fail count Limit: 1; Result: 1\n"
       "Kinematics Geometric Altitude Delta Fail count Limit: 1; Result: 1\n",
       false},
      {"equal time stamps give no rate and no speed reading",
       {{6, position_at("11025ft (0x1)", false, north(4))},
        {7, position_at("11025ft (0x1)", true, north(5))}},
       {},
       "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the flags persist across cases inside this one test, so each case starts from
    // empty.
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    std::vector<ScriptedLine> lines = clean();
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    write_script("log.ads", lines);
    ASSERT_STREQ(check_kinematics("log.ads", 0, 0, 0), "PASS");
    // Every column is checked, and a column absent from blocks must stay white with no fails.
    for (int column = kBaro; column <= kPositionDelta; ++column) {
      std::string expected = kWhite;
      for (const auto& [col, block_text] : c.blocks)
        if (col == column) expected = block_text;
      EXPECT_EQ(block(column), expected) << "column " << column;
    }
    // In the position case, north(3) at t = 6 to north(33) at t = 16 is 3 nmi, or 5556 m, in 10 s,
    // which is 556 m/s. One second later, north(38) is 0.5 nmi, or 926 m/s. Both exceed 370.
    EXPECT_EQ(log_text(), c.log);
    EXPECT_EQ(failed_test_flags[14], c.position_flag ? 1 : 0);
    // Flag 15 is set whenever any kinematics column fails, and flag 14 only when the position
    // delta fails.
    EXPECT_EQ(failed_test_flags[15], c.blocks.empty() ? 0 : 1);
  }
}

// A "No Info" difference ends its squitter without a progress step: 5000 data lines that
// hold one give no step (so a pressed Cancel is not noticed), yet that line still meets
// the stop line.
TEST_F(KinematicsPass, ANoInfoDifferenceTakesNoProgressStepButMeetsTheStopLine) {
  std::vector<ScriptedLine> lines = clean();
  lines.push_back({7, east_velocity("100kts (0x65)", "No Info (0x0)")});
  while (lines.size() < 5000) lines.push_back({8, "Register=08 (0x8); Type Code=4 (0x4)"});
  write_script("log.ads", lines);
  // The dialog and progress state let the pass report steps and see the Cancel button.
  progress_state.progress_total = 6;
  progress_state.progress_step = 3;
  progress_state.handle = ui::create_progress_dialog("Analyzing Data", "Percent Complete", false, "Cancel");
  ui::script::Operator op;
  // Cancel is pressed before the pass starts, so the first progress step the pass takes would end
  // it.
  op.cancel_progress();
  const char* result = nullptr;
  ASSERT_TRUE(op.run([&] { result = check_kinematics("log.ads", 0, 0, 0); }).ok);
  EXPECT_STREQ(result, "PASS");
  ui::discard_progress_dialog(progress_state.handle);
  // Resetting the state leaves the second run without a dialog.
  progress_state = {};

  // Stopped at the "No Info" line, the pass never sees the altitude beyond the limit after it.
  lines.resize(7);
  // 65700 ft would fail the altitude limit if the pass reached this line.
  lines.push_back({8, position_at("65700ft (0x1)", false, north(4))});
  write_script("log.ads", lines);
  ASSERT_STREQ(check_kinematics("log.ads", 0, 0, 7), "PASS");
  EXPECT_EQ(block(kBaro), "0.00%|0|W");
}

TEST_F(KinematicsPass, ItemsWithoutDataFail) {
  // Positions only: neither velocity nor a geometric altitude.
  write_script("log.ads", {{1, position_at("10025ft (0x1)", false, north(0))},
                           {2, position_at("10025ft (0x1)", true, north(1))},
                           {3, position_at("10025ft (0x1)", false, north(2))},
                           {4, position_at("10025ft (0x1)", true, north(3))}});
  ASSERT_STREQ(check_kinematics("log.ads", 0, 0, 0), "PASS");
  EXPECT_EQ(block(kBaro), "0.00%|0|W");
  EXPECT_EQ(block(kPositionDelta), "0.00%|0|W");
  // No velocity squitters means no velocity and no difference to derive a geometric altitude from,
  // so these three columns fail with a count of 0.
  for (const int column : {kGeo, kGeoRate, kVelocity}) EXPECT_EQ(block(column), "100.00%|0|R");
  EXPECT_EQ(log_text(),
            "Kinematics Geometric Altitude; Result: No data found.\n"
            "Kinematics Geometric Altitude Delta; Result: No data found.\n"
            "Kinematics Velocity; Result: No data found.\n");
  EXPECT_EQ(failed_test_flags[15], 1);
  // Positions keep passing, so the position-delta flag stays clear while flag 15 is set.
  EXPECT_EQ(failed_test_flags[14], 0);
}

TEST_F(KinematicsPass, WrittenFlightWithAGapAndARepeatedStamp) {
  // A position and a velocity each second at 360 kts; seconds 21-29 are silent while the
  // aircraft covers 2.75 nmi, so the positions of seconds 20 and 30 lie 2.85 nmi and 10 s
  // apart (528 m/s); second 40 repeats the stamps of second 39.
  fixtures::Flight flight;
  // At 360 kts each second covers 0.1 nmi.
  fixtures::add_legs(flight, 21, 360.0);
  // 9 s at 1100 kts is 2.75 nmi. Added to the 0.1 nmi of second 30, that makes 2.85 nmi, or 5278
  // m, in 10 s, which is 528 m/s.
  fixtures::add_legs(flight, 9, 1100.0);
  fixtures::add_legs(flight, 29, 360.0);
  flight.first.sends = {fixtures::Squitter::Position, fixtures::Squitter::Velocity};
  // Called for each second k to mark it silent or to reuse the previous time stamp.
  flight.script = [](int k, fixtures::Second& s) {
    s.silent = k >= 21 && k <= 29;
    s.repeat_time = k == 40;
  };
  ASSERT_TRUE(fixtures::write_dynamic_log("flight.ads", flight));
  ASSERT_STREQ(check_kinematics("flight.ads", 0, 0, 0), "PASS");
  // Positions 3-20 and 30-59 are judged, but for the repeated one: 1 of 47 fails.
  EXPECT_EQ(block(kPositionDelta), "2.13%|1|R");
  for (int column = kBaro; column <= kVelocity; ++column) EXPECT_EQ(block(column), "0.00%|0|W") << column;
  EXPECT_EQ(log_text(),
            "Kinematics Position Delta < Limit (m/s): 370; Result: 528\n"
            "Kinematics Position Delta Elapsed time between position squitters Limit(s): 2.0; Result: 10.0\n"
            "Kinematics Position Delta Fail count Limit: 1; Result: 1\n");
  EXPECT_EQ(failed_test_flags[14], 1);
  EXPECT_EQ(failed_test_flags[15], 1);
}

TEST_F(KinematicsPass, UnopenedFileWritesNothing) {
  // A preset cell shows whether the pass wrote to the table before failing to open.
  ui::set_cell_value(panels.REP_PG4, kKinematicsTable, ui::Cell{kVelocity, 2}, "kept");
  EXPECT_STREQ(check_kinematics("missing.ads", 0, 0, 0), "ERROR: Unable To Open File");
  EXPECT_EQ(cell(kKinematicsTable, kVelocity, 2), "kept");
  EXPECT_EQ(log_text(), "");
}

}  // namespace
}  // namespace varnel
