// The shell callbacks and record-file commands on the windows, under the scripted operator.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/data_file.h"
#include "app/core/error_log.h"
#include "app/core/record_commands.h"
#include "app/core/setup_file.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/shell/shell_callbacks.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"
#include "tools/fixtures/hang_bound.h"

namespace varnel {
namespace {

using ui::script::panel;

// Fixture for the shell commands. On top of WindowFixture, it registers the shell callbacks and
// makes the three log folders in the test's working folder. On teardown it clears the error-log
// buffer, the failed-test flags and the three loaded-file paths, which are globals a later test
// would otherwise see.
class ShellCommands : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Registered before any test builds a window; ShellCallbackNamesResolve checks that building
    // either window leaves none of the shell's callback names unresolved.
    register_shell_callbacks();
    // The folder names are relative, so they are made in the current working folder; the capture,
    // log and setup paths built with path() point into them.
    std::filesystem::create_directory("static_log");
    std::filesystem::create_directory("dynamic_log");
    std::filesystem::create_directory("user_defined");
  }
  void TearDown() override {
    clear_error_log_text();
    // The whole flag array is zeroed so that flags set by one test, such as indexes 5 and 14, add
    // no cause blocks to another test's error log.
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    // Each loaded-file path goes back to kNoFile, so a later test's save, clear or log writer does
    // not find a capture left over from this one.
    copy_text(adsb_file_path, kNoFile);
    copy_text(uat_file_path, kNoFile);
    copy_text(nmea_file_path, kNoFile);
    WindowFixture::TearDown();
  }
  // Reads the Dimmed attribute of panel p. The value starts at -1, so a failed read matches
  // neither 0 nor 1 in the assertions.
  static int dimmed(int p) {
    int v = -1;
    ui::get_panel_attribute(p, ui::PanelAttr::Dimmed, v);
    return v;
  }
  // Full path under the test's working folder. The file dialogs and the stored file paths are
  // compared against these full strings, while file contents are read back by relative name.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

// Closing the main window opens a confirmation popup that is a child of the window and dims it. No
// must undo that and write nothing. A second close answered Yes ends the event loop, sets
// abort_flag and setup_cancel_flag, and writes varnel.cfg in the static mode.
TEST_F(ShellCommands, QuitIsConfirmedOnlyAfterYes) {
  ASSERT_EQ(build_static_window(), 1);
  const auto adsb = panel(kVarnelUir, ADSB);
  const auto popup = panel(kVarnelUir, CLOSEMSG);
  ui::script::Operator op;
  int dimmed_while_asking = -1, popup_parent = -1;
  // Steps are queued here and played while run() drives the event loop. The call() lambdas run
  // between steps, so they sample state while the popup is still showing.
  op.close(adsb)
      .wait_for(popup)
      .call([&] {
        // Captured while the popup is up: the window must read as dimmed and the popup's parent
        // must be the main window.
        dimmed_while_asking = dimmed(panels.ADSB);
        ui::get_panel_attribute(panels.close_popup, ui::PanelAttr::Parent, popup_parent);
      })
      .press(popup, CLOSEMSG_NO)
      .call([&] {
        // After No, the popup handle is back to 0, the window is undimmed and no configuration has
        // been written yet.
        EXPECT_EQ(panels.close_popup, 0);
        EXPECT_EQ(dimmed(panels.ADSB), 0);
        EXPECT_FALSE(std::filesystem::exists("varnel.cfg"));
      })
      .close(adsb)
      .wait_for(popup)
      .press(popup, CLOSEMSG_YES);
  // abort_flag is zeroed first, so the later check for 1 shows that the Yes path set it. run()
  // reports ok only when every queued step has played, and message says why otherwise.
  const auto run = op.run([] {
    abort_flag = 0;
    ui::run_user_interface();
  });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(dimmed_while_asking, 1);
  EXPECT_EQ(popup_parent, panels.ADSB);
  EXPECT_EQ(abort_flag, 1);
  EXPECT_EQ(setup_cancel_flag, 1);
  // The configuration uses CRLF line ends; App Mode=0 is the static mode the window was built in.
  EXPECT_NE(read_file("varnel.cfg").find("[APP MODE]\r\nApp Mode=0\r\n"), std::string::npos);
  // Reset by hand because TearDown does not clear this flag.
  setup_cancel_flag = 0;
}

// The about box is a child of the main window that its menu item dims: its OK still works
// and undims the window, in both modes.
TEST_F(ShellCommands, AboutBoxTakesItsOkWhileTheWindowIsDimmed) {
  // An empty varnel.cfg is in place before either window is built.
  write_file("varnel.cfg", "");
  // Each row pairs a mode with its panel file, window, about box, menu item and pointers to the
  // handles the build fills in, so the same script runs against both windows.
  const struct {
    int mode;
    const char* file;
    int window, about, item;
    int32_t* window_handle;
    int32_t* page;
  } modes[] = {{0, kVarnelUir, ADSB, STAT_ABOUT, MENUBAR_HELP_ABOUT, &panels.ADSB, &panels.DATAPNL},
               {1, kDynamicMainUir, DYNA_MAIN, DYNA_ABOUT, MNBARDYNA_HELP_ABOUT, &panels.DYNA_MAIN, &panels.INST_SETUP}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.file);
    app_settings.app_mode = m.mode;
    // Mode 1 builds the dynamic window and mode 0 the static one; both builders return 1 on
    // success.
    ASSERT_EQ(m.mode ? build_dynamic_window(1, nullptr) : build_static_window(), 1);
    const auto window = panel(m.file, m.window);
    const auto about = panel(m.file, m.about);
    int window_dimmed = -1, page_dimmed = -1, help_dimmed = -1, about_parent = -1;
    ui::script::Operator op;
    op.choose_menu_item(window, m.item)
        .wait_for(about)
        .call([&] {
          // Read through the pointers because the handles are only known once the build has run.
          window_dimmed = dimmed(*m.window_handle);
          page_dimmed = dimmed(*m.page);
          // Unary plus makes both menu constants plain integers, so the conditional yields a
          // single type.
          ui::get_menu_attribute(panels.menu_bar, m.mode ? +MNBARDYNA_HELP : +MENUBAR_HELP, ui::MenuAttr::Dimmed,
                                 help_dimmed);
          ui::get_panel_attribute(panels.about_box, ui::PanelAttr::Parent, about_parent);
        })
        .press(about, STAT_ABOUT_OK)
        .call([] { ui::quit_user_interface(); });
    const auto run = op.run([] {
      abort_flag = 0;
      ui::run_user_interface();
    });
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(window_dimmed, 1);
    EXPECT_EQ(page_dimmed, 1);
    EXPECT_EQ(help_dimmed, 1);
    EXPECT_EQ(about_parent, *m.window_handle);
    // After OK, the window is undimmed and the about box is hidden, while its handle can still be
    // queried.
    EXPECT_EQ(dimmed(*m.window_handle), 0);
    int visible = -1;
    ui::get_panel_attribute(panels.about_box, ui::PanelAttr::Visible, visible);
    EXPECT_EQ(visible, 0);
    // Each pass discards its own window's panels so the next mode builds from nothing.
    if (m.mode)
      discard_dynamic_panels();
    else
      discard_static_panels();
  }
}

