// The operator's settings of the reference position, position format, cable losses, auto
// scroll and the generator's scenario, on the static and dynamic windows under the
// scripted operator.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/core/keypads.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/instruments/settings/generator_settings.h"
#include "app/instruments/settings/position_settings.h"
#include "app/shell/shell_callbacks.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

using ui::script::panel;

// The two keypad panels the scripted operator types into after a control opens one: the GPS keypad
// takes latitudes here, and the plain keypad takes altitudes, losses, speeds, times and bearings.
const auto kKeypad = panel(kDataUir, KEYPAD);
const auto kGpsKeypad = panel(kDataUir, GPS_KEYPAD);
// The diagnostic line the tests treat as proof that a setting started the analysis: with no log
// files loaded, the analysis ends on this message.
constexpr char kNoFiles[] = "Diagnostic Message:  No files loaded!!!";

// Each test builds the static or the dynamic window itself, after the callbacks are registered and
// the configuration file is written.
class Settings : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    register_shell_callbacks();
    register_instrument_callbacks();
    // Reference latitude 45.5125 and longitude -0.5, which later checks read back: in degrees and
    // minutes, 0.5125 × 60 gives 45° 30.75' N and 0.5 × 60 gives 0° 30.00' W.
    write_file("varnel.cfg", "[Position Reference]\r\nLatitude Reference=45.5125\r\nLongitude Reference=-0.5\r\n");
  }
  void build_static() {
    ASSERT_EQ(build_static_window(), 1);
    // The flag is cleared after the build, so every test's script starts with no abort set.
    abort_flag = 0;
  }
  void build_dynamic() {
    ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
    abort_flag = 0;
  }
  // Runs the program's event loop until the script is done.
  static void run(ui::script::Operator& op) {
    // Queued after every step the test has already added, so the event loop quits only once those
    // steps have run.
    op.call([] { ui::quit_user_interface(); });
    const auto r = op.run([] { ui::run_user_interface(); });
    ASSERT_TRUE(r.ok) << r.message;
  }
  // The diagnostic line of the ADS-B panel, which the analysis writes to.
  static std::string diagnostic() { return text(panels.ADSB, ADSB_TEXTMSG); }
  // The generator page is a tab only while the generator is the position source.
  static void show_generator_page(ui::script::Operator& op) {
    // The order matters: the PELLAM tab can be selected only after the press on
    // CALDER_POSITIONSOURC has made the generator the source.
    op.select_tab(panel(panels.INSTPNL)).press(panel(panels.CALDER), CALDER_POSITIONSOURC).select_tab(panel(panels.PELLAM));
  }
  static void show_position_page(ui::script::Operator& op, int page) {
    op.select_tab(panel(panels.DATAPNL));
    // POS_GND sits inside the DATAGND tab, so that tab is selected before it; the other pages are
    // direct tabs of DATAPNL.
    if (page == panels.POS_GND) op.select_tab(panel(panels.DATAGND));
    op.select_tab(panel(page));
  }
  // Latitude 40 degrees, typed over the reference's 45.5125 (decimal degrees shown).
  static void enter_latitude(ui::script::Operator& op) {
    // DD_ENTRY picks decimal-degree entry before the digits are typed, and Done commits them.
    op.press(kGpsKeypad, GPS_KEYPAD_DD_ENTRY).type(kGpsKeypad, "40").press(kGpsKeypad, GPS_KEYPAD_BTN_DONE);
  }
};

TEST_F(Settings, AStaticLatitudeShowsOnAllThreePagesAndOnlyTheDataPagesRunTheAnalysis) {
  struct Case {
    bool data_page;
  };
  // The first case goes through the generator page, the second through a data page. The same
  // latitude must reach the reference and all three labels either way.
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.data_page);
    build_static();
    // Cleared first, so an empty line after the run proves the generator page did not start the
    // analysis.
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
    ui::script::Operator op;
    if (c.data_page) {
      show_position_page(op, panels.POSITION);
      op.press(panel(panels.POSITION), POSITION_LATITUDE);
    } else {
      show_generator_page(op);
      op.press(panel(panels.PELLAM), PELLAM_LATITUDE);
    }
    enter_latitude(op);
    run(op);
    EXPECT_NEAR(position_reference.latitude_deg, 40.0, 1e-9);
    // Unary plus turns each enumerator into an int, so every braced element deduces the same
    // std::pair type.
    for (auto [p, control] : {std::pair{panels.POSITION, +POSITION_LATITUDE}, {panels.POS_GND, +POS_GND_LATITUDE},
                              {panels.PELLAM, +PELLAM_LATITUDE}})
      EXPECT_EQ(label(p, control), "40.000000\xB0 N");
    EXPECT_EQ(diagnostic(), c.data_page ? kNoFiles : "");
    // Clears the panels so the next case builds a fresh window.
    ui::reset();
  }
}

