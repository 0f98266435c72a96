/*
 * Keeps every manager, instrument session, find list and event context as an Object in one
 * process-wide handle table guarded by g_table_mutex, while each object's own op mutex serialises
 * the operations on it. Every public call looks up the handle, by kind where it matters, locks op,
 * checks its arguments and forwards device work to the object's Link. Failures pass through fail()
 * so that status_description can return the stored explanation. Objects whose rm is a manager's
 * handle are closed together with that manager. The testing namespace lets tests cap time-outs,
 * move the portmapper port and hook each write.
 */
#include "platform/io/session.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/io/link.h"
#include "platform/io/port_map.h"
#include "platform/io/testing.h"

namespace varnel::io {

namespace testing {
namespace {
// Zero means no cap; effective_timeout_ms lowers only time-outs above a non-zero limit.
std::atomic<std::uint32_t> g_timeout_limit{0};
std::atomic<std::uint16_t> g_portmapper_port{0};
// When set, write calls it after releasing the session's lock.
std::function<void()> g_write_hook;
}  // namespace
void set_write_hook(std::function<void()> hook) { g_write_hook = std::move(hook); }
void set_timeout_limit_ms(std::uint32_t limit_ms) { g_timeout_limit = limit_ms; }
std::uint32_t timeout_limit_ms() { return g_timeout_limit; }
void set_portmapper_port(std::uint16_t port) { g_portmapper_port = port; }
std::uint16_t portmapper_port() {
  std::uint16_t p = g_portmapper_port;
  // Zero means unset, so 111 is returned in that case.
  return p ? p : 111;
}
}  // namespace testing

namespace detail {

long long monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds on the monotonic clock, unaffected by wall-clock changes; for example, 5 s and
  // 250000000 ns give 5250.
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

AttrValue effective_timeout_ms(AttrValue timeout_ms) {
  AttrValue cap = testing::timeout_limit_ms();
  // With a 100 ms cap, 2000 becomes 100 and 50 stays 50; with a cap of 0 nothing changes.
  if (cap != 0 && timeout_ms > cap) return cap;
  return timeout_ms;
}

Deadline Deadline::after_ms(AttrValue timeout_ms) {
  AttrValue ms = effective_timeout_ms(timeout_ms);
  // The cap is applied first, so under a test limit even kTimeoutInfinite turns into a finite
  // deadline.
  if (ms >= kTimeoutInfinite) return never();
  return in_ms(static_cast<long long>(ms));
}

// A negative delay means never; 0 is already due, which discard_events uses to poll without
// waiting.
Deadline Deadline::in_ms(long long ms) { return ms < 0 ? never() : Deadline(monotonic_ms() + ms); }

// Returns -1 when infinite, 0 once due, and otherwise the milliseconds left, clamped to the int
// range.
int Deadline::remaining_ms() const {
  if (infinite()) return -1;
  long long left = at_ms_ - monotonic_ms();
  if (left <= 0) return 0;
  return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

}  // namespace detail

namespace {

using detail::Deadline;
using detail::Detail;
using detail::Link;
using detail::ResourceName;

constexpr AttrValue kDefaultTimeoutMs = 2000;
constexpr AttrValue kDefaultOpenTimeoutMs = 5000;
// 1 MiB, the upper bound set_buffer accepts.
constexpr std::uint32_t kMaxBufferSize = 1 << 20;

// The kind decides which Object fields are in use and which handles find(s, kind) accepts.
enum class Kind { Manager, Instrument, FindList, EventContext };

// One record per handle. The fields of every kind are present, but only those of its own kind are
// used.
struct Object {
  explicit Object(Kind k) : kind(k) {}
  Kind kind;
  Session handle = 0;
  Session rm = 0;    // the manager that opened it
  std::mutex op;     // one operation at a time
  Detail detail;     // explanation of the last failure
  AttrValue user_data = 0;
  AttrValue timeout = kDefaultTimeoutMs;

