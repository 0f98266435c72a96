// The transponder command table: arguments to wire text or refusal, replies to outputs.
#include <gtest/gtest.h>

#include <string>

#include "driver/brask/commands.h"
#include "tests/driver/brask/command_fixture.h"

namespace brask {
namespace {

using testing::SetterCase;
class TransponderCommands : public testing::CommandTest {};

constexpr long kRefused = param_out_of_range(2);  // 0xBFFC0002

TEST_F(TransponderCommands, GeneratorSettersWriteTheirCommandOrRefuse) {
  const SetterCase cases[] = {
      // The PRF kind follows the test mode; its range is the kind's.
      {"prf 400 interlace", [](ViSession v) { return Brask_Trans_Prf(v, 400, 4); }, kModeTran, 0,
       ":TRAN:PRF:INT 400"},
      {"prf 401 interlace", [](ViSession v) { return Brask_Trans_Prf(v, 401, 4); }, kModeTran, kRefused, nullptr},
      {"prf 5000 mode 0", [](ViSession v) { return Brask_Trans_Prf(v, 5000, 0); }, kModeTran, 0,
       ":TRAN:PRF:NORM 5000"},
      {"prf 10001 normal", [](ViSession v) { return Brask_Trans_Prf(v, 10001, 1); }, kModeTran, kRefused, nullptr},
      {"prf 400 double", [](ViSession v) { return Brask_Trans_Prf(v, 400, 2); }, kModeTran, 0, ":TRAN:PRF:DOUB 400"},
      {"prf 3800 burst", [](ViSession v) { return Brask_Trans_Prf(v, 3800, 3); }, kModeInt, 0, ":TRAN:PRF:BURS 3800"},
      {"prf 3801 burst", [](ViSession v) { return Brask_Trans_Prf(v, 3801, 3); }, kModeTran, kRefused, nullptr},
      {"prf 0 normal", [](ViSession v) { return Brask_Trans_Prf(v, 0, 8); }, kModeTran, kRefused, nullptr},
      {"gap 0.1", [](ViSession v) { return Brask_Trans_Burst_Gap(v, 0.1); }, kModeTran, 0, ":TRAN:BURS:GAP 0.100"},
      {"gap 0.09", [](ViSession v) { return Brask_Trans_Burst_Gap(v, 0.09); }, kModeTran, kRefused, nullptr},
      {"gap 20", [](ViSession v) { return Brask_Trans_Burst_Gap(v, 20.0); }, kModeNone, 0, ":TRAN:BURS:GAP 20.000"},
      // Squitter codes have holes: 9 is taken and not commanded.
      {"squitter 9", [](ViSession v) { return Brask_Trans_Burst_Squitter(v, 9); }, kModeTran, 0, nullptr},
      {"squitter 1", [](ViSession v) { return Brask_Trans_Burst_Squitter(v, 1); }, kModeTran, kRefused, nullptr},
      {"squitter 5", [](ViSession v) { return Brask_Trans_Burst_Squitter(v, 5); }, kModeTran, 0,
       ":TRAN:BURS:SQU MODES"},
      {"squitter 0", [](ViSession v) { return Brask_Trans_Burst_Squitter(v, 0); }, kModeTran, 0,
       ":TRAN:BURS:SQU OFF"},
      {"squitter 2^32+5", [](ViSession v) { return Brask_Trans_Burst_Squitter(v, (1L << 32) + 5); }, kModeTran,
       kRefused, nullptr},
      {"test mode 0", [](ViSession v) { return Brask_Trans_Mode(v, 0); }, kModeTran, kRefused, nullptr},
      {"test mode 9", [](ViSession v) { return Brask_Trans_Mode(v, 9); }, kModeTran, kRefused, nullptr},
      {"test mode 1", [](ViSession v) { return Brask_Trans_Mode(v, 1); }, kModeTran, 0, ":TRAN:MODE NORM"},
      {"test mode 4", [](ViSession v) { return Brask_Trans_Mode(v, 4); }, kModeTran, 0, ":TRAN:MODE INTL"},
      {"test mode 8", [](ViSession v) { return Brask_Trans_Mode(v, 8); }, kModeInt, 0, ":TRAN:MODE DIV"},
      {"channel bottom", [](ViSession v) { return Brask_Trans_Gen_Channel(v, 1); }, kModeTran, 0,
       ":TRAN:GEN:CHAN BOTT"},
      {"channel 2", [](ViSession v) { return Brask_Trans_Gen_Channel(v, 2); }, kModeTran, kRefused, nullptr},
      {"burst start", [](ViSession v) { return Brask_Trans_Burst(v, 1); }, kModeTran, 0, ":TRAN:BURS:STAR"},
      {"burst abort", [](ViSession v) { return Brask_Trans_Burst(v, 0); }, kModeTran, 0, ":TRAN:BURS:ABOR"},
      {"burst 2", [](ViSession v) { return Brask_Trans_Burst(v, 2); }, kModeTran, kRefused, nullptr},
      {"burst mode INF", [](ViSession v) { return Brask_Trans_Burst_Mode(v, "INF"); }, kModeTran, 0,
       ":TRAN:BURS:MODE INF"},
      {"burst mode inf", [](ViSession v) { return Brask_Trans_Burst_Mode(v, "inf"); }, kModeTran, kRefused, nullptr},
      {"count 2500", [](ViSession v) { return Brask_Trans_Burst_Count(v, 2500); }, kModeTran, 0,
       ":TRAN:BURS:COUN 2500"},
      {"count 2501", [](ViSession v) { return Brask_Trans_Burst_Count(v, 2501); }, kModeTran, kRefused, nullptr},
      {"number 0", [](ViSession v) { return Brask_Trans_Burst_Number(v, 0); }, kModeTran, kRefused, nullptr},
      {"squitter count 20", [](ViSession v) { return Brask_Trans_Burst_Squitter_Count(v, 20); }, kModeTran, 0,
       ":TRAN:BURS:SQU:COUN 20"},
      {"spacing 400", [](ViSession v) { return Brask_Trans_Double_Spacing(v, 400.0); }, kModeTran, 0,
       ":TRAN:DOUB:SPAC 400.000"},
      {"spacing -0.5", [](ViSession v) { return Brask_Trans_Double_Spacing(v, -0.5); }, kModeTran, kRefused,
       nullptr},
      {"interlace 64", [](ViSession v) { return Brask_Trans_Interlace_Ratio(v, 64); }, kModeTran, kRefused, nullptr},
      {"interlace 63", [](ViSession v) { return Brask_Trans_Interlace_Ratio(v, 63); }, kModeTran, 0,
       ":TRAN:IRAT 63"},
      {"diversity -1", [](ViSession v) { return Brask_Trans_Diversity_Delay(v, -1.0); }, kModeTran, 0,
       ":TRAN:DIV:TIME -1.000"},
      {"diversity SLS BOTT", [](ViSession v) { return Brask_Trans_Diversity_Sls(v, "BOTT"); }, kModeTran, 0,
       ":TRAN:DIV:SLS BOTT"},
      {"diversity SLS ON", [](ViSession v) { return Brask_Trans_Diversity_Sls(v, "ON"); }, kModeTran, kRefused,
       nullptr},
      {"diversity Mode 5", [](ViSession v) { return Brask_Trans_Diversity_Mode5(v, "anything"); }, kModeTran, 0,
       nullptr},
  };
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(TransponderCommands, RefusedOrUncommandedSetterKeepsTheWait) {
  waittime = 3.0;
  EXPECT_EQ(Brask_Trans_Burst_Gap(vi, 0.09), kRefused);
  EXPECT_DOUBLE_EQ(waittime, 3.0);
  EXPECT_EQ(Brask_Trans_Burst_Squitter(vi, 9), 0);
  EXPECT_DOUBLE_EQ(waittime, 3.0);
}

TEST_F(TransponderCommands, BurstReplyConvertsStateSquitterAndDashes) {
  struct Case {
    const char* reply;
    short state, number, count;
    double gap;
    long squitter;
    short squitter_count;
    const char* mode;
  };
  const Case cases[] = {
      {"STAT=IDLE;NUMB=25;COUN=100;GAP=1.500;SQU=--;SQUC=3;MODE=NORM\r\n", 0, 25, 100, 1.5, 0, 3, "NORM"},
      {"STAT=RUN;NUMB=--;COUN=--;GAP=--;SQU=MODE5;SQUC=--;MODE=INF\r\n", 1, 0, 0, 0.0, 9, 0, "INF"},
      {"STAT=ABOR;NUMB=1;COUN=2;GAP=0.100;SQU=MODES;SQUC=4;MODE=INF\r\n", 1, 1, 2, 0.1, 5, 4, "INF"},
      {"STAT=IDLE;NUMB=1;COUN=2;GAP=0.100;SQU=OFF;SQUC=4;MODE=INF\r\n", 0, 1, 2, 0.1, 0, 4, "INF"},
      {"STAT=IDLE;NUMB=1;COUN=2;GAP=0.100;SQU=MODEX;SQUC=4;MODE=INF\r\n", 0, 1, 2, 0.1, 77, 4, "INF"},  // unknown word: left
  };
  for (const Case& c : cases) {
    short state = 7, number = 7, count = 7, squitter_count = 7;
    double gap = 7;
    long squitter = 77;
    char mode[80] = "x";
    fake.io().clear_record();
    fake.io().reads = {{c.reply}};
    EXPECT_GE(Brask_read_Trans_Burst(vi, &state, &number, &count, &gap, &squitter, &squitter_count, mode), 0)
        << c.reply;
    EXPECT_EQ(fake.io().written(), ":TRAN:BURS?\r\n");
    EXPECT_EQ(state, c.state) << c.reply;
    EXPECT_EQ(number, c.number) << c.reply;
    EXPECT_EQ(count, c.count) << c.reply;
    EXPECT_DOUBLE_EQ(gap, c.gap) << c.reply;
    EXPECT_EQ(squitter, c.squitter) << c.reply;
    EXPECT_EQ(squitter_count, c.squitter_count) << c.reply;
    EXPECT_STREQ(mode, c.mode) << c.reply;
  }
}

TEST_F(TransponderCommands, GeneratorReadersConvertTheirValues) {
  short channel = 7;
  for (const char* reply : {"CHAN=BOTT\r\n", "CHAN=\r\n"}) {
    channel = 7;
    fake.io().reads = {{reply}};
    EXPECT_GE(Brask_read_Trans_Gen_Channel(vi, &channel), 0);
    EXPECT_EQ(channel, 1) << reply;
  }
  fake.io().reads = {{"CHAN=TOP\r\n"}};
  EXPECT_GE(Brask_read_Trans_Gen_Channel(vi, &channel), 0);
  EXPECT_EQ(channel, 0);

  short prf[4] = {7, 7, 7, 7};
  fake.io().clear_record();
  fake.io().reads = {{"NORM=500;BURS=3000;DOUB=--;INT=200\r\n"}};
  EXPECT_GE(Brask_read_Trans_Prf(vi, &prf[0], &prf[1], &prf[2], &prf[3]), 0);
  EXPECT_EQ(fake.io().written(), ":TRAN:PRF?\r\n");
  EXPECT_EQ(prf[0], 500);
  EXPECT_EQ(prf[1], 3000);
  EXPECT_EQ(prf[2], 0);
  EXPECT_EQ(prf[3], 200);

  double delay = 7;
  char sls[80] = "", pulse[80] = "";
  fake.io().reads = {{"TIME=--;SLS=TOP;MODE5=P4\r\n"}};
  EXPECT_GE(Brask_read_Trans_Diversity(vi, &delay, sls, pulse), 0);
  EXPECT_DOUBLE_EQ(delay, 0.0);
  EXPECT_STREQ(sls, "TOP");
  EXPECT_STREQ(pulse, "P4");

  double spacing = 7;
  short ratio = 7;
  fake.io().reads = {{"SPAC=--\r\n"}, {"IRAT=--\r\n"}};
  EXPECT_GE(Brask_read_Trans_Double_Spacing(vi, &spacing), 0);
  EXPECT_GE(Brask_read_Trans_Interlace_Ratio(vi, &ratio), 0);
  EXPECT_DOUBLE_EQ(spacing, 0.0);
  EXPECT_EQ(ratio, 0);

  // A failed write ends the query; nothing is touched.
  spacing = 7;
  fake.io().write_statuses = {-1};
  EXPECT_LT(Brask_read_Trans_Double_Spacing(vi, &spacing), 0);
  EXPECT_DOUBLE_EQ(spacing, 7.0);
}

}  // namespace
}  // namespace brask
