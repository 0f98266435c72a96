// Simulated instruments that keep pace with a program on a virtual clock. For its life it
// lets every instrument added take in what the program sent and send its answers before
// each write of the program returns, and send what its time makes due before each wait on
// the clock returns (before the time moves it takes in what was sent until then). A reply
// then waits when the program reads it, as on a real line, and a command reaches its
// instrument at the moment it was sent, however slowly or unevenly this machine runs the
// simulators' threads. One at a time: it holds the I/O layer's write hook.
#pragma once

#include <functional>
#include <vector>

#include "platform/sys/clock.h"
#include "tools/sim/device.h"

namespace varnel::sim {

class PtyPort;
class TcpServer;

class SimPace {
 public:
  // What a catch-up waits for one instrument at most: it ends a hang, not a slow machine.
  static constexpr Millis kBound = kHangBound;

  explicit SimPace(sys::VirtualClock& clock);
  ~SimPace();
  SimPace(const SimPace&) = delete;
  SimPace& operator=(const SimPace&) = delete;

  void add(PtyPort& port);
  void add(TcpServer& server);
  // A simulator that sends on its own time (a generator's NMEA output): sends what is due.
  void add(std::function<void()> tick);
  // Every instrument takes in what it was sent and answers it, then the ticks send what is
  // due and the lines carry it; false (and counted) when one stayed busy past the bound.
  bool catch_up();
  // The catch-ups that ended at the bound.
  int hangs() const { return hangs_; }

 private:
  bool settle();

  sys::VirtualClock& clock_;
  std::vector<std::function<bool(Millis)>> waits_;
  std::vector<std::function<void()>> ticks_;
  int hangs_ = 0;
};

}  // namespace varnel::sim
