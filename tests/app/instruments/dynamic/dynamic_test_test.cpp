// The dynamic test end to end: flights with either test set (also at twice an aircraft's
// squitter rate), the NMEA abort, the failed set-ups, Stop and abort on the way, a failed
// log write; the route of the scenario and the NMEA reads.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/instruments/dynamic/acquisition_parts.h"
#include "app/instruments/dynamic/dynamic_route.h"
#include "platform/io/session.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "platform/ui/script/operator.h"
#include "tests/app/instruments/dynamic/dynamic_bench.h"
#include "tests/platform/sys/file_size_limit.h"
#include "tools/sim/nmea.h"

namespace varnel {
namespace {

TEST_F(DynamicTest, TheCalderFlightLogsSquittersAndNmeaAndEndsCompleted) {
  start();
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.") << text(panels.ERRORMSG, ERRORMSG_DESC);

  // The dated copies carry the moment the logs were closed: the clock has not moved since,
  // and the flight (two minutes of route) began at 09:30:00.
  const std::string adsb = adsb_file_path, nmea = nmea_file_path;
  const std::string adsb_name = dated_name_now("adsb_log_", ".ads");
  EXPECT_GT(adsb_name, "adsb_log_07_04_2026_09_32_00.ads");
  ASSERT_EQ(adsb, dynamic_log_folder() + adsb_name);
  EXPECT_EQ(nmea, dynamic_log_folder() + dated_name_now("pellam_log_", ".nme"));
  EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_ADSBFILE), adsb_name);
  const std::string content = read_file(adsb);
  EXPECT_TRUE(content.ends_with(data_file_trailer(TrailerKind::Dynamic)));
  const auto lines = data_lines(content);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.rfind(std::string(kPosition) + "; ", 0), 0u) << line;
  EXPECT_EQ(read_file(dynamic_log_folder() + "tmp_adsb_log.ads"), content);
  std::string nmea_text = read_file(nmea);
  for (char& c : nmea_text) c = c == '\r' || c == '\n' ? c : scramble_data_byte(c);
  EXPECT_NE(nmea_text.find("$GPGGA"), std::string::npos);

  std::vector<std::string> names;
  for (const sim::PellamRoutePoint& p : pellam_.route()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Start", "Delay", "Accel", "Testing"}));
  EXPECT_FALSE(pellam_.running());
  expect_closed_and_idle();
  EXPECT_EQ(acquisition_idle_flag, 1);
  int lines_shown = 0;
  ui::get_num_text_box_lines(panels.INST_SETUP, INST_SETUP_TEXTBOX, lines_shown);
  EXPECT_GT(lines_shown, 0);
}

// A disk that fills after the flight stops the dated copies, not what was logged: the
// operator learns where both complete logs are.
TEST_F(DynamicTest, DatedCopiesThatCannotBeWrittenNameTheCompleteLogs) {
  const std::string adsb_before = adsb_file_path;
  ui::script::Operator op;
  op.set_idle_limit(1e12);  // the flight waits minutes on the program's clock
  op.answer_popup(1);
  {
    sys::testing::ScopedRewriteFault full(sys::testing::RewriteFault::Write);
    const auto result = op.run(start);
    ASSERT_TRUE(result.ok) << result.message;
  }
  const std::string adsb = dynamic_log_folder() + "tmp_adsb_log.ads", nmea = dynamic_log_folder() + "tmp_pellam_log.nme";
  ASSERT_EQ(op.popups_seen().size(), 1u);
  EXPECT_EQ(op.popups_seen()[0],
            "ERROR: Unable To Write File Data: The Dated Copy Of The Log Could Not Be Written (Is The Disk Full?).\n"
            "The Complete Log Is Kept In:\n" +
                adsb + "\n" + nmea + "\nCopy It To A Safe Place Before The Next Acquisition Replaces It.\n");
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Unable to create NMEA data file.");
  EXPECT_TRUE(read_file(adsb).ends_with(data_file_trailer(TrailerKind::Dynamic)));
  EXPECT_FALSE(data_lines(read_file(adsb)).empty());
  EXPECT_NE(read_file(nmea).size(), 0u);
  EXPECT_EQ(std::string(adsb_file_path), adsb_before);
  for (const auto& e : std::filesystem::directory_iterator(dynamic_log_folder()))
    EXPECT_FALSE(e.path().filename().string().starts_with("adsb_log_")) << e.path();
}