// While close_block_flag is set, a close event on the main window returns 0 and opens no popup;
// the flag is cleared again by hand.
TEST_F(ShellCommands, CloseRequestIgnoredWhileASequenceRuns) {
  ASSERT_EQ(build_static_window(), 1);
  close_block_flag = 1;
  EXPECT_EQ(Main_Panel_Callback(panels.ADSB, ui::kEventClose, nullptr, 0, 0), 0);
  EXPECT_EQ(panels.close_popup, 0);
  close_block_flag = 0;
}

// run_mode_loop starts in the mode read from varnel.cfg. Choosing Static while already static does
// nothing. Choosing Dynamic rewrites App Mode to 1 and brings up the dynamic window, where the
// script reads the file and quits.
TEST_F(ShellCommands, ModeChangeWritesTheConfigurationAndBuildsTheDynamicWindow) {
  write_file("varnel.cfg", "[APP MODE]\r\nApp Mode=0\r\n");
  ui::script::Operator op;
  std::string written;
  op.wait_for(panel(kVarnelUir, ADSB))
      .choose_menu_item(panel(kVarnelUir, ADSB), MENUBAR_MODE_STATIC)  // already static: nothing
      .choose_menu_item(panel(kVarnelUir, ADSB), MENUBAR_MODE_DYNAMIC)
      .wait_for(panel(kDynamicMainUir, DYNA_MAIN))
      .call([&] {
        written = read_file("varnel.cfg");
        ui::quit_user_interface();
      });
  const auto run = op.run([] {
    // A writable argv with a null terminator, shaped like the one a C main receives.
    char arg0[] = "varnel";
    char* argv[] = {arg0, nullptr};
    run_mode_loop(1, argv);
  });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_NE(written.find("[APP MODE]\r\nApp Mode=1\r\n"), std::string::npos);
  // The in-memory setting follows what was written to the file.
  EXPECT_EQ(app_settings.app_mode, 1);
}

