// The interrogator command table: arguments to wire text or status by mode, replies to
// outputs by mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/brask/commands.h"
#include "driver/codec/state.h"
#include "tests/driver/brask/command_fixture.h"

namespace brask {
namespace {

using testing::SetterCase;
// Runs on the CommandTest fixture, whose fake, vi, current_mode and clock_ members all the checks
// below use.
class InterrogatorCommands : public testing::CommandTest {};

TEST_F(InterrogatorCommands, SettersWriteTheirCommandOrRefuse) {
  // Each case gives a label, the call, the mode set before it, the expected status and the
  // expected command text (nullptr where nothing is sent). A refusal such as "mode lower case"
  // must therefore leave the wire untouched.
  const SetterCase cases[] = {
      {"mode ECHO", [](ViSession v) { return Brask_Inter_Mode(v, "ECHO"); }, kModeTran, 0, ":INT:MODE ECHO"},
      {"mode lower case", [](ViSession v) { return Brask_Inter_Mode(v, "echo"); }, kModeInt, param_out_of_range(2),
       nullptr},
      // The echo level's range follows the mode and is reported before the mode.
      {"echo 4 TAC", [](ViSession v) { return Brask_Echo_Amp(v, 4.0); }, kModeTac, param_out_of_range(2), nullptr},
      {"echo 4 INT", [](ViSession v) { return Brask_Echo_Amp(v, 4.0); }, kModeInt, 0, ":INT:ECHO:AMPL 4.00"},
      {"echo 3 TAC", [](ViSession v) { return Brask_Echo_Amp(v, 3.0); }, kModeTac, 0, ":TAC:ECHO:AMPL 3.00"},
      {"echo -3 TRAN", [](ViSession v) { return Brask_Echo_Amp(v, -3.0); }, kModeTran, kNotInThisMode, nullptr},
      {"echo 6 TRAN", [](ViSession v) { return Brask_Echo_Amp(v, 6.0); }, kModeTran, param_out_of_range(2), nullptr},
      {"echo delay 15", [](ViSession v) { return Brask_Inter_Echo_Delay(v, 15.0); }, kModeNone, 0,
       ":INT:ECHO:DEL 15.000"},
      {"echo delay 15.5", [](ViSession v) { return Brask_Inter_Echo_Delay(v, 15.5); }, kModeInt,
       param_out_of_range(2), nullptr},
      {"gate on", [](ViSession v) { return Brask_Inter_Gate(v, 1); }, kModeCw, 0, ":INT:GATE ON"},
      {"gate 2", [](ViSession v) { return Brask_Inter_Gate(v, 2); }, kModeInt, param_out_of_range(2), nullptr},
      {"suppressor gate off", [](ViSession v) { return Brask_Inter_Suppressor_Gate(v, 0); }, kModeInt, 0,
       ":INT:SUPP:GATE OFF"},
      {"suppressor in on", [](ViSession v) { return Brask_Inter_Suppressor_In(v, 1); }, kModeInt, 0,
       ":INT:SUPP:IN ON"},
      {"bottom delay -1", [](ViSession v) { return Brask_Inter_Bottom_Delay(v, -1.0); }, kModeInt, 0,
       ":INT:GEN:BDEL -1.000"},
      {"bottom delay 1.01", [](ViSession v) { return Brask_Inter_Bottom_Delay(v, 1.01); }, kModeInt,
       param_out_of_range(2), nullptr},
  };
  // Checks every case in order against the fake's record.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(InterrogatorCommands, EchoReadBackByMode) {
  // Outputs start at 7 so that a field the reply lacks shows up as unchanged.
  short state = 7;
  double amp = 7, delay = 7;
  current_mode = kModeInt;
  fake.io().reads = {{"AMPL=-2.5;DEL=3.25\r\n"}};
  EXPECT_GE(Brask_read_AmpDelay(vi, &state, &amp, &delay), 0);
  EXPECT_EQ(fake.io().written(), ":INT:ECHO?\r\n");
  // The INT echo reply has no STAT field, so state keeps its earlier 7.
  EXPECT_EQ(state, 7);
  EXPECT_DOUBLE_EQ(amp, -2.5);
  EXPECT_DOUBLE_EQ(delay, 3.25);

  current_mode = kModeTac;
  fake.io().clear_record();
  fake.io().reads = {{"STAT=ON;AMPL=1.5\r\n"}};
  EXPECT_GE(Brask_read_AmpDelay(vi, &state, &amp, &delay), 0);
  EXPECT_EQ(fake.io().written(), ":TAC:ECHO?\r\n");
  EXPECT_EQ(state, 1);
  EXPECT_DOUBLE_EQ(amp, 1.5);
  // The TAC reply has no DEL field, so delay keeps 3.25 from the INT read above.
  EXPECT_DOUBLE_EQ(delay, 3.25);

  current_mode = kModeAdsbo;
  fake.io().clear_record();
  EXPECT_EQ(Brask_read_AmpDelay(vi, &state, &amp, &delay), kNotInThisMode);
  // The ADSBO refusal comes before any I/O, so not even the query appears in log.
  EXPECT_TRUE(fake.io().log.empty());

  current_mode = kModeNone;
  char mode[80];
  fake.io().reads = {{"MODE=PAMP\r\n"}};
  EXPECT_GE(Brask_read_Inter_Mode(vi, mode), 0);
  EXPECT_STREQ(mode, "PAMP");
  fake.io().reads = {{"GATE=on\r\n"}};
  EXPECT_GE(Brask_read_Inter_Gate(vi, &state), 0);
  // The mode and gate readers are driven with current_mode at kModeNone and still query.
  EXPECT_EQ(state, 0);  // only exactly "ON" is on
}


TEST_F(InterrogatorCommands, TriggerGeneratorAndTableSetters) {
  // Status for an out-of-range second argument; the first argument is the session.
  constexpr long kRange2 = param_out_of_range(2);
  const SetterCase cases[] = {
      // Triggers: wrong mode before the range.
      {"target 0 TRAN", [](ViSession v) { return Brask_Inter_Trigger_Out_Target(v, 0); }, kModeTran,
       kConfigurationError, nullptr},
      {"target 12 INT", [](ViSession v) { return Brask_Inter_Trigger_Out_Target(v, 12); }, kModeInt, 0,
       ":INT:TRIG:OUT:TARG 12"},
      {"target 13 INT", [](ViSession v) { return Brask_Inter_Trigger_Out_Target(v, 13); }, kModeInt, kRange2,
       nullptr},
      {"position 8000 TAC", [](ViSession v) { return Brask_Trigger_Out_Position(v, 8000.0); }, kModeTac, 0,
       ":TAC:TRIG:OUT:POS 8000.000"},
      {"position CW", [](ViSession v) { return Brask_Trigger_Out_Position(v, 1.0); }, kModeCw, kConfigurationError,
       nullptr},
      {"location INT", [](ViSession v) { return Brask_Trigger_Out_Location(v, 1); }, kModeTran, 0,
       ":TRAN:TRIG:OUT:LOC INT"},
      {"trigger in on", [](ViSession v) { return Brask_Trans_Trigger_In(v, 1); }, kModeNone, 0, ":TRAN:TRIG:IN ON"},
      {"trigger delay 65.5", [](ViSession v) { return Brask_Trans_Trigger_In_Delay(v, 65.5); }, kModeInt, 0,
       ":TRAN:TRIG:IN:DEL 65.500"},
      {"trigger delay 65.6", [](ViSession v) { return Brask_Trans_Trigger_In_Delay(v, 65.6); }, kModeInt, kRange2,
       nullptr},
      {"suppressor INT", [](ViSession v) { return Brask_Tran_Suppressor(v, 1); }, kModeInt, kConfigurationError,
       nullptr},
      {"suppressor width", [](ViSession v) { return Brask_Tran_Supp_Width(v, 0.25); }, kModeTran, 0,
       ":TRAN:GEN:SUPP:WIDT 0.250"},
      {"suppressor position -41", [](ViSession v) { return Brask_Tran_Supp_Position(v, -41); }, kModeTran, kRange2,
       nullptr},
      // Measurement set-up
      {"samples 200 TAC", [](ViSession v) { return Brask_Meas_Samples(v, 200); }, kModeTac, 0,
       ":TAC:MEAS:SET:SAMP 200"},
      {"samples TRAN", [](ViSession v) { return Brask_Meas_Samples(v, 5); }, kModeTran, kConfigurationError, nullptr},
      {"meas mode MODES", [](ViSession v) { return Brask_Inter_Meas_Mode(v, "MODES"); }, kModeCw, 0,
       ":INT:MEAS:SET:MODE MODES"},
      {"meas mode NONE", [](ViSession v) { return Brask_Inter_Meas_Mode(v, "NONE"); }, kModeInt, kRange2, nullptr},
      // Generator: the frequency's range follows the mode; no text in NONE mode.
      {"freq 955 INT", [](ViSession v) { return Brask_Gen_Freq(v, 955.0); }, kModeInt, 0, ":INT:GEN:FREQ 955.000"},
      {"freq 955 TAC", [](ViSession v) { return Brask_Gen_Freq(v, 955.0); }, kModeTac, kRange2, nullptr},
      {"freq NONE", [](ViSession v) { return Brask_Gen_Freq(v, 1000.0); }, kModeNone, kNotInThisMode, nullptr},
      {"bottom direct 0", [](ViSession v) { return Brask_Gen_Power_Bot(v, 0, 0.0); }, kModeTran, 0,
       ":TRAN:GEN:POW:BOTT:DIR 0.00"},
      {"bottom direct 5", [](ViSession v) { return Brask_Gen_Power_Bot(v, 0, 5.0); }, kModeInt,
       param_out_of_range(3), nullptr},
      {"bottom antenna 30", [](ViSession v) { return Brask_Gen_Power_Bot(v, 1, 30.0); }, kModeCw, 0,
       ":CW:GEN:POW:BOTT:ANT 30.00"},
      {"bottom port 2", [](ViSession v) { return Brask_Gen_Power_Bot(v, 2, -200.0); }, kModeInt,
       param_out_of_range(3), nullptr},
      {"cw offset", [](ViSession v) { return Brask_Gen_CW_Frequency(v, "SPAC"); }, kModeCw, 0, ":CW:GEN:OFFS SPAC"},
      {"cw offset TAC", [](ViSession v) { return Brask_Gen_CW_Frequency(v, "NOM"); }, kModeTac, kConfigurationError,
       nullptr},
      {"sls", [](ViSession v) { return Brask_Inter_Sls(v, "RESP"); }, kModeInt, 0, ":INT:SLS RESP"},
      // Interference pulse: the position's range follows the mode.
      {"interference -44 TRAN", [](ViSession v) { return Brask_Interference_Pulse_Position(v, -44.0); }, kModeTran,
       0, ":TRAN:INT:POS -44.000"},
      {"interference -44 INT", [](ViSession v) { return Brask_Interference_Pulse_Position(v, -44.0); }, kModeInt,
       kRange2, nullptr},
      {"interference state CW", [](ViSession v) { return Brask_Interference_Pulse_State(v, 1); }, kModeCw,
       kNotInThisMode, nullptr},
      {"interference format", [](ViSession v) { return Brask_Interference_Pulse_Format(v, "X"); }, kModeInt, 0,
       nullptr},
      // Reply tables
      {"table 12 TRAN", [](ViSession v) { return Brask_Table(v, 12); }, kModeTran, 0, ":TRAN:TABL 12"},
      {"table 13", [](ViSession v) { return Brask_Table(v, 13); }, kModeInt, kRange2, nullptr},
      {"table source INT", [](ViSession v) { return Brask_Inter_Table_Source(v, 1); }, kModeInt, 0,
       ":INT:TABL:SOUR INT"},
      {"efficiency 100", [](ViSession v) { return Brask_Inter_Table_Efficiency(v, 100); }, kModeInt, 0,
       ":INT:TABL:EFF 100"},
      {"sif code 4095", [](ViSession v) { return Brask_Inter_Table_Sif_Code(v, 4095); }, kModeInt, 0,
       ":INT:TABL:SIF:CODE 7777"},
      {"sif code 8", [](ViSession v) { return Brask_Inter_Table_Sif_Code(v, 8); }, kModeInt, 0,
       ":INT:TABL:SIF:CODE 0010"},
      {"sif code 4096", [](ViSession v) { return Brask_Inter_Table_Sif_Code(v, 4096); }, kModeInt, kRange2, nullptr},
      {"altitude -1000", [](ViSession v) { return Brask_Inter_Table_Sif_Alt(v, -1000); }, kModeInt, 0,
       ":INT:TABL:SIF:MODEC:ALT -1000"},
      {"altitude -1001", [](ViSession v) { return Brask_Inter_Table_Sif_Alt(v, -1001); }, kModeInt, kRange2, nullptr},
      {"altitude 126701", [](ViSession v) { return Brask_Inter_Table_Sif_Alt(v, 126701); }, kModeInt, kRange2,
       nullptr},
      {"sif format EMER", [](ViSession v) { return Brask_Inter_Table_Sif_Fmt(v, 2); }, kModeInt, 0,
       ":INT:TABL:SIF:FORM EMER"},
      {"address TRAN", [](ViSession v) { return Brask_Table_ModeS_Address(v, 0xABCDEF); }, kModeTran, 0,
       ":TRAN:TABL:MODES:ADDR 0xABCDEF"},
      {"address padded", [](ViSession v) { return Brask_Table_ModeS_Address(v, 0x1234); }, kModeInt, 0,
       ":INT:TABL:MODES:ADDR 0x001234"},
      {"address -1 INT", [](ViSession v) { return Brask_Table_ModeS_Address(v, -1); }, kModeInt, kRange2, nullptr},
      {"address -1 CW", [](ViSession v) { return Brask_Table_ModeS_Address(v, -1); }, kModeCw, kNotInThisMode,
       nullptr},
      {"data short", [](ViSession v) { return Brask_Inter_Table_ModeS_Data(v, "5ABCDEF"); }, kModeInt, 0,
       ":INT:TABL:MODES:DATA:SHOR 0x5ABCDEF"},
      {"data long", [](ViSession v) { return Brask_Inter_Table_ModeS_Data(v, "0123456789ABCDEF01234"); }, kModeInt,
       0, ":INT:TABL:MODES:DATA:LONG 0x0123456789ABCDEF01234"},
      {"data 14", [](ViSession v) { return Brask_Inter_Table_ModeS_Data(v, "0123456789ABCD"); }, kModeInt, kRange2,
       nullptr},
      // The data's characters become part of the command: nothing that ends it gets through.
      {"data injecting", [](ViSession v) { return Brask_Inter_Table_ModeS_Data(v, "12;*RST"); }, kModeInt, kRange2,
       nullptr},
      {"mode 4 slot 16", [](ViSession v) { return Brask_Inter_Table_Mode4_Slot(v, 16); }, kModeInt, 0,
       ":INT:TABL:MODE4:SLOT 16"},
      {"squitter nominal 10.2", [](ViSession v) { return Brask_Inter_Squitter_Nominal(v, 10.2); }, kModeInt, 0,
       ":INT:SQU:NOM 10.200"},
      {"squitter range 0.7", [](ViSession v) { return Brask_Inter_Squitter_Range(v, 0.7); }, kModeInt, kRange2,
       nullptr},
  };
  // Same checks as above: status, then the exact text or no text.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(InterrogatorCommands, TableModeWaitsAfterItsWriteEvenWhenItFails) {
  // Two queued write time-outs, so both the command and any later write fail.
  fake.io().write_statuses = {vio::kErrorTimeout, vio::kErrorTimeout};
  const double before = clock_.seconds();
  EXPECT_LT(Brask_Inter_Table_Mode(vi, "MODES"), 0);
  // Even with the write failing, at least 0.3 s of the fixture's clock must pass before the call
  // returns.
  EXPECT_GE(clock_.seconds() - before, 0.3);
}

TEST_F(InterrogatorCommands, GeneratorTopLevelThenControl) {
  // Out of range for the fourth argument, the level.
  constexpr long kRange4 = param_out_of_range(4);
  const SetterCase cases[] = {
      {"CW mode: level only", [](ViSession v) { return Brask_Gen_Power_Top(v, 1, "CW", 25.0); }, kModeCw, 0,
       ":CW:GEN:POW:TOP:ANT 25.00"},
      {"direct 5 dBm", [](ViSession v) { return Brask_Gen_Power_Top(v, 0, "ON", 5.0); }, kModeInt, kRange4, nullptr},
      {"port 2 -200 dBm", [](ViSession v) { return Brask_Gen_Power_Top(v, 2, "ON", -200.0); }, kModeInt, kRange4,
       nullptr},
      {"port 2", [](ViSession v) { return Brask_Gen_Power_Top(v, 2, "ON", -20.0); }, kModeInt,
       param_out_of_range(2), nullptr},
      {"bad word: level stays", [](ViSession v) { return Brask_Gen_Power_Top(v, 0, "on", -10.0); }, kModeInt,
       param_out_of_range(3), ":INT:GEN:POW:TOP:DIR -10.00"},
      {"level and control", [](ViSession v) { return Brask_Gen_Power_Top(v, 1, "OFF", 30.0); }, kModeTac, 0,
       ":TAC:GEN:POW:TOP:ANT 30.00\r\n:TAC:GEN:CONT OFF"},
      {"ADSBO", [](ViSession v) { return Brask_Gen_Power_Top(v, 0, "ON", -200.0); }, kModeAdsbo, kNotInThisMode,
       nullptr},
  };
  // "bad word: level stays" shows the order: the level is written, then the control word "on" is
  // refused with argument 3's status. "level and control" sends both lines, level first.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(InterrogatorCommands, SetUpTriggerAndGeneratorReaders) {
  short a = 9, b = 9;
  double x = 9, y = 9, z = 9, w = 9;
  char t[5][80] = {};
  // Sets the mode, clears the record and queues one reply, so each check sees only one call's
  // traffic.
  auto answer = [&](int mode, const char* reply) {
    current_mode = mode;
    fake.io().clear_record();
    fake.io().reads = {{reply}};
  };
  answer(kModeInt, "TARG=3;LOC=INT;POS=12.5\r\n");
  EXPECT_GE(Brask_read_Trigger_Out(vi, &a, &b, &x), 0);
  EXPECT_EQ(fake.io().written(), ":INT:TRIG:OUT?\r\n");
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 1);
  EXPECT_DOUBLE_EQ(x, 12.5);
  answer(kModeTran, "TARG=3;LOC=XYZ;POS=1\r\n");
  EXPECT_GE(Brask_read_Trigger_Out(vi, &a, &b, &x), 0);
  // Only the word REPL maps to 0; INT, XYZ or any other location maps to 1.
  EXPECT_EQ(b, 1);  // anything but "REPL" is 1
  answer(kModeTran, "TARG=3;LOC=REPL;POS=1\r\n");
  EXPECT_GE(Brask_read_Trigger_Out(vi, &a, &b, &x), 0);
  EXPECT_EQ(b, 0);
  answer(kModeTac, "");
  EXPECT_EQ(Brask_read_Trigger_Out(vi, &a, &b, &x), kConfigurationError);
  EXPECT_EQ(Brask_read_Trans_Trigger_In_Delay(vi, &a, &x), kConfigurationError);
  EXPECT_EQ(Brask_read_Tran_Suppressor(vi, &a, &x, &y, &z), kNotInThisMode);
  // All three TAC refusals happen before any I/O.
  EXPECT_TRUE(fake.io().log.empty());

