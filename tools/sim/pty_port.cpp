#include "tools/sim/pty_port.h"

namespace varnel::sim {
PtyPort::PtyPort(LineDevice& d, int com) : device_(d), com_(com) {}
PtyPort::~PtyPort() = default;
std::string PtyPort::resource() const { return "ASRL" + std::to_string(com_) + "::INSTR"; }
LineSettings PtyPort::line_settings() const { return {}; }
void PtyPort::hangup() {}
void PtyPort::send_unsolicited(const std::string&) {}
void PtyPort::run() {}
void PtyPort::write_all(const std::string&) {}
}  // namespace varnel::sim
