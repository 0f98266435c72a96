// The port search of the dynamic mode: "Auto" in the set-up tab's two port rings, and
// Auto Configuration at the start of a test, against the simulated Calder (COM 7), the
// generator (NMEA on COM 6) and, where a test puts one there, a Brask.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/error_panel.h"
#include "app/core/serial_ports.h"
#include "app/instruments/dynamic/dynamic_setup.h"
#include "app/instruments/static/port_search.h"
#include "app/instruments/static/raw_monitors.h"
#include "app/instruments/static/setup_busy.h"
#include "platform/io/session.h"
#include "tests/app/instruments/dynamic/dynamic_bench.h"

namespace varnel {
namespace {

// The expected diagnostic lines. A diagnostic that reports more than one step joins the step
// messages with "; ", as kGeneratorFound and the expected lines built in the tests show.
constexpr char kCalderNotFound[] = "Calder:  RS-232 not found.  Refer to Troubleshooting Section of the manual.";
constexpr char kBraskNotFound[] = "Brask:  RS-232 not found.  Refer to Troubleshooting Section of the manual.";
constexpr char kPellamNotFound[] = "Pellam:  RS-232 not found.  Refer to Troubleshooting Section of the manual.";
constexpr char kNetworkProblem[] =
    "Pellam:  Network setting problem.  Refer to Troubleshooting Section of the manual.";
constexpr char kGeneratorFound[] = "Pellam:  RS-232 found.; Pellam:  IP Address found.";

// The operator picks the ring's last item, "Auto".
void choose_auto(int ring) {
  // The ring's item count is read first, so that items - 1 picks the last item (Auto) however many
  // ports the ring lists.
  int items = 0;
  ui::get_num_list_items(panels.INST_SETUP, ring, items);
  // ASSERT_EQ in a void helper returns from the helper on failure, and the streamed refusal text
  // says why the input was refused.
  ASSERT_EQ(ui::input::choose_ring_index(panels.INST_SETUP, ring, items - 1), ui::kOk)
      << ui::input::refusal(panels.INST_SETUP, ring);
  // Lets the program handle its pending events before the caller checks what the choice led to.
  ui::process_system_events();
}

// Runs each test in dynamic mode (app_mode 1), with the generator-found flag, the cancel flag and
// Auto Configuration cleared. TearDown undoes these before the base tear-down.
class DynamicPortSearch : public DynamicTest {
 protected:
  void SetUp() override {
    DynamicTest::SetUp();
// The driver-exports macro calls VARNEL_BIND once per exported name, filling the driver member of
// that name with the function of that name. The #undef keeps the helper macro out of the rest of
// the file.
#define VARNEL_BIND(name) driver.name = &::name;
    VARNEL_DRIVER_EXPORTS(VARNEL_BIND)
#undef VARNEL_BIND
    app_settings.app_mode = 1;
    generator_found_flag = 0;
    setup_cancel_flag = 0;
    app_settings.dynamic_auto_config = 0;
  }
  void TearDown() override {
    // Quorvin2_close is called only if the binding above filled it.
    if (driver.Quorvin2_close) driver.Quorvin2_close(1);
    app_settings.app_mode = 0;
    generator_found_flag = 0;
    setup_cancel_flag = 0;
    DynamicTest::TearDown();
  }

  // Replaces the list of ports to search, keeping the given order. An empty list leaves
  // serial_port_count at 0.
  static void set_ports(std::initializer_list<int> ports) {
    serial_port_count = 0;
    for (int p : ports) serial_port_list[serial_port_count++] = p;
  }
  // An empty string unless error_shown() is 1, so a case that expects no error can compare its
  // text with "".
  static std::string error_text() { return error_shown() == 1 ? text(panels.ERRORMSG, ERRORMSG_DESC) : ""; }
  // A second Calder, at 19200 on COM 5, that keeps pace as the first does: its replies wait
  // before their reads, so the search's short cap ends only the silent ports.
  void add_calder_at_19200_on_com5() {
    // The members are emplaced in this order because the port needs the simulator's device and the
    // simulator needs the port.
    other_.emplace(19200);
    other_port_.emplace(other_->device(), 5);
    other_->attach_port(&*other_port_);
    pace_.add(*other_port_);
  }
  // What every search leaves behind: no session open, the tab unlocked, no popup or dialog.
  void expect_search_cleared_up() const {
    EXPECT_EQ(calder_slots[0].session, 0u);
    EXPECT_EQ(pellam_slots[0].session, 0u);
    EXPECT_EQ(pellam_slots[1].session, 0u);
    EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_COMMPORT, ui::CtrlAttr::Dimmed), 0);
    EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed), 0);
    // Starting at 1 means a failed attribute read still fails the check below, as if the popup
    // were visible.
    int visible = 1;
    ui::get_panel_attribute(panels.initializing_popup, ui::PanelAttr::Visible, visible);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(progress_state.handle, 0);
    EXPECT_EQ(setup_cancel_flag, 0);
  }

  // Optional, so only tests that call add_calder_at_19200_on_com5 get the second Calder. As
  // declared after other_, other_port_ is destroyed first.
  std::optional<sim::CalderSim> other_;
  std::optional<sim::PtyPort> other_port_;
};

