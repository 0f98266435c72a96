/*
 * Tests the exported functions that split a raw reply hex string into DF, bits 6-8, AA, II and a
 * decoded ME text, and the exports that decode a given ME or MB field. A Conversion pre-fills
 * every output, calls one export and keeps its status. This shows which outputs an export writes
 * on success, on an undecodable reply and while the test abort flag is set. ME texts are compared
 * with the codec's own Parse_Trans decoders, and published frames are checked field by field with
 * value_of.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/codec/codec_exports.h"
#include "driver/codec/commb.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/reply_codec.h"
#include "driver/codec/state.h"
#include "driver/testsys/abort_flag.h"
#include "tests/driver/codec/codec_test_util.h"

namespace {

// One conversion call with the buffer sizes the API asks of its callers, outputs pre-filled
// so that untouched ones show.
struct Conversion {
  char data[256] = {};
  short df = -7, bit6_8 = -7, ii = -7, imf = -7;
  char aa[40] = "untouched";
  char me[2048] = "untouched";
  long status = 0;

  // snprintf cuts a raw string after 255 characters and always terminates data.
  explicit Conversion(const std::string& raw) { std::snprintf(data, sizeof data, "%s", raw.c_str()); }
  // The ADS-B export has no IMF output, so imf keeps -7 after it. On success, lon and lat become
  // the stored CPR reference.
  Conversion& adsb(double lon = 0.0, double lat = 0.0) {
    status = Quorvin2_ADS_B_Convert_Raw_To_Fields(data, &df, &bit6_8, aa, &ii, me, lon, lat);
    return *this;
  }
  Conversion& tisb(double lon = 0.0, double lat = 0.0) {
    status = Quorvin2_TIS_B_Convert_Raw_To_Fields(data, &df, &bit6_8, aa, &ii, me, &imf, lon, lat);
    return *this;
  }
  Conversion& adsr(double lon = 0.0, double lat = 0.0) {
    status = Quorvin2_ADS_R_Convert_Raw_To_Fields(data, &df, &bit6_8, aa, &ii, me, &imf, lon, lat);
    return *this;
  }
  // The plain conversion takes no reference position and hands back the ME field undecoded.
  Conversion& raw() {
    status = Quorvin2_ADS_B_Convert_Raw(data, &df, &bit6_8, aa, &ii, me);
    return *this;
  }
  std::string text() const { return me; }
};

using codec_test::value_of;

// strtod reads the leading number of the value and stops at the first character that is not part
// of it, such as the 0xB0 byte after the latitude degrees.
double degrees_of(const std::string& text, const std::string& label) {
  return std::strtod(value_of(text, label).c_str(), nullptr);
}

class ConversionExports : public codec_test::FreshCodecState {
 protected:
  // Resetting the reply words and clearing the abort flag keeps a stored frame or a set flag from
  // one test out of the next. TearDown clears the flag again so it cannot reach tests outside this
  // fixture.
  void SetUp() override {
    FreshCodecState::SetUp();
    codec::reset_reply_words_to_load();
    quorvin::test_exec_abort_flag = 0;
  }
  void TearDown() override { quorvin::test_exec_abort_flag = 0; }
};

// Known-good input whose expected DF 17, AA 4840D6, II 8 and ME hex are used by the tests below.
constexpr const char* kIdent = "8D4840D6202CC371C32CE0576098";

TEST_F(ConversionExports, ReplyThatDoesNotDecodeGivesInvalidFirstParameter) {
  ASSERT_EQ(Quorvin2_Set_SurfacePos_Reference(3.5, 52.5), 0);
  // The inputs are empty, one character short of the 28 hex digits, one with a different leading
  // byte, and non-hex text.
  for (const char* raw : {"", "8D4840D6202CC371C32CE057609", "C04840D6202CC371C32CE0576098", "zz"}) {
    for (int which = 0; which < 3; ++which) {
      Conversion c(raw);
      // which picks the ADS-B, TIS-B or ADS-R export in turn, each given a reference of 9, 9 that
      // must not be stored.
      which == 0 ? c.adsb(9.0, 9.0) : which == 1 ? c.tisb(9.0, 9.0) : c.adsr(9.0, 9.0);
      EXPECT_EQ(c.status, -1005) << raw;
      EXPECT_EQ(c.df, 0);
      EXPECT_EQ(c.bit6_8, 0);
      EXPECT_STREQ(c.aa, "--");
      EXPECT_EQ(c.ii, 0);
      EXPECT_STREQ(c.me, "--");
      // On failure, numeric outputs become 0 and text outputs "--", except imf: ADS-B leaves it
      // alone, while TIS-B and ADS-R set it to 2.
      EXPECT_EQ(c.imf, which == 0 ? -7 : 2);
    }
  }
  Conversion c("");
  EXPECT_EQ(c.raw().status, -1005);
  EXPECT_STREQ(c.me, "--");
  EXPECT_EQ(codec::cpr_reference_longitude, 3.5) << "a failed conversion keeps the reference";
  EXPECT_EQ(codec::cpr_reference_latitude, 52.5);
}

TEST_F(ConversionExports, SquitterWithOrWithoutPrefixGivesTheSameOutputs) {
  // The expected ME comes from the ADS-B decoder fed the same 14 ME hex digits with a 0x prefix.
  const std::string expected_me = codec::Parse_Trans_MS_ME_Field_260B(17, 5, "0x202CC371C32CE0");
  for (const std::string& raw : {std::string(kIdent), std::string("0x") + kIdent}) {
    Conversion c(raw);
    EXPECT_EQ(c.adsb(4.0, 51.0).status, 0);
    EXPECT_EQ(c.df, 17);
    EXPECT_EQ(c.bit6_8, 5);
    EXPECT_STREQ(c.aa, "4840D6");
    EXPECT_EQ(c.ii, 8) << "last four bits of the squitter";
    EXPECT_EQ(c.text(), expected_me);
    EXPECT_EQ(codec::cpr_reference_longitude, 4.0);
    EXPECT_EQ(codec::cpr_reference_latitude, 51.0);
  }
}

TEST_F(ConversionExports, ReplyWithoutMeFieldDecodesToNothing) {
  Conversion c("5D00ABCD000003");  // DF11
  EXPECT_EQ(c.adsb().status, 0);
  EXPECT_EQ(c.df, 11);
  EXPECT_EQ(c.bit6_8, 5);
  EXPECT_STREQ(c.aa, "00ABCD");
  EXPECT_EQ(c.ii, 3);
  // A reply type with no ME field still succeeds with status 0 and fills DF, bits 6-8, AA and II;
  // only the ME output is "--".
  EXPECT_STREQ(c.me, "--");

  // DF4: bits 6-8 are written "0x2", so their decimal reading is 0; the slots are taken as
  // they stand (AA from DR, II from UM).
  Conversion d("22FFE010123456");
  EXPECT_EQ(d.adsb().status, 0);
  EXPECT_EQ(d.df, 4);
  EXPECT_EQ(d.bit6_8, 0);
  EXPECT_STREQ(d.aa, "1F");
  EXPECT_EQ(d.ii, 0x3F);
  EXPECT_STREQ(d.me, "--");
}

TEST_F(ConversionExports, ConvertRawLeavesTheMeFieldUndecoded) {
  Quorvin2_Set_SurfacePos_Reference(1.0, 2.0);
  Conversion c(kIdent);
  EXPECT_EQ(c.raw().status, 0);
  EXPECT_EQ(c.df, 17);
  EXPECT_STREQ(c.aa, "4840D6");
  // The output is the ME hex with a 0x prefix, the same form the Parse_Trans decoders are given
  // elsewhere in this file.
  EXPECT_STREQ(c.me, "0x202CC371C32CE0");
  EXPECT_EQ(codec::cpr_reference_longitude, 1.0) << "no reference is stored";
}

TEST_F(ConversionExports, TisbAndAdsrSetImfThroughTheirDecoders) {
  // DF18 CF 2 (fine TIS-B) and CF 6 (ADS-R), both carrying the identification ME.
  short imf = 9;
  const std::string tisb_me = codec::Parse_Trans_MS_ME_Field_TISB(18, 2, "0x202CC371C32CE0", &imf);
  const short tisb_imf = imf;
  Conversion t("924840D6202CC371C32CE0576098");
  EXPECT_EQ(t.tisb().status, 0);
  EXPECT_EQ(t.bit6_8, 2);
  EXPECT_EQ(t.text(), tisb_me);
  EXPECT_EQ(t.imf, tisb_imf);

  imf = 9;
  const std::string adsr_me = codec::Parse_Trans_MS_ME_Field_ADSR(18, 6, "0x202CC371C32CE0", &imf);
  const short adsr_imf = imf;
  Conversion r("964840D6202CC371C32CE0576098");
  EXPECT_EQ(r.adsr().status, 0);
  EXPECT_EQ(r.bit6_8, 6);
  EXPECT_EQ(r.text(), adsr_me);
  EXPECT_EQ(r.imf, adsr_imf);
}

TEST_F(ConversionExports, ParseExportsCopyTheDecodersTexts) {
  char out[2048] = "untouched";
  char me[] = "202CC371C32CE0";
  EXPECT_EQ(Quorvin2_Parse_MS_ME_Field_ADSB(17, 5, me, out), 0);
  EXPECT_EQ(std::string(out), codec::Parse_Trans_MS_ME_Field_260B(17, 5, me));
  EXPECT_EQ(Quorvin2_Parse_MS_ME_Field_TISB(18, 2, me, out), 0);
  short imf = 0;
  EXPECT_EQ(std::string(out), codec::Parse_Trans_MS_ME_Field_TISB(18, 2, me, &imf));
  EXPECT_EQ(Quorvin2_Parse_MS_ME_Field_ADSR(18, 6, me, out), 0);
  EXPECT_EQ(std::string(out), codec::Parse_Trans_MS_ME_Field_ADSR(18, 6, me, &imf));
  // A two-digit ME does not decode, yet the export still returns 0 and writes "--".
  char bad[] = "12";
  EXPECT_EQ(Quorvin2_Parse_MS_ME_Field_ADSB(17, 5, bad, out), 0);
  EXPECT_STREQ(out, "--");

  EXPECT_EQ(Quorvin2_Parse_MS_MB_Field_GICB(5, me, out), 0);
  EXPECT_EQ(std::string(out), codec::Parse_Trans_MS_MB_Field(5, me));
  EXPECT_EQ(value_of(out, "Register"), "08 (0x8)");
  EXPECT_EQ(Quorvin2_Parse_MS_MB_Field_GICB(0x11, me, out), 0);
  EXPECT_EQ(std::string(out), codec::Parse_Trans_MS_MB_Field(0x11, me));
}

TEST_F(ConversionExports, EveryExportRefusesWhileTheAbortFlagIsSet) {
  Quorvin2_Set_SurfacePos_Reference(1.0, 2.0);
  // With any nonzero flag, every export returns -1003 before writing an output or storing a
  // reference.
  quorvin::test_exec_abort_flag = 3;
  Conversion c(kIdent);
  EXPECT_EQ(c.adsb(5.0, 6.0).status, -1003);
  EXPECT_EQ(c.tisb().status, -1003);
  EXPECT_EQ(c.adsr().status, -1003);
  EXPECT_EQ(c.raw().status, -1003);
  EXPECT_EQ(c.df, -7);
  EXPECT_EQ(c.imf, -7);
  EXPECT_STREQ(c.aa, "untouched");
  EXPECT_STREQ(c.me, "untouched");
  char out[2048] = "untouched";
  char me[] = "202CC371C32CE0";
  EXPECT_EQ(Quorvin2_Parse_MS_ME_Field_ADSB(17, 5, me, out), -1003);
  EXPECT_EQ(Quorvin2_Parse_MS_ME_Field_TISB(18, 2, me, out), -1003);
  EXPECT_EQ(Quorvin2_Parse_MS_ME_Field_ADSR(18, 6, me, out), -1003);
  EXPECT_EQ(Quorvin2_Parse_MS_MB_Field_GICB(5, me, out), -1003);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(Quorvin2_Set_SurfacePos_Reference(7.0, 8.0), -1003);
  // The refused Set_SurfacePos_Reference leaves the reference at 1, 2.
  EXPECT_EQ(codec::cpr_reference_longitude, 1.0);
  EXPECT_EQ(codec::cpr_reference_latitude, 2.0);
}

// Independent vectors from the public Mode S / ADS-B decoding literature; expected values
// follow from the published formulas (the texts' own formats where the codec fixes them).
TEST_F(ConversionExports, LiteratureIdentification) {
  Conversion c(kIdent);
  ASSERT_EQ(c.adsb().status, 0);
  EXPECT_EQ(value_of(c.text(), "Register"), "08 (0x8)");
  EXPECT_EQ(value_of(c.text(), "Type Code"), "4 (0x4)");
  EXPECT_EQ(value_of(c.text(), "Aircraft ID"), "\"KLM1023 \"");
}

TEST_F(ConversionExports, LiteratureAirbornePositionPair) {
  constexpr const char* kEven = "8D40621D58C382D690C8AC2863A7";
  constexpr const char* kOdd = "8D40621D58C386435CC412692AD6";
  struct Case {
    const char* first;
    const char* latest;
    double lat, lon;
  } cases[] = {{kOdd, kEven, 52.2572021484375, 3.91937255859375},
               {kEven, kOdd, 52.26578017412606, 3.938912527901786}};
  for (const auto& c : cases) {
    // Calling SetUp again clears the frame stored by the previous case, so each case starts with
    // no earlier frame. The two cases expect different positions because the latest frame of the
    // pair is the one decoded.
    SetUp();
    Conversion first(c.first);
    ASSERT_EQ(first.adsb().status, 0);
    EXPECT_EQ(value_of(first.text(), "Latitude").substr(0, 4), "NA (") << "one frame decodes no position";
    Conversion latest(c.latest);
    ASSERT_EQ(latest.adsb().status, 0);
    const std::string t = latest.text();
    EXPECT_EQ(value_of(t, "Register"), "05 (0x5)");
    EXPECT_EQ(value_of(t, "Altitude"), "38000ft (0xC38)");
    EXPECT_NEAR(degrees_of(t, "Latitude"), c.lat, 1e-6) << t;
    EXPECT_NEAR(degrees_of(t, "Longitude"), c.lon, 1e-6) << t;
    EXPECT_NE(value_of(t, "Latitude").find("\xB0"), std::string::npos);
  }
}

TEST_F(ConversionExports, LiteratureGroundSpeedVelocity) {
  Conversion c("8D485020994409940838175B284F");
  ASSERT_EQ(c.adsb().status, 0);
  const std::string t = c.text();
  EXPECT_EQ(value_of(t, "Register"), "09 (0x9)");
  EXPECT_EQ(value_of(t, "Subtype Code"), "1 (0x1)");
  EXPECT_EQ(value_of(t, "E/W Direction"), "West (0x1)");
  // The knots are one less than the raw field: 0x9 gives 8, and 0xA0 (160) gives 159. The vertical
  // rate is (raw - 1) * 64, so 0xE (14) gives 832.
  EXPECT_EQ(value_of(t, "E/W Velocity"), "8kts (0x9)");
  EXPECT_EQ(value_of(t, "N/S Direction"), "South (0x1)");
  EXPECT_EQ(value_of(t, "N/S Velocity"), "159kts (0xA0)");
  EXPECT_EQ(value_of(t, "Vertical Rate Sign"), "Down (0x1)");
  EXPECT_EQ(value_of(t, "Vertical Rate"), "832ft/min (0xE)");
  // Ground speed about 159 kt on a track of about 182.9 degrees from the two components.
  const double ew = -std::atof(value_of(t, "E/W Velocity").c_str());
  const double ns = -std::atof(value_of(t, "N/S Velocity").c_str());
  EXPECT_NEAR(std::hypot(ew, ns), 159.2, 0.05);
  EXPECT_NEAR(std::fmod(std::atan2(ew, ns) * 180.0 / M_PI + 360.0, 360.0), 182.88, 0.01);
}

TEST_F(ConversionExports, LiteratureAirspeedVelocity) {
  Conversion c("8DA05F219B06B6AF189400CBC33F");
  ASSERT_EQ(c.adsb().status, 0);
  const std::string t = c.text();
  EXPECT_EQ(value_of(t, "Subtype Code"), "3 (0x3)");
  EXPECT_EQ(value_of(t, "Heading Status"), "Data Available (0x1)");
  // The heading is raw * 360 / 1024, so 0x2B6 = 694 gives 243.984375, printed to seven decimals.
  EXPECT_EQ(value_of(t, "Heading"), "243.9843750\xB0 (0x2B6)");
  EXPECT_EQ(value_of(t, "Airspeed Type"), "True (0x1)");
  // The airspeed is the raw field minus one (0x178 = 376 gives 375), and the rate is (0x25 - 1) *
  // 64 = 2304.
  EXPECT_EQ(value_of(t, "Airspeed"), "375kts (0x178)");
  EXPECT_EQ(value_of(t, "Vertical Rate Sign"), "Down (0x1)");
  EXPECT_EQ(value_of(t, "Vertical Rate"), "2304ft/min (0x25)");
}

}  // namespace
