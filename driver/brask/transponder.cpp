// The transponder commands that do not fit a row: the interrogation table with its Mode S
// entry and its place in the measurement synchronisation.
#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"

namespace brask {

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
