// Both slots back at load over the scripted I/O layer and the virtual clock, for the tests
// of the slot exports.
#pragma once

#include <gtest/gtest.h>

#include "driver/api/Quorvin2.h"
#include "driver/api/export_parts.h"
#include "driver/api/slots.h"
#include "driver/brask/core.h"
#include "driver/testsys/abort_flag.h"
#include "platform/sys/clock.h"
#include "tests/driver/brask/fake_io.h"

namespace quorvin {

using brask::testing::FakeIoScope;
namespace vio = varnel::io;

class SlotExports : public ::testing::Test {
 protected:
  void SetUp() override {
    brask::reset_driver_to_load();
    reset_slots_to_load();
    sim_values = QuorvinSimValues{};
    test_exec_abort_flag = 0;
  }
  void TearDown() override {
    test_exec_abort_flag = 0;
    reset_slots_to_load();
    brask::reset_driver_to_load();
  }

  // Opens a test-set slot over TCP/IP (no acknowledgements to script); the record starts
  // empty afterwards.
  void open_brask(short number, const char* host = "10.0.0.5") {
    ASSERT_EQ(Quorvin2_init(number, s("Brask"), s(""), s(""), s("ETHERNET"), s(host), s("")), 0);
    fake.io().clear_record();
  }
  void open_simulated(short number) {
    ASSERT_EQ(Quorvin2_init(number, s("SIMULATED"), s(""), s(""), s(""), s(""), s("")), 0);
  }
  // The exports take char*; the tests pass literals through this.
  static char* s(const char* text) { return const_cast<char*>(text); }
  double elapsed() { return clock_.seconds(); }

  varnel::sys::VirtualClock clock_;
  varnel::sys::ScopedClock scoped_{clock_};
  FakeIoScope fake;
};

}  // namespace quorvin
