// The static 1090ES and UAT tests end to end on the simulated Calder, and the preparation
// of the Calder around them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/capture/adsb_capture.h"
#include "app/capture/data_tables.h"
#include "app/core/data_file.h"
#include "app/core/folders.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/static/calder_prepare.h"
#include "tests/app/instruments/static/static_bench.h"

namespace varnel {
namespace {

using Fault = sim::CalderSim::Fault;

// Fixture for complete static runs against the simulated Calder. Each test starts with a fix on
// the aircraft feed, a good aircraft and no abort pending.
class StaticTest : public StaticBench {
 protected:
  void SetUp() override {
    StaticBench::SetUp();
    feed_nics(11, {{8, 1}});
    good_aircraft();
    abort_flag = 0;
  }
  // Any control other than CALDER_ADSB_QUERY starts the UAT query, so passing CALDER_UAT_QUERY
  // gives a UAT run.
  ui::script::RunResult run(ui::script::Operator& op, int control = CALDER_ADSB_QUERY) {
    return op.run([control] {
      if (control == CALDER_ADSB_QUERY)
        adsb_data_query(panels.CALDER, control, ui::kEventCommit, nullptr, 0, 0);
      else
        uat_data_query(panels.CALDER, control, ui::kEventCommit, nullptr, 0, 0);
    });
  }
  // Counts only exact matches in the simulator's received commands. For example, a repeated
  // airborne window gives ADSB:MON:ALL a count of 2.
  int count(const std::string& command) const {
    int n = 0;
    for (const std::string& c : sim_.commands()) n += c == command;
    return n;
  }
  // Advances time inside the operator's script.
  std::function<void()> pass(double seconds) {
    // The target time is computed when the step runs, not when the script is built, so the wait is
    // measured from the moment the script reaches it. The loop relies on event processing to move
    // clock_ forward; without that, it would not end.
    return [this, seconds] {
      const double until = clock_.seconds() + seconds;
      while (clock_.seconds() < until) ui::wait_for_events();
    };
  }
  // Returns n copies of the reply, each ended by LF. For example, replies("X", 2) gives "X\nX\n".
  static std::string replies(const std::string& reply, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += reply + "\n";
    return s;
  }
  // The ways out of a run: 1 when the five menus, Clear Data and the error-log button are
  // all dimmed, 0 when all are usable, -1 when they differ.
  static int ways_out_dimmed() {
    // States start at -1, so a menu whose attribute cannot be read counts as differing unless
    // every other state is -1 too.
    std::vector<int> states;
    for (int menu : {MENUBAR_MODE, MENUBAR_FILE, MENUBAR_COMPLIANCE, MENUBAR_SETTING, MENUBAR_HELP}) {
      int d = -1;
      ui::get_menu_attribute(panels.menu_bar, menu, ui::MenuAttr::Dimmed, d);
      states.push_back(d);
    }
    for (int c : {ADSB_CLRDATA, ADSB_ERRLOGBTN}) states.push_back(attribute(panels.ADSB, c, ui::CtrlAttr::Dimmed));
    // All seven states are compared with the first. Seven 1s give 1, while six 1s and one 0 give
    // -1.
    for (int d : states)
      if (d != states[0]) return -1;
    return states[0];
  }
  // One register reply reused for every register. The import test reads its address back as
  // 11259375.
  const std::string reg_ = sim::CalderSim::register_reply(true, 11259375, "58C382D690C8AC", 39.5, -77.25);
  // The cap a test of a silent Calder puts around its wait (the bench's is generous).
  static constexpr std::uint32_t kSilenceMs = 40;
};

TEST_F(StaticTest, AdsbQueryStoresTheCaptureAndRestoresTheOperatorsSettings) {
  // These operator settings must survive the run. The antenna selection BOTT is what makes the
  // capture end with "ANT,Bottom".
  sim_.set_setting(":XPDR:CLOS:ANT", "2.5");
  sim_.set_setting("XPDR:ANT:SEL", "BOTT");
  ui::script::Operator op;
  op.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_OK);
  const auto r = run(op);
  ASSERT_TRUE(r.ok) << r.message;

