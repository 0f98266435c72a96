/*
 * Runs the latency analysis behind START as seven progress steps: it opens the ADS-B and NMEA
 * files, loads them, finds the steady-speed and truth start points, computes the instantaneous
 * latency, sweeps an offset and then draws the graphs. The three graph pages share one table of
 * six rows, two per graph, and every drawing, axis range, min/max field, check box and REDRAW
 * action works from it. Each plot handle sits in a global that is set to 0 whenever its graph is
 * cleared. Cancel in the progress dialog ends the run at the next step, before later steps use
 * earlier results.
 */
#include "app/dynamic_analysis/latency_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/dynamic_common.h"
#include "app/dynamic_analysis/latency.h"
#include "app/dynamic_analysis/latency_loader.h"
#include "app/instruments/static/setup_busy.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

int position_error_plot = 0, velocity_plot = 0, latency_plot = 0, average_latency_plot = 0, along_track_plot = 0,
    cross_track_plot = 0;

namespace {

constexpr int kGreen = 0x00FF00;
constexpr int kRed = 0xFF0000;
constexpr int kSteps = 7;
constexpr std::size_t kFieldChars = 19;

// Each graph page has the same layout: the graph, then right- and left-axis fields.
constexpr int kGraph = 2;

// One series on one graph. `panel` points at the handle variable and is read at each use. `plot`
// is where the handle of the drawn plot goes. `check_box`, `max_field` and `min_field` are
// controls on that panel, and `decimals` is the precision written into the two fields.
struct PlotRow {
  LatencySeries* series;
  int32_t* panel;
  ui::Axis axis;
  int color;
  int* plot;
  int check_box;
  int max_field, min_field;
  int decimals;
};
// Rows come in pairs per graph, left axis first. The kDistanceRows, kInsttimeRows and kPlot2Rows
// indices below depend on this order, and clear_graph and redraw_latency take row first + 1 as the
// partner.
const PlotRow kPlots[] = {
    {&position_error_series, &panels.DISTANCE, ui::Axis::LeftY, kGreen, &position_error_plot, DISTANCE_DISTERRCB,
     DISTANCE_POSMAX, DISTANCE_POSMIN, 0},
    {&velocity_series, &panels.DISTANCE, ui::Axis::RightY, kRed, &velocity_plot, DISTANCE_VELCB, DISTANCE_VELMAX,
     DISTANCE_VELMIN, 0},
    {&latency_series, &panels.INSTTIME, ui::Axis::LeftY, kGreen, &latency_plot, INSTTIME_INSTCB, INSTTIME_INSTMAX,
     INSTTIME_INSTMIN, 3},
    {&average_latency_series, &panels.INSTTIME, ui::Axis::RightY, kRed, &average_latency_plot, INSTTIME_AVGCB,
     INSTTIME_AVGMAX, INSTTIME_AVGMIN, 3},
    {&along_track_series, &panels.PLOT2, ui::Axis::LeftY, kGreen, &along_track_plot, PLOT2_TRAVEL, PLOT2_DISTXMAX,
     PLOT2_DISTXMIN, 3},
    {&cross_track_series, &panels.PLOT2, ui::Axis::RightY, kRed, &cross_track_plot, PLOT2_PERPENDICULAR,
     PLOT2_DISTYMAX, PLOT2_DISTYMIN, 3},
};
// Rows of the graphs in drawing order, left series first.
constexpr int kDistanceRows = 0, kInsttimeRows = 2, kPlot2Rows = 4;

// Fixed-point text with the given decimals. A value too long for the 64-byte buffer is cut off by
// snprintf.
std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Smallest and largest y of the series. It returns false for an empty series and leaves lo and hi
// as they were. A raised abort_flag ends the scan early, so the result then covers only the points
// already seen.
bool min_max(const LatencySeries& s, double& lo, double& hi) {
  if (s.size() == 0) return false;
  lo = hi = s.y[0];
  for (std::size_t k = 1; k < s.size() && abort_flag == 0; ++k) {
    lo = std::min(lo, s.y[k]);
    hi = std::max(hi, s.y[k]);
  }
  return true;
}

// Fixes the axis to [lower, upper] and shows both bounds in the row's min/max fields with the
// row's decimals.
void set_range(const PlotRow& row, double lower, double upper) {
  ui::set_axis_scaling(*row.panel, kGraph, row.axis, ui::AxisScaling::Manual, lower, upper);
  ui::set_value(*row.panel, row.max_field, fixed(upper, row.decimals));
  ui::set_value(*row.panel, row.min_field, fixed(lower, row.decimals));
}

// Plots the row's first n points with the range of its values; false when n < 2.
bool draw(const PlotRow& row, std::size_t n) {
  double lo = 0.0, hi = 0.0;
  // The range comes from the whole series even when n is smaller and fewer points are plotted.
  if (n < 2 || !min_max(*row.series, lo, hi)) return false;
  *row.plot = ui::plot_xy(*row.panel, kGraph, row.series->x.data(), row.series->y.data(), n, row.color);
  // A handle of 0 or below means plot_xy failed. Storing 0 makes graph_display and the later steps
  // treat the row as not drawn.
  if (*row.plot <= 0) {
    *row.plot = 0;
    return false;
  }
  // Puts the plot on the right Y axis (1) for RightY rows and on the left (0) otherwise.
  ui::set_plot_attribute(*row.panel, kGraph, *row.plot, ui::PlotAttr::YAxis, row.axis == ui::Axis::RightY ? 1 : 0);
  double lower = 0.0, upper = 0.0;
  // For example, lo = 2 and hi = 10 give the axis 1.8 to 11.
  latency_axis_range(lo, hi, &lower, &upper);
  set_range(row, lower, upper);
  return true;
}

// Removes every plot of the graph (-1) and zeroes the handles of both rows of the pair. first_row
// must be the left row of a pair.
void clear_graph(int first_row) {
  ui::delete_graph_plot(*kPlots[first_row].panel, kGraph, -1);
  *kPlots[first_row].plot = 0;
  *kPlots[first_row + 1].plot = 0;
}

}  // namespace

