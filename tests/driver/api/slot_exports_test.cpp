// The slot exports over a scripted I/O layer: opening and closing slots, status texts,
// the template's variants, the mode word, the port and the squitter history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "driver/api/Quorvin2.h"
#include "driver/api/export_parts.h"
#include "driver/api/slots.h"
#include "driver/brask/core.h"
#include "driver/testsys/abort_flag.h"
#include "platform/sys/clock.h"
#include "tests/driver/api/slot_fixture.h"

namespace quorvin {
namespace {

// Opening and closing ---------------------------------------------------------------------

TEST_F(SlotExports, OnlySlotsOneAndTwo) {
  // A refused slot 3 must leave slot 1 untouched, so slot 1 is still not simulated.
  EXPECT_EQ(Quorvin2_init(3, s("SIMULATED"), s(""), s(""), s(""), s(""), s("")), kBadSlot);
  EXPECT_FALSE(slot(1)->simulated());
  EXPECT_EQ(Quorvin2_init_Serial_Variables(0, 9600, 8, 0, 1), kBadSlot);
  EXPECT_EQ(Quorvin2_close(-1), kBadSlot);
  EXPECT_EQ(Quorvin2_reset(3), kBadSlot);
}

TEST_F(SlotExports, SimulatedSlotAnswersWithoutAnInstrument) {
  open_simulated(1);
  short f[5] = {9, 9, 9, 9, 9};
  // A simulated slot overwrites all five 9s with 0.
  EXPECT_EQ(Quorvin2_read_OPT(1, &f[0], &f[1], &f[2], &f[3], &f[4]), 0);
  EXPECT_TRUE(std::all_of(std::begin(f), std::end(f), [](short v) { return v == 0; }));
  char sw[64], fw[64];
  EXPECT_EQ(Quorvin2_revisionQuery(1, sw, fw), 0);
  EXPECT_STREQ(sw, "2.15:SIMULATED");
  EXPECT_STREQ(fw, "NA:SIMULATED");
  // Opening, reading and closing a simulated slot produce no I/O at all.
  EXPECT_EQ(Quorvin2_close(1), 0);
  EXPECT_TRUE(fake.io().log.empty());
}

TEST_F(SlotExports, ResourceTextsByBus) {
  // A resource of nullptr means no open was attempted. An empty resource means an open was made
  // with an empty name and failed with kErrorInvRsrcName, as the RS232 addresses 33 and 0 do.
  const struct {
    const char* bus;
    const char* address;
    long status;
    const char* resource;
  } cases[] = {
      {"GPIB0", "5", 0, "GPIB0::5"},
      {"RS232", "3", 0, "ASRL3::INSTR"},
      {"RS232", "33", vio::kErrorInvRsrcName, ""},
      {"RS232", "0", vio::kErrorInvRsrcName, ""},
      {"ETHERNET", "bench-7", 0, "TCPIP::bench-7::INSTR"},
      {"ETHERNET", "h::5025::SOCKET", invalid_parameter(6), nullptr},
      {"ETHERNET", "0123456789012345678901234567890123456", invalid_parameter(6), nullptr},
      {"GPIB0", "123456789012", invalid_parameter(6), nullptr},
      {"rs232", "1", kUnsupportedBus, nullptr},
      {"USB", "1", kUnsupportedBus, nullptr},
  };
  for (const auto& c : cases) {
    fake.io().clear_record();
    // The sentinel tells a missing open apart from an open with an empty name.
    fake.io().opened_resource = "(none)";
    // Each case starts from the same serial settings, so only the bus and the address vary.
    Quorvin2_init_Serial_Variables(1, 9600, 8, 0, 1);
    EXPECT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s(c.bus), s(c.address), s("")), c.status)
        << c.address;
    EXPECT_EQ(fake.io().opened_resource, c.resource ? c.resource : "(none)") << c.address;
    // A session exists exactly when the open succeeded.
    EXPECT_EQ(slot(1)->session != 0, c.status == 0) << c.address;
    // Each case is closed here, so the next case opens a fresh session.
    Quorvin2_close(1);
  }
}

TEST_F(SlotExports, SerialSettingsOfTheSlotAreApplied) {
  Quorvin2_init_Serial_Variables(1, 38400, 7, 2, 2);
  ASSERT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s("RS232"), s("4"), s("")), 0);
  auto& a = fake.io().attributes[slot(1)->session];
  EXPECT_EQ(a[vio::kAttrAsrlBaud], 38400u);
  EXPECT_EQ(a[vio::kAttrAsrlDataBits], 7u);
  // Parity code 2 gives even parity and stop code 2 gives two stop bits. Flow control is RTS/CTS
  // even though no argument asked for it.
  EXPECT_EQ(a[vio::kAttrAsrlParity], vio::kParityEven);
  EXPECT_EQ(a[vio::kAttrAsrlStopBits], vio::kStopTwo);
  EXPECT_EQ(a[vio::kAttrAsrlFlowControl], vio::kFlowRtsCts);
  // The baud rate applied is recorded in `applied_serial_settings[0]`.
  EXPECT_EQ(applied_serial_settings[0], 38400);

  Quorvin2_init_Serial_Variables(2, 9600, 8, 3, 1);
  ASSERT_EQ(Quorvin2_init(2, s("Brask"), s(""), s(""), s("RS232"), s("5"), s("")), 0);
  // With parity code 3, no parity attribute is set on slot 2's session.
  EXPECT_EQ(fake.io().attributes[slot(2)->session].count(vio::kAttrAsrlParity), 0u);
}

