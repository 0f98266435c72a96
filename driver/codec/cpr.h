// Compact Position Reporting: global decoding of an even/odd frame pair, the longitude-zone
// count of a latitude, and the containment radius / NIC text of a position message.
#pragma once

#include <cstdint>

namespace codec {

inline constexpr int kCprAirborne = 1;
inline constexpr int kCprSurface = 2;

// Decodes the pair in place. On entry index 0 holds the even frame's raw CPR words, index 1
// the odd frame's (whole numbers 0 .. 2^nb - 1). Returns 0 with both latitudes in lat_pair
// and the longitude of frame f at lon_pair[f]; returns 1 with both pairs zeroed when the two
// latitudes fall in different longitude zones. Surface positions are resolved against the
// reference position of state.h.
int Position_Global_Decode(int f, double lat_pair[2], double lon_pair[2], int nb, int kind);

// Number of longitude zones of each of the two latitudes.
void NL_Zone_Search(const double lat_pair[2], std::int32_t nl_pair[2]);

// "Rc=...; NIC=..." for a position type code and the NIC supplements (99 = none received),
// with "*" when supplements had to be substituted; "" for type codes without NIC rows.
// Static text, valid until the next call.
const char* Rc_NIC_Search_260B(int type_code, int nic_a, int nic_b, int nic_c);

// The last odd and even frames of one class of position messages; 9999 = none held.
struct CprFramePair {
  static constexpr std::int32_t kAbsent = 9999;
  std::int32_t odd_lat = kAbsent;
  std::int32_t odd_lon = kAbsent;
  std::int32_t even_lat = kAbsent;
  std::int32_t even_lon = kAbsent;
};

// Pairs the current frame (format bit f, raw words lat/lon) with the held frame of the other
// parity and stores the current frame under its own parity. Returns true with the even/odd
// pair filled when a frame of the other parity was held; false when there is nothing to pair
// with yet.
bool pair_cpr_frame(CprFramePair& held, int f, std::int32_t lat, std::int32_t lon, double lat_pair[2],
                    double lon_pair[2]);

}  // namespace codec
