#include "driver/testsys/abort_flag.h"

#include "driver/testsys/operator.h"

namespace quorvin {

int test_exec_abort_flag = 0;

long AbortFlag(short value) {
  if (value < 0 || value > 6) return -20;
  test_exec_abort_flag = value;
  testsys::process_events();
  return 0;
}

}  // namespace quorvin
