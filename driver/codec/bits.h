// Bit-level helpers shared by every encoder and decoder of the codec: message fields read
// and written by Mode S bit number, the hex-text field rule, altitude and identity codes,
// and the small hex utilities.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codec {

// ---------------------------------------------------------------------------------------
// Message bits

// A message of up to 128 bits numbered the Mode S way: bit 1 is the most significant bit
// of the first hex digit; a field a..b is read most significant bit first.
class HexBits {
 public:
  HexBits() = default;
  // Reads at most 32 hex digits, either case; any other character reads as 0 (hex_value).
  explicit HexBits(std::string_view digits);

  // Bits first..last, 1 <= first <= last <= 128, at most 64 bits wide; 0 otherwise.
  std::uint64_t field(int first, int last) const {
    if (!valid_range(first, last)) return 0;
    return static_cast<std::uint64_t>((v_ << (first - 1)) >> (128 - (last - first + 1)));
  }
  bool bit(int n) const { return field(n, n) != 0; }
  // Writes value, masked to the field's width, into bits first..last (same limits).
  void set_field(int first, int last, std::uint64_t value);
  // Writes `digits` upper-case hex digits of the bits from `first` on, then a null.
  void write_hex(char* out, int first, int digits) const;

  bool operator==(const HexBits&) const = default;

 private:
  static constexpr bool valid_range(int first, int last) {
    return first >= 1 && last <= 128 && first <= last && last - first < 64;
  }

  __extension__ typedef unsigned __int128 Word;
  Word v_ = 0;  // bit 1 is the top bit
};

// Digit value of every byte: 0-15 for hex digits of either case, kNotHexDigit otherwise
// (whose low four bits, the digit read, are 0).
inline constexpr std::uint8_t kNotHexDigit = 0x10;
inline constexpr auto kHexDigitValue = [] {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kNotHexDigit;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[c] = t[c + 'a' - 'A'] = static_cast<std::uint8_t>(c - 'A' + 10);
  return t;
}();

// Value of the hex digits of a text (at most 16 are read). A character that is not a hex digit
// reads as 0; *all_hex, when given, tells whether every character was a digit, for the
// callers that refuse such a text. Without a branch per digit: the digits of a message are
// close to random.
inline std::uint64_t hex_value(std::string_view digits, bool* all_hex = nullptr) {
  const std::size_t n = digits.size() < 16 ? digits.size() : 16;
  std::uint64_t v = 0;
  unsigned seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t d = kHexDigitValue[static_cast<unsigned char>(digits[i])];
    seen |= d;
    v = v << 4 | (d & 0xFu);
  }
  if (all_hex) *all_hex = (seen & kNotHexDigit) == 0;
  return v;
}

// The codec's rule for a field given as hex text: a text that contains "0x" (either case)
// anywhere loses its first two characters; the rest is the field's digits.
std::string_view hex_digits(const char* text);

// Applies hex_digits and reads the field when it has exactly `count` digits.
bool read_hex_field(const char* text, std::size_t count, HexBits& out);

// Decimal value of the leading digits of a text, as atoi reads it (0 when there are none);
// saturates instead of overflowing.
long leading_decimal(std::string_view text);

// ---------------------------------------------------------------------------------------
// Altitude and identity codes

// Altitude-field format numbers: transmitted order, always Gillham, reversed bit order.
inline constexpr unsigned short kAltFormatModeS = 5;
inline constexpr unsigned short kAltFormatGillham = 4;
inline constexpr unsigned short kAltFormatReversed = 9;

// Decoding results that stand in place of an altitude.
inline constexpr int kAltD1Set = -1002;
inline constexpr int kAltBadCBits = -1003;

// 12-bit identity code (octal digits A B C D in 3-bit groups, A on top) to the 13-bit
// identity field C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4.
unsigned Code2Grey(unsigned code);
// 13-bit identity field to the digits A B C D in 4-bit groups (hex form reads as octal).
unsigned Grey2Code(unsigned field);
// 13-bit altitude field to feet, or kAltD1Set / kAltBadCBits.
int ModeSACtoAlt(unsigned field, unsigned short format);
// Gillham code held in bits 14-2 of x to feet, or kAltD1Set / kAltBadCBits.
int Grey2Alt(unsigned x);
// Writes the altitude field for `altitude` (bit-reversed, C1 as bit 0) as 4 hex digits into
// text (at least 5 characters); returns 0, or -1 when the altitude cannot be coded (the text
// is then left as it was).
int Altitude_to_Hex(int altitude, char* text, unsigned short format);

// ---------------------------------------------------------------------------------------
// Hex and text helpers

// The low n bits of value in reverse order (0 for n < 1; n above 32 counts as 32).
std::uint32_t flipBits(std::uint32_t value, int n);
// Exchanges the two 16-bit halves.
std::uint32_t flip32bitword(std::uint32_t word);
// '0'-'9', 'A'-'F' for 0-15 (low 8 bits taken signed); '\0' otherwise.
char Hexify(int value);
// Digit value; characters ':' to '@' give 10-16, lower case and others 0.
int UnHexify(char c);
// Fills buffer[0..byte+1] from text[0..digit], two digits a byte, read from the end.
void InverseHexConvert(int digit, int byte, const char* text, unsigned char* buffer);
// Brings text to exactly `width` (at most 44) characters in place: '0' in front (flag 0)
// or behind (flag set) when short, its last (flag 0) or first width characters when long.
// The buffer must hold width + 1 characters.
void pad_string(int width, char* text, int flag);
// Nearest multiple of step; -1.0 while the library's abort flag is set.
double ATC_Round(double value, double step);

// Selects what UpdateDF24RawData writes: 1 octal, anything else hex.
extern int df24_text_mode;
// Writes the 11-byte DF24 block as 21 hex digits (or 28 octal digits); text holds 29.
void UpdateDF24RawData(const unsigned char* block, char* text);

// "0x" and upper-case hex digits without leading zeros, in a static text valid until the
// next call. A negative value shows its 32-bit two's complement.
char* Decimal_to_Hex(std::int32_t value);

}  // namespace codec
