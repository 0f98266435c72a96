// Writes dynamic logs as the program stores them: DF17 airborne positions of a flight
// north along a meridian (CPR encoded here, with parity), each followed by an
// identification squitter, times "%.3f", then the dynamic trailer of the records in
// memory.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/data_file.h"
#include "app/shell/helpers.h"
#include "tests/app/capture/capture_builder.h"

namespace varnel::testing {

inline constexpr double kStartLat = 39.0;
inline constexpr double kStartLon = -77.0;
// Nautical miles per degree of latitude on the program's sphere.
inline constexpr double kNmiPerDegree = kEarthRadiusKm * kDegToRad * kKmToNmi;

inline int cpr_nl(double lat) {
  const double a = std::fabs(lat);
  if (a == 0.0) return 59;
  if (a >= 87.0) return a == 87.0 ? 2 : 1;
  const double pi = 3.14159265358979323846;
  const double c = std::cos(pi / 180.0 * a);
  return static_cast<int>(std::floor(2.0 * pi / std::acos(1.0 - (1.0 - std::cos(pi / 30.0)) / (c * c))));
}

inline double mod_pos(double x, double m) { return x - m * std::floor(x / m); }

// Airborne CPR: 17-bit latitude and longitude of a frame (odd 1, even 0).
inline void cpr_airborne(double lat, double lon, int odd, uint32_t& yz, uint32_t& xz) {
  const double dlat = 360.0 / (60.0 - odd);
  const double scale = 131072.0;
  yz = static_cast<uint32_t>(std::floor(scale * mod_pos(lat, dlat) / dlat + 0.5));
  const double rlat = dlat * ((yz % 131072) / scale + std::floor(lat / dlat));
  const int n = std::max(cpr_nl(rlat) - odd, 1);
  const double dlon = 360.0 / n;
  xz = static_cast<uint32_t>(std::floor(scale * mod_pos(lon, dlon) / dlon + 0.5));
  yz %= 131072;
  xz %= 131072;
}

// DF17 of address ABC123 with its parity, 28 hex digits.
inline std::string df17(const std::string& me) {
  const std::string head = "8DABC123" + me;
  uint8_t bytes[11];
  for (int i = 0; i < 11; ++i) bytes[i] = static_cast<uint8_t>(std::stoul(head.substr(2 * i, 2), nullptr, 16));
  uint32_t r = 0;
  for (const uint8_t b : bytes) {
    r ^= static_cast<uint32_t>(b) << 16;
    for (int k = 0; k < 8; ++k) {
      r <<= 1;
      if (r & 0x1000000) r ^= 0x1FFF409;
    }
  }
  char parity[8];
  std::snprintf(parity, sizeof parity, "%06X", r & 0xFFFFFF);
  return head + parity;
}

// 10,000 ft in the 25-ft code with the Q bit.
inline std::string airborne_position_me(double lat, double lon, int odd) {
  uint32_t yz = 0, xz = 0;
  cpr_airborne(lat, lon, odd, yz, xz);
  const uint32_t n = (10000 + 1000) / 25;
  const uint32_t alt = ((n >> 4) << 5) | (1u << 4) | (n & 0xF);
  return me_bits({{11, 5}, {0, 2}, {0, 1}, {alt, 12}, {0, 1}, {static_cast<uint64_t>(odd), 1}, {yz, 17}, {xz, 17}});
}

struct Flight {
  // Ground speed of each leg between two positions one second apart; positions = legs + 1.
  std::vector<double> leg_knots;
  bool odd_frames = true;  // false: every position an even frame
};

// Position k at time 1.000 + k on line 2k + 1, its identification squitter on line 2k + 2.
inline std::string flight_text(const Flight& flight) {
  std::string text;
  double lat = kStartLat;
  const std::string ident = df17(me_bits({{4, 5}, {0, 3}, {0x820820820820ull, 48}}));
  for (std::size_t k = 0; k <= flight.leg_knots.size(); ++k) {
    if (k > 0) lat += flight.leg_knots[k - 1] / 3600.0 / kNmiPerDegree;
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", 1.0 + static_cast<double>(k));
    const int odd = flight.odd_frames ? static_cast<int>(k % 2) : 0;
    text += df17(airborne_position_me(lat, kStartLon, odd)) + ";" + time + ";Top;17\n";
    text += ident + ";" + time + ";Top;17\n";
  }
  return text;
}

inline bool write_dynamic_log(const std::string& path, const Flight& flight) {
  return write_data_file(path, flight_text(flight), TrailerKind::Dynamic);
}

}  // namespace varnel::testing