TEST_F(DynamicTest, AStreamOfOnlyVtgAbortsAndTheTrailerStillFollowsTheLines) {
  pellam_.set_fault(sim::PellamSim::Fault::kVtgOnly, true);
  start();
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Test Aborted.  No valid NMEA data detected.");
  const std::string content = read_file(adsb_file_path);
  EXPECT_TRUE(content.ends_with(data_file_trailer(TrailerKind::Dynamic)));
  EXPECT_FALSE(data_lines(content).empty());
  EXPECT_FALSE(pellam_.running());
}

TEST_F(DynamicTest, ASetUpThatFailsShowsWhyClosesWhatItOpenedAndLeavesTheTabIdle) {
  struct Case {
    const char* name;
    std::function<void(sim::PellamSim&)> arrange;
    const char* message;
    bool error_code;
  };
  const Case cases[] = {
      {"no Calder", [](sim::PellamSim&) { ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, 9); },
       "Calder failed to initialize.", true},
      {"no generator", [](sim::PellamSim&) { ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, "127.0.0.1"); },
       "Pellam ethernet failed to initialize.  Address tried: 127.0.0.1.", true},
      {"no address over the NMEA link",
       [](sim::PellamSim& p) { p.set_fault(sim::PellamSim::Fault::kSilentAddress, true); },
       "Pellam serial port failed to initialize.", false},
      {"an answer with two dots over the NMEA link",
       [](sim::PellamSim& p) {
         p.set_fault(sim::PellamSim::Fault::kSilentAddress, false);
         p.set_address("10.1.2");
       },
       "Pellam serial port failed to initialize.", false},
  };
  map_com_port(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(pellam_);
    ui::hide_panel(panels.ERRORMSG);
    start();
    EXPECT_EQ(diagnostic(), c.message);
    EXPECT_EQ(error_shown(), c.error_code ? 1 : 0);
    expect_closed_and_idle();
    EXPECT_EQ(acquisition_idle_flag, 1);
    EXPECT_FALSE(std::filesystem::exists(dynamic_log_folder() + "tmp_adsb_log.ads"));
    ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, kCalderCom);
    ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, address_);
  }
}

TEST_F(DynamicTest, ScenarioWithAbortSetBeforeItSkipsTheWaitAndSendsOneRoutePointDeletion) {
  ASSERT_GE(PellamGen_init(1, "Pellam", "", "", "ETHERNET", address_.c_str(), ""), 0);
  const double before = clock_.seconds();
  abort_flag = 1;
  setup_dynamic_scenario();
  wait_until_sent("GPS:SET:DIGITALNOISE");
  // Only the commands' own 0.1 s pauses passed, not the 10 s after the defaults.
  EXPECT_LT(clock_.seconds() - before, 10.0);
  EXPECT_EQ(sent("GPS:FILE:SETT:DEF"), 1);
  EXPECT_EQ(sent("GPS:ROUT:DEL"), 1);
  EXPECT_EQ(sent("GPS:ROUT:ADD:POINT"), 4);
  EXPECT_EQ(sent("GPS:SET:RFLV"), 1);
}

// A generator that answers the almanac and reference queries with empty texts: nothing
// empty is written back after the defaults (the generator refuses it) and no error shows.
TEST_F(DynamicTest, EmptyKeptGeneratorSettingsAreNotWrittenBack) {
  for (const char* kept : {"GPS:FILE:ALM", "GPS:SET:EREF", "GPS:SET:RSRC", "GPS:SET:TSRC"}) pellam_.set_setting(kept, "");
  ASSERT_GE(PellamGen_init(1, "Pellam", "", "", "ETHERNET", address_.c_str(), ""), 0);
  abort_flag = 1;  // no 10 s wait after the defaults
  setup_dynamic_scenario();
  abort_flag = 0;
  wait_until_sent("GPS:SET:DIGITALNOISE");
  EXPECT_EQ(sent("GPS:SET:EREF?"), 1);
  for (const char* write : {"GPS:FILE:ALM:LOAD", "GPS:SET:EREF", "GPS:SET:RSRC", "GPS:SET:TSRC"})
    EXPECT_EQ(sent(write), 0) << write;
  EXPECT_EQ(error_shown(), 0) << text(panels.ERRORMSG, ERRORMSG_DESC);
}

