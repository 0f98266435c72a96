/*
 * Bit and code conversions for transponder messages. HexBits is a 128-bit word whose bit 1 is the
 * most significant. Identity codes move between octal digits and the 13-bit field, and altitudes
 * move between feet and that field in both the 25-ft Q-bit form and the Gillham Gray form. Small
 * hex and text helpers follow. ModeSACtoAlt and Altitude_to_Hex share the field layout, and both
 * hand the Gillham part to Grey2Alt's bit places. ATC_Round reads the shared abort flag, and
 * UpdateDF24RawData depends on the global df24_text_mode.
 */
#include "driver/codec/bits.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "driver/codec/number_format.h"
#include "driver/testsys/abort_flag.h"

namespace codec {

// ---------------------------------------------------------------------------------------
// Message bits

HexBits::HexBits(std::string_view digits) {
  // At most 32 digits are taken. The first 16 fill the top 64 bits, left-aligned, so "AB" occupies
  // bits 1-8.
  const std::size_t n = digits.size() < 32 ? digits.size() : 32;
  if (n == 0) return;
  const std::size_t high = n < 16 ? n : 16;
  v_ = Word(hex_value(digits.substr(0, high))) << (128 - 4 * high);
  if (n > 16) v_ |= Word(hex_value(digits.substr(16, n - 16))) << (64 - 4 * (n - 16));
}

// An invalid range leaves the word unchanged. Bits of value wider than the field are masked off.
void HexBits::set_field(int first, int last, std::uint64_t value) {
  if (!valid_range(first, last)) return;
  const int width = last - first + 1;
  const Word mask = (width == 64) ? Word(~std::uint64_t{0}) : Word((std::uint64_t{1} << width) - 1);
  // Bit `last` lands at position 128 - last. For example, set_field(1, 2, 3) sets the two highest
  // bits.
  const int shift = 128 - last;
  v_ = (v_ & ~(mask << shift)) | ((Word(value) & mask) << shift);
}

void HexBits::write_hex(char* out, int first, int digits) const {
  for (int i = 0; i < digits; ++i) out[i] = kHexDigits[field(first + 4 * i, first + 4 * i + 3)];
  // out must hold digits + 1 characters; a negative count writes just the terminator.
  out[digits > 0 ? digits : 0] = '\0';
}

std::string_view hex_digits(const char* text) {
  if (!text) return {};
  const std::string_view s(text);
  for (const char x : {'x', 'X'}) {
    // An "x" or "X" anywhere after a "0" drops the first two characters, wherever that pair lies.
    // For example "0x1F" gives "1F".
    for (std::size_t at = s.find(x, 1); at != std::string_view::npos; at = s.find(x, at + 1))
      if (s[at - 1] == '0') return s.substr(2);
  }
  return s;
}

bool read_hex_field(const char* text, std::size_t count, HexBits& out) {
  const std::string_view d = hex_digits(text);
  // The digit count must match exactly; on a mismatch out is left untouched.
  if (d.size() != count) return false;
  out = HexBits(d);
  return true;
}

long leading_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int d = text[i] - '0';
    // The check comes before the multiply, so overflow saturates at LONG_MAX, or at LONG_MIN for a
    // negative text, rather than wrapping.
    if (value > (LONG_MAX - d) / 10) return negative ? LONG_MIN : LONG_MAX;
    value = value * 10 + d;
  }
  return negative ? -value : value;
}

// ---------------------------------------------------------------------------------------
// Altitude and identity codes

