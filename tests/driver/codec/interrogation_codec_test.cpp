/*
 * Checks the Mode S interrogation codec in both directions. Parse_Config_MS_UF_Interrogation packs
 * up to four uplink fields, plus a field text for formats 16 and 21, into a hex data text of 7 or
 * 21 digits. Parse_Read_MS_UF_Interrogation names the fields of such a text for the format it is
 * given. The codec keeps a stored word between calls, so bits that no field covers carry over from
 * the last decode into the next encode. SetUp puts that word back to its load value before each
 * test.
 */
#include "driver/codec/interrogation_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace codec {
namespace {

class InterrogationCodec : public ::testing::Test {
 protected:
  void SetUp() override { reset_interrogation_words_to_load(); }

  // Builds the field set from at most four values, because a fifth would write past field. AP goes
  // in by pointer.
  std::string encode(unsigned short uf, std::initializer_list<unsigned short> f, unsigned long ap = 0,
                     const char* data = "") {
    ModeSFieldSet set{uf, {0, 0, 0, 0}};
    int i = 0;
    for (unsigned short v : f) set.field[i++] = v;
    // The text is copied into buf, at most 39 characters, so the codec gets a writable buffer and
    // the test can look at it afterwards.
    std::snprintf(buf, sizeof buf, "%s", data);
    return Parse_Config_MS_UF_Interrogation(&set, &ap, buf);
  }
  std::string decode(short uf, const char* data) {
    std::snprintf(buf, sizeof buf, "%s", data);
    return Parse_Read_MS_UF_Interrogation(uf, buf);
  }

  // 40 bytes hold the 28 characters a long-format decode leaves in the buffer, plus the
  // terminator.
  char buf[40] = {};
};

// Data texts worked out by hand from the uplink field positions (bits 5-32 or 5-88).
TEST_F(InterrogationCodec, EncodesAndDecodesEveryFormat) {
  struct Case {
    unsigned short uf;
    std::initializer_list<unsigned short> fields;
    const char* field_text;
    const char* data;
    const char* text;
  } cases[] = {
      {0, {1, 1, 0x10}, "", "0844000", "RL=1; AQ=1; BD=0x10"},
      {4, {7, 0x1F, 7, 0xABCD}, "", "7FFABCD", "PC=0x7; RR=0x1F; DI=0x7; SD=0xABCD"},
      {11, {0xF, 0xA, 7}, "", "FD70000", "PR=0xF; IC=0xA; CL=0x7"},
      {16, {1, 1}, "0x0123456789ABCD", "08400000123456789ABCD", "RL=1; AQ=1; MU=0x0123456789ABCD"},
      {21,
       {1, 2, 3, 4},
       "ABC",
       "913000400000000000ABC",
       "PC=0x1; RR=0x2; DI=0x3; SD=0x4; MA=0x00000000000ABC"},
  };
  for (const auto& c : cases) {
    // AP is all ones here, yet none of it appears in the expected texts.
    const std::string data = encode(c.uf, c.fields, 0xFFFFFF, c.field_text);  // AP never shows
    EXPECT_EQ(data, c.data) << c.uf;
    EXPECT_EQ(decode(static_cast<short>(c.uf), data.c_str()), c.text) << c.uf;
  }
}

// The first digit holds bits 5-8, so its top bit is bit 5, the last bit of the UF number: 4 is
// 00100 and 5 is 00101.
TEST_F(InterrogationCodec, Uf4AndUf5DifferOnlyInTheFirstDigitsTopBit) {
  const std::string uf4 = encode(4, {3, 9, 5, 0x1234});
  const std::string uf5 = encode(5, {3, 9, 5, 0x1234});
  ASSERT_EQ(uf4.size(), 7u);
  EXPECT_EQ(uf4.substr(1), uf5.substr(1));
  EXPECT_EQ(std::stoi(uf4.substr(0, 1), nullptr, 16) | 8, std::stoi(uf5.substr(0, 1), nullptr, 16));
  EXPECT_FALSE(std::stoi(uf4.substr(0, 1), nullptr, 16) & 8);
}

// A decode drops any "0x" and rewrites the buffer as "0", then the digits, then six zeros: 21
// digits become 28 characters and 7 become 14.
TEST_F(InterrogationCodec, DecodingRewritesTheCallersBuffer) {
  EXPECT_EQ(decode(16, "0x08400000123456789ABCD"), "RL=1; AQ=1; MU=0x0123456789ABCD");
  EXPECT_STREQ(buf, "008400000123456789ABCD000000");
  EXPECT_EQ(decode(0, "0844000"), "RL=1; AQ=1; BD=0x10");
  EXPECT_STREQ(buf, "00844000000000");
}

// Only 7 or 21 digits are taken. Any other count, an empty text or a lone prefix gives "--" before
// the buffer is touched.
TEST_F(InterrogationCodec, WrongLengthLeavesTheBufferAlone) {
  for (const char* data : {"08440000", "084400", "", "0x"}) {
    EXPECT_EQ(decode(0, data), "--") << data;
    EXPECT_STREQ(buf, data);
  }
}

TEST_F(InterrogationCodec, FormatComesFromTheArgument) {
  EXPECT_EQ(decode(0, "08400000123456789ABCD"), "RL=0; AQ=0; BD=0x0") << "short format, long data: all zero";
  EXPECT_EQ(decode(16, "0844000"), "RL=0; AQ=0; MU=0x00000000000000");
  // Format 6 is refused only after the length check, which is why the buffer below is already
  // rewritten.
  EXPECT_EQ(decode(6, "0844000"), "--");
  EXPECT_STREQ(buf, "00844000000000") << "the length was right, so the buffer was rewritten";
  EXPECT_EQ(encode(6, {}), "--");
  EXPECT_EQ(encode(24, {}), "--");
}

// The decode stores all ones, and the encode clears only UF bit 5, RL (bit 9), AQ (bit 14) and BD
// (bits 15-22). Traced through "77803FF": 7 keeps bits 6-8, the second 7 and the 8 keep bits
// 10-13, and 3FF keeps bits 23-32.
TEST_F(InterrogationCodec, BitsNoFieldCoversKeepTheirLastValue) {
  EXPECT_EQ(decode(0, "7FFFFFF"), "RL=1; AQ=1; BD=0xFF");
  EXPECT_EQ(encode(0, {0, 0, 0}), "77803FF");
}

}  // namespace
}  // namespace codec
