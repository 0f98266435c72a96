/*
 * Builds Mode S squitters as upper-case hex. Each builder writes its fields into a zeroed 7-byte
 * ME array through put(), most significant bit first. df17() or df11() then adds the header and
 * address and fills the last three bytes with parity() over the bits before them. Positions go
 * through cpr_encode().
 */
#include "tools/squitter/squitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varnel::squitter {

namespace {

// parity() XORs this into its 24-bit register whenever a data bit differs from the bit shifted out
// of the register's top.
constexpr std::uint32_t kGenerator = 0xFFF409;
// A zone's latitude height is span / (4 * kNz - i), so airborne zones are 6 degrees for even
// frames and 360/59 degrees for odd frames.
constexpr double kNz = 15.0;

// Writes value into the ME field at bit position first (1 = most significant), width bits.
void put(Me& me, int first, int width, std::uint32_t value) {
  // Only the low width bits of value are used, and bits are only ORed in, so every field needs a
  // zeroed Me; put(me, 1, 5, 19) sets me[0] to 0x98.
  for (int i = 0; i < width; ++i) {
    const int bit = first - 1 + i;
    const bool on = (value >> (width - 1 - i)) & 1u;
    if (on) me[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
  }
}

std::string hex(const std::uint8_t* data, int bytes) {
  std::string s;
  char b[3];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(b, sizeof b, "%02X", data[i]);
    s += b;
  }
  return s;
}

// Unlike fmod, the result stays in [0, b) for a negative a: mod(-1, 6) is 5.
double mod(double a, double b) { return a - b * std::floor(a / b); }

// Number of longitude zones at a latitude.
int nl(double lat) {
  // This return also keeps the cosine below away from zero at the poles.
  if (std::fabs(lat) >= 87.0) return 1;
  const double a = 1.0 - std::cos(M_PI / (2.0 * kNz));
  const double c = std::cos(M_PI / 180.0 * std::fabs(lat));
  return static_cast<int>(std::floor(2.0 * M_PI / std::acos(1.0 - a / (c * c))));
}

}  // namespace

std::uint32_t parity(const std::uint8_t* data, int bits) {
  std::uint32_t crc = 0;
  for (int i = 0; i < bits; ++i) {
    const bool in = (data[i / 8] >> (7 - i % 8)) & 1u;
    const bool top = (crc >> 23) & 1u;
    crc = (crc << 1) & 0xFFFFFF;
    if (in != top) crc ^= kGenerator;
  }
  return crc;
}

std::string df17(std::uint32_t address, const Me& me) {
  // 0x8D holds DF 17 in its top five bits and CA 5 in its low three; address bits above 24 are
  // dropped.
  std::uint8_t m[14] = {0x8D, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                        static_cast<std::uint8_t>(address)};
  for (int i = 0; i < 7; ++i) m[4 + i] = me[i];
  const std::uint32_t p = parity(m, 88);
  m[11] = static_cast<std::uint8_t>(p >> 16);
  m[12] = static_cast<std::uint8_t>(p >> 8);
  m[13] = static_cast<std::uint8_t>(p);
  return hex(m, 14);
}

std::string df11(std::uint32_t address) {
  std::uint8_t m[7] = {0x5D, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                       static_cast<std::uint8_t>(address)};
  const std::uint32_t p = parity(m, 32);
  m[4] = static_cast<std::uint8_t>(p >> 16);
  m[5] = static_cast<std::uint8_t>(p >> 8);
  m[6] = static_cast<std::uint8_t>(p);
  return hex(m, 7);
}

unsigned altitude_code(int feet) {
  // 1000 ft gives n = 80 (0x50), so 5 shifted to 0xA0, plus the Q bit 0x10, plus a low digit of 0,
  // gives 0xB0; below -1000 ft clamps to 0 and above 50175 ft clamps to 0x7FF.
  const int n = std::lround((feet + 1000) / 25.0);
  const unsigned v = static_cast<unsigned>(n < 0 ? 0 : n > 0x7FF ? 0x7FF : n);
  return ((v >> 4) << 5) | 0x10u | (v & 0xFu);
}