  answer(kModeTac, "TOP=--;BOTT=--;ATOP=--;ABOT=--\r\n");
  EXPECT_GE(Brask_read_Gen_Power(vi, &x, &y, &z, &w), 0);
  EXPECT_EQ(fake.io().written(), ":TAC:GEN:POWER?\r\n");
  // Each "--" field reads as -9999.9.
  for (double v : {x, y, z, w}) EXPECT_DOUBLE_EQ(v, -9999.9);
  answer(kModeCw, "STAT=CW\r\n");
  EXPECT_GE(Brask_read_Gen_Control(vi, &a), 0);
  EXPECT_EQ(fake.io().written(), ":CW:GEN?\r\n");
  // STAT=CW maps to 2 and OFF to 0.
  EXPECT_EQ(a, 2);
  answer(kModeInt, "STAT=OFF\r\n");
  EXPECT_GE(Brask_read_Gen_Control(vi, &a), 0);
  EXPECT_EQ(a, 0);
  answer(kModeTac, "");
  EXPECT_EQ(Brask_read_Gen_Frequency(vi, &x), kNotInThisMode);

  // One set-up reply serves the channel, sample and measurement-mode readers.
  const char* setup = "MODE=MODES;CHAN=BOTT;SAMP=20;SIF=P1;MODES=P5;MODE4=D3;MODE5=--\r\n";
  answer(kModeTac, setup);
  EXPECT_GE(Brask_read_Meas_Channel(vi, &a), 0);
  EXPECT_EQ(a, 1);
  // The set-up query is read with a count of 512.
  EXPECT_EQ(fake.io().log.back(), "read 512");
  answer(kModeInt, setup);
  EXPECT_GE(Brask_read_Meas_Samples(vi, &a), 0);
  EXPECT_EQ(a, 20);
  answer(kModeCw, setup);
  EXPECT_GE(Brask_read_Inter_Meas_Mode(vi, t[0], t[1], t[2], t[3], t[4]), 0);
  EXPECT_STREQ(t[0], "MODES");
  EXPECT_STREQ(t[1], "P1");
  EXPECT_STREQ(t[4], "--");

