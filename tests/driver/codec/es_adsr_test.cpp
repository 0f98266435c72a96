/*
 * Tests the ADS-R decoder, which turns the 14-hex-digit ME field of an accepted frame into one
 * semicolon-separated text and reports an IMF value through the fixture's imf. Refused input gives
 * "--" and leaves imf at 77. Accepted input sets imf to the frame's IMF bit, or to 2 for every
 * message type shown here that carries no IMF. Several cases depend on state the decoder shares
 * with other decoders: held CPR frames used for position pairing, the NIC supplement stores
 * selected by nic_supp_source, and last_opstatus_subtype, which operational status messages write.
 * Calls inside one case run in order, so earlier decodes set up the state that later expectations
 * read.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/codec/es_decoders.h"
#include "tests/driver/codec/codec_test_util.h"

namespace {

using codec_test::me_hex;

using EsAdsrTest = codec_test::ImfDecoderTest<codec::Parse_Trans_MS_ME_Field_ADSR, 6>;

// Only DF 18 with CF 6 is accepted. Each refused pair sits one step from an accepted value, so a
// range check that is off by one on either field fails here.
TEST_F(EsAdsrTest, OnlyDf18Cf6IsTaken) {
  const struct {
    short df;
    unsigned short cf;
  } refused[] = {{17, 6}, {18, 0}, {18, 2}, {18, 5}, {18, 7}, {19, 6}};
  for (const auto& c : refused) {
    // decode takes the ME text, then CF, then DF; the streamed pair names the combination that
    // failed.
    EXPECT_EQ(decode("202CC371C32CE0", c.cf, c.df), "--") << c.df << " " << c.cf;
    EXPECT_EQ(imf, 77);
  }
  // Thirteen digits, one short of a full ME, are refused even though every digit is valid hex.
  EXPECT_EQ(decode("202CC371C32CE"), "--");
  EXPECT_EQ(imf, 77);
  // The same ME with a "0x" prefix is accepted. Identification carries no IMF, so imf becomes 2.
  EXPECT_EQ(decode("0x202CC371C32CE0"),
            "Register=ADS-R; Type Code=4 (0x4); ADS-B Emitter Cat=No Info (0x0); Aircraft ID=\"KLM1023 \"");
  EXPECT_EQ(imf, 2);
}

// Airborne CPR pairing uses only frames held by the ADS-R decoder, and ME bit 8 is read as IMF
// rather than as a NIC supplement.
TEST_F(EsAdsrTest, AirbornePositionsWithImfAndOwnFrames) {
  // Both frames share this prefix; only the CPR flag, the coordinates, Rc and NIC differ between
  // them.
  const std::string head = "Register=ADS-R; Type Code=11 (0xB); Surveillance Status=No Info (0x0); IMF=Mode A (0x1); "
                           "Altitude=38000ft (0xC38); Time=Unsynchronized (0x0); ";
  // A DO-260B even frame is no partner for an ADS-R odd frame.
  codec::Parse_Trans_MS_ME_Field_260B(17, 0, "58C382D690C8AC");
  // Without a held ADS-R even frame the odd frame cannot be resolved, so latitude and longitude
  // show NA next to their raw CPR values, and Rc and NIC show NA.
  EXPECT_EQ(decode("59C386435CC412"), head + "Compact Position Reporting=Odd (0x1); Latitude=NA (0x121AE); "
                                             "Longitude=NA (0xC412); Rc=NA; NIC=NA");
  // The IMF bit of this type-11 frame is 1, printed as Mode A.
  EXPECT_EQ(imf, 1);
  // The ADS-R even frame pairs with the held ADS-R odd frame; ME 8 is no NIC supplement here.
  EXPECT_EQ(decode("59C382D690C8AC"), head + "Compact Position Reporting=Even (0x0); Latitude=52.257202" DEG
                                             " (0x16B48); Longitude=3.919373" DEG
                                             " (0xC8AC); Rc=<0.1nmi(185.2m); NIC=8*");
}

// The NIC used for a position comes from the supplements of an ADS-R operational status, and the
// ADS-B store is left alone.
TEST_F(EsAdsrTest, NicSupplementsComeFromAdsrOperationalStatus) {
  decode("58C382D690C8AC");  // type code 11 current, supplements forgotten
  // Airborne status, version 2: supplement B in ME 20, supplement A in ME 44.
  decode(me_hex({{1, 5, 31}, {6, 8, 0}, {20, 20, 1}, {41, 43, 2}, {44, 44, 1}}));
  // With nic_supp_source left as the fixture sets it, both supplements land in the history store.
  EXPECT_EQ(codec::NIC_Supp_ADSR_History.nic_a, 1);
  EXPECT_EQ(codec::NIC_Supp_ADSR_History.nic_b, 1);
  // The ADS-B GICB store stays 0, so the ADS-R status wrote nowhere else.
  EXPECT_EQ(codec::NIC_Supp_ADSB_Gicb.nic_a, 0);
  // The odd frame pairs with the even frame decoded first. With supplements A and B both set, it
  // reports NIC 9 with Rc <75m, where the same frames gave NIC 8* without them.
  EXPECT_NE(decode("58C386435CC412").find("; Rc=<75m; NIC=9"), std::string::npos);
}

// nic_supp_source decides which ADS-R store an operational status writes to.
TEST_F(EsAdsrTest, SupplementSourceSelectsTheStore) {
  // Airborne status with only supplement A set.
  const std::string status = me_hex({{1, 5, 31}, {6, 8, 0}, {44, 44, 1}});
  codec::nic_supp_source = 2;
  decode(status);
  EXPECT_EQ(codec::NIC_Supp_ADSR_Current.nic_a, 1);
  // The history store stays 0, so with source 2 only the current store is written.
  EXPECT_EQ(codec::NIC_Supp_ADSR_History.nic_a, 0);
  codec::nic_supp_source = 3;  // the history store, as for any value but 2
  decode(status);
  EXPECT_EQ(codec::NIC_Supp_ADSR_History.nic_a, 1);
}

// A surface position (type 8) carries IMF in the bit where an airborne position carries time.
TEST_F(EsAdsrTest, SurfacePositionImfInPlaceOfTime) {
  // Heading code 127 prints 127 × 360/128 = 357.1875°. ME bit 21 is set, so IMF reads Mode A. The
  // CPR fields are all zero and the position prints NA.
  const std::string text = decode(me_hex({{1, 5, 8}, {6, 12, 124}, {13, 13, 1}, {14, 20, 127}, {21, 21, 1}}));
  EXPECT_EQ(text, "Register=ADS-R; Type Code=8 (0x8); Movement=324.1km/h(175kt)<Gnd Speed (0x7C); "
                  "Heading/Gnd Track Status=Valid Data (0x1); Heading/Gnd Track=357.1875" DEG " (0x7F); "
                  "IMF=Mode A (0x1); Compact Position Reporting=Even (0x0); Latitude=NA (0x0); Longitude=NA (0x0); "
                  "Rc=NA; NIC=NA");
  EXPECT_EQ(imf, 1);
}

// Complete texts together with the imf each one leaves. Subtypes the decoder does not handle print
// "Register=Unknown" followed only by their codes, and they still set imf to 2.
TEST_F(EsAdsrTest, WholeTexts) {
  const struct {
    const char* name;
    std::string me;
    const char* text;
    short imf;
  } cases[] = {
      {"no_position", me_hex({{1, 5, 0}}), "Register=ADS-R; Type Code=0 (0x0); No Position Information", 2},
      {"no_position_altitude", me_hex({{1, 5, 0}, {9, 20, 0xC38}}),
       "Register=ADS-R; Type Code=0 (0x0); No Position Information; Altitude=38000ft (0xC38)", 2},
      {"velocity_st0", me_hex({{1, 5, 19}, {6, 8, 0}, {9, 9, 1}}),
       "Register=Unknown; Type Code=19 (0x13); Subtype Code=0 (0x0)", 2},
      {"velocity", "99C40994083817",
       "Register=ADS-R; Type Code=19 (0x13); Subtype Code=1 (0x1); IMF=Mode A (0x1); Reserved Bit A=(0x1); "
       "NACv=Unknown or >=10m/s (0x0); E/W Direction=West (0x1); E/W Velocity=8kts (0x9); "
       "N/S Direction=South (0x1); N/S Velocity=159kts (0xA0); Vertical Rate Source=Geometric (0x0); "
       "Vertical Rate Sign=Down (0x1); Vertical Rate=832ft/min (0xE); Reserved Bits B=(0x0); "
       "Diff from Baro Alt Sign=Geometric above Barometric (0x0); Diff from Baro Alt=550ft (0x17)",
       1},
      {"test_message", me_hex({{1, 5, 23}, {6, 8, 0}}), "Register=ADS-R; Type Code=23 (0x17); Subtype Code=0 (0x0)", 2},
      {"test_st1", me_hex({{1, 5, 23}, {6, 8, 1}}), "Register=Unknown; Type Code=23 (0x17); Subtype Code=1 (0x1)", 2},
      {"reserved_27", me_hex({{1, 5, 27}}), "Register=Unknown; Type Code=27 (0x1B)", 2},
      {"resolution_advisory", me_hex({{1, 5, 28}, {6, 8, 2}}),
       "Register=Unknown; Type Code=28 (0x1C); Subtype Code=2 (0x2)", 2},
      {"emergency", me_hex({{1, 5, 28}, {6, 8, 1}, {9, 11, 4}, {12, 24, 0xAAA}, {25, 55, 0x7FFFFFFF}, {56, 56, 0}}),
       "Register=ADS-R; Type Code=28 (0x1C); Subtype Code=1 (0x1); Emergency=No Communications (0x4); "
       "Mode A=7700 (0xAAA); Reserved=(0x7FFFFFFF); IMF=Address (0x0)",
       0},
      {"target_state_st0", me_hex({{1, 5, 29}, {6, 7, 0}}),
       "Register=Unknown; Type Code=29 (0x1D); Subtype Code=0 (0x0)", 2},
      {"target_state", me_hex({{1, 5, 29}, {6, 7, 1}, {51, 51, 1}}),
       "Register=ADS-R; Type Code=29 (0x1D); Subtype Code=1 (0x1); SIL Supplement=Per Hour (0x0); "
       "Selected Altitude Type=MCP/FCU (0x0); Selected Altitude=No Data (0x0); "
       "Barometric Pressure=No Data (0x0); Selected Heading Status=Invalid (0x0); "
       "Selected Heading Sign=Positive (0x0); Selected Heading=No Data (0x0); "
       "NACp=EPU>=18.52km(10nmi) (0x0); NIC Baro=Not Cross-checked (0x0); SIL=Unknown or >1e-3/hr (0x0); "
       "MCP/FCU Mode Bit=Invalid (0x0); Autopilot=Not Engaged (0x0); VNAV Mode=Not Engaged (0x0); "
       "Altitude Hold Mode=Not Engaged (0x0); IMF=Mode A (0x1); Approach Mode=Not Engaged (0x0); "
       "TCAS=Not Operational (0x0); LNAV Mode=Not Engaged (0x0); Reserved=(0x0)",
       1},
      {"opstatus_airborne",
       me_hex({{1, 5, 31}, {6, 8, 0}, {11, 11, 1}, {13, 14, 3}, {20, 20, 1}, {21, 24, 9}, {29, 29, 1},
               {33, 40, 0x81}, {41, 43, 2}, {51, 52, 3}, {56, 56, 1}}),
       "Register=ADS-R; Type Code=31 (0x1F); Subtype Code=0 (0x0); TCAS=Operational (0x1); "
       "1090ES IN=Not Capable (0x0); Reserved=(0x3); ARV=Not Capable (0x0); TS=Not Capable (0x0); "
       "TC=Not Capable (0x0); UAT IN=Not Capable (0x0); NIC Supplement B=(0x1); Reserved=(0x9); "
       "TCAS RA=Inactive (0x0); Ident Switch=Inactive (0x0); Reserved Rx ATC=(0x1); "
       "Single Antenna=Diversity (0x0); SDA=>1e-3/flight hr or Unknown[N/A] (0x0); Reserved=(0x81); "
       "ADS-B Version=DO-260B/ED-102A/DO-242B (0x2); NIC Supplement A=(0x0); NACp=EPU>=18.52km(10nmi) (0x0); "
       "GVA=Unknown or >150m (0x0); SIL=<=1e-7/hr (0x3); NIC Baro=Not Cross-checked (0x0); "
       "HRD=True North (0x0); SIL Supplement=Per Hour (0x0); IMF=Mode A (0x1)",
       1},
      {"opstatus_surface",
       me_hex({{1, 5, 31}, {6, 8, 1}, {11, 11, 1}, {13, 14, 1}, {20, 20, 1}, {25, 26, 2}, {41, 43, 2},
               {49, 50, 3}, {55, 55, 1}}),
       "Register=ADS-R; Type Code=31 (0x1F); Subtype Code=1 (0x1); Reserved=(0x1); 1090ES IN=Not Capable (0x0); "
       "Reserved=(0x1); B2 Low=(0x0); UAT IN=Not Capable (0x0); NACv=Unknown or >=10m/s (0x0); "
       "NIC Supplement C=(0x1); Length/Width=No Data (0x0); Surface OM=Reserved (0x2); "
       "ADS-B Version=DO-260B/ED-102A/DO-242B (0x2); NIC Supplement A=(0x0); NACp=EPU>=18.52km(10nmi) (0x0); "
       "Reserved=(0x3); SIL=Unknown or >1e-3/sample (0x0); Track/Heading=Track Angle (0x0); "
       "HRD=True North (0x0); SIL Supplement=Per Sample (0x1); IMF=Address (0x0)",
       0},
      {"opstatus_cc_reserved", me_hex({{1, 5, 31}, {6, 8, 0}, {9, 10, 2}, {41, 43, 2}}),
       "Register=ADS-R; Type Code=31 (0x1F); Subtype Code=0 (0x0); Airborne CC=Reserved (0x2); "
       "ADS-B Version=DO-260B/ED-102A/DO-242B (0x2); NIC Supplement A=(0x0); NACp=EPU>=18.52km(10nmi) (0x0); "
       "GVA=Unknown or >150m (0x0); SIL=Unknown or >1e-3/hr (0x0); NIC Baro=Not Cross-checked (0x0); "
       "HRD=True North (0x0); SIL Supplement=Per Hour (0x0); IMF=Address (0x0)",
       0},
  };
  for (const auto& c : cases) {
    // The case name is streamed so that a failure shows which row broke.
    EXPECT_EQ(decode(c.me), c.text) << c.name;
    EXPECT_EQ(imf, c.imf) << c.name;
  }
  // opstatus_surface is the only row that sets NIC Supplement C. The value is still in the history
  // store after the later rows have run.
  EXPECT_EQ(codec::NIC_Supp_ADSR_History.nic_c, 1);
}

// The subtype of the last operational status is a word shared with the DO-260B decoder, and it
// changes how both decoders treat type code 0.
TEST_F(EsAdsrTest, OperationalStatusSetsTheSharedSubtypeWord) {
  decode(me_hex({{1, 5, 31}, {6, 8, 1}}));
  EXPECT_EQ(codec::last_opstatus_subtype, 1);
  // After a surface status (subtype 1), the DO-260B decoder prints an all-zero ME with Register=06
  // and adds Rc and NIC items.
  EXPECT_EQ(std::string(codec::Parse_Trans_MS_ME_Field_260B(17, 0, "00000000000000")),
            "Register=06 (0x6); Type Code=0 (0x0); No Position Information; Rc=Unknown; NIC=0");
  codec::reset_opstatus_subtype();
  // Once the word is reset, the ADS-R decoder prints type code 0 as Register=Unknown without the
  // "No Position Information" text.
  EXPECT_EQ(decode("00000000000000"), "Register=Unknown; Type Code=0 (0x0)");
}

}  // namespace
