/*
 * Handles the dynamic test's start and stop button. A start press runs start_test in a fixed
 * order: an optional port search, the test set opened and identified, and the generator opened
 * over Ethernet. Its NMEA serial link is then opened, checked and closed, both temporary logs
 * opened, and the test set and scenario configured. The NMEA link is reopened, the airborne
 * question asked, and log_squitter_data entered with everything open. Any failure before the
 * acquisition goes through fail_setup, whose kFailures row says what to show and what to close; a
 * stop press only marks the acquisition idle and shows the stopped display.
 */
#include "app/instruments/dynamic/dynamic_test.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/busy_lock.h"
#include "app/core/driver_binding.h"
#include "app/core/error_panel.h"
#include "app/core/helpers.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/serial_ports.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/dynamic/acquisition.h"
#include "app/instruments/dynamic/acquisition_parts.h"
#include "app/instruments/dynamic/dynamic_log.h"
#include "app/instruments/dynamic/dynamic_route.h"
#include "app/instruments/dynamic/dynamic_setup.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/instrument_identity.h"
#include "app/instruments/static/calder_prepare.h"
#include "app/instruments/static/port_search.h"
#include "app/instruments/static/raw_monitors.h"
#include "app/instruments/static/setup_busy.h"
#include "app/instruments/static/static_progress.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr char kStart[] = "Start Data Acquisition";
constexpr char kStop[] = "Stop Data Acquisition";

// Every way the set-up ends before the acquisition: what is shown, what is closed (with
// the diagnostic numbers of the closing calls) and the callback's result.
enum class SetupFailure { B1, B2, C1, C2, P1, P2, P3, T1, T2, T4, P4 };

struct FailureRow {
  SetupFailure path;
  int code;             // error-table row shown, 0 none
  const char* message;  // DYNA_MAIN_TEXTMSG, nullptr none
  int brask_close, calder_xon, calder_close;  // diagnostic numbers of closing the test set
  bool generator;                             // command slot opened
  int generator1, generator2;                 // closing the generator slots (generator2 < 0: not opened)
  int logs;                                   // temporary logs to close: 0, 1 (ADS-B), 2
  int result;
};

constexpr char kSerialFailed[] = "Pellam serial port failed to initialize.";

// Rows are looked up by path. A diagnostic number of 0 still makes the closing call but writes no
// diagnostic line, and a generator2 of 0 closes slot 2 that way. T rows return -1 and the others
// 0; T4 closes only the ADS-B log because the NMEA log did not open, while P4 closes both.
constexpr FailureRow kFailures[] = {
    {SetupFailure::B1, -4, "Brask failed to initialize.", 0, 0, 0, false, 0, -1, 0, 0},
    {SetupFailure::B2, 0, nullptr, 2, 0, 0, false, 0, -1, 0, 0},
    {SetupFailure::C1, -5, "Calder failed to initialize.", 0, 0, 0, false, 0, -1, 0, 0},
    {SetupFailure::C2, 0, nullptr, 0, 3, 4, false, 0, -1, 0, 0},
    {SetupFailure::P1, -3, "Pellam ethernet failed to initialize.", 5, 10, 11, true, 1, -1, 0, 0},
    {SetupFailure::P2, -2, kSerialFailed, 13, 20, 21, true, 32, 33, 0, 0},
    {SetupFailure::P3, 0, kSerialFailed, 0, 0, 0, true, 0, 0, 0, 0},
    {SetupFailure::T1, 0, nullptr, 6, 12, 13, true, 4, -1, 0, -1},
    {SetupFailure::T2, 0, nullptr, 0, 0, 0, true, 0, -1, 0, -1},
    {SetupFailure::T4, 0, nullptr, 0, 0, 0, true, 0, -1, 1, -1},
    {SetupFailure::P4, -2, kSerialFailed, 13, 20, 21, true, 32, 33, 2, 0},
};

// Lamp colours are RGB: the running lamp turns green, and the GPS-fix lamp turns red with its
// no-fix label.
void running_display() {
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::LabelText, kStop);
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_LED, ui::CtrlAttr::OnColor, 0x00FF00);
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_LED, ui::CtrlAttr::LabelText, "Test Running");
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_GPSFIX, ui::CtrlAttr::OnColor, 0xFF0000);
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_GPSFIX, ui::CtrlAttr::LabelText, "No GPS Position Fix");
}