void cpr_encode(double lat, double lon, bool odd, unsigned* yz, unsigned* xz, bool surface) {
  const int i = odd ? 1 : 0;
  const double span = surface ? 90.0 : 360.0;
  const double dlat = span / (4.0 * kNz - i);
  // For an even airborne frame at latitude 10, mod(10, 6) = 4, so y = round(4/6 * 131072) = 87381.
  const double y = std::floor(131072.0 * mod(lat, dlat) / dlat + 0.5);
  // The latitude rebuilt from y chooses the zone count, so it matches what a decoder derives from
  // the same bits.
  const double rlat = dlat * (y / 131072.0 + std::floor(lat / dlat));
  const int zones = nl(rlat) - i;
  // An odd frame where NL is 1 has zero zones; using one zone keeps the division defined.
  const double dlon = span / (zones > 0 ? zones : 1);
  const double x = std::floor(131072.0 * mod(lon, dlon) / dlon + 0.5);
  *yz = static_cast<unsigned>(mod(y, 131072.0));
  *xz = static_cast<unsigned>(mod(x, 131072.0));
}

namespace {

void put_cpr(Me& me, double lat, double lon, bool odd, bool surface) {
  unsigned yz = 0, xz = 0;
  cpr_encode(lat, lon, odd, &yz, &xz, surface);
  // Bit 22 flags the odd frame; latitude and longitude follow in 17 bits each.
  put(me, 22, 1, odd ? 1 : 0);
  put(me, 23, 17, yz);
  put(me, 40, 17, xz);
}

}  // namespace

Me airborne_position_field(int type_code, double lat, double lon, unsigned altitude_field, bool odd) {
  Me me{};
  put(me, 1, 5, static_cast<std::uint32_t>(type_code));
  put(me, 9, 12, altitude_field & 0xFFFu);
  put_cpr(me, lat, lon, odd, false);
  return me;
}

Me airborne_position(int type_code, double lat, double lon, int altitude_ft, bool odd) {
  return airborne_position_field(type_code, lat, lon, altitude_code(altitude_ft), odd);
}

Me surface_position(int type_code, double lat, double lon, int movement, double track_deg, bool odd) {
  Me me{};
  put(me, 1, 5, static_cast<std::uint32_t>(type_code));
  put(me, 6, 7, static_cast<std::uint32_t>(movement));
  put(me, 13, 1, 1);
  // Bit 13 is set to mark the track valid, and the track is coded in 128ths of a turn: 90 degrees
  // gives 32, and 359 rounds to 128, which the mask turns into 0.
  put(me, 14, 7, static_cast<std::uint32_t>(std::lround(mod(track_deg, 360.0) / 2.8125)) & 0x7Fu);
  put_cpr(me, lat, lon, odd, true);
  return me;
}

Me airborne_velocity(double east_kt, double north_kt, int vertical_fpm, int nac_v, int geo_minus_baro_ft) {
  Me me{};
  put(me, 1, 5, 19);
  put(me, 6, 3, 1);
  put(me, 11, 3, static_cast<std::uint32_t>(nac_v));
  // A speed field is |kt| rounded plus one, capped at 1023, so 0 kt encodes 1 and -250 kt encodes
  // 251 with the west bit set.
  const auto speed = [](double kt) { return static_cast<std::uint32_t>(std::min(1023L, std::lround(std::fabs(kt)) + 1)); };
  put(me, 14, 1, east_kt < 0 ? 1 : 0);  // 1: west
  put(me, 15, 10, speed(east_kt));
  put(me, 25, 1, north_kt < 0 ? 1 : 0);  // 1: south
  put(me, 26, 10, speed(north_kt));
  put(me, 36, 1, 1);  // barometric vertical rate
  put(me, 37, 1, vertical_fpm < 0 ? 1 : 0);
  // -1000 ft/min gives round(15.625) + 1 = 17 with the sign bit set; the field is capped at 511.
  put(me, 38, 9, static_cast<std::uint32_t>(std::min(511L, std::lround(std::abs(vertical_fpm) / 64.0) + 1)));
  // With kNoBaroDifference the difference bits stay zero.
  if (geo_minus_baro_ft != kNoBaroDifference) {
    put(me, 49, 1, geo_minus_baro_ft < 0 ? 1 : 0);  // 1: geometric below barometric
    put(me, 50, 7, static_cast<std::uint32_t>(std::min(127L, std::lround(std::abs(geo_minus_baro_ft) / 25.0) + 1)));
  }
  return me;
}