// clear_data sets both file paths and their labels to "None", empties the diagnostic message and
// the reply text box, and puts the dash placeholder back in the quality table's alert cell.
TEST_F(ShellCommands, ClearDataForgetsTheFiles) {
  ASSERT_EQ(build_static_window(), 1);
  copy_text(adsb_file_path, path("static_log/a.ads"));
  copy_text(uat_file_path, path("static_log/u.uat"));
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "Diagnostic Message:  old");
  ui::append_text_box(panels.CALDER, CALDER_TEXTBOX, "reply\n");
  clear_data(panels.ADSB, ADSB_CLRDATA, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_STREQ(adsb_file_path, "None");
  EXPECT_STREQ(uat_file_path, "None");
  EXPECT_EQ(text(panels.ADSB, ADSB_ADSBFILE), "None");
  EXPECT_EQ(text(panels.ADSB, ADSB_UATFILE), "None");
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "");
  int lines = -1;
  ui::get_num_text_box_lines(panels.CALDER, CALDER_TEXTBOX, lines);
  EXPECT_EQ(lines, 0);
  std::string alert;
  ui::get_cell_value(panels.QUALITY, kDataTableControl, ui::Cell{6, 1}, alert);
  EXPECT_EQ(alert, "- - - -");
}

// With generator_running_flag at 0, nothing is stopped and last_status stays 0. With it at 1, the
// stop runs and clears the flag even though no generator answers.
TEST_F(ShellCommands, GeneratorStopOnQuitOnlyWhenThisProgramRunsIt) {
  generator_running_flag = 0;
  stop_gps_generator();
  EXPECT_EQ(last_status, 0);
  generator_running_flag = 1;
  stop_gps_generator();  // a slot without a generator reports no state; both slots are closed
  EXPECT_EQ(generator_running_flag, 0);
}

// write_error_log backs the old error_log.err up to error_log.bak in the program folder. It then
// writes the buffer with CRLF line ends next to the loaded capture, followed by one cause block
// for each set failed-test flag, here 5 and 14, and points the message line at the file.
TEST_F(ShellCommands, ErrorLogWithTwoCauseBlocksShownInTheViewer) {
  ASSERT_EQ(build_static_window(), 1);
  copy_text(adsb_file_path, path("static_log/a.ads"));
  write_file("static_log/error_log.err", "previous\r\n");
  // Cleared before the copy so the buffer holds exactly the one result line.
  clear_error_log_text();
  std::strcpy(error_log_text, "ADS-B Airborne NACp 8 to 11; Result: 5\n");
  failed_test_flags[5] = 1;
  failed_test_flags[14] = 1;
  write_error_log();
  EXPECT_EQ(read_file("error_log.bak"), "previous\r\n");
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  See 'error_log.err' for details of failed items.");
  const std::string file = read_file("static_log/error_log.err");
  EXPECT_EQ(file,
            "ADS-B Airborne NACp 8 to 11; Result: 5\r\n"
            "\r\nFailed Test:  Missing Element\r\nParameter:  Flight ID\r\nPossible Causes:\r\n"
            "Flight ID not configured in avionics.\r\n"
            "\r\nFailed Test:  Kinematics\r\nParameter:  Position Delta\r\nPossible Causes:\r\n"
            "Data loss due to host computer sleep or hibernation.\r\n");

  // The buffer is emptied before the viewer opens, so whatever the viewer shows can only come from
  // the file written above.
  clear_error_log_text();
  ui::script::Operator op;
  std::string shown;
  op.press(panel(kVarnelUir, ADSB), ADSB_ERRLOGBTN)
      .wait_for(panel(kVarnelUir, STATERRLOG))
      .call([&] { ui::get_value(panels.error_log_panel, STATERRLOG_TEXTBOX, shown); })
      .close(panel(kVarnelUir, STATERRLOG))
      .call([] { ui::quit_user_interface(); });
  const auto run = op.run([] {
    abort_flag = 0;
    ui::run_user_interface();
  });
  ASSERT_TRUE(run.ok) << run.message;
  // The viewer shows the file with LF line ends. Closing it zeroes the panel handle and leaves the
  // buffer empty.
  EXPECT_NE(shown.find("Parameter:  Position Delta\n"), std::string::npos);
  EXPECT_EQ(panels.error_log_panel, 0);
  EXPECT_STREQ(error_log_text, "");
}

