// The interrogator command table: arguments to wire text or status by mode, replies to
// outputs by mode.
#include <gtest/gtest.h>

#include "driver/brask/commands.h"
#include "tests/driver/brask/command_fixture.h"

namespace brask {
namespace {

using testing::SetterCase;
class InterrogatorCommands : public testing::CommandTest {};

TEST_F(InterrogatorCommands, SettersWriteTheirCommandOrRefuse) {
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
  run_setter_cases(fake.io(), vi, cases);
}

TEST_F(InterrogatorCommands, EchoReadBackByMode) {
  short state = 7;
  double amp = 7, delay = 7;
  current_mode = kModeInt;
  fake.io().reads = {{"AMPL=-2.5;DEL=3.25\r\n"}};
  EXPECT_GE(Brask_read_AmpDelay(vi, &state, &amp, &delay), 0);
  EXPECT_EQ(fake.io().written(), ":INT:ECHO?\r\n");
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
  EXPECT_DOUBLE_EQ(delay, 3.25);

  current_mode = kModeAdsbo;
  fake.io().clear_record();
  EXPECT_EQ(Brask_read_AmpDelay(vi, &state, &amp, &delay), kNotInThisMode);
  EXPECT_TRUE(fake.io().log.empty());

  current_mode = kModeNone;
  char mode[80];
  fake.io().reads = {{"MODE=PAMP\r\n"}};
  EXPECT_GE(Brask_read_Inter_Mode(vi, mode), 0);
  EXPECT_STREQ(mode, "PAMP");
  fake.io().reads = {{"GATE=on\r\n"}};
  EXPECT_GE(Brask_read_Inter_Gate(vi, &state), 0);
  EXPECT_EQ(state, 0);  // only exactly "ON" is on
}

}  // namespace
}  // namespace brask
