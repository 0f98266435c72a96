// The three relay-unit drivers against a simulated unit on VXI-11 (one device for the
// unit, one per board): the words each board gets, popups and failures.
#include "driver/testsys/switch/relays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tests/driver/testsys/recording_operator.h"
#include "tests/driver/testsys/switch_refusals.h"
#include "tools/sim/relay_unit_sim.h"
#include "tools/sim/vxi11_server.h"

namespace quorvin {
namespace {

using varnel::io::make_status;
using Log = std::vector<std::string>;

// The device name "ctl" must match the device_name set in UnitBench::options, or the drivers find
// no unit.
constexpr const char* kUnit = "TCPIP::127.0.0.1::ctl";

struct UnitBench {
  // The server's initializer calls options(), which reads sim.board_devices(). That works only
  // because sim is declared before server, and members are built in declaration order.
  explicit UnitBench(const std::vector<int>& boards) : sim(boards), server(sim.unit(), options()) {}
  // The unit answers as "ctl", and the simulator supplies one extra device for each board in the
  // list.
  varnel::sim::Vxi11Server::Options options() {
    varnel::sim::Vxi11Server::Options o;
    o.device_name = "ctl";
    o.more_devices = sim.board_devices();
    return o;
  }
  varnel::sim::RelayUnitSim sim;
  varnel::sim::Vxi11Server server;
};

class RelayUnits : public ::testing::Test {
 protected:
  // The relay drivers' state is reset both before and after each test, so no test starts with the
  // relay images another test left behind.
  void SetUp() override { testsys::relays_reset_to_load(); }
  void TearDown() override { testsys::relays_reset_to_load(); }
  // Opening a unit opens a link per board; nothing here may hang, and replies end their reads.
  varnel::io::testing::ScopedTimeoutLimit limit{varnel::sim::kHangBound};
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
  // Collects every popup the drivers raise; the tests compare its messages exactly.
  testing::RecordingOperator op;
};

TEST_F(RelayUnits, PiuWords) {
  UnitBench bench({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  ASSERT_TRUE(bench.server.ok());
  // The session starts at 0, so the EXPECT_NE below proves that init wrote a handle.
  long session = 0;
  ASSERT_EQ(PiuRelay_init(kUnit, 0, 0, &session, 0), 0);
  EXPECT_NE(session, 0);
  struct Case {
    double relay;
    unsigned short state;
    Status status;
    Log words;
  };
  // A relay is board.relay, and relay n is bit n-1 of the board's 16-bit image, sent as high byte
  // then low byte after the control word. 3.07 sets bit 6, giving "3 00 40". 3.12 then adds bit 11
  // while 7 stays closed, giving "3 08 40". Rejected calls send no words: board 13 is absent, .13
  // and .00 fall outside 1 to 12, NaN and 1e300 are rejected, and state 2 is neither open nor
  // closed.
  const Case cases[] = {
      {3.07, 1, 0, {"ctl 00 60", "3 00 40"}},
      {3.12, 1, 0, {"ctl 00 60", "3 08 40"}},
      {1.01, 1, 0, {"ctl 00 60", "1 00 01"}},
      {1.01, 0, 0, {"ctl 00 60", "1 00 00"}},
      {13.01, 1, kBadNumber, {}},
      {3.13, 1, kBadNumber, {}},
      {3.00, 1, kBadNumber, {}},
      {std::nan(""), 1, kBadNumber, {}},
      {1e300, 0, kBadNumber, {}},
      {3.07, 2, kBadState, {}},
  };
  // Each case checks both the status and the exact words. Taking the log per case means each case
  // sees only the words it caused.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.relay) + " " + std::to_string(c.state));
    EXPECT_EQ(PiuRelay_State(c.relay, c.state), c.status);
    EXPECT_EQ(bench.sim.take_log(), c.words);
  }
  // states[0] receives the board's whole image: 0x840 is bits 6 and 11, relays 7 and 12. Each
  // states[n] is relay n as 0 or 1.
  short states[13] = {};
  EXPECT_EQ(PiuRelay_Status(3, states), 0);
  EXPECT_EQ(states[0], 0x840);
  EXPECT_EQ(states[7], 1);
  EXPECT_EQ(states[12], 1);
  EXPECT_EQ(states[1], 0);
  EXPECT_EQ(PiuRelay_Status(13, states), kBadNumber);

  // The first popup comes from the 13.01 case. Its valid range puts board 0 on the first line,
  // then boards 1 to 12 each on a line indented by 22 spaces.
  std::string expected = "PIU Relay Error: Invalid Relay Number.\nRelay:  13.01\n\nValid Range:  0.01 - 0.12\n";
  for (int b = 1; b <= 12; ++b)
    expected += std::string(22, ' ') + std::to_string(b) + ".01 - " + std::to_string(b) + ".12\n";
  ASSERT_FALSE(op.messages.empty());
  EXPECT_EQ(op.messages.front(), expected);
  // The last popup comes from the state-2 case.
  EXPECT_EQ(op.messages.back(),
            "PIU Relay Error: Invalid Relay State.\nState:  2\n\nValid Range:  OPEN (0)\n" + std::string(22, ' ') +
                "CLOSE (1)\n");

  // Reset: every board, in order, gets the control word and an all-open image.
  EXPECT_EQ(PiuRelay_reset(session), 0);
  // 26 words is 13 boards times two words, a control word and an image each. Boards 0 to 2 take
  // words 0 to 5, so board 3's pair sits at 6 and 7.
  const Log log = bench.sim.take_log();
  ASSERT_EQ(log.size(), 26u);
  EXPECT_EQ(log[6], "ctl 00 60");
  EXPECT_EQ(log[7], "3 00 00");
  // The reset also cleared the driver's image for board 3, not only the unit's.
  EXPECT_EQ(PiuRelay_Status(3, states), 0);
  EXPECT_EQ(states[0], 0);
  EXPECT_EQ(PiuRelay_close(session), 0);
}

TEST_F(RelayUnits, EruBanks) {
  // Boards 6 to 10 are absent, so 106.01 below is refused as a bad number.
  UnitBench bench({0, 1, 2, 3, 4, 5, 11});
  ASSERT_TRUE(bench.server.ok());
  long session = 0;
  ASSERT_EQ(EruRelay_init(kUnit, 0, 0, &session, 1), 0);
  // An ERU number is 100 plus the board: 111.21 addresses board 11 and 100.15 addresses board 0.
  // The middle byte differs by the relay's group; relay 1 goes out under 08 and relay 15 under 00.
  EXPECT_EQ(EruRelay_State(111.21, 1), 0);
  EXPECT_EQ(bench.sim.take_log(), (Log{"ctl 00 61", "11 0C 00"}));
  EXPECT_EQ(EruRelay_State(100.15, 1), 0);
  EXPECT_EQ(bench.sim.take_log(), (Log{"ctl 00 61", "0 00 10"}));
  EXPECT_EQ(EruRelay_State(100.01, 1), 0);
  EXPECT_EQ(bench.sim.take_log(), (Log{"ctl 00 61", "0 08 01"}));
  EXPECT_EQ(EruRelay_State(106.01, 1), kBadNumber);
  // Relay 23 is past the last one; states has 23 entries, so 22 is the highest relay.
  EXPECT_EQ(EruRelay_State(111.23, 1), kBadNumber);
  short states[23] = {};
  EXPECT_EQ(EruRelay_Status(11, states), 0);
  EXPECT_EQ(states[21], 1);
  EXPECT_EQ(states[22], 0);
  // Board 0 still shows relays 1 and 15 closed, from two separate calls, so the image accumulates
  // across calls.
  EXPECT_EQ(EruRelay_Status(0, states), 0);
  EXPECT_EQ(states[15], 1);  // relay 15: bank B, bit 4
  EXPECT_EQ(states[1], 1);
  EXPECT_EQ(EruRelay_Status(6, states), kBadNumber);

  EXPECT_EQ(EruRelay_reset(session), 0);
  const Log log = bench.sim.take_log();
  // 21 words is 7 boards times three: one control word and two group words, 00 and 08, per board.
  ASSERT_EQ(log.size(), 21u);
  EXPECT_EQ(log[0], "ctl 00 61");
  EXPECT_EQ(log[1], "0 00 00");
  EXPECT_EQ(log[2], "0 08 00");
  EXPECT_EQ(EruRelay_close(session), 0);
}

TEST_F(RelayUnits, AiuBoardsAndModes) {
  UnitBench bench({0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 24, 25});
  ASSERT_TRUE(bench.server.ok());
  long session = 0;
  // Here init is expected to return this exact status rather than 0. The calls below still use the
  // session.
  ASSERT_EQ(AiuRelay_init(kUnit, 1, 0, &session), make_status(0x3FFC0101));
  EXPECT_EQ(AiuRelay_State(25.12, 1), 0);
  // The same relay 12 gives "25 00 01" on board 25 but "24 08 00" on board 24, and the control
  // word differs between boards 0 and 25. The word layout therefore depends on the board, not on
  // the relay number alone.
  EXPECT_EQ(bench.sim.take_log(), (Log{"ctl 00 61", "25 00 01"}));
  EXPECT_EQ(AiuRelay_State(0.11, 1), 0);
  EXPECT_EQ(bench.sim.take_log(), (Log{"ctl 00 60", "0 0C 00"}));
  EXPECT_EQ(AiuRelay_State(24.12, 1), 0);  // an 8043 board: bit 11 is relay 12
  EXPECT_EQ(bench.sim.take_log(), (Log{"ctl 00 61", "24 08 00"}));
  EXPECT_EQ(AiuRelay_State(7.01, 1), kBadNumber);
  // The range text is built from the boards present: board 7 is missing from the bench, so the
  // text lists 0 - 6, 8 - 12 and 24 - 25, padded as shown.
  EXPECT_EQ(op.messages.back(), "AIU Relay Error: Invalid Board Number.\nRelay:  7.01\n\nValid Range:  0 - 6\n" +
                                    std::string(23, ' ') + "8 -  12\n" + std::string(22, ' ') + "24 -  25");
  EXPECT_EQ(AiuRelay_State(4.13, 1), kBadNumber);
  EXPECT_EQ(op.messages.back(), "AIU Relay Error: Invalid Relay Number.\nRelay:  4.13\n\nValid Range:  1 - 12");
  EXPECT_EQ(AiuRelay_State(4.12, 3), kBadState);
  // None of the three rejected calls sent any words.
  EXPECT_TRUE(bench.sim.take_log().empty());

  short states[23] = {};
  EXPECT_EQ(AiuRelay_Status(25, states), 0);
  // Relay 12 of board 25 shows as closed, from the 25.12 call above.
  EXPECT_EQ(states[12], 1);
  EXPECT_EQ(AiuRelay_Status(7, states), kBadNumber);

  // A unit that went away: the failure comes back and the image stays as it was.
  bench.server.drop_connections();
  // The write fails once the server has dropped its links. states[13] staying 0 below shows that
  // the driver's image took no change from the failed call.
  EXPECT_LT(AiuRelay_State(25.13, 1), 0);
  EXPECT_EQ(AiuRelay_Status(25, states), 0);
  EXPECT_EQ(states[13], 0);
  AiuRelay_close(session);
}

TEST_F(RelayUnits, GpibIsNotAvailable) {
  // The session starts non-zero so the test can see that a failed init writes 0 into it.
  long session = 5;
  EXPECT_EQ(PiuRelay_init("GPIB0::1::0", 0, 1, &session, 0), varnel::io::kErrorRsrcNotFound);
  EXPECT_EQ(session, 0);
  // With 2 in the second argument, this init fails with kBadState rather than with the resource
  // error the PIU call gets.
  EXPECT_EQ(EruRelay_init("GPIB0::2::0", 2, 0, &session, 0), kBadState);
  char message[256] = {};
  EXPECT_EQ(PiuRelay_errorMessage(0, make_status(0xBFFF0037), message), 0);
  EXPECT_STRNE(message, "ERROR: Input protocol violation");  // a 7821 row only: the I/O layer's text
  char driver[256] = {}, instrument[256] = {};
  // Session 0 still gets both answers, and "NA" stands for the instrument's revision.
  EXPECT_EQ(AiuRelay_revisionQuery(0, driver, instrument), 0);
  EXPECT_STREQ(driver, "AiuRelay, Rev 1.1");
  EXPECT_STREQ(instrument, "NA");
}

}  // namespace
}  // namespace quorvin
