/*
 * Simulates the Calder test set by answering each command line under one mutex. answer checks the
 * baud rate and the requested faults first, then serves the fixed identity and option replies,
 * queued register, UF4 and UAT payload replies (or the reply source when a queue is empty), and
 * the history records formatted by history_reply; anything else reads or writes the settings map.
 * Settings start from defaults() and return to them on "*RST", and the state commands and "header
 * value" commands write into the same map that the generic queries read back. The public setters
 * only fill queues, sources and fault lists under the same lock that answer takes.
 */
#include "tools/sim/calder_sim.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/sim/angles.h"
#include "tools/sim/pty_port.h"

namespace varnel::sim {

namespace {

// Built once on first call; the constructor copies it and "*RST" copies it again, so each header
// here reads back a value before any command sets it. Keys with and without a leading colon are
// distinct, because a query must match its key exactly once its "?" is removed.
const std::map<std::string, std::string>& defaults() {
  static const std::map<std::string, std::string> d = {
      {"SYST:SER:FCON", "XON"},       {"SYST:ANT:CONN", "DIR"},        {"SYST:UNIT:POW", "DBM"},
      {"SYST:UNIT:DIST", "FEET"},     {"ADSB:SET:MON", "DF17"},        {"ADSB:CPR:LONG", "0, 0, 0, EAST"},
      {"ADSB:CPR:LAT", "0, 0, 0, NORT"}, {"XPDR:ANT:SEL", "TOP"},      {"XPDR:ANT:BOTT", "10, 5"},
      {"XPDR:ANT:TOP", "10, 5"},      {"XPDR:ANT:GAIN", "0.0, 0.0, 0.0"}, {"XPDR:ADDR:STAT", "AUTO"},
      {"XPDR:ADDR:VAL", "0"},         {":XPDR:CLOS:ANT", "0.0"},       {":XPDR:CLOS:DIR", "0.0"},
      {":XPDR:CLOS:COUP", "0.0"},     {":XPDR:COUP:LOSS", "0.0"},      {":I:VARNL:HIST:SYNC", "OFF"},
      {":I:VARNL:HIST", "STOP"},      {"XPDR:MEAS", "STOP"},           {"ADSB:MON", "STOP"},
      {"UAT:ADSB:MON", "STOP"}};
  return d;
}

// Commands whose last word is the state of the header before it.
const char* const kStateCommands[] = {":I:VARNL:HIST:STAR", ":I:VARNL:HIST:STOP", "XPDR:MEAS:MS:UF4:STAR",
                                      "XPDR:MEAS:STOP", "ADSB:MON:ALL", "ADSB:MON:STOP",
                                      "UAT:ADSB:MON:STAR", "UAT:ADSB:MON:STOP"};

// The position in this array is the query's index: entry i is served from registers_[i] or from
// reply_source_(0, i), so "ADSB:MON:BD0A?" is index 4.
const char* const kRegisterHeaders[] = {"ADSB:MON:BD05?", "ADSB:MON:BD06?", "ADSB:MON:BD08?", "ADSB:MON:BD09?",
                                        "ADSB:MON:BD0A?", "ADSB:MON:BD61:ST1?", "ADSB:MON:BD61:ST2?",
                                        "ADSB:MON:BD62:ST0?", "ADSB:MON:BD62:ST1?", "ADSB:MON:BD65:AIR?",
                                        "ADSB:MON:BD65:SUR?"};

// Hands out the front reply but keeps the last one queued, so a queue of one answers every later
// query the same way; an empty queue gives "", which the caller sends as a bare line end.
std::string take(std::deque<std::string>& q) {
  if (q.empty()) return {};
  std::string r = q.front();
  if (q.size() > 1) q.pop_front();
  return r;
}

// A history reply's text stays inside the 1024 bytes the driver reads.
constexpr std::size_t kHistoryReplyBytes = 1000;

}  // namespace

// Every line the device delivers goes to answer, which takes the lock itself.
CalderSim::CalderSim(long baud) : baud_(baud), settings_(defaults()) {
  device_.set_handler([this](const std::string& command) { return answer(command); });
}

void CalderSim::attach_port(const PtyPort* port) {
  std::lock_guard<std::mutex> lock(mutex_);
  port_ = port;
}

void CalderSim::set_identity(std::string idn) {
  std::lock_guard<std::mutex> lock(mutex_);
  idn_ = std::move(idn);
}
void CalderSim::set_options(std::string opt) {
  std::lock_guard<std::mutex> lock(mutex_);
  opt_ = std::move(opt);
}
std::string CalderSim::setting(const std::string& header) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = settings_.find(header);
  return it == settings_.end() ? std::string{} : it->second;
}
void CalderSim::set_setting(const std::string& header, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_[header] = value;
}
void CalderSim::queue_register(int index, std::string reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  registers_[index].push_back(std::move(reply));
}
void CalderSim::queue_payload(int index, std::string reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  payloads_[index].push_back(std::move(reply));
}
void CalderSim::queue_uf4(std::string reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  uf4_.push_back(std::move(reply));
}
void CalderSim::clear_replies() {
  std::lock_guard<std::mutex> lock(mutex_);
  registers_.clear();
  payloads_.clear();
  uf4_.clear();
}
void CalderSim::queue_history(CalderRecord record) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.push_back(std::move(record));
}
void CalderSim::queue_history_reply(std::string raw) {
  std::lock_guard<std::mutex> lock(mutex_);
  history_raw_.push_back(std::move(raw));
}
void CalderSim::set_history_source(std::function<std::vector<CalderRecord>()> source) {
  std::lock_guard<std::mutex> lock(mutex_);
  source_ = std::move(source);
}
void CalderSim::set_reply_source(std::function<std::string(int, int)> source) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_source_ = std::move(source);
}
void CalderSim::set_command_hook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  hook_ = std::move(hook);
}
// True only between ":I:VARNL:HIST:STAR" and a stop command, a "*RST" (whose default is "STOP") or
// a set_setting to another value.
bool CalderSim::history_started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = settings_.find(":I:VARNL:HIST");
  return it != settings_.end() && it->second == "STAR";
}
// Appends n copies; answer uses them in order, one per query, and commands without "?" never
// consume them.
void CalderSim::fault_next(Fault fault, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < n; ++i) faults_.push_back(fault);
}
// Replaces any earlier count for this query; the key must equal the command exactly, "?" included.
void CalderSim::fault_query(const std::string& query, Fault fault, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  query_faults_[query] = {fault, n};
}

