/*
 * Scripted test instruments: LineDevice turns the bytes a transport hands to receive() into
 * commands, answers each from its script and records the traffic in a Transcript. send() and
 * request_service() reach the client through whatever Link is attached. One mutex_ guards the
 * script, the partial input, the status byte and the link. Handlers, the control hook and Link
 * calls run only after that lock is released, so they may call back into the device. Transcript
 * has its own lock and wakes its waiters on every add().
 */
#include "tools/sim/device.h"

#include <utility>

namespace varnel::sim {

namespace {
constexpr std::size_t kMaxPending = 64 * 1024;
}

Response reply(std::string bytes, Millis delay) { return Response{delay, std::move(bytes), false}; }

Response silence() { return Response{}; }

// Each byte is 0x21 plus (i * 37) mod 0xDE, so values stay within 0x21..0xFE and a given count
// always gives the same text: i = 0 gives 0x21 and i = 1 gives 0x46.
Response garbage(std::size_t count, Millis delay) {
  // A fixed, printable-and-not noise without line ends or NUL.
  std::string noise;
  noise.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(0x21 + (i * 37) % 0xDE);
    if (c == '\r' || c == '\n') c = '#';
    noise.push_back(static_cast<char>(c));
  }
  return Response{delay, std::move(noise), false};
}

Response disconnect(std::string bytes) { return Response{Millis{0}, std::move(bytes), true}; }

// --- Transcript ---

void Transcript::add(Direction direction, std::string_view bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(Entry{direction, std::string(bytes)});
  }
  // The notify comes after the lock is released, and every waiter then re-checks its predicate
  // against the entry just added.
  changed_.notify_all();
}

std::vector<Transcript::Entry> Transcript::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

std::vector<std::string> Transcript::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_) {
    if (e.direction == Direction::Received) out.push_back(e.bytes);
  }
  return out;
}

std::string Transcript::received_text() const {
  std::string out;
  for (const auto& s : received()) out += s;
  return out;
}

std::string Transcript::sent_text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  for (const auto& e : entries_) {
    if (e.direction == Direction::Sent) out += e.bytes;
  }
  return out;
}

std::vector<std::string> Transcript::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_) {
    if (e.direction == Direction::Event) out.push_back(e.bytes);
  }
  return out;
}

void Transcript::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

bool Transcript::wait_received(std::size_t count, Millis timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate recounts the Received entries each time add() notifies. wait_for returns its
  // last result, so false means the count stayed below count until the time-out.
  return changed_.wait_for(lock, timeout, [&] {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.direction == Direction::Received;
    return n >= count;
  });
}

bool Transcript::wait_bytes(Direction direction, std::size_t count, Millis timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    std::size_t n = 0;
    // This sums byte lengths rather than entries: a raw device that gets a 10-byte frame as 4 and
    // then 6 bytes reaches a count of 10 after the second piece.
    for (const auto& e : entries_) n += e.direction == direction ? e.bytes.size() : 0;
    return n >= count;
  });
}

bool Transcript::wait_received_bytes(std::size_t count, Millis timeout) const {
  return wait_bytes(Direction::Received, count, timeout);
}

bool Transcript::wait_sent_bytes(std::size_t count, Millis timeout) const {
  return wait_bytes(Direction::Sent, count, timeout);
}

// --- LineDevice ---

LineDevice::LineDevice(char terminator) : terminator_(terminator) {}

void LineDevice::set_raw() {
  std::lock_guard<std::mutex> lock(mutex_);
  raw_ = true;
}

void LineDevice::on(std::string command, Response response) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{std::move(command), false, std::move(response)});
}

void LineDevice::on_prefix(std::string prefix, Response response) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{std::move(prefix), true, std::move(response)});
}

void LineDevice::push(Response response) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.push_back(std::move(response));
}

void LineDevice::set_handler(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

void LineDevice::set_default(Response response) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_ = std::move(response);
}

void LineDevice::clear_script() {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.clear();
  rules_.clear();
  handler_ = nullptr;
  default_ = Response{};
}

void LineDevice::send(const std::string& bytes) {
  Link* link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // link_ is copied under the lock and called outside it, so a Link that calls back into the
    // device does not block on mutex_. With no link attached, the bytes are dropped.
    link = link_;
  }
  if (link) link->send_unsolicited(bytes);
}

void LineDevice::set_status_byte(std::uint8_t status_byte) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_byte_ = status_byte;
}

