// Runs a call that could hang on the library's abort: the call runs on a thread of its own,
// the abort flag is raised from the test's thread after a while, and the call must end
// within a generous bound. A call that does not end cannot be stopped any other way: the
// test program then ends at once with a message, so a regression fails instead of hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "driver/testsys/abort_flag.h"
#include "tools/fixtures/hang_bound.h"

namespace quorvin::testing {

inline void raise_abort_flag() { std::atomic_ref<int>(test_exec_abort_flag).store(1); }

// Seconds the call took after the abort was raised, -1 when it ended before (the call ends
// after the abort, or the test program ends at the bound that ends a hang).
inline double ends_on_abort(const std::function<void()>& call,
                            std::chrono::milliseconds raise_after = std::chrono::milliseconds(300)) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([call, done] {
    call();
    done->set_value();
  }).detach();
  if (ended.wait_for(raise_after) == std::future_status::ready) return -1.0;
  raise_abort_flag();
  const auto raised = std::chrono::steady_clock::now();
  if (ended.wait_for(varnel::testing::kHangBound) != std::future_status::ready) {
    std::fprintf(stderr, "FAILED: the call did not end after the abort\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - raised).count();
}

}  // namespace quorvin::testing
