// A simulated Calder ramp test set on the simulator framework: settings round-trip
// through their queries ("*RST" restores the defaults), identity and options as set,
// register, UF4 and UAT payload replies from queues (the last reply of a queue stays) or,
// with none queued, from a source (the simulated world), squitter history records, faults
// on request and a raw output stream for the dump. The history hears its source only
// while it is started; a history reply carries every record waiting (the driver reads
// four, so a fifth is lost). Attached to its PtyPort it answers only while the client's
// baud rate is its own.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/sim/device.h"

namespace varnel::sim {

class PtyPort;

struct CalderRecord {
  std::string hex;       // 14 or 28 hex digits
  double time_ms = 0;    // the record's time stamp in milliseconds (sent with one decimal)
  bool top = true;
  int type = 0;          // squitter type; negative: the record has no TYPE field
  unsigned count = 1;
};

class CalderSim {
 public:
  explicit CalderSim(long baud = 9600);
  CalderSim(const CalderSim&) = delete;
  CalderSim& operator=(const CalderSim&) = delete;

  LineDevice& device() { return device_; }
  // Answers only while the port's baud rate is this simulator's.
  void attach_port(const PtyPort* port);
  long baud() const { return baud_; }

  void set_identity(std::string idn);    // reply to "*IDN?" without its line end
  void set_options(std::string opt);     // reply to "*OPT?" without its line end
  std::string setting(const std::string& header) const;  // current value of a setting
  void set_setting(const std::string& header, const std::string& value);

  // Replies without their line end (added when sent). Index as the register queries.
  void queue_register(int index, std::string reply);
  void queue_payload(int index, std::string reply);
  void queue_uf4(std::string reply);
  // Forgets the queued register, payload and UF4 replies.
  void clear_replies();
  void queue_history(CalderRecord record);
  // The whole next history reply as given (the line end included).
  void queue_history_reply(std::string raw);
  // Asked for the records heard since its last call, at every history query while the
  // history is started (":I:VARNL:HIST:STAR" until ":I:VARNL:HIST:STOP" or "*RST").
  void set_history_source(std::function<std::vector<CalderRecord>()> source);
  // Answers a register (kind 0, index 0..10), UAT payload (kind 1, index 0..2) or UF4
  // (kind 2) query that has no queued reply.
  void set_reply_source(std::function<std::string(int kind, int index)> source);
  // Sees every command (without its line end) before it is answered; it must not call
  // back into this simulator.
  void set_command_hook(std::function<void(const std::string&)> hook);
  bool history_started() const;

  enum class Fault { kSilence, kGarbage, kEmpty, kHangUp };
  // The next n queries get the fault instead of their reply.
  void fault_next(Fault fault, int n = 1);
  // The next n times this query comes (without its line end), the fault instead.
  void fault_query(const std::string& query, Fault fault, int n = 1);

  // Bytes sent right after the next reply to "*OPT?" (the data dump starts after it).
  void stream_after_options(std::string bytes);
  // Raw output of the test set (the data dump): sent as given.
  void stream(const std::string& bytes) { device_.send(bytes); }

  // Commands received, without line ends.
  std::vector<std::string> commands() const;
  int resets() const;

  // Reply texts of the forms the program reads.
  static std::string register_reply(bool pass, std::uint32_t address, const std::string& me_hex, double lat_deg,
                                    double lon_deg);
  static std::string uf4_reply(bool pass, int altitude_ft);
  static std::string payload_reply(bool available, int nic, bool gnss_altitude);

 private:
  Response answer(const std::string& command);
  std::string history_reply();  // mutex_ held

  const long baud_;
  LineDevice device_;
  const PtyPort* port_ = nullptr;
  mutable std::mutex mutex_;
  std::string idn_ = "CALDERTEK,6000A,100234,4.15.1";
  std::string opt_ = "MS, TCAS, UAT";
  std::map<std::string, std::string> settings_;
  std::map<int, std::deque<std::string>> registers_, payloads_;
  std::deque<std::string> uf4_;
  std::deque<CalderRecord> records_;
  std::deque<std::string> history_raw_;
  std::function<std::vector<CalderRecord>()> source_;
  std::function<std::string(int, int)> reply_source_;
  std::function<void(const std::string&)> hook_;
  std::deque<Fault> faults_;
  std::map<std::string, std::pair<Fault, int>> query_faults_;
  int resets_ = 0;
  std::string after_options_;
};

}  // namespace varnel::sim
