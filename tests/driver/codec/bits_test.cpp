/*
 * Checks the codec's bit helpers against hand-worked values. HexBits reads and writes fields by
 * Mode S bit number, where bit 1 is the top bit of the first hex digit. The free functions strip
 * prefixes, count digits, parse decimals, convert altitude and identity codes both ways, and
 * format or pad hex text. ATC_Round reads quorvin::test_exec_abort_flag and UpdateDF24RawData
 * reads df24_text_mode, so the tests that set those globals put them back to 0 before returning.
 */
#include "driver/codec/bits.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/testsys/abort_flag.h"

namespace codec {
namespace {

// field(first, last) takes inclusive bit numbers counted from the top of the text. The digits 8
// and D give 1000 1101, so bits 1-5 are 10001 = 17 and bits 6-8 are 101 = 5.
TEST(HexBits, ReadsFieldsByModeSBitNumber) {
  // Identification squitter of the public decoding literature: DF17, CA 5, AA 4840D6, TC 4.
  const HexBits m("8D4840D6202CC371C32CE0576098");
  EXPECT_EQ(m.field(1, 5), 17u);
  EXPECT_EQ(m.field(6, 8), 5u);
  EXPECT_EQ(m.field(9, 32), 0x4840D6u);
  EXPECT_EQ(m.field(33, 37), 4u);
  EXPECT_EQ(m.field(33, 88), 0x202CC371C32CE0u);
  EXPECT_EQ(m.field(89, 112), 0x576098u);
  EXPECT_TRUE(m.bit(1));
  EXPECT_FALSE(m.bit(2));
  EXPECT_EQ(m.field(0, 3), 0u) << "bit 0 does not exist";
  EXPECT_EQ(m.field(1, 65), 0u) << "wider than 64 bits";
}

// A non-hex character reads as four zero bits, as 'G' does here, and does not fail the whole text.
TEST(HexBits, LowerCaseAndForeignCharacters) {
  EXPECT_EQ(HexBits("8d4840d6").field(1, 32), 0x8D4840D6u);
  EXPECT_EQ(HexBits("8G").field(1, 8), 0x80u);
}

TEST(HexBits, SetFieldMasksAndWriteHexRoundTrips) {
  HexBits m;
  m.set_field(1, 5, 0x3F);  // masked to 5 bits
  m.set_field(9, 32, 0xABCDEF);
  m.set_field(33, 88, 0x00112233445566);
  EXPECT_EQ(m.field(1, 5), 0x1Fu);
  EXPECT_EQ(m.field(6, 8), 0u);
  char out[29];
  m.write_hex(out, 1, 28);
  // Bits 1-5 hold 11111 and bits 6-8 stay clear, which gives F8. Bits 89-112 were never set, so
  // the text ends in six zeros.
  EXPECT_STREQ(out, "F8ABCDEF00112233445566000000");
  m.set_field(9, 32, 0);
  // The second argument of write_hex is a bit number, not a digit number. Bits 9-32, just cleared,
  // give six zeros, whereas digits 9-14 would have read 001122.
  m.write_hex(out, 9, 6);
  EXPECT_STREQ(out, "000000");
}

TEST(HexDigits, DropsTheFirstTwoCharactersWhenTheTextHoldsAnyHexPrefix) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"0x12", "12"}, {"0X12", "12"}, {"12", "12"}, {"120x", "0x"},
               {"", ""},       {"x", "x"},     {"0", "0"}};
  // Whenever the text holds 0x or 0X anywhere, the first two characters are dropped, so 120x keeps
  // only its trailing 0x. Texts without it, even empty or one character long, come back whole.
  for (const auto& c : cases) EXPECT_EQ(hex_digits(c.in), c.out) << c.in;
  EXPECT_EQ(hex_digits(nullptr), "");
}

TEST(HexDigits, ReadHexFieldChecksTheDigitCount) {
  HexBits m;
  // The prefix does not count toward the 14 digits. The digits 5 and 8 begin 0101 1000, so bits
  // 1-5 are 01011 = 11.
  EXPECT_TRUE(read_hex_field("0x58C382D690C8AC", 14, m));
  EXPECT_EQ(m.field(1, 5), 11u);
  EXPECT_FALSE(read_hex_field("58C382D690C8A", 14, m));
  EXPECT_FALSE(read_hex_field("58C382D690C8AC0", 14, m));
}

