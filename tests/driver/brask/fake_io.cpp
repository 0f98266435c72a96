/*
 * Implements the scripted instrument I/O functions over one file-scope FakeIo and installs them as
 * an InstrumentIo table for the life of a FakeIoScope. Each function first appends a short text
 * entry to log, then answers from the script fields: fixed statuses, queued reads, write statuses
 * and status bytes. It records what happened in writes, closed, attributes and opened_resource.
 * The scope's constructor creates the FakeIo before installing the table. Its destructor
 * uninstalls the table before destroying the fake, so no installed function outlives the object it
 * reads. fake() dereferences g_fake and is only usable inside a scope.
 */
#include "tests/driver/brask/fake_io.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace brask::testing {

namespace {

std::unique_ptr<FakeIo> g_fake;

// Formats a value as upper-case hex with a 0x prefix (26 becomes "0x1A"), so log entries for
// attributes and event types compare as fixed text.
std::string hex(std::uint64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%llX", static_cast<unsigned long long>(v));
  return b;
}

vio::Status open_rm(vio::Session* rm) {
  g_fake->log.push_back("open_rm");
  // A negative scripted status fails here without handing out a session or setting rm.
  if (g_fake->open_rm_status < 0) return g_fake->open_rm_status;
  *rm = g_fake->rm = g_fake->next_session++;
  return 0;
}

vio::Status open(vio::Session, std::string_view resource, std::uint32_t, std::uint32_t, vio::Session* s) {
  g_fake->log.push_back("open " + std::string(resource));
  g_fake->opened_resource = resource;
  *s = 0;
  // The session was zeroed first, so every failure leaves 0, which read and write reject with
  // kErrorInvObject.
  if (resource.empty()) return vio::kErrorInvRsrcName;
  if (g_fake->open_status < 0) return g_fake->open_status;
  *s = g_fake->next_session++;
  // Stores the resource-manager session as an attribute of the new session, so get_attribute on
  // kAttrRmSession can answer it.
  g_fake->attributes[*s][vio::kAttrRmSession] = g_fake->rm;
  // The scripted status is returned even when non-negative, so a warning still yields an open
  // session.
  return g_fake->open_status;
}

vio::Status close(vio::Session s) {
  g_fake->log.push_back("close " + std::to_string(s));
  g_fake->closed.push_back(s);
  return g_fake->close_status;
}

vio::Status set_attribute(vio::Session s, vio::Attr attr, vio::AttrValue value) {
  g_fake->log.push_back("set " + hex(attr) + "=" + std::to_string(value));
  const auto f = g_fake->set_attribute_failures.find(attr);
  // A scripted failure for this attribute returns its status without storing the value.
  if (f != g_fake->set_attribute_failures.end()) return f->second;
  g_fake->attributes[s][attr] = value;
  return 0;
}

vio::Status get_attribute(vio::Session s, vio::Attr attr, vio::AttrValue* value) {
  g_fake->log.push_back("get " + hex(attr));
  // operator[] creates an empty map for an unseen session, so any attribute of it reads as
  // kErrorNsupAttr.
  const auto& a = g_fake->attributes[s];
  const auto it = a.find(attr);
  if (it == a.end()) return vio::kErrorNsupAttr;
  *value = it->second;
  return 0;
}

vio::Status set_buffer(vio::Session, std::uint16_t mask, std::uint32_t size) {
  g_fake->log.push_back("buffer " + std::to_string(mask) + " " + std::to_string(size));
  return 0;
}

vio::Status flush(vio::Session, std::uint16_t mask) {
  g_fake->log.push_back("flush " + std::to_string(mask));
  return g_fake->flush_status;
}

vio::Status read(vio::Session s, void* buf, std::uint32_t count, std::uint32_t* ret) {
  g_fake->log.push_back("read " + std::to_string(count));
  if (ret) *ret = 0;
  if (s == 0) return vio::kErrorInvObject;
  if (g_fake->reads.empty()) return vio::kErrorTimeout;
  FakeRead r = g_fake->reads.front();
  g_fake->reads.pop_front();
  // Copies min(scripted length, count): a 10-byte reply read with count 4 copies 4 bytes, and the
  // other 6 are lost because the entry was already popped.
  const std::size_t n = r.bytes.size() < count ? r.bytes.size() : count;
  std::memcpy(buf, r.bytes.data(), n);
  if (ret) *ret = static_cast<std::uint32_t>(n);
  // Any scripted status other than 1 is returned as is, after the bytes and count are delivered.
  if (r.status != 1) return r.status;
  // Status 1 becomes term-char success when the copied bytes end in LF, otherwise max-count
  // success; an empty reply gives max-count.
  return n && static_cast<char*>(buf)[n - 1] == '\n' ? vio::kSuccessTermChar : vio::kSuccessMaxCount;
}

vio::Status write(vio::Session s, const void* buf, std::uint32_t count, std::uint32_t* ret) {
  const std::string bytes(static_cast<const char*>(buf), count);
  g_fake->log.push_back("write " + bytes);
  if (s == 0) return vio::kErrorInvObject;
  long status = 0;
  if (!g_fake->write_statuses.empty()) {
    status = g_fake->write_statuses.front();
    g_fake->write_statuses.pop_front();
  }
  // Writes with a negative status stay in log but not in writes, so written() shows only accepted
  // bytes.
  if (status >= 0) g_fake->writes.push_back(bytes);
  if (ret) *ret = status >= 0 ? count : 0;
  return status;
}

vio::Status read_stb(vio::Session, std::uint16_t* stb) {
  g_fake->log.push_back("stb");
  ++g_fake->stb_polls;
  *stb = 0;
  if (!g_fake->status_bytes.empty()) {
    *stb = g_fake->status_bytes.front();
    g_fake->status_bytes.pop_front();
  }
  return g_fake->stb_status;
}

vio::Status enable_event(vio::Session, vio::EventType type, std::uint16_t mechanism, std::uint32_t) {
  g_fake->log.push_back("enable " + hex(type) + " " + std::to_string(mechanism));
  return 0;
}

vio::Status disable_event(vio::Session, vio::EventType type, std::uint16_t mechanism) {
  g_fake->log.push_back("disable " + hex(type) + " " + std::to_string(mechanism));
  return g_fake->disable_event_status;
}

vio::Status wait_on_event(vio::Session, vio::EventType type, std::uint32_t timeout_ms,
                          vio::EventType* out_type, vio::Session* context) {
  g_fake->log.push_back("wait " + hex(type) + " " + std::to_string(timeout_ms));
  if (g_fake->wait_status < 0) return g_fake->wait_status;
  if (out_type) *out_type = type;
  // The context is always 999, whatever was waited on.
  if (context) *context = 999;
  return 0;
}

vio::Status status_description(vio::Session, vio::Status status, char* desc, std::size_t size) {
  // Only the time-out status has a description; every other status gets "Unknown status" and a
  // warning code.
  if (status == vio::kErrorTimeout) {
    std::snprintf(desc, size, "Timeout expired before operation completed.");
    return 0;
  }
  std::snprintf(desc, size, "Unknown status");
  return vio::kWarnUnknownStatus;
}

// Positional initialisation: the functions must stay in the order of InstrumentIo's members.
const InstrumentIo kFake = {
    open_rm, open,  close,    set_attribute, get_attribute, set_buffer,    flush,
    read,    write, read_stb, enable_event,  disable_event, wait_on_event, status_description};

}  // namespace

std::string FakeIo::written() const {
  std::string all;
  for (const auto& w : writes) all += w;
  return all;
}

// Resets only the record; the script, attributes and session counter are kept, so queued reads
// survive between checks.
void FakeIo::clear_record() {
  writes.clear();
  log.clear();
  closed.clear();
  stb_polls = 0;
}

FakeIo& fake() { return *g_fake; }

FakeIoScope::FakeIoScope() {
  // A fresh FakeIo per scope, so no script or record carries over from an earlier scope.
  g_fake = std::make_unique<FakeIo>();
  set_instrument_io(&kFake);
}

FakeIoScope::~FakeIoScope() {
  set_instrument_io(nullptr);
  g_fake.reset();
}

}  // namespace brask::testing
