// The transponder commands that do not fit a row: burst squitters with a code that sends
// nothing, the PRF whose kind the test mode chooses, the interrogation table with its Mode S
// entry and its place in the measurement synchronisation, the Mode 4 code with its presets
// and the 32-bit user code, the double-interrogation percent reply by reply kind and the
// squitter measurements.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"

namespace brask {

// State 9 succeeds without sending anything. Only states 0 and 5 have command texts in the row,
// and any other state gives the wrong_mode status.
long Brask_Trans_Burst_Squitter(ViSession vi, long state) {
  static constexpr Command kRow{.by_mode = {{0, ":TRAN:BURS:SQU OFF"}, {5, ":TRAN:BURS:SQU MODES"}},
                                .wrong_mode = param_out_of_range(2),
                                .choose_by = 0};
  if (state == 9) return 0;
  return run(kRow, vi, state);
}

long Brask_Trans_Prf(ViSession vi, short prf, short transmode) {
  static constexpr Command kNormal{.text = ":TRAN:PRF:NORM", .params = {in_int(1, 10000)}};
  static constexpr Command kByMode[] = {
      {.text = ":TRAN:PRF:DOUB", .params = {in_int(1, 400)}},
      {.text = ":TRAN:PRF:BURS", .params = {in_int(1, 3800)}},
      {.text = ":TRAN:PRF:INT", .params = {in_int(1, 400)}},
  };
  // transmode 2, 3 and 4 pick DOUB, BURS and INT with their own ranges; for example 3 allows prf
  // 1..3800. Every other transmode, negatives included, uses NORM with 1..10000.
  const Command& row = transmode >= 2 && transmode <= 4 ? kByMode[transmode - 2] : kNormal;
  return run(row, vi, prf);
}

long Brask_read_Trans_Table(ViSession vi, short* table, char* mode, short* state, char* data, short* ulformat,
                            long* address) {
  short number = 0;
  // Three queries run in order: the table state, the Mode S entry and the synchronisation. The
  // table number read here is compared with the sync table at the end.
  long status = Brask_read_Trans_Table_State(vi, &number, mode, state);
  if (failed(status)) return status;
  if (table) *table = number;

  status = query(vi, ":TRAN:TABL:MODES?", 200);
  if (failed(status)) return status;
  short uf = 0;
  if (const long refused = convert_value(out_number(1), Arg(&uf))) return refused;
  if (ulformat) *ulformat = uf;
  // A hexadecimal address carries "0x"; without it the value is decimal.
  if (address) *address = prefixed_number(Buffer[2], 10);
  // The data sits in value 6 when the uplink format is 16 or more, otherwise in value 5.
  std::string_view text = Buffer[uf >= 16 ? 5 : 4];
  if (contains_nocase(text, "0x")) text.remove_prefix(2);
  if (data) copy_bounded(data, kValueSize, text);

  short sync = 0;
  // The synchronisation query needs seven text outputs that are not used here; scratch gives each
  // of them room for a value.
  char scratch[7][kValueSize];
  status = Brask_read_Trans_Sync(vi, &sync, scratch[0], scratch[1], scratch[2], scratch[3], scratch[4], scratch[5],
                                 scratch[6]);
  if (failed(status)) return status;
  // When the synchronised table is this table, state becomes 2, replacing the value that
  // Brask_read_Trans_Table_State wrote.
  if (number == sync && state) *state = 2;
  return status;
}

long Brask_Trans_Mode4(ViSession vi, const char* code) {
  static constexpr Command kCode{.text = ":TRAN:MODE4", .params = {in_text(1)}};
  static constexpr Command kSelectUser{.text = ":TRAN:MODE4 USER"};
  static constexpr Command kPresets[] = {{.text = ":TRAN:MODE4:USER 0x0"}, {.text = ":TRAN:MODE4:USER 0xFFFFFFFF"}};
  static constexpr const char* kWords[] = {"A", "B", "NONE", "USER"};
  static constexpr const char* kPresetWords[] = {"ZERO", "ONE"};
  if (!code) return param_out_of_range(2);
  // find gives the word's index or a negative number. ZERO and ONE are not sent as text: they
  // select the user code and then send a fixed user code.
  const int preset = words(kPresetWords).find(code);
  if (preset >= 0) {
    // A serial acknowledgement is a positive status: only a failure stops the preset.
    const long status = run(kSelectUser, vi);
    if (failed(status)) return status;
    return run(kPresets[preset], vi);
  }
  // Besides the four words, only "C" followed by 1..16 passes. "C5" is accepted; "C17" and a bare
  // "C" (read as 0) are refused.
  if (words(kWords).find(code) < 0) {
    if (code[0] != 'C') return param_out_of_range(2);
    // strnlen bounds the scan to kCommandMax, so a text without a terminator inside that length is
    // never read past it.
    const long number = leading_integer(std::string_view(code + 1, strnlen(code + 1, kCommandMax)));
    if (number < 1 || number > 16) return param_out_of_range(2);
  }
  return run(kCode, vi, code);  // the whole text, if it is fit for a command
}

long Brask_Trans_Mode4_User(ViSession vi, unsigned long code) {
  static constexpr Command kRow{.text = ":TRAN:MODE4:USER", .params = {in_int(INT32_MIN, INT32_MAX)}};
  // The unsigned code is sent as its signed 32-bit pattern so that it fits the row's int32 range;
  // 0xFFFFFFFF goes out as -1.
  if (code > UINT32_MAX) return param_out_of_range(2);
  return run(kRow, vi, static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(code))));
}

