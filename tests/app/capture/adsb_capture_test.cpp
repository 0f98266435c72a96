/*
 * Tests read_adsb_file, which reads a capture file whose passed replies are listed under
 * [AIRBORNE] as airborne messages and under [GROUND] or [SURFACE] as surface messages. Each test
 * builds the file text with the fixture helpers, writes it with capture(), reads it, and checks
 * the two message lists, captured_message_total and the airborne and surface decoded-parameter
 * stores. The stores keep their values between reads unless clear_adsb_stores is called, and the
 * tests depend on this.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/capture/adsb_capture.h"
#include "tests/app/capture/capture_fixture.h"

namespace varnel {
namespace {

using testing::kIdent;
using testing::kPosition;
using testing::kSurfacePos;
using testing::kVelocity;
using testing::me_bits;
using testing::register_reply;
using testing::ReplyPosition;
using testing::uf4_line;

// Adds nothing to CaptureFixture; it only names the test suite.
class AdsbCapture : public CaptureFixture {};

TEST_F(AdsbCapture, ReadsPassedRepliesOfEachSectionAndTheirFirstMeField) {
  ReplyPosition failed;
  failed.lat_status = "FAIL";
  ReplyPosition second = failed;
  second.lat_deg = "40";
  ReplyPosition later;
  later.lat_deg = "41";
  // This text yields five airborne messages: the hand-written ident line and the four PASS
  // position replies, including those whose latitude status failed. The FAIL velocity reply is
  // skipped.
  const std::string text = register_reply("PASS", 1, kIdent) +  // before any section: nothing
                           "[AIRBORNE]\n" +
                           // Zero and lower-case fields are not ME fields; the next one is.
                           "PASS,a,b,c,d,e,10597059,00000000000000,202cc371c32ce0, \"" + kIdent + "\" ,x\n" +
                           register_reply("FAIL", 777, kVelocity) + register_reply("PASS", 10597059, kPosition, failed) +
                           register_reply("PASS", 10597059, kPosition, second) +
                           register_reply("PASS", 10597059, kPosition) +  // status PASS: taken
                           register_reply("PASS", 10597059, kPosition, later) + uf4_line("FAIL", "35000") +
                           "[ANTENNA]\nANT, Bottom\n[GROUND]\n" + register_reply("PASS", 42, kSurfacePos) +
                           "[SURFACE]\n" + register_reply("PASS", 43, kIdent);
  EXPECT_STREQ(read_adsb_file(capture("a.ads", text).c_str()), "PASS");

  ASSERT_EQ(airborne_message_count, 5);
  EXPECT_STREQ(airborne_messages[0].me_hex, kIdent);
  EXPECT_EQ(airborne_messages[0].address, 10597059);
  EXPECT_STREQ(airborne_messages[1].me_hex, kPosition);
  ASSERT_EQ(surface_message_count, 2);
  EXPECT_EQ(surface_messages[0].address, 42);
  EXPECT_EQ(surface_messages[1].address, 43);
  // Seven is the five airborne messages plus the two surface ones; the ANT line between sections
  // does not end the capture.
  EXPECT_EQ(captured_message_total, 7);

  // The first reply with a passed latitude sets the position. The failed ones before it, including
  // the 40-degree one, and the 41-degree one after it leave it alone.
  const DecodedParam& lat = adsb_airborne_store.reported_latitude();
  EXPECT_STREQ(lat.text, "39 02 15.25 N");
  EXPECT_EQ(lat.present, 1);
  EXPECT_EQ(lat.value, 39037569);  // 39 + 2/60 + 15.25/3600 degrees
  const DecodedParam& lon = adsb_airborne_store.reported_longitude();
  EXPECT_STREQ(lon.text, "077 30 00.50 W");
  EXPECT_EQ(lon.present, 1);
  // W makes the value negative. 77 + 30/60 + 0.5/3600 = 77.5001388… degrees, kept as millionths
  // cut toward zero, so -77500138 and not -77500139.
  EXPECT_EQ(lon.value, -77500138);
  // The surface reply with a surface position fills the surface reference position.
  EXPECT_EQ(adsb_surface_store.reported_latitude().present, 1);

  EXPECT_EQ(adsb_airborne_store.uf4_altitude().present, 0);
  // A single ANT line sets the antenna in both stores, whichever section follows it.
  for (DecodedParamStore* s : {&adsb_airborne_store, &adsb_surface_store}) {
    EXPECT_STREQ(s->antenna_tested().text, "Bottom");
    EXPECT_EQ(s->antenna_tested().present, 1);
  }
}

TEST_F(AdsbCapture, PositionOfAReplyWithoutPassedLatitudeIsReadButAbsent) {
  ReplyPosition p;
  p.lat_status = "FAIL";
  p.lat_sec = "0700";
  // The position still gets text and value, and only present stays 0. Seconds "0700" read as
  // 07.00, so 39 + 2/60 + 7/3600 gives 39035277.
  read_adsb_file(capture("a.ads", "[AIRBORNE]\n" + register_reply("PASS", 5, kPosition, p)).c_str());
  EXPECT_STREQ(adsb_airborne_store.reported_latitude().text, "39 02 07.00 N");
  EXPECT_EQ(adsb_airborne_store.reported_latitude().value, 39035277);
  EXPECT_EQ(adsb_airborne_store.reported_latitude().present, 0);
}

TEST_F(AdsbCapture, PositionsThatAreNoPositionStayAbsentWithoutValue) {
  struct Case {
    const char* hemisphere;
    const char* degrees;
  } cases[] = {{"NORTH", "39"}, {"NORT", "2000"}, {"NORT", "99999999999"}};
  // Each case pairs a hemisphere word and degree field that the reader does not take as a
  // latitude.
  for (const auto& c : cases) {
    clear_adsb_stores();
    ReplyPosition p;
    p.lat_hemi = c.hemisphere;
    p.lat_deg = c.degrees;
    read_adsb_file(capture("a.ads", "[AIRBORNE]\n" + register_reply("PASS", 5, kPosition, p)).c_str());
    EXPECT_EQ(adsb_airborne_store.reported_latitude().present, 0) << c.hemisphere << " " << c.degrees;
    EXPECT_EQ(adsb_airborne_store.reported_latitude().value, 0) << c.hemisphere << " " << c.degrees;
  }
  // A degree field as long as the line allows is cut to the record's 49 characters.
  clear_adsb_stores();
  ReplyPosition p;
  p.lat_deg = std::string(300, '9');
  read_adsb_file(capture("a.ads", "[AIRBORNE]\n" + register_reply("PASS", 5, kPosition, p)).c_str());
  EXPECT_EQ(std::string(adsb_airborne_store.reported_latitude().text), std::string(49, '9'));
}

TEST_F(AdsbCapture, UpToThirtyMessagesPerStateTheRestDropped) {
  std::string text = "[AIRBORNE]\n";
  for (int i = 1; i <= 31; ++i) text += register_reply("PASS", i, kIdent);
  read_adsb_file(capture("a.ads", text).c_str());
  // The 31st reply is dropped, and kept replies stay in file order, so index 29 holds address 30.
  EXPECT_EQ(airborne_message_count, 30);
  EXPECT_EQ(airborne_messages[29].address, 30);
  EXPECT_EQ(surface_message_count, 0);
}

TEST_F(AdsbCapture, FailAndUnopenedAndTheRecordsAFailedReadKeeps) {
  // A file that cannot be opened gives this error text instead of PASS or FAIL.
  EXPECT_STREQ(read_adsb_file((dir_ / "missing.ads").c_str()), "ERROR: Unable To Open File");
  const std::string text = "[AIRBORNE]\n" + register_reply("FAIL", 5, kIdent) + uf4_line("PASS", " 35000 ") +
                           "ANT,Top\n";
  // The altitude is read trimmed from a passed UF4 line even though the only reply failed and the
  // read returns FAIL.
  EXPECT_STREQ(read_adsb_file(capture("a.ads", text).c_str()), "FAIL");
  EXPECT_STREQ(adsb_airborne_store.uf4_altitude().text, "35000");
  EXPECT_EQ(adsb_airborne_store.uf4_altitude().value, 35000);
  EXPECT_EQ(adsb_airborne_store.uf4_altitude().present, 1);
  // A later UF4 line without a passed status, and an unknown antenna word, clear them.
  read_adsb_file(capture("b.ads", uf4_line("FAIL", "36000") + "ANT,top\n").c_str());
  EXPECT_EQ(adsb_airborne_store.uf4_altitude().present, 0);
  EXPECT_STREQ(adsb_airborne_store.uf4_altitude().text, "35000");
  EXPECT_EQ(adsb_surface_store.antenna_tested().present, 0);
  EXPECT_STREQ(adsb_surface_store.antenna_tested().text, "");
}

TEST_F(AdsbCapture, ShortAndOverlongLines) {
  // No comma after the address: the line is ignored; a line over 1,024 characters is cut.
  const std::string text = "[AIRBORNE]\nPASS,1,2,3,4,5,77\n" + std::string("PASS,1,2,3,4,5,78,") + std::string(1100, 'x') +
                           ",\"" + kIdent + "\"\n";
  // Neither line yields a message, so the read returns FAIL.
  EXPECT_STREQ(read_adsb_file(capture("a.ads", text).c_str()), "FAIL");
  EXPECT_EQ(airborne_message_count, 0);
}

}  // namespace
}  // namespace varnel
