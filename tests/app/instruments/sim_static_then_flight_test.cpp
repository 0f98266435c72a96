// A static test and then a flight on one simulated ramp, as a technician does them in one
// session: ADS-B Query and UAT Query on the static window (their surface sections leave the
// aircraft on the ground), Mode > Dynamic, then a flight with either test set, OK on
// "Ensure that the UUT is set to Airborne.", and the program's own compliance run and
// latency page on its logs. One world, one set of simulators and one clock (the program's
// virtual clock, which they follow) for the whole session.
#include <string>

#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/instruments/dynamic/dynamic_test.h"
#include "app/ui/dynamic_instrument_uir.h"
#include "tests/app/instruments/dynamic/dynamic_bench.h"
#include "tests/app/instruments/dynamic/judge_flight.h"
#include "tests/app/instruments/static/sim_query.h"
#include "tools/sim/world.h"

namespace varnel {
namespace {

class StaticThenFlight : public BraskFlight, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    BraskFlight::SetUp();
    world_.set_latency(kSimLatency);
    world_.attach(calder_);
    world_.attach(brask_);
    calder_link = {kCalderCom, 9600, 8, 0, 1, 0};
    brask_link.comm_port = kBraskCom;
    brask_link.baud_rate = 9600;
    copy_text(generator_settings.ip_address, address_);
    app_settings.static_auto_config = 0;
    app_settings.dynamic_auto_config = 0;
  }

  // Mode > Static and Mode > Dynamic as the mode loop does them: the windows of the mode
  // left are discarded and the other mode's are built from the settings.
  void to_static_mode() {
    discard_dynamic_panels();
    app_settings.app_mode = 0;
    ASSERT_EQ(build_static_window(), 1);
    abort_flag = 0;
  }
  void to_dynamic_mode() {
    discard_static_panels();
    app_settings.app_mode = 1;
    ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
    abort_flag = 0;
  }

  // Start Data Acquisition with the test set of the parameter, and OK on the instruction.
  void fly() {
    copy_text(app_settings.atc_generator, GetParam());
    app_settings.dynamic_intervention = 0;
    to_dynamic_mode();
    two_minutes_at_250_kt();  // shorter than the window lets the operator enter
    ui::script::Operator op;
    op.set_idle_limit(1e12);  // the flight runs minutes on the program's clock
    op.press(ui::script::panel(kDynamicInstrumentUir, DYNAINTER), DYNAINTER_OK);
    const auto r = op.run([] { start(); });
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(op.done());
    EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.")
        << text(panels.ERRORMSG, ERRORMSG_DESC);
  }

  sim::SimWorld world_{[this] { return clock_.seconds(); }, &pellam_};
};

// The surface section of the static test does not outlast the instruction to set the
// aircraft airborne: the flight logs an airborne aircraft, whichever test set hears it.
TEST_P(StaticThenFlight, TheFlightAfterTheStaticTestFindsTheAircraftAirborne) {
  to_static_mode();
  run_sim_static_query(CALDER_ADSB_QUERY);
  run_sim_static_query(CALDER_UAT_QUERY);
  ASSERT_NE(std::string(adsb_file_path), "None");
  ASSERT_NE(std::string(uat_file_path), "None");
  ASSERT_TRUE(world_.on_ground());  // the static test ended with its surface section

  fly();
  EXPECT_FALSE(world_.on_ground());
  expect_flight_passes();
}

INSTANTIATE_TEST_SUITE_P(EitherTestSet, StaticThenFlight, ::testing::Values("Brask", "Calder"),
                         [](const ::testing::TestParamInfo<const char*>& set) {
                           return std::string(set.param);
                         });

}  // namespace
}  // namespace varnel
