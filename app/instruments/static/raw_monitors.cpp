/*
 * Collects raw instrument output as text and stores it. A commit on either Calder dump button
 * toggles the button's label between Start and Stop. Start runs monitor_rs232, which prepares the
 * Calder and copies its serial bytes into the page's text box and a string. This continues until
 * Stop, abort, a full buffer or 500 passes after data first arrived, and then the string is stored
 * through the file dialog. The Brask monitor button opens the Brask over RS232, turns its ADS-B
 * history on and polls it into log lines until Stop or abort, then closes the Brask and stores the
 * text. test_set_connected lets the RF-port ring retune the open Brask.
 */
#include "app/instruments/static/raw_monitors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/busy_lock.h"
#include "app/core/driver_binding.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/record_commands.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/dynamic/squitter_log.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/page_helpers.h"
#include "app/instruments/static/calder_prepare.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

// Raised once the Brask's buffer reset succeeds and cleared after the close; port_select sends the
// RF port to the Brask only while this is 1.
int32_t test_set_connected = 0;

namespace {

// Passes allowed after the first bytes arrive; the pass whose count exceeds this raises
// sequence_stop_flag and ends the dump.
constexpr int kDumpPassesAfterData = 500;
// Bytes asked of the Calder per read; the 1024-byte chunk buffer holds that with room to spare.
constexpr long kChunk = 100;
constexpr char kMonitorStart[] = "ADS-B Data Monitor Start";
constexpr char kMonitorStop[] = "ADS-B Data Monitor Stop";

struct DumpButton {
  int control;
  const char* start;
  const char* stop;
  const char* file;
};
// Pairs each dump button with the two labels it toggles between; for any other control dump_of
// returns null, and acquisition_calder then ignores the event.
constexpr DumpButton kDumps[] = {
    {CALDER_DATA_DUMP, "ADS-B Data Dump Start", "ADS-B Data Dump Stop", "adsb.ads"},
    {CALDER_UAT_DUMP, "UAT Data Dump Start", "UAT Data Dump Stop", "uat.uat"},
};

const DumpButton* dump_of(int control) {
  for (const DumpButton& d : kDumps)
    if (d.control == control) return &d;
  return nullptr;
}

void stamp_test_time() {
  copy_text(aircraft_summary.test_date, sys::date_text());
  copy_text(aircraft_summary.test_time, sys::time_text());
}

// Stores the collected text through the file dialog; a failure stays on the diagnostic
// line. True when the line may be cleared.
bool store_collected(const std::string& text, const char* file) {
  stamp_test_time();
  const std::string result = store_data_file(text, file, 1);
  // An empty result or PASS counts as stored; any other text is the failure message and is shown.
  if (result.empty() || result == "PASS") return true;
  show_static_diagnostic("Diagnostic Message:  " + result);
  return false;
}

long brask_status(long status) { return check_status(status); }

}  // namespace

// The button's label holds its state. A commit while it reads anything but the Start label is a
// Stop press, which only raises sequence_stop_flag for the running loop and puts Start back.
// Otherwise the page's port and baud rate are read and the whole dump runs inside this callback.
int acquisition_calder(int panel, int control, int event, void*, int, int) {
  const DumpButton* d = dump_of(control);
  if (event != ui::kEventCommit || panel != panels.CALDER || !d) return 0;
  std::string label;
  ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
  if (label != d->start) {
    sequence_stop_flag = 1;
    ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, d->start);
    return 0;
  }
  sequence_stop_flag = 0;
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, d->stop);
  ui::get_value(panels.CALDER, CALDER_COMMPORT, calder_link.comm_port);
  ui::get_value(panels.CALDER, CALDER_BAUDRATE, calder_link.baud_rate);
  monitor_rs232(calder_link.comm_port, control);
  // The dump ended itself (failed preparation, the text limit or the pass count), so the Start
  // label is restored; an abort alone leaves the label as it is.
  if (sequence_stop_flag) ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, d->start);
  return 0;
}