// The route of a flight from 40° N 100° W due east: 3 kts for 20 min, then 20 nmi at
// 250 kts. Positions by the great-circle destination on the 6372.797561 km sphere, speeds
// in mph (6076 / 5280 per knot) and, as sent, in km/h (/ 0.621371), lengths in metres.
TEST_F(DynamicTest, TheRouteFromFortyNorthHundredWestAlongItsBearing) {
  GeneratorSettings& g = generator_settings;
  g.bearing_deg = 90;
  g.delay_speed_kts = 3;
  g.delay_time_min = 20;
  g.delay_accel_ftps2 = 1.0;
  g.test_distance_nmi = 20;
  g.test_speed_kts = 250;
  g.test_accel_ftps2 = 5.0;
  position_reference = {1000, -100.0, 40.0};

  RoutePoint points[4];
  plan_route(points);
  EXPECT_DOUBLE_EQ(g.delay_distance_nmi, 1.0);
  const struct {
    const char* name;
    double latitude, longitude, speed_mph;
  } expected[] = {
      {"Start", 40.0, -100.0, 0.1},
      {"Delay", 39.9999979699, -99.9782640054, 3.4522727},    // 1.0 nmi
      {"Accel", 39.9999975435, -99.9760904061, 287.6893939},  // 1.1 nmi
      {"Testing", 39.9991879476, -99.5652835467, 287.6893939},  // 20 nmi
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(points[i].name, expected[i].name);
    EXPECT_NEAR(points[i].latitude, expected[i].latitude, 1e-10);
    EXPECT_NEAR(points[i].longitude, expected[i].longitude, 1e-10);
    EXPECT_NEAR(points[i].speed_mph, expected[i].speed_mph, 1e-7);
  }

  ASSERT_GE(PellamGen_init(1, "Pellam", "", "", "ETHERNET", address_.c_str(), ""), 0);
  setup_dynamic_scenario();
  wait_until_sent("GPS:SET:DIGITALNOISE");
  std::vector<std::string> added;
  for (const std::string& c : pellam_.commands())
    if (c.starts_with("GPS:ROUT:ADD:POINT ")) added.push_back(c);
  EXPECT_EQ(added, (std::vector<std::string>{
                       R"(GPS:ROUT:ADD:POINT "Start",40.0000000000,-100.0000000000,304.800,0.000,0.16093,0.305,2743.200)",
                       R"(GPS:ROUT:ADD:POINT "Delay",39.9999979699,-99.9782640054,304.800,0.000,5.55590,0.305,2743.200)",
                       R"(GPS:ROUT:ADD:POINT "Accel",39.9999975435,-99.9760904061,304.800,0.000,462.99134,1.524,2743.200)",
                       R"(GPS:ROUT:ADD:POINT "Testing",39.9991879476,-99.5652835467,304.800,0.000,462.99134,1.524,2743.200)",
                   }));
  EXPECT_EQ(sent("GPS:ROUT:DEL"), 3);
  EXPECT_EQ(sent("GPS:SETUP:DATE"), 0);  // clock "INTERNAL": no start date or time
  EXPECT_EQ(sent("GPS:SETUP:TIME"), 0);
  EXPECT_EQ(pellam_.route().size(), 4u);
}