TEST(LeadingDecimal, ReadsLikeAtoi) {
  EXPECT_EQ(leading_decimal("17"), 17);
  EXPECT_EQ(leading_decimal("0x5"), 0);
  EXPECT_EQ(leading_decimal("-12ab"), -12);
  EXPECT_EQ(leading_decimal(""), 0);
  // An overflowing number gives LONG_MAX, the value strtol returns on overflow.
  EXPECT_EQ(leading_decimal("99999999999999999999999"), LONG_MAX);
}

// ---------------------------------------------------------------------------------------

TEST(ModeSACtoAlt, KnownFields) {
  // Each case gives a raw 13-bit code, a format number, and the feet or error constant
  // ModeSACtoAlt must return. Format 5 takes the code in transmitted order, with Q at 0x10 and M
  // at 0x40.
  struct Case {
    unsigned field;
    unsigned short format;
    int feet;
  } cases[] = {
      {0x0010, 5, -1000},               // only Q: N = 0
      {0x0050, 5, -1000},               // M plays no part
      {0x0100, 5, -1200},               // only C4: Gillham, lowest code
      {0x0400, 5, -1000},               // only C2
      {0x0402, 5, -500},                // C2 and B4: N = 1
      {0x0000, 5, kAltBadCBits},        // C bits 000
      {0x1500, 5, kAltBadCBits},        // C1 C2 C4 all set
      {0x1100, 5, kAltBadCBits},        // C bits 101
      {0x0010, 4, kAltD1Set},           // always-Gillham format with Q (D1) set
      {0x1838, 5, 38000},               // 12-bit ME altitude C38 of the literature pair, M inserted
      {0x1838, 7, 38000},               // unknown format numbers behave like 5
      {0x0100, 9, -1000},               // reversed, 25-ft step flag (bit 8) with N = 0
      {flipBits(0x100, 13), 9, -1200},  // reversed Gillham: C4 only
  };
  for (const auto& c : cases) EXPECT_EQ(ModeSACtoAlt(c.field, c.format), c.feet) << std::hex << c.field;
}

TEST(AltitudeToHex, KnownCodesWithTheModeSFormat) {
  struct Case {
    int feet;
    const char* hex;
  } cases[] = {{-1000, "0100"}, {0, "0320"}, {25, "1320"}, {50175, "1FBF"}, {126700, "0410"}};
  for (const auto& c : cases) {
    // The text starts as keep so that a call which wrote nothing would show; here every case must
    // overwrite it with four digits.
    char text[8] = "keep";
    EXPECT_EQ(Altitude_to_Hex(c.feet, text, 5), 0);
    EXPECT_STREQ(text, c.hex) << c.feet;
  }
}

TEST(AltitudeToHex, LeavesTheTextForAltitudesItCannotCode) {
  // Each altitude breaks one encoder rule. 50225 lies above the 50,175-ft top of the 25-ft codes
  // and is no multiple of 100. 50151 and 30 are no multiples of 25, -1001 is below -1000, and
  // 126800 is above 126700.
  for (int feet : {50225, 50150 + 1, -1001, 126800, 30}) {
    char text[8] = "keep";
    EXPECT_EQ(Altitude_to_Hex(feet, text, 5), -1) << feet;
    EXPECT_STREQ(text, "keep");
  }
  char text[8] = "keep";
  EXPECT_EQ(Altitude_to_Hex(25, text, 4), -1) << "Gillham has no 25-ft steps";
  EXPECT_STREQ(text, "keep");
}

