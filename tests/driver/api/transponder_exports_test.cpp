// The transponder exports that add to the template: test-mode and burst-mode words to
// codes and back, and the simulated answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "driver/codec/reply_codec.h"
#include "tests/driver/api/slot_fixture.h"

namespace quorvin {
namespace {

// Adds nothing to the slot fixture, so every test here uses its helpers as they stand: open_brask
// and open_simulated to fill a slot, fake for the scripted I/O record, sim_values for the
// simulated record, slot() for a slot's fields, and elapsed() for the time spent waiting.
class TransponderExports : public SlotExports {};

// Each reply's MODE word must map to the expected code. "INTL" gives 4 rather than the 6 that
// "INT" gives, so the longer word wins even though it contains the shorter one. The lower-case
// "pamp" and the "XDIVX" word with extra letters around it still give codes. "MODE?" matches
// nothing.
TEST_F(TransponderExports, TestModeWordsSearchedInOrder) {
  // Slot 1 talks to the fake I/O layer, so every query and reply below goes through the scripted
  // record.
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
    // 99 is a sentinel: for the unmatched word it must survive, which shows that a failed lookup
    // writes nothing to the output.
    short mode = 99;
    // Clearing the record before each case makes written() hold only this case's query, so the
    // check on the wire text cannot pick up earlier cases.
    fake.io().clear_record();
    // One scripted read per case; the reader consumes it as the reply to its single query.
    fake.io().reads = {{c.reply}};
    const long status = Quorvin2_read_Trans_Mode(1, &mode);
    // A found word passes the read's own status through. An unknown word turns the result into
    // invalid_parameter(2), which names the mode output, the second argument.
    if (c.found)
      EXPECT_GE(status, 0) << c.reply;  // the read's completion code
    else
      EXPECT_EQ(status, invalid_parameter(2)) << c.reply;
    // For the unmatched case this expects 99, the sentinel left untouched.
    EXPECT_EQ(mode, c.mode) << c.reply;
    // The same query goes out whether or not the reply's word is recognised, so the lookup happens
    // only after the read.
    EXPECT_EQ(fake.io().written(), ":TRAN:MODE?\r\n");
  }
  // A simulated slot answers without I/O: status 0 and mode code 0, which is not any of the codes
  // the word table above yields.
  open_simulated(2);
  short mode = 99;
  EXPECT_EQ(Quorvin2_read_Trans_Mode(2, &mode), 0);
  EXPECT_EQ(mode, 0);
}

// The setter maps only code 6 to "INF". Every other code shown, including the out-of-range 99,
// sends "NORM" and returns 0. The reader maps "INF" to 6, "NORM" to 1, and an empty word to 6.
TEST_F(TransponderExports, BurstModeBothWays) {
  open_brask(1);
  // 99 is in the list to show that the setter refuses no code; it falls into the "NORM" branch
  // like 0 and 1.
  for (short code : {1, 0, 99, 6}) {
    fake.io().clear_record();
    EXPECT_EQ(Quorvin2_Trans_Burst_Mode(1, code), 0);
    // The expected wire text repeats the setter's rule, so any code other than 6 must produce
    // "NORM".
    EXPECT_EQ(fake.io().written(), std::string(":TRAN:BURS:MODE ") + (code == 6 ? "INF" : "NORM") + "\r\n");
  }

  struct Case {
    const char* reply;
    short mode;
  };
  // The three replies are identical except for the MODE word, so only the mode output can differ
  // between cases. The last one shows that an empty word still converts, to 6.
  for (const Case& c : {Case{"STAT=IDLE;NUMB=1;COUN=2;GAP=0.5;SQU=OFF;SQUC=3;MODE=INF\r\n", 6}, Case{"STAT=IDLE;NUMB=1;COUN=2;GAP=0.5;SQU=OFF;SQUC=3;MODE=NORM\r\n", 1},
                        Case{"STAT=IDLE;NUMB=1;COUN=2;GAP=0.5;SQU=OFF;SQUC=3;MODE=\r\n", 6}}) {
    // All outputs start at 7 so the checks can tell a converted field from one that was left
    // alone.
    short state = 7, number = 7, count = 7, squitter_count = 7, mode = 7;
    double gap = 7;
    long squitter = 7;
    fake.io().reads = {{c.reply}};
    // Only a non-negative status is required, because the read returns its own completion code,
    // not 0.
    EXPECT_GE(Quorvin2_read_Trans_Burst(1, &state, &number, &count, &gap, &squitter, &squitter_count, &mode), 0);
    EXPECT_EQ(mode, c.mode) << c.reply;
    // NUMB and SQUC are still parsed alongside the mode, so the other fields of the reply reach
    // their outputs in every case.
    EXPECT_EQ(number, 1);
    EXPECT_EQ(squitter_count, 3);
  }
  // A failed read still converts the (empty) word.
  short mode = 1, state = 7, number = 7, count = 7, squitter_count = 7;
  double gap = 7;
  long squitter = 7;
  // The query's write fails. The reader then reports a negative status but still runs the mode
  // conversion on the word it never received.
  fake.io().write_statuses = {-1};
  EXPECT_LT(Quorvin2_read_Trans_Burst(1, &state, &number, &count, &gap, &squitter, &squitter_count, &mode), 0);
  // The empty word converts to 6, the same as the third case above.
  EXPECT_EQ(mode, 6);
  // State keeps its sentinel: only the mode output is touched on a failed read.
  EXPECT_EQ(state, 7);

  // The abort flag leaves every output.
  mode = 1;
  // With the abort flag set, the call returns kAbortFlagSet before any conversion, so mode keeps
  // the 1 it was given instead of becoming 6.
  test_exec_abort_flag = 1;
  EXPECT_EQ(Quorvin2_read_Trans_Burst(1, &state, &number, &count, &gap, &squitter, &squitter_count, &mode),
            kAbortFlagSet);
  EXPECT_EQ(mode, 1);
}

// A simulated slot answers each reader from sim_values and sends nothing to the fake I/O layer.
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
  // The SLS text of the diversity reply comes straight from this record field.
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
  // The record has no burst mode field set here, yet the simulated answer is 6.
  EXPECT_EQ(mode, 6);