TEST_F(SlotExports, GuiDrivenOpenOnAFreshLibraryTakes8N1) {
  // No serial settings were given before this GUIDRIVEN open, so the session gets 19200 baud, 8
  // data bits, no parity and one stop bit.
  ASSERT_EQ(Quorvin2_init(1, s("Brask"), s(""), s("GUIDRIVEN"), s("RS232"), s("2"), s("")), 0);
  auto& a = fake.io().attributes[slot(1)->session];
  EXPECT_EQ(a[vio::kAttrAsrlBaud], 19200u);
  EXPECT_EQ(a[vio::kAttrAsrlDataBits], 8u);
  EXPECT_EQ(a[vio::kAttrAsrlParity], vio::kParityNone);
  EXPECT_EQ(a[vio::kAttrAsrlStopBits], vio::kStopOne);
}

TEST_F(SlotExports, FailedSerialAttributeLeavesTheSlotUnconnected) {
  // The fake refuses the baud attribute, so the open's settings step fails.
  fake.io().set_attribute_failures[vio::kAttrAsrlBaud] = vio::kErrorNsupAttrState;
  Quorvin2_init_Serial_Variables(1, 12345, 8, 0, 1);
  // The failed attribute's code is passed back, but the session opened before it stays recorded in
  // the slot.
  EXPECT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s("RS232"), s("2"), s("")), vio::kErrorNsupAttrState);
  EXPECT_NE(slot(1)->session, 0u);
  fake.io().clear_record();
  // The slot counts as unconnected: the setter returns 0 and nothing is written.
  EXPECT_EQ(Quorvin2_Inst_Direct_Top(1, 1.0), 0);
  EXPECT_TRUE(fake.io().writes.empty());
}

TEST_F(SlotExports, ClosingOneSlotLeavesTheOtherConnected) {
  open_brask(1);
  open_brask(2, "10.0.0.6");
  EXPECT_EQ(Quorvin2_close(2), 0);
  fake.io().clear_record();
  // Closing slot 2 leaves slot 1's session working, so its reset still reaches the instrument.
  EXPECT_EQ(Quorvin2_reset(1), 0);
  EXPECT_EQ(fake.io().written(), "*RST\r\n");
  EXPECT_EQ(Quorvin2_close(2), kNoSession);  // a further close
  EXPECT_EQ(Quorvin2_reset(2), 0);           // no longer connected: no traffic
}

TEST_F(SlotExports, ReopeningASlotClosesItsSessionFirst) {
  open_brask(1);
  const auto first = slot(1)->session;
  ASSERT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s("ETHERNET"), s("10.0.0.7"), s("")), 0);
  EXPECT_NE(slot(1)->session, first);
  // Reopening gives a new session and closes the first one, which the fake records in `closed`.
  EXPECT_NE(std::find(fake.io().closed.begin(), fake.io().closed.end(), first), fake.io().closed.end());
}

TEST_F(SlotExports, StatusTexts) {
  char m[256];
  // A known code gets its text even for bad slot 7, and the call returns 0.
  EXPECT_EQ(Quorvin2_errorMessage(7, brask::param_out_of_range(6), m), 0);
  EXPECT_STREQ(m, "Parameter 6 Out Of-Range.");
  // An unknown code on a bad slot returns kBadSlot and still writes the unknown text.
  EXPECT_EQ(Quorvin2_errorMessage(7, 12345, m), kBadSlot);
  EXPECT_STREQ(m, "Unknown Error Code.");
  EXPECT_EQ(Quorvin2_errorMessage(1, kAbortFlagSet, m), 0);
  EXPECT_STREQ(m, "Test Exec. Abort Flag Set");
  EXPECT_EQ(Quorvin2_errorMessage(1, brask::kNak, m), 0);
  EXPECT_STREQ(m, "Unknown Error Code.");  // not connected: the driver is not asked
  open_brask(1);
  // Once slot 1 is connected, the driver supplies the NAK text.
  EXPECT_EQ(Quorvin2_errorMessage(1, brask::kNak, m), 0);
  EXPECT_STREQ(m, "ERROR: Instrument answered NAK");
  // kNoSession gets a text of its own on a connected slot.
  EXPECT_EQ(Quorvin2_errorMessage(1, kNoSession, m), 0);
  EXPECT_STRNE(m, "Unknown Error Code.");
}

