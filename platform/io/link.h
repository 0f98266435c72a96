// The seam between sessions and the links they drive. A back end (serial, TCP socket,
// VXI-11, and one day GPIB) implements Link; the session layer owns the attributes that
// every resource shares and hands each operation the values it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/codes.h"

namespace varnel::io::detail {

// A point in time on the monotonic clock, or never.
class Deadline {
 public:
  // From a time-out attribute value in milliseconds, capped by the test limit.
  static Deadline after_ms(AttrValue timeout_ms);
  static Deadline never() { return Deadline(-1); }
  // Exactly ms from now, not capped; negative: never.
  static Deadline in_ms(long long ms);
  bool infinite() const { return at_ms_ < 0; }
  // Milliseconds left for poll(): -1 without end, 0 when passed.
  int remaining_ms() const;
  bool passed() const { return !infinite() && remaining_ms() == 0; }

 private:
  explicit Deadline(long long at_ms) : at_ms_(at_ms) {}
  long long at_ms_;
};

long long monotonic_ms();
// A time-out attribute value as it takes effect: capped by the test limit;
// kTimeoutInfinite stays infinite unless capped.
AttrValue effective_timeout_ms(AttrValue timeout_ms);

struct ReadRequest {
  Deadline deadline = Deadline::never();
  bool stop_at_term_char = false;
  std::uint8_t term_char = '\n';
};

struct WriteRequest {
  Deadline deadline = Deadline::never();
  bool send_end = true;  // mark the end of this write (VXI-11 END flag)
  std::uint8_t term_char = '\n';
};

struct Detail {
  Status status = kSuccess;
  std::string text;  // a more precise explanation of status
};

class Link {
 public:
  virtual ~Link() = default;

  virtual Status read(std::uint8_t* buf, std::uint32_t count, std::uint32_t* got,
                      const ReadRequest& request) = 0;
  virtual Status write(const std::uint8_t* buf, std::uint32_t count, std::uint32_t* sent,
                       const WriteRequest& request) = 0;
  // Drops every byte received and not yet read.
  virtual Status discard_input() = 0;
  // Sends (drain) or drops what waits to go out.
  virtual Status flush_output(bool discard) = 0;
  virtual Status set_input_buffer(std::uint32_t size) { (void)size; return kSuccess; }

  // Attributes of the back end itself; kErrorNsupAttr for anything else.
  virtual Status set_attribute(Attr attr, AttrValue value) {
    (void)attr; (void)value;
    return kErrorNsupAttr;
  }
  virtual Status get_attribute(Attr attr, AttrValue* value) {
    (void)attr; (void)value;
    return kErrorNsupAttr;
  }
  virtual Status get_text_attribute(Attr attr, std::string* text) {
    (void)attr; (void)text;
    return kErrorNsupAttr;
  }

  virtual Status read_status_byte(std::uint16_t* stb, const ReadRequest& request) {
    (void)stb; (void)request;
    return kErrorNsupOper;
  }
  virtual Status trigger(const WriteRequest& request) { (void)request; return kErrorNsupOper; }
  // Device clear; the default drops both directions.
  virtual Status clear(const WriteRequest& request) {
    (void)request;
    Status s = discard_input();
    return s < 0 ? s : flush_output(true);
  }

  // Service requests. Links without them answer kErrorInvEvent.
  virtual bool has_service_requests() const { return false; }
  virtual Status enable_service_requests(bool on, const WriteRequest& request) {
    (void)on; (void)request;
    return kErrorInvEvent;
  }
  // Waits for one service request; kErrorTimeout when none came before the deadline.
  virtual Status wait_service_request(const Deadline& deadline) {
    (void)deadline;
    return kErrorInvEvent;
  }
};

// What a resource text names.
struct ResourceName {
  enum class Kind { Serial, Socket, Vxi11, Gpib, GpibInterface };
  Kind kind = Kind::Serial;
  unsigned board = 0;        // interface number
  int com = 0;               // Serial
  std::string host;          // Socket, Vxi11
  std::uint16_t port = 0;    // Socket
  std::string device = "inst0";  // Vxi11
  int primary = -1;          // Gpib
  int secondary = -1;        // Gpib, -1 none
  std::string canonical;     // the resource as the session names it
  std::string resource_class;  // "INSTR", "SOCKET", "INTFC"
};

// Parses a resource text; false when it names nothing this layer knows.
bool parse_resource(const std::string& text, ResourceName* out);
// A host text that is an IPv4 address or a name of letters, digits, '-' and '.'.
bool valid_host(const std::string& host);

// Back ends. Each returns a link, or null with *detail saying why.
std::unique_ptr<Link> open_serial(const ResourceName& name, Detail* detail);
std::unique_ptr<Link> open_socket(const ResourceName& name, const Deadline& connect_deadline,
                                  Detail* detail);
std::unique_ptr<Link> open_vxi11(const ResourceName& name, const Deadline& connect_deadline,
                                 Detail* detail);
std::unique_ptr<Link> open_gpib(const ResourceName& name, Detail* detail);

// The text of a status, or null when it has none.
const char* status_text(Status status);

// Whether text matches a resource search expression (case-insensitive); false with
// *valid false when the expression is malformed.
bool match_pattern(const std::string& pattern, const std::string& text, bool* valid);

}  // namespace varnel::io::detail
