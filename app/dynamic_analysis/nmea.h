// The GPS generator's NMEA 0183 track: checksum test, one table of sentence handlers (RMC,
// GGA), their result records and a clock that carries time of day, date and a day count
// from sentence to sentence.
#pragma once

#include <cstdint>

namespace varnel {

// Whole fields as written in the sentence (month 1..12, two-digit year); the fraction of
// the second after the six time digits is kept apart in `fraction` (0 <= fraction < 1).
struct NmeaTime {
  int32_t second;
  int32_t minute;
  int32_t hour;
  int32_t day;
  int32_t month;
  int32_t year;
  double fraction;
};

// Value in signed degrees: degrees + minutes / 60 + second_hundredths / 360000, negated
// when hemisphere_flag is 1 (S or W).
struct NmeaCoordinate {
  uint8_t degrees;
  uint8_t minutes;
  uint16_t second_hundredths;  // fraction of the minute in hundredths of an arc-second
  uint8_t hemisphere_flag;
};
double coordinate_degrees(const NmeaCoordinate& c);

// Empty altitude or geoid field: whole metres 0xFFFF (0xFF for the geoid) and tenths -1
// (the byte 0xFF). Otherwise both carry the value's sign, so -12.3 m is -12 and -3.
inline constexpr int32_t kNmeaEmptyAltitude = 0xFFFF;
inline constexpr int16_t kNmeaEmptyGeoid = 0xFF;
inline constexpr int8_t kNmeaEmptyTenths = -1;

struct NmeaGgaRecord {
  NmeaTime time;
  NmeaCoordinate latitude;
  NmeaCoordinate longitude;
  uint8_t fix_quality;
  uint8_t satellites;
  int32_t altitude_m;
  int8_t altitude_tenths;  // -10..10
  int16_t geoid_sep_m;
  int8_t geoid_sep_tenths;
  int32_t updated;  // 1 after a GGA sentence was handled
};
// True for the marker of an empty altitude field.
bool gga_altitude_empty(const NmeaGgaRecord& r);

struct NmeaRmcRecord {
  NmeaTime time;
  char status;
  NmeaCoordinate latitude;
  NmeaCoordinate longitude;
  float speed_mps;
  float course_deg;
  int32_t updated;
};

extern NmeaGgaRecord nmea_gga;
extern NmeaRmcRecord nmea_rmc;
// All zero at program start and never cleared; every time or date read updates it.
extern NmeaTime nmea_clock;

// The sentence after its '$' ("GPGGA,..."). 2 when the checksum fails or no table row
// takes the sentence (unknown type, too few commas); else the handler's result: 1 RMC,
// 0 GGA.
int parse_nmea_sentence(const char* sentence);
// 1 when the two characters after the first '*' (either case) are the XOR of everything
// before it in hexadecimal; sentences of 84 characters or more fail.
int nmea_checksum_ok(const char* sentence);

// Handlers of the sentence table: fields[0] is talker and type, comma_count the index of
// the last field.
int handle_rmc(int comma_count, const char* const* fields);
int handle_gga(int comma_count, const char* const* fields);

// "hhmmss" with an optional ".s..." and "ddmmyy": a text that is not six digits (the time
// may go on with '.' and digits) leaves the clock as it is. Either way the clock is then
// copied into target. An hour below the clock's previous hour counts one more day.
void read_nmea_time(const char* text, NmeaTime* target);
void read_nmea_date(const char* text, NmeaTime* target);
// fields: latitude, its hemisphere, longitude, its hemisphere. An empty coordinate leaves
// that coordinate as it is.
void read_nmea_position(const char* const* fields, NmeaCoordinate* latitude, NmeaCoordinate* longitude);

}  // namespace varnel
