#include "tools/sim/vxi11_server.h"

namespace varnel::sim {
Vxi11Server::Vxi11Server(LineDevice& d) : Vxi11Server(d, Options{}) {}
Vxi11Server::Vxi11Server(LineDevice& d, Options o) : device_(d), options_(std::move(o)) {}
Vxi11Server::~Vxi11Server() = default;
std::string Vxi11Server::resource() const { return "TCPIP::127.0.0.1::" + options_.device_name + "::INSTR"; }
void Vxi11Server::drop_connections() {}
void Vxi11Server::send_unsolicited(const std::string&) {}
void Vxi11Server::service_request() {}
void Vxi11Server::accept_loop(int, bool) {}
void Vxi11Server::serve(int, bool) {}
bool Vxi11Server::handle_call(int, const std::vector<std::uint8_t>&, bool) { return false; }
void Vxi11Server::queue_responses(const std::vector<Response>&) {}
}  // namespace varnel::sim
