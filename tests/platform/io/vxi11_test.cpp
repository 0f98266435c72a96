// VXI-11 specifics: status byte, trigger, clear, service requests, links; and the
// simulator checked against an independent client (pyvisa-py).
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/platform/io/io_bench.h"
#include "tools/fixtures/time_out_length.h"
#include "tools/sim/tcp_relay.h"

namespace varnel::io::test {
namespace {

using namespace std::chrono_literals;

class IoVxi11Test : public ::testing::TestWithParam<Back> {
 protected:
  void SetUp() override {
    if (std::string why = unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
    server_ = make_vxi11(GetParam(), device_);
    ASSERT_TRUE(server_ && server_->ok()) << why_not(server_.get());
    ASSERT_EQ(open_default_rm(&rm_), kSuccess);
    ASSERT_EQ(io::open(rm_, server_->resource(), kNoLock, 0, &s_), kSuccess);
    ASSERT_EQ(set_attribute(s_, kAttrTimeout, kReplyTimeoutMs), kSuccess);
  }
  void TearDown() override {
    if (rm_) io::close(rm_);
  }

  testing::ScopedTimeoutLimit limit_{kReplyTimeoutMs};  // nothing here may hang
  sim::LineDevice device_;
  std::unique_ptr<sim::Vxi11Instrument> server_;
  Session rm_ = 0;
  Session s_ = 0;
};

TEST_P(IoVxi11Test, StatusByteTriggerAndClearReachTheDevice) {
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

TEST_P(IoVxi11Test, ServiceRequestEventsQueueAndWait) {
  EXPECT_EQ(wait_on_event(s_, kEventServiceRequest, 10, nullptr, nullptr), kErrorNotEnabled);
  ASSERT_EQ(enable_event(s_, kEventServiceRequest, kQueue, 0), kSuccess);
  EXPECT_EQ(enable_event(s_, kEventServiceRequest, kQueue, 0), kSuccessEventEnabled);
  EXPECT_EQ(enable_event(s_, kEventServiceRequest, kHandler, 0), kErrorInvMechanism);
  EXPECT_EQ(wait_on_event(s_, kEventServiceRequest, 50, nullptr, nullptr), kErrorTimeout);

  device_.request_service(0x20);
  EventType type = 0;
  Session context = 0;
  ASSERT_EQ(wait_on_event(s_, kEventServiceRequest, kReplyTimeoutMs, &type, &context), kSuccess);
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

TEST_P(IoVxi11Test, LongWritesAreSplitAtTheServersLimit) {
  std::string text(3000, 'w');
  text += "\n";
  ASSERT_EQ(write_text(s_, text), kSuccess);
  ASSERT_TRUE(device_.transcript().wait_received(1, sim::kHangBound));
  EXPECT_EQ(device_.transcript().received_text(), text);
}

TEST_P(IoVxi11Test, UnknownDeviceNameIsRefused) {
  Session other = 0;
  Status st = io::open(rm_, "TCPIP::127.0.0.1::inst7::INSTR", kNoLock, 0, &other);
  EXPECT_EQ(st, kErrorRsrcNotFound);
  char text[256];
  status_description(rm_, st, text, sizeof text);
  EXPECT_NE(std::string(text).find("inst7"), std::string::npos) << text;
}

TEST_P(IoVxi11Test, InstrumentThatGoesAwayEndsInConnectionLost) {
  server_->drop_connections();
  Status st;
  read_text(s_, 8, &st);
  EXPECT_EQ(st, kErrorConnLost);
  EXPECT_EQ(write_text(s_, "X\n"), kErrorConnLost);
}

TEST_P(IoVxi11Test, EndFlagEndsAMessageWithoutLineFeed) {
  device_.on("*IDN?", sim::reply("SIM,1\n"));
  ASSERT_EQ(write_text(s_, "*IDN?"), kSuccess);
  Status st;
  EXPECT_EQ(read_text(s_, 64, &st), "SIM,1\n");
  EXPECT_EQ(st, kSuccess);
  // Without END the message goes on in the next write.
  ASSERT_EQ(set_attribute(s_, kAttrSendEndEnable, 0), kSuccess);
  ASSERT_EQ(write_text(s_, "VOLT"), kSuccess);
  ASSERT_EQ(set_attribute(s_, kAttrSendEndEnable, 1), kSuccess);
  ASSERT_EQ(write_text(s_, " 2"), kSuccess);
  ASSERT_TRUE(device_.transcript().wait_received(2, sim::kHangBound));
  EXPECT_EQ(device_.transcript().received(), (std::vector<std::string>{"*IDN?", "VOLT 2"}));
}

TEST_P(IoVxi11Test, ReplyOfOneMebibyteLessHeadersComesWhole) {
  // Asked for in one call, this reply and its headers would make a record over 1 MiB.
  const std::string big((1u << 20) - 34, 'x');
  device_.on("BIG?", sim::reply(big));
  device_.on("*IDN?", sim::reply("SIM,1\n"));
  ASSERT_EQ(write_text(s_, "BIG?\n"), kSuccess);
  std::string buf(big.size() + 100, '\0');
  std::uint32_t got = 0;
  EXPECT_EQ(io::read(s_, buf.data(), static_cast<std::uint32_t>(buf.size()), &got), kSuccess);
  ASSERT_EQ(got, big.size());
  EXPECT_EQ(buf.compare(0, got, big), 0);
  // The session goes on.
  ASSERT_EQ(write_text(s_, "*IDN?\n"), kSuccess);
  Status st;
  EXPECT_EQ(read_text(s_, 64, &st), "SIM,1\n");
}

// Each case brings its own instrument (the rpcgen one lives once per process).
class IoVxi11FaultTest : public ::testing::TestWithParam<Back> {
 protected:
  void SetUp() override {
    if (std::string why = unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(open_default_rm(&rm_), kSuccess);
  }
  void TearDown() override {
    if (rm_) io::close(rm_);
  }

  testing::ScopedTimeoutLimit limit_{kReplyTimeoutMs};
  Session rm_ = 0;
};

TEST_P(IoVxi11FaultTest, ReplyStalledInsideItsRecordLeavesTheStreamInStep) {
  // The reply record: 4 bytes of mark, 24 of reply header, then the results.
  const struct {
    const char* where;
    std::size_t after;
  } cases[] = {{"inside the record mark", 2}, {"inside the results", 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    sim::LineDevice device;
    device.on("A?", sim::reply("FIRST\n"));
    device.on("B?", sim::reply("SECOND\n"));
    auto server = make_vxi11(GetParam(), device);
    ASSERT_TRUE(server && server->ok()) << why_not(server.get());
    sim::TcpRelay relay(server->core_port());
    ASSERT_TRUE(relay.ok());
    server->advertise_core_port(relay.port());
    Session s = 0;
    ASSERT_EQ(io::open(rm_, server->resource(), kNoLock, 0, &s), kSuccess);
    ASSERT_EQ(set_attribute(s, kAttrTimeout, kReplyTimeoutMs), kSuccess);
    ASSERT_EQ(set_attribute(s, kAttrTermCharEnable, 1), kSuccess);
    ASSERT_EQ(write_text(s, "A?\n"), kSuccess);
    // Held past the read's time-out and the margin a begun record gets; the write before
    // it, a call its instrument answers, keeps the long time-out.
    relay.stall(c.after);
    ASSERT_EQ(set_attribute(s, kAttrTimeout, 50), kSuccess);
    Status st;
    read_text(s, 64, &st);
    EXPECT_EQ(st, kErrorTimeout);
    // The rest of the stalled reply comes before the next call's reply.
    relay.release();
    ASSERT_EQ(set_attribute(s, kAttrTimeout, kReplyTimeoutMs), kSuccess);
    EXPECT_EQ(write_text(s, "B?\n"), kSuccess);
    EXPECT_EQ(read_text(s, 64, &st), "SECOND\n");
    EXPECT_EQ(st, kSuccessTermChar);
    EXPECT_EQ(io::close(s), kSuccess);
  }
}

TEST_P(IoVxi11FaultTest, FailedLinkRequestKeepsTheOpenTimeOutAndIsNotDestroyed) {
  constexpr AttrValue kOpenTimeoutMs = 600;
  // Unanswered, the instrument answers only well after three times the open's time-out.
  const struct {
    const char* name;
    const char* device;
    std::chrono::milliseconds link_delay;
    Status expected;
  } cases[] = {
      {"refused", "inst7", 0ms, kErrorRsrcNotFound},
      {"unanswered", "inst0", 2000ms, kErrorTimeout},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::LineDevice device;
    sim::Vxi11Device::Options options;
    options.link_delay = c.link_delay;
    auto server = make_vxi11(GetParam(), device, options);
    ASSERT_TRUE(server && server->ok()) << why_not(server.get());
    Session s = 0;
    std::string resource = std::string("TCPIP::127.0.0.1::") + c.device + "::INSTR";
    // Unanswered, the open gives up by its own time-out, before the instrument's late answer.
    Status st = kSuccess;
    const auto took = varnel::testing::time_call([&] { st = io::open(rm_, resource, kNoLock, kOpenTimeoutMs, &s); });
    EXPECT_EQ(st, c.expected);
    if (c.expected == kErrorTimeout) {
      EXPECT_TRUE(varnel::testing::lasted_its_time_out(took, std::chrono::milliseconds(kOpenTimeoutMs)));
    } else {
      EXPECT_TRUE(varnel::testing::ended_at_once(took));
    }
    // Once the instrument has seen the connection end, it has seen every call on it: no
    // destroy_link, so the open waited for no answer to one either.
    ASSERT_TRUE(wait_event(device, "DISCONNECT", sim::kHangBound));
    EXPECT_EQ(server->destroyed_links(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(IoVxi11Carriers, IoVxi11Test, ::testing::Values(Back::Vxi11, Back::Vxi11Rpcgen),
                         [](const auto& info) { return std::string(back_name(info.param)); });
INSTANTIATE_TEST_SUITE_P(IoVxi11Carriers, IoVxi11FaultTest, ::testing::Values(Back::Vxi11, Back::Vxi11Rpcgen),
                         [](const auto& info) { return std::string(back_name(info.param)); });

TEST(IoVxi11Server, FinishedConnectionThreadsAreJoined) {
  testing::ScopedTimeoutLimit limit(kReplyTimeoutMs);
  sim::LineDevice device;
  sim::Vxi11Server server(device);
  ASSERT_TRUE(server.ok());
  Session rm = 0;
  ASSERT_EQ(open_default_rm(&rm), kSuccess);
  // Each open is a port mapper connection and a core connection.
  for (int i = 0; i < 20; ++i) {
    Session s = 0;
    ASSERT_EQ(io::open(rm, server.resource(), kNoLock, 0, &s), kSuccess);
    ASSERT_EQ(io::close(s), kSuccess);
  }
  // Only the last few may still be running or wait to be joined.
  EXPECT_LE(server.connection_threads(), 4u);
  io::close(rm);
}

// rpcbind serves every user of the machine: an instrument that root's run had must not keep
// another user's instrument from starting later.
TEST(IoVxi11Rpcgen, AnotherUserStartsAfterRootsInstrumentEnded) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start an instrument as another user";
  if (std::string why = unavailable(Back::Vxi11Rpcgen); !why.empty()) GTEST_SKIP() << why;
  {
    sim::LineDevice device;
    sim::RpcgenInstrument roots(device, {});
    ASSERT_TRUE(roots.ok()) << roots.error();
  }
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    std::string why = "cannot act as user 65534";
    if (::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0) {
      sim::LineDevice device;
      sim::RpcgenInstrument users(device, {});
      why = users.ok() ? "" : users.error();
    }
    [[maybe_unused]] auto w = ::write(report[1], why.data(), why.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string why;
  char buf[256];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) why.append(buf, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(why, "");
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
                        std::to_string(server.portmapper_port()) + " " + std::to_string(kReplyTimeoutMs) + " 2>&1";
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