TEST_F(Settings, AnEmptyLatitudeOnADataPageKeepsTheReferenceButStillRunsTheAnalysis) {
  build_static();
  ui::script::Operator op;
  show_position_page(op, panels.POS_GND);
  // Blank then Done commits an empty entry. The reference stays at 45.5125, yet kNoFiles shows the
  // analysis still ran.
  op.press(panel(panels.POS_GND), POS_GND_LATITUDE)
      .press(kGpsKeypad, GPS_KEYPAD_BTN_BLANK)
      .press(kGpsKeypad, GPS_KEYPAD_BTN_DONE);
  run(op);
  EXPECT_NEAR(position_reference.latitude_deg, 45.5125, 1e-9);
  EXPECT_EQ(diagnostic(), kNoFiles);
}

TEST_F(Settings, TheSecondPositionFormatRewritesEveryStaticPositionAndRunsTheAnalysis) {
  build_static();
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  ui::script::Operator op;
  // The DD_MM_MMM item sets position_format to 1 and rewrites labels built under the
  // decimal-degree format.
  op.choose_menu_item(panel(panels.ADSB), MENUBAR_SETTING_POSITIONFORMAT_DD_MM_MMM);
  run(op);
  EXPECT_EQ(app_settings.position_format, 1);
  // 45.5125 gives 45 degrees and 0.5125 × 60 = 30.75 minutes, printed with five decimals.
  EXPECT_EQ(label(panels.POSITION, POSITION_LATITUDE), "45\xB0 30.75000' N");
  EXPECT_EQ(label(panels.PELLAM, PELLAM_LONGITUDE), "0\xB0 30.00000' W");
  EXPECT_EQ(diagnostic(), kNoFiles);
}

TEST_F(Settings, AnAltitudeReferenceOnTheGroundPageShowsEverywhereAndRunsTheAnalysis) {
  build_static();
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  ui::script::Operator op;
  show_position_page(op, panels.POS_GND);
  // HOT4 on the keypad is expected to enter 50175 ft, and Done commits it.
  op.press(panel(panels.POS_GND), POS_GND_ALTREF).press(kKeypad, KEYPAD_BTN_HOT4).press(kKeypad, KEYPAD_BTN_DONE);
  run(op);
  EXPECT_EQ(position_reference.altitude_ft, 50175);
  // The one entry on the ground page must reach the ALTREF labels of both data pages and the
  // PELLAM altitude.
  for (auto [p, control] : {std::pair{panels.POSITION, +POSITION_ALTREF}, {panels.POS_GND, +POS_GND_ALTREF},
                            {panels.PELLAM, +PELLAM_ALTITUDE}})
    EXPECT_EQ(label(p, control), "50175");
  EXPECT_EQ(diagnostic(), kNoFiles);
  EXPECT_EQ(attribute(panels.ADSB, ADSB_CLRDATA, ui::CtrlAttr::Dimmed), 0);  // the lock is released
}

TEST_F(Settings, TheDynamicLatitudeChangesOnlyItsOwnButton) {
  build_dynamic();
  ui::script::Operator op;
  op.press(panel(panels.INST_SETUP), INST_SETUP_LATITUDE);
  enter_latitude(op);
  run(op);
  EXPECT_NEAR(position_reference.latitude_deg, 40.0, 1e-9);
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_LATITUDE), "40.000000\xB0 N");
}