TEST_F(SlotExports, StatusCodesArriveThroughALongOfAnyWidth) {
  // The codes as hexadecimal numbers: positive in a 64-bit long.
  char m[256];
  // 0xBFFC0006 given as a positive long gives the same text as `param_out_of_range(6)`, so codes
  // are taken by their low 32 bits.
  EXPECT_EQ(Quorvin2_errorMessage(7, 0xBFFC0006L, m), 0);
  EXPECT_STREQ(m, "Parameter 6 Out Of-Range.");
  EXPECT_EQ(Quorvin2_errorMessage(2, 0xBFFC000BL, m), 0);
  EXPECT_STREQ(m, "Parameter 11 Out-Of-Range.");
  open_brask(1);
  // 0xBFFC09F2 given as a positive long reads as the NAK code on a connected slot.
  EXPECT_EQ(Quorvin2_errorMessage(1, 0xBFFC09F2L, m), 0);
  EXPECT_STREQ(m, "ERROR: Instrument answered NAK");
}

TEST_F(SlotExports, RawReadTerminatesTheCallersBufferWithoutALineFeed) {
  open_brask(1);
  char reply[16];
  std::memset(reply, 'x', sizeof reply);
  fake.io().reads = {{"PORT=DIRECT,ANTENNA"}};
  long got = -1;
  // Asking for 10 bytes yields 9 characters and the terminator in the 16-byte buffer. The status
  // and `got` come back as shown.
  EXPECT_EQ(Quorvin2_readInstrData(1, 10, reply, &got), brask::kNotInThisMode);
  EXPECT_STREQ(reply, "PORT=DIRE");
  EXPECT_EQ(got, 0);
}

TEST_F(SlotExports, RawWriteWaitsOnEveryPath) {
  EXPECT_EQ(Quorvin2_writeInstrData(0, s(":INST?")), kBadSlot);
  // Even a refused slot waits 0.08 on the virtual clock before returning.
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  open_brask(1);
  EXPECT_EQ(Quorvin2_writeInstrData(1, s(":INST:PORT DIR")), 0);
  // The raw write appends CR LF to the caller's text.
  EXPECT_EQ(fake.io().written(), ":INST:PORT DIR\r\n");
  fake.io().reads = {{"PORT=DIR\r\n"}};
  char reply[64];
  long got = -1;
  // The 9 characters up to the line feed are counted and kept, the CR included. The line feed ends
  // the read and is dropped.
  EXPECT_EQ(Quorvin2_readInstrData(1, 63, reply, &got), vio::kSuccessTermChar);
  EXPECT_EQ(got, 9);
  EXPECT_STREQ(reply, "PORT=DIR\r");
}

TEST_F(SlotExports, IdentityOfTheInstrument) {
  open_brask(1);
  fake.io().reads = {{"Maker,Brask,42,1.0\r\n"}};
  char a[100], b[100], c[100], d[100];
  EXPECT_EQ(Quorvin2_read_IDN(1, a, b, c, d), 0);
  // The third comma-separated field of the reply lands in the third output.
  EXPECT_STREQ(c, "42");
  char sw[64], fw[64];
  EXPECT_EQ(Quorvin2_revisionQuery(1, sw, fw), 0);
  // A connected slot's revision shows N/A where a simulated slot shows SIMULATED.
  EXPECT_STREQ(sw, "2.15:N/A");
  // selfTest refuses before touching its outputs, so null pointers are accepted here.
  EXPECT_EQ(Quorvin2_selfTest(1, nullptr, nullptr), brask::kSelfTestNotSupported);
  long code = 3;
  EXPECT_EQ(Quorvin2_errorQuery(1, &code, a), brask::kErrorQueryNotSupported);
  // The refused error query leaves `code` as it was.
  EXPECT_EQ(code, 3);
}

// Template variants over a sample of exports ---------------------------------------------------

struct ExportCase {
  const char* name;
  std::function<long(short)> call;  // reads into `out` or sets
  const char* reply;                // what a connected instrument answers
  const char* wire;                 // the command or query it is sent
  int mode = 0;                     // the slot's instrument mode
  // Names the case in the test's name (instead of its bytes).
  friend void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }
};

// These globals receive the parameterised calls' outputs. The cases check only status and traffic,
// never these values.
short g_out;
double g_real;
double g_six[6];

class TemplateVariants : public SlotExports, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(TemplateVariants, AbortBadSlotSimulatedUnconnectedAndConnected) {
  const ExportCase& c = GetParam();
  open_brask(1);
  open_simulated(2);
  slot(1)->mode = c.mode;

  // Any nonzero flag counts as an abort, and it wins even over bad slot 0.
  test_exec_abort_flag = 2;
  EXPECT_EQ(c.call(0), kAbortFlagSet);
  EXPECT_EQ(c.call(1), kAbortFlagSet);
  test_exec_abort_flag = 0;
  // Slot 3 is checked after the abort flag, and neither step sends anything.
  EXPECT_EQ(c.call(3), kBadSlot);
  EXPECT_TRUE(fake.io().log.empty());

