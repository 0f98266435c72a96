// The compliance run on the dynamic windows over written logs, decoded by the codec as
// the program's bound driver would, and its report copy.
#include "app/dynamic_analysis/compliance_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/data_file.h"
#include "app/core/error_log.h"
#include "app/dynamic_analysis/report_file.h"
#include "driver/codec/codec_exports.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/ui/driver.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"
#include "tools/fixtures/dynamic_log.h"

namespace varnel {
namespace {

// What the run shows, in order: progress percentages, the diagnostic line and the file
// name label.
class Recorder : public ui::Driver {
 public:
  // Records percentages only from the progress dialog's bar, and message and file label texts only
  // from DYNA_MAIN. A zero handle never matches.
  void changed(ui::Change what, int handle, int control, int extra) override {
    if (what == ui::Change::Control && handle == progress_state.handle && handle != 0 && control == ui::kProgressBar) {
      int percent = -1;
      ui::get_value(handle, ui::kProgressBar, percent);
      // Repeated repaints of one percentage are kept as a single entry.
      if (seen.empty() || seen.back() != "progress " + std::to_string(percent))
        seen.push_back("progress " + std::to_string(percent));
    } else if (what == ui::Change::Control && handle == panels.DYNA_MAIN && handle != 0) {
      std::string text;
      ui::get_value(handle, control, text);
      // An empty message, which is how the label is cleared, is not recorded.
      if (control == DYNA_MAIN_TEXTMSG && !text.empty()) seen.push_back("message " + text);
      if (control == DYNA_MAIN_ADSBFILE) seen.push_back("file " + text);
    }
    // Passed on to the base driver so the run behaves as it would without the recorder.
    ui::Driver::changed(what, handle, control, extra);
  }
  std::vector<std::string> seen;
};

class ComplianceRun : public WindowFixture {
 protected:
  // build_dynamic_window returns 1 on success. The codec's convert function is bound, and the
  // reference position is set to the fixture's start so positions decode near it.
  void SetUp() override {
    WindowFixture::SetUp();
    std::filesystem::create_directory("dynamic_log");
    app_settings.app_mode = 1;
    ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = &::Quorvin2_ADS_B_Convert_Raw_To_Fields;
    position_reference.latitude_deg = fixtures::kStartLat;
    position_reference.longitude_deg = fixtures::kStartLon;
    abort_flag = 0;
  }
  // The recorder, error log text, failure flags, loaded path and progress state are all globals,
  // so each is reset before the next test.
  void TearDown() override {
    ui::set_driver(nullptr);
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    copy_text(adsb_file_path, kNoFile);
    progress_state = {};
    WindowFixture::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / "dynamic_log" / name).string(); }

