// A FIFO with no partner, for tests of readers and writers that must not wait on one: the
// code runs under a time bound, and a reader stuck in its open is released by opening the
// FIFO's writing end, a writer by opening (and holding) its reading end, so such a test
// fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "tools/fixtures/hang_bound.h"

namespace varnel::testing {

inline bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// True when read (or write) returned by itself (the bound only ends a hang).
inline bool returns_without_waiting(const std::string& fifo, const std::function<void()>& read) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(kHangBound) == std::future_status::ready) return true;
  int reader = -1;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    // Held until the writer is through: closing it early would end the writer by SIGPIPE.
    if (reader < 0) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (reader >= 0) ::close(reader);
  return false;
}

}  // namespace varnel::testing
