// A clock that runs a number of times faster than real time, for tests whose simulators
// keep their own threads (time must pass for them too, continuously).
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/sys/clock.h"

namespace varnel {

class ScaledClock final : public sys::Clock {
 public:
  explicit ScaledClock(double scale) : scale_(scale) {}
  double seconds() override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = paused_ ? pause_start_ : std::chrono::steady_clock::now();
    return 1000.0 + scale_ * std::chrono::duration<double>(now - start_ - excluded_).count();
  }
  sys::LocalTime local_time() override { return {2026, 7, 4, 9, 30, 0}; }
  // While `paused` holds, a command wait (0.1 s or more) takes at least kCommandPause of
  // real time, the part beyond its scaled share with the clock stopped: a simulator on a
  // loaded machine then still answers before the short read time-out that follows it (the
  // NMEA port's link check reads after 0.1 s with 5 ms to spare).
  void pause_delays_while(std::function<bool()> paused) { pause_while_ = std::move(paused); }
  void delay(double s) override {
    if (s <= 0) return;
    const double scaled = s / scale_;
    std::this_thread::sleep_for(std::chrono::duration<double>(scaled));
    const double rest = kCommandPause - scaled;
    if (s < 0.1 || rest <= 0 || !pause_while_ || !pause_while_()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      paused_ = true;
      pause_start_ = std::chrono::steady_clock::now();
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    std::lock_guard<std::mutex> lock(mutex_);
    excluded_ += std::chrono::steady_clock::now() - pause_start_;
    paused_ = false;
  }

 private:
  static constexpr double kCommandPause = 0.05;
  const double scale_;
  std::function<bool()> pause_while_;
  std::mutex mutex_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration excluded_{};
  std::chrono::steady_clock::time_point pause_start_;
  bool paused_ = false;
};

}  // namespace varnel
