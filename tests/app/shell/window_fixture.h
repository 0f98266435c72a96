// A shell test with the panel files registered, no serial ports but those a test maps,
// a virtual clock and a stand-in for the driver library's reference-position export.
#pragma once

#include <unistd.h>

#include <string>

#include "app/core/driver_binding.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/shell/mode_loop.h"
#include "app/ui/panel_files.h"
#include "platform/io/port_map.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"
#include "tests/app/core/shell_fixture.h"

namespace varnel {

// Counts the calls made to the driver's reference-position export and keeps the arguments of the
// last one.
struct ReferenceCall {
  int calls = 0;
  double longitude = 0, latitude = 0;
};
inline ReferenceCall reference_call;

// SetUp installs this as the driver's reference export; it records each call, longitude first, and
// returns 0.
inline long record_reference(double longitude, double latitude) {
  ++reference_call.calls;
  reference_call.longitude = longitude;
  reference_call.latitude = latitude;
  return 0;
}

class WindowFixture : public ShellFixture {
 protected:
  // ShellFixture::SetUp runs first because the port map path below is built from its dir_.
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_EQ(register_panel_files(), 0);
    ui::reset();
    ui::set_screen_size(1366, 768);
    sys::set_clock(&clock_);
    io::set_machine_ports_enabled(false);
    // Points the port map at a file that does not exist in dir_, so only ports registered through
    // map_com_port exist.
    io::set_port_map_file((dir_ / "no_such_map.cfg").string());
    // Adding the process id keeps concurrently running test programs from sharing one
    // single-instance name.
    single_instance_name = "varnel-test-" + std::to_string(getpid());
    // Every driver entry is cleared before the reference export is set, so no function pointer
    // carries over from an earlier test.
    driver = {};
    driver.Quorvin2_Set_SurfacePos_Reference = &record_reference;
    reference_call = {};
    store_route_defaults();
  }
  // Every global the tests change is put back to one fixed state, so no test depends on the order
  // tests run in.
  void TearDown() override {
    ui::reset();
    panels = {};
    tabs = {};
    for (int n : mapped_) io::unregister_com_port(n);
    io::set_machine_ports_enabled(true);
    io::set_port_map_file("");
    sys::set_clock(nullptr);
    driver = {};
    abort_flag = 1;
    mode_switch_flag = 0;
    comm_debug_enabled = 0;
    test_elapsed_seconds = 0.0;
    ShellFixture::TearDown();
  }

  // Each number is recorded so that TearDown can unregister it.
  void map_com_port(int number) {
    io::register_com_port(number, "/dev/varnel-test-com" + std::to_string(number));
    mapped_.push_back(number);
  }

  static std::string label(int panel, int control) {
    std::string text;
    ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, text);
    return text;
  }
  static std::string text(int panel, int control) {
    std::string t;
    ui::get_value(panel, control, t);
    return t;
  }
  static int number(int panel, int control) {
    // -12345 is the start value, so a read that sets nothing is visible in the result.
    int v = -12345;
    ui::get_value(panel, control, v);
    return v;
  }
  static int attribute(int panel, int control, ui::CtrlAttr attr) {
    int v = -12345;
    ui::get_attribute(panel, control, attr, v);
    return v;
  }
  static int panel_visible(int panel) {
    int v = -1;
    ui::get_panel_attribute(panel, ui::PanelAttr::Visible, v);
    return v;
  }
  static int panel_dimmed(int panel) {
    int v = -1;
    ui::get_panel_attribute(panel, ui::PanelAttr::Dimmed, v);
    return v;
  }
  static int checked(int item) {
    int v = -1;
    ui::get_menu_attribute(panels.menu_bar, item, ui::MenuAttr::Checked, v);
    return v;
  }
  static std::vector<std::string> tab_labels(int tab) {
    std::vector<std::string> out;
    for (int page : ui::tab_pages(tab)) {
      std::string l;
      ui::tab_get_tab_attribute(tab, page, ui::TabAttr::Label, l);
      out.push_back(l);
    }
    return out;
  }
  static int tab_color(int tab, int page) {
    int c = -1;
    ui::tab_get_tab_attribute(tab, page, ui::TabAttr::Color, c);
    return c;
  }

  // Starts the virtual clock at 1000 seconds; tests move it forward with advance.
  sys::VirtualClock clock_{1000.0, {2026, 7, 4, 9, 30, 0}};
  std::vector<int> mapped_;
};

}  // namespace varnel