  // Only the first and fourth PRF outputs are set in the record, so only those two are checked.
  short prf[4] = {};
  EXPECT_EQ(Quorvin2_read_Trans_Prf(2, &prf[0], &prf[1], &prf[2], &prf[3]), 0);
  EXPECT_EQ(prf[0], 1000);
  EXPECT_EQ(prf[3], 300);
  double delay = 7;
  // The pulse buffer starts as "x" so the check below can show the simulated reader writes an
  // empty string into it.
  char sls[80] = "", pulse[80] = "x";
  EXPECT_EQ(Quorvin2_read_Trans_Diversity(2, &delay, sls, pulse), 0);
  EXPECT_STREQ(sls, "TOP");
  // The pulse text is cleared, not left as "x", even though the record holds no pulse text.
  EXPECT_STREQ(pulse, "");
  EXPECT_EQ(Quorvin2_Trans_Prf(2, 0, 0), 0);  // simulated setters check nothing
  // The Mode 5 diversity setter reports kFunctionNotAvailable even on a simulated slot.
  EXPECT_EQ(Quorvin2_Trans_Diversity_Mode5(2, s("P")), kFunctionNotAvailable);
  // The log is empty, so none of the simulated calls above touched the I/O layer.
  EXPECT_TRUE(fake.io().log.empty());
}

// Nine values of ATCRBS, Mode S, Mode 4; the Mode 5 fields; the second reply of a double
// interrogation in values 16 to 18.
constexpr char kPercentReply[] = "ATC=91.5,1,2;MODES=80.0,3,4;MODE4=70.0,5,6;M5=8,8,8;L12=9,9,9;SEC=55.5,7,7\r\n";

// Antenna 0 queries TOP and 1 queries BOTT. Mode 12 takes the ATC value, 5 the MODES value, 8 the
// MODE4 value and 10 gives 0.0. Type 1 takes the first reply, and type 33 or 34 the
// double-interrogation values.
TEST_F(TransponderExports, PercentReplySelectsAntennaKindAndType) {
  open_brask(1);
  struct Case {
    short antenna, mode, type;
    long status;         // 1: the read's own completion code
    const char* query;   // what went out; "" nothing
    double result;       // 7: left
  };
  // The order of the checks can be read from the cases. A bad antenna (argument 2) and a bad type
  // (argument 4) are refused before any query. A bad mode (argument 3) is refused only after the
  // query went out and the reader ran, and every refusal leaves the result at 7.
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
  // Each case starts from result 7, a cleared record and one fresh copy of the shared reply.
  for (const Case& c : cases) {
    double result = 7;
    fake.io().clear_record();
    fake.io().reads = {{kPercentReply}};
    const long status = Quorvin2_read_Trans_Meas_PercentReply(1, c.antenna, c.mode, c.type, &result);
    // 1 is a marker in the table meaning "any non-negative completion code"; every other value
    // must match exactly.
    if (c.status == 1)
      EXPECT_GE(status, 0);
    else
      EXPECT_EQ(status, c.status);
    // An empty expected query means the call was refused before writing anything.
    EXPECT_EQ(fake.io().written(), c.query) << c.antenna << " " << c.mode << " " << c.type;
    EXPECT_DOUBLE_EQ(result, c.result) << c.antenna << " " << c.mode << " " << c.type;
  }
  // The readers' own template codes come through.
  double result = 7;
  // Slot 3 is not open, so the reader's own kBadSlot code comes back unchanged.
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(3, 0, 12, 1, &result), kBadSlot);
  // With the abort flag set, the reader returns kAbortFlagSet even on the open slot 1 and with a
  // valid antenna, mode and type.
  test_exec_abort_flag = 1;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(1, 0, 12, 33, &result), kAbortFlagSet);
}

