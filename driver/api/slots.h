// The two session slots of the exported interface, its status codes and the state shared
// by its exports.
#pragma once

#include "driver/brask/session.h"

namespace quorvin {

inline constexpr long kFunctionNotAvailable = -1000;
inline constexpr long kInvalidDeviceSelected = -1001;
inline constexpr long kDeviceNotInstalled = -1002;
inline constexpr long kAbortFlagSet = -1003;
inline constexpr long kBadSlot = -1005;
// Parameter n of an export refused (the slot is parameter 1).
constexpr long invalid_parameter(int n) { return -(1004 + n); }
inline constexpr long kUnsupportedBus = invalid_parameter(5);
inline constexpr long kCommandNotSupported = -1021;
inline constexpr long kWrongInstrument = -1023;
// Reset or close of a test-set slot that holds no session (a warning).
inline constexpr long kNoSession = 0x3FFFFC01;

inline constexpr char kSimulatedType[] = "SIMULATED";
inline constexpr char kBraskType[] = "Brask";

struct QuorvinSlot {
  char type[20] = {};
  char part_number[15] = {};
  char option[10] = {};
  char bus[10] = {};
  char primary_address[41] = {};
  char secondary_address[41] = {};
  brask::ViSession session = 0;
  long serial[4] = {};  // baud rate, data bits, parity code, stop bits of the next serial open
  int mode = 0;         // BraskMode last selected or read
  int port = 0;         // RF port last set or read: 0 direct, 1 antenna
  // Set by a successful open of this slot, cleared by its close: a test-set slot answers
  // for its own session only, so closing one slot leaves the other's path open.
  bool connected = false;

  bool simulated() const;
  bool brask() const;
  // The exports' connected test: a test-set slot passes it while its own session is open;
  // a slot of another model while any test-set slot is connected (it then gets the
  // answers the exports give a connected slot of another model).
  bool passes_connected_test() const;
};

// Slot 1 or 2, or nullptr for any other number.
QuorvinSlot* slot(short number);

// Serial settings of the last serial open: baud rate, data bits, parity, stop bits.
extern long applied_serial_settings[4];

// The RF port a simulated slot reports.
extern short simulated_port;

// Text of an interface status code, or nullptr when the code has none of its own.
const char* status_text(long code);

// Back to the state at load (tests).
void reset_slots_to_load();

}  // namespace quorvin
