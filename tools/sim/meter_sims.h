// Simulated multimeters for the test-system drivers, meant for a Vxi11Server (each write
// is one command: the meters rely on the end-of-message mark, not on a line end).
//   MeterSim34401: SCPI; identity, configuration (trigger and sample counts, terminals),
//     a queue of readings (a fetch takes trigger x sample count of them, then the default),
//     an error queue; unknown commands queue "-113,"Undefined header"".
//   MeterSim3478: letter codes; a reading per trigger and per "H1", the 5-byte "B"
//     status with the front/rear bit, the error register for "E", clear recorded.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "tools/sim/device.h"

namespace varnel::sim {

class MeterSim34401 {
 public:
  MeterSim34401();
  LineDevice& device() { return device_; }

  void set_identity(std::string identity);
  void queue_reading(double value);
  void set_default_reading(double value);
  void queue_error(long code, std::string text);
  void set_front_terminals(bool front);
  long trigger_count() const;
  long sample_count() const;

 private:
  std::string answer(const std::string& command);
  std::string next_reading();  // mutex_ held

  LineDevice device_;
  mutable std::mutex mutex_;
  std::string identity_ = "HEWLETT-PACKARD,34401A,0,11-5-2";
  std::deque<double> readings_;
  double default_reading_ = 1.0;
  std::deque<std::string> errors_;
  bool front_ = true;
  long trigger_count_ = 1;
  long sample_count_ = 1;
};

class MeterSim3478 {
 public:
  MeterSim3478();
  LineDevice& device() { return device_; }

  void queue_reading(double value);
  // Raw text given for the next reading instead of a number.
  void queue_reading_text(std::string text);
  void set_front_terminals(bool front);
  void set_error_register(int value);
  // Status bytes the "B" command gives (5 unless shortened for a test).
  void set_status_length(int length);

 private:
  std::string answer(const std::string& command);
  std::string next_reading();

  LineDevice device_;
  std::mutex mutex_;
  std::deque<std::string> readings_;
  bool front_ = false;
  int error_register_ = 0;
  int status_length_ = 5;
};

}  // namespace varnel::sim
