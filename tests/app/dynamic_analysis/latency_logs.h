// Loads a pair of logs into the latency records, and writes a lagging pair first.
#pragma once

#include <cstdio>
#include <string>

#include "app/core/driver_binding.h"
#include "app/core/settings.h"
#include "app/dynamic_analysis/latency_loader.h"
#include "driver/codec/codec_exports.h"
#include "tools/fixtures/nmea_log.h"

namespace varnel::testing {

inline bool load_logs(const std::string& adsb, const std::string& nmea) {
  std::FILE* a = std::fopen(adsb.c_str(), "rb");
  std::FILE* n = std::fopen(nmea.c_str(), "rb");
  const bool opened = a && n;
  if (opened) load_latency_data(a, n);
  if (a) std::fclose(a);
  if (n) std::fclose(n);
  return opened;
}

// Decoded by the codec, with the track's start as the reference position.
inline bool load_written_pair(const fixtures::NmeaTrack& track, const fixtures::LaggingReports& reports) {
  driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
  position_reference.latitude_deg = track.start_lat;
  position_reference.longitude_deg = track.start_lon;
  return fixtures::write_lagging_adsb_log("a.ads", track, reports) && fixtures::write_nmea_log("n.nme", track) &&
         load_logs("a.ads", "n.nme");
}

}  // namespace varnel::testing
