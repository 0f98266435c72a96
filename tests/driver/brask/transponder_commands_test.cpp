// The transponder command table: arguments to wire text or refusal, replies to outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "driver/brask/commands.h"
#include "tests/driver/brask/command_fixture.h"

namespace brask {
namespace {

using testing::SetterCase;
class TransponderCommands : public testing::CommandTest {};

constexpr long kRefused = param_out_of_range(2);  // 0xBFFC0002

TEST_F(TransponderCommands, GeneratorSettersWriteTheirCommandOrRefuse) {
  // Test modes 0 and 1 send NORM, which accepts 5000 and refuses 10001. Mode 2 sends DOUB, 3 sends
  // BURS with 3800 as its top, and 4 sends INT with 400 as its top. A rate of 0 is refused.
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
  // The gap starts at 0.1. Squitter 9 returns 0 without a command, 1 is refused, and (1 << 32) + 5
  // is refused rather than cut down to 5. Test modes run 1 to 8. Burst 1 starts and 0 aborts.
  // Counts stop at 2500 and interlace at 63. Diversity_Mode5 returns 0 and sends nothing.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(TransponderCommands, RefusedOrUncommandedSetterKeepsTheWait) {
  // The pending 3.0 s is left as it is by both a refusal and the uncommanded squitter 9.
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
  // STAT IDLE gives 0, and RUN and ABOR both give 1. For the squitter, OFF and a dash give 0,
  // MODES gives 5, and MODE5 gives 9. Numeric dashes give 0, and the mode word is copied as text.
  const Case cases[] = {
      {"STAT=IDLE;NUMB=25;COUN=100;GAP=1.500;SQU=--;SQUC=3;MODE=NORM\r\n", 0, 25, 100, 1.5, 0, 3, "NORM"},
      {"STAT=RUN;NUMB=--;COUN=--;GAP=--;SQU=MODE5;SQUC=--;MODE=INF\r\n", 1, 0, 0, 0.0, 9, 0, "INF"},
      {"STAT=ABOR;NUMB=1;COUN=2;GAP=0.100;SQU=MODES;SQUC=4;MODE=INF\r\n", 1, 1, 2, 0.1, 5, 4, "INF"},
      {"STAT=IDLE;NUMB=1;COUN=2;GAP=0.100;SQU=OFF;SQUC=4;MODE=INF\r\n", 0, 1, 2, 0.1, 0, 4, "INF"},
      {"STAT=IDLE;NUMB=1;COUN=2;GAP=0.100;SQU=MODEX;SQUC=4;MODE=INF\r\n", 0, 1, 2, 0.1, 77, 4, "INF"},  // unknown word: left
  };
  for (const Case& c : cases) {
    // The outputs start at values no row expects (7, 77, x), so a field the reader skips would
    // show.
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
  // Both BOTT and an empty value give 1. TOP, below, gives 0.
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
  // The outputs follow the reply order NORM, BURS, DOUB, INT. The dash in DOUB reads as 0.
  fake.io().reads = {{"NORM=500;BURS=3000;DOUB=--;INT=200\r\n"}};
  EXPECT_GE(Brask_read_Trans_Prf(vi, &prf[0], &prf[1], &prf[2], &prf[3]), 0);
  EXPECT_EQ(fake.io().written(), ":TRAN:PRF?\r\n");
  EXPECT_EQ(prf[0], 500);
  EXPECT_EQ(prf[1], 3000);
  EXPECT_EQ(prf[2], 0);
  EXPECT_EQ(prf[3], 200);

  double delay = 7;
  char sls[80] = "", pulse[80] = "";
  // A dash TIME reads as 0, not -9999. The SLS and MODE5 values are copied as text.
  fake.io().reads = {{"TIME=--;SLS=TOP;MODE5=P4\r\n"}};
  EXPECT_GE(Brask_read_Trans_Diversity(vi, &delay, sls, pulse), 0);
  EXPECT_DOUBLE_EQ(delay, 0.0);
  EXPECT_STREQ(sls, "TOP");
  EXPECT_STREQ(pulse, "P4");

  double spacing = 7;
  short ratio = 7;
  // Each reader sends its own query and reads its own reply, and in both a dash gives 0.
  fake.io().reads = {{"SPAC=--\r\n"}, {"IRAT=--\r\n"}};
  EXPECT_GE(Brask_read_Trans_Double_Spacing(vi, &spacing), 0);
  EXPECT_GE(Brask_read_Trans_Interlace_Ratio(vi, &ratio), 0);
  EXPECT_DOUBLE_EQ(spacing, 0.0);
  EXPECT_EQ(ratio, 0);

  // A failed write ends the query; nothing is touched.
  spacing = 7;
  // The write fails with -1. The query returns below zero before reading, and spacing keeps its 7.
  fake.io().write_statuses = {-1};
  EXPECT_LT(Brask_read_Trans_Double_Spacing(vi, &spacing), 0);
  EXPECT_DOUBLE_EQ(spacing, 7.0);
}

TEST_F(TransponderCommands, SlsSetUpAndMode4SettersWriteTheirCommandOrRefuse) {
  // The set-up number is the third argument, counting the session as 1.
  constexpr long kSetupRefused = param_out_of_range(3);
  // C7 followed by 200 zeros: a well-formed C code too long for the command line.
  const std::string long_code = "C7" + std::string(200, '0');
  // Set-up 1 addresses PULS and set-up 2 PULS2. Width -0.6 is taken and 0.7 refused. Position 1.0
  // is taken and 1.1 refused. Amplitude -15 is taken and 5.01 refused. MODES is not an accepted
  // pulse mode. The state setter addresses PULS2.
  const SetterCase cases[] = {
      {"sls channel top", [](ViSession v) { return Brask_Trans_Sls_Channel(v, 0); }, kModeTran, 0,
       ":TRAN:SLS:CHAN TOP"},
      {"sls channel 2", [](ViSession v) { return Brask_Trans_Sls_Channel(v, 2); }, kModeTran, kRefused, nullptr},
      // The set-up number picks the pulse; a bad one outranks a bad value.
      {"sls mode MSSH 1", [](ViSession v) { return Brask_Trans_Pulse_Sls_Mode(v, "MSSH", 1); }, kModeTran, 0,
       ":TRAN:SLS:PULS:MODE MSSH"},
      {"sls mode M5I2 2", [](ViSession v) { return Brask_Trans_Pulse_Sls_Mode(v, "M5I2", 2); }, kModeInt, 0,
       ":TRAN:SLS:PULS2:MODE M5I2"},
      {"sls mode MODES", [](ViSession v) { return Brask_Trans_Pulse_Sls_Mode(v, "MODES", 1); }, kModeTran, kRefused,
       nullptr},
      {"sls mode setup 3", [](ViSession v) { return Brask_Trans_Pulse_Sls_Mode(v, "MODEA", 3); }, kModeTran,
       kSetupRefused, nullptr},
      {"width 0.7 setup 3", [](ViSession v) { return Brask_Trans_Pulse_Sls_Width(v, 0.7, 3); }, kModeTran,
       kSetupRefused, nullptr},
      {"width 0.7 setup 1", [](ViSession v) { return Brask_Trans_Pulse_Sls_Width(v, 0.7, 1); }, kModeTran, kRefused,
       nullptr},
      {"width -0.6 setup 2", [](ViSession v) { return Brask_Trans_Pulse_Sls_Width(v, -0.6, 2); }, kModeTran, 0,
       ":TRAN:SLS:PULS2:WIDT -0.600"},
      {"position 1 setup 1", [](ViSession v) { return Brask_Trans_Pulse_Sls_Position(v, 1.0, 1); }, kModeTran, 0,
       ":TRAN:SLS:PULS:POS 1.000"},
      {"position 1.1", [](ViSession v) { return Brask_Trans_Pulse_Sls_Position(v, 1.1, 2); }, kModeTran, kRefused,
       nullptr},
      {"amplitude -15 setup 2", [](ViSession v) { return Brask_Trans_Pulse_Sls_Amplitude(v, -15.0, 2); }, kModeTran,
       0, ":TRAN:SLS:PULS2:AMPL -15.00"},
      {"amplitude 5.01", [](ViSession v) { return Brask_Trans_Pulse_Sls_Amplitude(v, 5.01, 1); }, kModeTran,
       kRefused, nullptr},
      {"amplitude setup 0", [](ViSession v) { return Brask_Trans_Pulse_Sls_Amplitude(v, 0.0, 0); }, kModeTran,
       kSetupRefused, nullptr},
      {"second pulse on", [](ViSession v) { return Brask_Trans_Pulse_Sls_State(v, 1); }, kModeTran, 0,
       ":TRAN:SLS:PULS2:STATE ON"},
      {"second pulse 2", [](ViSession v) { return Brask_Trans_Pulse_Sls_State(v, 2); }, kModeTran, kRefused, nullptr},
      {"suppression on", [](ViSession v) { return Brask_Trans_Sur_Pulse_State(v, 1); }, kModeTran, 0,
       ":TRAN:SURP:STATE ON"},
      {"suppression off", [](ViSession v) { return Brask_Trans_Sur_Pulse_State(v, 0); }, kModeTran, 0,
       ":TRAN:SURP:STATE OFF"},
      {"sls data", [](ViSession v) { return Brask_Trans_Pulse_Sls_Data(v, "1F", 9); }, kModeTran, 0, nullptr},
      {"sls error", [](ViSession v) { return Brask_Trans_Pulse_Sls_Err(v, 9, 9); }, kModeTran, 0, nullptr},
      {"sync 64", [](ViSession v) { return Brask_Trans_Sync(v, 64); }, kModeTran, 0, ":TRAN:MEAS:SET:SYNC 64"},
      {"sync 0", [](ViSession v) { return Brask_Trans_Sync(v, 0); }, kModeTran, kRefused, nullptr},
      {"pulse samples 200", [](ViSession v) { return Brask_Trans_Meas_Samples_Pulse(v, 200); }, kModeTran, 0,
       ":TRAN:MEAS:SET:SAMP:PULS 200"},
      {"pulse samples 201", [](ViSession v) { return Brask_Trans_Meas_Samples_Pulse(v, 201); }, kModeTran, kRefused,
       nullptr},
      {"reply samples 8000", [](ViSession v) { return Brask_Trans_Meas_Samples_Reply(v, 8000); }, kModeTran, 0,
       ":TRAN:MEAS:SET:SAMP:REPL 8000"},
      {"reply samples 8001", [](ViSession v) { return Brask_Trans_Meas_Samples_Reply(v, 8001); }, kModeTran,
       kRefused, nullptr},
      {"range 400", [](ViSession v) { return Brask_Trans_Range(v, 400.0); }, kModeTran, 0,
       ":TRAN:MEAS:SET:RANG 400.00"},
      {"range -0.01", [](ViSession v) { return Brask_Trans_Range(v, -0.01); }, kModeTran, kRefused, nullptr},
      {"all-call MODES", [](ViSession v) { return Brask_Trans_Meas_Setup_Acl(v, "MODES"); }, kModeTran, 0,
       ":TRAN:MEAS:SET:ACL MODES"},
      {"all-call ACLA", [](ViSession v) { return Brask_Trans_Meas_Setup_Acl(v, "ACLA"); }, kModeTran, kRefused,
       nullptr},
      {"mode 5 level 2", [](ViSession v) { return Brask_Trans_Meas_Setup_M5L2(v, "x"); }, kModeTran, 0, nullptr},
      // Mode 4 codes: the words, and "C" with a number 1..16 sent as given.
      {"mode 4 C16", [](ViSession v) { return Brask_Trans_Mode4(v, "C16"); }, kModeTran, 0, ":TRAN:MODE4 C16"},
      {"mode 4 C1", [](ViSession v) { return Brask_Trans_Mode4(v, "C1"); }, kModeTran, 0, ":TRAN:MODE4 C1"},
      {"mode 4 C17", [](ViSession v) { return Brask_Trans_Mode4(v, "C17"); }, kModeTran, kRefused, nullptr},
      {"mode 4 C0", [](ViSession v) { return Brask_Trans_Mode4(v, "C0"); }, kModeTran, kRefused, nullptr},
      {"mode 4 C", [](ViSession v) { return Brask_Trans_Mode4(v, "C"); }, kModeTran, kRefused, nullptr},
      {"mode 4 C65537", [](ViSession v) { return Brask_Trans_Mode4(v, "C65537"); }, kModeTran, kRefused, nullptr},
      {"mode 4 D", [](ViSession v) { return Brask_Trans_Mode4(v, "D"); }, kModeTran, kRefused, nullptr},
      {"mode 4 a", [](ViSession v) { return Brask_Trans_Mode4(v, "a"); }, kModeTran, kRefused, nullptr},
      {"mode 4 NONE", [](ViSession v) { return Brask_Trans_Mode4(v, "NONE"); }, kModeTran, 0, ":TRAN:MODE4 NONE"},
      {"mode 4 USER", [](ViSession v) { return Brask_Trans_Mode4(v, "USER"); }, kModeTran, 0, ":TRAN:MODE4 USER"},
      // A code that would carry another command, or overrun the command, is refused.
      {"mode 4 C7;*RST", [](ViSession v) { return Brask_Trans_Mode4(v, "C7;*RST"); }, kModeTran, kRefused, nullptr},
      {"mode 4 C7 newline", [](ViSession v) { return Brask_Trans_Mode4(v, "C7\n:INST TAC"); }, kModeTran, kRefused,
       nullptr},
      {"mode 4 long C7", [&long_code](ViSession v) { return Brask_Trans_Mode4(v, long_code.c_str()); }, kModeTran,
       kRefused, nullptr},
      // The user code goes out as a signed 32-bit number.
      {"user all ones", [](ViSession v) { return Brask_Trans_Mode4_User(v, 0xFFFFFFFFUL); }, kModeTran, 0,
       ":TRAN:MODE4:USER -1"},
      {"user 0x80000000", [](ViSession v) { return Brask_Trans_Mode4_User(v, 0x80000000UL); }, kModeTran, 0,
       ":TRAN:MODE4:USER -2147483648"},
      {"user 0x7FFFFFFF", [](ViSession v) { return Brask_Trans_Mode4_User(v, 0x7FFFFFFFUL); }, kModeTran, 0,
       ":TRAN:MODE4:USER 2147483647"},
      {"user 33 bits", [](ViSession v) { return Brask_Trans_Mode4_User(v, 0x100000000UL); }, kModeTran, kRefused,
       nullptr},
      {"delay 16", [](ViSession v) { return Brask_Trans_Mode4_Delay(v, 16); }, kModeTran, 0, ":TRAN:MODE4:DEL 16"},
      {"delay 17", [](ViSession v) { return Brask_Trans_Mode4_Delay(v, 17); }, kModeTran, kRefused, nullptr},
      {"delay 0", [](ViSession v) { return Brask_Trans_Mode4_Delay(v, 0); }, kModeTran, kRefused, nullptr},
  };
  // C codes from 1 to 16 pass as typed. C0, C17, a bare C and C65537 are refused; C65537 is not
  // wrapped to a 16-bit 1. The user code goes out as a signed 32-bit number, so 0xFFFFFFFF is sent
  // as -1 and a 33rd bit is refused. The delay runs 1 to 16.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(TransponderCommands, Mode4PresetSelectsTheUserCodeThenLoadsIt) {
  struct Case {
    const char* code;
    long first_write;  // status of the write selecting the user code
    long status;
    const char* wire;
  };
  constexpr long kTermChar = 0x3FFF0005;  // a positive completion code, as serial links give
  // ONE and ZERO are presets. USER is selected first, then the code is loaded in hex as 0xFFFFFFFF
  // or 0x0. A positive status from the selecting write counts as success. A negative status is
  // returned as it is, and nothing follows it.
  const Case cases[] = {
      {"ONE", 0, 0, ":TRAN:MODE4 USER\r\n:TRAN:MODE4:USER 0xFFFFFFFF\r\n"},
      {"ZERO", 0, 0, ":TRAN:MODE4 USER\r\n:TRAN:MODE4:USER 0x0\r\n"},
      {"ONE", kTermChar, 0, ":TRAN:MODE4 USER\r\n:TRAN:MODE4:USER 0xFFFFFFFF\r\n"},
      {"ZERO", -5, -5, ""},  // the failed write leaves no record; nothing follows it
  };
  for (const Case& c : cases) {
    fake.io().clear_record();
    fake.io().write_statuses = {c.first_write, c.first_write};  // a failure stays through the retry
    // On success only the selecting write's status is queued.
    if (c.first_write >= 0) fake.io().write_statuses = {c.first_write};
    waittime = 3.0;
    EXPECT_EQ(Brask_Trans_Mode4(vi, c.code), c.status) << c.code << " " << c.first_write;
    EXPECT_EQ(fake.io().written(), c.wire) << c.code << " " << c.first_write;
  }
}

TEST_F(TransponderCommands, SlsPulseReplyByItsSetUp) {
  // WIDT=-- reads as 0, ERR=ON as 1, and DATA loses its 0x prefix. The state is taken only for
  // set-up 2.
  const char* reply = "MODE=MSSH;AMPL=-3.50;POS=0.250;WIDT=--;ERR=ON;DATA=0x1F;STAT=ON\r\n";
  struct Case {
    short setup;
    const char* query;
    short state;  // the second pulse alone reports it
  };
  for (const Case& c : {Case{2, ":TRAN:SLS:PULS2?\r\n", 1}, Case{1, ":TRAN:SLS:PULS?\r\n", 7}}) {
    char mode[80] = "", data[80] = "";
    double amp = 7, pos = 7, width = 7;
    short error = 7, state = 7;
    fake.io().clear_record();
    fake.io().reads = {{reply}};
    EXPECT_GE(Brask_read_Trans_Pulse_Sls(vi, mode, &amp, &pos, &width, &error, &state, data, c.setup), 0);
    EXPECT_EQ(fake.io().written(), c.query);
    EXPECT_STREQ(mode, "MSSH");
    EXPECT_DOUBLE_EQ(amp, -3.5);
    EXPECT_DOUBLE_EQ(pos, 0.25);
    EXPECT_DOUBLE_EQ(width, 0.0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(state, c.state) << c.setup;
    EXPECT_STREQ(data, "1F");
  }
  short error = 7;
  fake.io().clear_record();
  // Set-up 3 is refused as argument 9, counting the session as 1, before any write. The null
  // outputs are never reached, and error keeps its 7.
  EXPECT_EQ(Brask_read_Trans_Pulse_Sls(vi, nullptr, nullptr, nullptr, nullptr, &error, nullptr, nullptr, 3),
            param_out_of_range(9));
  EXPECT_TRUE(fake.io().writes.empty());
  EXPECT_EQ(error, 7);
}

TEST_F(TransponderCommands, SetUpMode4AndStatusReadersConvertTheirValues) {
  short a = 7;
  // A dash channel reads as 1, and STAT=ON as 1.
  fake.io().reads = {{"CHAN=--\r\n"}, {"STAT=ON\r\n"}};
  EXPECT_GE(Brask_read_Trans_Sls_Channel(vi, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_GE(Brask_read_Trans_Sur_Pulse_State(vi, &a), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(fake.io().written(), ":TRAN:SLS:CHAN?\r\n:TRAN:SURP:STAT?\r\n");

  // The set-up reply: samples are values 3 and 4, the range value 12.
  struct Setup {
    const char* reply;
    short pulse, reply_samples;
    double range;
  };
  const Setup setups[] = {
      {"SYNC=3;CHAN=TOP;SAMP=150;REPL=8000;SIF=P1;MODES=P2;MODE4=P3;M5L1=--;M5L2=--;ACL=MODES;M5=--;RANG=123.45\r\n",
       150, 8000, 123.45},
      {"SYNC=3;CHAN=TOP;SAMP=--;REPL=--;SIF=P1;MODES=P2;MODE4=P3;M5L1=--;M5L2=--;ACL=MODES;M5=--;RANG=--\r\n", 0, 0,
       0.0},
  };
  for (const Setup& s : setups) {
    short pulse = 7, replies = 7;
    double range = 7;
    fake.io().clear_record();
    // Each of the three readers sends its own :TRAN:MEAS:SET? and reads its own copy of the reply.
    fake.io().reads = {{s.reply}, {s.reply}, {s.reply}};
    EXPECT_GE(Brask_read_Trans_Meas_Samples_Pulse(vi, &pulse), 0);
    EXPECT_GE(Brask_read_Trans_Meas_Samples_Reply(vi, &replies), 0);
    EXPECT_GE(Brask_read_Trans_Range(vi, &range), 0);
    EXPECT_EQ(fake.io().written(), ":TRAN:MEAS:SET?\r\n:TRAN:MEAS:SET?\r\n:TRAN:MEAS:SET?\r\n");
    EXPECT_EQ(pulse, s.pulse) << s.reply;
    EXPECT_EQ(replies, s.reply_samples) << s.reply;
    // Dashes in those positions give 0 for samples and range alike.
    EXPECT_DOUBLE_EQ(range, s.range) << s.reply;
  }

  // The user code: hex digits after "0x"; without it only "00000000" means zero.
  struct User {
    const char* reply;
    unsigned long code;
    bool malformed;
  };
  // The hex digits may be in either case, so 0X0000abcd is 0xABCD. 1234 and a dash return success
  // but leave 77. Nine hex digits exceed 32 bits and give kInterpretResponse, again leaving 77.
  const User users[] = {
      {"USER=0xFFFFFFFF\r\n", 0xFFFFFFFFUL, false}, {"USER=0X0000abcd\r\n", 0xABCDUL, false},
      {"USER=00000000\r\n", 0, false},              {"USER=1234\r\n", 77, false},
      {"USER=--\r\n", 77, false},                   {"USER=0x123456789\r\n", 77, true},
  };
  for (const User& u : users) {
    unsigned long code = 77;
    fake.io().clear_record();
    fake.io().reads = {{u.reply}};
    const long status = Brask_read_Trans_Mode4_User(vi, &code);
    if (u.malformed)
      EXPECT_EQ(status, kInterpretResponse) << u.reply;
    else
      EXPECT_GE(status, 0) << u.reply;
    EXPECT_EQ(fake.io().written(), ":TRAN:MODE4:USER?\r\n");
    EXPECT_EQ(code, u.code) << u.reply;
  }

  char code[80] = "";
  unsigned short delay = 7;
  fake.io().clear_record();
  // The Mode 4 code is copied as text, and the delay converts to 16.
  fake.io().reads = {{"CODE=C7\r\n"}, {"DEL=16\r\n"}};
  EXPECT_GE(Brask_read_Trans_Mode4(vi, code), 0);
  EXPECT_GE(Brask_read_Trans_Mode4_Delay(vi, &delay), 0);
  EXPECT_EQ(fake.io().written(), ":TRAN:MODE4?\r\n:TRAN:MODE4:DEL?\r\n");
  EXPECT_STREQ(code, "C7");
  EXPECT_EQ(delay, 16);

  // The error word, bit 15 first, with or without "0x".
  for (const char* reply : {"ERR=0x8001\r\n", "ERR=8001\r\n"}) {
    unsigned short b[16];
    std::fill(std::begin(b), std::end(b), 7);
    fake.io().clear_record();
    fake.io().reads = {{reply}};
    // The first argument receives bit 15, so 0x8001 sets b[0] and b[15], with or without the
    // prefix.
    EXPECT_GE(Brask_read_Trans_Status_Error(vi, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8],
                                            &b[9], &b[10], &b[11], &b[12], &b[13], &b[14], &b[15]),
              0);
    EXPECT_EQ(fake.io().written(), ":TRAN:STAT:ERR?\r\n");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], i == 0 || i == 15 ? 1 : 0) << reply << " output " << i;
  }
  char me[80] = "";
  // The 0x prefix is stripped, and the remaining digits are copied as text.
  fake.io().reads = {{"ME=0x58C3B2\r\n"}};
  EXPECT_GE(Brask_read_Trans_Status_Error_ModeS(vi, me), 0);
  EXPECT_STREQ(me, "58C3B2");

  double amp = 7, pos = 7, width = 7, spacing = 7;
  char data[80] = "", format[80] = "";
  fake.io().clear_record();
  // SPAC=-- gives 0 and STAT=ON sets a to 1. DATA=0x0 keeps its 0 after the prefix, and FORM=--
  // stays as text.
  fake.io().reads = {{"AMPL=-2.00;POS=10.000;WIDT=0.800;SPAC=--;STAT=ON;DATA=0x0;FORM=--\r\n"}};
  EXPECT_GE(Brask_read_Trans_Pulse_Interference(vi, &amp, &pos, &width, &spacing, &a, data, format), 0);
  EXPECT_EQ(fake.io().written(), ":TRAN:INT?\r\n");
  EXPECT_DOUBLE_EQ(amp, -2.0);
  EXPECT_DOUBLE_EQ(spacing, 0.0);
  EXPECT_EQ(a, 1);
  EXPECT_STREQ(data, "0");
  EXPECT_STREQ(format, "--");
}

TEST_F(TransponderCommands, TableSettersWriteTheirCommandOrRefuse) {
  // Table modes MODES and ACSC pass, and lower case is refused. UF runs 0 to 31. Seven characters
  // send SHOR and twenty-one send LONG, each with 0x put before the characters as given. Eight
  // characters, an empty string and nullptr are refused. Address source 0 is USER and 2 is SQU.
  const SetterCase cases[] = {
      {"mode MODES", [](ViSession v) { return Brask_Trans_Table_Mode(v, "MODES"); }, kModeTran, 0,
       ":TRAN:TABL:MODE MODES"},
      {"mode ACSC", [](ViSession v) { return Brask_Trans_Table_Mode(v, "ACSC"); }, kModeTran, 0,
       ":TRAN:TABL:MODE ACSC"},
      {"mode modes", [](ViSession v) { return Brask_Trans_Table_Mode(v, "modes"); }, kModeTran, kRefused, nullptr},
      {"UF 0", [](ViSession v) { return Brask_Trans_Table_ModeS_UF(v, 0); }, kModeTran, 0, ":TRAN:TABL:MODES:UF 0"},
      {"UF 31", [](ViSession v) { return Brask_Trans_Table_ModeS_UF(v, 31); }, kModeTran, 0,
       ":TRAN:TABL:MODES:UF 31"},
      {"UF 32", [](ViSession v) { return Brask_Trans_Table_ModeS_UF(v, 32); }, kModeTran, kRefused, nullptr},
      {"UF -1", [](ViSession v) { return Brask_Trans_Table_ModeS_UF(v, -1); }, kModeTran, kRefused, nullptr},
      // The length picks the command; the digits go as given.
      {"data 7", [](ViSession v) { return Brask_Trans_Table_ModeS_Data(v, "087FC00"); }, kModeTran, 0,
       ":TRAN:TABL:MODES:DATA:SHOR 0x087FC00"},
      {"data 21", [](ViSession v) { return Brask_Trans_Table_ModeS_Data(v, "0123456789ABCDEFGHIJK"); }, kModeTran, 0,
       ":TRAN:TABL:MODES:DATA:LONG 0x0123456789ABCDEFGHIJK"},
      {"data 8", [](ViSession v) { return Brask_Trans_Table_ModeS_Data(v, "087FC001"); }, kModeTran, kRefused,
       nullptr},
      {"data empty", [](ViSession v) { return Brask_Trans_Table_ModeS_Data(v, ""); }, kModeTran, kRefused, nullptr},
      // Seven characters that would end the command and start another are refused.
      {"data with ;", [](ViSession v) { return Brask_Trans_Table_ModeS_Data(v, "12;*RST"); }, kModeTran, kRefused,
       nullptr},
      {"data with LF", [](ViSession v) { return Brask_Trans_Table_ModeS_Data(v, "123456\n"); }, kModeTran,
       kRefused, nullptr},
      {"data null", [](ViSession v) { return Brask_Trans_Table_ModeS_Data(v, nullptr); }, kModeTran, kRefused,
       nullptr},
      {"address user", [](ViSession v) { return Brask_Trans_ModeS_Address(v, 0); }, kModeTran, 0,
       ":TRAN:TABL:MODES:ADDR:SOUR USER"},
      {"address squitter", [](ViSession v) { return Brask_Trans_ModeS_Address(v, 2); }, kModeTran, 0,
       ":TRAN:TABL:MODES:ADDR:SOUR SQU"},
      {"address 1", [](ViSession v) { return Brask_Trans_ModeS_Address(v, 1); }, kModeTran, kRefused, nullptr},
      {"Mode 5 data", [](ViSession v) { return Brask_Trans_Table_Mode5_Data(v, "x"); }, kModeTran, 0, nullptr},
  };
  run_setter_cases(fake.io(), vi, cases);
  // The TCP/IP write waits what the command set.
  double before = clock_.seconds();
  EXPECT_EQ(Brask_Trans_Table_Mode(vi, "MODE4"), 0);
  // The two setters leave different waits: 0.2 s after the table mode, 0.08 s after the UF.
  EXPECT_NEAR(clock_.seconds() - before, 0.2, 1e-9);
  before = clock_.seconds();
  EXPECT_EQ(Brask_Trans_Table_ModeS_UF(vi, 4), 0);
  EXPECT_NEAR(clock_.seconds() - before, 0.08, 1e-9);
}

TEST_F(TransponderCommands, AddressSourceWordsOrNotInThisMode) {
  struct Case {
    const char* reply;
    long status;  // < 0 exactly, else any completion
    short source;
  };
  // USER gives 0 and SQU gives 2. AUTO gives kNotInThisMode and leaves the source at 7.
  const Case cases[] = {
      {"UF=4;SOUR=USER;ADDR=0x1\r\n", 0, 0},
      {"UF=4;SOUR=SQU;ADDR=0x1\r\n", 0, 2},
      {"UF=4;SOUR=AUTO;ADDR=0x1\r\n", kNotInThisMode, 7},
  };
  for (const Case& c : cases) {
    short source = 7;
    fake.io().clear_record();
    fake.io().reads = {{c.reply}};
    const long status = Brask_read_Trans_ModeS_Address(vi, &source);
    if (c.status < 0)
      EXPECT_EQ(status, c.status) << c.reply;
    else
      EXPECT_GE(status, 0) << c.reply;
    EXPECT_EQ(source, c.source) << c.reply;
    EXPECT_EQ(fake.io().written(), ":TRAN:TABL:MODES?\r\n");
  }
}

// Nine values of ATCRBS, Mode S, Mode 4; five more fields; the second reply of a double
// interrogation in values 16 to 18.
constexpr char kPercentReply[] =
    "ATC=91.5,90.0,--;MODES=80.0,79.5,81.0;MODE4=70.0,69.0,71.0;MODE5=1,2,3;L12=4,5,6;SEC=55.5,--,57.0\r\n";

TEST_F(TransponderCommands, PercentReplyByAntennaAndReplyKind) {
  double v[15];
  for (double& x : v) x = 7;
  fake.io().reads = {{kPercentReply}};
  // The bottom query fills the first nine outputs from ATC, MODES and MODE4 in reply order, with
  // the dash as 0.
  EXPECT_GE(Brask_read_Trans_Meas_Reply_Btm(vi, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                            &v[9], &v[10], &v[11], &v[12], &v[13], &v[14]),
            0);
  EXPECT_EQ(fake.io().written(), ":TRAN:MEAS:PREP:BOTT?\r\n");
  // The last six keep 7, so no value of MODE5, L12 or SEC reaches them.
  const double expected[15] = {91.5, 90.0, 0.0, 80.0, 79.5, 81.0, 70.0, 69.0, 71.0, 7, 7, 7, 7, 7, 7};
  for (int i = 0; i < 15; ++i) EXPECT_DOUBLE_EQ(v[i], expected[i]) << "output " << i;

  struct Case {
    short channel, transmode;
    const char* query;
    double first[3];  // 7: left
  };
  // Channel 0 queries TOP, and 1 and 5 query BOTT. Transmode 12 picks ATC, 5 MODES, 8 MODE4, and
  // 10 none, which leaves the first three outputs at 7.
  const Case cases[] = {
      {0, 12, ":TRAN:MEAS:PREP:TOP?\r\n", {91.5, 90.0, 0.0}},
      {1, 5, ":TRAN:MEAS:PREP:BOTT?\r\n", {80.0, 79.5, 81.0}},
      {5, 8, ":TRAN:MEAS:PREP:BOTT?\r\n", {70.0, 69.0, 71.0}},
      {0, 10, ":TRAN:MEAS:PREP:TOP?\r\n", {7, 7, 7}},  // no such reply kind: only the second reply
  };
  for (const Case& c : cases) {
    double out[6] = {7, 7, 7, 7, 7, 7};
    fake.io().clear_record();
    fake.io().reads = {{kPercentReply}};
    EXPECT_GE(Brask_read_Trans_Meas_Reply_Double(vi, c.channel, c.transmode, &out[0], &out[1], &out[2], &out[3],
                                                 &out[4], &out[5]),
              0);
    EXPECT_EQ(fake.io().written(), c.query);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out[i], c.first[i]) << c.transmode;
    // In every case the last three outputs come from SEC: 55.5, 0 for the dash, then 57.0.
    EXPECT_DOUBLE_EQ(out[3], 55.5);
    EXPECT_DOUBLE_EQ(out[4], 0.0);
    EXPECT_DOUBLE_EQ(out[5], 57.0);
  }
}

TEST_F(TransponderCommands, ReplyTimingOnlyInTransponderModeWithItsOwnDashes) {
  double d[6] = {7, 7, 7, 7, 7, 7};
  current_mode = kModeInt;
  // In kModeInt all three timing readers return kNotInThisMode without any I/O.
  EXPECT_EQ(Brask_read_Meas_Reply(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), kNotInThisMode);
  EXPECT_EQ(Brask_read_Meas_Reply_Delay(vi, &d[0], &d[1], &d[2]), kNotInThisMode);
  EXPECT_EQ(Brask_read_Meas_Reply_Jitter(vi, &d[0], &d[1], &d[2]), kNotInThisMode);
  EXPECT_TRUE(fake.io().log.empty());

  current_mode = kModeTran;
  // The combined reader turns every dash into 0.
  fake.io().reads = {{"DEL=3.05,--,3.10;JITT=--,0.02,0.04\r\n"}};
  EXPECT_GE(Brask_read_Meas_Reply(vi, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
  const double all[6] = {3.05, 0.0, 3.10, 0.0, 0.02, 0.04};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(d[i], all[i]) << i;
  fake.io().reads = {{"DEL=--,3.0,3.1\r\n"}, {"JITT=0.03,--,--\r\n"}};
  EXPECT_GE(Brask_read_Meas_Reply_Delay(vi, &d[0], &d[1], &d[2]), 0);
  // The delay and jitter readers turn a dash into -9999 instead.
  EXPECT_DOUBLE_EQ(d[0], -9999.0);
  EXPECT_DOUBLE_EQ(d[1], 3.0);
  EXPECT_GE(Brask_read_Meas_Reply_Jitter(vi, &d[3], &d[4], &d[5]), 0);
  EXPECT_DOUBLE_EQ(d[3], 0.03);
  EXPECT_DOUBLE_EQ(d[5], -9999.0);
  EXPECT_EQ(fake.io().written(), ":TRAN:MEAS:REPL?\r\n:TRAN:MEAS:REPL:DEL?\r\n:TRAN:MEAS:REPL:JITT?\r\n");

  // The stability has no mode test.
  short stability = 7;
  // The stability is still read in kModeNone.
  current_mode = kModeNone;
  fake.io().reads = {{"STAB=12\r\n"}};
  EXPECT_GE(Brask_read_Meas_Reply_Stability(vi, &stability), 0);
  EXPECT_EQ(stability, 12);
}

TEST_F(TransponderCommands, SifCodeIsOctalWithOrWithoutPrefix) {
  struct Case {
    const char* reply;
    short code;
    long altitude;
    short xpulse;
    const char* format;
  };
  // The code digits are octal after an optional 0x or 0X. 7700 is 7·512 + 7·64 = 4032, 1200 is 512
  // + 2·64 = 640, and 17 is 15. A dash altitude gives 0. XPUL=ON gives 1, while lower-case on
  // gives 0.
  const Case cases[] = {
      {"CODE=0x7700;XPUL=ON;FORM=IDEN;ALT=12500\r\n", 4032, 12500, 1, "IDEN"},
      {"CODE=1200;XPUL=OFF;FORM=NORM;ALT=--\r\n", 640, 0, 0, "NORM"},
      {"CODE=0X17;XPUL=on;FORM=EMER;ALT=-1000\r\n", 15, -1000, 0, "EMER"},
  };
  for (const Case& c : cases) {
    short code = 7, xpulse = 7;
    long altitude = 7;
    char format[80] = "x";
    fake.io().clear_record();
    fake.io().reads = {{c.reply}};
    EXPECT_GE(Brask_read_Trans_Meas_Sif(vi, &code, &altitude, &xpulse, format), 0) << c.reply;
    EXPECT_EQ(fake.io().written(), ":TRAN:MEAS:SIF?\r\n");
    EXPECT_EQ(code, c.code) << c.reply;
    EXPECT_EQ(altitude, c.altitude) << c.reply;
    EXPECT_EQ(xpulse, c.xpulse) << c.reply;
    EXPECT_STREQ(format, c.format) << c.reply;
  }
  char data[80] = "";
  fake.io().reads = {{"FLAG=1;DATA=0x5D4840D6ABCDEF\r\n"}};
  EXPECT_GE(Brask_read_Trans_Meas_ModeS_Reply(vi, data), 0);
  // The flag field is skipped, and the data loses its 0x prefix.
  EXPECT_STREQ(data, "5D4840D6ABCDEF");
}

TEST_F(TransponderCommands, SquitterCombinedIntervalsAndExtendedTypes) {
  // The starting 7s and x show which outputs a reader writes.
  struct Out {
    short flag = 7;
    char data[80] = "x";
    long counts[3] = {7, 7, 7};
    double v[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  };
  // A combined value is the reply's own only where both antennas have one.
  Out o;
  // DATA carries the flag, then the message. In COUN, x gives 0. The first combined value is 12.5,
  // the bottom value, not the reply's 99.0, because the top value is 0.0. The second keeps the
  // reply's 9.5, since both antennas have a value. Dashes give 0.
  fake.io().reads = {{"DATA=1,0x8D4840D6202CC371C32CE0576098;COUN=12,x,22;TOP=0.0,10.0,--;"
                      "BOTT=12.5,11.0,--;COMB=99.0,9.5,--\r\n"}};
  EXPECT_GE(Brask_read_Trans_Meas_ModeS_Squitter(vi, &o.flag, o.data, &o.counts[0], &o.counts[1], &o.counts[2],
                                                 &o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], &o.v[5], &o.v[6],
                                                 &o.v[7], &o.v[8]),
            0);
  EXPECT_EQ(fake.io().written(), ":TRAN:MEAS:MODES:SQU?\r\n");
  EXPECT_EQ(o.flag, 1);
  EXPECT_STREQ(o.data, "8D4840D6202CC371C32CE0576098");
  EXPECT_EQ(o.counts[0], 12);
  EXPECT_EQ(o.counts[1], 0);  // no number
  EXPECT_EQ(o.counts[2], 22);
  const double expected[9] = {0.0, 10.0, 0.0, 12.5, 11.0, 0.0, 12.5, 9.5, 0.0};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(o.v[i], expected[i]) << i;

  struct Case {
    short type;
    const char* query;  // nullptr: refused
  };
  // Types 0, 2 and 6 pick ACID, APOS and UNK. Types 7 and -1 are refused before any I/O, with no
  // output written.
  const Case cases[] = {{0, ":TRAN:MEAS:MODES:EXT:ACID?\r\n"}, {2, ":TRAN:MEAS:MODES:EXT:APOS?\r\n"},
                        {6, ":TRAN:MEAS:MODES:EXT:UNK?\r\n"},  {7, nullptr},
                        {-1, nullptr}};
  for (const Case& c : cases) {
    Out e;
    fake.io().clear_record();
    // A dash DATA gives flag 0. Top 10.0 and bottom 12.5 are both present, so the combined value
    // stays at the reply's 11.0.
    fake.io().reads = {{"DATA=--,--;COUN=--,--,--;TOP=10.0,--,--;BOTT=12.5,--,--;COMB=11.0,--,--\r\n"}};
    const long status = Brask_read_Trans_Meas_ModeS_Ext_Squitter(vi, c.type, &e.flag, e.data, &e.counts[0],
                                                                 &e.counts[1], &e.counts[2], &e.v[0], &e.v[1],
                                                                 &e.v[2], &e.v[3], &e.v[4], &e.v[5], &e.v[6],
                                                                 &e.v[7], &e.v[8]);
    if (!c.query) {
      EXPECT_EQ(status, kRefused) << c.type;
      EXPECT_TRUE(fake.io().log.empty()) << c.type;
      EXPECT_EQ(e.flag, 7);
      continue;
    }
    EXPECT_GE(status, 0) << c.type;
    EXPECT_EQ(fake.io().written(), c.query);
    EXPECT_EQ(e.flag, 0);
    EXPECT_DOUBLE_EQ(e.v[6], 11.0);  // both antennas: the reply's own
  }

  // A failed read leaves every output.
  Out f;
  fake.io().reads.clear();
  // Both queued writes fail, and no reply is queued.
  fake.io().write_statuses = {-1, -1};
  EXPECT_LT(Brask_read_Trans_Meas_ModeS_Squitter(vi, &f.flag, f.data, &f.counts[0], &f.counts[1], &f.counts[2],
                                                 &f.v[0], &f.v[1], &f.v[2], &f.v[3], &f.v[4], &f.v[5], &f.v[6],
                                                 &f.v[7], &f.v[8]),
            0);
  EXPECT_EQ(f.flag, 7);
  EXPECT_STREQ(f.data, "x");
}

}  // namespace
}  // namespace brask
