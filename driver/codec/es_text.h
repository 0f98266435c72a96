// Item forms of the extended-squitter texts. Every item after the register item is appended
// as "; label=value"; raw codes follow as " (0x..)".
#pragma once

#include <string_view>

#include "driver/codec/commb_format.h"
#include "driver/codec/decode_text.h"

namespace codec::es {

using commb::append_dec;
using commb::append_fixed;
using commb::append_raw;

inline constexpr std::string_view kDegree = "\xB0";
inline constexpr std::string_view kPlusMinus = "\xB1";

// Upper-case hex digits, zero-padded to width, no prefix.
inline DecodeText& append_hex_digits(DecodeText& t, unsigned long v, int width) {
  char buf[16];
  int n = 0;
  for (int i = width - 1; i >= 0 && n < 16; --i, ++n) buf[n] = "0123456789ABCDEF"[(v >> (4 * i)) & 0xFu];
  return t.append(std::string_view(buf, static_cast<std::size_t>(n)));
}

// "; label="
inline DecodeText& label(DecodeText& t, std::string_view name) { return t.append("; ").append(name).append("="); }

// " (0x..)"
inline DecodeText& paren_raw(DecodeText& t, unsigned long code) {
  t.append(" (");
  append_raw(t, code);
  return t.append(")");
}

// "; label=value (0x..)"
inline void named(DecodeText& t, std::string_view name, std::string_view value, unsigned long code) {
  label(t, name).append(value);
  paren_raw(t, code);
}

// "; label=(0x..)"
inline void raw_item(DecodeText& t, std::string_view name, unsigned long code) {
  label(t, name).append("(");
  append_raw(t, code);
  t.append(")");
}

// One-bit field: "; label=text0 (0x0)" or "; label=text1 (0x1)"; "; label=(0x0)" without texts.
inline void flag(DecodeText& t, std::string_view name, bool bit, std::string_view text0 = {},
                 std::string_view text1 = {}) {
  label(t, name);
  const std::string_view text = bit ? text1 : text0;
  if (!text.empty()) t.append(text).append(" ");
  t.append(bit ? "(0x1)" : "(0x0)");
}

}  // namespace codec::es
