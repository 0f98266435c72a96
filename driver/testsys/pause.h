// The drivers' pauses, given in milliseconds as the instruments' timings are, on the
// platform/sys clock (so a simulated clock in tests).
#pragma once

#include "platform/sys/clock.h"

namespace quorvin::testsys {

inline void pause_ms(double ms) { varnel::sys::delay_seconds(ms / 1000.0); }

}  // namespace quorvin::testsys
