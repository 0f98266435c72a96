// The records of a latency run: the truth track from the NMEA log's GGA fixes and the
// aircraft's position reports from the paired airborne positions of the ADS-B log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace varnel {

// Records loaded or computed between two servicings of the user interface.
inline constexpr int kLatencyEventsEvery = 5000;

// Values are rounded as their record texts would read back (6, 6, 0, 3 decimals; reports
// also Rc with 0), so the analysis sees what the record formats hold.
struct TruthRecord {
  double latitude;   // signed degrees, north positive
  double longitude;  // east positive
  double altitude_ft;
  double time;  // seconds since the first GGA fix of the log
};
struct ReportRecord {
  double latitude;
  double longitude;
  double altitude_ft;  // -1001 without an altitude
  double time;         // the logged time stamp, seconds
  double rc_ft;
};

// At most this many lines of each log are read, so neither array holds more records.
inline constexpr int kLatencyMaxLines = 1023999;
inline constexpr double kNoAltitude = -1001.0;

// Filled from index 0 without gaps; an index past the end reads as an empty (all zero)
// record, which ends the data as an empty slot does.
extern std::vector<TruthRecord> truth_records;
extern std::vector<ReportRecord> report_staging;  // every report before the cut
extern std::vector<ReportRecord> report_records;  // from the first backward time step on
TruthRecord truth_at(int index);
ReportRecord report_at(int index);

// The last Rc decoded, whole feet; 20 nmi at program start, never reset.
extern int32_t last_rc_ft;

// Reads the NMEA log, then the ADS-B log (both open for reading; every byte but CR and
// LF stored scrambled). Always 0. Stops reading at abort_flag.
int load_latency_data(std::FILE* adsb_file, std::FILE* nmea_file);

}  // namespace varnel