void CalderSim::stream_after_options(std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  after_options_ = std::move(bytes);
}

int CalderSim::resets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resets_;
}

// Reads the device transcript and strips every trailing CR and LF, so "XPDR:MEAS:STOP\r\n" is
// listed as "XPDR:MEAS:STOP".
std::vector<std::string> CalderSim::commands() const {
  std::vector<std::string> out;
  for (std::string c : device_.transcript().received()) {
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
    out.push_back(c);
  }
  return out;
}

// The hemisphere words come from the signs of the degrees; the three numbers dms gives for each
// angle are printed with two, two and four digits for latitude and three, two and four for
// longitude.
std::string CalderSim::register_reply(bool pass, std::uint32_t address, const std::string& me_hex, double lat_deg,
                                      double lon_deg) {
  int ad, am, as, od, om, os;
  dms(lat_deg, &ad, &am, &as);
  dms(lon_deg, &od, &om, &os);
  char b[256];
  std::snprintf(b, sizeof b, "%s,1,0,0,0,0,%u,\"%s\",0,PASS,%02d,%02d,%04d,%s,PASS,%03d,%02d,%04d,%s",
                pass ? "PASS" : "FAIL", address, me_hex.c_str(), ad, am, as, lat_deg < 0 ? "SOUT" : "NORT", od, om,
                os, lon_deg < 0 ? "WEST" : "EAST");
  return b;
}

std::string CalderSim::uf4_reply(bool pass, int altitude_ft) {
  char b[128];
  std::snprintf(b, sizeof b, "%s,0,0,0,0,0,0,0,0,0,0,0,0,%s,%d", pass ? "PASS" : "FAIL", pass ? "PASS" : "FAIL",
                altitude_ft);
  return b;
}

std::string CalderSim::payload_reply(bool available, int nic, bool gnss_altitude) {
  // A whole report record: 129 fields, the last one ended by the record's own CR.
  const std::map<int, std::string> set = {{0, available ? "AVAI" : "NONE"},
                                          {12, available ? "1" : "0"},
                                          {13, available ? "2" : "0"},
                                          {14, available ? "3" : "0"},
                                          {22, "PASS"},
                                          {23, gnss_altitude ? "1" : "0"},
                                          {24, "PASS"},
                                          {25, std::to_string(nic)}};
  std::string out;
  // Fields are numbered from 0 and every index missing from set gives "0", so payload_reply(false,
  // 7, false) starts "NONE,0,0," and has 128 commas.
  for (int i = 0; i < 129; ++i) {
    if (i) out.append(1, ',');
    const auto it = set.find(i);
    out.append(it == set.end() ? "0" : it->second.c_str());
  }
  out.append(1, '\r');
  return out;
}