// Each graph is cleared before drawing, so no plot from an earlier run is left when a series now
// has fewer than two points.
void draw_latency_graphs() {
  clear_graph(kDistanceRows);
  draw(kPlots[kDistanceRows], position_error_series.size());
  draw(kPlots[kDistanceRows + 1], velocity_series.size());

  clear_graph(kInsttimeRows);
  const std::size_t n = latency_series.size();
  const PlotRow& left = kPlots[kInsttimeRows];
  const PlotRow& right = kPlots[kInsttimeRows + 1];
  // When the latency row cannot be drawn (fewer than two points or a failed plot), the average row
  // and the summary text are skipped as well.
  if (!draw(left, n)) {
    show_dynamic_diagnostic("Latency could not be calculated.");
  } else {
    double lo = 0.0, hi = 0.0;
    min_max(latency_series, lo, hi);
    // The average is read from the first y of the average series, and is 0 when that series is
    // empty.
    const double average = average_latency_series.size() > 0 ? average_latency_series.y[0] : 0.0;
    // Summary as "average, min, max s", each to three decimals, for example "0.125, 0.100, 0.150
    // s".
    ui::set_value(panels.LATENCY, LATENCY_AVG, fixed(average, 3) + ", " + fixed(lo, 3) + ", " + fixed(hi, 3) + " s");
    // The average is plotted over at most as many points as the latency series holds. Its own
    // range is then replaced by the latency's range, so both axes get the same scale.
    if (draw(right, std::min(n, average_latency_series.size()))) {
      double lower = 0.0, upper = 0.0;
      latency_axis_range(lo, hi, &lower, &upper);
      set_range(right, lower, upper);
    }
  }

  clear_graph(kPlot2Rows);
  draw(kPlots[kPlot2Rows], along_track_series.size());
  draw(kPlots[kPlot2Rows + 1], cross_track_series.size());
}

namespace {

// Shows step k of the run; true when Cancel was pressed.
bool step(int k) {
  // With kSteps = 7 the percent is integer division: step 3 shows 100 * 3 / 7 = 42.
  progress_state.progress_step = k;
  return ui::update_progress_dialog(progress_state.handle, 100 * k / kSteps) == 1;
}

// Closes whichever files were opened on any return out of run_latency.
struct RunFiles {
  std::FILE* adsb = nullptr;
  std::FILE* nmea = nullptr;
  ~RunFiles() {
    if (adsb) std::fclose(adsb);
    if (nmea) std::fclose(nmea);
  }
};

// Every step call can end the run when Cancel was pressed. Each later step uses the files or start
// indices produced by the earlier ones.
void run_latency() {
  if (step(0)) return;
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "");
  ui::set_value(panels.LATENCY, LATENCY_AVG, "");
  // Every series check box is set on before new plots are made.
  for (const PlotRow& row : kPlots) ui::set_value(*row.panel, row.check_box, 1);
  // Lets the cleared fields and check boxes show before the long steps start.
  ui::process_system_events();
  // kNoFile in either path means that no file was chosen.
  if (std::string_view(adsb_file_path) == kNoFile || std::string_view(nmea_file_path) == kNoFile) {
    show_dynamic_diagnostic("Proper file(s) not selected.");
    return;
  }
  RunFiles files;
  files.adsb = sys::open_regular_file(adsb_file_path);
  if (files.adsb == nullptr) {
    show_dynamic_diagnostic("Unable to open ADS-B file.");
    return;
  }
  if (step(1)) return;
  files.nmea = sys::open_regular_file(nmea_file_path);
  if (files.nmea == nullptr) {
    show_dynamic_diagnostic("Unable to open NMEA file.");
    return;
  }
  if (step(2)) return;
  load_latency_data(files.adsb, files.nmea);
  if (step(3)) return;
  const int start = find_steady_speed_start();
  if (step(4)) return;
  const int truth_start = find_truth_start(start);
  if (step(5)) return;
  find_instantaneous_latency(start, truth_start);
  if (step(6)) return;
  const double average = average_latency_series.size() > 0 ? average_latency_series.y[0] : 0.0;
  // The average from the instantaneous step is passed as both of the last two arguments.
  sweep_latency_offset(start, truth_start, average, average);
  if (step(7)) return;
  draw_latency_graphs();
}

