#include "tools/sim/brask_sim.h"

#include <cstdio>
#include <cstdlib>

namespace varnel::sim {

namespace {

constexpr char kAck[] = "COMMAND RECEIVED\r\n";
constexpr std::uint8_t kMessageAvailable = 0x10;
constexpr std::uint8_t kEventSummary = 0x20;

std::string fixed2(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

std::string line(const std::string& fields) { return fields + "\r\n"; }

}  // namespace

BraskSim::BraskSim(bool acknowledge) : acknowledge_(acknowledge) {
  device_.set_handler([this](const std::string& command) { return answer(command); });
}

BraskState BraskSim::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

void BraskSim::set_state(const BraskState& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = state;
}

void BraskSim::nak_next(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  nak_ = n;
}

void BraskSim::silence_next(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  silence_ = n;
}

void BraskSim::echo_next(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  echo_ = n;
}

void BraskSim::queue_squitter(BraskSquitter squitter) {
  std::lock_guard<std::mutex> lock(mutex_);
  squitters_.push_back(std::move(squitter));
}

std::vector<std::string> BraskSim::commands() const {
  std::vector<std::string> out;
  for (std::string c : device_.transcript().received()) {
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
    out.push_back(c);
  }
  return out;
}

Response BraskSim::answer(const std::string& command) {
  const bool query = command.find('?') != std::string::npos;
  std::string bytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (silence_ > 0) {
      --silence_;
      return silence();
    }
    if (command == "*OPC") {
      // Completion of the previous command or query, as the status byte shows it.
      device_.set_status_byte(last_was_query_ ? kEventSummary | kMessageAvailable : kEventSummary);
      return silence();
    }
    device_.set_status_byte(0);
    last_was_query_ = query;
    if (nak_ > 0) {
      --nak_;
      return reply(query ? "\x15\r\n" : std::string("\x15") + kAck);
    }
    if (query && echo_ > 0) {
      --echo_;
      return reply(command + "\n");
    }
    if (command.rfind('*', 0) == 0) {
      if (command == "*RST") {
        const int resets = state_.resets + 1;
        state_ = BraskState{};
        state_.resets = resets;
      }
      if (!query) return silence();  // common commands are not acknowledged
    }
    if (query) {
      bytes = reply_to_query(command);
    } else {
      const std::size_t blank = command.find(' ');
      apply(command.substr(0, blank), blank == std::string::npos ? "" : command.substr(blank + 1));
      if (acknowledge_) bytes = kAck;
    }
  }
  return bytes.empty() ? silence() : reply(bytes);
}

void BraskSim::apply(const std::string& header, const std::string& argument) {
  BraskState& s = state_;
  auto number = [&] { return std::atoi(argument.c_str()); };
  auto real = [&] { return std::atof(argument.c_str()); };
  if (header == ":SYST:RES:CBUF")
    ++s.buffer_resets;
  else if (header == ":INST")
    s.mode = argument;
  else if (header == ":INST:PORT")
    s.port = argument;
  else if (header == ":INST:UPOW")
    s.power_mode = argument;
  else if (header == ":INST:COH")
    s.coherency = argument;
  else if (header == ":INST:SREC:STAT")
    s.recovery = argument;
  else if (header == ":INST:SREC:DEL")
    s.recovery_delay = number();
  else if (header == ":INST:TBAS")
    s.time_base = argument;
  else if (header == ":INST:PROG1")
    s.prog[0] = number();
  else if (header == ":INST:PROG2")
    s.prog[1] = number();
  else if (header == ":CAL:MAN:CLOSS:DIR:TOP")
    s.loss_direct_top = real();
  else if (header == ":CAL:MAN:CLOSS:DIR:BOTT")
    s.loss_direct_bottom = real();
  else if (header == ":CAL:MAN:CLOSS:ANT:TOP")
    s.loss_antenna_top = real();
  else if (header == ":CAL:MAN:CLOSS:ANT:BOTT")
    s.loss_antenna_bottom = real();
  else if (header.size() > 15 && header.compare(header.size() - 13, 13, ":MEAS:SET:MMR") == 0)
    ++s.min_max_resets;
  else if (header == ":ADSBO:MEAS:MODES:EXT:HIST:STAT")
    s.history = argument;
  else if (header == ":ADSBO:MEAS:MODES:EXT:HIST:SYNC")
    s.history_sync = argument;
  else if (header == ":ADSBO:MEAS:MODES:EXT:HIST:COUN")
    s.history_length = number();
  else if (header == ":ADSBO:MEAS:AVGCH:SET")
    s.averaging_time = number();
  else if (header == ":ADSBO:MEAS:SET:SAMP:PULS")
    s.samples_per_pulse = number();
}

std::string BraskSim::reply_to_query(const std::string& query) {
  const BraskState& s = state_;
  if (query == "*IDN?") return line("BRASK,2000,BR0001234,2.15");
  if (query == "*OPT?") return line("OPT=INT,TRAN,TAC,ADSBO");
  if (query == ":INST?") return line("INST=" + s.mode);
  if (query == ":INST:PORT?") return line("PORT=" + s.port);
  if (query == ":INST:UPOW?") return line("UPOW=" + s.power_mode);
  if (query == ":INST:COH?") return line("COH=" + s.coherency);
  if (query == ":INST:SREC?") return line("STAT=" + s.recovery + ";DEL=" + std::to_string(s.recovery_delay));
  if (query == ":INST:TBAS?") return line("TBAS=" + s.time_base);
  if (query == ":INST:PROG?")
    return line("PROG1=" + std::to_string(s.prog[0]) + ";PROG2=" + std::to_string(s.prog[1]));
  if (query == ":CAL:MAN:CLOSS:DIR?")
    return line("TOP=" + fixed2(s.loss_direct_top) + ";BOTT=" + fixed2(s.loss_direct_bottom));
  if (query == ":CAL:MAN:CLOSS:ANT?")
    return line("TOP=" + fixed2(s.loss_antenna_top) + ";BOTT=" + fixed2(s.loss_antenna_bottom));
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST:STAT?") return line("STAT=" + s.history);
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST:SYNC?") return line("SYNC=" + s.history_sync);
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST:COUN?") return line("COUN=" + std::to_string(s.history_length));
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST?") return history_reply(false);
  if (query == ":ADSBO:MEAS:MODES:EXT:HTYP?") return history_reply(true);
  if (query == ":ADSBO:MEAS:SET?")
    return line("CHAN=" + s.measured_channel + ";SPUL=" + std::to_string(s.selected_pulse) +
                ";MODES=" + s.mode_s_pulses);
  if (query == ":ADSBO:MEAS:AVGCH:SET?") return line("TIME=" + std::to_string(s.averaging_time));
  if (query == ":ADSBO:MEAS:AVGCH:POW?") return line("POW=" + fixed2(s.average_power));
  if (query.rfind(":ADSBO:MEAS:MODES:EXT:", 0) == 0)
    return line(
        "DATA=1,0x8D4840D6202CC371C32CE0576098;COUN=12,10,22;TOP=-40.10,-41.00,-39.50;"
        "BOTT=-45.20,-46.00,-44.80;COMB=-40.10,-41.00,-39.50");
  return line("ERR=UNKNOWN");
}

std::string BraskSim::history_reply(bool types) {
  if (state_.history != "ON" || squitters_.empty()) {
    squitters_.clear();
    return line("COUN=--");
  }
  std::string r;
  for (const BraskSquitter& q : squitters_) {
    if (!r.empty()) r += "; ";
    r += "COUN=" + std::to_string(q.count) + "; DATA=0x" + q.hex + "; TIME=" + q.time +
         "; CHAN=" + (q.top ? "TOP" : "BOTT");
    if (types && q.type >= 0) r += "; TYPE=" + std::to_string(q.type);
  }
  squitters_.clear();
  return line(r);
}

}  // namespace varnel::sim
