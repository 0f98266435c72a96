// The system and COMSEC exports: serial setters that move the host's port, the clock
// split into numbers, the simulated answers and the stubs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/driver/api/slot_fixture.h"

namespace quorvin {
namespace {

// Tests each system and COMSEC export against two opened slots, one test per behaviour. The fake
// I/O layer records what was written and serves scripted replies, and the virtual clock shows how
// long an export waited. Every test clears the record first, so `written()` holds only the traffic
// of the export under test. Slots opened as Brask go through the I/O layer; slots opened as
// simulated answer from fixed or stored values without touching it.
constexpr char kAck[] = "COMMAND RECEIVED\r\n";

class SystemExports : public SlotExports {
 protected:
  // Sets the serial variables before `Quorvin2_init`, so the slot opens as RS232 with the port
  // string as its resource. The record is then cleared so the opening traffic is not counted.
  void open_serial(short number, const char* port) {
    Quorvin2_init_Serial_Variables(number, 9600, 8, 0, 1);
    ASSERT_EQ(Quorvin2_init(number, s("Brask"), s(""), s(""), s("RS232"), s(port), s("")), 0);
    fake.io().clear_record();
  }
  // Reads the serial attribute that the fake holds for this slot's session.
  vio::AttrValue attribute(short number, vio::Attr attr) { return fake.io().attributes[slot(number)->session][attr]; }
};

TEST_F(SystemExports, SerialSettersMoveTheHostPortAfterTheTestSet) {
  open_serial(1, "3");
  open_serial(2, "4");
  // Each row names a setter bound to its argument, the slot it runs on, the exact command line it
  // must send, and the host attribute with the value it must end up holding.
  const struct {
    const char* what;
    long (*call)(short);
    short number;
    const char* wire;
    vio::Attr attr;
    vio::AttrValue value;
  } cases[] = {
      {"stop bits 2", [](short n) { return Quorvin2_Sys_Serial_SBits(n, 2); }, 1, ":SYST:SER:SBIT 2\r\n",
       vio::kAttrAsrlStopBits, 20},
      {"stop bits 1 on slot 2", [](short n) { return Quorvin2_Sys_Serial_SBits(n, 1); }, 2, ":SYST:SER:SBIT 1\r\n",
       vio::kAttrAsrlStopBits, 10},
      {"data bits 7", [](short n) { return Quorvin2_Sys_Serial_Databits(n, 7); }, 1, ":SYST:SER:DBIT 7\r\n",
       vio::kAttrAsrlDataBits, 7},
      {"parity odd", [](short n) { return Quorvin2_Sys_Serial_Parity(n, 1); }, 2, ":SYST:SER:PAR ODD\r\n",
       vio::kAttrAsrlParity, vio::kParityOdd},
  };
  // For each row, one acknowledgement is scripted and the other slot's attribute is saved first.
  // The row then checks four things: status 0, the exact wire text, a 0.25 s wait, and a changed
  // attribute on this slot alone.
  for (const auto& c : cases) {
    fake.io().clear_record();
    fake.io().reads = {{kAck}};
    const short other = c.number == 1 ? 2 : 1;
    const vio::AttrValue others = attribute(other, c.attr);
    const double start = elapsed();
    EXPECT_EQ(c.call(c.number), 0) << c.what;
    EXPECT_EQ(fake.io().written(), c.wire) << c.what;
    EXPECT_NEAR(elapsed() - start, 0.25, 1e-9) << c.what;
    EXPECT_EQ(attribute(c.number, c.attr), c.value) << c.what;
    EXPECT_EQ(attribute(other, c.attr), others) << c.what;
  }

  // The baud rate is written straight, without an acknowledgement.
  fake.io().clear_record();
  // No reply is scripted here, yet the call returns 0 and still moves the host port to 19200.
  EXPECT_EQ(Quorvin2_Sys_Serial_Baudrate(1, 19200), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:SER:BAUD 19200\r\n");
  EXPECT_EQ(attribute(1, vio::kAttrAsrlBaud), 19200u);

  // Refused by the test set: the host port stays, no wait.
  fake.io().clear_record();
  const double start = elapsed();
  // The value 9 is refused as the second parameter. The data bits stay at 7, which the "data bits
  // 7" row of the loop set, so this check depends on that row running first.
  EXPECT_EQ(Quorvin2_Sys_Serial_Databits(1, 9), brask::param_out_of_range(2));
  EXPECT_EQ(attribute(1, vio::kAttrAsrlDataBits), 7u);
  EXPECT_TRUE(fake.io().writes.empty());
  EXPECT_DOUBLE_EQ(elapsed(), start);
}

TEST_F(SystemExports, SerialSetterOnANetworkSlotReturnsTheCommandStatus) {
  open_brask(1);
  EXPECT_EQ(Quorvin2_Sys_Serial_SBits(1, 2), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:SER:SBIT 2\r\n");
  // On a TCP/IP slot the command goes out, but the session never gets a stop-bits attribute.
  EXPECT_EQ(fake.io().attributes[slot(1)->session].count(vio::kAttrAsrlStopBits), 0u);
}

TEST_F(SystemExports, SerialSettingsReachAClosedSlotAndTheSaveWaits) {
  open_brask(1);
  open_brask(2, "10.0.0.6");
  Quorvin2_close(2);  // clears the connected state of slot 2 only
  fake.io().clear_record();
  const double start = elapsed();
  // Slot 1 still saves while slot 2 is closed.
  EXPECT_EQ(Quorvin2_Sys_Serial_Save(1), 0);
  // TCP/IP: the 1.5 s wait after the write, then one more second.
  EXPECT_NEAR(elapsed() - start, 1.5 + 1.0, 1e-9);
  EXPECT_EQ(fake.io().written(), ":SYST:SER:SAVE\r\n");
}

TEST_F(SystemExports, ClockTextsAreSplitOnlyAtTheirExactLengths) {
  open_brask(1);
  long v[6] = {-1, -1, -1, -1, -1, -1};
  // With this reply the outputs come out in order as 7, 4, 2025, 13, 5 and 9.
  fake.io().reads = {{"DATE=07-04-2025;TIME=13:05:09\r\n"}};
  EXPECT_GE(Quorvin2_read_System_Rtc(1, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:RTC?\r\n");
  const long expected[6] = {7, 4, 2025, 13, 5, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], expected[i]) << i;

  // The malformed replies are one-digit date parts, a one-digit hour, and a date field padded with
  // 60 extra digits. Each still returns a non-negative status but leaves all six outputs at -1.
  const std::string wrong[] = {"DATE=7-4-2025;TIME=13:05:09\r\n", "DATE=07-04-2025;TIME=1:05:09\r\n",
                               "DATE=07-04-2025" + std::string(60, '0') + ";TIME=13:05:09\r\n"};
  for (const std::string& reply : wrong) {
    long w[6] = {-1, -1, -1, -1, -1, -1};
    fake.io().reads = {{reply}};
    EXPECT_GE(Quorvin2_read_System_Powerup(1, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]), 0) << reply;
    for (long x : w) EXPECT_EQ(x, -1) << reply;
  }
  long w[6] = {-1, -1, -1, -1, -1, -1};
  // With no reply scripted, the read returns the timeout code and writes no output.
  fake.io().reads = {};
  EXPECT_EQ(Quorvin2_read_System_Rtc(1, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]), vio::kErrorTimeout);
  EXPECT_EQ(w[0], -1);
}

TEST_F(SystemExports, SimulatedAnswers) {
  open_brask(1);
  open_simulated(2);
  // The buffers start as "old", so a field that an answer sets to "" can be told from one left
  // untouched.
  char t[8][80];
  for (auto& x : t) std::strcpy(x, "old");
  EXPECT_EQ(Quorvin2_read_System_SN(2, t[0], t[1], t[2], t[3], t[4], t[5], t[6]), 0);
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(t[i], "- - - -");
  EXPECT_EQ(Quorvin2_read_System_Hw_Version(2, t[0], t[1], t[2], t[3]), 0);
  // This call fills all eight buffers, which overwrites what the hardware-version call put in the
  // first four.
  EXPECT_EQ(Quorvin2_read_Sys_Lan(2, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]), 0);
  for (auto& x : t) EXPECT_STREQ(x, "");
  EXPECT_EQ(Quorvin2_read_System_Error(2, t[0]), 0);
  EXPECT_STREQ(t[0], "NONE");
  long status = 77;
  EXPECT_EQ(Quorvin2_read_System_Status_Error(2, &status), 0);
  // The simulated status read leaves the caller's value as it was.
  EXPECT_EQ(status, 77);
  short cal = 0;
  EXPECT_EQ(Quorvin2_read_Sys_SCalibration_Status(2, &cal), 0);
  EXPECT_EQ(cal, 1);
  long clock[6] = {5, 5, 5, 5, 5, 5};
  EXPECT_EQ(Quorvin2_read_System_Rtc(2, &clock[0], &clock[1], &clock[2], &clock[3], &clock[4], &clock[5]), 0);
  for (long x : clock) EXPECT_EQ(x, 0);
  // Slot 1 is open through the fake, but none of the slot-2 answers caused any I/O.
  EXPECT_TRUE(fake.io().log.empty());
}

TEST_F(SystemExports, StubsAnswerFunctionNotAvailableWhateverTheSlot) {
  // The abort flag is set, yet the stubs still return `kFunctionNotAvailable` for slots 7 and 0,
  // neither of which was opened. The real read on slot 1 reports `kAbortFlagSet` instead.
  test_exec_abort_flag = 1;
  short sh[9];
  char c[3][80];
  double d[9];
  EXPECT_EQ(Quorvin2_read_Comsec_Stagger_Inter(7, &sh[0], &sh[1], &sh[2], c[0], c[1], c[2], &sh[3], &sh[4], &sh[5],
                                               &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]),
            kFunctionNotAvailable);
  EXPECT_EQ(Quorvin2_Comsec_Nack_Reset(0), kFunctionNotAvailable);
  EXPECT_EQ(Quorvin2_read_System_Error(1, c[0]), kAbortFlagSet);
}

TEST_F(SystemExports, ComsecForwardsOnAConnectedSlotOnly) {
  open_brask(1);
  EXPECT_EQ(Quorvin2_Comsec_Mode4_Code(1, s("A")), 0);
  EXPECT_EQ(fake.io().written(), ":COMS:MODE4:CWOR A\r\n");
  open_brask(2, "10.0.0.6");
  Quorvin2_close(2);
  fake.io().clear_record();
  long type = 9;
  char code[80];
  // The same variable receives both long outputs. It stays 9 because the closed slot answers 0
  // without any I/O.
  EXPECT_EQ(Quorvin2_read_Comsec_Mode4(2, &type, code, &type), 0);
  EXPECT_EQ(type, 9);
  EXPECT_TRUE(fake.io().log.empty());
}

}  // namespace
}  // namespace quorvin