// error_log.bak is made read-only so the backup fails. write_error_log then leaves both files
// unchanged and says on the message line that the previous log is kept.
TEST_F(ShellCommands, ABackupThatCannotBeWrittenKeepsThePreviousLogAndSaysSo) {
  ASSERT_EQ(build_static_window(), 1);
  copy_text(adsb_file_path, path("static_log/a.ads"));
  write_file("static_log/error_log.err", "previous\r\n");
  write_file("error_log.bak", "older\r\n");
  std::filesystem::permissions("error_log.bak", std::filesystem::perms::owner_read);  // refused for root too
  clear_error_log_text();
  write_error_log();
  EXPECT_EQ(read_file("static_log/error_log.err"), "previous\r\n");
  EXPECT_EQ(read_file("error_log.bak"), "older\r\n");
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG),
            "Diagnostic Message:  Unable to write 'error_log.bak'; the previous 'error_log.err' is kept.");
}

// The analysis could not write its error_log.err, so the file is an earlier analysis's: the
// viewer shows this analysis's findings, not that file.
TEST_F(ShellCommands, AnErrorLogThatCouldNotBeWrittenIsNotShownAsTheLastAnalysis) {
  ASSERT_EQ(build_static_window(), 1);
  copy_text(adsb_file_path, path("static_log/a.ads"));
  write_file("static_log/error_log.err", "previous\r\n");
  write_file("error_log.bak", "older\r\n");
  std::filesystem::permissions("error_log.bak", std::filesystem::perms::owner_read);  // refused for root too
  // Marks the start of this analysis, so display_error_log can tell that the file on disk was not
  // written by it and shows the buffer instead.
  begin_error_log();
  std::strcpy(error_log_text, "ADS-B Airborne NACp 8 to 11; Result: 5\n");
  write_error_log();
  ASSERT_EQ(read_file("static_log/error_log.err"), "previous\r\n");
  display_error_log(panels.ADSB, ADSB_ERRLOGBTN, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(text(panels.error_log_panel, STATERRLOG_TEXTBOX), "ADS-B Airborne NACp 8 to 11; Result: 5\n");
}

// write_error_log_plain writes to the program folder, not next to a capture. A buffer with no
// result line gets "No errors" appended, no cause block despite flag 5, and an empty message. A
// buffer with a result line gets neither the suffix nor a block, and the message points at the
// file.
TEST_F(ShellCommands, PlainErrorLogIsTheBufferAloneInTheProgramFolder) {
  ASSERT_EQ(build_static_window(), 1);  // no file loaded: the plain writer writes all the same
  write_file("error_log.err", "previous\r\n");
  clear_error_log_text();
  std::strcpy(error_log_text, "short\n");
  failed_test_flags[5] = 1;
  write_error_log_plain();
  // Cleared before the second write so only the buffer's content decides its output.
  failed_test_flags[5] = 0;
  EXPECT_EQ(read_file("error_log.err"), "short\r\nNo errors");
  EXPECT_EQ(read_file("error_log.bak"), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists("static_log/error_log.err"));
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "");

  clear_error_log_text();
  std::strcpy(error_log_text, "ADS-B Airborne NACp 8 to 11; Result: 5\n");
  write_error_log_plain();
  EXPECT_EQ(read_file("error_log.err"), "ADS-B Airborne NACp 8 to 11; Result: 5\r\n");
  // Each plain write backs up the previous file, so the first write's output now sits in
  // error_log.bak.
  EXPECT_EQ(read_file("error_log.bak"), "short\r\nNo errors");
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  See 'error_log.err' for details of failed items.");
}

