/*
 * Checks airborne position (Register=05) and velocity (Register=09) squitters for plausible
 * kinematics: barometric and geometric altitude with their rates, the two velocity components, and
 * the speed implied by successive positions. check_kinematics reads the log through PassReader and
 * keeps all state in one KinematicsPass. A position squitter judges its own altitude kind and
 * leaves that value pending; the next velocity squitter derives the other kind from it with the
 * reported difference. Six tallies, one per KinematicsItem, collect the readings. At the end,
 * write_kinematics_results fills % Fail and MCF of PG4_TBL4 and logs a finding for each item that
 * missed once or never had a good reading.
 */
#include "app/dynamic_analysis/pass_kinematics.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/core/error_log.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/dynamic_analysis/dynamic_common.h"
#include "app/dynamic_analysis/pass_frame.h"
#include "app/dynamic_analysis/report_cells.h"
#include "app/static_analysis/finding_log.h"
#include "app/ui/dynamic_report_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr char kKinematicsSource[] = "Kinematics";
// Limits in metres and seconds: each velocity component at most 300 m/s, altitude from -200 to
// 20000 m, altitude rate 200 m/s and position speed 370.4 m/s. A failing position gap over 2 s
// adds an elapsed-time finding.
constexpr double kVelocityLimit = 300.0;
constexpr int kAltitudeMin = -200;
constexpr int kAltitudeMax = 20000;
constexpr double kRateLimit = 200.0;
constexpr double kSpeedLimit = 370.4;
constexpr double kElapsedLimit = 2.0;
// A single miss fails an item.
constexpr int kFailCountLimit = 1;
// kNone marks no pending altitude or no position kind; kNoPrevious marks an altitude with no rate
// reference yet.
constexpr int kNone = -99999;
constexpr int kNoPrevious = -1004;
// Indices into failed_test_flags: 14 is set only by a failing position delta with a long gap, 15
// by any item failing at the end.
constexpr int kPositionDeltaFlag = 14;
constexpr int kKinematicsFlag = 15;

// The order gives each item's column in PG4_TBL4 (index + 2) and its entry in kItemTexts.
enum KinematicsItem { kBaro, kBaroRate, kGeo, kGeoRate, kVelocity, kPositionDelta, kItemCount };

// Column (index + 2 of PG4_TBL4) finding texts.
struct ItemTexts {
  const char* fail_count;
  const char* no_data;
};
constexpr ItemTexts kItemTexts[kItemCount] = {
    {"Barometric Altitude Fail count Limit:", "Barometric Altitude"},
    {"Barometric Altitude Delta Fail count Limit:", "Barometric Altitude Delta"},
    {"Geoometric Altitude Fail count Limit:", "Geometric Altitude"},
    {"Geometric Altitude Delta Fail count Limit:", "Geometric Altitude Delta"},
    {"Velocity Fail count Limit:", "Velocity"},
    {"Position Delta Fail count Limit:", "Position Delta"},
};

// One altitude kind: its tallies, the pending value of its position squitters, the
// reference of its rate check and its finding texts.
struct Altitude {
  KinematicsItem altitude;
  KinematicsItem rate;
  const char* feet_text;
  const char* metre_text;
  const char* rate_text;
  // pending holds the metres from the latest position squitter of this kind, waiting for a
  // velocity squitter to derive the other kind. previous and previous_time are the rate check's
  // reference.
  int pending = kNone;
  int previous = kNoPrevious;
  double previous_time = 0.0;
};

struct KinematicsPass {
  PassTally tallies[kItemCount];
  // 1 when the latest position squitter carried barometric altitude (type codes 9 to 18), 0 for
  // geometric (20 to 22), kNone otherwise.
  int position_kind = kNone;
  Altitude baro{kBaro, kBaroRate, "Barometric Altitude Limit (ft):", "Barometric Altitude Limit (m):",
                "Barometric Alt Delta < Limit (m/s):"};
  Altitude geo{kGeo, kGeoRate, "Geometric Altitude Limit (ft):", "Geometric Altitude Limit (m):",
               "Geometric Alt Delta < Limit (m/s):"};
  // The sign and both knot values carry over between squitters; diff_sign stays 99 until a sign is
  // first read.
  long diff_sign = 99;
  long ew_kts = 0;
  long ns_kts = 0;
  bool even_seen = false;
  bool odd_seen = false;
  // Stays true until both position formats have been seen, and clears on the first position
  // squitter after that; speed checks start from there.
  bool position_armed = true;
  // Single precision, as the previous position has always been kept.
  float prev_lat = 0.0f;
  float prev_lon = 0.0f;
  float prev_pos_time = 0.0f;
};

