// The Latency page on the dynamic window under the scripted operator: the run's messages,
// cancel, a run on written logs, the drawn ranges, check boxes, REDRAW, the filter switch
// and the graph tabs.
#include "app/dynamic_analysis/latency_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/dynamic_analysis/latency.h"
#include "app/dynamic_analysis/latency_loader.h"
#include "app/shell/shell_callbacks.h"
#include "driver/codec/codec_exports.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"
#include "tools/fixtures/nmea_log.h"

namespace varnel {
namespace {

using ui::script::panel;

const auto kLatencyPage = panel(kDynamicLatencyUir, LATENCY);

class LatencyPageTest : public WindowFixture {
 protected:
  // The series and record vectors are globals that persist from test to test, so they are cleared
  // before each one; the window must build (returning 1) before any panel handle is used.
  void SetUp() override {
    WindowFixture::SetUp();
    register_shell_callbacks();
    register_latency_callbacks();
    std::filesystem::create_directory("dynamic_log");
    ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
    abort_flag = 0;
    for (LatencySeries* s : {&velocity_series, &position_error_series, &latency_series, &average_latency_series,
                             &along_track_series, &cross_track_series})
      s->clear();
    truth_records.clear();
    report_staging.clear();
    report_records.clear();
  }
  // The file paths and filter_enable are reset because tests change them (the filter test sets
  // filter_enable to 1).
  void TearDown() override {
    copy_text(adsb_file_path, kNoFile);
    copy_text(nmea_file_path, kNoFile);
    app_settings.filter_enable = 0;
    WindowFixture::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A written pair: 240 kt north, the reports 0.3 s behind.
  void write_logs(double seconds) {
    fixtures::NmeaTrack track;
    track.fixes = static_cast<int>(seconds) + 10;
    fixtures::LaggingReports reports;
    reports.seconds = seconds;
    position_reference.latitude_deg = track.start_lat;
    position_reference.longitude_deg = track.start_lon;
    ASSERT_TRUE(fixtures::write_lagging_adsb_log(path("dynamic_log/a.ads"), track, reports));
    ASSERT_TRUE(fixtures::write_nmea_log(path("dynamic_log/n.nme"), track));
    copy_text(adsb_file_path, path("dynamic_log/a.ads"));
    copy_text(nmea_file_path, path("dynamic_log/n.nme"));
  }
  static void press_start() {
    // The start callback is called directly with a commit event, as if the button were pressed.
    start_latency_calc(panels.LATENCY, LATENCY_STARTBUTTON, ui::kEventCommit, nullptr, 0, 0);
  }
  static std::size_t plots(int p) { return ui::graph_plots(p, 2).size(); }
  static int dimmed(int p) {
    int v = -1;
    ui::get_panel_attribute(p, ui::PanelAttr::Dimmed, v);
    return v;
  }
  static std::string diagnostic() { return text(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG); }
  // After a run, whether it ends with a message, a cancel or a result, no progress handle may
  // remain and the LATENCY panel must not be dimmed.
  static void expect_idle() {
    EXPECT_EQ(progress_state.handle, 0);
    EXPECT_EQ(dimmed(panels.LATENCY), 0);
  }
};

TEST_F(LatencyPageTest, RunsThatEndWithAMessage) {
  write_logs(1.0);  // three positions: one report, one latency point, no sweep point
  struct Case {
    const char* name;
    std::string adsb, nmea;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no NMEA file chosen", path("dynamic_log/a.ads"), kNoFile, "Diagnostic Message:  Proper file(s) not selected."},
      {"no ADS-B file chosen", kNoFile, path("dynamic_log/n.nme"), "Diagnostic Message:  Proper file(s) not selected."},
      {"ADS-B file missing", path("dynamic_log/x.ads"), path("dynamic_log/n.nme"),
       "Diagnostic Message:  Unable to open ADS-B file."},
      {"NMEA file missing", path("dynamic_log/a.ads"), path("dynamic_log/x.nme"),
       "Diagnostic Message:  Unable to open NMEA file."},
      {"one latency point", path("dynamic_log/a.ads"), path("dynamic_log/n.nme"),
       "Diagnostic Message:  Latency could not be calculated."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_text(adsb_file_path, c.adsb);
    copy_text(nmea_file_path, c.nmea);
    // The average box is cleared before each case so that the later check shows the run ticked it
    // again.
    ui::set_value(panels.INSTTIME, INSTTIME_AVGCB, 0);
    press_start();
    EXPECT_EQ(diagnostic(), c.message);
    EXPECT_EQ(plots(panels.INSTTIME), 0u);
    EXPECT_EQ(text(panels.LATENCY, LATENCY_AVG), "");
    EXPECT_EQ(number(panels.INSTTIME, INSTTIME_AVGCB), 1);  // every run ticks the boxes
    expect_idle();
  }
  // Only the final case gets as far as latency; its single point is what remains.
  EXPECT_EQ(latency_series.size(), 1u);
}

TEST_F(LatencyPageTest, CancelEndsTheRunAtTheNextStep) {
  write_logs(40.0);
  ui::script::Operator op;
  op.cancel_progress();
  // The operator cancels the progress dialog as soon as it appears, so the run ends before any
  // truth record is stored and draws nothing.
  ASSERT_TRUE(op.run([] { press_start(); }).ok);
  EXPECT_EQ(truth_records.size(), 0u);
  EXPECT_EQ(plots(panels.DISTANCE) + plots(panels.INSTTIME) + plots(panels.PLOT2), 0u);
  EXPECT_EQ(diagnostic(), "");
  expect_idle();
}

TEST_F(LatencyPageTest, RunOnWrittenLogs) {
  write_logs(60.0);
  press_start();
  EXPECT_EQ(diagnostic(), "");
  EXPECT_EQ(plots(panels.DISTANCE), 2u);
  EXPECT_EQ(plots(panels.INSTTIME), 2u);
  EXPECT_EQ(plots(panels.PLOT2), 2u);
  ASSERT_GT(average_latency_series.size(), 50u);
  // The reports trail the truth by 0.3 s, so the first average latency point should be 0.3.
  EXPECT_NEAR(average_latency_series.y[0], 0.3, 0.01);
  const std::string avg = text(panels.LATENCY, LATENCY_AVG);
  EXPECT_NEAR(std::stod(avg), 0.3, 0.01) << avg;
  EXPECT_EQ(avg.substr(avg.size() - 2), " s");
  expect_idle();
  // The average and instantaneous latency fields show the same range.
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_AVGMAX), text(panels.INSTTIME, INSTTIME_INSTMAX));
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_AVGMIN), text(panels.INSTTIME, INSTTIME_INSTMIN));
}

