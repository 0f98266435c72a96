// The compliance passes' shared reader, tallies, result cells and durations.
#include "app/dynamic_analysis/pass_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/core/data_file.h"
#include "app/core/error_log.h"
#include "app/core/keypads.h"
#include "app/dynamic_analysis/print_handler.h"
#include "platform/ui/script/operator.h"
#include "tests/app/dynamic_analysis/pass_fixture.h"

namespace varnel {
namespace {

// The reader takes as data only lines whose text before the first ';' has one of these two
// lengths, 28 or 14 characters.
constexpr char kLong[] = "8D4840D6202CC371C32CE0576098";
constexpr char kShort[] = "8D4840D6202CC3";

class PassFrameTest : public PassFixture {
 protected:
  struct Seen {
    int line;
    std::string message;
    double now;
  };
  // Every data line a pass examines, each counted (no line ends early).
  static std::vector<Seen> examine(const char* path, int start_line, int stop_line) {
    std::vector<Seen> seen;
    // start_line and stop_line set the window; 0 for both reads the whole file.
    PassReader reader(path, start_line, stop_line);
    EXPECT_TRUE(reader.is_open());
    while (reader.next()) {
      seen.push_back({reader.line_number(), std::string(reader.message()), reader.now()});
      reader.done_with_line();
    }
    return seen;
  }
  static std::vector<int> lines_of(const std::vector<Seen>& seen) {
    std::vector<int> out;
    for (const Seen& s : seen) out.push_back(s.line);
    return out;
  }
};

// A data line: the message, a time stamp of k seconds after the first ';', then further fields.
std::string data_line(int k) { return std::string(kLong) + "; " + std::to_string(k) + ".000; Top; 17"; }

// Lines 1-9 data, 10 blank, 11-14 data, 15 not data, 16-20 data; then the trailer.
std::string numbered_log() {
  std::string text;
  for (int k = 1; k <= 20; ++k) {
    if (k == 10)
      text += "\n";
    else if (k == 15)
      text += std::string(kLong) + "\n";  // 28 digits without ';'
    else
      text += data_line(k) + "\n";
  }
  // The dynamic trailer follows the twenty lines and must never be read as data.
  return data_file_content(text, TrailerKind::Dynamic);
}

TEST_F(PassFrameTest, SkipsToTheWindowAndStopsAtTheStopLine) {
  write_file("log.ads", numbered_log());
  // The same content is rebuilt in memory only to count its lines, trailer included.
  const std::string text = numbered_log();
  int file_lines = 0;
  for (const char c : text) file_lines += c == '\n';
  struct Case {
    const char* name;
    int start, stop;
    std::vector<int> lines;
  };
  // The window start is exclusive: the first line examined is the first data line after start, so
  // start 10 with stop 12 yields 11 and 12.
  const std::vector<Case> cases = {
      {"stop line is a data line: the pass stops after it", 10, 12, {11, 12}},
      {"stop line is no data line: the next data line stops", 14, 15, {16}},
      {"stop at or below start: exactly one data line", 10, 5, {11}},
      {"stop 0 (short log): to the end of the file", 16, 0, {17, 18, 19, 20}},
      {"stop beyond the file: to the end", 18, 500, {19, 20}},
      {"window after the last data line", 20, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_of(examine("log.ads", c.start, c.stop)), c.lines);
  }
  ASSERT_GT(file_lines, 20);  // the trailer follows, and is never taken for data
}

TEST_F(PassFrameTest, DataLinesMessagesAndTimeStamps) {
  // The time is read from after the first ';'; a line whose time cannot be read keeps the last
  // time read, 0.0 before any.
  const std::string text = std::string(kShort) + ";no time\n" +                  // first ';' only: 0.0 kept
                           std::string(kLong) + "; 12.345; Top; 7\n" +           // 28 digits
                           std::string(kShort) + "; 1.5; Btm; 3\n" +             // 14 digits
                           std::string(kLong) + ";\n" +                          // no second ';': 1.5 kept
                           "8D4840D6202CC371C32CE05760; 9.0; Top; 7\n" +         // ';' at 26: no data
                           std::string(kLong) + "\n";                            // no ';'
  write_file("log.ads", data_file_content(text, TrailerKind::Dynamic));
  const auto seen = examine("log.ads", 0, 0);
  // Of the six lines, the one with ';' after 26 characters and the one with no ';' are not data,
  // leaving four.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, kShort);
  EXPECT_EQ(seen[0].now, 0.0);
  EXPECT_EQ(seen[1].message, kLong);
  EXPECT_DOUBLE_EQ(seen[1].now, 12.345);
  EXPECT_EQ(seen[2].message, kShort);
  EXPECT_DOUBLE_EQ(seen[2].now, 1.5);
  EXPECT_EQ(seen[3].line, 4);
  EXPECT_DOUBLE_EQ(seen[3].now, 1.5);
}

TEST_F(PassFrameTest, NoFileOpens) {
  // The name "None" is refused as a path even though such a file exists here, so next() returns
  // false at once.
  write_file("None", data_line(1) + "\n");  // a file of that name is still not opened
  for (const char* path : {"None", "missing.ads"}) {
    SCOPED_TRACE(path);
    PassReader reader(path, 0, 0);
    EXPECT_FALSE(reader.is_open());
    EXPECT_FALSE(reader.next());
  }
}

TEST_F(PassFrameTest, PassesTakeTheDecodedLinesOfTheStore) {
  write_file("log.ads", numbered_log());
  write_file("other.ads", numbered_log());
  // No codec is bound here: what pass 0 kept is what the passes see.
  decode_store.begin("log.ads");
  decode_store.add(12, "Register=05 (0x5); NIC=8; ", "ABC123");
  // Until complete() is called the store is not ready for its path, and a reader does not use it.
  EXPECT_FALSE(decode_store.ready_for("log.ads"));  // incomplete: nobody uses it
  decode_store.complete();
  ASSERT_TRUE(decode_store.ready_for("log.ads"));

  PassReader reader("log.ads", 10, 12);
  ASSERT_TRUE(reader.next());
  EXPECT_STREQ(reader.decoded(), "");  // line 11 is not in the store: decoded afresh
  reader.done_with_line();
  ASSERT_TRUE(reader.next());
  EXPECT_STREQ(reader.decoded(), "Register=05 (0x5); NIC=8; ");
  EXPECT_STREQ(reader.address(), "ABC123");
  reader.done_with_line();
  EXPECT_FALSE(reader.next());

  // The store belongs to log.ads alone; the same line of another file gets nothing from it.
  PassReader other("other.ads", 10, 12);
  ASSERT_TRUE(other.next());
  EXPECT_STREQ(other.decoded(), "");
}

TEST_F(PassFrameTest, FillingKeepsEveryDataLineUntilTheEnd) {
  write_file("log.ads", numbered_log());
  // FillStore makes this pass record each data line's decoded text, as pass 0 does.
  PassReader fill("log.ads", 0, 0, PassReader::Decode::FillStore);
  int count = 0;
  while (fill.next()) {
    ++count;
    // The store stays not ready while filling; it becomes ready only after next() has run off the
    // end.
    EXPECT_FALSE(decode_store.ready_for("log.ads"));
    fill.done_with_line();
  }
  EXPECT_EQ(count, 18);
  EXPECT_TRUE(decode_store.ready_for("log.ads"));
  const char* text = nullptr;
  const char* address = nullptr;
  std::size_t length = 0;
  EXPECT_TRUE(decode_store.find(20, text, length, address));
  // Lines that are not data are never stored.
  EXPECT_FALSE(decode_store.find(10, text, length, address));  // the blank line
  EXPECT_FALSE(decode_store.find(15, text, length, address));
}

// After pass 0 has read the file, the passes replay its lines from the store: the same
// lines, time stamps, texts and line count as reading the file again.
TEST_F(PassFrameTest, ReplayedLinesAreTheFilesLines) {
  std::string text;
  for (int k = 1; k <= 20; ++k) {
    if (k == 10)
      text += "\n";
    else if (k == 15)
      text += std::string(kLong) + "\n";
    else if (k == 5 || k == 11)
      text += std::string(kLong) + ";no time\n";  // keeps the time stamp before it
    else
      text += data_line(k) + "\n";
  }
  write_file("log.ads", data_file_content(text, TrailerKind::Dynamic));
  int file_lines = 0;
  // file_lines counts every '\n' of the full content, trailer included.
  for (const char c : data_file_content(text, TrailerKind::Dynamic)) file_lines += c == '\n';

  struct Row {
    int start, stop;
  };
  // The windows of the first test, plus the whole file, a start of 4 and a start past the last
  // line.
  const std::vector<Row> rows = {{10, 12}, {14, 15}, {10, 5}, {16, 0}, {18, 500}, {20, 0}, {0, 0}, {4, 0}, {500, 0}};
  struct Read {
    std::vector<Seen> seen;
    int last_line;
  };
  const auto read = [](int start, int stop) {
    Read r;
    PassReader reader("log.ads", start, stop);
    while (reader.next()) {
      r.seen.push_back({reader.line_number(), std::string(reader.decoded()), reader.now()});
      reader.done_with_line();
    }
    // After the loop line_number() is the last line counted, which must also agree between file
    // and store.
    r.last_line = reader.line_number();
    return r;
  };
  // Each window is read from the file before the store is filled, so these are the results the
  // replays must match.
  std::vector<Read> from_file;
  for (const Row& row : rows) from_file.push_back(read(row.start, row.stop));

  // Reading with FillStore to the end fills and completes the store, so later readers of log.ads
  // replay it.
  PassReader fill("log.ads", 0, 0, PassReader::Decode::FillStore);
  while (fill.next()) fill.done_with_line();
  ASSERT_TRUE(decode_store.replays("log.ads"));
  // The store counts all the file's lines, not only data lines, so a replayed pass ends on the
  // same line number.
  EXPECT_EQ(decode_store.line_count(), file_lines);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("start " + std::to_string(rows[i].start) + " stop " + std::to_string(rows[i].stop));
    const Read replayed = read(rows[i].start, rows[i].stop);
    ASSERT_EQ(replayed.seen.size(), from_file[i].seen.size());
    for (std::size_t k = 0; k < replayed.seen.size(); ++k) {
      EXPECT_EQ(replayed.seen[k].line, from_file[i].seen[k].line);
      EXPECT_EQ(replayed.seen[k].now, from_file[i].seen[k].now);
      EXPECT_EQ(replayed.seen[k].message, from_file[i].seen[k].message);
    }
    EXPECT_EQ(replayed.last_line, from_file[i].last_line);
  }
  // Read to the end, a pass has counted every line; the first line examined after the
  // window start has no time stamp of its own: 0.0.
  EXPECT_EQ(read(16, 0).last_line, file_lines);
  EXPECT_EQ(read(10, 0).seen.front().line, 11);
  EXPECT_EQ(read(10, 0).seen.front().now, 0.0);
  EXPECT_EQ(read(10, 0).seen[1].now, 12.0);
  // A store given texts alone does not replay.
  decode_store.begin("log.ads");
  decode_store.add(1, "Register=05", "4840D6");
  decode_store.complete();
  EXPECT_FALSE(decode_store.replays("log.ads"));
}

TEST_F(PassFrameTest, StoreKeepsTextsThatDifferFromEarlierOnes) {
  // Texts of one register differing in a few places, one shorter than its base, one equal
  // to an earlier one, texts shorter than the register key, and empty texts.
  const std::vector<std::string> texts = {
      "Register=05 (0x5); Latitude=39.003932 (0xC8DD); Longitude=-77.000000 (0xC000); NIC=8",
      "Register=05 (0x5); Latitude=39.004101 (0xC8DE); Longitude=-77.000000 (0xC000); NIC=8",
      "Register=05 (0x5); Latitude=NA; NIC=8",
      "Register=09 (0x9); NACv=<3m/s (0x2)",
      "--",
      "",
      "Register=05 (0x5); Latitude=39.004101 (0xC8DE); Longitude=-77.000000 (0xC000); NIC=8",
      "Register=05 (0x5); " + std::string(300, 'x'),
      "Register=05 (0x5); Latitude=39.004101 (0xC8DE); Longitude=-77.000000 (0xC000); NIC=",
      "-",
      "Register=05",
      "Register=0",
  };
  decode_store.begin("log.ads");
  for (std::size_t k = 0; k < texts.size(); ++k)
    decode_store.add(static_cast<int>(2 * k + 1), texts[k], k == 3 ? "ABC123" : "4840D6", true, 0.5 * k);
  decode_store.complete(40);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(texts[k]);
    const char* text = nullptr;
    const char* address = nullptr;
    std::size_t length = 0;
    ASSERT_TRUE(decode_store.find(static_cast<int>(2 * k + 1), text, length, address));
    // Each text, the long, short, repeated and empty ones included, reads back byte for byte.
    EXPECT_EQ(std::string(text, length), texts[k]);
    // The returned text is also NUL-terminated right at length.
    EXPECT_EQ(std::strlen(text), length);
    EXPECT_STREQ(address, k == 3 ? "ABC123" : "4840D6");
    EXPECT_FALSE(decode_store.find(static_cast<int>(2 * k + 2), text, length, address));
  }
}

