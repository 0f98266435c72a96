// The driver against the simulated test set on each link it speaks: a serial port
// (acknowledged commands), a VXI-11 instrument (TCP/IP) and a VXI-11 GPIB gateway
// (completion polled in the status byte).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "driver/api/Quorvin2.h"
#include "driver/api/slots.h"
#include "driver/brask/commands.h"
#include "driver/codec/reply_codec.h"
#include "platform/io/testing.h"
#include "platform/sys/clock.h"
#include "tools/sim/brask_sim.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/vxi11_server.h"

namespace brask {
namespace {

using varnel::sim::BraskSim;
using varnel::sim::BraskSquitter;

// The three links each test in SimProtocol runs on.
enum class LinkKind { kSerial, kVxi11, kGpibGateway };

// The default branch covers kGpibGateway.
const char* link_name(LinkKind kind) {
  switch (kind) {
    case LinkKind::kSerial: return "Serial";
    case LinkKind::kVxi11: return "Vxi11";
    default: return "GpibGateway";
  }
}
// The link's name where GoogleTest shows the parameter (instead of its bytes).
void PrintTo(LinkKind kind, std::ostream* os) { *os << link_name(kind); }

// SimApplicationRoad opens slot 1 on this port by naming it as the text "31".
constexpr int kComPort = 31;  // within the ports a test-set slot may name

// One simulated test set on one link.
struct Bench {
  // The simulator's flag is true only on the serial link, the one link whose commands the tests
  // expect to be acknowledged.
  explicit Bench(LinkKind kind) : sim(kind == LinkKind::kSerial) {
    switch (kind) {
      case LinkKind::kSerial:
        pty = std::make_unique<varnel::sim::PtyPort>(sim.device(), kComPort);
        resource = pty->resource();
        break;
      case LinkKind::kVxi11:
        vxi = std::make_unique<varnel::sim::Vxi11Server>(sim.device());
        resource = vxi->resource();
        break;
      case LinkKind::kGpibGateway: {
        varnel::sim::Vxi11Server::Options o;
        // A device name in gpib form makes this VXI-11 server the gateway, whose completion the
        // driver polls through the status byte.
        o.device_name = "gpib0,5";
        vxi = std::make_unique<varnel::sim::Vxi11Server>(sim.device(), o);
        resource = vxi->resource();
        break;
      }
    }
  }
  // A bench is usable when its port or its server came up; with neither, it is not.
  bool ok() const { return pty ? pty->ok() : vxi && vxi->ok(); }

  // sim is declared before pty and vxi, so it is built before they take sim.device() and destroyed
  // after them.
  BraskSim sim;
  std::unique_ptr<varnel::sim::PtyPort> pty;
  std::unique_ptr<varnel::sim::Vxi11Server> vxi;
  std::string resource;
};

class SimProtocol : public ::testing::TestWithParam<LinkKind> {
 protected:
  // vi stays 0 when Brask_init fails, and TearDown then closes nothing.
  void SetUp() override {
    reset_driver_to_load();
    ASSERT_TRUE(bench.ok());
    ASSERT_GE(Brask_init(bench.resource.c_str(), 0, 0, &vi), 0) << bench.resource;
  }
  // The slots are reset before the session they may hold is closed, and the driver state is reset
  // last, so each test starts as at load.
  void TearDown() override {
    quorvin::reset_slots_to_load();
    if (vi) Brask_close(vi);
    reset_driver_to_load();
  }
  bool serial() const { return GetParam() == LinkKind::kSerial; }
  // Slot 1 takes this link's session, as an open of the slot would leave it, in the mode.
  void attach_slot(const char* mode) {
    quorvin::QuorvinSlot* s = quorvin::slot(1);
    std::strcpy(s->type, quorvin::kBraskType);
    s->session = vi;
    s->connected = true;
    ASSERT_GE(Quorvin2_inst(1, const_cast<char*>(mode)), 0);
  }

  // Members are built in declaration order: the time-out limit first, then the virtual clock, then
  // the scope that installs it, and only then the bench and its session.
  varnel::io::testing::ScopedTimeoutLimit limit_{varnel::sim::kHangBound};  // replies end their reads
  varnel::sys::VirtualClock clock_;
  varnel::sys::ScopedClock scoped_{clock_};
  Bench bench{GetParam()};
  ViSession vi = 0;
};

TEST_P(SimProtocol, SettingsRoundTrip) {
  // Each setting is written and then read back through its own query.
  EXPECT_GE(Brask_Instrument(vi, "ADSBO"), 0);
  EXPECT_GE(Brask_Inst_Port(vi, 1), 0);
  EXPECT_GE(Brask_Inst_Direct_Top(vi, 12.5), 0);
  EXPECT_GE(Brask_Inst_Antenna_Btm(vi, -3.25), 0);
  EXPECT_GE(Brask_AdsbO_Meas_History_Count(vi, 7), 0);
  EXPECT_GE(Brask_Inst_Sense_Recovery_Delay(vi, 42), 0);

  // bottom and top are shared by the Direct and Antenna reads, so only the value set just before
  // each read is checked.
  char mode[20] = "";
  short port = -1, count = -1, state = -1, delay = -1;
  double bottom = 0, top = 0;
  EXPECT_GE(Brask_readInst(vi, mode), 0);
  EXPECT_STREQ(mode, "ADSBO");
  EXPECT_GE(Brask_read_Inst_Port(vi, &port), 0);
  EXPECT_EQ(port, 1);
  EXPECT_GE(Brask_read_Inst_Direct(vi, &bottom, &top), 0);
  EXPECT_DOUBLE_EQ(top, 12.5);
  EXPECT_GE(Brask_read_Inst_Antenna(vi, &bottom, &top), 0);
  EXPECT_DOUBLE_EQ(bottom, -3.25);
  EXPECT_GE(Brask_read_AdsbO_Meas_History_Count(vi, &count), 0);
  EXPECT_EQ(count, 7);
  EXPECT_GE(Brask_read_Inst_Sense_Recovery(vi, &state, &delay), 0);
  // Only the delay was set, so the state reads back as 0.
  EXPECT_EQ(state, 0);
  EXPECT_EQ(delay, 42);
  EXPECT_EQ(bench.sim.state().mode, "ADSBO");
}

TEST_P(SimProtocol, CommandsAreAcknowledgedOnlyOnTheSerialLink) {
  const long status = Brask_Inst_UPower(vi, 1);
  // On the serial link the write's status is that of reading the acknowledgement, which ends at
  // the term character; the other links report 0.
  EXPECT_EQ(status, serial() ? varnel::io::kSuccessTermChar : 0);  // serial: the acknowledgement's read
  EXPECT_EQ(bench.sim.state().power_mode, "IND");
}

TEST_P(SimProtocol, IdentityAndOptions) {
  char mfg[100], desc[100], sn[100], fw[100];
  EXPECT_GE(Brask_read_IDN(vi, mfg, desc, sn, fw), 0);
  EXPECT_STREQ(mfg, "BRASK");
  EXPECT_STREQ(fw, "2.15");
  short f[5];
  EXPECT_GE(Brask_read_OPT(vi, &f[0], &f[1], &f[2], &f[3], &f[4]), 0);
  EXPECT_EQ(f[4], 1);
}

TEST_P(SimProtocol, NakIsReported) {
  // On the serial link the NAK answers a write's acknowledgement; the other links acknowledge
  // nothing, so there it comes back as a query's reply.
  bench.sim.nak_next();
  if (serial()) {
    EXPECT_EQ(Brask_Inst_Port(vi, 0), kNak);
  } else {
    short port = 0;
    EXPECT_EQ(Brask_read_Inst_Port(vi, &port), kNak);
  }
}

TEST_P(SimProtocol, EchoedQueryIsReported) {
  bench.sim.echo_next();
  short port = 0;
  EXPECT_EQ(Brask_read_Inst_Port(vi, &port), kEchoedCommand);
}

TEST_P(SimProtocol, SilentInstrumentTimesOutAfterOneRetry) {
  short port = 5;
  // The silence covers two attempts, so the query and its one retry both go unanswered.
  if (GetParam() == LinkKind::kGpibGateway) {
    // Over GPIB a silent instrument never completes the query: nothing is read.
    bench.sim.silence_next(2);
    EXPECT_EQ(Brask_read_Inst_Port(vi, &port), kNoCompletion);
    // port keeps its 5: a failed query writes nothing to it.
    EXPECT_EQ(port, 5);
    return;
  }
  bench.sim.silence_next(2);
  // The command count before the query, so that the two sends below can be waited for.
  const std::size_t before = bench.sim.commands().size();
  {
    // Nothing comes, so the time-outs may be short.
    const varnel::io::testing::ScopedTimeoutLimit silent{400};
    EXPECT_EQ(Brask_read_Inst_Port(vi, &port), varnel::io::kErrorTimeout);
  }
  EXPECT_EQ(port, 5);
  // The wait lets the simulator's transcript take in both sends before the commands are counted.
  ASSERT_TRUE(bench.sim.device().transcript().wait_received(before + 2, varnel::sim::kHangBound));
  const auto c = bench.sim.commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), ":INST:PORT?"), 2);  // sent, then sent again
}

