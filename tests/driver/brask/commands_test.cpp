// The command tables of the instrument set-up, ADS-B Out and interrogator families:
// arguments to exact wire text or status, reply text to outputs.
#include "driver/brask/commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "driver/brask/command.h"
#include "driver/brask/text.h"
#include "driver/codec/state.h"
#include "platform/sys/clock.h"
#include "tests/driver/brask/command_fixture.h"

namespace brask {
namespace {

using testing::SetterCase;
// The base fixture opens a TCP/IP session on the scripted I/O with a virtual clock, so the wire
// text and waits can be checked.
class Commands : public testing::CommandTest {};

TEST_F(Commands, SettersWriteTheirCommandOrRefuse) {
  // Numeric limits: ±50 for the losses, 1 to 60 for the delay and 64 for PROG2. The mode name must
  // be upper case, with no separators or line ends, at most 191 characters. The channel checks the
  // mode before the value, so CW with 2 is kNotInThisMode.
  const SetterCase cases[] = {
      {"direct top -50", [](ViSession v) { return Brask_Inst_Direct_Top(v, -50.0); }, 0, 0,
       ":CAL:MAN:CLOSS:DIR:TOP -50.00"},
      {"direct top 50.01", [](ViSession v) { return Brask_Inst_Direct_Top(v, 50.01); }, 0,
       param_out_of_range(2), nullptr},
      {"direct bottom 3.5", [](ViSession v) { return Brask_Inst_Direct_Btm(v, 3.5); }, 0, 0,
       ":CAL:MAN:CLOSS:DIR:BOTT 3.50"},
      {"antenna top 12.5", [](ViSession v) { return Brask_Inst_Antenna_Top(v, 12.5); }, 0, 0,
       ":CAL:MAN:CLOSS:ANT:TOP 12.50"},
      {"antenna bottom 0", [](ViSession v) { return Brask_Inst_Antenna_Btm(v, 0.0); }, 0, 0,
       ":CAL:MAN:CLOSS:ANT:BOTT 0.00"},
      {"delay 0", [](ViSession v) { return Brask_Inst_Sense_Recovery_Delay(v, 0); }, 0, param_out_of_range(2),
       nullptr},
      {"delay 61", [](ViSession v) { return Brask_Inst_Sense_Recovery_Delay(v, 61); }, 0,
       param_out_of_range(2), nullptr},
      {"delay 60", [](ViSession v) { return Brask_Inst_Sense_Recovery_Delay(v, 60); }, 0, 0,
       ":INST:SREC:DEL 60"},
      {"prog2 64", [](ViSession v) { return Brask_Inst_Prog2(v, 64); }, 0, 0, ":INST:PROG2 64"},
      {"prog2 65", [](ViSession v) { return Brask_Inst_Prog2(v, 65); }, 0, param_out_of_range(2), nullptr},
      {"prog1 0", [](ViSession v) { return Brask_Inst_Prog1(v, 0); }, 0, 0, ":INST:PROG1 0"},
      {"port 0", [](ViSession v) { return Brask_Inst_Port(v, 0); }, 0, 0, ":INST:PORT DIR"},
      {"port 1", [](ViSession v) { return Brask_Inst_Port(v, 1); }, 0, 0, ":INST:PORT ANT"},
      {"port 2", [](ViSession v) { return Brask_Inst_Port(v, 2); }, 0, param_out_of_range(2), nullptr},
      {"power ind", [](ViSession v) { return Brask_Inst_UPower(v, 1); }, 0, 0, ":INST:UPOW IND"},
      {"coherency", [](ViSession v) { return Brask_Inst_Coherency(v, 1); }, 0, 0, ":INST:COH NCOH"},
      {"recovery on", [](ViSession v) { return Brask_Inst_Sense_Recovery_State(v, 1); }, 0, 0,
       ":INST:SREC:STAT ON"},
      {"time base ext", [](ViSession v) { return Brask_Inst_Setup_Reference(v, 0); }, 0, 0, ":INST:TBAS EXT"},
      {"mode ADSBO", [](ViSession v) { return Brask_Instrument(v, "ADSBO"); }, 0, 0, ":INST ADSBO"},
      {"mode by prefix", [](ViSession v) { return Brask_Instrument(v, "INTERROGATOR"); }, 0, 0,
       ":INST INTERROGATOR"},
      {"mode NONE", [](ViSession v) { return Brask_Instrument(v, "NONE"); }, 0, 0, ":INST NONE"},
      {"mode lower case", [](ViSession v) { return Brask_Instrument(v, "adsbo"); }, 0, param_out_of_range(2),
       nullptr},
      {"mode TR", [](ViSession v) { return Brask_Instrument(v, "TR"); }, 0, param_out_of_range(2), nullptr},
      {"mode NONEX", [](ViSession v) { return Brask_Instrument(v, "NONEX"); }, 0, param_out_of_range(2),
       nullptr},
      {"mode injecting", [](ViSession v) { return Brask_Instrument(v, "ADSBO;*RST"); }, 0,
       param_out_of_range(2), nullptr},
      {"mode with line end", [](ViSession v) { return Brask_Instrument(v, "ADSBO\r\n*RST"); }, 0,
       param_out_of_range(2), nullptr},
      {"mode too long",
       [](ViSession v) { return Brask_Instrument(v, ("INT" + std::string(189, 'X')).c_str()); }, 0,
       param_out_of_range(2), nullptr},
      {"mode longest",
       [](ViSession v) { return Brask_Instrument(v, ("INT" + std::string(188, 'X')).c_str()); }, 0, 0,
       nullptr /* checked by length below */},
      {"min/max ADSBO", [](ViSession v) { return Brask_Meas_MinMaxReset(v); }, kModeAdsbo, 0,
       ":ADSBO:MEAS:SET:MMR"},
      {"min/max INT", [](ViSession v) { return Brask_Meas_MinMaxReset(v); }, kModeInt, 0,
       ":INT:MEAS:SET:MMR"},
      {"min/max TRAN", [](ViSession v) { return Brask_Meas_MinMaxReset(v); }, kModeTran, 0,
       ":TRAN:MEAS:SET:MMR"},
      {"min/max TAC", [](ViSession v) { return Brask_Meas_MinMaxReset(v); }, kModeTac, 0,
       ":TAC:MEAS:SET:MMR"},
      {"min/max NONE", [](ViSession v) { return Brask_Meas_MinMaxReset(v); }, kModeNone, kNotInThisMode,
       nullptr},
      {"min/max CW", [](ViSession v) { return Brask_Meas_MinMaxReset(v); }, kModeCw, kNotInThisMode, nullptr},
      {"aims version", [](ViSession v) { return Brask_Inst_Aims_Version(v, 5); }, 0, 0, nullptr},
      {"history on", [](ViSession v) { return Brask_AdsbO_Meas_History_State(v, 1); }, 0, 0,
       ":ADSBO:MEAS:MODES:EXT:HIST:STAT ON"},
      {"history off", [](ViSession v) { return Brask_AdsbO_Meas_History_State(v, 0); }, 0, 0,
       ":ADSBO:MEAS:MODES:EXT:HIST:STAT OFF"},
      {"history 2", [](ViSession v) { return Brask_AdsbO_Meas_History_State(v, 2); }, 0,
       param_out_of_range(2), nullptr},
      {"sync on", [](ViSession v) { return Brask_AdsbO_Meas_History_Sync(v, 1); }, 0, 0,
       ":ADSBO:MEAS:MODES:EXT:HIST:SYNC ON"},
      {"count 10", [](ViSession v) { return Brask_AdsbO_Meas_History_Count(v, 10); }, 0, 0,
       ":ADSBO:MEAS:MODES:EXT:HIST:COUN 10"},
      {"count 0", [](ViSession v) { return Brask_AdsbO_Meas_History_Count(v, 0); }, 0, param_out_of_range(2),
       nullptr},
      {"count 11", [](ViSession v) { return Brask_AdsbO_Meas_History_Count(v, 11); }, 0,
       param_out_of_range(2), nullptr},
      {"averaging 16", [](ViSession v) { return Brask_AdsbO_Meas_Avg_Ch_Setup(v, 16); }, 0, 0,
       ":ADSBO:MEAS:AVGCH:SET 16"},
      {"averaging 17", [](ViSession v) { return Brask_AdsbO_Meas_Avg_Ch_Setup(v, 17); }, 0,
       param_out_of_range(2), nullptr},
      {"samples 200", [](ViSession v) { return Brask_AdsbO_Meas_Samples_Pulse(v, 200); }, 0, 0,
       ":ADSBO:MEAS:SET:SAMP:PULS 200"},
      {"samples 201", [](ViSession v) { return Brask_AdsbO_Meas_Samples_Pulse(v, 201); }, 0,
       param_out_of_range(2), nullptr},
      {"channel top INT", [](ViSession v) { return Brask_Meas_Channel(v, 0); }, kModeInt, 0,
       ":INT:MEAS:SET:CHAN TOP"},
      {"channel bottom TRAN", [](ViSession v) { return Brask_Meas_Channel(v, 1); }, kModeTran, 0,
       ":TRAN:MEAS:SET:CHAN BOTT"},
      {"channel bottom ADSBO", [](ViSession v) { return Brask_Meas_Channel(v, 1); }, kModeAdsbo, 0,
       ":ADSBO:MEAS:SET:CHAN BOTT"},
      {"channel top TAC", [](ViSession v) { return Brask_Meas_Channel(v, 0); }, kModeTac, 0,
       ":TAC:MEAS:SET:CHAN TOP"},
      {"channel 2", [](ViSession v) { return Brask_Meas_Channel(v, 2); }, kModeInt, param_out_of_range(2),
       nullptr},
      {"channel -1", [](ViSession v) { return Brask_Meas_Channel(v, -1); }, kModeAdsbo, param_out_of_range(2),
       nullptr},
      {"channel CW", [](ViSession v) { return Brask_Meas_Channel(v, 0); }, kModeCw, kNotInThisMode, nullptr},
      {"channel NONE", [](ViSession v) { return Brask_Meas_Channel(v, 1); }, kModeNone, kNotInThisMode,
       nullptr},
      {"channel CW and 2: the mode first", [](ViSession v) { return Brask_Meas_Channel(v, 2); }, kModeCw,
       kNotInThisMode, nullptr},
  };
  // Each case runs with current_mode set from its row. A null wire with status 0, as for the AIMS
  // version and the longest mode name, checks only the status.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(Commands, CommandTextsUpToTheLimitAreSent) {
  // 191 characters is the longest name the setter table accepts; one more is refused there as
  // "mode too long".
  const std::string mode = "INT" + std::string(188, 'X');  // ":INST " and this: 197 characters
  EXPECT_EQ(Brask_Instrument(vi, mode.c_str()), 0);
  EXPECT_EQ(fake.io().written(), ":INST " + mode + "\r\n");
}

// The wait is preset to 0.5, but the clock advances only 0.08, so the setter replaces the wait
// before its write.
TEST_F(Commands, SettersSetTheWaitBeforeWriting) {
  waittime = 0.5;
  EXPECT_EQ(Brask_Inst_Port(vi, 1), 0);
  EXPECT_DOUBLE_EQ(clock_.seconds(), 0.08);
}

// ADS-B Out setters build the command in OutBuffer before the range check, so the refused count 11
// still shows up there. The instrument setter refuses PROG1 65 before building anything, so the
// buffer keeps "previous".
TEST_F(Commands, RefusedAdsbOutArgumentStillFormatsTheCommand) {
  copy_bounded(OutBuffer, "previous");
  EXPECT_EQ(Brask_AdsbO_Meas_History_Count(vi, 11), param_out_of_range(2));
  EXPECT_STREQ(OutBuffer, ":ADSBO:MEAS:MODES:EXT:HIST:COUN 11");
  copy_bounded(OutBuffer, "previous");
  EXPECT_EQ(Brask_Inst_Prog1(vi, 65), param_out_of_range(2));
  EXPECT_STREQ(OutBuffer, "previous");
}

TEST_F(Commands, CommunicationBufferResetWaitsASecondEvenWhenTheWriteFails) {
  waittime = 0.2;
  // Both scripted writes fail, so the first reset returns kErrorIo.
  fake.io().write_statuses = {vio::kErrorIo, vio::kErrorIo};
  EXPECT_EQ(Brask_Sys_Comm_Buffer_Rst(vi), vio::kErrorIo);
  // A full second passes even though the write failed.
  EXPECT_DOUBLE_EQ(clock_.seconds(), 1.0);
  // The wait the reset uses does not replace waittime, which is still 0.2 afterwards.
  EXPECT_DOUBLE_EQ(waittime, 0.2);
  EXPECT_EQ(Brask_Sys_Comm_Buffer_Rst(vi), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:RES:CBUF\r\n");
  // The successful second reset adds 1.2 s, taking the clock from 1.0 to 2.2.
  EXPECT_NEAR(clock_.seconds(), 2.2, 1e-9);  // the TCP/IP wait keeps the earlier value
}

// In CW the reset is refused before the decoder state is touched. In ADS-B Out it sets
// last_opstatus_subtype to 99 even when the write then fails.
TEST_F(Commands, MinMaxResetRestartsTheDecoderOnlyInItsModes) {
  codec::last_opstatus_subtype = 0;
  current_mode = kModeCw;
  EXPECT_EQ(Brask_Meas_MinMaxReset(vi), kNotInThisMode);
  EXPECT_EQ(codec::last_opstatus_subtype, 0);
  current_mode = kModeAdsbo;
  fake.io().write_statuses = {vio::kErrorIo, vio::kErrorIo};
  EXPECT_EQ(Brask_Meas_MinMaxReset(vi), vio::kErrorIo);
  EXPECT_EQ(codec::last_opstatus_subtype, 99);
}

// Readers ---------------------------------------------------------------------------------

TEST_F(Commands, ReadersConvertReplyValues) {
  // Each output starts at a sentinel, so a check can tell a value the reader wrote from one it
  // left alone.
  short s1 = -5, s2 = -5;
  double top = -1, bottom = -1;
  char text[80] = "old";

  // "--" converts to 0.0. The outputs are passed bottom first, then top.
  fake.io().reads = {{"TOP=1.5;BOTT=--\r\n"}};
  EXPECT_GE(Brask_read_Inst_Direct(vi, &bottom, &top), 0);
  EXPECT_DOUBLE_EQ(top, 1.5);
  EXPECT_DOUBLE_EQ(bottom, 0.0);
  EXPECT_EQ(fake.io().written(), ":CAL:MAN:CLOSS:DIR?\r\n");
  // The reader asks for 100 bytes.
  EXPECT_EQ(fake.io().log.back(), "read 100");

  fake.io().reads = {{"TOP=-3.25;BOTT=4\r\n"}};
  EXPECT_GE(Brask_read_Inst_Antenna(vi, &bottom, &top), 0);
  EXPECT_DOUBLE_EQ(top, -3.25);
  EXPECT_DOUBLE_EQ(bottom, 4.0);

  fake.io().reads = {{"PORT=ANT\r\n"}};
  EXPECT_GE(Brask_read_Inst_Port(vi, &s1), 0);
  EXPECT_EQ(s1, 1);
  fake.io().reads = {{"PORT=DIRECT\r\n"}};
  // Only the exact words convert: "DIRECT" gives kNotInThisMode, and s1 keeps its earlier 1.
  EXPECT_EQ(Brask_read_Inst_Port(vi, &s1), kNotInThisMode);
  EXPECT_EQ(s1, 1);

  fake.io().reads = {{"UPOW=IND\r\n"}};
  EXPECT_GE(Brask_read_Inst_UPower(vi, &s1), 0);
  EXPECT_EQ(s1, 1);
  fake.io().reads = {{"COH=COH\r\n"}};
  EXPECT_GE(Brask_read_Inst_Coherency(vi, &s1), 0);
  EXPECT_EQ(s1, 0);

  // A lower-case "off" still converts to 1, because only the exact "OFF" gives 0.
  fake.io().reads = {{"STAT=off;DEL=42\r\n"}};
  EXPECT_GE(Brask_read_Inst_Sense_Recovery(vi, &s1, &s2), 0);
  EXPECT_EQ(s1, 1);  // anything but exactly "OFF"
  EXPECT_EQ(s2, 42);

  s1 = 7;
  fake.io().reads = {{"TBAS=GPS\r\n"}};
  // An unknown time base word returns the read's own status, not an error, and leaves s1 at 7.
  EXPECT_EQ(Brask_read_Inst_Setup(vi, &s1), vio::kSuccessTermChar);
  EXPECT_EQ(s1, 7);
  fake.io().reads = {{"TBAS=INT\r\n"}};
  EXPECT_GE(Brask_read_Inst_Setup(vi, &s1), 0);
  EXPECT_EQ(s1, 1);

  // "--" becomes 0 for a short output.
  fake.io().reads = {{"PROG1=--;PROG2=12\r\n"}};
  EXPECT_GE(Brask_read_Inst_Progout(vi, &s1, &s2), 0);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 12);

  // This reader reads 20 bytes; the preset wait does not change the read size.
  waittime = 0.5;
  fake.io().reads = {{"INST=ADSBO\r\n"}};
  EXPECT_GE(Brask_readInst(vi, text), 0);
  EXPECT_STREQ(text, "ADSBO");
  EXPECT_EQ(fake.io().log.back(), "read 20");

  fake.io().reads = {{"STAT=ON\r\n"}};
  EXPECT_GE(Brask_read_AdsbO_Meas_History_State(vi, &s1), 0);
  EXPECT_EQ(s1, 1);
  // The history state reader asks for 512 bytes.
  EXPECT_EQ(fake.io().log.back(), "read 512");
  // Lower-case "on" gives 0: unlike the recovery state, this reader matches "ON" exactly.
  fake.io().reads = {{"SYNC=on\r\n"}};
  EXPECT_GE(Brask_read_AdsbO_Meas_History_Sync(vi, &s1), 0);
  EXPECT_EQ(s1, 0);
  fake.io().reads = {{"COUN=7\r\n"}};
  EXPECT_GE(Brask_read_AdsbO_Meas_History_Count(vi, &s1), 0);
  EXPECT_EQ(s1, 7);

  fake.io().reads = {{"CHAN=BOTT;SPUL=3;MODES=P1,P2\r\n"}};
  EXPECT_GE(Brask_read_AdsbO_Meas_Setup(vi, &s1, &s2, text), 0);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 3);
  EXPECT_STREQ(text, "P1");  // value 3 is the first piece of the Mode S field

