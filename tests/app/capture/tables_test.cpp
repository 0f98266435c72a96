// The capture menus, the ADS-B and UAT columns of the data tables, the analysis run and
// the entries of column 2, on the static window under the scripted operator.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/capture/adsb_capture.h"
#include "app/capture/data_tables.h"
#include "app/capture/table_entry.h"
#include "app/capture/uat_capture.h"
#include "app/core/antenna_picker.h"
#include "app/core/error_log.h"
#include "app/core/helpers.h"
#include "app/shell/shell_callbacks.h"
#include "app/static_analysis/static_analysis.h"
#include "app/static_analysis/static_report.h"
#include "driver/codec/codec_exports.h"
#include "platform/ui/script/operator.h"
#include "tests/app/capture/capture_builder.h"
#include "tests/app/capture/capture_fixture.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

using testing::kIdent;
using testing::kPosition;
using testing::kSurfacePos;
using testing::register_reply;
using testing::ReplyPosition;
using testing::UatLine;
using ui::script::panel;

// The register reply takes the address in decimal, so the int goes through std::to_string.
constexpr int32_t kN1 = 0xA00001;  // registration N1, United States

// Builds the static window with both callback sets and the GICB parser, creates static_log and
// empties the stores; teardown also empties the error log text, the failed-test flags and both
// capture paths.
class DataTables : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    register_shell_callbacks();
    register_capture_callbacks();
    // Bound here as CaptureFixture does, since this fixture derives from WindowFixture.
    driver.Quorvin2_Parse_MS_MB_Field_GICB = &::Quorvin2_Parse_MS_MB_Field_GICB;
    std::filesystem::create_directory("static_log");
    ASSERT_EQ(build_static_window(), 1);
    abort_flag = 0;
    clear_capture_stores();
  }
  void TearDown() override {
    clear_capture_stores();
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    copy_text(adsb_file_path, kNoFile);
    copy_text(uat_file_path, kNoFile);
    WindowFixture::TearDown();
  }
  std::string capture(const std::string& name, const std::string& text) {
    // Writes under dir_/static_log, where the menu loads then read from.
    const std::string path = (dir_ / "static_log" / name).string();
    EXPECT_TRUE(testing::write_capture(path, text));
    return path;
  }
  // Chooses the file through File > ADS-B or UAT > Load... (an empty path cancels).
  void load(int item, const std::string& path) {
    ui::script::Operator op;
    // Choosing the item opens the file dialog, which choose_file or cancel_file then answers.
    op.choose_menu_item(panel(panels.ADSB), item);
    if (path.empty()) {
      op.cancel_file();
    } else {
      op.choose_file(path);
    }
    // The quit comes after the load and the analysis that follows it, ending the event loop.
    op.call([] { ui::quit_user_interface(); });
    const auto run = op.run([] { ui::run_user_interface(); });
    ASSERT_TRUE(run.ok) << run.message;
  }
  static std::string cell(int p, int column, int row) {
    std::string t;
    ui::get_cell_value(p, kDataTableControl, {column, row}, t);
    return t;
  }
  // Column of all eight tables, airborne first.
  static std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    // Rows of the four page kinds; i % 4 reuses them for the ground tables after the airborne
    // ones, so eight tables give 2 × (10 + 4 + 12 + 8) = 68 cells.
    const int rows[] = {10, 4, 12, 8};
    for (int i = 0; i < kDataTablePanelCount; ++i)
      for (int r = 1; r <= rows[i % 4]; ++r) out.push_back(cell(data_table_panel(i), c, r));
    return out;
  }
  static bool all_dashes(const std::vector<std::string>& cells) {
    // "- - - -" is the empty text of every table cell.
    for (const auto& c : cells)
      if (c != "- - - -") return false;
    return true;
  }
};

// Airborne: identification and baro position from N1; surface: two senders (5 and 6) with the
// position's latitude status FAIL; antenna Bottom.
std::string adsb_capture_text() {
  ReplyPosition not_passed;
  not_passed.lat_status = "FAIL";
  return "[AIRBORNE]\n" + register_reply("PASS", kN1, kIdent) + register_reply("PASS", kN1, kPosition) +
         "[SURFACE]\n" + register_reply("PASS", 5, kIdent) + register_reply("PASS", 6, kSurfacePos, not_passed) +
         "[ANTENNA]\nANT,Bottom\n";
}

