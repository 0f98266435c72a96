// Simulators that keep pace with a program on a virtual clock: the reply of a slow
// simulator waits when the program reads it, a command without a reply reaches its
// instrument at the moment it was sent, what the generator's time makes due is on the line
// when the program's wait returns, and an answer longer than the line holds does not keep
// the program's write waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/io/session.h"
#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tools/sim/device.h"
#include "tools/sim/pace.h"
#include "tools/sim/pellam_sim.h"
#include "tools/sim/pty_port.h"

namespace varnel::sim {
namespace {

constexpr int kCom = 21;

class SimPaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(port_.ok());
    ASSERT_EQ(io::open_default_rm(&rm_), io::kSuccess);
  }
  void TearDown() override {
    if (session_) io::close(session_);
    io::close(rm_);
  }
  // The program's side of the line: reads end at LF; the cap keeps a time-out short, so a
  // reply that is not there yet is missed.
  void open(int com = kCom) {
    ASSERT_EQ(io::open(rm_, "ASRL" + std::to_string(com) + "::INSTR", io::kNoLock, 0, &session_),
              io::kSuccess);
    ASSERT_EQ(io::set_attribute(session_, io::kAttrTermCharEnable, 1), io::kSuccess);
  }
  void write(const std::string& text) {
    std::uint32_t sent = 0;
    ASSERT_EQ(io::write(session_, text.data(), static_cast<std::uint32_t>(text.size()), &sent), io::kSuccess);
  }
  std::string read(std::uint32_t count = 256) {
    std::string buffer(count, '\0');
    std::uint32_t got = 0;
    io::read(session_, buffer.data(), count, &got);
    return buffer.substr(0, got);
  }

  sys::VirtualClock clock_{50.0};
  io::testing::ScopedTimeoutLimit quick_{5};
  LineDevice device_;
  PtyPort port_{device_, kCom};
  io::Session rm_ = 0, session_ = 0;
};

TEST_F(SimPaceTest, ASlowSimulatorsReplyWaitsWhenTheProgramReadsIt) {
  device_.on("Q?", reply("A\n", Millis{100}));  // its thread takes far longer than the read waits
  SimPace pace(clock_);
  pace.add(port_);
  open();
  for (int i = 0; i < 3; ++i) {
    write("Q?\n");
    EXPECT_EQ(read(), "A\n");
  }
  EXPECT_EQ(pace.hangs(), 0);
}

TEST_F(SimPaceTest, ACommandReachesItsInstrumentAtTheMomentItWasSent) {
  std::atomic<double> taken_at{-1};
  device_.set_handler([&](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    taken_at = clock_.seconds();
    return silence();
  });
  SimPace pace(clock_);
  pace.add(port_);
  open();
  write("SET 1\n");
  clock_.delay(10.0);  // the program goes on waiting at once
  EXPECT_EQ(taken_at.load(), 50.0);
}

TEST_F(SimPaceTest, TheGeneratorsSecondsAreOnTheLineWhenTheWaitReturns) {
  PellamSim generator([this] { return clock_.seconds(); });
  PtyPort nmea(generator.nmea_device(), kCom + 1);
  SimPace pace(clock_);
  pace.add(nmea);
  pace.add([&] { generator.tick(); });
  open(kCom + 1);
  ASSERT_EQ(io::set_attribute(session_, io::kAttrTermCharEnable, 0), io::kSuccess);
  ASSERT_EQ(io::set_attribute(session_, io::kAttrAsrlEndIn, io::kEndNone), io::kSuccess);
  // What waits on the line, as the acquisition reads it.
  const auto waiting = [this] {
    io::AttrValue n = 0;
    EXPECT_EQ(io::get_attribute(session_, io::kAttrAsrlAvailNum, &n), io::kSuccess);
    return n ? read(static_cast<std::uint32_t>(n)) : std::string();
  };
  generator.set_running(true);  // its first second is due at once
  clock_.delay(0.5);
  const std::string first = waiting();
  EXPECT_EQ(first.rfind("$GPGGA,120000.", 0), 0u) << first;
  EXPECT_EQ(first.find("$GPGGA", 1), std::string::npos) << first;  // the next second is not due yet
  clock_.delay(0.5);
  EXPECT_EQ(waiting().rfind("$GPGGA,120001.", 0), 0u);
  generator.set_running(false);
}

TEST_F(SimPaceTest, AnAnswerLongerThanTheLineHoldsDoesNotHoldTheWriteBack) {
  const std::string dump(150000, 'D');  // twice what a pseudo-terminal holds
  device_.on("DUMP", reply(dump + "\n"));
  SimPace pace(clock_);
  pace.add(port_);
  open();
  // The rest of the dump comes as the simulator's thread finds room on the line, on its own
  // time: the reads wait for it, and the bound only ends a hang.
  ASSERT_EQ(io::set_attribute(session_, io::kAttrTimeout, static_cast<io::AttrValue>(kHangBound.count())),
            io::kSuccess);
  io::testing::ScopedTimeoutLimit reads(kHangBound);
  write("DUMP\n");
  EXPECT_EQ(pace.hangs(), 0);  // the write did not wait out the bound
  std::string got;
  for (std::string part; got.size() <= dump.size() && !(part = read(65536)).empty();) got += part;
  EXPECT_EQ(got, dump + "\n");
  EXPECT_EQ(pace.hangs(), 0);
}

}  // namespace
}  // namespace varnel::sim
