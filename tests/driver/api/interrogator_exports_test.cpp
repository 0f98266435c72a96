// The interrogator exports: the template's variants on a sample, the fixed simulated
// answers, the exports that add to the template and the Mode S reply-table field builders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/codec/reply_codec.h"
#include "tests/driver/api/slot_fixture.h"

namespace quorvin {
namespace {

// Fixture for the interrogator exports. It resets the reply-word table around every test, so a
// test that changes those words cannot change what a later test parses.
class InterrogatorExports : public SlotExports {
 protected:
  void SetUp() override {
    SlotExports::SetUp();
    // This runs after the base SetUp, so the codec reset happens once the slots are back at their
    // loaded state.
    codec::reset_reply_words_to_load();
  }
  void TearDown() override {
    // This reset comes before the base TearDown, which puts the codec and the slots back in the
    // reverse of the order SetUp used.
    codec::reset_reply_words_to_load();
    SlotExports::TearDown();
  }
};

TEST_F(InterrogatorExports, TemplateVariantsOnASample) {
  open_brask(1);
  open_simulated(2);
  slot(1)->mode = brask::kModeInt;
  // The code 8 goes out as 0010, four octal digits. The table number 12 on the next line is sent
  // unchanged.
  EXPECT_EQ(Quorvin2_Inter_Table_Sif_Code(1, 8), 0);
  EXPECT_EQ(Quorvin2_Table(1, 0, 12), 0);
  EXPECT_EQ(fake.io().written(), ":INT:TABL:SIF:CODE 0010\r\n:INT:TABL 12\r\n");

  // The slot's mode picks the prefix; `inst` has no effect.
  fake.io().clear_record();
  slot(1)->mode = brask::kModeTac;
  EXPECT_EQ(Quorvin2_Meas_Samples(1, 0, 20), 0);
  // `inst` 0 and 5 produce the same command. The prefix comes only from the slot's mode, here TAC.
  EXPECT_EQ(Quorvin2_Meas_Samples(1, 5, 20), 0);
  EXPECT_EQ(fake.io().written(), ":TAC:MEAS:SET:SAMP 20\r\n:TAC:MEAS:SET:SAMP 20\r\n");

  // Simulated: setters store nothing, readers answer from the record.
  fake.io().clear_record();
  sim_values.squitter_state = 1;
  sim_values.squitter_rate = 2.5;
  sim_values.squitter_range = 0.5;
  short state = 0;
  double rate = 0, range = 0;
  // This setter returns 0 and sends nothing. The reader below still answers 1, 2.5 and 0.5 from
  // `sim_values`, which shows that the setter's 0 was never stored.
  EXPECT_EQ(Quorvin2_Inter_Squitter(2, 0), 0);
  EXPECT_EQ(Quorvin2_read_Inter_Squitter(2, &state, &rate, &range), 0);
  EXPECT_EQ(state, 1);
  EXPECT_DOUBLE_EQ(rate, 2.5);
  EXPECT_DOUBLE_EQ(range, 0.5);
  EXPECT_TRUE(fake.io().log.empty());

  // Abort, bad slot, a slot of another instrument, a closed slot.
  test_exec_abort_flag = 1;
  // The abort flag is checked before the slot's type, so even a simulated slot answers
  // kAbortFlagSet.
  EXPECT_EQ(Quorvin2_read_Inter_Squitter(2, &state, &rate, &range), kAbortFlagSet);
  EXPECT_EQ(Quorvin2_Interference_Pulse_Format(1, 0, s("X")), kAbortFlagSet);
  // The Mode 5 preamble answers the abort even on slot 0.
  EXPECT_EQ(Quorvin2_Inter_M5_Preamble(0, 3), kAbortFlagSet);
  // This stub answers kFunctionNotAvailable even with the abort flag set and a bad slot.
  EXPECT_EQ(Quorvin2_Pulse_Var_Err(7, 0, 1), kFunctionNotAvailable);
  test_exec_abort_flag = 0;
  // With the flag cleared, slot 3 gives kBadSlot.
  EXPECT_EQ(Quorvin2_read_Inter_Squitter(3, &state, &rate, &range), kBadSlot);
  // Slot 0 gives kFunctionNotAvailable from this stub.
  EXPECT_EQ(Quorvin2_Interference_Pulse_Data(0, 0, s("X")), kFunctionNotAvailable);
  // Without the abort flag, the preamble returns 0 for slot 0.
  EXPECT_EQ(Quorvin2_Inter_M5_Preamble(0, 3), 0);
  short pulses = 9;
  // For any slot the preamble reader returns 0 and leaves its output, so `pulses` keeps the 9 it
  // was given.
  EXPECT_EQ(Quorvin2_read_Inter_M5_Preamble(7, &pulses), 0);
  EXPECT_EQ(pulses, 9);
  // All 23 outputs are null. The stub answers without touching any of them.
  EXPECT_EQ(Quorvin2_read_Inter_Table_Mode5(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            kFunctionNotAvailable);
  ASSERT_EQ(Quorvin2_close(1), 0);
  fake.io().clear_record();
  // `state` is set to 7 so the next check can show that a closed slot's reader writes nothing.
  state = 7;
  // A closed test-set slot takes the idle path: status 0, no traffic, outputs unchanged.
  EXPECT_EQ(Quorvin2_read_Inter_Squitter(1, &state, &rate, &range), 0);
  EXPECT_EQ(state, 7);
  EXPECT_TRUE(fake.io().log.empty());
}

// Slot 1 is simulated and slot 2 is connected. Slot 2's reading must come from the reply's NOM
// field (4.5), not from the simulated record.
TEST_F(InterrogatorExports, EachSlotAnswersForItself) {
  open_simulated(1);
  open_brask(2);
  slot(2)->mode = brask::kModeInt;
  fake.io().reads = {{"STAT=ON;NOM=4.5;RANG=0.1\r\n"}};
  short state = 0;
  double rate = 0, range = 0;
  EXPECT_GE(Quorvin2_read_Inter_Squitter(2, &state, &rate, &range), 0);
  EXPECT_DOUBLE_EQ(rate, 4.5);
}

TEST_F(InterrogatorExports, FixedSimulatedAnswers) {
  open_simulated(1);
  sim_values.echo_amplitude = 1.5;
  sim_values.echo_delay = 2.5;
  sim_values.echo_state = 1;
  short delay_state = 9;
  double amp = 9, delay = 9;
  slot(1)->mode = brask::kModeTac;
  // In TAC mode the simulated answer writes the state and the amplitude but not the delay, which
  // keeps its 9.
  EXPECT_EQ(Quorvin2_read_AmpDelay(1, 0, &delay_state, &amp, &delay), 0);
  EXPECT_EQ(delay_state, 1);
  EXPECT_DOUBLE_EQ(amp, 1.5);
  EXPECT_DOUBLE_EQ(delay, 9);
  delay_state = 9;
  slot(1)->mode = brask::kModeInt;
  // In INT mode it is the other way round: the state keeps 9 and the delay takes the record's 2.5.
  EXPECT_EQ(Quorvin2_read_AmpDelay(1, 0, &delay_state, &amp, &delay), 0);
  EXPECT_EQ(delay_state, 9);
  EXPECT_DOUBLE_EQ(delay, 2.5);

  // Of these pairs, only -1.0 reads back as stored; 0.7 and -0.9 both read as 0.0.
  for (const auto& [stored, read] : {std::pair{0.7, 0.0}, std::pair{-1.0, -1.0}, std::pair{-0.9, 0.0}}) {
    sim_values.bottom_delay = stored;
    EXPECT_EQ(Quorvin2_read_Inter_Bottom_Delay(1, &delay), 0);
    EXPECT_DOUBLE_EQ(delay, read) << stored;
  }

  char data[40];
  short flag = 9;
  // Format 15 answers 14 zeros and format 16 answers 28 zeros. The flag is left at 9 both times.
  EXPECT_EQ(Quorvin2_read_Inter_Meas_ModeS_Fmt(1, 15, &flag, data), 0);
  EXPECT_STREQ(data, "00000000000000");
  EXPECT_EQ(Quorvin2_read_Inter_Meas_ModeS_Fmt(1, 16, &flag, data), 0);
  EXPECT_STREQ(data, "0000000000000000000000000000");
  EXPECT_EQ(flag, 9);

  std::strcpy(sim_values.meas_mode, "MODES");
  char t[5][80];
  for (auto& x : t) std::strcpy(x, "old");
  // The first text comes from `sim_values.meas_mode`. The other four are overwritten with empty
  // texts, replacing "old".
  EXPECT_EQ(Quorvin2_read_Inter_Meas_Mode(1, t[0], t[1], t[2], t[3], t[4]), 0);
  EXPECT_STREQ(t[0], "MODES");
  for (int i = 1; i < 5; ++i) EXPECT_STREQ(t[i], "");

  // The pulse readers share their values; power is always 0.0.
  sim_values.pulse_frequency[0] = 1090.0;
  sim_values.pulse_frequency[3] = 0.5;
  sim_values.pulse_spacing[0] = 3.5;
  sim_values.pulse_width50[0] = 0.45;
  double v[6] = {7, 7, 7, 7, 7, 7};
  // Only the three readings are written. `pulse_frequency[3]` holds 0.5, but v[3] keeps its 7.
  EXPECT_EQ(Quorvin2_Meas_Pulse_Freq(1, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
  EXPECT_DOUBLE_EQ(v[0], 1090.0);
  EXPECT_DOUBLE_EQ(v[3], 7);  // deviations not written
  double freq = 0, pwr = 5, spacing = 0, width = 0;
  // This reader takes frequency, spacing and width from the same record as the pulse readers, and
  // writes 0.0 over `pwr`'s 5.
  EXPECT_EQ(Quorvin2_read_Meas_Pulse(1, &freq, &pwr, &spacing, &width), 0);
  EXPECT_DOUBLE_EQ(freq, 1090.0);
  EXPECT_DOUBLE_EQ(pwr, 0.0);
  EXPECT_DOUBLE_EQ(spacing, 3.5);
  EXPECT_DOUBLE_EQ(width, 0.45);

  // The current table's entry.
  sim_values.current_table = 4;
  std::strcpy(sim_values.tables[4].mode, "MODES");
  sim_values.tables[4].reply = 128.0;
  sim_values.tables[4].efficiency = 90;
  short table = 0, st = 0, trig = 0, eff = 0;
  double range = 0, reply = 0;
  char mode[80], source[80];
  // The simulated answer comes from `tables[current_table]`, here entry 4, and reports 4 as the
  // table number.
  EXPECT_EQ(Quorvin2_read_Inter_Table(1, &table, mode, &range, &reply, &st, &trig, source, &eff), 0);
  EXPECT_EQ(table, 4);
  EXPECT_STREQ(mode, "MODES");
  EXPECT_DOUBLE_EQ(reply, 128.0);
  EXPECT_EQ(eff, 90);

  unsigned short bits[16];
  // Every output starts as 0xFFFF, so the loop below proves that each of the 16 is cleared to 0.
  std::memset(bits, 0xFF, sizeof bits);
  EXPECT_EQ(Quorvin2_read_Inter_Status_Error(1, &bits[0], &bits[1], &bits[2], &bits[3], &bits[4], &bits[5], &bits[6],
                                             &bits[7], &bits[8], &bits[9], &bits[10], &bits[11], &bits[12], &bits[13],
                                             &bits[14], &bits[15]),
            0);
  for (unsigned short b : bits) EXPECT_EQ(b, 0);
}

TEST_F(InterrogatorExports, PulseMeasurementSelector) {
  double result = 5;
  // Measurements 0 and 12 are refused as parameter 3 before the abort flag or slot 3 is looked at,
  // and the result is still cleared to 0.0.
  for (short m : {short{0}, short{12}}) {
    test_exec_abort_flag = 1;  // the measurement is looked at first
    EXPECT_EQ(Quorvin2_Meas_Pulse_Select(3, 0, m, &result), invalid_parameter(3));
    EXPECT_DOUBLE_EQ(result, 0.0);
  }
  test_exec_abort_flag = 0;
  result = 5;
  // A measurement that is accepted then meets the slot check, and the result is cleared here too.
  EXPECT_EQ(Quorvin2_Meas_Pulse_Select(3, 0, 1, &result), kBadSlot);
  EXPECT_DOUBLE_EQ(result, 0.0);

  open_brask(1);
  slot(1)->mode = brask::kModeInt;
  result = 5;
  // Measurement 3 sends nothing and reads 0.0 from a connected INT slot.
  EXPECT_EQ(Quorvin2_Meas_Pulse_Select(1, 0, 3, &result), 0);  // the envelope makes no traffic
  EXPECT_DOUBLE_EQ(result, 0.0);
  EXPECT_TRUE(fake.io().log.empty());
  fake.io().reads = {{"C=0.35;N=0.3;X=0.4;SC=0;SN=0;SX=0\r\n"}};
  // Measurement 9 queries FALL and takes the reply's C field, 0.35.
  EXPECT_GE(Quorvin2_Meas_Pulse_Select(1, 0, 9, &result), 0);
  EXPECT_EQ(fake.io().written(), ":INT:MEAS:PULS:FALL?\r\n");
  EXPECT_DOUBLE_EQ(result, 0.35);
}

TEST_F(InterrogatorExports, GeneratorPowerByTheSlotsPort) {
  open_brask(1);
  slot(1)->mode = brask::kModeInt;
  const char* reply = "TDIR=-10;BDIR=-11;TANT=20;BANT=21\r\n";
  double top = 0, bot = 0;
  fake.io().reads = {{reply}};
  // At the slot's default port 0 the reader takes TDIR and BDIR from the reply.
  EXPECT_GE(Quorvin2_read_Gen_Power(1, 0, &top, &bot), 0);
  EXPECT_DOUBLE_EQ(top, -10);
  EXPECT_DOUBLE_EQ(bot, -11);
  // After the port is set to 1, the same reply yields TANT and BANT.
  EXPECT_EQ(Quorvin2_Inst_Port(1, 1), 0);
  fake.io().clear_record();
  fake.io().reads = {{reply}};
  EXPECT_GE(Quorvin2_read_Gen_Power(1, 0, &top, &bot), 0);
  EXPECT_EQ(fake.io().written(), ":INT:GEN:POW?\r\n");
  EXPECT_DOUBLE_EQ(top, 20);
  EXPECT_DOUBLE_EQ(bot, 21);
  // The reader copies the slot's port into `simulated_port`.
  EXPECT_EQ(simulated_port, 1);
  // A failed read still writes both outputs: 0.0.
  EXPECT_LT(Quorvin2_read_Gen_Power(1, 0, &top, &bot), 0);
  // The reads are exhausted, so the last call failed and wrote 0.0 to both outputs.
  EXPECT_DOUBLE_EQ(top + bot, 0.0);

  // Any slot's port becomes the simulated port, also when nothing is read.
  slot(2)->port = 0;
  // Slot 2 was never opened. The reader still returns 0 and copies port 0 into `simulated_port`.
  EXPECT_EQ(Quorvin2_read_Gen_Power(2, 0, &top, &bot), 0);
  EXPECT_EQ(simulated_port, 0);
  open_simulated(2);
  sim_values.gen_top_power = -3;
  sim_values.gen_bottom_power = -4;
  slot(2)->port = 1;
  // On a simulated slot the port is copied first, and then the generator powers come from the
  // record.
  EXPECT_EQ(Quorvin2_read_Gen_Power(2, 0, &top, &bot), 0);
  EXPECT_EQ(simulated_port, 1);
  EXPECT_DOUBLE_EQ(top, -3);
  EXPECT_DOUBLE_EQ(bot, -4);
}

TEST_F(InterrogatorExports, GeneratorTopStateWord) {
  open_brask(1);
  open_simulated(2);
  slot(1)->mode = brask::kModeInt;
  // A simulated slot accepts the value 3 that a connected slot refuses.
  EXPECT_EQ(Quorvin2_Gen_Power_Top(2, 0, 0, 3, -10.0), 0);
  // The connected slot refuses it as parameter 2 before any command is written.
  EXPECT_EQ(Quorvin2_Gen_Power_Top(1, 0, 0, 3, -10.0), invalid_parameter(2));
  EXPECT_TRUE(fake.io().log.empty());
  EXPECT_EQ(Quorvin2_Gen_Power_Top(1, 0, 1, 2, -10.0), 0);
  // An accepted call sends the antenna power with two decimals, then the CONT word.
  EXPECT_EQ(fake.io().written(), ":INT:GEN:POW:TOP:ANT -10.00\r\n:INT:GEN:CONT CW\r\n");
}

TEST_F(InterrogatorExports, FieldBuilderChecksInParameterOrder) {
  open_simulated(1);
  char me14[] = "12345678901234", me_0x12[] = "0x123456789012", me_0x14[] = "0x12345678901234",
       me15[] = "123456789012345";
  const struct {
    const char* what;
    long status;
    long (*call)(short);
  } cases[] = {
      {"DF0 ac 126700", 0, [](short n) { return Quorvin2_Inter_Table_MS_DF0_Field(n, 0, 0, 0, 0, 126700, 0); }},
      {"DF0 ac 126725", -1010, [](short n) { return Quorvin2_Inter_Table_MS_DF0_Field(n, 0, 0, 0, 0, 126725, 0); }},
      {"DF0 ac -1000", 0, [](short n) { return Quorvin2_Inter_Table_MS_DF0_Field(n, 0, 0, 0, 0, -1000, 0); }},
      {"DF0 ac -1025", -1010, [](short n) { return Quorvin2_Inter_Table_MS_DF0_Field(n, 0, 0, 0, 0, -1025, 0); }},
      {"DF0 ac 10", -1010, [](short n) { return Quorvin2_Inter_Table_MS_DF0_Field(n, 0, 0, 0, 0, 10, 0); }},
      {"DF0 ri 16", -1009, [](short n) { return Quorvin2_Inter_Table_MS_DF0_Field(n, 0, 0, 0, 16, 10, 0); }},
      {"DF4 ac 10", -1009, [](short n) { return Quorvin2_Inter_Table_MS_DF4_Field(n, 0, 0, 0, 10, 0); }},
      {"DF4 um 64", -1008, [](short n) { return Quorvin2_Inter_Table_MS_DF4_Field(n, 0, 0, 64, 0, 0); }},
      {"DF20 ac 10", -1009, [](short n) { return Quorvin2_Inter_Table_MS_DF20_Field(n, 0, 0, 0, 10, nullptr, 0); }},
      {"DF16 ac 10", -1009, [](short n) { return Quorvin2_Inter_Table_MS_DF16_Field(n, 0, 0, 0, 10, nullptr, 0); }},
      {"DF5 id 4095", 0, [](short n) { return Quorvin2_Inter_Table_MS_DF5_Field(n, 0, 0, 0, 4095, 0); }},
      {"DF5 id 4096", -1009, [](short n) { return Quorvin2_Inter_Table_MS_DF5_Field(n, 0, 0, 0, 4096, 0); }},
      {"DF11 ca 8", -1006, [](short n) { return Quorvin2_Inter_Table_MS_DF11_Field(n, 8, 0, 0); }},
      {"DF21 dr 32", -1007, [](short n) { return Quorvin2_Inter_Table_MS_DF21_Field(n, 0, 32, 0, 0, nullptr, 0); }},
  };
  // Each case is run on slot 1, which is simulated, and then on bad slot 3. A field error must win
  // over the bad slot; an accepted field then gets kBadSlot.
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(1), c.status) << c.what;
    // Fields are checked before the slot.
    EXPECT_EQ(c.call(3), c.status ? c.status : kBadSlot) << c.what;
  }
  // On bad slot 3, the value 2 in the first field is refused with -1006 before the slot is
  // checked.
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF0_Field(3, 2, 0, 0, 0, 0, 0), -1006);
  // DF17's ME text is accepted as 14 characters or as 0x plus 12. It is refused with -1009 as 0x
  // plus 14 or as 15 characters.
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF17_Field(1, 0, 0, 0, me14), 0);
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF17_Field(1, 0, 0, 0, me_0x12), 0);
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF17_Field(1, 0, 0, 0, me_0x14), -1009);
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF17_Field(1, 0, 0, 0, me15), -1009);
  // Slot 1 is simulated, so none of the accepted builders sent anything.
  EXPECT_TRUE(fake.io().log.empty());
  // The M5 L1 format 0 builder is a stub for slots 0, 1 and 2 alike.
  for (short n = 0; n < 3; ++n)
    EXPECT_EQ(Quorvin2_Inter_Table_M5L1Fmt0_Field(n, 0, 0, 0), kFunctionNotAvailable);
}

