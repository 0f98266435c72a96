/*
 * Runs one dynamic ADS-B acquisition. Records from the selected test set's history go to the ADS-B
 * log, NMEA text from the Pellam generator goes to the NMEA log, and afterwards both logs are
 * closed and copied to dated names. log_squitter_data starts the history, waits up to 15 s for a
 * first squitter and starts the simulation. It then calls Loop::iterate until
 * acquisition_idle_flag or abort_flag is set, and calls finish in every case. The two test sets
 * differ only through a TestSetRow, chosen by whether app_settings.atc_generator names Brask.
 */
#include "app/instruments/dynamic/acquisition.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/core/aircraft_summary.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/dynamic/acquisition_parts.h"
#include "app/instruments/dynamic/squitter_log.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/page_helpers.h"
#include "app/instruments/static/raw_monitors.h"
#include "app/instruments/static/setup_busy.h"
#include "platform/sys/clock.h"
#include "platform/sys/textfile.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr int kMaxRecords = kHistoryRecords;

// One history read of either test set: up to ten records.
using HistoryRead = HistoryOutputs;

// What the two test sets do differently in the acquisition.
struct TestSetRow {
  const char* model;
  long (*start_history)();
  long (*read_history)(HistoryRead& h);
  int first_read_failure_number;  // the first-squitter wait's failures beyond 10
  int read_failure_number;        // the loop's 11th read failure
  const char* no_squitter_text;
  bool (*sync_off)(std::string_view last_output);  // true when the sync is no longer pending
  void (*abort_history)();                         // history off (NMEA abort)
  void (*abort_sync_on)();
  void (*close)();
};

char brask_model[] = "Brask";

// Turns history sync on, then sets the history state three times, and returns only the status of
// the last state call.
long brask_start() {
  dynamic_call("Brask", driver.Quorvin2_AdsbO_Meas_History_Sync(1, 1), 12);
  long s = 0;
  for (int i = 0; i < 3; ++i) s = dynamic_call("Brask", driver.Quorvin2_AdsbO_Meas_History_State(1, 1), 14);
  return s;
}

long brask_read(HistoryRead& h) {
  return driver.Quorvin2_read_AdsbO_Meas_HistoryType(1, h.counts, h.messages, h.times, h.channels, h.types);
}

// The signed counts from Calder are copied into the shared unsigned counts, and negative counts
// become 0.
long calder_read(HistoryRead& h) {
  long counts[4] = {};
  const long s =
      AtcCalder_read_History_Data(1, counts, h.messages, sizeof h.messages, h.times, sizeof h.times, h.channels, h.types);
  for (int i = 0; i < 4; ++i) h.counts[i] = counts[i] > 0 ? static_cast<unsigned long>(counts[i]) : 0;
  return s;
}

// test_set() indexes this array, so Brask must stay first and Calder second.
const TestSetRow kTestSets[] = {
    {"Brask", brask_start, brask_read, 0, 16,
     "Diagnostic Message:  ADS-B data not detected.  Check setup, e.g., RF cable, etc.",
     [](std::string_view) {
       // last_output is ignored here, and the sync counts as off whatever the driver call
       // returned.
       dynamic_call("Brask", driver.Quorvin2_AdsbO_Meas_History_Sync(1, 0), 15);
       return true;
     },
     [] { dynamic_call("Brask", driver.Quorvin2_AdsbO_Meas_History_State(1, 0), 17); },
     [] { dynamic_call("Brask", driver.Quorvin2_AdsbO_Meas_History_Sync(1, 1), 18); },
     [] {
       dynamic_call("Brask", driver.Quorvin2_AdsbO_Meas_History_State(1, 0));
       wait_seconds(1.0);
       dynamic_call("Brask", driver.Quorvin2_close(1));
     }},
    {"Calder", [] { return dynamic_call("Calder", AtcCalder_History_State(1, 1), 22); }, calder_read, 23, 24,
     "Diagnostic Message:  ADS-B data not detected.  Check setup, e.g., Calder AA Address, RF cable, etc.",
     [](std::string_view last_output) {
       // The sync stays pending (false) unless the ATC generator setting is Calder, some output
       // has been seen, the sync read succeeds with a nonzero state, and switching the sync off
       // succeeds. A false result is retried after the next record.
       if (std::strcmp(app_settings.atc_generator, kCalderModel) != 0 || last_output.empty()) return false;
       int state = 0;
       if (dynamic_call("Calder", AtcCalder_read_History_Sync(1, &state), 25) < 0 || state == 0) return false;
       return dynamic_call("Calder", AtcCalder_History_Sync(1, 0), 26) >= 0;
     },
     [] { dynamic_call("Calder", AtcCalder_History_State(1, 0), 27); },
     [] { dynamic_call("Calder", AtcCalder_History_Sync(1, 1), 28); },
     [] {
       dynamic_call("Calder", AtcCalder_History_State(1, 0));
       wait_seconds(1.0);
       dynamic_call("Calder", AtcCalder_Sys_Serial_FlowControl(1, 1));
       dynamic_call("Calder", AtcCalder_close(1));
     }},
};