  // Accelerates, then flies steadily: the window starts at line 81 (see the window's tests).
  void write_flight(const std::string& name) {
    fixtures::Flight f;
    fixtures::add_legs(f, 20, 200.0);
    fixtures::add_legs(f, 10, 300.0);
    fixtures::add_legs(f, 270, 252.0);
    ASSERT_TRUE(fixtures::write_dynamic_log(path(name), f));
    // The written log becomes the loaded file that the run reads.
    copy_text(adsb_file_path, path(name));
  }
  // Simulates a commit on the start button.
  void start() { start_compliance_test(panels.DYNAMICREP, DYNAMICREP_STARTBUTTON, ui::kEventCommit, nullptr, 0, 0); }
  std::string message() const { return text(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG); }
  static std::string tbl1(int column, int row) {
    std::string t;
    ui::get_cell_value(panels.REP_PG4, REP_PG4_PG4_TBL1, ui::Cell{column, row}, t);
    return t;
  }
  static int dimmed(int p) {
    int v = -1;
    ui::get_panel_attribute(p, ui::PanelAttr::Dimmed, v);
    return v;
  }
  // True when the run left neither an error log nor a report copy.
  bool nothing_written() const {
    return !std::filesystem::exists("dynamic_log/error_log.err") && !std::filesystem::exists("dynamic_log/flight.rep");
  }
};

TEST_F(ComplianceRun, ACompleteRunWritesTheErrorLogThenTheReportCopy) {
  write_flight("flight.ads");
  Recorder recorder;
  ui::set_driver(&recorder);
  start();
  ui::set_driver(nullptr);
  // Six passes each add a sixth, truncated: 100/6 = 16.67 shows as 16. The diagnostic message and
  // the new file label come before the final 100.
  const std::vector<std::string> expected = {
      "progress 0",  "progress 16", "progress 33", "progress 50", "progress 66", "progress 83",
      "message Diagnostic Message:  See 'error_log.err' for details of failed items.",
      "file flight.rep", "progress 100"};
  EXPECT_EQ(recorder.seen, expected);
  EXPECT_TRUE(std::filesystem::exists("dynamic_log/error_log.err"));
  EXPECT_EQ(std::string(adsb_file_path), path("flight.rep"));
  // A zero handle means the progress dialog is closed.
  EXPECT_EQ(progress_state.handle, 0);
  EXPECT_EQ(dimmed(panels.DYNA_MAIN), 0);
  // The run's decode store is not left ready for the source log.
  EXPECT_FALSE(decode_store.ready_for(path("flight.ads").c_str()));  // the store is the run's alone
  // The fixture's flight sends positions and identifications only, from ABC123.
  EXPECT_EQ(std::string(error_log_text).rfind("Aircraft Tested: ABC123\n", 0), 0u);
  EXPECT_EQ(tbl1(2, 2), "100.0%");                                 // no operational status
  EXPECT_EQ(tbl1(8, 2), "0.00%");                                  // barometric altitude
  EXPECT_EQ(failed_test_flags[2], 1);
}

// Running again on the .rep copy must reproduce the copy byte for byte, along with the log and the
// table cells.
TEST_F(ComplianceRun, ASecondRunOnTheCopyGivesTheSameResultsAndFile) {
  write_flight("flight.ads");
  start();
  const std::string first_copy = read_file("dynamic_log/flight.rep");
  const std::string first_log = error_log_text;
  const std::string first_cells = tbl1(2, 2) + tbl1(5, 3) + tbl1(8, 4);
  failed_test_flags[16] = 1;  // cleared by the run; no pass sets it for this airborne flight
  start();
  EXPECT_EQ(std::string(adsb_file_path), path("flight.rep"));
  EXPECT_EQ(read_file("dynamic_log/flight.rep"), first_copy);
  EXPECT_EQ(std::string(error_log_text), first_log);
  EXPECT_EQ(tbl1(2, 2) + tbl1(5, 3) + tbl1(8, 4), first_cells);
  EXPECT_EQ(failed_test_flags[16], 0);
}

// The Operator text is taken from the panel at run time. The test date comes from the log's own
// trailer, not the global changed afterwards to 01-01-2000.
TEST_F(ComplianceRun, FormEditsReachTheCopyAndTheLogsDateStays) {
  copy_text(aircraft_summary.test_date, "12-14-2026");
  copy_text(aircraft_summary.test_time, "09:30:00");
  write_flight("flight.ads");
  ui::set_value(panels.AC_SUMMARY, AC_SUMMARY_OPERATOR, "Edited Operator");
  copy_text(aircraft_summary.test_date, "01-01-2000");
  start();
  const std::string copy = read_file("dynamic_log/flight.rep");
  EXPECT_NE(copy.find("\r\nOperator=Edited Operator\r\n"), std::string::npos);
  EXPECT_NE(copy.find("\r\nTest Date=12-14-2026\r\nTest Time=09:30:00\r\n"), std::string::npos);
  // The data lines byte for byte, then the new trailer.
  const std::string source = read_file("dynamic_log/flight.ads");
  const std::size_t trailer = source.find("[Aircraft Summary]");
  ASSERT_NE(trailer, std::string::npos);
  // 18 is the length of "[Aircraft Summary]", so everything up to and including that header must
  // be identical.
  EXPECT_EQ(copy.substr(0, trailer + 18), source.substr(0, trailer + 18));
}

TEST_F(ComplianceRun, ThePassesStop200LinesBeforeTheEnd) {
  // Operational status only at the end of the log: judged only where it reaches in front
  // of the last 200 lines (trailer included).
  for (const int tail : {150, 260}) {
    SCOPED_TRACE(tail);
    fixtures::Flight f;
    fixtures::add_legs(f, 20, 200.0);
    fixtures::add_legs(f, 10, 300.0);
    fixtures::add_legs(f, 270, 252.0);
    fixtures::DynamicLog log;
    fixtures::append_flight(log, f);
    for (int k = 0; k < tail; ++k) log.operational_status(400.0 + k, squitter::OperationalStatus{});
    ASSERT_TRUE(log.write(path("flight.ads")));
    copy_text(adsb_file_path, path("flight.ads"));
    start();
    EXPECT_EQ(tbl1(2, 2), tail == 150 ? "100.0%" : "0.00%");
  }
}

TEST_F(ComplianceRun, AMessageEndsTheRunWithNothingWritten) {
  // Speed rises by 2 knots per leg throughout, so no valid data is found.
  fixtures::Flight rising;
  for (int k = 0; k < 100; ++k) rising.leg_knots.push_back(100.0 + 2.0 * k);
  ASSERT_TRUE(fixtures::write_dynamic_log(path("flight.ads"), rising));
  struct Case {
    const char* loaded;
    const char* message;
  };
  const std::string flight = path("flight.ads");
  const Case cases[] = {
      {kNoFile, "Diagnostic Message:  Unable To Open File!!!"},
      {flight.c_str(), "Diagnostic Message:  No valid ADS-B data found!!!"},
  };
  // Whether no file is loaded or the log has no valid data, the run ends with its message. It
  // writes nothing, keeps the loaded path, closes the dialog and undims the window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loaded);
    copy_text(adsb_file_path, c.loaded);
    start();
    EXPECT_EQ(message(), c.message);
    EXPECT_TRUE(nothing_written());
    EXPECT_EQ(std::string(adsb_file_path), c.loaded);
    EXPECT_EQ(progress_state.handle, 0);
    EXPECT_EQ(dimmed(panels.DYNA_MAIN), 0);
  }
}

