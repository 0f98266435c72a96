// Dynamic flights of the simulated ramp's compliant aircraft end to end, with either test
// set: the generator flies about two minutes at 250 kt, the aircraft squitters what its GPS
// said 0.25 s earlier, and the program's own compliance run and latency page judge the logs
// (the driver library's own codec). On the program's virtual clock, which the simulators
// and the world follow.
#include <string>
#include <vector>

#include "tests/app/instruments/dynamic/dynamic_bench.h"
#include "tests/app/instruments/dynamic/judge_flight.h"
#include "tools/sim/world.h"

namespace varnel {
namespace {

// The flight, then the judgement.
void fly_and_judge(std::vector<std::string> (*fly)()) {
  ASSERT_FALSE(fly().empty());
  expect_flight_passes();
}

// Once the flight's end has stopped the generator, the aircraft's receiver sees the real
// sky again: it stands still at its place on the ramp, where a static test expects it.
void expect_back_on_the_ramp(const sim::SimWorld& world, double now) {
  const sim::AircraftConfig ramp = world.config();
  int positions = 0;
  for (const sim::TimedSquitter& s : world.squitters(now + 0.5, now + 1.5)) {
    if (s.kind != sim::SquitterKind::kAirbornePosition) continue;
    ++positions;
    EXPECT_DOUBLE_EQ(s.state.latitude_deg, ramp.latitude_deg);
    EXPECT_DOUBLE_EQ(s.state.longitude_deg, ramp.longitude_deg);
    EXPECT_EQ(s.state.north_kt, 0.0);
    EXPECT_EQ(s.state.east_kt, 0.0);
  }
  EXPECT_GT(positions, 0);
}

class CalderSimulatedFlight : public DynamicTest {
 protected:
  void SetUp() override {
    DynamicTest::SetUp();
#define VARNEL_BIND(name) driver.name = &::name;
    VARNEL_DRIVER_EXPORTS(VARNEL_BIND)
#undef VARNEL_BIND
    world_.set_latency(kSimLatency);
    world_.attach(calder_);
    two_minutes_at_250_kt();
  }
  sim::SimWorld world_{[this] { return clock_.seconds(); }, &pellam_};
};

TEST_F(CalderSimulatedFlight, PassesEveryItemAndTheLatencyIsTheAircrafts) {
  fly_and_judge(fly_to_completion);
  expect_back_on_the_ramp(world_, clock_.seconds());
}

// The Brask hears the world instead of the bench's scripted squitters.
class BraskSimulatedFlight : public BraskFlight {
 protected:
  void SetUp() override {
    BraskFlight::SetUp();
    world_.set_latency(kSimLatency);
    world_.attach(brask_);
    two_minutes_at_250_kt();
  }
  sim::SimWorld world_{[this] { return clock_.seconds(); }, &pellam_};
};

TEST_F(BraskSimulatedFlight, PassesEveryItemAndTheLatencyIsTheAircrafts) {
  fly_and_judge(fly_to_completion);
  expect_back_on_the_ramp(world_, clock_.seconds());
}

}  // namespace
}  // namespace varnel