// Reads at most 19 characters of a text field. Text with no leading number (such as "abc") or a
// value that is not finite reads as 0.
double field_number(int panel, int control) {
  char text[kFieldChars + 1] = {};
  ui::get_value(panel, control, text, sizeof text);
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return end != text && std::isfinite(v) ? v : 0.0;
}

}  // namespace

// For example, min = -5 and max = -1 give -5.5 and -0.9. When min = max = 0, both bounds come out
// 0 and are then widened to -1 and 1.
void latency_axis_range(double min, double max, double* lower, double* upper) {
  *lower = min > 0.0 ? min - min / 10.0 : min + min / 10.0;
  *upper = max + std::fabs(max) / 10.0;
  if (!(*lower < *upper)) {
    *lower -= 1.0;
    *upper += 1.0;
  }
}

// START handler, acting only on commit. It marks the dynamic setup busy and replaces any dialog
// left from before. After the run it discards the dialog and zeroes the handle, so progress
// updates elsewhere, which test the handle, stop.
int start_latency_calc(int, int, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  set_dynamic_setup_busy(1);
  if (progress_state.handle > 0) ui::discard_progress_dialog(progress_state.handle);
  progress_state.handle = ui::create_progress_dialog("Analyzing Data", "Percent Complete", false, "Cancel");
  if (progress_state.handle > 0) ui::set_panel_position(progress_state.handle, 180, 345);
  progress_state.progress_total = kSteps;
  run_latency();
  if (progress_state.handle > 0) ui::discard_progress_dialog(progress_state.handle);
  progress_state.handle = 0;
  set_dynamic_setup_busy(0);
  return 0;
}

// REDRAW handler. For each graph whose left series has at least two points, both axes take the
// numbers typed into their min/max fields, and a field that does not parse gives 0.
int redraw_latency(int, int, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  for (const int first : {kDistanceRows, kInsttimeRows, kPlot2Rows}) {
    if (kPlots[first].series->size() < 2) continue;
    for (const PlotRow* row : {&kPlots[first], &kPlots[first + 1]})
      ui::set_axis_scaling(*row->panel, kGraph, row->axis, ui::AxisScaling::Manual,
                           field_number(*row->panel, row->min_field), field_number(*row->panel, row->max_field));
    ui::refresh_graph(*kPlots[first].panel, kGraph);
  }
  return 0;
}

// Stores the filter check box in the settings as exactly 0 or 1.
int filter_change(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  int on = 0;
  ui::get_value(panel, control, on);
  app_settings.filter_enable = on != 0 ? 1 : 0;
  return 0;
}

// Shows or hides the plot of the row whose panel and check box sent the event. Rows without a
// drawn plot (handle 0) are skipped.
int graph_display(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  for (const PlotRow& row : kPlots) {
    if (*row.panel != panel || row.check_box != control || *row.plot == 0) continue;
    int on = 0;
    ui::get_value(panel, control, on);
    ui::set_plot_attribute(panel, kGraph, *row.plot, ui::PlotAttr::Visible, on != 0 ? 1 : 0);
  }
  return 0;
}

// Colours the tab of the page just selected as active and the other two as inactive.
int graph_tab(int panel, int event, void*, int, int) {
  if (event != ui::kEventTabChanged) return 0;
  for (const int page : {panels.INSTTIME, panels.DISTANCE, panels.PLOT2})
    ui::tab_set_tab_attribute(tabs.latency_tabs, page, ui::TabAttr::Color,
                              page == panel ? kActiveTabColor : kInactiveTabColor);
  return 0;
}

void register_latency_callbacks() {
  ui::register_callback("start_latency_calc", start_latency_calc);
  ui::register_callback("redraw_latency", redraw_latency);
  ui::register_callback("filter_change", filter_change);
  ui::register_callback("graph_display", graph_display);
  ui::register_callback("graph_tab", graph_tab);
}

}  // namespace varnel
