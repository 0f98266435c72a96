// The transponder exports that add to the template: test-mode and burst-mode words to
// codes and back, and the simulated answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/driver/api/slot_fixture.h"

namespace quorvin {
namespace {

class TransponderExports : public SlotExports {};

TEST_F(TransponderExports, TestModeWordsSearchedInOrder) {
  open_brask(1);
  struct Case {
    const char* reply;
    bool found;
    short mode;
  };
  const Case cases[] = {
      {"MODE=INTL\r\n", true, 4}, {"MODE=INT\r\n", true, 6},  {"MODE=MODE?\r\n", false, 99},
      {"MODE=pamp\r\n", true, 7}, {"MODE=XDIVX\r\n", true, 8}, {"MODE=NORM\r\n", true, 1},
  };
  for (const Case& c : cases) {
    short mode = 99;
    fake.io().clear_record();
    fake.io().reads = {{c.reply}};
    const long status = Quorvin2_read_Trans_Mode(1, &mode);
    if (c.found)
      EXPECT_GE(status, 0) << c.reply;  // the read's completion code
    else
      EXPECT_EQ(status, invalid_parameter(2)) << c.reply;
    EXPECT_EQ(mode, c.mode) << c.reply;
    EXPECT_EQ(fake.io().written(), ":TRAN:MODE?\r\n");
  }
  open_simulated(2);
  short mode = 99;
  EXPECT_EQ(Quorvin2_read_Trans_Mode(2, &mode), 0);
  EXPECT_EQ(mode, 0);
}

TEST_F(TransponderExports, BurstModeBothWays) {
  open_brask(1);
  for (short code : {1, 0, 99, 6}) {
    fake.io().clear_record();
    EXPECT_EQ(Quorvin2_Trans_Burst_Mode(1, code), 0);
    EXPECT_EQ(fake.io().written(), std::string(":TRAN:BURS:MODE ") + (code == 6 ? "INF" : "NORM") + "\r\n");
  }

  struct Case {
    const char* reply;
    short mode;
  };
  for (const Case& c : {Case{"STAT=IDLE;NUMB=1;COUN=2;GAP=0.5;SQU=OFF;SQUC=3;MODE=INF\r\n", 6}, Case{"STAT=IDLE;NUMB=1;COUN=2;GAP=0.5;SQU=OFF;SQUC=3;MODE=NORM\r\n", 1},
                        Case{"STAT=IDLE;NUMB=1;COUN=2;GAP=0.5;SQU=OFF;SQUC=3;MODE=\r\n", 6}}) {
    short state = 7, number = 7, count = 7, squitter_count = 7, mode = 7;
    double gap = 7;
    long squitter = 7;
    fake.io().reads = {{c.reply}};
    EXPECT_GE(Quorvin2_read_Trans_Burst(1, &state, &number, &count, &gap, &squitter, &squitter_count, &mode), 0);
    EXPECT_EQ(mode, c.mode) << c.reply;
    EXPECT_EQ(number, 1);
    EXPECT_EQ(squitter_count, 3);
  }
  // A failed read still converts the (empty) word.
  short mode = 1, state = 7, number = 7, count = 7, squitter_count = 7;
  double gap = 7;
  long squitter = 7;
  fake.io().write_statuses = {-1};
  EXPECT_LT(Quorvin2_read_Trans_Burst(1, &state, &number, &count, &gap, &squitter, &squitter_count, &mode), 0);
  EXPECT_EQ(mode, 6);
  EXPECT_EQ(state, 7);

  // The abort flag leaves every output.
  mode = 1;
  test_exec_abort_flag = 1;
  EXPECT_EQ(Quorvin2_read_Trans_Burst(1, &state, &number, &count, &gap, &squitter, &squitter_count, &mode),
            kAbortFlagSet);
  EXPECT_EQ(mode, 1);
}

TEST_F(TransponderExports, SimulatedAnswersComeFromTheRecord) {
  open_simulated(2);
  sim_values.burst_state = 1;
  sim_values.burst_number = 12;
  sim_values.burst_count = 34;
  sim_values.burst_gap = 2.5;
  sim_values.burst_squitter = 5;
  sim_values.burst_squitter_count = 6;
  sim_values.trans_prf[0] = 1000;
  sim_values.trans_prf[3] = 300;
  std::strcpy(sim_values.diversity_sls, "TOP");
  short state = 0, number = 0, count = 0, squitter_count = 0, mode = 0;
  double gap = 0;
  long squitter = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Burst(2, &state, &number, &count, &gap, &squitter, &squitter_count, &mode), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(count, 34);
  EXPECT_DOUBLE_EQ(gap, 2.5);
  EXPECT_EQ(squitter, 5);
  EXPECT_EQ(squitter_count, 6);
  EXPECT_EQ(mode, 6);

  short prf[4] = {};
  EXPECT_EQ(Quorvin2_read_Trans_Prf(2, &prf[0], &prf[1], &prf[2], &prf[3]), 0);
  EXPECT_EQ(prf[0], 1000);
  EXPECT_EQ(prf[3], 300);
  double delay = 7;
  char sls[80] = "", pulse[80] = "x";
  EXPECT_EQ(Quorvin2_read_Trans_Diversity(2, &delay, sls, pulse), 0);
  EXPECT_STREQ(sls, "TOP");
  EXPECT_STREQ(pulse, "");
  EXPECT_EQ(Quorvin2_Trans_Prf(2, 0, 0), 0);  // simulated setters check nothing
  EXPECT_EQ(Quorvin2_Trans_Diversity_Mode5(2, s("P")), kFunctionNotAvailable);
  EXPECT_TRUE(fake.io().log.empty());
}

// Nine values of ATCRBS, Mode S, Mode 4; the Mode 5 fields; the second reply of a double
// interrogation in values 16 to 18.
constexpr char kPercentReply[] = "ATC=91.5,1,2;MODES=80.0,3,4;MODE4=70.0,5,6;M5=8,8,8;L12=9,9,9;SEC=55.5,7,7\r\n";

TEST_F(TransponderExports, PercentReplySelectsAntennaKindAndType) {
  open_brask(1);
  struct Case {
    short antenna, mode, type;
    long status;         // 1: the read's own completion code
    const char* query;   // what went out; "" nothing
    double result;       // 7: left
  };
  const Case cases[] = {
      {2, 12, 1, invalid_parameter(2), "", 7},
      {0, 12, 2, invalid_parameter(4), "", 7},
      {0, 6, 1, invalid_parameter(3), ":TRAN:MEAS:PREP:TOP?\r\n", 7},  // after the reader ran
      {0, 12, 1, 1, ":TRAN:MEAS:PREP:TOP?\r\n", 91.5},
      {1, 5, 1, 1, ":TRAN:MEAS:PREP:BOTT?\r\n", 80.0},
      {1, 8, 1, 1, ":TRAN:MEAS:PREP:BOTT?\r\n", 70.0},
      {0, 10, 1, 1, ":TRAN:MEAS:PREP:TOP?\r\n", 0.0},  // Mode 5 is not read
      {1, 5, 33, 1, ":TRAN:MEAS:PREP:BOTT?\r\n", 80.0},
      {0, 12, 34, 1, ":TRAN:MEAS:PREP:TOP?\r\n", 55.5},
      {0, 10, 33, 1, ":TRAN:MEAS:PREP:TOP?\r\n", 0.0},  // no first reply of that kind
  };
  for (const Case& c : cases) {
    double result = 7;
    fake.io().clear_record();
    fake.io().reads = {{kPercentReply}};
    const long status = Quorvin2_read_Trans_Meas_PercentReply(1, c.antenna, c.mode, c.type, &result);
    if (c.status == 1)
      EXPECT_GE(status, 0);
    else
      EXPECT_EQ(status, c.status);
    EXPECT_EQ(fake.io().written(), c.query) << c.antenna << " " << c.mode << " " << c.type;
    EXPECT_DOUBLE_EQ(result, c.result) << c.antenna << " " << c.mode << " " << c.type;
  }
  // The readers' own template codes come through.
  double result = 7;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(3, 0, 12, 1, &result), kBadSlot);
  test_exec_abort_flag = 1;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(1, 0, 12, 33, &result), kAbortFlagSet);
}