TEST_F(Settings, CableLossesKeepAnEmptyEntryTakeANewOneAndTheDialogEndsOnDoneOrQuit) {
  build_dynamic();
  // A preset loss the empty entry below must leave in place.
  brask_link.cable_loss_top_direct_db = -1.25;
  // Made visible first so the scripted press can reach the button.
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_CABLELOSS_BRASK, ui::CtrlAttr::Visible, 1);
  const auto loss = panel(kDynamicInstrumentUir, LOSSENTRY);
  ui::script::Operator op;
  // CLR then Done on DIRTOP commits an empty entry, which keeps -1.25. HOT2 on ANTBTM gives -5.00.
  // The DONE button closes the dialog.
  op.press(panel(panels.INST_SETUP), INST_SETUP_CABLELOSS_BRASK)
      .wait_for(loss)
      .call([] { EXPECT_EQ(label(panels.LOSSENTRY, LOSSENTRY_DIRTOP), "-1.25"); })
      .press(loss, LOSSENTRY_DIRTOP)
      .press(kKeypad, KEYPAD_BTN_CLR)
      .press(kKeypad, KEYPAD_BTN_DONE)
      .press(loss, LOSSENTRY_ANTBTM)
      .press(kKeypad, KEYPAD_BTN_HOT2)
      .press(kKeypad, KEYPAD_BTN_DONE)
      .call([] { EXPECT_EQ(label(panels.LOSSENTRY, LOSSENTRY_ANTBTM), "-5.00"); })
      .press(loss, LOSSENTRY_DONE);
  run(op);
  EXPECT_DOUBLE_EQ(brask_link.cable_loss_top_direct_db, -1.25);
  EXPECT_DOUBLE_EQ(brask_link.cable_loss_bottom_antenna_db, -5.0);
  // The handle reads 0 once the dialog has closed.
  EXPECT_EQ(panels.LOSSENTRY, 0);
  // The start button is expected to be undimmed after the dialog ends.
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed), 0);

  // The second run calls the callback directly with a commit event, so the callback runs the
  // dialog itself. Setting abort_flag once the dialog shows is what ends it here, with no Done
  // press.
  ui::script::Operator quit;
  quit.wait_for(loss).call([] { abort_flag = 1; });
  const auto r = quit.run([] {
    brask_cable_loss(panels.INST_SETUP, INST_SETUP_CABLELOSS_BRASK, ui::kEventCommit, nullptr, 0, 0);
  });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(panels.LOSSENTRY, 0);
}

TEST_F(Settings, AutoScrollFlips) {
  build_dynamic();
  // Set to 1 so the single press must flip it to 0; the control stays visible and shows the new
  // value.
  app_settings.auto_scroll = 1;
  ui::script::Operator op;
  op.press(panel(panels.INST_SETUP), INST_SETUP_AUTO_SCROLL);
  run(op);
  EXPECT_EQ(app_settings.auto_scroll, 0);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_AUTO_SCROLL, ui::CtrlAttr::Visible), 1);
  int shown = -1;
  ui::get_value(panels.INST_SETUP, INST_SETUP_AUTO_SCROLL, shown);
  EXPECT_EQ(shown, 0);
}

// ---- generator scenario ----

TEST_F(Settings, TheRfPortKeepsTheLevelInsideItsRange) {
  build_dynamic();
  // Port 0 with -80 dBm, with the label matching the value. The first press to port 1 (Antenna
  // Coupler) keeps -80. The press back to Direct lowers -80 to -93, so the change also shows in
  // the label.
  generator_settings.rf_port = 0;
  generator_settings.rf_level = -80;
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_RFLEVEL, ui::CtrlAttr::LabelText, "-80");
  ui::script::Operator op;
  op.press(panel(panels.INST_SETUP), INST_SETUP_RFPORT).call([] {
    EXPECT_EQ(generator_settings.rf_port, 1);
    EXPECT_EQ(generator_settings.rf_level, -80);
    EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_RFPORT), "Antenna Coupler");
  });
  op.press(panel(panels.INST_SETUP), INST_SETUP_RFPORT);
  run(op);
  EXPECT_EQ(generator_settings.rf_port, 0);
  EXPECT_EQ(generator_settings.rf_level, -93);
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_RFLEVEL), "-93");
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_RFPORT), "Direct");
}