  // The uplink format glued to the query; the data the same with or without "0x".
  for (const char* reply : {"FLAG=1;DATA=0x12345678901234\r\n", "FLAG=1;DATA=12345678901234\r\n"}) {
    answer(kModeInt, reply);
    EXPECT_GE(Brask_read_Inter_Meas_ModeS_Fmt(vi, 20, &a, t[0]), 0);
    // The format number 20 is glued to the query as UF20.
    EXPECT_EQ(fake.io().written(), ":INT:MEAS:MODES:UF20?\r\n");
    EXPECT_STREQ(t[0], "12345678901234");
  }
  answer(kModeInt, "");
  // Format 32 is refused as argument 2 before any I/O.
  EXPECT_EQ(Brask_read_Inter_Meas_ModeS_Fmt(vi, 32, &a, t[0]), param_out_of_range(2));
  EXPECT_TRUE(fake.io().log.empty());
}

TEST_F(InterrogatorCommands, TableSquitterAndStatusReaders) {
  current_mode = kModeTran;  // none of these looks at the mode
  short s[9] = {};
  double range = 0, reply = 0;
  char mode[80], source[80];
  // The reply delay is the value of the table's mode.
  const struct {
    const char* mode;
    double reply;
  } tables[] = {{"MODE4", 30}, {"MODE5", 40}, {"ACLC", 20}, {"MODES", 20}, {"MODEA", 10}};
  // The reply delay is taken from the field named by the table's mode: MODE4 gives 30, MODE5 40,
  // ACLC and MODES the MODES field's 20, MODEA the SIF field's 10.
  for (const auto& c : tables) {
    fake.io().reads = {{std::string("TABL=3;MODE=") + c.mode + ";STAT=ON;TRIG=INT;SOUR=INT;RANG=12.5;SIF=10;MODES=20;"
                        "MODE4=30;MODE5=40;EFF=95\r\n"}};
    EXPECT_GE(Brask_read_Inter_Table(vi, &s[0], mode, &range, &reply, &s[1], &s[2], source, &s[3]), 0) << c.mode;
    EXPECT_DOUBLE_EQ(reply, c.reply) << c.mode;
  }
  // After the loop, the outputs hold the last case, MODEA.
  EXPECT_EQ(s[0], 3);
  EXPECT_STREQ(mode, "MODEA");
  EXPECT_DOUBLE_EQ(range, 12.5);
  EXPECT_EQ(s[1], 1);
  EXPECT_EQ(s[2], 1);
  EXPECT_STREQ(source, "INT");
  EXPECT_EQ(s[3], 95);

  long code = 0, actual = 0, alt = 7;
  short format = 9, xpulse = 9;
  fake.io().reads = {{"CODE=0x7777;ACT=0010;ALT=--;SOUR=ALT;FORM=IDEN;XPUL=ON\r\n"}};
  EXPECT_GE(Brask_read_Inter_Table_Sif(vi, &code, &actual, &alt, &format, &xpulse, source), 0);
  // Worked numbers: CODE=0x7777 gives 4095 and ACT=0010 gives 8, so both are read as octal digits.
  // This matches the setter, which writes 4095 as 7777.
  EXPECT_EQ(code, 4095);
  EXPECT_EQ(actual, 8);
  // ALT=-- gives 0.
  EXPECT_EQ(alt, 0);
  EXPECT_EQ(format, 1);
  EXPECT_EQ(xpulse, 1);
  EXPECT_STREQ(source, "ALT");
  fake.io().reads = {{"CODE=1;ACT=1;ALT=-1000;SOUR=CODE;FORM=ODD;XPUL=OFF\r\n"}};
  EXPECT_GE(Brask_read_Inter_Table_Sif(vi, &code, &actual, &alt, &format, &xpulse, source), 0);
  EXPECT_EQ(alt, -1000);
  EXPECT_EQ(format, 1);  // an unknown format word leaves it

  unsigned short bits[16];
  for (const char* reply : {"ERR=0x8001\r\n", "ERR=8001\r\n"}) {
    fake.io().reads = {{reply}};
    EXPECT_GE(Brask_read_Inter_Status_Error(vi, &bits[0], &bits[1], &bits[2], &bits[3], &bits[4], &bits[5], &bits[6],
                                            &bits[7], &bits[8], &bits[9], &bits[10], &bits[11], &bits[12], &bits[13],
                                            &bits[14], &bits[15]),
              0);
    // bits[0] is bit 15 and bits[15] is bit 0, so 0x8001 sets exactly the first and last. The
    // unprefixed "8001" is read as hex too.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bits[i], i == 0 || i == 15 ? 1 : 0) << reply << " bit " << 15 - i;
  }

  double rate = 0, srange = 0;
  fake.io().reads = {{"STAT=ON;NOM=1.5;RANG=0.25\r\n"}};
  EXPECT_GE(Brask_read_Inter_Squitter(vi, &s[0], &rate, &srange), 0);
  EXPECT_EQ(s[0], 1);
  EXPECT_DOUBLE_EQ(rate, 1.5);
  EXPECT_DOUBLE_EQ(srange, 0.25);

  fake.io().reads = {{"M1=ON;M2=OFF;M3=ON;MC=OFF;A3=ON;AC=OFF;S=ON;M4=OFF;M5=ON\r\n"}};
  EXPECT_GE(Brask_read_Inter_Meas_Received(vi, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7], &s[8]), 0);
  // The reply alternates ON and OFF, so even indices expect 1 and odd ones 0.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s[i], i % 2 == 0 ? 1 : 0) << i;
}