  // The expected capture holds the UF4 line, 11 airborne register replies, 11 surface ones and the
  // antenna line, each under its header.
  const std::string expected = "UF4," + sim::CalderSim::uf4_reply(true, 2500) + "\n[AIRBORNE]\n" + replies(reg_, 11) +
                               "[SURFACE]\n" + replies(reg_, 11) + "[ANTENNA]\nANT,Bottom\n";
  EXPECT_EQ(textbox(), expected);
  const auto files = stored(".ads");
  ASSERT_EQ(files.size(), 1u);
  // adsb_log_MM_DD_YYYY_HH_MM_SS.ads from the clock (the run takes a few minutes).
  EXPECT_EQ(files[0].rfind("adsb_log_07_04_2026_09_3", 0), 0u) << files[0];
  // The name must have exactly the length of the full timestamp pattern, not just share its
  // prefix.
  EXPECT_EQ(files[0].size(), std::string("adsb_log_07_04_2026_09_30_00.ads").size());
  EXPECT_EQ(text(panels.ADSB, ADSB_ADSBFILE), files[0]);
  EXPECT_EQ(std::string(adsb_file_path), static_log_folder() + files[0]);
  EXPECT_STREQ(aircraft_summary.test_date, "07-04-2026");
  // The stored file is the shown capture followed by the static trailer.
  EXPECT_EQ(read_file("static_log/" + files[0]), data_file_content(expected, TrailerKind::Static));
  EXPECT_EQ(diagnostic(), "");

