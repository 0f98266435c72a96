// The latency computation on records set up directly, and a synthetic lag recovered from
// written logs.
#include "app/dynamic_analysis/latency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/core/driver_binding.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/latency_loader.h"
#include "driver/codec/codec_exports.h"
#include "tests/app/dynamic_analysis/latency_logs.h"
#include "tests/app/core/shell_fixture.h"
#include "tools/fixtures/nmea_log.h"

namespace varnel {
namespace {

constexpr double kLat = 39.0, kLon = -77.0;
// Degrees of latitude per foot on the program's sphere.
constexpr double kDegPerFt = 1.0 / (6076.0 * kEarthRadiusKm * kDegToRad * kKmToNmi);

ReportRecord report(double north_ft, double time, double east_ft = 0.0) {
  return {kLat + north_ft * kDegPerFt, kLon + east_ft * kDegPerFt / std::cos(kLat * kDegToRad), 10000.0, time, 608.0};
}
TruthRecord truth(double north_ft, double time) { return {kLat + north_ft * kDegPerFt, kLon, 10000.0, time}; }

class LatencyTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    abort_flag = 0;
    truth_records.clear();
    report_records.clear();
  }
  void TearDown() override {
    abort_flag = 1;
    ShellFixture::TearDown();
  }
  // Reports 1 s apart whose consecutive legs are given in steps of 2^-13 degrees of
  // latitude (26.39 kt each), so that equal legs give equal ranges to the last bit.
  static void fly(const std::vector<int>& steps) {
    double lat = kLat;
    report_records.push_back({lat, kLon, 10000.0, 1.0, 608.0});
    for (std::size_t k = 0; k < steps.size(); ++k) {
      lat += steps[k] / 8192.0;
      report_records.push_back({lat, kLon, 10000.0, 2.0 + static_cast<double>(k), 608.0});
    }
  }
};