TEST_F(DataTables, AdsbMenuLoadFillsTheAdsbColumn) {
  load(MENUBAR_FILE_OPEN_OPEN, capture("adsb.ads", adsb_capture_text()));
  EXPECT_STREQ(adsb_file_path, (dir_ / "static_log/adsb.ads").c_str());
  EXPECT_EQ(text(panels.ADSB, ADSB_ADSBFILE), "adsb.ads");
  // Hex address with its octal value: 0xA00001 is octal 50000001.
  EXPECT_EQ(cell(panels.ADDRESS, 3, 1), "A00001 (50000001)");
  EXPECT_EQ(cell(panels.ADDRESS, 3, 2), "N1 United States");
  EXPECT_EQ(cell(panels.ADDRESS, 3, 3), "KLM1023");
  EXPECT_EQ(cell(panels.ADDRESS, 3, 7), "- - - -");
  EXPECT_EQ(cell(panels.ADDRESS, 3, 10), "- - - -");
  EXPECT_EQ(cell(panels.POSITION, 3, 2), "38000ft");
  // From the reply's 39°, 02' and "1525" read as 15.25": 39 + 2/60 + 15.25/3600 = 39.037569.
  EXPECT_EQ(cell(panels.POSITION, 3, 7), "39.037569\xB0 N");
  // The load also records the airborne ADS-B registration in tail_numbers.
  EXPECT_STREQ(tail_numbers[kAirborne][kTailAdsb].tail_text, "N1 United States");
  EXPECT_EQ(tail_numbers[kAirborne][kTailAdsb].present, 1);
  // Two addresses among the surface messages; its position status was not PASS.
  EXPECT_EQ(cell(panels.ADDR_GND, 3, 1), "Various");
  EXPECT_EQ(cell(panels.ADDR_GND, 3, 2), "- - - -");
  // The table filler's "X" for two addresses is judged again by the analysis that follows
  // every load: no expected address and one link give no comparison.
  EXPECT_EQ(cell(panels.ADDR_GND, 5, 1), "- - - -");
  EXPECT_EQ(cell(panels.POS_GND, 3, 7), "- - - -");
  // One [ANTENNA] line sets the ADS-B antenna on both physical pages; no UAT file leaves "No
  // Data".
  EXPECT_EQ(text(panels.PHYSICAL, PHYSICAL_ADSB_ANT), "Bottom");
  EXPECT_EQ(text(panels.PHYS_GND, PHYS_GND_ADSB_ANT), "Bottom");
  EXPECT_EQ(text(panels.PHYSICAL, PHYSICAL_UAT_ANT), "No Data");

  // Cancelling the dialog changes nothing.
  load(MENUBAR_FILE_OPEN_OPEN, "");
  // A cancelled dialog keeps the path and the loaded values.
  EXPECT_STREQ(adsb_file_path, (dir_ / "static_log/adsb.ads").c_str());
  EXPECT_EQ(cell(panels.ADDRESS, 3, 3), "KLM1023");
}

// A reply with status FAIL gives no valid data: the name shows b.ads, but the column and antenna
// keep nothing of a.ads.
TEST_F(DataTables, FailedLoadShowsItsMessageAndNoValueOfTheEarlierFile) {
  load(MENUBAR_FILE_OPEN_OPEN, capture("a.ads", adsb_capture_text()));
  load(MENUBAR_FILE_OPEN_OPEN, capture("b.ads", "[AIRBORNE]\n" + register_reply("FAIL", 1, kIdent)));
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  No valid ADS-B data found!!!");
  EXPECT_EQ(text(panels.ADSB, ADSB_ADSBFILE), "b.ads");
  EXPECT_TRUE(all_dashes(column(3)));
  EXPECT_EQ(text(panels.PHYSICAL, PHYSICAL_ADSB_ANT), "No Data");
}

