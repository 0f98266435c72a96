// Encoder of Mode S extended squitters (DF17) and acquisition squitters (DF11) for the
// simulators and fixture writers: ME fields of airborne and surface position (CPR
// even/odd), airborne velocity, identification, aircraft status and operational status,
// with the 24-bit parity.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace varnel::squitter {

using Me = std::array<std::uint8_t, 7>;

// 24-bit Mode S parity of the first `bits` bits of data (56 or 112 bit messages less 24).
std::uint32_t parity(const std::uint8_t* data, int bits);

// 28 hex digits (upper case): DF17, CA 5, the address, the ME field and the parity.
std::string df17(std::uint32_t address, const Me& me);
// 14 hex digits: DF11 with capability 5 and interrogator code 0.
std::string df11(std::uint32_t address);

// 12-bit altitude field in 25-ft steps (Q bit set).
unsigned altitude_code(int feet);
// CPR encoding of a position for the even (odd = false) or odd frame, 17 bits each;
// surface positions use zones a quarter as wide.
void cpr_encode(double lat, double lon, bool odd, unsigned* yz, unsigned* xz, bool surface = false);

// Type code 9 to 18 (barometric altitude) or 20 to 22 (GNSS height).
Me airborne_position(int type_code, double lat, double lon, int altitude_ft, bool odd);
// The same with the 12-bit altitude field as given (codes that do not decode).
Me airborne_position_field(int type_code, double lat, double lon, unsigned altitude_field, bool odd);
// Type code 5 to 8; movement code (0-127) and ground track in degrees (valid).
Me surface_position(int type_code, double lat, double lon, int movement, double track_deg, bool odd);

// Difference of geometric from barometric altitude in a velocity squitter: "no info".
inline constexpr int kNoBaroDifference = 1 << 30;
// Subtype 1 (ground speed): east and north velocity in knots, vertical rate in ft/min,
// geometric minus barometric altitude in feet (25-ft steps).
Me airborne_velocity(double east_kt, double north_kt, int vertical_fpm, int nac_v,
                     int geo_minus_baro_ft = kNoBaroDifference);
// Type code 4 (set A) to 1 (set D); callsign of up to 8 characters A-Z, 0-9, blank, with
// '-' for character code 0 and '*' for a code outside the character set.
Me identification(int category, const std::string& callsign, int type_code = 4);
// Type code 28 subtype 1: emergency state and the Mode A code given as its four octal
// digits (for example 01200).
Me aircraft_status(int squawk, int emergency = 0);
// The 13-bit Mode A field (C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4) of a code.
unsigned mode_a_field(int squawk);

struct OperationalStatus {
  int subtype = 0;  // 0 airborne, 1 surface
  int version = 2;
  int nic_a = 0;
  int nac_p = 9;
  int sil = 3;
  int sda = 2;
  int gva = 2;
  int nac_v = 2;  // surface only
  int nic_c = 0;  // surface only
  int length_width = 0;  // surface only: the 4-bit length/width code
  bool tcas_operational = false;  // airborne only
  bool es_in = false;
  bool uat_in = false;
  bool single_antenna = false;
  bool nic_baro = true;
};
Me operational_status(const OperationalStatus& status);
// Airborne operational status, version 2 (DO-260B): NIC supplement A, NACp, SIL.
Me operational_status(int nic_a, int nac_p, int sil);

}  // namespace varnel::squitter
