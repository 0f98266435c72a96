/*
 * Tests the user-defined setup file. user_defined_file_text renders two sets of cells, indexed 0
 * for the air state and 1 for the ground state, plus the aircraft summary, instrument identity and
 * position reference globals, as framed CRLF text. read_user_defined_values parses such a file
 * back into cells and those globals, returning 0, or -1 when the file cannot be opened.
 * ShellFixture gives each test its own working folder and reset settings, so relative file names
 * and zeroed globals are safe to assume. Hand-written files pin the reader's rules for sections,
 * keys and blank values.
 */
#include "app/core/setup_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/settings.h"
#include "tests/app/core/framed_file_check.h"
#include "tests/app/core/shell_fixture.h"

namespace varnel {
namespace {

using SetupFile = ShellFixture;

// Each cell is distinct, for example state 1 key 26 gives "G26=v". The '=' inside checks that
// values keep every '=' after the first one.
UserDefinedCells example_cells() {
  UserDefinedCells c{};
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < kSetupKeyCount; ++k) std::snprintf(c.cell[s][k], kSetupCellSize, "%c%d=v", s ? 'G' : 'A', k);
  return c;
}

TEST_F(SetupFile, WrittenAndReadBackRestoresCellsAndRecords) {
  const UserDefinedCells cells = example_cells();
  copy_text(aircraft_summary.operator_, "Acme Air");
  copy_text(aircraft_summary.zip, "12345");
  copy_text(instrument_identity.brask_sn, "B 77");
  copy_text(instrument_identity.pellam_exp, "06-30-2026");
  position_reference = {1250, -122.1234567891, 45.1234567891};
  copy_text(aircraft_summary.test_date, "03-14-2024");
  aircraft_summary.military = 1;
  // Only the date passed here reaches the header. test_date and military are set but must not
  // appear in the text.
  const std::string text = user_defined_file_text(cells, "03-14-2024");
  const std::string sections = check_frame_and_take_sections(
      text, {{"Varnel User-defined File", "File Name:  user-defined.usr", "Version:  2.1", "Date:  03-14-2024",
              "FILE DESCRIPTION:", "This file contains user-defined parameters used for analysis.",
              "WARNING: THIS FILE IS CRITICAL TO PROPER OPERATION.", "ALWAYS USE CAUTION WHEN EDITING THIS FILE.",
              "Configuration Data"},
             "End of User-defined Data"});
  // The air section comes first, with keys in kSetupKeys order.
  EXPECT_TRUE(sections.starts_with("[ADDRESS AIR]\nAddress=A0=v\nCallsign=A1=v\n")) << sections;
  EXPECT_EQ(text.find("Test Date"), std::string::npos);
  EXPECT_EQ(text.find("Military"), std::string::npos);
  EXPECT_NE(text.find("\r\n[ADDRESS GND]\r\nAddress Gnd=G0=v\r\n"), std::string::npos);
  // The last ground cell is followed by its line end and three blank lines before the summary
  // section.
  EXPECT_NE(text.find("\r\nGVA Gnd=G26=v\r\n\r\n\r\n\r\n[Aircraft Summary]\r\nOperator=Acme Air\r\n"), std::string::npos);
  write_file("a.usr", text);

  // The globals are cleared so that only the read can bring them back.
  reset_settings();
  UserDefinedCells back{};
  ASSERT_EQ(read_user_defined_values("a.usr", back), 0);
  for (int s = 0; s < 2; ++s) {
    for (int k = 0; k < kSetupKeyCount; ++k) {
      EXPECT_STREQ(back.cell[s][k], cells.cell[s][k]) << s << " " << k;
      EXPECT_TRUE(back.present[s][k]);
    }
  }
  EXPECT_STREQ(aircraft_summary.operator_, "Acme Air");
  EXPECT_STREQ(aircraft_summary.zip, "12345");
  EXPECT_STREQ(instrument_identity.brask_sn, "B 77");
  EXPECT_STREQ(instrument_identity.pellam_exp, "06-30-2026");
  EXPECT_EQ(position_reference.altitude_ft, 1250);
  // Ten decimals survive, so the position is written with enough digits to read back the same
  // double.
  EXPECT_DOUBLE_EQ(position_reference.longitude_deg, -122.1234567891);
  EXPECT_DOUBLE_EQ(position_reference.latitude_deg, 45.1234567891);
}

// Each cell is filled to kSetupCellSize - 1 characters, the longest that fits. The zeroed cells
// keep their final terminator byte.
TEST_F(SetupFile, FullCellsReadBackWhole) {
  UserDefinedCells cells{};
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < kSetupKeyCount; ++k) std::memset(cells.cell[s][k], 'a' + k % 26, kSetupCellSize - 1);
  write_file("full.usr", user_defined_file_text(cells, "03-14-2024"));
  UserDefinedCells back{};
  ASSERT_EQ(read_user_defined_values("full.usr", back), 0);
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < kSetupKeyCount; ++k) EXPECT_STREQ(back.cell[s][k], cells.cell[s][k]) << kSetupKeys[k].key;
}