void close_test_set(const FailureRow& row) {
  if (dynamic_uses_brask()) {
    dynamic_call("Brask", driver.Quorvin2_close(1), row.brask_close);
  } else {
    // The Calder gets a flow-control call before it is closed, and both calls carry the row's
    // numbers.
    dynamic_call(kCalderModel, AtcCalder_Sys_Serial_FlowControl(1, 1), row.calder_xon);
    dynamic_call(kCalderModel, AtcCalder_close(1), row.calder_close);
  }
}

// The one unwinding of a failed set-up.
int fail_setup(SetupFailure path, DynamicLog& adsb, DynamicLog& nmea) {
  const FailureRow* row = kFailures;
  while (row->path != path) ++row;
  if (row->code) show_error(row->code);
  if (row->message) {
    // The generator's address is named after the line's text: a stale one is the usual cause.
    dynamic_diagnostic(path == SetupFailure::P1 ? row->message + std::string("  ") + generator_address_tried()
                                                : std::string(row->message));
  }
  show_stopped_display();
  // The test set is closed on every path, including paths where it never opened, and
  // test_set_connected is cleared with it.
  close_test_set(*row);
  test_set_connected = 0;
  if (row->generator) dynamic_call("Pellam", PellamGen_close(1), row->generator1);
  if (row->generator2 >= 0) dynamic_call("Pellam", PellamGen_close(2), row->generator2);
  if (row->logs >= 1) adsb.close();
  if (row->logs >= 2) nmea.close();
  // Making the tab usable again comes last: busy is cleared, the start button undimmed, the popup
  // hidden and the progress dropped.
  set_dynamic_setup_busy(0);
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed, 0);
  ui::hide_panel(panels.initializing_popup);
  discard_static_progress();
  return row->result;
}

// Steps 4 and 5: the test set's link from the tab, opened and identified. A failure path
// or nothing.
bool open_test_set(SetupFailure* failure) {
  InstrumentPortSettings& link = dynamic_uses_brask() ? static_cast<InstrumentPortSettings&>(brask_link) : calder_link;
  // Port and baud rate are read from the tab at each start; the framing is always 8 data bits, no
  // parity and one stop bit.
  ui::get_value(panels.INST_SETUP, INST_SETUP_COMMPORT, link.comm_port);
  ui::get_value(panels.INST_SETUP, INST_SETUP_BAUDRATE, link.baud_rate);
  link.data_bits = 8;
  link.parity = 0;
  link.stop_bits = 1;
  if (dynamic_uses_brask()) {
    char port[16], model[] = "Brask", empty[] = "", bus[] = "RS232";
    std::snprintf(port, sizeof port, "%d", link.comm_port);
    driver.Quorvin2_init_Serial_Variables(1, link.baud_rate, 8, 0, 1);
    if (dynamic_call("Brask", driver.Quorvin2_init(1, model, empty, empty, bus, port, empty)) < 0) {
      *failure = SetupFailure::B1;
      return false;
    }
    driver.Quorvin2_reset(1);
    // The buffer reset is sent once without a check and once through dynamic_call, and only the
    // second call's failure ends the set-up as B2.
    driver.Quorvin2_Sys_Comm_Buffer_Rst(1);
    if (dynamic_call("Brask", driver.Quorvin2_Sys_Comm_Buffer_Rst(1), 1) < 0) {
      *failure = SetupFailure::B2;
      return false;
    }
    char maker[100] = "", name[100] = "", serial[100] = "", firmware[100] = "";
    driver.Quorvin2_read_IDN(1, maker, name, serial, firmware);
    // The serial number is stored and shown only when the identity matches; otherwise the one
    // already held stays.
    if (identity_matches(InstrumentKind::kBrask, maker, name)) {
      copy_text(instrument_identity.brask_sn, serial);
      ui::set_value(panels.REP_PG2, REP_PG2_ATCSN, instrument_identity.brask_sn);
      ui::set_value(panels.AC_SUMMARY, AC_SUMMARY_ATCSN, instrument_identity.brask_sn);
    }
  } else {
    // kNotOpened ends as C1 and kFailed as C2; any other result goes on.
    switch (prepare_calder(kDynamicPreparation)) {
      case PrepareResult::kNotOpened:
        *failure = SetupFailure::C1;
        return false;
      case PrepareResult::kFailed:
        *failure = SetupFailure::C2;
        return false;
      default:
        break;
    }
  }
  test_set_connected = 1;
  ui::process_system_events();
  return true;
}

