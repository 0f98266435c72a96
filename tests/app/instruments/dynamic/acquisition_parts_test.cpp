// The dynamic logs' bytes, the NMEA watch, the fix lamp's type codes, the flight verdict
// the address check and the live text boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/data_file.h"
#include "app/core/folders.h"
#include "app/core/settings.h"
#include "app/instruments/dynamic/acquisition_parts.h"
#include "app/instruments/dynamic/dynamic_log.h"
#include "app/instruments/dynamic/squitter_log.h"
#include "app/ui/dynamic_instrument_uir.h"
#include "tests/app/core/shell_fixture.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

class DynamicLogs : public ShellFixture {
 protected:
  // The folder is created before each test because every log here is opened, backed up or copied
  // inside dynamic_log_folder().
  void SetUp() override {
    ShellFixture::SetUp();
    std::filesystem::create_directory(dynamic_log_folder());
  }
};

TEST_F(DynamicLogs, SquitterLinesAreScrambledEndedByCrLfAndTheTrailerFollowsThem) {
  // Worked case: "12.3456" is printed with three decimals as 12.346, a 1 becomes "Btm" and the
  // last number is kept as given.
  const std::string line = squitter_log_line("8D4840D6202CC371C32CE0576098", "12.3456", 1, 3);
  EXPECT_EQ(line, "8D4840D6202CC371C32CE0576098; 12.346; Btm; 3\n");
  // A 0 becomes "Top", "0.5" gains trailing zeros and a negative last number keeps its sign.
  const std::string second = squitter_log_line("5D4840D6ABCDEF", "0.5", 0, -2);
  EXPECT_EQ(second, "5D4840D6ABCDEF; 0.500; Top; -2\n");
  DynamicLog log;
  ASSERT_EQ(open_temp_log(log, "tmp_adsb_log", ".ads"), TempLogResult::kOpen);
  ASSERT_TRUE(log.write_line(line));
  ASSERT_TRUE(log.write_line(second));
  ASSERT_TRUE(log.write_plain(data_file_trailer(TrailerKind::Dynamic)));
  ASSERT_TRUE(log.close());
  // The expected file comes from data_file_content over the same two raw lines, so the log's bytes
  // are checked against that function, trailer included, rather than against literal bytes.
  EXPECT_EQ(read_file(dynamic_log_folder() + "tmp_adsb_log.ads"), data_file_content(line + second, TrailerKind::Dynamic));
}

TEST_F(DynamicLogs, NmeaTextIsKeptAsReadWithItsLineEndsAndEveryOtherByteScrambled) {
  // The text ends in a partial sentence, so the log must keep bytes as read rather than waiting
  // for whole lines.
  const std::string text = "$GPGGA,1*5B\r\n$GPR";
  DynamicLog log;
  ASSERT_EQ(open_temp_log(log, "tmp_pellam_log", ".nme"), TempLogResult::kOpen);
  ASSERT_TRUE(log.write_scrambled(text));
  log.close();
  std::string expected;
  for (char c : text) expected += c == '\r' || c == '\n' ? c : scramble_data_byte(c);
  EXPECT_EQ(read_file(dynamic_log_folder() + "tmp_pellam_log.nme"), expected);
}

TEST_F(DynamicLogs, AnEarlierTemporaryLogBecomesTheBackupReplacingAnOlderOne) {
  const std::string folder = dynamic_log_folder();
  // Both files already exist, so opening must move the earlier log into the backup and replace the
  // older backup's content.
  write_file(folder + "tmp_adsb_log.ads", "last test");
  write_file(folder + "tmp_adsb_log.bak", "older test");
  DynamicLog log;
  ASSERT_EQ(open_temp_log(log, "tmp_adsb_log", ".ads"), TempLogResult::kOpen);
  log.close();
  EXPECT_EQ(read_file(folder + "tmp_adsb_log.bak"), "last test");
  EXPECT_EQ(read_file(folder + "tmp_adsb_log.ads"), "");
  // A backup that cannot be written leaves the log where it was.
  write_file(folder + "tmp_adsb_log.ads", "kept");
  std::filesystem::remove(folder + "tmp_adsb_log.bak");
  // A directory under the backup's name makes the backup impossible to write, so opening reports
  // kBackupFailed and must leave the log untouched.
  std::filesystem::create_directory(folder + "tmp_adsb_log.bak");
  EXPECT_EQ(open_temp_log(log, "tmp_adsb_log", ".ads"), TempLogResult::kBackupFailed);
  EXPECT_EQ(read_file(folder + "tmp_adsb_log.ads"), "kept");
}

TEST_F(DynamicLogs, DatedNamesReplaceEveryDashAndColonAndCopiesKeepTheBytes) {
  // Each dash and colon becomes an underscore, date and time are joined by one more, and the
  // dynamic log folder is put in front.
  const std::string name = dated_log_name("adsb_log_", "03-15-2024", "14:07:09", ".ads");
  EXPECT_EQ(name, dynamic_log_folder() + "adsb_log_03_15_2024_14_07_09.ads");
  // The length argument keeps the embedded NUL and the bytes after it, so the copy is checked byte
  // for byte, CR LF and the 0x8D byte included.
  write_file("source.ads", std::string("a\r\n\x8D\0z", 6));
  ASSERT_TRUE(copy_log_file("source.ads", name));
  EXPECT_EQ(read_file(name), std::string("a\r\n\x8D\0z", 6));
  EXPECT_FALSE(copy_log_file("missing.ads", name));
}

