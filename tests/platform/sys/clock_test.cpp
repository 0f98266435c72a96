/*
 * Tests the sys clock: a VirtualClock put in place by ScopedClock stands in for the real timer, so
 * delays advance virtual seconds and the calendar instead of sleeping. Leaving the scope brings
 * back the system clock. Date and time texts are checked for zero padding and leap days.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/sys/clock.h"
#include "tools/fixtures/time_out_length.h"

namespace varnel::sys {

TEST(Clock, VirtualDelayAdvancesWithoutSleeping) {
  VirtualClock vc(100.0, {2026, 12, 31, 23, 59, 30});
  ScopedClock use(vc);
  const auto took = varnel::testing::time_call([] {
    delay_seconds(60.0);
    delay_seconds(45.0);
    delay_seconds(-3.0);  // negative waits do nothing
  });
  // The start of 100 plus 60 and 45 makes 205; the negative delay adds nothing.
  EXPECT_DOUBLE_EQ(timer_seconds(), 205.0);
  EXPECT_TRUE(varnel::testing::ended_at_once(took));  // none of the 105 s
  // 105 s after 23:59:30 on New Year's Eve.
  EXPECT_EQ(date_text(), "01-01-2027");
  EXPECT_EQ(time_text(), "00:01:15");
}

TEST(Clock, TextsAreZeroPadded) {
  EXPECT_EQ(date_text(LocalTime{2024, 2, 29, 7, 5, 9}), "02-29-2024");
  EXPECT_EQ(time_text(LocalTime{2024, 2, 29, 7, 5, 9}), "07:05:09");
}

TEST(Clock, VirtualCalendarHandlesLeapDays) {
  VirtualClock vc(0.0, {2024, 2, 28, 12, 0, 0});
  vc.advance(86400.0);
  EXPECT_EQ(date_text(vc.local_time()), "02-29-2024");
  vc.advance(86400.0);
  EXPECT_EQ(date_text(vc.local_time()), "03-01-2024");
  vc.set_local_time({2100, 2, 28, 0, 0, 0});  // not a leap year
  vc.advance(86400.0);
  EXPECT_EQ(date_text(vc.local_time()), "03-01-2100");
}

TEST(Clock, ScopedClockRestoresTheSystemClock) {
  {
    VirtualClock vc(-5.0);
    ScopedClock use(vc);
    EXPECT_DOUBLE_EQ(timer_seconds(), -5.0);
  }
  // The real timer is back in use, so the virtual -5 no longer shows.
  EXPECT_GT(timer_seconds(), 0.0);
}

}  // namespace varnel::sys