  // Instrument
  ResourceName name;
  // Null on non-instrument objects; the attribute calls fall through to it only when it is
  // present.
  std::unique_ptr<Link> link;
  AttrValue term_char = '\n';
  AttrValue term_char_enable = 0;
  AttrValue send_end = 1;
  AttrValue suppress_end = 0;
  AttrValue rd_mode = kFlushDisable;
  AttrValue wr_mode = kFlushWhenFull;
  // The buffer sizes are only stored and reported; set_buffer changes them, while set_attribute
  // treats them as read-only.
  AttrValue rd_size = 4096;
  AttrValue wr_size = 4096;
  AttrValue io_protocol = kProtNormal;
  AttrValue max_queue = 50;
  bool srq_enabled = false;

  // Find list
  std::vector<std::string> matches;
  // Index of the next match for find_next; find_resources sets it to 1 because it hands out the
  // first match itself.
  std::size_t next_match = 0;

  // Event context
  EventType event_type = 0;
};

using ObjectPtr = std::shared_ptr<Object>;

// Guards g_table and g_next_handle only; each object's state is under its own op.
std::mutex g_table_mutex;
std::map<Session, ObjectPtr> g_table;
// Handles are issued above 0x100, so 0 never names an object and close(0) gives a warning.
Session g_next_handle = 0x100;
// Kept per thread, so failed opens on different threads keep separate explanations;
// status_description falls back to it for handles that are not open.
thread_local Detail t_last_open_failure;

// Increments past handles still in use and wraps from 0 back to 0x100; the first handle issued is
// 0x101.
Session add(const ObjectPtr& obj) {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  do {
    if (++g_next_handle == 0) g_next_handle = 0x100;
  } while (g_table.count(g_next_handle));
  obj->handle = g_next_handle;
  g_table[obj->handle] = obj;
  return obj->handle;
}

// The shared_ptr it returns keeps the object alive even if close erases it from the table
// meanwhile.
ObjectPtr find(Session s) {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  auto it = g_table.find(s);
  return it == g_table.end() ? nullptr : it->second;
}

// An object of the wrong kind looks like a missing handle, so callers report kErrorInvObject.
ObjectPtr find(Session s, Kind kind) {
  ObjectPtr obj = find(s);
  return obj && obj->kind == kind ? obj : nullptr;
}

// Keeps the explanation of a failure for status_description().
Status fail(Object& obj, Status status, std::string text = {}) {
  // Only negative statuses replace the stored detail, so warnings and successes keep the last
  // failure's text; an empty text is stored too, and status_description then ignores it.
  if (status < 0) obj.detail = Detail{status, std::move(text)};
  return status;
}

// Cuts the text to size - 1 bytes and always terminates it; a null or zero-size buffer gets
// nothing. For example, size 4 and "ASRL1" give "ASR".
void copy_text(char* out, std::size_t size, const std::string& text) {
  if (!out || size == 0) return;
  std::size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

bool is_bool(AttrValue v) { return v == 0 || v == 1; }

// Any kind that is neither serial nor TCP/IP is reported as GPIB.
AttrValue interface_type(const ResourceName& name) {
  switch (name.kind) {
    case ResourceName::Kind::Serial: return kIntfAsrl;
    case ResourceName::Kind::Socket:
    case ResourceName::Kind::Vxi11: return kIntfTcpip;
    default: return kIntfGpib;
  }
}

// Built on each call, so the time-out runs from that call; set_common keeps term_char at 255 or
// below, so the cast loses nothing.
detail::ReadRequest read_request(const Object& obj) {
  detail::ReadRequest r;
  r.deadline = Deadline::after_ms(obj.timeout);
  r.stop_at_term_char = obj.term_char_enable != 0;
  r.term_char = static_cast<std::uint8_t>(obj.term_char);
  return r;
}

detail::WriteRequest write_request(const Object& obj) {
  detail::WriteRequest w;
  w.deadline = Deadline::after_ms(obj.timeout);
  w.send_end = obj.send_end != 0;
  w.term_char = static_cast<std::uint8_t>(obj.term_char);
  return w;
}

// *handled tells the caller whether this layer decided; when it is false, the caller asks the
// link. Attributes common to all kinds come first, then instrument-only ones.
Status set_common(Object& obj, Attr attr, AttrValue v, bool* handled) {
  *handled = true;
  switch (attr) {
    case kAttrUserData: obj.user_data = v; return kSuccess;
    case kAttrTimeout:
      // kTimeoutInfinite itself is accepted.
      if (v > kTimeoutInfinite) return kErrorNsupAttrState;
      obj.timeout = v;
      return kSuccess;
    case kAttrRsrcClass:
    case kAttrRsrcName:
    case kAttrRmSession:
    case kAttrIntfType:
    case kAttrIntfNum:
    case kAttrRdBufSize:
    case kAttrWrBufSize:
      // Identity and buffer sizes are read-only on instruments; other kinds do not have them.
      return obj.kind == Kind::Instrument ? kErrorAttrReadOnly : kErrorNsupAttr;
    default: break;
  }
  // Other kinds have no link, so their unknown attributes end as kErrorNsupAttr in the caller.
  if (obj.kind != Kind::Instrument) {
    *handled = false;
    return kErrorNsupAttr;
  }
  switch (attr) {
    case kAttrTermChar:
      if (v > 255) return kErrorNsupAttrState;
      obj.term_char = v;
      return kSuccess;
    case kAttrTermCharEnable:
      if (!is_bool(v)) return kErrorNsupAttrState;
      obj.term_char_enable = v;
      return kSuccess;
    case kAttrSendEndEnable:
      if (!is_bool(v)) return kErrorNsupAttrState;
      obj.send_end = v;
      return kSuccess;
    case kAttrSuppressEndEnable:
      if (!is_bool(v)) return kErrorNsupAttrState;
      obj.suppress_end = v;
      return kSuccess;
    case kAttrRdBufOperMode:
      if (v != kFlushOnAccess && v != kFlushDisable && v != kFlushWhenFull) return kErrorNsupAttrState;
      obj.rd_mode = v;
      return kSuccess;
    case kAttrWrBufOperMode:
      if (v != kFlushOnAccess && v != kFlushWhenFull && v != kFlushDisable) return kErrorNsupAttrState;
      obj.wr_mode = v;
      return kSuccess;
    case kAttrIoProtocol:
      if (v != kProtNormal && v != kProt4882Strings) return kErrorNsupAttrState;
      obj.io_protocol = v;
      return kSuccess;
    case kAttrMaxQueueLength:
      if (v < 1 || v > 1000) return kErrorNsupAttrState;
      // While service requests are enabled, the queue length is reported as read-only.
      if (obj.srq_enabled) return kErrorAttrReadOnly;
      obj.max_queue = v;
      return kSuccess;
    default:
      *handled = false;
      return kErrorNsupAttr;
  }
}

Status get_common(const Object& obj, Attr attr, AttrValue* v, bool* handled) {
  *handled = true;
  switch (attr) {
    case kAttrUserData: *v = obj.user_data; return kSuccess;
    case kAttrTimeout: *v = obj.timeout; return kSuccess;
    // A manager has no rm, so the query falls through and ends as unsupported.
    case kAttrRmSession:
      if (obj.kind == Kind::Manager) break;
      *v = obj.rm;
      return kSuccess;
    default: break;
  }
  if (obj.kind != Kind::Instrument) {
    *handled = false;
    return kErrorNsupAttr;
  }
  switch (attr) {
    case kAttrTermChar: *v = obj.term_char; return kSuccess;
    case kAttrTermCharEnable: *v = obj.term_char_enable; return kSuccess;
    case kAttrSendEndEnable: *v = obj.send_end; return kSuccess;
    case kAttrSuppressEndEnable: *v = obj.suppress_end; return kSuccess;
    case kAttrRdBufOperMode: *v = obj.rd_mode; return kSuccess;
    case kAttrWrBufOperMode: *v = obj.wr_mode; return kSuccess;
    case kAttrRdBufSize: *v = obj.rd_size; return kSuccess;
    case kAttrWrBufSize: *v = obj.wr_size; return kSuccess;
    case kAttrIoProtocol: *v = obj.io_protocol; return kSuccess;
    case kAttrMaxQueueLength: *v = obj.max_queue; return kSuccess;
    case kAttrIntfType: *v = interface_type(obj.name); return kSuccess;
    case kAttrIntfNum: *v = obj.name.board; return kSuccess;
    default:
      *handled = false;
      return kErrorNsupAttr;
  }
}

// Accepts the service-request type itself or kAllEnabledEvents; enable_event admits only the
// former.
bool srq_event(EventType type) { return type == kEventServiceRequest || type == kAllEnabledEvents; }

}  // namespace

Status open_default_rm(Session* rm) {
  // Each call adds a separate manager without a link.
  if (!rm) return kErrorInvParameter;
  *rm = add(std::make_shared<Object>(Kind::Manager));
  return kSuccess;
}

Status open(Session rm, std::string_view resource, std::uint32_t access_mode, std::uint32_t open_timeout_ms,
            Session* session) {
  // Cleared first so that every failure path leaves 0.
  if (session) *session = 0;
  ObjectPtr manager = find(rm, Kind::Manager);
  if (!manager) return kErrorInvObject;
  // Holding the manager's op serialises opens and finds on the same manager.
  std::lock_guard<std::mutex> lock(manager->op);
  if (!session) return fail(*manager, kErrorInvParameter);
  // Only the named flags and the literal 2u are allowed; the accepted bits do not change how the
  // resource is opened.
  if (access_mode & ~(kExclusiveLock | 2u | kLoadConfig)) return fail(*manager, kErrorInvAccessMode);

  ResourceName name;
  Detail detail;
  std::unique_ptr<Link> link;
  if (!detail::parse_resource(std::string(resource), &name)) {
    detail.status = kErrorInvRsrcName;
    // Quotes at most 80 characters of the resource text.
    detail.text = "Invalid resource text \"" + std::string(resource.substr(0, 80)) + "\".";
  } else {
    // Only the socket and VXI-11 openers take the deadline; 0 selects the 5000 ms default.
    Deadline connect = Deadline::after_ms(open_timeout_ms ? open_timeout_ms : kDefaultOpenTimeoutMs);
    switch (name.kind) {
      case ResourceName::Kind::Serial: link = detail::open_serial(name, &detail); break;
      case ResourceName::Kind::Socket: link = detail::open_socket(name, connect, &detail); break;
      case ResourceName::Kind::Vxi11: link = detail::open_vxi11(name, connect, &detail); break;
      case ResourceName::Kind::Gpib:
      case ResourceName::Kind::GpibInterface: link = detail::open_gpib(name, &detail); break;
    }
    // An opener that returns null without setting a negative status is reported as not found.
    if (!link && detail.status >= 0) detail.status = kErrorRsrcNotFound;
  }
  if (!link) {
    // Copied for this thread so that status_description can explain the failure even for handle 0.
    t_last_open_failure = detail;
    return fail(*manager, detail.status, detail.text);
  }
  auto obj = std::make_shared<Object>(Kind::Instrument);
  obj->rm = rm;
  obj->name = name;
  obj->link = std::move(link);
  *session = add(obj);
  return kSuccess;
}

Status close(Session s) {
  // Objects are collected under the table lock and their links reset after it is released. Each
  // object's op lock makes the reset wait for an operation in progress.
  std::vector<ObjectPtr> closing;
  {
    std::lock_guard<std::mutex> lock(g_table_mutex);
    auto it = g_table.find(s);
    // Handle 0 gives a warning; any other unknown handle is an error.
    if (it == g_table.end()) return s == 0 ? kWarnNullObject : kErrorInvObject;
    closing.push_back(it->second);
    g_table.erase(it);
    // Closing a manager also removes every object whose rm is this manager, including find lists
    // and event contexts.
    if (closing.front()->kind == Kind::Manager) {
      for (auto i = g_table.begin(); i != g_table.end();) {
        if (i->second->rm == s) {
          closing.push_back(i->second);
          i = g_table.erase(i);
        } else {
          ++i;
        }
      }
    }
  }
  for (auto& obj : closing) {
    std::lock_guard<std::mutex> lock(obj->op);
    // Destroys the link while the Object itself lives on until the last shared_ptr to it is
    // dropped.
    obj->link.reset();
  }
  return kSuccess;
}

Status set_attribute(Session s, Attr attr, AttrValue value) {
  ObjectPtr obj = find(s);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  bool handled = false;
  Status st = set_common(*obj, attr, value, &handled);
  // When the generic layer did not decide, the link's result replaces its status.
  if (!handled && obj->link) st = obj->link->set_attribute(attr, value);
  return fail(*obj, st);
}

Status get_attribute(Session s, Attr attr, AttrValue* value) {
  ObjectPtr obj = find(s);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  if (!value) return fail(*obj, kErrorInvParameter);
  AttrValue v = 0;
  bool handled = false;
  Status st = get_common(*obj, attr, &v, &handled);
  if (!handled && obj->link) st = obj->link->get_attribute(attr, &v);
  // The output is written only on success.
  if (st >= 0) *value = v;
  return fail(*obj, st);
}

Status get_attribute_text(Session s, Attr attr, char* text, std::size_t size) {
  ObjectPtr obj = find(s);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  if (!text || size == 0) return fail(*obj, kErrorInvParameter);
  std::string value;
  Status st = kErrorNsupAttr;
  if (obj->kind == Kind::Instrument) {
    if (attr == kAttrRsrcName) {
      value = obj->name.canonical;
      st = kSuccess;
    } else if (attr == kAttrRsrcClass) {
      value = obj->name.resource_class;
      st = kSuccess;
    } else if (obj->link) {
      st = obj->link->get_text_attribute(attr, &value);
    }
  }
  // The buffer is filled only on success; an unsupported attribute leaves it as it was.
  if (st >= 0) copy_text(text, size, value);
  return fail(*obj, st);
}

Status set_buffer(Session s, std::uint16_t mask, std::uint32_t size) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  // The mask must be non-zero and use only the four buffer bits.
  if (mask == 0 || (mask & ~(kReadBuf | kWriteBuf | kIoInBuf | kIoOutBuf))) return fail(*obj, kErrorInvMask);
  // A size outside 1..1 MiB, such as 0 or 2 MiB, gives kErrorAlloc.
  if (size == 0 || size > kMaxBufferSize) return fail(*obj, kErrorAlloc);
  if (mask & kReadBuf) obj->rd_size = size;
  if (mask & kWriteBuf) obj->wr_size = size;
  // Of the four bits, only kIoInBuf reaches the link, and its status becomes the result.
  if (mask & kIoInBuf) return fail(*obj, obj->link->set_input_buffer(size));
  return kSuccess;
}

Status flush(Session s, std::uint16_t mask) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  // Any bit above the low byte is rejected.
  if (mask == 0 || mask > 0xFF) return fail(*obj, kErrorInvMask);
  Status st = kSuccess;
  // Every input bit leads to one discard of the link's input.
  if (mask & (kReadBuf | kReadBufDiscard | kIoInBuf | kIoInBufDiscard)) st = obj->link->discard_input();
  // Writes are unbuffered here, so the session's own write buffer is always empty; only
  // the low-level discard drops bytes a write already handed to the device driver.
  if (st >= 0 && (mask & kIoOutBufDiscard)) st = obj->link->flush_output(true);
  // The send bits call flush_output(false); on serial links that only returns success.
  if (st >= 0 && (mask & (kWriteBuf | kIoOutBuf))) st = obj->link->flush_output(false);
  return fail(*obj, st);
}

Status read(Session s, void* buf, std::uint32_t count, std::uint32_t* ret_count) {
  if (ret_count) *ret_count = 0;
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  // A null buffer is allowed only with count 0.
  if (!buf && count) return fail(*obj, kErrorInvParameter);
  std::uint32_t got = 0;
  // Count 0 leaves the link alone and reports kSuccessMaxCount with 0 bytes.
  Status st = count ? obj->link->read(static_cast<std::uint8_t*>(buf), count, &got, read_request(*obj))
                    : kSuccessMaxCount;
  // The partial count is reported even on a time-out or error.
  if (ret_count) *ret_count = got;
  return fail(*obj, st);
}

Status write(Session s, const void* buf, std::uint32_t count, std::uint32_t* ret_count) {
  if (ret_count) *ret_count = 0;
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  Status st;
  {
    std::lock_guard<std::mutex> lock(obj->op);
    // Unlike read, write passes count 0 on to the link.
    if (!buf && count) return fail(*obj, kErrorInvParameter);
    std::uint32_t sent = 0;
    // fail runs inside the lock, so the detail is stored under op.
    st = fail(*obj,
              obj->link->write(static_cast<const std::uint8_t*>(buf), count, &sent, write_request(*obj)));
    if (ret_count) *ret_count = sent;
  }
  // The hook runs after the lock is released, so it may call back into this session.
  if (testing::g_write_hook) testing::g_write_hook();
  return st;
}

Status read_status_byte(Session s, std::uint16_t* status_byte) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  if (!status_byte) return fail(*obj, kErrorInvParameter);
  std::uint16_t stb = 0;
  Status st = obj->link->read_status_byte(&stb, read_request(*obj));
  if (st >= 0) *status_byte = stb;
  return fail(*obj, st);
}