void monitor_rs232(int port, int control) {
  show_static_diagnostic("");
  close_block_flag = 0;
  // A popup left from an earlier run is discarded before the new one is loaded, so only one handle
  // is held.
  if (panels.initializing_popup > 0) ui::discard_panel(panels.initializing_popup);
  // Any generator setting other than exactly "Brask" loads the popup on the Calder panel.
  const bool calder = std::strcmp(app_settings.atc_generator, "Brask") != 0;
  panels.initializing_popup = ui::load_panel(calder ? panels.CALDER : panels.BRASK, kInstrumentUir, STATICINIT);
  // A failed load leaves the handle at 0 and returns before any instrument is touched.
  if (panels.initializing_popup <= 0) {
    panels.initializing_popup = 0;
    return;
  }
  const int popup = panels.initializing_popup;
  ui::set_panel_position(popup, 200, 200);
  ui::set_value(popup, STATICINIT_DESC, "Initializing...");
  ui::set_attribute(popup, STATICINIT_ABORT, ui::CtrlAttr::Visible, 0);
  ui::set_panel_attribute(popup, ui::PanelAttr::Height, 60);
  ui::display_panel(popup);
  set_ui_busy(1);
  // Lets the popup paint before the preparation blocks.
  ui::process_system_events();

  calder_link.comm_port = port;
  // sequence_stop_flag is raised on a failed preparation so that acquisition_calder restores the
  // Start label.
  if (prepare_calder(kDumpPreparation) != PrepareResult::kReady) {
    sequence_stop_flag = 1;
    ui::hide_panel(popup);
    set_ui_busy(0);
    return;
  }
  ui::hide_panel(popup);
  set_ui_busy(0);
  show_static_diagnostic("User Intervention:  Initiate data dump.");

  std::string dump;
  bool arrived = false;
  int passes = 0;
  for (long pass = 1;; ++pass) {
    // Example: data first arrives on pass 7. Passes 8 through 507 count 1 to 500, and pass 508
    // reaches 501, so that pass still reads and then breaks.
    if (arrived && ++passes > kDumpPassesAfterData) sequence_stop_flag = 1;
    long waiting = 0;
    check_status(AtcCalder_read_Bytes_Available(1, &waiting));
    if (waiting != 0) {
      char chunk[1024] = {};
      long got = 0;
      check_status(AtcCalder_readInstrData(1, kChunk, chunk, &got));
      if (got > 0) {
        // The size is checked before appending, so the collected text never exceeds kRawTextLimit.
        if (dump.size() + static_cast<std::size_t>(got) > kRawTextLimit) {
          sequence_stop_flag = 1;  // the text is full: what came last is not kept
        } else {
          dump.append(chunk, static_cast<std::size_t>(got));
          ui::append_text_box(panels.CALDER, CALDER_TEXTBOX, std::string_view(chunk, static_cast<std::size_t>(got)));
          arrived = true;
        }
      }
    }
    // A pass that found nothing waiting pauses in the event processing, so a dump that
    // waits for the test set's output does not spin.
    if (waiting == 0) ui::wait_for_events();
    else if (pass % 10 == 0) ui::process_system_events();
    if (sequence_stop_flag || abort_flag) break;
  }
  // The Calder is released before the file dialog opens, so it is freed whatever the store
  // returns.
  release_calder();
  // An empty dump stores nothing; a failed store returns early so its message stays on the
  // diagnostic line.
  if (!dump.empty() && !store_collected(dump, control == CALDER_DATA_DUMP ? "adsb.ads" : "uat.uat")) return;
  show_static_diagnostic("");
}

