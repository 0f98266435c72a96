// The interrogator commands that do not fit a row: the generator's top level with its
// control word, the reply table read-back and reply delay that follow the table's mode, the
// Mode S entry, and the status reply that does not fit the value slots.
#include <climits>
#include <cstring>
#include <string_view>

#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/instrument_io.h"
#include "driver/brask/text.h"
#include "driver/codec/bits.h"

namespace brask {

namespace {

// The state argument of Brask_Gen_Power_Top must be one of these words, or the call returns the
// third parameter's out-of-range code.
constexpr const char* kControlWords[] = {"ON", "OFF", "CW"};
constexpr const char* kTableTriggerWords[] = {"EXT", "INT"};

}  // namespace

// Sets the top level first, then the control word; a failed level write returns before the control
// word is checked or sent.
long Brask_Gen_Power_Top(ViSession vi, short port, const char* state, double dbm) {
  // The prefix follows current_mode; the port word is glued to the command with ':', and the state
  // argument has no part in this command.
  static constexpr Command kLevel{
      .by_mode = {{kModeInt, ":INT:GEN:POW:TOP"},
                  {kModeTran, ":TRAN:GEN:POW:TOP"},
                  {kModeTac, ":TAC:GEN:POW:TOP"},
                  {kModeCw, ":CW:GEN:POW:TOP"}},
      .params = {in_choice(words(kPortWords)).glued(":"), {},
                 in_real(-110, 30, 2).also({.arg = 0, .equals = 0, .min = -110, .max = 0})}};
  static constexpr Command kControl{
      .by_mode = {{kModeInt, ":INT:GEN:CONT"}, {kModeTran, ":TRAN:GEN:CONT"}, {kModeTac, ":TAC:GEN:CONT"}},
      .params = {in_word(words(kControlWords))}};
  const long status = run(kLevel, vi, port, state, dbm);
  if (failed(status)) return status;
  // The level stays set when the control word is refused.
  if (words(kControlWords).find(state) < 0) return param_out_of_range(3);
  // The control command has no CW prefix, so in CW mode the call ends after the level.
  if (current_mode == kModeCw) return status;
  return run(kControl, vi, state);
}

long Brask_read_Inter_Table(ViSession vi, short* table, char* mode, double* range, double* reply, short* state,
                            short* trigger, char* source, short* efficiency) {
  // The reply output is skipped here and filled afterwards, because its value depends on the
  // table's mode.
  static constexpr Command kRow{.text = ":INT:TABL?",
                                .wait = kWaitKept,
                                .reply_bytes = 255,
                                .params = {out_number(1),
                                           out_text(2),
                                           out_real(6),
                                           {},
                                           out_switch(3),
                                           out_word(4, words(kTableTriggerWords), 0),
                                           out_text(5),
                                           out_number(11)}};
  const long status = run(kRow, vi, table, mode, range, reply, state, trigger, source, efficiency);
  if (failed(status)) return status;
  // The delay of the table's own mode: Mode 5, Mode 4, Mode S and all-call, else SIF.
  const std::string_view m = Buffer[1];
  int n = 7;
  if (m == "MODE5")
    n = 10;
  else if (m == "MODE4")
    n = 9;
  else if (m == "MODES" || m == "ACLA" || m == "ACLC")
    n = 8;
  // A delay value that will not convert is returned as the refusal, after the other outputs were
  // already written.
  if (const long refused = convert_value(out_real(n), Arg(reply))) return refused;
  return status;
}

// Reads the table to learn its mode, then sends the delay with that mode's command and range; a
// mode in no row sends nothing and returns 0.
long Brask_Inter_Table_Reply(ViSession vi, double reply) {
  struct Delay {
    const char* modes[4];
    double min, max;
    const char* command;  // none: nothing is sent
  };
  static constexpr Delay kDelays[] = {
      {{"MODE1", "MODE2", "MODEA", "MODEC"}, -1, 7996, ":INT:TABL:RDEL:TIME:SIF"},
      {{"MODES", "ACLA", "ACLC"}, -1, 7872, ":INT:TABL:RDEL:TIME:MODES"},
      {{"MODE4"}, -1, 7798, ":INT:TABL:RDEL:TIME:MODE4"},
      {{"MODE5"}, -1, 7520, nullptr},
  };
  short table = 0, state = 0, trigger = 0, efficiency = 0;
  double range = 0, delay = 0;
  char mode[kValueSize] = {}, source[kValueSize] = {};
  const long status = Brask_read_Inter_Table(vi, &table, mode, &range, &delay, &state, &trigger, source, &efficiency);
  if (failed(status)) return status;
  for (const Delay& d : kDelays) {
    bool match = false;
    // Unused mode entries are null and never match.
    for (const char* m : d.modes) match = match || (m && std::strcmp(m, mode) == 0);
    if (!match) continue;
    // MODE5 has no command: the delay is only range-checked against -1 to 7520 and nothing is
    // written.
    if (!d.command) return Brask_invalidViReal64Range(reply, d.min, d.max) ? param_out_of_range(2) : 0;
    // The delay is sent with three decimals and a 0.08 s delay after the write.
    const Command row{.text = d.command, .delay_after = 0.08, .params = {in_real(d.min, d.max, 3)}};
    return run(row, vi, reply);
  }
  return 0;
}

// Value 1 is the downlink format, value 2 the uplink format and value 3 the address; the data text
// is value 5 when the downlink format exceeds 15, else value 4.
long Brask_read_Inter_Table_ModeS(ViSession vi, long* address, char* data, short* dlformat, short* ulformat) {
  long status = query(vi, ":INT:TABL:MODES?", 100);
  if (failed(status)) return status;
  // Read into a local so that the data choice below still works when dlformat is null.
  short dl = 0;
  if (const long refused = convert_value(out_number(1), Arg(&dl))) return refused;
  if (const long refused = convert_value(out_number(2), Arg(ulformat))) return refused;
  if (dlformat) *dlformat = dl;
  // A hexadecimal address carries "0x"; without it the test set writes octal.
  if (address) *address = prefixed_number(Buffer[2], 8);
  std::string_view text = Buffer[dl > 15 ? 4 : 3];
  if (contains_nocase(text, "0x")) text.remove_prefix(2);
  char padded[kValueSize];
  copy_bounded(padded, text);
  // The width passed to pad_string follows the same split: 21 for downlink formats above 15, 7
  // otherwise.
  codec::pad_string(dl > 15 ? 21 : 7, padded, 0);
  if (data) copy_bounded(data, kValueSize, padded);
  return status;
}

// Writes the status query, then splits the raw reply itself, also storing each field's text after
// its last '=' in Buffer.
long Brask_read_Inter_Status(ViSession vi, short* s1, short* s2, short* s3, short* s4, short* s5, short* s6,
                             short* s7, short* s8, short* s9, short* s10, short* s11, short* s12, short* s13,
                             short* s14, short* s15, short* s16, short* s17, short* s18, short* s19, short* s20,
                             short* s21) {
  short* const out[kInterStatusNumbers] = {s1,  s2,  s3,  s4,  s5,  s6,  s7,  s8,  s9,  s10, s11,
                                           s12, s13, s14, s15, s16, s17, s18, s19, s20, s21};
  copy_bounded(OutBuffer, ":INT:STAT?");
  long status = Brask_writeInstrData(vi, OutBuffer);
  if (failed(status)) return status;
  // Nine fields carry two numbers each, so the reply is read and split here, as it came.
  constexpr std::uint32_t kStatusBytes = 200;
  std::uint32_t got = 0;
  // A raw read of at most 200 bytes into InBuffer; a trailing LF and then a CR are trimmed below.
  status = io().read(vi, InBuffer, kStatusBytes, &got);
  if (failed(status)) return status;
  std::string_view text(InBuffer, got < kStatusBytes ? got : kStatusBytes);
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);