Status assert_trigger(Session s, std::uint16_t protocol) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  // Only the default trigger protocol is accepted.
  if (protocol != kTriggerProtDefault) return fail(*obj, kErrorInvProtocol);
  return fail(*obj, obj->link->trigger(write_request(*obj)));
}

Status device_clear(Session s) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  return fail(*obj, obj->link->clear(write_request(*obj)));
}

Status enable_event(Session s, EventType type, std::uint16_t mechanism, std::uint32_t) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  // Only the service-request type itself is accepted; kAllEnabledEvents is refused here although
  // disable accepts it.
  if (type != kEventServiceRequest || !obj->link->has_service_requests()) return fail(*obj, kErrorInvEvent);
  if (mechanism != kQueue) return fail(*obj, kErrorInvMechanism);
  // A second enable returns without touching the link.
  if (obj->srq_enabled) return kSuccessEventEnabled;
  Status st = obj->link->enable_service_requests(true, write_request(*obj));
  if (st >= 0) obj->srq_enabled = true;
  return fail(*obj, st);
}

Status disable_event(Session s, EventType type, std::uint16_t mechanism) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  if (!srq_event(type) || !obj->link->has_service_requests()) return fail(*obj, kErrorInvEvent);
  if (mechanism != kQueue && mechanism != kAllMechanisms) return fail(*obj, kErrorInvMechanism);
  if (!obj->srq_enabled) return kSuccessEventDisabled;
  // The flag is cleared before the link call, so the session counts as disabled even if the call
  // fails.
  obj->srq_enabled = false;
  return fail(*obj, obj->link->enable_service_requests(false, write_request(*obj)));
}

