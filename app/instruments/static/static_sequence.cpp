/*
 * Runs the static 1090ES and UAT tests through one sequence body. The two commit callbacks select
 * a row of kLinks, and run_static_test wraps run_static_steps. That body reads the link settings,
 * optionally searches the ports and loads the initializing popup. It then prepares the Calder,
 * opens the generator when it supplies the position, leads the operator through the airborne and
 * ground interventions with a capture pass after each, stores the capture and releases the
 * instruments. setup_cancel_flag, raised by the operator's Abort, is checked between the steps.
 * cancel_check and common_exit are the shared ways out: they hide the popups, clear the busy
 * state, discard the progress dialog and reset the GPS fix lamp.
 */
#include "app/instruments/static/static_sequence.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/core/busy_lock.h"
#include "app/core/error_panel.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/keypads.h"
#include "app/core/panels.h"
#include "app/core/record_commands.h"
#include "app/core/serial_ports.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/page_helpers.h"
#include "app/instruments/static/calder_prepare.h"
#include "app/instruments/static/port_search.h"
#include "app/instruments/static/raw_monitors.h"
#include "app/instruments/static/setup_busy.h"
#include "app/instruments/static/static_generator.h"
#include "app/instruments/static/static_progress.h"
#include "platform/sys/clock.h"
#include "platform/ui/ui.h"

