#include "platform/io/session.h"

#include "platform/io/testing.h"

namespace varnel::io {

Status open_default_rm(Session* rm) { if (rm) *rm = 0; return kErrorNsupOper; }
Status open(Session, std::string_view, std::uint32_t, std::uint32_t, Session* s) { if (s) *s = 0; return kErrorNsupOper; }
Status close(Session) { return kErrorNsupOper; }
Status set_attribute(Session, Attr, AttrValue) { return kErrorNsupOper; }
Status get_attribute(Session, Attr, AttrValue*) { return kErrorNsupOper; }
Status get_attribute_text(Session, Attr, char*, std::size_t) { return kErrorNsupOper; }
Status set_buffer(Session, std::uint16_t, std::uint32_t) { return kErrorNsupOper; }
Status flush(Session, std::uint16_t) { return kErrorNsupOper; }
Status read(Session, void*, std::uint32_t, std::uint32_t* n) { if (n) *n = 0; return kErrorNsupOper; }
Status write(Session, const void*, std::uint32_t, std::uint32_t* n) { if (n) *n = 0; return kErrorNsupOper; }
Status read_status_byte(Session, std::uint16_t*) { return kErrorNsupOper; }
Status assert_trigger(Session, std::uint16_t) { return kErrorNsupOper; }
Status device_clear(Session) { return kErrorNsupOper; }
Status enable_event(Session, EventType, std::uint16_t, std::uint32_t) { return kErrorNsupOper; }
Status disable_event(Session, EventType, std::uint16_t) { return kErrorNsupOper; }
Status discard_events(Session, EventType, std::uint16_t) { return kErrorNsupOper; }
Status wait_on_event(Session, EventType, std::uint32_t, EventType*, Session*) { return kErrorNsupOper; }
Status find_resources(Session, std::string_view, Session*, std::uint32_t*, char*, std::size_t) { return kErrorNsupOper; }
Status find_next(Session, char*, std::size_t) { return kErrorNsupOper; }
Status status_description(Session, Status, char* d, std::size_t n) { if (d && n) d[0] = 0; return kWarnUnknownStatus; }

namespace testing {
namespace { std::uint32_t g_limit = 0; std::uint16_t g_mapper = 0; }
void set_timeout_limit_ms(std::uint32_t l) { g_limit = l; }
std::uint32_t timeout_limit_ms() { return g_limit; }
void set_portmapper_port(std::uint16_t p) { g_mapper = p; }
std::uint16_t portmapper_port() { return g_mapper ? g_mapper : 111; }
}  // namespace testing

}  // namespace varnel::io
