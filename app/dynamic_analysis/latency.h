// The latency computation over the loaded records: where the steady flight starts, the
// instantaneous latency and its along- and cross-track components, and the position
// error and speed with the truth track delayed by the average latency.
#pragma once

#include <cstddef>
#include <vector>

namespace varnel {

// Point k of a series is (k, y[k]); both arrays are handed to the plot as they are.
struct LatencySeries {
  std::vector<int> x;
  std::vector<double> y;
  std::size_t size() const { return y.size(); }
  void clear() {
    x.clear();
    y.clear();
  }
  void add(double value) {
    x.push_back(static_cast<int>(y.size()));
    y.push_back(value);
  }
};

extern LatencySeries velocity_series;         // kt
extern LatencySeries position_error_series;   // ft at the average latency
extern LatencySeries latency_series;          // s
extern LatencySeries average_latency_series;  // s, the same at every point
extern LatencySeries along_track_series;      // ft, positive when the report lags
extern LatencySeries cross_track_series;      // ft, positive when the truth lies to the right

struct TrackPoint {
  double latitude;
  double longitude;
  double time;
};
// The position on the line through p0 and p1 at p's time (extrapolated outside them).
TrackPoint interpolate_track_point(TrackPoint p0, TrackPoint p1, TrackPoint p);

// Index of the report whose speed sample completed the first block of ten samples
// (50..600 kt) that was not faster than the best block before it; 0 when none.
int find_steady_speed_start();
// First truth record at or after the whole second of that report; 0 when none.
int find_truth_start(int report_index);
// Points whose latency or components are not finite are left out, filter on or off.
void find_instantaneous_latency(int report_start, int truth_start);
// One pass per millisecond of offset from first_offset while below end_offset (at least
// one); the series hold the last pass. Points that are not finite are left out.
void sweep_latency_offset(int report_start, int truth_start, double first_offset, double end_offset);

}  // namespace varnel