Me identification(int category, const std::string& callsign, int type_code) {
  static const char kChars[] = "#ABCDEFGHIJKLMNOPQRSTUVWXYZ##### ###############0123456789######";
  Me me{};
  put(me, 1, 5, static_cast<std::uint32_t>(type_code));
  put(me, 6, 3, static_cast<std::uint32_t>(category));
  for (int i = 0; i < 8; ++i) {
    const char c = i < static_cast<int>(callsign.size()) ? callsign[i] : ' ';
    // A character found in kChars takes its index (the filler '#' never matches), and any other
    // character keeps 32; characters past the eighth are ignored.
    std::uint32_t code = c == '-' ? 0 : c == '*' ? 27 : 32;
    for (std::uint32_t k = 0; k < 64; ++k)
      if (kChars[k] == c && c != '#') code = k;
    put(me, 9 + 6 * i, 6, code);
  }
  return me;
}

unsigned mode_a_field(int squawk) {
  // The code is read as four 3-bit digits, so squawk must be given in octal.
  const unsigned a = (squawk >> 9) & 7u, b = (squawk >> 6) & 7u, c = (squawk >> 3) & 7u, d = squawk & 7u;
  const auto bit = [](unsigned digit, unsigned weight) { return (digit & weight) ? 1u : 0u; };
  // C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4, most significant first.
  const unsigned bits[13] = {bit(c, 1), bit(a, 1), bit(c, 2), bit(a, 2), bit(c, 4), bit(a, 4), 0,
                             bit(b, 1), bit(d, 1), bit(b, 2), bit(d, 2), bit(b, 4), bit(d, 4)};
  unsigned field = 0;
  // 01200 sets A1 and B2, giving 2048 + 8 = 2056.
  for (const unsigned b1 : bits) field = (field << 1) | b1;
  return field;
}

Me aircraft_status(int squawk, int emergency) {
  Me me{};
  put(me, 1, 5, 28);
  put(me, 6, 3, 1);
  put(me, 9, 3, static_cast<std::uint32_t>(emergency));
  put(me, 12, 13, mode_a_field(squawk));
  return me;
}

Me operational_status(const OperationalStatus& s) {
  Me me{};
  const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  put(me, 1, 5, 31);
  put(me, 6, 3, u(s.subtype));
  put(me, 12, 1, s.es_in ? 1 : 0);
  // uat_in sits at a different bit for each subtype; the fields written after the branch are
  // common to both.
  if (s.subtype == 0) {
    put(me, 11, 1, s.tcas_operational ? 1 : 0);
    put(me, 19, 1, s.uat_in ? 1 : 0);
    put(me, 49, 2, u(s.gva));
    put(me, 53, 1, s.nic_baro ? 1 : 0);
  } else {
    put(me, 16, 1, s.uat_in ? 1 : 0);
    put(me, 17, 3, u(s.nac_v));
    put(me, 20, 1, u(s.nic_c));
    put(me, 21, 4, u(s.length_width));
  }
  put(me, 30, 1, s.single_antenna ? 1 : 0);
  put(me, 31, 2, u(s.sda));
  put(me, 41, 3, u(s.version));
  put(me, 44, 1, u(s.nic_a));
  put(me, 45, 4, u(s.nac_p));
  put(me, 51, 2, u(s.sil));
  return me;
}

// This keeps subtype 0 and version 2 but zeroes SDA and GVA, which otherwise default to 2.
Me operational_status(int nic_a, int nac_p, int sil) {
  OperationalStatus s;
  s.nic_a = nic_a;
  s.nac_p = nac_p;
  s.sil = sil;
  s.sda = 0;
  s.gva = 0;
  return operational_status(s);
}

}  // namespace varnel::squitter
