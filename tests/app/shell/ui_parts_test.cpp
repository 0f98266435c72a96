// The error panel, the busy locks and the helpers that work on the user interface.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/core/busy_lock.h"
#include "app/core/config_file.h"
#include "app/core/data_file.h"
#include "app/core/error_log.h"
#include "app/core/error_panel.h"
#include "app/core/helpers.h"
#include "app/core/record_commands.h"
#include "app/instruments/instrument_callbacks.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"
#include "tests/platform/sys/file_size_limit.h"

namespace varnel {
namespace {

// Every test here starts from a settings file whose Pellam section sets Position Source to 1; the
// position-source test below shows this value adds the Pellam page, which the busy-lock test then
// finds on the instrument tabs.
class UiParts : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    write_file("varnel.cfg", "[Pellam]\r\nPellam Position Source=1\r\n");
  }
  // v starts at -1, so a read that sets nothing shows as -1 and fails both the dimmed (1) and
  // undimmed (0) checks.
  static int menu_dimmed(int item) {
    int v = -1;
    ui::get_menu_attribute(panels.menu_bar, item, ui::MenuAttr::Dimmed, v);
    return v;
  }
  // Reads the Dimmed attribute of one tab page, with the same -1 start value as menu_dimmed.
  static int tab_dimmed(int tab, int page) {
    int v = -1;
    ui::tab_get_tab_attribute(tab, page, ui::TabAttr::Dimmed, v);
    return v;
  }
};

// The panel hides only once more than five seconds have passed since the latest show_error: it is
// shown again at t+2, so t+7 is exactly 5.0 s and leaves it up, and t+7.1 hides it.
TEST_F(UiParts, ErrorPanelShowsTheMessageAndHidesAfterFiveSeconds) {
  ASSERT_EQ(build_static_window(), 1);
  // The cast turns the unsigned literal into the negative 32-bit code that the test expects to
  // show as "Invalid command".
  show_error(static_cast<int32_t>(0xBFFC09F1u));
  EXPECT_EQ(text(panels.ERRORMSG, ERRORMSG_DESC), "Invalid command");
  EXPECT_EQ(panel_visible(panels.ERRORMSG), 1);
  clock_.advance(2.0);
  show_error(-1003);  // unknown code; the second call restarts the time
  EXPECT_EQ(text(panels.ERRORMSG, ERRORMSG_DESC), "Communication Error");
  // The second call stamps the current clock reading, not the time of the first call, so the five
  // seconds count from here.
  EXPECT_DOUBLE_EQ(error_panel_shown.time_shown, clock_.seconds());
  clock_.advance(5.0);
  // Nothing hides the panel by itself; the rule must be called after each clock step to apply the
  // timeout.
  error_panel_rule();
  EXPECT_EQ(panel_visible(panels.ERRORMSG), 1) << "exactly 5.0 s leaves it up";
  EXPECT_EQ(error_panel_shown.shown, 1);
  clock_.advance(0.1);
  error_panel_rule();
  EXPECT_EQ(panel_visible(panels.ERRORMSG), 0);
  EXPECT_EQ(error_panel_shown.shown, 0);
  // -1 gets the same text as -1003, so codes the panel does not know share one message.
  show_error(-1);
  EXPECT_EQ(text(panels.ERRORMSG, ERRORMSG_DESC), "Communication Error");
  // hide_error_panel takes the panel down at once, without waiting for the timeout.
  hide_error_panel();
  EXPECT_EQ(panel_visible(panels.ERRORMSG), 0);
}