  fake.io().reads = {{c.reply}};
  // A connected slot in the case's mode sends exactly the case's wire text plus CR LF.
  EXPECT_GE(c.call(1), 0);
  EXPECT_EQ(fake.io().written(), std::string(c.wire) + "\r\n");

  // A slot of another type and an unconnected test-set slot take the idle path.
  fake.io().clear_record();
  // Reopening slot 1 as another model puts it on the idle path, so the call returns 0.
  EXPECT_EQ(Quorvin2_init(1, s("Other"), s(""), s(""), s(""), s(""), s("")), 0);
  EXPECT_EQ(c.call(1), 0);
  // The RS232 address 40 fails the open and leaves slot 1 as an unconnected test-set slot.
  EXPECT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s("RS232"), s("40"), s("")), vio::kErrorInvRsrcName);
  fake.io().clear_record();
  // An unconnected test-set slot also takes the idle path: status 0 and no traffic.
  EXPECT_EQ(c.call(1), 0);
  EXPECT_TRUE(fake.io().log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, TemplateVariants,
    ::testing::Values(
        ExportCase{"port", [](short n) { return Quorvin2_read_Inst_UPower(n, &g_out); }, "UPOW=IND\r\n",
                   ":INST:UPOW?"},
        ExportCase{"direct", [](short n) { return Quorvin2_read_Inst_Direct(n, &g_real, &g_real); },
                   "TOP=1;BOTT=2\r\n", ":CAL:MAN:CLOSS:DIR?"},
        ExportCase{"history count", [](short n) { return Quorvin2_read_AdsbO_Meas_History_Count(n, &g_out); },
                   "COUN=4\r\n", ":ADSBO:MEAS:MODES:EXT:HIST:COUN?"},
        ExportCase{"average power", [](short n) { return Quorvin2_read_AdsbO_Meas_Avg_Ch_Power(n, &g_real); },
                   "POW=1.5\r\n", ":ADSBO:MEAS:AVGCH:POW?"},
        ExportCase{"measured channel", [](short n) { return Quorvin2_Meas_Channel(n, 0, 1); }, "",
                   ":TAC:MEAS:SET:CHAN BOTT", brask::kModeTac},
        ExportCase{"pulse power",
                   [](short n) {
                     return Quorvin2_Meas_Pulse_Power(n, 0, &g_six[0], &g_six[1], &g_six[2], &g_six[3],
                                                      &g_six[4], &g_six[5]);
                   },
                   "POW=1,2,3;STD=4,5,6\r\n", ":ADSBO:MEAS:PULS:POW?", brask::kModeAdsbo}),
    [](const ::testing::TestParamInfo<ExportCase>& info) {
      // gtest accepts only letters, digits and underscores in test names, so spaces become
      // underscores.
      std::string n = info.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST_F(SlotExports, SimulatedReadersAnswerFromTheRecord) {
  open_simulated(2);
  sim_values.averaging_time = 12;
  sim_values.average_power = -3.5;
  sim_values.setup_channel = 1;
  sim_values.setup_pulse = 4;
  std::strcpy(sim_values.setup_modes, "P2");
  short v = 0, w = 0;
  double d = 0;
  char t[80] = "";
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_Avg_Ch_Setup(2, &v), 0);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_Avg_Ch_Power(2, &d), 0);
  // Averaging time, power and setup all come from the simulated record.
  EXPECT_DOUBLE_EQ(d, -3.5);
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_Setup(2, &v, &w, t), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(w, 4);
  EXPECT_STREQ(t, "P2");
  d = 7;
  // Both outputs alias `d`. The 7 turns into 0.0, so the simulated direct losses read as zero.
  EXPECT_EQ(Quorvin2_read_Inst_Direct(2, &d, &d), 0);
  EXPECT_DOUBLE_EQ(d, 0.0);
  EXPECT_TRUE(fake.io().log.empty());
}

TEST_F(SlotExports, SimulatedSetterAcceptsAnyArgument) {
  open_simulated(1);
  // A simulated setter returns 0 without checking its value, as 999 shows.
  EXPECT_EQ(Quorvin2_Inst_Prog1(1, 999), 0);
  EXPECT_EQ(Quorvin2_AdsbO_Meas_History_Count(1, 0), 0);
  EXPECT_TRUE(fake.io().log.empty());
}

TEST_F(SlotExports, HistoryStateIsSimulatedOnlyInAdsbOut) {
  open_simulated(1);
  sim_values.history_state = 1;
  short state = 5;
  // Before the slot's mode is ADSBO, the simulated reader leaves `state` at 5.
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_History_State(1, &state), 0);
  EXPECT_EQ(state, 5);
  // The mode word sets a simulated slot's mode without any traffic, after which the record's 1 is
  // answered.
  EXPECT_EQ(Quorvin2_inst(1, s("ADSBO")), 0);
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_History_State(1, &state), 0);
  EXPECT_EQ(state, 1);
}