  // The Calder is reset once, and its settings are then written back, as the 2.5 below shows.
  EXPECT_EQ(sim_.resets(), 1);
  EXPECT_EQ(sim_.setting(":XPDR:CLOS:ANT"), "2.5");
  EXPECT_EQ(last_command(), "SYST:SER:FCON XON");
  EXPECT_EQ(calder_slots[0].session, 0u);
  EXPECT_STREQ(app_settings.atc_generator, "Calder");
  EXPECT_EQ(attribute(panels.CALDER, CALDER_GPSFIX, ui::CtrlAttr::OnColor), 0xFF0000);
  EXPECT_EQ(attribute(panels.CALDER, CALDER_ADSB_QUERY, ui::CtrlAttr::Dimmed), 0);
  EXPECT_EQ(progress_state.handle, 0);
}

// While "Set the UUT to Airborne." waits, nothing of the window leads out of the query: the
// close box is ignored, and no menu item (the mode change among them), Clear Data or the
// error-log button takes input. The query then ends with its whole capture and the window
// is free again.
TEST_F(StaticTest, WhileTheQueryWaitsOnTheOperatorNothingLeadsOutOfIt) {
  // The checks run while the first intervention prompt is on screen, that is, in the middle of the
  // query.
  ui::script::Operator op;
  op.wait_for(kIntervent)
      .call([] {
        EXPECT_EQ(ui::input::close_panel(panels.ADSB), ui::kOk);  // the close box itself still answers
        ui::process_system_events();
        // The close box answered, but with the window held no close confirmation was raised.
        EXPECT_EQ(panels.close_popup, 0);
        EXPECT_EQ(panel_visible(panels.INTERVENT), 1);
        for (int item : {MENUBAR_MODE_STATIC, MENUBAR_MODE_DYNAMIC, MENUBAR_FILE_USERDEFINED_OPEN,
                         MENUBAR_FILE_USERDEFINED_SAVE, MENUBAR_FILE_OPEN_OPEN, MENUBAR_FILE_OPEN_SAVE,
                         MENUBAR_FILE_UAT_OPEN, MENUBAR_FILE_UAT_SAVE, MENUBAR_COMPLIANCE_PRINT,
                         MENUBAR_COMPLIANCE_SAVE, MENUBAR_SETTING_POSITIONFORMAT_DD_MM_MMM, MENUBAR_HELP_OPS_MANUAL,
                         MENUBAR_HELP_ABOUT})
          EXPECT_EQ(ui::input::choose_menu_item(panels.menu_bar, item), ui::kErrInputRefused) << item;
        for (int control : {ADSB_CLRDATA, ADSB_ERRLOGBTN})
          EXPECT_EQ(ui::input::press(panels.ADSB, control), ui::kErrInputRefused) << control;
        ui::process_system_events();
        // None of the refused inputs may have raised the program's abort.
        EXPECT_EQ(abort_flag, 0);
        EXPECT_EQ(close_block_flag, 1);
      })
      .press(kIntervent, INTERVENT_OK)
      .press(kIntervent, INTERVENT_OK);
  const auto r = run(op);
  ASSERT_TRUE(r.ok) << r.message;
  // The mode is unchanged because the mode items refused input.
  EXPECT_EQ(app_settings.app_mode, 0);
  const std::string whole = "UF4," + sim::CalderSim::uf4_reply(true, 2500) + "\n[AIRBORNE]\n" + replies(reg_, 11) +
                            "[SURFACE]\n" + replies(reg_, 11) + "[ANTENNA]\nANT,Top\n";
  const auto files = stored(".ads");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(read_file("static_log/" + files[0]), data_file_content(whole, TrailerKind::Static));

  EXPECT_EQ(ways_out_dimmed(), 0);
  EXPECT_EQ(close_block_flag, 0);
  EXPECT_EQ(ui::input::close_panel(panels.ADSB), ui::kOk);
  ui::process_system_events();
  EXPECT_NE(panels.close_popup, 0);  // asked again, as before the query
}

// The window is held from the start of a run and freed on every way out of it.
TEST_F(StaticTest, EveryWayOutOfAQueryFreesTheWindow) {
  // Each case is one way out of a query. The failed capability read scripts no operator at all,
  // since the run ends before any prompt.
  const struct {
    const char* exit;
    bool failed_option_read;
    std::function<void(ui::script::Operator&)> operate;
  } cases[] = {
      {"the end", false,
       [](ui::script::Operator& op) { op.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_OK); }},
      {"Abort in the airborne window", false,
       [this](ui::script::Operator& op) {
         // After OK on the airborne prompt, 20 s pass before Abort is pressed in the airborne
         // window.
         op.press(kIntervent, INTERVENT_OK).call(pass(20.0)).press(kInitPopup, STATICINIT_ABORT);
       }},
      {"a failed capability read", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    // The simulator's transcript, its queued replies and the aircraft are reset so that each case
    // starts like a first run.
    sim_.device().transcript().clear();
    sim_.clear_replies();
    good_aircraft();
    // Only the failing case shortens timeouts. The limit ends with the loop iteration.
    std::optional<io::testing::ScopedTimeoutLimit> quick;
    if (c.failed_option_read) {
      sim_.fault_query("*OPT?", Fault::kSilence, 3);  // the gain write back reads the options first
      quick.emplace(kSilenceMs);
    }
    // Starting at -1 makes the checks fail if the inspection step never ran.
    int held = -1, blocked = -1;
    ui::script::Operator op;
    if (c.operate) {
      // The hold is sampled at the first prompt, through references to the locals above.
      op.wait_for(kIntervent).call([&] {
        held = ways_out_dimmed();
        blocked = close_block_flag;
      });
      c.operate(op);
    }
    const auto r = run(op);
    ASSERT_TRUE(r.ok) << r.message;
    if (c.operate) {
      EXPECT_EQ(held, 1);
      EXPECT_EQ(blocked, 1);
    } else {
      EXPECT_EQ(last_command(), "SYST:SER:FCON XON");  // ended at the capability read
    }
    // Whichever way the run ended, every way out is usable again and the close block is lifted.
    EXPECT_EQ(ways_out_dimmed(), 0);
    EXPECT_EQ(close_block_flag, 0);
    EXPECT_EQ(attribute(panels.CALDER, CALDER_ADSB_QUERY, ui::CtrlAttr::Dimmed), 0);
  }
}

TEST_F(StaticTest, AbortInTheAirborneWindowStoresNothing) {
  ui::script::Operator op;
  op.press(kIntervent, INTERVENT_OK).call(pass(20.0)).press(kInitPopup, STATICINIT_ABORT);
  const auto r = run(op);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(stored(".ads").empty());
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition was aborted.");
  // The abort leaves the setup cancel flag cleared for the next run.
  EXPECT_EQ(setup_cancel_flag, 0);
  EXPECT_EQ(last_command(), "SYST:SER:FCON XON");
  EXPECT_EQ(calder_slots[0].session, 0u);
  // No file was stored, so the path reads "None".
  EXPECT_STREQ(adsb_file_path, "None");
}

TEST_F(StaticTest, SkippingBothStatesKeepsOnlyTheAntenna) {
  ui::script::Operator op;
  op.press(kIntervent, INTERVENT_SKIP).press(kIntervent, INTERVENT_SKIP);
  ASSERT_TRUE(run(op).ok);
  EXPECT_EQ(textbox(), "[ANTENNA]\nANT,Top\n");
  EXPECT_EQ(stored(".ads").size(), 1u);
  // Skipping the airborne window also skips the UF4 measurement, so no UF4 start is sent.
  EXPECT_EQ(count("XPDR:MEAS:MS:UF4:STAR"), 0);
}

// A run aborted in the surface window has captured the UF4 reply and the airborne
// registers; none of it may reach the next run's file.
TEST_F(StaticTest, AnAbortedRunLeavesNothingForTheNextRunsCapture) {
  ui::script::Operator aborted;
  // This run is aborted 20 s into the surface window, after the UF4 reply and the airborne
  // registers are in.
  aborted.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_OK).call(pass(20.0)).press(kInitPopup,
                                                                                                   STATICINIT_ABORT);
  ASSERT_TRUE(run(aborted).ok);
  ASSERT_TRUE(stored(".ads").empty());
  ASSERT_EQ(diagnostic(), "Diagnostic Message:  Acquisition was aborted.");