TEST_P(SimProtocol, OneSilenceIsBridgedByTheRetry) {
  // The early return skips the gateway, where a silent query is not retried.
  if (GetParam() == LinkKind::kGpibGateway) return;  // no retry without completion
  // The silent attempt waits out its time-out; the retry's reply comes far within it, a busy
  // machine's stall included.
  const varnel::io::testing::ScopedTimeoutLimit silence_then_reply{2000};
  bench.sim.silence_next(1);
  short port = 5;
  EXPECT_GE(Brask_read_Inst_Port(vi, &port), 0);
  EXPECT_EQ(port, 0);
  if (serial()) {
    // Only the acknowledgement of the first write goes unanswered, so the write is sent twice and
    // still ends with the term-character status.
    bench.sim.silence_next(1);  // the acknowledgement of the first write
    EXPECT_EQ(Brask_Inst_Port(vi, 1), varnel::io::kSuccessTermChar);
    const auto c = bench.sim.commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), ":INST:PORT ANT"), 2);
  }
}

TEST_P(SimProtocol, HistoryPlaysTheQueuedSquitters) {
  unsigned long count[10];
  char data[10][50], time[10][20];
  short channel[10], type[10];

  // History is still off, so the read gives an empty history with a zero first count.
  EXPECT_GE(Brask_read_AdsbO_Meas_HistoryType(vi, count, data, time, channel, type), 0);
  EXPECT_EQ(count[0], 0u);  // history off: empty

  ASSERT_GE(Brask_AdsbO_Meas_History_State(vi, 1), 0);
  bench.sim.queue_squitter({"8D4840D6202CC371C32CE0576098", "10.125", true, 17});
  bench.sim.queue_squitter({"5D4840D6A1B2C3", "10.250", false, -1});
  // The third squitter's extra field comes back as its count of 2; the second squitter's type of
  // -1 means it is reported without one.
  bench.sim.queue_squitter({"8D4840D69909B89E3804A2C0E1D2", "10.375", false, 19, 2});
  EXPECT_GE(Brask_read_AdsbO_Meas_HistoryType(vi, count, data, time, channel, type), 0);
  EXPECT_EQ(count[0], 1u);
  EXPECT_EQ(count[2], 2u);
  EXPECT_EQ(count[3], 0u);
  EXPECT_STREQ(data[1], "5D4840D6A1B2C3");
  EXPECT_STREQ(time[2], "10.375");
  EXPECT_EQ(channel[0], 0);
  // A squitter queued with true reads back as channel 0, one queued with false as channel 1.
  EXPECT_EQ(channel[1], 1);
  EXPECT_EQ(type[0], 17);
  EXPECT_EQ(type[1], 0);  // reported without its type
  EXPECT_EQ(type[2], 19);

  // Twelve more squitters are queued after the read; row 9 then holds the tenth of them, timed
  // "9.5", so the three read before are not played again.
  for (int i = 0; i < 12; ++i)
    bench.sim.queue_squitter({"5D4840D6A1B2C3", std::to_string(i) + ".5", true, 11});
  EXPECT_GE(Brask_read_AdsbO_Meas_History(vi, count, data, time, channel), 0);
  EXPECT_EQ(count[9], 1u);
  EXPECT_STREQ(time[9], "9.5");
}

TEST_P(SimProtocol, SystemSettingsRoundTrip) {
  // The date goes in as month, day, year and reads back as "02-29-2024"; the time reads back as
  // "07:05:09", each part in two digits.
  EXPECT_GE(Brask_System_Rtc_Date(vi, 2, 29, 2024), 0);
  EXPECT_GE(Brask_System_Rtc_Time(vi, 7, 5, 9), 0);
  EXPECT_GE(Brask_Sys_Lan_Name(vi, "bench-7"), 0);
  EXPECT_GE(Brask_Sys_Lan_DHCP(vi, "ON"), 0);
  EXPECT_GE(Brask_Sys_Serial_Parity(vi, 2), 0);
  EXPECT_GE(Brask_Comsec_Mode4_Type(vi, 1), 0);
  EXPECT_GE(Brask_Comsec_Mode4_Code(vi, "B"), 0);
  EXPECT_GE(Brask_Comsec_Mode4_Verify_Bit(vi, 1), 0);

  char date[80], time[80];
  EXPECT_GE(Brask_read_System_Rtc(vi, date, time), 0);
  EXPECT_STREQ(date, "02-29-2024");
  EXPECT_STREQ(time, "07:05:09");
  char t[8][80];
  EXPECT_GE(Brask_read_Sys_Lan(vi, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]), 0);
  EXPECT_STREQ(t[5], "bench-7");
  EXPECT_STREQ(t[6], "ON");
  long baud = 0;
  short parity = -1, stop = -1, data = -1;
  EXPECT_GE(Brask_read_Sys_Serial(vi, &baud, &parity, &stop, &data), 0);
  EXPECT_EQ(parity, 2);
  // Data bits were never written here; 8 is the simulator's value.
  EXPECT_EQ(data, 8);
  long type = -1, verify = -1;
  char code[80];
  EXPECT_GE(Brask_read_Comsec_Mode4(vi, &type, code, &verify), 0);
  EXPECT_EQ(type, 1);
  EXPECT_STREQ(code, "B");
  EXPECT_EQ(verify, 1);
}