const TestSetRow& test_set() { return kTestSets[dynamic_uses_brask() ? 0 : 1]; }

void write_failure_popup() {
  ui::message_popup("ERROR: Unable To Write File Data",
                    "Error While Writing To File!\nFile Write Error, Stored File Data May Be Corrupt!\n", "CONTINUE");
}

// Only the first ten characters are searched, so "Running" must lie wholly within them.
bool running(const char* state) { return std::string_view(state, strnlen(state, 10)).find("Running") != std::string_view::npos; }

// Reads the simulation state; a running simulation is started (start) or stopped.
void generator_state(bool start, int query_number, int toggle_number) {
  char state[260] = "";
  if (dynamic_call("Pellam", PellamGen_read_Sim_TRun(1, state, sizeof state), query_number) < 0) return;
  // The same Sim_TRun call both starts and stops the simulation, so the state read first keeps it
  // from toggling the wrong way. generator_running_flag changes only when the call succeeds, and a
  // failed state read changes nothing.
  if (start && !running(state)) {
    if (dynamic_call("Pellam", PellamGen_Sim_TRun(1), toggle_number) >= 0) generator_running_flag = 1;
  } else if (!start && running(state)) {
    if (dynamic_call("Pellam", PellamGen_Sim_TRun(1), toggle_number) >= 0) generator_running_flag = 0;
  }
}

// Default member initializers run in declaration order, so start is read before last_fix and
// last_nmea copy it. set is fixed at construction by the current generator setting.
struct Loop {
  Loop(DynamicLog& adsb_log, DynamicLog& nmea_log) : adsb(adsb_log), nmea(nmea_log) {}
  const TestSetRow& set = test_set();
  DynamicLog& adsb;
  DynamicLog& nmea;
  double start = sys::timer_seconds();
  double last_fix = start;
  double last_nmea = start;
  int type_code = 0;
  int read_failures = 0;
  int events = 0;
  int end_checks = 0;
  bool sync_pending = true;
  NmeaWatch watch;
  std::string last_output;

  void fail_write() {
    write_failure_popup();
    acquisition_idle_flag = 1;
  }

  void log_record(std::string_view message, std::string_view time, short channel, short type) {
    const double now = sys::timer_seconds();
    const int tc = squitter_type_code(message);
    // A fix_evidence of 2 lights the fix lamp green and any other nonzero value lights it yellow;
    // either one refreshes last_fix.
    if (tc >= 0) {
      type_code = tc;
      const int evidence = fix_evidence(tc);
      if (evidence) {
        set_lamp(panels.INST_SETUP, INST_SETUP_GPSFIX, evidence == 2 ? ui::kGreen : kLampYellow,
                 "GPS Position Fix");
        last_fix = now;
      }
    }
    // type_code keeps the last decoded code, so records with no code (negative tc) still repeat
    // this diagnostic while the kept code is in 20–22.
    if (type_code >= 20 && type_code <= 22)
      dynamic_diagnostic("Diagnostic Message:  Altitude source is GNSS.  Barometric altitude may not be present.");
    // More than 10 s without fix evidence turns the lamp red again.
    if (now - last_fix > 10.0)
      set_lamp(panels.INST_SETUP, INST_SETUP_GPSFIX, ui::kRed, "No GPS Position Fix");
    const std::string line = squitter_log_line(message, time, channel, type);
    show_live_text(panels.INST_SETUP, INST_SETUP_TEXTBOX, line);
    last_output = line;
    // A failed write sets the idle flag and skips the reset, so read_failures counts read errors
    // since the last logged record.
    if (!adsb.write_line(line)) return fail_write();
    read_failures = 0;
  }

  // True when the test ends at once (read failures).
  bool read_records() {
    HistoryRead h;
    const long s = set.read_history(h);
    if (s < 0) {
      // The 11th failure since the last logged record sets the idle flag, reports the status with
      // read_failure_number, and returns true so iterate stops before reading NMEA.
      if (++read_failures > 10) {
        acquisition_idle_flag = 1;
        dynamic_call(set.model, s, set.read_failure_number);
        return true;
      }
      return false;
    }
    for_each_history_entry(h.messages, h.times, h.counts, kMaxRecords, [&](std::string_view m, std::string_view t, int i) {
      // Once the idle flag is set, for example by a write failure, the callback logs nothing more
      // and returns false.
      if (acquisition_idle_flag) return false;
      log_record(m, t, h.channels[i], h.types[i]);
      // The sync is switched off only after the NMEA watch has validated, and the attempt is
      // repeated after each record until sync_off reports success.
      if (sync_pending && watch.valid()) sync_pending = !set.sync_off(last_output);
      return true;
    });
    return false;
  }

