// A simulated meter behind a VXI-11 server, with the virtual clock; replies end their reads,
// and nothing may hang.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tools/sim/meter_sims.h"
#include "tools/sim/vxi11_server.h"

namespace quorvin::testing {

template <class Sim>
struct MeterBench {
  varnel::io::testing::ScopedTimeoutLimit limit{varnel::sim::kHangBound};
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
  Sim sim;
  varnel::sim::Vxi11Server server{sim.device()};

  std::string resource() const { return server.resource(); }
  // Commands received since the last call, each as sent.
  std::vector<std::string> take_commands() {
    auto r = sim.device().transcript().received();
    sim.device().transcript().clear();
    return r;
  }
};

}  // namespace quorvin::testing
