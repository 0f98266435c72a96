// The static window with the simulated Calder (COM 7) and a simulated Pellam generator:
// command port 5025 at a loopback address of this process's own, NMEA output on COM 6;
// both keep pace with the program's virtual clock.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/static/port_search.h"
#include "app/instruments/static/static_generator.h"
#include "app/shell/mode_loop.h"
#include "tests/app/instruments/static/static_bench.h"
#include "tools/sim/pellam_sim.h"
#include "tools/sim/tcp_server.h"

namespace varnel {

class GeneratorBench : public StaticBench {
 protected:
  static constexpr int kNmeaCom = 6;

  void SetUp() override {
    StaticBench::SetUp();
    ASSERT_TRUE(links_.ok());
    pace_.add(*links_.command);
    pace_.add(*links_.nmea);
    pace_.add([this] { pellam_.tick(); });
    pellam_.set_address(address_);
    for (InstrumentSlot& s : pellam_slots) s = {};
    generator_running_flag = 0;
    generator_found_flag = 0;
    GeneratorSettings& g = generator_settings;
    copy_text(g.ip_address, address_);
    g.position_source = 1;
    g.rf_port = 0;
    g.rf_level = -130;
    copy_text(g.sbas, "AUTO");
    copy_text(g.clock, "GPSRX");
    pellam_link = {kNmeaCom, 4800, 8, 0, 1, 0};
    position_reference = {1000, -100.0, 40.0};
  }
  void TearDown() override {
    for (short slot : {1, 2})
      if (pellam_slots[slot - 1].session) PellamGen_close(slot);
    for (InstrumentSlot& s : pellam_slots) s = {};
    generator_running_flag = 0;
    generator_settings.position_source = 0;
    StaticBench::TearDown();
  }
  int generator_count(const std::string& command) const {
    int n = 0;
    for (const std::string& c : pellam_.commands()) n += c == command;
    return n;
  }
  bool generator_got(const std::string& command) const { return generator_count(command) > 0; }
  // Once the program has closed the command port: the simulator has taken in everything
  // sent on every connection (it sees a close on its own thread, as nothing was written:
  // the bound ends a hang).
  bool command_port_drained() {
    const auto open = [this] {
      int n = 0;
      for (const std::string& e : pellam_.command_device().transcript().events())
        n += e == "CONNECT" ? 1 : e == "DISCONNECT" ? -1 : 0;
      return n;
    };
    return varnel::testing::wait_until([&] { return open() == 0; }, varnel::testing::kHangBound,
                                       std::chrono::milliseconds(10));
  }

  std::atomic<double> sim_seconds_{0.0};
  sim::PellamSim pellam_{[this] { return sim_seconds_.load(); }};
  std::string address_ = sim::unique_loopback_address();
  sim::PellamLinks links_{pellam_, kNmeaCom, address_};
};

inline const auto kPellamPopup = ui::script::panel(kInstrumentUir, PELLAMPOPUP);

}  // namespace varnel
