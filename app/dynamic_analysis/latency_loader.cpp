/*
 * Fills the latency run's record arrays from two open logs. Every line is read through
 * for_each_line, which unscrambles the line and services events. The truth pass keeps the GGA
 * sentences that have a fix. The report pass sends each raw ADS-B field to the driver decoder and
 * keeps airborne positions only once an even and an odd position have been paired. cut_at_restart
 * then copies into report_records the staged reports from the first backward step in time. Every
 * stored value is first rounded to what its record text would hold. last_rc_ft carries the last
 * decoded Rc from one report, and one run, to the next.
 */
#include "app/dynamic_analysis/latency_loader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/capture/capture_text.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/dynamic_analysis/dynamic_common.h"
#include "app/dynamic_analysis/nmea.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

std::vector<TruthRecord> truth_records;
std::vector<ReportRecord> report_staging;
std::vector<ReportRecord> report_records;
int32_t last_rc_ft = 121520;

// An index out of range gives an all-zero record, which callers take as the end of the data.
TruthRecord truth_at(int index) {
  return index >= 0 && static_cast<std::size_t>(index) < truth_records.size() ? truth_records[index] : TruthRecord{};
}
ReportRecord report_at(int index) {
  return index >= 0 && static_cast<std::size_t>(index) < report_records.size() ? report_records[index]
                                                                               : ReportRecord{};
}

namespace {

constexpr std::size_t kLineChars = 86;
// A sentinel that means no GGA fix has set the time origin yet.
constexpr double kNoOrigin = -99999.0;
// Seconds between position messages; a longer gap starts a new even/odd pairing.
constexpr double kPairGap = 2.0;
constexpr char kDegree = '\xB0';

// The value as its record text with that many decimals reads back.
double as_written(double v, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) return v;
  double out = v;
  std::from_chars(buf, r.ptr, out);
  return out;
}