TEST(LeadingNumber, ReadAsStrtodReadsThem) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {" 12.345", 12.345}, {"+1.5", 1.5},   {"-0.25e1", -2.5},  {"1.5e", 1.5},      {"7.;", 7.0},
      {"abc", 0.0},        {"", 0.0},       {"+-3", 0.0},       {"0x1A", 26.0},     {"-0x10", -16.0},
      {"\t-4", -4.0},      {"1e400", HUGE_VAL}, {"39.003932\xB0 (0xC8DD)", 39.003932},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // leading_double reads a number from the start as strtod does: blanks, sign, exponent, hex,
    // overflow to HUGE_VAL, stopping at the first character that does not fit; no number gives
    // 0.0.
    EXPECT_EQ(leading_double(c.text), c.value);
  }
  // A string_view is read only up to its length, so "12.5" cut to two characters gives 12.
  EXPECT_EQ(leading_double(std::string_view("12.5", 2)), 12.0);  // never past the text's end
  EXPECT_EQ(leading_float("39.003932\xB0"), 39.003932f);
  EXPECT_EQ(leading_float("-77.5"), -77.5f);
}

TEST_F(PassFrameTest, CancelIsNoticedEvery5000DataLines) {
  std::string text;
  for (int k = 1; k <= 12000; ++k) text += data_line(k) + "\n";
  write_file("long.ads", data_file_content(text, TrailerKind::Dynamic));
  progress_state.progress_total = 6;
  progress_state.progress_step = 3;
  progress_state.handle = ui::create_progress_dialog("Analyzing Data", "Percent Complete", false, "Cancel");
  int examined = 0;
  bool cancelled = false;
  ui::script::Operator op;
  // The cancel is set up before the pass runs; the reader checks for it only every 5000 data
  // lines, so exactly 5000 are examined before next() returns false.
  op.cancel_progress();
  const auto run = op.run([&] {
    PassReader reader("long.ads", 0, 11800);
    while (reader.next()) {
      ++examined;
      reader.done_with_line();
    }
    // cancelled() tells a cancelled pass apart from one that reached its stop line.
    cancelled = reader.cancelled();
  });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_TRUE(cancelled);
  // Noticing the cancel also sets the shared progress_cancelled flag.
  EXPECT_EQ(progress_cancelled, 1);
  EXPECT_EQ(examined, 5000);
}

