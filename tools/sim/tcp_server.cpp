#include "tools/sim/tcp_server.h"

namespace varnel::sim {
TcpServer::TcpServer(LineDevice& d, std::uint16_t) : device_(d) {}
TcpServer::~TcpServer() = default;
std::string TcpServer::resource() const { return "TCPIP::127.0.0.1::" + std::to_string(port_) + "::SOCKET"; }
void TcpServer::drop_connection() {}
void TcpServer::send_unsolicited(const std::string&) {}
void TcpServer::run() {}
void TcpServer::serve(int) {}
}  // namespace varnel::sim
