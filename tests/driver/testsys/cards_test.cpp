// The three card drivers against the simulated card systems on pseudo-terminal COM ports.
#include "driver/testsys/switch/cards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tests/driver/testsys/recording_operator.h"
#include "tests/driver/testsys/switch_refusals.h"
#include "tools/sim/card_sim.h"
#include "tools/sim/pty_port.h"

namespace quorvin {
namespace {

using varnel::io::make_status;
using varnel::sim::CardSystemSim;

class Cards : public ::testing::Test {
 protected:
  void SetUp() override { testsys::cards_reset_to_load(); }
  void TearDown() override { testsys::cards_reset_to_load(); }
  // The bytes the card system received and took in since the last call, once at least count
  // arrived.
  static std::string take(CardSystemSim& sim, std::size_t count) {
    EXPECT_TRUE(sim.device().transcript().wait_received_bytes(count, varnel::sim::kHangBound))
        << "the card system received " << sim.device().transcript().received_text().size() << " of " << count
        << " bytes";
    std::string t = sim.device().transcript().received_text();
    sim.device().transcript().clear();
    return t;
  }
  // A 7821 is read 100 ms after its command: the card answers within that pause. The pause
  // here lasts until the reply can be read, however slowly this machine runs the simulator;
  // a card set silent gives nothing to wait for.
  void answer_within_the_pause(varnel::sim::PtyPort& port, const bool& answering) {
    clock.set_pause_event([&port, &answering](double) {
      if (answering) {
        EXPECT_TRUE(port.wait_readable(varnel::sim::kHangBound)) << "the card did not answer";
      }
    });
  }
  varnel::io::testing::ScopedTimeoutLimit limit{600};  // a 7821 reply read waits this long for 12 bytes
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
  testing::RecordingOperator op;
};

TEST_F(Cards, BinaryFramesOf7294) {
  CardSystemSim sim(CardSystemSim::Protocol::kBinary);
  varnel::sim::PtyPort port(sim.device(), 2);
  ASSERT_TRUE(port.ok());
  long session = -1;
  ASSERT_EQ(Sw7294_init("ASRL::2", 0, 0, &session), 0);
  EXPECT_EQ(session, 2);
  ASSERT_EQ(Sw7294_Config(), 0);
  struct Case {
    double relay;
    short state;
    Status status;
    std::string bytes;
  };
  const Case cases[] = {
      {508.01, 1, 0, std::string("\xF0\x01\x80", 3)},
      {515.64, 1, 0, std::string("\xF0\x80\xF7", 3)},
      {508.02, 1, 0, std::string("\xF0\x03\x80", 3)},
      {508.01, 0, 0, std::string("\xF0\x02\x80", 3)},
      {508.00, 1, kBadNumber, ""},
      {516.01, 1, kBadNumber, ""},
      {508.65, 1, kBadNumber, ""},
      {std::nan(""), 1, kBadNumber, ""},
      {1e300, 1, kBadNumber, ""},
      {-508.01, 1, kBadNumber, ""},
      {508.01, 2, kBadState, ""},
      {600.0, 5, kBadState, ""},  // both wrong: the state is reported
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.relay) + " " + std::to_string(c.state));
    EXPECT_EQ(Sw7294_State(c.relay, c.state), c.status);
    EXPECT_EQ(take(sim, c.bytes.size()), c.bytes);
  }
  EXPECT_EQ(Sw7294_Done(), 0);

  short states[65] = {};
  EXPECT_EQ(Sw7294_Status(7, states), 0);
  EXPECT_EQ(states[64], 1);
  EXPECT_EQ(states[63], 0);
  EXPECT_EQ(Sw7294_Status(0, states), 0);
  EXPECT_EQ(states[1], 0);
  EXPECT_EQ(states[2], 1);
  EXPECT_EQ(Sw7294_Status(8, states), kBadNumber);

  // Reset: the single byte 0x00 and an empty image.
  EXPECT_EQ(Sw7294_reset(), 0);
  EXPECT_EQ(take(sim, 1), std::string(1, '\0'));
  EXPECT_EQ(Sw7294_Status(0, states), 0);
  EXPECT_EQ(states[2], 0);

  ASSERT_GE(op.messages.size(), 2u);
  EXPECT_EQ(op.messages[0].rfind(
                "SPDT Relay Error: Invalid Relay Number.\nRelay:  508.00\n\nValid Range:  508.01 - 508.64\n"
                "                      509.01 - 509.64\n",
                0),
            0u)
      << op.messages[0];
  EXPECT_EQ(op.messages.back(),
            "SPDT Relay Error: Invalid Relay State.\nState:  5\n\nValid Range:  OPEN (0)\n"
            "                      CLOSE (1)\n");
  EXPECT_EQ(Sw7294_close(session), 0);
}