// More than the 1022 bytes a read takes wait on the NMEA port: the rest comes with the
// next read, and a sentence split between the two is still judged.
TEST_F(DynamicTest, MoreThanAReadWaitingOnTheNmeaPortComesInTwoReadsAndEverySentenceIsJudged) {
  ASSERT_GE(PellamGen_init_Serial(2, "Pellam", "", "", "RS232", std::to_string(kNmeaCom).c_str(), ""), 0);
  const std::string gsa = sim::nmea_checksummed("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
  const std::string gga = sim::nmea_checksummed("GPGGA,092750.000,4000.0000,N,10000.0000,W,1,8,1.03,304.8,M,-20.0,M,,");
  std::string stream;
  while (stream.size() + gsa.size() < 1000) stream += gsa;
  stream += gga + gsa;
  ASSERT_GT(stream.size(), 1024u);
  const std::size_t at = stream.find("$GPGGA");
  ASSERT_TRUE(at < 1022 && at + gga.size() > 1022);  // the GGA sentence straddles the first read's end
  pellam_.nmea_device().send(stream);
  ASSERT_TRUE(pace_.catch_up());  // the line carries it
  long waiting = 0;
  PellamGen_read_Bytes_Available(2, &waiting);
  ASSERT_EQ(waiting, static_cast<long>(stream.size()));

  NmeaWatch watch;
  const std::string first = read_nmea_text();
  EXPECT_EQ(first, stream.substr(0, 1022));
  EXPECT_EQ(watch.feed(first), NmeaWatch::State::kWatching);
  const std::string second = read_nmea_text();
  EXPECT_EQ(second, stream.substr(1022));
  EXPECT_EQ(watch.feed(second), NmeaWatch::State::kValid);
  EXPECT_EQ(read_nmea_text(), "");
  EXPECT_EQ(text(panels.INST_SETUP, INST_SETUP_NMEADATA), stream);
}

// A short route: no delay leg, 3 nmi at 600 kts.
void short_route() {
  generator_settings.delay_time_min = 0;
  generator_settings.test_distance_nmi = 3;
}

class ShortFlight : public DynamicTest {
 protected:
  void SetUp() override {
    DynamicTest::SetUp();
    short_route();
  }
};

TEST_F(ShortFlight, ASimulationRunningAtTheStartIsStoppedAndStartedAgainOnlyByTheAcquisition) {
  pellam_.set_running(true);  // left running from the generator's front panel
  EXPECT_FALSE(fly_to_completion().empty());
  std::vector<std::string> order;
  for (const std::string& c : pellam_.commands())
    if (c == "GPS:SIM:TRUN" || c == "GPS:FILE:SETT:DEF" || c == "GPS:SET:STYP DYNAMIC") order.push_back(c);
  EXPECT_EQ(order, (std::vector<std::string>{"GPS:SIM:TRUN", "GPS:FILE:SETT:DEF", "GPS:SET:STYP DYNAMIC",
                                             "GPS:SIM:TRUN", "GPS:SIM:TRUN"}));
  EXPECT_FALSE(pellam_.running());
  expect_closed_and_idle();
}

// Positions with GNSS height (first ME byte 0xA0, type code 20) turn the lamp green and
// show the altitude-source message; identification squitters alone (0x20) for more than
// 10 s turn it red while the flight goes on.
TEST_F(ShortFlight, TheFixLampFollowsTheLoggedTypeCodes) {
  const std::string gnss_position = "8D4840D6A02CC371C32CE0576098", identification = "8D4840D6202CC371C32CE0576098";
  std::atomic<bool> positions{true};
  calder_.set_history_source([&] {
    return std::vector<sim::CalderRecord>{{positions ? gnss_position : identification, 1000.0, true, 5, 1}};
  });
  // The technician watches the lamp wherever the program processes events.
  LineWatch watch;
  double switched_at = 0, red_after = -1;
  watch.on_pump = [&] {
    if (red_after >= 0) return;
    const int colour = attribute(panels.INST_SETUP, INST_SETUP_GPSFIX, ui::CtrlAttr::OnColor);
    if (acquisition_idle_flag == 0 && positions && colour == 0x00FF00 &&
        label(panels.INST_SETUP, INST_SETUP_GPSFIX) == "GPS Position Fix" &&
        diagnostic() == "Diagnostic Message:  Altitude source is GNSS.  Barometric altitude may not be present.") {
      positions = false;
      switched_at = clock_.seconds();
    } else if (acquisition_idle_flag == 0 && !positions && colour == 0xFF0000) {
      red_after = clock_.seconds() - switched_at;
    }
  };
  start();
  ASSERT_FALSE(positions) << "never green with the GNSS message; " << diagnostic();
  EXPECT_GT(red_after, 9.0);  // the lamp is looked at every tenth loop pass
  EXPECT_LT(red_after, 16.0);
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_GPSFIX), "No GPS Position Fix");
}