namespace {

// Bit positions of the identity digits in the 13-bit field, by digit bit (4, 2, 1).
struct IdentityBits {
  int a4, a2, a1, b4, b2, b1, c4, c2, c1, d4, d2, d1;
};
// The bit position in the 13-bit field of each digit bit. For example, A4 goes to bit 7.
constexpr IdentityBits kId{7, 9, 11, 1, 3, 5, 8, 10, 12, 0, 2, 4};

unsigned gray_decode4(unsigned g) {
  // Prefix XOR over four bits. g = 0011 gives 0011 ^ 0001 = 0010, and 0010 ^ 0000 = 0010 = 2,
  // whose Gray code is 0011.
  unsigned b = g;
  b ^= b >> 1;
  b ^= b >> 2;
  return b & 0xF;
}

unsigned gray_encode(unsigned n) { return n ^ (n >> 1); }

// N at the places the 25-ft branch reads (bits 12-7, 5, 3-0), Q set, M clear.
unsigned q_field(unsigned n) { return ((n >> 5) & 0x3F) << 7 | ((n >> 4) & 1) << 5 | 0x10 | (n & 0xF); }

}  // namespace

// Input is four octal digits A-D in bits 11-0. For example, 07000 (A = 7) sets field bits 7, 9 and
// 11.
unsigned Code2Grey(unsigned code) {
  const auto put = [code](int src_bit, int dst_bit) { return ((code >> src_bit) & 1u) << dst_bit; };
  // Digit A in bits 11-9, B 8-6, C 5-3, D 2-0; each digit's bits 4, 2, 1.
  return put(11, kId.a4) | put(10, kId.a2) | put(9, kId.a1) | put(8, kId.b4) | put(7, kId.b2) |
         put(6, kId.b1) | put(5, kId.c4) | put(4, kId.c2) | put(3, kId.c1) | put(2, kId.d4) | put(1, kId.d2) |
         put(0, kId.d1);
}

unsigned Grey2Code(unsigned field) {
  const auto get = [field](int src_bit, int dst_bit) { return ((field >> src_bit) & 1u) << dst_bit; };
  // The digits come back one per 4-bit nibble (A in 14-12 ... D in 2-0), not in Code2Grey's packed
  // octal. A field with A = 7 gives 0x7000.
  return get(kId.a4, 14) | get(kId.a2, 13) | get(kId.a1, 12) | get(kId.b4, 10) | get(kId.b2, 9) |
         get(kId.b1, 8) | get(kId.c4, 6) | get(kId.c2, 5) | get(kId.c1, 4) | get(kId.d4, 2) | get(kId.d2, 1) |
         get(kId.d1, 0);
}

int ModeSACtoAlt(unsigned field, unsigned short format) {
  field &= 0x1FFF;
  // In the reversed form with bit 8 set, the 25-ft count n is built from bits 12-9, 7 and 5-0. In
  // every 25-ft case the altitude is 25n - 1000, so n = 40 gives 0 ft.
  if (format == kAltFormatReversed && (field & 0x100)) {
    const unsigned n = ((field >> 9) & 0xF) << 7 | ((field >> 7) & 1) << 6 | (field & 0x3F);
    return 25 * static_cast<int>(n) - 1000;
  }
  if (format != kAltFormatGillham && format != kAltFormatReversed && (field & 0x10)) {
    const unsigned n = ((field >> 7) & 0x3F) << 5 | ((field >> 5) & 1) << 4 | (field & 0xF);
    return 25 * static_cast<int>(n) - 1000;
  }
  // The field is shifted left 2, after a 13-bit flip for the reversed form, to put its bits on
  // Grey2Alt's places.
  if (format == kAltFormatReversed) return Grey2Alt(flipBits(field, 13) << 2);
  return Grey2Alt(field << 2);
}

int Grey2Alt(unsigned x) {
  const auto b = [x](int n) { return (x >> n) & 1u; };
  // Places in x: C1 14, A1 13, C2 12, A2 11, C4 10, A4 9, M 8, B1 7, D1 6, B2 5, D2 4, B4 3, D4 2.
  if (b(6)) return kAltD1Set;
  const unsigned high = b(4) << 3 | b(2) << 2 | b(13) << 1 | b(11);
  const unsigned low = b(9) << 3 | b(7) << 2 | b(5) << 1 | b(3);
  const unsigned h = gray_decode4(high);
  unsigned l = gray_decode4(low);
  // The low Gray count runs backwards when the 500-ft count is odd, as the reflected code does.
  if (h & 1) l = 15 - l;
  const int n = static_cast<int>(16 * h + l);
  const int s = (n & 1) ? 1 : -1;
  int offset;
  // Only five C patterns are valid; 000, 101 and 111 give kAltBadCBits. For example, n = 2 with C
  // = 010 gives 500*2 - 1000 + 0 = 0 ft.
  switch (b(14) << 2 | b(12) << 1 | b(10)) {  // C1 C2 C4
    case 0b001:
      offset = 200 * s;
      break;
    case 0b011:
      offset = 100 * s;
      break;
    case 0b010:
      offset = 0;
      break;
    case 0b110:
      offset = -100 * s;
      break;
    case 0b100:
      offset = -200 * s;
      break;
    default:
      return kAltBadCBits;
  }
  return 500 * n - 1000 + offset;
}