std::string CalderSim::history_reply() {
  // A raw reply queued by queue_history_reply wins and is sent exactly as given, one per query;
  // the source and records_ are used only when none waits.
  if (!history_raw_.empty()) {
    std::string r = history_raw_.front();
    history_raw_.pop_front();
    return r;
  }
  // The source is asked only while the history setting is "STAR"; its records go behind any queued
  // with queue_history.
  if (source_ && settings_[":I:VARNL:HIST"] == "STAR")
    for (CalderRecord& r : source_()) records_.push_back(std::move(r));
  if (records_.empty()) return "COUN=--\r\n";
  // Every record waiting goes out in one reply, as many as a reply holds; what does not
  // fit is dropped with them.
  std::string out;
  // A record that would take the text past kHistoryReplyBytes ends the loop; it has already been
  // popped and records_ is cleared below, so it and every later record are dropped, not kept for
  // the next query.
  while (!records_.empty()) {
    const CalderRecord r = records_.front();
    records_.pop_front();
    char b[128];
    // For example count 2, hex "8D4840D6", time 12.34, top channel and type 11 print "COUN=2;
    // 0x8D4840D6; TIME=12.3; CHAN=TOP; TYPE=11", and each later record is joined with "; ".
    std::snprintf(b, sizeof b, "COUN=%u; 0x%s; TIME=%.1f; CHAN=%s", r.count, r.hex.c_str(), r.time_ms,
                  r.top ? "TOP" : "BOTT");
    std::string record(out.empty() ? "" : "; ");
    record.append(b);
    if (r.type >= 0) record += "; TYPE=" + std::to_string(r.type);
    if (out.size() + record.size() > kHistoryReplyBytes) break;
    out += record;
  }
  records_.clear();
  return out + "\r\n";
}

Response CalderSim::answer(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The baud check comes first, so at the wrong rate the client gets silence, and neither the hook
  // nor the fault lists see the command.
  if (port_ && port_->line_settings().baud != baud_) return silence();
  if (hook_) hook_(command);
  const bool query = !command.empty() && command.back() == '?';
  auto targeted = query_faults_.find(command);
  // Faults apply to queries only; a targeted fault with a count left beats the general queue,
  // which then stays untouched for that query.
  if (query && (!faults_.empty() || (targeted != query_faults_.end() && targeted->second.second > 0))) {
    Fault f;
    if (targeted != query_faults_.end() && targeted->second.second > 0) {
      f = targeted->second.first;
      --targeted->second.second;
    } else {
      f = faults_.front();
      faults_.pop_front();
    }
    switch (f) {
      case Fault::kSilence: return silence();
      case Fault::kGarbage: return garbage(40);
      case Fault::kEmpty: return reply("\n");
      case Fault::kHangUp: return disconnect();
    }
  }
  auto line = [](const std::string& s) { return reply(s + "\n"); };
  // Restores only the settings and counts the reset; queued replies, records, faults, identity and
  // options stay as they were.
  if (command == "*RST") {
    settings_ = defaults();
    ++resets_;
    return silence();
  }
  if (command == "*IDN?") return line(idn_);
  // The extra bytes go out once, straight after the options line, and are then forgotten.
  if (command == "*OPT?") {
    std::string bytes = opt_ + "\n" + after_options_;
    after_options_.clear();
    return reply(bytes);
  }
  if (command == ":I:VARNL:HIST:DATA?") return reply(history_reply());
  if (command == ":I:VARNL:HIST:ERP?") return line("PASS, 51.3");
  if (command == ":I:VARNL:HIST:SYNC?") return line(settings_[":I:VARNL:HIST:SYNC"] == "ON" ? "1" : "0");
  // A queued reply wins over the source; with neither, the reply is an empty line.
  if (command == "XPDR:MEAS:MS:UF4?") return line(uf4_.empty() && reply_source_ ? reply_source_(2, 0) : take(uf4_));
  for (int i = 0; i < 11; ++i)
    if (command == kRegisterHeaders[i])
      return line(registers_[i].empty() && reply_source_ ? reply_source_(0, i) : take(registers_[i]));
  // Matches "UAT:ADSB:MON:PTC" followed by a digit 0..2 and one more character, so
  // "UAT:ADSB:MON:PTC1?" reads payloads_[1]; any other digit falls through to the generic query.
  if (command.rfind("UAT:ADSB:MON:PTC", 0) == 0 && command.size() == 18 && command[16] >= '0' && command[16] <= '2') {
    const int i = command[16] - '0';
    return line(payloads_[i].empty() && reply_source_ ? reply_source_(1, i) : take(payloads_[i]));
  }
  // Any other query reads the setting under its header without the "?"; a header with no setting
  // gets silence, not an empty line.
  if (query) {
    const auto it = settings_.find(command.substr(0, command.size() - 1));
    return it == settings_.end() ? silence() : line(it->second);
  }
  // The header is everything before the last colon, so "ADSB:MON:ALL" sets "ADSB:MON" to "ALL";
  // the UF4 start is stored under "XPDR:MEAS" so that it pairs with "XPDR:MEAS:STOP".
  for (const char* c : kStateCommands) {
    if (command == c) {
      const std::string s = c;
      const std::size_t colon = s.rfind(':');
      std::string header = s.substr(0, colon);
      if (header == "XPDR:MEAS:MS:UF4") header = "XPDR:MEAS";
      settings_[header] = s.substr(colon + 1);
      return silence();
    }
  }
  // Any other command stores the text after its first blank under the text before it, so
  // "XPDR:ADDR:VAL 4840D6" sets "XPDR:ADDR:VAL"; a command without a blank changes nothing, and
  // settings commands never get an answer.
  const std::size_t blank = command.find(' ');
  if (blank != std::string::npos) settings_[command.substr(0, blank)] = command.substr(blank + 1);
  return silence();
}

}  // namespace varnel::sim