TEST_F(DynamicPortSearch, AutoConfigurationFindsEverythingAndTheFlightUsesWhatItFound) {
  app_settings.dynamic_auto_config = 1;
  // The Calder ring is set to the generator's NMEA port at 115200, and the generator ring to the
  // Calder's port with no address. The checks after start() show that Auto Configuration replaced
  // all of these.
  ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, kNmeaCom);
  ui::set_value(panels.INST_SETUP, INST_SETUP_BAUDRATE, 115200);
  ui::set_value(panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT, kCalderCom);
  ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, "");
  pellam_link.comm_port = kCalderCom;
  LineWatch watch;
  // While the flight runs, "Auto" cannot be chosen in either ring.
  int running_pumps = 0, auto_refused = 0;
  // Counts only the pumps where the Start button reads "Stop Data Acquisition" and acquisition is
  // not idle. At each such pump both rings are tried, so every refusal adds 1, giving 2 per pump
  // when all are refused.
  watch.on_pump = [&] {
    if (label(panels.INST_SETUP, INST_SETUP_STARTBUTTON) != "Stop Data Acquisition" || acquisition_idle_flag) return;
    ++running_pumps;
    for (int ring : {INST_SETUP_COMMPORT, INST_SETUP_PELLAMCOMMPORT}) {
      int items = 0;
      ui::get_num_list_items(panels.INST_SETUP, ring, items);
      auto_refused += ui::input::choose_ring_index(panels.INST_SETUP, ring, items - 1) == ui::kErrInputRefused;
    }
  };
  {
    // The search waits out every silent port and baud rate it tries.
    io::testing::ScopedTimeoutLimit quick(100);
    start();
  }
  std::string seen;  // the search's and the flight's last messages, for a failure
  // Keeps at most the last six lines. With 10 lines, i runs from 4 to 9; with 4 lines, it runs
  // from 0.
  for (std::size_t i = watch.lines.size() > 6 ? watch.lines.size() - 6 : 0; i < watch.lines.size(); ++i)
    seen += "\n  " + watch.lines[i];
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Acquisition completed.")
      << text(panels.ERRORMSG, ERRORMSG_DESC) << seen;
  EXPECT_GT(running_pumps, 0);
  EXPECT_EQ(auto_refused, 2 * running_pumps);
  EXPECT_TRUE(watch.saw("Calder:  RS-232 found."));
  EXPECT_TRUE(watch.saw(kGeneratorFound));
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_COMMPORT), kCalderCom);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_BAUDRATE), 9600);
  EXPECT_EQ(calder_link.comm_port, kCalderCom);
  EXPECT_EQ(calder_link.baud_rate, 9600);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT), kNmeaCom);
  EXPECT_EQ(pellam_link.comm_port, kNmeaCom);
  EXPECT_EQ(text(panels.INST_SETUP, INST_SETUP_IPADDR), address_);
  // A non-empty route shows that the flight went on to send the scenario to the generator found.
  EXPECT_FALSE(pellam_.route().empty());
}