TEST_F(PassFrameTest, ProgressStaysInsideThePassesSixth) {
  progress_state.progress_total = 6;
  progress_state.progress_step = 2;
  // The pass's sixth starts at 2 * 100 / 6 = 33 percent, and 5000 of 10000 lines add 5000 * 100 /
  // 60000 = 8 in integer division.
  EXPECT_EQ(pass_progress_percent(5000, 10000), 33 + 8);  // 5000 * 100 / 60000
  // A whole pass adds 100 / 6 = 16, the most any line count can add.
  EXPECT_EQ(pass_progress_percent(5000, 5000), 33 + 16);
  EXPECT_EQ(pass_progress_percent(5000, 3), 33 + 16);  // never into the next pass's sixth
  // A total of 0 is taken as 100,000 lines: 5000 * 100 / 600000 rounds down to 0.
  EXPECT_EQ(pass_progress_percent(5000, 0), 33 + 0);   // taken as 100,000 lines
}

TEST_F(PassFrameTest, Durations) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds are cut off except within a small margin below the next one: 3725.9 shows 01:02:05 and
  // 15.5 shows 15, but 59.9996 and 16.028 - 13.028 (just under 3 as doubles) round up; negative,
  // NaN and minus infinity show zero.
  const Case cases[] = {
      {3725.9, "01:02:05"},          {61.0, "00:01:01"},   {16.028 - 13.028, "00:00:03"}, {15.5, "00:00:15"},
      {0.0, "00:00:00"},             {-4.0, "00:00:00"},   {59.9996, "00:01:00"},         {360000.0, "100:00:00"},
      // Hours of five digits, and the bound that any longer duration shows.
      {99999.0 * 3600 + 3599.0, "99999:59:59"},
      {99999.0 * 3600 + 3599.9996, "99999:59:59"},
      {1e10, "99999:59:59"},
      {1e300, "99999:59:59"},
      {std::numeric_limits<double>::infinity(), "99999:59:59"},
      {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
      {-std::numeric_limits<double>::infinity(), "00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_hh_mm_ss(c.seconds), c.text) << c.seconds;
}

// A tally fed a sequence of reports: 'g' good, 'm' missing, at one second each from t0.
PassTally feed(const std::string& reports, double t0 = 1.0) {
  // Reports at t0, t0 + 1 and so on; end() gets the last report's time.
  PassTally t;
  double now = t0;
  for (const char r : reports) {
    if (r == 'g')
      t.good(now);
    else
      t.miss(now);
    now += 1.0;
  }
  t.end(now - 1.0);
  return t;
}

TEST_F(PassFrameTest, TallyRunsAndGaps) {
  PassTally closed;
  closed.miss(10.0);
  // The gap runs from a run's first miss to the next good report: 25.5 - 10.0 = 15.5 s, over a run
  // of two misses.
  closed.miss(12.0);
  closed.good(25.5);
  closed.end(30.0);
  EXPECT_DOUBLE_EQ(closed.max_gap, 15.5);
  EXPECT_EQ(closed.max_run, 2);
  EXPECT_EQ(closed.good_count, 1);
  EXPECT_EQ(closed.miss_count, 2);

  PassTally from_zero;  // a run that starts at 0.0 gives no gap
  // A miss at 0.0 is taken as having no time, so no gap is measured from it.
  from_zero.miss(0.0);
  from_zero.good(20.0);
  from_zero.end(20.0);
  EXPECT_DOUBLE_EQ(from_zero.max_gap, 0.0);
  EXPECT_EQ(from_zero.max_run, 1);

  PassTally open;  // still open at the end: counts up to the last line's time
  open.good(5.0);
  open.miss(7.0);
  open.miss(8.0);
  open.miss(9.0);
  // A run still open at end() is measured to end's time: 40.0 - 7.0 = 33, and in_run stays 1.
  open.end(40.0);
  EXPECT_DOUBLE_EQ(open.max_gap, 33.0);
  EXPECT_EQ(open.max_run, 3);
  EXPECT_EQ(open.in_run, 1);

  PassTally parts;  // a report of three parts counts once when all are good
  // false marks a part that does not finish the report; only good(..., true) counts the report as
  // good.
  parts.good(1.0, false);
  parts.good(1.0, false);
  parts.good(1.0, true);
  parts.miss(2.0);
  parts.good(2.0, false);
  EXPECT_EQ(parts.good_count, 1);
  EXPECT_EQ(parts.miss_count, 1);
  EXPECT_EQ(parts.max_run, 1);
}

TEST_F(PassFrameTest, TallyBlocksAndVerdicts) {
  // The finding's prefix, the percentage shown with no data, a limit of 2.0 percent and at most 10
  // consecutive misses.
  const PassRules rules{"Missing Element", "100.0%", 2.0, 10};
  struct Case {
    const char* name;
    PassTally tally;
    const char* percent;
    const char* max_dt;
    const char* mcf;
    bool passed;
    const char* finding;  // "" none
  };
  // One miss in 50 reports is exactly 2.00 percent, which passes: the limit fails only above 2.0.
  const std::string one_in_50 = std::string(25, 'g') + "m" + std::string(24, 'g');
  const std::string two_in_50 = std::string(20, 'g') + "m" + std::string(10, 'g') + "m" + std::string(18, 'g');
  const std::string one_in_60 = std::string(30, 'g') + "m" + std::string(29, 'g');
  // 1.10 percent passes, but the run of 11 exceeds 10; its gap runs from the first miss at 501 s
  // to the good report at 512 s.
  const std::string eleven = std::string(500, 'g') + std::string(11, 'm') + std::string(489, 'g');
  // 5 misses in 201 reports is 2.487 percent: the cell shows 2.49% while the finding rounds to
  // 2.5, which exceeds 2.0.
  const std::string five_in_201 = "mgmgmgmgm" + std::string(192, 'g');
  // A failing block turns rows 2 to 4 red, sets failed_test_flags at its flag row and logs the
  // broken limit; with no data it fails without logging anything.
  const std::vector<Case> cases = {
      {"no data", PassTally{}, "100.0%", " 00:00:00", "0", false, ""},
      {"1 of 50 passes", feed(one_in_50), "2.00%", " 00:00:01", "1", true, ""},
      {"2 of 50 fails on percent", feed(two_in_50), "4.00%", " 00:00:01", "1", false,
       "Missing Element NACP Percent fail Limit: 2.0; Result: 4.0\n"},
      {"1 of 60 passes", feed(one_in_60), "1.67%", " 00:00:01", "1", true, ""},
      {"11 in a row of 1000 fails on the run", feed(eleven), "1.10%", " 00:00:11", "11", false,
       "Missing Element NACP Consecutive miss Limit: 10; Result: 11\n"},
      {"5 of 201 shows its own percentage", feed(five_in_201), "2.49%", " 00:00:01", "1", false,
       "Missing Element NACP Percent fail Limit: 2.0; Result: 2.5\n"},
      {"only misses", feed("mmm"), "100.0%", " 00:00:02", "3", false,
       "Missing Element NACP Percent fail Limit: 2.0; Result: 100.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    // The item gives the table and column, the labels used in findings, and the failed_test_flags
    // index to set.
    write_tally_block(c.tally, {REP_PG4_PG4_TBL1, 2, "NACP Percent fail Limit:", "NACP Consecutive miss Limit:", 2},
                      rules);
    EXPECT_EQ(cell(REP_PG4_PG4_TBL1, 2, 2), c.percent);
    EXPECT_EQ(cell(REP_PG4_PG4_TBL1, 2, 3), c.max_dt);
    EXPECT_EQ(cell(REP_PG4_PG4_TBL1, 2, 4), c.mcf);
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(colour(REP_PG4_PG4_TBL1, 2, row), c.passed ? 0xFFFFFF : 0xFF0000) << row;
    EXPECT_STREQ(error_log_text, c.finding);
    EXPECT_EQ(failed_test_flags[2], c.passed ? 0 : 1);
  }
  // An item without a flag row sets none.
  std::memset(failed_test_flags, 0, sizeof failed_test_flags);
  write_tally_block(PassTally{}, {REP_PG4_PG4_TBL1, 6, "x", "y", -1}, rules);
  for (const int32_t f : failed_test_flags) EXPECT_EQ(f, 0);
}

TEST_F(PassFrameTest, ItemsAndCodes) {
  const std::string_view text = "Register=65 (0x65); NACp=9 (0X9); SIL=3; Mode A=1200 (0x280)";
  std::string_view value;
  EXPECT_EQ(find_item(text, "NACp=", value), ItemFind::Found);
  // The value runs from after the key up to the next ';'.
  EXPECT_EQ(value, "9 (0X9)");
  long code = -1;
  // item_code reads the hex code in parentheses; an upper-case 0X is accepted.
  EXPECT_TRUE(item_code(value, code));
  EXPECT_EQ(code, 9);
  EXPECT_EQ(find_item(text, "SIL=", value), ItemFind::Found);
  EXPECT_FALSE(item_code(value, code));
  // The last item in the text is reported Unreadable, not Found.
  EXPECT_EQ(find_item(text, "Mode A=", value), ItemFind::Unreadable);
  // Keys are matched with their case.
  EXPECT_EQ(find_item(text, "nacp=", value), ItemFind::Missing);
}

TEST_F(PassFrameTest, PrintDialogChoices) {
  const int p = ui::load_panel(0, kDynamicMainUir, DYNA_PRINT);
  ASSERT_GT(p, 0);
  auto on = [p](int control) {
    int v = -1;
    ui::get_value(p, control, v);
    return v;
  };
  ui::set_value(p, DYNA_PRINT_ALL, 1);
  ui::set_value(p, DYNA_PRINT_RANGE, 1);
  // Committing one of the two choices clears the other, so at most one is on.
  print_handler(p, DYNA_PRINT_RANGE, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(on(DYNA_PRINT_ALL), 0);
  EXPECT_EQ(on(DYNA_PRINT_RANGE), 1);

  ui::set_value(p, DYNA_PRINT_ALL, 1);
  print_handler(p, DYNA_PRINT_ALL, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(on(DYNA_PRINT_RANGE), 0);

  ui::set_value(p, DYNA_PRINT_RANGE, 0);  // switched off: the other stays as it is
  print_handler(p, DYNA_PRINT_RANGE, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(on(DYNA_PRINT_ALL), 1);

  // Only commit events act; a value change on the first-page field leaves the choices alone.
  print_handler(p, DYNA_PRINT_FIRST, ui::kEventValueChanged, nullptr, 0, 0);  // not a commit
  EXPECT_EQ(on(DYNA_PRINT_ALL), 1);
  for (const int field : {DYNA_PRINT_FIRST, DYNA_PRINT_LAST}) {
    ui::set_value(p, DYNA_PRINT_ALL, 1);
    ui::set_value(p, DYNA_PRINT_RANGE, 0);
    // Committing either page field switches to the range choice.
    print_handler(p, field, ui::kEventCommit, nullptr, 0, 0);
    EXPECT_EQ(on(DYNA_PRINT_RANGE), 1);
    EXPECT_EQ(on(DYNA_PRINT_ALL), 0);
  }

  popup_done_flag = 0;
  print_handler(p, DYNA_PRINT_OK_PRINT, ui::kEventCommit, nullptr, 0, 0);
  // OK sets popup_done_flag to 2 and Cancel sets it to 1.
  EXPECT_EQ(popup_done_flag, 2);
  print_handler(p, DYNA_PRINT_CANCEL_PRINT, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(popup_done_flag, 1);
  // Reset so the flag does not carry into later tests.
  popup_done_flag = 0;
}

}  // namespace
}  // namespace varnel
