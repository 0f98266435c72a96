/*
 * Builds NMEA 0183 sentences from one NmeaFix. Each formatter writes a body with snprintf, and
 * nmea_checksummed() frames it with "$", the checksum and CR LF. nmea_second() joins GGA, RMC and
 * GSV into one batch.
 */
#include "tools/sim/nmea.h"

#include <cmath>
#include <cstdio>

namespace varnel::sim {

namespace {

std::string hhmmss(double seconds) {
  // The time wraps at a day: 45296.7 seconds gives "123456.00".
  const long whole = static_cast<long>(std::floor(seconds)) % 86400;
  char t[16];
  std::snprintf(t, sizeof t, "%02ld%02ld%02ld.00", whole / 3600, whole / 60 % 60, whole % 60);
  return t;
}

// ddmm.mmmm,N or dddmm.mmmm,E
std::string angle(double deg, bool latitude) {
  // Rounded to the 1/10000 minute written, so that the minutes never read 60.
  const long total = std::lround(std::fabs(deg) * 600000.0);
  // The angle is split into whole degrees and minutes with four decimals: 51.5 degrees is 30900000
  // ten-thousandths of a minute, which gives "5130.0000,N".
  const int d = static_cast<int>(total / 600000);
  const double m = static_cast<double>(total % 600000) / 10000.0;
  char t[32];
  std::snprintf(t, sizeof t, latitude ? "%02d%07.4f,%c" : "%03d%07.4f,%c", d, m,
                latitude ? (deg < 0 ? 'S' : 'N') : (deg < 0 ? 'W' : 'E'));
  return t;
}

}  // namespace

std::string nmea_checksummed(const std::string& body) {
  unsigned sum = 0;
  // The checksum XORs every body byte, that is, the characters between "$" and "*".
  for (unsigned char c : body) sum ^= c;
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
  return "$" + body + tail;
}

std::string nmea_gga(const NmeaFix& f) {
  char t[128];
  std::snprintf(t, sizeof t, "GPGGA,%s,%s,%s,1,%02d,0.9,%.1f,M,0.0,M,,", hhmmss(f.utc_seconds).c_str(),
                angle(f.latitude_deg, true).c_str(), angle(f.longitude_deg, false).c_str(), f.satellites,
                f.altitude_m);
  return nmea_checksummed(t);
}

std::string nmea_rmc(const NmeaFix& f) {
  char t[128];
  std::snprintf(t, sizeof t, "GPRMC,%s,A,%s,%s,%.1f,%.1f,%02d%02d%02d,,,A", hhmmss(f.utc_seconds).c_str(),
                angle(f.latitude_deg, true).c_str(), angle(f.longitude_deg, false).c_str(), f.speed_kt,
                f.course_deg, f.day, f.month, f.year % 100);
  return nmea_checksummed(t);
}

std::string nmea_gsv(const NmeaFix& f) {
  char t[128];
  // At most four satellites are reported in view, and the four listed are always the same fixed
  // entries.
  std::snprintf(t, sizeof t, "GPGSV,1,1,%02d,02,45,090,42,05,30,180,40,12,60,270,44,25,15,045,38",
                f.satellites < 4 ? f.satellites : 4);
  return nmea_checksummed(t);
}

std::string nmea_vtg(const NmeaFix& f) {
  char t[96];
  // Knots times 1.852 gives km/h.
  std::snprintf(t, sizeof t, "GPVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", f.course_deg, f.speed_kt, f.speed_kt * 1.852);
  return nmea_checksummed(t);
}

std::string nmea_second(const NmeaFix& f) { return nmea_gga(f) + nmea_rmc(f) + nmea_gsv(f); }

}  // namespace varnel::sim