namespace varnel {

// Written by user_intervention_done and cleared at each intervention. When it is 1, the capture
// pass that follows that intervention is left out, but the sequence goes on.
int32_t popup_skip_flag = 0;

namespace {

// What tells the two static tests apart.
struct StaticLinkRow {
  StaticLink link;
  // The query button on the CALDER page; run_for runs a row only when both its link and this
  // control match the event.
  int control;
  const char* prefix;
  const char* extension;
  // Buffer of kPathSize chars. store_static_capture writes either the stored file's name or
  // kNoFile into it.
  char* path;
  // Control on the ADSB page that shows the stored file's name.
  int file_control;
};

// Each of the two links has exactly one row, so run_for runs at most one test per click.
const StaticLinkRow kLinks[] = {
    {StaticLink::k1090, CALDER_ADSB_QUERY, "adsb_log_", ".ads", adsb_file_path, ADSB_ADSBFILE},
    {StaticLink::kUat, CALDER_UAT_QUERY, "uat_log_", ".uat", uat_file_path, ADSB_UATFILE},
};

// Where the popups stand: beside the page's settings, lamp and test time and below the
// sequence's progress dialog (180, 345 on the screen), and the intervention over the text
// box, so that none hides another.
constexpr int kSequenceInitTop = 140, kSequenceInitLeft = 560;
constexpr int kInterventionTop = 430, kInterventionLeft = 300;

// Also makes the popup's Abort button visible each time the text changes.
void show_popup_text(const char* desc) {
  const int popup = panels.initializing_popup;
  ui::set_value(popup, STATICINIT_DESC, desc);
  ui::set_attribute(popup, STATICINIT_ABORT, ui::CtrlAttr::Visible, 1);
}

// An empty capture only shows a diagnostic and leaves the path and file control as they were.
// Otherwise store_data_file answers "PASS" on success or a message, which is shown. Either way the
// path and file control are updated and the capture text is cleared.
void store_static_capture(const StaticLinkRow& row) {
  if (capture_text.length == 0) {
    show_static_diagnostic("Diagnostic Message:  No data to store.");
    return;
  }
  const std::string name = static_capture_name(row.prefix, row.extension);
  const std::string result = store_data_file(std::string_view(capture_text.text, capture_text.length), name.c_str(), 0);
  if (result == "PASS") {
    // snprintf cuts a name longer than kPathSize - 1 chars to fit the buffer.
    std::snprintf(row.path, kPathSize, "%s", name.c_str());
    ui::set_value(panels.ADSB, row.file_control, std::string(file_name_part(name)));
  } else {
    std::snprintf(row.path, kPathSize, "%s", kNoFile);
    ui::set_value(panels.ADSB, row.file_control, kNoFile);
    show_static_diagnostic("Diagnostic Message:  " + result);
  }
  clear_capture_text();
}

// Clearing generator_running_flag on a cancel makes the next run open the generator and set up its
// scenario again, since both steps depend on that flag being 0.
void common_exit() {
  if (setup_cancel_flag) generator_running_flag = 0;
  ui::hide_panel(panels.initializing_popup);
  ui::hide_panel(panels.INTERVENT);
  set_static_setup_busy(0);
  discard_static_progress();
  if (setup_cancel_flag) {
    show_static_diagnostic("Diagnostic Message:  Acquisition was aborted.");
    // Cleared only after the abort message is shown, so the next run starts without a pending
    // cancel.
    setup_cancel_flag = 0;
  }
  ui::set_value(panels.CALDER, CALDER_GPSFIX, 1);
  ui::set_attribute(panels.CALDER, CALDER_GPSFIX, ui::CtrlAttr::OnColor, 0xFF0000);
  ui::set_attribute(panels.CALDER, CALDER_GPSFIX, ui::CtrlAttr::LabelText, "No GPS Position Fix");
}

// Only position_source 1 counts here. Any nonzero value still shows the generator's fields on the
// summary page.
bool generator_is_source() { return generator_settings.position_source == 1; }

// What a cancel does with the generator (when it supplies the position).
enum class GeneratorOnCancel { kRelease, kCancelRelease };

// Releases the instruments and leaves when the operator pressed Abort.
bool cancel_check(GeneratorOnCancel generator = GeneratorOnCancel::kRelease) {
  // With no cancel pending it returns false and touches nothing. Otherwise it releases the Calder,
  // then the generator when that is the source, runs common_exit and returns true so that the
  // caller leaves.
  if (!setup_cancel_flag) return false;
  release_calder();
  if (generator_is_source()) {
    if (generator == GeneratorOnCancel::kCancelRelease)
      cancel_release_generator();
    else
      release_generator();
  }
  common_exit();
  return true;
}

// The port search of a test start. False when the run ends here.
bool auto_configure(int panel, int control) {
  // The port lists are refilled even when a cancel is already pending.
  fill_comm_port_lists();
  if (!setup_cancel_flag) {
    const int result = find_instrument_ports(1, panel, control);
    // A Brask or Calder that is not found ends the run with error -10 or -11. The busy state is
    // not yet set at this point, so only the progress dialog needs discarding.
    if (!setup_cancel_flag && (result == kPortSearchBraskNotFound || result == kPortSearchCalderNotFound)) {
      show_error(result == kPortSearchBraskNotFound ? -10 : -11);
      discard_static_progress();
      return false;
    }
  }
  if (setup_cancel_flag) {
    // The generator is released only when it was running and supplies the position.
    if (generator_running_flag && generator_is_source()) release_generator();
    common_exit();
    return false;
  }
  return true;
}

void run_static_steps(const StaticLinkRow& row, int panel) {
  // refresh_static_progress counts in seconds, so with this total the dialog reaches 100 after 120
  // s of setup.
  progress_state.progress_total = 120;
  progress_state.progress_step = 0;
  copy_text(app_settings.atc_generator, kCalderModel);
  // Cleared before any step, so an Abort from an earlier run cannot end this one.
  setup_cancel_flag = 0;
  start_static_progress();
  show_static_diagnostic("");
  ui::set_value(panels.CALDER, CALDER_TESTTIME, "00:00:00");
  ui::delete_text_box_lines(panels.CALDER, CALDER_TEXTBOX, 0, -1);
  sequence_stop_flag = 0;
  ui::get_value(panels.CALDER, CALDER_COMMPORT, calder_link.comm_port);
  ui::get_value(panels.CALDER, CALDER_BAUDRATE, calder_link.baud_rate);
  // Framing is fixed at 8 data bits, parity 0 and 1 stop bit; only the port and baud rate come
  // from the page.
  calder_link.data_bits = 8;
  calder_link.parity = 0;
  calder_link.stop_bits = 1;
  if (app_settings.static_auto_config && !auto_configure(panel, row.control)) return;

  set_static_setup_busy(1);
  // Any popup left by an earlier run is discarded before loading a new one, so at most one exists.
  if (panels.initializing_popup > 0) ui::discard_panel(panels.initializing_popup);
  panels.initializing_popup = ui::load_panel(panels.CALDER, kInstrumentUir, STATICINIT);
  if (panels.initializing_popup <= 0) {
    // Reset to 0 so that the later positive-handle checks skip the failed popup.
    panels.initializing_popup = 0;
    discard_static_progress();
    set_static_setup_busy(0);
    return;
  }
  ui::set_panel_position(panels.initializing_popup, kSequenceInitTop, kSequenceInitLeft);
  show_popup_text("Initializing...");
  ui::display_panel(panels.initializing_popup);
  refresh_static_progress();

  ui::get_value(panels.CALDER, CALDER_RFPORT, calder_link.port);
  switch (prepare_calder(kSequencePreparation)) {
    // A cancel during preparation leaves through common_exit; the Calder itself is not released
    // here.
    case PrepareResult::kCancelled:
      if (generator_running_flag && generator_is_source()) release_generator();
      common_exit();
      return;
    case PrepareResult::kFailed:
    case PrepareResult::kNotOpened:  // only the dynamic preparation gives it
      // A failure leaves without common_exit, so the GPS lamp and the abort message are left
      // untouched.
      ui::hide_panel(panels.initializing_popup);
      set_static_setup_busy(0);
      discard_static_progress();
      return;
    case PrepareResult::kReady:
      break;
  }
  refresh_static_progress();
  // The generator is opened only when it supplies the position and is not already running from an
  // earlier run.
  if (!generator_running_flag && generator_is_source()) {
    const GeneratorOpen opened = open_static_generator();
    if (opened != GeneratorOpen::kOk) {
      release_calder();
      check_status(PellamGen_close(1));
      // A serial failure closes PellamGen session 2 as well as session 1.
      if (opened == GeneratorOpen::kSerialFailed) check_status(PellamGen_close(2));
      set_static_setup_busy(0);
      ui::hide_panel(panels.initializing_popup);
      discard_static_progress();
      return;
    }
  }
  if (!setup_cancel_flag) check_status(AtcCalder_Sys_Antenna_Connect(1, calder_link.port));
  if (!setup_cancel_flag && generator_is_source()) {
    show_popup_text("Initializing...");
    show_static_progress(true);
    // The scenario is set up only when the generator is not yet running; if that fails, the run
    // ends through common_exit.
    if (!generator_running_flag && !setup_static_scenario()) {
      common_exit();
      return;
    }
  }
  show_static_progress(false);
  // Up to this point a cancel uses cancel_release_generator; the later checks take the plain
  // release.
  if (cancel_check(GeneratorOnCancel::kCancelRelease)) return;

  wait_for_gps_fix(row.link);
  // Once the fix is awaited, the 1090ES run sets the history state and the UAT run stops its
  // monitor, before acquiring.
  check_status(row.link == StaticLink::k1090 ? AtcCalder_History_State(1, 0) : AtcCalder_Uat_Adsb_Monitor_Stop(1));
  if (cancel_check()) return;

  show_popup_text("Acquiring...");
  ui::process_system_events();
  intervention("Set the UUT to Airborne.");
  // Only the UAT run empties the capture text before its airborne pass.
  if (row.link == StaticLink::kUat) clear_capture_text();
  if (!popup_skip_flag && !setup_cancel_flag) {
    double t0 = sys::timer_seconds();
    if (row.link == StaticLink::k1090) {
      // For 1090ES, measure_uf4 moves t0 to the start of its last try, and that time becomes the
      // airborne window's start. The UAT pass gets the time taken just before.
      measure_uf4(&t0);
      if (cancel_check()) return;
    }
    capture_register_pass(row.link == StaticLink::k1090 ? CapturePass::kAirborne1090 : CapturePass::kAirborneUat, t0);
  }
  if (cancel_check()) return;
  intervention("Set the UUT to Ground.");
  // A SKIP at this intervention leaves out the surface pass, but the antenna capture and the store
  // still follow.
  if (!popup_skip_flag && !setup_cancel_flag)
    capture_register_pass(row.link == StaticLink::k1090 ? CapturePass::kSurface1090 : CapturePass::kSurfaceUat, 0.0);
  if (cancel_check()) return;
  capture_antenna();

  // The program's own abort (a quit or a mode change) ends every wait at once, so what the
  // run holds then is cut short. Stored under the normal name it would read back as a whole
  // capture, its missing registers as the aircraft's own findings: it is dropped, as the
  // operator's Abort drops it.
  if (abort_flag)
    show_static_diagnostic("Diagnostic Message:  Acquisition was aborted.");
  else
    store_static_capture(row);
  release_calder();
  // The operator is asked about the generator only when it supplies the position and is still
  // running.
  if (generator_is_source() && generator_running_flag) ask_generator_continue();
  common_exit();
}

// The capture text belongs to one run: whatever an aborted or failed run left in it must
// not reach the next run's file. The window ignores its close box for the whole run, on
// every way out of it cleared again.
void run_static_test(const StaticLinkRow& row, int panel) {
  clear_capture_text();
  close_block_flag = 1;
  run_static_steps(row, panel);
  close_block_flag = 0;
  clear_capture_text();
}

int run_for(StaticLink link, int panel, int control, int event) {
  // Only commit events on the CALDER page start a test; every other event is ignored. The callback
  // always returns 0.
  if (event != ui::kEventCommit || panel != panels.CALDER) return 0;
  for (const StaticLinkRow& row : kLinks)
    if (row.link == link && row.control == control) run_static_test(row, panel);
  return 0;
}

}  // namespace

void intervention(const char* instruction) {
  ui::set_value(panels.INTERVENT, INTERVENT_DESC, instruction);
  ui::set_panel_position(panels.INTERVENT, kInterventionTop, kInterventionLeft);
  // Return answers OK, as on any question with the keyboard in it.
  ui::set_active_ctrl(panels.INTERVENT, INTERVENT_OK);
  // Return on the keyboard answers OK because OK is made the active control before the popup
  // shows.
  const DialogWait waiting(panels.INTERVENT);
  ui::display_panel(panels.INTERVENT);
  popup_done_flag = 0;
  // Both flags are cleared after the popup shows but before events are processed, so only a click
  // during this wait counts. On an abort or cancel the skip flag stays 0, so callers also test
  // setup_cancel_flag.
  popup_skip_flag = 0;
  while (!abort_flag && !setup_cancel_flag && !popup_done_flag) ui::wait_for_events();
  ui::hide_panel(panels.INTERVENT);
}

std::string static_capture_name(const char* prefix, const char* extension) {
  // Also records the test date and time in aircraft_summary as a side effect, so each name sets
  // the summary's time.
  copy_text(aircraft_summary.test_date, sys::date_text());
  copy_text(aircraft_summary.test_time, sys::time_text());
  std::string date = aircraft_summary.test_date, time = aircraft_summary.test_time;
  std::replace(date.begin(), date.end(), '-', '_');
  std::replace(time.begin(), time.end(), ':', '_');
  // For the UAT row this gives folder + "uat_log_" + date + "_" + time + ".uat", with the date's
  // "-" and the time's ":" replaced by "_".
  return static_log_folder() + prefix + date + "_" + time + extension;
}

int adsb_data_query(int panel, int control, int event, void*, int, int) {
  return run_for(StaticLink::k1090, panel, control, event);
}

int uat_data_query(int panel, int control, int event, void*, int, int) {
  return run_for(StaticLink::kUat, panel, control, event);
}

int user_intervention_done(int panel, int control, int event, void*, int, int) {
  // Any committing control ends the wait. Only INTERVENT_SKIP sets the skip flag; every other
  // control clears it.
  if (event != ui::kEventCommit || panel != panels.INTERVENT) return 0;
  popup_done_flag = 1;
  popup_skip_flag = control == INTERVENT_SKIP ? 1 : 0;
  return 0;
}

void register_static_callbacks() {
  // The names are the ones the panel files use to find their callbacks, so each must match its
  // panel file's entry exactly.
  ui::register_callback("adsb_data_query", adsb_data_query);
  ui::register_callback("uat_data_query", uat_data_query);
  ui::register_callback("user_intervention_done", user_intervention_done);
  ui::register_callback("abort_test_cb", abort_test_cb);
  ui::register_callback("acquisition_calder", acquisition_calder);
  ui::register_callback("brask_data_query", brask_data_query);
  ui::register_callback("port_select", port_select);
  ui::register_callback("static_auto_config", static_auto_config);
  ui::register_callback("autoconfig_toggle", autoconfig_toggle);
  ui::register_callback("user_dynamic_intervention_done", user_dynamic_intervention_done);
}

}  // namespace varnel