TEST_F(UiParts, StaticBusyLockDimsItsSetAndUndimsEverything) {
  ASSERT_EQ(build_static_window(), 1);
  // The clear-data control is dimmed before the lock, so the check after the unlock shows that
  // set_ui_busy(0) undims it too rather than putting back what each control had before.
  ui::set_attribute(panels.ADSB, ADSB_CLRDATA, ui::CtrlAttr::Dimmed, 1);  // dimmed before for another reason
  // One call dims the whole ADSB panel, every menu, the error-log button, the DATAGND panel and a
  // page on each of the four tab controls.
  set_ui_busy(1);
  EXPECT_EQ(panel_dimmed(panels.ADSB), 1);
  for (int m : {MENUBAR_MODE, MENUBAR_FILE, MENUBAR_COMPLIANCE, MENUBAR_SETTING, MENUBAR_HELP})
    EXPECT_EQ(menu_dimmed(m), 1) << m;
  EXPECT_EQ(attribute(panels.ADSB, ADSB_ERRLOGBTN, ui::CtrlAttr::Dimmed), 1);
  EXPECT_EQ(tab_dimmed(tabs.airborne_tabs, panels.QUALITY), 1);
  EXPECT_EQ(tab_dimmed(tabs.ground_tabs, panels.ADDR_GND), 1);
  EXPECT_EQ(tab_dimmed(tabs.instrument_tabs, panels.PELLAM), 1);
  EXPECT_EQ(tab_dimmed(tabs.main_tabs, panels.REPORTPNL), 1);
  EXPECT_EQ(panel_dimmed(panels.DATAGND), 1);
  // The unlock is checked on a smaller set, including the REPORT panel, which was never dimmed
  // above.
  set_ui_busy(0);
  EXPECT_EQ(panel_dimmed(panels.ADSB), 0);
  for (int m : {MENUBAR_MODE, MENUBAR_FILE, MENUBAR_COMPLIANCE, MENUBAR_SETTING, MENUBAR_HELP})
    EXPECT_EQ(menu_dimmed(m), 0) << m;
  EXPECT_EQ(attribute(panels.ADSB, ADSB_CLRDATA, ui::CtrlAttr::Dimmed), 0);
  EXPECT_EQ(tab_dimmed(tabs.instrument_tabs, panels.PELLAM), 0);
  EXPECT_EQ(panel_dimmed(panels.REPORT), 0);
}

// The part of the static lock that a static test holds for its whole run takes the ways out
// of the window and nothing the operator needs meanwhile: the instrument page with its
// popups stays usable and undimmed.
TEST_F(UiParts, StaticCommandsLockTakesTheMenusAndTheTwoButtonsOnly) {
  ASSERT_EQ(build_static_window(), 1);
  // Unlike set_ui_busy, this dims only the five menus and two ADSB buttons; the ADSB panel itself
  // and the instrument pages stay undimmed.
  dim_static_commands(1);
  for (int m : {MENUBAR_MODE, MENUBAR_FILE, MENUBAR_COMPLIANCE, MENUBAR_SETTING, MENUBAR_HELP})
    EXPECT_EQ(menu_dimmed(m), 1) << m;
  for (int c : {ADSB_CLRDATA, ADSB_ERRLOGBTN}) EXPECT_EQ(attribute(panels.ADSB, c, ui::CtrlAttr::Dimmed), 1) << c;
  EXPECT_EQ(panel_dimmed(panels.ADSB), 0);
  EXPECT_EQ(tab_dimmed(tabs.main_tabs, panels.INSTPNL), 0);
  EXPECT_EQ(tab_dimmed(tabs.instrument_tabs, panels.CALDER), 0);
  // Clearing the lock must undim the same seven items it dimmed.
  dim_static_commands(0);
  for (int m : {MENUBAR_MODE, MENUBAR_FILE, MENUBAR_COMPLIANCE, MENUBAR_SETTING, MENUBAR_HELP})
    EXPECT_EQ(menu_dimmed(m), 0) << m;
  for (int c : {ADSB_CLRDATA, ADSB_ERRLOGBTN}) EXPECT_EQ(attribute(panels.ADSB, c, ui::CtrlAttr::Dimmed), 0) << c;
}