std::uint8_t LineDevice::status_byte() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_byte_;
}

void LineDevice::request_service(std::uint8_t status_byte) {
  Link* link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // OR-ing in 0x40 marks the request: 0x05 becomes 0x45. The SRQ event is recorded even when no
    // link is attached.
    status_byte_ = static_cast<std::uint8_t>(status_byte | 0x40);
    link = link_;
  }
  transcript_.add(Transcript::Direction::Event, "SRQ");
  if (link) link->service_request();
}

std::vector<Response> LineDevice::receive(std::string_view bytes, bool end_of_message) {
  std::vector<std::string> commands;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Raw mode bypasses pending_: each chunk is one command, however the line split it.
    if (raw_) {
      commands.emplace_back(bytes);
    } else {
      pending_.append(bytes);
      std::size_t start = 0, end;
      // Input is split at each terminator, and the terminator stays with its command: pending "B"
      // plus "C\nD" gives the command "BC\n" and leaves "D" waiting.
      while ((end = pending_.find(terminator_, start)) != std::string::npos) {
        commands.push_back(pending_.substr(start, end + 1 - start));
        start = end + 1;
      }
      pending_.erase(0, start);
      // An end-of-message mark turns an unterminated remainder into a command of its own, which
      // reaches answer() without a terminator.
      if (end_of_message && !pending_.empty()) {
        commands.push_back(pending_);
        pending_.clear();
      }
      // The cap applies after the end-of-message flush, so it trims only text still waiting for
      // its terminator. It removes from the front and keeps the newest kMaxPending bytes.
      if (pending_.size() > kMaxPending) pending_.erase(0, pending_.size() - kMaxPending);
    }
  }
  // Commands are answered after the lock is released. answer() takes mutex_ again for each one, so
  // a handler may change the script between the commands of one chunk.
  std::vector<Response> out;
  for (const std::string& command : commands) {
    out.push_back(answer(command));
    // Recorded once answered, so that whoever waits for a command in the transcript finds
    // what the device made of it in place (a card's image, a meter's setting).
    transcript_.add(Transcript::Direction::Received, command);
  }
  return out;
}

Response LineDevice::answer(const std::string& command) {
  std::string key = command;
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!raw_) {
      // Outside raw mode, the key loses at most one terminator and then one CR. Raw commands are
      // matched exactly as they arrived.
      if (!key.empty() && key.back() == terminator_) key.pop_back();
      if (!key.empty() && key.back() == '\r') key.pop_back();
    }
    // A pushed response goes to the next command, even one a rule would match. It is removed, so
    // the command after that gets the next pushed response.
    if (!queued_.empty()) {
      Response r = std::move(queued_.front());
      queued_.erase(queued_.begin());
      return r;
    }
    for (const Rule& rule : rules_) {
      // A prefix rule compares the first rule.text.size() characters, so on_prefix("MEAS") matches
      // "MEAS:VOLT?". The first matching rule in insertion order wins. Its response is copied, so
      // a rule answers every time it matches.
      if (rule.prefix ? key.compare(0, rule.text.size(), rule.text) == 0 : key == rule.text) return rule.response;
    }
    if (!handler_) return default_;
    handler = handler_;
  }
  // Outside the lock: a handler may send or change the script.
  return handler(key);
}

std::uint8_t LineDevice::control(const std::string& event) {
  transcript_.add(Transcript::Direction::Event, event);
  std::uint8_t value;
  ControlHook hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (event == "CLEAR") pending_.clear();
    // The value returned is the status byte before READSTB clears the request bit: after
    // request_service(0x05), a poll returns 0x45 and leaves 0x05.
    value = status_byte_;
    // A serial poll answers the request once.
    if (event == "READSTB") status_byte_ = static_cast<std::uint8_t>(status_byte_ & ~0x40);
    hook = control_hook_;
  }
  // Outside the lock: the hook may send.
  if (hook) hook(event);
  return value;
}

void LineDevice::set_control_hook(ControlHook hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  control_hook_ = std::move(hook);
}

void LineDevice::reset_input() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.clear();
}

void LineDevice::attach(Link* link) {
  std::lock_guard<std::mutex> lock(mutex_);
  link_ = link;
}

void LineDevice::detach(Link* link) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the attached link is forgotten, so a transport that detaches late cannot drop the link of
  // one that attached after it.
  if (link_ == link) link_ = nullptr;
}

}  // namespace varnel::sim
