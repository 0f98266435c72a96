// The valid data window over written dynamic logs, decoded by the codec as the program's
// bound driver would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/capture/capture_text.h"
#include "app/core/driver_binding.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/valid_window.h"
#include "driver/codec/codec_exports.h"
#include "tests/app/core/shell_fixture.h"
#include "tools/fixtures/dynamic_log.h"

namespace varnel {
namespace {

using fixtures::Flight;

class ValidWindowTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    driver = {};
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
    position_reference.latitude_deg = fixtures::kStartLat;
    position_reference.longitude_deg = fixtures::kStartLon;
    abort_flag = 0;
  }
  void TearDown() override {
    driver = {};
    abort_flag = 1;
    ShellFixture::TearDown();
  }
  static int line_count(const std::string& name) {
    const std::string content = read_file(name);
    int n = 0;
    for (const char c : content) n += c == '\n';
    return n + (!content.empty() && content.back() != '\n');
  }
};

void legs(Flight& f, int count, double knots) { fixtures::add_legs(f, count, knots); }

// The gate opens at position 2 (after one even and one odd frame), so the window is full
// at position 11 and every tenth qualifying position after it (20, 30, 40) averages the
// nine legs before it: 200, then 300 (rising), then 252 (no longer rising) at position
// 40, line 81. At 252 kt (0.07 nmi/s) position 40 + 214 is 14.98 nmi from there and
// position 40 + 215 is 15.05 nmi: the window ends on the line before position 255's,
// line 510.
Flight accelerate_then_steady(int steady_legs) {
  Flight f;
  legs(f, 20, 200.0);
  legs(f, 10, 300.0);
  legs(f, steady_legs, 252.0);
  return f;
}

TEST_F(ValidWindowTest, WindowOfWrittenFlights) {
  Flight rising;
  for (int k = 0; k < 100; ++k) rising.leg_knots.push_back(100.0 + 2.0 * k);
  Flight even_only = accelerate_then_steady(270);
  even_only.odd_frames = false;
  struct Case {
    const char* name;
    Flight flight;
    std::string result;
    int first_line, last_line;  // last_line -1: the line count - 1
  };
  const std::vector<Case> cases = {
      {"steady after accelerating, leaves 15 nmi", accelerate_then_steady(270), "PASS", 81, 510},
      {"never 15 nmi away", accelerate_then_steady(70), "PASS", 81, -1},
      {"speed rises to the end", rising, "No valid ADS-B data found!!!", 0, -1},
      {"only even frames", even_only, "No valid ADS-B data found!!!", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fixtures::write_dynamic_log("flight.ads", c.flight));
    const int lines = line_count("flight.ads");
    int first = -7, last = -7, end = -7;
    EXPECT_STREQ(find_valid_data_window("flight.ads", &first, &last, &end), c.result.c_str());
    EXPECT_EQ(first, c.first_line);
    EXPECT_EQ(last, c.last_line == -1 ? lines - 1 : c.last_line);
    // The passes stop 200 lines before the end; a log of 200 lines or fewer gives 0.
    EXPECT_EQ(end, lines > 200 ? lines - 200 : 0);
  }
}

TEST_F(ValidWindowTest, ShortLogHasNoStopLine) {
  ASSERT_TRUE(fixtures::write_dynamic_log("short.ads", accelerate_then_steady(40)));
  ASSERT_LE(line_count("short.ads"), 200);
  int first = 0, last = 0, end = -1;
  EXPECT_STREQ(find_valid_data_window("short.ads", &first, &last, &end), "PASS");
  EXPECT_EQ(end, 0);
}

TEST_F(ValidWindowTest, TakesDateTimeAndDynamicKeysButKeepsFormEntries) {
  std::strcpy(aircraft_summary.test_date, "12/14/2026");
  std::strcpy(aircraft_summary.test_time, "10:15:30");
  std::strcpy(aircraft_summary.operator_, "Logged Operator");
  std::strcpy(aircraft_summary.flight_id, "VRN123");
  std::strcpy(aircraft_summary.tail_number, "N12345");
  aircraft_summary.military = 1;
  std::strcpy(instrument_identity.calder_sn, "C-1");
  ASSERT_TRUE(fixtures::write_dynamic_log("flight.ads", accelerate_then_steady(70)));

  // What the run read from the form just before pass 0.
  aircraft_summary.test_date[0] = aircraft_summary.test_time[0] = '\0';
  std::strcpy(aircraft_summary.operator_, "Edited Operator");
  aircraft_summary.flight_id[0] = aircraft_summary.tail_number[0] = '\0';
  aircraft_summary.military = 0;
  std::strcpy(instrument_identity.calder_sn, "C-2");

  int first = 0, last = 0, end = 0;
  ASSERT_STREQ(find_valid_data_window("flight.ads", &first, &last, &end), "PASS");
  EXPECT_STREQ(aircraft_summary.test_date, "12/14/2026");
  EXPECT_STREQ(aircraft_summary.test_time, "10:15:30");
  EXPECT_STREQ(aircraft_summary.flight_id, "VRN123");
  EXPECT_STREQ(aircraft_summary.tail_number, "N12345");
  EXPECT_EQ(aircraft_summary.military, 1);
  EXPECT_STREQ(aircraft_summary.operator_, "Edited Operator");
  EXPECT_STREQ(instrument_identity.calder_sn, "C-2");
}

TEST_F(ValidWindowTest, NoFileLeavesTheWindowAlone) {
  write_file("None", "");  // a file of that name must still not be opened
  for (const char* path : {"None", "missing.ads"}) {
    SCOPED_TRACE(path);
    int first = 5, last = 6, end = 7;
    EXPECT_STREQ(find_valid_data_window(path, &first, &last, &end), "Unable To Open File!!!");
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 6);
    EXPECT_EQ(end, 7);
  }
}

}  // namespace
}  // namespace varnel