TEST_F(ShortFlight, StopDoesNothingDuringTheSetUpAndEndsTheFirstSquitterWaitAtOnce) {
  calder_.set_history_source([] { return std::vector<sim::CalderRecord>{}; });  // no aircraft heard
  app_settings.dynamic_intervention = 0;
  ui::script::Operator op;
  op.set_idle_limit(1e12);  // the flight waits minutes on the program's clock
  struct {
    std::string button, led;
    int idle = -1, asking = -1;
  } during_setup;
  op.wait_for(ui::script::panel(panels.DYNAINTER))
      .press(ui::script::panel(panels.INST_SETUP), INST_SETUP_STARTBUTTON)
      .call([&] {
        during_setup.button = label(panels.INST_SETUP, INST_SETUP_STARTBUTTON);
        during_setup.led = label(panels.INST_SETUP, INST_SETUP_LED);
        during_setup.idle = acquisition_idle_flag;
        ui::get_panel_attribute(panels.DYNAINTER, ui::PanelAttr::Visible, during_setup.asking);
      })
      .press(ui::script::panel(panels.DYNAINTER), DYNAINTER_OK)
      .press(ui::script::panel(panels.INST_SETUP), INST_SETUP_STARTBUTTON);
  const auto result = op.run(start);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(op.done()) << diagnostic() << " / " << text(panels.ERRORMSG, ERRORMSG_DESC);

  EXPECT_EQ(during_setup.button, "Stop Data Acquisition");
  EXPECT_EQ(during_setup.led, "Test Running");
  EXPECT_EQ(during_setup.idle, 1);
  EXPECT_EQ(during_setup.asking, 1);
  // The wait for a first squitter (15 s) ended at the press; the simulation was started
  // and stopped again; the 2 s wait after the start still ran.
  EXPECT_GE(test_elapsed_seconds, 2.0);
  EXPECT_LT(test_elapsed_seconds, 15.0);
  EXPECT_EQ(diagnostic(), "");
  EXPECT_EQ(sent("GPS:SIM:TRUN"), 2);
  EXPECT_FALSE(pellam_.running());
  expect_closed_and_idle();
  EXPECT_EQ(acquisition_idle_flag, 1);
  const std::string content = read_file(adsb_file_path);
  EXPECT_EQ(content, data_file_trailer(TrailerKind::Dynamic));
}

// Return answers the question whether the aircraft is airborne: its OK holds the focus.
// A question still up after the key is given up with the abort, so the test cannot hang.
TEST_F(ShortFlight, ReturnAnswersTheAirborneQuestion) {
  calder_.set_history_source([] { return std::vector<sim::CalderRecord>{}; });  // no aircraft heard
  app_settings.dynamic_intervention = 0;
  ui::script::Operator op;
  op.set_idle_limit(1e12);  // the flight waits minutes on the program's clock
  int asking_after_return = -1;
  op.wait_for(ui::script::panel(panels.DYNAINTER))
      .key(ui::script::panel(panels.DYNAINTER), ui::kKeyEnter)
      .call([&] {
        ui::get_panel_attribute(panels.DYNAINTER, ui::PanelAttr::Visible, asking_after_return);
        if (asking_after_return != 0) abort_flag = 1;
      })
      .press(ui::script::panel(panels.INST_SETUP), INST_SETUP_STARTBUTTON);
  const auto result = op.run(start);
  EXPECT_EQ(asking_after_return, 0);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(op.done()) << diagnostic();
  EXPECT_EQ(app_settings.dynamic_intervention, 0);  // "Do not show this again" stays unticked
  expect_closed_and_idle();
}

// No aircraft heard: once 15 s have passed the line says so (seen in its history), and
// the flight still runs to its verdict, which then takes the line.
TEST_F(ShortFlight, NoSquitterInFifteenSecondsIsReportedAndTheFlightGoesOn) {
  calder_.set_history_source([] { return std::vector<sim::CalderRecord>{}; });
  LineWatch watch;
  const double pressed = clock_.seconds();
  start();
  expect_missing_squitters_reported_and_flown_on(
      "Diagnostic Message:  ADS-B data not detected.  Check setup, e.g., Calder AA Address, RF cable, etc.", pressed,
      watch);
  EXPECT_EQ(sent("GPS:SIM:TRUN"), 2);  // started after the wait, stopped at the end
  expect_closed_and_idle();
}

class SilentBrask : public BraskFlight {
 protected:
  void SetUp() override {
    BraskFlight::SetUp();
    short_route();
  }
  std::vector<sim::BraskSquitter> heard() override { return {}; }
};