// Every code the encoder writes decodes back: 25-ft codes up to 50,175 ft and Gillham codes
// above, in the transmitted order (5), always Gillham (4) and the reversed order (9).
TEST(AltitudeToHex, RoundTripsThroughTheDecoder) {
  for (unsigned short format : {5, 4, 9}) {
    for (int feet = -1000; feet <= 126700; feet += 25) {
      char text[8] = "";
      // A multiple of 100 always has a Gillham code. Other 25-ft steps are codable only up to
      // 50,175 ft and never under format 4, so 50200 is codable and 50225 is not.
      const bool codable = (feet % 100 == 0) || (format != 4 && feet <= 50175);
      ASSERT_EQ(Altitude_to_Hex(feet, text, format), codable ? 0 : -1) << feet;
      if (!codable) continue;
      const unsigned written = static_cast<unsigned>(std::strtoul(text, nullptr, 16));
      // The written text is decoded as reversed order under format 9 as it stands, while formats 5
      // and 4 flip it into transmitted order first.
      const unsigned field = format == 9 ? written : flipBits(written, 13);
      ASSERT_EQ(ModeSACtoAlt(field, format), feet) << "format " << format << " text " << text;
      if (format == 5 && feet > 50175) {
        ASSERT_FALSE(field & 0x10) << "Gillham above 50,175 ft";
      }
    }
  }
}

TEST(IdentityCode, EmergencyCodeBitOrder) {
  EXPECT_EQ(Code2Grey(4032), 0x0AAAu) << "7700: A1 A2 A4 B1 B2 B4 set";
  EXPECT_EQ(Code2Grey(07700), 0x0AAAu);
  EXPECT_EQ(Grey2Code(0x0AAA), 0x7700u);
  EXPECT_EQ(Grey2Code(0x0AAA | 0x40 | 0x2000), 0x7700u) << "X and higher bits ignored";
  EXPECT_EQ(Code2Grey(07777 | 0x1000), 0x1FBFu) << "input bits above 11 ignored";
}

TEST(IdentityCode, EveryCodeComesBackAsOctalDigits) {
  for (unsigned code = 0; code < 4096; ++code) {
    // octal_as_hex spreads the four octal digits over four nibbles, the form Grey2Code returns:
    // code 493 is octal 0755 and becomes 0x0755.
    const unsigned octal_as_hex =
        (code >> 9) << 12 | ((code >> 6) & 7) << 8 | ((code >> 3) & 7) << 4 | (code & 7);
    ASSERT_EQ(Grey2Code(Code2Grey(code)), octal_as_hex) << code;
    ASSERT_FALSE(Code2Grey(code) & 0x40) << "X stays clear";
  }
}

// ---------------------------------------------------------------------------------------

TEST(HexHelpers, FlipBits) {
  // flipBits reverses the low n bits, so under n = 13 bit 0 moves to bit 12 and back.
  EXPECT_EQ(flipBits(1, 13), 4096u);
  EXPECT_EQ(flipBits(4096, 13), 1u);
  EXPECT_EQ(flipBits(0x2001, 13), 0x1000u) << "bits above n dropped";
  EXPECT_EQ(flipBits(0x1, 0), 0u);
}

TEST(HexHelpers, Flip32BitWord) {
  EXPECT_EQ(flip32bitword(0x12345678u), 0x56781234u);
  EXPECT_EQ(flip32bitword(flip32bitword(0xDEADBEEFu)), 0xDEADBEEFu);
}

TEST(HexHelpers, HexifyAndUnHexify) {
  EXPECT_EQ(Hexify(0), '0');
  EXPECT_EQ(Hexify(10), 'A');
  EXPECT_EQ(Hexify(15), 'F');
  EXPECT_EQ(Hexify(16), '\0');
  EXPECT_EQ(Hexify(-1), '\0');
  EXPECT_EQ(Hexify(0x10A), 'A') << "low 8 bits only";
  // These cases pin UnHexify's results as they stand, including for characters between '9' and
  // 'A', lower-case letters and a byte above 0x7F.
  EXPECT_EQ(UnHexify('9'), 9);
  EXPECT_EQ(UnHexify(':'), 10);
  EXPECT_EQ(UnHexify('@'), 16);
  EXPECT_EQ(UnHexify('F'), 15);
  EXPECT_EQ(UnHexify('f'), 0);
  EXPECT_EQ(UnHexify('G'), 0);
  EXPECT_EQ(UnHexify(static_cast<char>(0xB0)), 0);
}