  // Skipping both windows should capture only the antenna, so any leftover from the aborted run
  // would show up in this file.
  ui::script::Operator skipped;
  skipped.press(kIntervent, INTERVENT_SKIP).press(kIntervent, INTERVENT_SKIP);
  ASSERT_TRUE(run(skipped).ok);
  const auto files = stored(".ads");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(read_file("static_log/" + files[0]), data_file_content("[ANTENNA]\nANT,Top\n", TrailerKind::Static));
}

TEST_F(StaticTest, AFailedOrEmptyFirstPositionRepeatsTheAirborneWindow) {
  struct Case {
    std::string first;
    bool repeats;
  };
  // The cases are a failing register reply, a passing reply whose position fields are zero, and
  // the good reply.
  const Case cases[] = {
      {sim::CalderSim::register_reply(false, 11259375, "58C382D690C8AC", 39.5, -77.25), true},
      {"PASS,1,0,0,0,0,11259375,\"58C382D690C8AC\",0,PASS,0,0,0,NORT,PASS,0,0,0,EAST", true},
      {reg_, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    sim_.device().transcript().clear();
    sim_.clear_replies();
    // The case's reply is queued ahead of reg_ on register 0, so a repeated window gets reg_.
    sim_.queue_register(0, c.first);
    sim_.queue_register(0, reg_);
    good_aircraft(1);
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
    ui::script::Operator op;
    op.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_SKIP);
    ASSERT_TRUE(run(op).ok);
    // A rejected first reply repeats the airborne window, which shows as a second ADSB:MON:ALL.
    EXPECT_EQ(count("ADSB:MON:ALL"), c.repeats ? 2 : 1);
    const std::string box = textbox();
    const std::size_t airborne = box.find("[AIRBORNE]\n");
    ASSERT_NE(airborne, std::string::npos);
    // 11 is the length of "[AIRBORNE]\n", so the text right after the header must be the good
    // reply.
    EXPECT_EQ(box.substr(airborne + 11, reg_.size() + 1), reg_ + "\n");
    // A rejected reply must not appear in the box. For the good case repeats is false, so reg_ is
    // expected to be found.
    EXPECT_EQ(box.find(c.first + "\n") == std::string::npos, c.repeats && c.first != reg_);
  }
}