TEST_F(DynamicPortSearch, AFailedAutoConfigurationShowsItsCodeAndStartsNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange, restore;
    const char* error;  // the error panel's text
    std::string line;   // the diagnostic line at the end
  };
  io::testing::ScopedTimeoutLimit quick(100);
  // rm is opened once for all cases. held stays 0 except in the case that opens the NMEA port
  // itself.
  io::Session rm = 0, held = 0;
  ASSERT_EQ(io::open_default_rm(&rm), io::kSuccess);
  // Each case breaks one part of the bench and its restore puts that part back, so the next case
  // starts from a bench where everything answers.
  const Case cases[] = {
      {"the Calder stays silent", [&] { calder_.fault_query("*IDN?", sim::CalderSim::Fault::kSilence, 1000); },
       [&] { calder_.fault_query("*IDN?", sim::CalderSim::Fault::kSilence, 0); }, "Calder RS232 not found",
       kGeneratorFound},
      {"another session holds the generator's NMEA port",
       [&] { ASSERT_EQ(io::open(rm, "ASRL6::INSTR", io::kNoLock, 0, &held), io::kSuccess); },
       [&] { io::close(held); }, "Pellam Error: Ensure RS232 is connected and Pellam simulation is not running.",
       std::string("Calder:  RS-232 found.; ") + kPellamNotFound},
      {"the generator reports an address where nothing listens", [&] { pellam_.set_address("127.0.0.0"); },
       [&] { pellam_.set_address(address_); },
       "Pellam Error: Ethernet setting error.  Ensure ethernet cable is connected and Pellam simulation is not "
       "running.",
       std::string("Pellam:  RS-232 found.; ") + kNetworkProblem + "  Address tried: 127.0.0.0."},
      {"no Brask answers",
       [&] {
         // Switching the test set to Brask makes the search look for a Brask, and the bench puts
         // none there.
         copy_text(app_settings.atc_generator, "Brask");
         choose_dynamic_test_set();
       },
       [&] {
         copy_text(app_settings.atc_generator, "Calder");
         choose_dynamic_test_set();
       },
       "Brask RS232 not found", kGeneratorFound},
  };
  app_settings.dynamic_auto_config = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared at each case so that no case starts with the flag an earlier case's search may have
    // set.
    generator_found_flag = 0;
    // Cleared so that the empty-transcript check further down sees only what this case wrote.
    pellam_.nmea_device().transcript().clear();
    c.arrange();
    hide_error_panel();
    start();
    EXPECT_EQ(error_text(), c.error);
    EXPECT_EQ(diagnostic(), c.line);
    expect_search_cleared_up();
    EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_STARTBUTTON), "Start Data Acquisition");
    EXPECT_EQ(acquisition_idle_flag, 1);
    EXPECT_EQ(test_set_connected, 0);
    // With no temporary log, acquisition never started.
    EXPECT_FALSE(std::filesystem::exists(dynamic_log_folder() + "tmp_adsb_log.ads"));
    EXPECT_TRUE(pellam_.route().empty());
    // Only the held-port case reaches this check, because held is reset after each restore.
    if (held) {
      EXPECT_TRUE(pellam_.nmea_device().transcript().received().empty());  // nothing written into it
    }
    c.restore();
    held = 0;
  }
  io::close(rm);
}

TEST_F(DynamicPortSearch, AutoOnTheTestSetRingFindsACalderAtItsThirdBaudRate) {
  io::testing::ScopedTimeoutLimit quick(100);
  // A Calder at 19200 on COM 5; COM 1 has no device and the Calder on COM 7 stays silent.
  add_calder_at_19200_on_com5();
  // The COM 7 Calder no longer answers *IDN?, so the only Calder the search can find is the one on
  // COM 5.
  calder_.fault_query("*IDN?", sim::CalderSim::Fault::kSilence, 1000);
  map_com_port(1);
  map_com_port(40);
  LineWatch watch;
  choose_auto(INST_SETUP_COMMPORT);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_COMMPORT), 5);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_BAUDRATE), 19200);
  EXPECT_EQ(calder_link.comm_port, 5);
  EXPECT_EQ(calder_link.baud_rate, 19200);
  EXPECT_EQ(diagnostic(), "Calder:  RS-232 found.");
  // The passes at 115200 and 9600 reach COM 40; the third ends at COM 5.
  EXPECT_EQ(watch.count("COMM40:  Serial port greater than 32 is invalid."), 2);
  // Only the test set is searched; the generator's ring keeps its port.
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT), kNmeaCom);
  // The generator is never asked for its address over NMEA, and no command reaches it.
  EXPECT_EQ(pellam_.nmea_device().transcript().received_text().find("GPS:IP?"), std::string::npos);
  EXPECT_TRUE(pellam_.commands().empty());
  EXPECT_EQ(generator_found_flag, 0);
  expect_search_cleared_up();
}

TEST_F(DynamicPortSearch, ATestSetSearchOverThreeAnd40ShowsTheInvalidPortOncePerPass) {
  io::testing::ScopedTimeoutLimit quick(100);
  copy_text(app_settings.atc_generator, "Brask");
  choose_dynamic_test_set();
  LineWatch watch;
  set_ports({40, 3});
  // The ring is set to AUTO_COMM_PORT before find_instrument_ports is called directly, as if Auto
  // had been chosen.
  ui::set_value(panels.INST_SETUP, INST_SETUP_COMMPORT, AUTO_COMM_PORT);
  EXPECT_EQ(find_instrument_ports(0, panels.INST_SETUP, INST_SETUP_COMMPORT), kPortSearchBraskNotFound);
  // No Brask answers, so every pass runs to its end and reaches COM 40. The 5 counts one message
  // per pass.
  EXPECT_EQ(watch.count("COMM40:  Serial port greater than 32 is invalid."), 5);
  EXPECT_EQ(diagnostic(), kBraskNotFound);
  EXPECT_EQ(error_text(), "Brask RS232 not found");
  expect_search_cleared_up();

  set_ports({});
  // Sets the main message first so the check below shows that a search over an empty list writes
  // no message of its own.
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, "kept");
  EXPECT_EQ(find_instrument_ports(1, panels.INST_SETUP, INST_SETUP_STARTBUTTON), kPortSearchOk);
  EXPECT_EQ(diagnostic(), "kept");
}