// On success text gets 4 hex digits and a terminator, so it needs 5 bytes. Altitudes with no code
// in either form return -1; for example 150 ft in the Gillham format.
int Altitude_to_Hex(int altitude, char* text, unsigned short format) {
  // Below -1000 ft no code exists; above 126,700 ft the Gillham count leaves its 8 bits.
  if (altitude < -1000 || altitude > 126700) return -1;
  unsigned field;
  if (format != kAltFormatGillham && altitude <= 50175 && (altitude + 1000) % 25 == 0) {
    // For example, 0 ft gives n = 40.
    unsigned n = static_cast<unsigned>(altitude + 1000) / 25;
    if (format == kAltFormatReversed) n = flipBits(n, 11);
    field = q_field(n);
  } else if (altitude % 100 == 0) {
    const unsigned sum = static_cast<unsigned>(altitude + 1000);
    // Rounded to the nearest 500. For example, 300 ft: sum 1300 gives 2 with remainder 300, so n =
    // 3. Then C index 3 gives 100, an offset of -200 because n is odd, and 1500 - 1000 - 200 =
    // 300.
    const unsigned n = sum / 500 + (sum % 500 >= 250 ? 1 : 0);
    const unsigned hi = gray_encode(n / 16) & 0xF;
    const unsigned lo = gray_encode((n / 16) & 1 ? 15 - n % 16 : n % 16) & 0xF;
    static constexpr unsigned kCBits[10] = {0b010, 0b110, 0b100, 0b100, 0b110,
                                            0b010, 0b011, 0b001, 0b001, 0b011};
    // Negative altitudes index from altitude + 1000 so the index stays non-negative. For example,
    // -300 uses index 7 (001) with n = 1, giving 500 - 1000 + 200 = -300.
    const unsigned c = kCBits[(altitude < 0 ? altitude + 1000 : altitude) / 100 % 10];
    const auto at = [](unsigned v, int bit) { return (v & 1u) << bit; };
    // Field order C1 A1 C2 A2 C4 A4 M B1 D1 B2 D2 B4 D4 from bit 12 down.
    field = at(c >> 2, 12) | at(hi >> 1, 11) | at(c >> 1, 10) | at(hi, 9) | at(c, 8) | at(lo >> 3, 7) |
            at(lo >> 2, 5) | at(lo >> 1, 3) | at(hi >> 3, 2) | at(lo, 1) | at(hi >> 2, 0);
  } else {
    return -1;
  }
  *num::put_digits(text, text + 4, flipBits(field, 13), num::Radix::Hex, 4) = '\0';
  return 0;
}

// ---------------------------------------------------------------------------------------
// Hex and text helpers

std::uint32_t flipBits(std::uint32_t value, int n) {
  // Reverses the low n bits and drops higher ones. For example, flipBits(0b0011, 4) = 0b1100.
  if (n < 1) return 0;
  if (n > 32) n = 32;
  std::uint32_t out = 0;
  for (int i = 0; i < n; ++i) out |= ((value >> i) & 1u) << (n - 1 - i);
  return out;
}

// Swaps the two 16-bit halves.
std::uint32_t flip32bitword(std::uint32_t word) { return (word << 16) | (word >> 16); }

char Hexify(int value) {
  // Only the low byte counts. For example, 0x10A gives 'A'; values outside 0..15 give '\0'.
  const int v = static_cast<signed char>(value & 0xFF);
  return (v >= 0 && v <= 15) ? kHexDigits[v] : '\0';
}