TEST_F(SilentBrask, NoSquitterInFifteenSecondsIsReportedAndTheFlightGoesOn) {
  LineWatch watch;
  const double pressed = clock_.seconds();
  start();
  expect_missing_squitters_reported_and_flown_on(
      "Diagnostic Message:  ADS-B data not detected.  Check setup, e.g., RF cable, etc.", pressed, watch);
  EXPECT_FALSE(pellam_.running());
}

// The history never answers: the 11th failed read of the loop shows its status and ends
// the test (no verdict) through the whole end sequence.
TEST_F(ShortFlight, TheEleventhFailedHistoryReadEndsTheTestWithItsStatusShown) {
  calder_.fault_query(":I:VARNL:HIST:DATA?", sim::CalderSim::Fault::kSilence, 1000);
  comm_debug_enabled = 1;
  LineWatch watch;
  // Every other reply waits before its read: a short cap only shortens the silent reads.
  io::testing::ScopedTimeoutLimit silent(20);
  start();
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Calder error 24.");
  EXPECT_EQ(watch.count("Diagnostic Message:  Calder error 24."), 1);
  EXPECT_EQ(error_shown(), 1);
  EXPECT_FALSE(watch.saw("Diagnostic Message:  Acquisition completed."));
  EXPECT_FALSE(watch.saw("Diagnostic Message:  Test Aborted.  No valid NMEA data detected."));
  EXPECT_EQ(acquisition_idle_flag, 1);
  EXPECT_FALSE(pellam_.running());
  expect_closed_and_idle();
  EXPECT_EQ(read_file(adsb_file_path), data_file_trailer(TrailerKind::Dynamic));
}

// A failed NMEA read (here: the link's session went away under the open slot) is shown
// like every instrument call.
TEST_F(DynamicTest, AFailedNmeaReadShowsItsStatus) {
  ASSERT_GE(PellamGen_init_Serial(2, "Pellam", "", "", "RS232", std::to_string(kNmeaCom).c_str(), ""), 0);
  ASSERT_GE(io::close(pellam_slots[1].session), 0);
  ASSERT_EQ(error_shown(), 0);
  EXPECT_EQ(read_nmea_text(), "");
  EXPECT_LT(last_status, 0);
  EXPECT_EQ(error_shown(), 1);
  EXPECT_FALSE(text(panels.ERRORMSG, ERRORMSG_DESC).empty());
  pellam_slots[1] = {};
}

// A full disk, stood in for by a file-size limit of the process: the write that fails
// shows its popup while the acquisition runs, and the test ends. The logs keep their last
// whole line: the torn rest of the failed write is cut off.
using varnel::testing::FileSizeLimit;

