#include "tools/sim/pace.h"

#include "platform/io/testing.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/tcp_server.h"

namespace varnel::sim {

// For the object's lifetime, catch_up() serves as both the virtual clock's follower and the I/O
// layer's write hook. The destructor unhooks both.
SimPace::SimPace(sys::VirtualClock& clock) : clock_(clock) {
  clock_.set_follower([this] { catch_up(); });
  io::testing::set_write_hook([this] { catch_up(); });
}

SimPace::~SimPace() {
  io::testing::set_write_hook(nullptr);
  clock_.set_follower(nullptr);
}

void SimPace::add(PtyPort& port) {
  waits_.push_back([&port](Millis bound) { return port.wait_idle(bound); });
}

void SimPace::add(TcpServer& server) {
  waits_.push_back([&server](Millis bound) { return server.wait_idle(bound); });
}

void SimPace::add(std::function<void()> tick) { ticks_.push_back(std::move(tick)); }

bool SimPace::settle() {
  bool all = true;
  // The wait comes before the &&, so every instrument is waited for even after one has timed out.
  for (const auto& wait : waits_) all = wait(kBound) && all;
  return all;
}

bool SimPace::catch_up() {
  bool ok = settle();
  for (const auto& tick : ticks_) tick();
  // A second settle carries what the ticks sent before catch_up() returns.
  ok = settle() && ok;
  if (!ok) ++hangs_;
  return ok;
}

}  // namespace varnel::sim
