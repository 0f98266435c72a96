// The dynamic test against the simulated Calder hearing an aircraft and the simulated
// generator flying a short route, and the same with the Brask through the driver library's
// exports. The program's clock is virtual: time passes as the program waits, and the
// simulators keep pace with it (sim::SimPace), so a flight lasts as long on a loaded
// machine as on a quiet one and only the program's own waits set its pace.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/folders.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/dynamic/acquisition.h"
#include "app/instruments/dynamic/dynamic_setup.h"
#include "app/instruments/dynamic/dynamic_test.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/instrument_callbacks.h"
#include "app/shell/mode_loop.h"
#include "app/shell/shell_callbacks.h"
#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "platform/ui/driver.h"
#include "platform/ui/script/operator.h"
#include "tests/app/shell/window_fixture.h"
#include "tools/sim/brask_sim.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/pace.h"
#include "tools/sim/pellam_sim.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/tcp_server.h"

namespace varnel {

// Sees every text the diagnostic line shows; can press the initializing popup's Abort once
// the search shows it.
class LineWatch final : public ui::Driver {
 public:
  LineWatch() { ui::set_driver(this); }
  ~LineWatch() override { ui::set_driver(nullptr); }
  void changed(ui::Change what, int handle, int control, int) override {
    if (what != ui::Change::Control || handle != panels.DYNA_MAIN || control != DYNA_MAIN_TEXTMSG) return;
    std::string text;
    ui::get_value(handle, control, text);
    lines.push_back(text);
    shown_at.push_back(sys::timer_seconds());
  }
  void pump() override {
    if (on_pump) on_pump();
    if (!abort_when_shown || pressed_abort) return;
    int visible = 0;
    ui::get_attribute(panels.initializing_popup, DYNAINIT_ABORT, ui::CtrlAttr::Visible, visible);
    if (!visible || ui::input::press(panels.initializing_popup, DYNAINIT_ABORT) != ui::kOk) return;
    pressed_abort = true;
    int top = 0, height = 0, popup_height = 0;
    ui::get_attribute(panels.initializing_popup, DYNAINIT_ABORT, ui::CtrlAttr::Top, top);
    ui::get_attribute(panels.initializing_popup, DYNAINIT_ABORT, ui::CtrlAttr::Height, height);
    ui::get_panel_attribute(panels.initializing_popup, ui::PanelAttr::Height, popup_height);
    abort_inside_popup = top + height <= popup_height;
  }
  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& l : lines) n += l == text;
    return n;
  }
  bool saw(const std::string& text) const { return count(text) > 0; }

  std::vector<std::string> lines;
  std::vector<double> shown_at;  // on the test's clock, one for each line
  std::function<void()> on_pump;
  bool abort_when_shown = false;
  bool pressed_abort = false;
  bool abort_inside_popup = false;
};

inline constexpr char kPosition[] = "8D4840D6582CC371C32CE0576098";  // type code 11

// Squitters sent at a steady rate on a clock from the first call on: each call hands out
// the numbers of those that came due since the last one.
class SquitterTimer {
 public:
  SquitterTimer(sys::Clock& clock, double rate) : clock_(clock), rate_(rate) {}
  std::vector<int> due() {
    std::lock_guard<std::mutex> lock(mutex_);
    const double now = clock_.seconds();
    if (start_ < 0) start_ = now;
    std::vector<int> out;
    for (const int last = static_cast<int>((now - start_) * rate_); next_ <= last; ++next_)
      out.push_back(next_);
    return out;
  }
  int handed_out() {
    std::lock_guard<std::mutex> lock(mutex_);
    return next_;
  }

 private:
  sys::Clock& clock_;
  const double rate_;
  std::mutex mutex_;
  double start_ = -1;
  int next_ = 0;
};

class DynamicTest : public WindowFixture {
 protected:
  static constexpr int kCalderCom = 7, kNmeaCom = 6;