TEST_F(InterrogatorCommands, ModeSEntryByFormat) {
  long address = 0;
  char data[80];
  short dl = 0, ul = 0;
  const struct {
    const char* reply;
    long address;
    const char* data;
    short dl;
  } cases[] = {
      {"DF=17;UF=4;ADDR=0xABCDEF;SHOR=0x1;LONG=0x0123456789ABCDEF012345\r\n", 0xABCDEF, "123456789ABCDEF012345", 17},
      {"DF=4;UF=4;ADDR=77777777;SHOR=12345;LONG=--\r\n", 0xFFFFFF, "0012345", 4},
      {"DF=--;UF=0;ADDR=0x000001;SHOR=0x0ABCDEF;LONG=--\r\n", 1, "0ABCDEF", 0},
  };
  // Per case: the long data wins over the short when present (the first case drops the long's
  // leading zero). An unprefixed short such as 12345 is padded to seven digits, and DF=-- gives a
  // downlink format of 0.
  for (const auto& c : cases) {
    fake.io().reads = {{c.reply}};
    EXPECT_GE(Brask_read_Inter_Table_ModeS(vi, &address, data, &dl, &ul), 0) << c.reply;
    EXPECT_EQ(fake.io().written(), ":INT:TABL:MODES?\r\n");
    fake.io().clear_record();
    EXPECT_EQ(address, c.address) << c.reply;
    EXPECT_STREQ(data, c.data) << c.reply;
    EXPECT_EQ(dl, c.dl);
    // The uplink format is expected as 4 wherever the downlink is non-zero, and 0 for the DF=--
    // case whose UF is 0.
    EXPECT_EQ(ul, c.dl == 0 ? 0 : 4);
  }
}

