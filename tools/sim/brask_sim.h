// A simulated Brask test set for tests of the driver: it keeps the settable state of the
// instrument set-up, system, COMSEC, interrogator, transponder, TACAN and ADS-B Out commands
// (the reply and interrogation tables' entries per selected table, the Mode 4 user code as
// 32 bits from a decimal or hex setting) so that set/read round trips work, plays a
// queue of squitters through the history queries, acknowledges commands on a serial
// link ("COMMAND RECEIVED") and answers NAK, silence or an echo when told to. It runs on
// any transport of the simulator framework (PtyPort, Vxi11Server); over a VXI-11 link
// whose device name names a GPIB gateway it also completes "*OPC" in the status byte.
// Attached to its PtyPort it answers only while the client's baud rate is the one its
// serial settings (":SYST:SER:BAUD") give.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/sim/device.h"

namespace varnel::sim {

class PtyPort;

struct BraskSquitter {
  std::string hex;     // the squitter's hex digits, without "0x"
  std::string time;    // time stamp text, e.g. "12.345"
  bool top = true;     // receiving channel
  int type = -1;       // squitter type; negative: the entry carries no TYPE field
  unsigned count = 1;  // value of the entry's COUN field
};

struct BraskState {
  std::string mode = "NONE";
  std::string port = "DIR";
  std::string power_mode = "NORM";
  std::string coherency = "COH";
  std::string recovery = "OFF";
  int recovery_delay = 10;
  std::string time_base = "INT";
  int prog[2] = {0, 0};
  double loss_direct_top = 0, loss_direct_bottom = 0, loss_antenna_top = 0, loss_antenna_bottom = 0;
  std::string history = "OFF";
  std::string history_sync = "OFF";
  int history_length = 10;
  int averaging_time = 1;
  int samples_per_pulse = 1;
  std::string measured_channel = "TOP";
  int selected_pulse = 1;
  std::string mode_s_pulses = "P1";
  double average_power = -21.5;
  int buffer_resets = 0;
  int min_max_resets = 0;
  int resets = 0;
};

class BraskSim {
 public:
  // acknowledge: answer every command with "COMMAND RECEIVED" (the serial link).
  explicit BraskSim(bool acknowledge);
  BraskSim(const BraskSim&) = delete;
  BraskSim& operator=(const BraskSim&) = delete;

  LineDevice& device() { return device_; }
  void attach_port(const PtyPort* port);
  // Sees every command (without its line end) before it is answered; it must not call
  // back into this simulator.
  void set_command_hook(std::function<void(const std::string&)> hook);
  BraskState state() const;
  void set_state(const BraskState& state);

  // The next n commands or queries: NAK (0x15 first), silence, or the query echoed back.
  void nak_next(int n = 1);
  void silence_next(int n = 1);
  void echo_next(int n = 1);

  // Squitters for the next history query (all of them, more than ten if queued so).
  void queue_squitter(BraskSquitter squitter);
  // A squitter heard off the air while the history is on: as the instrument does, the
  // history keeps only the last history-length of them until the next query.
  void hear_squitter(BraskSquitter squitter);
  // Squitters heard since the last history query, asked for by each history query (as if
  // heard just before it; kept the same way). Called with the simulator locked.
  void set_hearing(std::function<std::vector<BraskSquitter>()> heard);
  // How many more squitters the history keeps before it drops the oldest (0 while the
  // history is off).
  int history_room() const;

  // Commands received so far, without their line ends.
  std::vector<std::string> commands() const;

  // A setting as the last command with this header left it ("" when never set); a table
  // entry's header carries "@" and the table number.
  std::string setting(const std::string& header) const;
  // An entry for the error queue (read one at a time by ":SYST:ERR?").
  void push_error(std::string entry);
  // The self-calibration data, handed out in blocks ending "; STAT=END" at its end.
  void set_calibration(std::string data);
  // A reading's value as a query reports it ("--": no value); a query without a layout
  // answers the values set for its header (comma-separated here), one field each: the
  // transponder's percent replies, reply timing, SIF, Mode S reply and squitters so.
  void set_reading(const std::string& header, std::string value);

 private:
  Response answer(const std::string& command);
  std::string reply_to_query(const std::string& query);                // mutex_ held
  void apply(const std::string& header, const std::string& argument);  // mutex_ held
  std::string history_reply(bool types);                               // mutex_ held
  void hear_locked(BraskSquitter squitter);                            // mutex_ held
  std::size_t history_keep() const;                                    // mutex_ held
  std::string from_layout(const std::string& query);                   // mutex_ held; "" unknown
  // The key of a setting: a table's entry is kept per table (the one selected last).
  std::string scoped(const std::string& header) const;                 // mutex_ held
  std::string calibration_block();                                     // mutex_ held

  const bool acknowledge_;
  LineDevice device_;
  const PtyPort* port_ = nullptr;
  std::function<void(const std::string&)> hook_;
  mutable std::mutex mutex_;
  BraskState state_;
  std::vector<BraskSquitter> squitters_;
  std::function<std::vector<BraskSquitter>()> hearing_;
  std::map<std::string, std::string> settings_;  // by command header, mode prefix included
  std::deque<std::string> errors_;
  std::string calibration_;
  std::size_t calibration_at_ = 0;
  bool event_summary_ = false;  // latched by "*OPC" until "*ESR?" or "*CLS"
  int nak_ = 0, silence_ = 0, echo_ = 0;
  bool last_was_query_ = false;
};

}  // namespace varnel::sim