// Loading a and then b must equal b alone: the same column, the same store bytes and one airborne
// message, so a load starts over rather than adding.
TEST_F(DataTables, AnalysingCaptureAThenBEqualsBAlone) {
  const std::string b = capture("b.ads", "[AIRBORNE]\n" + register_reply("PASS", 77, kPosition) + "ANT,Top\n");
  load(MENUBAR_FILE_OPEN_OPEN, b);
  const auto alone = column(3);
  // Copied before the later loads overwrite the global store.
  const DecodedParamStore alone_store = adsb_airborne_store;
  load(MENUBAR_FILE_OPEN_OPEN, capture("a.ads", adsb_capture_text()));
  load(MENUBAR_FILE_OPEN_OPEN, b);
  EXPECT_EQ(column(3), alone);
  // memcmp compares every byte of the store, not just its visible texts.
  EXPECT_EQ(std::memcmp(&alone_store, &adsb_airborne_store, sizeof alone_store), 0);
  EXPECT_EQ(airborne_message_count, 1);
}

TEST_F(DataTables, UatMenuLoadFillsTheUatColumn) {
  UatLine r;
  // pair sets a status field to PASS and the next field to the value, so fields 9, 63 and 71 carry
  // data and the rest stay "0".
  r.pair(8, std::to_string(0x840001)).pair(62, "2").pair(70, "9");
  load(MENUBAR_FILE_UAT_OPEN, capture("uat.uat", "[AIRBORNE]\n" + r.text() + "[SURFACE]\n[ANTENNA]\nANT,Top\n"));
  EXPECT_EQ(text(panels.ADSB, ADSB_UATFILE), "uat.uat");
  EXPECT_EQ(cell(panels.ADDRESS, 4, 1), "840001 (41000001)");
  EXPECT_EQ(cell(panels.ADDRESS, 4, 2), "Invalid Address");  // Japan: no registration decoder
  EXPECT_STREQ(tail_numbers[kAirborne][kTailUat].tail_text, "Invalid Address");
  EXPECT_EQ(tail_numbers[kAirborne][kTailUat].present, 1);
  EXPECT_EQ(cell(panels.ADDRESS, 4, 9), "- - - -");
  EXPECT_EQ(cell(panels.ADDRESS, 4, 10), "DO-282B");
  EXPECT_EQ(cell(panels.QUALITY, 4, 4), "EPU<30m");
  EXPECT_EQ(cell(panels.ADDR_GND, 4, 1), "- - - -");
  EXPECT_EQ(text(panels.PHYSICAL, PHYSICAL_UAT_ANT), "Top");
  EXPECT_EQ(text(panels.PHYS_GND, PHYS_GND_UAT_ANT), "Top");

  // A file without a complete record: its message, and the column from the stores.
  load(MENUBAR_FILE_UAT_OPEN, capture("bad.uat", "[AIRBORNE]\n" + r.text(60)));
  // The analysis after the load logs the missing values, and the error log's notice
  // replaces the reader's message on the diagnostic line.
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  See 'error_log.err' for details of failed items.");
  // text(60) writes only fields 0 to 59: the address field is in it, fields 63 and 71 are not, and
  // the test expects the address kept and row 10 empty.
  EXPECT_EQ(cell(panels.ADDRESS, 4, 1), "840001 (41000001)");
  EXPECT_EQ(cell(panels.ADDRESS, 4, 10), "- - - -");
}