TEST(HexHelpers, DecimalToHex) {
  EXPECT_STREQ(Decimal_to_Hex(0), "0x0");
  EXPECT_STREQ(Decimal_to_Hex(255), "0xFF");
  EXPECT_STREQ(Decimal_to_Hex(0x1F), "0x1F");
  EXPECT_STREQ(Decimal_to_Hex(-1), "0xFFFFFFFF");
}

TEST(HexHelpers, PadString) {
  // Flag 0 pads with zeros on the left or keeps the rightmost width characters; flag 1 pads on the
  // right or keeps the leftmost. So 16 characters at width 14 lose 01 under flag 0 and EF under
  // flag 1.
  struct Case {
    int width;
    const char* in;
    int flag;
    const char* out;
  } cases[] = {
      {14, "0123456789", 0, "00000123456789"},
      {14, "0123456789ABCDEF", 0, "23456789ABCDEF"},
      {14, "0123456789", 1, "01234567890000"},
      {14, "0123456789ABCDEF", 1, "0123456789ABCD"},
      {7, "", 0, "0000000"},
      {7, "1234567", 0, "1234567"},
      {45, "12", 0, "12"},
  };
  for (const auto& c : cases) {
    char buf[64];
    std::strcpy(buf, c.in);
    pad_string(c.width, buf, c.flag);
    EXPECT_STREQ(buf, c.out) << c.width << " " << c.in << " " << c.flag;
  }
}

TEST(HexHelpers, InverseHexConvert) {
  unsigned char buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // Digit pairs fill bytes high nibble first, 1A then 2B, and the next byte ends up 0 where the
  // 0xEE fill stood.
  InverseHexConvert(3, 1, "1A2B", buf);
  EXPECT_EQ(buf[0], 0x1A);
  EXPECT_EQ(buf[1], 0x2B);
  EXPECT_EQ(buf[2], 0);
  unsigned char odd[3] = {0xEE, 0xEE, 0xEE};
  InverseHexConvert(2, 1, "ABC", odd);
  EXPECT_EQ(odd[0], 0x0A) << "a lone first digit fills a byte of its own";
  EXPECT_EQ(odd[1], 0xBC);
}

TEST(HexHelpers, AtcRoundFollowsTheAbortFlag) {
  // ATC_Round rounds to the nearest multiple of the step. 12.3 / 0.5 = 24.6 rounds to 25, giving
  // 12.5, and -7 / 5 = -1.4 rounds to -1, giving -5.
  EXPECT_DOUBLE_EQ(ATC_Round(12.3, 0.5), 12.5);
  EXPECT_DOUBLE_EQ(ATC_Round(-7.0, 5.0), -5.0);
  // With the abort flag set the result is -1.0 whatever the input. The flag is cleared afterwards
  // so that later tests get normal rounding.
  quorvin::test_exec_abort_flag = 1;
  EXPECT_DOUBLE_EQ(ATC_Round(12.3, 0.5), -1.0);
  quorvin::test_exec_abort_flag = 0;
}

TEST(HexHelpers, Df24Block) {
  const unsigned char block[11] = {0xFD, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAB};
  char text[32];
  df24_text_mode = 0;
  // In mode 0 the first byte 0xFD comes out as the single digit 5, followed by two digits for each
  // of the other ten bytes: 21 digits in all.
  UpdateDF24RawData(block, text);
  EXPECT_STREQ(text, "5010203040506070809AB");

  const unsigned char low[11] = {0x2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07};
  df24_text_mode = 1;
  // Mode 1 writes 28 digits instead of 21. The 0x2 and 0x1 cases show where the first byte's low
  // bits land in that longer text.
  UpdateDF24RawData(low, text);
  EXPECT_STREQ(text, "1000000000000000000000000007");
  const unsigned char second[11] = {0x1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  UpdateDF24RawData(second, text);
  EXPECT_STREQ(text, "0400000000000000000000000000");
  df24_text_mode = 0;
}

}  // namespace
}  // namespace codec
