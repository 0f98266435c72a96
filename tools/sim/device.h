// Instrument simulators for tests: a scripted line-protocol device and the transcript of
// its traffic. A device knows nothing of the link; a transport (pty_port.h, tcp_server.h,
// vxi11_server.h) carries its bytes. One device serves one transport at a time.
//
// How a command is answered, first match wins:
//   1. responses queued with push(), one per command, in order;
//   2. rules from on() (exact command) and on_prefix(), in the order they were added;
//   3. the handler of set_handler();
//   4. the default response (silence unless set_default() says otherwise).
// A command is the text up to and including the terminator, or up to the end of a message
// that carries an end mark (VXI-11 END); rules compare it without the terminator and
// without a CR just before it, so on("*IDN?") answers "*IDN?\n", "*IDN?\r\n" and "*IDN?"
// sent with END. In raw mode (set_raw()) every chunk received is one command, compared as is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fixtures/hang_bound.h"

namespace varnel::sim {

using Millis = std::chrono::milliseconds;

// How long a test waits for what a simulated instrument does before calling it a hang: the
// tests' one bound. Waits end at the event, so the bound costs nothing.
inline constexpr Millis kHangBound = varnel::testing::kHangBound;

// What the device does with one command: wait, send bytes, maybe drop the link.
struct Response {
  Millis delay{0};          // before sending
  std::string bytes;        // sent exactly as given (include the line end); empty: silence
  bool disconnect = false;  // the device closes the link after sending
};

Response reply(std::string bytes, Millis delay = Millis{0});
Response silence();
// count bytes of noise that hold no CR, LF or NUL, then nothing.
Response garbage(std::size_t count, Millis delay = Millis{0});
// Sends bytes (maybe none), then closes the link.
Response disconnect(std::string bytes = {});

class Transcript {
 public:
  enum class Direction {
    Received,  // from the client: one entry per command, once the device answered it
    Sent,      // to the client: one entry per response or send()
    Event,     // link and control events: "CONNECT", "DISCONNECT", "CLEAR", "TRIGGER",
               // "READSTB", "SRQ", "REMOTE", "LOCAL"
  };
  struct Entry {
    Direction direction;
    std::string bytes;
  };

  void add(Direction direction, std::string_view bytes);
  std::vector<Entry> entries() const;
  // The commands received, each exactly as it arrived (with its terminator).
  std::vector<std::string> received() const;
  std::string received_text() const;  // all received bytes in one text
  std::string sent_text() const;      // all sent bytes in one text
  std::vector<std::string> events() const;
  void clear();
  // Waits until at least count commands were received; false after the time-out.
  bool wait_received(std::size_t count, Millis timeout) const;
  // Waits until the commands received hold at least count bytes in all (a raw device takes
  // a frame in as many pieces as the link gives it); false after the time-out.
  bool wait_received_bytes(std::size_t count, Millis timeout) const;
  // Waits until the device sent at least count bytes in all; false after the time-out.
  bool wait_sent_bytes(std::size_t count, Millis timeout) const;

 private:
  bool wait_bytes(Direction direction, std::size_t count, Millis timeout) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Entry> entries_;
};

class LineDevice {
 public:
  // Receives the transport's notifications of unsolicited output and service requests.
  class Link {
   public:
    virtual ~Link() = default;
    virtual void send_unsolicited(const std::string& bytes) = 0;
    virtual void service_request() = 0;
  };

  explicit LineDevice(char terminator = '\n');
  LineDevice(const LineDevice&) = delete;
  LineDevice& operator=(const LineDevice&) = delete;

  // --- Script ---
  void set_raw();
  void on(std::string command, Response response);
  void on_prefix(std::string prefix, Response response);
  void push(Response response);
  // The handler gets the command as rules compare it (no terminator, no CR before it).
  using Handler = std::function<Response(const std::string& command)>;
  void set_handler(Handler handler);
  void set_default(Response response);
  // Called with every control event ("TRIGGER", "CLEAR", ...) after it was recorded; it
  // may send() output, as a meter that measures on a trigger. Kept by clear_script().
  using ControlHook = std::function<void(const std::string& event)>;
  void set_control_hook(ControlHook hook);
  // Forgets queued responses, rules and the handler.
  void clear_script();

  // --- Device state ---
  // Sends bytes to the client without a command (a stream of sentences, a late reply).
  void send(const std::string& bytes);
  // Status byte given to serial polls.
  void set_status_byte(std::uint8_t status_byte);
  std::uint8_t status_byte() const;
  // Sets the status byte (with the request bit 0x40) and raises a service request.
  void request_service(std::uint8_t status_byte);

  Transcript& transcript() { return transcript_; }
  const Transcript& transcript() const { return transcript_; }

  // --- Transport side ---
  // Takes bytes from the client and returns the responses to carry out, in order.
  // Partial commands wait for their terminator (at most 64 KiB are kept); end_of_message
  // (a VXI-11 END) ends the command there as the terminator does.
  std::vector<Response> receive(std::string_view bytes, bool end_of_message = false);
  // Records a control event and returns the status byte; "READSTB" (a serial poll) also
  // clears the request bit 0x40.
  std::uint8_t control(const std::string& event);
  // Drops a partial command (device clear, new connection).
  void reset_input();
  void attach(Link* link);
  void detach(Link* link);

 private:
  struct Rule {
    std::string text;
    bool prefix;
    Response response;
  };
  Response answer(const std::string& command);  // mutex_ held

  mutable std::mutex mutex_;
  char terminator_;
  bool raw_ = false;
  std::string pending_;
  std::vector<Response> queued_;
  std::vector<Rule> rules_;
  Handler handler_;
  ControlHook control_hook_;
  Response default_;
  std::uint8_t status_byte_ = 0;
  Link* link_ = nullptr;
  Transcript transcript_;
};

}  // namespace varnel::sim
