/*
 * Tests the TIS-B decoder, with the fixture set up for CF 2. It covers fine and coarse airborne
 * positions, fine surface positions, velocities, and the texts printed for types the decoder does
 * not handle. Refused input gives "--" and leaves imf at 77, and CF 4 frames decode the same way
 * but leave imf at 2. Fine and coarse frames pair only within their own group, never with each
 * other or with frames held by the DO-260B decoder. Surface positions are resolved against the CPR
 * reference position in the codec state, and the type-0 text depends on last_opstatus_subtype.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/codec/es_decoders.h"
#include "driver/codec/state.h"
#include "tests/driver/codec/codec_test_util.h"

namespace {

using codec_test::me_hex;

using EsTisbTest = codec_test::ImfDecoderTest<codec::Parse_Trans_MS_ME_Field_TISB, 2>;

// Coarse airborne position: IMF, surveillance status, SVID, altitude, track, speed, 12-bit CPR.
std::string coarse(int f, unsigned lat, unsigned lon, unsigned gs = 1, unsigned track = 31) {
  // Fixed fields are surveillance status 0, SVID 5, altitude code 0xC38 (38000ft) and track status
  // 1. The default track 31 prints 31 × 360/32 = 348.75°. Bit 32 is the CPR flag, followed by
  // 12-bit latitude and longitude.
  return me_hex({{1, 1, 0}, {2, 3, 0}, {4, 7, 5}, {8, 19, 0xC38}, {20, 20, 1}, {21, 25, track}, {26, 31, gs},
                 {32, 32, static_cast<unsigned>(f)}, {33, 44, lat}, {45, 56, lon}});
}

// Refused are 13 and 15 digits, DF 17, CF 0, 1, 6 and 7, and a non-hex digit. CF 2 to 5 are
// accepted by the other cases.
TEST_F(EsTisbTest, RefusedInputLeavesImfAlone) {
  const struct {
    const char* me;
    short df;
    unsigned short cf;
  } cases[] = {{"58C382D690C8A", 18, 2}, {"58C382D690C8AC0", 18, 2}, {"58C382D690C8AC", 17, 2},
               {"58C382D690C8AC", 18, 0}, {"58C382D690C8AC", 18, 1}, {"58C382D690C8AC", 18, 6},
               {"58C382D690C8AC", 18, 7}, {"58C382D690C8AZ", 18, 2}};
  for (const auto& c : cases) {
    // The streamed values name which ME, DF and CF combination was wrongly accepted.
    EXPECT_EQ(decode(c.me, c.cf, c.df), "--") << c.me << " " << c.df << " " << c.cf;
    EXPECT_EQ(imf, 77);
  }
}

// Fine airborne TIS-B positions print Reserved where ADS-R prints Time, and they have no Rc or NIC
// items.
TEST_F(EsTisbTest, FineAirbornePositionsPairWithoutContainmentRadius) {
  const std::string head = "Register=TIS-B; Type Code=11 (0xB); Surveillance Status=No Info (0x0); IMF=Mode A (0x1); "
                           "Altitude=38000ft (0xC38); Reserved=(0x0); ";
  // The "0x" prefix is accepted. This even frame has no held partner yet, so the coordinates print
  // NA.
  EXPECT_EQ(decode("0x59C382D690C8AC"), head + "Compact Position Reporting=Even (0x0); Latitude=NA (0x16B48); "
                                               "Longitude=NA (0xC8AC)");
  EXPECT_EQ(imf, 1);
  // The odd frame pairs with the even frame held from the previous call.
  EXPECT_EQ(decode("59C386435CC412"), head + "Compact Position Reporting=Odd (0x1); Latitude=52.265780" DEG
                                             " (0x121AE); Longitude=3.938913" DEG " (0xC412)");
  // CF 4 decodes alike but reports no IMF.
  const std::string cf4 = decode("59C386435CC412", 4);
  EXPECT_NE(cf4.find("IMF=Mode A (0x1)"), std::string::npos);
  // The IMF item still appears in the text, but CF 4 sets imf to 2.
  EXPECT_EQ(imf, 2);
  EXPECT_EQ(cf4.find("Rc="), std::string::npos);
}

// The surface frames here are resolved against the reference position 45° N, 10° E set just below.
TEST_F(EsTisbTest, FineSurfacePositionCarriesImfInPlaceOfTime) {
  codec::cpr_reference_latitude = 45.0;
  codec::cpr_reference_longitude = 10.0;
  // The even frame at CF 5 is only held here; its text is not checked.
  decode(me_hex({{1, 5, 6}, {6, 12, 1}, {21, 21, 1}, {22, 22, 0}, {23, 39, 26214}, {40, 56, 99615}}), 5);
  EXPECT_EQ(decode(me_hex({{1, 5, 6}, {6, 12, 1}, {21, 21, 0}, {22, 22, 1}, {23, 39, 91313}, {40, 56, 84760}}), 5),
            "Register=TIS-B; Type Code=6 (0x6); Movement=Aircraft Stopped(Gnd Speed=0kt) (0x1); "
            "Heading/Gnd Track Status=Invalid Data (0x0); Heading/Gnd Track=0.0000" DEG " (0x0); "
            "IMF=Address (0x0); Compact Position Reporting=Odd (0x1); Latitude=45.299994" DEG
            " (0x164B1); Longitude=10.200002" DEG " (0x14B18)");
  // ME bit 21 is 0 in this odd frame, so IMF reads Address and imf becomes 0. The bit in the held
  // even frame does not count.
  EXPECT_EQ(imf, 0);
}

// Coarse positions arrive at CF 3. They put IMF first and print no Type Code item.
TEST_F(EsTisbTest, CoarsePositions) {
  // A first even frame has no coarse partner, so the coordinates print NA.
  EXPECT_EQ(decode(coarse(0, 2906, 1605), 3),
            "Register=TIS-B; IMF=Address (0x0); Surveillance Status=No Info (0x0); SVID=(5); "
            "Altitude=38000ft (0xC38); Gnd Track Status=Valid Data (0x1); Gnd Track Angle=348.7500" DEG
            " (0x1F); Gnd Speed=<16kts (0x1); Compact Position Reporting=Even (0x0); Latitude=NA (0xB5A); "
            "Longitude=NA (0x645)");
  EXPECT_EQ(imf, 0);
  // 12-bit frames of 52.2572 N 3.9194 E (even) and 52.2658 N 3.9389 E (odd).
  const std::string odd = decode(coarse(1, 2317, 1569), 3);
  // The odd frame pairs with the held coarse even frame. With 12-bit CPR the result lands close to
  // the fine fix, not on it.
  EXPECT_NE(odd.find("; Compact Position Reporting=Odd (0x1); Latitude=52.265128" DEG " (0x90D); "
                     "Longitude=3.940011" DEG " (0x621)"),
            std::string::npos)
      << odd;
  const std::string even = decode(coarse(0, 2906, 1605), 3);
  // Decoding the even frame again resolves it against the held odd frame.
  EXPECT_NE(even.find("Latitude=52.256836" DEG " (0xB5A); Longitude=3.918457" DEG " (0x645)"), std::string::npos)
      << even;
  EXPECT_EQ(even.find("Type Code"), std::string::npos);
}

// Ground speed code n from 2 to 62 covers 16 + (n − 2) × 32 up to 32kts more; for example 62 gives
// 1936 to 1968kts. Code 63 is open-ended.
TEST_F(EsTisbTest, CoarseGroundSpeedCodes) {
  const struct {
    unsigned code;
    const char* item;
  } cases[] = {{0, "; Gnd Speed=No Info (0x0);"},
               {1, "; Gnd Speed=<16kts (0x1);"},
               {2, "; Gnd Speed=16kts<=GS<48kts (0x2);"},
               {62, "; Gnd Speed=1936kts<=GS<1968kts (0x3E);"},
               {63, "; Gnd Speed=>=1968kts (0x3F);"}};
  for (const auto& c : cases) EXPECT_NE(decode(coarse(0, 1, 1, c.code), 3).find(c.item), std::string::npos) << c.code;
}

// A held fine frame cannot complete a coarse pair, and TIS-B frames do not complete DO-260B pairs.
TEST_F(EsTisbTest, GroupsKeepTheirOwnFrames) {
  decode("58C382D690C8AC");                                             // fine airborne even
  // A fine even frame is held, but the coarse odd frame still prints NA.
  EXPECT_NE(decode(coarse(1, 2317, 1569), 3).find("Latitude=NA"), std::string::npos);  // coarse odd
  // The DO-260B decoder does not see TIS-B frames either.
  EXPECT_NE(std::string(codec::Parse_Trans_MS_ME_Field_260B(17, 0, "58C386435CC412")).find("Latitude=NA"),
            std::string::npos);
}

// Type code 0 prints "No Position Information" only under some values of the shared subtype word,
// or when an altitude is present.
TEST_F(EsTisbTest, NoPositionInformation) {
  const std::string zero = me_hex({{1, 5, 0}});
  EXPECT_EQ(decode(zero), "Register=TIS-B; Type Code=0 (0x0); No Position Information");
  // After a session reset the same ME prints Register=Unknown with no position text.
  codec::reset_state_on_session_open();
  EXPECT_EQ(decode(zero), "Register=Unknown; Type Code=0 (0x0)");
  // A nonzero altitude brings back the full text even after the reset.
  EXPECT_EQ(decode(me_hex({{1, 5, 0}, {9, 20, 0xC38}})),
            "Register=TIS-B; Type Code=0 (0x0); No Position Information; Altitude=38000ft (0xC38)");
  decode(me_hex({{1, 5, 19}, {6, 8, 3}}));  // airspeed: leaves the subtype word alone
  // 99 is still the value the word holds after the session reset.
  EXPECT_EQ(codec::last_opstatus_subtype, 99);
  decode(me_hex({{1, 5, 19}, {6, 8, 1}}));  // ground speed: sets it to 0
  EXPECT_EQ(codec::last_opstatus_subtype, 0);
  // With the word at 0, type code 0 prints the full text again.
  EXPECT_EQ(decode(zero), "Register=TIS-B; Type Code=0 (0x0); No Position Information");
}

// Worked values: a velocity code n prints n − 1kts, so E/W 9 gives 8kts, N/S 160 gives 159kts and
// airspeed 376 gives 375kts. Vertical rate 14 gives (14 − 1) × 64 = 832ft/min. Heading 694 gives
// 694 × 360/1024 = 243.984375°. Subtype 4 airspeed code 2 gives (2 − 1) × 4 = 4kts.
TEST_F(EsTisbTest, WholeTexts) {
  const struct {
    const char* name;
    std::string me;
    const char* text;
  } cases[] = {
      {"identification", "202CC371C32CE0",
       "Register=TIS-B; Type Code=4 (0x4); ADS-B Emitter Cat=No Info (0x0); Aircraft ID=\"KLM1023 \""},
      {"tc23", me_hex({{1, 5, 23}}), "Register=Unknown; Type Code=23 (0x17)"},
      {"tc28", me_hex({{1, 5, 28}, {6, 8, 1}}), "Register=Unknown; Type Code=28 (0x1C)"},
      {"tc31", me_hex({{1, 5, 31}}), "Register=Unknown; Type Code=31 (0x1F)"},
      {"velocity_st0", me_hex({{1, 5, 19}, {6, 8, 0}}), "Register=Unknown; Type Code=19 (0x13); Subtype Code=0 (0x0)"},
      {"ground_speed_geometric",
       me_hex({{1, 5, 19}, {6, 8, 1}, {9, 9, 1}, {10, 13, 9}, {14, 14, 1}, {15, 24, 9}, {25, 25, 1}, {26, 35, 160},
               {36, 36, 0}, {37, 37, 1}, {38, 46, 14}, {47, 47, 1}, {48, 50, 2}, {51, 52, 3}, {53, 56, 0xA}}),
       "Register=TIS-B; Type Code=19 (0x13); Subtype Code=1 (0x1); IMF=Mode A (0x1); NACp=EPU<30m (0x9); "
       "E/W Direction=West (0x1); E/W Velocity=8kts (0x9); N/S Direction=South (0x1); N/S Velocity=159kts (0xA0); "
       "Geometric Flag=Geometric (0x0); Vertical Rate Sign=Down (0x1); Vertical Rate=832ft/min (0xE); "
       "NIC Supplement A=(0x1); NACv=<3m/s (0x2); SIL=<=1e-7/hr (0x3); Reserved=(0xA)"},
      {"ground_speed_barometric",
       me_hex({{1, 5, 19}, {6, 8, 2}, {15, 24, 1023}, {26, 35, 0}, {36, 36, 1}, {38, 46, 511}, {48, 48, 1},
               {49, 49, 1}, {50, 56, 127}}),
       "Register=TIS-B; Type Code=19 (0x13); Subtype Code=2 (0x2); IMF=Address (0x0); "
       "NACp=EPU>=18.52km(10nmi) (0x0); E/W Direction=East (0x0); E/W Velocity=>4086.0kts (0x3FF); "
       "N/S Direction=North (0x0); N/S Velocity=No Info (0x0); Geometric Flag=Barometric (0x1); "
       "Vertical Rate Sign=Up (0x0); Vertical Rate=>32608ft/min (0x1FF); NIC Supplement A=(0x0); Reserved=(0x1); "
       "Diff from Baro Alt Sign=Geometric below Barometric (0x1); Diff from Baro Alt=>3137.5ft (0x7F)"},
      {"airspeed_geometric",
       me_hex({{1, 5, 19}, {6, 8, 3}, {14, 14, 1}, {15, 24, 694}, {25, 25, 1}, {26, 35, 376}, {48, 50, 1},
               {51, 52, 1}, {53, 54, 3}, {55, 55, 1}, {56, 56, 1}}),
       "Register=TIS-B; Type Code=19 (0x13); Subtype Code=3 (0x3); IMF=Address (0x0); "
       "NACp=EPU>=18.52km(10nmi) (0x0); Heading Status=Data Available (0x1); Heading=243.9843750" DEG
       " (0x2B6); Airspeed Type=True (0x1); Airspeed=375kts (0x178); Geometric Flag=Geometric (0x0); "
       "Vertical Rate Sign=Up (0x0); Vertical Rate=No Info (0x0); NIC Supplement A=(0x0); NACv=<10m/s (0x1); "
       "SIL=<=1e-3/hr (0x1); Heading=Magnetic (0x1)"},
      {"airspeed_barometric", me_hex({{1, 5, 19}, {6, 8, 4}, {26, 35, 2}, {36, 36, 1}, {50, 56, 1}}),
       "Register=TIS-B; Type Code=19 (0x13); Subtype Code=4 (0x4); IMF=Address (0x0); "
       "NACp=EPU>=18.52km(10nmi) (0x0); Heading Status=Data Not Available (0x0); Heading=0.0000000" DEG
       " (0x0); Airspeed Type=Indicated (0x0); Airspeed=4kts (0x2); Geometric Flag=Barometric (0x1); "
       "Vertical Rate Sign=Up (0x0); Vertical Rate=No Info (0x0); NIC Supplement A=(0x0); Reserved=(0x0); "
       "Diff from Barometric Alt Sign=Geometric above Barometric (0x0); Diff from Baro Alt=0ft (0x1)"},
  };
  // Each row is named in the failure message.
  for (const auto& c : cases) EXPECT_EQ(decode(c.me), c.text) << c.name;
}

}  // namespace