  // Clamps to the short range; for example 40000 gives 32767.
  auto number = [](std::string_view v) -> short {
    const long n = leading_integer(v);
    return static_cast<short>(n < SHRT_MIN ? SHRT_MIN : n > SHRT_MAX ? SHRT_MAX : n);
  };
  auto put = [](short* o, short v) {
    if (o) *o = v;
  };
  constexpr int kFields = 12, kPairs = 9;
  // Fields 0 to 8 fill the outputs in pairs (field 2 fills s5 and s6); fields 9 to 11 fill s19 to
  // s21. A shorter reply leaves the later outputs unchanged.
  for (int field = 0; field < kFields && !text.empty(); ++field) {
    const std::size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t eq = item.rfind('=');
    if (eq != std::string_view::npos) item.remove_prefix(eq + 1);
    copy_bounded(Buffer[field], item);
    if (field >= kPairs) {
      // kPairs + field maps field 9 to out[18], which is s19.
      put(out[kPairs + field], number(item));
      continue;
    }
    const std::size_t comma = item.find(',');
    // A pair field without a comma fails the call, with the earlier outputs already written.
    if (comma == std::string_view::npos) return kConfigurationError;
    put(out[2 * field], number(item.substr(0, comma)));
    put(out[2 * field + 1], number(item.substr(comma + 1)));
  }
  return status;
}

}  // namespace brask