TEST_F(StaticTest, UatQueryMakesTheCalderTheTestSetAndStoresAUatCapture) {
  // Brask is set as the test set beforehand so the run is seen switching it to Calder.
  copy_text(app_settings.atc_generator, "Brask");
  ui::script::Operator op;
  op.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_OK);
  const auto r = run(op, CALDER_UAT_QUERY);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string payload = sim::CalderSim::payload_reply(true, 8, false);
  // Each UAT window holds three payload replies.
  EXPECT_EQ(textbox(), "[AIRBORNE]\n" + replies(payload, 3) + "[SURFACE]\n" + replies(payload, 3) +
                           "[ANTENNA]\nANT,Top\n");
  const auto files = stored(".uat");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("uat_log_07_04_2026_", 0), 0u);
  EXPECT_EQ(text(panels.ADSB, ADSB_UATFILE), files[0]);
  EXPECT_STREQ(app_settings.atc_generator, "Calder");
  EXPECT_EQ(count("UAT:ADSB:MON:STOP"), 3);  // after the fix wait and each window
}

TEST_F(StaticTest, AFailedStoreIsShownAndNamesNoFile) {
  // A file is put where the log folder should be, so storing the capture fails.
  std::filesystem::remove("static_log");
  write_file("static_log", "not a folder");
  ui::script::Operator op;
  op.press(kIntervent, INTERVENT_SKIP).press(kIntervent, INTERVENT_SKIP);
  ASSERT_TRUE(run(op).ok);
  // Only the start of the diagnostic is fixed, since the error's detail follows it.
  EXPECT_EQ(diagnostic().rfind("Diagnostic Message:  ERROR", 0), 0u) << diagnostic();
  EXPECT_STREQ(adsb_file_path, "None");
  EXPECT_EQ(text(panels.ADSB, ADSB_ADSBFILE), "None");
}

TEST_F(StaticTest, TheUf4MeasurementKeepsAPassedFirstTryElseTheSecondWhateverItSays) {
  struct Case {
    std::vector<std::string> replies;
    int starts;
    std::string kept;
  };
  const std::string pass = sim::CalderSim::uf4_reply(true, 2500), fail1 = sim::CalderSim::uf4_reply(false, 100),
                    fail2 = sim::CalderSim::uf4_reply(false, 200);
  // A pass on the first try stops after one start. Otherwise there are two starts: fail then pass
  // keeps the pass, and fail then fail keeps the second failure.
  const Case cases[] = {{{pass, fail1}, 1, pass}, {{fail1, pass}, 2, pass}, {{fail1, fail2}, 2, fail2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    sim_.device().transcript().clear();
    sim_.clear_replies();
    for (const std::string& r : c.replies) sim_.queue_uf4(r);
    // All 11 registers are filled so the airborne window can complete.
    for (int i = 0; i < 11; ++i) sim_.queue_register(i, reg_);
    ui::script::Operator op;
    op.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_SKIP);
    ASSERT_TRUE(run(op).ok);
    EXPECT_EQ(count("XPDR:MEAS:MS:UF4:STAR"), c.starts);
    EXPECT_EQ(textbox().rfind("UF4," + c.kept + "\n[AIRBORNE]\n", 0), 0u) << textbox();
  }
}

TEST_F(StaticTest, AFailedAntennaQueryLeavesTheAntennaHeaderLast) {
  // The antenna query gets no answer twice. The capture still ends with its header and is stored
  // as it stands.
  sim_.fault_query("XPDR:ANT:SEL?", Fault::kSilence, 2);
  io::testing::ScopedTimeoutLimit quick{kSilenceMs};
  ui::script::Operator op;
  op.press(kIntervent, INTERVENT_SKIP).press(kIntervent, INTERVENT_SKIP);
  ASSERT_TRUE(run(op).ok);
  EXPECT_EQ(textbox(), "[ANTENNA]\n");
  ASSERT_EQ(stored(".ads").size(), 1u);
  EXPECT_EQ(read_file("static_log/" + stored(".ads")[0]), data_file_content("[ANTENNA]\n", TrailerKind::Static));
}

