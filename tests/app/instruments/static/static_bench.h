// The static window under the scripted operator with a simulated Calder on COM 7 that
// keeps pace with the program's virtual clock (every reply waits before its read), and a
// stand-in for the codec's register decoder: an ME field "TTNN..." decodes as type code TT
// with NIC NN (hex), NN "FF" giving "NA" and "EE" no NIC at all.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/error_panel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/instruments/static/static_sequence.h"
#include "app/shell/shell_callbacks.h"
#include "platform/io/testing.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/pace.h"
#include "tools/sim/pty_port.h"

namespace varnel {

inline double weak_seen_at = -1;  // virtual time the stand-in last decoded NIC 6 or "NA"

inline long fake_parse(short, char* me, char* out) {
  const int tc = std::stoi(std::string(me, 2), nullptr, 16);
  const std::string nic(me + 2, 2);
  if (nic == "EE")
    std::snprintf(out, 2048, "Register=05; Type Code=%d (Airborne Position)", tc);
  else if (nic == "FF" && (weak_seen_at = sys::timer_seconds()) > 0)
    std::snprintf(out, 2048, "Register=05; Type Code=%d (Airborne Position); NIC=NA", tc);
  else {
    const int n = std::stoi(nic, nullptr, 16);
    if (n == 6) weak_seen_at = sys::timer_seconds();
    std::snprintf(out, 2048, "Register=05; Type Code=%d (Airborne Position); NIC=%d", tc, n);
  }
  return 0;
}

// A 112-bit squitter whose ME field the stand-in reads as type code tc with the given NIC.
inline std::string squitter(int tc, int nic) {
  char b[32];
  std::snprintf(b, sizeof b, "8DABCDEF%02X%02X0000000000000000", tc, nic);
  return b;
}

class StaticBench : public WindowFixture {
 protected:
  static constexpr int kCom = 7;

  void SetUp() override {
    WindowFixture::SetUp();
    register_shell_callbacks();
    register_instrument_callbacks();
    std::filesystem::create_directory("static_log");
    driver.Quorvin2_Parse_MS_MB_Field_GICB = &fake_parse;
    weak_seen_at = -1;
    for (InstrumentSlot& s : calder_slots) s = {};
    pace_.add(port_);
    sim_.attach_port(&port_);
    sim_.set_history_source([this] {
      std::lock_guard<std::mutex> lock(feed_mutex_);
      if (feed_.empty()) return std::vector<sim::CalderRecord>{};
      const std::string hex = feed_.size() > 1 ? feed_[next_] : feed_[0];
      if (next_ + 1 < feed_.size()) ++next_;
      return std::vector<sim::CalderRecord>{{hex, 1000.0, true, 5, 1}};
    });
    ASSERT_EQ(build_static_window(), 1);
    ui::display_panel(panels.ADSB);
    ui::tab_set_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, panels.INSTPNL);
    ui::tab_set_attribute(tabs.instrument_tabs, ui::TabCtrlAttr::ActivePage, panels.CALDER);
    ui::set_value(panels.CALDER, CALDER_COMMPORT, kCom);
    ui::set_value(panels.CALDER, CALDER_BAUDRATE, 9600);
  }
  void TearDown() override {
    if (calder_slots[0].session) AtcCalder_close(1);
    for (InstrumentSlot& s : calder_slots) s = {};
    copy_text(adsb_file_path, kNoFile);
    copy_text(uat_file_path, kNoFile);
    progress_state = {};
    WindowFixture::TearDown();
    EXPECT_EQ(pace_.hangs(), 0);  // no simulator stayed busy past the bound
  }

  // Each history read serves the next squitter; the last one repeats.
  void feed(std::vector<std::string> squitters) {
    std::lock_guard<std::mutex> lock(feed_mutex_);
    feed_ = std::move(squitters);
    next_ = 0;
  }
  void feed_nics(int tc, std::initializer_list<std::pair<int, int>> runs) {
    std::vector<std::string> all;
    for (auto [nic, count] : runs)
      for (int i = 0; i < count; ++i) all.push_back(squitter(tc, nic));
    feed(all);
  }

  // Replies of a good aircraft for every register (from first on) and payload query.
  void good_aircraft(int first = 0) {
    for (int i = first; i < 11; ++i)
      sim_.queue_register(i, sim::CalderSim::register_reply(true, 11259375, "58C382D690C8AC", 39.5, -77.25));
    sim_.queue_uf4(sim::CalderSim::uf4_reply(true, 2500));
    for (int i = 0; i < 3; ++i) sim_.queue_payload(i, sim::CalderSim::payload_reply(true, 8, false));
  }

  // The last command the simulator received (the pace let it take in every command sent).
  std::string last_command() {
    const auto all = sim_.commands();
    return all.empty() ? std::string{} : all.back();
  }

  static std::string textbox() { return text(panels.CALDER, CALDER_TEXTBOX); }
  static std::string diagnostic() { return text(panels.ADSB, ADSB_TEXTMSG); }
  static std::vector<std::string> stored(const char* extension) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("static_log"))
      if (e.path().extension() == extension) out.push_back(e.path().filename().string());
    return out;
  }

  // Replies wait before their reads, so the cap only ends the hang of a silent port; a test
  // that waits one out puts a short cap of its own around that wait alone.
  io::testing::ScopedTimeoutLimit limit_{sim::kHangBound};
  sim::CalderSim sim_;
  sim::PtyPort port_{sim_.device(), kCom};
  sim::SimPace pace_{clock_};
  std::mutex feed_mutex_;
  std::vector<std::string> feed_;
  std::size_t next_ = 0;
};

inline const auto kIntervent = ui::script::panel(kInstrumentUir, INTERVENT);
inline const auto kInitPopup = ui::script::panel(kInstrumentUir, STATICINIT);

}  // namespace varnel
