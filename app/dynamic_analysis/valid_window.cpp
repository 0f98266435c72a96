#include "app/dynamic_analysis/valid_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/capture/capture_text.h"
#include "app/core/aircraft_summary.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/helpers.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/dynamic_common.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr int kWindow = 10;

struct Fix {
  double lat, lon, time;
};

// Bounded: a trailer line longer than the field keeps what fits.
template <std::size_t N>
void take_after_key(char (&field)[N], std::string_view line) {
  const std::string_view value = line.size() > 10 ? line.substr(10) : std::string_view{};
  const std::size_t n = std::min(value.size(), N - 1);
  if (n > 0) std::memcpy(field, value.data(), n);
  field[n] = '\0';
}

// Positions are kept in single precision as the log's decoded text is read.
double read_degrees(std::string_view value) { return static_cast<double>(leading_float(value)); }

// Reloads only what the log's own trailer decides: the form's other entries are the
// operator's, read just before the run, and must reach the report copy as edited.
void take_dynamic_keys(const char* path) {
  const AircraftSummary kept = aircraft_summary;
  const InstrumentIdentity kept_identity = instrument_identity;
  const PositionReference kept_reference = position_reference;
  if (read_data_file_trailer(path) <= 0) return;
  AircraftSummary merged = kept;
  merged.military = aircraft_summary.military;
  std::memcpy(merged.flight_id, aircraft_summary.flight_id, sizeof merged.flight_id);
  std::memcpy(merged.tail_number, aircraft_summary.tail_number, sizeof merged.tail_number);
  aircraft_summary = merged;
  instrument_identity = kept_identity;
  position_reference = kept_reference;
  show_aircraft_summary();
}

}  // namespace

const char* find_valid_data_window(const char* path, int* first_line, int* last_line, int* end_line) {
  static constexpr char kUnableToOpen[] = "Unable To Open File!!!";
  // Reads to the end and keeps every decoded line for the passes that follow.
  PassReader reader(path, 0, 0, PassReader::Decode::FillStore);
  if (!reader.is_open()) return kUnableToOpen;
  *first_line = 0;
  *last_line = 0;
  *end_line = 0;

  Fix window[kWindow] = {};
  double speeds[kWindow - 1] = {};
  // The speeds of the full window before this position: after a shift by one, eight of
  // the nine are already known.
  bool speeds_known = false;
  int qualifying = 0;
  double highest = 0.0;
  bool even_seen = false, odd_seen = false, gate = false;
  Fix start{};

  // Trailers are stored plain: the line as read is its text.
  reader.on_other_line([](std::string_view plain) {
    if (plain.find("Test Date=") != std::string_view::npos)
      take_after_key(aircraft_summary.test_date, plain);
    else if (plain.find("Test Time=") != std::string_view::npos)
      take_after_key(aircraft_summary.test_time, plain);
  });
  while (reader.next()) {
    const int lines = reader.line_number();
    const double time_stamp = reader.now();
    const std::string_view decoded = reader.decoded_view();
    const bool airborne = decoded.starts_with("Register=05");

    if (airborne) {
      if (even_seen && odd_seen)
        gate = true;
      else if (contains_nocase(decoded, "Compact Position Reporting=Even"))
        even_seen = true;
      else if (contains_nocase(decoded, "Compact Position Reporting=Odd"))
        odd_seen = true;
    }

    // A position that is skipped still counts for progress.
    if (gate && airborne) [&] {
      if (contains_nocase(decoded, "No Position Information")) return;
      std::string_view lat_text, lon_text;
      if (find_item(decoded, "Latitude=", lat_text) == ItemFind::Found &&
          find_item(decoded, "Longitude=", lon_text) == ItemFind::Found) {
        if (lat_text.find("NA") != std::string_view::npos || lon_text.find("NA") != std::string_view::npos) return;
        const Fix fix{read_degrees(lat_text), read_degrees(lon_text), time_stamp};
        std::copy(window + 1, window + kWindow, window);
        window[kWindow - 1] = fix;
        if (window[0].time == 0.0) {
          speeds_known = false;
          return;
        }
        const auto speed = [&](int i) {
          double range = 0.0, bearing = 0.0;
          great_circle_range_bearing(window[i + 1].lat, window[i + 1].lon, window[i].lat, window[i].lon, &range,
                                     &bearing);
          const double dt = window[i + 1].time - window[i].time;
          return dt > 0.0 ? range / dt * 3600.0 : 0.0;
        };
        if (speeds_known) {
          std::copy(std::begin(speeds) + 1, std::end(speeds), speeds);
          speeds[kWindow - 2] = speed(kWindow - 2);
        } else {
          for (int i = 0; i < kWindow - 1; ++i) speeds[i] = speed(i);
          speeds_known = true;
        }
        if (speeds[0] >= kMinKnots && speeds[0] <= kMaxKnots) {
          double average = 0.0;
          if (++qualifying == kWindow) {
            for (const double s : speeds) average += s;
            average /= kWindow - 1;
            qualifying = 0;
          }
          if (average >= kMinKnots && average <= kMaxKnots) {
            if (average > highest) {
              highest = average;
            } else if (*first_line == 0) {
              *first_line = lines;
              start = fix;
            }
          }
        }
        if (*first_line != 0 && *last_line == 0) {
          double range = 0.0, bearing = 0.0;
          great_circle_range_bearing(fix.lat, fix.lon, start.lat, start.lon, &range, &bearing);
          if (range > 15.0 && range < 25.0) *last_line = lines - 1;
        }
      }
    }();

    reader.done_with_line();
  }
  if (reader.cancelled()) return kPassCancelled;
  const int lines = reader.line_number();

  // The passes' stop line: they judge no line of the last 200.
  if (lines > 200) *end_line = lines - 200;
  if (*last_line == 0) *last_line = lines - 1;
  if (*first_line == 0) return "No valid ADS-B data found!!!";
  take_dynamic_keys(path);
  return kPassOk;
}

}  // namespace varnel
