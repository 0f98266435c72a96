/*
 * Checks the Mode 5 codec. Level-1 replies are nine-digit words built by Parse_Inter_M5L1_Reply
 * and named by Parse_Trans_M5_Reply for the format given. Level-2 reports are built by
 * Parse_Inter_M5L2_Report from fields, two altitudes and a longitude/latitude pair. Received
 * reports are read by Parse_Trans_M5_Report, which takes 27 digits: 108 bits. Degrees_to_Hex and
 * Calc_Decimal_to_Degree convert positions to and from two's-complement words whose width depends
 * on the report type and the axis. Decoding leaves bits in stored words that later encodes reuse,
 * so SetUp resets them for each test.
 */
#include "driver/codec/mode5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace codec {
namespace {

// Bit strings, so that expected words are spelled out field by field.
std::string bin(std::uint64_t v, int n) {
  std::string s;
  // Writes the low n bits most significant first, e.g. bin(5, 4) is "0101".
  for (int i = n - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}
// The bit count must be a multiple of four, since each group of four becomes one hex digit.
std::string hex_of(const std::string& bits) {
  std::string out;
  for (std::size_t i = 0; i < bits.size(); i += 4)
    out += "0123456789ABCDEF"[std::stoi(bits.substr(i, 4), nullptr, 2)];
  return out;
}
// Gives four bits per hex digit, e.g. "A" becomes "1010". It undoes hex_of, so encoder output can
// be cut at bit positions.
std::string bin_of(const std::string& hex) {
  std::string out;
  for (char c : hex) out += bin(std::stoul(std::string(1, c), nullptr, 16), 4);
  return out;
}
// A received report: the 77 payload bits, 12 unread bits, the type and the CVI.
std::string received(const std::string& payload, unsigned type, unsigned cvi) {
  // 77 + 12 + 4 + 15 = 108 bits, which is 27 hex digits.
  return hex_of(payload + std::string(12, '0') + bin(type, 4) + bin(cvi, 15));
}

class Mode5 : public ::testing::Test {
 protected:
  void SetUp() override { reset_mode5_words_to_load(); }
  // The first value is the format and the rest fill field in order. Only the address of format is
  // passed, so the fields reach the codec through the struct's layout.
  static std::string l1(std::initializer_list<unsigned short> f) {
    M5L1ReplyFields r{};
    auto it = f.begin();
    r.format = *it++;
    for (int i = 0; it != f.end(); ++i, ++it) r.field[i] = *it;
    return Parse_Inter_M5L1_Reply(&r.format);
  }
  // alt0 and alt1 travel as one two-element array, and lon and lat as pos[0] and pos[1], matching
  // axis 0 and axis 1 of the position words.
  static std::string l2(std::initializer_list<unsigned short> f, long alt0, long alt1, double lon,
                        double lat) {
    M5L2ReportFields r{};
    auto it = f.begin();
    r.type = *it++;
    for (int i = 0; it != f.end(); ++i, ++it) r.field[i] = *it;
    const long alt[2] = {alt0, alt1};
    const double pos[2] = {lon, lat};
    return Parse_Inter_M5L2_Report(&r.type, alt, pos);
  }
};

TEST_F(Mode5, GroupAWritesBothCopies) {
  // Group A is an 8-bit DLY and a 10-bit DATA, written twice: 36 bits, nine digits.
  const std::string word = l1({0, 0xAB, 0x155});
  EXPECT_EQ(word, hex_of(bin(0xAB, 8) + bin(0x155, 10) + bin(0xAB, 8) + bin(0x155, 10)));
  EXPECT_EQ(word, "AB556AD55");
  EXPECT_STREQ(Parse_Trans_M5_Reply(0, word.c_str()),
               "DLY_MSB=0xAB; DATA_MSB=0x155; DLY_LSB=0xAB; DATA_LSB=0x155");
}

TEST_F(Mode5, GroupDRoundTrips) {
  // These four formats share one layout, so they give the same word.
  for (unsigned short format : {4, 7, 20, 23}) {
    const std::string word = l1({format, 0x5A, 0x2ABC, 0x3A5, 1, 0, 1});
    EXPECT_EQ(word, "5AAAF1D2D") << format;
    EXPECT_STREQ(Parse_Trans_M5_Reply(format, word.c_str()),
                 "DLY=0x5A; PIN=0x2ABC; NAT=0x3A5; X=1; ID=0; EMERG=1");
  }
}

TEST_F(Mode5, GroupsBAndCShowModeCodesInOctal) {
  EXPECT_EQ(l1({2, 0xFF, 07777, 0, 0, 1, 0}), "FFFFF0002");
  // Here DLY is 0x12. MODE1 is 0x345, octal 1505, and MODE2 is 0x678, octal 3170. The last digit 9
  // is 1001: bit 33 set, then X 0, ID 0, EMERG 1.
  EXPECT_STREQ(Parse_Trans_M5_Reply(1, "123456789"), "DLY=0x12; MODE1=1505; MODE2=3170; X=0; ID=0; EMERG=1");
  EXPECT_STREQ(Parse_Trans_M5_Reply(17, "0x123456789"),
               "DLY=0x12; MODE1=1505; MODE2=3170; X=0; ID=0; EMERG=1");
  EXPECT_STREQ(Parse_Trans_M5_Reply(18, "123456789"), "DLY=0x12; MODE3=1505; MODEC=3170; X=0; ID=0; EMERG=1");
}

TEST_F(Mode5, RefusesFormatsAndLengths) {
  for (int format : {10, 12, 15, 24, -1, 1000})
    EXPECT_STREQ(Parse_Trans_M5_Reply(format, "123456789"), "--") << format;
  for (unsigned short format : {10, 12, 15, 24}) EXPECT_EQ(l1({format, 1, 2}), "--") << format;
  for (const char* reply : {"12345678", "1234567890", "", "0x"})
    EXPECT_STREQ(Parse_Trans_M5_Reply(1, reply), "--");
}

TEST_F(Mode5, Bit33OfGroupsBAndCComesFromTheLastDecodedReply) {
  // Bit 33 has no field: the decode above sets it in the group B word, and the next group B encode
  // (format 17) carries it as the final 8.
  EXPECT_EQ(l1({1, 0, 0, 0, 0, 0, 0}), "000000000");
  Parse_Trans_M5_Reply(1, "123456789");
  EXPECT_EQ(l1({17, 0, 0, 0, 0, 0, 0}), "000000008");
  EXPECT_EQ(l1({2, 0, 0, 0, 0, 0, 0}), "000000000") << "group C has its own word";
}

TEST_F(Mode5, Type0ReportLayout) {
  // Type 0 is PIN 14 bits, NAT 11, X/ID/EMERG 3, altitude 12, longitude 19 and latitude 18: 77
  // bits. An altitude field with 0x800 set counts 25-ft steps from -1000 ft, so 0x828 = 0x800 + 40
  // gives 0 ft. 0x20000 × 360 / 2^19 is 90° and 0x10000 × 180 / 2^18 is 45°.
  const std::string payload = bin(0x2ABC, 14) + bin(0x3A5, 11) + "101" + bin(0x828, 12) + bin(0x20000, 19) +
                              bin(0x10000, 18);  // 0 ft, 90 E, 45 N
  EXPECT_EQ(l2({0, 0x2ABC, 0x3A5, 1, 0, 1}, 0, 0, 90.0, 45.0), hex_of("000" + payload));
  // The encoder puts three zero bits before the 77, which makes 80 bits and 20 digits.
  EXPECT_EQ(l2({0, 0x2ABC, 0x3A5, 1, 0, 1}, 0, 0, 90.0, 45.0), "155E3A5B050800010000");
  EXPECT_STREQ(Parse_Trans_M5_Report(received(payload, 0, 12345).c_str()),
               "PIN=0x2ABC; NAT=0x3A5; X=1; ID=0; EMERG=1; ALT=0'; LONG=90.0000\xB0; LAT=45.0000\xB0; "
               "TYPE=0; CVI=12345");
}

TEST_F(Mode5, OtherReportTypes) {
  // 0x60000 has the 19-bit sign set and stands for 0x60000 - 0x80000 = -0x20000, i.e. -90°.
  // Likewise 0x30000 is -45° in 18 bits.
  const std::string p1 =
      bin(01234, 12) + bin(07654, 12) + "1011" + bin(0x800, 12) + bin(0x60000, 19) + bin(0x30000, 18);
  EXPECT_STREQ(Parse_Trans_M5_Report(received(p1, 1, 0).c_str()),
               "MODE1=1234; MODE2=7654; RESERVED=1; X=0; ID=1; EMERG=1; ALT=-1000'; LONG=-90.0000\xB0; "
               "LAT=-45.0000\xB0; TYPE=1; CVI=0");
  // Types 3 and 4 use 22-bit longitude and 21-bit latitude, so 0x100000 × 360 / 2^22 is 90°.
  const std::string p3 =
      bin(0x1234, 14) + bin(0x7FF, 11) + "1010" + bin(0x1F, 5) + bin(0x100000, 22) + bin(0, 21);
  EXPECT_STREQ(Parse_Trans_M5_Report(("0x" + received(p3, 3, 32767)).c_str()),
               "PIN=0x1234; NATION=0x7FF; PLATFORM=1; X=0; ID=1; EMERG=0; FOM=0x1F; LONG=90.0000\xB0; "
               "LAT=0.0000\xB0; TYPE=3; CVI=32767");
  // Without 0x800 the altitude counts 100-ft steps from -1000 ft: 0x0FF = 255 gives 24500 ft.
  const std::string p4 = bin(0, 14) + bin(0x0FF, 12) + "000" + bin(0, 5) + bin(0, 22) + bin(0x80000, 21);
  EXPECT_STREQ(
      Parse_Trans_M5_Report(received(p4, 4, 1).c_str()),
      "PIN=0x0; ALT=24500'; X=0; ID=0; EMERG=0; FOM=0x0; LONG=0.0000\xB0; LAT=45.0000\xB0; TYPE=4; CVI=1");
}

TEST_F(Mode5, RefusesReportsItCannotTake) {
  // Types 8 and 5 are refused, as are texts of 26 and 28 digits, and the encoder refuses type 5.
  EXPECT_STREQ(Parse_Trans_M5_Report(received(std::string(77, '0'), 8, 0).c_str()), "--");
  EXPECT_STREQ(Parse_Trans_M5_Report(received(std::string(77, '0'), 5, 0).c_str()), "--");
  EXPECT_STREQ(Parse_Trans_M5_Report(std::string(26, '0').c_str()), "--");
  EXPECT_STREQ(Parse_Trans_M5_Report(std::string(28, '0').c_str()), "--");
  EXPECT_EQ(l2({5}, 0, 0, 0, 0), "--");
}

// The encoder's payload (behind its three zero bits) read back as a received report.
TEST_F(Mode5, AltitudeFieldsRoundTrip) {
  struct Case {
    long feet;
    unsigned field;
    const char* decoded;
  } cases[] = {
      {50175, 0xFFF, "50175'"}, {50176, 511, "50100'"}, {12360, 133, "12300'"}, {-1000, 0x800, "-1000'"}};
  for (const auto& c : cases) {
    // substr(3) drops the encoder's three leading zero bits. The type 4 altitude then sits at bits
    // 14-25.
    const std::string payload = bin_of(l2({4}, c.feet, 0, 0, 0)).substr(3);
    EXPECT_EQ(payload.substr(14, 12), bin(c.field, 12)) << c.feet;
    const std::string text = Parse_Trans_M5_Report(received(payload, 4, 0).c_str());
    EXPECT_NE(text.find(std::string("ALT=") + c.decoded), std::string::npos) << text;
  }
}

TEST_F(Mode5, Type2CarriesBarometricAndGnssAltitudes) {
  // alt0 fills BARO_ALT and alt1 fills ALT, which comes back in 100-ft steps: 12360 is read as
  // 12300.
  const std::string payload = bin_of(l2({2, 07700, 1, 1, 0}, 38000, 12360, 0, 0)).substr(3);
  const std::string text = Parse_Trans_M5_Report(received(payload, 2, 7).c_str());
  EXPECT_EQ(text,
            "MODE3=7700; BARO_ALT=38000'; X=1; ID=1; EMERG=0; ALT=12300'; LONG=0.0000\xB0; LAT=0.0000\xB0; "
            "TYPE=2; CVI=7");
}

TEST_F(Mode5, PositionWordLimits) {
  struct Case {
    short type;
    short axis;
    double degrees;
    const char* text;
    double decoded;
  } cases[] = {
      {0, 0, 180.0, "3FFFF", 180.0 - 360.0 / (1 << 19)},
      {0, 0, 500.0, "3FFFF", 180.0 - 360.0 / (1 << 19)},
      {0, 0, -180.0, "40000", -180.0},
      {0, 0, -400.0, "40000", -180.0},
      {0, 0, -0.0001, "7FFFF", -360.0 / (1 << 19)},
      {2, 1, 90.0, "1FFFF", 90.0 - 180.0 / (1 << 18)},
      {2, 1, -90.0, "20000", -90.0},
      {1, 1, -0.0001, "3FFFF", -180.0 / (1 << 18)},
      {3, 0, 180.0, "1FFFFF", 180.0 - 360.0 / (1 << 22)},
      {4, 1, -90.0, "100000", -90.0},
      {3, 0, 90.0, "100000", 90.0},
      {4, 1, 45.0, "080000", 45.0},
  };
  for (const auto& c : cases) {
    // Eight bytes hold a six-digit word and its terminator.
    char text[8] = "";
    Degrees_to_Hex(c.type, c.degrees, text, c.axis);
    EXPECT_STREQ(text, c.text) << c.type << "/" << c.axis << " " << c.degrees;
    EXPECT_DOUBLE_EQ(Calc_Decimal_to_Degree(text, c.axis, c.type), c.decoded) << c.text;
  }
}

TEST_F(Mode5, PositionWordRoundTripsToWithinOneUnit) {
  for (double lon = -179.9; lon < 180.0; lon += 7.3) {
    char text[8] = "";
    Degrees_to_Hex(3, lon, text, 0);
    // One unit of a 22-bit longitude is 360/2^22 degrees. Stepping by 7.3 from -179.9 keeps every
    // value inside ±180.
    EXPECT_NEAR(Calc_Decimal_to_Degree(text, 0, 3), lon, 360.0 / (1 << 22)) << lon;
  }
}

TEST_F(Mode5, PositionConversionsIgnoreUnknownTypesAndAxes) {
  char text[8] = "keep";
  // An unknown type (5, -1) or axis (2) leaves the text as it was, and the decoder gives 0.0 for
  // such types.
  Degrees_to_Hex(5, 10.0, text, 0);
  Degrees_to_Hex(0, 10.0, text, 2);
  Degrees_to_Hex(-1, 10.0, text, 1);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(Calc_Decimal_to_Degree("20000", 0, 5), 0.0);
  EXPECT_EQ(Calc_Decimal_to_Degree("20000", 0, -1), 0.0);
  EXPECT_EQ(Calc_Decimal_to_Degree("200000", 0, 0), 90.0) << "only the first five digits are read";
  EXPECT_EQ(Calc_Decimal_to_Degree("A0000", 0, 0), 90.0) << "bits above the word are ignored";
}

}  // namespace
}  // namespace codec