Status discard_events(Session s, EventType type, std::uint16_t mechanism) {
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  if (!srq_event(type) || !obj->link->has_service_requests()) return fail(*obj, kErrorInvEvent);
  if (mechanism != kQueue && mechanism != kAllMechanisms) return fail(*obj, kErrorInvMechanism);
  // Polls with an already-due deadline, draining one pending request per pass until a poll does
  // not succeed; the result tells whether any were drained.
  bool any = false;
  while (obj->srq_enabled && obj->link->wait_service_request(Deadline::in_ms(0)) == kSuccess) any = true;
  return any ? kSuccess : kSuccessQueueEmpty;
}

Status wait_on_event(Session s, EventType type, std::uint32_t timeout_ms, EventType* out_type,
                     Session* out_context) {
  if (out_context) *out_context = 0;
  ObjectPtr obj = find(s, Kind::Instrument);
  if (!obj) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(obj->op);
  if (!srq_event(type) || !obj->link->has_service_requests()) return fail(*obj, kErrorInvEvent);
  if (!obj->srq_enabled) return fail(*obj, kErrorNotEnabled);
  Status st = obj->link->wait_service_request(Deadline::after_ms(timeout_ms));
  if (st < 0) return fail(*obj, st);
  if (out_type) *out_type = kEventServiceRequest;
  if (out_context) {
    // The context is created only when the caller asks for one, so without a pointer nothing needs
    // closing.
    auto event = std::make_shared<Object>(Kind::EventContext);
    event->rm = obj->rm;
    event->event_type = kEventServiceRequest;
    *out_context = add(event);
  }
  return kSuccess;
}

