// The transponder commands that do not fit a row: burst squitters with a code that sends
// nothing, the PRF whose kind the test mode chooses, the interrogation table with its Mode S
// entry and its place in the measurement synchronisation.
#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"

namespace brask {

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
  const Command& row = transmode >= 2 && transmode <= 4 ? kByMode[transmode - 2] : kNormal;
  return run(row, vi, prf);
}

long Brask_read_Trans_Table(ViSession vi, short* table, char* mode, short* state, char* data, short* ulformat,
                            long* address) {
  short number = 0;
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
  std::string_view text = Buffer[uf >= 16 ? 5 : 4];
  if (contains_nocase(text, "0x")) text.remove_prefix(2);
  if (data) copy_bounded(data, kValueSize, text);

  short sync = 0;
  char scratch[7][kValueSize];
  status = Brask_read_Trans_Sync(vi, &sync, scratch[0], scratch[1], scratch[2], scratch[3], scratch[4], scratch[5],
                                 scratch[6]);
  if (failed(status)) return status;
  if (number == sync && state) *state = 2;
  return status;
}

}  // namespace brask
