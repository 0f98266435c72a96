// A session opened on a simulated instrument over one of the three back ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/session.h"
#include "platform/io/testing.h"
#include "tools/sim/device.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/rpcgen/rpcgen_instrument.h"
#include "tools/sim/tcp_server.h"
#include "tools/sim/vxi11_server.h"

namespace varnel::io::test {

// Vxi11Rpcgen: VXI-11 served by the system's RPC library and rpcbind, not by our own.
enum class Back { Serial, Socket, Vxi11, Vxi11Rpcgen };

inline const char* back_name(Back b) {
  switch (b) {
    case Back::Serial: return "Serial";
    case Back::Socket: return "Socket";
    case Back::Vxi11: return "Vxi11";
    default: return "Vxi11Rpcgen";
  }
}
// The back end's name where GoogleTest shows the parameter (instead of its bytes).
inline void PrintTo(Back b, std::ostream* os) { *os << back_name(b); }

// Why a back end cannot run here (rpcbind neither running nor startable); empty when it can.
inline std::string unavailable(Back b) {
  std::string why;
  if (b == Back::Vxi11Rpcgen && !sim::RpcgenInstrument::available(&why)) return why;
  return {};
}

// Why an instrument did not start, for the failure message.
inline std::string why_not(const sim::Vxi11Instrument* vxi) {
  if (!vxi) return "no instrument";
  if (const auto* r = dynamic_cast<const sim::RpcgenInstrument*>(vxi)) return r->error();
  return {};
}

// COM numbers well above what a machine has, so the simulators never meet real ports.
inline constexpr int kSimCom = 231;

// The time-out of a read that expects a reply, and the cap of every time-out where nothing may
// hang: far beyond what a reply takes in a sanitized build on a shared core that stalls now and
// then. A read ends when its reply is there, so this costs nothing.
inline constexpr AttrValue kReplyTimeoutMs = static_cast<AttrValue>(sim::kHangBound.count());

// A VXI-11 instrument around device.
inline std::unique_ptr<sim::Vxi11Instrument> make_vxi11(Back back, sim::LineDevice& device,
                                                        const sim::Vxi11Device::Options& options = {}) {
  if (back == Back::Vxi11Rpcgen) return std::make_unique<sim::RpcgenInstrument>(device, options);
  sim::Vxi11Server::Options o;
  static_cast<sim::Vxi11Device::Options&>(o) = options;
  return std::make_unique<sim::Vxi11Server>(device, o);
}

struct Bench {
  explicit Bench(Back back, int com = kSimCom) {
    switch (back) {
      case Back::Serial: pty = std::make_unique<sim::PtyPort>(device, com); break;
      case Back::Socket: tcp = std::make_unique<sim::TcpServer>(device); break;
      default: vxi = make_vxi11(back, device); break;
    }
  }
  bool ok() const { return pty ? pty->ok() : tcp ? tcp->ok() : vxi && vxi->ok(); }
  // Waits until the device has sent count bytes in all and the client can read them, so that
  // a read that is to run into its time-out with them judges the link, not the simulator's
  // pace. A VXI-11 read fetches what the device holds from the instrument itself.
  bool wait_delivered(std::size_t count) {
    if (!pty && !tcp) return true;
    if (!device.transcript().wait_sent_bytes(count, sim::kHangBound)) return false;
    return pty ? pty->wait_readable(sim::kHangBound) : tcp->wait_delivered(sim::kHangBound);
  }
  std::string why_not_ok() const { return pty || tcp ? std::string() : test::why_not(vxi.get()); }
  std::string resource() const { return pty ? pty->resource() : tcp ? tcp->resource() : vxi->resource(); }

  sim::LineDevice device;
  std::unique_ptr<sim::PtyPort> pty;
  std::unique_ptr<sim::TcpServer> tcp;
  std::unique_ptr<sim::Vxi11Instrument> vxi;
};

// Reads as text; the status goes to *status.
inline std::string read_text(Session s, std::uint32_t count, Status* status) {
  std::string buf(count, '\0');
  std::uint32_t got = 0;
  *status = io::read(s, buf.data(), count, &got);
  buf.resize(got);
  return buf;
}

// Waits until the device saw the event; false after the time-out.
inline bool wait_event(const sim::LineDevice& device, const std::string& event, std::chrono::milliseconds timeout) {
  return varnel::testing::wait_until([&] {
    const std::vector<std::string> events = device.transcript().events();
    return std::find(events.begin(), events.end(), event) != events.end();
  }, timeout);
}

inline Status write_text(Session s, const std::string& text) {
  std::uint32_t sent = 0;
  return io::write(s, text.data(), static_cast<std::uint32_t>(text.size()), &sent);
}

}  // namespace varnel::io::test