TEST_F(InterrogatorCommands, ReplyDelayFollowsTheTableMode) {
  auto table = [](const char* mode) {
    // A full table reply with only the mode varying; the query runs in INT mode.
    return std::string("TABL=1;MODE=") + mode + ";STAT=ON;TRIG=INT;SOUR=INT;RANG=0;SIF=0;MODES=0;MODE4=0;MODE5=0;EFF=1\r\n";
  };
  const struct {
    const char* mode;
    double reply;
    long status;
    const char* sent;  // after the table query; nullptr: nothing
  } cases[] = {
      {"MODEA", 7900.0, 0, ":INT:TABL:RDEL:TIME:SIF 7900.000"},
      {"MODES", 7900.0, param_out_of_range(2), nullptr},
      {"ACLA", 7872.0, 0, ":INT:TABL:RDEL:TIME:MODES 7872.000"},
      {"MODE4", -1.0, 0, ":INT:TABL:RDEL:TIME:MODE4 -1.000"},
      {"MODE5", 7900.0, param_out_of_range(2), nullptr},
      {"MODE5", 100.0, 0, nullptr},
      {"NONE", 99999.0, 0, nullptr},
  };
  // The table is queried first. The mode picks the RDEL target (MODEA gives SIF, ACLA gives MODES,
  // MODE4 gives MODE4) and the range: 7900 passes for MODEA but not MODES or MODE5. For MODE5 in
  // range and for NONE, status 0 is expected with nothing sent.
  for (const auto& c : cases) {
    fake.io().clear_record();
    fake.io().reads = {{table(c.mode)}};
    const double before = clock_.seconds();
    EXPECT_EQ(Brask_Inter_Table_Reply(vi, c.reply), c.status) << c.mode;
    std::string expected = ":INT:TABL?\r\n";
    if (c.sent) expected += std::string(c.sent) + "\r\n";
    EXPECT_EQ(fake.io().written(), expected) << c.mode;
    if (c.sent) {
      // At least 0.08 s must pass after a delay is sent.
      EXPECT_GE(clock_.seconds() - before, 0.08);
    }
  }
  fake.io().clear_record();
  // No read queued, so the table query times out and the call fails before any RDEL command.
  EXPECT_LT(Brask_Inter_Table_Reply(vi, 1.0), 0);  // the table read timed out: nothing set
  EXPECT_EQ(fake.io().written().find("RDEL"), std::string::npos);
}

TEST_F(InterrogatorCommands, StatusPairsAndLineEnd) {
  short o[21];
  auto read = [&] {
    for (short& x : o) x = -7;
    return Brask_read_Inter_Status(vi, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10],
                                   &o[11], &o[12], &o[13], &o[14], &o[15], &o[16], &o[17], &o[18], &o[19], &o[20]);
  };
  fake.io().reads = {{"A=1,2;B=3,4;C=5,6;D=7,8;E=9,10;F=11,12;G=13,14;H=15,16;I=17,18;J=19;K=20;L=21\r\n"}};
  EXPECT_GE(read(), 0);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(o[i], i + 1) << i;
  // The last value ends at the line end, with or without CR; nothing beyond the bytes read.
  fake.io().reads = {{"A=1,2;B=3,4;C=5,6;D=7,8;E=9,10;F=11,12;G=13,14;H=15,16;I=17,18;J=19;K=20;L=2\n"}};
  EXPECT_GE(read(), 0);
  EXPECT_EQ(o[20], 2);
  fake.io().reads = {{"A=1,2;B=3,4;C=5,6;D=7\r\n"}};
  // The reply stops at D=7, so only A to C (six outputs) are filled. D's lone value is not
  // written, o[6] keeps -7, and the call returns kConfigurationError.
  EXPECT_EQ(read(), kConfigurationError);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o[i], i + 1);
  EXPECT_EQ(o[6], -7);
}

// Pulse names: the measured mode (INT), the table (TRAN) or the mode alone decides the rule.
TEST_F(InterrogatorCommands, MeasuredPulseNameRules) {
  // In INT the measured mode from the set-up reply picks the subsystem word; in TRAN the table's
  // mode does; in ADSBO and TAC the mode alone decides.
  const struct {
    int mode;
    const char* setup;  // INT: measured mode; TRAN: table mode
    const char* name;
    const char* sent;   // nullptr: refused
  } cases[] = {
      {kModeInt, "MODES", "P3", nullptr},
      {kModeInt, "MODES", "P5", ":INT:MEAS:SET:MODES P5"},
      {kModeInt, "MODES", "SPRDATA", ":INT:MEAS:SET:MODES SPRDATA"},
      {kModeInt, "MODE4", "AII31", ":INT:MEAS:SET:MODE4 AII31"},
      {kModeInt, "MODE4", "AII32", nullptr},
      {kModeInt, "MODE4", "AII0", ":INT:MEAS:SET:MODE4 AII0"},
      {kModeInt, "MODE4", "D32", ":INT:MEAS:SET:MODE4 D32"},
      {kModeInt, "MODEA", "SUR", ":INT:MEAS:SET:SIF SUR"},
      {kModeInt, "MODEC", "P5", nullptr},
      {kModeAdsbo, "", "S112", ":ADSBO:MEAS:SET:MODES S112"},
      {kModeAdsbo, "", "S113", nullptr},
      {kModeAdsbo, "", "X", nullptr},
      {kModeTac, "", "P2", ":TAC:MEAS:SET:PULS P2"},
      {kModeTac, "", "P3", nullptr},
      {kModeTran, "MODEA", "1A4", ":TRAN:MEAS:SET:SIF 1A4"},
      {kModeTran, "MODEA", "1A3", nullptr},
      {kModeTran, "MODEA", "F2", ":TRAN:MEAS:SET:SIF F2"},
      {kModeTran, "MODEA", "X9", ":TRAN:MEAS:SET:SIF X9"},
      {kModeTran, "MODEA", "XA9", nullptr},  // 'A' second decides before 'X' first
      {kModeTran, "MODEA", "SPI", ":TRAN:MEAS:SET:SIF SPI"},
      // A name that begins with a digit and is too short has no number.
      {kModeTran, "MODEA", "1A", nullptr},
      {kModeTran, "MODE4", "R3", ":TRAN:MEAS:SET:MODE4 R3"},
      // Names the rules pass unchecked still cannot carry another command.
      {kModeInt, "MODES", "SPR;*RST", nullptr},
      {kModeTran, "MODEA", "X\n*RST", nullptr},
  };
  // Each case clears the record, so the expected text holds only this call's queries and command.
  for (const auto& c : cases) {
    fake.io().clear_record();
    current_mode = c.mode;
    std::string expected;
    // INT sends one set-up query before the pulse command.
    if (c.mode == kModeInt) {
      fake.io().reads = {{std::string("MODE=") + c.setup + ";CHAN=TOP;SAMP=1;SIF=P1;MODES=P1;MODE4=P1;MODE5=--\r\n"}};
      expected = ":INT:MEAS:SET?\r\n";
    } else if (c.mode == kModeTran) {
      // Table 1 found, no synchronised table: the table is selected again at the end.
      fake.io().reads = {{std::string("TABL=1;MODE=") + c.setup + ";STAT=ON\r\n"},
                         {"UF=0;SOUR=USER;ADDR=0x000001;X=0;SHOR=0x0000000;LONG=--\r\n"},
                         {"SYNC=0;A=1;B=1;C=1;SIF=P1;MODES=P1;MODE4=P1;D=1;E=1;ACL=SIF\r\n"},
                         {"SYNC=0;A=1;B=1;C=1;SIF=P1;MODES=P1;MODE4=P1;D=1;E=1;ACL=SIF\r\n"}};
      // TRAN reads the table, its Mode S entry and the set-up twice. SYNC=0 means no synchronised
      // table is selected.
      expected = ":TRAN:TABL?\r\n:TRAN:TABL:MODES?\r\n:TRAN:MEAS:SET?\r\n:TRAN:MEAS:SET?\r\n";
    }
    const long status = Brask_Meas_Pulse(vi, c.name);
    if (c.sent) {
      EXPECT_EQ(status, 0) << c.name;
      expected += std::string(c.sent) + "\r\n";
      // In TRAN an accepted name is followed by reselecting table 1, the table the first reply
      // named.
      if (c.mode == kModeTran) expected += ":TRAN:TABL 1\r\n";
    } else {
      EXPECT_EQ(status, param_out_of_range(2)) << c.name;
    }
    EXPECT_EQ(fake.io().written(), expected) << c.name;
  }
}

