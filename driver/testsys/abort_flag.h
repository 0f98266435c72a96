// The library's one test-executive abort flag: every export tests it first.
#pragma once

namespace quorvin {

// 0 = no abort; 1..6 = an abort requested by the test executive.
extern int test_exec_abort_flag;

// Sets the flag when value lies in 0..6 and returns 0; any other value leaves it as it is
// and returns -20. Pending operator events are processed in both cases.
long AbortFlag(long value);

}  // namespace quorvin
