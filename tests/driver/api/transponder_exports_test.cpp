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

}  // namespace
}  // namespace quorvin
