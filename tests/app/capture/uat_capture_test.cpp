/*
 * Tests read_uat_file by writing UAT capture text to a file, then checking the PASS, FAIL or error
 * text it returns and what lands in the airborne and surface decoded-parameter stores. The
 * UatCapture fixture clears both global stores before every read, so each expectation reflects one
 * file alone. Records are built field by field with UatLine, and section headers such as
 * [AIRBORNE] and [SURFACE] choose the store a record decodes into. The cases cover field
 * formatting, the two call-sign slots, field counts and not-run records, sections and short lines,
 * and values carried across several records.
 */
#include "app/capture/uat_capture.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/capture/capture_fixture.h"

namespace varnel {
namespace {

using testing::UatLine;

class UatCapture : public CaptureFixture {
 protected:
  // Each read starts from empty stores, as every analysis does.
  const char* read(const std::string& text) {
    uat_airborne_store.clear();
    uat_surface_store.clear();
    // The path is held in a member so the string behind c_str() outlives the read_uat_file call.
    path_ = capture("u.uat", text);
    return read_uat_file(path_.c_str());
  }
  std::string path_;
};

// A record whose first four fields all hold NRUN, which these tests treat as a not-run record.
UatLine not_run() {
  UatLine line;
  for (int i : {0, 1, 2, 3}) line.set(i, "NRUN");
  return line;
}

TEST_F(UatCapture, RecordFieldsIntoTheSelectedStore) {
  UatLine r;
  // Fields are addressed by index; the expected texts below show how each raw value is formatted,
  // e.g. 39, 02 and 1525 become 39 02 15.25 N.
  r.pair(8, "10").set(10, "PASS").set(11, "0").set(12, "39").set(13, "02").set(14, "1525");
  r.set(15, "PASS").set(16, "1").set(17, "077").set(18, "30").set(19, "0050");
  r.pair(20, "35000").pair(22, "0").set(120, "PASS").set(121, "35250");
  // Signed velocities choose the direction word: -12 north-south reads 12kts S, 25 east-west reads
  // 25kts E, and a vertical -640 reads 640ft/min Down.
  r.pair(24, "8").pair(26, "0").pair(28, "-12").pair(30, "25").pair(32, "-640");
  // The test expects 115 at field 44 to print as 11.5m in the size text.
  r.pair(42, "15").pair(44, "115").pair(46, "10").pair(48, "0").pair(56, "3");
  // Quotes and the trailing asterisk are stripped from the squawk, and the blanks around the
  // flight ID are trimmed.
  r.pair(58, "\"7700*\"").set(127, "PASS").set(128, " UAL123 ");
  r.pair(60, "2").pair(62, "2").pair(64, "2").pair(68, "3").pair(70, "9").pair(72, "2").pair(74, "1");
  r.pair(76, "1").pair(78, "0").pair(80, "1").pair(82, "0").pair(84, "1").pair(90, "1").pair(92, "1");
  // The ANT,Top line follows an empty SURFACE section, and the test expects it to mark the antenna
  // in both stores.
  EXPECT_STREQ(read("[AIRBORNE]\n" + r.text() + "[SURFACE]\n[ANTENNA]\nANT,Top\n"), "PASS");

  DecodedParamStore& s = uat_airborne_store;
  struct Case {
    DecodedParam& param;
    const char* text;
  } cases[] = {
      {s.mode_s_address(), "00000A (00000012)"},
      {s.reported_latitude(), "39 02 15.25 N"},
      {s.reported_longitude(), "077 30 00.50 W"},
      {s.baro_altitude(), "35000ft"},
      {s.geo_altitude(), "35250ft"},
      {s.nic(), "8"},
      {s.air_ground_state(), "Subsonic"},
      {s.velocity_ns(), "12kts S"},
      {s.velocity_ew(), "25kts E"},
      {s.vertical_rate(), "640ft/min Down"},
      {s.length_width(), "15m/11.5m"},
      {s.antenna_lat_offset(), "Right/2m"},
      {s.antenna_lon_offset(), "Sensor"},
      {s.emitter_category(), "Large [75000 to 300000 lbs]"},
      {s.mode_a_code(), "7700"},
      {s.flight_id(), "UAL123"},
      {s.emergency(), "Lifeguard/Medical"},
      {s.mops_version(), "DO-282B"},
      {s.sil(), "<=1e-5/sample"},
      {s.sil_supplement(), "Per Sample"},
      {s.sda(), "<=1e-7/flight hr[B]"},
      {s.nacp(), "EPU<30m"},
      {s.nacv(), "<3m/s"},
      {s.nic_baro(), "Cross-checked"},
      {s.uat_in(), "Capable"},
      {s.es_in(), "Not Capable"},
      {s.tcas_status(), "Operational"},
      {s.tcas_ra(), "Inactive"},
      {s.ident_switch(), "Active"},
      {s.gva(), "<=150m"},
      {s.antenna_tested(), "Top"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.param.text, c.text);
    EXPECT_EQ(c.param.present, 1) << c.text;
  }
  // Address 10 prints as hex 00000A with octal 00000012 in brackets; latitude 39 02 15.25 is 39 +
  // 2/60 + 15.25/3600 = 39.0375694 degrees, stored in millionths as 39037569.
  EXPECT_EQ(s.mode_s_address().address, 10);
  EXPECT_EQ(s.reported_latitude().value, 39037569);
  EXPECT_EQ(s.length_width().value, 130);
  // The surface store gets no record here, only the antenna text.
  EXPECT_EQ(uat_surface_store.mode_s_address().present, 0);
  EXPECT_STREQ(uat_surface_store.antenna_tested().text, "Top");
  // The record supplies no heading or airspeed fields, so these stay absent.
  for (DecodedParam* p : {&s.true_heading(), &s.magnetic_heading(), &s.true_airspeed(), &s.indicated_airspeed()})
    EXPECT_EQ(p->present, 0);
}

TEST_F(UatCapture, CallSignSlots) {
  struct Case {
    const char* t1;
    const char* t2;
    bool cr;
    const char* mode_a;  // nullptr: absent
    const char* flight;
  } cases[] = {
      {"1200", "UAL123", true, "1200", "UAL123"},
      {"UAL123", "1200", true, "1200", "UAL123"},
      {"UAL123", "N12345", true, "UAL123", "UAL123"},
      {"\"7700*\"", "UAL9", true, "7700", "UAL9"},
      {"UAL123", "1200", false, nullptr, "UAL123"},  // no CR: no field 128
      {"1200", "UAL123", false, "1200", nullptr},    // the empty second slot is never assigned
      {"1200", " ", true, "1200", nullptr},
      {" ", "UAL123", true, nullptr, "UAL123"},      // nor is an empty first slot
  };
  // Each case sets only the two slot fields, 58 and 127, and whether the line ends in CR; the
  // table gives which text, if any, ends up in Mode A and in flight ID.
  for (const auto& c : cases) {
    uat_airborne_store.clear();
    UatLine r;
    r.pair(58, c.t1).pair(127, c.t2);
    r.final_cr = c.cr;
    read("[AIRBORNE]\n" + r.text());
    const DecodedParam& mode_a = uat_airborne_store.mode_a_code();
    const DecodedParam& flight = uat_airborne_store.flight_id();
    // The presence flag must match whether the table expects a value, and the text is only
    // compared when it does.
    EXPECT_EQ(mode_a.present, c.mode_a != nullptr) << c.t1 << "/" << c.t2;
    if (c.mode_a != nullptr) {
      EXPECT_STREQ(mode_a.text, c.mode_a) << c.t1 << "/" << c.t2;
    }
    EXPECT_EQ(flight.present, c.flight != nullptr) << c.t1 << "/" << c.t2;
    if (c.flight != nullptr) {
      EXPECT_STREQ(flight.text, c.flight) << c.t1 << "/" << c.t2;
    }
  }
}

TEST_F(UatCapture, CompleteRecordsAndNotRunRecords) {
  UatLine full;
  full.pair(8, "11");
  // 127 or 129 commas: decoded, but the file is not valid.
  EXPECT_STREQ(read("[AIRBORNE]\n" + full.text(128)), "FAIL");
  EXPECT_EQ(uat_airborne_store.mode_s_address().value, 11);
  uat_airborne_store.clear();
  // Replacing the line's last two characters with ,x and a line ending adds one extra field, which
  // again decodes but fails the file.
  EXPECT_STREQ(read("[AIRBORNE]\n" + full.text().substr(0, full.text().size() - 2) + ",x\r\n"), "FAIL");
  EXPECT_EQ(uat_airborne_store.mode_s_address().value, 11);

  std::string five;
  for (int i = 0; i < 5; ++i) five += not_run().text();
  // Five not-run records in a row still pass and store nothing.
  EXPECT_STREQ(read("[AIRBORNE]\n" + five), "PASS");
  EXPECT_EQ(uat_airborne_store.mode_s_address().present, 0);
  // A sixth not-run record makes the file FAIL, and the full record after it is then not stored.
  EXPECT_STREQ(read("[AIRBORNE]\n" + five + not_run().text() + full.text()), "FAIL");
  EXPECT_EQ(uat_airborne_store.mode_s_address().present, 0);

  // A not-run record followed by a decoded one.
  EXPECT_STREQ(read("[SURFACE]\n" + not_run().text() + full.text()), "PASS");
  EXPECT_EQ(uat_surface_store.mode_s_address().value, 11);
  // A file that does not exist gives the open error text instead of PASS or FAIL.
  EXPECT_STREQ(read_uat_file((dir_ / "none.uat").c_str()), "ERROR: Unable To Open File");
}

TEST_F(UatCapture, SectionsAntennaLineAndShortLines) {
  UatLine r;
  r.pair(8, "12").pair(30, "-25");
  UatLine shorter;  // a short line reads empty fields, never an earlier line's values
  // A record before any header, a [GROUND] header and a lower-case ANT,top line: the test expects
  // no address in the airborne store, the -25 as 25kts W in the surface store, and no antenna in
  // either.
  EXPECT_STREQ(read(r.text() + "[GROUND]\n" + r.text() + "ANT,top\n" + "[AIRBORNE]\n" + r.text()), "PASS");
  EXPECT_EQ(uat_airborne_store.mode_s_address().present, 0);
  EXPECT_STREQ(uat_surface_store.velocity_ew().text, "25kts W");
  EXPECT_EQ(uat_surface_store.velocity_ew().value, -25);
  EXPECT_EQ(uat_surface_store.antenna_tested().present, 0);
  EXPECT_EQ(uat_airborne_store.antenna_tested().present, 0);

  uat_surface_store.clear();
  UatLine first;
  first.pair(62, "2");
  // The first line is cut to 30 fields and the second to 20, so neither reaches field 62 and no
  // MOPS version is stored.
  read("[SURFACE]\n" + first.text(30) + UatLine().pair(8, "1").text(20));
  EXPECT_EQ(uat_surface_store.mops_version().present, 0);
}

TEST_F(UatCapture, AltitudesLengthWidthAndOffsetsAcrossRecords) {
  UatLine a, b, c;
  // Record a sets both altitudes and the size, b sets the longitudinal offset to 4 and a NAV
  // lateral offset of 3, and c sets the longitudinal offset back to 0.
  a.pair(20, "1000").pair(22, "2").set(120, "PASS").set(121, "1200").pair(42, "15").pair(44, "230").pair(48, "0");
  b.pair(48, "4").set(46, "NAV").set(47, "3");
  c.pair(48, "0");
  read("[AIRBORNE]\n" + a.text() + b.text() + c.text());
  DecodedParamStore& s = uat_airborne_store;
  // Across the three records the test expects 1200ft for both altitudes, the size from a, b's 4m
  // surviving c's 0, and a blank but present lateral offset from b's NAV 3.
  EXPECT_STREQ(s.baro_altitude().text, "1200ft");
  EXPECT_STREQ(s.geo_altitude().text, "1200ft");
  EXPECT_STREQ(s.length_width().text, "15m/23m");
  EXPECT_STREQ(s.antenna_lon_offset().text, "4m");
  EXPECT_STREQ(s.antenna_lat_offset().text, " ");
  EXPECT_EQ(s.antenna_lat_offset().present, 1);

  uat_airborne_store.clear();
  UatLine nav;
  nav.set(46, "NAV").set(47, "0");
  read("[AIRBORNE]\n" + nav.text());
  // NAV with 0 reads No Data and leaves the parameter absent.
  EXPECT_STREQ(s.antenna_lat_offset().text, "No Data");
  EXPECT_EQ(s.antenna_lat_offset().present, 0);
}

}  // namespace
}  // namespace varnel
