/*
 * Keeps the two session slots in file-local storage, along with the serial settings and simulated
 * port the exports share. slot() maps a number to a slot, a slot's type text decides its kind, and
 * the connected test of a slot that is not a test set reads both slots.
 */
#include "driver/api/slots.h"

#include <cstring>

#include "driver/brask/status.h"

namespace quorvin {

namespace {
QuorvinSlot g_slots[2];
}  // namespace

long applied_serial_settings[4] = {};
short simulated_port = 0;

bool QuorvinSlot::simulated() const { return std::strcmp(type, kSimulatedType) == 0; }
bool QuorvinSlot::brask() const { return std::strcmp(type, kBraskType) == 0; }

bool QuorvinSlot::passes_connected_test() const {
  if (brask()) return connected;
  // Both slots are checked, this one included, so a slot of another model passes when either
  // slot's connected flag is set.
  return g_slots[0].connected || g_slots[1].connected;
}

// Example: slot(2) gives &g_slots[1], while slot(0) or slot(3) gives nullptr, so callers must
// check the result.
QuorvinSlot* slot(short number) { return number == 1 || number == 2 ? &g_slots[number - 1] : nullptr; }

const char* status_text(long code) {
  struct Row {
    long code;
    const char* text;
  };
  static constexpr Row kTexts[] = {
      {kFunctionNotAvailable, "Function Not Available"},
      {kInvalidDeviceSelected, "Invalid Device Selected"},
      {kDeviceNotInstalled, "Device Not Installed"},
      {kAbortFlagSet, "Test Exec. Abort Flag Set"},
      {kCommandNotSupported, "Command Not Supported."},
      {kWrongInstrument, "Wrong Instrument Selected."},
      {kNoSession, "Warning: No Instrument Session Open."},
      {brask::param_out_of_range(1), "Parameter 1 Out-Of-Range."},
      {brask::param_out_of_range(2), "Parameter 2 Out-Of-Range."},
      {brask::param_out_of_range(3), "Parameter 3 Out-Of-Range."},
      {brask::param_out_of_range(4), "Parameter 4 Out-Of-Range."},
      {brask::param_out_of_range(5), "Parameter 5 Out-Of-Range."},
      {brask::param_out_of_range(6), "Parameter 6 Out Of-Range."},
      {brask::param_out_of_range(7), "Parameter 7 Out-Of-Range."},
      {brask::param_out_of_range(8), "Parameter 8 Out-Of-Range."},
      {brask::param_out_of_range(9), "Parameter 9 Out-Of-Range."},
      {brask::param_out_of_range(10), "Parameter 10 Out-Of-Range."},
      {brask::param_out_of_range(11), "Parameter 11 Out-Of-Range."},
  };
  // The table is searched in order; a code without a row, such as kBadSlot, gives nullptr.
  for (const Row& r : kTexts)
    if (r.code == code) return r.text;
  return nullptr;
}

void reset_slots_to_load() {
  // Assigning a value-initialised slot resets every text, the session, the serial values, the
  // mode, the port and the connected flag to their member defaults.
  g_slots[0] = QuorvinSlot{};
  g_slots[1] = QuorvinSlot{};
  for (long& v : applied_serial_settings) v = 0;
  simulated_port = 0;
}

}  // namespace quorvin
