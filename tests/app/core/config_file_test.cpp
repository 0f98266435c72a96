/*
 * Tests config_file_text and read_config_file against the global settings records.
 * set_example_records fills the records with known values; the writer's output must match a fixed
 * list of sections inside its frame, and writing then reading must restore each key. ReaderRules
 * feeds small hand-written files, each read starting from reset_settings plus sentinel values, and
 * checks both the bit set read_config_file returns and which settings change. Files are put in
 * place with write_file and read back by the same name.
 */
#include "app/core/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/settings.h"
#include "tests/app/core/framed_file_check.h"
#include "tests/app/core/shell_fixture.h"

namespace varnel {
namespace {

// Gives the records distinct values so each written key can be told apart; it starts from
// reset_settings, so keys not set here, such as Static Auto Config, keep their reset values.
void set_example_records() {
  reset_settings();
  app_settings.app_mode = 1;
  // Ordered as comm port, baud rate, data bits, parity, stop bits and port, as the expected Calder
  // lines show; parity 0 writes NONE, 1 writes ODD and 2 writes EVEN.
  calder_link = {3, 9600, 8, 0, 1, 2};
  copy_text(instrument_identity.calder_sn, "C-1001");
  copy_text(instrument_identity.calder_exp, "12-31-2026");
  // The cast assigns only the six port fields of the base, leaving the cable losses to the lines
  // that follow.
  static_cast<InstrumentPortSettings&>(brask_link) = {5, 115200, 8, 2, 1, 1};
  brask_link.cable_loss_top_direct_db = -1.5;
  brask_link.cable_loss_bottom_direct_db = -2.25;
  brask_link.cable_loss_top_antenna_db = -0.4;
  brask_link.cable_loss_bottom_antenna_db = -3.0;
  copy_text(instrument_identity.brask_sn, "B 77");
  copy_text(instrument_identity.brask_exp, "01-15-2027");
  // This port value 0 is not what Pellam Port writes: the expected 1 there matches g.rf_port.
  pellam_link = {4, 4800, 8, 1, 1, 0};
  auto& g = generator_settings;
  copy_text(g.ip_address, "192.168.0.10");
  copy_text(g.sbas, "AUTO");
  copy_text(instrument_identity.pellam_sn, "P9");
  copy_text(instrument_identity.pellam_exp, "06-30-2026");
  g.rf_port = 1;
  g.rf_level = -120;
  // 5.4 is written as 5 and reads back as 5.0, while 250.26 knots is written with one decimal as
  // 250.3.
  g.delay_time_min = 5.4;
  g.test_distance_nmi = 500.0;
  g.test_speed_kts = 250.26;
  g.bearing_deg = 45.0;
  copy_text(g.clock, "USER");
  g.start_month = 6;
  g.start_day = 15;
  g.start_year = 2025;
  g.start_hour = 12;
  g.start_minute = 30;
  g.start_second = 0;
  g.position_source = 1;
  app_settings.report_format = 1;
  copy_text(aircraft_summary.operator_, "Acme Air");
  copy_text(aircraft_summary.type, "Jet");
  copy_text(aircraft_summary.cert_date, "01-01-2020");
  copy_text(aircraft_summary.street, "1 Main St.");
  copy_text(aircraft_summary.zip, "12345");
  aircraft_summary.military = 1;
  copy_text(aircraft_summary.flight_id, "ABC123");
  copy_text(aircraft_summary.tail_number, "N123AB");
  copy_text(app_settings.atc_generator, "Brask");
  app_settings.filter_enable = 1;
  app_settings.dynamic_auto_config = 1;
  app_settings.position_format = 2;
  app_settings.auto_scroll = 1;
  // Reference coordinates are written with ten decimals, so 47.5 appears as 47.5000000000.
  position_reference.longitude_deg = -122.3456789012;
  position_reference.latitude_deg = 47.5;
  position_reference.altitude_ft = 432;
}

class ConfigFile : public ShellFixture {};

TEST_F(ConfigFile, TextHasTheBannerSectionsAndEndBlock) {
  set_example_records();
  // The same date is passed to check_frame_and_take_sections, which checks the frame and returns
  // the section text for comparison.
  const std::string text = config_file_text("07-04-2026");
  // The sections as the file format lays them out, for the records above.
  const std::string expected = expected_config_sections({
      {"App Mode", "1"},
      {"Calder Comm Port", "3"}, {"Calder Baud Rate", "9600"}, {"Calder Data Bits", "8"}, {"Calder Parity", "NONE"},
      {"Calder Stop Bits", "1"}, {"Calder Port", "2"}, {"Calder SN", "C-1001"}, {"Calder Exp", "12-31-2026"},
      {"Brask Comm Port", "5"}, {"Brask Baud Rate", "115200"}, {"Brask Data Bits", "8"}, {"Brask Parity", "EVEN"},
      {"Brask Stop Bits", "1"}, {"Brask Port", "1"}, {"Brask SN", "B 77"}, {"Brask Exp", "01-15-2027"},
      {"Brask Top Direct Cable Loss", "-1.50"}, {"Brask Bottom Direct Cable Loss", "-2.25"},
      {"Brask Top Antenna Cable Loss", "-0.40"}, {"Brask Bottom Antenna Cable Loss", "-3.00"},
      {"Pellam Comm Port", "4"}, {"Pellam Baud Rate", "4800"}, {"Pellam Data Bits", "8"}, {"Pellam Parity", "ODD"},
      {"Pellam Stop Bits", "1"}, {"Pellam IP Address", "192.168.0.10"}, {"Pellam SBAS", "AUTO"}, {"Pellam SN", "P9"},
      {"Pellam Exp", "06-30-2026"}, {"Pellam Port", "1"}, {"Pellam RF Level", "-120"}, {"Pellam Delay Time", "5"},
      {"Pellam Test Distance", "500"}, {"Pellam Test Speed", "250.3"}, {"Pellam Bearing", "45.0"},
      {"Pellam Clock", "USER"}, {"Pellam Month", "6"}, {"Pellam Day", "15"}, {"Pellam Year", "2025"},
      {"Pellam Hour", "12"}, {"Pellam Minute", "30"}, {"Pellam Second", "0"}, {"Pellam Position Source", "1"},
      {"Report Format", "1"},
      {"Operator", "Acme Air"}, {"Type", "Jet"}, {"CertDate", "01-01-2020"}, {"Street", "1 Main St."},
      {"Zip", "12345"}, {"Military", "1"}, {"Flight ID", "ABC123"}, {"Tail Number", "N123AB"},
      {"ATC Generator", "Brask"},
      {"Filter Enable", "1"},
      {"Static Auto Config", "0"}, {"Dynamic Auto Config", "1"}, {"Position Format", "2"}, {"Auto Scroll", "1"},
      {"Dynamic Intervention", "0"},
      {"Longitude Reference", "-122.3456789012"}, {"Latitude Reference", "47.5000000000"},
      {"Altitude Reference", "432"}});
  EXPECT_EQ(check_frame_and_take_sections(text, "07-04-2026"), expected);
}

TEST_F(ConfigFile, WrittenFileReadsBackEveryKey) {
  set_example_records();
  write_file("varnel.cfg", config_file_text("07-04-2026"));
  // Copies taken before reset_settings, so the text records can be compared byte for byte after
  // the read.
  const auto before_summary = aircraft_summary;
  const auto before_identity = instrument_identity;
  reset_settings();
  // 15 is also the result of the trailer-sections case in ReaderRules; results combine as bitwise
  // ORs, e.g. 2 | 4 for a file with Calder and Pellam keys.
  EXPECT_EQ(read_config_file("varnel.cfg"), 15);
  EXPECT_EQ(app_settings.app_mode, 1);
  EXPECT_EQ(calder_link.comm_port, 3);
  EXPECT_EQ(calder_link.port, 2);
  // Parity comes back as the number 2 that EVEN was written from.
  EXPECT_EQ(brask_link.parity, 2);
  EXPECT_EQ(brask_link.baud_rate, 115200);
  EXPECT_DOUBLE_EQ(brask_link.cable_loss_bottom_direct_db, -2.25);
  EXPECT_DOUBLE_EQ(brask_link.cable_loss_top_antenna_db, -0.4);
  EXPECT_EQ(pellam_link.parity, 1);
  EXPECT_STREQ(generator_settings.ip_address, "192.168.0.10");
  EXPECT_EQ(generator_settings.rf_level, -120);
  EXPECT_DOUBLE_EQ(generator_settings.delay_time_min, 5.0);  // whole numbers only
  EXPECT_DOUBLE_EQ(generator_settings.test_speed_kts, 250.3);
  EXPECT_STREQ(generator_settings.clock, "USER");
  EXPECT_EQ(generator_settings.start_year, 2025);
  EXPECT_EQ(generator_settings.position_source, 1);
  EXPECT_EQ(app_settings.report_format, 1);
  // Only the summary bytes before test_date are compared, so test_date and the fields after it are
  // left out of this check.
  EXPECT_EQ(0, std::memcmp(&aircraft_summary, &before_summary, offsetof(AircraftSummary, test_date)));
  EXPECT_EQ(0, std::memcmp(&instrument_identity, &before_identity, sizeof before_identity));
  EXPECT_STREQ(app_settings.atc_generator, "Brask");
  EXPECT_EQ(app_settings.filter_enable, 1);
  EXPECT_EQ(app_settings.position_format, 2);
  EXPECT_EQ(app_settings.auto_scroll, 1);
  EXPECT_DOUBLE_EQ(position_reference.longitude_deg, -122.3456789012);
  EXPECT_DOUBLE_EQ(position_reference.latitude_deg, 47.5);
  EXPECT_EQ(position_reference.altitude_ft, 432);
}

// Whatever the writer prints reads back equal: texts at their fields' full length, and
// reals so large that the fixed decimals print hundreds of digits.
TEST_F(ConfigFile, LongestValuesReadBackEqual) {
  set_example_records();
  // Each summary text gets 99 copies of its own letter, a, b, c and so on, so a value read into
  // the wrong field would show.
  for (std::size_t i = 0; i < kSummaryTextCount; ++i)
    copy_text(summary_text(aircraft_summary, i), std::string(99, static_cast<char>('a' + i)));
  // Each identity text gets 99 S characters.
  for (char* t : {instrument_identity.calder_sn, instrument_identity.calder_exp, instrument_identity.brask_sn,
                  instrument_identity.brask_exp, instrument_identity.pellam_sn, instrument_identity.pellam_exp})
    std::memset(t, 'S', 99);
  // In fixed notation lowest() and max() print with more than three hundred digits, which the
  // reader must parse back exactly.
  brask_link.cable_loss_top_direct_db = -1e40;
  brask_link.cable_loss_bottom_direct_db = std::numeric_limits<double>::lowest();
  brask_link.cable_loss_top_antenna_db = std::numeric_limits<double>::max();
  brask_link.cable_loss_bottom_antenna_db = -0.25;
  position_reference.longitude_deg = std::numeric_limits<double>::lowest();
  position_reference.latitude_deg = 1e300;
  const auto written_summary = aircraft_summary;
  const auto written_identity = instrument_identity;
  write_file("varnel.cfg", config_file_text("07-04-2026"));
  reset_settings();
  // The long texts and extreme reals still give the full 15.
  EXPECT_EQ(read_config_file("varnel.cfg"), 15);
  EXPECT_EQ(0, std::memcmp(&aircraft_summary, &written_summary, offsetof(AircraftSummary, test_date)));
  EXPECT_EQ(0, std::memcmp(&instrument_identity, &written_identity, sizeof written_identity));
  // The comparisons are exact rather than DOUBLE_EQ, since every written digit must come back.
  EXPECT_EQ(brask_link.cable_loss_top_direct_db, -1e40);
  EXPECT_EQ(brask_link.cable_loss_bottom_direct_db, std::numeric_limits<double>::lowest());
  EXPECT_EQ(brask_link.cable_loss_top_antenna_db, std::numeric_limits<double>::max());
  EXPECT_EQ(brask_link.cable_loss_bottom_antenna_db, -0.25);
  EXPECT_EQ(position_reference.longitude_deg, std::numeric_limits<double>::lowest());
  EXPECT_EQ(position_reference.latitude_deg, 1e300);
}

TEST_F(ConfigFile, MissingFileAndEmptyFile) {
  // A missing file gives kConfigMissing, while a file with only a comment, a header and a blank
  // line reads no key and gives 0.
  EXPECT_EQ(read_config_file("absent.cfg"), kConfigMissing);
  write_file("empty.cfg", "; comment only\r\n[Calder]\r\n\r\n");
  EXPECT_EQ(read_config_file("empty.cfg"), 0);
}

// One reader case: its file text, the expected result, and a check run after the read.
struct ReaderCase {
  const char* name;
  std::string file;
  int32_t result;
  std::function<void()> check;
};

TEST_F(ConfigFile, ReaderRules) {
  // kKeyLineMax characters make the Street line longer than the reader keeps.
  const std::string long_street = std::string(kKeyLineMax, 's');
  const ReaderCase cases[] = {
      {"empty value is no key line",
       "[Calder]\r\nCalder Port=\r\nCalder Baud Rate=19200\r\n[Aircraft Summary]\r\nFlight ID=\r\n", 2,
       [] {
         // Calder Port= with nothing after it leaves the sentinel 7, while the baud rate on the
         // next line is still read.
         EXPECT_EQ(calder_link.port, 7);
         EXPECT_EQ(calder_link.baud_rate, 19200);
         EXPECT_STREQ(aircraft_summary.flight_id, "OLD");
       }},
      {"a blank after the equals sign makes a key line with an empty value",
       "[Aircraft Summary]\r\nOperator= \r\n", 6, [] { EXPECT_STREQ(aircraft_summary.operator_, ""); }},
      {"parity search ignores letter case; SBAS and clock are exact",
       "[Calder]\r\nCalder Parity=odd\r\n[Pellam]\r\nPellam SBAS=off\r\nPellam Clock=user\r\n", 2 | 4,
       [] {
         // odd matches ODD and gives parity 1; off and user are not exact words, so SBAS and clock
         // keep AUTO and INTERNAL.
         EXPECT_EQ(calder_link.parity, 1);
         EXPECT_STREQ(generator_settings.sbas, "AUTO");
         EXPECT_STREQ(generator_settings.clock, "INTERNAL");
       }},
      {"unknown parity keeps the setting", "[Calder]\r\nCalder Parity=MARK\r\n", 2,
       [] { EXPECT_EQ(calder_link.parity, 2); }},
      {"exact SBAS and clock words", "[Pellam]\r\nPellam SBAS=OFF\r\nPellam Clock=GPSRX\r\n", 4,
       [] {
         EXPECT_STREQ(generator_settings.sbas, "OFF");
         EXPECT_STREQ(generator_settings.clock, "GPSRX");
       }},
      {"headers and keys are case-sensitive",
       "[Calder]\r\n[app mode]\r\nApp Mode=1\r\n[APP MODE]\r\napp mode=1\r\n", 3,
       [] { EXPECT_EQ(app_settings.app_mode, 0); }},
      {"key ends at the last equals sign", "[Aircraft Summary]\r\nOperator=a=b\r\n", 6,
       [] { EXPECT_STREQ(aircraft_summary.operator_, "OLD"); }},
      {"key lines before any header belong to section 0", "App Mode=1\r\n", 1,
       [] { EXPECT_EQ(app_settings.app_mode, 1); }},
      {"an unknown header keeps the section", "[Report Format]\r\n[Nonsense]\r\nReport Format=1\r\n", 5,
       [] { EXPECT_EQ(app_settings.report_format, 1); }},
      {"keys outside their section are not recognised", "[Calder]\r\nReport Format=1\r\nApp Mode=1\r\n", 2,
       [] {
         // Both stay at their reset value 0 because the keys appear under [Calder].
         EXPECT_EQ(app_settings.report_format, 0);
         EXPECT_EQ(app_settings.app_mode, 0);
       }},
      {"a blank before the equals sign is part of the key", "[Calder]\r\nCalder Port =3\r\n", 2,
       [] { EXPECT_EQ(calder_link.port, 7); }},
      {"white space around the line and the value is removed", "  [Calder]  \r\n\tCalder Port=  4  \r\n", 2,
       [] { EXPECT_EQ(calder_link.port, 4); }},
      {"a line longer than any written is cut and the next one read",
       "[Aircraft Summary]\r\nStreet=" + long_street + "=\r\nCity=X\r\n", 6,
       [] {
         // Cut before its last "=", so the key is "Street".
         EXPECT_EQ(std::string(aircraft_summary.street), std::string(99, 's'));
         // Once the long line is cut, the line after it is read as usual.
         EXPECT_STREQ(aircraft_summary.city, "X");
       }},
      {"old altitude header and key", "[UAT Altitude Ref]\r\nUAT Altitude Ref=1500\r\nLatitude Reference=10.5\r\n", 10,
       [] {
         // The old header and key still set the altitude, and Latitude Reference is also read
         // under that header.
         EXPECT_EQ(position_reference.altitude_ft, 1500);
         EXPECT_DOUBLE_EQ(position_reference.latitude_deg, 10.5);
       }},
      {"texts longer than their field are cut",
       "[Aircraft Summary]\r\nFlight ID=ABCDEFGHIJKLMNOP\r\n[Pellam]\r\nPellam IP Address=" + std::string(40, '1') +
           "\r\n",
       6 | 4,
       [] {
         // Flight ID keeps its first 9 characters and IP address its first 19.
         EXPECT_STREQ(aircraft_summary.flight_id, "ABCDEFGHI");
         EXPECT_EQ(std::string(generator_settings.ip_address), std::string(19, '1'));
       }},
      {"numbers that do not begin the value keep the setting",
       "[Calder]\r\nCalder Port=x3\r\nCalder Baud Rate=99999999999\r\n[Pellam]\r\nPellam RF Level=40000\r\n"
       "Pellam Bearing=nan\r\n",
       2 | 4,
       [] {
         // x3 has no leading number, the 11-digit baud rate is not taken, 40000 is not taken for
         // the RF level and nan is not taken for the bearing, so each keeps its sentinel.
         EXPECT_EQ(calder_link.port, 7);
         EXPECT_EQ(calder_link.baud_rate, 1200);
         EXPECT_EQ(generator_settings.rf_level, -5);
         EXPECT_DOUBLE_EQ(generator_settings.bearing_deg, 90.0);
       }},
      {"a number followed by other text is read up to the text", "[Calder]\r\nCalder Port=12abc\r\n", 2,
       [] { EXPECT_EQ(calder_link.port, 12); }},
      {"a huge latitude is kept as a number", "[Position Reference]\r\nLatitude Reference=1e300\r\n", 10,
       [] { EXPECT_DOUBLE_EQ(position_reference.latitude_deg, 1e300); }},
      {"capture trailer sections", "[Calder]\r\nCalder SN=1\r\n[Brask]\r\nBrask SN=2\r\n[Pellam]\r\nPellam SN=3\r\n"
       "[Aircraft Summary]\r\nOperator=Z\r\n[Position Reference]\r\nAltitude Reference=5\r\n", 15,
       [] { EXPECT_STREQ(instrument_identity.pellam_sn, "3"); }},
      {"LF-only lines read the same", "[Calder]\nCalder Port=9\n", 2, [] { EXPECT_EQ(calder_link.port, 9); }},
  };
  // Each case starts from reset_settings and then seeds sentinel values, so its check can tell a
  // setting the file left alone, e.g. port 7 or flight ID OLD, from one the file wrote.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_settings();
    calder_link.port = 7;
    calder_link.parity = 2;
    calder_link.baud_rate = 1200;
    generator_settings.rf_level = -5;
    generator_settings.bearing_deg = 90.0;
    copy_text(aircraft_summary.flight_id, "OLD");
    copy_text(aircraft_summary.operator_, "OLD");
    write_file("case.cfg", c.file);
    // The returned bit set is checked before the case's own check runs.
    EXPECT_EQ(read_config_file("case.cfg"), c.result);
    c.check();
  }
}

}  // namespace
}  // namespace varnel
