// The generator in the static 1090ES test: open and link check, the STATIC scenario, the
// end-of-run question and the releases.
#include <filesystem>
#include <string>

#include "tests/app/instruments/static/generator_bench.h"

namespace varnel {
namespace {

// Fixture for the generator side of the static 1090ES run. Each test starts with the aircraft feed
// reporting a fix, a good aircraft, no abort pending and auto-configuration off. Two operator
// settings are placed on the simulated Pellam beforehand so the tests can check that they survive
// a defaults load.
class StaticGenerator : public GeneratorBench {
 protected:
  void SetUp() override {
    GeneratorBench::SetUp();
    feed_nics(11, {{8, 1}});
    good_aircraft();
    abort_flag = 0;
    app_settings.static_auto_config = 0;
    // The values 1.5 and ON are the ones the scenario test expects to read back after the run has
    // loaded the generator defaults.
    pellam_.set_setting("GPS:SET:DCAB", "1.5");
    pellam_.set_setting("GPS:SET:EREF", "ON");
  }
  // One static run; the interventions answered OK, the question with `answer` (0: none).
  ui::script::RunResult run(int answer) {
    ui::script::Operator op;
    // The two intervention prompts are both answered OK, so the run goes through both windows
    // before it asks its closing question.
    op.press(kIntervent, INTERVENT_OK).press(kIntervent, INTERVENT_OK);
    // An answer of 0 scripts no popup press, for runs that end before the question is asked.
    if (answer) op.press(kPellamPopup, answer);
    return op.run([] { adsb_data_query(panels.CALDER, CALDER_ADSB_QUERY, ui::kEventCommit, nullptr, 0, 0); });
  }
};

TEST_F(StaticGenerator, ScenarioAtTheReferenceAndContinueThenStop) {
  // Because the generator is already running, the run must stop it before loading its scenario.
  // That stop is the first of the two GPS:SIM:TRUN commands counted below.
  pellam_.set_running(true);  // left running by someone else: stopped first
  ASSERT_TRUE(run(PELLAMPOPUP_CONTINUE).ok);
  EXPECT_EQ(stored(".ads").size(), 1u);
  EXPECT_EQ(pellam_.setting_defaults_loaded(), 1);
  // The operator's settings come back after the defaults load.
  EXPECT_EQ(pellam_.setting("GPS:SET:DCAB"), "1.5");
  EXPECT_EQ(pellam_.setting("GPS:SET:EREF"), "ON");
  // Each listed command must appear among those the simulated generator received. The message
  // after the expectation names any that is missing.
  for (const char* c : {"GPS:SETUP:UNITS METRIC", "GPS:SIM:ALT 304.800", "GPS:SIM:LAT 40.0000000000",
                        "GPS:SIM:LONG -100.0000000000", "GPS:SET:STYP STATIC", "GPS:SET:RFPORT DIRECT",
                        "GPS:SET:DIGITALNOISE ON", "GPS:SET:RFLV -130", "GPS:SETUP:CLOCK GPSRX",
                        "GPS:SET:CHAN:DUAL:GPS 10", "GPS:SET:CHAN:DUAL:SBAS 2", "GPS:SET:CHAN:SINGLE 10"})
    EXPECT_TRUE(generator_got(c)) << c;
  EXPECT_EQ(generator_count("GPS:SIM:TRUN"), 2);  // stopped, then started
  EXPECT_TRUE(pellam_.running());
  EXPECT_EQ(generator_running_flag, 1);
  // Continue keeps both generator links open, so both slots still hold a session.
  EXPECT_NE(pellam_slots[0].session, 0u);
  EXPECT_NE(pellam_slots[1].session, 0u);
  // The serial number is taken from the simulated generator's identity during the run.
  EXPECT_STREQ(instrument_identity.pellam_sn, "GS0042");

  // The next run uses the running scenario; Stop ends it.
  ASSERT_TRUE(run(PELLAMPOPUP_STOP).ok);
  // After Stop, nothing may still be waiting on the command port.
  EXPECT_TRUE(command_port_drained());
  // The file from the first run is still in the folder, so only a lower bound on the count holds
  // here.
  EXPECT_EQ(stored(".ads").size() >= 1u, true);
  EXPECT_EQ(pellam_.setting_defaults_loaded(), 1);
  EXPECT_FALSE(pellam_.running());
  EXPECT_EQ(generator_running_flag, 0);
  // Stop releases both links, so both slots are zero.
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(pellam_slots[1].session, 0u);
}

TEST_F(StaticGenerator, UserClockAndCouplerPort) {
  // With the USER clock the run also sends a date and a time, zero-padded. Month 3, day 5, year
  // 2021 gives "03/05/2021", and 14, 7, 9 gives "14:07:09".
  copy_text(generator_settings.clock, "USER");
  // rf_port 1 selects COUPLER and, unlike the default DIRECT port in the scenario test, digital
  // noise OFF.
  generator_settings.rf_port = 1;
  generator_settings.start_month = 3;
  generator_settings.start_day = 5;
  generator_settings.start_year = 2021;
  generator_settings.start_hour = 14;
  generator_settings.start_minute = 7;
  generator_settings.start_second = 9;
  ASSERT_TRUE(run(PELLAMPOPUP_STOP).ok);
  for (const char* c : {"GPS:SETUP:CLOCK USER", "GPS:SETUP:DATE \"03/05/2021\"", "GPS:SETUP:TIME \"14:07:09\"",
                        "GPS:SET:RFPORT COUPLER", "GPS:SET:DIGITALNOISE OFF"})
    EXPECT_TRUE(generator_got(c)) << c;
}

TEST_F(StaticGenerator, ALinkWithoutAnAddressEndsTheRun) {
  // The serial link answers but gives no address, so the run ends at the link check before any
  // question is asked.
  pellam_.set_fault(sim::PellamSim::Fault::kSilentAddress, true);
  ASSERT_TRUE(run(0).ok);
  EXPECT_EQ(diagnostic(), "Pellam serial port failed to initialize.");
  EXPECT_TRUE(stored(".ads").empty());
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(pellam_slots[1].session, 0u);
  EXPECT_EQ(calder_slots[0].session, 0u);
  // On failure the query control is usable again and no progress window is left open.
  EXPECT_EQ(attribute(panels.CALDER, CALDER_ADSB_QUERY, ui::CtrlAttr::Dimmed), 0);
  EXPECT_EQ(progress_state.handle, 0);
}

// The link check only asks that the generator answers over its NMEA link: three dots and
// a line feed. Numbers the port search would not take as an address pass here.
TEST_F(StaticGenerator, TheLinkCheckTakesThreeDotsAndALineFeed) {
  struct Case {
    const char* address;
    bool passes;
  };
  // The first two addresses contain three dots and pass, however odd their numbers. "10.1.2" has
  // only two dots and fails.
  const Case cases[] = {{"192.168.001.010", true}, {"1234.1.1.1", true}, {"10.1.2", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    pellam_.set_address(c.address);
    // The message box is emptied so that each case's diagnostic is read fresh rather than carried
    // over from the previous case.
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
    // Files stored by earlier cases are removed so the count below reflects this case alone.
    for (const std::string& name : stored(".ads")) std::filesystem::remove("static_log/" + name);
    // Passing cases reach the closing question and answer Stop. Failing cases end before it, so
    // they script no answer.
    ASSERT_TRUE(run(c.passes ? PELLAMPOPUP_STOP : 0).ok);
    EXPECT_EQ(stored(".ads").size(), c.passes ? 1u : 0u);
    EXPECT_EQ(diagnostic() == "Pellam serial port failed to initialize.", !c.passes) << diagnostic();
    EXPECT_EQ(pellam_slots[0].session, 0u);
    EXPECT_EQ(pellam_slots[1].session, 0u);
  }
}

TEST_F(StaticGenerator, AnUnreachableGeneratorEndsTheRun) {
  // No simulated generator answers at this address, so opening the Ethernet link fails.
  copy_text(generator_settings.ip_address, "127.0.0.0");
  ASSERT_TRUE(run(0).ok);
  EXPECT_EQ(diagnostic(), "Pellam ethernet failed to initialize.  Address tried: 127.0.0.0.");
  EXPECT_TRUE(stored(".ads").empty());
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(calder_slots[0].session, 0u);
  EXPECT_FALSE(pellam_.running());
}

TEST_F(StaticGenerator, AbortWithACarriedOverScenarioStopsIt) {
  // The Ethernet and RS232 links are opened and the scenario is marked running, as an earlier run
  // that answered Continue would leave them.
  ASSERT_EQ(PellamGen_init(1, kPellamModel, "", "", "ETHERNET", address_.c_str(), ""), 0);
  ASSERT_EQ(PellamGen_init_Serial(2, kPellamModel, "", "", "RS232", std::to_string(kNmeaCom).c_str(), ""), 0);
  pellam_.set_running(true);
  generator_running_flag = 1;
  ui::script::Operator op;
  // Abort is pressed on the init popup, before any scenario work has started.
  op.press(kInitPopup, STATICINIT_ABORT);
  ASSERT_TRUE(op.run([] { adsb_data_query(panels.CALDER, CALDER_ADSB_QUERY, ui::kEventCommit, nullptr, 0, 0); }).ok);
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition was aborted.");
  EXPECT_TRUE(command_port_drained());
  EXPECT_FALSE(pellam_.running());
  EXPECT_EQ(generator_running_flag, 0);
  EXPECT_EQ(pellam_slots[0].session, 0u);
  EXPECT_EQ(pellam_slots[1].session, 0u);
  // The run stopped the carried-over scenario but ended before loading defaults.
  EXPECT_EQ(pellam_.setting_defaults_loaded(), 0);
}

TEST_F(StaticGenerator, CancelReleaseWaitsForTheStartThenStops) {
  struct Case {
    bool running;
    int toggles;
  };
  // A running simulation is stopped with one TRUN. One that never reports running gets no TRUN and
  // is waited for instead.
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.running);
    ASSERT_EQ(PellamGen_init(1, kPellamModel, "", "", "ETHERNET", address_.c_str(), ""), 0);
    ASSERT_EQ(PellamGen_init_Serial(2, kPellamModel, "", "", "RS232", std::to_string(kNmeaCom).c_str(), ""), 0);
    pellam_.set_running(c.running);
    generator_running_flag = 1;
    // TRUN commands sent before the release are counted first, so only the release's own commands
    // are compared.
    const int before = generator_count("GPS:SIM:TRUN");
    const double t0 = clock_.seconds();
    ui::script::Operator op;
    // The release is called directly, outside any query, so it must stop the generator and free it
    // by itself.
    ASSERT_TRUE(op.run([] { cancel_release_generator(); }).ok);
    EXPECT_TRUE(command_port_drained());
    EXPECT_FALSE(pellam_.running());
    EXPECT_EQ(generator_count("GPS:SIM:TRUN") - before, c.toggles);
    EXPECT_EQ(generator_running_flag, 0);
    EXPECT_EQ(pellam_slots[0].session, 0u);
    // A simulation that never reports running is waited for about 4 s.
    if (!c.running) {
      EXPECT_GE(clock_.seconds() - t0, 4.0);
    }
  }
}

TEST_F(StaticGenerator, AutoConfigurationFindsBothBeforeTheRun) {
  // Auto-configuration is turned on with an empty IP address and both ports set to 1. Finding the
  // real ports and address then shows up as changed values.
  app_settings.static_auto_config = 1;
  copy_text(generator_settings.ip_address, "");
  calder_link.comm_port = 1;
  pellam_link.comm_port = 1;
  ASSERT_TRUE(run(PELLAMPOPUP_STOP).ok);
  EXPECT_EQ(calder_link.comm_port, kCom);
  EXPECT_EQ(pellam_link.comm_port, kNmeaCom);
  EXPECT_EQ(std::string(generator_settings.ip_address), address_);
  EXPECT_EQ(stored(".ads").size(), 1u);
  EXPECT_TRUE(command_port_drained());
  EXPECT_FALSE(pellam_.running());
}

}  // namespace
}  // namespace varnel