TEST_F(InterrogatorCommands, MeasuredPulseWithoutNameOrCommand) {
  const double start = clock_.seconds();
  current_mode = kModeInt;
  // "--" and "" are accepted as no name: status 0, and the clock must not move.
  EXPECT_EQ(Brask_Meas_Pulse(vi, "--"), 0);
  EXPECT_EQ(Brask_Meas_Pulse(vi, ""), 0);
  EXPECT_DOUBLE_EQ(clock_.seconds(), start);
  current_mode = kModeCw;
  EXPECT_EQ(Brask_Meas_Pulse(vi, "P1"), 0);
  // CW also returns 0 with no I/O, but this call must advance the clock by at least 0.2 s since
  // start.
  EXPECT_TRUE(fake.io().log.empty());
  EXPECT_GE(clock_.seconds() - start, 0.2);
}

TEST_F(InterrogatorCommands, MeasuredPulseInTranSelectsTheSynchronisedTableAndBack) {
  current_mode = kModeTran;
  const std::string sync = "SYNC=3;A=1;B=1;C=1;SIF=P1;MODES=P1;MODE4=P1;D=1;E=1;ACL=MODES\r\n";
  const std::string modes = "UF=0;SOUR=USER;ADDR=0x000001;X=0;SHOR=0x0000000;LONG=--\r\n";
  const std::string table_reads = ":TRAN:TABL?\r\n:TRAN:TABL:MODES?\r\n:TRAN:MEAS:SET?\r\n";
  // Table 1 found, table 3 synchronised (an all-call table measured as Mode S).
  fake.io().reads = {{"TABL=1;MODE=MODEA;STAT=ON\r\n"}, {modes}, {sync}, {sync}, {"TABL=3;MODE=ACLA;STAT=ON\r\n"},
                     {modes}, {sync}};
  // With SYNC=3 the driver selects table 3, repeats the three table queries, sends the pulse under
  // MODES (ACLA measured as Mode S) and returns to table 1. Seven reads are queued for that
  // sequence.
  EXPECT_EQ(Brask_Meas_Pulse(vi, "S56"), 0);
  EXPECT_EQ(fake.io().written(), table_reads + ":TRAN:MEAS:SET?\r\n:TRAN:TABL 3\r\n" + table_reads +
                                     ":TRAN:MEAS:SET:MODES S56\r\n:TRAN:TABL 1\r\n");

  // A refused name, after the synchronised table was selected, still selects table 1 again.
  fake.io().clear_record();
  fake.io().reads = {{"TABL=1;MODE=MODEA;STAT=ON\r\n"}, {modes}, {sync}, {sync}, {"TABL=3;MODE=ACLA;STAT=ON\r\n"},
                     {modes}, {sync}};
  EXPECT_EQ(Brask_Meas_Pulse(vi, "S113"), param_out_of_range(2));
  EXPECT_EQ(fake.io().written(), table_reads + ":TRAN:MEAS:SET?\r\n:TRAN:TABL 3\r\n" + table_reads +
                                     ":TRAN:TABL 1\r\n");

  // No table found ("--"): none to select again; the pulse command's status is returned.
  fake.io().clear_record();
  fake.io().reads = {{"TABL=--;MODE=MODES;STAT=OFF\r\n"}, {modes}, {sync}, {sync}, {"TABL=3;MODE=MODES;STAT=ON\r\n"},
                     {modes}, {sync}};
  // With TABL=-- there is no table to reselect, so the trace ends with the pulse command.
  EXPECT_EQ(Brask_Meas_Pulse(vi, "P4"), 0);
  EXPECT_EQ(fake.io().written(),
            table_reads + ":TRAN:MEAS:SET?\r\n:TRAN:TABL 3\r\n" + table_reads + ":TRAN:MEAS:SET:MODES P4\r\n");
}