TEST_F(InterrogatorExports, FieldBuilderSendsFormatDataAndAddress) {
  open_brask(1);
  slot(1)->mode = brask::kModeInt;
  // DF 11, CA 5, AA ABCDEF, interrogator code 3: 5DABCDEF000003.
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF11_Field(1, 5, 3, 0xABCDEF), 0);
  // The short data is CA 5 followed by AA ABCDEF. The interrogator code 3 is sent as the six-digit
  // address 0x000003.
  EXPECT_EQ(fake.io().written(),
            ":INT:TABL:MODES:DF 11\r\n:INT:TABL:MODES:DATA:SHOR 0x5ABCDEF\r\n:INT:TABL:MODES:ADDR 0x000003\r\n");

  // DF 17, CA 5: 8D..., the data begins with 5 and holds AA and ME; the code 0 is the address.
  fake.io().clear_record();
  char me14[] = "0123456789ABCD";
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF17_Field(1, 5, 0, 0xABCDEF, me14), 0);
  // The builder forms the long data without changing `me14`.
  EXPECT_STREQ(me14, "0123456789ABCD");  // the caller's text is left as it was
  EXPECT_EQ(fake.io().written(), ":INT:TABL:MODES:DF 17\r\n:INT:TABL:MODES:DATA:LONG 0x5ABCDEF0123456789ABCD\r\n"
                                 ":INT:TABL:MODES:ADDR 0x000000\r\n");

  // DF 0, VS and CC set: first byte 06; AP's low 24 bits are the address.
  fake.io().clear_record();
  // With VS and CC both 1, the short data begins with 6. AP 0x7F123456 gives the address 0x123456,
  // its low 24 bits.
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF0_Field(1, 1, 1, 0, 0, 0, 0x7F123456), 0);
  const std::string wire = fake.io().written();
  // The first 23 characters are the DF line and the ':' that starts the next command.
  EXPECT_EQ(wire.substr(0, 23), ":INT:TABL:MODES:DF 0\r\n:");
  EXPECT_NE(wire.find(":INT:TABL:MODES:DATA:SHOR 0x6"), std::string::npos) << wire;
  EXPECT_NE(wire.find(":INT:TABL:MODES:ADDR 0x123456\r\n"), std::string::npos) << wire;

  // The address needs INT or TRAN: in CW mode format and data are already sent.
  fake.io().clear_record();
  slot(1)->mode = brask::kModeCw;
  // In CW mode the DF and DATA lines are written before the address step returns kNotInThisMode,
  // and no ADDR line is sent.
  EXPECT_EQ(Quorvin2_Inter_Table_MS_DF11_Field(1, 5, 3, 0xABCDEF), brask::kNotInThisMode);
  EXPECT_EQ(fake.io().written(), ":INT:TABL:MODES:DF 11\r\n:INT:TABL:MODES:DATA:SHOR 0x5ABCDEF\r\n");
}

}  // namespace
}  // namespace quorvin
