/*
 * Checks how Parse_Trans_MS_MB_Field screens its input before choosing a register decoder. An
 * optional 0x or 0X prefix is dropped, and digits may be either case. Anything that does not leave
 * exactly 14 characters gives "--", and unknown register numbers give an empty text. Extended
 * squitter registers go through the squitter decoder. Each test starts and ends with the codec's
 * load-time state through the FreshCodecState fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/codec/commb.h"
#include "tests/driver/codec/codec_test_util.h"

namespace codec {
namespace {

using codec_test::decode_mb;

class CommbDispatch : public codec_test::FreshCodecState {};

TEST_F(CommbDispatch, PrefixIsDroppedWhateverTheCaseOfTheX) {
  const std::string plain = decode_mb(0x40, "85E42F31300000");
  ASSERT_EQ(plain.rfind("Register=40 (0x40); FCU Alt Status=Valid (0x1)", 0), 0u) << plain;
  EXPECT_EQ(decode_mb(0x40, "0x85E42F31300000"), plain);
  EXPECT_EQ(decode_mb(0x40, "0X85E42F31300000"), plain);
  // Lower-case digits read like upper-case ones.
  EXPECT_EQ(decode_mb(0x40, "0x85e42f31300000"), plain);
}

TEST_F(CommbDispatch, MalformedFieldsGiveTheDashes) {
  const char* bad[] = {"",
                       "0x",
                       "0X",
                       "85E42F3130000",      // 13 digits
                       "85E42F313000000",    // 15 digits
                       "0x85E42F3130000",    // prefix + 13
                       "0x85E42F313000000",  // prefix + 15
                       "85E42F3130000000000000000000000000000000000000000000000000000000000"};
  // The same inputs fail for decoded, undecoded (0x18) and squitter registers, so the length check
  // runs before the register is looked up.
  for (int bds : {0x05, 0x40, 0x18, 0xEA}) {
    for (const char* mb : bad) EXPECT_EQ(decode_mb(bds, mb), "--") << std::hex << bds << " '" << mb << "'";
  }
  EXPECT_STREQ(Parse_Trans_MS_MB_Field(0x40, nullptr), "--");
  const std::string huge(100000, 'F');
  EXPECT_EQ(decode_mb(0x40, huge.c_str()), "--");
}

TEST_F(CommbDispatch, PrefixAnywhereDropsTheFirstTwoCharacters) {
  // "0x" inside the text still costs the first two characters, leaving 14.
  EXPECT_EQ(decode_mb(0x20, "XX202CC371C32CE0x"), "--");  // 15 left
  // Dropping ZZ leaves the 14 characters 202CC371C32C0x. The trailing x reads like any other
  // non-hex character, and the call still decodes.
  const std::string shifted = decode_mb(0x20, "ZZ202CC371C32C0x");
  EXPECT_EQ(shifted.rfind("Register=20 (0x20); Aircraft ID=", 0), 0u) << shifted;
}

TEST_F(CommbDispatch, NonHexCharactersDoNotFailTheCall) {
  const std::string text = decode_mb(0x20, "GGGGGGGGGGGGGG");
  EXPECT_EQ(text.rfind("Register=20 (0x20); Aircraft ID=\"", 0), 0u) << text;
  EXPECT_EQ(decode_mb(0x07, "\xB0\xB1\x01zz!!??..,,;").rfind("Register=07 (0x7); TRS=", 0), 0u);
}

TEST_F(CommbDispatch, UndecodedRegistersGiveTheEmptyText) {
  // 0x105 gives the empty text, not the squitter decoding of 0x05, so the number is not cut to its
  // low byte.
  for (int bds : {0x18, 0x19, 0x1F, 0x0A, 0x44, 0xFF, 0x00, 0x01, 0x63, 0xE8, -1, 0x105, 0x140, -32768}) {
    EXPECT_EQ(decode_mb(bds, "85E42F31300000"), "") << bds;
  }
}

TEST_F(CommbDispatch, ExtendedSquitterRegistersUseTheSquitterDecoder) {
  // Identification ME of the well-known squitter 8D4840D6202CC371C32CE0576098.
  const char* me = "202CC371C32CE0";
  for (int bds : {0x05, 0x06, 0x08, 0x09, 0x61, 0x62, 0x65}) {
    // The expected text is the squitter decoder's own output for DF 17 and CF 0 on the same ME.
    const std::string expected = Parse_Trans_MS_ME_Field_260B(17, 0, me);
    EXPECT_EQ(decode_mb(bds, me), expected) << std::hex << bds;
    EXPECT_EQ(decode_mb(bds, "0x202CC371C32CE0"), expected) << std::hex << bds;
  }
}

TEST_F(CommbDispatch, FamilyRegistersGetTheirItemFromTheDispatcher) {
  const std::string text = decode_mb(0x55, "80000000000000");
  EXPECT_EQ(text.rfind("Register=55 (0x55); Mag Head Status=Valid (0x1); Identity=", 0), 0u) << text;
  EXPECT_EQ(decode_mb(0xE3, "00000000000000").rfind("Register=E3 (0xE3); Report Status=", 0), 0u);
}

TEST_F(CommbDispatch, EachCallReplacesTheText) {
  const std::string first = decode_mb(0x40, "85E42F31300000");
  const std::string second = decode_mb(0x60, "85E42F31300000");
  EXPECT_EQ(second.rfind("Register=60 (0x60); Mag Head Status=", 0), 0u) << second;
  EXPECT_EQ(second.find("FCU"), std::string::npos);
  // An undecoded register returns the empty text, not the text the previous call left.
  EXPECT_EQ(decode_mb(0x44, "85E42F31300000"), "");
  EXPECT_EQ(decode_mb(0x40, "85E42F31300000"), first);
}

}  // namespace
}  // namespace codec