TEST_F(UiParts, DynamicBusyLockDimsWholePanelsEvenUnseenGraphPages) {
  // The settings file and app_settings both name mode 1 before the dynamic window is built.
  write_file("varnel.cfg", "[APP MODE]\r\nApp Mode=1\r\n");
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  set_dynamic_ui_busy(1);
  // The list holds the main panel along with graph and report pages that are not on view, so the
  // lock must dim each panel whether or not it is showing.
  for (int p : {panels.DYNA_MAIN, panels.STARTTIME, panels.REP_PG4, panels.LATENCY, panels.PLOT2, panels.INSTTIME})
    EXPECT_EQ(panel_dimmed(p), 1) << p;
  for (int m : {MNBARDYNA_MODE, MNBARDYNA_FILE, MNBARDYNA_COMPLIANCE, MNBARDYNA_SETTING, MNBARDYNA_HELP})
    EXPECT_EQ(menu_dimmed(m), 1) << m;
  set_dynamic_ui_busy(0);
  for (int p : {panels.DYNA_MAIN, panels.STARTTIME, panels.REP_PG4, panels.LATENCY, panels.PLOT2, panels.INSTTIME})
    EXPECT_EQ(panel_dimmed(p), 0) << p;
  EXPECT_EQ(menu_dimmed(MNBARDYNA_HELP), 0);
}

TEST_F(UiParts, CellMarksSetColourAndText) {
  ASSERT_EQ(build_static_window(), 1);
  // Each kind of mark sets both the cell's text and its text colour; the loop reads both back from
  // the same cell.
  const struct {
    int kind;
    const char* text;
    int color;
  } cases[] = {{kCellFail, "X", 0xFF0000}, {kCellPass, "OK", 0x00FF00}, {kCellReset, "- - - -", 0x000000}};
  for (const auto& c : cases) {
    set_cell_status(panels.POSITION, kDataTableControl, 5, 3, c.kind);
    std::string cell;
    int color = -1;
    ui::get_cell_value(panels.POSITION, kDataTableControl, {5, 3}, cell);
    ui::get_cell_attribute(panels.POSITION, kDataTableControl, {5, 3}, ui::CellAttr::TextColor, color);
    EXPECT_EQ(cell, c.text);
    EXPECT_EQ(color, c.color);
  }
  // Because the loop ended on the reset mark, finding "- - - -" afterwards shows this call left
  // the cell untouched.
  set_cell_status(panels.POSITION, kDataTableControl, 5, 3, 2);  // other kinds leave the cell
  std::string cell;
  ui::get_cell_value(panels.POSITION, kDataTableControl, {5, 3}, cell);
  EXPECT_EQ(cell, "- - - -");
}