// With no log to show, the viewer itself says why it is empty.
TEST_F(ShellCommands, ErrorLogViewerWithoutAFileSaysWhy) {
  // With no log on disk, the viewer names the full expected path and the system's reason, while
  // the main window's message names only the file.
  ASSERT_EQ(build_static_window(), 1);
  ui::script::Operator op;
  std::string shown;
  op.press(panel(kVarnelUir, ADSB), ADSB_ERRLOGBTN)
      .wait_for(panel(kVarnelUir, STATERRLOG))
      .call([&] { ui::get_value(panels.error_log_panel, STATERRLOG_TEXTBOX, shown); })
      .close(panel(kVarnelUir, STATERRLOG))
      .call([] { ui::quit_user_interface(); });
  const auto run = op.run([] {
    abort_flag = 0;
    ui::run_user_interface();
  });
  ASSERT_TRUE(run.ok) << run.message;
  // The expected path is in static_log even though no capture is loaded.
  EXPECT_EQ(shown, "Unable to open '" + (dir_ / "static_log/error_log.err").string() + "': No such file or directory.");
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  Unable to open 'error_log.err'.");
}

// Without a loaded capture, write_error_log neither replaces the log nor makes a backup.
TEST_F(ShellCommands, NoCaptureLoadedWritesNoErrorLog) {
  ASSERT_EQ(build_static_window(), 1);
  write_file("static_log/error_log.err", "previous\r\n");
  write_error_log();
  EXPECT_EQ(read_file("static_log/error_log.err"), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists("error_log.bak"));
}

// store_data_file with the dialog flag at 1: cancelling returns "" and loads nothing. With the
// flag at 0, a name without an extension or a missing file returns an error text. Choosing a new
// file writes the data plus its summary trailer, returns "PASS" and makes that file the loaded
// ADS-B file.
TEST_F(ShellCommands, StoreWithDialogMakesTheFileTheLoadedOneCancelChangesNothing) {
  ASSERT_EQ(build_static_window(), 1);
  {
    ui::script::Operator op;
    op.cancel_file();
    std::string result = "x";
    // result starts as "x", so the empty string proves the call actually returned it.
    ASSERT_TRUE(op.run([&] { result = store_data_file("[AIRBORNE]\n", "adsb.ads", 1); }).ok);
    EXPECT_EQ(result, "");
    EXPECT_STREQ(adsb_file_path, "None");
  }
  EXPECT_EQ(store_data_file("x\n", "adsb", 0), "ERROR:  File extension not found.");
  EXPECT_EQ(store_data_file("x\n", "adsb.ads", 0), "ERROR:  File not found.");
  ui::script::Operator op;
  op.choose_file(path("static_log/mine.ads"), ui::kFileSelectNew);
  std::string result;
  ASSERT_TRUE(op.run([&] { result = store_data_file("[AIRBORNE]\n", "adsb.ads", 1); }).ok);
  EXPECT_EQ(result, "PASS");
  EXPECT_EQ(std::string(adsb_file_path), path("static_log/mine.ads"));
  EXPECT_EQ(text(panels.ADSB, ADSB_ADSBFILE), "mine.ads");
  // The summary trailer follows the data after three CRLFs.
  EXPECT_NE(read_file("static_log/mine.ads").find("\r\n\r\n\r\n[Aircraft Summary]\r\n"), std::string::npos);
}

// static_save copies the loaded capture to the chosen file. It takes the operator from the summary
// form but the test date from the source file's trailer, and afterwards leaves the window
// undimmed.
TEST_F(ShellCommands, StaticSaveTakesTheSummaryFormAndKeepsTheTestDate) {
  ASSERT_EQ(build_static_window(), 1);
  copy_text(aircraft_summary.test_date, "03-14-2024");
  // The date is set only while a.ads is written and is cleared afterwards, so the saved date can
  // only come from that file.
  ASSERT_TRUE(write_data_file(path("static_log/a.ads"), "[AIRBORNE]\nR,1\n", TrailerKind::Static));
  copy_text(aircraft_summary.test_date, "");
  copy_text(adsb_file_path, path("static_log/a.ads"));
  ui::set_value(panels.SUMMARY, SUMMARY_OPERATOR, "Form Operator");
  ui::script::Operator op;
  op.choose_file(path("static_log/b.ads"), ui::kFileSelectNew);
  ASSERT_TRUE(op.run([] { static_save(panels.menu_bar, MENUBAR_FILE_OPEN_SAVE, nullptr, panels.ADSB); }).ok);
  const std::string saved = read_file("static_log/b.ads");
  EXPECT_NE(saved.find("Operator=Form Operator\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Test Date=03-14-2024\r\n"), std::string::npos);
  EXPECT_EQ(dimmed(panels.ADSB), 0);

  // With no UAT file loaded, the UAT save writes nothing and reports that there is nothing to
  // save.
  copy_text(uat_file_path, kNoFile);
  static_save(panels.menu_bar, MENUBAR_FILE_UAT_SAVE, nullptr, panels.ADSB);
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  There is no UAT data to save.");
}

