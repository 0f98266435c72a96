// The six texts a layer slot is opened with, each kept whole in its field or refused.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "driver/testsys/driver_codes.h"

namespace quorvin::testsys {

template <std::size_t AddressSize>
struct SlotTexts {
  char type[20] = {};
  char part_number[15] = {};
  char option[10] = {};
  char bus[10] = {};
  char primary_address[AddressSize] = {};
  char secondary_address[AddressSize] = {};

  // Stores all six, or none: a text too long for its field (or missing) gives
  // 0xBFFC0000 + its argument number, the type being argument 2.
  Status assign(const char* t, const char* part, const char* opt, const char* b, const char* primary,
                const char* secondary) {
    SlotTexts fresh;
    char* const fields[] = {fresh.type, fresh.part_number, fresh.option, fresh.bus, fresh.primary_address,
                            fresh.secondary_address};
    const std::size_t sizes[] = {sizeof type, sizeof part_number, sizeof option, sizeof bus, AddressSize, AddressSize};
    const char* const texts[] = {t, part, opt, b, primary, secondary};
    for (int i = 0; i < 6; ++i) {
      const std::size_t n = texts[i] ? std::strlen(texts[i]) : sizes[i];
      if (n >= sizes[i]) return param_error(i + 2);
      std::memcpy(fields[i], texts[i], n + 1);
    }
    *this = fresh;
    return 0;
  }

  // bus "::" primary address "::" secondary address
  std::string resource() const { return std::string(bus) + "::" + primary_address + "::" + secondary_address; }
};

}  // namespace quorvin::testsys
