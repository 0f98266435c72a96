/*
 * Tests codec::Parse_Trans_MS_ME_Field_260B, which turns a 14-hex-digit ME field into label=value
 * text led by the register the format belongs to, with raw codes in hex. It also reports the raw
 * position words and the Rc and NIC values. It works through mutable state in the codec namespace:
 * the held even and odd position frames, the NIC supplement stores selected by nic_supp_source,
 * last_opstatus_subtype and the surface reference position. Each test starts from FreshCodecState,
 * and later expectations depend on the frames decoded earlier in the same test.
 * reset_state_on_session_open returns the register choice to Unknown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "driver/codec/es_decoders.h"
#include "driver/codec/state.h"
#include "tests/driver/codec/codec_test_util.h"

namespace {

using codec_test::me_hex;
using codec_test::value_of;

// Defaults to DF 17 with CA 5.
std::string decode_260b(const std::string& me, short df = 17, unsigned short ca = 5) {
  return codec::Parse_Trans_MS_ME_Field_260B(df, ca, me.c_str());
}

class Es260bTest : public codec_test::FreshCodecState {};

const char kEvenFrame[] = "58C382D690C8AC";  // 8D40621D58C382D690C8AC2863A7
const char kOddFrame[] = "58C386435CC412";   // 8D40621D58C386435CC412692AD6
// Items shared by both test frames: register 05, type code 11 and altitude code 0xC38, read as
// 38000 ft.
const std::string kPositionHead =
    "Register=05 (0x5); Type Code=11 (0xB); Surveillance Status=No Info (0x0); NIC Supplement B=(0x0); "
    "Altitude=38000ft (0xC38); Time=Unsynchronized (0x0); ";

TEST_F(Es260bTest, AirbornePositionPairFromTheLiterature) {
  // A pair resolves with either frame latest. After even, odd, even, the third call pairs the new
  // even frame with the held odd one and prints its own coordinates. Rc and NIC stay NA until a
  // position resolves.
  EXPECT_EQ(decode_260b(std::string("0x") + kEvenFrame),
            kPositionHead +
                "Compact Position Reporting=Even (0x0); Latitude=NA (0x16B48); Longitude=NA (0xC8AC); "
                "Rc=NA; NIC=NA");
  // Odd frame latest: about 52.2658 N, 3.9389 E.
  EXPECT_EQ(decode_260b(kOddFrame),
            kPositionHead + "Compact Position Reporting=Odd (0x1); Latitude=52.265780" DEG
                            " (0x121AE); Longitude=3.938913" DEG " (0xC412); Rc=<0.1nmi(185.2m); NIC=8*");
  // The same even frame again now pairs with the held odd frame: even latest, about 52.2572 N, 3.9194 E.
  EXPECT_EQ(decode_260b(kEvenFrame),
            kPositionHead + "Compact Position Reporting=Even (0x0); Latitude=52.257202" DEG
                            " (0x16B48); Longitude=3.919373" DEG " (0xC8AC); Rc=<0.1nmi(185.2m); NIC=8*");
}

TEST_F(Es260bTest, EvenFramesWaitForAnOddFrameAndTheLastOneCounts) {
  // An unrelated even frame first, then the literature even frame, then the odd frame.
  const std::string other_even =
      me_hex({{1, 5, 11}, {9, 20, 0xC38}, {22, 22, 0}, {23, 39, 1000}, {40, 56, 2000}});
  // Position words are printed in hex (1000 is 0x3E8, 2000 is 0x7D0). Each even frame replaces the
  // held one, so the odd frame pairs with the last even frame.
  EXPECT_NE(decode_260b(other_even).find("Latitude=NA (0x3E8); Longitude=NA (0x7D0); Rc=NA; NIC=NA"),
            std::string::npos);
  EXPECT_NE(decode_260b(kEvenFrame).find("Latitude=NA"), std::string::npos);
  EXPECT_NE(decode_260b(kOddFrame).find("Latitude=52.265780" DEG), std::string::npos);
}

TEST_F(Es260bTest, OddFrameOfAnotherAircraftPairsAllTheSame) {
  // The even frame comes as DF 17 with CA 5 and the odd frame as DF 18 with 0, yet they still
  // pair.
  decode_260b(kEvenFrame, 17, 5);
  // Frames carry no address: whatever odd frame comes next is paired with the held even frame.
  EXPECT_NE(decode_260b(kOddFrame, 18, 0).find("Latitude=52.265780" DEG), std::string::npos);
}

TEST_F(Es260bTest, PositionWithLongitudeZoneCrossingShowsNotAvailable) {
  // Even frame at 10.46 N, odd frame at 10.48 N: different longitude zone counts.
  decode_260b(me_hex({{1, 5, 12}, {9, 20, 0xC38}, {22, 22, 0}, {23, 39, 97430}, {40, 56, 1000}}));
  const std::string odd =
      decode_260b(me_hex({{1, 5, 12}, {9, 20, 0xC38}, {22, 22, 1}, {23, 39, 94051}, {40, 56, 2000}}));
  // Rc and NIC follow the type code even when the position is NA: 12 gives <0.2 nmi and NIC 7,
  // where 11 gives <0.1 nmi and NIC 8.
  EXPECT_NE(odd.find("; Latitude=NA (0x16F63); Longitude=NA (0x7D0); Rc=<0.2nmi(370.4m); NIC=7"), std::string::npos)
      << odd;
}

TEST_F(Es260bTest, NicSupplementsFollowTheOperationalStatus) {
  // Airborne operational status, version 2, NIC supplement A = 1; then type code 11 with
  // supplement B = 1 keeps A only while the position type code does not change.
  decode_260b(kEvenFrame);  // position type code 11 now current; its supplements are 99
  // Type code 31, subtype 0, version 2 in bits 41 to 43 and supplement A in bit 44.
  const std::string status = me_hex({{1, 5, 31}, {6, 8, 0}, {41, 43, 2}, {44, 44, 1}});
  ASSERT_EQ(value_of(decode_260b(status), "NIC Supplement A"), "(0x1)");
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_a, 1);
  // Changing the second hex digit from 8 to 9 sets only ME bit 8, so the odd position words stay
  // as before.
  const std::string odd_b1 = std::string(kOddFrame).replace(1, 1, 1, '9');  // ME 8 = 1
  EXPECT_NE(decode_260b(odd_b1).find("NIC Supplement B=(0x1)"), std::string::npos);
  // With A = 1 and B = 1 under type code 11, Rc narrows to <75m. The same frame decoded a second
  // time gives the same result.
  EXPECT_EQ(value_of(decode_260b(odd_b1), "Rc"), "<75m");
  // A type code change forgets supplement A again.
  decode_260b(me_hex({{1, 5, 12}, {9, 20, 0xC38}}));
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_a, 99);
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_b, 0);
}

TEST_F(Es260bTest, SupplementSourceSelectsTheStore) {
  // nic_supp_source picks the store that a status frame writes: 2 the Current store, 3 the History
  // store, 0 the Gicb store. Gicb still being 0 after the source-3 frame shows that each setting
  // writes only its own store.
  const std::string status = me_hex({{1, 5, 31}, {6, 8, 0}, {44, 44, 1}});
  codec::nic_supp_source = 2;
  decode_260b(status);
  EXPECT_EQ(codec::NIC_Supp_ADSB_Current.nic_a, 1);
  codec::nic_supp_source = 3;
  decode_260b(status);
  EXPECT_EQ(codec::NIC_Supp_ADSB_History.nic_a, 1);
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_a, 0);
  codec::nic_supp_source = 0;
  decode_260b(status);
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_a, 1);
}

TEST_F(Es260bTest, SurfacePositionAgainstTheReference) {
  // Surface frames resolve against this reference. Because the first frame is even, the odd one
  // that follows completes the pair.
  codec::cpr_reference_latitude = 45.0;
  codec::cpr_reference_longitude = 10.0;
  // Movement code 10 falls in the 1 kt to 2 kt band, and heading code 32 in steps of 360/128 gives
  // 90 degrees.
  const std::string head =
      "Register=06 (0x6); Type Code=7 (0x7); Movement=1.852km/h(1kt)<Gnd Speed<=3.704km/h(2kt) (0xA); "
      "Heading/Gnd Track Status=Valid Data (0x1); Heading/Gnd Track=90.0000" DEG
      " (0x20); "
      "Time=Synchronized (0x1); ";
  EXPECT_EQ(decode_260b(me_hex({{1, 5, 7},
                                {6, 12, 10},
                                {13, 13, 1},
                                {14, 20, 32},
                                {21, 21, 1},
                                {22, 22, 0},
                                {23, 39, 26214},
                                {40, 56, 99615}})),
            head +
                "Compact Position Reporting=Even (0x0); Latitude=NA (0x6666); Longitude=NA (0x1851F); Rc=NA; "
                "NIC=NA");
  // Coordinates print with six decimals, so the small rounding of the position words shows as
  // 45.299994 and 10.200002.
  EXPECT_EQ(decode_260b(me_hex({{1, 5, 7},
                                {6, 12, 10},
                                {13, 13, 1},
                                {14, 20, 32},
                                {21, 21, 1},
                                {22, 22, 1},
                                {23, 39, 91313},
                                {40, 56, 84760}})),
            head + "Compact Position Reporting=Odd (0x1); Latitude=45.299994" DEG
                   " (0x164B1); Longitude=10.200002" DEG " (0x14B18); Rc=<0.1nmi(185.2m); NIC=8*");
}

TEST_F(Es260bTest, SurfaceAndAirborneFramesDoNotPair) {
  decode_260b(kEvenFrame);
  const std::string surface_odd = me_hex({{1, 5, 7}, {22, 22, 1}, {23, 39, 74158}, {40, 56, 50194}});
  // This surface odd frame has the same position words as the airborne odd frame, yet it does not
  // pair with the held airborne even frame.
  EXPECT_NE(decode_260b(surface_odd).find("Latitude=NA"), std::string::npos);
}

TEST_F(Es260bTest, IdentificationFromTheLiterature) {
  // 8D4840D6202CC371C32CE0576098
  EXPECT_EQ(
      decode_260b("202CC371C32CE0"),
      "Register=08 (0x8); Type Code=4 (0x4); ADS-B Emitter Cat=No Info (0x0); Aircraft ID=\"KLM1023 \"");
  // Each six-bit character code maps to one printed character: 0 prints '-' and 27 prints '*'. The
  // six characters left at zero print '-', giving eight characters in all.
  EXPECT_EQ(decode_260b(me_hex({{1, 5, 2}, {6, 8, 1}, {9, 14, 0}, {15, 20, 27}})),
            "Register=08 (0x8); Type Code=2 (0x2); ADS-B Emitter Cat=Surface Emergency Vehicle (0x1); "
            "Aircraft ID=\"-*------\"");
  // This decoder prints reserved categories in hex even under type code 1.
  EXPECT_EQ(value_of(decode_260b(me_hex({{1, 5, 1}, {6, 8, 3}})), "ADS-B Emitter Cat"), "Reserved (0x3)");
}

TEST_F(Es260bTest, GroundSpeedVelocityFromTheLiterature) {
  // 8D485020994409940838175B284F: ground speed about 159 kt, track about 182.9 deg, -832 ft/min.
  const std::string text = decode_260b("99440994083817");
  EXPECT_EQ(text,
            "Register=09 (0x9); Type Code=19 (0x13); Subtype Code=1 (0x1); Intent Change Flag=No Change (0x0); "
            "Reserved Bit A=(0x1); NACv=Unknown or >=10m/s (0x0); E/W Direction=West (0x1); E/W Velocity=8kts (0x9); "
            "N/S Direction=South (0x1); N/S Velocity=159kts (0xA0); Vertical Rate Source=Geometric (0x0); "
            "Vertical Rate Sign=Down (0x1); Vertical Rate=832ft/min (0xE); Reserved Bits B=(0x0); "
            "Diff from Baro Alt Sign=Geometric above Barometric (0x0); Diff from Baro Alt=550ft (0x17)");
  // The text gives components; ground speed and track follow from them as in the literature.
  const double ew = -std::atof(value_of(text, "E/W Velocity").c_str());
  const double ns = -std::atof(value_of(text, "N/S Velocity").c_str());
  EXPECT_NEAR(std::hypot(ew, ns), 159.2, 0.05);
  // atan2(ew, ns) measures from north toward east. Adding 360 before fmod maps the result into 0
  // to 360.
  EXPECT_NEAR(std::fmod(std::atan2(ew, ns) * 180.0 / M_PI + 360.0, 360.0), 182.88, 0.01);
}

TEST_F(Es260bTest, AirspeedVelocityFromTheLiterature) {
  // 8DA05F219B06B6AF189400CBC33F: heading 243.98 deg, true airspeed 375 kt, -2304 ft/min.
  EXPECT_EQ(
      decode_260b("9B06B6AF189400"),
      "Register=09 (0x9); Type Code=19 (0x13); Subtype Code=3 (0x3); Intent Change Flag=No Change (0x0); "
      "Reserved Bit A=(0x0); NACv=Unknown or >=10m/s (0x0); Heading Status=Data Available (0x1); "
      "Heading=243.9843750" DEG
      " (0x2B6); Airspeed Type=True (0x1); Airspeed=375kts (0x178); "
      "Vertical Rate Source=Barometric (0x1); Vertical Rate Sign=Down (0x1); Vertical Rate=2304ft/min "
      "(0x25); "
      "Reserved Bits B=(0x0); Diff from Barometric Alt Sign=Geometric above Barometric (0x0); "
      "Diff from Baro Alt=No Info (0x0)");
}

// One case: the ME field, the item label to look up, and its expected value, with name identifying
// the case in failures.
struct MeItemCase {
  const char* name;
  std::string me;
  const char* label;
  const char* value;
};

TEST_F(Es260bTest, VelocityLimits) {
  // Code 1 is zero, so code 2 gives 1 kt in subtype 1. Subtypes 2 and 4 scale by 4, so code 3
  // gives 8 kts. Code 0 shows No Info. Top codes give ">" ceilings, and heading code 1023 gives
  // 1023*360/1024 degrees.
  const MeItemCase cases[] = {
      {"ew_1023_st2", me_hex({{1, 5, 19}, {6, 8, 2}, {15, 24, 1023}}), "E/W Velocity", ">4086.0kts (0x3FF)"},
      {"ew_1023_st1", me_hex({{1, 5, 19}, {6, 8, 1}, {15, 24, 1023}}), "E/W Velocity", ">1021.5kts (0x3FF)"},
      {"ew_2_st1", me_hex({{1, 5, 19}, {6, 8, 1}, {15, 24, 2}}), "E/W Velocity", "1kts (0x2)"},
      {"ns_3_st2", me_hex({{1, 5, 19}, {6, 8, 2}, {26, 35, 3}}), "N/S Velocity", "8kts (0x3)"},
      {"ns_0", me_hex({{1, 5, 19}, {6, 8, 2}, {26, 35, 0}}), "N/S Velocity", "No Info (0x0)"},
      {"airspeed_1023_st4", me_hex({{1, 5, 19}, {6, 8, 4}, {26, 35, 1023}}), "Airspeed",
       ">4086.0kts (0x3FF)"},
      {"airspeed_2_st4", me_hex({{1, 5, 19}, {6, 8, 4}, {26, 35, 2}}), "Airspeed", "4kts (0x2)"},
      {"vr_511", me_hex({{1, 5, 19}, {6, 8, 1}, {38, 46, 511}}), "Vertical Rate", ">32608ft/min (0x1FF)"},
      {"vr_0", me_hex({{1, 5, 19}, {6, 8, 1}, {38, 46, 0}}), "Vertical Rate", "No Info (0x0)"},
      {"vr_2", me_hex({{1, 5, 19}, {6, 8, 3}, {38, 46, 2}}), "Vertical Rate", "64ft/min (0x2)"},
      {"heading_1023", me_hex({{1, 5, 19}, {6, 8, 3}, {15, 24, 1023}}), "Heading",
       "359.6484375" DEG " (0x3FF)"},
  };
  for (const MeItemCase& c : cases) EXPECT_EQ(value_of(decode_260b(c.me), c.label), c.value) << c.name;
}

TEST_F(Es260bTest, NoPositionInformation) {
  const std::string zero = me_hex({{1, 5, 0}});
  // Type code 0 carries no position, but its register follows the last operational status subtype:
  // 05 at first, 06 after a surface status.
  const std::string items = "; Type Code=0 (0x0); No Position Information; Rc=Unknown; NIC=0";
  EXPECT_EQ(decode_260b(zero), "Register=05 (0x5)" + items);
  decode_260b(me_hex({{1, 5, 31}, {6, 8, 1}}));  // surface operational status
  EXPECT_EQ(decode_260b(zero), "Register=06 (0x6)" + items);
  codec::reset_state_on_session_open();
  // After reset_state_on_session_open the register is Unknown and the no-position, Rc and NIC
  // items are left out entirely.
  EXPECT_EQ(decode_260b(zero), "Register=Unknown; Type Code=0 (0x0)");
  // An altitude always gives register 05.
  EXPECT_EQ(decode_260b(me_hex({{1, 5, 0}, {9, 20, 0xC38}})),
            "Register=05 (0x5)" + items + "; Altitude=38000ft (0xC38)");
}

// Each case compares the entire text, so an added, dropped or reordered item fails. Formats
// without a decoded body print Register=Unknown and their codes. Test subtype 0 opens with "Test
// Message" in place of a register. Emergency, RA, target state and status formats name registers
// 61, 62 and 65.
TEST_F(Es260bTest, WholeTextsOfSmallFormats) {
  const struct {
    const char* name;
    std::string me;
    const char* text;
  } cases[] = {
      {"reserved_24", me_hex({{1, 5, 24}}), "Register=Unknown; Type Code=24 (0x18)"},
      {"reserved_30", me_hex({{1, 5, 30}, {6, 8, 1}}), "Register=Unknown; Type Code=30 (0x1E)"},
      {"velocity_st0", me_hex({{1, 5, 19}, {6, 8, 0}}),
       "Register=Unknown; Type Code=19 (0x13); Subtype Code=0 (0x0)"},
      {"velocity_st5", me_hex({{1, 5, 19}, {6, 8, 5}}),
       "Register=Unknown; Type Code=19 (0x13); Subtype Code=5 (0x5)"},
      {"test_st0", me_hex({{1, 5, 23}, {6, 8, 0}}),
       "Test Message; Type Code=23 (0x17); Subtype Code=0 (0x0)"},
      {"test_st7", me_hex({{1, 5, 23}, {6, 8, 7}}),
       "Register=Unknown; Type Code=23 (0x17); Subtype Code=7 (0x7)"},
      {"status_st0", me_hex({{1, 5, 28}, {6, 8, 0}}),
       "Register=Unknown; Type Code=28 (0x1C); Subtype Code=0 (0x0)"},
      {"status_st3", me_hex({{1, 5, 28}, {6, 8, 3}}),
       "Register=Unknown; Type Code=28 (0x1C); Subtype Code=3 (0x3)"},
      {"tss_st0", me_hex({{1, 5, 29}, {6, 7, 0}}),
       "Register=Unknown; Type Code=29 (0x1D); Subtype Code=0 (0x0)"},
      {"tss_st2", me_hex({{1, 5, 29}, {6, 7, 2}, {8, 8, 1}}),
       "Register=Unknown; Type Code=29 (0x1D); Subtype Code=2 (0x2)"},
      {"opstatus_st2", me_hex({{1, 5, 31}, {6, 8, 2}}),
       "Register=Unknown; Type Code=31 (0x1F); Subtype Code=2 (0x2)"},
      {"emergency_7700", me_hex({{1, 5, 28}, {6, 8, 1}, {9, 11, 1}, {12, 24, 0xAAA}}),
       "Register=61 (0x61); Type Code=28 (0x1C); Subtype Code=1 (0x1); Emergency=General (0x1); "
       "Mode A=7700 (0xAAA); Reserved=(0x0)"},
      {"emergency_reserved", me_hex({{1, 5, 28}, {6, 8, 1}, {9, 11, 7}, {12, 24, 0}, {25, 56, 0xFFFFFFFF}}),
       "Register=61 (0x61); Type Code=28 (0x1C); Subtype Code=1 (0x1); Emergency=Reserved (0x7); "
       "Mode A=0000 (0x0); Reserved=(0xFFFFFFFF)"},
      {"ra_address",
       me_hex({{1, 5, 28},
               {6, 8, 2},
               {9, 9, 1},
               {10, 10, 1},
               {23, 23, 1},
               {27, 27, 1},
               {29, 30, 1},
               {31, 54, 0x0A1B2C}}),
       "Register=61 (0x61); Type Code=28 (0x1C); Subtype Code=2 (0x2); ARA ME Bit 9=One Threat (0x1); "
       "ARA ME Bit 10=Corrective (0x1); ARA ME Bit 11=Upward Sense (0x0); ARA ME Bit 12=Not Increased Rate "
       "(0x0); "
       "ARA ME Bit 13=Not Sense Reversal (0x0); ARA ME Bit 14=Not Altitude Crossing (0x0); "
       "ARA ME Bit 15=Vertical Speed Limit (0x0); ACAS III Reserved=(0x0); "
       "RAC ME Bit 23=Do Not Pass Below - Active (0x1); RAC ME Bit 24=Do Not Pass Above - Inactive (0x0); "
       "RAC ME Bit 25=Do Not Turn Left - Inactive (0x0); RAC ME Bit 26=Do Not Turn Right - Inactive (0x0); "
       "RA Terminated=Terminated (0x1); MTE=No or One Threat (0x0); TTI=Mode S Address (0x1); "
       "Threat Address=0x0A1B2C (0xA1B2C)"},
      {"ra_range_bearing",
       me_hex({{1, 5, 28}, {6, 8, 2}, {28, 28, 1}, {29, 30, 2}, {31, 43, 0x100}, {44, 50, 2}, {51, 56, 60}}),
       "Register=61 (0x61); Type Code=28 (0x1C); Subtype Code=2 (0x2); ARA ME Bit 9=More Than One Threat "
       "(0x0); "
       "ARA ME Bit 10=No Correction Upward (0x0); ARA ME Bit 11=Not Require Positive Climb (0x0); "
       "ARA ME Bit 12=No Correction Downward (0x0); ARA ME Bit 13=Not Require Positive Descend (0x0); "
       "ARA ME Bit 14=Not Require Crossing (0x0); ARA ME Bit 15=Not Sense Reversal (0x0); "
       "ACAS III Reserved=(0x0); RAC ME Bit 23=Do Not Pass Below - Inactive (0x0); "
       "RAC ME Bit 24=Do Not Pass Above - Inactive (0x0); RAC ME Bit 25=Do Not Turn Left - Inactive (0x0); "
       "RAC ME Bit 26=Do Not Turn Right - Inactive (0x0); RA Terminated=Generating (0x0); "
       "MTE=Two or More Threats (0x1); TTI=Altitude/Range/Bearing (0x2); TIDA=-1200ft (0x100); "
       "TIDR=0.10" PM "0.05nmi (0x2); TIDB=Between 354" DEG " and 360" DEG " (0x3C)"},
      {"ra_no_vertical", me_hex({{1, 5, 28}, {6, 8, 2}, {10, 22, 0x1FFF}, {29, 30, 3}}),
       "Register=61 (0x61); Type Code=28 (0x1C); Subtype Code=2 (0x2); ARA ME Bit 9=More Than One Threat "
       "(0x0); "
       "ARA=No Vertical RA (0x0); RAC ME Bit 23=Do Not Pass Below - Inactive (0x0); "
       "RAC ME Bit 24=Do Not Pass Above - Inactive (0x0); RAC ME Bit 25=Do Not Turn Left - Inactive (0x0); "
       "RAC ME Bit 26=Do Not Turn Right - Inactive (0x0); RA Terminated=Generating (0x0); "
       "MTE=No or One Threat (0x0); TTI=Not Assigned (0x3)"},
      {"target_state",
       me_hex({{1, 5, 29},  {6, 7, 1},   {8, 8, 1},     {9, 9, 0},    {10, 20, 1126}, {21, 29, 268},
               {30, 30, 1}, {31, 31, 0}, {32, 39, 128}, {40, 43, 10}, {44, 44, 1},    {45, 46, 3},
               {47, 47, 1}, {48, 48, 1}, {49, 49, 0},   {50, 50, 1},  {51, 51, 0},    {52, 52, 0},
               {53, 53, 1}, {54, 54, 1}, {55, 56, 2}}),
       "Register=62 (0x62); Type Code=29 (0x1D); Subtype Code=1 (0x1); SIL Supplement=Per Sample (0x1); "
       "Selected Altitude Type=MCP/FCU (0x0); Selected Altitude=36000ft (0x466); "
       "Barometric Pressure=1013.6mb (0x10C); Selected Heading Status=Valid (0x1); "
       "Selected Heading Sign=Positive (0x0); Selected Heading=90.0" DEG " (0x80); NACp=EPU<10m (0xA); "
       "NIC Baro=Cross-checked (0x1); SIL=<=1e-7/sample (0x3); MCP/FCU Mode Bit=Valid (0x1); "
       "Autopilot=Engaged (0x1); VNAV Mode=Not Engaged (0x0); Altitude Hold Mode=Engaged (0x1); "
       "ADS-R Flag Reserved=(0x0); Approach Mode=Not Engaged (0x0); TCAS=Operational (0x1); "
       "LNAV Mode=Engaged (0x1); Reserved=(0x2)"},
  };
  // The case name is streamed so that a failure points to its case.
  for (const auto& c : cases) EXPECT_EQ(decode_260b(c.me), c.text) << c.name;
}

TEST_F(Es260bTest, OperationalStatusVersionTwo) {
  const std::string airborne =
      me_hex({{1, 5, 31},  {6, 8, 0},   {9, 10, 0},  {11, 11, 1}, {12, 12, 1},    {13, 14, 2}, {15, 15, 0},
              {16, 16, 1}, {17, 18, 1}, {19, 19, 1}, {20, 20, 1}, {21, 24, 5},    {25, 26, 0}, {27, 27, 1},
              {28, 28, 0}, {29, 29, 1}, {30, 30, 1}, {31, 32, 2}, {33, 40, 0xA5}, {41, 43, 2}, {44, 44, 0},
              {45, 48, 9}, {49, 50, 2}, {51, 52, 3}, {53, 53, 1}, {54, 54, 1},    {55, 55, 0}, {56, 56, 1}});
  // Every field of the airborne capability and operational mode blocks is printed, followed by the
  // common block from bit 41 on.
  EXPECT_EQ(
      decode_260b(airborne),
      "Register=65 (0x65); Type Code=31 (0x1F); Subtype Code=0 (0x0); Airborne CC=(0x0); "
      "TCAS=Operational (0x1); 1090ES IN=Capable (0x1); Reserved ME Bits 13 and 14=(0x2); "
      "ARV=Not Capable (0x0); TS=Capable (0x1); TC=TC+0 Only (0x1); UAT IN=Capable (0x1); "
      "ADS-R Reserved=(0x1); Reserved ME Bits 21 thru 24=(0x5); Airborne OM=(0x0); TCAS RA=Active (0x1); "
      "Ident Switch=Inactive (0x0); Reserved Rx ATC=(0x1); Single Antenna=Non-Diversity (0x1); "
      "SDA=<=1e-5/flight hr[C] (0x2); Airborne Operational Mode Reserved=(0xA5); "
      "ADS-B Version=DO-260B/ED-102A/DO-242B (0x2); NIC Supplement A=(0x0); NACp=EPU<30m (0x9); "
      "GVA=<=45m (0x2); SIL=<=1e-7/hr (0x3); NIC Baro=Cross-checked (0x1); HRD=Magnetic North (0x1); "
      "SIL Supplement=Per Hour (0x0); ADS-R Flag Reserved=(0x1)");
  // The airborne status records subtype 0. NoPositionInformation shows this value choosing the
  // register of type code 0 frames.
  EXPECT_EQ(codec::last_opstatus_subtype, 0);

  const std::string surface =
      me_hex({{1, 5, 31},   {6, 8, 1},   {9, 10, 0},  {11, 11, 1},  {12, 12, 0}, {13, 14, 0}, {15, 15, 1},
              {16, 16, 0},  {17, 19, 3}, {20, 20, 1}, {21, 24, 10}, {25, 26, 0}, {27, 27, 0}, {28, 28, 1},
              {29, 29, 0},  {30, 30, 0}, {31, 32, 1}, {33, 35, 5},  {36, 40, 1}, {41, 43, 2}, {44, 44, 1},
              {45, 48, 11}, {49, 50, 3}, {51, 52, 2}, {53, 53, 1},  {54, 54, 0}, {55, 55, 1}, {56, 56, 0}});
  EXPECT_EQ(
      decode_260b(surface),
      "Register=65 (0x65); Type Code=31 (0x1F); Subtype Code=1 (0x1); Surface CC=(0x0); "
      "Reserved ME Bit 11= (0x1); 1090ES IN=Not Capable (0x0); Reserved ME Bits 13 and 14=(0x0); "
      "B2 Low=Non-Transponder-Based (0x1); UAT IN=Not Capable (0x0); NACv=<1m/s (0x3); "
      "NIC Supplement C=(0x1); Length/Width=65m/59.5m (0xA); Surface OM=(0x0); TCAS RA=Inactive (0x0); "
      "Ident Switch=Active (0x1); Reserved Rx ATC=(0x0); Single Antenna=Diversity (0x0); "
      "SDA=<=1e-3/flight hr[D] (0x1); GPS Lateral Ant=Right/2m (0x5); GPS Longitudinal Ant=Sensor (0x1); "
      "ADS-B Version=DO-260B/ED-102A/DO-242B (0x2); NIC Supplement A=(0x1); NACp=EPU<3m (0xB); "
      "Reserved ME Bits 49 and 50=(0x3); SIL=<=1e-5/sample (0x2); Track/Heading=Heading (0x1); "
      "HRD=True North (0x0); SIL Supplement=Per Sample (0x1); ADS-R Flag Reserved=(0x0)");
  EXPECT_EQ(codec::last_opstatus_subtype, 1);
  // The surface status stores supplement A from bit 44 and supplement C from bit 20 in the Gicb
  // store.
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_a, 1);
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_c, 1);
}

TEST_F(Es260bTest, OperationalStatusReservedFormatsAndOtherVersions) {
  // Reserved capability class: nothing else of the block, not even the operational mode.
  const std::string cc_reserved = decode_260b(me_hex({{1, 5, 31}, {6, 8, 0}, {9, 10, 1}, {41, 43, 2}}));
  EXPECT_NE(cc_reserved.find("Subtype Code=0 (0x0); Airborne CC=Reserved (0x1); ADS-B Version="), std::string::npos)
      << cc_reserved;
  // A reserved surface operational mode in bits 25 and 26 still lets the length and width item
  // print before it.
  const std::string om_reserved = decode_260b(me_hex({{1, 5, 31}, {6, 8, 1}, {25, 26, 3}, {41, 43, 2}}));
  EXPECT_NE(om_reserved.find("Length/Width=No Data (0x0); Surface OM=Reserved (0x3); ADS-B Version="),
            std::string::npos)
      << om_reserved;
  // Version 1: no capability items, the common block still there, supplement A stored.
  EXPECT_EQ(
      decode_260b(me_hex({{1, 5, 31},
                          {6, 8, 0},
                          {9, 24, 0xFFFF},
                          {41, 43, 1},
                          {44, 44, 1},
                          {45, 48, 9},
                          {49, 50, 2},
                          {51, 52, 3},
                          {53, 53, 1}})),
      "Register=65 (0x65); Type Code=31 (0x1F); Subtype Code=0 (0x0); ADS-B Version=DO-260A/DO-242A (0x1); "
      "NIC Supplement A=(0x1); NACp=EPU<30m (0x9); GVA=<=45m (0x2); SIL=<=1e-7/hr (0x3); "
      "NIC Baro=Cross-checked (0x1); HRD=True North (0x0); SIL Supplement=Per Hour (0x0); "
      "ADS-R Flag Reserved=(0x0)");
  // The version 1 frame leaves supplement A at 1 in the Gicb store.
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_a, 1);
  // A reserved version value 5 still prints the common block starting with supplement A.
  EXPECT_NE(
      decode_260b(me_hex({{1, 5, 31}, {41, 43, 5}})).find("ADS-B Version=Reserved (0x5); NIC Supplement A"),
      std::string::npos);
}

TEST_F(Es260bTest, RefusedInputChangesNothing) {
  // The even frame held here must survive every refused call below.
  decode_260b(kEvenFrame);
  const struct {
    const char* me;
    short df;
    unsigned short ca;
  } cases[] = {
      {"58C386435CC41", 17, 0},     {"58C386435CC4120", 17, 0}, {"", 17, 0},
      {"58C386435CC412", 18, 2},    {"58C386435CC412", 19, 1},  {"58C386435CC412", 11, 0},
      {"58C386435CC412", 20, 0},    {"58C386435CC41G", 17, 0},  {"0x58C386435CC41", 17, 0},
      {"58C3 6435CC412", 17, 0},
  };
  // Each refused input gives "--": 13, 15 or 0 digits, DF 18 with CA 2, DF 19 with CA 1, DF 11 or
  // 20, a non-hex digit, a prefixed 13-digit field, or an embedded space.
  for (const auto& c : cases)
    EXPECT_EQ(decode_260b(c.me, c.df, c.ca), "--") << c.me << " " << c.df << " " << c.ca;
  // A null field pointer is refused the same way.
  EXPECT_EQ(std::string(codec::Parse_Trans_MS_ME_Field_260B(17, 0, nullptr)), "--");
  // The held even frame is still the literature one.
  EXPECT_NE(decode_260b(kOddFrame).find("Latitude=52.265780" DEG), std::string::npos);
}

TEST_F(Es260bTest, AcceptedFormats) {
  const struct {
    short df;
    unsigned short ca;
  } cases[] = {{17, 0}, {17, 7}, {18, 0}, {18, 1}, {19, 0}};
  // DF 17 is accepted with any CA, DF 18 with 0 or 1, and DF 19 with 0.
  for (const auto& c : cases) {
    EXPECT_EQ(value_of(decode_260b("202CC371C32CE0", c.df, c.ca), "Aircraft ID"), "\"KLM1023 \"")
        << c.df << " " << c.ca;
  }
  // Lower-case digits, and "0X" as well as "0x".
  EXPECT_EQ(value_of(decode_260b("0X202cc371c32ce0"), "Aircraft ID"), "\"KLM1023 \"");
}

}  // namespace
