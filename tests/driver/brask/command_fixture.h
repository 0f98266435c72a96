// A TCP/IP session on the scripted I/O layer with the virtual clock, for the tests of the
// command tables, and the shape of a setter case.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/brask/core.h"
#include "platform/sys/clock.h"
#include "tests/driver/brask/fake_io.h"

namespace brask::testing {

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_driver_to_load();
    ASSERT_GE(Brask_init("TCPIP::sim::INSTR", 0, 0, &vi), 0);
    fake.io().clear_record();
  }
  void TearDown() override { reset_driver_to_load(); }

  varnel::sys::VirtualClock clock_;
  varnel::sys::ScopedClock scoped_{clock_};
  FakeIoScope fake;
  ViSession vi = 0;
};

struct SetterCase {
  const char* what;
  std::function<long(ViSession)> call;
  int mode;
  long status;
  const char* wire;  // nullptr: nothing written
};

// Runs each case in its mode and compares the status and what went out.
template <std::size_t N>
void run_setter_cases(FakeIo& io, ViSession vi, const SetterCase (&cases)[N]) {
  for (const SetterCase* c = cases; c != cases + N; ++c) {
    io.clear_record();
    current_mode = c->mode;
    EXPECT_EQ(c->call(vi), c->status) << c->what;
    if (c->wire) {
      EXPECT_EQ(io.written(), std::string(c->wire) + "\r\n") << c->what;
    } else if (c->status) {
      EXPECT_TRUE(io.writes.empty()) << c->what;
    }
  }
}

}  // namespace brask::testing