Status find_resources(Session rm, std::string_view pattern, Session* find_list, std::uint32_t* count,
                      char* desc, std::size_t desc_size) {
  if (find_list) *find_list = 0;
  if (count) *count = 0;
  ObjectPtr manager = find(rm, Kind::Manager);
  if (!manager) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(manager->op);
  std::vector<std::string> matches;
  // Only COM ports are listed: each port number gives ASRL<n>::INSTR, which is matched against the
  // pattern.
  for (const ComPort& port : com_ports()) {
    std::string resource = "ASRL" + std::to_string(port.number) + "::INSTR";
    bool valid = false;
    bool hit = detail::match_pattern(std::string(pattern), resource, &valid);
    // A bad pattern is detected on the first port and ends the search.
    if (!valid) return fail(*manager, kErrorInvExpr);
    if (hit) matches.push_back(resource);
  }
  if (matches.empty()) {
    bool valid = false;
    // With no matches, the pattern is checked against empty text to tell a bad expression apart
    // from plain no match.
    detail::match_pattern(std::string(pattern), "", &valid);
    return fail(*manager, valid ? kErrorRsrcNotFound : kErrorInvExpr);
  }
  // desc gets the first match; the list continues from index 1.
  copy_text(desc, desc_size, matches.front());
  if (count) *count = static_cast<std::uint32_t>(matches.size());
  if (find_list) {
    auto list = std::make_shared<Object>(Kind::FindList);
    list->rm = rm;
    list->matches = std::move(matches);
    list->next_match = 1;
    *find_list = add(list);
  }
  return kSuccess;
}