  void SetUp() override {
    WindowFixture::SetUp();
    pace_.add(calder_port_);
    pace_.add(*links_.command);
    pace_.add(*links_.nmea);
    pace_.add([this] { pellam_.tick(); });
    register_shell_callbacks();
    register_instrument_callbacks();
    ASSERT_TRUE(ensure_program_folders());
    ASSERT_TRUE(links_.ok());
    pellam_.set_address(address_);
    calder_.attach_port(&calder_port_);
    calder_.set_history_source([] { return std::vector<sim::CalderRecord>{{kPosition, 1000.0, true, 5, 1}}; });
    for (InstrumentSlot& s : calder_slots) s = {};
    for (InstrumentSlot& s : pellam_slots) s = {};
    copy_text(app_settings.atc_generator, "Calder");
    app_settings.dynamic_intervention = 1;
    app_settings.auto_scroll = 1;
    GeneratorSettings& g = generator_settings;
    g.delay_time_min = 1;
    g.delay_speed_kts = 3;
    g.test_distance_nmi = 10;
    g.test_speed_kts = 600;
    g.bearing_deg = 90;
    g.rf_level = -100;
    copy_text(g.sbas, "AUTO");
    copy_text(g.clock, "INTERNAL");
    position_reference = {1000, -100.0, 40.0};
    ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
    abort_flag = 0;
    ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, kCalderCom);
    ui::set_value(panels.INST_SETUP, INST_SETUP_BAUDRATE, 9600);
    ui::set_value(panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT, kNmeaCom);
    pellam_link = {kNmeaCom, 4800, 8, 0, 1, 0};
    ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, address_);
  }
  void TearDown() override {
    for (short slot : {1, 2})
      if (pellam_slots[slot - 1].session) PellamGen_close(slot);
    if (calder_slots[0].session) AtcCalder_close(1);
    for (InstrumentSlot& s : calder_slots) s = {};
    for (InstrumentSlot& s : pellam_slots) s = {};
    generator_running_flag = 0;
    acquisition_idle_flag = 1;
    copy_text(adsb_file_path, kNoFile);
    copy_text(nmea_file_path, kNoFile);
    WindowFixture::TearDown();
    EXPECT_EQ(pace_.hangs(), 0);  // no simulator stayed busy past the bound
  }

  // Without an operator: the waits then pass on the clock (an operator would count them
  // as a program waiting for it).
  static void start() {
    dynamic_test_control(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::kEventCommit, nullptr, 0, 0);
  }
  static std::string diagnostic() { return text(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG); }
  static int error_shown() {
    int v = -1;
    ui::get_panel_attribute(panels.ERRORMSG, ui::PanelAttr::Visible, v);
    return v;
  }
  // The data lines of a log before its trailer, unscrambled, CR LF ends removed.
  static std::vector<std::string> data_lines(const std::string& content) {
    std::vector<std::string> lines;
    const std::size_t end = content.find("\r\n\r\n[Aircraft Summary]");
    std::size_t at = 0;
    while (at < end) {
      const std::size_t eol = content.find("\r\n", at);
      std::string line = content.substr(at, eol - at);
      for (char& c : line) c = scramble_data_byte(c);
      lines.push_back(line);
      at = eol + 2;
    }
    return lines;
  }

  // The flight ended completed, after the line had shown the missing squitters (once, more
  // than 15 s after the press) and with no squitter logged.
  static void expect_missing_squitters_reported_and_flown_on(const std::string& missing, double pressed,
                                                             const LineWatch& watch) {
    EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.") << text(panels.ERRORMSG, ERRORMSG_DESC);
    ASSERT_EQ(watch.count(missing), 1);
    const auto at = std::find(watch.lines.begin(), watch.lines.end(), missing) - watch.lines.begin();
    EXPECT_GT(watch.shown_at[static_cast<std::size_t>(at)] - pressed, 15.0);
    EXPECT_TRUE(data_lines(read_file(adsb_file_path)).empty());
    EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_STARTBUTTON), "Start Data Acquisition");
  }
  // A flight that is to end completed: the data lines of its ADS-B log.
  static std::vector<std::string> fly_to_completion() {
    start();
    EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.") << text(panels.ERRORMSG, ERRORMSG_DESC);
    return data_lines(read_file(adsb_file_path));
  }
  // How many commands with this head the generator's command port received.
  int sent(const std::string& head) const {
    int n = 0;
    for (const std::string& c : pellam_.commands()) n += c.substr(0, c.find(' ')) == head;
    return n;
  }
  // Commands without a reply may still be on their way when the program goes on (the
  // bound ends a hang).
  void wait_until_sent(const std::string& head) const {
    varnel::testing::wait_until([&] { return sent(head) > 0; });
    ASSERT_GT(sent(head), 0) << head;
  }
  // The name a dated copy of a log gets at the clock's present moment, worked out from the
  // local time alone: prefix, MM_DD_YYYY_HH_MM_SS, extension.
  static std::string dated_name_now(const char* prefix, const char* extension) {
    const sys::LocalTime t = sys::clock().local_time();
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d_%02d_%04d_%02d_%02d_%02d%s", prefix, t.month, t.day, t.year,
                  t.hour, t.minute, t.second, extension);
    return name;
  }
  // Everything the set-up opened is closed again and the tab shows the stopped display.
  static void expect_closed_and_idle() {
    EXPECT_EQ(calder_slots[0].session, 0u);
    EXPECT_EQ(pellam_slots[0].session, 0u);
    EXPECT_EQ(pellam_slots[1].session, 0u);
    EXPECT_EQ(generator_running_flag, 0);
    EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_STARTBUTTON), "Start Data Acquisition");
    EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed), 0);
    EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_LED), "Test Stopped");
    EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_LED, ui::CtrlAttr::OnColor), 0xFF0000);
  }

  // Every reply waits before the program reads it (the pace lets the simulators answer
  // each write), so the cap only ends the hang of an instrument that stays silent; a test
  // that waits one out puts a short cap of its own around that wait alone.
  io::testing::ScopedTimeoutLimit limit_{sim::kHangBound};
  sim::CalderSim calder_;
  sim::PtyPort calder_port_{calder_.device(), kCalderCom};
  sim::PellamSim pellam_{[this] { return clock_.seconds(); }};
  std::string address_ = sim::unique_loopback_address();
  sim::PellamLinks links_{pellam_, kNmeaCom, address_};
  sim::SimPace pace_{clock_};
};

