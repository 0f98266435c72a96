// VXI-11 specifics: status byte, trigger, clear, service requests, links; and the
// simulator checked against an independent client (pyvisa-py).
#include <stdio.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/platform/io/io_bench.h"

namespace varnel::io::test {
namespace {

using namespace std::chrono_literals;

class IoVxi11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    ASSERT_EQ(open_default_rm(&rm_), kSuccess);
    ASSERT_EQ(io::open(rm_, "TCPIP::127.0.0.1::INSTR", kNoLock, 0, &s_), kSuccess);
    ASSERT_EQ(set_attribute(s_, kAttrTimeout, 1000), kSuccess);
  }
  void TearDown() override { io::close(rm_); }

  testing::ScopedTimeoutLimit limit_{3000};
  sim::LineDevice device_;
  sim::Vxi11Server server_{device_};
  Session rm_ = 0;
  Session s_ = 0;
};

TEST_F(IoVxi11Test, StatusByteTriggerAndClearReachTheDevice) {
  device_.set_status_byte(0x10);
  std::uint16_t stb = 0;
  ASSERT_EQ(read_status_byte(s_, &stb), kSuccess);
  EXPECT_EQ(stb, 0x10);
  EXPECT_EQ(assert_trigger(s_, kTriggerProtDefault), kSuccess);
  EXPECT_EQ(assert_trigger(s_, 7), kErrorInvProtocol);
  // A clear drops the reply the device still holds.
  device_.on("Q?", sim::reply("OLD\n"));
  ASSERT_EQ(write_text(s_, "Q?\n"), kSuccess);
  EXPECT_EQ(device_clear(s_), kSuccess);
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, 60), kSuccess);
  Status st;
  EXPECT_EQ(read_text(s_, 16, &st), "");
  EXPECT_EQ(st, kErrorTimeout);
  EXPECT_EQ(device_.transcript().events(),
            (std::vector<std::string>{"CONNECT", "READSTB", "TRIGGER", "CLEAR"}));
}

TEST_F(IoVxi11Test, ServiceRequestEventsQueueAndWait) {
  EXPECT_EQ(wait_on_event(s_, kEventServiceRequest, 10, nullptr, nullptr), kErrorNotEnabled);
  ASSERT_EQ(enable_event(s_, kEventServiceRequest, kQueue, 0), kSuccess);
  EXPECT_EQ(enable_event(s_, kEventServiceRequest, kQueue, 0), kSuccessEventEnabled);
  EXPECT_EQ(enable_event(s_, kEventServiceRequest, kHandler, 0), kErrorInvMechanism);
  EXPECT_EQ(wait_on_event(s_, kEventServiceRequest, 50, nullptr, nullptr), kErrorTimeout);

  device_.request_service(0x20);
  EventType type = 0;
  Session context = 0;
  ASSERT_EQ(wait_on_event(s_, kEventServiceRequest, 2000, &type, &context), kSuccess);
  EXPECT_EQ(type, kEventServiceRequest);
  EXPECT_NE(context, 0u);
  EXPECT_EQ(io::close(context), kSuccess);
  std::uint16_t stb = 0;
  ASSERT_EQ(read_status_byte(s_, &stb), kSuccess);
  EXPECT_EQ(stb, 0x60);  // request bit with the event-summary bit
  ASSERT_EQ(read_status_byte(s_, &stb), kSuccess);
  EXPECT_EQ(stb, 0x20);  // the poll answered the request

  EXPECT_EQ(disable_event(s_, kEventServiceRequest, kQueue), kSuccess);
  EXPECT_EQ(disable_event(s_, kEventServiceRequest, kQueue), kSuccessEventDisabled);
}

TEST_F(IoVxi11Test, LongWritesAreSplitAtTheServersLimit) {
  std::string text(3000, 'w');
  text += "\n";
  ASSERT_EQ(write_text(s_, text), kSuccess);
  ASSERT_TRUE(device_.transcript().wait_received(1, 2s));
  EXPECT_EQ(device_.transcript().received_text(), text);
}

TEST_F(IoVxi11Test, UnknownDeviceNameIsRefused) {
  Session other = 0;
  Status st = io::open(rm_, "TCPIP::127.0.0.1::inst7::INSTR", kNoLock, 0, &other);
  EXPECT_EQ(st, kErrorRsrcNotFound);
  char text[256];
  status_description(rm_, st, text, sizeof text);
  EXPECT_NE(std::string(text).find("inst7"), std::string::npos) << text;
}

TEST_F(IoVxi11Test, InstrumentThatGoesAwayEndsInConnectionLost) {
  server_.drop_connections();
  Status st;
  read_text(s_, 8, &st);
  EXPECT_EQ(st, kErrorConnLost);
  EXPECT_EQ(write_text(s_, "X\n"), kErrorConnLost);
}

// --- pyvisa-py, an independent VXI-11 client, against the simulator ---

TEST(IoVxi11CrossCheck, PyvisaPyTalksToTheSimulator) {
#ifndef VARNEL_PYTHON3
  GTEST_SKIP() << "python3 was not found when the tests were configured";
#else
  sim::LineDevice device;
  sim::Vxi11Server server(device);
  ASSERT_TRUE(server.ok());
  device.on("*IDN?", sim::reply("SIM,VXI11,42,1.0\n"));
  device.set_status_byte(0x12);
  std::string command = std::string(VARNEL_PYTHON3) + " " + PYVISA_CLIENT + " " +
                        std::to_string(server.portmapper_port()) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[256];
  while (output.size() < 8192 && fgets(buf, sizeof buf, pipe)) output += buf;
  int rc = pclose(pipe);
  int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  if (code == 77) GTEST_SKIP() << output;
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("IDN SIM,VXI11,42,1.0"), std::string::npos) << output;
  EXPECT_NE(output.find("STB 18"), std::string::npos) << output;
  EXPECT_EQ(device.transcript().received(), (std::vector<std::string>{"*IDN?\n", "VOLT 1.5\n"}));
  std::vector<std::string> events = device.transcript().events();
  for (const char* e : {"CONNECT", "READSTB", "TRIGGER", "CLEAR"}) {
    EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
  }
#endif
}

}  // namespace
}  // namespace varnel::io::test