TEST_F(TransponderExports, SifFormatWordAfterAnyGoodRead) {
  open_brask(1);
  struct Case {
    const char* format;
    short fmt;
  };
  // The fake's reads end at the term character, with a positive completion code, as serial
  // and TCP/IP reads do.
  for (const Case& c : {Case{"EMER", 2}, Case{"IDENEMER", 1}, Case{"xiden", 1}, Case{"NORM", 0}}) {
    short code = 7, xpulse = 7, fmt = 7;
    long altitude = 7;
    fake.io().reads = {{std::string("CODE=0x7700;XPUL=ON;FORM=") + c.format + ";ALT=1200\r\n"}};
    EXPECT_GT(Quorvin2_read_Trans_Meas_Sif(1, &code, &altitude, &xpulse, &fmt), 0) << c.format;
    EXPECT_EQ(fmt, c.fmt) << c.format;
    EXPECT_EQ(code, 4032);
    EXPECT_EQ(altitude, 1200);
    EXPECT_EQ(xpulse, 1);
  }
  short code = 7, xpulse = 7, fmt = 7;
  long altitude = 7;
  fake.io().write_statuses = {-1, -1};
  EXPECT_LT(Quorvin2_read_Trans_Meas_Sif(1, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 7);  // a failed read converts nothing

  // Simulated: the record's values and format 0; another model: format 0 without a call;
  // a closed slot: nothing.
  open_simulated(2);
  sim_values.trans_sif_code = 01200;
  sim_values.trans_sif_altitude = 35000;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Sif(2, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 0);
  EXPECT_EQ(code, 01200);
  EXPECT_EQ(altitude, 35000);
  open_brask(2);
  std::strcpy(slot(2)->type, "Other");
  fmt = 7;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Sif(2, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 0);
  EXPECT_TRUE(fake.io().writes.empty());
  ASSERT_GE(Quorvin2_close(1), 0);
  fmt = 7;
  fake.io().clear_record();
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Sif(1, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 7);
  EXPECT_TRUE(fake.io().writes.empty());
}

TEST_F(TransponderExports, ExtendedSquitterWaitsOnEveryPathAfterTheAbortTest) {
  short flag = 7;
  char data[80] = "x";
  long n[3] = {};
  double v[9] = {};
  auto read = [&](short number, short type) {
    return Quorvin2_read_Trans_Meas_MS_Ext_Squitter(number, type, &flag, data, &n[0], &n[1], &n[2], &v[0], &v[1],
                                                    &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
  };
  EXPECT_EQ(read(3, 0), kBadSlot);
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  test_exec_abort_flag = 1;
  EXPECT_EQ(read(1, 0), kAbortFlagSet);
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  test_exec_abort_flag = 0;

  // Simulated: the values of the type; a type without values takes the idle path.
  open_simulated(1);
  sim_values.trans_ext_squitter[6].dataflag = 1;
  std::strcpy(sim_values.trans_ext_squitter[6].data, "8D4840D6202CC371C32CE0576098");
  sim_values.trans_ext_squitter[6].values[8] = 12.5;
  EXPECT_EQ(read(1, 6), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(data, "8D4840D6202CC371C32CE0576098");
  EXPECT_DOUBLE_EQ(v[8], 12.5);
  flag = 7;
  EXPECT_EQ(read(1, 7), 0);
  EXPECT_EQ(flag, 7);
  EXPECT_DOUBLE_EQ(elapsed(), 0.24);
  // The slot's mode goes to the driver with the call.
  EXPECT_EQ(brask::current_mode, slot(1)->mode);
}

TEST_F(TransponderExports, SimulatedTableAndRepliesComeFromTheRecord) {
  open_simulated(1);
  sim_values.trans_table = 4;
  SimTransTable& t = sim_values.trans_tables[4];
  std::strcpy(t.mode, "MODES");
  t.state = 2;
  std::strcpy(t.data, "087FC00");
  t.ulformat = 4;
  t.address = 0xABCDEF;
  short table = 0, state = 0, uf = 0;
  char mode[80] = "", state_mode[80] = "";
  unsigned char data[80] = {};
  long address = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Table(1, &table, mode, &state, data, &uf, &address), 0);
  EXPECT_EQ(table, 4);
  EXPECT_STREQ(mode, "MODES");
  EXPECT_EQ(state, 2);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "087FC00");
  EXPECT_EQ(uf, 4);
  EXPECT_EQ(address, 0xABCDEF);
  state = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Table_State(1, &table, state_mode, &state), 0);
  EXPECT_STREQ(state_mode, "MODES");
  EXPECT_EQ(state, 2);
  // A table number the record does not hold: the idle path.
  sim_values.trans_table = 13;
  table = 99;
  EXPECT_EQ(Quorvin2_read_Trans_Table(1, &table, mode, &state, data, &uf, &address), 0);
  EXPECT_EQ(table, 99);

  for (int i = 0; i < 15; ++i) sim_values.reply_top[i] = 10.0 + i;
  sim_values.reply_bottom[9] = 5.5;
  double d[6] = {};
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Reply_Double(1, 1, 8, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(d[i], 10.0 + i);
  double result = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(1, 1, 10, 1, &result), 0);
  EXPECT_DOUBLE_EQ(result, 5.5);
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(1, 0, 5, 34, &result), 0);
  EXPECT_DOUBLE_EQ(result, 13.0);

  sim_values.reply_delay[2] = 3.1;
  sim_values.reply_jitter[0] = 0.02;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Reply(1, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
  EXPECT_DOUBLE_EQ(d[2], 3.1);
  EXPECT_DOUBLE_EQ(d[3], 0.02);
  char reply[80] = "x";
  EXPECT_EQ(Quorvin2_read_Trans_Meas_ModeS_Reply(1, reply), 0);
  EXPECT_STREQ(reply, "");
  short r[5] = {7, 7, 7, 7, 7};
  char m5[80] = "x";
  EXPECT_EQ(Quorvin2_read_Trans_Table_Mode5(1, &r[0], &r[1], &r[2], &r[3], m5), kFunctionNotAvailable);
  EXPECT_EQ(Quorvin2_read_Trans_Meas_M5_L2_Seq(1, m5, &r[0], m5, &r[1], &r[2]), kFunctionNotAvailable);
  EXPECT_EQ(r[0], 7);
  EXPECT_TRUE(fake.io().log.empty());
}

}  // namespace
}  // namespace quorvin