// The Brask through the driver library's own exports (linked in, bound as the program
// binds them), hearing the aircraft's position squitters at two a second of the test's
// clock, asked for at each history query.
class BraskFlight : public DynamicTest {
 protected:
  static constexpr int kBraskCom = 4;
  // The squitters heard since the last history query.
  virtual std::vector<sim::BraskSquitter> heard() {
    std::vector<sim::BraskSquitter> out;
    for (int n : positions_.due()) out.push_back({kPosition, std::to_string(n) + ".25", n % 2 == 0, 5, 1});
    return out;
  }
  void SetUp() override {
    DynamicTest::SetUp();
    pace_.add(brask_port_);
#define VARNEL_BIND(name) driver.name = &::name;
    VARNEL_DRIVER_EXPORTS(VARNEL_BIND)
#undef VARNEL_BIND
    copy_text(app_settings.atc_generator, "Brask");
    choose_dynamic_test_set();
    ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, kBraskCom);
    ui::set_value(panels.INST_SETUP, INST_SETUP_BAUDRATE, 9600);
    brask_link.cable_loss_top_direct_db = -2.5;
    brask_.set_hearing([this] { return heard(); });
  }
  void TearDown() override {
    if (driver.Quorvin2_close) driver.Quorvin2_close(1);
    brask_.set_hearing(nullptr);
    DynamicTest::TearDown();
  }
  sim::BraskSim brask_{true};
  sim::PtyPort brask_port_{brask_.device(), kBraskCom};
  SquitterTimer positions_{clock_, 2.0};
};

}  // namespace varnel