  fake.io().reads = {{"AVG=9\r\n"}};
  EXPECT_GE(Brask_read_AdsbO_Meas_Avg_Ch_Setup(vi, &s1), 0);
  EXPECT_EQ(s1, 9);
  fake.io().reads = {{"POW=-12.75\r\n"}};
  EXPECT_GE(Brask_read_AdsbO_Meas_Avg_Ch_Power(vi, &top), 0);
  EXPECT_DOUBLE_EQ(top, -12.75);
}

// The 32-bit values of the readers: a reply beyond 32 bits is malformed, the value is left.
TEST_F(Commands, ThirtyTwoBitReplyValuesBeyondTheirRangeAreMalformed) {
  // Value and its sentinel 7 are shared by every case, and the other outputs just take whatever is
  // parsed.
  long value = 7, other = 0;
  short a = 0, b = 0, c = 0;
  double d = 0;
  char text[kValueSize] = "";
  const struct {
    const char* what;
    const char* reply;
    std::function<long()> read;
  } cases[] = {
      {"baud rate", "BAUD=5000000000;PAR=NONE;STOP=1;BITS=8\r\n",
       [&] { return Brask_read_Sys_Serial(vi, &value, &a, &b, &c); }},
      {"table SIF altitude", "CODE=1200;ACT=1200;ALT=5000000000;SRC=PANEL;FMT=IDEN;XPLS=ON\r\n",
       [&] { return Brask_read_Inter_Table_Sif(vi, &other, &other, &value, &a, &b, text); }},
      {"SIF altitude", "CODE=0x1200;XPLS=ON;FMT=IDEN;ALT=5000000000\r\n",
       [&] { return Brask_read_Trans_Meas_Sif(vi, &a, &value, &b, text); }},
      {"TACAN velocity", "VEL=5000000000;DIR=IN\r\n", [&] { return Brask_read_Tacan_Velocity(vi, &value, text); }},
      {"TACAN 15 Hz modulation", "M15=5000000000;M135=1;OFFS=1.5;PH=2\r\n",
       [&] { return Brask_read_Tacan_Modulation(vi, &value, &other, &d, &other); }},
  };
  for (const auto& k : cases) {
    // Value is reset so each case checks that its own read left it at 7.
    value = 7;
    fake.io().reads = {{k.reply}};
    EXPECT_EQ(k.read(), kInterpretResponse) << k.what;
    EXPECT_EQ(value, 7) << k.what;
  }
}

// A reply number its output cannot hold is a malformed reply, never a wrapped value.
TEST_F(Commands, NumbersTheirOutputCannotHoldAreMalformedReplies) {
  // Two one-row commands, one with a whole-number output and one with a real output, run against
  // four output types to probe the range checks.
  static constexpr Command kWhole{.text = ":N?", .reply_bytes = 100, .params = {out_number(1)}};
  static constexpr Command kReal{.text = ":R?", .reply_bytes = 100, .params = {out_real(1)}};
  // Short names for the two statuses the cases expect.
  constexpr long kMalformed = kInterpretResponse;
  constexpr long kRead = vio::kSuccessTermChar;
  const struct {
    const Command* row;
    const char* value;
    long as_short, as_int, as_long, as_ulong;  // status per output; the value when read is the text's
  } cases[] = {
      {&kWhole, "32767", kRead, kRead, kRead, kRead},
      {&kWhole, "-32768", kRead, kRead, kRead, kMalformed},
      {&kWhole, "32768", kMalformed, kRead, kRead, kRead},
      {&kWhole, "2147483647", kMalformed, kRead, kRead, kRead},
      {&kWhole, "2147483648", kMalformed, kMalformed, kMalformed, kRead},
      {&kWhole, "-2147483648", kMalformed, kRead, kRead, kMalformed},
      {&kWhole, "-2147483649", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kWhole, "4294967295", kMalformed, kMalformed, kMalformed, kRead},
      {&kWhole, "5000000000", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kWhole, "99999999999", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kWhole, "99999999999999999999", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kWhole, "-1", kRead, kRead, kRead, kMalformed},
      {&kReal, "-32768.9", kRead, kRead, kRead, kMalformed},
      {&kReal, "32768.0", kMalformed, kRead, kRead, kRead},
      {&kReal, "5000000000.0", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kReal, "1e20", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kReal, "1e999", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kReal, "inf", kMalformed, kMalformed, kMalformed, kMalformed},
      {&kReal, "nan", kMalformed, kMalformed, kMalformed, kMalformed},
  };
  for (const auto& c : cases) {
    const std::string reply = std::string("V=") + c.value + "\r\n";
    // Expected value for a successful read: the text parsed as a double and cast to long, which
    // truncates toward zero. For example -32768.9 becomes -32768, which still fits a short.
    const double number = std::strtod(c.value, nullptr);
    // The clamp to ±1e18 keeps the cast defined for huge values and infinity. Such values are
    // refused anyway, so the result is never compared.
    const long whole = static_cast<long>(std::fmax(std::fmin(number, 1e18), -1e18));
    short s = 7;
    int i = 7;
    long l = 7;
    unsigned long u = 7;
    // Four copies of the reply, one for each run below.
    fake.io().reads = {{reply}, {reply}, {reply}, {reply}};
    EXPECT_EQ(run(*c.row, vi, &s), c.as_short) << c.value;
    EXPECT_EQ(s, c.as_short == kRead ? whole : 7) << c.value;
    EXPECT_EQ(run(*c.row, vi, &i), c.as_int) << c.value;
    EXPECT_EQ(i, c.as_int == kRead ? whole : 7) << c.value;
    EXPECT_EQ(run(*c.row, vi, &l), c.as_long) << c.value;
    EXPECT_EQ(l, c.as_long == kRead ? whole : 7) << c.value;
    EXPECT_EQ(run(*c.row, vi, &u), c.as_ulong) << c.value;
    // On a successful read the unsigned output gets the same whole value, cast to unsigned.
    EXPECT_EQ(u, c.as_ulong == kRead ? static_cast<unsigned long>(whole) : 7ul) << c.value;
  }

  // Real outputs take any finite number; an underflow is a tiny number, not an error.
  double d = 7;
  // Overflowing, infinite and NaN texts are refused for a double output, which keeps 7.
  for (const char* bad : {"1e999", "-1e999", "inf", "nan"}) {
    fake.io().reads = {{std::string("POW=") + bad + "\r\n"}};
    EXPECT_EQ(Brask_read_AdsbO_Meas_Avg_Ch_Power(vi, &d), kMalformed) << bad;
    EXPECT_EQ(d, 7) << bad;
  }
  // 1e-999 underflows to a value at or near 0.0 and is accepted with the normal read status.
  fake.io().reads = {{"POW=1e-999\r\n"}};
  EXPECT_EQ(Brask_read_AdsbO_Meas_Avg_Ch_Power(vi, &d), kRead);
  EXPECT_NEAR(d, 0.0, 1e-300);
  // The count does not fit a short, so the read is refused and count keeps 3.
  fake.io().reads = {{"COUN=99999999999\r\n"}};
  short count = 3;
  EXPECT_EQ(Brask_read_AdsbO_Meas_History_Count(vi, &count), kMalformed);
  EXPECT_EQ(count, 3);
}

// The port query sets a wait of 0.08. The history count query keeps the preset 0.5, so the clock
// goes from 0.08 to 0.58.
TEST_F(Commands, QueriesOfThisFamilySetOrKeepTheWait) {
  waittime = 0.5;
  fake.io().reads = {{"PORT=DIR\r\n"}};
  short port = 0;
  EXPECT_GE(Brask_read_Inst_Port(vi, &port), 0);
  EXPECT_DOUBLE_EQ(clock_.seconds(), 0.08);
  waittime = 0.5;
  fake.io().reads = {{"COUN=3\r\n"}};
  EXPECT_GE(Brask_read_AdsbO_Meas_History_Count(vi, &port), 0);
  EXPECT_DOUBLE_EQ(clock_.seconds(), 0.58);
}

// With no scripted reply the read times out and neither output changes.
TEST_F(Commands, FailedQueryLeavesOutputs) {
  double top = 8, bottom = 9;
  fake.io().reads = {};
  EXPECT_EQ(Brask_read_Inst_Direct(vi, &bottom, &top), vio::kErrorTimeout);
  EXPECT_DOUBLE_EQ(top, 8);
  EXPECT_DOUBLE_EQ(bottom, 9);
  short v = 4;
  // The AIMS version reader returns 0 and leaves v at 4.
  EXPECT_EQ(Brask_read_Inst_Aims_Version(vi, &v), 0);
  EXPECT_EQ(v, 4);
}

// Each mode queries with its own prefix, and CW or NONE is refused before any I/O. A time-out
// keeps all six outputs. A reading marked "--" becomes -9999.99, and a deviation that is exactly
// "--" becomes 0.0.
TEST_F(Commands, PulsePowerByModeAndWithoutValues) {
  const struct {
    const char* what;
    int mode;
    const char* reply;
    long status;
    const char* wire;  // nullptr: nothing sent
    double out[6];     // 7.0: left as it was
  } cases[] = {
      {"INT",
       kModeInt,
       "POW=-10.5,-12.25,-9;STD=0.5,0.25,0.75\r\n",
       vio::kSuccessTermChar,
       ":INT:MEAS:PULS:POW?",
       {-10.5, -12.25, -9.0, 0.5, 0.25, 0.75}},
      {"TRAN",
       kModeTran,
       "POW=1,2,3,4,5,6\r\n",
       vio::kSuccessTermChar,
       ":TRAN:MEAS:PULS:POW?",
       {1, 2, 3, 4, 5, 6}},
      {"TAC",
       kModeTac,
       "POW=1,2,3,4,5,6\r\n",
       vio::kSuccessTermChar,
       ":TAC:MEAS:PULS:POW?",
       {1, 2, 3, 4, 5, 6}},
      // A reading holding "--" has no value even where a number leads; a deviation only
      // when it is exactly "--".
      {"ADSBO without values",
       kModeAdsbo,
       "POW=--,-12.5--,x--;STD=--,1.5--,0.0\r\n",
       vio::kSuccessTermChar,
       ":ADSBO:MEAS:PULS:POW?",
       {-9999.99, -9999.99, -9999.99, 0.0, 1.5, 0.0}},
      {"CW", kModeCw, "", kNotInThisMode, nullptr, {7, 7, 7, 7, 7, 7}},
      {"NONE", kModeNone, "", kNotInThisMode, nullptr, {7, 7, 7, 7, 7, 7}},
      {"time-out", kModeInt, nullptr, vio::kErrorTimeout, ":INT:MEAS:PULS:POW?", {7, 7, 7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    fake.io().clear_record();
    fake.io().reads.clear();
    // Only non-empty replies are scripted, so the time-out case has nothing to read.
    if (c.reply && *c.reply) fake.io().reads = {{c.reply}};
    current_mode = c.mode;
    double v[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(Brask_Meas_Pulse_Power(vi, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), c.status) << c.what;
    if (c.wire) {
      // Only the first write is compared, which is enough for the time-out case too.
      EXPECT_EQ(fake.io().writes.at(0), std::string(c.wire) + "\r\n") << c.what;
      // Pulse power asks for 100 bytes.
      EXPECT_EQ(fake.io().log.back(), "read 100") << c.what;
    } else {
      // For the refused modes the log shows no I/O at all.
      EXPECT_TRUE(fake.io().log.empty()) << c.what;
    }
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(v[i], c.out[i]) << c.what << " output " << i + 1;
  }
}

// Pulse power keeps the preset 0.5 wait, putting the clock at 0.5. The channel setter then sets
// 0.08, which brings it to 0.58.
TEST_F(Commands, PulsePowerKeepsTheWaitAndChannelSetsIt) {
  current_mode = kModeInt;
  waittime = 0.5;
  fake.io().reads = {{"POW=1,2,3,4,5,6\r\n"}};
  double v[6];
  EXPECT_GE(Brask_Meas_Pulse_Power(vi, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  EXPECT_DOUBLE_EQ(clock_.seconds(), 0.5);
  waittime = 0.5;
  EXPECT_EQ(Brask_Meas_Channel(vi, 1), 0);
  EXPECT_NEAR(clock_.seconds(), 0.58, 1e-9);
}

// The history type reader asks for 1024 bytes in one read.
TEST_F(Commands, HistoryReaderReadsTheWholeReplyAtOnce) {
  unsigned long count[10];
  char data[10][50], time[10][20];
  short channel[10], type[10] = {};
  fake.io().reads = {{"COUN=1; DATA=0x8DA1B2C3990C7A8D2004E1A2B3C4; TIME=12.5; CHAN=BOTT; TYPE=4\r\n"}};
  EXPECT_EQ(Brask_read_AdsbO_Meas_HistoryType(vi, count, data, time, channel, type), vio::kSuccessTermChar);
  EXPECT_EQ(fake.io().written(), ":ADSBO:MEAS:MODES:EXT:HTYP?\r\n");
  EXPECT_EQ(fake.io().log.back(), "read 1024");
  EXPECT_EQ(count[0], 1u);
  EXPECT_STREQ(data[0], "8DA1B2C3990C7A8D2004E1A2B3C4");
  EXPECT_STREQ(time[0], "12.5");
  // "BOTT" becomes 1.
  EXPECT_EQ(channel[0], 1);
  EXPECT_EQ(type[0], 4);
  // Count 0 in the second entry follows the single entry the reply carries.
  EXPECT_EQ(count[1], 0u);

  count[0] = 5;
  fake.io().clear_record();
  fake.io().reads = {};
  // The time-out leaves count[0] at 5 and sends the query only once.
  EXPECT_EQ(Brask_read_AdsbO_Meas_History(vi, count, data, time, channel), vio::kErrorTimeout);
  EXPECT_EQ(fake.io().writes.size(), 1u);  // no re-send for the history
  EXPECT_EQ(count[0], 5u);
}

// Format 0 and 12 are refused before any write. For the combined values: if the top value is 0 the
// bottom one is used, if the bottom is 0 the top one, and only when both are non-zero the reply's
// own COMB value.
TEST_F(Commands, ExtendedSquitterMeasurement) {
  short flag = -1;
  char data[80];
  long cnt[3];
  double v[9];
  auto read = [&](short fmt) {
    return Brask_read_AdsbO_Meas_MS_Ext_Squitter(vi, fmt, &flag, data, &cnt[0], &cnt[1], &cnt[2], &v[0],
                                                 &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
  };
  EXPECT_EQ(read(0), param_out_of_range(2));
  EXPECT_EQ(read(12), param_out_of_range(2));
  EXPECT_TRUE(fake.io().writes.empty());

  fake.io().reads = {{"FLAG=1;DATA=0x8DA1;CNT=5,6,11;TOP=0.0,0.5,2.0;BTM=5.0,1.0,--;COMB=9.0,9.5,9.9\r\n"}};
  // Format 8 sends the CAPOS query and asks for 255 bytes.
  EXPECT_GE(read(8), 0);
  EXPECT_EQ(fake.io().written(), ":ADSBO:MEAS:MODES:EXT:CAPOS?\r\n");
  EXPECT_EQ(fake.io().log.back(), "read 255");
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(data, "8DA1");
  EXPECT_EQ(cnt[0], 5);
  EXPECT_EQ(cnt[2], 11);
  EXPECT_DOUBLE_EQ(v[1], 0.5);
  EXPECT_DOUBLE_EQ(v[5], 0.0);  // "--"
  EXPECT_DOUBLE_EQ(v[6], 5.0);  // top current 0.0: the bottom value, whatever value 12 holds
  EXPECT_DOUBLE_EQ(v[7], 9.5);  // both minima non-zero: the reply's own value
  EXPECT_DOUBLE_EQ(v[8], 2.0);  // bottom maximum 0.0: the top value

  // A number an output cannot hold refuses the whole reply and leaves every output.
  for (const char* bad : {"FLAG=70000;DATA=0x1;CNT=1,1,1;TOP=1,1,1;BTM=1,1,1;COMB=1,1,1\r\n",
                          "FLAG=1;DATA=0x1;CNT=1,99999999999999999999,1;TOP=1,1,1;BTM=1,1,1;COMB=1,1,1\r\n",
                          "FLAG=1;DATA=0x1;CNT=1,1,1;TOP=1,1,1;BTM=1,1e400,1;COMB=1,1,1\r\n",
                          "FLAG=1;DATA=0x1;CNT=1,1,1;TOP=1,1,1;BTM=1,1,1;COMB=1,nan,1\r\n"}) {
    fake.io().reads = {{bad}};
    EXPECT_EQ(read(8), kInterpretResponse) << bad;
    EXPECT_EQ(flag, 1) << bad;
    EXPECT_STREQ(data, "8DA1") << bad;
    EXPECT_EQ(cnt[1], 6) << bad;
    EXPECT_DOUBLE_EQ(v[4], 1.0) << bad;
    EXPECT_DOUBLE_EQ(v[7], 9.5) << bad;
  }
  // A combined value that is not used is not looked at.
  fake.io().reads = {{"FLAG=1;DATA=0x1;CNT=1,1,1;TOP=0,0,0;BTM=1,1,1;COMB=1e400,nan,inf\r\n"}};
  EXPECT_GE(read(8), 0);
  EXPECT_DOUBLE_EQ(v[7], 1.0);

  // "--" and "x" convert to 0. The DATA text without "0x" is kept as it is. v[6] has non-zero top
  // and bottom, so it takes COMB's "--", which is 0.
  fake.io().reads = {{"FLAG=--;DATA=ABCD;CNT=--,x,3;TOP=1,1,1;BTM=1,1,1;COMB=--,--,--\r\n"}};
  EXPECT_GE(read(1), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_STREQ(data, "ABCD");
  EXPECT_EQ(cnt[0], 0);
  EXPECT_EQ(cnt[1], 0);
  EXPECT_DOUBLE_EQ(v[6], 0.0);
}

}  // namespace
}  // namespace brask