TEST_F(ShortFlight, AFailedLogWriteShowsItsPopupAtOnceAndEndsTheTest) {
  calder_.set_history_source(
      [] { return std::vector<sim::CalderRecord>(4, sim::CalderRecord{kPosition, 1000.0, true, 5, 1}); });
  constexpr rlim_t kLimit = 4096;
  const std::string popup =
      "ERROR: Unable To Write File Data: Error While Writing To File!\nFile Write Error, Stored File Data May Be "
      "Corrupt!\n";
  // The technician looks at the tab while the first popup is up, then answers it and the
  // trailer's (the disk stays full).
  LineWatch watch;
  ui::script::Operator op(&watch);
  op.set_idle_limit(1e12);
  struct {
    bool seen = false;
    int idle = -1;
    std::string led;
  } at_popup;
  watch.on_pump = [&] {
    if (!at_popup.seen && !op.popups_seen().empty())
      at_popup = {true, acquisition_idle_flag, label(panels.INST_SETUP, INST_SETUP_LED)};
  };
  op.answer_popup(1).answer_popup(1);
  {
    FileSizeLimit full(kLimit);
    const auto result = op.run(start);
    ASSERT_TRUE(result.ok) << result.message;
  }
  ASSERT_TRUE(at_popup.seen) << diagnostic() << " / " << text(panels.ERRORMSG, ERRORMSG_DESC);
  EXPECT_EQ(at_popup.idle, 0);
  EXPECT_EQ(at_popup.led, "Test Running");
  ASSERT_FALSE(op.popups_seen().empty());
  EXPECT_EQ(op.popups_seen().front(), popup);
  for (const std::string& p : op.popups_seen()) EXPECT_EQ(p, popup);
  EXPECT_NE(diagnostic(), "Diagnostic Message:  Acquisition completed.");
  EXPECT_FALSE(pellam_.running());
  expect_closed_and_idle();
  EXPECT_EQ(acquisition_idle_flag, 1);
  EXPECT_LE(std::filesystem::file_size(dynamic_log_folder() + "tmp_adsb_log.ads"), kLimit);
  for (const char* name : {"tmp_adsb_log.ads", "tmp_pellam_log.nme"}) {
    SCOPED_TRACE(name);
    const std::string log = read_file(dynamic_log_folder() + name);
    if (log.size() < kLimit - 100) continue;  // this log was not the one that filled
    EXPECT_EQ(log.back(), '\n');
  }
  // Every logged line before the trailer's blank line is a whole squitter line.
  const std::string adsb = read_file(dynamic_log_folder() + "tmp_adsb_log.ads");
  const std::size_t lines_end = std::min(adsb.find("\r\n\r\n"), adsb.rfind('\n'));
  ASSERT_NE(lines_end, std::string::npos);
  int lines = 0;
  for (std::size_t at = 0; at < lines_end; ++lines) {
    const std::size_t eol = adsb.find("\r\n", at);
    std::string line = adsb.substr(at, eol - at);
    for (char& c : line) c = scramble_data_byte(c);
    EXPECT_EQ(line.rfind(std::string(kPosition) + "; ", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 3) << line;  // message, time, antenna, type
    at = eol + 2;
  }
  EXPECT_GT(lines, 0);
}

TEST_F(ShortFlight, AbortDuringTheScenarioEndsItsWaitDeletesOneRoutePointAndUnwindsTheTest) {
  // The program is told to quit while it waits for the generator's defaults to load.
  LineWatch watch;
  watch.on_pump = [this] {
    if (sent("GPS:FILE:SETT:DEF") > 0) abort_flag = 1;
  };
  start();
  ASSERT_EQ(abort_flag, 1) << diagnostic() << " / " << text(panels.ERRORMSG, ERRORMSG_DESC);

  EXPECT_EQ(sent("GPS:ROUT:DEL"), 1);
  // The rest of the scenario still ran.
  EXPECT_EQ(sent("GPS:ROUT:ADD:POINT"), 4);
  EXPECT_EQ(pellam_.setting("GPS:SET:STYP"), "DYNAMIC");
  EXPECT_FALSE(pellam_.running());
  expect_closed_and_idle();
  // (The loop ended on the quit's abort flag, which leaves acquisition_idle_flag as the
  // loop set it; the program is on its way out.)
  EXPECT_EQ(std::string(adsb_file_path), dynamic_log_folder() + dated_name_now("adsb_log_", ".ads"));
  EXPECT_TRUE(read_file(adsb_file_path).ends_with(data_file_trailer(TrailerKind::Dynamic)));
}

// Numbered squitters (the number in the last eight digits) due at twice an aircraft's
// rate (DO-260B: about 6.5 a second) on the test's clock, from the first call on.
class NumberedSquitters : public SquitterTimer {
 public:
  static constexpr double kRate = 13.0;
  explicit NumberedSquitters(sys::Clock& clock) : SquitterTimer(clock, kRate) {}
  static std::string hex(int n) {
    char t[16];
    std::snprintf(t, sizeof t, "%08X", n);
    return std::string("8D4840D6582CC371C32C") + t;  // type code 11
  }
  static double time_s(int n) { return n / kRate; }

  // The numbers of the logged lines follow one another without a gap, a repeat or a step
  // back; returns the last number (-1 with no line).
  static int expect_unbroken(const std::vector<std::string>& lines) {
    int last = -1;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.substr(0, 20), "8D4840D6582CC371C32C") << line;
      const int n = static_cast<int>(std::stol(line.substr(20, 8), nullptr, 16));
      if (last >= 0 && n != last + 1) {
        ADD_FAILURE() << "after " << last << ": " << line;
        return n;
      }
      last = n;
    }
    return last;
  }
};