// A run that ends with a message writes no error log, so the file on disk is an earlier
// analysis's: after "No valid ADS-B data found!!!" the viewer says in one line that the run
// wrote none and why, not that file's "No errors"; a complete run's file shows again.
TEST_F(ComplianceRun, AfterARunThatFoundNoDataTheViewerShowsNoEarlierRunsLog) {
  const std::string earlier = "Aircraft Tested: A4B2C6\r\nNo errors";
  write_file("dynamic_log/error_log.err", earlier);
  const auto viewer = [] {
    display_error_log(panels.DYNA_MAIN, DYNA_MAIN_ERRLOGBTN, ui::kEventCommit, nullptr, 0, 0);
    std::string shown = "(no viewer)";
    ui::get_value(panels.error_log_panel, DYNAERRLOG_TEXTBOX, shown);
    return shown;
  };
  // Before any analysis the viewer shows the file on disk.
  EXPECT_NE(viewer().find("No errors"), std::string::npos);  // no analysis yet: the file

  fixtures::Flight rising;
  for (int k = 0; k < 100; ++k) rising.leg_knots.push_back(100.0 + 2.0 * k);
  ASSERT_TRUE(fixtures::write_dynamic_log(path("rising.ads"), rising));
  copy_text(adsb_file_path, path("rising.ads"));
  start();
  ASSERT_EQ(message(), "Diagnostic Message:  No valid ADS-B data found!!!");
  // After a run that found no data, the viewer shows one line with the reason instead of the
  // earlier file.
  EXPECT_EQ(viewer(), "The last analysis wrote no error log: No valid ADS-B data found!!!");
  EXPECT_EQ(read_file("dynamic_log/error_log.err"), earlier);  // the run wrote nothing

  write_flight("flight.ads");
  start();
  // After a complete run, the viewer shows the new error log.
  EXPECT_EQ(viewer().rfind("Aircraft Tested: ABC123\n", 0), 0u);
}

