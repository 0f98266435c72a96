// What a simulated slot answers: one record for the library, shared by both slots and
// never written by an export (simulated setters store nothing).
#pragma once

#include "driver/brask/reply.h"

namespace quorvin {

struct SimExtSquitter {
  short dataflag = 0;
  char data[80] = {};
  long counts[3] = {};    // top, bottom, combined
  double values[9] = {};  // current, minimum, maximum of top, bottom and combined
};

struct QuorvinSimValues {
  // ADS-B Out
  unsigned long history_count[brask::kHistoryEntries] = {};
  char history_data[brask::kHistoryEntries][brask::kHistoryDataSize] = {};
  char history_time[brask::kHistoryEntries][brask::kHistoryTimeSize] = {};
  short history_channel[brask::kHistoryEntries] = {};
  short history_type[brask::kHistoryEntries] = {};
  short history_state = 0;
  short history_sync = 0;
  short history_length = 0;
  short averaging_time = 0;
  double average_power = 0.0;
  short setup_channel = 0;
  short setup_pulse = 0;
  char setup_modes[80] = {};
  SimExtSquitter ext_squitter[11];  // kinds 1 to 11
};

extern QuorvinSimValues sim_values;

}  // namespace quorvin