TEST(NmeaWatch, EveryCompleteSentenceIsJudgedAndTheTenthIterationWithoutOneAborts) {
  using State = NmeaWatch::State;
  // A VTG sentence alone never ends the watch; the cases below use it as filler before the
  // sentence that does.
  const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> feeds;
    State last;
    std::size_t iterations;  // feeds taken until the last state
  };
  const std::string garbage(1500, 'x');
  const Case cases[] = {
      {"VTG only", std::vector<std::string>(12, vtg), State::kAbort, 10},
      {"GSA before GGA", {"$GPGSA,A,3,04*3A\r\n$GPGGA,092750.000,5321.6802,N*76\r\n"}, State::kValid, 1},
      {"VTG before GGA", {vtg, vtg + "$GPGGA,092751.000,5321.6802,N*77\r\n"}, State::kValid, 2},
      {"sentence split over two reads", {"$GPRM", "C,092750.000,A*6F\r\n"}, State::kValid, 2},
      {"nothing at all", std::vector<std::string>(10, ""), State::kAbort, 10},
      {"a valid sentence only at the tenth", [&] {
         std::vector<std::string> f(9, vtg);
         f.push_back("$GPGSV,3*70\r\n");
         return f;
       }(), State::kAbort, 10},
      {"more than the buffer before a sentence", {garbage, "$GPGSV,3,1,11*70\r\n"}, State::kValid, 2},
      {"cut first sentence", {"92750.000,5321.6802,N*76\r\n$GPGGA,1*00\r\n"}, State::kValid, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NmeaWatch watch;
    State state = State::kWatching;
    std::size_t taken = 0;
    // Feeding stops at the first state other than kWatching, so taken counts only the feeds the
    // watch used.
    for (const std::string& f : c.feeds) {
      state = watch.feed(f);
      ++taken;
      if (state != State::kWatching) break;
    }
    EXPECT_EQ(state, c.last);
    EXPECT_EQ(taken, c.iterations);
  }
}

TEST(FixLamp, TypeCodesOfTheFirstMeByte) {
  struct Case {
    const char* message;
    int type_code, evidence;
  };
  // The type code is the top five bits of the first ME byte, the ninth and tenth hex digits: 0x58
  // is 01011000, giving 01011 = 11, and 0xA0 gives 20.
  const Case cases[] = {
      {"8D4840D6582CC371C32CE0576098", 11, 2},  // 0x58: airborne position, green
      {"8D4840D6702CC371C32CE0576098", 14, 1},  // 0x70: yellow
      {"8D4840D6A02CC371C32CE0576098", 20, 2},  // 0xA0: GNSS height, green
      {"8D4840D6202CC371C32CE0576098", 4, 0},   // identification: no change
      {"8D4840D6B02CC371C32CE0576098", 22, 1},
      {"5D4840D6ABCDEF", -1, 0},                // short squitter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(squitter_type_code(c.message), c.type_code) << c.message;
    if (c.type_code >= 0) {
      EXPECT_EQ(fix_evidence(c.type_code), c.evidence) << c.message;
    }
  }
}

TEST(FlightVerdict, TheGeneratorsElapsedTimeWithinSixtySecondsOfTheRoute) {
  GeneratorSettings g{};
  g.test_distance_nmi = 20;
  g.test_speed_kts = 250;
  g.delay_time_min = 20;
  // 20 nmi at 250 kts takes 0.08 h = 288 s, and the 20-minute delay adds 1200 s, so 1488 s.
  EXPECT_DOUBLE_EQ(nominal_flight_seconds(g), 1488.0);
  // 1429 and 1547 lie 59 s from 1488 and count as completed, while 1428 and 1548 lie 60 s away and
  // do not, so the margin is strictly under 60 s.
  for (auto [elapsed, completed] : {std::pair{1429L, true}, {1547L, true}, {1488L, true}, {1428L, false},
                                    {1548L, false}, {0L, false}})
    EXPECT_EQ(flight_completed(1488.0, elapsed), completed) << elapsed;
}

// 600 one-line appends: with auto scroll the box drops 350 lines at the 514th (513 held) and
// ends with 164 + 86; without it every line stays and the check box becomes active. The box
// follows its newest line only with auto scroll.
TEST_F(WindowFixture, LiveTextKeepsEveryLineWithoutAutoScrollAndTrimsWithIt) {
  const int box = INST_SETUP_TEXTBOX;
  for (auto [scroll, kept] : {std::pair{0, 600}, {1, 250}}) {
    // A fresh panel for each pass gives the second pass an empty box.
    const int panel = ui::load_panel(0, kDynamicInstrumentUir, INST_SETUP);
    ASSERT_GT(panel, 0);
    app_settings.auto_scroll = scroll;
    for (int i = 1; i <= 600; ++i) show_live_text(panel, box, "line " + std::to_string(i) + "\n");
    int lines = 0;
    ui::get_num_text_box_lines(panel, box, lines);
    EXPECT_EQ(lines, kept) << scroll;
    std::string last;
    // The newest line is read back without its "\n", at index kept - 1 in either mode.
    ui::get_text_box_line(panel, box, kept - 1, last);
    EXPECT_EQ(last, "line 600") << scroll;
    int follows = -1;
    ui::get_attribute(panel, box, ui::CtrlAttr::AutoScroll, follows);
    EXPECT_EQ(follows, scroll);
    if (scroll == 0) {
      EXPECT_EQ(ui::get_active_ctrl(panel), INST_SETUP_AUTO_SCROLL);
    }
    ui::discard_panel(panel);
  }
}

}  // namespace
}  // namespace varnel