void finding(const char* item, double low, double high, double value, int decimals = 0) {
  log_failed_item(kKinematicsSource, item, low, high, value, "", decimals);
}

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Values lie inside the line's terminated decoded text, so numbers are read in place.

// The number before the unit; the code of the parentheses when the value does not begin
// with a number before it (the codec writes ">" before its largest values) or has no unit.
bool unit_number(std::string_view value, std::string_view unit, long& number) {
  // "512 kts" gives 512, since strtol stops at the blank. A value starting with ">" falls back to
  // the code in its parentheses.
  const bool numeric = !value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-');
  if (numeric && has(value, unit)) {
    number = std::strtol(value.data(), nullptr, 10);
    return true;
  }
  return item_code(value, number);
}

// A failed reading that also closes into MCF at once.
void miss_counted(PassTally& tally, double now) {
  tally.miss(now);
  // The open run counts into max_run at once, so MCF holds it even if no later call closes the
  // run.
  if (tally.max_run < tally.run_length) tally.max_run = tally.run_length;
}

// An altitude and its rate fail together; the altitude's run decides for both.
void forced_pair_failure(PassTally& altitude, PassTally& rate) {
  // Only the altitude's in_run is tested. When it is in a run, both run lengths grow; otherwise
  // both start a run of 1. No time is recorded and max_run is not touched.
  if (altitude.in_run == 1) {
    ++altitude.run_length;
    ++rate.run_length;
  } else {
    altitude.in_run = rate.in_run = 1;
    altitude.run_length = rate.run_length = 1;
  }
  ++altitude.miss_count;
  ++rate.miss_count;
}

// Range of an altitude in metres and, with a reference, its rate; no rate reading when
// the time has not advanced.
void judge_altitude(KinematicsPass& p, const Altitude& a, int metres, double now) {
  PassTally& altitude = p.tallies[a.altitude];
  if (metres >= kAltitudeMin && metres <= kAltitudeMax) {
    altitude.good(now);
  } else {
    altitude.miss(now);
    finding(a.metre_text, kAltitudeMin, kAltitudeMax, metres);
  }
  // There is no rate without a reference; the callers update previous after this call.
  if (a.previous == kNoPrevious) return;
  const double dt = now - a.previous_time;
  // The negated test also rejects a NaN gap.
  if (!(dt > 0.0)) return;
  // Example: 1000 m and then 1300 m 1 s later gives 300 m/s, above 200, so it is a miss with a
  // finding.
  const double rate = std::fabs((metres - a.previous) / dt);
  PassTally& tally = p.tallies[a.rate];
  if (rate <= kRateLimit) {
    tally.good(now);
  } else {
    tally.miss(now);
    finding(a.rate_text, kRateLimit, 0.0, rate);
  }
}

void velocity_components(KinematicsPass& p, std::string_view d, double now) {
  // The default of 9 skips a squitter without a subtype code; only subtypes 1 and 2 are judged.
  long subtype = 9;
  find_item_code(d, "Subtype Code=", subtype);
  std::string_view value;
  if (subtype != 1 && subtype != 2) return;
  bool both = true;
  struct Component {
    const char* label;
    long* knots;
  };
  for (const Component c : {Component{"E/W Velocity=", &p.ew_kts}, Component{"N/S Velocity=", &p.ns_kts}}) {
    const ItemFind found = find_item(d, c.label, value);
    // Each missing component is its own miss and finding, so a squitter missing both counts two
    // misses.
    if (found == ItemFind::Missing) {
      p.tallies[kVelocity].miss(now);
      log_failed_item(kKinematicsSource, "Velocity:", 0, 0, 0, "Missing", 0);
      both = false;
    } else if (found != ItemFind::Found || !unit_number(value, "kts", *c.knots)) {
      // An unreadable value, or one with neither a number nor a code, skips the verdict without a
      // finding, and the knots keep their last value.
      both = false;
    }
  }
  if (!both) return;
  const double ew = p.ew_kts * kKnotsToMps, ns = p.ns_kts * kKnotsToMps;
  // Only the upper limit is tested, on the signed values. A squitter counts one miss but logs a
  // finding for each component over the limit.
  if (ew <= kVelocityLimit && ns <= kVelocityLimit) {
    p.tallies[kVelocity].good(now);
    return;
  }
  p.tallies[kVelocity].miss(now);
  if (ew > kVelocityLimit) finding("E/W Velocity < Limit (m/s):", kVelocityLimit, 0.0, ew);
  if (ns > kVelocityLimit) finding("N/S Velocity < Limit (m/s):", kVelocityLimit, 0.0, ns);
}