// Uses the same label toggle as the Calder dump, with acquisition_idle_flag: a Stop press only
// raises the flag that the poll loop checks.
int brask_data_query(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit || panel != panels.BRASK || control != BRASK_ADSB_QUERY) return 0;
  show_static_diagnostic("");
  std::string label;
  ui::get_attribute(panel, control, ui::CtrlAttr::LabelText, label);
  if (label != kMonitorStart) {
    acquisition_idle_flag = 1;
    ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, kMonitorStart);
    return 0;
  }
  acquisition_idle_flag = 0;
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, kMonitorStop);
  ui::process_system_events();

  ui::get_value(panel, BRASK_COMMPORT, brask_link.comm_port);
  ui::get_value(panel, BRASK_BAUDRATE, brask_link.baud_rate);
  // The data bits, parity and stop bits are fixed; only the port and baud rate come from the page.
  brask_link.data_bits = 8;
  brask_link.parity = 0;
  brask_link.stop_bits = 1;
  driver.Quorvin2_init_Serial_Variables(1, brask_link.baud_rate, 8, 0, 1);
  char port[16];
  std::snprintf(port, sizeof port, "%d", brask_link.comm_port);
  char model[] = "Brask", empty[] = "", bus[] = "RS232";
  // Each open failure reports its status, restores the Start label and closes slot 1 before the
  // callback returns.
  auto give_up = [&](long status) {
    brask_status(status);
    ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, kMonitorStart);
    brask_status(driver.Quorvin2_close(1));
    return 0;
  };
  long s = driver.Quorvin2_init(1, model, empty, empty, bus, port, empty);
  if (s < 0) return give_up(s);
  driver.Quorvin2_Sys_Comm_Buffer_Rst(1);
  if ((s = driver.Quorvin2_Sys_Comm_Buffer_Rst(1)) < 0) return give_up(s);
  test_set_connected = 1;
  ui::process_system_events();
  char mode[] = "ADSBO";
  brask_status(driver.Quorvin2_inst(1, mode));
  wait_seconds(2.0);
  brask_status(driver.Quorvin2_Inst_Port(1, static_cast<short>(brask_link.port)));
  brask_status(driver.Quorvin2_AdsbO_Meas_History_State(1, 1));

  std::string text;
  while (!acquisition_idle_flag && !abort_flag) {
    ui::wait_for_events();  // the history is polled until Stop
    HistoryOutputs h;
    // A failed read ends the loop after this pass, and its entries are not walked because the
    // callback returns false at once.
    if (brask_status(driver.Quorvin2_read_AdsbO_Meas_HistoryType(1, h.counts, h.messages, h.times, h.channels,
                                                                 h.types)) < 0)
      acquisition_idle_flag = 1;
    for_each_history_entry(h.messages, h.times, h.counts, kHistoryRecords, [&](std::string_view message,
                                                                                std::string_view time, int i) {
      if (acquisition_idle_flag) return false;
      const std::string line = squitter_log_line(message, time, h.channels[i], h.types[i]);
      if (text.size() + line.size() > kRawTextLimit) {  // the store takes no more
        acquisition_idle_flag = 1;
        return false;
      }
      text += line;
      ui::append_text_box(panels.BRASK, BRASK_TEXTBOX, line);
      return true;
    });
  }
  // History is switched off and the Brask closed on every way out of the loop: Stop, abort or the
  // text limit.
  brask_status(driver.Quorvin2_AdsbO_Meas_History_State(1, 0));
  const long closed = brask_status(driver.Quorvin2_close(1));
  test_set_connected = 0;
  // A failed close forces the idle flag and the Start label.
  if (closed < 0) {
    acquisition_idle_flag = 1;
    ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, kMonitorStart);
  }
  // Whatever was collected is offered to the store even after a failed close.
  if (!text.empty()) store_collected(text, "adsb.ads");
  return 0;
}

// Saves the chosen RF port for the next monitor start, and applies it at once while the Brask is
// open.
int port_select(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit || panel != panels.BRASK || control != BRASK_PORT) return 0;
  ui::get_value(panel, control, brask_link.port);
  if (test_set_connected) brask_status(driver.Quorvin2_Inst_Port(1, static_cast<short>(brask_link.port)));
  return 0;
}

}  // namespace varnel