TEST_F(LatencyTest, SteadySpeedStart) {
  struct Case {
    const char* name;
    std::vector<int> legs;
    int start;
  };
  std::vector<int> steady(40, 4), rising;  // 105.6 kt
  for (const int block : {1, 2, 3, 4, 4, 5}) rising.insert(rising.end(), 10, block);  // 26, 53, 79, 106 kt
  const std::vector<Case> cases = {
      {"steady from the first report", steady, 19},
      {"blocks of 26 (ignored), 53, 79, 106 and 106 kt", rising, 49},
      {"too short for a second block", std::vector<int>(15, 4), 0},
      {"always above 600 kt", std::vector<int>(40, 30), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report_records.clear();
    fly(c.legs);
    EXPECT_EQ(find_steady_speed_start(), c.start);
  }
  // Two reports with one time stamp: that block is left out, the next two decide.
  report_records.clear();
  fly(steady);
  report_records[5].time = report_records[4].time;
  EXPECT_EQ(find_steady_speed_start(), 29);
}

TEST_F(LatencyTest, TruthStart) {
  truth_records = {truth(0, 0.0), truth(200, 1.0), truth(400, 2.0), truth(600, 3.0)};
  report_records = {report(0, 1.7), report(0, 2.2), report(0, 9.0)};
  EXPECT_EQ(find_truth_start(0), 1);
  EXPECT_EQ(find_truth_start(1), 2);
  EXPECT_EQ(find_truth_start(2), 0);  // none at or after 9 s
}

TEST_F(LatencyTest, InstantaneousLatencyOfSinglePoints) {
  // Truth at 10 s and 11 s, 200 ft apart northward.
  struct Case {
    const char* name;
    ReportRecord rep;
    double latency, along, cross;
  };
  const std::vector<Case> cases = {
      {"50 ft behind, half a second in", report(50, 10.5), 0.25, 50.0, 0.0},
      {"on a truth record's time and place", report(200, 11.0), 0.0, 0.0, 0.0},
      {"before the first truth: extrapolated back", report(0, 9.5), 0.5, -100.0, 0.0},
      {"ahead and to the left of the truth", report(140, 10.5, -30.0), std::hypot(40.0, 30.0) / 200.0, -40.0, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    truth_records = {truth(0, 10.0), truth(200, 11.0)};
    report_records = {c.rep};
    find_instantaneous_latency(0, 0);
    ASSERT_EQ(latency_series.size(), 1u);
    EXPECT_NEAR(latency_series.y[0], c.latency, 1e-4);
    EXPECT_NEAR(along_track_series.y[0], c.along, 0.05);
    EXPECT_NEAR(cross_track_series.y[0], c.cross, 0.05);
    ASSERT_EQ(average_latency_series.size(), 1u);
    EXPECT_EQ(average_latency_series.y[0], latency_series.y[0]);
    EXPECT_EQ(latency_series.x[0], 0);
  }
}

TEST_F(LatencyTest, FilterAndPointsThatAreNotFinite) {
  // Truth 200 ft/s; reports lagging 1.9 s, 2.1 s, 1.0 s, then one on a standing truth.
  truth_records = {truth(0, 0.0), truth(200, 1.0), truth(400, 2.0), truth(600, 3.0), truth(600, 4.0),
                   truth(600, 5.0)};
  report_records = {report(200 - 380, 1.0), report(400 - 420, 2.0), report(600 - 200, 3.0), report(500, 4.5)};
  for (const int filter : {0, 1}) {
    SCOPED_TRACE(filter);
    app_settings.filter_enable = filter;
    find_instantaneous_latency(0, 0);
    const std::vector<double> expected = filter ? std::vector<double>{1.9, 1.0} : std::vector<double>{1.9, 2.1, 1.0};
    ASSERT_EQ(latency_series.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(latency_series.y[k], expected[k], 1e-4);
    double sum = 0.0;
    for (const double l : expected) sum += l;
    EXPECT_NEAR(average_latency_series.y.back(), sum / static_cast<double>(expected.size()), 1e-4);
    EXPECT_EQ(average_latency_series.size(), expected.size());
  }
  // A report time 0.0 at a start above 0: nothing, not even the average.
  report_records.push_back(report(0, 0.0));
  find_instantaneous_latency(4, 0);
  EXPECT_EQ(latency_series.size(), 0u);
  EXPECT_EQ(average_latency_series.size(), 0u);
}

TEST_F(LatencyTest, SweepFilterAndRepeatedTimeStamps) {
  // Truth northward at a constant speed; reports 2 a second, 0.5 s behind it and a constant
  // distance east of it; the last report repeats the time and place of the one before.
  struct Case {
    const char* name;
    double east_ft, ft_per_s;
    int filter;
    std::size_t points;
  };
  const std::vector<Case> cases = {
      {"990 ft off, filter on", 990.0, 200.0, 1, 10},
      {"1010 ft off, filter on", 1010.0, 200.0, 1, 0},
      {"1010 ft off, filter off", 1010.0, 200.0, 0, 10},
      {"1200 kt, filter on", 0.0, 2026.0, 1, 0},
      {"1200 kt, filter off", 0.0, 2026.0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    truth_records.clear();
    report_records.clear();
    for (int k = 0; k <= 10; ++k) truth_records.push_back(truth(c.ft_per_s * k, k));
    for (int k = 2; k <= 12; ++k) report_records.push_back(report(c.ft_per_s * (0.5 * k - 0.5), 0.5 * k, c.east_ft));
    report_records.push_back(report_records.back());
    app_settings.filter_enable = c.filter;
    sweep_latency_offset(0, 0, 0.5, 0.5);
    // 12 reports: the last has no successor, the one before it shares its time stamp.
    ASSERT_EQ(position_error_series.size(), c.points);
    ASSERT_EQ(velocity_series.size(), c.points);
    if (c.points == 0) continue;
    EXPECT_NEAR(position_error_series.y[0], c.east_ft, 0.5);
    EXPECT_NEAR(position_error_series.y[9], c.east_ft, 0.5);
    EXPECT_NEAR(velocity_series.y[0], c.ft_per_s * 3600.0 / 6076.0, 0.01);
    EXPECT_EQ(velocity_series.x[9], 9);
  }
}

TEST_F(LatencyTest, SyntheticLagRecovered) {
  fixtures::NmeaTrack track;
  track.fixes = 120;
  fixtures::LaggingReports reports;
  reports.lag_s = 0.3;
  reports.seconds = 100.0;
  ASSERT_TRUE(testing::load_written_pair(track, reports));
  driver = {};
  // Equal blocks of decoded positions differ a little: the first that is not faster stops.
  const int start = find_steady_speed_start();
  EXPECT_GE(start, 19);
  const int truth_start = find_truth_start(start);
  find_instantaneous_latency(start, truth_start);
  ASSERT_GT(average_latency_series.size(), 100u);
  const double average = average_latency_series.y[0];
  EXPECT_NEAR(average, 0.300, 0.010);
  sweep_latency_offset(start, truth_start, average, average);
  ASSERT_GT(position_error_series.size(), 100u);
  EXPECT_NEAR(velocity_series.y[10], 240.0, 25.0);
  EXPECT_LT(position_error_series.y[10], 30.0);
}

}  // namespace
}  // namespace varnel