TEST_F(Cards, TriStateImageOf7517) {
  CardSystemSim sim(CardSystemSim::Protocol::kBinary);
  varnel::sim::PtyPort port(sim.device(), 4);
  ASSERT_TRUE(port.ok());
  long session = 0;
  ASSERT_EQ(Sw7517_init("ASRL::4", 0, 0, &session), 0);
  ASSERT_EQ(Sw7517_Config(), 0);
  // Relay 500.01: HI drives it high, HI_Z lets go but keeps the level, LO drives it low.
  EXPECT_EQ(Sw7517_State(500.01, 3), 0);
  EXPECT_EQ(Sw7517_State(500.01, 0), 0);
  EXPECT_EQ(Sw7517_State(500.01, 2), 0);
  EXPECT_EQ(Sw7517_State(507.32, 3), 0);  // byte 7, pair 6: bits 6 and 7
  EXPECT_EQ(Sw7517_State(500.01, 1), kBadState);
  EXPECT_EQ(Sw7517_State(500.33, 0), kBadNumber);
  EXPECT_EQ(take(sim, 12), std::string("\xF0\x03\x80\xF0\x01\x80\xF0\x02\x80\xF0\xC0\xF7", 12));
  Sw7517_Done();
  short states[65] = {};
  EXPECT_EQ(Sw7517_Status(0, states), 0);
  EXPECT_EQ(states[1], 0);  // level low
  EXPECT_EQ(states[2], 1);  // driven
  EXPECT_EQ(op.messages.back(),
            "Tri-State Relay Error: Invalid Relay Number.\nRelay:  500.33\n\nValid Range:  500.01 - 500.32\n"
            "                      501.01 - 501.32\n                      502.01 - 502.32\n"
            "                      503.01 - 503.32\n                      504.01 - 504.32\n"
            "                      505.01 - 505.32\n                      506.01 - 506.32\n"
            "                      507.01 - 507.32\n");
}

TEST_F(Cards, AsciiCommandsOf7821) {
  CardSystemSim sim(CardSystemSim::Protocol::kAscii);
  varnel::sim::PtyPort port(sim.device(), 7);
  ASSERT_TRUE(port.ok());
  bool answering = true;
  answer_within_the_pause(port, answering);
  const auto reply_mode = [&](CardSystemSim::ReplyMode mode) {
    sim.set_reply_mode(mode);
    answering = mode != CardSystemSim::ReplyMode::kSilent;
  };
  long session = 0;
  ASSERT_EQ(Sw7821_init("ASRL::7", 0, 0, &session), 0);
  ASSERT_EQ(Sw7821_Config(), 0);
  EXPECT_EQ(Sw7821_State(503.17, 1), 0);
  EXPECT_EQ(take(sim, 10), "WRT=1201\r\n");
  EXPECT_EQ(sim.image(1, 2), 0x01);

  // A silent card has not switched: two attempts, then the time-out; the image forgets.
  reply_mode(CardSystemSim::ReplyMode::kSilent);
  EXPECT_EQ(Sw7821_State(503.18, 1), varnel::io::kErrorTimeout);
  EXPECT_EQ(take(sim, 20), "WRT=1203\r\nWRT=1203\r\n");
  reply_mode(CardSystemSim::ReplyMode::kWrong);
  EXPECT_EQ(Sw7821_State(503.19, 1), make_status(0xBFFC0803));
  EXPECT_EQ(take(sim, 20), "WRT=1205\r\nWRT=1205\r\n");
  reply_mode(CardSystemSim::ReplyMode::kShort);
  EXPECT_EQ(Sw7821_State(503.20, 1), 2);  // two bytes came back, twice
  EXPECT_EQ(take(sim, 20), "WRT=1209\r\nWRT=1209\r\n");
  reply_mode(CardSystemSim::ReplyMode::kEcho);
  EXPECT_EQ(Sw7821_State(503.21, 1), 0);
  EXPECT_EQ(take(sim, 10), "WRT=1211\r\n");  // relays 18 to 20 stayed open
  Sw7821_Done();

  EXPECT_EQ(Sw7821_State(507.01, 1), kBadNumber);
  EXPECT_EQ(op.messages.back(),
            "SPST Relay Error: Invalid Relay Number.\nRelay:  507.01\n\nValid Range:  502.01 - 502.32\n"
            "              503.01 - 503.32\n              504.01 - 504.32\n              505.01 - 505.32\n"
            "              506.01 - 506.32");
  EXPECT_EQ(Sw7821_reset(), 0);
  EXPECT_EQ(take(sim, 5), "RST\r\n");  // the echo ended the attempts
  EXPECT_EQ(sim.resets(), 1);
  short states[33] = {};
  EXPECT_EQ(Sw7821_Status(1, states), 0);
  EXPECT_EQ(states[17], 0);
  // A silent card: the second attempt, then the time-out; the image is cleared all the same.
  ASSERT_EQ(Sw7821_Config(), 0);
  EXPECT_EQ(Sw7821_State(503.17, 1), 0);
  Sw7821_Done();
  EXPECT_EQ(take(sim, 10), "WRT=1201\r\n");
  reply_mode(CardSystemSim::ReplyMode::kSilent);
  EXPECT_EQ(Sw7821_reset(), varnel::io::kErrorTimeout);
  EXPECT_EQ(take(sim, 10), "RST\r\nRST\r\n");
  EXPECT_EQ(Sw7821_Status(1, states), 0);
  EXPECT_EQ(states[17], 0);
  EXPECT_EQ(Sw7821_Status(5, states), kBadNumber);

  char message[256] = {};
  EXPECT_EQ(Sw7821_errorMessage(session, varnel::io::kErrorInputProtocol, message), 0);
  EXPECT_EQ(Sw7294_errorMessage(session, make_status(0xBFFC0004), message), 0);
  EXPECT_STREQ(message, "ERROR: Parameter 4 out of range");
  message[0] = '\0';
  EXPECT_EQ(Sw7294_errorMessage(session, 0xBFFC0004L, message), 0);  // not sign-extended
  EXPECT_STREQ(message, "ERROR: Parameter 4 out of range");
  EXPECT_EQ(Sw7294_errorMessage(session, make_status(0xBFFC0005) + 0x900, message), make_status(0x3FFF0085));
  EXPECT_STREQ(message, "Unknown Error 0xBFFC0905");
}

