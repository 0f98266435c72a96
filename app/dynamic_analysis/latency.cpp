/*
 * Computes the latency of the ADS-B position reports against the NMEA truth track, using the
 * records the loader filled. find_steady_speed_start picks the report where steady flight begins,
 * and find_truth_start picks the matching truth record. Those two indexes are the start points for
 * the instantaneous latency pass and for the offset sweep. Each truth lookup brackets a report's
 * time between records r - 1 and r and interpolates between them. The result series are globals
 * that are cleared and refilled on each call. An all-zero record read past the end of the data
 * ends every loop.
 */
#include "app/dynamic_analysis/latency.h"

#include <cmath>

#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/dynamic_common.h"
#include "app/dynamic_analysis/latency_loader.h"
#include "platform/ui/ui.h"

namespace varnel {

LatencySeries velocity_series;
LatencySeries position_error_series;
LatencySeries latency_series;
LatencySeries average_latency_series;
LatencySeries along_track_series;
LatencySeries cross_track_series;

namespace {

// Upper bound on the indexes the loops step through.
constexpr int kSlots = 1024000;
constexpr int kBlock = 10;
// The filter limits: latency in seconds and position error in feet; the sweep also drops speeds
// above kMaxSweepKnots.
constexpr double kMaxLatency = 2.0;
constexpr double kMaxErrorFt = 1000.0;
constexpr double kMaxSweepKnots = 1000.0;
// One millisecond per sweep pass.
constexpr double kOffsetStep = 0.001;
constexpr double kPi = 3.14159265358979323846;

bool no_position(double lat, double lon) { return lat == 0.0 && lon == 0.0; }
// Unlike no_position, a truth record ends the data only when its time is zero as well.
bool empty(const TruthRecord& t) { return t.latitude == 0.0 && t.longitude == 0.0 && t.time == 0.0; }

TrackPoint point(const TruthRecord& t) { return {t.latitude, t.longitude, t.time}; }

void range_bearing(double lat1, double lon1, double lat2, double lon2, double& range, double& bearing) {
  great_circle_range_bearing(lat1, lon1, lat2, lon2, &range, &bearing);
}

// Moves the truth index forward to the first record at or after time (the first record
// past the data ends it); never below 1, so that r - 1 is a record.
int advance_truth(int r, double time) {
  while ((r == 0 || truth_at(r).time != 0.0) && truth_at(r).time < time && abort_flag == 0 && r < kSlots) ++r;
  // The r == 0 test lets index 0 be passed even when its time is zero.
  return r == 0 ? 1 : r;
}

}  // namespace

// The fraction f can fall outside 0 to 1. For example, p0 at time 10, p1 at 12 and p at 13 give f
// = 1.5, which lies past p1.
TrackPoint interpolate_track_point(TrackPoint p0, TrackPoint p1, TrackPoint p) {
  const double f = (p.time - p0.time) / (p1.time - p0.time);
  return {p0.latitude + (p1.latitude - p0.latitude) * f, p0.longitude + (p1.longitude - p0.longitude) * f, p.time};
}

// Speeds are knots: nmi between consecutive reports times 3600 over the seconds between them.
// Pairs with zero distance add no sample. Each full block of ten samples is averaged, and the
// buffer then starts over. The first in-range block always becomes the best, because best starts
// at 0. The first later in-range block that is not faster returns i. For example, block averages
// 200, 250 and 240 return the index at the third block.
int find_steady_speed_start() {
  double window[kBlock] = {};
  int n = 0;
  double best = 0.0;
  for (int i = 0; i < kLatencyMaxLines; ++i) {
    // An abort returns the index reached so far, or 0 below index 8.
    if (abort_flag != 0) return i < 8 ? 0 : i;
    const ReportRecord r0 = report_at(i), r1 = report_at(i + 1);
    if (no_position(r0.latitude, r0.longitude) || no_position(r1.latitude, r1.longitude)) return 0;
    double d = 0.0, bearing = 0.0;
    range_bearing(r0.latitude, r0.longitude, r1.latitude, r1.longitude, d, bearing);
    if (d != 0.0) window[n++] = 3600.0 * d / (r1.time - r0.time);
    if (n < kBlock) continue;
    n = 0;
    double sum = 0.0;
    for (const double s : window) sum += s;
    const double average = sum / kBlock;
    if (!(average >= kMinKnots && average <= kMaxKnots)) continue;
    if (average > best)
      best = average;
    else
      return i < 8 ? 0 : i;
  }
  return 0;
}

int find_truth_start(int report_index) {
  // Truth records are matched from the whole second of the report; for example, a report at 12.7
  // matches the first truth record at 12.0 or later.
  const double ts = std::floor(report_at(report_index).time);
  const int n = static_cast<int>(truth_records.size());
  for (int i = 0; i < n && abort_flag == 0; ++i)
    if (truth_records[i].time >= ts) return i;
  return 0;
}

void find_instantaneous_latency(int report_start, int truth_start) {
  for (LatencySeries* s : {&latency_series, &average_latency_series, &along_track_series, &cross_track_series})
    s->clear();
  int a = report_start, r = truth_start, count = 0;
  double sum = 0.0;
  double t_a = report_at(a).time;
  // A zero time at a nonzero start index means there is no report there, and the series stay
  // empty.
  if (a != 0 && t_a == 0.0) return;
  const bool filter = app_settings.filter_enable != 0;
  for (;;) {
    // count counts only the kept points, so events are serviced on every point until one is kept.
    if (count % kLatencyEventsEvery == 0) ui::process_system_events();
    const ReportRecord rep = report_at(a);
    if (no_position(rep.latitude, rep.longitude)) break;
    r = advance_truth(r, t_a);
    // After advance_truth, t0 and t1 bracket the report time, which gives a segment of the truth
    // track to interpolate on.
    const TruthRecord t0 = truth_at(r - 1), t1 = truth_at(r);
    if (no_position(t0.latitude, t0.longitude) || no_position(t1.latitude, t1.longitude)) break;
    const TrackPoint p = interpolate_track_point(point(t0), point(t1), {0.0, 0.0, t_a});
    double d_track = 0.0, b_track = 0.0, d_error = 0.0, b_error = 0.0;
    range_bearing(t0.latitude, t0.longitude, t1.latitude, t1.longitude, d_track, b_track);
    range_bearing(rep.latitude, rep.longitude, p.latitude, p.longitude, d_error, b_error);
    // The error distance divided by the truth speed in nmi per second gives seconds. For example,
    // 0.01 nmi of error at 0.05 nmi per second is 0.2 s.
    const double latency = d_error / (d_track / (t1.time - t0.time));
    const double error_ft = d_error * kFeetPerNmi;
    // The error bearing relative to the truth track splits the error into an along-track part
    // (cos) and a cross-track part (sin).
    const double delta = (b_error - b_track) * kPi / 180.0;
    const double along = std::cos(delta) * error_ft, cross = std::sin(delta) * error_ft;
    // With the filter off, every finite point is kept.
    const bool kept = !filter || (latency < kMaxLatency && error_ft < kMaxErrorFt);
    if (kept && std::isfinite(latency) && std::isfinite(along) && std::isfinite(cross)) {
      latency_series.add(latency);
      along_track_series.add(along);
      cross_track_series.add(cross);
      sum += latency;
      ++count;
    }
    ++a;
    t_a = report_at(a).time;
    if (t_a == 0.0 || abort_flag != 0 || a >= kSlots) break;
  }
  if (count == 0) return;
  const double average = sum / count;
  // The average is repeated once per kept point, so this series has the same length as
  // latency_series.
  for (int k = 0; k < count; ++k) average_latency_series.add(average);
}

// Each pass delays the truth track by offset and compares it with the reports. The speed comes
// from the distance between consecutive reports. Both series are cleared at the start of each
// pass, so only the last pass remains.
void sweep_latency_offset(int report_start, int truth_start, double first_offset, double end_offset) {
  velocity_series.clear();
  position_error_series.clear();
  const bool filter = app_settings.filter_enable != 0;
  double offset = first_offset;
  do {
    velocity_series.clear();
    position_error_series.clear();
    int a = report_start, r = truth_start, count = 0;
    ui::process_system_events();
    double t_a = report_at(a).time;
    // Leaves both series empty when the start index holds no report.
    if (a != 0 && t_a == 0.0) return;
    for (;;) {
      r = advance_truth(r, t_a - offset);
      const TruthRecord t1 = truth_at(r), t0 = truth_at(r - 1);
      if (empty(t1) || empty(t0)) break;
      const ReportRecord rep = report_at(a);
      if (no_position(rep.latitude, rep.longitude)) break;
      const TrackPoint p = interpolate_track_point(point(t0), point(t1), {0.0, 0.0, t_a - offset});
      double d = 0.0, bearing = 0.0;
      range_bearing(p.latitude, p.longitude, rep.latitude, rep.longitude, d, bearing);
      const double error_ft = d * kFeetPerNmi;
      const ReportRecord next = report_at(a + 1);
      // The loop ends only when the next report is empty in both position and time.
      if (no_position(next.latitude, next.longitude) && next.time == 0.0) break;
      range_bearing(rep.latitude, rep.longitude, next.latitude, next.longitude, d, bearing);
      // fabs keeps the speed positive when the next time stamp lies earlier.
      const double speed = 3600.0 * d / std::fabs(next.time - t_a);
      // A NaN speed passes this test but is then dropped by the isfinite check.
      const bool kept = !filter || (error_ft <= kMaxErrorFt && !(speed > kMaxSweepKnots));
      if (kept && std::isfinite(error_ft) && std::isfinite(speed)) {
        position_error_series.add(error_ft);
        velocity_series.add(speed);
        ++count;
      }
      ++a;
      t_a = report_at(a).time;
      if (t_a == 0.0 || abort_flag != 0 || r >= kSlots || count >= kSlots) break;
    }
    // The do-while runs at least one pass, even when first_offset is not below end_offset.
    offset += kOffsetStep;
  } while (abort_flag == 0 && offset < end_offset);
}

}  // namespace varnel