  void nmea_abort() {
    // The steps run in this order: history off, simulation stopped, a 2 s pause, then history sync
    // back on. The idle flag is set afterwards, and iterate returns false right after this call.
    set.abort_history();
    generator_state(false, 35, 36);
    // The logs keep their lines; the trailer follows them.
    sync_pending = true;
    wait_seconds(2.0);
    set.abort_sync_on();
    acquisition_idle_flag = 1;
    dynamic_diagnostic("Diagnostic Message:  Test Aborted.  No valid NMEA data detected.");
  }

  void end_check() {
    // Only every tenth call does the check. The test ends once more than 30 s have passed since
    // start and more than 10 s since the last NMEA text. It is then reported as completed if
    // flight_completed accepts the simulator's elapsed seconds (0 when they cannot be read)
    // against the nominal flight time.
    if (++end_checks % 10 != 0) return;
    end_checks = 0;
    const double now = sys::timer_seconds();
    if (now - start <= 30.0 || now - last_nmea <= 10.0) return;
    acquisition_idle_flag = 1;
    long seconds = 0;
    if (dynamic_call("Pellam", PellamGen_read_Sim_ETim(1, &seconds)) < 0) seconds = 0;
    dynamic_diagnostic(flight_completed(nominal_flight_seconds(generator_settings), seconds)
                           ? "Diagnostic Message:  Acquisition completed."
                           : "Diagnostic Message:  Test Aborted.  No valid NMEA data detected.");
  }

  void show_elapsed() {
    test_elapsed_seconds = sys::timer_seconds() - start;
    char text[32];
    format_elapsed_time(test_elapsed_seconds, text);
    ui::set_value(panels.INST_SETUP, INST_SETUP_TESTTIME, text);
  }

  // False when the loop is to end at once.
  bool iterate() {
    // System events are processed only on every tenth iteration.
    if (++events % 10 == 0) ui::process_system_events();
    if (read_records()) return false;
    const std::string text = read_nmea_text();
    if (!text.empty()) last_output = text;
    // The watch is fed, empty text included, only until it validates; a kAbort verdict aborts the
    // test and ends the loop.
    if (!watch.valid() && watch.feed(text) == NmeaWatch::State::kAbort) {
      nmea_abort();
      return false;
    }
    if (!acquisition_idle_flag && !text.empty()) {
      // last_nmea feeds end_check's 10 s silence rule, and text is logged only while the test is
      // still running.
      last_nmea = sys::timer_seconds();
      if (!nmea.write_scrambled(text)) fail_write();
    }
    if (!acquisition_idle_flag) end_check();
    show_elapsed();
    return true;
  }

  void first_squitter_wait() {
    // The wait returns when the first record before ';' (or the whole message text when there is
    // no ';') is 14 or 28 characters long. It also returns on abort or idle, or once 15 s have
    // passed since start. After ten read failures each further failure is reported with
    // first_read_failure_number, but the wait goes on.
    int failures = 0;
    for (;;) {
      HistoryRead h;
      const long s = set.read_history(h);
      if (s < 0 && ++failures > 10) dynamic_call(set.model, s, set.first_read_failure_number);
      const std::string_view messages(h.messages, strnlen(h.messages, sizeof h.messages));
      const std::size_t semi = messages.find(';');
      const std::size_t first = semi == std::string_view::npos ? messages.size() : semi;
      if (first == 14 || first == 28) return;
      ui::wait_for_events();
      if (abort_flag || acquisition_idle_flag || sys::timer_seconds() - start > 15.0) return;
    }
  }
};

