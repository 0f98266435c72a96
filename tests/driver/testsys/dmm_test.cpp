// The multimeter layer: dispatch by type text, bounds, the Virtual DMM prompts under the
// scripted operator, the set-up sequences sent to both meters and the settling loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/dmm/dmm.h"
#include "platform/ui/script/operator.h"
#include "tests/driver/testsys/meter_fixture.h"
#include "tools/testsys_operator/testsys_operator.h"

namespace quorvin {
namespace {

using testing::MeterBench;
namespace script = varnel::ui::script;

class DmmLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    testsys::dmm_reset_layer();
    test_exec_abort_flag = 0;
  }
  void TearDown() override {
    testsys::dmm_reset_layer();
    test_exec_abort_flag = 0;
  }
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
};

TEST_F(DmmLayer, DispatchByTypeText) {
  struct Case {
    const char* type;
    Status init;
    Status read;
  };
  const Case cases[] = {
      {"NOT INSTALLED", kDmmNotInstalled, kDmmNotInstalled},
      {"simulated", kDmmInvalidDevice, kDmmInvalidDevice},  // letter case counts
      {"HP34401", kDmmInvalidDevice, kDmmInvalidDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(DMM_init(1, c.type, "", "", "", "", ""), c.init);
    double reading = 0;
    EXPECT_EQ(DMM_readInstrData(1, &reading), c.read);
    EXPECT_EQ(DMM_reset(1), c.read);
  }
  EXPECT_EQ(DMM_init(3, "SIMULATED", "", "", "", "", ""), kDmmParameter1);
  EXPECT_EQ(DMM_init(0, "SIMULATED", "", "", "", "", ""), kDmmParameter1);
  // Texts longer than their fields are refused, not cut.
  EXPECT_EQ(DMM_init(1, "SIMULATED", "", "", "0123456789", "", ""), varnel::io::make_status(0xBFFC0005));
  EXPECT_EQ(DMM_init(1, "SIMULATED", "", "", "", "", std::string(41, '1').c_str()),
            varnel::io::make_status(0xBFFC0007));
  // A meter slot whose open failed has no session.
  EXPECT_EQ(DMM_init(2, "HP34401A", "", "", "GPIB0", "22", "INSTR"), varnel::io::kErrorRsrcNotFound);
  EXPECT_EQ(DMM_close(2), kDmmNotInitialized);
  EXPECT_EQ(DMM_reset(2), kDmmNotInitialized);
}

TEST_F(DmmLayer, BoundsOfCountAndTolerance) {
  ASSERT_EQ(DMM_init(1, "NOT INSTALLED", "", "", "", "", ""), kDmmNotInstalled);
  double v = 0;
  // Counts whose low 32 bits lie within 1..50 are still far out of range.
  for (long count : {0L, 51L, -1L, 4294967346L, 4294967297L, -4294967295L})
    EXPECT_EQ(DMM_Average(1, count, &v), kDmmParameter2) << count;
  EXPECT_TRUE(DMM_invalidViUInt32Range(4294967301UL, 0, 10));
  EXPECT_FALSE(DMM_invalidViUInt32Range(4294967295UL, 0, 4294967295UL));
  EXPECT_FALSE(DMM_invalidViInt32Range(-2147483648L, -2147483648L, 0));
  for (double tolerance : {0.05, 100.5}) EXPECT_EQ(DMM_Equalize(1, tolerance, &v), kDmmParameter2) << tolerance;
  // Within the bounds the type decides.
  EXPECT_EQ(DMM_Average(1, 50, &v), kDmmNotInstalled);
  EXPECT_EQ(DMM_Equalize(1, 0.1, &v), kDmmNotInstalled);
  EXPECT_EQ(DMM_Equalize(1, 100.0, &v), kDmmNotInstalled);
  EXPECT_EQ(DMM_Average(6, 1, &v), kDmmParameter1);
}

TEST_F(DmmLayer, VirtualDmmPrompts) {
  varnel::testsys_operator::ScopedToolkitOperator seam;
  script::Operator op;
  ASSERT_EQ(DMM_init(1, "SIMULATED", "", "", "", "", ""), 0);
  double reading = 0;
  short terminals = -1;
  Status results[6] = {};
  double values[4] = {};
  op.answer_popup(1, "3.25").answer_popup(1, "").answer_popup(1, "abc").answer_popup(1, "-7.5");
  op.answer_popup(1).answer_popup(2);
  auto run = op.run([&] {
    results[0] = DMM_readInstrData(1, &values[0]);
    results[1] = DMM_Average(1, 10, &values[1]);
    results[2] = DMM_Equalize(1, 1.0, &values[2]);
    results[3] = DMM_readInstrData(1, &values[3]);
    results[4] = DMM_checkTerminals(1, &terminals);
    short rear = -1;
    results[5] = DMM_checkTerminals(1, &rear);
    EXPECT_EQ(rear, 0);
  });
  ASSERT_TRUE(run.ok) << run.message;
  for (Status s : results) EXPECT_EQ(s, 0);
  EXPECT_DOUBLE_EQ(values[0], 3.25);
  EXPECT_DOUBLE_EQ(values[1], 5.0);  // empty entry
  EXPECT_DOUBLE_EQ(values[2], 5.0);  // nothing numeric
  EXPECT_DOUBLE_EQ(values[3], -7.5);
  EXPECT_EQ(terminals, 1);
  ASSERT_FALSE(op.popups_seen().empty());
  EXPECT_EQ(op.popups_seen().front().rfind("Virtual DMM: Enter DMM Measured Value\n (Default is 5.0)", 0), 0u)
      << op.popups_seen().front();

  // ABORT TEST sets the library's flag: reading on any slot stops until it is cleared.
  op.answer_popup(2);
  run = op.run([&] { EXPECT_EQ(DMM_readInstrData(1, &reading), kDmmAbortFlagSet); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(test_exec_abort_flag, 1);
  EXPECT_EQ(DMM_readInstrData(2, &reading), kDmmAbortFlagSet);
  EXPECT_EQ(DMM_conf(1, 1, 10, 1, 1, 1, 1, 1), kDmmAbortFlagSet);
  EXPECT_EQ(DMM_close(1), 0);
  EXPECT_EQ(AbortFlag(0), 0);
}

TEST_F(DmmLayer, WithoutAnOperatorAQuestionAborts) {
  ASSERT_EQ(DMM_init(2, "SIMULATED", "", "", "", "", ""), 0);
  double reading = 0;
  EXPECT_EQ(DMM_readInstrData(2, &reading), kDmmAbortFlagSet);
  EXPECT_EQ(test_exec_abort_flag, 1);
}

TEST_F(DmmLayer, TextsAndRevisions) {
  ASSERT_EQ(DMM_init(1, "SIMULATED", "", "", "", "", ""), 0);
  ASSERT_EQ(DMM_init(2, "NOT INSTALLED", "", "", "", "", ""), kDmmNotInstalled);
  char message[256] = {};
  EXPECT_EQ(DMM_errorMessage(2, -1006, message), 0);
  EXPECT_STREQ(message, "Parameter 2 Out-Of-Range.");
  EXPECT_EQ(DMM_errorMessage(2, 0xFFFFFC12L, message), 0);  // -1006 as 32 bits, not sign-extended
  EXPECT_STREQ(message, "Parameter 2 Out-Of-Range.");
  EXPECT_EQ(DMM_errorMessage(2, 0x3FFFFC02, message), 0);
  EXPECT_STREQ(message, "Unable to Obtain Stable Readings");
  EXPECT_EQ(DMM_errorMessage(2, -77, message), kDmmNotInstalled);
  EXPECT_STREQ(message, "Unknown Error Code.");
  EXPECT_EQ(DMM_errorMessage(1, -77, message), 0);
  EXPECT_STREQ(message, " This is a simulated error string ");
  EXPECT_EQ(DMM_errorMessage(9, -77, message), kDmmParameter1);
  EXPECT_STREQ(message, "Unknown Error Code.");

  char driver[256] = {}, instrument[256] = {};
  EXPECT_EQ(DMM_revisionQuery(1, driver, instrument), 0);
  EXPECT_STREQ(driver, "41-2907-01, Rev. 1.5:SIMULATED");
  EXPECT_STREQ(instrument, "NA:SIMULATED");
  char module[16] = {};
  _dmm_entry_point(module);
  EXPECT_STREQ(module, "dmm.lib");
}

// Two slots on one simulated 34401A (one link each).
class DmmOn34401 : public DmmLayer {
 protected:
  void SetUp() override {
    DmmLayer::SetUp();
    ASSERT_TRUE(bench.server.ok());
    // "TCPIP::127.0.0.1::inst0::INSTR" as bus, primary and secondary address.
    ASSERT_EQ(DMM_init(1, "HP34401A", "", "", "TCPIP", "127.0.0.1", "inst0::INSTR"), 0);
    ASSERT_EQ(DMM_init(2, "HP34401A", "", "", "TCPIP", "127.0.0.1", "inst0::INSTR"), 0);
    bench.take_commands();
  }
  void TearDown() override {
    DMM_close(1);
    DMM_close(2);
    DmmLayer::TearDown();
  }
  MeterBench<varnel::sim::MeterSim34401> bench;
};

TEST_F(DmmOn34401, ConfigurationSequence) {
  // DC volts, 10 V, default resolution, display on, manual range, auto zero on, bus trigger.
  EXPECT_EQ(DMM_conf(1, 1, 10.0, 1, 1, 0, 1, 2), 0);
  EXPECT_EQ(bench.take_commands(), (std::vector<std::string>{
                                       ":CONF:VOLT 10.000000,DEF\r\n",
                                       ":ZERO:AUTO ON\r\n",
                                       ":INP:IMP:AUTO OFF\r\n",
                                       ":DET:BAND 200.000000\r\n",
                                       ":DISP:TEXT:CLE;:DISP:STAT 1\r\n",
                                       ":TRIG:SOUR BUS;COUN 1;DEL:AUTO ON;:SAMP:COUN 1\r\n",
                                       ":VOLT:NPLC 10.000000\r\n",
                                   }));
  // Every function but the AC ones is given the integration; the driver refuses it (its
  // second argument) for all but DC volts, DC current and the resistances, and that
  // refusal is the result, after the rest of the set-up was sent.
  struct Case {
    short function;
    Status result;
    std::size_t commands;
  };
  const Status refused = varnel::io::make_status(0xBFFC0002);
  const Case cases[] = {{0, 0, 6},       {1, 0, 7},       {2, refused, 6}, {3, 0, 6},       {4, 0, 7},       {5, 0, 7},
                        {6, 0, 7},       {7, refused, 6}, {8, refused, 6}, {9, refused, 6}, {10, refused, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    EXPECT_EQ(DMM_conf(1, c.function, 100.0, 0, 1, 1, 0, 1), c.result);
    const auto sent = bench.take_commands();
    ASSERT_EQ(sent.size(), c.commands);
    EXPECT_EQ(sent[5], ":TRIG:SOUR IMM;COUN 1;DEL:AUTO ON;:SAMP:COUN 1\r\n");
  }
}

TEST_F(DmmOn34401, TriggerModeBelongsToItsSlot) {
  ASSERT_EQ(DMM_conf(1, 1, 10.0, 1, 1, 1, 1, 1), 0);  // immediate
  ASSERT_EQ(DMM_conf(2, 1, 10.0, 1, 1, 1, 1, 2), 0);  // bus
  bench.take_commands();
  bench.sim.queue_reading(2.5);
  double reading = 0;
  EXPECT_EQ(DMM_readInstrData(1, &reading), 0);
  EXPECT_DOUBLE_EQ(reading, 2.5);
  EXPECT_EQ(DMM_readInstrData(2, &reading), 0);
  EXPECT_EQ(bench.take_commands(), (std::vector<std::string>{":INIT;:FETC?", "INIT;*TRG;FETC?"}));

  bench.sim.device().push(varnel::sim::reply("no reading\n"));
  EXPECT_EQ(DMM_readInstrData(1, &reading), varnel::io::make_status(0xBFFC0803));
}

TEST_F(DmmOn34401, AveragingAndSettling) {
  for (double v : {1.0, 2.0, 3.0, 6.0}) bench.sim.queue_reading(v);
  double value = 0;
  EXPECT_EQ(DMM_Average(1, 4, &value), 0);
  EXPECT_DOUBLE_EQ(value, 3.0);

  // Constant readings are stable in the first pass: four plus one readings.
  bench.sim.set_default_reading(4.0);
  bench.take_commands();
  EXPECT_EQ(DMM_Equalize(1, 0.1, &value), 0);
  EXPECT_DOUBLE_EQ(value, 4.0);
  EXPECT_EQ(bench.take_commands().size(), 5u);

  // Readings alternating around 0: the mean is 0, the deviation counts as 0 and the sides
  // cross in the first pass.
  for (double v : {-1.0, 1.0, -1.0, 1.0, -1.0}) bench.sim.queue_reading(v);
  EXPECT_EQ(DMM_Equalize(1, 0.1, &value), 0);
  EXPECT_DOUBLE_EQ(value, 0.0);
  bench.take_commands();

  // A series that only rises never crosses its mean: 4 + 200 readings, the last mean
  // (201 + 202 + 203 + 204) / 4 and the warning.
  for (int i = 1; i <= 204; ++i) bench.sim.queue_reading(i);
  EXPECT_EQ(DMM_Equalize(1, 100.0, &value), kDmmUnstable);
  EXPECT_DOUBLE_EQ(value, 202.5);
  EXPECT_EQ(bench.take_commands().size(), 204u);
}

TEST_F(DmmLayer, ConfigurationOf3478) {
  MeterBench<varnel::sim::MeterSim3478> bench;
  ASSERT_TRUE(bench.server.ok());
  ASSERT_EQ(DMM_init(2, "HP3478A", "", "", "TCPIP", "127.0.0.1", "inst0::INSTR"), 0);
  bench.take_commands();
  // Two-wire ohms, 1 kohm, coarse, display mode 1, manual range, auto zero, trigger mode 3.
  EXPECT_EQ(DMM_conf(2, 5, 1000.0, 0, 1, 0, 1, 3), 0);
  EXPECT_EQ(bench.take_commands(), (std::vector<std::string>{"F3R3T5\n", "Z1D1N3\n"}));
  bench.sim.queue_reading(999.5);
  double reading = 0;
  EXPECT_GE(DMM_readInstrData(2, &reading), 0);
  EXPECT_DOUBLE_EQ(reading, 999.5);
  EXPECT_EQ(DMM_close(2), 0);
}

}  // namespace
}  // namespace quorvin