TEST_F(SlotExports, ExtendedSquitterWaitsOnEveryPathButTheAbort) {
  short flag = 0;
  char data[80];
  long c[3];
  double v[9];
  auto read = [&](short n, short fmt) {
    return Quorvin2_read_AdsbO_Meas_MS_Ext_Squitter(n, fmt, &flag, data, &c[0], &c[1], &c[2], &v[0], &v[1],
                                                    &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
  };
  // A bad slot waits 0.08 on the virtual clock.
  EXPECT_EQ(read(5, 1), kBadSlot);
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  test_exec_abort_flag = 1;
  // The abort returns without waiting, so the elapsed time stays at 0.08.
  EXPECT_EQ(read(1, 1), kAbortFlagSet);
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  test_exec_abort_flag = 0;
  open_simulated(1);
  sim_values.ext_squitter[2].counts[1] = 44;
  std::strcpy(sim_values.ext_squitter[2].data, "ABC");
  // Format 3 answers from `ext_squitter[2]`.
  EXPECT_EQ(read(1, 3), 0);
  EXPECT_EQ(c[1], 44);
  EXPECT_STREQ(data, "ABC");
  c[1] = 1;
  // Format 12 returns 0 but leaves `c[1]`, reset to 1 just before, untouched.
  EXPECT_EQ(read(1, 12), 0);
  EXPECT_EQ(c[1], 1);
}

TEST(ExportVariants, StubsAnswerFunctionNotAvailable) {
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped(clock);
  auto forward = [](brask::ViSession) { return 5L; };
  // The forward lambda would return 5, so a call that reached it would fail the checks below.
  test_exec_abort_flag = 1;
  // kStub answers kFunctionNotAvailable even while the abort flag is set.
  EXPECT_EQ(run_export(kStub, forward, kSetter, short{1}), kFunctionNotAvailable);
  // kAbortTestedStub checks the abort flag first. Once the flag is cleared, it too answers
  // kFunctionNotAvailable.
  EXPECT_EQ(run_export(kAbortTestedStub, forward, kSetter, short{7}), kAbortFlagSet);
  test_exec_abort_flag = 0;
  EXPECT_EQ(run_export(kAbortTestedStub, forward, kSetter, short{7}), kFunctionNotAvailable);
  EXPECT_EQ(run_export(kStub, forward, kSetter, short{9}), kFunctionNotAvailable);
}

// Mode word, mode-dependent exports and the port ---------------------------------------------

TEST_F(SlotExports, MeasuredChannelFollowsTheSlotModeWhateverInst) {
  open_brask(1);
  open_brask(2, "10.0.0.6");
  slot(1)->mode = brask::kModeInt;
  slot(2)->mode = brask::kModeAdsbo;
  const struct {
    short slot, inst, channel;
    long status;
    const char* wire;  // nullptr: nothing sent
  } cases[] = {
      {1, 0, 0, 0, ":INT:MEAS:SET:CHAN TOP"},
      {1, 5, 0, 0, ":INT:MEAS:SET:CHAN TOP"},
      {2, -3, 1, 0, ":ADSBO:MEAS:SET:CHAN BOTT"},
      {1, 0, 2, brask::param_out_of_range(2), nullptr},  // the driver's code passes through
  };
  // `inst` never changes the prefix. The slot's mode is handed to `brask::current_mode` even when
  // the channel is refused.
  for (const auto& c : cases) {
    fake.io().clear_record();
    EXPECT_EQ(Quorvin2_Meas_Channel(c.slot, c.inst, c.channel), c.status) << c.inst;
    EXPECT_EQ(brask::current_mode, slot(c.slot)->mode) << c.inst;
    EXPECT_EQ(fake.io().written(), c.wire ? std::string(c.wire) + "\r\n" : "") << c.inst;
  }
  slot(1)->mode = brask::kModeCw;
  // CW mode has no measured-channel command.
  EXPECT_EQ(Quorvin2_Meas_Channel(1, 0, 0), brask::kNotInThisMode);
}

TEST_F(SlotExports, SimulatedPulsePowerWritesOnlyTheReadings) {
  open_simulated(1);
  open_brask(2);
  slot(2)->mode = brask::kModeTran;
  double v[6] = {7, 7, 7, 7, 7, 7};
  auto read = [&](short n) {
    return Quorvin2_Meas_Pulse_Power(n, 9, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  };
  EXPECT_EQ(read(1), 0);
  EXPECT_TRUE(fake.io().log.empty());
  const double simulated[6] = {0, 0, 0, 7, 7, 7};
  // The simulated reader writes 0.0 to the three readings and leaves the three deviations at 7.
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(v[i], simulated[i]) << i;

  // Slot 2 is asked for its own answer.
  fake.io().reads = {{"POW=-20.5,--,-19;STD=--,0.1,0.2\r\n"}};
  EXPECT_EQ(read(2), vio::kSuccessTermChar);
  EXPECT_EQ(fake.io().written(), ":TRAN:MEAS:PULS:POW?\r\n");
  // A reading of -- becomes -9999.99 and a deviation of -- becomes 0.
  const double measured[6] = {-20.5, -9999.99, -19, 0, 0.1, 0.2};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(v[i], measured[i]) << i;

  EXPECT_EQ(Quorvin2_Meas_Channel(1, 0, 5), 0);  // a simulated setter takes any channel
  // The simulated setter adds no write, so only the query to slot 2 is recorded.
  EXPECT_EQ(fake.io().writes.size(), 1u);
}

TEST_F(SlotExports, ModeWordSelectsThePrefixOfTheMinMaxReset) {
  open_brask(1);
  // A freshly opened slot's mode is NONE, so the command is refused.
  EXPECT_EQ(Quorvin2_Meas_MinMaxReset(1, 0), brask::kNotInThisMode);  // mode still NONE
  EXPECT_EQ(Quorvin2_inst(1, s("ADSBO")), 0);
  EXPECT_EQ(slot(1)->mode, 7);
  EXPECT_EQ(brask::current_mode, 7);
  // `current_mode` is cleared to show that the export takes its prefix from the slot's mode; the
  // 123 given as `inst` is ignored.
  brask::current_mode = 0;
  EXPECT_EQ(Quorvin2_Meas_MinMaxReset(1, 123), 0);
  EXPECT_EQ(fake.io().written(), ":INST ADSBO\r\n:ADSBO:MEAS:SET:MMR\r\n");
}

TEST_F(SlotExports, ModeWordsAndSlots) {
  open_simulated(1);
  open_brask(2);
  // Mode words are matched by case, so a lower-case word is refused and the mode stays 0.
  EXPECT_EQ(Quorvin2_inst(1, s("adsbo")), invalid_parameter(2));
  EXPECT_EQ(slot(1)->mode, 0);
  EXPECT_EQ(Quorvin2_inst(1, s("CW")), 0);
  EXPECT_EQ(slot(1)->mode, 6);
  EXPECT_EQ(Quorvin2_inst(2, s("TACAN")), 0);
  EXPECT_EQ(slot(2)->mode, 4);
  // Only connected slot 2 sends the mode word; simulated slot 1 sent nothing.
  EXPECT_EQ(fake.io().written(), ":INST TACAN\r\n");
  EXPECT_EQ(Quorvin2_inst(3, s("junk")), kBadSlot);
  short mode = -1;
  // The export's existing comment gives the reason 4 comes back, not slot 1's CW.
  EXPECT_EQ(Quorvin2_read_Inst(1, &mode), 0);  // the last mode handed over: slot 2's
  EXPECT_EQ(mode, 4);
}

TEST_F(SlotExports, ModeDependentExportLeavesTheModeOnAbortAndBadSlot) {
  brask::current_mode = 2;
  EXPECT_EQ(Quorvin2_Meas_MinMaxReset(3, 0), kBadSlot);
  EXPECT_EQ(Quorvin2_Meas_Channel(3, 0, 0), kBadSlot);
  test_exec_abort_flag = 1;
  slot(1)->mode = 7;
  EXPECT_EQ(Quorvin2_Meas_MinMaxReset(1, 0), kAbortFlagSet);
  EXPECT_EQ(Quorvin2_Meas_Channel(1, 0, 0), kAbortFlagSet);
  // Neither a bad slot nor an abort hands a mode over, so `current_mode` keeps its 2 although slot
  // 1's mode is 7.
  EXPECT_EQ(brask::current_mode, 2);
}

TEST_F(SlotExports, ExportsWithoutConnectedTestReachAClosedSlot) {
  open_brask(1);
  ASSERT_EQ(Quorvin2_close(1), 0);
  EXPECT_EQ(Quorvin2_Inst_Direct_Top(1, 1.0), 0);  // connected test: idle
  // This export still uses the closed session and gets its error back. The elapsed 1.0 is the sum
  // of both calls' waits.
  EXPECT_EQ(Quorvin2_Sys_Comm_Buffer_Rst(1), vio::kErrorInvObject);
  EXPECT_DOUBLE_EQ(elapsed(), 1.0);
}

TEST_F(SlotExports, ReadModeMapsTheReplyWord) {
  open_brask(1);
  const struct {
    const char* reply;
    long status;
    short mode;
  } cases[] = {
      {"INST=adsbo\r\n", vio::kSuccessTermChar, 7},
      {"INST=INTERNAL\r\n", vio::kSuccessTermChar, 1},
      {"INST=cw\r\n", vio::kSuccessTermChar, 6},
      {"INST=XYZ\r\n", invalid_parameter(2), 6},
      {"", invalid_parameter(2), 6},  // time-out: no word either
  };
  for (const auto& c : cases) {
    // An empty reply queues nothing, so the read times out.
    if (*c.reply) fake.io().reads = {{c.reply}};
    short mode = -1;
    EXPECT_EQ(Quorvin2_read_Inst(1, &mode), c.status) << c.reply;
    EXPECT_EQ(slot(1)->mode, c.mode) << c.reply;
    if (c.status >= 0) {
      EXPECT_EQ(mode, c.mode) << c.reply;
    }
  }
}

TEST_F(SlotExports, PortIsRememberedOnSuccess) {
  open_brask(1);
  // Port 2 is refused as parameter 2 on a connected slot, and the slot keeps port 0.
  EXPECT_EQ(Quorvin2_Inst_Port(1, 2), brask::param_out_of_range(2));
  EXPECT_EQ(slot(1)->port, 0);
  EXPECT_EQ(Quorvin2_Inst_Port(1, 1), 0);
  EXPECT_EQ(slot(1)->port, 1);
  fake.io().reads = {{"PORT=DIR\r\n"}};
  short port = -1;
  // A positive completion code still counts as success, so DIR is stored as port 0.
  EXPECT_EQ(Quorvin2_read_Inst_Port(1, &port), vio::kSuccessTermChar);  // a completion code
  EXPECT_EQ(port, 0);
  EXPECT_EQ(slot(1)->port, 0);

  open_simulated(2);
  // A simulated slot accepts and stores port 2.
  EXPECT_EQ(Quorvin2_Inst_Port(2, 2), 0);
  EXPECT_EQ(slot(2)->port, 2);
  simulated_port = 1;
  // The simulated reader answers `simulated_port`, not the slot's stored port.
  EXPECT_EQ(Quorvin2_read_Inst_Port(2, &port), 0);
  EXPECT_EQ(port, 1);
}

TEST_F(SlotExports, SerialAcknowledgedPortIsRemembered) {
  Quorvin2_init_Serial_Variables(1, 9600, 8, 0, 1);
  ASSERT_EQ(Quorvin2_init(1, s("Brask"), s(""), s(""), s("RS232"), s("1"), s("")), 0);
  fake.io().reads = {{"COMMAND RECEIVED\r\n"}};
  // Over RS232 the instrument acknowledges, the read ends on its terminator, and the port is still
  // stored.
  EXPECT_EQ(Quorvin2_Inst_Port(1, 1), vio::kSuccessTermChar);
  EXPECT_EQ(slot(1)->port, 1);
}

TEST_F(SlotExports, CableLossesReachOnlyAConnectedSlot) {
  open_brask(1);
  EXPECT_EQ(Quorvin2_Inst_Direct_Top(1, 12.5), 0);
  EXPECT_EQ(Quorvin2_Inst_Antenna_Btm(1, -0.25), 0);
  // Each loss is sent with two decimals under its own path.
  EXPECT_EQ(fake.io().written(), ":CAL:MAN:CLOSS:DIR:TOP 12.50\r\n:CAL:MAN:CLOSS:ANT:BOTT -0.25\r\n");
}

TEST_F(SlotExports, NonFiniteCableLossesAreRefusedUnsent) {
  open_brask(1);
  using Setter = long (*)(short, double);
  const Setter setters[] = {Quorvin2_Inst_Direct_Top, Quorvin2_Inst_Direct_Btm, Quorvin2_Inst_Antenna_Top,
                            Quorvin2_Inst_Antenna_Btm};
  for (Setter set : setters) {
    for (double v : {INFINITY, -INFINITY, NAN}) {
      // Infinities and NaN are refused as parameter 2 by all four setters, and none of them writes
      // anything.
      EXPECT_EQ(set(1, v), brask::param_out_of_range(2)) << v;
    }
  }
  EXPECT_TRUE(fake.io().writes.empty());
}

// Squitter history ---------------------------------------------------------------------------

std::string history_reply(int entries, bool types = true) {
  std::string r;
  for (int i = 1; i <= entries; ++i) {
    // Entry 1 reads "COUN=1; DATA=0x5DA1B2C3000010; TIME=1.250; CHAN=TOP; TYPE=11". Entry 10 gets
    // 0 as its varying digit.
    r += "COUN=" + std::to_string(i) + "; DATA=0x5DA1B2C30000" + std::to_string(i % 10) +
         "0; TIME=" + std::to_string(i) + ".250; CHAN=" + (i % 2 ? "TOP" : "BOTT");
    if (types) r += "; TYPE=" + std::to_string(i + 10);
    // Entries are separated by "; ", and CR LF ends the last one.
    r += i < entries ? "; " : "\r\n";
  }
  return r;
}

// The counts start at 99, the channels at 9 and the texts at "old", so every value a reader writes
// can be seen.
struct HistoryOut {
  unsigned long count[10];
  char data[500];
  char time[200];
  short channel[10];
  short type[10];
  HistoryOut() {
    std::fill(std::begin(count), std::end(count), 99ul);
    std::fill(std::begin(channel), std::end(channel), short{9});
    std::strcpy(data, "old");
    std::strcpy(time, "old");
  }
};

TEST_F(SlotExports, HistoryIsJoinedWithNineSeparators) {
  open_brask(1);
  HistoryOut h;
  fake.io().reads = {{history_reply(3)}};
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_HistoryType(1, h.count, h.data, h.time, h.channel, h.type),
            vio::kSuccessTermChar);
  // Three entries are joined with ';' and padded to ten pieces, which always gives nine
  // separators.
  EXPECT_STREQ(h.data, "5DA1B2C3000010;5DA1B2C3000020;5DA1B2C3000030;;;;;;;");
  EXPECT_STREQ(h.time, "1.250;2.250;3.250;;;;;;;");
  // Counts past the last entry are set to 0.
  EXPECT_EQ(h.count[3], 0u);
  // The second entry was BOTT and reads as channel 1.
  EXPECT_EQ(h.channel[1], 1);
  // Its type is 13, that is the entry number 3 plus 10.
  EXPECT_EQ(h.type[2], 13);

  // Rebuilt, not appended, on the next call.
  fake.io().reads = {{history_reply(3)}};
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_HistoryType(1, h.count, h.data, h.time, h.channel, h.type),
            vio::kSuccessTermChar);
  // The joined text is rebuilt, not appended, on each call.
  EXPECT_STREQ(h.time, "1.250;2.250;3.250;;;;;;;");
}

