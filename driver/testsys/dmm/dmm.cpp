/*
 * Routes each multimeter call for slot 1 or 2 to the HP34401A driver, the HP3478A driver, an
 * operator prompt for a simulated meter, or a layer status, choosing by the type text that
 * DMM_init stored in that slot. Both slots live in one file-level array, so every call works on
 * the texts and session left by the last DMM_init for its slot. DMM_conf also records the 34401A
 * trigger mode that later reads depend on. Averaging and equalizing are built on
 * DMM_readInstrData, one reading at a time, with a millisecond pause after each.
 */
#include "driver/testsys/dmm/dmm.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/dmm/hp34401a.h"
#include "driver/testsys/dmm/hp3478a.h"
#include "driver/testsys/dmm/meter_io.h"
#include "driver/testsys/operator.h"
#include "driver/testsys/pause.h"
#include "driver/testsys/slot_texts.h"

namespace quorvin {

namespace {

// Put in front of both revision texts by layer_revisions in DMM_revisionQuery.
constexpr const char* kRevisionPrefix = "41-2907-01, Rev. 1.5:";

// The driver a slot dispatches to; kInvalid covers any type text that matches none of the four
// names exactly, including a different letter case.
enum class Kind { k34401, k3478, kSimulated, kNotInstalled, kInvalid };

// One meter slot: the texts from DMM_init, the driver session and the trigger mode chosen by the
// last 34401A set-up.
struct DmmSlot {
  testsys::SlotTexts<41> texts;
  // Stays 0 for simulated and uninstalled slots and after a failed init; reset and close refuse a
  // real meter whose session is still 0.
  Session session = 0;
  // Per slot: a second meter's set-up must not change how this one is read.
  short trigger_mode = 0;
};

// Index 0 is slot 1 and index 1 is slot 2. Both are value-initialized at load and again by
// dmm_reset_layer.
DmmSlot g_slots[2];

// The kind is recomputed from the stored text on every call rather than kept in the slot.
Kind kind_of(const DmmSlot& slot) {
  if (std::strcmp(slot.texts.type, "HP34401A") == 0) return Kind::k34401;
  if (std::strcmp(slot.texts.type, "HP3478A") == 0) return Kind::k3478;
  if (std::strcmp(slot.texts.type, "SIMULATED") == 0) return Kind::kSimulated;
  if (std::strcmp(slot.texts.type, "NOT INSTALLED") == 0) return Kind::kNotInstalled;
  return Kind::kInvalid;
}

bool valid_slot(short slot) { return slot == 1 || slot == 2; }
// Assumes valid_slot has already passed; any other slot number would index outside g_slots.
DmmSlot& slot_of(short slot) { return g_slots[slot - 1]; }

// The layer's status for a slot that has no driver behind it.
Status no_driver(Kind kind) { return kind == Kind::kNotInstalled ? kDmmNotInstalled : kDmmInvalidDevice; }

// The Virtual DMM's reading prompt.
Status prompt_reading(double* value) {
  testsys::Question q;
  q.title = "Virtual DMM";
  q.message = "Enter DMM Measured Value\n (Default is 5.0)";
  q.buttons[0] = "ENTER";
  q.buttons[1] = "ABORT TEST";
  q.enter_button = 1;
  q.escape_button = 2;
  q.entry_length = 8;
  // Answer 2 is the ABORT TEST button. It sets the global abort flag, so later calls that check
  // aborted() refuse to run.
  if (testsys::ask(q) == 2) {
    test_exec_abort_flag = 1;
    return kDmmAbortFlagSet;
  }
  // Only the first 8 characters are parsed, so "12.345678901" is read as 12.34567. An empty entry,
  // or one that does not start with a number, gives the default 5.0.
  const std::string entry = q.entry.substr(0, 8);
  double v = 0;
  *value = std::sscanf(entry.c_str(), "%lf", &v) == 1 ? v : 5.0;
  return 0;
}

// Button 1 (FRONT) gives 1 and button 2 (REAR, also the active and Enter button) gives 0. This
// matches the 34401A driver's order of REAR then FRON. Any other answer, such as Escape on button
// 3, sets the abort flag.
Status prompt_terminals(short* terminals) {
  testsys::Question q;
  q.title = "Virtual DMM";
  q.message = "Select FRONT or REAR Terminals for measurement.\n(Default is REAR)";
  q.buttons[0] = "FRONT";
  q.buttons[1] = "REAR";
  q.buttons[2] = "ABORT TEST";
  q.active_button = 2;
  q.enter_button = 2;
  q.escape_button = 3;
  switch (testsys::ask(q)) {
    case 1: *terminals = 1; return 0;
    case 2: *terminals = 0; return 0;
    default:
      test_exec_abort_flag = 1;
      return kDmmAbortFlagSet;
  }
}

// Sends function and range, then auto-zero (bandwidth 200, impedance auto off), then a cleared
// display, then the trigger, then the integration time. There is a 2 ms pause between steps, and
// the first negative status stops the sequence.
Status conf_34401(DmmSlot& s, short function, double range, short resolution, short display, short auto_range,
                  short auto_zero, short trigger_mode) {
  using testsys::pause_ms;
  Status st = hp34401a_conf(s.session, function, auto_range, range, resolution);
  if (st < 0) return st;
  pause_ms(2);
  st = hp34401a_confMisc(s.session, auto_zero, 200.0, 0);
  if (st < 0) return st;
  pause_ms(2);
  st = hp34401a_display(s.session, display, "", 1);
  if (st < 0) return st;
  pause_ms(2);
  short source = 2;  // bus
  double cycles = 0.02;
  // Mode 1 uses immediate triggering with 10 cycles. Mode 2 uses the bus with 1 cycle at
  // resolution 0, otherwise 10. Any other mode stays on the bus with 0.02 cycles and is stored as
  // 3. The mode is stored before the trigger command is sent, so a failed send still changes how
  // later reads trigger.
  if (trigger_mode == 1) {
    s.trigger_mode = 1;
    source = 0;  // immediate
    cycles = 10;
  } else if (trigger_mode == 2) {
    s.trigger_mode = 2;
    cycles = resolution == 0 ? 1 : 10;
  } else {
    s.trigger_mode = 3;
  }
  // Arguments after source: auto delay on, a delay of 1e-6 that auto delay leaves unsent, and one
  // trigger and one sample per reading.
  st = hp34401a_confTrig(s.session, source, 1, 1e-6, 1, 1);
  if (st < 0) return st;
  pause_ms(2);
  // Every function but the two AC ones is given the integration; the driver takes it only
  // for DC volts, DC current and the resistances, and its refusal of the others (its
  // second argument) is the result, the meter being set up otherwise.
  if (function != 0 && function != 3) st = hp34401a_confIntegratTime(s.session, function, cycles);
  return st;
}

Status conf_3478(DmmSlot& s, short function, double range, short resolution, short display, short auto_range,
                 short auto_zero, short trigger_mode) {
  // Trigger modes 2 and 3 become driver codes 3 and 5; any other value is passed unchanged. For
  // example, trigger mode 3 at resolution 1 gives code 5 and 3 digits.
  short code = trigger_mode;
  if (trigger_mode == 2) code = 3;
  if (trigger_mode == 3) code = 5;
  Status st = hp3478a_config(s.session, function, auto_range, range, code);
  if (st < 0) return st;
  const short digits = code == 5 ? 3 : resolution == 0 ? 4 : 5;
  return hp3478a_setup(s.session, auto_zero, display, "", digits);
}

Status read_34401(DmmSlot& s, double* reading) {
  // A slot in trigger mode 1 triggers itself on INIT. Every other mode needs the bus trigger *TRG
  // between INIT and the fetch.
  Status st = testsys::meter::write_text(s.session, s.trigger_mode == 1 ? ":INIT;:FETC?" : "INIT;*TRG;FETC?");
  if (st < 0) return st;
  testsys::pause_ms(1);
  // A reading longer than the 21-byte buffer reaches parse_number cut short.
  char reply[21];
  st = testsys::meter::read_text(s.session, reply, sizeof reply);
  if (st < 0) return st;
  double v = 0;
  // The read's own status is kept on success, so a positive warning reaches the caller.
  if (!testsys::meter::parse_number(reply, &v)) return testsys::kInterpretReply;
  *reading = v;
  return st;
}

// -1 below, 0 equal within the comparison's tolerance, +1 above.
int compare(double a, double b) {
  // Relative tolerance of 1e-12 of the larger magnitude; for example, 1.0 and 1.0 + 1e-13 compare
  // equal. The a == b test also reports equal infinities as equal, since their difference is NaN.
  const double scale = std::fmax(std::fabs(a), std::fabs(b));
  if (std::fabs(a - b) <= 1e-12 * scale || a == b) return 0;
  return a < b ? -1 : 1;
}

}  // namespace

void _dmm_entry_point(char* module_name) {
  // The caller's buffer must hold 8 bytes for "dmm.lib" and its terminator.
  if (module_name) std::strcpy(module_name, "dmm.lib");
}

Status DMM_init(short slot, const char* type, const char* part_number, const char* option, const char* bus,
                const char* primary_address, const char* secondary_address) {
  if (!valid_slot(slot)) return kDmmParameter1;
  DmmSlot& s = slot_of(slot);
  testsys::SlotTexts<41> texts;
  // Texts are checked in a local copy first, so a refused text leaves the slot exactly as it was.
  if (Status st = texts.assign(type, part_number, option, bus, primary_address, secondary_address)) return st;
  s.texts = texts;
  // Cleared before the driver runs. Simulated, uninstalled and invalid slots keep their texts with
  // a zero session.
  s.session = 0;
  const std::string resource = s.texts.resource();
  Status st = 0;
  switch (kind_of(s)) {
    // The two drivers take the session pointer in different argument positions.
    case Kind::k34401: st = hp34401a_init(resource.c_str(), 0, 0, &s.session); break;
    case Kind::k3478: st = hp3478a_init(&s.session, resource.c_str(), 0, 0); break;
    case Kind::kSimulated: return 0;
    case Kind::kNotInstalled:
    case Kind::kInvalid: return no_driver(kind_of(s));
  }
  // A failed init never leaves a half-open handle in the slot; a positive warning keeps the
  // session.
  if (st < 0) s.session = 0;
  return st;
}

Status DMM_conf(short slot, short function, double range, short resolution, short display, short auto_range,
                short auto_zero, short trigger_mode) {
  // The abort check comes before the slot check, so an abort is reported even for a bad slot
  // number.
  if (aborted()) return kDmmAbortFlagSet;
  if (!valid_slot(slot)) return kDmmParameter1;
  DmmSlot& s = slot_of(slot);
  switch (kind_of(s)) {
    case Kind::k34401: return conf_34401(s, function, range, resolution, display, auto_range, auto_zero, trigger_mode);
    case Kind::k3478: return conf_3478(s, function, range, resolution, display, auto_range, auto_zero, trigger_mode);
    case Kind::kSimulated: return 0;
    default: return no_driver(kind_of(s));
  }
}

Status DMM_checkTerminals(short slot, short* terminals) {
  if (aborted()) return kDmmAbortFlagSet;
  if (!valid_slot(slot)) return kDmmParameter1;
  if (!terminals) return kDmmParameter2;
  DmmSlot& s = slot_of(slot);
  switch (kind_of(s)) {
    case Kind::k34401: return hp34401a_checkTerminals(s.session, terminals);
    case Kind::k3478: return hp3478a_checkTerminals(s.session, terminals);
    // The simulated meter asks the operator instead of querying anything.
    case Kind::kSimulated: return prompt_terminals(terminals);
    default: return no_driver(kind_of(s));
  }
}

Status DMM_readInstrData(short slot, double* reading) {
  if (aborted()) return kDmmAbortFlagSet;
  if (!valid_slot(slot)) return kDmmParameter1;
  if (!reading) return kDmmParameter2;
  DmmSlot& s = slot_of(slot);
  switch (kind_of(s)) {
    case Kind::k34401: return read_34401(s, reading);
    // The 3478A driver does its own triggering and parsing; the 34401A path goes through
    // read_34401 and the stored trigger mode.
    case Kind::k3478: return hp3478a_measure(s.session, reading);
    case Kind::kSimulated: return prompt_reading(reading);
    default: return no_driver(kind_of(s));
  }
}

Status DMM_Average(short slot, long count, double* average) {
  if (!valid_slot(slot)) return kDmmParameter1;
  // Counts from 1 to 50 are accepted. A simulated slot asks the operator once instead of
  // averaging.
  if (DMM_invalidViInt32Range(count, 1, 50) || !average) return kDmmParameter2;
  const Kind kind = kind_of(slot_of(slot));
  if (kind == Kind::kSimulated) return prompt_reading(average);
  if (kind == Kind::k34401 || kind == Kind::k3478) return DMM_AverageMeasure(slot, count, average);
  return no_driver(kind);
}

Status DMM_Equalize(short slot, double tolerance, double* reading) {
  if (!valid_slot(slot)) return kDmmParameter1;
  // The tolerance is a percentage from 0.1 to 100 of the mean, as DMM_EqualizeMeasurement computes
  // it.
  if (DMM_invalidViReal64Range(tolerance, 0.1, 100.0) || !reading) return kDmmParameter2;
  const Kind kind = kind_of(slot_of(slot));
  if (kind == Kind::kSimulated) return prompt_reading(reading);
  if (kind == Kind::k34401 || kind == Kind::k3478) return DMM_EqualizeMeasurement(slot, tolerance, reading);
  return no_driver(kind);
}

// Does not check the slot itself; DMM_readInstrData does on the first reading. For example,
// readings 1, 2 and 3 with count 3 give 2.0. Any failed reading returns its status and leaves
// *average unwritten, and positive read warnings are dropped, since the result is 0.
Status DMM_AverageMeasure(short slot, long count, double* average) {
  if (aborted()) return kDmmAbortFlagSet;
  if (!average || count < 1) return kDmmParameter2;
  double sum = 0;
  for (long i = 0; i < count; ++i) {
    double v = 0;
    const Status st = DMM_readInstrData(slot, &v);
    if (st < 0) return st;
    sum += v;
    testsys::pause_ms(1);
  }
  *average = sum / static_cast<double>(count);
  return 0;
}

// Keeps the last four readings and their mean. It stops once the newest reading is within
// tolerance percent of the mean and has crossed to the other side of the mean since the previous
// pass, or equals it. For example, with window 1.00, 1.02, 0.99, 1.01 (mean 1.005, newest above),
// a next reading of 1.00 gives mean 1.005 with the newest below, and a deviation of 0.4975%, so a
// 1% tolerance ends with 1.005.
Status DMM_EqualizeMeasurement(short slot, double tolerance, double* reading) {
  if (!reading) return kDmmParameter2;
  double window[4];
  Status loop_status = 0;
  for (double& w : window) {
    loop_status = DMM_readInstrData(slot, &w);
    if (loop_status < 0) return loop_status;
    testsys::pause_ms(1);
  }
  auto mean_of = [&window] { return (window[0] + window[1] + window[2] + window[3]) / 4.0; };
  double mean = mean_of();
  int previous_side = compare(window[3], mean);
  for (int pass = 0;;) {
    window[0] = window[1];
    window[1] = window[2];
    window[2] = window[3];
    loop_status = DMM_readInstrData(slot, &window[3]);
    if (loop_status < 0) return loop_status;
    testsys::pause_ms(1);
    mean = mean_of();
    const int side = compare(window[3], mean);
    // compare(mean, 0.0) is 0 only for a mean of exactly zero, which counts as deviation 0 instead
    // of dividing by zero.
    const double deviation = compare(mean, 0.0) == 0 ? 0.0 : std::fabs(mean - window[3]) / std::fabs(mean) * 100.0;
    // Stable once the readings crossed or met their mean within the tolerance.
    if (deviation < tolerance && (side != previous_side || side == 0)) break;
    // Lets the UI run on passes 0, 20, 40 and so on during a long search.
    if (pass % 20 == 0) testsys::process_events();
    ++pass;
    // After 200 passes without settling, the current mean is still returned, together with
    // kDmmUnstable.
    if (pass >= 200) {
      loop_status = kDmmUnstable;
      break;
    }
    // An abort ends the loop with the current mean and the last read's status, not with
    // kDmmAbortFlagSet.
    if (aborted()) break;
    previous_side = side;
  }
  *reading = mean;
  return loop_status;
}

Status DMM_reset(short slot) {
  if (!valid_slot(slot)) return kDmmParameter1;
  DmmSlot& s = slot_of(slot);
  const Kind kind = kind_of(s);
  // Only real meters need an open session; simulated slots succeed and uninstalled or invalid ones
  // get their layer status.
  if ((kind == Kind::k34401 || kind == Kind::k3478) && s.session == 0) return kDmmNotInitialized;
  switch (kind) {
    case Kind::k34401: return hp34401a_reset(s.session);
    case Kind::k3478: return hp3478a_reset(s.session);
    case Kind::kSimulated: return 0;
    default: return no_driver(kind);
  }
}

Status DMM_close(short slot) {
  if (!valid_slot(slot)) return kDmmParameter1;
  DmmSlot& s = slot_of(slot);
  const Kind kind = kind_of(s);
  // Same session rule as DMM_reset.
  if ((kind == Kind::k34401 || kind == Kind::k3478) && s.session == 0) return kDmmNotInitialized;
  switch (kind) {
    case Kind::k34401: return hp34401a_close(s.session);
    case Kind::k3478: return hp3478a_close(s.session);
    case Kind::kSimulated: return 0;
    default: return no_driver(kind);
  }
}

Status DMM_selfTest(short slot, short* result, char* message) {
  if (aborted()) return kDmmAbortFlagSet;
  if (!valid_slot(slot)) return kDmmParameter1;
  DmmSlot& s = slot_of(slot);
  switch (kind_of(s)) {
    case Kind::k34401: return hp34401a_selfTest(s.session, result, message);
    case Kind::k3478: return hp3478a_selfTest(s.session, result, message);
    // A simulated slot leaves result and message untouched.
    case Kind::kSimulated: return 0;
    default: return no_driver(kind_of(s));
  }
}

Status DMM_errorQuery(short slot, long* code, char* message) {
  if (aborted()) return kDmmAbortFlagSet;
  if (!valid_slot(slot)) return kDmmParameter1;
  DmmSlot& s = slot_of(slot);
  switch (kind_of(s)) {
    case Kind::k34401: return hp34401a_errorQuery(s.session, code, message);
    case Kind::k3478: return hp3478a_errorQuery(s.session, code, message);
    // A simulated slot leaves code and message untouched.
    case Kind::kSimulated: return 0;
    default: return no_driver(kind_of(s));
  }
}

Status DMM_errorMessage(short slot, Status code, char* message) {
  if (!message) return kDmmParameter2;
  // The code is normalized before lookup, so the layer table and the drivers see the same form.
  code = varnel::io::normalized_status(code);
  // Written first, so a code that no table knows keeps this text even when the lookup below fails.
  std::snprintf(message, testsys::kMessage, "%s", "Unknown Error Code.");
  static constexpr varnel::io::StatusText kTexts[] = {
      {kDmmFunctionNotAvailable, "Function Not Available"},
      {kDmmInvalidDevice, "Invalid Device Selected"},
      {kDmmNotInstalled, "Device Not Installed"},
      {kDmmAbortFlagSet, "Test Exec. Abort Flag Set"},
      {kDmmParameter1, "Parameter 1 Out-Of-Range."},
      {kDmmParameter2, "Parameter 2 Out-Of-Range."},
      {kDmmNotInitialized, "Instrument Not Initialized"},
      {kDmmUnstable, "Unable to Obtain Stable Readings"},
  };
  // Layer codes are resolved before the slot check and therefore work with any slot number.
  if (testsys::layer_text(code, kTexts, message)) return 0;
  if (!valid_slot(slot)) return kDmmParameter1;
  DmmSlot& s = slot_of(slot);
  switch (kind_of(s)) {
    case Kind::k34401: return hp34401a_errorMessage(s.session, code, message);
    case Kind::k3478: return hp3478a_errorMessage(s.session, code, message);
    case Kind::kSimulated:
      std::snprintf(message, testsys::kMessage, "%s", " This is a simulated error string ");
      return 0;
    default: return no_driver(kind_of(s));
  }
}

Status DMM_revisionQuery(short slot, char* driver_revision, char* instrument_revision) {
  if (aborted()) return kDmmAbortFlagSet;
  if (!valid_slot(slot)) return kDmmParameter1;
  if (!driver_revision || !instrument_revision) return kDmmParameter2;
  DmmSlot& s = slot_of(slot);
  // Both texts stay "SIMULATED" for a simulated slot, since no driver writes them.
  char driver_text[testsys::kMessage] = "SIMULATED";
  char instrument_text[testsys::kMessage] = "SIMULATED";
  Status st = 0;
  switch (kind_of(s)) {
    case Kind::k34401: st = hp34401a_revisionQuery(s.session, driver_text, instrument_text); break;
    case Kind::k3478: st = hp3478a_revisionQuery(s.session, driver_text, instrument_text); break;
    case Kind::kSimulated: break;
    default: return no_driver(kind_of(s));
  }
  // Runs even after a failed driver query, and the driver status is returned afterwards.
  testsys::layer_revisions(kRevisionPrefix, driver_text, instrument_text, driver_revision, instrument_revision);
  return st;
}

namespace testsys {
// Sessions are dropped, not closed, and the texts and trigger modes are cleared.
void dmm_reset_layer() {
  g_slots[0] = DmmSlot{};
  g_slots[1] = DmmSlot{};
}
}  // namespace testsys

}  // namespace quorvin