Status find_next(Session find_list, char* desc, std::size_t desc_size) {
  ObjectPtr list = find(find_list, Kind::FindList);
  if (!list) return kErrorInvObject;
  std::lock_guard<std::mutex> lock(list->op);
  // Past the end, the error is recorded on the list, and there is no wrap-around.
  if (list->next_match >= list->matches.size()) return fail(*list, kErrorRsrcNotFound);
  copy_text(desc, desc_size, list->matches[list->next_match++]);
  return kSuccess;
}

Status status_description(Session s, Status status, char* desc, std::size_t size) {
  status = normalized_status(status);
  // Starts from this thread's last open failure and takes the object's detail instead when the
  // handle is open.
  Detail detail = t_last_open_failure;
  if (ObjectPtr obj = find(s)) {
    std::lock_guard<std::mutex> lock(obj->op);
    detail = obj->detail;
  }
  // The stored text is used only for the same negative status with non-empty text; otherwise the
  // generic text applies.
  if (detail.status == status && status < 0 && !detail.text.empty()) {
    copy_text(desc, size, detail.text);
    return kSuccess;
  }
  if (const char* text = detail::status_text(status)) {
    copy_text(desc, size, text);
    return kSuccess;
  }
  char text[64];
  // An unknown status is named by its code in hex.
  std::snprintf(text, sizeof text, "Unknown status code 0x%08X.", static_cast<unsigned>(status_hex(status)));
  copy_text(desc, size, text);
  return kWarnUnknownStatus;
}

}  // namespace varnel::io
