/*
 * Parses NMEA sentences. Each sentence is checked against its checksum, split in a local copy at
 * its commas, and dispatched by the type after the two talker characters through a table of
 * handlers. The RMC and GGA handlers reset and refill the global records. Every time and date read
 * goes through nmea_clock, which carries hour, date and a running day count from one sentence to
 * the next, so the order in which sentences are parsed decides the times recorded.
 */
#include "app/dynamic_analysis/nmea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/dynamic_analysis/dynamic_common.h"

namespace varnel {

NmeaGgaRecord nmea_gga{};
NmeaRmcRecord nmea_rmc{};
NmeaTime nmea_clock{};

namespace {

constexpr std::size_t kMaxSentence = 83;  // 84 characters or more fail the checksum test
// Room for the longest sentence that passes the checksum (83 characters) plus a terminator.
constexpr std::size_t kWorkSize = 86;

// min_commas keeps dispatch from reaching a handler that would index past the last field: RMC
// reads up to fields[8] and GGA up to fields[11].
struct SentenceRow {
  const char* type;
  int min_commas;
  int (*handler)(int, const char* const*);
};
const SentenceRow nmea_sentence_table[] = {
    {"RMC", 8, handle_rmc},
    {"GGA", 13, handle_gga},
};

// A field that holds no number reads as 0; so does one that is not finite.
double sentence_number(const char* text) {
  // strtod reads only a leading number, so an empty field or text gives 0.
  const double v = std::strtod(text, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// Truncation toward zero into [lo, hi]: the sentence's numbers are outside input.
template <typename T>
T saturate(double v, double lo, double hi) {
  // The !(v > lo) test also maps NaN to lo, and 300 into a byte becomes 255.
  if (!(v > lo)) return static_cast<T>(lo);
  if (v > hi) return static_cast<T>(hi);
  return static_cast<T>(std::trunc(v));
}

bool digits(const char* text, int n) {
  // Stops at the first non-digit, so a terminator within n characters ends the check without
  // reading past it.
  for (int i = 0; i < n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// "12" gives 12. The caller has already checked both characters with digits.
int two(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// Whole metres and signed tenths, rounded half away from zero (545.96 gives 545 and 10).
template <typename Whole>
void read_metres(const char* text, Whole* whole, int8_t* tenths, Whole empty, double lo, double hi) {
  // An empty field gives the empty markers, which gga_altitude_empty tests.
  if (*text == '\0') {
    *whole = empty;
    *tenths = kNmeaEmptyTenths;
    return;
  }
  const double v = std::clamp(sentence_number(text), lo, hi);
  const double w = std::trunc(v);
  *whole = static_cast<Whole>(w);
  // For example, -12.34 gives w = -12 and t = -3.4, so the tenths are -3.
  const double t = (v - w) * 10.0;
  *tenths = static_cast<int8_t>(std::trunc(t >= 0.0 ? t + 0.5 : t - 0.5));
}

// ddmm.mmmm text: 4916.45 gives 49 degrees, 16 minutes and 0.45 * 6000 = 2700 hundredths of an
// arc-second. Negative values read as 0. An empty hemisphere field gives flag 0.
void read_coordinate(const char* text, const char* hemisphere, char negative, NmeaCoordinate* c) {
  if (*text == '\0') return;
  const double v = std::max(sentence_number(text), 0.0);
  c->degrees = saturate<uint8_t>(v / 100.0, 0.0, 255.0);
  c->minutes = saturate<uint8_t>(v - 100.0 * std::trunc(v / 100.0), 0.0, 255.0);
  c->second_hundredths = saturate<uint16_t>((v - std::floor(v)) * 6000.0, 0.0, 5999.0);
  c->hemisphere_flag = hemisphere[0] == negative ? 1 : 0;
}

}  // namespace

double coordinate_degrees(const NmeaCoordinate& c) {
  // 49, 16 and 2700 give 49 + 0.2667 + 0.0075 = 49.2742 degrees.
  const double v = c.degrees + c.minutes / 60.0 + c.second_hundredths / 360000.0;
  return c.hemisphere_flag == 1 ? -v : v;
}

bool gga_altitude_empty(const NmeaGgaRecord& r) {
  return r.altitude_m == kNmeaEmptyAltitude && r.altitude_tenths == kNmeaEmptyTenths;
}

int nmea_checksum_ok(const char* sentence) {
  // strnlen reads no further than 84 bytes, so an unterminated long buffer is not scanned to its
  // end.
  if (sentence == nullptr || strnlen(sentence, kMaxSentence + 1) > kMaxSentence) return 0;
  unsigned sum = 0;
  const char* p = sentence;
  for (; *p != '\0' && *p != '*'; ++p) sum ^= static_cast<unsigned char>(*p);
  if (*p != '*') return 0;
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
  // When p[1] is the terminator the test stops before reading p[2]. A terminator at p[2] simply
  // fails the comparison.
  return p[1] != '\0' && upper(p[1]) == kHex[(sum >> 4) & 0xF] && upper(p[2]) == kHex[sum & 0xF] ? 1 : 0;
}

int parse_nmea_sentence(const char* sentence) {
  if (nmea_checksum_ok(sentence) == 0) return 2;
  char work[kWorkSize] = {};
  // The sentence is at most 83 characters here, so the copy is whole and terminated.
  std::strncpy(work, sentence, kWorkSize - 1);
  for (char* p = work; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // Cuts the copy at the '*' or at the first control or non-ASCII byte, so neither the checksum
    // nor a line ending becomes part of the last field.
    if (c == '*' || c < 0x20 || c >= 0x80) {
      *p = '\0';
      break;
    }
  }
  // Each comma adds one field, and there are fewer commas than bytes in work, so the array cannot
  // overflow.
  const char* fields[kWorkSize] = {work};
  int comma_count = 0;
  for (char* p = work; *p != '\0'; ++p) {
    if (*p != ',') continue;
    *p = '\0';
    fields[++comma_count] = p + 1;
  }
  // "GPGGA" gives "GGA". A first field shorter than two characters matches no row.
  const char* type = std::strlen(fields[0]) >= 2 ? fields[0] + 2 : "";
  for (const SentenceRow& row : nmea_sentence_table)
    if (std::strcmp(type, row.type) == 0 && comma_count >= row.min_commas) return row.handler(comma_count, fields);
  return 2;
}

int handle_rmc(int comma_count, const char* const* fields) {
  nmea_rmc = NmeaRmcRecord{};
  // Only an 'A' status fills time, position, speed and course. Any other status leaves the record
  // zeroed apart from status and updated.
  if (std::strcmp(fields[2], "A") == 0) {
    // The date is in field 9, so time and date are read only when there are more than nine commas.
    if (comma_count > 9) {
      read_nmea_time(fields[1], &nmea_rmc.time);
      read_nmea_date(fields[9], &nmea_rmc.time);
    }
    read_nmea_position(fields + 3, &nmea_rmc.latitude, &nmea_rmc.longitude);
    nmea_rmc.speed_mps =
        static_cast<float>(std::clamp(sentence_number(fields[7]) * kKnotsToMps, -1e30, 1e30));
    nmea_rmc.course_deg = static_cast<float>(std::clamp(sentence_number(fields[8]), -1e30, 1e30));
  }
  // First character of the status field, or '\0' when the field is empty.
  nmea_rmc.status = fields[2][0];
  nmea_rmc.updated = 1;
  return 1;
}

int handle_gga(int, const char* const* fields) {
  nmea_gga = NmeaGgaRecord{};
  nmea_gga.fix_quality = saturate<uint8_t>(sentence_number(fields[6]), 0.0, 255.0);
  // A fix quality of 0 leaves everything but the quality and updated at zero.
  if (nmea_gga.fix_quality > 0) {
    read_nmea_time(fields[1], &nmea_gga.time);
    read_nmea_position(fields + 2, &nmea_gga.latitude, &nmea_gga.longitude);
    nmea_gga.satellites = saturate<uint8_t>(sentence_number(fields[7]), 0.0, 255.0);
    // Altitude is field 9 and geoid separation field 11, each split into whole metres and tenths.
    read_metres<int32_t>(fields[9], &nmea_gga.altitude_m, &nmea_gga.altitude_tenths, kNmeaEmptyAltitude, -1e9, 1e9);
    read_metres<int16_t>(fields[11], &nmea_gga.geoid_sep_m, &nmea_gga.geoid_sep_tenths, kNmeaEmptyGeoid, -30000.0,
                         30000.0);
  }
  nmea_gga.updated = 1;
  return 0;
}

void read_nmea_time(const char* text, NmeaTime* target) {
  // "123519.25" gives 12:35:19 with fraction 0.25. A "." with no digits after it gives fraction 0.
  bool ok = digits(text, 6);
  double fraction = 0.0;
  if (ok && text[6] != '\0') {
    ok = text[6] == '.';
    for (const char* p = text + 7; ok && *p != '\0'; ++p) ok = *p >= '0' && *p <= '9';
    if (ok) fraction = std::strtod(text + 6, nullptr);
  }
  if (ok) {
    const int previous_hour = nmea_clock.hour;
    nmea_clock.hour = two(text);
    nmea_clock.minute = two(text + 2);
    nmea_clock.second = two(text + 4);
    nmea_clock.fraction = fraction < 1.0 ? fraction : 0.0;
    // An hour that goes back, such as 23 to 00, counts as the next day.
    if (nmea_clock.hour < previous_hour) ++nmea_clock.day;
  }
  *target = nmea_clock;
}

void read_nmea_date(const char* text, NmeaTime* target) {
  // The date must be exactly six digits. Anything else leaves the clock unchanged.
  if (digits(text, 6) && text[6] == '\0') {
    nmea_clock.day = two(text);
    nmea_clock.month = two(text + 2);
    nmea_clock.year = two(text + 4);
  }
  *target = nmea_clock;
}

void read_nmea_position(const char* const* fields, NmeaCoordinate* latitude, NmeaCoordinate* longitude) {
  read_coordinate(fields[0], fields[1], 'S', latitude);
  read_coordinate(fields[2], fields[3], 'W', longitude);
}

}  // namespace varnel
