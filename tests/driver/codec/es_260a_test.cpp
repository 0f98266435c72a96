/*
 * Tests codec::Parse_Trans_MS_ME_Field_260A, which turns a 14-hex-digit ME field into label=value
 * text chosen by its type code and prints raw codes in parentheses, some in decimal and some in
 * hex. Fields are either fixed hex frames or built by me_hex from (first bit, last bit, value)
 * triples, and value_of pulls one item's value out of the text. The decoder keeps position state
 * between calls: the held even compact position frame, and the reference position used for surface
 * frames. Each test therefore starts from FreshCodecState, and the order of calls inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/codec/es_decoders.h"
#include "tests/driver/codec/codec_test_util.h"

namespace {

using codec_test::me_hex;
using codec_test::value_of;

// Defaults to DF 17 with field value 0, a combination every test here accepts.
std::string decode_260a(const std::string& me, short df = 17, unsigned short cf = 0) {
  return codec::Parse_Trans_MS_ME_Field_260A(df, cf, me.c_str());
}

class Es260aTest : public codec_test::FreshCodecState {};

// A field of 13 or 15 digits gives "--" and a "0x" prefix is ignored. DF 18 with CF 2, DF 19 with
// CF 1 and DF 11 give an empty text. DF 17 decodes whatever its second argument is, and DF 18 with
// CF 1 decodes like DF 19 with CF 0.
TEST_F(Es260aTest, InputAndFormats) {
  EXPECT_EQ(decode_260a("58C382D690C8A"), "--");
  EXPECT_EQ(decode_260a("58C382D690C8AC0"), "--");
  EXPECT_EQ(decode_260a("0x202CC371C32CE0"), decode_260a("202CC371C32CE0"));
  EXPECT_EQ(decode_260a("202CC371C32CE0", 18, 2), "");
  EXPECT_EQ(decode_260a("202CC371C32CE0", 19, 1), "");
  EXPECT_EQ(decode_260a("202CC371C32CE0", 11, 0), "");
  EXPECT_EQ(decode_260a("202CC371C32CE0", 17, 7),
            "Type Code=4 (0x4); ADS-B Emitter Cat=No Info (0x0); Aircraft ID=\"KLM1023 \"");
  EXPECT_EQ(decode_260a("202CC371C32CE0", 18, 1), decode_260a("202CC371C32CE0", 19, 0));
  // Type codes 0, 23, 24, 28 and 31 are not decoded here and give an empty text.
  for (unsigned tc : {0u, 23u, 24u, 28u, 31u})
    EXPECT_EQ(decode_260a(me_hex({{1, 5, tc}, {6, 8, 1}})), "") << tc;
  // Velocity subtypes 0, 5, 6 and 7 give an empty text. A subtype 3 field with this content yields
  // only its two codes.
  for (unsigned st : {0u, 5u, 6u, 7u}) EXPECT_EQ(decode_260a(me_hex({{1, 5, 19}, {6, 8, st}})), "") << st;
  EXPECT_EQ(decode_260a(me_hex({{1, 5, 19}, {6, 8, 3}, {15, 56, 0x123456}})),
            "Type Code=19 (0x13); Subtype Code=3 (0x3)");
}

// The category table depends on the type code. Reserved categories under type codes 4 and 3 print
// the code in hex, while those under type codes 2 and 1 print it in decimal.
TEST_F(Es260aTest, EmitterCategories) {
  const struct {
    unsigned tc, cat;
    const char* value;
  } cases[] = {{4, 1, "Light [<15,500 lbs] (0x1)"},
               {4, 5, "Heavy [>300,000 lbs] (0x5)"},
               {3, 5, "Reserved (0x5)"},
               {3, 7, "Space/Trans-atmospheric Vehicle (0x7)"},
               {2, 5, "Line Obstacle (0x5)"},
               {2, 6, "Reserved (6)"},
               {1, 0, "No Info (0x0)"},
               {1, 3, "Reserved (3)"}};
  for (const auto& c : cases) {
    // Bits 1 to 5 hold the type code and bits 6 to 8 the emitter category.
    EXPECT_EQ(value_of(decode_260a(me_hex({{1, 5, c.tc}, {6, 8, c.cat}})), "ADS-B Emitter Cat"), c.value)
        << c.tc << " " << c.cat;
  }
}

// An even frame alone cannot resolve and shows NA. The following odd frame pairs with it. The
// altitude code is printed in decimal, 3128 being 0xC38.
TEST_F(Es260aTest, AirbornePositionPair) {
  const std::string head =
      "Type Code=11 (0xB); Surveillance Status=No Condition Information (0x0); "
      "Single Antenna=Diversity (0x0); Altitude=38000ft (3128); Time=Unsynchronized (0x0); ";
  EXPECT_EQ(decode_260a("58C382D690C8AC"),
            head + "Compact Position Reporting=Even (0x0); Latitude=NA; Longitude=NA");
  EXPECT_EQ(decode_260a("58C386435CC412"),
            head + "Compact Position Reporting=Odd (0x1); Latitude=52.2658" DEG "; Longitude=3.9389" DEG);
  // The even frame is not used up: the odd frame decodes again.
  EXPECT_EQ(value_of(decode_260a("58C386435CC412"), "Latitude"), "52.2658" DEG);
}

TEST_F(Es260aTest, EvenFramesOfAnyTypeCodeOfTheGroupServe) {
  // Type code 9 never decodes, but its even frame serves a later odd frame of type code 11.
  const std::string even9 =
      me_hex({{1, 5, 9}, {9, 20, 0xC38}, {22, 22, 0}, {23, 39, 93000}, {40, 56, 51372}});
  const std::string odd9 = me_hex({{1, 5, 9}, {9, 20, 0xC38}, {22, 22, 1}, {23, 39, 74158}, {40, 56, 50194}});
  EXPECT_EQ(value_of(decode_260a(even9), "Latitude"), "NA");
  EXPECT_EQ(value_of(decode_260a(odd9), "Latitude"), "NA");
  EXPECT_EQ(value_of(decode_260a("58C386435CC412"), "Longitude"), "3.9389" DEG);
}

TEST_F(Es260aTest, OddFrameBeforeAnyEvenFrameDecodesAgainstZeros) {
  // Even words 0/0 with odd words 1000/1000: j = 0, m = 0, 58 longitude zones.
  const std::string text = decode_260a(me_hex({{1, 5, 11}, {22, 22, 1}, {23, 39, 1000}, {40, 56, 1000}}));
  EXPECT_EQ(value_of(text, "Latitude"), "0.0466" DEG);
  EXPECT_EQ(value_of(text, "Longitude"), "0.0474" DEG);
}

TEST_F(Es260aTest, SurfacePosition) {
  // Surface frames resolve against these global reference coordinates, so they must be set before
  // the first surface frame is decoded.
  codec::cpr_reference_latitude = 45.0;
  codec::cpr_reference_longitude = 10.0;
  // Builds a surface field with movement code 124, heading status 1 with heading code 127, time
  // bit 1, the CPR format flag f and the two position words.
  const auto surface = [](unsigned tc, int f, unsigned lat, unsigned lon) {
    return me_hex({{1, 5, tc}, {6, 12, 124}, {13, 13, 1}, {14, 20, 127}, {21, 21, 1},
                   {22, 22, static_cast<unsigned>(f)}, {23, 39, lat}, {40, 56, lon}});
  };
  // Heading code 127 in steps of 360/128 degrees gives 357.1875 degrees.
  const std::string head =
      "Type Code=7 (0x7); Movement=324.1km/h(175kt)<=Gnd Speed (124); "
      "Heading/Gnd Track Status=Valid Data (0x1); Heading/Gnd Track=357.1875" DEG
      " (127); "
      "Time=Synchronized (0x1); ";
  EXPECT_EQ(decode_260a(surface(7, 0, 26214, 99615)),
            head + "Compact Position Reporting=Even (0x0); Latitude=NA; Longitude=NA");
  // The odd frame pairs with the even one above and resolves near the 45/10 reference to 45.3 and
  // 10.2.
  EXPECT_EQ(decode_260a(surface(7, 1, 91313, 84760)),
            head + "Compact Position Reporting=Odd (0x1); Latitude=45.3000" DEG "; Longitude=10.2000" DEG);
  // Type codes 5 and 6 never decode.
  EXPECT_EQ(value_of(decode_260a(surface(5, 1, 91313, 84760)), "Latitude"), "NA");
}

TEST_F(Es260aTest, MovementCodes) {
  const struct {
    unsigned code;
    const char* value;
  } cases[] = {{0, "No Movement Info (0x0)"},
               {1, "Gnd Speed<0.2315km/h(0.125kt) (0x1)"},
               {2, "0.2315km/h(0.125kt)<=Gnd Speed<1.852km/h(1kt) (2)"},
               {9, "1.852km/h(1kt)<=Gnd Speed<3.704km/h(2kt) (9)"},
               {124, "324.1km/h(175kt)<=Gnd Speed (124)"},
               {125, "Reserved for Aircraft Decelerating (125)"},
               {126, "Reserved for Aircraft Decelerating (126)"},
               {127, "Reserved for Aircraft Backing-Up (127)"}};
  for (const auto& c : cases) {
    // Type code 6 still prints its movement item even though its position never resolves. Each
    // band shows its bounds in km/h, then kt.
    EXPECT_EQ(value_of(decode_260a(me_hex({{1, 5, 6}, {6, 12, c.code}})), "Movement"), c.value) << c.code;
  }
}

TEST_F(Es260aTest, VelocityFromTheLiterature) {
  // In the velocity items, speed components print the code minus one (9 gives 8 kts, 160 gives 159
  // kts). Vertical rate is (code-1)*64, so 14 gives 832 ft/min, and the barometric difference is
  // (code-1)*25, so 23 gives 550 ft.
  EXPECT_EQ(
      decode_260a("99440994083817"),
      "Type Code=19 (0x13); Subtype Code=1 (0x1); Intent Change Flag=No Change (0x0); "
      "IFR Capability Flag=Capable (0x1); NACv=unknown or >=10m/s (0x0); E/W Direction=West (0x1); "
      "E/W Velocity=8kts (9); N/S Direction=South (0x1); N/S Velocity=159kts (160); "
      "Vertical Rate Source=Geometric (0x0); Vertical Rate Sign=Down (0x1); Vertical Rate=832ft/min (14); "
      "Diff from Barometric Alt Sign=Geometric>Barometric (0x0); Diff from Barometric Alt=550ft (23)");
}

// At each field's top code the text shows a ceiling prefixed with ">" instead of a computed value.
// Subtype 2 scales speed by 4, so code 2 gives 4 kts. Code 1 means zero. diff_1 sets bits 15 to 48
// to show that they do not leak into the difference field. The vertical rate sign is read from bit
// 37, not bit 36.
TEST_F(Es260aTest, VelocityLimits) {
  const struct {
    const char* name;
    std::string me;
    const char* label;
    const char* value;
  } cases[] = {
      {"ew_1023_st2", me_hex({{1, 5, 19}, {6, 8, 2}, {15, 24, 1023}}), "E/W Velocity", ">4086.0kts (1023)"},
      {"ew_1023_st1", me_hex({{1, 5, 19}, {6, 8, 1}, {15, 24, 1023}}), "E/W Velocity", ">1021.5kts (1023)"},
      {"ew_1", me_hex({{1, 5, 19}, {6, 8, 1}, {15, 24, 1}}), "E/W Velocity", "0kts (1)"},
      {"ns_0", me_hex({{1, 5, 19}, {6, 8, 1}}), "N/S Velocity", "No Info (0x0)"},
      {"ns_2_st2", me_hex({{1, 5, 19}, {6, 8, 2}, {26, 35, 2}}), "N/S Velocity", "4kts (2)"},
      {"vr_511", me_hex({{1, 5, 19}, {6, 8, 1}, {26, 35, 1023}, {36, 36, 1}, {37, 37, 0}, {38, 46, 511}}),
       "Vertical Rate", ">32608ft/min (511)"},
      {"vr_2", me_hex({{1, 5, 19}, {6, 8, 1}, {26, 35, 5}, {38, 46, 2}}), "Vertical Rate", "64ft/min (2)"},
      {"vr_sign_follows_37", me_hex({{1, 5, 19}, {6, 8, 1}, {36, 36, 0}, {37, 37, 1}}), "Vertical Rate Sign",
       "Down (0x1)"},
      {"diff_127", me_hex({{1, 5, 19}, {6, 8, 1}, {49, 49, 1}, {50, 56, 127}}), "Diff from Barometric Alt",
       ">3137.5ft (127)"},
      {"diff_1", me_hex({{1, 5, 19}, {6, 8, 2}, {15, 48, 0x3FFFFFFFF}, {50, 56, 1}}),
       "Diff from Barometric Alt", "0ft (1)"},
      {"diff_sign", me_hex({{1, 5, 19}, {6, 8, 1}, {49, 49, 1}}), "Diff from Barometric Alt Sign",
       "Geometric<Barometric (0x1)"},
      {"nacv_6", me_hex({{1, 5, 19}, {6, 8, 1}, {11, 13, 6}}), "NACv", "Undefined (6)"},
      {"surveillance_2", me_hex({{1, 5, 12}, {6, 7, 2}}), "Surveillance Status",
       "Temporary Alert Condition (0x2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(decode_260a(c.me), c.label), c.value) << c.name;
}

}  // namespace