// Step 6: the generator's command link; a running simulation is stopped.
bool open_generator() {
  ui::get_value(panels.INST_SETUP, INST_SETUP_IPADDR, generator_settings.ip_address,
                sizeof generator_settings.ip_address);
  // A failed Ethernet open ends as P1, whose message adds the address tried.
  if (dynamic_call("Pellam", PellamGen_init(1, kPellamModel, "", "", "ETHERNET", generator_settings.ip_address, "")) < 0)
    return false;
  char reply[100] = "";
  long s = PellamGen_read_IDN(1, reply, sizeof reply);
  // A failed first identity read is retried once, and only the retry's failure is shown, with
  // number 2.
  if (s < 0) s = dynamic_call("Pellam", PellamGen_read_IDN(1, reply, sizeof reply), 2);
  if (s >= 0 && identity_matches(InstrumentKind::kPellam, reply, "")) {
    copy_text(instrument_identity.pellam_sn, split_reply_fields(reply).field[2]);
    ui::set_value(panels.REP_PG2, REP_PG2_PELLAMSN, instrument_identity.pellam_sn);
    ui::set_value(panels.AC_SUMMARY, AC_SUMMARY_PELLAMSN, instrument_identity.pellam_sn);
  }
  char state[100] = "";
  if (dynamic_call("Pellam", PellamGen_read_Sim_TRun(1, state, sizeof state), 8) >= 0 &&
      std::string_view(state, strnlen(state, 10)).find("Running") != std::string_view::npos) {
    dynamic_call("Pellam", PellamGen_Sim_TRun(1), 9);
    wait_seconds(2.0);
    generator_running_flag = 0;
  }
  return true;
}

bool open_nmea_link() {
  char port[16];
  std::snprintf(port, sizeof port, "%d", pellam_link.comm_port);
  // Slot 2 is the serial NMEA link on the Pellam comm port. It is opened here for the check and
  // again after the scenario for the acquisition.
  return dynamic_call("Pellam", PellamGen_init_Serial(2, kPellamModel, "", "", "RS232", port, "")) >= 0;
}

// Step 7: the generator answers its network address over the NMEA link.
bool nmea_link_checked() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    char text[100] = "";
    // Each of the two attempts is judged only by the text that generator_link_reply receives.
    PellamGen_read_IP(2, text, sizeof text);
    if (generator_link_reply(std::string_view(text, strnlen(text, sizeof text)))) return true;
  }
  return false;
}

void configure_test_set() {
  if (dynamic_uses_brask()) {
    char mode[] = "ADSBO";
    // ADSBO mode is set first and given 4 s before the port, resets and losses are sent.
    dynamic_call("Brask", driver.Quorvin2_inst(1, mode), 9);
    wait_seconds(4.0);
    dynamic_call("Brask", driver.Quorvin2_Inst_Port(1, static_cast<short>(brask_link.port)), 10);
    dynamic_call("Brask", driver.Quorvin2_Meas_MinMaxReset(1, 7), 11);
    // The four cable losses and the history sync carry no number, so their failures write no
    // diagnostic line.
    dynamic_call("Brask", driver.Quorvin2_Inst_Direct_Top(1, brask_link.cable_loss_top_direct_db));
    dynamic_call("Brask", driver.Quorvin2_Inst_Direct_Btm(1, brask_link.cable_loss_bottom_direct_db));
    dynamic_call("Brask", driver.Quorvin2_Inst_Antenna_Top(1, brask_link.cable_loss_top_antenna_db));
    dynamic_call("Brask", driver.Quorvin2_Inst_Antenna_Btm(1, brask_link.cable_loss_bottom_antenna_db));
    dynamic_call("Brask", driver.Quorvin2_AdsbO_Meas_History_Sync(1, 0));
  } else {
    dynamic_call(kCalderModel, AtcCalder_Sys_Antenna_Connect(1, calder_link.port), 16);
    dynamic_call(kCalderModel, AtcCalder_Sys_Unit_Power(1, "DBM"), 17);
    dynamic_call(kCalderModel, AtcCalder_Sys_Unit_Distance(1, "FEET"), 18);
    dynamic_call(kCalderModel, AtcCalder_History_Sync(1, 1), 19);
  }
}

// Step 12: the operator sets the aircraft airborne, unless told not to ask again.
void ask_airborne() {
  // A nonzero dynamic_intervention skips the question.
  if (app_settings.dynamic_intervention != 0) return;
  ui::hide_panel(panels.initializing_popup);
  // Return answers OK, as on any question with the keyboard in it.
  ui::set_active_ctrl(panels.DYNAINTER, DYNAINTER_OK);
  {
    const DialogWait waiting(panels.DYNAINTER);
    ui::display_panel(panels.DYNAINTER);
    popup_done_flag = 0;
    while (!popup_done_flag && !abort_flag) ui::wait_for_events();
    ui::hide_panel(panels.DYNAINTER);
  }
  // The check box is read after either ending of the wait; once it is checked, later tests skip
  // the question.
  ui::get_value(panels.DYNAINTER, DYNAINTER_CHECKBOX, app_settings.dynamic_intervention);
}