TEST_F(LatencyPageTest, AxisRanges) {
  struct Case {
    double min, max, lower, upper;
  } cases[] = {
      {0.2, 0.8, 0.18, 0.88}, {-50, 200, -55, 220}, {0, 400, 0, 440}, {-0.8, -0.2, -0.88, -0.18},
      {5, 5, 4.5, 5.5},       {0, 0, -1, 1},        {-5, -5, -5.5, -4.5},
  };
  for (const Case& c : cases) {
    double lower = 0, upper = 0;
    latency_axis_range(c.min, c.max, &lower, &upper);
    EXPECT_NEAR(lower, c.lower, 1e-12) << c.min << ".." << c.max;
    EXPECT_NEAR(upper, c.upper, 1e-12) << c.min << ".." << c.max;
  }
}

// Series of known values drawn, then the operator's boxes, REDRAW, the filter and tabs.
TEST_F(LatencyPageTest, DrawnGraphsAndTheOperatorsControls) {
  // The latency values run from 0.2 to 0.8 (range 0.18..0.88), along-track from -50 to 200 (range
  // -55..220), and cross-track is a constant 10 (range 9..11).
  for (int k = 0; k <= 6; ++k) {
    latency_series.add(0.2 + 0.1 * k);
    average_latency_series.add(0.5);
    along_track_series.add(-50.0 + 250.0 * k / 6.0);
    cross_track_series.add(10.0);
  }
  // The position error range is 0..440 from the 400 maximum, and it is shown without decimals.
  for (const double e : {0.0, 400.0, 100.0}) position_error_series.add(e);
  velocity_series.add(240.0);  // one point: not drawn
  draw_latency_graphs();
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_INSTMIN), "0.180");
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_INSTMAX), "0.880");
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_AVGMIN), "0.180");
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_AVGMAX), "0.880");
  // The text gives 0.500, then the latency series' lowest and highest values.
  EXPECT_EQ(text(panels.LATENCY, LATENCY_AVG), "0.500, 0.200, 0.800 s");
  EXPECT_EQ(text(panels.PLOT2, PLOT2_DISTXMIN), "-55.000");
  EXPECT_EQ(text(panels.PLOT2, PLOT2_DISTXMAX), "220.000");
  EXPECT_EQ(text(panels.PLOT2, PLOT2_DISTYMIN), "9.000");
  EXPECT_EQ(text(panels.PLOT2, PLOT2_DISTYMAX), "11.000");
  EXPECT_EQ(text(panels.DISTANCE, DISTANCE_POSMIN), "0");
  EXPECT_EQ(text(panels.DISTANCE, DISTANCE_POSMAX), "440");
  EXPECT_EQ(plots(panels.DISTANCE), 1u);
  EXPECT_EQ(velocity_plot, 0);
  ASSERT_GT(average_latency_plot, 0);
  int axis = -1;
  ui::get_plot_attribute(panels.INSTTIME, 2, average_latency_plot, ui::PlotAttr::YAxis, axis);
  EXPECT_EQ(axis, 1);

  const auto visible = [](int p, int plot) {
    int v = -1;
    ui::get_plot_attribute(p, 2, plot, ui::PlotAttr::Visible, v);
    return v;
  };
  const auto range = [](int p, ui::Axis a) {
    ui::AxisScaling s;
    double lo = 0, hi = 0;
    ui::get_axis_scaling(p, 2, a, s, lo, hi);
    return std::pair(lo, hi);
  };
  const auto latency = panel(kDynamicLatencyUir, LATENCY);
  const auto insttime = panel(kDynamicLatencyUir, INSTTIME);
  const auto distance = panel(kDynamicLatencyUir, DISTANCE);
  int hidden = -1, shown_again = -1, colour_distance = -1, colour_insttime = -1;
  ui::script::Operator op;
  // The average box is pressed twice to hide and then show its plot. The entered 0..5 with REDRAW
  // rescales the left Y axis only. The filter box sets filter_enable, and selecting the distance
  // tab recolours the tabs.
  op.select_tab(latency)
      .select_tab(insttime)
      .press(insttime, INSTTIME_AVGCB)
      .call([&] { hidden = visible(panels.INSTTIME, average_latency_plot); })
      .press(insttime, INSTTIME_AVGCB)
      .call([&] { shown_again = visible(panels.INSTTIME, average_latency_plot); })
      .enter_value(insttime, INSTTIME_INSTMIN, std::string("0"))
      .enter_value(insttime, INSTTIME_INSTMAX, std::string("5"))
      .press(latency, LATENCY_REDRAW)
      .press(latency, LATENCY_FILTEREN)
      .select_tab(distance)
      .press(distance, DISTANCE_VELCB)  // no plot: nothing happens
      .call([&] {
        colour_distance = tab_color(tabs.latency_tabs, panels.DISTANCE);
        colour_insttime = tab_color(tabs.latency_tabs, panels.INSTTIME);
      });
  // Events are pumped until the operator script has run all its steps.
  const auto run = op.run([&] {
    while (!op.done()) ui::wait_for_events();
  });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(hidden, 0);
  EXPECT_EQ(shown_again, 1);
  EXPECT_EQ(range(panels.INSTTIME, ui::Axis::LeftY), std::pair(0.0, 5.0));
  // The right axis keeps the range drawn from the data; only the left axis takes the entered
  // values.
  EXPECT_EQ(range(panels.INSTTIME, ui::Axis::RightY), std::pair(0.18, 0.88));
  EXPECT_EQ(range(panels.PLOT2, ui::Axis::LeftY), std::pair(-55.0, 220.0));
  EXPECT_EQ(latency_series.size(), 7u);  // nothing recomputed
  EXPECT_EQ(app_settings.filter_enable, 1);
  EXPECT_EQ(plots(panels.INSTTIME), 2u);
  EXPECT_EQ(colour_distance, kActiveTabColor);
  EXPECT_EQ(colour_insttime, kInactiveTabColor);
}

}  // namespace
}  // namespace varnel