TEST_F(SlotExports, FullHistoryFillsTheTenthPiece) {
  open_brask(1);
  HistoryOut h;
  fake.io().reads = {{history_reply(12, false)}};
  EXPECT_GE(Quorvin2_read_AdsbO_Meas_History(1, h.count, h.data, h.time, h.channel), 0);
  const std::string data = h.data;
  // Of 12 entries only ten are kept, which again gives nine separators.
  EXPECT_EQ(std::count(data.begin(), data.end(), ';'), 9);
  // The tenth piece comes from entry 10, whose varying digit is 0.
  EXPECT_EQ(data.substr(data.rfind(';') + 1), "5DA1B2C3000000");
  // The tenth count is 10.
  EXPECT_EQ(h.count[9], 10u);
}

TEST_F(SlotExports, FailedHistoryReadStillJoinsEmptyTables) {
  open_brask(1);
  HistoryOut h;
  fake.io().reads = {};
  // No reply is queued, so the read times out.
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_History(1, h.count, h.data, h.time, h.channel), vio::kErrorTimeout);
  // On the failure the texts still become ten empty pieces, while the counts keep 99.
  EXPECT_STREQ(h.data, ";;;;;;;;;");
  EXPECT_STREQ(h.time, ";;;;;;;;;");
  EXPECT_EQ(h.count[0], 99u);
}