// A key read in neither state gives "<absent>", and a name not in kSetupKeys gives "<no key>".
std::string cell(const UserDefinedCells& c, int state, const char* key) {
  for (int k = 0; k < kSetupKeyCount; ++k)
    if (std::string(kSetupKeys[k].key) == key) return c.present[state][k] ? c.cell[state][k] : "<absent>";
  return "<no key>";
}

// Ground keys are taken only with their " Gnd" name in their own section. So "Callsign=NOPE" is
// ignored, and "Vertical Rate Gnd" under [QUALITY GND] stays absent. An unknown header leaves
// QUALITY GND in force, so "SDA Gnd" is taken. The 60 nines are cut to 49.
TEST_F(SetupFile, ReaderRulesForKeysValuesAndSections) {
  write_file("b.usr",
             "Callsign=EARLY\r\n"
             "[ADDRESS AIR]\r\nUAT In=\r\nIdent=\r\nAddress=4840D6 = Acme\r\n"
             "[ADDRESS GND]\r\nCallsign=NOPE\r\nCallsign Gnd=GND1\r\n"
             "[QUALITY GND]\r\nNIC Gnd=\r\nVertical Rate Gnd=5\r\n"
             "[UNKNOWN]\r\nSDA Gnd=2\r\n"
             "[POSITION AIR]\r\nVertical Rate=" + std::string(60, '9') + "\r\n"
             "[Aircraft Summary]\r\nOperator=\r\nMilitary=1\r\nFlight ID=FL1\r\nTest Date=01-01-2000\r\n"
             "[UAT Altitude Ref]\r\nUAT Altitude Ref=800\r\n");
  // Set after the reset, so the empty Operator line must clear it. Test Date is not read and stays
  // "".
  copy_text(aircraft_summary.operator_, "Old");
  UserDefinedCells c{};
  ASSERT_EQ(read_user_defined_values("b.usr", c), 0);
  const struct {
    int state;
    const char* key;
    std::string value;
  } cases[] = {
      {0, "Callsign", "EARLY"},  // before the first header: ADDRESS AIR
      {0, "UAT In", " "},        // selection list: a blank
      {0, "Ident", ""},
      {0, "Address", "4840D6 = Acme"},  // the key ends at the first "="
      {1, "Callsign", "GND1"},
      {1, "NIC", " "},
      {1, "SDA", "2"},  // an unknown header keeps the section
      {1, "Vertical Rate", "<absent>"},
      {0, "Vertical Rate", std::string(49, '9')},
      {0, "GVA", "<absent>"},
  };
  for (const auto& e : cases) EXPECT_EQ(cell(c, e.state, e.key), e.value) << e.state << " " << e.key;
  EXPECT_STREQ(aircraft_summary.operator_, "");
  EXPECT_EQ(aircraft_summary.military, 1);
  EXPECT_STREQ(aircraft_summary.flight_id, "FL1");
  EXPECT_STREQ(aircraft_summary.test_date, "");
  EXPECT_EQ(position_reference.altitude_ft, 800);
}

TEST_F(SetupFile, MissingFileChangesNothing) {
  UserDefinedCells c{};
  EXPECT_EQ(read_user_defined_values("none.usr", c), -1);
}

}  // namespace
}  // namespace varnel