TEST_F(DataTables, ClearDataEmptiesBothColumnsAndMarks) {
  load(MENUBAR_FILE_OPEN_OPEN, capture("adsb.ads", adsb_capture_text()));
  UatLine r;
  r.pair(8, "10");
  load(MENUBAR_FILE_UAT_OPEN, capture("uat.uat", "[AIRBORNE]\n" + r.text() + "ANT,Top\n"));
  // A FAIL mark in column 7, which Clear Data must also remove.
  set_cell_status(panels.QUALITY, kDataTableControl, 7, 2, kCellFail);
  // The Clear Data button callback, called directly as a commit.
  clear_data(panels.ADSB, ADSB_CLRDATA, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_TRUE(all_dashes(column(3)));
  EXPECT_TRUE(all_dashes(column(4)));
  EXPECT_TRUE(all_dashes(column(7)));
  // All four verdict cells, both links and both states, read "No Data".
  for (int c : {1, 2})
    for (int row : {1, 2}) {
      std::string t;
      ui::get_cell_value(panels.ADSB, ADSB_AC20165TABLE, {c, row}, t);
      EXPECT_EQ(t, "No Data");
    }
  EXPECT_EQ(text(panels.PHYSICAL, PHYSICAL_UAT_ANT), "No Data");
  EXPECT_EQ(text(panels.PHYS_GND, PHYS_GND_ADSB_ANT), "No Data");
}

// clear_adsb_data clears only column 6 marks, keeping columns 5 and 7; clear_uat_data then clears
// column 7 and still keeps column 5's X.
TEST_F(DataTables, ClearOperationsLeaveTheOtherMarks) {
  set_cell_status(panels.ADDRESS, kDataTableControl, 5, 1, kCellFail);
  set_cell_status(panels.ADDRESS, kDataTableControl, 6, 1, kCellFail);
  set_cell_status(panels.ADDRESS, kDataTableControl, 7, 1, kCellPass);
  clear_adsb_data();
  EXPECT_EQ(cell(panels.ADDRESS, 5, 1), "X");
  EXPECT_EQ(cell(panels.ADDRESS, 6, 1), "- - - -");
  EXPECT_EQ(cell(panels.ADDRESS, 7, 1), "OK");
  clear_uat_data();
  EXPECT_EQ(cell(panels.ADDRESS, 5, 1), "X");
  EXPECT_EQ(cell(panels.ADDRESS, 7, 1), "- - - -");
}

// Calls the analysis button callback as a commit on DATAPNL's control and returns its result.
int analyse() { return run_static_analysis(panels.DATAPNL, DATAPNL_STATICANALYSIS, ui::kEventCommit, nullptr, 0, 0); }

// With no capture loaded the analysis returns 0 with "No files loaded!!!", empties the report box
// and static_report_text and keeps the marks, yet still fills the registration cells from the
// typed addresses.
TEST_F(DataTables, AnalysisWithoutFilesKeepsTheMarksAndEmptiesTheReport) {
  set_cell_status(panels.QUALITY, kDataTableControl, 5, 3, kCellFail);
  ui::append_text_box(panels.REPORT, REPORT_TEXTBOX, "old report\n");
  std::strcpy(static_report_text, "old report");
  ui::set_cell_value(panels.ADDRESS, kDataTableControl, {2, 1}, "A00001 (50000001)");
  ui::set_cell_value(panels.ADDR_GND, kDataTableControl, {2, 1}, "ABC");
  EXPECT_EQ(analyse(), 0);
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  No files loaded!!!");
  int lines = -1;
  ui::get_num_text_box_lines(panels.REPORT, REPORT_TEXTBOX, lines);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(static_report_text[0], '\0');
  EXPECT_EQ(cell(panels.QUALITY, 5, 3), "X");
  EXPECT_EQ(cell(panels.ADDRESS, 2, 2), "N1 United States");
  EXPECT_EQ(cell(panels.ADDR_GND, 2, 2), "Invalid Address");  // 0xABC lies in no State's block
  // Other events and controls do nothing.
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  run_static_analysis(panels.DATAPNL, DATAPNL_STATICANALYSIS, ui::kEventValueChanged, nullptr, 0, 0);
  run_static_analysis(panels.ADSB, DATAPNL_STATICANALYSIS, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "");
}

TEST_F(DataTables, AnalysisTakesTheGroundAltitudeAndStartsAFreshLog) {
  // The path is set directly, so nothing is read until analyse runs.
  copy_text(adsb_file_path, capture("a.ads", adsb_capture_text()));
  ui::set_attribute(panels.POSITION, POSITION_ALTREF, ui::CtrlAttr::LabelText, "1200");
  ui::set_attribute(panels.POS_GND, POS_GND_ALTREF, ui::CtrlAttr::LabelText, "-35 ft");
  std::strcpy(error_log_text, "old finding\n");
  failed_test_flags[3] = 1;
  analyse();
  // The altitude comes from POS_GND's label, not from POSITION's "1200": "-35 ft" gives -35 and
  // "Ground" gives 0.
  EXPECT_EQ(position_reference.altitude_ft, -35);
  // Each run first clears the earlier log text and the failed-test flags.
  EXPECT_EQ(std::strstr(error_log_text, "old finding"), nullptr);
  EXPECT_EQ(failed_test_flags[3], 0);
  EXPECT_EQ(cell(panels.ADDRESS, 3, 3), "KLM1023");
  ui::set_attribute(panels.POS_GND, POS_GND_ALTREF, ui::CtrlAttr::LabelText, "Ground");
  analyse();
  EXPECT_EQ(position_reference.altitude_ft, 0);
}

// Counts the analysis runs by their "Analyzing data..." popups.
struct AnalysisCounter : ui::Driver {
  int runs = 0;
  void changed(ui::Change what, int handle, int, int) override {
    if (what == ui::Change::PanelCreated && ui::describe_panel(handle).find("STATICINIT") != std::string::npos) ++runs;
  }
};

TEST_F(DataTables, MenuLoadsRunTheWholeAnalysisOncePerLoad) {
  const std::string ads = capture("adsb.ads", adsb_capture_text());
  UatLine r;
  r.pair(8, std::to_string(kN1)).pair(62, "2").pair(70, "9");
  const std::string uat = capture("uat.uat", "[AIRBORNE]\n" + r.text() + "[SURFACE]\n[ANTENNA]\nANT,Top\n");
  AnalysisCounter counter;
  {
    // The counter is the operator's driver, so it sees every panel the two loads create.
    ui::script::Operator op(&counter);
    op.choose_menu_item(panel(panels.ADSB), MENUBAR_FILE_OPEN_OPEN).choose_file(ads);
    op.choose_menu_item(panel(panels.ADSB), MENUBAR_FILE_UAT_OPEN).choose_file(uat);
    op.call([] { ui::quit_user_interface(); });
    const auto run = op.run([] { ui::run_user_interface(); });
    ASSERT_TRUE(run.ok) << run.message;
  }
  // The program's own cell writes raise no events, so no run starts another; the UAT load
  // that the end of the first run takes in waits for it and then runs on both captures.
  EXPECT_EQ(counter.runs, 2);
  // The popup handle is back to 0 once the runs end.
  EXPECT_EQ(panels.initializing_popup, 0);

  const auto verdict = [](int column, int row) {
    std::string t;
    ui::get_cell_value(panels.ADSB, ADSB_AC20165TABLE, {column, row}, t);
    return t;
  };
  // Both links reported, neither everything a PASS needs; UAT has no surface data.
  EXPECT_EQ(verdict(1, 1), "FAIL");
  EXPECT_EQ(verdict(1, 2), "FAIL");
  EXPECT_EQ(verdict(2, 2), "No Data");

  std::string report;
  ui::get_value(panels.REPORT, REPORT_TEXTBOX, report);
  // rfind from position 0 matches only at the start, so the report must begin with the antennas
  // and the ADS-B airborne verdict.
  EXPECT_EQ(report.rfind("ADS-B Antenna Tested:  Bottom\nUAT Antenna Tested:  Top\n\n"
                         "ADS-B AC20-165 Airborne:  FAIL*****\n",
                         0),
            0u)
      << report.substr(0, 300);
  EXPECT_NE(report.find("\nUAT AC20-165 Airborne:  FAIL*****\n\nUAT AC20-165 Surface:  No Data\n\n"
                        "------------------------------- AIRBORNE"),
            std::string::npos);
  EXPECT_NE(report.find("KLM1023"), std::string::npos);
  // The displayed report contains no form feed.
  EXPECT_EQ(report.find('\f'), std::string::npos);
  // The text box shows exactly static_report_display.
  EXPECT_EQ(report, std::string(static_report_display));

  // The findings of the last run, with CR LF line ends; none names the aircraft as clean.
  const std::string log = read_file("static_log/error_log.err");
  // The log uses CR LF line ends.
  EXPECT_NE(log.find("\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Aircraft Tested"), std::string::npos);
  EXPECT_EQ(log.find("No errors"), std::string::npos);
  // After a run that logs findings, the error log notice is the diagnostic message.
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  See 'error_log.err' for details of failed items.");
}

}  // namespace
}  // namespace varnel