void finish(const TestSetRow& set, DynamicLog& adsb, DynamicLog& nmea) {
  // The test date and time go into the aircraft summary before the test set is closed and the
  // summary read.
  copy_text(aircraft_summary.test_date, sys::date_text());
  copy_text(aircraft_summary.test_time, sys::time_text());
  set.close();
  test_set_connected = 0;
  release_generator();
  read_aircraft_summary();
  // Only the ADS-B log receives the trailer. A failed trailer write shows the popup, but the
  // closes and copies still go ahead.
  if (!adsb.write_plain(data_file_trailer(TrailerKind::Dynamic))) write_failure_popup();
  for (DynamicLog* log : {&adsb, &nmea})
    if (!log->close())
      ui::message_popup("WARNING: Unable To Close File",
                        "Unable To Close File!\nBad File Handle, Stored File Data May Be Corrupt!\n", "CONTINUE");
  show_stopped_display();
  set_dynamic_setup_busy(0);
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed, 0);

  // Date and time are read once, so both dated copies share one stamp.
  const std::string date = sys::date_text(), time = sys::time_text();
  const struct {
    const DynamicLog& log;
    const char* prefix;
    const char* extension;
    char* path;
    int control;
    const char* failure;
  } copies[] = {
      {adsb, "adsb_log_", ".ads", adsb_file_path, DYNA_MAIN_ADSBFILE,
       "Diagnostic Message:  Unable to create ADS-B data file."},
      {nmea, "pellam_log_", ".nme", nmea_file_path, DYNA_MAIN_NMEAFILE,
       "Diagnostic Message:  Unable to create NMEA data file."},
  };
  std::string kept;
  for (const auto& c : copies) {
    const std::string name = dated_log_name(c.prefix, date, time, c.extension);
    if (const sys::FileResult copied = copy_log_file(c.log.path(), name); !copied) {
      // A dated name taken by a folder, a device or a FIFO is left alone and named so.
      const std::string reason = sys::kind_refusal_text(copied);
      std::string failure = c.failure;
      // The reason goes in before the final period: "Diagnostic Message:  Unable to create ADS-B
      // data file." becomes "... data file (name: reason)." with the dated name.
      if (!reason.empty()) failure.insert(failure.size() - 1, " (" + name + ": " + reason + ")");
      dynamic_diagnostic(failure);
      // The temporary path of the failed log is collected for the single popup below.
      kept += c.log.path() + "\n";
      continue;
    }
    // The dated name is written into the global path buffer, cut to kPathSize, and its file-name
    // part is shown on the main panel.
    std::snprintf(c.path, kPathSize, "%s", name.c_str());
    ui::set_value(panels.DYNA_MAIN, c.control, std::string(file_name_part(name)));
  }
  // The temporary logs are complete (a full disk stops the copies, not what was logged) and
  // the next acquisition replaces them: the technician is told where they are.
  if (!kept.empty())
    ui::message_popup("ERROR: Unable To Write File Data",
                      "The Dated Copy Of The Log Could Not Be Written (Is The Disk Full?).\n"
                      "The Complete Log Is Kept In:\n" +
                          kept + "Copy It To A Safe Place Before The Next Acquisition Replaces It.\n",
                      "CONTINUE");
}

}  // namespace

// This is an exact comparison; any other generator setting selects the Calder row.
bool dynamic_uses_brask() { return std::strcmp(app_settings.atc_generator, brask_model) == 0; }

void show_stopped_display() {
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::LabelText, "Start Data Acquisition");
  set_lamp(panels.INST_SETUP, INST_SETUP_LED, ui::kRed, "Test Stopped");
  set_lamp(panels.INST_SETUP, INST_SETUP_GPSFIX, ui::kRed, "No GPS Position Fix");
}

std::string read_nmea_text() {
  // A second attempt happens only when nothing was waiting. Any failed call or empty read returns
  // an empty string, and abort_flag prevents further attempts.
  for (int attempt = 0; attempt < 2 && !abort_flag; ++attempt) {
    long waiting = 0;
    if (dynamic_call("Pellam", PellamGen_read_Bytes_Available(2, &waiting)) < 0) return {};
    if (waiting <= 0) continue;
    char buffer[1024] = {};
    long got = 0;
    // At most 1022 bytes are requested, and got is clamped again below, so the string never
    // exceeds 1022 bytes.
    if (dynamic_call("Pellam", PellamGen_readInstrData(2, waiting < 1022 ? waiting : 1022, buffer, &got)) < 0)
      return {};
    if (got <= 0) return {};
    const std::string text(buffer, static_cast<std::size_t>(got < 1022 ? got : 1022));
    show_live_text(panels.INST_SETUP, INST_SETUP_NMEADATA, text);
    return text;
  }
  return {};
}

void log_squitter_data(DynamicLog& adsb_log, DynamicLog& nmea_log) {
  acquisition_idle_flag = 0;
  Loop loop(adsb_log, nmea_log);
  loop.set.start_history();
  loop.first_squitter_wait();
  ui::hide_panel(panels.initializing_popup);
  // A wait that ran past 15 s shows the test set's no-squitter diagnostic.
  if (sys::timer_seconds() - loop.start > 15.0) dynamic_diagnostic(loop.set.no_squitter_text);
  // Starts the simulation if it is not running; 0 and 34 are the numbers passed to dynamic_call.
  generator_state(true, 0, 34);
  wait_seconds(2.0);
  // last_nmea and read_failures restart here, so the 10 s silence rule and the failure count both
  // run from the simulation start.
  loop.last_nmea = sys::timer_seconds();
  loop.read_failures = 0;
  // The do-while runs at least one iteration even if a flag was already set, and finish follows in
  // every case.
  do {
    if (!loop.iterate()) break;
  } while (!acquisition_idle_flag && !abort_flag);
  finish(loop.set, adsb_log, nmea_log);
}

}  // namespace varnel