// The program's own abort (a quit, a mode change) ends every wait at once; whatever moment
// it reaches, the capture it cuts short is not stored: read back, it would pass as a whole
// one with the missing registers as the aircraft's findings. The lock keeps both out of
// reach during a run; this is the run's own guard should the flag come all the same.
TEST_F(StaticTest, TheProgramsAbortEndsEveryWaitAndStoresNoCutCapture) {
  // The UF4 line that ADS-B runs show before their headers. The UAT case has none.
  const std::string uf4 = "UF4," + sim::CalderSim::uf4_reply(true, 2500) + "\n";
  const struct {
    const char* moment;
    int control;
    bool fix;  // the aircraft reports a fix, so the run reaches "Set the UUT to Airborne."
    std::string shown;
  } cases[] = {
      {"in the GPS-fix wait", CALDER_ADSB_QUERY, false, uf4 + "[AIRBORNE]\n[SURFACE]\n[ANTENNA]\nANT,Top\n"},
      {"in the airborne window", CALDER_ADSB_QUERY, true, uf4 + "[AIRBORNE]\n[SURFACE]\n[ANTENNA]\nANT,Top\n"},
      {"in the UAT airborne window", CALDER_UAT_QUERY, true, "[AIRBORNE]\n[SURFACE]\n[ANTENNA]\nANT,Top\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    sim_.device().transcript().clear();
    sim_.clear_replies();
    good_aircraft();
    if (c.fix)
      feed_nics(11, {{8, 1}});
    else
      feed({});
    ui::script::Operator op;
    if (c.fix) op.press(kIntervent, INTERVENT_OK);
    // The abort flag is set from inside the script, as the program's own abort would set it, not
    // by any button.
    op.call(pass(c.fix ? 20.0 : 3.0)).call([] { abort_flag = 1; });
    const auto r = run(op, c.control);
    // The flag is cleared before the checks so that the next case and teardown start clean.
    abort_flag = 0;
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(textbox(), c.shown);
    // None of the commands may begin with ADSB:MON:BD.
    for (const std::string& command : sim_.commands()) EXPECT_NE(command.rfind("ADSB:MON:BD", 0), 0u) << command;
    EXPECT_TRUE(stored(".ads").empty());
    EXPECT_TRUE(stored(".uat").empty());
    EXPECT_STREQ(adsb_file_path, "None");
    EXPECT_STREQ(uat_file_path, "None");
    EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition was aborted.");
    EXPECT_EQ(last_command(), "SYST:SER:FCON XON");
    EXPECT_EQ(calder_slots[0].session, 0u);
  }
}

// What the sequence stores, the capture import reads back.
TEST_F(StaticTest, TheStoredCaptureImportsIntoTheMessageAndParameterStores) {
  ui::script::Operator op;
  op.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_OK);
  ASSERT_TRUE(run(op).ok);
  // The stores are cleared first so that the counts below come from this file alone.
  clear_adsb_stores();
  EXPECT_STREQ(read_adsb_file(adsb_file_path), "PASS");
  ASSERT_EQ(airborne_message_count, 11);
  ASSERT_EQ(surface_message_count, 11);
  EXPECT_EQ(airborne_messages[0].address, 11259375);
  EXPECT_STREQ(airborne_messages[0].me_hex, "58C382D690C8AC");
  EXPECT_EQ(surface_messages[10].address, 11259375);
  // Store 0 carries the UF4 altitude 2500 given by uf4_reply(true, 2500).
  EXPECT_EQ(adsb_store(0).uf4_altitude().value, 2500);
  EXPECT_EQ(adsb_store(0).uf4_altitude().present, 1);
  EXPECT_STREQ(adsb_store(1).antenna_tested().text, "Top");
}

// ---- preparation ----