TEST_F(Cards, PortsWithoutACardSystem) {
  long session = 0;
  // The "-99" of a card whose map gave no address, a port beyond the family's, no digit.
  for (const char* resource : {"ASRL::-99", "ASRL::7", "ASRL::", "ASRL1"}) {
    EXPECT_EQ(Sw7294_init(resource, 0, 0, &session), kBadNumber) << resource;
    EXPECT_EQ(Sw7517_init(resource, 0, 0, &session), kBadNumber) << resource;
  }
  EXPECT_EQ(Sw7294_Config(), kBadNumber);
  EXPECT_EQ(Sw7294_State(508.01, 1), kBadNumber);
  EXPECT_EQ(Sw7294_reset(), kBadNumber);
  EXPECT_EQ(Sw7821_init("ASRL::x", 0, 0, &session), kBadNumber);
  // The controller is a GPIB device: not available here.
  EXPECT_EQ(Sw7294_init("GPIB::0", 0, 0, &session), varnel::io::kErrorRsrcNotFound);
  EXPECT_EQ(Sw7821_init("GPIB::0", 0, 0, &session), varnel::io::kErrorRsrcNotFound);
  EXPECT_EQ(Sw7294_init("ASRL::1", 2, 0, &session), kBadState);
  EXPECT_EQ(Sw7294_init("ASRL::1", 0, 2, &session), make_status(0xBFFC0003));
  // Nothing on COM 3: the open fails.
  EXPECT_LT(Sw7517_init("ASRL::3", 0, 0, &session), 0);
}

TEST_F(Cards, FailedWriteLeavesTheImage) {
  CardSystemSim sim(CardSystemSim::Protocol::kBinary);
  auto port = std::make_unique<varnel::sim::PtyPort>(sim.device(), 1);
  ASSERT_TRUE(port->ok());
  long session = 0;
  ASSERT_EQ(Sw7294_init("ASRL::1", 0, 0, &session), 0);
  ASSERT_EQ(Sw7294_Config(), 0);
  port->hangup();
  EXPECT_LT(Sw7294_State(509.03, 1), 0);
  short states[65] = {};
  EXPECT_EQ(Sw7294_Status(1, states), 0);
  EXPECT_EQ(states[3], 0);
  Sw7294_Done();
}

}  // namespace
}  // namespace quorvin