// The FORM word maps "EMER" to 2, "NORM" to 0, and both "IDENEMER" and the lower-case "xiden" to
// 1. A word containing both IDEN and EMER therefore maps to IDEN's value.
TEST_F(TransponderExports, SifFormatWordAfterAnyGoodRead) {
  open_brask(1);
  struct Case {
    const char* format;
    short fmt;
  };
  // The fake's reads end at the term character, with a positive completion code, as serial
  // and TCP/IP reads do.
  for (const Case& c : {Case{"EMER", 2}, Case{"IDENEMER", 1}, Case{"xiden", 1}, Case{"NORM", 0}}) {
    // Sentinels of 7 show which outputs the reader converts.
    short code = 7, xpulse = 7, fmt = 7;
    long altitude = 7;
    // Only the FORM word changes between cases. CODE, XPUL and ALT stay fixed, so their checks
    // hold for every case.
    fake.io().reads = {{std::string("CODE=0x7700;XPUL=ON;FORM=") + c.format + ";ALT=1200\r\n"}};
    EXPECT_GT(Quorvin2_read_Trans_Meas_Sif(1, &code, &altitude, &xpulse, &fmt), 0) << c.format;
    EXPECT_EQ(fmt, c.fmt) << c.format;
    // 4032 is the value the reader makes of the reply's CODE text; it is the same for every format
    // word.
    EXPECT_EQ(code, 4032);
    EXPECT_EQ(altitude, 1200);
    // "ON" in XPUL becomes 1.
    EXPECT_EQ(xpulse, 1);
  }
  short code = 7, xpulse = 7, fmt = 7;
  long altitude = 7;
  // Both scripted writes fail, so the read ends with a negative status.
  fake.io().write_statuses = {-1, -1};
  EXPECT_LT(Quorvin2_read_Trans_Meas_Sif(1, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 7);  // a failed read converts nothing

  // Simulated: the record's values and format 0; another model: format 0 without a call;
  // a closed slot: nothing.
  open_simulated(2);
  // 01200 is a C++ octal literal. The simulated reader hands it back unchanged, with no conversion
  // of its own.
  sim_values.trans_sif_code = 01200;
  sim_values.trans_sif_altitude = 35000;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Sif(2, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 0);
  EXPECT_EQ(code, 01200);
  EXPECT_EQ(altitude, 35000);
  // Reopening slot 2 as a brask instrument replaces the simulated slot before its type is
  // overwritten below.
  open_brask(2);
  // Any type text other than the instrument's own takes the path that reports format 0 without a
  // query.
  std::strcpy(slot(2)->type, "Other");
  fmt = 7;
  // Status 0 and format 0 on this path, and the empty write record shows that no query went out.
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Sif(2, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 0);
  EXPECT_TRUE(fake.io().writes.empty());
  // Closing slot 1 leaves it unconnected for the last call.
  ASSERT_GE(Quorvin2_close(1), 0);
  fmt = 7;
  fake.io().clear_record();
  // A closed slot returns 0, leaves fmt at 7 and writes nothing. That is unlike an unopened slot,
  // which the other tests show returning kBadSlot.
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Sif(1, &code, &altitude, &xpulse, &fmt), 0);
  EXPECT_EQ(fmt, 7);
  EXPECT_TRUE(fake.io().writes.empty());
}

