#include "driver/testsys/abort_flag.h"

#include "driver/testsys/operator.h"

namespace quorvin {

int test_exec_abort_flag = 0;

long AbortFlag(long value) {
  long result = -20;
  if (value >= 0 && value <= 6) {
    test_exec_abort_flag = static_cast<int>(value);
    result = 0;
  }
  testsys::process_events();
  return result;
}

}  // namespace quorvin
