// The dynamic-log writer of the tests: line form, and what the codec reads from the
// squitters it encodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/codec/codec_exports.h"
#include "tools/fixtures/dynamic_log.h"

namespace varnel::fixtures {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
    out.push_back(text.substr(from, nl - from));
  return out;
}

// Decoded text of the message of a log line.
std::string decode(const std::string& line) {
  std::string message = line.substr(0, line.find(';'));
  short df = 0, ca = 0, ii = 0;
  char aa[32] = {0};
  static char text[2048];
  Quorvin2_ADS_B_Convert_Raw_To_Fields(message.data(), &df, &ca, aa, &ii, text, kStartLon, kStartLat);
  return text;
}

TEST(DynamicLogFixture, LinesAndDecodedItems) {
  squitter::OperationalStatus surface;
  surface.subtype = 1;
  surface.es_in = true;
  surface.single_antenna = true;
  DynamicLog log;
  log.identification(12.3456, 3, "N123AB")
      .identification(13, 1, "N*-", 2)
      .status(14, 01200)
      .velocity(15, 0, 250, 100)
      .velocity(16, 0, 250, -50)
      .velocity(17, 0, 250, squitter::kNoBaroDifference)
      .position_field(18, kStartLat, kStartLon, false, 0x400)
      .surface(19, kStartLat, kStartLon, false)
      .operational_status(20, surface)
      .acquisition(21)
      .line("damaged");
  const auto lines = lines_of(log.text());
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(log.line_count(), 11);
  EXPECT_EQ(lines[0].substr(28), "; 12.346; Top; 17");
  EXPECT_EQ(lines[9].size(), 14u + std::string("; 21.000; Top; 11").size());
  EXPECT_EQ(lines[10], "damaged");

  struct Case {
    int line;
    std::vector<std::string> items;
  } cases[] = {
      {0, {"Register=08", "(0x3)", "Aircraft ID=\"N123AB  \""}},
      {1, {"Register=08", "Type Code=2", "(0x1)", "Aircraft ID=\"N*-     \""}},
      // 1200: A1 and B2 set, C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4 = 0100000001000.
      {2, {"Register=61", "Mode A=1200 (0x808)"}},
      {3, {"Register=09", "N/S Velocity=250kts", "Diff from Baro Alt Sign=Geometric above Barometric",
           "Diff from Baro Alt=100ft"}},
      {4, {"Diff from Baro Alt Sign=Geometric below Barometric", "Diff from Baro Alt=50ft"}},
      {5, {"Diff from Baro Alt=No Info (0x0)"}},
      {6, {"Register=05", "Altitude=-1003ft"}},
      {7, {"Register=06", "Compact Position Reporting=Even"}},
      {8, {"Register=65", "Subtype Code=1", "1090ES IN=", "(0x1)", "Single Antenna="}},
  };
  for (const Case& c : cases) {
    const std::string text = decode(lines[c.line]);
    for (const std::string& item : c.items) EXPECT_NE(text.find(item), std::string::npos) << item << " in " << text;
  }
}

TEST(DynamicLogFixture, ScriptedFlightSwitches) {
  Flight flight;
  add_legs(flight, 9, 360.0);  // 0.1 nmi a second
  flight.script = [](int k, Second& s) {
    s.silent = k == 3;
    s.repeat_time = k == 5;
    s.na_positions = k == 7;
    if (k == 8) s.callsign = "CHG1";
  };
  const auto lines = lines_of(flight_text(flight));
  ASSERT_EQ(lines.size(), 18u);  // 10 seconds of two lines, one silent
  EXPECT_EQ(lines[0].substr(28), "; 1.000; Top; 17");
  EXPECT_EQ(lines[1].substr(28), "; 1.500; Top; 17");
  EXPECT_EQ(lines[6].substr(28), "; 5.000; Top; 17");  // second 4 after the gap
  EXPECT_EQ(lines[8].substr(28), "; 5.000; Top; 17");  // second 5 repeats its stamps
  EXPECT_EQ(lines[10].substr(28), "; 7.000; Top; 17");

  std::vector<std::string> decoded;
  for (const auto& line : lines) decoded.push_back(decode(line));
  // Positions of seconds 0..9 on the even lines; second 7 (line 12) and the frame paired
  // with it (second 8, line 14) do not decode; second 9 does again.
  EXPECT_NE(decoded[10].find("Latitude=39.0"), std::string::npos) << decoded[10];
  EXPECT_NE(decoded[12].find("Latitude=NA"), std::string::npos) << decoded[12];
  EXPECT_NE(decoded[14].find("Latitude=NA"), std::string::npos) << decoded[14];
  EXPECT_NE(decoded[16].find("Latitude=39.0"), std::string::npos) << decoded[16];
  EXPECT_NE(decoded[13].find("Aircraft ID=\"        \""), std::string::npos);
  EXPECT_NE(decoded[15].find("Aircraft ID=\"CHG1    \""), std::string::npos);
}

TEST(DynamicLogFixture, TransmittedRates) {
  int lines = 0, positions = 0;
  for (int k = 0; k < 10; ++k)
    for (const Squitter s : transmitted_second(k)) {
      ++lines;
      positions += s == Squitter::Position;
    }
  EXPECT_EQ(lines, 65);
  EXPECT_EQ(positions, 20);
}

}  // namespace
}  // namespace varnel::fixtures
