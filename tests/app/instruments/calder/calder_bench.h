// A simulated Calder on a pseudo-terminal registered as a COM port, with a virtual clock
// that the simulator keeps pace with (every reply waits before its read) and capped I/O
// time-outs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/core/settings.h"
#include "app/instruments/calder/atc_calder.h"
#include "platform/io/session.h"
#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/pace.h"
#include "tools/sim/pty_port.h"

namespace varnel {

class CalderBench : public ::testing::Test {
 protected:
  static constexpr int kCom = 7;

  void SetUp() override {
    sys::set_clock(&clock_);
    sim_.attach_port(&port_);
    ASSERT_TRUE(port_.ok());
    pace_.add(port_);
    reset_settings();
    for (InstrumentSlot& s : calder_slots) s = {};
    calder_uat_flag = 0;
    calder_link = {kCom, 9600, 8, 0, 1, 0};
  }
  void TearDown() override {
    for (short slot : {1, 2})
      if (calder_slots[slot - 1].session) AtcCalder_close(slot);
    for (InstrumentSlot& s : calder_slots) s = {};
    sys::set_clock(nullptr);
    EXPECT_EQ(pace_.hangs(), 0);  // no simulator stayed busy past the bound
  }

  // Opens slot 1 on the simulator.
  void open_slot() { ASSERT_EQ(AtcCalder_init(1, "Calder", "", "", "RS232", std::to_string(kCom).c_str(), ""), 0); }
  io::Session session() const { return calder_slots[0].session; }
  // Cap of the I/O time-outs around calls that are meant to wait out a silent instrument.
  static constexpr std::uint32_t kSilenceMs = 60;
  // Commands the simulator received since the last call, once at least `expected` have
  // arrived (the simulator reads on its own thread; the bound ends a hang).
  std::vector<std::string> sent(std::size_t expected = 0) {
    sim_.device().transcript().wait_received(seen_ + expected, sim::kHangBound);
    std::vector<std::string> all = sim_.commands();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  sys::VirtualClock clock_{100.0};
  // Replies wait before their reads, so the cap only ends the hang of a silent instrument;
  // tests of one put a short cap around the calls that wait it out, and only around them.
  io::testing::ScopedTimeoutLimit limit_{sim::kHangBound};
  sim::CalderSim sim_;
  sim::PtyPort port_{sim_.device(), kCom};
  sim::SimPace pace_{clock_};
  std::size_t seen_ = 0;
};

}  // namespace varnel
