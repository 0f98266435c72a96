// A guard for a call that must end on the test's own thread (no abort, nothing else to end
// it): should the call not end within the bound that ends a hang, the test program ends at
// once with a message, so a regression fails instead of hanging. The guard only
// watches; it never touches the call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tools/fixtures/hang_bound.h"

namespace varnel::testing {

class EndsWithin {
 public:
  explicit EndsWithin(std::string what)
      : what_(std::move(what)), guard_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, kHangBound, [this] { return done_; })) {
            std::fprintf(stderr, "FAILED: %s did not end within %lld s\n", what_.c_str(),
                         static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(kHangBound).count()));
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~EndsWithin() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    guard_.join();
  }
  EndsWithin(const EndsWithin&) = delete;
  EndsWithin& operator=(const EndsWithin&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread guard_;
};

}  // namespace varnel::testing