// The other altitude kind from the pending one and the velocity squitter's difference; a
// "No Info" difference fails that kind and its rate and ends the squitter without its
// progress step (false).
bool derived_altitude(KinematicsPass& p, std::string_view d, double now) {
  // Derives only from the kind of the latest position squitter, and only while that kind has a
  // pending value.
  const bool from_baro = p.position_kind == 1 && p.baro.pending != kNone;
  if (!from_baro && !(p.position_kind == 0 && p.geo.pending != kNone)) return true;
  Altitude& source = from_baro ? p.baro : p.geo;
  Altitude& target = from_baro ? p.geo : p.baro;
  std::string_view value;
  // A squitter without a sign keeps the previous diff_sign.
  if (find_item(d, "Diff from Baro Alt Sign=", value) == ItemFind::Found ||
      find_item(d, "Diff from Barometric Alt Sign=", value) == ItemFind::Found)
    item_code(value, p.diff_sign);
  // The difference is the last item: its value runs to the end of the text.
  const std::size_t at = d.find("Diff from Baro Alt=");
  if (at == std::string_view::npos) return true;
  // 19 is the length of "Diff from Baro Alt="; this label does not match the Sign item, where a
  // blank follows "Alt".
  value = d.substr(at + 19);
  long code = 0;
  if (!item_code(value, code)) return true;
  // Code 0 is the "No Info" case: both target tallies miss with MCF closed at once. Neither
  // pending value changes.
  if (code == 0) {
    miss_counted(p.tallies[target.altitude], now);
    miss_counted(p.tallies[target.rate], now);
    return false;
  }
  long feet = 0;
  // Without a feet number the difference stays 0, and the target gets the source's value.
  unit_number(value, "ft", feet);
  const int diff = static_cast<int>(feet / kFeetPerMetre);
  // Sign 0: geometric above barometric.
  const bool add = from_baro == (p.diff_sign == 0);
  const int metres = add ? source.pending + diff : source.pending - diff;
  target.pending = kNone;
  // The value is judged only with a nonzero time stamp and a target reference time; otherwise it
  // only becomes the reference.
  if (now != 0.0 && target.previous_time != 0.0) judge_altitude(p, target, metres, now);
  target.previous = metres;
  target.previous_time = now;
  return true;
}

void position_altitude(KinematicsPass& p, Altitude& a, std::string_view d, double now) {
  std::string_view value;
  if (find_item(d, "Altitude=", value) != ItemFind::Found) return;
  // These two marker values fail the altitude and its rate together, leaving the pending value and
  // the rate reference unchanged.
  if (has(value, "-1002") || has(value, "-1003")) {
    forced_pair_failure(p.tallies[a.altitude], p.tallies[a.rate]);
    finding(a.feet_text, -1000.0, 126700.0, std::strtod(value.data(), nullptr));
    return;
  }
  long feet = 0;
  // An unreadable altitude returns without touching pending or the reference.
  if (!unit_number(value, "ft", feet)) return;
  // The conversion truncates toward zero.
  const int metres = static_cast<int>(feet / kFeetPerMetre);
  a.pending = metres;
  judge_altitude(p, a, metres, now);
  a.previous = metres;
  a.previous_time = now;
}

// False when the squitter is dropped (a position of "NA").
bool position_delta(KinematicsPass& p, std::string_view d, double now) {
  // Once both formats have appeared, the next position squitter disarms the check for good; the
  // squitter that completes the pair is not checked.
  if (!(p.even_seen && p.odd_seen)) {
    if (has(d, "Compact Position Reporting=Even")) p.even_seen = true;
    else if (has(d, "Compact Position Reporting=Odd")) p.odd_seen = true;
  } else {
    p.position_armed = false;
  }
  if (p.position_armed) return true;
  std::string_view lat_text, lon_text;
  if (find_item(d, "Latitude=", lat_text) != ItemFind::Found || find_item(d, "Longitude=", lon_text) != ItemFind::Found)
    return true;
  // A position of NA drops the squitter: the caller skips its progress step and stop test, and the
  // previous position stays.
  if (has(lat_text, "NA") || has(lon_text, "NA")) return false;
  const double lat = leading_double(lat_text);
  const double lon = leading_double(lon_text);
  // A zero latitude, longitude or time in the reference skips the check, so the first position
  // after arming only sets the reference.
  if (p.prev_lat != 0.0f && p.prev_lon != 0.0f && p.prev_pos_time != 0.0f) {
    const double dt = now - p.prev_pos_time;
    if (dt > 0.0) {
      double range = 0.0, bearing = 0.0;
      great_circle_range_bearing(lat, lon, p.prev_lat, p.prev_lon, &range, &bearing);
      // The range is converted from nautical miles to metres through feet, then divided by the gap
      // to give m/s.
      const double speed = range * kFeetPerNmi / kFeetPerMetre / dt;
      PassTally& tally = p.tallies[kPositionDelta];
      if (speed <= kSpeedLimit) {
        tally.good(now);
      } else {
        tally.miss(now);
        finding("Position Delta < Limit (m/s):", kSpeedLimit, 0.0, speed);
        // The elapsed-time finding and flag 14 follow only a failing speed with a gap over 2 s.
        if (dt > kElapsedLimit) {
          finding("Position Delta Elapsed time between position squitters Limit(s):", kElapsedLimit, 0.0, dt, 1);
          failed_test_flags[kPositionDeltaFlag] = 1;
        }
      }
    }
  }
  // Every read position becomes the reference, even when dt was not positive. It is stored as
  // float, so the next dt uses the time rounded to single precision.
  p.prev_lat = static_cast<float>(lat);
  p.prev_lon = static_cast<float>(lon);
  p.prev_pos_time = static_cast<float>(now);
  return true;
}

