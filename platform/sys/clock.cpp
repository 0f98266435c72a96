/*
 * Implements the program's replaceable clock: a global pointer selects either the built-in
 * SystemClock (steady time, the C library's local time, real sleeps) or a clock a test installed.
 * VirtualClock keeps its time in an atomic value that moves only through advance or delay. It
 * derives local time from the date set at its origin plus the whole seconds elapsed since then,
 * using the calendar conversions here. The date and time texts format the local time of whichever
 * clock is installed.
 */
#include "platform/sys/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace varnel::sys {

namespace {
SystemClock g_system_clock;
// Never null: set_clock turns nullptr back into the system clock.
Clock* g_clock = &g_system_clock;

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
long long days_from_civil(int y, int m, int d) {
  // Counts years from March so the leap day falls last; for 1970-01-01, y becomes 1969, era 4, yoe
  // 369, doy 306, doe 135080, and the result is 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

LocalTime civil_from_seconds(long long secs) {
  long long days = secs / 86400;
  long long rem = secs % 86400;
  // Division truncates toward zero, so a negative remainder borrows a day: -1 s gives days -1 and
  // rem 86399, which is 1969-12-31 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  LocalTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem % 3600 / 60);
  t.second = static_cast<int>(rem % 60);
  return t;
}

long long seconds_from_civil(const LocalTime& t) {
  return days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}
}  // namespace

double SystemClock::seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

LocalTime SystemClock::local_time() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SystemClock::delay(double s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

VirtualClock::VirtualClock(double start_seconds, LocalTime start)
    : now_(start_seconds), origin_(start_seconds), local_start_(start) {}

void VirtualClock::delay(double s) {
  advance(s);
  if (s > 0 && pause_event_) pause_event_(s);
}

void VirtualClock::advance(double s) {
  if (s <= 0) return;
  // Runs before and after the move, so followers catch up at both the old and the new time.
  if (follower_) follower_();
  now_.store(now_.load() + s);
  if (follower_) follower_();
}

void VirtualClock::set_local_time(const LocalTime& t) {
  local_start_ = t;
  // Restarts elapsed time at zero from the current moment.
  origin_ = now_;
}

LocalTime VirtualClock::local_time() {
  // Truncates to whole seconds: 2.9 s past the origin reads as 2 s.
  const auto elapsed = static_cast<long long>(now_.load() - origin_);
  return civil_from_seconds(seconds_from_civil(local_start_) + elapsed);
}

Clock& clock() { return *g_clock; }
void set_clock(Clock* c) { g_clock = c ? c : &g_system_clock; }

std::string date_text(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string time_text(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string date_text() { return date_text(clock().local_time()); }
std::string time_text() { return time_text(clock().local_time()); }

}  // namespace varnel::sys