TEST_P(SimProtocol, ErrorQueueAndCalibrationData) {
  bench.sim.push_error("-113,\"Undefined header\"");
  char error[150];
  EXPECT_GE(Brask_read_System_Error(vi, error), 0);
  // The error text keeps the reply's closing CR.
  EXPECT_STREQ(error, "-113,\"Undefined header\"\r");
  EXPECT_GE(Brask_read_System_Error(vi, error), 0);
  // Once the queue is empty, the instrument answers with its no-error text.
  EXPECT_STREQ(error, "0,\"No error\"\r");

  // 2000 characters come in three blocks, each ending at its LF.
  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += static_cast<char>('A' + i % 26);
  bench.sim.set_calibration(expected);
  // The buffer is filled with 'x', so c_str() stops at the terminator the driver writes; the whole
  // text then ends in the LF of the last block.
  std::string data(kCalibrationDataSize, 'x');
  EXPECT_GE(Brask_read_Sys_SCalibration_Data(vi, data.data()), 0);
  EXPECT_EQ(std::string(data.c_str()), expected + "\n");
}

TEST_P(SimProtocol, SavesCompleteOneAfterTheOther) {
  // On the GPIB gateway the event summary of the first save stays latched: each command
  // must wait for its own completion.
  EXPECT_GE(Brask_Sys_Serial_Save(vi), 0);
  EXPECT_GE(Brask_Sys_Lan_Save(vi), 0);
  EXPECT_GE(Brask_System_Rtc_Sync(vi), 0);
  const auto c = bench.sim.commands();
  if (GetParam() == LinkKind::kGpibGateway) {
    // On the gateway each command must be preceded by *ESR?, which reads the latched event
    // summary, and followed by *OPC.
    const std::vector<std::string> expected = {"*ESR?", ":SYST:SER:SAVE", "*OPC", "*ESR?", ":SYST:LAN:SAVE",
                                               "*OPC", "*ESR?", ":SYST:RTC:SYNC", "*OPC"};
    EXPECT_TRUE(std::search(c.begin(), c.end(), expected.begin(), expected.end()) != c.end());
  }
  // Exactly one LAN save: the command was not sent again on any link.
  EXPECT_EQ(std::count(c.begin(), c.end(), ":SYST:LAN:SAVE"), 1);
}

