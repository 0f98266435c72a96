// Encoder of Mode S extended squitters (DF17) and acquisition squitters (DF11) for the
// simulators and fixture writers: ME fields of airborne position (CPR even/odd),
// airborne velocity, identification and operational status, with the 24-bit parity.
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
// CPR encoding of a position for the even (odd = false) or odd frame, 17 bits each.
void cpr_encode(double lat, double lon, bool odd, unsigned* yz, unsigned* xz);

// Type code 9 to 18 (barometric altitude) or 20 to 22 (GNSS height).
Me airborne_position(int type_code, double lat, double lon, int altitude_ft, bool odd);
// Subtype 1 (ground speed): east and north velocity in knots, vertical rate in ft/min.
Me airborne_velocity(double east_kt, double north_kt, int vertical_fpm, int nac_v);
// Category set A (type code 4); callsign of up to 8 characters A-Z, 0-9, blank.
Me identification(int category, const std::string& callsign);
// Airborne operational status, version 2 (DO-260B): NIC supplement A, NACp, SIL.
Me operational_status(int nic_a, int nac_p, int sil);

}  // namespace varnel::squitter