TEST_F(InterrogatorCommands, PulseMeasurementsAndTheirDefaults) {
  double v[6];
  // Each reader fills six doubles; outputs are reset to 7 to expose untouched ones.
  auto read = [&](auto reader, int mode, const char* reply) {
    for (double& x : v) x = 7;
    current_mode = mode;
    fake.io().clear_record();
    fake.io().reads = {{reply}};
    return reader(vi, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  };
  EXPECT_GE(read(Brask_Meas_Pulse_Power, kModeInt, "C=1--;N=--;X=--;SC=--;SN=x--;SX=1\r\n"), 0);
  // For power, C=1-- reads as -9999.99, and SC=-- as 0.0.
  EXPECT_DOUBLE_EQ(v[0], -9999.99);
  EXPECT_DOUBLE_EQ(v[3], 0.0);
  EXPECT_GE(read(Brask_Meas_Pulse_Freq, kModeAdsbo, "C=--;N=1030.5;X=--;SC=--;SN=0.5;SX=--\r\n"), 0);
  EXPECT_EQ(fake.io().written(), ":ADSBO:MEAS:PULS:FREQ?\r\n");
  // For frequency, the missing current value is -9999.0 rather than power's -9999.99, while the
  // missing statistics are 0.0.
  EXPECT_DOUBLE_EQ(v[0], -9999.0);
  EXPECT_DOUBLE_EQ(v[1], 1030.5);
  EXPECT_DOUBLE_EQ(v[3], 0.0);
  EXPECT_DOUBLE_EQ(v[4], 0.5);
  EXPECT_GE(read(Brask_Meas_Pulse_Ripple, kModeTran, "C=--;N=--;X=--;SC=--;SN=--;SX=--\r\n"), 0);
  // Ripple maps every "--" to 0.0.
  for (double x : v) EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_EQ(read(Brask_Meas_Pulse_Ripple, kModeTac, ""), kNotInThisMode);
  EXPECT_EQ(read(Brask_Meas_Pulse_Width10, kModeAdsbo, ""), kNotInThisMode);
  EXPECT_GE(read(Brask_Meas_Pulse_Width50, kModeAdsbo, "C=0.45;N=0.4;X=0.5;SC=0;SN=0;SX=0\r\n"), 0);
  EXPECT_EQ(fake.io().written(), ":ADSBO:MEAS:PULS:WIDT50?\r\n");
  EXPECT_EQ(read(Brask_Meas_Pulse_Envelope, kModeInt, ""), 0);
  // The envelope in INT mode returns 0 without any I/O and leaves the outputs at 7.
  EXPECT_DOUBLE_EQ(v[0], 7);
  EXPECT_TRUE(fake.io().log.empty());

  double prf[4] = {5, 5, 5, 5};
  current_mode = kModeTac;
  fake.io().reads = {{"SIF=1;X=2;Y=3;MODES=4\r\n"}};
  EXPECT_GE(Brask_Meas_PRF(vi, &prf[0], &prf[1], &prf[2], &prf[3]), 0);
  EXPECT_DOUBLE_EQ(prf[0], 1);
  // The PRF outputs take SIF and MODES; X and Y are ignored, and the last two outputs are set to
  // 0.
  EXPECT_DOUBLE_EQ(prf[1], 4);
  EXPECT_DOUBLE_EQ(prf[2], 0);
  EXPECT_DOUBLE_EQ(prf[3], 0);

  // The four current values, in call order; a failing first reader stops it.
  current_mode = kModeInt;
  fake.io().clear_record();
  fake.io().reads = {{"C=2.5;N=0;X=0;SC=0;SN=0;SX=0\r\n"}, {"C=1030;N=0;X=0;SC=0;SN=0;SX=0\r\n"},
                     {"C=-20;N=0;X=0;SC=0;SN=0;SX=0\r\n"}, {"C=0.45;N=0;X=0;SC=0;SN=0;SX=0\r\n"}};
  double freq = 1, pwr = 1, spacing = 1, width = 1;
  EXPECT_GE(Brask_read_Meas_Pulse(vi, &freq, &pwr, &spacing, &width), 0);
  // The queries run spacing, frequency, power, width, while the arguments are ordered frequency,
  // power, spacing, width.
  EXPECT_EQ(fake.io().written(), ":INT:MEAS:PULS:SPAC?\r\n:INT:MEAS:PULS:FREQ?\r\n:INT:MEAS:PULS:POW?\r\n"
                                 ":INT:MEAS:PULS:WIDT50?\r\n");
  EXPECT_DOUBLE_EQ(spacing, 2.5);
  EXPECT_DOUBLE_EQ(freq, 1030);
  EXPECT_DOUBLE_EQ(pwr, -20);
  EXPECT_DOUBLE_EQ(width, 0.45);
  freq = pwr = width = 1;
  EXPECT_LT(Brask_read_Meas_Pulse(vi, &freq, &pwr, &spacing, &width), 0);  // time-out
  // No reads remain, so the spacing query times out first and the other three outputs keep 1 (sum
  // 3).
  EXPECT_DOUBLE_EQ(freq + pwr + width, 3.0);
}

// Variation set-ups laid out by mode: INT values 1-3 names, 6 mode, 7 amplitude, 8 width,
// 9 state, 10 position, 12 data, 13 action; TRAN 5 mode, 6 amplitude, 7 position, 8 width,
// 9 state, 10 data, 11 action.
std::string int_variation(const char* mode, const char* data = "25") {
  // The data defaults to "25" (read back as decimal 25). "0x1F" gives 31, and a non-number such as
  // "x" gives 0.
  return std::string("N1=P1;N2=S9;N3=R2;A=0;B=0;MODE=") + mode + ";AMPL=-3.5;WIDT=0.25;STAT=ON;POS=0.5;C=0;DATA=" +
         data + ";ACT=MOD\r\n";
}
std::string tran_variation(const char* mode) {
  return std::string("N1=P2;N2=P6;N3=D4;A=0;MODE=") + mode + ";AMPL=1.5;POS=-0.5;WIDT=0.75;STAT=OFF;DATA=0x1F;ACT=DEL\r\n";
}

TEST_F(InterrogatorCommands, VariationSetUpByModeAndVariation) {
  char pulse[80], mode[80], action[80];
  double amp = 0, pos = 0, width = 0;
  short state = 0;
  long data = 0;
  const struct {
    int mode;
    std::string reply;
    const char* pulse;
    long data;
  } cases[] = {
      {kModeInt, int_variation("MSL"), "S9", 25},        {kModeInt, int_variation("MODE4"), "R2", 25},
      {kModeInt, int_variation("MODEA", "0x1F"), "P1", 31}, {kModeInt, int_variation("ACLA", "x"), "S9", 0},
      {kModeTran, tran_variation("ACLC"), "P2", 31},     {kModeTran, tran_variation("MODES"), "P6", 31},
  };
  for (const auto& c : cases) {
    current_mode = c.mode;
    fake.io().reads = {{c.reply}};
    EXPECT_GE(Brask_read_Pulse_Var(vi, pulse, mode, &amp, &pos, &width, &state, &data, action), 0) << c.reply;
    EXPECT_STREQ(pulse, c.pulse) << c.reply;
    EXPECT_EQ(data, c.data) << c.reply;
  }
  // After the loop, the outputs hold the last TRAN case.
  EXPECT_STREQ(mode, "MODES");
  EXPECT_DOUBLE_EQ(amp, 1.5);
  EXPECT_DOUBLE_EQ(pos, -0.5);
  EXPECT_DOUBLE_EQ(width, 0.75);
  EXPECT_EQ(state, 0);
  EXPECT_STREQ(action, "DEL");

  // Variations 2 and 3 use their own words; the query waits 0.2 s before its read.
  fake.io().clear_record();
  fake.io().reads = {{tran_variation("MODES")}};
  const double before = clock_.seconds();
  EXPECT_GE(Brask_read_Pulse_Var3(vi, pulse, mode, &amp, &pos, &width, &state, &data, action), 0);
  EXPECT_EQ(fake.io().written(), ":TRAN:VAR3?\r\n");
  // The VAR3 query must wait at least 0.2 s before its reply is read.
  EXPECT_GE(clock_.seconds() - before, 0.2);

  const SetterCase setters[] = {
      {"mode ACSA TRAN", [](ViSession v) { return Brask_Pulse_Var2_Mode(v, "ACSA"); }, kModeTran, 0,
       ":TRAN:VAR2:MODE ACSA"},
      {"mode ACSA INT", [](ViSession v) { return Brask_Pulse_Var_Mode(v, "ACSA"); }, kModeInt,
       param_out_of_range(2), nullptr},
      {"mode M5L1 INT", [](ViSession v) { return Brask_Pulse_Var3_Mode(v, "M5L1"); }, kModeInt, 0,
       ":INT:VAR3:MODE M5L1"},
      {"mode TAC", [](ViSession v) { return Brask_Pulse_Var_Mode(v, "NONE"); }, kModeTac, kNotInThisMode, nullptr},
      {"width 0.75 TRAN", [](ViSession v) { return Brask_Pulse_Var_Width(v, 0.75); }, kModeTran, 0,
       ":TRAN:VAR:WIDT 0.750"},
      {"width 0.75 INT", [](ViSession v) { return Brask_Pulse_Var2_Width(v, 0.75); }, kModeInt,
       param_out_of_range(2), nullptr},
      {"amp 5", [](ViSession v) { return Brask_Pulse_Var3_Amp(v, 5.0); }, kModeInt, 0, ":INT:VAR3:AMPL 5.00"},
      {"action DEL", [](ViSession v) { return Brask_Pulse_Var2_Action(v, "DEL"); }, kModeTran, 0,
       ":TRAN:VAR2:ACT DEL"},
      {"err", [](ViSession v) { return Brask_Pulse_Var2_Err(v, 1); }, kModeInt, 0, nullptr},
  };
  run_setter_cases(fake.io(), vi, setters);
  current_mode = kModeTran;
  const double set_at = clock_.seconds();
  EXPECT_EQ(Brask_Pulse_Var_Mode(vi, "MSL"), 0);
  // After the setter cases, setting the TRAN variation mode to MSL must take at least 1 s of the
  // clock.
  EXPECT_GE(clock_.seconds() - set_at, 1.0);  // its poll interval
}

TEST_F(InterrogatorCommands, VariedPulseByVariationMode) {
  const struct {
    int mode;
    std::string setup;
    const char* name;
    long status;
    const char* sent;  // after the set-up query
  } cases[] = {
      {kModeInt, int_variation("ACLA"), "X9", 0, ":INT:VAR2:MODES X9"},
      {kModeInt, int_variation("ACLA"), "S57", param_out_of_range(2), nullptr},
      {kModeInt, int_variation("MODES"), "X9", param_out_of_range(2), nullptr},
      {kModeInt, int_variation("MODES"), "S112", 0, ":INT:VAR2:MODES S112"},
      {kModeInt, int_variation("NONE"), "P1", kNotInThisMode, nullptr},
      {kModeInt, int_variation("MODEC"), "B4", 0, ":INT:VAR2:SIF B4"},
      {kModeTran, tran_variation("MSSH"), "P6ENV", 0, ":TRAN:VAR2:MODES P6ENV"},
      {kModeTran, tran_variation("MSSH"), "P3", param_out_of_range(2), nullptr},
      {kModeTran, tran_variation("MODEA"), "P4", param_out_of_range(2), nullptr},
      {kModeTran, tran_variation("ACSC"), "P4", 0, ":TRAN:VAR2:SIF P4"},
      {kModeTran, tran_variation("MODE4"), "AII0", 0, ":TRAN:VAR2:MODE4 AII0"},
  };
  // Each call queries its own VAR2 set-up first. The variation mode then decides the accepted
  // names and the subsystem: ACLA takes X9 but not S57, MODES takes S112 but not X9, MODEC and
  // ACSC go under SIF.
  for (const auto& c : cases) {
    current_mode = c.mode;
    fake.io().clear_record();
    fake.io().reads = {{c.setup}};
    EXPECT_EQ(Brask_Pulse_Var2_Id(vi, c.name), c.status) << c.setup << c.name;
    std::string expected = c.mode == kModeInt ? ":INT:VAR2?\r\n" : ":TRAN:VAR2?\r\n";
    if (c.sent) expected += std::string(c.sent) + "\r\n";
    EXPECT_EQ(fake.io().written(), expected) << c.name;
  }
  current_mode = kModeTac;
  fake.io().clear_record();
  // TAC is refused before the set-up query, so log stays empty.
  EXPECT_EQ(Brask_Pulse_Var_Id(vi, "P1"), kNotInThisMode);
  EXPECT_TRUE(fake.io().log.empty());

  // The position reads the set-up first; a failed read sends nothing.
  current_mode = kModeInt;
  fake.io().reads = {{int_variation("MODES")}};
  EXPECT_EQ(Brask_Pulse_Var3_Position(vi, -1.0), 0);
  EXPECT_EQ(fake.io().written(), ":INT:VAR3?\r\n:INT:VAR3:POS -1.000\r\n");
  fake.io().clear_record();
  // No reply is queued, so the set-up read fails and no POS command is written.
  EXPECT_LT(Brask_Pulse_Var_Position(vi, 0.5), 0);
  EXPECT_EQ(fake.io().written().find("POS"), std::string::npos);
}

TEST_F(InterrogatorCommands, TransponderTableAndSync) {
  short table = 0, state = 0, uf = 0, sync = 0;
  long address = 0;
  char mode[80], data[80], t[7][80] = {};
  const std::string sync_reply = "SYNC=2;A=1;B=1;C=1;SIF=P1;MODES=S9;MODE4=R1;D=1;E=1;ACL=MODES\r\n";
  // t[3] is filled with 'k' and terminated, so an untouched Mode 5 text can be detected.
  for (char& c : t[3]) c = 'k';
  t[3][79] = '\0';
  fake.io().reads = {{sync_reply}};
  EXPECT_GE(Brask_read_Trans_Sync(vi, &sync, t[0], t[1], t[2], t[3], t[4], t[5], t[6]), 0);
  EXPECT_EQ(fake.io().log.back(), "read 512");
  EXPECT_EQ(sync, 2);
  EXPECT_STREQ(t[1], "S9");
  EXPECT_STREQ(t[5], "MODES");
  EXPECT_EQ(t[3][0], 'k');  // the Mode 5 texts are left

  const struct {
    const char* table;
    const char* modes;
    short state;
    const char* data;
    long address;
  } cases[] = {
      {"TABL=2;MODE=MODES;STAT=OFF\r\n", "UF=16;SOUR=USER;ADDR=0xABCDEF;X=0;SHOR=0x1234567;LONG=0x0123456789ABCDEF012345\r\n",
       2, "0123456789ABCDEF012345", 0xABCDEF},
      {"TABL=3;MODE=MODES;STAT=ON\r\n", "UF=15;SOUR=USER;ADDR=1234;X=0;SHOR=0x1234567;LONG=--\r\n", 1, "1234567",
       1234},
  };
  for (const auto& c : cases) {
    // Each table read consumes three replies: table, Mode S entry and synchronisation.
    fake.io().reads = {{c.table}, {c.modes}, {sync_reply}};
    EXPECT_GE(Brask_read_Trans_Table(vi, &table, mode, &state, data, &uf, &address), 0);
    EXPECT_EQ(state, c.state);
    EXPECT_STREQ(data, c.data);
    // The address is read as hex with the 0x prefix and as decimal without it (1234 stays 1234).
    EXPECT_EQ(address, c.address);
  }
  // The table number, mode and uplink format come from the last case.
  EXPECT_EQ(table, 3);
  EXPECT_STREQ(mode, "MODES");
  EXPECT_EQ(uf, 15);
}

}  // namespace
}  // namespace brask