TEST_F(UiParts, WaitSecondsRunsOnTheClockAndEndsOnAbort) {
  // TearDown sets abort_flag to 1, so a flag left by an earlier test would end the first wait at
  // once; it is cleared here.
  abort_flag = 0;
  const double start = clock_.seconds();
  // The wait moves the fixture's virtual clock: it must pass 60 s and overshoot by less than one
  // second.
  wait_seconds(60.0);
  EXPECT_GT(clock_.seconds() - start, 60.0);
  EXPECT_LT(clock_.seconds() - start, 61.0);
  // With the flag set, the same 60 s request must return within one second of clock time.
  abort_flag = 1;
  const double before_abort = clock_.seconds();
  wait_seconds(60.0);
  EXPECT_LT(clock_.seconds() - before_abort, 1.0);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// ---- varnel.cfg write failures: the old file stays whole and the popup says why --------------

class ConfigWriteFailure : public WindowFixture {};

// A write that fails partway must leave the old file byte for byte, show one popup and return the
// data error.
TEST_F(ConfigWriteFailure, AFailedWriteKeepsTheOldFileAndShowsThePopup) {
  const std::string old_text = "[APP MODE]\r\nApp Mode=1\r\n";
  write_file("varnel.cfg", old_text);
  ui::script::Operator op;
  // One popup answer is queued; popups_seen checks afterwards that exactly one appeared.
  op.answer_popup(1);
  std::string result;
  const auto run = op.run([&] {
    // The size limit is scoped to the lambda, so the checks and read_file below run without it.
    const testing::FileSizeLimit small(512);  // the file is several kilobytes
    result = write_config_file();
  });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(result, "ERROR: Unable To Write File Data");
  ASSERT_EQ(op.popups_seen().size(), 1u);
  EXPECT_NE(op.popups_seen()[0].find("Error While Writing To Configuration File: varnel.cfg!"), std::string::npos)
      << op.popups_seen()[0];
  EXPECT_EQ(read_file("varnel.cfg"), old_text);
  // Only varnel.cfg may remain in dir_, so any temporary file left by the failed write would raise
  // the count above 1.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "no temporary file left";
}

TEST_F(ConfigWriteFailure, AFolderThatIsGoneGivesTheOpenError) {
  const auto gone = dir_ / "gone";
  std::filesystem::create_directory(gone);
  // The process stays inside a folder that is then removed, so no file can be opened or made in
  // its current folder.
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  ui::script::Operator op;
  op.answer_popup(1);
  std::string result;
  const auto run = op.run([&] { result = write_config_file(); });
  // The current folder is put back before any ASSERT, because a failing ASSERT returns from the
  // test and would leave later steps and TearDown in the removed folder.
  std::filesystem::current_path(dir_);
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(result, "ERROR: Unable To Open File");
  ASSERT_EQ(op.popups_seen().size(), 1u);
  EXPECT_NE(op.popups_seen()[0].find("ERROR: Unable To Open File"), std::string::npos);
  // The open-failure popup also carries the abort warning; both parts are checked.
  EXPECT_NE(op.popups_seen()[0].find("No Data Will Be Recorded,  Program Will ABORT!"), std::string::npos);
}

// A settings file written in place (it has a second hard link) whose old text cannot be
// kept, because the state folder is open to others: the file stays as it was, and the popup
// names that folder and says why.
TEST_F(ConfigWriteFailure, AWriteInPlaceThatCannotKeepItsOldTextNamesTheStateFolder) {
  const std::string old_text = "[APP MODE]\r\nApp Mode=1\r\n";
  write_file("varnel.cfg", old_text);
  // The second hard link is what makes the writer rewrite the file in place rather than replace
  // it.
  std::filesystem::create_hard_link(dir_ / "varnel.cfg", dir_ / "varnel.lnk");
  const std::filesystem::path state = dir_ / "state";
  std::filesystem::create_directories(state / "varnel");
  // Mode 0755 lets other users enter the state folder, which is the reason the popup must give.
  std::filesystem::permissions(state / "varnel", std::filesystem::perms(0755));
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const std::string kept_state = old_state ? old_state : "";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  ui::script::Operator op;
  op.answer_popup(1);
  std::string result;
  const auto run = op.run([&] { result = write_config_file(); });
  // XDG_STATE_HOME, the link and the state folder are restored and removed before the ASSERTs, so
  // a failing check cannot leave them for later tests.
  if (old_state)
    ::setenv("XDG_STATE_HOME", kept_state.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
  std::filesystem::remove_all(state);
  std::filesystem::remove(dir_ / "varnel.lnk");
  ASSERT_TRUE(run.ok) << run.message;
  // Only the failure is required here, not a particular error text.
  EXPECT_NE(result, "PASS");
  ASSERT_EQ(op.popups_seen().size(), 1u);
  EXPECT_TRUE(op.popups_seen()[0].ends_with("\nIts old text cannot be kept in " + (state / "varnel").string() +
                                            ": other users may enter it."))
      << op.popups_seen()[0];
  EXPECT_EQ(read_file("varnel.cfg"), old_text);
}

// Every record writer, under every way a rewrite can fail (root included): the old file
// stays whole, nothing else is left in its folder, and the failure is reported.
TEST_F(ConfigWriteFailure, EveryRecordWriterKeepsTheOldFileOnEveryFailure) {
  using sys::testing::RewriteFault;
  // Describes one writer under test: its label, the name of the file it writes inside dir_, the
  // popups it shows, and a call that runs it.
  struct Writer {
    const char* name;
    std::string file;
    // Popups the writer shows for a failed open and for any later failure.
    int open_popups, later_popups;
    std::function<bool()> fails;  // true when the writer reported the failure
  };
  const std::string target = (dir_ / "keep.rec").string();
  // The setup-file writer gets its target from the operator's file choice, which the loop queues;
  // the others are given target directly.
  const Writer writers[] = {
      {"varnel.cfg", "varnel.cfg", 1, 1, [] { return write_config_file() != "PASS"; }},
      {"data file", "keep.rec", 0, 0, [&] { return !write_data_file(target, "A1\n", TrailerKind::Static); }},
      {"stored capture", "keep.rec", 0, 1, [&] { return store_data_file("A1\n", target.c_str(), 0) != "PASS"; }},
      {"saved copy", "keep.rec", 0, 0,
       [&] { return copy_data_file("src.ads", target, TrailerKind::Static) == CopyResult::WriteFailed; }},
      {"setup file", "keep.rec", 1, 1, [] { return write_user_defined_file() != "PASS"; }},
      {"error log", "keep.rec", 0, 0, [&] { return write_error_log_file(target, (dir_ / "bak.rec").string()) != ErrorLogWrite::Written; }},
  };
  for (const Writer& w : writers) {
    for (const RewriteFault fault : {RewriteFault::Create, RewriteFault::Write, RewriteFault::Sync, RewriteFault::Rename}) {
      const std::string where = std::string(w.name) + " fault " + std::to_string(static_cast<int>(fault));
      // dir_ is emptied each round, so afterwards it should hold exactly two entries: the writer's
      // file and src.ads.
      for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
      write_file(w.file, "old content");
      write_file("src.ads", "x\r\n");
      ui::script::Operator op;
      if (std::string(w.name) == "setup file") op.choose_file(target);
      // A create fault counts as a failed open, so it expects open_popups; the stored capture, for
      // example, shows none on a create fault but one on a write, sync or rename fault.
      const int popups = fault == RewriteFault::Create ? w.open_popups : w.later_popups;
      for (int i = 0; i < popups; ++i) op.answer_popup(1);
      bool reported = false;
      const auto run = op.run([&] {
        // The fault is armed only while the writer runs inside the operator's run, and ends with
        // the lambda.
        sys::testing::ScopedRewriteFault scoped(fault);
        reported = w.fails();
      });
      ASSERT_TRUE(run.ok) << where << ": " << run.message;
      EXPECT_TRUE(reported) << where;
      EXPECT_EQ(op.popups_seen().size(), static_cast<std::size_t>(popups)) << where;
      EXPECT_EQ(read_file(w.file), "old content") << where;
      // Two entries means no temporary file and, for the error log, no bak.rec backup was left
      // behind.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2) << where;
    }
  }
}

// Every record writer whose target is not a regular file (a FIFO, a folder) refuses it as a
// file it cannot open, leaves it as it was, and the popup of those that show one says why.
TEST_F(ConfigWriteFailure, EveryRecordWriterRefusesWhatIsNotARegularFileAndSaysWhy) {
  struct Writer {
    const char* name;
    std::string file;
    // Popups are expected as for a file that cannot be opened, since both cases are refused the
    // same way.
    int popups;  // as for a file that cannot be opened
    std::function<bool()> fails;
  };
  const std::string target = (dir_ / "keep.rec").string();
  const Writer writers[] = {
      {"varnel.cfg", "varnel.cfg", 1, [] { return write_config_file() != "PASS"; }},
      {"data file", "keep.rec", 0, [&] { return !write_data_file(target, "A1\n", TrailerKind::Static); }},
      {"stored capture", "keep.rec", 0, [&] { return store_data_file("A1\n", target.c_str(), 0) != "PASS"; }},
      {"saved copy", "keep.rec", 0,
       [&] { return copy_data_file("src.ads", target, TrailerKind::Static) == CopyResult::WriteFailed; }},
      {"setup file", "keep.rec", 1, [] { return write_user_defined_file() != "PASS"; }},
      {"error log", "keep.rec", 0,
       [&] { return write_error_log_file(target, (dir_ / "bak.rec").string()) != ErrorLogWrite::Written; }},
  };
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
    std::filesystem::file_type type;
  } kinds[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "It is not a regular file.",
       std::filesystem::file_type::fifo},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "It is a folder.",
       std::filesystem::file_type::directory},
  };
  for (const Writer& w : writers) {
    for (const auto& k : kinds) {
      const std::string where = std::string(w.name) + " over a " + k.name;
      for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
      // w.file is a name relative to dir_, the current folder, so the FIFO or folder takes the
      // writer's own target name.
      k.make(w.file);
      write_file("src.ads", "x\r\n");
      ui::script::Operator op;
      if (std::string(w.name) == "setup file") op.choose_file(target);
      for (int i = 0; i < w.popups; ++i) op.answer_popup(1);
      bool reported = false;
      const auto run = op.run([&] { reported = w.fails(); });
      ASSERT_TRUE(run.ok) << where << ": " << run.message;
      EXPECT_TRUE(reported) << where;
      ASSERT_EQ(op.popups_seen().size(), static_cast<std::size_t>(w.popups)) << where;
      // Every popup shown must end with the reason for that kind of node.
      for (const std::string& popup : op.popups_seen()) EXPECT_TRUE(popup.ends_with(k.reason)) << where << ": " << popup;
      // symlink_status reads the node itself, so an unchanged type shows the writer neither
      // replaced nor followed it.
      EXPECT_EQ(std::filesystem::symlink_status(w.file).type(), k.type) << where;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2) << where;
    }
  }
}

}  // namespace
}  // namespace varnel


