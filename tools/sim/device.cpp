#include "tools/sim/device.h"

namespace varnel::sim {
Response reply(std::string b, Millis d) { return Response{d, std::move(b), false}; }
Response silence() { return {}; }
Response garbage(std::size_t, Millis d) { return Response{d, {}, false}; }
Response disconnect(std::string b) { return Response{Millis{0}, std::move(b), true}; }
void Transcript::add(Direction, std::string_view) {}
std::vector<Transcript::Entry> Transcript::entries() const { return {}; }
std::vector<std::string> Transcript::received() const { return {}; }
std::string Transcript::received_text() const { return {}; }
std::string Transcript::sent_text() const { return {}; }
std::vector<std::string> Transcript::events() const { return {}; }
void Transcript::clear() {}
bool Transcript::wait_received(std::size_t, Millis) const { return false; }
LineDevice::LineDevice(char t) : terminator_(t) {}
void LineDevice::set_raw() {}
void LineDevice::on(std::string, Response) {}
void LineDevice::on_prefix(std::string, Response) {}
void LineDevice::push(Response) {}
void LineDevice::set_handler(Handler) {}
void LineDevice::set_default(Response) {}
void LineDevice::clear_script() {}
void LineDevice::send(const std::string&) {}
void LineDevice::set_status_byte(std::uint8_t) {}
std::uint8_t LineDevice::status_byte() const { return 0; }
void LineDevice::request_service(std::uint8_t) {}
std::vector<Response> LineDevice::receive(std::string_view) { return {}; }
std::uint8_t LineDevice::control(const std::string&) { return 0; }
void LineDevice::reset_input() {}
void LineDevice::attach(Link*) {}
void LineDevice::detach(Link*) {}
Response LineDevice::answer(const std::string&) { return {}; }
}  // namespace varnel::sim
