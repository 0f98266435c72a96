#include "driver/testsys/abort_flag.h"

namespace quorvin {

int test_exec_abort_flag = 0;

long AbortFlag(short value) {
  if (value < 0 || value > 6) return -20;
  test_exec_abort_flag = value;
  // The library has no user interface of its own, so there are no pending events to process.
  return 0;
}

}  // namespace quorvin
