// Builds ME fields for the extended-squitter tests from (first bit, last bit, value) triples,
// bit 1 being the most significant bit of the 14-digit text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace es_test {

struct Field {
  int first, last;
  std::uint64_t value;
};

inline std::string me_hex(std::initializer_list<Field> fields) {
  std::uint64_t bits = 0;
  for (const Field& f : fields) {
    const int width = f.last - f.first + 1;
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    bits |= (f.value & mask) << (56 - f.last);
  }
  char text[15];
  std::snprintf(text, sizeof text, "%014llX", static_cast<unsigned long long>(bits));
  return text;
}

}  // namespace es_test

// Degree and plus-minus signs are the single Latin-1 bytes.
#define DEG "\xB0"
#define PM "\xB1"