TEST_P(SimProtocol, InterrogatorSettingsRoundTrip) {
  // current_mode is set directly to pick the interrogator commands, with no mode switch on the
  // instrument.
  current_mode = kModeInt;
  EXPECT_GE(Brask_Inter_Mode(vi, "PAMP"), 0);
  EXPECT_GE(Brask_Echo_Amp(vi, -2.5), 0);
  EXPECT_GE(Brask_Inter_Echo_Delay(vi, 3.25), 0);
  EXPECT_GE(Brask_Trigger_Out_Position(vi, 12.5), 0);
  EXPECT_GE(Brask_Trigger_Out_Location(vi, 0), 0);
  EXPECT_GE(Brask_Inter_Meas_Mode(vi, "MODE4"), 0);
  EXPECT_GE(Brask_Meas_Samples(vi, 20), 0);
  EXPECT_GE(Brask_Gen_Power_Top(vi, 1, "ON", 20.0), 0);
  EXPECT_GE(Brask_Gen_Power_Bot(vi, 1, 21.0), 0);
  EXPECT_GE(Brask_Inter_Squitter_Nominal(vi, 2.5), 0);
  EXPECT_GE(Brask_Table(vi, 3), 0);
  EXPECT_GE(Brask_Inter_Table_Mode(vi, "MODES"), 0);
  EXPECT_GE(Brask_Inter_Table_Reply(vi, 128.5), 0);
  EXPECT_GE(Brask_Inter_Table_Sif_Code(vi, 4095), 0);
  EXPECT_GE(Brask_Table(vi, 4), 0);
  EXPECT_GE(Brask_Inter_Table_Sif_Code(vi, 8), 0);
  EXPECT_GE(Brask_Pulse_Var2_Amp(vi, 1.5), 0);

  char mode[80], t[4][80];
  short a = 0, b = 0, c = 0;
  double x = 0, y = 0, z = 0, w = 0;
  EXPECT_GE(Brask_read_Inter_Mode(vi, mode), 0);
  EXPECT_STREQ(mode, "PAMP");
  EXPECT_GE(Brask_read_AmpDelay(vi, &a, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, -2.5);
  EXPECT_DOUBLE_EQ(y, 3.25);
  EXPECT_GE(Brask_read_Trigger_Out(vi, &a, &b, &x), 0);
  EXPECT_EQ(b, 0);
  EXPECT_DOUBLE_EQ(x, 12.5);
  EXPECT_GE(Brask_read_Inter_Meas_Mode(vi, mode, t[0], t[1], t[2], t[3]), 0);
  EXPECT_STREQ(mode, "MODE4");
  EXPECT_GE(Brask_read_Meas_Samples(vi, &a), 0);
  EXPECT_EQ(a, 20);
  EXPECT_GE(Brask_read_Gen_Power(vi, &x, &y, &z, &w), 0);
  // The first generator power was never set, so it reads back as -9999.9.
  EXPECT_DOUBLE_EQ(x, -9999.9);  // never set
  EXPECT_DOUBLE_EQ(z, 20.0);
  EXPECT_DOUBLE_EQ(w, 21.0);
  EXPECT_GE(Brask_read_Gen_Control(vi, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_GE(Brask_read_Inter_Squitter(vi, &a, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 2.5);
  // Each table keeps its own entries.
  long code = 0, actual = 0, alt = 0;
  // Table 4 is the one selected last, so its SIF code 8 comes back.
  EXPECT_GE(Brask_read_Inter_Table_Sif(vi, &code, &actual, &alt, &a, &b, mode), 0);
  EXPECT_EQ(code, 8);
  EXPECT_GE(Brask_Table(vi, 3), 0);
  EXPECT_GE(Brask_read_Inter_Table_Sif(vi, &code, &actual, &alt, &a, &b, mode), 0);
  EXPECT_EQ(code, 4095);
  EXPECT_GE(Brask_read_Inter_Table(vi, &a, mode, &x, &y, &b, &c, t[0], &c), 0);
  EXPECT_EQ(a, 3);
  EXPECT_STREQ(mode, "MODES");
  EXPECT_DOUBLE_EQ(y, 128.5);
  char pulse[80], vmode[80], action[80];
  long data = 0;
  EXPECT_GE(Brask_read_Pulse_Var2(vi, pulse, vmode, &x, &y, &z, &a, &data, action), 0);
  EXPECT_DOUBLE_EQ(x, 1.5);
}

TEST_P(SimProtocol, TacanSettingsRoundTrip) {
  current_mode = kModeTac;
  EXPECT_GE(Brask_Tacan_Mode(vi, 3), 0);
  // The location follows the mode read back, also where the read ends at the term character.
  EXPECT_GE(Brask_Gen_Trigger_Out_Location(vi, 5), 0);
  // Tacan mode 3 is AA, so the location 5 lands under the AA key as "UUTR".
  EXPECT_EQ(bench.sim.setting(":TAC:TRIG:OUT:LOC:AA"), "UUTR");
  EXPECT_GE(Brask_Trigger_Out_Position(vi, 7.5), 0);
  EXPECT_GE(Brask_Tacan_Interrogation_Type(vi, 1), 0);
  EXPECT_GE(Brask_Tacan_Interrogation_Rate(vi, 150), 0);
  EXPECT_GE(Brask_Tacan_Bearing(vi, 270.25), 0);
  EXPECT_GE(Brask_Tacan_Velocity(vi, 600L), 0);
  EXPECT_GE(Brask_Tacan_Velocity_Direction(vi, 1), 0);
  EXPECT_GE(Brask_Tacan_Arb(vi, "MISS"), 0);
  EXPECT_GE(Brask_Tacan_Arb_Count(vi, -1), 0);
  EXPECT_GE(Brask_Tacan_Ident_Code(vi, "VNL"), 0);
  EXPECT_GE(Brask_Tacan_Ident_Mode(vi, 2L), 0);
  EXPECT_GE(Brask_Tacan_Supp_Location(vi, 1), 0);
  EXPECT_GE(Brask_Gen_Tacan_Mode(vi, 5), 0);
  EXPECT_GE(Brask_Tacan_Gen_ChanY_Offset(vi, -0.5), 0);
  bench.sim.set_reading(":TAC:GEN:CONF:TX", "1025.000");
  bench.sim.set_reading(":TAC:GEN:CONF:RX", "1088.000");
  // The generator's configuration readings are set on the simulator, since they cannot be written
  // through the driver.
  bench.sim.set_reading(":TAC:GEN:CONF:CHAN", "17");

  short a = 0, b = 0;
  double x = 0, y = 0, z = 0, w = 0;
  long v = 0;
  char text[80] = "";
  EXPECT_GE(Brask_read_Tacan_Mode(vi, &a), 0);
  EXPECT_EQ(a, 3);
  EXPECT_GE(Brask_read_Gen_Trigger_Out(vi, 3, &a, &x), 0);
  EXPECT_EQ(a, 5);
  EXPECT_DOUBLE_EQ(x, 7.5);
  EXPECT_GE(Brask_read_Tacan_Interrogation(vi, &a, &b), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 150);
  EXPECT_GE(Brask_read_Tacan_Velocity(vi, &v, text), 0);
  EXPECT_EQ(v, 600);
  // Velocity direction 1 reads back as the text "OUT".
  EXPECT_STREQ(text, "OUT");
  EXPECT_GE(Brask_read_Tacan_Bearing(vi, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 270.25);
  EXPECT_GE(Brask_read_Tacan_Arb(vi, text, &a, &x, &b), 0);
  EXPECT_STREQ(text, "MISS");
  EXPECT_EQ(a, -1);
  EXPECT_GE(Brask_read_Tacan_Ident(vi, &x, text, &y, &z, &v, &w, &w), 0);
  EXPECT_STREQ(text, "VNL");
  EXPECT_EQ(v, 2);
  EXPECT_GE(Brask_read_Tacan_Suppressor(vi, &a, &x, &y, &z, &b), 0);
  EXPECT_EQ(b, 1);
  EXPECT_GE(Brask_read_Tacan_Gen_Mode(vi, &a, &x, &y, &b, &z), 0);
  EXPECT_EQ(a, 5);
  EXPECT_DOUBLE_EQ(z, -0.5);
  EXPECT_DOUBLE_EQ(x, 1025.0);
  EXPECT_DOUBLE_EQ(y, 1088.0);
  EXPECT_EQ(b, 17);
}

TEST_P(SimProtocol, TransponderGeneratorSettingsRoundTrip) {
  current_mode = kModeTran;
  short a = 7, b = 7, c = 7, d = 7, e = 7;
  double x = 7;
  long squitter = 7;
  char mode[80];
  // Read before anything is set, the burst is off and its mode is "NORM".
  EXPECT_GE(Brask_read_Trans_Burst(vi, &a, &b, &c, &x, &squitter, &d, mode), 0);
  EXPECT_EQ(a, 0);
  EXPECT_STREQ(mode, "NORM");

  EXPECT_GE(Brask_Trans_Gen_Channel(vi, 1), 0);
  EXPECT_GE(Brask_Trans_Burst(vi, 1), 0);
  EXPECT_GE(Brask_Trans_Burst_Mode(vi, "INF"), 0);
  EXPECT_GE(Brask_Trans_Burst_Number(vi, 12), 0);
  EXPECT_GE(Brask_Trans_Burst_Count(vi, 2500), 0);
  EXPECT_GE(Brask_Trans_Burst_Gap(vi, 0.1), 0);
  EXPECT_GE(Brask_Trans_Burst_Squitter(vi, 5), 0);
  EXPECT_GE(Brask_Trans_Burst_Squitter_Count(vi, 20), 0);
  EXPECT_GE(Brask_Trans_Prf(vi, 400, 4), 0);
  // After two PRF writes the read gives 5000 in a and 400 in e; b was never set.
  EXPECT_GE(Brask_Trans_Prf(vi, 5000, 1), 0);
  EXPECT_GE(Brask_Trans_Mode(vi, 4), 0);
  EXPECT_GE(Brask_Trans_Diversity_Sls(vi, "BOTT"), 0);

  EXPECT_GE(Brask_read_Trans_Gen_Channel(vi, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_GE(Brask_read_Trans_Burst(vi, &a, &b, &c, &x, &squitter, &d, mode), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 12);
  EXPECT_EQ(c, 2500);
  EXPECT_DOUBLE_EQ(x, 0.1);
  EXPECT_EQ(squitter, 5);
  EXPECT_EQ(d, 20);
  EXPECT_STREQ(mode, "INF");
  EXPECT_GE(Brask_read_Trans_Prf(vi, &a, &b, &c, &e), 0);
  EXPECT_EQ(a, 5000);
  EXPECT_EQ(b, 0);  // never set
  EXPECT_EQ(e, 400);
  EXPECT_GE(Brask_read_Trans_Mode(vi, mode), 0);
  // Transponder mode 4 reads back as "INTL".
  EXPECT_STREQ(mode, "INTL");
  char sls[80], pulse[80];
  EXPECT_GE(Brask_read_Trans_Diversity(vi, &x, sls, pulse), 0);
  EXPECT_STREQ(sls, "BOTT");
  EXPECT_GE(Brask_Trans_Burst(vi, 0), 0);
  EXPECT_GE(Brask_read_Trans_Burst(vi, &a, &b, &c, &x, &squitter, &d, mode), 0);
  EXPECT_EQ(a, 0);
}

TEST_P(SimProtocol, TransponderSlsSetUpAndMode4RoundTrip) {
  EXPECT_GE(Brask_Trans_Sls_Channel(vi, 1), 0);
  EXPECT_GE(Brask_Trans_Pulse_Sls_Mode(vi, "MSSH", 2), 0);
  EXPECT_GE(Brask_Trans_Pulse_Sls_Amplitude(vi, -3.5, 2), 0);
  EXPECT_GE(Brask_Trans_Pulse_Sls_State(vi, 1), 0);
  EXPECT_GE(Brask_Trans_Sur_Pulse_State(vi, 1), 0);
  EXPECT_GE(Brask_Trans_Sync(vi, 12), 0);
  EXPECT_GE(Brask_Trans_Meas_Samples_Reply(vi, 8000), 0);
  EXPECT_GE(Brask_Trans_Range(vi, 250.5), 0);
  EXPECT_GE(Brask_Trans_Mode4_Delay(vi, 9), 0);
  // The preset's second command must follow the first also where the first is acknowledged.
  EXPECT_GE(Brask_Trans_Mode4(vi, "ONE"), 0);
  bench.sim.set_reading(":TRAN:STAT:ERR", "0x8001");

  short a = 7, b = 7;
  double x = 7, y = 7, z = 7;
  char text[80] = "", data[80] = "";
  unsigned long user = 0;
  unsigned short delay = 0;
  EXPECT_GE(Brask_read_Trans_Sls_Channel(vi, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_GE(Brask_read_Trans_Pulse_Sls(vi, text, &x, &y, &z, &a, &b, data, 2), 0);
  EXPECT_STREQ(text, "MSSH");
  EXPECT_DOUBLE_EQ(x, -3.5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_GE(Brask_read_Trans_Sur_Pulse_State(vi, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_GE(Brask_read_Trans_Meas_Samples_Reply(vi, &a), 0);
  EXPECT_EQ(a, 8000);
  EXPECT_GE(Brask_read_Trans_Range(vi, &x), 0);
  EXPECT_DOUBLE_EQ(x, 250.5);
  EXPECT_GE(Brask_read_Trans_Mode4(vi, text), 0);
  EXPECT_STREQ(text, "USER");
  EXPECT_GE(Brask_read_Trans_Mode4_User(vi, &user), 0);
  EXPECT_EQ(user, 0xFFFFFFFFUL);
  EXPECT_GE(Brask_Trans_Mode4_User(vi, 0x80000001UL), 0);
  EXPECT_GE(Brask_read_Trans_Mode4_User(vi, &user), 0);
  EXPECT_EQ(user, 0x80000001UL);
  EXPECT_GE(Brask_read_Trans_Mode4_Delay(vi, &delay), 0);
  EXPECT_EQ(delay, 9);
  unsigned short bit[16] = {};
  EXPECT_GE(Brask_read_Trans_Status_Error(vi, &bit[0], &bit[1], &bit[2], &bit[3], &bit[4], &bit[5], &bit[6], &bit[7],
                                          &bit[8], &bit[9], &bit[10], &bit[11], &bit[12], &bit[13], &bit[14], &bit[15]),
            0);
  // bit[0] is bit 15 and bit[15] is bit 0 of 0x8001, so both ends are set and bit[1] is clear.
  EXPECT_EQ(bit[0], 1);
  EXPECT_EQ(bit[1], 0);
  EXPECT_EQ(bit[15], 1);
  short sync = 0;
  char t[7][80];
  EXPECT_GE(Brask_read_Trans_Sync(vi, &sync, t[0], t[1], t[2], t[3], t[4], t[5], t[6]), 0);
  EXPECT_EQ(sync, 12);
}

// The slot exports on each link, their own conversions included.
TEST_P(SimProtocol, TacanExportsRoundTrip) {
  // Goes through the Quorvin2 exports on slot 1, which must turn codes and texts into the driver's
  // values on every link.
  attach_slot("TAC");
  char ident[] = "VNL";
  EXPECT_GE(Quorvin2_Tacan_Mode(1, 3), 0);  // AA
  EXPECT_GE(Quorvin2_Tacan_Gen_Trigger_Out_Location(1, 5), 0);
  EXPECT_GE(Quorvin2_Trigger_Out_Position(1, 0, 7.5), 0);
  EXPECT_GE(Quorvin2_Tacan_Velocity(1, 600), 0);
  EXPECT_GE(Quorvin2_Tacan_Velocity_Direction(1, 1), 0);
  EXPECT_GE(Quorvin2_Tacan_Bearing(1, 270.25), 0);
  EXPECT_GE(Quorvin2_Tacan_Ident_Code(1, ident), 0);
  EXPECT_GE(Quorvin2_Tacan_Suppressor(1, 1), 0);
  EXPECT_GE(Quorvin2_Tacan_Supp_Width(1, 5.0), 0);
  EXPECT_GE(Quorvin2_Tacan_Gen_Mode(1, 5), 0);
  EXPECT_GE(Quorvin2_Tacan_Gen_ChanY_Offset(1, -0.5), 0);
  bench.sim.set_reading(":TAC:STAT:ERR", "101");

  short a = 7, b = 7;
  double x = 7, y = 7, z = 7;
  long v = 7;
  char text[80] = "";
  EXPECT_GE(Quorvin2_read_Tacan_Mode(1, &a), 0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(bench.sim.setting(":TAC:TRIG:OUT:LOC:AA"), "UUTR");
  EXPECT_GE(Quorvin2_read_Tacan_Gen_Trigger_Out(1, 3, &a, &x), 0);
  EXPECT_EQ(a, 5);
  EXPECT_DOUBLE_EQ(x, 7.5);
  EXPECT_GE(Quorvin2_read_Tacan_Velocity(1, &v, &a), 0);
  EXPECT_EQ(v, 600);
  EXPECT_EQ(a, 1);  // "OUT"
  EXPECT_GE(Quorvin2_read_Tacan_Bearing(1, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 270.25);
  EXPECT_GE(Quorvin2_read_Tacan_Ident(1, &x, text, &y, &z, &v, &x, &y), 0);
  EXPECT_STREQ(text, "VNL");
  EXPECT_GE(Quorvin2_read_Tacan_Suppressor(1, &a, &x, &y, &z, &b), 0);
  EXPECT_EQ(a, 1);
  EXPECT_DOUBLE_EQ(y, 5.0);
  EXPECT_GE(Quorvin2_read_Tacan_Gen_Mode(1, &a, &x, &y, &b, &z), 0);
  EXPECT_EQ(a, 5);
  EXPECT_DOUBLE_EQ(z, -0.5);
  unsigned short bit[16];
  EXPECT_GE(Quorvin2_read_Tacan_Status_Error(1, &bit[0], &bit[1], &bit[2], &bit[3], &bit[4], &bit[5], &bit[6],
                                             &bit[7], &bit[8], &bit[9], &bit[10], &bit[11], &bit[12], &bit[13],
                                             &bit[14], &bit[15]),
            0);
  // Index i holds bit 15 - i; the reading "101", taken as 0x101, sets bits 8 and 0, which land in
  // indexes 7 and 15.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bit[i], i == 7 || i == 15 ? 1 : 0) << "bit " << 15 - i;
}

TEST_P(SimProtocol, TransponderExportsRoundTrip) {
  attach_slot("TRAN");
  char one[] = "ONE", mssh[] = "MSSH", resp[] = "RESP", modes[] = "MODES";
  // On the serial link the preset's first write is acknowledged with a positive status.
  EXPECT_GE(Quorvin2_Trans_Mode4(1, one), 0);
  // The "ONE" preset writes the user word 0xFFFFFFFF.
  EXPECT_EQ(bench.sim.setting(":TRAN:MODE4:USER"), "0xFFFFFFFF");
  EXPECT_GE(Quorvin2_Trans_Mode4_Delay(1, 16), 0);
  EXPECT_GE(Quorvin2_Trans_Sls_Channel(1, 1), 0);
  EXPECT_GE(Quorvin2_Trans_Pulse_Sls_Mode(1, mssh, 2), 0);
  EXPECT_GE(Quorvin2_Trans_Pulse_Sls_Width(1, -0.6, 2), 0);
  EXPECT_GE(Quorvin2_Trans_Pulse_Sls_State(1, 1), 0);
  EXPECT_GE(Quorvin2_Trans_Sur_Pulse_State(1, 1), 0);
  EXPECT_GE(Quorvin2_Inter_Sls(1, resp), 0);
  EXPECT_GE(Quorvin2_Pulse_Var2_Amp(1, 0, -4.5), 0);
  EXPECT_GE(Quorvin2_Trans_Sync(1, 3), 0);
  EXPECT_GE(Quorvin2_Trans_Meas_Samples_Pulse(1, 200), 0);
  EXPECT_GE(Quorvin2_Trans_Range(1, 12.25), 0);
  EXPECT_GE(Quorvin2_Trans_Meas_Setup_Acl(1, modes), 0);
  EXPECT_GE(Quorvin2_Trans_Burst_Mode(1, 6), 0);
  EXPECT_GE(Quorvin2_Trans_Mode(1, 4), 0);
  bench.sim.set_reading(":TRAN:STAT:ERR", "0x8001");

  unsigned long user = 0;
  unsigned short delay = 0;
  short a = 7, b = 7, c = 7, d = 7, e = 7;
  double x = 7, y = 7, z = 7;
  long squitter = 7;
  char text[80] = "", data[80] = "";
  EXPECT_GE(Quorvin2_read_Trans_Mode4_User(1, &user), 0);
  EXPECT_EQ(user, 0xFFFFFFFFUL);
  EXPECT_GE(Quorvin2_read_Trans_Mode4(1, text), 0);
  EXPECT_STREQ(text, "USER");
  EXPECT_GE(Quorvin2_read_Trans_Mode4_Delay(1, &delay), 0);
  EXPECT_EQ(delay, 16);
  EXPECT_GE(Quorvin2_read_Trans_Sls_Channel(1, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_GE(Quorvin2_read_Trans_Pulse_Sls(1, text, &x, &y, &z, &a, &b, data, 2), 0);
  EXPECT_STREQ(text, "MSSH");
  // The width was written as the pulse's third value, so it reads back in z.
  EXPECT_DOUBLE_EQ(z, -0.6);
  EXPECT_EQ(b, 1);
  EXPECT_GE(Quorvin2_read_Trans_Sur_Pulse_State(1, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_GE(Quorvin2_read_Inter_Sls(1, text), 0);
  EXPECT_STREQ(text, "RESP");
  char pulse[80], action[80];
  long var_data = 0;
  EXPECT_GE(Quorvin2_read_Pulse_Var2(1, 0, pulse, text, &x, &y, &z, &a, &var_data, action), 0);
  EXPECT_DOUBLE_EQ(x, -4.5);
  char t[7][80];
  EXPECT_GE(Quorvin2_read_Trans_Sync(1, &a, t[0], t[1], t[2], t[3], t[4], t[5], t[6]), 0);
  EXPECT_EQ(a, 3);
  // The all-call setup written as "MODES" shows up as the sync read's sixth text.
  EXPECT_STREQ(t[5], "MODES");
  EXPECT_GE(Quorvin2_read_Trans_Meas_Samples_Pulse(1, &a), 0);
  EXPECT_EQ(a, 200);
  EXPECT_GE(Quorvin2_read_Trans_Range(1, &x), 0);
  EXPECT_DOUBLE_EQ(x, 12.25);
  EXPECT_GE(Quorvin2_read_Trans_Burst(1, &a, &b, &c, &x, &squitter, &d, &e), 0);
  // Burst mode 6 written through the export comes back as a number in e.
  EXPECT_EQ(e, 6);
  EXPECT_GE(Quorvin2_read_Trans_Mode(1, &a), 0);
  EXPECT_EQ(a, 4);
  unsigned short bit[16];
  EXPECT_GE(Quorvin2_read_Trans_Status_Error(1, &bit[0], &bit[1], &bit[2], &bit[3], &bit[4], &bit[5], &bit[6],
                                             &bit[7], &bit[8], &bit[9], &bit[10], &bit[11], &bit[12], &bit[13],
                                             &bit[14], &bit[15]),
            0);
  EXPECT_EQ(bit[0], 1);
  EXPECT_EQ(bit[8], 0);
  EXPECT_EQ(bit[15], 1);
}

TEST_P(SimProtocol, MeasuredPulseInTranLeavesTheTableAsFound) {
  current_mode = kModeTran;
  // Table 5 is selected before the measurement, so the table found afterwards can be checked.
  ASSERT_GE(Brask_Table(vi, 5), 0);
  // Table 5 answers Mode A; measurements synchronise on table 2, an all-call table measured
  // as Mode S.
  bench.sim.set_reading(":TRAN:TABL:MODE@5", "MODEA");
  bench.sim.set_reading(":TRAN:TABL:MODE@2", "ACLA");
  bench.sim.set_reading(":TRAN:MEAS:SET:SYNC", "2");
  bench.sim.set_reading(":TRAN:MEAS:SET:ACL", "MODES");
  EXPECT_GE(Brask_Meas_Pulse(vi, "S56"), 0);
  // The measurement switches to the sync table on its way and selects table 5 again at the end.
  EXPECT_EQ(bench.sim.setting(":TRAN:TABL"), "5");
  EXPECT_EQ(bench.sim.setting(":TRAN:MEAS:PULS:IDEN"), "S56");
  const auto c = bench.sim.commands();
  // Exactly one switch to table 2, the table the measurement synchronises on.
  EXPECT_EQ(std::count(c.begin(), c.end(), ":TRAN:TABL 2"), 1);  // the synchronised table, on the way
}

// The slot API on this link's session: the interrogation table set and read back, and the
// reply measurements the instrument reports, through the exports.
TEST_P(SimProtocol, TransponderTableAndRepliesThroughTheExports) {
  // Table, Mode S data, address and readings all go through slot 1's exports on this link's
  // session.
  attach_slot("TRAN");
  char modes[] = "MODES", data[] = "087FC00";

  EXPECT_GE(Quorvin2_Table(1, 0, 3), 0);
  EXPECT_GE(Quorvin2_Table_State(1, 0, 1), 0);
  EXPECT_GE(Quorvin2_Trans_Table_Mode(1, modes), 0);
  EXPECT_GE(Quorvin2_Trans_Table_ModeS_UF(1, 4), 0);
  EXPECT_GE(Quorvin2_Trans_Table_ModeS_Data(1, data), 0);
  EXPECT_GE(Quorvin2_Table_ModeS_Address(1, 0, 0xABCDEF), 0);
  EXPECT_GE(Quorvin2_Trans_ModeS_Address(1, 2), 0);
  char bad[] = "087FC001";
  // The eight-character data is refused as out of range in parameter 2, while seven characters
  // were accepted above.
  EXPECT_EQ(Quorvin2_Trans_Table_ModeS_Data(1, bad), param_out_of_range(2));

  short table = 0, state = 0, uf = 0, source = 0;
  char mode[80] = "";
  unsigned char msdata[80] = {};
  long address = 0;
  EXPECT_GE(Quorvin2_read_Trans_Table(1, &table, mode, &state, msdata, &uf, &address), 0);
  EXPECT_EQ(table, 3);
  EXPECT_STREQ(mode, "MODES");
  EXPECT_EQ(state, 1);
  EXPECT_STREQ(reinterpret_cast<char*>(msdata), "087FC00");
  EXPECT_EQ(uf, 4);
  EXPECT_EQ(address, 0xABCDEF);
  bench.sim.set_reading(":TRAN:MEAS:SET:SYNC", "3");  // the measurements synchronise on it
  EXPECT_GE(Quorvin2_read_Trans_Table(1, &table, mode, &state, msdata, &uf, &address), 0);
  // With measurements synchronised on table 3, its state reads back as 2 instead of the 1 written.
  EXPECT_EQ(state, 2);
  EXPECT_GE(Quorvin2_read_Trans_ModeS_Address(1, &source), 0);
  EXPECT_EQ(source, 2);

  // A field builder's data reads back decoded, with the table's address.
  EXPECT_GE(Quorvin2_Trans_Table_ModeS_UF(1, 0), 0);
  EXPECT_GE(Quorvin2_Trans_Table_MS_Fmt0_Field(1, 1, 1, 255), 0);
  char parsed[128] = "";
  EXPECT_GE(Quorvin2_read_Trans_TableMS_Field(1, parsed, &uf), 0);
  EXPECT_EQ(uf, 0);
  // The format 0 builder's fields come back by name, with BD given as 0xFF and the table's address
  // appended.
  EXPECT_STREQ(parsed, "RL=1; AQ=1; BD=0xFF, ADDR=0xABCDEF");
  char mu[] = "0x0123456789ABCD";
  EXPECT_GE(Quorvin2_Trans_Table_ModeS_UF(1, 16), 0);
  EXPECT_GE(Quorvin2_Trans_Table_MS_Fmt16_Field(1, 1, 0, mu), 0);
  EXPECT_GE(Quorvin2_read_Trans_TableMS_Field(1, parsed, &uf), 0);
  EXPECT_STREQ(parsed, "RL=1; AQ=0; MU=0x0123456789ABCD, ADDR=0xABCDEF");

  // The "--" items are part of the reading too; the two reads below pick their values out of it by
  // the arguments given.
  bench.sim.set_reading(":TRAN:MEAS:PREP:BOTT", "91.5,90,93,80,79,81,70,69,71,--,--,--,--,--,--,55.5,54,57");
  double result = 0;
  EXPECT_GE(Quorvin2_read_Trans_Meas_PercentReply(1, 1, 5, 1, &result), 0);
  EXPECT_DOUBLE_EQ(result, 80.0);
  EXPECT_GE(Quorvin2_read_Trans_Meas_PercentReply(1, 1, 12, 34, &result), 0);
  EXPECT_DOUBLE_EQ(result, 55.5);
  bench.sim.set_reading(":TRAN:MEAS:REPL:DEL", "--,3.0,3.1");
  double d[3] = {};
  EXPECT_GE(Quorvin2_read_Trans_Meas_Reply_Delay(1, &d[0], &d[1], &d[2]), 0);
  // A "--" item comes back as -9999.0.
  EXPECT_DOUBLE_EQ(d[0], -9999.0);
  EXPECT_DOUBLE_EQ(d[2], 3.1);
  // Over serial the read ends at the term character with a positive code: still a good read.
  bench.sim.set_reading(":TRAN:MEAS:SIF", "0x7700,ON,EMER,1200");
  short code = 0, xpulse = 0, fmt = 7;
  long altitude = 0;
  EXPECT_GE(Quorvin2_read_Trans_Meas_Sif(1, &code, &altitude, &xpulse, &fmt), 0);
  // The four digits after "0x" come back as the octal value 7700, which is 4032.
  EXPECT_EQ(code, 4032);
  EXPECT_EQ(xpulse, 1);
  EXPECT_EQ(altitude, 1200);
  EXPECT_EQ(fmt, 2);

  bench.sim.set_reading(":TRAN:MEAS:MODES:EXT:APOS",
                        "1,0x8D4840D6202CC371C32CE0576098,12,0,12,0.5,0.4,0.6,--,--,--,9.9,9.9,9.9");
  short flag = 0;
  char squitter[80] = "";
  long n[3] = {};
  double v[9] = {};
  EXPECT_GE(Quorvin2_read_Trans_Meas_MS_Ext_Squitter(1, 2, &flag, squitter, &n[0], &n[1], &n[2], &v[0], &v[1],
                                                     &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
            0);
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(squitter, "8D4840D6202CC371C32CE0576098");
  EXPECT_EQ(n[2], 12);
  EXPECT_DOUBLE_EQ(v[6], 0.5);  // only the top antenna has one
  EXPECT_DOUBLE_EQ(v[8], 0.6);
  EXPECT_GE(Quorvin2_read_Trans_Meas_MSExtSqtr_Field(1, 2, &flag, parsed, &n[0], &n[1], &n[2], &v[0], &v[1], &v[2],
                                                     &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
            0);
  // rfind at position 0 only checks that the decoded text starts with "DF=17".
  EXPECT_EQ(std::string(parsed).rfind("DF=17", 0), 0u);
  quorvin::reset_slots_to_load();
}

// The name generator gives each instance its link's name, such as "Serial", rather than an index.
INSTANTIATE_TEST_SUITE_P(Links, SimProtocol,
                         ::testing::Values(LinkKind::kSerial, LinkKind::kVxi11, LinkKind::kGpibGateway),
                         [](const ::testing::TestParamInfo<LinkKind>& info) {
                           return std::string(link_name(info.param));
                         });

// The slot API on a serial test set, with driver, slots and codec words as at load.
class SimApplicationRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    ASSERT_TRUE(bench.ok());
  }
  void TearDown() override { reset(); }
  // Resets the codec's reply words as well as the slots and the driver, so the slot API runs with
  // everything as at load.
  static void reset() {
    codec::reset_reply_words_to_load();
    quorvin::reset_slots_to_load();
    reset_driver_to_load();
  }

  // The members follow the same order as in SimProtocol: time-out limit, virtual clock, its scope,
  // then the serial bench.
  varnel::io::testing::ScopedTimeoutLimit limit{varnel::sim::kHangBound};  // replies end their reads
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
  Bench bench{LinkKind::kSerial};
};

// The program's road through the slot API: open, identity, buffer resets, mode, port,
// min/max reset, cable losses, history on, history read, close.
TEST_F(SimApplicationRoad, StaticAndDynamicSetUpOverSerial) {
  char brask[] = "Brask", empty[] = "", bus[] = "RS232", port[] = "31", adsbo[] = "ADSBO";

  ASSERT_EQ(Quorvin2_init_Serial_Variables(1, 19200, 8, 0, 1), 0);
  ASSERT_GE(Quorvin2_init(1, brask, empty, empty, bus, port, empty), 0);
  // The line settings the open put on the pseudo-terminal: the baud rate from
  // init_Serial_Variables, with RTS/CTS flow control on.
  EXPECT_EQ(bench.pty->line_settings().baud, 19200);
  EXPECT_TRUE(bench.pty->line_settings().rts_cts);
  char a[100], b[100], c[100], d[100];
  EXPECT_GE(Quorvin2_read_IDN(1, a, b, c, d), 0);
  EXPECT_STREQ(c, "BR0001234");
  // The first buffer reset's status is ignored; both resets reach the instrument, which counts 2
  // below.
  Quorvin2_Sys_Comm_Buffer_Rst(1);
  EXPECT_GE(Quorvin2_Sys_Comm_Buffer_Rst(1), 0);
  EXPECT_GE(Quorvin2_inst(1, adsbo), 0);
  EXPECT_GE(Quorvin2_Inst_Port(1, 1), 0);
  EXPECT_GE(Quorvin2_Meas_MinMaxReset(1, 7), 0);
  EXPECT_GE(Quorvin2_Inst_Direct_Top(1, 1.25), 0);
  EXPECT_GE(Quorvin2_Inst_Direct_Btm(1, 1.5), 0);
  EXPECT_GE(Quorvin2_Inst_Antenna_Top(1, 2.25), 0);
  EXPECT_GE(Quorvin2_Inst_Antenna_Btm(1, 2.5), 0);
  EXPECT_GE(Quorvin2_AdsbO_Meas_History_Sync(1, 1), 0);
  EXPECT_GE(Quorvin2_AdsbO_Meas_History_State(1, 1), 0);
  bench.sim.queue_squitter({"8D4840D6202CC371C32CE0576098", "1.000", true, 17});
  unsigned long count[10];
  char datastr[500], timestr[200];
  short channel[10], type[10];
  EXPECT_GE(Quorvin2_read_AdsbO_Meas_HistoryType(1, count, datastr, timestr, channel, type), 0);
  // The ten history rows are joined by ";", so one entry leaves nine separators with empty texts
  // after it.
  EXPECT_STREQ(datastr, "8D4840D6202CC371C32CE0576098;;;;;;;;;");
  EXPECT_STREQ(timestr, "1.000;;;;;;;;;");
  EXPECT_GE(Quorvin2_AdsbO_Meas_History_State(1, 0), 0);
  EXPECT_GE(Quorvin2_close(1), 0);

  const auto s = bench.sim.state();
  EXPECT_EQ(s.buffer_resets, 2);
  EXPECT_EQ(s.mode, "ADSBO");
  EXPECT_EQ(s.port, "ANT");
  EXPECT_EQ(s.min_max_resets, 1);
  EXPECT_DOUBLE_EQ(s.loss_antenna_bottom, 2.5);
  EXPECT_EQ(s.history, "OFF");
  EXPECT_EQ(s.history_sync, "ON");
  // Port 1 is kept on the slot, while the instrument holds it as "ANT".
  EXPECT_EQ(quorvin::slot(1)->port, 1);
  quorvin::reset_slots_to_load();
  reset_driver_to_load();
}

// A Mode S reply given by its fields lands in the selected table and reads back.
TEST_F(SimApplicationRoad, ReplyTableEntryFromItsFields) {
  char brask[] = "Brask", empty[] = "", bus[] = "RS232", port[] = "31", inter[] = "INT";
  ASSERT_EQ(Quorvin2_init_Serial_Variables(1, 9600, 8, 0, 1), 0);
  ASSERT_GE(Quorvin2_init(1, brask, empty, empty, bus, port, empty), 0);
  EXPECT_GE(Quorvin2_inst(1, inter), 0);
  EXPECT_GE(Quorvin2_Table(1, 0, 6), 0);
  // The fields are 5, 3 and 0xABCDEF; the data reads back as "5ABCDEF" with format 11, and the
  // address read gives 3.
  EXPECT_GE(Quorvin2_Inter_Table_MS_DF11_Field(1, 5, 3, 0xABCDEF), 0);
  long address = 0;
  char data[80];
  short dl = 0, ul = 0;
  EXPECT_GE(Quorvin2_read_Inter_Table_ModeS(1, &address, data, &dl, &ul), 0);
  EXPECT_EQ(dl, 11);
  EXPECT_STREQ(data, "5ABCDEF");
  EXPECT_EQ(address, 3);
  // Table 6 holds the short data as the hex text "0x5ABCDEF".
  EXPECT_EQ(bench.sim.setting(":INT:TABL:MODES:DATA:SHOR@6"), "0x5ABCDEF");
  EXPECT_GE(Quorvin2_close(1), 0);
}

}  // namespace
}  // namespace brask
