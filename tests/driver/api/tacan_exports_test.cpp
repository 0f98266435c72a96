// The TACAN exports: the suppressor's slot mode, the direction words, simulated answers and
// the slot chosen for the path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "tests/driver/api/slot_fixture.h"

namespace quorvin {
namespace {

using TacanExports = SlotExports;
// The status expected when the second parameter is out of range.
constexpr long kRange2 = brask::param_out_of_range(2);

// A reply line carrying the values separated by ";", each under a key.
std::string r(std::string_view values) {
  // For example, "120;OUT" becomes "V=120;V=OUT\r\n".
  std::string line = "V=";
  for (char c : values) line += c == ';' ? std::string(";V=") : std::string(1, c);
  return line + "\r\n";
}

TEST_F(TacanExports, SettersForwardAndTheSuppressorFollowsTheSlotMode) {
  open_brask(1);
  open_simulated(2);
  slot(1)->mode = brask::kModeInt;
  // In INT mode the suppressor width is refused and nothing is written. In TAC mode it is sent
  // with three decimals.
  EXPECT_EQ(Quorvin2_Tacan_Supp_Width(1, 5.0), brask::kConfigurationError);
  EXPECT_TRUE(fake.io().writes.empty());
  slot(1)->mode = brask::kModeTac;
  EXPECT_EQ(Quorvin2_Tacan_Supp_Width(1, 5.0), 0);
  EXPECT_EQ(fake.io().written(), ":TAC:GEN:SUPP:WIDT 5.000\r\n");

  // The others ignore the mode.
  fake.io().clear_record();
  slot(1)->mode = brask::kModeInt;
  // The mode does not matter for these setters. The recorded text shows that `Gen_Mode(1, 2)`
  // returns 0 without sending anything, and that velocity 65536 is refused before any write.
  EXPECT_EQ(Quorvin2_Tacan_Bearing(1, 12.5), 0);
  EXPECT_EQ(Quorvin2_Tacan_Gen_Mode(1, 2), 0);
  EXPECT_EQ(Quorvin2_Tacan_Velocity(1, 65536), kRange2);
  EXPECT_EQ(Quorvin2_Tacan_Trigger_Self(1, 1), 0);
  EXPECT_EQ(Quorvin2_Tacan_Echo_Cont(1, 1), 0);
  EXPECT_EQ(fake.io().written(), ":TAC:SIM:BEAR 12.50\r\n:TAC:TRIG:SELF ON\r\n:TAC:ECHO:CONT ON\r\n");

  // Simulated and bad slots.
  fake.io().clear_record();
  // The simulated slot takes a 400° bearing with no I/O, and slot 3 gives `kBadSlot`.
  EXPECT_EQ(Quorvin2_Tacan_Bearing(2, 400.0), 0);
  EXPECT_EQ(Quorvin2_Tacan_Bearing(3, 1.0), kBadSlot);
  EXPECT_TRUE(fake.io().log.empty());
}

TEST_F(TacanExports, DirectionWords) {
  open_brask(1);
  long velocity = 0;
  short direction = 7;
  // Only the exact word "OUT" sets direction 1. With "--" the velocity 130 is still stored, but
  // the status is -1007 and the direction keeps its earlier 1. "OUTWARDBOUND" also gives -1007.
  fake.io().reads = {{r("120;OUT")}, {r("130;--")}, {r("140;OUTWARDBOUND")}};
  EXPECT_GE(Quorvin2_read_Tacan_Velocity(1, &velocity, &direction), 0);
  EXPECT_EQ(velocity, 120);
  EXPECT_EQ(direction, 1);
  EXPECT_EQ(Quorvin2_read_Tacan_Velocity(1, &velocity, &direction), -1007);
  EXPECT_EQ(velocity, 130);
  EXPECT_EQ(direction, 1);
  EXPECT_EQ(Quorvin2_read_Tacan_Velocity(1, &velocity, &direction), -1007);

  double bearing = 0, rate = 0, range = 0;
  long accel = 0;
  // The six fields fill bearing, rate, velocity, acceleration, direction ("IN" becomes 0) and
  // range, in that order.
  fake.io().reads = {{r("10.5;1;20;-3;IN;55.25")}};
  EXPECT_GE(Quorvin2_read_Tacan_Sim(1, &bearing, &rate, &velocity, &accel, &direction, &range), 0);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(accel, -3);
  EXPECT_DOUBLE_EQ(range, 55.25);

  // A failed write leaves the word empty.
  fake.io().write_statuses = {-1073807339};
  EXPECT_EQ(Quorvin2_read_Tacan_Sim(1, &bearing, &rate, &velocity, &accel, &direction, &range), -1010);
  EXPECT_EQ(direction, 0);
}

TEST_F(TacanExports, SuppressorReaderNeedsTheSlotInTacanMode) {
  open_brask(1);
  short state = 7, location = 7;
  double amp = 0, width = 0, position = 0;
  // In TRAN mode the read is refused before any I/O.
  slot(1)->mode = brask::kModeTran;
  EXPECT_EQ(Quorvin2_read_Tacan_Suppressor(1, &state, &amp, &width, &position, &location), brask::kNotInThisMode);
  EXPECT_TRUE(fake.io().log.empty());
  slot(1)->mode = brask::kModeTac;
  // The third field (4) goes to the position and the fourth (6) to the width, even though the
  // arguments pass width before position. "OFF" becomes 0 and "REPL" becomes location 0.
  fake.io().reads = {{r("OFF;2.5;4;6;REPL")}};
  EXPECT_GE(Quorvin2_read_Tacan_Suppressor(1, &state, &amp, &width, &position, &location), 0);
  EXPECT_EQ(state, 0);
  EXPECT_DOUBLE_EQ(position, 4.0);
  EXPECT_DOUBLE_EQ(width, 6.0);
  EXPECT_EQ(location, 0);
}

TEST_F(TacanExports, SimulatedAnswers) {
  open_simulated(1);
  // The simulated readers return these stored values.
  std::strcpy(sim_values.arb_mode, "MISS");
  sim_values.arb_count = -2;
  sim_values.arb_position = 1.5;
  sim_values.arb_state = 1;
  sim_values.trigger_out_location = 9;
  sim_values.trigger_out_position = 3.25;
  sim_values.reply_top[0] = 91.0;  // current ATCRBS
  sim_values.reply_top[3] = 97.5;  // current Mode S
  sim_values.reply_delay[0] = 3.0;
  sim_values.tacan_velocity = 450;
  sim_values.tacan_direction = 1;

  char mode[80] = "";
  short count = 0, state = 0;
  double position = 0;
  EXPECT_EQ(Quorvin2_read_Tacan_Arb(1, mode, &count, &position, &state), 0);
  EXPECT_STREQ(mode, "MISS");
  EXPECT_EQ(count, -2);
  EXPECT_DOUBLE_EQ(position, 1.5);
  EXPECT_EQ(state, 1);

  short tacanmode = 5;
  EXPECT_EQ(Quorvin2_read_Tacan_Mode(1, &tacanmode), 0);
  EXPECT_EQ(tacanmode, 0);

  unsigned short b[16];
  for (auto& x : b) x = 1;
  // The pointers are passed highest first. On a simulated slot all sixteen bits are cleared.
  EXPECT_EQ(Quorvin2_read_Tacan_Status_Error(1, &b[15], &b[14], &b[13], &b[12], &b[11], &b[10], &b[9], &b[8], &b[7],
                                             &b[6], &b[5], &b[4], &b[3], &b[2], &b[1], &b[0]),
            0);
  for (unsigned short x : b) EXPECT_EQ(x, 0);

  // The simulated trigger output returns the same stored location and position for trigger modes
  // 0, 1 and 6.
  for (short trigmode : {0, 1, 6}) {
    short trigger = 0;
    position = 0;
    EXPECT_EQ(Quorvin2_read_Tacan_Gen_Trigger_Out(1, trigmode, &trigger, &position), 0);
    EXPECT_EQ(trigger, 9);
    EXPECT_DOUBLE_EQ(position, 3.25);
  }

  double top = 0, btm = 0, delay = 0;
  EXPECT_EQ(Quorvin2_read_Tacan_Meas_Percent_Reply(1, &top, &btm), 0);
  EXPECT_DOUBLE_EQ(top, 91.0);
  EXPECT_DOUBLE_EQ(btm, 97.5);
  EXPECT_EQ(Quorvin2_read_Tacan_Meas_Delay(1, &delay), 0);
  EXPECT_DOUBLE_EQ(delay, 3.0);

  long velocity = 0;
  short direction = 0;
  EXPECT_EQ(Quorvin2_read_Tacan_Velocity(1, &velocity, &direction), 0);
  EXPECT_EQ(velocity, 450);
  EXPECT_EQ(direction, 1);
  EXPECT_TRUE(fake.io().log.empty());
}

// The path is chosen by the slot named, for slot 2 as for slot 1.
TEST_F(TacanExports, EachSlotTakesItsOwnPath) {
  // The gate state is stored before opening. Simulated slot 2 answers 1 from it with no I/O.
  sim_values.gate_state = 1;
  open_brask(1);
  open_simulated(2);
  short gate = 0;
  EXPECT_EQ(Quorvin2_read_Tacan_Suppressor_Gate(2, &gate), 0);
  EXPECT_EQ(gate, 1);
  EXPECT_TRUE(fake.io().log.empty());

  // The reset lets the two slot kinds swap. Slot 2, now a Brask slot, sends the query and reads
  // "OFF" as 0.
  reset_slots_to_load();
  open_simulated(1);
  open_brask(2, "10.0.0.6");
  fake.io().reads = {{r("OFF")}};
  gate = 1;
  EXPECT_GE(Quorvin2_read_Tacan_Suppressor_Gate(2, &gate), 0);
  EXPECT_EQ(gate, 0);
  EXPECT_EQ(fake.io().written(), ":TAC:SUPP:GATE?\r\n");
}

}  // namespace
}  // namespace quorvin