int UnHexify(char c) {
  const int v = static_cast<signed char>(c);
  if (v >= '0' && v <= '@') return v - '0';
  // Only uppercase A-F is read as a letter digit; any other character gives 0.
  if (v >= 'A' && v <= 'F') return v - 'A' + 10;
  return 0;
}

// Fills buffer right to left, two digits per byte, with digit as the index of the last character.
// buffer[byte + 1] is zeroed first. For example, "ABC" with digit 2 and byte 1 gives 0x0A, 0xBC.
void InverseHexConvert(int digit, int byte, const char* text, unsigned char* buffer) {
  if (byte < 0) return;
  buffer[byte + 1] = 0;
  while (digit >= 0) {
    buffer[byte] = static_cast<unsigned char>(UnHexify(text[digit]));
    if (digit == 0) return;
    buffer[byte] = static_cast<unsigned char>(buffer[byte] + 16 * UnHexify(text[digit - 1]));
    if (byte == 0) return;
    digit -= 2;
    byte -= 1;
  }
}

// text must hold width + 1 bytes. A nonzero flag pads zeros on the right. Flag 0 pads on the left
// ("123" at width 5 gives "00123") and keeps the last width characters of a longer text ("123456"
// at width 4 gives "3456").
void pad_string(int width, char* text, int flag) {
  if (width > 44 || width < 0 || !text) return;
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t len = std::strlen(text);
  if (len < w) {
    const std::size_t fill = w - len;
    if (flag) {
      std::memset(text + len, '0', fill);
    } else {
      std::memmove(text + fill, text, len);
      std::memset(text, '0', fill);
    }
  } else if (!flag) {
    std::memmove(text, text + (len - w), w);
  }
  text[w] = '\0';
}

double ATC_Round(double value, double step) {
  // Once the abort flag is set the result is -1 whatever the input.
  if (quorvin::test_exec_abort_flag) return -1.0;
  // Rounds half away from zero to a multiple of step. For example, 12.6 with step 0.5 gives q = 25
  // and 12.5.
  const double q = std::round(value / step);
  if (!(q >= INT32_MIN && q <= INT32_MAX)) return value;  // no 32-bit count: nothing to round to
  return step * static_cast<std::int32_t>(q);
}

// Chooses UpdateDF24RawData's text form: 1 for 3-bit digits, any other value for hex.
int df24_text_mode = 0;

void UpdateDF24RawData(const unsigned char* block, char* text) {
  // Hex form: the low 3 bits of byte 0, then two digits for each of bytes 1-10, so text needs 22
  // bytes. The digit form needs 29.
  if (df24_text_mode != 1) {
    text[0] = kHexDigits[block[0] & 0x7];
    for (int i = 1; i <= 10; ++i) {
      text[2 * i - 1] = kHexDigits[block[i] >> 4];
      text[2 * i] = kHexDigits[block[i] & 0xF];
    }
    text[21] = '\0';
    return;
  }
  // 82 bits, bits 1-0 of byte 0 first; 3-bit digits counted from the end.
  HexBits bits;
  bits.set_field(1, 2, block[0] & 0x3);
  for (int i = 1; i <= 10; ++i) bits.set_field(3 + 8 * (i - 1), 10 + 8 * (i - 1), block[i]);
  text[0] = static_cast<char>('0' + bits.field(1, 1));
  for (int d = 1; d < 28; ++d)
    text[d] = static_cast<char>('0' + bits.field(2 + 3 * (d - 1), 4 + 3 * (d - 1)));
  text[28] = '\0';
}

char* Decimal_to_Hex(std::int32_t value) {
  // Each call overwrites this static buffer, so a caller must copy the text before the next call.
  static char hex_number_text[64];
  *num::put_code(hex_number_text, hex_number_text + sizeof hex_number_text - 1,
                 static_cast<std::uint32_t>(value)) = '\0';
  return hex_number_text;
}

}  // namespace codec