// False when the squitter is dropped (no further checks, progress or stop test).
bool airborne_position(KinematicsPass& p, std::string_view d, double now) {
  const std::size_t at = d.find("Type Code=");
  // Without "Type Code=" the squitter is dropped entirely.
  if (at == std::string_view::npos) return false;
  const long type_code = std::strtol(d.data() + at + 10, nullptr, 10);
  // Any other type code sets kNone, so the next velocity squitter derives no altitude.
  p.position_kind = type_code >= 9 && type_code <= 18 ? 1 : type_code >= 20 && type_code <= 22 ? 0 : kNone;
  if (p.position_kind == 1) position_altitude(p, p.baro, d, now);
  else if (p.position_kind == 0) position_altitude(p, p.geo, d, now);
  // The position delta check runs whatever the type code.
  return position_delta(p, d, now);
}

void write_kinematics_results(KinematicsPass& p) {
  const int panel = panels.REP_PG4;
  for (int i = 0; i < kItemCount; ++i) {
    PassTally& t = p.tallies[i];
    const int column = i + 2;
    ui::set_cell_value(panel, REP_PG4_PG4_TBL4, ui::Cell{column, 2}, fail_percent_text(t, "100.00%"));
    // No end() is called: when the item missed at all, a run still open at the end of the log is
    // folded into MCF here.
    if (t.miss_count >= 1 && t.max_run < t.run_length) t.max_run = t.run_length;
    ui::set_cell_value(panel, REP_PG4_PG4_TBL4, ui::Cell{column, 3}, std::to_string(t.max_run));
    // Passing needs at least one good reading and no miss.
    const bool passed = t.good_count != 0 && t.miss_count < kFailCountLimit;
    for (int row = 2; row <= 3; ++row) set_pass_fail_cell(panel, REP_PG4_PG4_TBL4, column, row, 0, passed ? 1 : 0);
    if (passed) continue;
    // A failed item logs its fail count when it missed, else "No data found."; any failed item
    // sets flag 15.
    if (t.miss_count >= kFailCountLimit)
      finding(kItemTexts[i].fail_count, kFailCountLimit, 0.0, t.miss_count);
    else
      log_failed_item(kKinematicsSource, kItemTexts[i].no_data, 0, 0, 0, "No data found.", 0);
    failed_test_flags[kKinematicsFlag] = 1;
  }
}

}  // namespace

const char* check_kinematics(const char* path, int start_line, int, int stop_line) {
  PassReader reader(path, start_line, stop_line);
  if (!reader.is_open()) return kPassOpenError;
  KinematicsPass p;
  while (reader.next()) {
    const std::string_view d = reader.decoded_view();
    const double now = reader.now();
    // substr returns the whole text when it is shorter than 11 characters, so a short or empty
    // decode matches no register.
    const std::string_view reg = d.substr(0, 11);
    if (reg == "Register=09") {
      velocity_components(p, d, now);
      // A "No Info" difference gets the stop test but no progress step.
      if (!derived_altitude(p, d, now)) {
        reader.stop_test();
        continue;
      }
    } else if (reg == "Register=05" && !airborne_position(p, d, now)) {
      continue;
    }
    // Every other line, of any register, counts for progress.
    reader.done_with_line();
  }
  if (reader.cancelled()) return kPassCancelled;
  write_kinematics_results(p);
  return kPassOk;
}

}  // namespace varnel