// The number at the start of text (leading blanks allowed); 0 when there is none.
double record_number(std::string_view text) {
  // Copies at most 63 characters so that strtod gets a terminated string; text past that is
  // ignored.
  char buf[64];
  const std::size_t n = std::min(text.size(), sizeof buf - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  const double v = std::strtod(buf, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// Reads lines of at most 86 characters, unscrambled, until the end of the file, abort_flag
// or the line limit; a read error counts as a line.
template <typename F>
void for_each_line(std::FILE* f, F on_line) {
  char line[kLineChars + 1];
  // The count also grows on lines that fail to read, so read errors use up the line limit.
  for (int count = 0; count < kLatencyMaxLines && abort_flag == 0; ++count) {
    if (count % kLatencyEventsEvery == 0) ui::process_system_events();
    const long n = sys::read_line(f, line, kLineChars);
    if (n == -1) break;
    if (n < 0) continue;
    for (long i = 0; i < n; ++i)
      if (line[i] != '\r' && line[i] != '\n') line[i] = scramble_data_byte(line[i]);
    line[n] = '\0';
    on_line(line, static_cast<std::size_t>(n));
  }
}

void load_truth(std::FILE* nmea_file) {
  truth_records.clear();
  double time_origin = kNoOrigin;
  for_each_line(nmea_file, [&](char* line, std::size_t) {
    if (line[0] != '$') return;
    // Both records are reset before each parse, so values from an earlier sentence cannot pass as
    // this one's.
    nmea_rmc = NmeaRmcRecord{};
    nmea_gga = NmeaGgaRecord{};
    parse_nmea_sentence(line + 1);
    // A GGA without a fix carries no time: it neither sets the origin nor gives a fix.
    if (nmea_gga.updated != 1 || nmea_gga.fix_quality == 0) return;
    const NmeaGgaRecord& g = nmea_gga;
    const double lat = coordinate_degrees(g.latitude);
    const double lon = coordinate_degrees(g.longitude);
    // Seconds of the day from the GGA time.
    const double time = g.time.hour * 3600.0 + g.time.minute * 60.0 + g.time.second + g.time.fraction;
    if (time_origin == kNoOrigin) time_origin = time;
    // A time before the origin is taken to be past midnight. For example, an origin of 86390 and a
    // time of 5 give 5 + 9 + 1 = 15 s.
    const double elapsed = time >= time_origin ? time - time_origin : time + (86399.0 - time_origin) + 1.0;
    const double metres = gga_altitude_empty(g) ? 0xFFFF + 0xFF / 10.0 : g.altitude_m + g.altitude_tenths / 10.0;
    // A zero latitude or a zero longitude drops the fix; its time has already set the origin.
    if (lat == 0.0 || lon == 0.0) return;
    truth_records.push_back({as_written(lat, 6), as_written(lon, 6), as_written(metres * kFeetPerMetre, 0),
                             as_written(elapsed, 3)});
  });
}

// The text after label up to the next ';' (label found without regard to case).
bool item_value(std::string_view text, std::string_view label, std::string_view& value) {
  // The value must be closed by a ';', or the item counts as missing.
  const std::size_t at = find_nocase(text, label);
  if (at == std::string_view::npos) return false;
  const std::size_t from = at + label.size();
  const std::size_t end = text.find(';', from);
  if (end == std::string_view::npos) return false;
  value = text.substr(from, end - from);
  return true;
}

bool degrees_of(std::string_view value, double& degrees) {
  // An "NA" anywhere in the value, or a missing kDegree sign, rejects it; the number is read from
  // the text before the sign.
  if (value.find("NA") != std::string_view::npos) return false;
  const std::size_t sign = value.find(kDegree);
  if (sign == std::string_view::npos) return false;
  degrees = record_number(value.substr(0, sign));
  return true;
}

// Rc in feet from its decoded text; false when the text has no unit.
bool rc_of(std::string_view value, double& rc, bool& decoded) {
  decoded = false;
  // NA or Unknown reuse the last decoded Rc but leave decoded false, so last_rc_ft keeps its
  // value.
  if (value == "NA" || value == "Unknown") {
    rc = last_rc_ft;
    return true;
  }
  const struct {
    const char* unit;
    double feet;
  } units[] = {{"nmi", kFeetPerNmi}, {"m", kFeetPerMetre}};
  // "nmi" is tried before "m", because the search for "m" would also match inside "nmi".
  for (const auto& u : units) {
    const std::size_t end = find_nocase(value, u.unit);
    if (end == std::string_view::npos) continue;
    const std::size_t eq = value.find('=');
    // Without a '=', the number is read from index 1 up to the unit. For example, " 2.5 nmi" reads
    // "2.5 ", which gives 2.5 * 6076 = 15190 ft.
    const std::size_t from = eq != std::string_view::npos ? eq + 1 : 1;
    rc = from < end ? record_number(value.substr(from, end - from)) * u.feet : 0.0;
    decoded = true;
    return true;
  }
  return false;
}

void load_reports(std::FILE* adsb_file) {
  report_staging.clear();
  bool even_seen = false, odd_seen = false, gate_open = false;
  double last_position_time = 0.0;
  for_each_line(adsb_file, [&](char* line, std::size_t length) {
    const std::string_view text(line, length);
    // The raw field fills the first 28 characters, and the time stamp lies between the first and
    // second ';'.
    if (text.find(';') != 28) return;
    const std::size_t time_end = text.find(';', 29);
    if (time_end == std::string_view::npos) return;
    const double t = record_number(text.substr(29, time_end - 29));
    // Ends the string at the raw field, which is what the driver is given.
    line[28] = '\0';
    decode_text[0] = '\0';
    // Without the driver's decode function, no line gives a report.
    if (driver.Quorvin2_ADS_B_Convert_Raw_To_Fields == nullptr) return;
    short df = 0, bit6_8 = 0, ii = 0;
    char aa[kAddressTextSize] = {};
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields(line, &df, &bit6_8, aa, &ii, decode_text,
                                                position_reference.longitude_deg, position_reference.latitude_deg);
    const std::string_view decoded(decode_text, strnlen(decode_text, kDecodeTextSize));
    if (!decoded.starts_with("Register=05")) return;
    if (t - last_position_time > kPairGap) even_seen = odd_seen = false;
    // Once both halves are seen, the message checked next opens the gate, so the message that
    // completed the first pair is not stored. gate_open is never reset, so after a gap reset the
    // message that completes a new pair is kept at once.
    if (even_seen && odd_seen)
      gate_open = true;
    else if (contains_nocase(decoded, "Compact Position Reporting=Even"))
      even_seen = true;
    else if (contains_nocase(decoded, "Compact Position Reporting=Odd"))
      odd_seen = true;
    // Every register-05 message moves the gap reference, whether or not it is stored.
    last_position_time = t;
    if (!(even_seen && odd_seen && gate_open)) return;

    std::string_view lon_text, lat_text, alt_text, rc_text;
    if (!item_value(decoded, "Longitude=", lon_text) || !item_value(decoded, "Latitude=", lat_text) ||
        !item_value(decoded, "Altitude=", alt_text) || !item_value(decoded, "Rc=", rc_text))
      return;
    ReportRecord r{};
    if (!degrees_of(lon_text, r.longitude) || !degrees_of(lat_text, r.latitude)) return;
    if (alt_text.find("NA") != std::string_view::npos) {
      r.altitude_ft = kNoAltitude;
    } else {
      // The altitude number is the text before "ft"; without the unit, the report is dropped.
      const std::size_t ft = find_nocase(alt_text, "ft");
      if (ft == std::string_view::npos) return;
      r.altitude_ft = record_number(alt_text.substr(0, ft));
    }
    bool decoded_rc = false;
    if (!rc_of(rc_text, r.rc_ft, decoded_rc)) return;
    // Reports past the line limit are dropped.
    if (report_staging.size() >= static_cast<std::size_t>(kLatencyMaxLines)) return;
    report_staging.push_back({as_written(r.latitude, 6), as_written(r.longitude, 6), as_written(r.altitude_ft, 0),
                              as_written(t, 3), as_written(r.rc_ft, 0)});
    // Only a decoded Rc updates last_rc_ft, truncated and clamped to the int32 range.
    if (decoded_rc) last_rc_ft = static_cast<int32_t>(std::clamp(std::trunc(r.rc_ft), -2147483648.0, 2147483647.0));
  });
}

// Returns 0 past the end, so the scan below meets a zero time after the last report.
double staged_time(std::size_t i) { return i < report_staging.size() ? report_staging[i].time : 0.0; }

// From the first backward time step on; every record when the times never step back.
void cut_at_restart() {
  report_records.clear();
  const std::size_t n = report_staging.size();
  double previous = -1.0;
  std::size_t i = 0;
  for (; i <= n; ++i) {
    if (abort_flag != 0) break;
    // The scan runs to index n, one past the last report. There the zero time is less than any
    // positive last time, so the loop breaks at n.
    if (staged_time(i) < previous) break;
    previous = staged_time(i);
  }
  if (i > n) return;  // ran into the empty slots without a step: nothing is copied
  std::size_t start = i;
  // Two zero times at the cut point mean it lies past the data. For example, times 5, 6, 7 stop at
  // 3 and copy every record, while times 5, 6, 2, 3 start at 2 and keep the records with times 2
  // and 3.
  if (abort_flag == 0 && staged_time(i) == 0.0 && staged_time(i + 1) == 0.0) start = 0;
  if (start < n) report_records.assign(report_staging.begin() + static_cast<std::ptrdiff_t>(start), report_staging.end());
}

}  // namespace

// Truth is loaded first, then the reports, then the cut. load_reports clears only the staging
// array, and cut_at_restart rebuilds report_records.
int load_latency_data(std::FILE* adsb_file, std::FILE* nmea_file) {
  load_truth(nmea_file);
  load_reports(adsb_file);
  cut_at_restart();
  return 0;
}

}  // namespace varnel