TEST_F(Settings, KeypadButtonsTakeAnEntryKeepOnEmptyAndTheDelayTimeSetsTheDistance) {
  build_dynamic();
  // Known values, with labels to match, so each check below can tell a change from a kept value.
  generator_settings.test_speed_kts = 250.0;
  generator_settings.delay_speed_kts = 3.0;
  generator_settings.delay_distance_nmi = 7.0;
  ui::set_attribute(panels.TEST, TEST_SPEED, ui::CtrlAttr::LabelText, "250.0");
  ui::set_attribute(panels.DELAY, DELAY_NMI_DELAY, ui::CtrlAttr::LabelText, "7");
  ui::script::Operator op;
  // CLR then Done on the speed commits an empty entry and keeps 250.0. HOT3 gives 30 min on the
  // delay time and 60 deg on the bearing.
  op.select_tab(panel(panels.TEST))
      .press(panel(panels.TEST), TEST_SPEED)
      .wait_for(kKeypad)
      .call([] { EXPECT_EQ(text(panels.keypad_dialog, KEYPAD_TITLE), "Test Speed (kts)"); })
      .press(kKeypad, KEYPAD_BTN_CLR)
      .press(kKeypad, KEYPAD_BTN_DONE)
      .select_tab(panel(panels.DELAY))
      .press(panel(panels.DELAY), DELAY_TIME)
      .press(kKeypad, KEYPAD_BTN_HOT3)  // 30 min
      .press(kKeypad, KEYPAD_BTN_DONE)
      .press(panel(panels.INST_SETUP), INST_SETUP_BEARING)
      .press(kKeypad, KEYPAD_BTN_HOT3)  // 60 deg
      .press(kKeypad, KEYPAD_BTN_DONE);
  run(op);
  EXPECT_DOUBLE_EQ(generator_settings.test_speed_kts, 250.0);
  EXPECT_EQ(label(panels.TEST, TEST_SPEED), "250.0");
  EXPECT_DOUBLE_EQ(generator_settings.delay_time_min, 30.0);
  EXPECT_EQ(label(panels.DELAY, DELAY_TIME), "30");
  // The distance is derived from the delay speed: 3 kts × 0.5 h = 1.5 nmi. The label keeps its old
  // "7".
  EXPECT_DOUBLE_EQ(generator_settings.delay_distance_nmi, 1.5);  // 30 min at 3 kts
  EXPECT_EQ(label(panels.DELAY, DELAY_NMI_DELAY), "7");           // not refreshed
  EXPECT_DOUBLE_EQ(generator_settings.bearing_deg, 60.0);
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_BEARING), "60.0");
}

TEST_F(Settings, TheStartDateStaysBetweenAugust1999AndFebruary2078) {
  struct Case {
    int year, month, day;
    int month_after, day_after, day_max, hour_after;
  };
  // Fields after the date are the expected month, day, day maximum and hour. 1999-03-05 is raised
  // to 1999-08-22 at 12 h. Any 2078 date is lowered to at most February 20 at hour 0, with 20 days
  // allowed. 2000-02-30 becomes the 29th (leap year), 2001-02-30 the 28th, 2024-04-31 the 30th,
  // and 2024-12-31 stays.
  const Case cases[] = {
      {1999, 3, 5, 8, 22, 31, 12},   {2078, 2, 25, 2, 20, 20, 0}, {2078, 5, 10, 2, 10, 20, 0},
      {2000, 2, 30, 2, 29, 29, 12},  {2001, 2, 30, 2, 28, 28, 12}, {2024, 4, 31, 4, 30, 30, 12},
      {2024, 12, 31, 12, 31, 31, 12},
  };
  build_static();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    // The ranges are reset for each case, because the previous case narrowed the day maximum.
    for (auto [control, lo, hi] : {std::tuple{+PELLAM_MO, 1, 12}, {+PELLAM_DD, 1, 31}, {+PELLAM_HH, 0, 23}}) {
      ui::set_attribute(panels.PELLAM, control, ui::CtrlAttr::MinValue, double(lo));
      ui::set_attribute(panels.PELLAM, control, ui::CtrlAttr::MaxValue, double(hi));
    }
    ui::set_value(panels.PELLAM, PELLAM_MO, c.month);
    ui::set_value(panels.PELLAM, PELLAM_DD, c.day);
    ui::set_value(panels.PELLAM, PELLAM_HH, 12);
    // Matches the HH control, so only the clamp can change the hour.
    generator_settings.start_hour = 12;
    ui::set_value(panels.PELLAM, PELLAM_YY, c.year);
    // Called directly with a commit event on the year, as a year entry would trigger it.
    set_position_source_start_time(panels.PELLAM, PELLAM_YY, ui::kEventCommit, nullptr, 0, 0);
    int month = 0, day = 0, hour = -1;
    ui::get_value(panels.PELLAM, PELLAM_MO, month);
    ui::get_value(panels.PELLAM, PELLAM_DD, day);
    ui::get_value(panels.PELLAM, PELLAM_HH, hour);
    double day_max = 0;
    ui::get_attribute(panels.PELLAM, PELLAM_DD, ui::CtrlAttr::MaxValue, day_max);
    EXPECT_EQ(month, c.month_after);
    EXPECT_EQ(day, c.day_after);
    EXPECT_EQ(day_max, c.day_max);
    EXPECT_EQ(hour, c.hour_after);
    EXPECT_EQ(generator_settings.start_month, c.month_after);
    EXPECT_EQ(generator_settings.start_day, c.day_after);
    EXPECT_EQ(generator_settings.start_year, c.year);
    EXPECT_EQ(generator_settings.start_hour, c.hour_after);
  }
}

