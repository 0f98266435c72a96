/*
 * Holds the abort flag, its range-checked setter and a per-thread watch that polls the flag with
 * an atomic load.
 */
#include "driver/testsys/abort_flag.h"

#include <atomic>

#include "driver/testsys/operator.h"

namespace quorvin {

int test_exec_abort_flag = 0;

namespace {

thread_local bool t_watching = false;

int flag_now() { return std::atomic_ref<int>(test_exec_abort_flag).load(std::memory_order_relaxed); }

}  // namespace

// An inner watch under an active outer one watches even if the flag was already set; the
// destructor restores the outer state.
AbortWatch::AbortWatch() : outer_(t_watching) { t_watching = outer_ || flag_now() == 0; }
AbortWatch::~AbortWatch() { t_watching = outer_; }
bool AbortWatch::requested() { return t_watching && flag_now() != 0; }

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
