// A simulated Pellam generator: its command port on 5025 at a loopback address of this
// process's own and its NMEA output on a pseudo-terminal registered as a COM port, on a
// virtual clock that the simulator keeps pace with (every reply waits before its read).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/generator/pellam_gen.h"
#include "platform/io/session.h"
#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tools/sim/pace.h"
#include "tools/sim/pellam_sim.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/tcp_server.h"

namespace varnel {

class PellamBench : public ::testing::Test {
 protected:
  static constexpr int kNmeaCom = 6;

  void SetUp() override {
    sys::set_clock(&clock_);
    ASSERT_TRUE(links_.ok());
    pace_.add(*links_.command);
    pace_.add(*links_.nmea);
    pace_.add([this] { sim_.tick(); });
    sim_.set_address(address_);
    for (InstrumentSlot& s : pellam_slots) s = {};
    pellam_link = {kNmeaCom, 4800, 8, 0, 1, 0};
    comm_debug_enabled = 0;
    pellam_wrapper_abort_flag = 0;
  }
  void TearDown() override {
    for (short slot : {1, 2})
      if (pellam_slots[slot - 1].session) PellamGen_close(slot);
    for (InstrumentSlot& s : pellam_slots) s = {};
    comm_debug_enabled = 0;
    sys::set_clock(nullptr);
    EXPECT_EQ(pace_.hangs(), 0);  // no simulator stayed busy past the bound
  }

  void open_command() { ASSERT_EQ(PellamGen_init(1, "Pellam", "", "", "ETHERNET", address_.c_str(), ""), 0); }
  void open_nmea() {
    ASSERT_EQ(PellamGen_init_Serial(2, "Pellam", "", "", "RS232", std::to_string(kNmeaCom).c_str(), ""), 0);
  }
  io::Session command_session() const { return pellam_slots[0].session; }
  // Cap of the I/O time-outs around calls that are meant to wait out a silent generator.
  static constexpr std::uint32_t kSilenceMs = 60;
  // Commands the simulator received since the last call, once at least `expected` have
  // arrived (the bound ends a hang).
  std::vector<std::string> sent(std::size_t expected = 0) {
    sim_.command_device().transcript().wait_received(seen_ + expected, sim::kHangBound);
    std::vector<std::string> all = sim_.commands();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  sys::VirtualClock clock_{100.0};
  // Replies wait before their reads, so the cap only ends the hang of a silent generator;
  // tests of one put a short cap around the calls that wait it out, and only around them.
  io::testing::ScopedTimeoutLimit limit_{sim::kHangBound};
  std::atomic<double> sim_seconds_{0.0};
  sim::PellamSim sim_{[this] { return sim_seconds_.load(); }};
  std::string address_ = sim::unique_loopback_address();
  sim::PellamLinks links_{sim_, kNmeaCom, address_};
  sim::SimPace pace_{clock_};
  std::size_t seen_ = 0;
};

}  // namespace varnel
