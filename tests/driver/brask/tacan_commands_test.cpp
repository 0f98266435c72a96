// The TACAN commands: arguments to wire text or status, replies to outputs, the trigger
// matrix and the generator-mode read-back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "driver/brask/commands.h"
#include "tests/driver/brask/command_fixture.h"

namespace brask {
namespace {

using testing::SetterCase;
class TacanCommands : public testing::CommandTest {};
// This is the refusal naming the first argument after the session, which is the argument checked
// in most rows of this file.
constexpr long kRange2 = param_out_of_range(2);

// A reply line carrying the values separated by ";", each under a key.
std::string r(std::string_view values) {
  // Each ';' in the input becomes ';V=', so r("--;12") is "V=--;V=12\r\n" and r("") is "V=\r\n".
  // Every key is V, so the readers under test must pick values by position.
  std::string line = "V=";
  for (char c : values) line += c == ';' ? std::string(";V=") : std::string(1, c);
  return line + "\r\n";
}

TEST_F(TacanCommands, SettersWriteTheirCommandOrRefuse) {
  // Most rows run in kModeTac. The rows given kModeInt or kModeTran show which setters ignore the
  // mode: op mode and suppressor gate still send their command. They also show which setters
  // return kConfigurationError outside TACAN: suppressor width and state.
  const SetterCase cases[] = {
      {"mode BAA", [](ViSession v) { return Brask_Tacan_Mode(v, 6); }, kModeTac, 0, ":TAC:MODE BAA"},
      {"mode 0", [](ViSession v) { return Brask_Tacan_Mode(v, 0); }, kModeTac, kRange2, nullptr},
      {"op mode FA", [](ViSession v) { return Brask_Tacan_Op_Mode(v, "FA"); }, kModeInt, 0, ":TAC:OPM FA"},
      {"op mode lower", [](ViSession v) { return Brask_Tacan_Op_Mode(v, "norm"); }, kModeTac, kRange2, nullptr},
      {"rise SLOW", [](ViSession v) { return Brask_Tacan_Rise_Time(v, "SLOW"); }, kModeTac, 0, ":TAC:PRIS SLOW"},
      {"int type 2", [](ViSession v) { return Brask_Tacan_Interrogation_Type(v, 2); }, kModeTac, 0,
       ":TAC:INT:TYPE RAND"},
      {"int type 3", [](ViSession v) { return Brask_Tacan_Interrogation_Type(v, 3); }, kModeTac, kRange2, nullptr},
      {"int type -1", [](ViSession v) { return Brask_Tacan_Interrogation_Type(v, -1); }, kModeTac, kRange2, nullptr},
      {"int rate 3999", [](ViSession v) { return Brask_Tacan_Interrogation_Rate(v, 3999); }, kModeTac, 0,
       ":TAC:INT:RATE 3999"},
      {"int rate 4000", [](ViSession v) { return Brask_Tacan_Interrogation_Rate(v, 4000); }, kModeTac, kRange2,
       nullptr},
      {"meas mode SQU", [](ViSession v) { return Brask_Tacan_Meas_Setup_Mode(v, 2); }, kModeTac, 0,
       ":TAC:MEAS:SET:AA:MODE SQU"},
      {"samples 1000", [](ViSession v) { return Brask_Tacan_Meas_Samples_Reply(v, 1000); }, kModeTac, 0,
       ":TAC:MEAS:SET:SAMP:REPL 1000"},
      {"samples 0", [](ViSession v) { return Brask_Tacan_Meas_Samples_Reply(v, 0); }, kModeTac, kRange2, nullptr},
      // Suppressor: the mode before the argument.
      {"supp width 0.25", [](ViSession v) { return Brask_Tacan_Supp_Width(v, 0.25); }, kModeTac, 0,
       ":TAC:GEN:SUPP:WIDT 0.250"},
      {"supp width 300", [](ViSession v) { return Brask_Tacan_Supp_Width(v, 300.0); }, kModeTac, 0,
       ":TAC:GEN:SUPP:WIDT 300.000"},
      {"supp width 0.2", [](ViSession v) { return Brask_Tacan_Supp_Width(v, 0.2); }, kModeTac, kRange2, nullptr},
      {"supp width 0.2 INT", [](ViSession v) { return Brask_Tacan_Supp_Width(v, 0.2); }, kModeInt,
       kConfigurationError, nullptr},
      {"supp on TRAN", [](ViSession v) { return Brask_Tacan_Suppressor(v, 1); }, kModeTran, kConfigurationError,
       nullptr},
      {"supp on", [](ViSession v) { return Brask_Tacan_Suppressor(v, 1); }, kModeTac, 0, ":TAC:GEN:SUPP ON"},
      {"supp amplitude", [](ViSession v) { return Brask_Tacan_Supp_Amplitude(v, 80.0); }, kModeTac, 0,
       ":TAC:GEN:SUPP:AMPL 80.00"},
      {"supp position", [](ViSession v) { return Brask_Tacan_Supp_Position(v, -6.0); }, kModeTac, 0,
       ":TAC:GEN:SUPP:POS -6.000"},
      {"supp location SQU", [](ViSession v) { return Brask_Tacan_Supp_Location(v, 1); }, kModeTac, 0,
       ":TAC:GEN:SUPP:LOC SQU"},
      {"supp gate any mode", [](ViSession v) { return Brask_Tacan_Suppressor_Gate(v, 1); }, kModeInt, 0,
       ":TAC:SUPP:GATE ON"},
      {"supp in off", [](ViSession v) { return Brask_Tacan_Suppressor_In(v, 0); }, kModeTac, 0, ":TAC:SUPP:IN OFF"},
      {"trigger in 2", [](ViSession v) { return Brask_Tacan_Trigger_In(v, 2); }, kModeTac, kRange2, nullptr},
      {"self trigger", [](ViSession v) { return Brask_Trigger_Self(v, 1); }, kModeTac, 0, ":TAC:TRIG:SELF ON"},
      // Simulated signal
      {"bearing 359.99", [](ViSession v) { return Brask_Tacan_Bearing(v, 359.99); }, kModeTac, 0,
       ":TAC:SIM:BEAR 359.99"},
      {"bearing 360", [](ViSession v) { return Brask_Tacan_Bearing(v, 360.0); }, kModeTac, kRange2, nullptr},
      {"velocity 9999", [](ViSession v) { return Brask_Tacan_Velocity(v, 9999L); }, kModeTac, 0,
       ":TAC:SIM:VEL 9999"},
      {"velocity 10000", [](ViSession v) { return Brask_Tacan_Velocity(v, 10000L); }, kModeTac, kRange2, nullptr},
      {"velocity -1", [](ViSession v) { return Brask_Tacan_Velocity(v, -1L); }, kModeTac, kRange2, nullptr},
      {"velocity 65536", [](ViSession v) { return Brask_Tacan_Velocity(v, 65536L); }, kModeTac, kRange2, nullptr},
      {"direction OUT", [](ViSession v) { return Brask_Tacan_Velocity_Direction(v, 1); }, kModeTac, 0,
       ":TAC:SIM:VEL:DIR OUT"},
      {"accel -400", [](ViSession v) { return Brask_Tacan_Acceleration(v, -400L); }, kModeTac, 0,
       ":TAC:SIM:ACC -400"},
      {"accel 2^32-400", [](ViSession v) { return Brask_Tacan_Acceleration(v, 4294966896L); }, kModeTac, kRange2,
       nullptr},
      {"offset on", [](ViSession v) { return Brask_Tacan_Offset(v, 1); }, kModeTac, 0, ":TAC:SIM:OFFS ON"},
      // Modulation, bursts, options
      {"135 Hz 39", [](ViSession v) { return Brask_Tacan_Mod_135Hz(v, 39); }, kModeTac, 0, ":TAC:MOD:135HZ 39"},
      {"mod offset -3.9", [](ViSession v) { return Brask_Tacan_Mod_Offset(v, -3.9); }, kModeTac, 0,
       ":TAC:MOD:OFFS -3.90"},
      {"phase -40", [](ViSession v) { return Brask_Tacan_Phaseshift(v, -40); }, kModeTac, kRange2, nullptr},
      {"arb MISS", [](ViSession v) { return Brask_Tacan_Arb(v, "MISS"); }, kModeTac, 0, ":TAC:ARB MISS"},
      {"arb lower", [](ViSession v) { return Brask_Tacan_Arb(v, "norm"); }, kModeTac, kRange2, nullptr},
      {"mrb count -2", [](ViSession v) { return Brask_Tacan_Mrb_Count(v, -2); }, kModeTac, 0, ":TAC:MRB:COUN -2"},
      {"arb position", [](ViSession v) { return Brask_Tacan_Arb_Position(v, 3.9); }, kModeTac, 0,
       ":TAC:ARB:POS 3.900"},
      {"echo cont", [](ViSession v) { return Brask_Echo_Cont(v, 0); }, kModeTac, 0, ":TAC:ECHO:CONT OFF"},
      {"squitter 8000", [](ViSession v) { return Brask_Tacan_Squitter(v, 8000L); }, kModeTac, 0, ":TAC:SQU 8000"},
      {"squitter 8001", [](ViSession v) { return Brask_Tacan_Squitter(v, 8001L); }, kModeTac, kRange2, nullptr},
      // Ident: the code is checked as command text.
      {"ident CODE", [](ViSession v) { return Brask_Tacan_Ident_Mode(v, 2L); }, kModeTac, 0, ":TAC:IDEN:MODE CODE"},
      {"ident code 8", [](ViSession v) { return Brask_Tacan_Ident_Code(v, "ABCDEFGH"); }, kModeTac, 0,
       ":TAC:IDEN:CODE ABCDEFGH"},
      {"ident code 9", [](ViSession v) { return Brask_Tacan_Ident_Code(v, "ABCDEFGHI"); }, kModeTac, kRange2,
       nullptr},
      {"ident code empty", [](ViSession v) { return Brask_Tacan_Ident_Code(v, ""); }, kModeTac, kRange2, nullptr},
      {"ident code newline", [](ViSession v) { return Brask_Tacan_Ident_Code(v, "AB\n*RST"); }, kModeTac, kRange2,
       nullptr},
      {"ident code semicolon", [](ViSession v) { return Brask_Tacan_Ident_Code(v, "A;*RST"); }, kModeTac, kRange2,
       nullptr},
      {"ident dot 50", [](ViSession v) { return Brask_Tacan_Ident_Dot(v, 50.0); }, kModeTac, 0,
       ":TAC:IDEN:DOT 50.000"},
      {"reply width 0", [](ViSession v) { return Brask_Tacan_Pulse_Reply_Width(v, 0.0); }, kModeTac, 0,
       ":TAC:PULS:REPL:WIDT 0.000"},
      {"int amp2 3.01", [](ViSession v) { return Brask_Tacan_Pulse_Int_Amp2(v, 3.01); }, kModeTac, kRange2, nullptr},
      // Generator
      {"gen mode 9", [](ViSession v) { return Brask_Gen_Tacan_Mode(v, 9); }, kModeTac, 0, ":TAC:GEN:MODE CHANZ"},
      {"gen mode 4", [](ViSession v) { return Brask_Gen_Tacan_Mode(v, 4); }, kModeTac, 0, ":TAC:GEN:MODE CHANX"},
      {"gen mode 10", [](ViSession v) { return Brask_Gen_Tacan_Mode(v, 10); }, kModeTac, kRange2, nullptr},
      {"gen mode -1", [](ViSession v) { return Brask_Gen_Tacan_Mode(v, -1); }, kModeTac, kRange2, nullptr},
      {"chanw 126", [](ViSession v) { return Brask_Tacan_ChanW(v, 126); }, kModeTac, 0, ":TAC:GEN:CHANW 126"},
      {"chanw 0", [](ViSession v) { return Brask_Tacan_ChanW(v, 0); }, kModeTac, kRange2, nullptr},
      {"chanw 127", [](ViSession v) { return Brask_Tacan_ChanW(v, 127); }, kModeTac, kRange2, nullptr},
      {"chanz offset -1", [](ViSession v) { return Brask_Tacan_Gen_ChanZ_Offset(v, -1.0); }, kModeTac, 0,
       ":TAC:GEN:CHANZ:OFFS -1.000"},
  };
  // Supp width 0.2 is refused in kModeTac but gets kConfigurationError in kModeInt, so the mode is
  // checked before the range. Velocity 65536 and acceleration 4294966896 are refused rather than
  // wrapped. Ident codes of 1 to 8 characters pass. Empty codes, nine-character codes, and codes
  // with ';' or a line end are refused. Gen modes 4 and 9 send CHANX and CHANZ, and CHANW runs 1
  // to 126.
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(TacanCommands, GeneratorModesWithoutAWordSendNothing) {
  // Generator codes 2 and 3 return success but leave the log empty: no mode word is sent for them.
  for (short code : {2, 3}) {
    fake.io().clear_record();
    EXPECT_EQ(Brask_Gen_Tacan_Mode(vi, code), 0);
    EXPECT_TRUE(fake.io().log.empty());
  }
}

TEST_F(TacanCommands, ModeAndInterrogationReplies) {
  short mode = 9, type = 9, rate = 9;
  char pulse[80] = "keep";
  // IAA converts to 4. The unknown XX gives kNotInThisMode, and mode keeps its 4.
  fake.io().reads = {{r("IAA")}, {r("XX")}};
  EXPECT_GE(Brask_read_Tacan_Mode(vi, &mode), 0);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(Brask_read_Tacan_Mode(vi, &mode), kNotInThisMode);
  EXPECT_EQ(mode, 4);

  // A dash type gives 0 and the rate becomes 12. SWEEP is refused with kRange2, and rate is not
  // overwritten with the second reply's 40.
  fake.io().reads = {{r("--;12")}, {r("SWEEP;40")}};
  EXPECT_GE(Brask_read_Tacan_Interrogation(vi, &type, &rate), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(rate, 12);
  EXPECT_EQ(Brask_read_Tacan_Interrogation(vi, &type, &rate), kRange2);
  EXPECT_EQ(rate, 12);

  // The mode word is the first value and the pulse text the fourth. BAD gives kNotInThisMode, and
  // pulse still reads P1.
  fake.io().reads = {{r("SQU;1;2;P1")}, {r("BAD;1;2;P2")}};
  EXPECT_GE(Brask_read_Tacan_Meas_Setup_Mode(vi, &mode, pulse), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_STREQ(pulse, "P1");
  EXPECT_EQ(Brask_read_Tacan_Meas_Setup_Mode(vi, &mode, pulse), kNotInThisMode);
  EXPECT_STREQ(pulse, "P1");
}

TEST_F(TacanCommands, DashDefaultsAndTheTwoSwitchKinds) {
  double delay = 1, range = 1;
  // The same dash gives different defaults: -9999 for the delay but 0 for the range.
  fake.io().reads = {{r("--")}, {r("--")}};
  EXPECT_GE(Brask_read_Meas_Delay(vi, &delay), 0);
  EXPECT_GE(Brask_read_Meas_Range(vi, &range), 0);
  EXPECT_DOUBLE_EQ(delay, -9999.0);
  EXPECT_DOUBLE_EQ(range, 0.0);

  // Only "OFF" is off for these; only "ON" is on for the others.
  struct SwitchCase {
    long (*read)(ViSession, short*);
    const char* reply;
    short expected;
  } const cases[] = {
      {Brask_read_Tacan_Trigger_In, "--", 1},        {Brask_read_Trigger_Self, "", 1},
      {Brask_read_Trigger_Self, "OFF", 0},           {Brask_read_Tacan_Equalizer, "--", 1},
      {Brask_read_Tacan_Diversity_State, "off", 1},  {Brask_read_Tacan_Suppressor_Gate, "--", 0},
      {Brask_read_Tacan_Suppressor_In, "", 0},       {Brask_read_Tacan_Suppressor_In, "ON", 1},
      {Brask_read_Tacan_Offset, "--", 0},
  };
  // For the first four readers, anything but OFF is on, even a dash, an empty value or lower-case
  // off. For the last four, only ON is on, so a dash or an empty value reads 0.
  for (const SwitchCase& c : cases) {
    // 7 is neither result, so an output the reader failed to write would show.
    short state = 7;
    fake.io().reads = {{r(c.reply)}};
    EXPECT_GE(c.read(vi, &state), 0) << c.reply;
    EXPECT_EQ(state, c.expected) << c.reply;
  }
}

TEST_F(TacanCommands, SuppressorReadInTacanModeOnly) {
  short state = 7, location = 7;
  double amp = 7, width = 7, position = 7;
  // Outside TACAN mode the suppressor read returns kNotInThisMode before sending any query.
  current_mode = kModeInt;
  EXPECT_EQ(Brask_read_Tacan_Suppressor(vi, &state, &amp, &width, &position, &location), kNotInThisMode);
  EXPECT_TRUE(fake.io().log.empty());

  current_mode = kModeTac;
  // The reply order is state, amplitude, position, width, location, while the outputs run state,
  // amplitude, width, position, location. So 100.25 lands in position and 3.5 in width.
  fake.io().reads = {{r("ON;12.5;100.25;3.5;--")}};
  EXPECT_GE(Brask_read_Tacan_Suppressor(vi, &state, &amp, &width, &position, &location), 0);
  EXPECT_EQ(fake.io().written(), ":TAC:GEN:SUPP?\r\n");
  EXPECT_EQ(state, 1);
  EXPECT_DOUBLE_EQ(amp, 12.5);
  EXPECT_DOUBLE_EQ(position, 100.25);
  EXPECT_DOUBLE_EQ(width, 3.5);
  EXPECT_EQ(location, 1);  // only "REPL" is 0
}

TEST_F(TacanCommands, StatusErrorBitsWithOrWithoutPrefix) {
  // Only 49 characters of the word are read: what follows them is not part of it.
  const std::string long_word = std::string(46, '0') + "101" + "FFFF";
  const std::string long_prefixed = "0x" + long_word;
  // 0x101, 101 and 0X10101 all yield bits 8 and 0. The seventeenth bit of 0x10101 has no output,
  // and the prefix may be in either case.
  for (const char* value : {"0x101", "101", "0X10101", long_word.c_str(), long_prefixed.c_str()}) {
    const std::string reply = r(value);
    unsigned short b[16];
    for (auto& x : b) x = 7;
    fake.io().reads = {{reply}};
    // The first argument receives bit 15 and the last bit 0, so b[i] ends up holding bit i.
    EXPECT_GE(Brask_read_Tacan_Status_Error(vi, &b[15], &b[14], &b[13], &b[12], &b[11], &b[10], &b[9], &b[8], &b[7],
                                            &b[6], &b[5], &b[4], &b[3], &b[2], &b[1], &b[0]),
              0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], (i == 8 || i == 0) ? 1 : 0) << reply << " bit " << i;
  }
}

TEST_F(TacanCommands, SignalReaders) {
  double bearing = 0, rate = 0, range = 0, offset = 0, position = 0, codetime = 0, dash = 0, dot = 0, irate = 0,
         space = 0;
  long velocity = 0, accel = 0, mod15 = 0, mod135 = 0, phase = 0, identmode = 5;
  char direction[80] = "", code[80] = "", burst[80] = "";
  short count = 0, state = 0;
  // Five replies are queued for the five reader calls, in call order. The fourth and fifth both go
  // to Tacan_Ident.
  fake.io().reads = {{r("359.99;-2.5;9999;-400;OUT;123.25")},
                     {r("3;-5;1.25;-39")},
                     {r("-2;1.5;MISS;ON")},
                     {r("150;--;200;50;--;10.5;60")},
                     {r("150;ABC;200;50;BEEP;10.5;60")}};
  // Values map to the outputs in reply order. The direction word is copied as text.
  EXPECT_GE(Brask_read_Tacan_Status(vi, &bearing, &rate, &velocity, &accel, direction, &range), 0);
  EXPECT_DOUBLE_EQ(bearing, 359.99);
  EXPECT_DOUBLE_EQ(rate, -2.5);
  EXPECT_EQ(velocity, 9999);
  EXPECT_EQ(accel, -400);
  EXPECT_STREQ(direction, "OUT");
  EXPECT_DOUBLE_EQ(range, 123.25);
  EXPECT_GE(Brask_read_Tacan_Modulation(vi, &mod15, &mod135, &offset, &phase), 0);
  EXPECT_EQ(mod15, 3);
  EXPECT_EQ(mod135, -5);
  EXPECT_DOUBLE_EQ(offset, 1.25);
  EXPECT_EQ(phase, -39);
  EXPECT_GE(Brask_read_Tacan_Arb(vi, burst, &count, &position, &state), 0);
  EXPECT_STREQ(burst, "MISS");
  EXPECT_EQ(count, -2);
  EXPECT_DOUBLE_EQ(position, 1.5);
  EXPECT_EQ(state, 1);
  // The ident reply runs code time, code text, dash, dot, mode word, rate, space. A dash code
  // stays as the text "--", while a dash mode word converts to 0.
  EXPECT_GE(Brask_read_Tacan_Ident(vi, &codetime, code, &dash, &dot, &identmode, &irate, &space), 0);
  EXPECT_STREQ(code, "--");
  EXPECT_EQ(identmode, 0);
  EXPECT_DOUBLE_EQ(space, 60.0);
  identmode = 2;
  EXPECT_GE(Brask_read_Tacan_Ident(vi, &codetime, code, &dash, &dot, &identmode, &irate, &space), 0);
  EXPECT_EQ(identmode, 2);  // an unknown word is left, no error
  EXPECT_STREQ(code, "ABC");
}

// The matrix of locations by TACAN mode; the mode query comes first whatever the location.
TEST_F(TacanCommands, TriggerOutputLocationFollowsTheMatrix) {
  struct Case {
    const char* mode_reply;
    short trigger;
    long status;
    const char* sent;  // after the mode query; nullptr: nothing
  } const cases[] = {
      {"GA", 5, kRange2, nullptr},
      {"AA", 5, 0, ":TAC:TRIG:OUT:LOC:AA UUTR"},
      {"GA", 0, 0, ":TAC:TRIG:OUT:LOC:GA TSQU"},
      {"IAA", 12, 0, ":TAC:TRIG:OUT:LOC:IAA RSQU"},
      {"GA", 10, 0, ":TAC:TRIG:OUT:LOC:GA 135HZ"},
      {"IGA", 10, kRange2, nullptr},
      {"BGA", 9, kRange2, nullptr},
      {"IGA", 8, 0, ":TAC:TRIG:OUT:LOC:IGA NREF"},
      {"BAA", 11, 0, ":TAC:TRIG:OUT:LOC:BAA INT"},
      {"BAA", 7, kRange2, nullptr},
      {"GA", 13, kRange2, nullptr},
      {"GA", -1, kRange2, nullptr},
  };
  for (const Case& c : cases) {
    // The record is cleared each round, so written() holds only this call's lines.
    fake.io().clear_record();
    fake.io().reads = {{r(c.mode_reply)}};
    EXPECT_EQ(Brask_Gen_Trigger_Out_Location(vi, c.trigger), c.status) << c.mode_reply << " " << c.trigger;
    // Refused rows still expect the :TAC:MODE? query, because the code is judged against the mode
    // that query returns.
    const std::string expected = std::string(":TAC:MODE?\r\n") + (c.sent ? std::string(c.sent) + "\r\n" : "");
    EXPECT_EQ(fake.io().written(), expected) << c.mode_reply << " " << c.trigger;
  }
}

TEST_F(TacanCommands, TriggerOutputLocationAfterAFailedModeQuery) {
  fake.io().reads = {};  // the mode query times out
  // The mode query times out, yet code 13 is still refused with kRange2, since no mode offers it.
  EXPECT_EQ(Brask_Gen_Trigger_Out_Location(vi, 13), kRange2);
  fake.io().clear_record();
  // Code 0 exists in GA. With no mode known, the call returns a failure other than kRange2 and
  // sends no :TAC:TRIG command.
  const long failure = Brask_Gen_Trigger_Out_Location(vi, 0);
  EXPECT_LT(failure, 0);
  EXPECT_NE(failure, kRange2);
  EXPECT_EQ(fake.io().written().find(":TAC:TRIG"), std::string::npos);
}

// A mode reply ended at the term character is a positive completion code, not a refusal.
TEST_F(TacanCommands, TriggerOutputLocationSentAfterAPositiveModeStatus) {
  // The second field is the read's status. Here it is positive, and the location command is still
  // sent with the reply's AA and trigger 1 as REPL.
  fake.io().reads = {{r("AA"), 1}};
  EXPECT_EQ(Brask_Gen_Trigger_Out_Location(vi, 1), 0);
  EXPECT_EQ(fake.io().written(), ":TAC:MODE?\r\n:TAC:TRIG:OUT:LOC:AA REPL\r\n");
}

TEST_F(TacanCommands, TriggerOutputReadBackByMode) {
  // position, then GA, IGA, BGA, AA, IAA, BAA
  const std::string reply = r("12.5;TSQU;REPL;xecho;135hz;Uutr;RSQU");
  struct Case {
    short trigmode;
    long status;
    short trigger;
  } const cases[] = {{1, 0, 0}, {2, 0, 1}, {5, 0, 2}, {3, 0, 10}, {4, 0, 5}, {6, 0, 12}, {0, kNotInThisMode, 99}};
  for (const Case& c : cases) {
    short trigger = 99;
    double position = 0;
    fake.io().reads = {{reply}};
    const long status = Brask_read_Gen_Trigger_Out(vi, c.trigmode, &trigger, &position);
    if (c.status) {
      EXPECT_EQ(status, c.status);
    } else {
      EXPECT_GE(status, 0) << c.trigmode;
    }
    EXPECT_EQ(trigger, c.trigger) << c.trigmode;
    // The position is written for every trigmode, including the refused 0.
    EXPECT_DOUBLE_EQ(position, 12.5);
  }
}

TEST_F(TacanCommands, GeneratorModeOffsetsAndConfiguration) {
  // Gen_Mode takes the offset from value 5 for CHANX and from value 6 for CHANY. Gen_Mode2 takes
  // it from value 9 for CHANW and value 10 for CHANZ. Other modes, and a dash, set offset to 0
  // instead of its starting 9. The mode codes are FREQY 1, CHANX 4, CHANY 5, FREQW 6, CHANW 8,
  // CHANZ 9.
  struct Case {
    long (*read)(ViSession, short*, double*, double*, short*, double*);
    const char* mode_reply;
    short mode;
    double offset;
  } const cases[] = {
      {Brask_read_Tacan_Gen_Mode, "CHANX;1;2;3;0.25;0.5", 4, 0.25},
      {Brask_read_Tacan_Gen_Mode, "CHANY;1;2;3;0.25;0.5", 5, 0.5},
      {Brask_read_Tacan_Gen_Mode, "CHANX;1;2;3;--;0.5", 4, 0.0},
      {Brask_read_Tacan_Gen_Mode, "CHANW;1;2;3;0.25;0.5;0.75", 8, 0.0},
      {Brask_read_Tacan_Gen_Mode, "FREQY;1;2;3;0.25;0.5", 1, 0.0},
      {Brask_read_Tacan_Gen_Mode2, "CHANW;1;2;3;4;5;0.1;0.2;0.3;0.4", 8, 0.3},
      {Brask_read_Tacan_Gen_Mode2, "CHANZ;1;2;3;4;5;0.1;0.2;0.3;0.4", 9, 0.4},
      {Brask_read_Tacan_Gen_Mode2, "FREQW;1;2;3;4;5;0.1;0.2;0.3;0.4", 6, 0.0},
  };
  for (const Case& c : cases) {
    short mode = 77, chan = 0;
    double tx = 0, rx = 0, offset = 9;
    fake.io().clear_record();
    // The second reply answers the configuration query: tx, rx, then the channel, whose dash gives
    // 0.
    fake.io().reads = {{r(c.mode_reply)}, {r("1025.5;1088.5;--")}};
    EXPECT_GE(c.read(vi, &mode, &tx, &rx, &chan, &offset), 0) << c.mode_reply;
    EXPECT_EQ(mode, c.mode) << c.mode_reply;
    EXPECT_DOUBLE_EQ(offset, c.offset) << c.mode_reply;
    EXPECT_DOUBLE_EQ(tx, 1025.5);
    EXPECT_DOUBLE_EQ(rx, 1088.5);
    EXPECT_EQ(chan, 0);
  }
  // Only the last round's record remains: the two queries Gen_Mode2 sends, mode first.
  EXPECT_EQ(fake.io().written(), ":TAC:GEN:MOD2?\r\n:TAC:GEN:CONF?\r\n");

  // A failing configuration query after a good mode reply: mode and offset already set.
  short mode = 77, chan = 5;
  double tx = 7, rx = 7, offset = 9;
  // Only the mode reply is queued, so the configuration read fails. Mode 5 and offset -0.75 (value
  // 6 for CHANY) are already written, while tx and chan keep 7 and 5.
  fake.io().reads = {{r("CHANY;1;2;3;0.1;-0.75")}};
  EXPECT_LT(Brask_read_Tacan_Gen_Mode(vi, &mode, &tx, &rx, &chan, &offset), 0);
  EXPECT_EQ(mode, 5);
  EXPECT_DOUBLE_EQ(offset, -0.75);
  EXPECT_DOUBLE_EQ(tx, 7);
  EXPECT_EQ(chan, 5);

  // An unknown word is left; the configuration still runs.
  fake.io().reads = {{r("SWEEP")}, {r("1;2;3")}};
  // SWEEP leaves mode at 5, but the configuration query still runs and puts 3 in chan.
  EXPECT_GE(Brask_read_Tacan_Gen_Mode(vi, &mode, &tx, &rx, &chan, &offset), 0);
  EXPECT_EQ(mode, 5);
  EXPECT_EQ(chan, 3);
}

}  // namespace
}  // namespace brask
