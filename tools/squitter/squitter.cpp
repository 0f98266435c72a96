#include "tools/squitter/squitter.h"

#include <cmath>
#include <cstdio>

namespace varnel::squitter {

namespace {

constexpr std::uint32_t kGenerator = 0xFFF409;
constexpr double kNz = 15.0;

// Writes value into the ME field at bit position first (1 = most significant), width bits.
void put(Me& me, int first, int width, std::uint32_t value) {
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

double mod(double a, double b) { return a - b * std::floor(a / b); }

// Number of longitude zones at a latitude.
int nl(double lat) {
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
  const int n = std::lround((feet + 1000) / 25.0);
  const unsigned v = static_cast<unsigned>(n < 0 ? 0 : n > 0x7FF ? 0x7FF : n);
  return ((v >> 4) << 5) | 0x10u | (v & 0xFu);
}

void cpr_encode(double lat, double lon, bool odd, unsigned* yz, unsigned* xz) {
  const int i = odd ? 1 : 0;
  const double dlat = 360.0 / (4.0 * kNz - i);
  const double y = std::floor(131072.0 * mod(lat, dlat) / dlat + 0.5);
  const double rlat = dlat * (y / 131072.0 + std::floor(lat / dlat));
  const int zones = nl(rlat) - i;
  const double dlon = 360.0 / (zones > 0 ? zones : 1);
  const double x = std::floor(131072.0 * mod(lon, dlon) / dlon + 0.5);
  *yz = static_cast<unsigned>(mod(y, 131072.0));
  *xz = static_cast<unsigned>(mod(x, 131072.0));
}

Me airborne_position(int type_code, double lat, double lon, int altitude_ft, bool odd) {
  Me me{};
  unsigned yz = 0, xz = 0;
  cpr_encode(lat, lon, odd, &yz, &xz);
  put(me, 1, 5, static_cast<std::uint32_t>(type_code));
  put(me, 9, 12, altitude_code(altitude_ft));
  put(me, 22, 1, odd ? 1 : 0);
  put(me, 23, 17, yz);
  put(me, 40, 17, xz);
  return me;
}

Me airborne_velocity(double east_kt, double north_kt, int vertical_fpm, int nac_v) {
  Me me{};
  put(me, 1, 5, 19);
  put(me, 6, 3, 1);
  put(me, 11, 3, static_cast<std::uint32_t>(nac_v));
  const auto speed = [](double kt) { return static_cast<std::uint32_t>(std::min(1023L, std::lround(std::fabs(kt)) + 1)); };
  put(me, 14, 1, east_kt < 0 ? 1 : 0);  // 1: west
  put(me, 15, 10, speed(east_kt));
  put(me, 25, 1, north_kt < 0 ? 1 : 0);  // 1: south
  put(me, 26, 10, speed(north_kt));
  put(me, 36, 1, 1);  // barometric vertical rate
  put(me, 37, 1, vertical_fpm < 0 ? 1 : 0);
  put(me, 38, 9, static_cast<std::uint32_t>(std::min(511L, std::lround(std::abs(vertical_fpm) / 64.0) + 1)));
  return me;
}

Me identification(int category, const std::string& callsign) {
  static const char kChars[] = "#ABCDEFGHIJKLMNOPQRSTUVWXYZ##### ###############0123456789######";
  Me me{};
  put(me, 1, 5, 4);
  put(me, 6, 3, static_cast<std::uint32_t>(category));
  for (int i = 0; i < 8; ++i) {
    const char c = i < static_cast<int>(callsign.size()) ? callsign[i] : ' ';
    std::uint32_t code = 32;
    for (std::uint32_t k = 0; k < 64; ++k)
      if (kChars[k] == c && c != '#') code = k;
    put(me, 9 + 6 * i, 6, code);
  }
  return me;
}

Me operational_status(int nic_a, int nac_p, int sil) {
  Me me{};
  put(me, 1, 5, 31);
  put(me, 6, 3, 0);          // airborne
  put(me, 41, 3, 2);         // version 2
  put(me, 44, 1, static_cast<std::uint32_t>(nic_a));
  put(me, 45, 4, static_cast<std::uint32_t>(nac_p));
  put(me, 51, 2, static_cast<std::uint32_t>(sil));
  put(me, 53, 1, 1);         // NIC baro
  return me;
}

}  // namespace varnel::squitter
