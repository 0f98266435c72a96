#include "driver/codec/reply_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace codec {
namespace {

class ReplyCodec : public ::testing::Test {
 protected:
  void SetUp() override { reset_reply_words_to_load(); }

  // Encodes with the given fields; `data` is copied into a 32-byte buffer the encoder may rewrite.
  std::string encode(unsigned short df, std::initializer_list<unsigned short> f, unsigned long address,
                     long altitude, const char* data = "") {
    ModeSFieldSet set{df, {0, 0, 0, 0}};
    int i = 0;
    for (unsigned short v : f) set.field[i++] = v;
    std::snprintf(data_buf, sizeof data_buf, "%s", data);
    return Parse_Inter_MS_DF_Reply(&set, &address, &altitude, data_buf);
  }

  char data_buf[32] = {};
};

// Replies built by hand from the field positions; expected values worked out independently.
TEST_F(ReplyCodec, DecodesEveryFormat) {
  struct Case {
    const char* reply;
    const char* text;
  } cases[] = {
      // DF0, VS 1, CC 1, SL 5, RI 9, AC 1838 (Q set: 38,000 ft), AP 1F.
      {"06A4983800001F", "DF=0; VS=1; CC=1; SL=0x5; RI=0x9; AC=38000'; AP=0x1F"},
      // DF0 with only C4 of the altitude field: Gillham -1200 ft; the all-zero field is -1003.
      {"00000100000000", "DF=0; VS=0; CC=0; SL=0x0; RI=0x0; AC=-1200'; AP=0x0"},
      {"00000000000000", "DF=0; VS=0; CC=0; SL=0x0; RI=0x0; AC=-1003'; AP=0x0"},
      // DF4, FS 2, DR 1F, UM 3F, AC only Q (-1000 ft).
      {"22FFE010123456", "DF=4; FS=0x2; DR=0x1F; UM=0x3F; AC=-1000'; AP=0x123456"},
      // DF5 with identity 7700 and with identity 0.
      {"28000AAA000000", "DF=5; FS=0; DR=0x0; UM=0x0; ID=7700; AP=0x0"},
      {"2F000000ABCDEF", "DF=5; FS=7; DR=0x0; UM=0x0; ID=0000; AP=0xABCDEF"},
      // DF11 whose address starts with zeros.
      {"5D00ABCD000003", "DF=11; CA=5; AA=0x00ABCD; II=0x3"},
      // DF16, VS 1, AC 38,000 ft.
      {"8400183800000000000000ABCDEF",
       "DF=16; VS=1; SL=0x0; RI=0x0; AC=38000'; MV=0x00000000000000; AP=0xABCDEF"},
      // Identification squitter of the public literature.
      {"8D4840D6202CC371C32CE0576098", "DF=17; CA=5; AA=0x4840D6; II=0x8; ME=0x202CC371C32CE0"},
      {"9500000100000000000000000001", "DF=18; CA=5; AA=0x000001; II=0x1; ME=0x00000000000000"},
      {"9A00000100000000000000000001", "DF=19; CA=2; AA=0x000001; II=0x1; ME=0x00000000000000"},
      // DF20 and DF21 with the same bits 20-32 (altitude 38,000 ft, identity 1311).
      {"A0001838CA3E51F0A8000047A6E3",
       "DF=20; FS=0x0; DR=0x0; UM=0x0; AC=38000'; MB=0xCA3E51F0A80000; AP=0x47A6E3"},
      {"A8001838CA3E51F0A8000047A6E3",
       "DF=21; FS=0x0; DR=0x0; UM=0x0; ID=1311; MB=0xCA3E51F0A80000; AP=0x47A6E3"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(Parse_Trans_MS_DF_Reply(c.reply), c.text) << c.reply;
    const std::string prefixed = std::string("0x") + c.reply;
    EXPECT_STREQ(Parse_Trans_MS_DF_Reply(prefixed.c_str()), c.text) << prefixed;
  }
}

TEST_F(ReplyCodec, LowerCaseDigitsDecodeAlike) {
  EXPECT_STREQ(Parse_Trans_MS_DF_Reply("0X8d4840d6202cc371c32ce0576098"),
               "DF=17; CA=5; AA=0x4840D6; II=0x8; ME=0x202CC371C32CE0");
}

TEST_F(ReplyCodec, RefusesWrongLengthsAndFormats) {
  for (const char* reply : {"", "0x", "8D4840D6202CC", "8D4840D6202CC37", "8D4840D6202CC371C32CE057609",
                            "C04840D6202CC371C32CE0576098" /* DF 24 */, "30000000000000" /* DF 6 */}) {
    EXPECT_STREQ(Parse_Trans_MS_DF_Reply(reply), "--") << reply;
  }
}

TEST_F(ReplyCodec, LengthOtherThanTheFormatsGivesTheAllZeroDecoding) {
  EXPECT_STREQ(Parse_Trans_MS_DF_Reply("8D4840D6202CC3"),
               "DF=0; CA=0; AA=0x000000; II=0x0; ME=0x00000000000000");
  EXPECT_STREQ(Parse_Trans_MS_DF_Reply("06A4983800001F06A4983800001F"),
               "DF=0; VS=0; CC=0; SL=0x0; RI=0x0; AC=-1003'; AP=0x0");
}

TEST_F(ReplyCodec, EncodesDf17RightAfterLoadAndDecodesBack) {
  const std::string reply = encode(17, {5, 0}, 0xABCDEF, 0, "0x0123456789ABCD");
  EXPECT_EQ(reply, "8DABCDEF0123456789ABCD000000");
  EXPECT_STREQ(data_buf, "0123456789ABCD") << "the prefix is dropped in the caller's buffer";
  EXPECT_STREQ(Parse_Trans_MS_DF_Reply(reply.c_str()),
               "DF=17; CA=5; AA=0xABCDEF; II=0x0; ME=0x0123456789ABCD");
}

TEST_F(ReplyCodec, ShortFieldTextsGetLeadingZerosInPlace) {
  EXPECT_EQ(encode(17, {0, 0}, 0, 0, "0123456789"), "8800000000000123456789000000");
  EXPECT_STREQ(data_buf, "00000123456789");
  EXPECT_EQ(encode(17, {0, 0}, 0, 0, "0x000123456789"), "8800000000000123456789000000");
  EXPECT_STREQ(data_buf, "00000123456789");
  // A longer text keeps its last 14 digits.
  EXPECT_EQ(encode(20, {0, 0, 0}, 0, 0, "11223344556677FF"), "A0000098223344556677FF000000");
}

TEST_F(ReplyCodec, EncodesShortFormats) {
  struct Case {
    unsigned short df;
    std::initializer_list<unsigned short> fields;
    unsigned long address;
    long altitude;
    const char* reply;
  } cases[] = {
      {0, {1, 1, 5, 9}, 0x1F, 38000, "06A4983800001F"},
      {0, {0, 0, 0, 0}, 0, 0, "00000098000000"},  // 0 ft: N = 40 with Q set
      {4, {2, 0x1F, 0x3F}, 0x123456, -1000, "22FFE010123456"},
      {4, {0xA, 0x3F, 0x7F}, 0xFF123456, -1000, "22FFE010123456"},  // fields and AP masked to their widths
      {5, {0, 0, 0, 4032}, 0, 0, "28000AAA000000"},                 // identity 7700 (octal)
      {11, {5, 3}, 0x00ABCD, 0, "5D00ABCD000003"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.df, c.fields, c.address, c.altitude), c.reply) << c.df;
}

TEST_F(ReplyCodec, RefusesFormatsItDoesNotBuild) {
  for (unsigned short df : {1, 18, 19, 22, 24, 0xFFFF}) EXPECT_EQ(encode(df, {}, 0, 0), "--") << df;
  ModeSFieldSet set{0, {}};
  EXPECT_STREQ(Parse_Inter_MS_DF_Reply(nullptr, nullptr, nullptr, nullptr), "--");
  EXPECT_STREQ(Parse_Inter_MS_DF_Reply(&set, nullptr, nullptr, nullptr), "00000000000000");
}

// 25-ft codes up to 50,175 ft, Gillham above and for every 100-ft step: the decoder gives back
// the altitude the encoder was given.
TEST_F(ReplyCodec, AltitudesRoundTripThroughTheDecoder) {
  for (long feet = -1000; feet <= 126700; feet += 25) {
    if (feet > 50175 && feet % 100 != 0) continue;
    const std::string reply = encode(0, {}, 0, feet);
    const std::string expected = "AC=" + std::to_string(feet) + "'";
    ASSERT_NE(std::string(Parse_Trans_MS_DF_Reply(reply.c_str())).find(expected), std::string::npos) << feet;
    const bool q = (std::stoul(reply.substr(6, 2), nullptr, 16) >> 4) & 1;  // bit 28 is Q
    ASSERT_EQ(q, feet <= 50175) << feet;
  }
}

TEST_F(ReplyCodec, AltitudeItCannotCodeRepeatsThePreviousCode) {
  EXPECT_EQ(encode(0, {}, 0, 0), "00000098000000");
  EXPECT_EQ(encode(0, {}, 0, 50225), "00000098000000");
  EXPECT_EQ(encode(4, {}, 0, 50225), "20000098000000") << "the code is shared by all formats";
}

TEST_F(ReplyCodec, Df11KeepsBitsItDoesNotPackFromTheLastDecodedReply) {
  EXPECT_STREQ(Parse_Trans_MS_DF_Reply("5D00ABCD123453"), "DF=11; CA=5; AA=0x00ABCD; II=0x3");
  EXPECT_EQ(encode(11, {5, 0xA}, 0x111111, 0), "5D11111112345A");
  // A wrong-length reply of the format zeroes its word set.
  EXPECT_STREQ(Parse_Trans_MS_DF_Reply("5D00ABCD12345300000000000000"), "DF=0; CA=0; AA=0x000000; II=0x0");
  EXPECT_EQ(encode(11, {5, 0xA}, 0x111111, 0), "5D11111100000A");
}

TEST_F(ReplyCodec, Df17KeepsParityBitsFromTheLastDecodedSquitter) {
  Parse_Trans_MS_DF_Reply("8D4840D6202CC371C32CE0576098");
  EXPECT_EQ(encode(17, {5, 0}, 0xABCDEF, 0, "00000000000000"), "8DABCDEF00000000000000576090");
}

TEST_F(ReplyCodec, EncodesLongFormatsWithIdentityAndAltitude) {
  EXPECT_EQ(encode(21, {0, 0, 0, 01311}, 0x47A6E3, 0, "CA3E51F0A80000"), "A8001838CA3E51F0A8000047A6E3");
  EXPECT_EQ(encode(20, {0, 0, 0}, 0x47A6E3, 38000, "CA3E51F0A80000"), "A0001838CA3E51F0A8000047A6E3");
  EXPECT_EQ(encode(16, {1, 0, 0}, 0xABCDEF, 38000, ""), "8400183800000000000000ABCDEF");
}

}  // namespace
}  // namespace codec