namespace varnel {
namespace {

class SetupCallbacks : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Registering the instrument callbacks lets the scripted menu choices and button presses below
    // reach their handlers.
    register_instrument_callbacks();
  }
};

TEST_F(SetupCallbacks, PositionFormatMenuMovesTheCheckAndRewritesThePositions) {
  // Worked example for the expected labels: 45.5125° is 45° plus 0.5125×60 = 30.75', i.e. 30' and
  // 0.75×60 = 45.0"; -0.5° gives 0° 30' 0" with W for the negative sign.
  write_file("varnel.cfg", "[Position Reference]\r\nLatitude Reference=45.5125\r\nLongitude Reference=-0.5\r\n");
  ASSERT_EQ(build_static_window(), 1);
  ui::script::Operator op;
  op.choose_menu_item(ui::script::panel(panels.ADSB), MENUBAR_SETTING_POSITIONFORMAT_DD_MM_SS_SS)
      .call([] { ui::quit_user_interface(); });
  // The scripted steps run inside the event loop; the final quit call ends run_user_interface so
  // run can return.
  const auto run = op.run([] { ui::run_user_interface(); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(app_settings.position_format, 2);
  EXPECT_EQ(checked(24), 0);
  EXPECT_EQ(checked(26), 1);
  EXPECT_EQ(label(panels.POS_GND, POS_GND_LATITUDE), "45\xB0 30' 45.0000\" N");
  EXPECT_EQ(label(panels.PELLAM, PELLAM_LONGITUDE), "0\xB0 30' 0.0000\" W");
}

TEST_F(SetupCallbacks, PositionSourceAddsAndRemovesTheGeneratorPage) {
  write_file("varnel.cfg", "");
  ASSERT_EQ(build_static_window(), 1);
  ui::script::Operator op;
  op.select_tab(ui::script::panel(panels.INSTPNL))
      .press(ui::script::panel(panels.CALDER), CALDER_POSITIONSOURC)
      .call([&] {
        EXPECT_EQ(generator_settings.position_source, 1);
        // After one press the source is 1 and the Pellam page and serial-number control appear; a
        // second press must undo all three.
        EXPECT_EQ(tab_labels(tabs.instrument_tabs), (std::vector<std::string>{"Calder", "Pellam"}));
        EXPECT_EQ(attribute(panels.SUMMARY, SUMMARY_PELLAMSN, ui::CtrlAttr::Visible), 1);
      })
      .press(ui::script::panel(panels.CALDER), CALDER_POSITIONSOURC)
      .call([] { ui::quit_user_interface(); });
  const auto run = op.run([] { ui::run_user_interface(); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(generator_settings.position_source, 0);
  EXPECT_EQ(tab_labels(tabs.instrument_tabs), (std::vector<std::string>{"Calder"}));
  EXPECT_EQ(attribute(panels.SUMMARY, SUMMARY_PELLAMSN, ui::CtrlAttr::Visible), 0);
}

}  // namespace
}  // namespace varnel
