// Number formatting for the Comm-B decoders, without printf: these run for every item of
// every register, so they format with std::to_chars into the decoded text.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

#include "driver/codec/bits.h"
#include "driver/codec/decode_text.h"

namespace codec::commb {

inline void append_dec(DecodeText& t, long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  t.append(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// The raw value as the codec prints codes: "0x" and upper-case digits, no leading zeros.
inline void append_raw(DecodeText& t, unsigned long v) {
  t.append(Decimal_to_Hex(static_cast<std::int32_t>(v)));
}

// Digits in `base` (8 or 16; lower case unless `upper`), zero-padded to `width` (at most 24).
inline void append_base(DecodeText& t, unsigned long v, int base, int width = 0, bool upper = false) {
  char buf[48];
  char* digits = buf + 24;
  const auto r = std::to_chars(digits, buf + sizeof buf, v, base);
  if (upper) {
    for (char* p = digits; p != r.ptr; ++p) {
      if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    }
  }
  while (width > r.ptr - digits && digits > buf) *--digits = '0';
  t.append(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
}

// Fixed-point with `decimals` decimals, rounded as printf's "%.*f" does.
inline void append_fixed(DecodeText& t, double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) t.append(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

}  // namespace codec::commb
