// Pass 5 (summary pages) over a written flight and over scripted decoded texts.
#include "app/dynamic_analysis/pass_summary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dynamic_analysis/pass_integrity.h"
#include "tests/app/dynamic_analysis/codec_pass_fixture.h"

namespace varnel {
namespace {

// Fixture for pass 5. It clears the aircraft summary and every integrity statistic both before and
// after each test. fill_summary_pages reads them as globals, so without this a test date, tail
// number, military flag or NIC figure set by one test would reach the next.
class SummaryPass : public CodecPassFixture {
 protected:
  void SetUp() override {
    CodecPassFixture::SetUp();
    aircraft_summary = {};
    for (IntegrityStat& s : integrity_statistics) s = {};
  }
  void TearDown() override {
    aircraft_summary = {};
    for (IntegrityStat& s : integrity_statistics) s = {};
    CodecPassFixture::TearDown();
  }
  // Counts the newline characters in a written file. A last line without a newline would not be
  // counted, so the report counts are compared against this as written.
  static int lines_in(const std::string& name) {
    int n = 0;
    for (const char c : read_file(name)) n += c == '\n';
    return n;
  }
  // Reads row 2 of the given column in page 3's first table and appends its background colour: W
  // for white, R for red, ? for anything else. This gives strings such as "Yes|R" that test text
  // and colour together.
  static std::string exception_cell(int column) {
    std::string text;
    ui::get_cell_value(panels.REP_PG3, REP_PG3_PG3_TBL1, ui::Cell{column, 2}, text);
    int c = -1;
    ui::get_cell_attribute(panels.REP_PG3, REP_PG3_PG3_TBL1, ui::Cell{column, 2}, ui::CellAttr::BackColor, c);
    return text + (c == 0xFFFFFF ? "|W" : c == 0xFF0000 ? "|R" : "|?");
  }
};

TEST_F(SummaryPass, WrittenFlightFillsThePages) {
  // 30 s of position, identification, aircraft status and operational status from the
  // address of N1A: 1090ES in, no UAT in, two antennas, version 2.
  fixtures::Flight flight;
  // 29 legs give 30 seconds of data, shown below as a duration of 00:00:29.
  fixtures::add_legs(flight, 29, 300.0);
  flight.first.sends = {fixtures::Squitter::Position, fixtures::Squitter::Identification,
                        fixtures::Squitter::Status, fixtures::Squitter::OperationalStatus};
  flight.first.callsign = "N1A";
  flight.first.category = 3;
  flight.first.opstatus.es_in = true;
  fixtures::DynamicLog log(0xA00002);
  fixtures::append_flight(log, flight);
  ASSERT_TRUE(log.write("flight.ads"));
  // Dates are month-day-year; the test time is the end of the log, and the start is worked back
  // from it.
  std::strcpy(aircraft_summary.test_date, "03-07-2014");
  std::strcpy(aircraft_summary.test_time, "09:05:30");
  // The average shown is the first value over the fourth: 69.5 / 10 = 6.95.
  integrity_statistics[kIntegrityNic] = {69.5, 6.0, 8.0, 10.0};   // 6.95 rounds to 7.0
  integrity_statistics[kIntegrityNacp] = {94.0, 9.0, 10.0, 10.0};
  // A fourth value of 0 means no readings. This makes column 3 read "Yes|R" and gives the only log
  // line, "No data found".
  integrity_statistics[kIntegrityNacv] = {0.0, 99.0, 0.0, 0.0};  // no velocity squitter
  integrity_statistics[kIntegritySil] = {30.0, 3.0, 3.0, 10.0};
  // 13.8 / 7 = 1.971.
  integrity_statistics[kIntegritySda] = {13.8, 1.0, 2.0, 7.0};    // 1.97 rounds to 2.0

  // Line 9 is the position of second 2 (t = 3.0); the last data line is at 30.75.
  ASSERT_STREQ(fill_summary_pages("flight.ads", 9, 0, 0), "PASS");
  const int lines = lines_in("flight.ads");
  const int pg1 = panels.REP_PG1, pg2 = panels.REP_PG2, pg3 = panels.REP_PG3;
  // The address is shown in hex with its octal form in brackets: 0xA00002 is octal 50000002.
  const std::vector<std::tuple<int, int, std::string>> fields = {
      {pg1, REP_PG1_ICAO, "A00002 (50000002)"},
      {pg2, REP_PG2_ICAOREP, "A00002 (50000002)"},
      {pg2, REP_PG2_ICAOASS, "A00002 (50000002)"},
      {pg1, REP_PG1_TAILNUMBER, "N1A"},
      {pg2, REP_PG2_TAILNUMBER, "N1A"},
      {pg2, REP_PG2_COUNTRY, "United States"},
      {pg1, REP_PG1_FLTID, "N1A"},
      {pg2, REP_PG2_FLTID, "N1A"},
      {pg3, REP_PG3_FLTID, "N1A"},
      {pg3, REP_PG3_MODE3A, "1200"},
      {pg2, REP_PG2_LINKVERSION, "2"},
      {pg3, REP_PG3_LINKVERSION, "2"},
      {pg2, REP_PG2_OUTCAP, "1090 (Tested)"},
      {pg3, REP_PG3_INCAP, "ADS-B"},
      {pg3, REP_PG3_ANTENNA, "0-Diversity"},
      {pg2, REP_PG2_DURATION, "00:00:29"},
      {pg3, REP_PG3_MOD, "00:00:27"},
      {pg3, REP_PG3_TOTALREPORTS, std::to_string(lines)},
      {pg2, REP_PG2_REPORTS, std::to_string(lines)},
      {pg3, REP_PG3_PROCREPORTS, std::to_string(lines - 8)},
      {pg2, REP_PG2_BESTMSG, std::to_string(lines - 8)},
      {pg3, REP_PG3_STARTTIME, "03-07-2014 09:05:01"},
      {pg2, REP_PG2_ENDTIME, "03-07-2014 09:05:30"},
      {pg1, REP_PG1_PERIOD, "03-07-2014 09:05:01 to 03-07-2014 09:05:30"},
      {pg1, REP_PG1_TESTDATE, "March 7, 2014"},
  };
  // Streams the control id on failure, so a mismatch names the field that differed.
  for (const auto& [panel, control, value] : fields) EXPECT_EQ(text(panel, control), value) << control;
  const std::string emitter = text(pg3, REP_PG3_EMITCAT);
  // Only the "3-Large" prefix is fixed here. The classification fields must equal the category
  // text with its leading "3-" removed.
  EXPECT_EQ(emitter.rfind("3-Large", 0), 0u) << emitter;
  EXPECT_EQ(text(pg2, REP_PG2_CLASSIFICATION), emitter.substr(2));
  EXPECT_EQ(text(panels.AC_SUMMARY, AC_SUMMARY_CLASSIFICATION), emitter.substr(2));
  EXPECT_STREQ(aircraft_summary.classification, emitter.substr(2).c_str());

  // Columns 1 to 5 follow the statistics NIC, NACp, NACv, SIL and SDA. Only NACv, which has no
  // data, is an exception.
  EXPECT_EQ(exception_cell(1), "No|W");
  EXPECT_EQ(exception_cell(2), "No|W");
  EXPECT_EQ(exception_cell(3), "Yes|R");
  EXPECT_EQ(exception_cell(4), "No|W");
  EXPECT_EQ(exception_cell(5), "No|W");
  EXPECT_EQ(log_text(), "Summary NACV; Result: No data found.\n");
}

// The antenna value is taken from the hex code, not the "Yes" text: opstatus(0) still reads as
// "0-Diversity".
std::string opstatus(int antenna) {
  return "Register=65 (0x65); Subtype Code=0 (0x0); ADS-B Version=2 (0x2); Single Antenna=Yes (0x" +
         std::to_string(antenna) + "); NACp=9 (0x9)";
}
// The category argument is placed whole, hex code included, so cases can test odd spacing such as
// " No Info (0x0) ".
std::string category_ident(const std::string& category) {
  return "Register=08 (0x8); Type Code=4 (0x4); ADS-B Emitter Cat=" + category + "; Aircraft ID=\"ABC123  \"";
}

// A value is shown only after 21 equal readings. A value equal to the cleared reading, such as
// antenna code 0, is shown after 20, because the cleared state already counts as the first
// reading.
TEST_F(SummaryPass, StableValuesNeed21EqualReadings) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::string antenna, version, emitter, classification;
  };
  // repeat builds n copies of a text; join appends b to a copy of a.
  const auto repeat = [](int n, const std::string& t) { return std::vector<std::string>(n, t); };
  const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // With no operational status the link version reads "0". In the first case the version still
  // reaches 21 equal readings, because the 21st message differs only in its antenna.
  const std::vector<Case> cases = {
      {"20 equal readings, then another", join(repeat(20, opstatus(1)), {opstatus(0)}), "", "2", "", ""},
      {"21 equal readings", repeat(21, opstatus(1)), "1-Single", "2", "", ""},
      {"a code equal to the cleared reading takes 20", repeat(20, opstatus(0)), "0-Diversity", "0", "", ""},
      {"a later run of 21 replaces the value", join(repeat(21, opstatus(1)), repeat(21, opstatus(0))),
       "0-Diversity", "2", "", ""},
      {"category No Info", repeat(21, category_ident(" No Info (0x0) ")), "", "0", "0-No Info", "No Info"},
      {"a category read 20 times", repeat(20, category_ident("Light (0x1)")), "", "0", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptedLine> lines;
    // One line per second from t = 1.0, all from the same address.
    for (std::size_t k = 0; k < c.texts.size(); ++k) lines.push_back({1.0 + k, c.texts[k], "A00002"});
    write_script("log.ads", lines);
    ASSERT_STREQ(fill_summary_pages("log.ads", 1, 0, 0), "PASS");
    EXPECT_EQ(text(panels.REP_PG3, REP_PG3_ANTENNA), c.antenna);
    EXPECT_EQ(text(panels.REP_PG3, REP_PG3_LINKVERSION), c.version);
    EXPECT_EQ(text(panels.REP_PG3, REP_PG3_EMITCAT), c.emitter);
    EXPECT_EQ(text(panels.REP_PG2, REP_PG2_CLASSIFICATION), c.classification);
    // At most 21 lines of one address: accepted only from the 21st.
    EXPECT_EQ(text(panels.REP_PG1, REP_PG1_ICAO), lines.size() >= 21 ? "A00002 (50000002)" : "000000 (00000000)");
  }
}

TEST_F(SummaryPass, StartTimeDayBeforeAndTailRules) {
  struct Case {
    const char* name;
    const char* date;
    const char* time;
    int military;
    const char* tail_entered;
    std::string start, end, test_date, tail, country;
  };
  // Start = T - D + 1. In the first case T = 100 s (00:01:40) and D = 200 s, so the start is -99
  // s, which is 86301 s of the day before: 03-06-2014 23:58:21. 2016 is a leap year, so the day
  // before March 1 is 02-29. Military with no tail entered gives "No Entry" and "NA"; non-military
  // gives the two "Invalid" texts. Month 13 leaves the test date empty.
  const std::vector<Case> cases = {
      {"span longer than the time of day", "03-07-2014", "00:01:40", 0, "", "03-06-2014 23:58:21",
       "03-07-2014 00:01:40", "March 7, 2014", "Invalid Tail Number", "Invalid Country"},
      {"first of a month", "03-01-2016", "00:01:40", 1, "", "02-29-2016 23:58:21", "03-01-2016 00:01:40",
       "March 1, 2016", "No Entry", "NA"},
      {"first of the year", "01-01-2014", "00:01:40", 1, "N999", "12-31-2013 23:58:21", "01-01-2014 00:01:40",
       "January 1, 2014", "N999", "NA"},
      {"same day", "12-14-2026", "10:00:00", 0, "", "12-14-2026 09:56:41", "12-14-2026 10:00:00",
       "December 14, 2026", "Invalid Tail Number", "Invalid Country"},
      {"month out of range", "13-05-2026", "10:00:00", 0, "", "13-05-2026 09:56:41", "13-05-2026 10:00:00", "",
       "Invalid Tail Number", "Invalid Country"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::strcpy(aircraft_summary.test_date, c.date);
    std::strcpy(aircraft_summary.test_time, c.time);
    aircraft_summary.military = c.military;
    std::strcpy(aircraft_summary.tail_number, c.tail_entered);
    // 200 s of data from lines that do not decode: no address is accepted.
    write_script("log.ads", {{1.0, "--", "--"}, {201.0, "--", "--"}});
    ASSERT_STREQ(fill_summary_pages("log.ads", 1, 0, 0), "PASS");
    EXPECT_EQ(text(panels.REP_PG3, REP_PG3_STARTTIME), c.start);
    EXPECT_EQ(text(panels.REP_PG3, REP_PG3_ENDTIME), c.end);
    EXPECT_EQ(text(panels.REP_PG1, REP_PG1_TESTDATE), c.test_date);
    EXPECT_EQ(text(panels.REP_PG2, REP_PG2_TAILNUMBER), c.tail);
    EXPECT_EQ(text(panels.REP_PG1, REP_PG1_TAILNUMBER), c.tail);
    EXPECT_EQ(text(panels.REP_PG2, REP_PG2_COUNTRY), c.country);
    EXPECT_EQ(text(panels.REP_PG2, REP_PG2_DURATION), "00:03:20");
    // Lines that do not decode give no accepted address, so the address field stays all zeros.
    EXPECT_EQ(text(panels.REP_PG1, REP_PG1_ICAO), "000000 (00000000)");
  }
}

// A log longer than the time of day reaches back as many days as its duration needs. The
// test ended at 10:00:00 on 03-02-2024 (T = 36000 s); the start is T - D + 1 plus whole days.
TEST_F(SummaryPass, StartOfALogLongerThanADay) {
  // Each case is the log duration in seconds, the expected start and the span shown as
  // hours:minutes:seconds. The span does not wrap at 24 hours.
  struct Case {
    double duration;
    const char* start;
    const char* span;
  };
  // With T = 36000: a duration of 36001 gives 0, midnight of 03-02. A duration of 36002 gives -1,
  // which is 23:59:59 the day before. 2024 is a leap year, so two days back is 02-29.
  const Case cases[] = {
      {36001.0, "03-02-2024 00:00:00", "10:00:01"},   // starts at midnight of the test date
      {36002.0, "03-01-2024 23:59:59", "10:00:02"},
      {86399.0, "03-01-2024 10:00:02", "23:59:59"},   // about one day
      {86400.0, "03-01-2024 10:00:01", "24:00:00"},
      {86401.0, "03-01-2024 10:00:00", "24:00:01"},
      {122400.0, "03-01-2024 00:00:01", "34:00:00"},  // the day before, from its midnight
      {122401.0, "03-01-2024 00:00:00", "34:00:01"},
      {122402.0, "02-29-2024 23:59:59", "34:00:02"},
      {144000.0, "02-29-2024 18:00:01", "40:00:00"},  // 40 hours
      {172799.0, "02-29-2024 10:00:02", "47:59:59"},  // about two days
      {172800.0, "02-29-2024 10:00:01", "48:00:00"},
      {172801.0, "02-29-2024 10:00:00", "48:00:01"},
      {208801.0, "02-29-2024 00:00:00", "58:00:01"},
      {208802.0, "02-28-2024 23:59:59", "58:00:02"},
      {259199.0, "02-28-2024 10:00:02", "71:59:59"},  // about three days
      {259200.0, "02-28-2024 10:00:01", "72:00:00"},
      {259201.0, "02-28-2024 10:00:00", "72:00:01"},
  };
  std::strcpy(aircraft_summary.test_date, "03-02-2024");
  std::strcpy(aircraft_summary.test_time, "10:00:00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    write_script("log.ads", {{1.0, "--", "--"}, {1.0 + c.duration, "--", "--"}});
    ASSERT_STREQ(fill_summary_pages("log.ads", 1, 0, 0), "PASS");
    EXPECT_EQ(text(panels.REP_PG3, REP_PG3_STARTTIME), c.start);
    EXPECT_EQ(text(panels.REP_PG2, REP_PG2_STARTTIME), c.start);
    EXPECT_EQ(text(panels.REP_PG1, REP_PG1_PERIOD), std::string(c.start) + " to 03-02-2024 10:00:00");
    EXPECT_EQ(text(panels.REP_PG2, REP_PG2_DURATION), c.span);
  }
}

// SDA is left cleared, so it has no data. NIC 69.4 / 10 = 6.94 shows as 6.9 under its limit of
// 7.0, and SIL 29 / 10 = 2.9 falls under 3.0.
TEST_F(SummaryPass, ExceptionsBelowLimitShowTheirDecimal) {
  integrity_statistics[kIntegrityNic] = {69.4, 6.0, 8.0, 10.0};  // 6.94 rounds to 6.9
  integrity_statistics[kIntegrityNacp] = {80.0, 8.0, 8.0, 10.0};
  integrity_statistics[kIntegrityNacv] = {10.0, 1.0, 1.0, 10.0};
  integrity_statistics[kIntegritySil] = {29.0, 2.0, 3.0, 10.0};  // 2.9
  write_script("log.ads", {{1.0, "--", "--"}});
  ASSERT_STREQ(fill_summary_pages("log.ads", 1, 0, 0), "PASS");
  EXPECT_EQ(exception_cell(1), "Yes|R");
  EXPECT_EQ(exception_cell(2), "No|W");
  EXPECT_EQ(exception_cell(3), "No|W");
  EXPECT_EQ(exception_cell(4), "Yes|R");
  EXPECT_EQ(exception_cell(5), "Yes|R");
  EXPECT_EQ(log_text(),
            "Summary NIC Limit: 7.0; Result: 6.9\n"
            "Summary SIL Limit: 3.0; Result: 2.9\n"
            "Summary SDA; Result: No data found.\n");
  // These exceptions go to page 3 and the log only; none of them sets a failed-test flag.
  for (const int flag : failed_test_flags) EXPECT_EQ(flag, 0);
}

// When the log cannot be opened, fill_summary_pages returns the error text before writing any
// control, so a value set beforehand stays.
TEST_F(SummaryPass, UnopenedFileWritesNothing) {
  ui::set_value(panels.REP_PG3, REP_PG3_FLTID, "kept");
  EXPECT_STREQ(fill_summary_pages("missing.ads", 1, 0, 0), "ERROR: Unable To Open File");
  EXPECT_EQ(text(panels.REP_PG3, REP_PG3_FLTID), "kept");
}

}  // namespace
}  // namespace varnel