// A suite of its own: the flight's suite is in dynamic_test_test.cpp.
class BraskPortSearch : public BraskFlight {};

TEST_F(BraskPortSearch, AutoOnTheTestSetRingFindsTheBraskAtItsFirstBaudRate) {
  io::testing::ScopedTimeoutLimit quick(100);
  // app_mode is set only around the choice, because this fixture's SetUp does not set it.
  app_settings.app_mode = 1;
  // The ring starts at 9600, so the 19200 checked below can only come from the search.
  ui::set_value(panels.INST_SETUP, INST_SETUP_BAUDRATE, 9600);
  choose_auto(INST_SETUP_COMMPORT);
  app_settings.app_mode = 0;
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_COMMPORT), kBraskCom);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_BAUDRATE), 19200);
  EXPECT_EQ(brask_link.comm_port, kBraskCom);
  EXPECT_EQ(brask_link.baud_rate, 19200);
  EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG), "Brask:  RS-232 found.");
}

TEST_F(DynamicPortSearch, AutoOnTheGeneratorRingFindsTheNmeaPortAndLaterChecksTheKnownAddress) {
  io::testing::ScopedTimeoutLimit quick(100);
  // Both the ring's address and the stored address are emptied, so the address checked below must
  // come from the search.
  ui::set_value(panels.INST_SETUP, INST_SETUP_IPADDR, "");
  copy_text(generator_settings.ip_address, "");
  choose_auto(INST_SETUP_PELLAMCOMMPORT);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT), kNmeaCom);
  EXPECT_EQ(pellam_link.comm_port, kNmeaCom);
  EXPECT_EQ(text(panels.INST_SETUP, INST_SETUP_IPADDR), address_);
  EXPECT_EQ(std::string(generator_settings.ip_address), address_);
  EXPECT_EQ(diagnostic(), kGeneratorFound);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_COMMPORT), kCalderCom);  // kept
  EXPECT_TRUE(calder_.commands().empty());                              // the test set was not searched
  EXPECT_EQ(generator_found_flag, 1);
  expect_search_cleared_up();

  // Replies that are no address change nothing; the address found before is still checked.
  for (const char* reply : {"", "1270.0.0.1", "127.0.0.01", "127.0.0.1.1"}) {
    SCOPED_TRACE(reply);
    // Each reply is not an address, so the generator is not counted as found over RS-232. The
    // address kept from the first search is still checked, and it is found.
    pellam_.set_address(reply);
    // Hidden first so that each reply's error text comes from its own search.
    hide_error_panel();
    choose_auto(INST_SETUP_PELLAMCOMMPORT);
    EXPECT_EQ(std::string(generator_settings.ip_address), address_);
    EXPECT_EQ(text(panels.INST_SETUP, INST_SETUP_IPADDR), address_);
    EXPECT_EQ(diagnostic(), std::string(kPellamNotFound) + "; Pellam:  IP Address found.");
    EXPECT_EQ(error_text(), "Pellam Error: Ensure RS232 is connected and Pellam simulation is not running.");
    expect_search_cleared_up();
  }
}

TEST_F(DynamicPortSearch, AbortEndsARingSearchWithoutItsResult) {
  io::testing::ScopedTimeoutLimit quick(100);
  // The popup is shown through show_dynamic_initializing(false) and then hidden, leaving it as a
  // test start does. The Abort button must still be reached inside it.
  show_dynamic_initializing(false);
  ui::hide_panel(panels.initializing_popup);
  // A Calder that stays silent keeps the search waiting long enough for the press of Abort.
  calder_.fault_query("*IDN?", sim::CalderSim::Fault::kSilence, 1000);
  LineWatch watch;
  watch.abort_when_shown = true;
  choose_auto(INST_SETUP_COMMPORT);
  EXPECT_TRUE(watch.pressed_abort);
  EXPECT_TRUE(watch.abort_inside_popup);  // also after a test start cut the popup to its text
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  Port search was aborted.");
  EXPECT_FALSE(watch.saw(kCalderNotFound));
  EXPECT_EQ(error_shown(), 0);
  // An aborted search stores no port, so the link keeps AUTO_COMM_PORT.
  EXPECT_EQ(calder_link.comm_port, AUTO_COMM_PORT);  // nothing found
  expect_search_cleared_up();
}

}  // namespace
}  // namespace varnel