long Brask_read_Trans_Mode4_User(ViSession vi, unsigned long* code) {
  static constexpr int kHexTaken = 14;
  const long status = query(vi, ":TRAN:MODE4:USER?", 100);
  if (failed(status)) return status;
  const std::string_view value = Buffer[0];
  if (contains_nocase(value, "0x")) {
    // Up to 14 digits are read, so a value longer than 8 digits lands above UINT32_MAX and is
    // refused instead of being cut.
    const unsigned long number = leading_unsigned(value.substr(2, kHexTaken), 16);
    if (number > UINT32_MAX) return kInterpretResponse;  // no user code has more than 8 digits
    if (code) *code = number;
  } else if (value == "00000000" && code) {
    *code = 0;
  }
  return status;
}

long Brask_read_Trans_Meas_Reply_Double(ViSession vi, short channel, short transmode, double* currfirst,
                                        double* minfirst, double* maxfirst, double* currsecond, double* minsecond,
                                        double* maxsecond) {
  // The first reply's values by reply kind; a kind not listed leaves those outputs.
  struct Kind {
    short transmode;
    int first_value;
  };
  // transmode 12 takes values 1-3, 5 takes 4-6 and 8 takes 7-9; the second reply's values are
  // always 16-18.
  static constexpr Kind kKinds[] = {{12, 1}, {5, 4}, {8, 7}};
  int first = 0;
  for (const Kind& k : kKinds)
    if (k.transmode == transmode) first = k.first_value;
  auto value = [first](int offset) { return first ? first + offset : 0; };
  // channel 0 reads the top antenna; every other value reads the bottom one.
  const Command row{.text = channel == 0 ? ":TRAN:MEAS:PREP:TOP?" : ":TRAN:MEAS:PREP:BOTT?",
                    .wait = kWaitKept,
                    .reply_bytes = 200,
                    .params = {out_real(value(0)), out_real(value(1)), out_real(value(2)), out_real(16),
                               out_real(17), out_real(18)}};
  return run(row, vi, currfirst, minfirst, maxfirst, currsecond, minsecond, maxsecond);
}

long Brask_read_Trans_Meas_ModeS_Squitter(ViSession vi, short* dataflag, char* data, long* cnttop, long* cntbtm,
                                          long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                          double* currbtm, double* minbtm, double* maxbtm, double* currcomb,
                                          double* mincomb, double* maxcomb) {
  return read_squitter_measurement(vi, ":TRAN:MEAS:MODES:SQU?", dataflag, data, cnttop, cntbtm, cntcomb, currtop,
                                   mintop, maxtop, currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb);
}

long Brask_read_Trans_Meas_ModeS_Ext_Squitter(ViSession vi, short type, short* dataflag, char* data, long* cnttop,
                                              long* cntbtm, long* cntcomb, double* currtop, double* mintop,
                                              double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                                              double* currcomb, double* mincomb, double* maxcomb) {
  static constexpr const char* kQueries[] = {
      ":TRAN:MEAS:MODES:EXT:ACID?", ":TRAN:MEAS:MODES:EXT:ACQ?", ":TRAN:MEAS:MODES:EXT:APOS?",
      ":TRAN:MEAS:MODES:EXT:AVEL?", ":TRAN:MEAS:MODES:EXT:EDR?", ":TRAN:MEAS:MODES:EXT:SPOS?",
      ":TRAN:MEAS:MODES:EXT:UNK?",
  };
  // Types 0..6 choose ACID through UNK; the range is checked before the table is indexed.
  if (type < 0 || type >= static_cast<short>(std::size(kQueries))) return param_out_of_range(2);
  return read_squitter_measurement(vi, kQueries[type], dataflag, data, cnttop, cntbtm, cntcomb, currtop, mintop,
                                   maxtop, currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb);
}

}  // namespace brask
