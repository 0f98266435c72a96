// Time for the whole program: one replaceable clock so that long instrument waits
// run instantly under test.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace varnel::sys {

struct LocalTime {
  int year = 1970;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary fixed origin, with sub-second resolution.
  virtual double seconds() = 0;
  virtual LocalTime local_time() = 0;
  // Blocks (or, for a virtual clock, advances) for the given seconds; <= 0 returns at once.
  virtual void delay(double seconds) = 0;
};

class SystemClock final : public Clock {
 public:
  double seconds() override;
  LocalTime local_time() override;
  void delay(double seconds) override;
};

// Time moves only when told to, or by delay(); it never sleeps.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double start_seconds = 0.0, LocalTime start = {2026, 1, 1, 0, 0, 0});
  // Other threads (simulated instruments) may read the time while the program moves it.
  double seconds() override { return now_.load(); }
  LocalTime local_time() override;
  void delay(double seconds) override;
  void advance(double seconds);
  void set_local_time(const LocalTime& t);
  // Called before and after every move of the time (nullptr: none). Simulated instruments
  // on threads of their own catch up there: what the program sent them is taken in at the
  // moment it was sent, and what the new moment makes due is sent, before the program that
  // waited goes on to read it, however slowly the machine runs those threads.
  void set_follower(std::function<void()> follower) { follower_ = std::move(follower); }
  // From now on each delay() also waits, after time moved on, for what a real instrument
  // does within the pause: a test waits there for the event itself (a simulated instrument's
  // reply), however slowly this machine runs the simulator. Empty: no such wait.
  void set_pause_event(std::function<void(double seconds)> wait) { pause_event_ = std::move(wait); }

 private:
  std::function<void()> follower_;
  std::function<void(double)> pause_event_;
  std::atomic<double> now_;
  double origin_;  // value of now_ when local_start_ was set
  LocalTime local_start_;
};

// The clock in use; a SystemClock unless a test installed another.
Clock& clock();
// Installs a clock (not owned); nullptr restores the system clock.
void set_clock(Clock* c);

// Installs a clock for the life of a scope.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& c) { set_clock(&c); }
  ~ScopedClock() { set_clock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// "MM-DD-YYYY" and "HH:MM:SS" of the clock's local time.
std::string date_text();
std::string time_text();
std::string date_text(const LocalTime& t);
std::string time_text(const LocalTime& t);

// Convenience: seconds()/delay() of the clock in use.
inline double timer_seconds() { return clock().seconds(); }
inline void delay_seconds(double s) { clock().delay(s); }

}  // namespace varnel::sys
