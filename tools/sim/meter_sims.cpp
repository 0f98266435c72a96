/*
 * Two multimeter simulators built on raw LineDevices. Each device's handler strips the line end
 * from a command, passes it to the meter's answer() and makes the returned text the reply; an
 * empty text means silence. Each meter keeps its state under its own mutex_, separate from the
 * device's lock. The 3478 also answers TRIGGER control events by sending a reading through the
 * device's send().
 */
#include "tools/sim/meter_sims.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace varnel::sim {

namespace {

// Every trailing CR and LF is removed, so "*IDN?\r\n" compares as "*IDN?".
std::string strip_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string scpi_number(double v) {
  char b[32];
  // The format is sign, eight decimals and an exponent: 1.0 gives "+1.00000000E+00".
  std::snprintf(b, sizeof b, "%+.8E", v);
  return b;
}

// The value after key in text ("COUN 5" -> 5), when present.
bool value_after(const std::string& text, const char* key, long* value) {
  // Only the first occurrence of key counts, and a key with no digits after it yields 0.
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return false;
  *value = std::strtol(text.c_str() + at + std::strlen(key), nullptr, 10);
  return true;
}

}  // namespace

MeterSim34401::MeterSim34401() {
  device_.set_raw();
  device_.set_handler([this](const std::string& command) { return reply(answer(strip_line_end(command))); });
}

void MeterSim34401::set_identity(std::string identity) {
  std::lock_guard<std::mutex> lock(mutex_);
  identity_ = std::move(identity);
}
void MeterSim34401::queue_reading(double value) {
  std::lock_guard<std::mutex> lock(mutex_);
  readings_.push_back(value);
}
void MeterSim34401::set_default_reading(double value) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_reading_ = value;
}
void MeterSim34401::queue_error(long code, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(std::to_string(code) + ",\"" + text + "\"");
}
void MeterSim34401::set_front_terminals(bool front) {
  std::lock_guard<std::mutex> lock(mutex_);
  front_ = front;
}
long MeterSim34401::trigger_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trigger_count_;
}
long MeterSim34401::sample_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sample_count_;
}

std::string MeterSim34401::next_reading() {
  double v = default_reading_;
  if (!readings_.empty()) {
    v = readings_.front();
    readings_.pop_front();
  }
  return scpi_number(v);
}

std::string MeterSim34401::answer(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (command == "*IDN?") return identity_ + "\n";
  if (command == ":INIT;:FETC?" || command == "INIT;*TRG;FETC?" || command == ":FETC?") {
    std::string out;
    // A fetch returns trigger_count_ times sample_count_ readings, separated by commas. With
    // counts 2 and 3 it takes six readings, and the default fills in once the queue is empty. A
    // product of zero or less returns only the line end.
    const long n = trigger_count_ * sample_count_;
    for (long i = 0; i < n; ++i) {
      if (i) out += ',';
      out += next_reading();
    }
    return out + "\n";
  }
  // The trigger count comes back in exponent form and the sample count as a plain integer, joined
  // by a semicolon.
  if (command == ":TRIG:COUN?;:SAMP:COUN?") return scpi_number(static_cast<double>(trigger_count_)) + ";" +
                                                   std::to_string(sample_count_) + "\n";
  if (command == ":ROUTE:TERM?") return front_ ? "FRON\n" : "REAR\n";
  if (command == ":SYST:ERR?") {
    if (errors_.empty()) return "+0,\"No error\"\n";
    std::string e = errors_.front();
    errors_.pop_front();
    return e + "\n";
  }
  if (command == "*TST?") return "+0\n";
  if (command == ":SYST:VERS?") return "1991.0\n";
  // This test comes before the generic ":CAL:" setting prefix, because calibration values get an
  // answer and other calibration commands do not.
  if (command.rfind(":CAL:VAL ", 0) == 0) return "+0\n";
  if (command.rfind(":TRIG:SOUR ", 0) == 0) {
    long v = 0;
    // The command is cut at ":SAMP:COUN " so that the "COUN " found in the first part is the
    // trigger count: ":TRIG:SOUR IMM;:TRIG:COUN 2;:SAMP:COUN 3" sets 2 and 3. Without a sample
    // part, the whole command is searched.
    const std::size_t samp = command.find(":SAMP:COUN ");
    const std::string trig = command.substr(0, samp);
    if (value_after(trig, "COUN ", &v)) trigger_count_ = v;
    if (value_after(command, ":SAMP:COUN ", &v)) sample_count_ = v;
    return {};
  }
  // Commands starting with these prefixes are accepted with neither an answer nor a change of
  // state.
  static const char* const kSettings[] = {":CONF:", ":ZERO:AUTO ", ":INP:IMP:AUTO ", ":DET:BAND ", ":DISP:",
                                          ":CALC:", "SYST:BEEP", ":VOLT", ":CURR", ":RES", ":FRES",
                                          ":FREQ", ":PER", "*RST", "*CLS", "*TRG", ":INIT", ":ABOR", ":CAL:"};
  for (const char* prefix : kSettings)
    if (command.rfind(prefix, 0) == 0) return {};
  // Any other command gets no answer and leaves an error for ":SYST:ERR?" to report.
  errors_.push_back("-113,\"Undefined header\"");
  return {};
}

MeterSim3478::MeterSim3478() {
  device_.set_raw();
  device_.set_handler([this](const std::string& command) { return reply(answer(strip_line_end(command))); });
  device_.set_control_hook([this](const std::string& event) {
    // The hook runs outside the device's lock, so send() can take that lock. The reading comes
    // from the same queue that "H1" uses.
    if (event == "TRIGGER") device_.send(next_reading());
  });
}

void MeterSim3478::queue_reading(double value) {
  char b[32];
  // The result looks like "+1.2345E+00\r\n": 11 characters of number plus CR LF.
  std::snprintf(b, sizeof b, "%+.4E\r\n", value);  // 13 characters
  std::lock_guard<std::mutex> lock(mutex_);
  readings_.push_back(b);
}
void MeterSim3478::queue_reading_text(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  readings_.push_back(std::move(text));
}
void MeterSim3478::set_front_terminals(bool front) {
  std::lock_guard<std::mutex> lock(mutex_);
  front_ = front;
}
void MeterSim3478::set_error_register(int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  error_register_ = value;
}
void MeterSim3478::set_status_length(int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_length_ = length;
}

std::string MeterSim3478::next_reading() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (readings_.empty()) return "+1.0000E+00\r\n";
  std::string r = readings_.front();
  readings_.pop_front();
  return r;
}

std::string MeterSim3478::answer(const std::string& command) {
  // "H1" is handled before this function takes mutex_, because next_reading() locks mutex_ itself.
  if (command == "H1") return next_reading();
  std::lock_guard<std::mutex> lock(mutex_);
  if (command == "B") {
    // Function/range/digits, then the status bits: bit 4 of the second byte is the front panel.
    std::string status = {'\x21', static_cast<char>(front_ ? 0x10 : 0x00), '\0', '\0', '\0'};
    // A shorter length cuts bytes off the end; a longer one pads with NUL.
    status.resize(static_cast<std::size_t>(status_length_));
    return status;
  }
  if (command == "E") {
    char b[8];
    // The low six bits are written as two octal digits: 9 gives "11\r\n" and 64 gives "00\r\n".
    std::snprintf(b, sizeof b, "%02o\r\n", error_register_ & 077);
    return b;
  }
  // Any other letter code is accepted silently.
  return {};
}

}  // namespace varnel::sim