// On the dynamic report tab, checking Military and entering a flight ID on the text keypad trims
// and upper-cases the ID and rewrites the loaded log's trailer. It also clears the report: the
// marked cell is emptied with its back colour reset, and the ICAO field is emptied.
TEST_F(ShellCommands, MilitaryFieldsRewriteTheLoadedLogAndEmptyTheReport) {
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  ASSERT_TRUE(write_data_file(path("dynamic_log/d.ads"), "8D4840D6;1.0;TOP;ES\n", TrailerKind::Dynamic));
  copy_text(adsb_file_path, path("dynamic_log/d.ads"));
  ui::set_cell_value(panels.REP_PG4, REP_PG4_PG4_TBL1, ui::Cell{3, 2}, "Yes");
  ui::set_cell_attribute(panels.REP_PG4, REP_PG4_PG4_TBL1, ui::Cell{3, 2}, ui::CellAttr::BackColor, 0xFF0000);
  ui::set_value(panels.REP_PG1, REP_PG1_ICAO, "4840D6");

  ui::script::Operator op;
  const auto form = panel(kDynamicReportUir, AC_SUMMARY);
  const auto pad = panel(kDataUir, KPDTXT);
  op.select_tab(panel(kDynamicReportUir, DYNAMICREP))
      .press(form, AC_SUMMARY_MILITARY)
      .press(form, AC_SUMMARY_FLTID)
      .wait_for(pad)
      .press(pad, KPDTXT_BTN_CLR)
      .type(pad, " ab1 ")
      .press(pad, KPDTXT_BTN_DONE);
  // Events are processed until keypad Done stores a flight ID; the operator's steps play during
  // this wait.
  const auto run = op.run([] {
    abort_flag = 0;
    while (aircraft_summary.flight_id[0] == '\0') ui::wait_for_events();
  });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(aircraft_summary.military, 1);
  EXPECT_STREQ(aircraft_summary.flight_id, "AB1");
  EXPECT_EQ(label(panels.AC_SUMMARY, AC_SUMMARY_FLTID), "AB1");
  const std::string file = read_file("dynamic_log/d.ads");
  EXPECT_NE(file.find("\r\nMilitary=1\r\nFlight ID=AB1\r\n"), std::string::npos);
  std::string cell;
  ui::get_cell_value(panels.REP_PG4, REP_PG4_PG4_TBL1, ui::Cell{3, 2}, cell);
  EXPECT_EQ(cell, "");
  int colour = -1;
  ui::get_cell_attribute(panels.REP_PG4, REP_PG4_PG4_TBL1, ui::Cell{3, 2}, ui::CellAttr::BackColor, colour);
  EXPECT_EQ(colour, 0xFFFFFF);
  EXPECT_EQ(text(panels.REP_PG1, REP_PG1_ICAO), "");
  EXPECT_EQ(dimmed(panels.DYNA_MAIN), 0);
}

// Unchecking Military clears the flag and hides the flight ID button and its label but keeps the
// stored ID. With no log loaded, nothing is saved and no message is set.
TEST_F(ShellCommands, UncheckingMilitaryHidesTheButtonsAndSavesNothingWithoutALog) {
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  aircraft_summary.military = 1;
  copy_text(aircraft_summary.flight_id, "KEEP");
  ui::set_value(panels.AC_SUMMARY, AC_SUMMARY_MILITARY, 0);
  military_aircraft(panels.AC_SUMMARY, AC_SUMMARY_MILITARY, ui::kEventCommit, nullptr, 0, 0);
  EXPECT_EQ(aircraft_summary.military, 0);
  EXPECT_STREQ(aircraft_summary.flight_id, "KEEP");
  EXPECT_EQ(attribute(panels.AC_SUMMARY, AC_SUMMARY_FLTID, ui::CtrlAttr::Visible), 0);
  EXPECT_EQ(attribute(panels.AC_SUMMARY, AC_SUMMARY_TEXTMSG_28, ui::CtrlAttr::Visible), 0);
  EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG), "");
}