class Prepare : public StaticBench {
 protected:
  void SetUp() override {
    StaticBench::SetUp();
    calder_link = {kCom, 9600, 8, 0, 1, 0};
    abort_flag = 0;
  }
  // The result starts as kFailed, so a script that never reaches the call reports failure.
  PrepareResult prepare() {
    PrepareResult result = PrepareResult::kFailed;
    ui::script::Operator op;
    EXPECT_TRUE(op.run([&] { result = prepare_calder(kSequencePreparation); }).ok);
    return result;
  }
  // -1 is returned when the visibility cannot be read.
  static int error_shown() {
    int v = -1;
    ui::get_panel_attribute(panels.ERRORMSG, ui::PanelAttr::Visible, v);
    return v;
  }
  // A prefix match, so "ADSB:CPR:LAT " finds the write with any value after it.
  bool sent(const std::string& prefix) const {
    for (const std::string& c : sim_.commands())
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST_F(Prepare, FirmwareAndIdentityDecideTheCprReferenceAndTheSerialNumber) {
  struct Case {
    const char* idn;
    bool cpr;
    const char* serial;
  };
  // CPR is sent from version 4.15.1 on, even for another maker, but not for version 4.15.0 or for
  // model 7000 at version 4. The serial number is taken only for CALDERTEK 6000A.
  const Case cases[] = {
      {"CALDERTEK,6000A,100234,4.15.0", false, "100234"},
      {"CALDERTEK,6000A,100235,4.15.1", true, "100235"},
      {"CALDERTEK,6000A,100236,5.0.0", true, "100236"},
      {"OTHERMAKER,6000A,999,4.16.0", true, "kept"},
      {"CALDERTEK,7000,998,4", false, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idn);
    sim_.device().transcript().clear();
    sim_.set_identity(c.idn);
    // The sentinel "kept" shows whether preparation overwrote the serial number.
    copy_text(instrument_identity.calder_sn, "kept");
    EXPECT_EQ(prepare(), PrepareResult::kReady);
    EXPECT_EQ(sent("ADSB:CPR:LONG?"), c.cpr);
    EXPECT_EQ(sent("ADSB:CPR:LAT "), c.cpr);
    EXPECT_STREQ(instrument_identity.calder_sn, c.serial);
    // The Calder is released between cases so each preparation opens it afresh.
    release_calder();
  }
}

TEST_F(Prepare, OnlySettingsThatWereReadAreWrittenBack) {
  // Two reads go unanswered. Their settings are not written back, while the settings that were
  // read are, and the failure is shown.
  sim_.fault_query(":XPDR:CLOS:ANT?", Fault::kSilence, 2);
  sim_.fault_query("XPDR:ADDR:VAL?", Fault::kSilence, 1);
  EXPECT_EQ(prepare(), PrepareResult::kReady);
  EXPECT_FALSE(sent(":XPDR:CLOS:ANT "));
  EXPECT_FALSE(sent("XPDR:ADDR:VAL "));
  EXPECT_TRUE(sent(":XPDR:CLOS:DIR "));
  EXPECT_TRUE(sent("XPDR:ADDR:STAT "));
  EXPECT_EQ(error_shown(), 1);
}

TEST_F(Prepare, AFailedOpenWritesNothingAndEndsAtTheOptionRead) {
  calder_link.comm_port = 9;  // nothing there
  EXPECT_EQ(prepare(), PrepareResult::kFailed);
  // The open failed, so not even a query reached the simulator.
  EXPECT_TRUE(sim_.commands().empty());
  EXPECT_EQ(error_shown(), 1);
}

TEST_F(Prepare, TwoFailedOptionReadsReleaseTheCalder) {
  sim_.fault_query("*OPT?", Fault::kSilence, 3);  // the gain write back reads the options first
  EXPECT_EQ(prepare(), PrepareResult::kFailed);
  // Two failed option reads end the preparation with the slot released and XON as the last
  // command.
  EXPECT_EQ(calder_slots[0].session, 0u);
  EXPECT_EQ(last_command(), "SYST:SER:FCON XON");
}

}  // namespace
}  // namespace varnel