int start_test() {
  close_block_flag = 0;
  start_static_progress();
  // The logs live only for this call: log_squitter_data uses them before start_test returns, and
  // fail_setup closes the ones already opened.
  DynamicLog adsb, nmea;

  if (app_settings.dynamic_auto_config) {
    fill_comm_port_lists();
    const int found = find_instrument_ports(1, panels.INST_SETUP, INST_SETUP_STARTBUTTON);
    // A port-search result in this range ends the start before anything is opened or the display
    // changes; the error-table row shown is -9 - found.
    if (found >= kPortSearchBraskNotFound && found <= kPortSearchNetworkFailed) {
      show_error(-9 - found);  // -10 .. -13
      discard_static_progress();
      return 0;
    }
  }

  for (int box : {INST_SETUP_TEXTBOX, INST_SETUP_NMEADATA}) {
    int lines = 0;
    ui::get_num_text_box_lines(panels.INST_SETUP, box, lines);
    // A count of -1 deletes every line, and empty boxes are left alone.
    if (lines > 0) ui::delete_text_box_lines(panels.INST_SETUP, box, 0, -1);
  }
  running_display();
  // The start button stays dimmed through the set-up until fail_setup or the acquisition undims
  // it.
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed, 1);
  show_dynamic_initializing(false);
  set_dynamic_setup_busy(1);

  SetupFailure failure{};
  if (!open_test_set(&failure)) return fail_setup(failure, adsb, nmea);
  refresh_static_progress();
  if (!open_generator()) return fail_setup(SetupFailure::P1, adsb, nmea);
  refresh_static_progress();
  if (!open_nmea_link()) return fail_setup(SetupFailure::P2, adsb, nmea);
  if (!nmea_link_checked()) return fail_setup(SetupFailure::P3, adsb, nmea);
  // The NMEA slot stays closed while the logs open and both instruments are configured; it is
  // reopened below, where a failure ends as P4.
  PellamGen_close(2);
  refresh_static_progress();

  // A failed backup and a failed open both end as T2, with no log to close.
  switch (open_temp_log(adsb, "tmp_adsb_log", ".ads")) {
    case TempLogResult::kOpen:
      break;
    default:
      return fail_setup(SetupFailure::T2, adsb, nmea);
  }
  if (open_temp_log(nmea, "tmp_pellam_log", ".nme") != TempLogResult::kOpen)
    return fail_setup(SetupFailure::T4, adsb, nmea);
  refresh_static_progress();

  configure_test_set();
  refresh_static_progress();
  setup_dynamic_scenario();
  refresh_static_progress();
  if (!open_nmea_link()) return fail_setup(SetupFailure::P4, adsb, nmea);

  discard_static_progress();
  ask_airborne();
  show_dynamic_initializing(false);
  // log_squitter_data leaves everything closed and the tab idle, so nothing is left to unwind
  // here.
  log_squitter_data(adsb, nmea);
  return 0;
}

}  // namespace

int dynamic_test_control(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit || panel != panels.INST_SETUP || control != INST_SETUP_STARTBUTTON) return 0;
  // These resets run on every start-button commit, whatever action follows.
  progress_state.progress_total = 120;
  test_elapsed_seconds = 0.0;
  ui::set_value(panels.INST_SETUP, INST_SETUP_TESTTIME, "00:00:00");
  dynamic_diagnostic("");
  std::string label;
  ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
  // The flag and the label must agree. A start needs the flag at 1 and the Start label, and a stop
  // needs the flag at 0 and the Stop label; any other pairing only resets the fields above.
  if (acquisition_idle_flag == 1 && label == kStart) return start_test();
  if (acquisition_idle_flag == 0 && label == kStop) {
    // A stop dims the button, shows the stopped display and sets the idle flag to 1; nothing is
    // closed here.
    ui::set_attribute(panel, control, ui::CtrlAttr::Dimmed, 1);
    show_stopped_display();
    acquisition_idle_flag = 1;
  }
  return 0;
}

void register_dynamic_callbacks() {
  ui::register_callback("dynamic_test_control", dynamic_test_control);
  ui::register_callback("dynamic_inst_setup", dynamic_inst_setup);
  ui::register_callback("read_dynamic_inst_setup", read_dynamic_inst_setup);
}

}  // namespace varnel
