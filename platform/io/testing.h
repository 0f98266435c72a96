// Settings for tests of anything built on the I/O layer; the program never calls them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace varnel::io::testing {

// Caps every I/O time-out (read, write, connect, event wait) at limit_ms, so that a
// driver's 5000 ms time-out ends in tens of milliseconds under test. The attribute keeps
// the value the caller set. 0 removes the cap.
void set_timeout_limit_ms(std::uint32_t limit_ms);
std::uint32_t timeout_limit_ms();

// Port of the RPC port mapper that VXI-11 opens ask for the instrument's core channel
// (standard 111); tests point it at a simulator's mapper. 0 restores 111.
void set_portmapper_port(std::uint16_t port);
std::uint16_t portmapper_port();

// Called after every write to an instrument session, on the writing thread, once the
// session is free again (nullptr: none). Simulated instruments answer there, so that a
// reply waits when the program reads it, however slowly the machine runs the simulators.
// Set it while no session is in use.
void set_write_hook(std::function<void()> hook);

// Installs a time-out cap for the life of a scope, restoring the previous one.
class ScopedTimeoutLimit {
 public:
  explicit ScopedTimeoutLimit(std::uint32_t limit_ms) : previous_(timeout_limit_ms()) {
    set_timeout_limit_ms(limit_ms);
  }
  explicit ScopedTimeoutLimit(std::chrono::milliseconds limit)
      : ScopedTimeoutLimit(static_cast<std::uint32_t>(limit.count())) {}
  ~ScopedTimeoutLimit() { set_timeout_limit_ms(previous_); }
  ScopedTimeoutLimit(const ScopedTimeoutLimit&) = delete;
  ScopedTimeoutLimit& operator=(const ScopedTimeoutLimit&) = delete;

 private:
  std::uint32_t previous_;
};

}  // namespace varnel::io::testing