// Called with -1 for menu bar and item, dynamic_save rewrites the loaded log in place; a capture
// with a static trailer is left byte for byte. With no file loaded and Military off, Save As
// reports that there is no report.
TEST_F(ShellCommands, InPlaceRewriteLeavesAStaticCaptureAlone) {
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  ASSERT_TRUE(write_data_file(path("dynamic_log/s.ads"), "x\n", TrailerKind::Static));
  const std::string before = read_file("dynamic_log/s.ads");
  copy_text(adsb_file_path, path("dynamic_log/s.ads"));
  dynamic_save(-1, -1, nullptr, 0);
  EXPECT_EQ(read_file("dynamic_log/s.ads"), before);

  copy_text(adsb_file_path, kNoFile);
  aircraft_summary.military = 0;
  dynamic_save(panels.menu_bar, MNBARDYNA_COMPLIANCE_SAVEAS, nullptr, panels.DYNA_MAIN);
  EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG), "Diagnostic Message:  There is no report to save.");
}

// Opening a dynamic log shows its name, fills the summary form from its trailer and switches the
// main tabs to the report page. The test date and time stay those of the last test.
TEST_F(ShellCommands, OpeningADynamicLogShowsItsSummaryAndTheReportPage) {
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  // The operator is set only while the log is written, so the form can only take it from the file.
  copy_text(aircraft_summary.operator_, "Log Operator");
  ASSERT_TRUE(write_data_file(path("dynamic_log/d.ads"), "x\n", TrailerKind::Dynamic));
  copy_text(aircraft_summary.operator_, "");
  copy_text(aircraft_summary.test_date, "01-02-2026");
  copy_text(aircraft_summary.test_time, "10:11:12");
  ui::script::Operator op;
  op.choose_file(path("dynamic_log/d.ads"));
  ASSERT_TRUE(op.run([] { adsb_dynamic_file(panels.menu_bar, MNBARDYNA_FILE_OPENADSB, nullptr, panels.DYNA_MAIN); }).ok);
  EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_ADSBFILE), "d.ads");
  EXPECT_EQ(text(panels.AC_SUMMARY, AC_SUMMARY_OPERATOR), "Log Operator");
  // The log's empty test date and time do not replace those of the last test.
  EXPECT_STREQ(aircraft_summary.test_date, "01-02-2026");
  EXPECT_STREQ(aircraft_summary.test_time, "10:11:12");
  int active = 0;
  ui::tab_get_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, active);
  EXPECT_EQ(active, panels.DYNAMICREP);
  EXPECT_EQ(dimmed(panels.DYNA_MAIN), 0);
}

// write_user_defined_file saves the table cells and the summary operator to the chosen .usr file
// and returns "PASS". After these are cleared, loading the file through the menu restores them,
// and with no capture loaded the message says so.
TEST_F(ShellCommands, SetupFileSavedAndLoadedThroughTheMenu) {
  ASSERT_EQ(build_static_window(), 1);
  ui::set_cell_value(panels.ADDRESS, kDataTableControl, ui::Cell{2, 1}, "4840D6 (AC82EC)");
  ui::set_cell_value(panels.ADDRESS, kDataTableControl, ui::Cell{2, 3}, "ABC123");
  ui::set_cell_value(panels.POS_GND, kDataTableControl, ui::Cell{2, 4}, "-1500");
  ui::set_value(panels.SUMMARY, SUMMARY_OPERATOR, "Setup Operator");
  {
    ui::script::Operator op;
    op.choose_file(path("user_defined/Setup_4840D6.usr"), ui::kFileSelectNew);
    std::string result;
    ASSERT_TRUE(op.run([&] { result = write_user_defined_file(); }).ok);
    EXPECT_EQ(result, "PASS");
  }
  ui::set_cell_value(panels.ADDRESS, kDataTableControl, ui::Cell{2, 3}, "");
  ui::set_cell_value(panels.POS_GND, kDataTableControl, ui::Cell{2, 4}, "");
  copy_text(aircraft_summary.operator_, "");
  ui::script::Operator op;
  op.choose_file(path("user_defined/Setup_4840D6.usr"));
  ASSERT_TRUE(op.run([] { user_defined_setup(panels.menu_bar, MENUBAR_FILE_USERDEFINED_OPEN, nullptr, panels.ADSB); }).ok);
  std::string cell;
  ui::get_cell_value(panels.ADDRESS, kDataTableControl, ui::Cell{2, 3}, cell);
  EXPECT_EQ(cell, "ABC123");
  ui::get_cell_value(panels.POS_GND, kDataTableControl, ui::Cell{2, 4}, cell);
  EXPECT_EQ(cell, "-1500");
  EXPECT_EQ(text(panels.SUMMARY, SUMMARY_OPERATOR), "Setup Operator");
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "Diagnostic Message:  No files loaded!!!");
}