// Every call that passes the abort test waits 0.08 s, even when it fails on the slot test. The
// abort return adds no time. Trace: bad slot 0.08, abort still 0.08, then the two simulated reads
// bring it to 0.24.
TEST_F(TransponderExports, ExtendedSquitterWaitsOnEveryPathAfterTheAbortTest) {
  short flag = 7;
  char data[80] = "x";
  long n[3] = {};
  double v[9] = {};
  // The lambda binds all sixteen outputs once, so each call below differs only in slot number and
  // type.
  auto read = [&](short number, short type) {
    return Quorvin2_read_Trans_Meas_MS_Ext_Squitter(number, type, &flag, data, &n[0], &n[1], &n[2], &v[0], &v[1],
                                                    &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
  };
  // Slot 3 is unopened. The call still waits its 0.08 s before reporting kBadSlot, so the wait
  // comes before the slot test.
  EXPECT_EQ(read(3, 0), kBadSlot);
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  test_exec_abort_flag = 1;
  // The abort flag returns kAbortFlagSet with no added wait: elapsed() stays at 0.08.
  EXPECT_EQ(read(1, 0), kAbortFlagSet);
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  // The flag is cleared again so the simulated reads below run normally.
  test_exec_abort_flag = 0;

  // Simulated: the values of the type; a type without values takes the idle path.
  open_simulated(1);
  // Type 6 is the entry filled here, so reading type 6 returns these values.
  sim_values.trans_ext_squitter[6].dataflag = 1;
  std::strcpy(sim_values.trans_ext_squitter[6].data, "8D4840D6202CC371C32CE0576098");
  sim_values.trans_ext_squitter[6].values[8] = 12.5;
  EXPECT_EQ(read(1, 6), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(data, "8D4840D6202CC371C32CE0576098");
  EXPECT_DOUBLE_EQ(v[8], 12.5);
  flag = 7;
  // Type 7 has nothing set in the record, so the call returns 0 without touching the outputs: flag
  // keeps its 7.
  EXPECT_EQ(read(1, 7), 0);
  EXPECT_EQ(flag, 7);
  // 0.24 is three waits of 0.08: the bad-slot call and the two simulated reads.
  EXPECT_DOUBLE_EQ(elapsed(), 0.24);
  // The slot's mode goes to the driver with the call.
  EXPECT_EQ(brask::current_mode, slot(1)->mode);
}

// trans_table picks which entry of trans_tables the simulated table readers report.
TEST_F(TransponderExports, SimulatedTableAndRepliesComeFromTheRecord) {
  open_simulated(1);
  // Selects entry 4; the fields filled below are what both table readers must return.
  sim_values.trans_table = 4;
  // The reference writes straight into the record's entry 4.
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
  // The data output is unsigned char, so it is cast to compare it as a C string.
  EXPECT_STREQ(reinterpret_cast<char*>(data), "087FC00");
  EXPECT_EQ(uf, 4);
  EXPECT_EQ(address, 0xABCDEF);
  state = 0;
  // The state reader reports the mode text and state of the same selected entry.
  EXPECT_EQ(Quorvin2_read_Trans_Table_State(1, &table, state_mode, &state), 0);
  EXPECT_STREQ(state_mode, "MODES");
  EXPECT_EQ(state, 2);
  // A table number the record does not hold: the idle path.
  sim_values.trans_table = 13;
  table = 99;
  EXPECT_EQ(Quorvin2_read_Trans_Table(1, &table, mode, &state, data, &uf, &address), 0);
  EXPECT_EQ(table, 99);

  // reply_top[i] holds 10 + i, so every value below names the index it came from.
  for (int i = 0; i < 15; ++i) sim_values.reply_top[i] = 10.0 + i;
  sim_values.reply_bottom[9] = 5.5;
  double d[6] = {};
  // The six outputs are reply_top[0] to reply_top[5], that is 10.0 to 15.0.
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Reply_Double(1, 1, 8, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(d[i], 10.0 + i);
  double result = 0;
  // Antenna 1 reads the bottom array: mode 10 with type 1 selects reply_bottom[9], 5.5. On the
  // instrument, mode 10 gives 0.0, so the simulated path does not share that rule.
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(1, 1, 10, 1, &result), 0);
  EXPECT_DOUBLE_EQ(result, 5.5);
  // Antenna 0 reads the top array: mode 5 with type 34 gives 13.0, which is 10.0 + 3, so it comes
  // from reply_top[3].
  EXPECT_EQ(Quorvin2_read_Trans_Meas_PercentReply(1, 0, 5, 34, &result), 0);
  EXPECT_DOUBLE_EQ(result, 13.0);

  // The third output comes from reply_delay[2] and the fourth from reply_jitter[0].
  sim_values.reply_delay[2] = 3.1;
  sim_values.reply_jitter[0] = 0.02;
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Reply(1, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
  EXPECT_DOUBLE_EQ(d[2], 3.1);
  EXPECT_DOUBLE_EQ(d[3], 0.02);
  char reply[80] = "x";
  // The Mode S reply text is emptied rather than left as "x".
  EXPECT_EQ(Quorvin2_read_Trans_Meas_ModeS_Reply(1, reply), 0);
  EXPECT_STREQ(reply, "");
  short r[5] = {7, 7, 7, 7, 7};
  char m5[80] = "x";
  // Both Mode 5 readers report kFunctionNotAvailable on the simulated slot and leave r[0] at 7.
  EXPECT_EQ(Quorvin2_read_Trans_Table_Mode5(1, &r[0], &r[1], &r[2], &r[3], m5), kFunctionNotAvailable);
  EXPECT_EQ(Quorvin2_read_Trans_Meas_M5_L2_Seq(1, m5, &r[0], m5, &r[1], &r[2]), kFunctionNotAvailable);
  EXPECT_EQ(r[0], 7);
}

// Each setter either writes exactly its wire text with status 0, or refuses with
// param_out_of_range naming the bad argument and writes nothing. The variation setters ignore
// their second argument.
TEST_F(TransponderExports, SlsSetUpMode4AndVariationSettersForward) {
  open_brask(1);
  // The slot's mode is set to the transponder family before the calls, so that mode goes with
  // them.
  slot(1)->mode = brask::kModeTran;
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of these lambdas captures anything.
    long (*call)();
    long status;
    const char* wire;
  };
  // For the SLS width, setup 3 is refused as argument 3. With setup 1 the width 0.7 is refused as
  // argument 2. The Mode 4 user code 0xFFFFFFFF goes out as -1, its value read as signed 32 bits.
  // Variation amplitudes carry two decimals and widths three.
  const Case cases[] = {
      {"sls width setup 3", [] { return Quorvin2_Trans_Pulse_Sls_Width(1, 0.7, 3); }, brask::param_out_of_range(3),
       ""},
      {"sls width setup 1", [] { return Quorvin2_Trans_Pulse_Sls_Width(1, 0.7, 1); }, brask::param_out_of_range(2),
       ""},
      {"sls mode", [] { return Quorvin2_Trans_Pulse_Sls_Mode(1, s("ACLC"), 2); }, 0,
       ":TRAN:SLS:PULS2:MODE ACLC\r\n"},
      {"sls channel", [] { return Quorvin2_Trans_Sls_Channel(1, 1); }, 0, ":TRAN:SLS:CHAN BOTT\r\n"},
      {"interrogator sls", [] { return Quorvin2_Inter_Sls(1, s("RESP")); }, 0, ":INT:SLS RESP\r\n"},
      {"mode 4 C16", [] { return Quorvin2_Trans_Mode4(1, s("C16")); }, 0, ":TRAN:MODE4 C16\r\n"},
      {"mode 4 C17", [] { return Quorvin2_Trans_Mode4(1, s("C17")); }, brask::param_out_of_range(2), ""},
      {"user code", [] { return Quorvin2_Trans_Mode4_User(1, 0xFFFFFFFFUL); }, 0, ":TRAN:MODE4:USER -1\r\n"},
      {"delay", [] { return Quorvin2_Trans_Mode4_Delay(1, 1); }, 0, ":TRAN:MODE4:DEL 1\r\n"},
      {"sync", [] { return Quorvin2_Trans_Sync(1, 65); }, brask::param_out_of_range(2), ""},
      {"all-call", [] { return Quorvin2_Trans_Meas_Setup_Acl(1, s("SIF")); }, 0, ":TRAN:MEAS:SET:ACL SIF\r\n"},
      // The variations take their own word; the unused inst is not a parameter of the driver.
      {"variation 2 amplitude", [] { return Quorvin2_Pulse_Var2_Amp(1, 99, -15.0); }, 0,
       ":TRAN:VAR2:AMPL -15.00\r\n"},
      {"variation 3 action", [] { return Quorvin2_Pulse_Var3_Action(1, 0, s("DEL")); }, 0,
       ":TRAN:VAR3:ACT DEL\r\n"},
      {"variation 3 amplitude", [] { return Quorvin2_Pulse_Var3_Amp(1, 0, 5.5); }, brask::param_out_of_range(2), ""},
      {"variation 1 width", [] { return Quorvin2_Pulse_Var_Width(1, 0, 1.0); }, 0, ":TRAN:VAR:WIDT 1.000\r\n"},
  };
  for (const Case& c : cases) {
    fake.io().clear_record();
    // The status must match exactly; refusals carry the argument position.
    EXPECT_EQ(c.call(), c.status) << c.what;
    // An empty expected wire text means a refused call writes nothing.
    EXPECT_EQ(fake.io().written(), c.wire) << c.what;
  }
}

// The suppression pulse setter and reader leave the driver's current mode at TAC, unlike the
// slot's INT mode. The SLS channel setter that follows hands the slot's mode over.
TEST_F(TransponderExports, SuppressionPulseKeepsTheModeOthersHandItOver) {
  open_brask(1);
  // Slot and driver modes are made to differ so the checks can tell which calls hand the slot's
  // mode over.
  slot(1)->mode = brask::kModeInt;
  brask::current_mode = brask::kModeTac;
  short state = 7;
  // The single scripted reply serves the reader; the setter reads nothing.
  fake.io().reads = {{"STAT=ON\r\n"}};
  EXPECT_EQ(Quorvin2_Trans_Sur_Pulse_State(1, 1), 0);
  EXPECT_GE(Quorvin2_read_Trans_Sur_Pulse_State(1, &state), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(brask::current_mode, brask::kModeTac);
  // Both commands go out in order: the setter's "STATE ON", then the reader's "STAT?" query.
  EXPECT_EQ(fake.io().written(), ":TRAN:SURP:STATE ON\r\n:TRAN:SURP:STAT?\r\n");
  EXPECT_EQ(Quorvin2_Trans_Sls_Channel(1, 0), 0);
  // After the SLS channel setter, the driver's mode is the slot's INT mode.
  EXPECT_EQ(brask::current_mode, brask::kModeInt);
}

// These calls always report kFunctionNotAvailable, even on unopened slot 3, as the existing
// comment notes. Only the two SLS pulse calls test the abort flag first.
TEST_F(TransponderExports, SlsSetUpAndMode4Stubs) {
  struct Case {
    const char* what;
    long (*call)();
    // True where the abort flag is checked before the function is reported unavailable.
    bool abort_tested;
  };
  const Case cases[] = {
      {"sls data", [] { return Quorvin2_Trans_Pulse_Sls_Data(3, s("1F"), 1); }, true},
      {"sls error", [] { return Quorvin2_Trans_Pulse_Sls_Err(3, 1, 1); }, true},
      {"mode 5 level 2", [] { return Quorvin2_Trans_Meas_Setup_M5L2(3, s("x")); }, false},
      {"status mode 5", [] { return Quorvin2_read_Trans_Status_Error_Mode5(3, nullptr, nullptr, nullptr); }, false},
      {"variation 2 error", [] { return Quorvin2_Pulse_Var2_Err(3, 0, 1); }, false},
      {"variation 3 data", [] { return Quorvin2_Pulse_Var3_Data(3, 0, 1); }, false},
  };
  for (const Case& c : cases) {
    // The flag is cleared for the first call of each case, since the case before it leaves it set.
    test_exec_abort_flag = 0;
    EXPECT_EQ(c.call(), kFunctionNotAvailable) << c.what;  // no slot test
    test_exec_abort_flag = 1;
    // With the flag set, the abort-tested calls return kAbortFlagSet; the others still return
    // kFunctionNotAvailable.
    EXPECT_EQ(c.call(), c.abort_tested ? kAbortFlagSet : kFunctionNotAvailable) << c.what;
  }
  // None of the calls did any I/O, abort path or not.
  EXPECT_TRUE(fake.io().log.empty());
}

// Each simulated reader copies its own field of sim_values. Fields the record does not hold are
// written as zero or an empty string, not left alone.
TEST_F(TransponderExports, SimulatedSlsSetUpAndMode4Answers) {
  open_simulated(2);
  sim_values.sls_channel = 1;
  std::strcpy(sim_values.sls_pulse_mode, "MSL");
  sim_values.sls_pulse_amplitude = -2.5;
  sim_values.sls_pulse_width = 0.25;
  sim_values.sls_pulse_error = 1;
  sim_values.sls_pulse_state = 1;
  std::strcpy(sim_values.sls_pulse_data, "1F");
  sim_values.surp_state = 1;
  sim_values.interference_spacing = 12.5;
  std::strcpy(sim_values.inter_sls, "IGN");
  std::strcpy(sim_values.var_mode, "MODEA");
  sim_values.pulse_samples = 150;
  sim_values.reply_samples = 8000;
  sim_values.trans_range = 99.5;
  std::strcpy(sim_values.mode4_code, "C7");
  sim_values.mode4_user = 0xFFFFFFFFUL;
  sim_values.mode4_delay = 16;

  short a = 0, error = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Sls_Channel(2, &a), 0);
  EXPECT_EQ(a, 1);
  // The state only for the second pulse.
  for (short setup : {1, 2}) {
    char mode[80] = "", data[80] = "";
    // Position starts at 7 so the zero check below proves the reader writes it.
    double amp = 0, pos = 7, width = 0;
    short state = 7;
    EXPECT_EQ(Quorvin2_read_Trans_Pulse_Sls(2, mode, &amp, &pos, &width, &error, &state, data, setup), 0);
    EXPECT_STREQ(mode, "MSL");
    EXPECT_DOUBLE_EQ(amp, -2.5);
    // No position is in the record, yet the output becomes 0.0 rather than keeping 7.
    EXPECT_DOUBLE_EQ(pos, 0.0);
    EXPECT_DOUBLE_EQ(width, 0.25);
    EXPECT_EQ(error, 1);
    // Setup 1 leaves the state at 7; only setup 2 copies sls_pulse_state.
    EXPECT_EQ(state, setup == 2 ? 1 : 7) << setup;
    EXPECT_STREQ(data, "1F");
  }
  EXPECT_EQ(Quorvin2_read_Trans_Sur_Pulse_State(2, &a), 0);
  EXPECT_EQ(a, 1);
  double amp = 7, pos = 7, width = 7, spacing = 0;
  char data[80] = "x", format[80] = "x", text[80] = "";
  // Only the spacing comes from the record; the data text is emptied.
  EXPECT_EQ(Quorvin2_read_Trans_Pulse_Interference(2, &amp, &pos, &width, &spacing, &a, data, format), 0);
  EXPECT_DOUBLE_EQ(spacing, 12.5);
  EXPECT_STREQ(data, "");
  EXPECT_EQ(Quorvin2_read_Inter_Sls(2, text), 0);
  EXPECT_STREQ(text, "IGN");
  long var_data = 7;
  // Both variation readers have the same signature, so one loop covers them. Each reports the same
  // var_mode text.
  for (auto read : {&Quorvin2_read_Pulse_Var2, &Quorvin2_read_Pulse_Var3}) {
    char pulse[80] = "x", mode[80] = "", action[80] = "x";
    EXPECT_EQ(read(2, 0, pulse, mode, &amp, &pos, &width, &a, &var_data, action), 0);
    EXPECT_STREQ(mode, "MODEA");
  }

  short sync = 7;
  char t[7][80];
  for (auto& x : t) std::strcpy(x, "x");
  // The simulated sync reader writes 0 and empties all seven texts, none of which the record
  // holds.
  EXPECT_EQ(Quorvin2_read_Trans_Sync(2, &sync, t[0], t[1], t[2], t[3], t[4], t[5], t[6]), 0);
  EXPECT_EQ(sync, 0);
  for (const auto& x : t) EXPECT_STREQ(x, "");
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Samples_Pulse(2, &a), 0);
  EXPECT_EQ(a, 150);
  EXPECT_EQ(Quorvin2_read_Trans_Meas_Samples_Reply(2, &a), 0);
  EXPECT_EQ(a, 8000);
  double range = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Range(2, &range), 0);
  EXPECT_DOUBLE_EQ(range, 99.5);
  EXPECT_EQ(Quorvin2_read_Trans_Mode4(2, text), 0);
  EXPECT_STREQ(text, "C7");
  unsigned long user = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Mode4_User(2, &user), 0);
  // The full 32-bit unsigned user code comes back unchanged.
  EXPECT_EQ(user, 0xFFFFFFFFUL);
  unsigned short delay = 0;
  EXPECT_EQ(Quorvin2_read_Trans_Mode4_Delay(2, &delay), 0);
  EXPECT_EQ(delay, 16);
  // Every status bit starts at 7, so each output being 0 shows that the reader wrote it.
  unsigned short b[16];
  std::fill(std::begin(b), std::end(b), 7);
  EXPECT_EQ(Quorvin2_read_Trans_Status_Error(2, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9],
                                             &b[10], &b[11], &b[12], &b[13], &b[14], &b[15]),
            0);
  for (unsigned short bit : b) EXPECT_EQ(bit, 0);
  std::strcpy(text, "x");
  // The Mode S error text is emptied.
  EXPECT_EQ(Quorvin2_read_Trans_Status_Error_ModeS(2, text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(Quorvin2_Trans_Mode4(2, s("D")), 0);  // simulated setters check nothing
  // Nothing in this test touched the I/O layer.
  EXPECT_TRUE(fake.io().log.empty());
}

// Each builder writes its format's field as one hex data command, "SHOR" with seven hex digits or
// "LONG" with twenty-one.
TEST_F(TransponderExports, FieldBuildersSendTheEncodedData) {
  open_brask(1);
  // 56 nines followed by 14 distinct digits make 70 characters, so the expected wire text shows
  // which digits the builder uses.
  std::string long_mu(56, '9');
  long_mu += "11223344556677";  // 70 characters: the last 63 are kept, the last 14 taken
  // A copy taken before the call, to prove the builder does not modify the caller's text.
  const std::string kept = long_mu;
  struct Case {
    const char* what;
    // std::function rather than a function pointer, because the long-MU case captures long_mu.
    std::function<long()> call;
    const char* wire;
  };
  // Among the cases: a short MU is zero-padded on the left, a leading "0x" is accepted, and a null
  // MU sends all zeros. A pc of 8 also sends all zeros, with status 0.
  const Case cases[] = {
      {"UF 0", [] { return Quorvin2_Trans_Table_MS_Fmt0_Field(1, 1, 1, 255); }, "SHOR 0x087FC00"},
      {"UF 4 all ones", [] { return Quorvin2_Trans_Table_MS_Fmt4_5_Field(1, 7, 31, 7, 65535); }, "SHOR 0x7FFFFFF"},
      {"UF 4 pc 8", [] { return Quorvin2_Trans_Table_MS_Fmt4_5_Field(1, 8, 0, 0, 0); }, "SHOR 0x0000000"},
      {"UF 11 zeros", [] { return Quorvin2_Trans_Table_MS_Fmt11_Field(1, 0, 0, 0); }, "SHOR 0x8000000"},
      {"UF 16 short MU", [] { return Quorvin2_Trans_Table_MS_Fmt16_Field(1, 0, 0, s("123456789ABC")); },
       "LONG 0x000000000123456789ABC"},
      {"UF 16 0x MU", [] { return Quorvin2_Trans_Table_MS_Fmt16_Field(1, 1, 1, s("0xABCDEF01234567")); },
       "LONG 0x0840000ABCDEF01234567"},
      {"UF 16 long MU", [&long_mu] { return Quorvin2_Trans_Table_MS_Fmt16_Field(1, 0, 0, long_mu.data()); },
       "LONG 0x000000011223344556677"},
      {"UF 16 no MU", [] { return Quorvin2_Trans_Table_MS_Fmt16_Field(1, 0, 0, nullptr); },
       "LONG 0x000000000000000000000"},
      {"UF 20", [] { return Quorvin2_Trans_Table_MS_Fmt20_21_Field(1, 7, 0, 0, 0, s("1")); },
       "LONG 0x700000000000000000001"},
  };
  // Every builder returns 0, and each wire text gets the same command prefix and line end.
  for (const Case& c : cases) {
    fake.io().clear_record();
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(fake.io().written(), std::string(":TRAN:TABL:MODES:DATA:") + c.wire + "\r\n") << c.what;
  }
  EXPECT_EQ(long_mu, kept);  // the caller's text is never changed

  // Simulated and unconnected slots encode and send nothing; the template's codes first.
  open_simulated(2);
  // A simulated slot returns 0 and sends nothing.
  EXPECT_EQ(Quorvin2_Trans_Table_MS_Fmt0_Field(2, 1, 1, 255), 0);
  // Slot 3 is unopened, so the builder returns the template's kBadSlot before encoding anything.
  EXPECT_EQ(Quorvin2_Trans_Table_MS_Fmt16_Field(3, 1, 1, s("1")), kBadSlot);
  test_exec_abort_flag = 1;
  // On the open slot 1, the abort flag returns kAbortFlagSet before the field is built.
  EXPECT_EQ(Quorvin2_Trans_Table_MS_Fmt11_Field(1, 0, 0, 0), kAbortFlagSet);
  test_exec_abort_flag = 0;
  fake.io().clear_record();
  // Once slot 1 is closed, the builder returns 0 and nothing is written.
  ASSERT_GE(Quorvin2_close(1), 0);
  fake.io().clear_record();
  EXPECT_EQ(Quorvin2_Trans_Table_MS_Fmt4_5_Field(1, 1, 1, 1, 1), 0);
  EXPECT_TRUE(fake.io().writes.empty());
}

// Each reader queries the instrument, runs the reply text through the codec, and copies the
// codec's text to the output.
TEST_F(TransponderExports, DecodedReadersHandBackTheCodecText) {
  open_brask(1);
  // Third scripted reply, after the table state and the table's Mode S data, in the order the
  // reader asks for them.
  const std::string sync = "SYNC=0;A=1;B=1;C=1;SIF=P1;MODES=S9;MODE4=R1;D=1;E=1;ACL=MODES\r\n";
  struct Case {
    const char* modes;  // the table's Mode S reply
    short uf;
    const char* parsed;
  };
  // UF 0 decodes the short field. An eight-digit SHOR value with UF 4 gives "--", and so does UF
  // 3, which has no decoder. ADDR is printed as six hex digits in every case, and the decimal 4660
  // comes out as 0x001234.
  const Case cases[] = {
      {"UF=0;SOUR=USER;ADDR=0xABCDEF;X=0;SHOR=0x087FC00;LONG=--\r\n", 0, "RL=1; AQ=1; BD=0xFF, ADDR=0xABCDEF"},
      {"UF=4;SOUR=USER;ADDR=0x1234;X=0;SHOR=0x087FC001;LONG=--\r\n", 4, "--, ADDR=0x001234"},  // 8 digits
      {"UF=3;SOUR=USER;ADDR=4660;X=0;SHOR=0x087FC00;LONG=--\r\n", 3, "--, ADDR=0x001234"},       // no such UF
  };
  for (const Case& c : cases) {
    char parsed[128] = "x";
    short uf = 99;
    // Three replies are scripted per case, in the order of the reader's queries.
    fake.io().reads = {{"TABL=1;MODE=MODES;STAT=ON\r\n"}, {c.modes}, {sync}};
    EXPECT_GE(Quorvin2_read_Trans_TableMS_Field(1, parsed, &uf), 0) << c.modes;
    EXPECT_EQ(uf, c.uf);
    EXPECT_STREQ(parsed, c.parsed);
  }
  // A failed read still leaves the decoded (empty) data and the address item.
  char parsed[128] = "x";
  short uf = 5;
  fake.io().reads.clear();
  // Both writes fail and no replies are scripted, so the reader gets no data.
  fake.io().write_statuses = {-1, -1};
  EXPECT_LT(Quorvin2_read_Trans_TableMS_Field(1, parsed, &uf), 0);
  // The codec still produces "--" for the missing data and a zero address, while uf keeps its 5.
  EXPECT_STREQ(parsed, "--, ADDR=0x000000");
  EXPECT_EQ(uf, 5);

  fake.io().reads = {{"FLAG=1;DATA=0x5D4840D6ABCDEF\r\n"}};
  EXPECT_GE(Quorvin2_read_Trans_Meas_MS_Reply_Field(1, parsed), 0);
  // The reader drops the "0x" and hands back the codec's own text for the hex digits.
  EXPECT_STREQ(parsed, codec::Parse_Trans_MS_DF_Reply("5D4840D6ABCDEF"));
  // The decoded text starts with its DF item.
  EXPECT_EQ(std::string(parsed).rfind("DF=11", 0), 0u);

  // An empty squitter decodes to "--"; the counts and intervals come as the reader gives them.
  short flag = 7;
  long n[3] = {};
  double v[9] = {};
  // "0," has flag 0 and no data, so the text is "--". BOTT is all "--", so v[6] takes the top
  // value 0.5 rather than COMB's 9.
  fake.io().reads = {{"DATA=0,;COUN=3,0,3;TOP=0.5,0.4,0.6;BOTT=--,--,--;COMB=9,9,9\r\n"}};
  EXPECT_GE(Quorvin2_read_Trans_Meas_MS_Sqtr_Field(1, &flag, parsed, &n[0], &n[1], &n[2], &v[0], &v[1], &v[2], &v[3],
                                                   &v[4], &v[5], &v[6], &v[7], &v[8]),
            0);
  EXPECT_STREQ(parsed, "--");
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(n[2], 3);
  EXPECT_DOUBLE_EQ(v[6], 0.5);
  fake.io().clear_record();
  // Clearing the record makes the check below see only the type-2 query.
  fake.io().reads = {{"DATA=1,0x8D4840D6202CC371C32CE0576098;COUN=1,1,2;TOP=1,1,1;BOTT=2,2,2;COMB=3,3,3\r\n"}};
  EXPECT_GE(Quorvin2_read_Trans_Meas_MSExtSqtr_Field(1, 2, &flag, parsed, &n[0], &n[1], &n[2], &v[0], &v[1], &v[2],
                                                     &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
            0);
  // Type 2 selects this query, so the type is part of the command text.
  EXPECT_EQ(fake.io().written(), ":TRAN:MEAS:MODES:EXT:APOS?\r\n");
  EXPECT_STREQ(parsed, codec::Parse_Trans_MS_DF_Reply("8D4840D6202CC371C32CE0576098"));
  // Top and bottom are both non-zero here, so v[6] is COMB's own 3.
  EXPECT_DOUBLE_EQ(v[6], 3.0);
  // Only the wait of this call is measured, not the time spent earlier in the test.
  const double before = elapsed();
  EXPECT_EQ(Quorvin2_read_Trans_Meas_MSExtSqtr_Field(3, 2, &flag, parsed, &n[0], &n[1], &n[2], &v[0], &v[1], &v[2],
                                                     &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
            kBadSlot);
  // The unopened slot still costs the 0.08 s wait before kBadSlot comes back.
  EXPECT_NEAR(elapsed() - before, 0.08, 1e-9);

  // Simulated: an empty table text and format 0; zero squitter values, the text left.
  open_simulated(2);
  uf = 9;
  // A simulated table gives an empty text and format 0.
  EXPECT_EQ(Quorvin2_read_Trans_TableMS_Field(2, parsed, &uf), 0);
  EXPECT_STREQ(parsed, "");
  EXPECT_EQ(uf, 0);
  std::strcpy(parsed, "kept");
  flag = 7;
  n[0] = 7;
  v[8] = 7;
  // Type 9 returns 0 and zeroes the flag, counts and values, but leaves the text "kept" alone.
  EXPECT_EQ(Quorvin2_read_Trans_Meas_MSExtSqtr_Field(2, 9, &flag, parsed, &n[0], &n[1], &n[2], &v[0], &v[1], &v[2],
                                                     &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
            0);
  EXPECT_STREQ(parsed, "kept");
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(n[0], 0);
  EXPECT_DOUBLE_EQ(v[8], 0.0);
  // The simulated reply reader also leaves the text as it was.
  EXPECT_EQ(Quorvin2_read_Trans_Meas_MS_Reply_Field(2, parsed), 0);
  EXPECT_STREQ(parsed, "kept");
}

}  // namespace
}  // namespace quorvin