TEST_F(Settings, TheClockDimsTheDateUnlessUserAndSbasFlips) {
  build_dynamic();
  ui::script::Operator op;
  // GPSRX must dim the date and time fields, and USER must undim them. The minute 42 reaches
  // start_minute.
  op.select_tab(panel(panels.STARTTIME))
      .enter_value(panel(panels.STARTTIME), STARTTIME_CLOCK, std::string("GPSRX"))
      .call([] {
        EXPECT_STREQ(generator_settings.clock, "GPSRX");
        EXPECT_EQ(attribute(panels.STARTTIME, STARTTIME_YY, ui::CtrlAttr::Dimmed), 1);
        EXPECT_EQ(attribute(panels.STARTTIME, STARTTIME_SS, ui::CtrlAttr::Dimmed), 1);
      })
      .enter_value(panel(panels.STARTTIME), STARTTIME_CLOCK, std::string("USER"))
      .enter_value(panel(panels.STARTTIME), STARTTIME_MM, 42)
      .press(panel(panels.INST_SETUP), INST_SETUP_SBAS_STATE);
  // Set before run, since script steps only run inside it: the SBAS press then sees AUTO and turns
  // it to OFF.
  copy_text(generator_settings.sbas, "AUTO");
  run(op);
  EXPECT_EQ(attribute(panels.STARTTIME, STARTTIME_YY, ui::CtrlAttr::Dimmed), 0);
  EXPECT_EQ(generator_settings.start_minute, 42);
  EXPECT_STREQ(generator_settings.sbas, "OFF");
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_SBAS_STATE), "Off");
}

