/*
 * Maps COM numbers to open sessions on "ASRL<n>::INSTR", which the session layer resolves through
 * the port map. All ports share one lazily opened default resource manager. Each call looks up its
 * port's session under g_ports_mutex and then does the I/O outside the lock. Every return passes
 * through result(), which keeps the last error per thread. Opening runs in a fixed order: close
 * any old session, ensure the manager, open, apply every setting, size the input buffer, and only
 * then register.
 */
#include "platform/io/rs232.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "platform/io/port_map.h"
#include "platform/io/session.h"

namespace varnel::io::rs232 {

namespace {

constexpr int kMaxQueue = 65536;
constexpr int kDefaultInputQueue = 512;
constexpr double kDefaultTimeoutSeconds = 10.0;

std::mutex g_ports_mutex;
Session g_rm = 0;
std::map<int, Session> g_ports;
thread_local int t_last_error = 0;

// A negative code is stored and any other value clears it. A returned byte count therefore leaves
// last_error() at 0.
int result(int code) {
  t_last_error = code < 0 ? code : 0;
  return code;
}

// The session of an open port, or 0 with the error in *code.
Session port_session(int port, int* code) {
  // Session 0 stands for "no session", and callers test for it.
  if (port < 1 || port > kMaxComPort) {
    *code = kRs232InvalidPort;
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_ports_mutex);
  auto it = g_ports.find(port);
  if (it == g_ports.end()) {
    *code = kRs232PortNotOpen;
    return 0;
  }
  return it->second;
}

// The session is closed after the lock is released, so other ports can still be looked up during a
// slow close.
void forget(int port) {
  Session s = 0;
  {
    std::lock_guard<std::mutex> lock(g_ports_mutex);
    auto it = g_ports.find(port);
    if (it == g_ports.end()) return;
    s = it->second;
    g_ports.erase(it);
  }
  io::close(s);
}

}  // namespace

int open_com_config(int port, const char*, long baud, int parity, int data_bits, int stop_bits,
                    int input_queue, int output_queue) {
  if (port < 1 || port > kMaxComPort) return result(kRs232InvalidPort);
  if (baud <= 0 || parity < 0 || parity > 4 || data_bits < 5 || data_bits > 8 ||
      (stop_bits != 1 && stop_bits != 2) || input_queue < 0 || input_queue > kMaxQueue ||
      output_queue < -1 || output_queue > kMaxQueue) {
    return result(kRs232InvalidParameter);
  }
  // Runs before the new open, so a reopen that fails leaves the port closed rather than keeping
  // the old settings.
  forget(port);
  Session rm;
  {
    std::lock_guard<std::mutex> lock(g_ports_mutex);
    // Created on the first open and kept for the process. If creation fails, g_rm stays 0 and the
    // next open tries again.
    if (g_rm == 0 && open_default_rm(&g_rm) < 0) return result(kRs232UnknownError);
    rm = g_rm;
  }
  Session s = 0;
  if (io::open(rm, "ASRL" + std::to_string(port) + "::INSTR", kNoLock, 0, &s) < 0) {
    return result(kRs232CannotOpen);
  }
  // Reads end on the count or the time-out only, as the calls promise.
  const struct {
    Attr attr;
    AttrValue value;
  } settings[] = {
      {kAttrAsrlBaud, static_cast<AttrValue>(baud)},
      {kAttrAsrlDataBits, static_cast<AttrValue>(data_bits)},
      {kAttrAsrlParity, static_cast<AttrValue>(parity)},
      {kAttrAsrlStopBits, stop_bits == 2 ? kStopTwo : kStopOne},
      {kAttrAsrlFlowControl, kFlowNone},
      {kAttrAsrlEndIn, kEndNone},
      {kAttrAsrlEndOut, kEndNone},
      {kAttrTermCharEnable, 0},
      {kAttrTimeout, static_cast<AttrValue>(kDefaultTimeoutSeconds * 1000)},
  };
  for (const auto& setting : settings) {
    Status st = set_attribute(s, setting.attr, setting.value);
    if (st < 0) {
      io::close(s);
      // A state the device refuses, such as an unsupported baud rate, reports
      // kRs232InvalidParameter. Any other failure reports kRs232CannotOpen. In both cases the
      // session is closed and nothing is registered.
      return result(st == kErrorNsupAttrState ? kRs232InvalidParameter : kRs232CannotOpen);
    }
  }
  // An input_queue of 0 selects the default of 512 bytes.
  set_buffer(s, kIoInBuf, static_cast<std::uint32_t>(input_queue ? input_queue : kDefaultInputQueue));
  std::lock_guard<std::mutex> lock(g_ports_mutex);
  g_ports[port] = s;
  return result(0);
}

int close_com(int port) {
  int code = 0;
  // Closing a port that is not open reports kRs232PortNotOpen rather than success.
  if (!port_session(port, &code)) return result(code);
  forget(port);
  return result(0);
}

int com_write(int port, const void* buf, int count) {
  int code = 0;
  Session s = port_session(port, &code);
  if (!s) return result(code);
  // A null buf is allowed only with a count of 0.
  if (count < 0 || (count > 0 && !buf)) return result(kRs232InvalidParameter);
  std::uint32_t sent = 0;
  Status st = io::write(s, buf, static_cast<std::uint32_t>(count), &sent);
  // Unlike a read, a write time-out is returned as the error itself.
  if (st == kErrorTimeout) return result(kRs232Timeout);
  if (st < 0) return result(kRs232WriteFailed);
  return result(static_cast<int>(sent));
}

int com_write_byte(int port, int byte) {
  unsigned char b = static_cast<unsigned char>(byte & 0xFF);
  // Returns what com_write returns: 1, or a negative error.
  int n = com_write(port, &b, 1);
  return n;
}

int com_read(int port, void* buf, int count) {
  int code = 0;
  Session s = port_session(port, &code);
  if (!s) return result(code);
  if (count < 0 || (count > 0 && !buf)) return result(kRs232InvalidParameter);
  std::uint32_t got = 0;
  Status st = io::read(s, buf, static_cast<std::uint32_t>(count), &got);
  if (st == kErrorTimeout) {
    // Set directly instead of through result(), so the caller gets the partial count while
    // last_error() reports the time-out.
    t_last_error = kRs232Timeout;
    return static_cast<int>(got);
  }
  if (st < 0) return result(kRs232ReadFailed);
  return result(static_cast<int>(got));
}

int flush_in_queue(int port) {
  int code = 0;
  Session s = port_session(port, &code);
  if (!s) return result(code);
  // Discards both the session's read buffer and the device's input buffer.
  return result(io::flush(s, kReadBufDiscard | kIoInBufDiscard) < 0 ? kRs232UnknownError : 0);
}

int set_com_time(int port, double seconds) {
  int code = 0;
  Session s = port_session(port, &code);
  if (!s) return result(code);
  // !(seconds >= 0.0) also rejects NaN. The value is rounded to milliseconds: 1.5 s gives 1500,
  // and 0.0004 s gives 0.
  if (!(seconds >= 0.0) || seconds > 4.0e6) return result(kRs232InvalidParameter);
  AttrValue ms = static_cast<AttrValue>(std::llround(seconds * 1000.0));
  return result(set_attribute(s, kAttrTimeout, ms) < 0 ? kRs232InvalidParameter : 0);
}

int last_error() { return t_last_error; }

const char* error_text(int code) {
  switch (code) {
    case 0: return "No error.";
    case kRs232InvalidPort: return "Invalid port number.";
    case kRs232PortNotOpen: return "Port is not open.";
    case kRs232CannotOpen: return "Cannot open the port.";
    case kRs232InvalidParameter: return "Invalid port setting or parameter.";
    case kRs232WriteFailed: return "Write to the port failed.";
    case kRs232ReadFailed: return "Read from the port failed.";
    case kRs232Timeout: return "Time-out on the port.";
    // Covers kRs232UnknownError and any code not listed.
    default: return "Unknown RS-232 error.";
  }
}

}  // namespace varnel::io::rs232
