// NMEA 0183 sentences as a GPS receiver or generator sends them (CR LF ended, with their
// checksum), for the generator simulator and the NMEA log fixtures.
#pragma once

#include <string>

namespace varnel::sim {

struct NmeaFix {
  double utc_seconds = 0;  // seconds of the day
  int day = 1, month = 1, year = 2021;
  double latitude_deg = 0, longitude_deg = 0;  // signed, north and east positive
  double altitude_m = 0;
  double speed_kt = 0, course_deg = 0;
  int satellites = 8;
};

std::string nmea_checksummed(const std::string& body);  // "$" body "*" hh CR LF
std::string nmea_gga(const NmeaFix& fix);
std::string nmea_rmc(const NmeaFix& fix);
std::string nmea_gsv(const NmeaFix& fix);  // one sentence of up to four satellites
std::string nmea_vtg(const NmeaFix& fix);
// The second's batch a generator sends: GGA, RMC, GSV.
std::string nmea_second(const NmeaFix& fix);

}  // namespace varnel::sim