TEST_F(ComplianceRun, CancelBetweenPassesEndsSilently) {
  write_flight("flight.ads");
  // A value set beforehand; it must survive the cancel because the table is not written.
  ui::set_cell_value(panels.REP_PG4, REP_PG4_PG4_TBL1, ui::Cell{2, 2}, "earlier");
  ui::script::Operator op;
  // The scripted operator presses Cancel on the progress dialog, and run reports whether the
  // scripted steps completed.
  op.cancel_progress();
  ASSERT_TRUE(op.run([&] { start(); }).ok);
  EXPECT_EQ(progress_cancelled, 1);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(tbl1(2, 2), "earlier");
  EXPECT_TRUE(nothing_written());
  EXPECT_EQ(progress_state.handle, 0);
  // The viewer says why no error log was written, above what the passes before it found.
  display_error_log(panels.DYNA_MAIN, DYNA_MAIN_ERRLOGBTN, ui::kEventCommit, nullptr, 0, 0);
  std::string shown;
  ui::get_value(panels.error_log_panel, DYNAERRLOG_TEXTBOX, shown);
  EXPECT_EQ(shown.rfind("The last analysis wrote no error log: Cancel was pressed.", 0), 0u) << shown;
}

TEST_F(ComplianceRun, OnlyTheStartButtonsCommitRuns) {
  write_flight("flight.ads");
  // A left click, and a commit on another panel that uses the same control number, must both be
  // ignored.
  start_compliance_test(panels.DYNAMICREP, DYNAMICREP_STARTBUTTON, ui::kEventLeftClick, nullptr, 0, 0);
  start_compliance_test(panels.DYNA_MAIN, DYNAMICREP_STARTBUTTON, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_TRUE(nothing_written());
}

TEST_F(ComplianceRun, AFailedCopyKeepsTheOldReportAndPath) {
  write_flight("flight.ads");
  write_file("dynamic_log/flight.rep", "old report");
  ui::script::Operator op;
  // Prepares the answer to the error popup that the failed write raises.
  op.answer_popup(1);
  const auto ran = op.run([] {
    // The fault lasts only for this scope and makes the rewrite fail while writing.
    const sys::testing::ScopedRewriteFault fault(sys::testing::RewriteFault::Write);
    write_report_file();
  });
  ASSERT_TRUE(ran.ok) << ran.message;
  ASSERT_EQ(op.popups_seen().size(), 1u);
  EXPECT_EQ(op.popups_seen().front().rfind("ERROR: Unable To Write File Data: Error While Writing To File!", 0), 0u);
  // The old report and the loaded path both stay as they were when the write fails.
  EXPECT_EQ(read_file("dynamic_log/flight.rep"), "old report");
  EXPECT_EQ(std::string(adsb_file_path), path("flight.ads"));
}

// When the loaded file is already flight.rep, writing the copy replaces it in place. The data
// before the trailer is unchanged, and no flight.tmp is left behind.
TEST_F(ComplianceRun, ACopyOfAReportReplacesIt) {
  write_flight("flight.ads");
  write_report_file();
  ASSERT_EQ(std::string(adsb_file_path), path("flight.rep"));
  const std::string first = read_file("dynamic_log/flight.rep");
  // The global is cleared so that "Second Operator" can only come from the panel.
  copy_text(aircraft_summary.operator_, "");
  ui::set_value(panels.AC_SUMMARY, AC_SUMMARY_OPERATOR, "Second Operator");
  write_report_file();
  EXPECT_EQ(std::string(adsb_file_path), path("flight.rep"));
  const std::string second = read_file("dynamic_log/flight.rep");
  EXPECT_NE(second.find("Operator=Second Operator\r\n"), std::string::npos);
  EXPECT_EQ(second.substr(0, second.find("[Aircraft Summary]")), first.substr(0, first.find("[Aircraft Summary]")));
  EXPECT_FALSE(std::filesystem::exists("dynamic_log/flight.tmp"));
}

}  // namespace
}  // namespace varnel