// A tab change on QUALITY gives that page the active colour and the other airborne pages the
// inactive one.
TEST_F(ShellCommands, TabChangeColoursTheActivePage) {
  ASSERT_EQ(build_static_window(), 1);
  data_tab_select(panels.QUALITY, ui::kEventTabChanged, nullptr, 0, 0);
  EXPECT_EQ(tab_color(tabs.airborne_tabs, panels.QUALITY), 0xE0E0E0);
  EXPECT_EQ(tab_color(tabs.airborne_tabs, panels.ADDRESS), 0xF0F0F0);
  EXPECT_EQ(tab_color(tabs.airborne_tabs, panels.PHYSICAL), 0xF0F0F0);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// operations_manual starts help.bat from the program folder without waiting for it, so the test
// polls for the mark the script leaves. Once help.bat is removed, a second call must still return
// quietly.
TEST_F(ShellCommands, OperationsManualStartsTheLauncherOfTheProgramFolder) {
  ASSERT_EQ(build_static_window(), 1);
  // The script writes its mark beside itself through dirname of $0, so the mark lands in the test
  // folder whatever folder the launcher runs it in.
  write_file("help.bat", "#!/bin/sh\necho started > \"$(dirname \"$0\")/manual started\"\n");
  // owner_all makes the script executable for the launcher.
  std::filesystem::permissions("help.bat", std::filesystem::perms::owner_all);
  operations_manual(panels.menu_bar, MENUBAR_HELP_OPS_MANUAL, nullptr, panels.ADSB);
  // The launcher runs on its own: its mark is waited for.
  varnel::testing::wait_until([] { return std::filesystem::exists("manual started"); });
  EXPECT_TRUE(std::filesystem::exists("manual started"));
  std::filesystem::remove("help.bat");
  operations_manual(panels.menu_bar, MENUBAR_HELP_OPS_MANUAL, nullptr, panels.ADSB);  // missing: no message
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// Every callback the panel files name for the shell is registered, in both windows.
TEST_F(ShellCommands, ShellCallbackNamesResolve) {
  // Names of every callback the shell registers; each must be absent from the unresolved list
  // after building either window.
  const char* const names[] = {"Main_Panel_Callback", "close_dynamic_test", "close_confirm", "change_mode",
                               "main_tab_select", "data_tab_select", "inst_tab_select", "static_report_tab_select",
                               "dynamic_tab_select", "dynamic_inst_select", "dynamic_report_panel_callback",
                               "clear_data", "help", "help_panel", "about_popup", "close_about", "operations_manual",
                               "adsb_dynamic_file", "get_nmea_file", "printer_setup", "error_callback",
                               "military_aircraft", "numKey", "hotKey", "keyDone", "keypad_press", "kpddata_press",
                               "kpddata_keypress", "gpsKey", "gps_entry_select", "gps_press", "KpdText_key",
                               "keypad_text_press", "gps_antenna_longitudinal", "gpsant_keypress", "static_save",
                               "dynamic_save", "user_defined_setup", "display_error_log", "panel_error_log",
                               "run_static_analysis"};
  // The first pass builds the static window and the second the dynamic one. After each pass the UI
  // is reset and the handle structs are cleared, so the second build starts with no panels.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(pass == 0 ? build_static_window() : build_dynamic_window(1, nullptr), 1);
    // Lists the callback names used by the loaded panel files that have no registered function.
    const std::vector<std::string> unresolved = ui::unresolved_callbacks();
    for (const char* n : names)
      EXPECT_EQ(std::find(unresolved.begin(), unresolved.end(), n), unresolved.end()) << n;
    ui::reset();
    panels = {};
    tabs = {};
  }
}

}  // namespace
}  // namespace varnel
