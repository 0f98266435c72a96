// The codec's number formatting: every number of every decoded text is written here, without
// printf and without the heap (a text is built for every squitter received). The writers put
// a number into [out, end) and return the end of what they wrote, or nullptr when the whole
// number does not fit (nothing after out is then meant). The Text forms hold one number on
// the stack for appending to a decoded text.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codec {

// Upper-case digit of each nibble value.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

namespace num {

enum class Radix : std::uint8_t { Octal, Hex, HexLower };

// Zero-padding is capped here; no text of the codec asks for more.
inline constexpr int kMaxWidth = 32;

// Decimal integer, "-" in front of a negative value.
constexpr char* put_dec(char* out, char* end, long long v) {
  char digits[24];
  int n = 0;
  // Negated digit by digit, so that the most negative value needs no special case.
  const bool negative = v < 0;
  do {
    const long long d = v % 10;
    digits[n++] = static_cast<char>('0' + (d < 0 ? -d : d));
    v /= 10;
  } while (v != 0);
  if (end - out < n + negative) return nullptr;
  if (negative) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// Octal or hex digits (upper or lower case) without prefix, zero-padded to width.
constexpr char* put_digits(char* out, char* end, unsigned long long v, Radix radix = Radix::Hex,
                           int width = 0) {
  constexpr char kLower[] = "0123456789abcdef";
  const int shift = radix == Radix::Octal ? 3 : 4;
  const unsigned mask = radix == Radix::Octal ? 7 : 15;
  const char* digit = radix == Radix::HexLower ? kLower : kHexDigits;
  // Written from the last digit back, the count known from the value's bit width.
  const int bits = std::bit_width(v);
  int n = bits == 0 ? 1 : (bits + shift - 1) / shift;
  if (width > kMaxWidth) width = kMaxWidth;
  if (n < width) n = width;
  if (end - out < n) return nullptr;
  for (char* p = out + n; p != out; v >>= shift) *--p = digit[v & mask];
  return out + n;
}

// A code as the decoded texts show it: "0x" and upper-case hex digits, zero-padded to width
// (no leading zeros for width 0).
constexpr char* put_code(char* out, char* end, unsigned long long v, int width = 0) {
  if (end - out < 2) return nullptr;
  out[0] = '0';
  out[1] = 'x';
  return put_digits(out + 2, end, v, Radix::Hex, width);
}

// Fixed-point with `decimals` decimals, exactly as printf's "%.*f" writes it: halves, the
// sign of negative zero and of negatives that round to zero included. The usual case scales
// to an integer; values whose scaled fraction lies near one half (where the scaling error
// could flip the rounding), large values and many decimals take the library's exact routine.
inline char* put_fixed(char* out, char* end, double v, int decimals) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  if (decimals >= 0 && decimals <= 7 && end - out >= 24) {
    const double scaled = std::fabs(v) * kScale[decimals];
    const double whole = std::nearbyint(scaled);
    if (scaled < 1e12 && std::fabs(std::fabs(scaled - whole) - 0.5) > 1e-3) {
      if (std::signbit(v)) *out++ = '-';
      char digits[24];
      int n = 0;
      for (auto u = static_cast<unsigned long long>(whole); u != 0 || n <= decimals; u /= 10)
        digits[n++] = static_cast<char>('0' + u % 10);
      while (n > decimals) *out++ = digits[--n];
      if (decimals > 0) *out++ = '.';
      while (n > 0) *out++ = digits[--n];
      return out;
    }
  }
  const auto r = std::to_chars(out, end, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

// One number held on the stack; converts to the text. A number too long for it is empty.
class Text {
 public:
  static constexpr std::size_t kSize = 64;

  // The buffer is left uninitialised: only what the writer wrote is read.
  template <typename Writer>
  explicit Text(Writer write) {
    const char* e = write(buf_, buf_ + kSize);
    len_ = e ? static_cast<std::size_t>(e - buf_) : 0;
  }
  operator std::string_view() const { return {buf_, len_}; }
  std::string_view view() const { return {buf_, len_}; }

 private:
  char buf_[kSize];
  std::size_t len_ = 0;
};

inline Text dec(long long v) {
  return Text([v](char* o, char* e) { return put_dec(o, e, v); });
}
inline Text digits(unsigned long long v, Radix radix, int width = 0) {
  return Text([=](char* o, char* e) { return put_digits(o, e, v, radix, width); });
}
// Upper-case hex digits without prefix.
inline Text hex(unsigned long long v, int width = 0) { return digits(v, Radix::Hex, width); }
// "0x" and upper-case hex digits.
inline Text code(unsigned long long v, int width = 0) {
  return Text([=](char* o, char* e) { return put_code(o, e, v, width); });
}
inline Text fixed(double v, int decimals) {
  return Text([=](char* o, char* e) { return put_fixed(o, e, v, decimals); });
}

}  // namespace num

}  // namespace codec