// The Calder's history hands out every squitter due, four a read. The test's clock moves
// only as the program waits, so the loop keeps up when its own pace does: more than three
// reads a second of its waits, which no stall of this machine changes.
class CalderRate : public ShortFlight {
 protected:
  void SetUp() override {
    ShortFlight::SetUp();
    calder_.set_history_source([this] {
      std::vector<sim::CalderRecord> records;
      for (int n : squitters_.due())
        records.push_back({NumberedSquitters::hex(n), 1000.0 * NumberedSquitters::time_s(n), n % 2 == 0, 5, 1});
      return records;
    });
  }
  NumberedSquitters squitters_{clock_};
};

// The acquisition waits 2 s after starting the generator without reading the history; the
// test set then sends everything that waited in one reply and the driver keeps four, as with
// the instrument. From the loop's first read on, nothing is lost.
TEST_F(CalderRate, AtTwiceTheAircraftsRateNoSquitterIsLostDoubledOrReorderedOnceTheLoopRuns) {
  auto lines = fly_to_completion();
  ASSERT_GT(lines.size(), 200u);
  const auto number = [](const std::string& line) { return std::stol(line.substr(20, 8), nullptr, 16); };
  std::size_t resumed = 0;
  for (std::size_t i = 1; i < lines.size() && resumed == 0; ++i)
    if (number(lines[i]) != number(lines[i - 1]) + 1) resumed = i;
  if (resumed > 0) {
    // The squitters lost during the wait: before the loop's first read.
    EXPECT_LT(std::stod(lines[resumed].substr(30)), 5.0) << lines[resumed];
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(resumed));
  }
  const int last = NumberedSquitters::expect_unbroken(lines);
  // The loop kept up: what the instrument held at the last read was read within a second.
  EXPECT_LT(squitters_.handed_out() - 1 - last, NumberedSquitters::kRate);
  // Once the NMEA stream was good, the history's time sync went off again.
  EXPECT_EQ(calder_.setting(":I:VARNL:HIST:SYNC"), "OFF");
  expect_closed_and_idle();
  EXPECT_EQ(acquisition_idle_flag, 1);
}

// The Brask's history keeps only the last ten squitters, so a loop that falls behind
// loses some.
class BraskRate : public BraskFlight {
 protected:
  void SetUp() override {
    BraskFlight::SetUp();
    short_route();
  }
  std::vector<sim::BraskSquitter> heard() override {
    std::vector<sim::BraskSquitter> out;
    for (int n : squitters_.due()) {
      char time[32];
      std::snprintf(time, sizeof time, "%.4f", NumberedSquitters::time_s(n));
      out.push_back({NumberedSquitters::hex(n), time, n % 2 == 0, 5, 1});
    }
    return out;
  }
  NumberedSquitters squitters_{clock_};
};

TEST_F(BraskRate, AtTwiceTheAircraftsRateEveryHeardSquitterIsLoggedOnceInOrder) {
  const auto lines = fly_to_completion();
  ASSERT_GT(lines.size(), 200u);
  // From the first read on (before it, the history kept only the last ten), every
  // squitter heard is there once and in order.
  NumberedSquitters::expect_unbroken(lines);
  EXPECT_EQ(brask_.state().history_sync, "OFF");  // on at the start, off once the NMEA stream was good
  expect_closed_and_idle();
  EXPECT_EQ(acquisition_idle_flag, 1);
}

TEST_F(BraskFlight, TheBraskFlightLogsEveryHeardSquitterOnceAndEndsCompleted) {
  start();
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.") << text(panels.ERRORMSG, ERRORMSG_DESC);
  const auto lines = data_lines(read_file(adsb_file_path));
  ASSERT_GT(lines.size(), 10u);
  // Time stamps count up by one: no squitter the history kept was lost, doubled or reordered
  // between two reads.
  double last = -1;
  int gaps = 0;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.rfind(std::string(kPosition) + "; ", 0), 0u) << line;
    const double t = std::stod(line.substr(std::strlen(kPosition) + 2));
    EXPECT_GT(t, last) << line;
    if (last >= 0 && t - last > 1.5) ++gaps;
    last = t;
  }
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(brask_.state().loss_direct_top, -2.5);
  EXPECT_EQ(brask_.state().mode, "ADSBO");
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_STARTBUTTON), "Start Data Acquisition");
}

}  // namespace
}  // namespace varnel
