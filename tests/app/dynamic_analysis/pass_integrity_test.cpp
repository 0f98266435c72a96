// Pass 2 over scripted decoded texts.
#include "app/dynamic_analysis/pass_integrity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/dynamic_analysis/pass_fixture.h"

namespace varnel {
namespace {

// Row-and-column tables of the PG4 panel: table 2 holds fail percentages and runs, and table 3
// holds averages and extremes.
constexpr int kTbl2 = REP_PG4_PG4_TBL2;
constexpr int kTbl3 = REP_PG4_PG4_TBL3;
// Columns start at 2 and each item is one more than the last, so NIC is 2, NACp 3, NACv 4, SIL 5
// and SDA 6.
enum IntegrityColumn { kNicColumn = 2, kNacpColumn, kNacvColumn, kSilColumn, kSdaColumn };

// Renders a value as the decoder writes it, for example code(11) gives "11 (0xB)"; 16 bytes hold
// the hex form of any 32-bit int.
std::string code(int v) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", v);
  return std::to_string(v) + " (0x" + hex + ")";
}
// The defaults SIL 3 and SDA 2 sit on their minimums and pass, so a report fails on NACp alone
// unless the caller lowers them.
std::string opstat_codes(int nacp, int sil = 3, int sda = 2) {
  return "Register=65 (0x65); Subtype Code=0 (Airborne) (0x0); NACp=" + code(nacp) + "; SIL=" + code(sil) +
         "; SDA=" + code(sda) + "; ";
}
// The value is text so that a non-numeric "NA" can be sent as well as a number.
std::string nic(const std::string& value) {
  return "Register=05 (0x5); Type Code=11 (Airborne Position); NIC Supplement B=0 (0x0); NIC=" + value + "; ";
}
// A subtype-1 velocity squitter that carries only NACv.
std::string nacv(int v) { return "Register=09 (0x9); Subtype Code=1 (0x1); NACv=" + code(v) + "; "; }

class IntegrityPass : public PassFixture {
 protected:
  void run(const std::vector<ScriptedLine>& lines) {
    write_script("log.ads", lines);
    // An ASSERT inside a void helper only returns from the helper, so the calling test keeps
    // running and its expectations still report.
    ASSERT_STREQ(check_integrity_accuracy("log.ads", 0, 0, 0), kPassOk);
  }
  // "Avg|Min|Max|colour" of a PG4_TBL3 column.
  static std::string stats(int column) { return block(kTbl3, column); }
};

TEST_F(IntegrityPass, MinimumsAndChanges) {
  // NACp arrives at t = 1, 2, 3, 4, 5, 89.5, 100, 109.9 and 300, which is 9 reports. The 7 fails,
  // and so does the change at t = 100, which comes 10.5 s after 89.5 against a 10.0 limit. That
  // gives 2/9 = 22.22%. The change at 109.9 comes after 9.9 s and passes.
  run({{1.0, opstat_codes(8)},
       {2.0, opstat_codes(8)},
       {3.0, opstat_codes(9)},
       {4.0, opstat_codes(7)},  // 7: below 8
       {5.0, opstat_codes(8)},
       {37.5, nic("7")},
       {50.0, nic("8")},  // NIC changed after 12.5 s
       {51.0, nic("NA")},
       {89.5, opstat_codes(8)},   // same value after a gap
       {100.0, opstat_codes(9)},  // changed after 10.5 s
       {109.9, opstat_codes(8)},
       {300.0, opstat_codes(8)}});  // 9.9 s; same value
  EXPECT_TRUE(logged("Integrity & Accuracy NACP Limit: 8 to 11; Result: 7"));
  EXPECT_TRUE(logged("Integrity & Accuracy NACP changed time: 0.0 to 10.0; Result: 10.5"));
  EXPECT_TRUE(logged("Integrity & Accuracy NIC changed time: 0.0 to 12.0; Result: 12.5"));
  // NACp: 9 reports, 2 failed; NIC: NA neither judged nor counted.
  EXPECT_EQ(cell(kTbl2, kNacpColumn, 2), "22.22%");
  // NIC 8 at t = 50 changes 12.5 s after the 7, over the 12.0 limit. That is one fail in two
  // judged reports.
  EXPECT_EQ(cell(kTbl2, kNicColumn, 2), "50.00%");
  EXPECT_EQ(integrity_statistics[kIntegrityNic].count, 2.0);
  // (7 + 8) / 2 = 7.5 stays white; the average limit of 7.0 is shown in AveragesAndTheirVerdicts.
  EXPECT_EQ(stats(kNicColumn), "7.5|7|8|W");
}

TEST_F(IntegrityPass, FirstReportsFailOnlyOnTheirMinimum) {
  // The second report lowers SIL to 2 and SDA to 1 while NACp stays at 8.
  run({{1.0, nacv(0)}, {2.0, opstat_codes(8, 2, 1)}});
  EXPECT_TRUE(logged("Integrity & Accuracy NACV Limit: 1 to 4; Result: 0"));
  EXPECT_TRUE(logged("Integrity & Accuracy SIL Limit: 3; Result: 2"));
  EXPECT_TRUE(logged("Integrity & Accuracy SDA Limit: 2 to 3; Result: 1"));
  // NACp 8 meets its minimum, and as a first report it has no earlier value to change from.
  EXPECT_EQ(cell(kTbl2, kNacpColumn, 2), "0.00%");
}

TEST_F(IntegrityPass, ElevenSecondsDoNotChangeNic) {
  // From 39 to 50 is 11 s, within the 12.0 s change limit, so neither report fails.
  run({{39.0, nic("7")}, {50.0, nic("8")}});
  EXPECT_EQ(block(kTbl2, kNicColumn), "0.00%| 00:00:00|0|W");
}

TEST_F(IntegrityPass, TheTwoTablesJudgeApart) {
  std::vector<ScriptedLine> lines;
  // k % 33 == 5 holds for k = 5, 38 and 71, giving three NACp 7 reports among 100 reports of 11.
  for (int k = 0; k < 100; ++k) lines.push_back({1.0 + k, opstat_codes(k % 33 == 5 ? 7 : 11)});
  run(lines);
  // 3/100 is over the 2.0 percent-fail limit, so the cell turns red and flag 11 is set.
  EXPECT_EQ(cell(kTbl2, kNacpColumn, 2), "3.00%");
  EXPECT_EQ(colour(kTbl2, kNacpColumn, 2), 0xFF0000);
  // (97 × 11 + 3 × 7) / 100 = 10.88 shows as 10.9 and stays white: table 3 judges the average, not
  // the share of failures.
  EXPECT_EQ(stats(kNacpColumn), "10.9|7|11|W");
  EXPECT_TRUE(logged("Integrity & Accuracy NACP Percent fail Limit: 2.0; Result: 3.0"));
  EXPECT_EQ(failed_test_flags[11], 1);
}

TEST_F(IntegrityPass, AveragesAndTheirVerdicts) {
  run({{1.0, opstat_codes(8)},
       {2.0, opstat_codes(9)},
       {3.0, opstat_codes(9)},
       {4.0, nic("6")},
       {5.0, nic("7")},
       {6.0, nacv(2)},
       {7.0, nacv(2)}});
  // (8 + 9 + 9) / 3 = 8.67 shows as 8.7.
  EXPECT_EQ(stats(kNacpColumn), "8.7|8|9|W");
  // (6 + 7) / 2 = 6.5 is below the NIC average limit of 7.0, which turns the column red and sets
  // flag 9.
  EXPECT_EQ(stats(kNicColumn), "6.5|6|7|R");
  EXPECT_TRUE(logged("Integrity & Accuracy NIC Limit: 7.0; Result: 6.5"));
  EXPECT_EQ(failed_test_flags[9], 1);
  EXPECT_EQ(stats(kNacvColumn), "2.0|2|2|W");
  // An NACv average of 2.0 passes, so flag 10 stays clear.
  EXPECT_EQ(failed_test_flags[10], 0);
}

TEST_F(IntegrityPass, RoundingOfTheAverage) {
  run({{1.0, opstat_codes(8)},
       {2.0, opstat_codes(8)},
       {3.0, opstat_codes(8)},
       {4.0, opstat_codes(9)}});  // 33 / 4
  // 8.25 shows as 8.3, so a half rounds upward.
  EXPECT_EQ(cell(kTbl3, kNacpColumn, 2), "8.3");
}

TEST_F(IntegrityPass, NeverReported) {
  run({{1.0, nic("8")}});
  // An item with no reports at all fails outright: 100% and red.
  EXPECT_EQ(block(kTbl2, kNacvColumn), "100.00%| 00:00:00|0|R");
  // With nothing reported the average reads 0.0, the minimum 99 and the maximum 0.
  EXPECT_EQ(stats(kNacvColumn), "0.0|99|0|R");
  EXPECT_TRUE(logged("Integrity & Accuracy NACV; Result: No data found."));
  EXPECT_EQ(failed_test_flags[10], 1);
  // The single NIC 8 passes its minimum, so its flag stays clear.
  EXPECT_EQ(failed_test_flags[9], 0);
}

TEST_F(IntegrityPass, RunsEndAtTheFirstGoodReport) {
  // NIC below its minimum twice, good, then again: two runs, each with its own start.
  run({{10.0, nic("6")}, {11.0, nic("6")}, {12.0, nic("8")}, {20.0, nic("8")}, {21.0, nic("6")},
       {25.0, nic("8")}});
  // The reports at 10, 11 and 21 fail, 3 of 6 or 50%. The run from 10 ends at 12 after 2 s, and
  // the run from 21 ends at 25 after 4 s. The block shows the 4 s run and a count of 2 runs.
  EXPECT_EQ(block(kTbl2, kNicColumn), "50.00%| 00:00:04|2|R");
}

}  // namespace
}  // namespace varnel
