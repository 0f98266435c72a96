// Pass 1 over scripted decoded texts.
#include "app/dynamic_analysis/pass_missing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/script/operator.h"
#include "tests/app/dynamic_analysis/pass_fixture.h"

namespace varnel {
namespace {

// Table 1 of the PG4 panel holds the missing-element results.
constexpr int kMissingTable = REP_PG4_PG4_TBL1;
enum MissingColumn {
  kMissingNacp = 2,
  kMissingNacv,
  kMissingVel,
  kMissingFlightId,
  kMissingModeA,
  kMissingEmitter,
  kMissingBaro,
  kMissingGeo
};

// The type code text decides which altitude column the position feeds; the tests use 11 for
// barometric and 20 or 21 for geometric.
std::string position_text(const std::string& type_code, const std::string& altitude = "10000 ft") {
  return "Register=05 (0x5); Type Code=" + type_code + " (Airborne Position); Altitude=" + altitude +
         "; Compact Position Reporting=Even; NIC=8; ";
}
// Components and NACv: a value text, or "" for a missing label.
std::string velocity_text(int subtype, const std::string& ew, const std::string& ns, const std::string& vr,
                          const std::string& diff, const std::string& nacv = "1 (0x1)") {
  // The subtype goes into both the decimal and the hex field, which agree for the 1–3 used here.
  std::string t =
      "Register=09 (0x9); Subtype Code=" + std::to_string(subtype) + " (0x" + std::to_string(subtype) + "); ";
  if (!ew.empty()) t += "E/W Direction=East (0x0); E/W Velocity=" + ew + "; ";
  if (!ns.empty()) t += "N/S Direction=North (0x0); N/S Velocity=" + ns + "; ";
  if (!vr.empty()) t += "Vertical Rate Sign=Up (0x0); Vertical Rate=" + vr + "; ";
  t += "Diff from Baro Alt Sign=Above (0x0); Diff from Baro Alt=" + diff + "; ";
  // An empty nacv leaves the NACv label out entirely, which is a missing element rather than a bad
  // value.
  if (!nacv.empty()) t += "NACv=" + nacv + "; ";
  return t;
}
// A subtype-1 report whose components, NACv and difference all pass unless diff is replaced.
std::string good_vel(const std::string& diff = "25 ft (0x2)") {
  return velocity_text(1, "100 kts (0x65)", "50 kts (0x33)", "64 ft/min (0x2)", diff);
}
std::string opstat_text(const std::string& nacp) {
  // An empty nacp drops the label, while SIL and SDA stay present.
  return "Register=65 (0x65); Subtype Code=0 (Airborne) (0x0); " + (nacp.empty() ? "" : "NACp=" + nacp + "; ") +
         "SIL=3 (0x3); SDA=2 (0x2); ";
}
std::string ident_text(int type_code, int category, const std::string& id) {
  // The category is written as decimal inside the hex field, which matches for categories below
  // 10.
  std::string t = "Register=08 (0x8); Type Code=" + std::to_string(type_code) + " (0x" + std::to_string(type_code) +
                  "); ADS-B Emitter Cat=Cat (0x" + std::to_string(category) + "); ";
  if (!id.empty()) t += "Aircraft ID=\"" + id + "\"";
  return t;
}
// An empty mode_a leaves out the Mode A label.
std::string status(const std::string& mode_a) {
  return "Register=61 (0x61); Subtype Code=1 (0x1); " + (mode_a.empty() ? "" : "Mode A=" + mode_a + "; ") +
         "Emergency=No Emergency (0x0); ";
}

class MissingPass : public PassFixture {
 protected:
  // Each text one second after the previous, from t = 1.
  std::string run(const std::vector<std::string>& texts, int stop_line = 0) {
    std::vector<ScriptedLine> lines;
    // Stamps run 1, 2, 3 … so the run lengths in seconds equal line gaps.
    for (std::size_t k = 0; k < texts.size(); ++k) lines.push_back({1.0 + static_cast<double>(k), texts[k]});
    write_script("log.ads", lines);
    return check_missing_elements("log.ads", 0, 0, stop_line);
  }
  // Lists the indices of every set failed-test flag, so a comparison also catches unexpected
  // flags.
  static std::vector<int> flags() {
    std::vector<int> set;
    for (int i = 0; i < kFailedTestCount; ++i)
      if (failed_test_flags[i]) set.push_back(i);
    return set;
  }
};

TEST_F(MissingPass, PositionsAndVelocitiesOnly) {
  ASSERT_EQ(run({position_text("11"), good_vel(), position_text("11"), good_vel()}), std::string(kPassOk));
  // These four items never appear in the input, so each fails fully, in red with no runs.
  for (const int column : {kMissingNacp, kMissingFlightId, kMissingModeA, kMissingEmitter})
    EXPECT_EQ(block(kMissingTable, column), "100.0%| 00:00:00|0|R") << column;
  for (const int column : {kMissingNacv, kMissingVel, kMissingBaro, kMissingGeo})
    EXPECT_EQ(block(kMissingTable, column), "0.00%| 00:00:00|0|W") << column;
  // Mode 3/A has no flag row; items without data write no finding line.
  EXPECT_EQ(flags(), (std::vector<int>{2, 5, 8}));
  // Only the aircraft line is logged; no-data items add no finding.
  EXPECT_EQ(log_text(), "Aircraft Tested: 4840D6\n");
}

TEST_F(MissingPass, AircraftTestedIsTheFirstExaminedLine) {
  // The third field is the address written on each line; the second line's is "--".
  std::vector<ScriptedLine> lines = {
      {1.0, position_text("11"), "AAAAAA"}, {2.0, "", "--"}, {3.0, position_text("11"), "ABC123"}};
  write_script("log.ads", lines);
  // With 1 as the second argument the first line is skipped, so the address comes from the second
  // line.
  ASSERT_EQ(std::string(check_missing_elements("log.ads", 1, 0, 0)), kPassOk);
  // rfind at position 0 tests that the log begins with this text.
  EXPECT_EQ(log_text().rfind("Aircraft Tested: --\n", 0), 0u);
}

TEST_F(MissingPass, CodeLimits) {
  // NACp 11 passes, while 12 (over 0 to 11) and the missing one fail: 2/3. NACv 4 and 0 pass,
  // while 5 and the missing one fail: 2/4.
  run({opstat_text("11 (0xB)"), opstat_text("12 (0xC)"), opstat_text(""),
       velocity_text(3, "", "", "", "25 ft (0x2)", "4 (0x4)"),
       velocity_text(3, "", "", "", "25 ft (0x2)", "5 (0x5)"),
       velocity_text(3, "", "", "", "25 ft (0x2)", "0 (0x0)"),
       velocity_text(3, "", "", "", "25 ft (0x2)", "")});
  EXPECT_TRUE(logged("Missing Element NACP Limit: 0 to 11; Result: 12"));
  EXPECT_TRUE(logged("Missing Element NACP Missing:; Result: NACP not found"));
  EXPECT_TRUE(logged("Missing Element NACV Limit: 0 to 4; Result: 5"));
  EXPECT_TRUE(logged("Missing Element NACV Missing; Result: NACV not found"));
  EXPECT_EQ(cell(kMissingTable, kMissingNacp, 2), "66.67%");
  EXPECT_EQ(cell(kMissingTable, kMissingNacv, 2), "50.00%");  // 4 and 0 good, 5 and missing fail
  // Subtype 3 judges no component.
  EXPECT_EQ(block(kMissingTable, kMissingVel), "100.0%| 00:00:00|0|R");
}

TEST_F(MissingPass, VelocityComponentsCountOnceWhenGood) {
  run({velocity_text(1, "No Info (0x0)", "50 kts (0x33)", "64 ft/min (0x2)", "25 ft (0x2)"),
       velocity_text(2, "", "", "", "25 ft (0x2)"), velocity_text(3, "", "", "", "25 ft (0x2)")});
  EXPECT_TRUE(logged("Missing Element Velocity Limit: 1 to 1023; Result: 0"));
  for (const char* label : {"E/W Velocity", "N/S Velocity", "Vertical Rate"})
    EXPECT_TRUE(logged(std::string("Missing Element Velocity Missing:; Result: ") + label + " not found"))
        << label;
  // 4 failed and 1 good report; the run of 3 is open at the end (t = 2 to the last line, 3).
  EXPECT_EQ(block(kMissingTable, kMissingVel), "80.00%| 00:00:01|3|R");
  // 80.0 exceeds the 2.0 percent-fail limit, so the column turns red.
  EXPECT_TRUE(logged("Missing Element Velocity Percent fail Limit: 2.0; Result: 80.0"));
}

TEST_F(MissingPass, AltitudeDifferenceFollowsThePositionsKind) {
  const std::string no_diff = good_vel("No Info (0x0)");
  // Each difference counts against the altitude kind other than the position just before it: after
  // type 11 it fails geometric, and after type 20 it fails barometric. The first and the last are
  // not judged. Each column ends with one pass and one fail.
  run({no_diff, position_text("11"), no_diff, position_text("20"), no_diff, position_text("0"), no_diff});
  EXPECT_TRUE(logged("Missing Element Geometric Altitude Limit: 1 to 127; Result: 0"));
  EXPECT_TRUE(logged("Missing Element Barometric Altitude Limit: 1 to 127; Result: 0"));
  // One good position and one failed difference each; the others were not judged.
  EXPECT_EQ(cell(kMissingTable, kMissingBaro, 2), "50.00%");
  EXPECT_EQ(cell(kMissingTable, kMissingGeo, 2), "50.00%");
}

TEST_F(MissingPass, PositionAltitudes) {
  // -1002 ft and -1003 ft fall below the -1000 ft limit; 500 ft passes.
  run({position_text("11", "-1002 ft"), position_text("11", "130000 ft"), position_text("21", "-1003 ft"),
       position_text("21", "500 ft")});
  EXPECT_TRUE(logged("Missing Element Barometric Altitude Limit (ft): -1000 to 126700; Result: -1002"));
  EXPECT_TRUE(logged("Missing Element Geometric Altitude Limit (ft): -1000 to 126700; Result: -1003"));
  EXPECT_EQ(cell(kMissingTable, kMissingBaro, 2), "50.00%");
  EXPECT_EQ(cell(kMissingTable, kMissingGeo, 2), "50.00%");
}

TEST_F(MissingPass, PositionWithoutTypeCodeCannotEndThePass) {
  const std::string no_type = "Register=05 (0x5); Altitude=10000 ft; ";
  run({position_text("11"), no_type, position_text("11", "-1002 ft")}, 2);
  EXPECT_EQ(cell(kMissingTable, kMissingBaro, 2), "50.00%");  // line 3 was judged
  run({position_text("11"), position_text("11"), position_text("11", "-1002 ft")}, 2);
  EXPECT_EQ(cell(kMissingTable, kMissingBaro, 2), "0.00%");  // line 2 stopped it
}

TEST_F(MissingPass, FlightIdentification) {
  // The '-' and '*' are unknown characters, and the last report lacks the ID: 3 of 4 fail.
  run({ident_text(4, 1, "N123AB"), ident_text(4, 1, "N12-AB"), ident_text(4, 1, "N1*3AB"),
       ident_text(4, 1, "")});
  EXPECT_TRUE(logged("Missing Element Aircraft ID Unknown Character; Result: N12-AB"));
  EXPECT_TRUE(logged("Missing Element Aircraft ID Unknown Character; Result: N1*3AB"));
  EXPECT_TRUE(logged("Missing Element Aircraft ID Missing; Result: Aircraft ID not found"));
  EXPECT_EQ(cell(kMissingTable, kMissingFlightId, 2), "75.00%");
}

TEST_F(MissingPass, EmitterCategoryBySet) {
  struct Case {
    int type_code, category;
    const char* finding;  // nullptr: good
  };
  // Each type code accepts its own category range: type 4 rejects 0, type 2 accepts 1 to 5, type 3
  // accepts 7 but not 5, and type 1 accepts only 0.
  const Case cases[] = {
      {4, 0, "Missing Element Emitter Category Limit: 0; Result: 0"},
      {4, 1, nullptr},
      {2, 5, nullptr},
      {2, 6, "Missing Element Emitter Category Limit: 1 to 5; Result: 6"},
      {2, 0, "Missing Element Emitter Category Limit: 1 to 5; Result: 0"},
      {3, 5, "Missing Element Emitter Category Limit: 1 to 7; Result: 5"},
      {3, 7, nullptr},
      {1, 3, "Missing Element Emitter Category Limit: 0; Result: 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type_code) + "/" + std::to_string(c.category));
    clear_error_log_text();
    // Every case rewrites the script with a single report, so the cell reads either 100.0% or
    // 0.00%.
    run({ident_text(c.type_code, c.category, "N123AB")});
    EXPECT_EQ(cell(kMissingTable, kMissingEmitter, 2), c.finding ? "100.0%" : "0.00%");
    if (c.finding) {
      EXPECT_TRUE(logged(c.finding)) << log_text();
    }
  }
}

TEST_F(MissingPass, ModeA) {
  // 1200 passes, while 0000 (under 1) and the missing code fail: 2 of 3.
  run({status("1200 (0x280)"), status("0000 (0x0)"), status("")});
  EXPECT_TRUE(logged("Missing Element Mode 3/A Code Limit: 1 to 4095; Result: 0"));
  EXPECT_TRUE(logged("Missing Element Mode 3/A Code Missing:; Result: Mode 3/A Code not found"));
  EXPECT_EQ(cell(kMissingTable, kMissingModeA, 2), "66.67%");
  EXPECT_EQ(failed_test_flags[0] + failed_test_flags[3] + failed_test_flags[4], 0);
}

TEST_F(MissingPass, OpenErrorAndCancelLeaveTheTable) {
  // A preset cell shows whether the pass wrote anything before stopping.
  ui::set_cell_value(panels.REP_PG4, kMissingTable, ui::Cell{kMissingNacp, 2}, "earlier");
  EXPECT_STREQ(check_missing_elements("missing.ads", 0, 0, 0), "ERROR: Unable To Open File");
  EXPECT_EQ(cell(kMissingTable, kMissingNacp, 2), "earlier");

  std::vector<ScriptedLine> lines;
  // NACp 3 passes, so any change to the cell or to flag 2 could only come from the pass writing
  // its results.
  for (int k = 0; k < 5000; ++k) lines.push_back({1.0 + k, opstat_text("3 (0x3)")});
  write_script("long.ads", lines);
  progress_state.progress_total = 6;
  progress_state.progress_step = 1;
  progress_state.handle = ui::create_progress_dialog("Analyzing Data", "Percent Complete", false, "Cancel");
  const char* result = nullptr;
  ui::script::Operator op;
  // Cancel is pressed before the run, so the long input is certain to reach a progress step that
  // sees it.
  op.cancel_progress();
  const auto ran = op.run([&] { result = check_missing_elements("long.ads", 0, 0, 0); });
  ASSERT_TRUE(ran.ok) << ran.message;
  EXPECT_STREQ(result, "Cancelled");
  EXPECT_EQ(cell(kMissingTable, kMissingNacp, 2), "earlier");
  // A cancelled pass leaves flags as they were, just as it leaves the table.
  EXPECT_EQ(failed_test_flags[2], 0);
}

}  // namespace
}  // namespace varnel