TEST_F(Settings, TheGeneratorQuestionAnswersContinueOrStop) {
  build_static();
  for (auto [button, answer] : {std::pair{+PELLAMPOPUP_STOP, 2}, {+PELLAMPOPUP_CONTINUE, 1}}) {
    // Reset each pass, so an answer left over from the stop case cannot pass the continue case.
    generator_popup_result = 0;
    // Shown by hand so the press reaches the popup with no generator run behind it.
    ui::display_panel(panels.PELLAMPOPUP);
    ui::script::Operator op;
    op.press(panel(panels.PELLAMPOPUP), button);
    run(op);
    EXPECT_EQ(generator_popup_result, answer);
  }
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// ---- dynamic set-up tab ----

class SetupTab : public Settings {
 protected:
  void SetUp() override {
    Settings::SetUp();
    // Ports 3, 5 and 7 are mapped, and the link settings are filled in before build_dynamic. The
    // window then shows Brask on port 1 and COM 3, with Calder on port 2 and COM 7.
    map_com_port(3);
    map_com_port(5);
    map_com_port(7);
    copy_text(app_settings.atc_generator, "Brask");
    brask_link.comm_port = 3;
    brask_link.port = 1;
    calder_link.comm_port = 7;
    calder_link.port = 2;
    build_dynamic();
  }
  static int ring_items(int control) {
    // Starts at -1 so a value the call did not fill stands out from any real count or value.
    int n = -1;
    ui::get_num_list_items(panels.INST_SETUP, control, n);
    return n;
  }
  static int value(int control) {
    int v = -1;
    ui::get_value(panels.INST_SETUP, control, v);
    return v;
  }
};

TEST_F(SetupTab, TheTestSetRingSwitchesPortItemsCableLossButtonAndShownLink) {
  ui::script::Operator op;
  // Index 1 switches to Calder. The port ring gets three items, the cable-loss button hides, the
  // decoration shrinks to 80, and the rings show Calder's port 2 and COM 7. Index 0 restores
  // Brask: two items, the button shown, height 118, port 1 and COM 3.
  op.choose_ring_index(panel(panels.INST_SETUP), INST_SETUP_ATC, 1).call([] {
    EXPECT_STREQ(app_settings.atc_generator, "Calder");
    EXPECT_EQ(ring_items(INST_SETUP_RFPORT_ATC), 3);
    EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_CABLELOSS_BRASK, ui::CtrlAttr::Visible), 0);
    EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_DECORATION_9, ui::CtrlAttr::Height), 80);
    EXPECT_EQ(value(INST_SETUP_RFPORT_ATC), 2);
    EXPECT_EQ(value(INST_SETUP_COMMPORT), 7);
    EXPECT_EQ(text(panels.AC_SUMMARY, AC_SUMMARY_TEXTMSG_13), "Calder Serial Number:");
  });
  op.choose_ring_index(panel(panels.INST_SETUP), INST_SETUP_ATC, 0);
  run(op);
  EXPECT_STREQ(app_settings.atc_generator, "Brask");
  EXPECT_EQ(ring_items(INST_SETUP_RFPORT_ATC), 2);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_CABLELOSS_BRASK, ui::CtrlAttr::Visible), 1);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_DECORATION_9, ui::CtrlAttr::Height), 118);
  EXPECT_EQ(value(INST_SETUP_RFPORT_ATC), 1);
  EXPECT_EQ(value(INST_SETUP_COMMPORT), 3);
  EXPECT_EQ(text(panels.REP_PG2, REP_PG2_TEXTMSG_44), "Brask Serial Number:");
}

TEST_F(SetupTab, LinkFieldsGoToTheSelectedTestSetAndAutoKeepsTheOtherRing) {
  pellam_link.baud_rate = 9600;
  pellam_link.parity = 2;
  ui::script::Operator op;
  // With Brask selected, the port, baud rate and COM entries go to brask_link and Calder keeps
  // port 2. The Pellam COM entry leaves the Pellam link at 4800 baud, 8 bits, parity 0 and 1 stop
  // bit, even though it was preset to 9600 with parity 2.
  op.enter_value(panel(panels.INST_SETUP), INST_SETUP_PELLAMCOMMPORT, 5)
      .enter_value(panel(panels.INST_SETUP), INST_SETUP_RFPORT_ATC, 0)
      .enter_value(panel(panels.INST_SETUP), INST_SETUP_BAUDRATE, 19200)
      .enter_value(panel(panels.INST_SETUP), INST_SETUP_COMMPORT, 33)
      .enter_value(panel(panels.INST_SETUP), INST_SETUP_IPADDR, std::string("10.0.0.7"));
  run(op);
  EXPECT_EQ(pellam_link.comm_port, 5);
  EXPECT_EQ(brask_link.port, 0);
  EXPECT_EQ(brask_link.baud_rate, 19200);
  EXPECT_EQ(calder_link.port, 2);
  EXPECT_EQ(brask_link.comm_port, 33);
  EXPECT_EQ(value(INST_SETUP_COMMPORT), 33);
  EXPECT_EQ(value(INST_SETUP_PELLAMCOMMPORT), 5);
  EXPECT_STREQ(generator_settings.ip_address, "10.0.0.7");
  EXPECT_EQ(pellam_link.baud_rate, 4800);
  EXPECT_EQ(pellam_link.data_bits, 8);
  EXPECT_EQ(pellam_link.parity, 0);
  EXPECT_EQ(pellam_link.stop_bits, 1);
}

}  // namespace
}  // namespace varnel
