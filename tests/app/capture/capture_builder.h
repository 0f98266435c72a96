// Builds static captures as the program stores them (scramble and trailer by the shell's
// own writer): register replies, UF4 and antenna lines of the 1090ES capture, and UAT
// report records of 129 fields set by index.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/core/data_file.h"
#include "platform/sys/textfile.h"

namespace varnel::testing {

// An ME field packed from (value, bit count) pairs, most significant first, as 14
// upper-case hexadecimal digits.
inline std::string me_bits(std::initializer_list<std::pair<uint64_t, int>> fields) {
  uint64_t v = 0;
  int bits = 0;
  for (const auto& [value, count] : fields) {
    v = (v << count) | (value & ((uint64_t{1} << count) - 1));
    bits += count;
  }
  v <<= (56 - bits);
  char text[16];
  std::snprintf(text, sizeof text, "%014llX", static_cast<unsigned long long>(v));
  return text;
}

// ME fields of real squitters, as register replies quote them: an identification (KLM1023),
// an airborne position (type code 11, 38000 ft, NIC supplement B 0), an airborne velocity
// (subtype 1: 8 kts W, 159 kts S, 832 ft/min down, +550 ft) and a surface position (type
// code 6).
inline constexpr char kIdent[] = "202CC371C32CE0";
inline constexpr char kPosition[] = "58C382D690C8AC";
inline constexpr char kVelocity[] = "99440994083817";
inline constexpr char kSurfacePos[] = "30000000000000";

// The test set's position in fields 9 to 18 of a register reply.
struct ReplyPosition {
  std::string lat_status = "PASS", lat_deg = "39", lat_min = "02", lat_sec = "1525", lat_hemi = "NORT";
  std::string lon_status = "PASS", lon_deg = "077", lon_min = "30", lon_sec = "0050", lon_hemi = "WEST";
};

// "PASS"/"FAIL", fields 1-5, the address (decimal) in field 6, the ME quoted in field 7,
// field 8, then the position.
inline std::string register_reply(const std::string& status, int32_t address, const std::string& me,
                                  const ReplyPosition& p = {}) {
  return status + ",GICB, 05, 1090, -52.0, 12.5," + std::to_string(address) + ",\"" + me + "\", 0," + p.lat_status + "," +
         p.lat_deg + "," + p.lat_min + "," + p.lat_sec + "," + p.lat_hemi + "," + p.lon_status + "," + p.lon_deg + "," +
         p.lon_min + "," + p.lon_sec + "," + p.lon_hemi + "\n";
}

inline std::string uf4_line(const std::string& status, const std::string& altitude) {
  std::string line = "UF4";
  for (int i = 1; i <= 13; ++i) line += ",x";
  return line + "," + status + "," + altitude + "\n";
}

// A UAT report record: fields 0..128 (129 fields, 128 commas), all "0" unless set.
struct UatLine {
  std::array<std::string, 129> field;
  bool final_cr = true;
  UatLine() {
    field.fill("0");
    for (int i : {0, 1, 2, 3}) field[i] = "PASS";
  }
  UatLine& set(int index, std::string value) {
    field[index] = std::move(value);
    return *this;
  }
  UatLine& pair(int status, std::string value) {
    field[status] = "PASS";
    field[status + 1] = std::move(value);
    return *this;
  }
  std::string text(int field_count = 129) const {
    std::string line;
    for (int i = 0; i < field_count; ++i) {
      if (i) line += ",";
      line += field[i];
    }
    return line + (final_cr ? "\r\n" : "\n");
  }
};

// Writes the capture as the program stores it.
inline bool write_capture(const std::string& path, const std::string& text) {
  return write_data_file(path, text, TrailerKind::Static);
}

}  // namespace varnel::testing