TEST_F(SlotExports, SimulatedHistory) {
  open_simulated(2);
  HistoryOut h;
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_HistoryType(2, h.count, h.data, h.time, h.channel, h.type), 0);
  // An empty simulated record gives ten empty pieces and zero counts.
  EXPECT_STREQ(h.data, ";;;;;;;;;");
  EXPECT_STREQ(h.time, ";;;;;;;;;");
  EXPECT_TRUE(std::all_of(std::begin(h.count), std::end(h.count), [](unsigned long c) { return c == 0; }));

  sim_values.history_count[0] = 1;
  std::strcpy(sim_values.history_data[0], "8D00");
  std::strcpy(sim_values.history_time[0], "0.5");
  sim_values.history_type[0] = 17;
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_HistoryType(2, h.count, h.data, h.time, h.channel, h.type), 0);
  // The record's first entry fills the first piece, and the other nine stay empty.
  EXPECT_STREQ(h.data, "8D00;;;;;;;;;");
  EXPECT_EQ(h.type[0], 17);
}

TEST_F(SlotExports, HistoryOfAConnectedSlotTakesNoCountOrChannelTable) {
  open_brask(1);
  HistoryOut h;
  fake.io().reads = {{history_reply(2, false)}};
  // Null count and channel tables are accepted, and the texts are still joined.
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_History(1, nullptr, h.data, h.time, nullptr), vio::kSuccessTermChar);
  EXPECT_STREQ(h.time, "1.250;2.250;;;;;;;;");
  fake.io().reads = {{history_reply(2)}};
  // The type table may be null as well.
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_HistoryType(1, nullptr, h.data, h.time, nullptr, nullptr),
            vio::kSuccessTermChar);
  EXPECT_STREQ(h.data, "5DA1B2C3000010;5DA1B2C3000020;;;;;;;;");
}

TEST_F(SlotExports, HistoryOnTheIdlePathLeavesOutputs) {
  EXPECT_EQ(Quorvin2_init(1, s("Other"), s(""), s(""), s(""), s(""), s("")), 0);
  HistoryOut h;
  // A slot of another model takes the idle path, so the outputs keep their old values.
  EXPECT_EQ(Quorvin2_read_AdsbO_Meas_History(1, h.count, h.data, h.time, h.channel), 0);
  EXPECT_STREQ(h.data, "old");
}

}  // namespace
}  // namespace quorvin
