// Forwards TCP connections from a loopback port to another loopback port, and can hold
// back the bytes coming back part-way, as an instrument whose reply stalls mid-message, until
// the test lets them go.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tools/sim/device.h"

namespace varnel::sim {

class TcpRelay {
 public:
  explicit TcpRelay(std::uint16_t target_port);
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  bool ok() const { return listen_ >= 0; }
  std::uint16_t port() const { return port_; }
  // After `after` more bytes from the target, holds the rest back until release().
  void stall(std::size_t after);
  // Lets the bytes held back through, and all that follow.
  void release();

 private:
  void run();

  std::uint16_t target_port_;
  int listen_ = -1;
  std::uint16_t port_ = 0;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  bool armed_ = false;
  unsigned generation_ = 0;  // of the last stall asked for; 0 is none
  std::size_t stall_after_ = 0;
  bool held_ = false;  // bytes from the target wait for release()
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace varnel::sim
