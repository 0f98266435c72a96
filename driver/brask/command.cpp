/*
 * Runs one table row that describes an instrument command. It picks the command text by the shared
 * `current_mode` or by one argument, checks every input argument against its range or words and
 * against the room left in the command, and appends each input's formatted text. It then writes
 * the line and, for a query, reads the reply and converts each named reply value into the caller's
 * output. Reply values are taken from the shared `Buffer` slots and `InBuffer` once `read_reply`
 * has filled them. Variations run a copy of a row whose ":VAR" words have been replaced.
 */
#include "driver/brask/command.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "driver/brask/text.h"
#include "platform/sys/clock.h"

namespace brask {

// A linear, case-sensitive exact match. A null text gives -1, and with duplicate words the first
// index wins.
int WordList::find(const char* text) const {
  if (!text) return -1;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(words[i], text) == 0) return i;
  return -1;
}

namespace {

// The key an argument gives a row chosen by argument: its value, or a text's length.
long choice_key(const Arg& a) {
  // `strnlen` bounds the scan at kCommandMax + 1, so an over-long text gives at most that key. A
  // null text gives -1.
  if (a.type == Arg::Type::kText) return a.s ? static_cast<long>(strnlen(a.s, kCommandMax + 1)) : -1;
  return a.i;
}

// A fixed text always wins. Otherwise the first by_mode entry that has a text and whose mode
// equals the key is used. A nullptr here becomes the row's wrong_mode code in run_command.
const char* text_for(const Command& c, long key) {
  if (c.text) return c.text;
  for (const ModeText& m : c.by_mode)
    if (m.text && m.mode == key) return m.text;
  return nullptr;
}

}  // namespace

const char* command_text(const Command& c) { return text_for(c, current_mode); }

namespace {

// Admits exactly "NONE", or any text beginning with one of the words. With a word "TAC", for
// example, "TACAN" is admitted.
bool is_mode_word(const Param& p, const char* text) {
  if (std::strcmp(text, "NONE") == 0) return true;
  for (int i = 0; i < p.words.count; ++i)
    if (std::strncmp(text, p.words.words[i], std::strlen(p.words.words[i])) == 0) return true;
  return false;
}

// A long passed to a real input is widened, so 5 is checked and sent as 5.0.
double number_of(const Arg& a) { return a.type == Arg::Type::kDouble ? a.d : static_cast<double>(a.i); }

// Index of a choice argument among its words, or -1.
int choice_index(const Param& p, const Arg& a) {
  // Only long arguments can be choices. Without codes the value is the index itself. With codes it
  // is the position of the first equal code: with codes {0, 2}, the value 2 gives index 1.
  if (a.type != Arg::Type::kLong) return -1;
  if (!p.codes) return a.i >= 0 && a.i < p.words.count ? static_cast<int>(a.i) : -1;
  for (int k = 0; k < p.words.count; ++k)
    if (p.codes[k] == a.i) return k;
  return -1;
}

// The range and words of an input in the current mode and for the other arguments.
struct InputRange {
  double min, max;
  WordList words;
};
InputRange input_range(const Param& p, const Arg* args, int count) {
  const AltRange& alt = p.alt;
  // The alternate range applies in modes whose bit is set. Modes outside 0..31 never match here,
  // because a larger shift would be undefined.
  bool use = alt.modes && current_mode >= 0 && current_mode < 32 && (alt.modes >> current_mode & 1u);
  // It also applies when the named argument exists and holds `equals`.
  if (alt.arg >= 0 && alt.arg < count) use = use || args[alt.arg].i == alt.equals;
  if (!use) return {p.min, p.max, p.words};
  // An alternate range with no words of its own keeps the main word list.
  return {alt.min, alt.max, alt.words.count ? alt.words : p.words};
}

// Whether an input argument is acceptable; `room` is what is left of the command text.
bool valid_input(const Param& p, const Arg& a, std::size_t room, const InputRange& r) {
  const double min = r.min, max = r.max;
  switch (p.kind) {
    case Kind::kChoice:
      // Coded choices are accepted whenever the value is one of the codes, and the range is
      // ignored. Uncoded choices fall through to the range check, which in_choice sets to
      // 0..count-1.
      if (p.codes) return choice_index(p, a) >= 0;
      [[fallthrough]];
    case Kind::kInteger:
    case Kind::kOnOff:
      // These must arrive as longs. A double argument is refused even when it is whole.
      return a.type == Arg::Type::kLong && a.i >= min && a.i <= max;
    case Kind::kReal:
      // A real input is refused when Brask_invalidViReal64Range reports it against min..max.
      return !Brask_invalidViReal64Range(number_of(a), min, max);
    case Kind::kWord:
    case Kind::kModeWord:
    case Kind::kText: {
      if (!a.s) return false;
      // The scan is bounded at room + 1, so a text longer than the room is detected without
      // reading past it.
      const std::string_view t(a.s, strnlen(a.s, room + 1));
      if (t.size() > room || !command_safe(t)) return false;
      if (p.kind == Kind::kWord) return r.words.find(a.s) >= 0;
      if (p.kind == Kind::kModeWord) return is_mode_word(p, a.s);
      // For kText, min and max bound the length: in_text(1, 8) refuses "" and any text of 9
      // characters or more.
      return t.size() >= min && t.size() <= max;
    }
    default:
      return false;
  }
}

// The word sent for the word at index k.
const char* sent_word(const Param& p, int k) {
  // An index of -1 sends nothing.
  if (k < 0) return "";
  // `sends` overrides only the indices it covers. Later indices send their own word.
  return k < p.sends.count ? p.sends.words[k] : p.words.words[k];
}

// Appends the separator, the argument's text and the suffix.
void append_input(std::string& line, const Param& p, const Arg& a) {
  char num[64];
  line += p.sep;
  switch (p.kind) {
    case Kind::kInteger:
      // `width` pads with zeros. For example, padded(4, 16) sends 255 as "00FF".
      if (p.base == 16)
        std::snprintf(num, sizeof num, "%0*lX", p.width, a.i);
      else if (p.base == 8)
        std::snprintf(num, sizeof num, "%0*lo", p.width, a.i);
      else
        std::snprintf(num, sizeof num, "%0*ld", p.width, a.i);
      line += num;
      break;
    case Kind::kReal:
      // `decimals` fixes the digits: with 2 decimals, 1.5 is sent as "1.50".
      std::snprintf(num, sizeof num, "%.*f", p.decimals, number_of(a));
      line += num;
      break;
    case Kind::kChoice:
      line += sent_word(p, choice_index(p, a));
      break;
    case Kind::kOnOff:
      line += a.i ? "ON" : "OFF";
      break;
    case Kind::kWord:
      // Words with their own sent texts come from the main list; others go as given.
      if (a.s) line += p.sends.count ? sent_word(p, p.words.find(a.s)) : a.s;
      break;
    default:
      if (a.s) line += a.s;
      break;
  }
  line += p.suffix;
}

// With dash_anywhere, a value such as "-- dBm" also counts as no value.
bool is_dash(const Param& p, const char* value) {
  return p.dash_anywhere ? std::strstr(value, "--") != nullptr : std::strcmp(value, "--") == 0;
}

// Stores an integer code in whatever integer output the caller passed.
void store_integer(const Arg& a, long v) {
  // Casts v to the output's type without checking it. Any range check happens in the caller.
  switch (a.type) {
    case Arg::Type::kShortOut:
      *static_cast<short*>(a.out) = static_cast<short>(v);
      break;
    case Arg::Type::kUShortOut:
      *static_cast<unsigned short*>(a.out) = static_cast<unsigned short>(v);
      break;
    case Arg::Type::kIntOut:
      *static_cast<int*>(a.out) = static_cast<int>(v);
      break;
    case Arg::Type::kLongOut:
      *static_cast<long*>(a.out) = v;
      break;
    case Arg::Type::kULongOut:
      *static_cast<unsigned long*>(a.out) = static_cast<unsigned long>(v);
      break;
    case Arg::Type::kDoubleOut:
      *static_cast<double*>(a.out) = static_cast<double>(v);
      break;
    default:
      // A table that pairs an integer conversion with a text output stops here in debug builds.
      // Without assertions, nothing is stored.
      assert(!"integer output expected");
      break;
  }
}

// The values an integer output can hold; a real output holds any long.
struct IntegerRange {
  long min, max;
};
IntegerRange range_of(const Arg& a) {
  switch (a.type) {
    case Arg::Type::kShortOut:
      return {SHRT_MIN, SHRT_MAX};
    case Arg::Type::kUShortOut:
      return {0, USHRT_MAX};
    case Arg::Type::kIntOut:
      return {INT_MIN, INT_MAX};
    // The test set's long values are 32-bit, as the interface's `long` was where it was made.
    case Arg::Type::kLongOut:
      return {INT32_MIN, INT32_MAX};
    case Arg::Type::kULongOut:
      return {0, UINT32_MAX};
    default:
      return {LONG_MIN, LONG_MAX};
  }
}

// The value's text after the output's "0x" rule.
std::string_view without_prefix(const Param& p, std::string_view v) {
  switch (p.prefix) {
    case Prefix::kDropWhenContained:
      // When "0x" appears anywhere, the first two characters are dropped, so "0x1F" becomes "1F".
      if (contains_nocase(v, "0x")) v.remove_prefix(2);
      break;
    case Prefix::kDropLeading:
      // Only a leading "0x" or "0X" is dropped.
      if (v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
      break;
    case Prefix::kKeep:
      break;
  }
  return v;
}

// The leading number of a value in the output's base; 32-bit values of the instrument
// keep their sign when read in hexadecimal or octal.
long number_in_base(const Param& p, std::string_view v) {
  if (p.base == 10) return leading_integer(v);
  // The unsigned value is cut to 32 bits and read as signed, so "FFFFFFFF" in base 16 gives -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(leading_unsigned(v, p.base)));
}

// Converts one reply value into its output; returns a status when the value is refused. A
// number its output cannot hold makes the reply malformed; the output is left.
long convert_output(const Param& p, const Arg& a) {
  // A null output pointer means the caller skipped this output. Success is reported.
  if (!a.out) return 0;
  int n = p.value;
  // A by_mode entry for the current mode overrides the default value number, and a later matching
  // entry wins.
  for (const ModeValue& m : p.by_mode)
    if (m.mode >= 0 && m.mode == current_mode) n = m.value;
  // Value number 0 leaves the output unchanged in this mode.
  if (n == 0) return 0;
  if (n == kDashValue) {
    if (a.type == Arg::Type::kDoubleOut)
      *static_cast<double*>(a.out) = p.dash;
    else
      store_integer(a, static_cast<long>(p.dash));
    return 0;
  }
  // Value numbers start at 1, so value n is Buffer[n - 1]. kReply takes the whole InBuffer.
  const char* value = p.kind == Kind::kReply ? InBuffer : Buffer[n - 1];
  switch (p.kind) {
    case Kind::kNumber: {
      if (is_dash(p, value)) {
        store_integer(a, static_cast<long>(p.dash));
        return 0;
      }
      // Non-decimal numbers are stored without the range check below.
      if (p.base != 10) {
        store_integer(a, number_in_base(p, without_prefix(p, value)));
        return 0;
      }
      const IntegerRange r = range_of(a);
      // A decimal value outside what the output type holds refuses the whole reply, and the output
      // stays unchanged.
      const std::optional<long> v = integer_within(value, r.min, r.max);
      if (!v) return kInterpretResponse;
      store_integer(a, *v);
      return 0;
    }
    case Kind::kBit: {
      std::string_view v = without_prefix(p, value);
      // With first_chars(4), "80001234" is read as "8000".
      if (p.max_chars > 0) v = v.substr(0, static_cast<std::size_t>(p.max_chars));
      // For example, "0x8000" with bit 15 stores 1, and with bit 3 it stores 0.
      store_integer(a, number_in_base(p, v) >> p.bit & 1);
      return 0;
    }
    case Kind::kOnText:
      copy_bounded(static_cast<char*>(a.out), static_cast<std::size_t>(p.size),
                   p.words.find(value) == 0 ? "ON" : "OFF");
      return 0;
    case Kind::kReply: {
      copy_bounded(static_cast<char*>(a.out), static_cast<std::size_t>(p.size), value);
      return 0;
    }
    case Kind::kFloat: {
      double v = p.dash;
      if (!is_dash(p, value)) {
        const std::optional<double> real = finite_real(value);
        if (!real) return kInterpretResponse;
        v = *real;
      }
      if (a.type == Arg::Type::kDoubleOut) {
        *static_cast<double*>(a.out) = v;
        return 0;
      }
      // max + 1.0 is exact for the narrow outputs and rounds to 2^63 for a long.
      const IntegerRange r = range_of(a);
      // Truncation goes toward zero: 3.9 into a short stores 3, -3.9 stores -3, and 40000.0 into a
      // short is refused.
      const double whole = std::trunc(v);
      if (whole < static_cast<double>(r.min) || whole >= static_cast<double>(r.max) + 1.0)
        return kInterpretResponse;
      store_integer(a, static_cast<long>(whole));
      return 0;
    }
    case Kind::kCopy:
      assert(a.type == Arg::Type::kTextOut);
      copy_bounded(static_cast<char*>(a.out), static_cast<std::size_t>(p.size), without_prefix(p, value));
      return 0;
    case Kind::kWordCode: {
      // `codes` maps a word's index to its stored code. Without `codes`, the index itself is
      // stored.
      const int code = p.words.find(value);
      if (code >= 0) {
        store_integer(a, p.codes ? p.codes[code] : code);
      } else if (p.unmatched >= 0) {
        store_integer(a, p.unmatched);
      } else if (p.unmatched == kUnmatchedError) {
        return kNotInThisMode;
      } else if (p.unmatched == kUnmatchedRange) {
        return param_out_of_range(2);
      }
      // kUnmatchedLeave, or any other negative value, leaves the output unchanged and reports
      // success.
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

long convert_value(const Param& p, const Arg& a) { return convert_output(p, a); }

namespace {

// Records the received byte count in the shared `bytesRead`.
long read_reply(ViSession vi, int reply_bytes) {
  std::int32_t got = 0;
  const long status = Brask_readInstrData(vi, reply_bytes, InBuffer, &got);
  bytesRead = got;
  return status;
}

}  // namespace

long query(ViSession vi, const char* text, int reply_bytes) {
  copy_bounded(OutBuffer, text);
  const long status = Brask_writeInstrData(vi, OutBuffer);
  // A failed write skips the read, so InBuffer keeps the previous reply.
  if (failed(status)) return status;
  return read_reply(vi, reply_bytes);
}

long run_command(const Command& c, ViSession vi, const Arg* args, int count) {
  // A noop row sends nothing and leaves every output unchanged.
  if (c.noop) return 0;
  // An out-of-range choose_by index falls back to the mode's text.
  const char* text = c.choose_by >= 0 && c.choose_by < count ? text_for(c, choice_key(args[c.choose_by]))
                                                              : command_text(c);
  const std::size_t text_len = text ? std::strlen(text) : 0;

  // Every argument is checked; the last one refused gives the code. Texts must leave the
  // whole command within its limit.
  long range = 0;
  std::size_t used = text_len;
  for (int i = 0; i < kMaxParams && i < count; ++i) {
    const Param& p = c.params[i];
    if (p.role != Role::kIn) continue;
    const std::size_t extra = std::strlen(p.sep) + std::strlen(p.suffix);
    // Room is the limit minus the text used so far and this argument's separator and suffix, and 0
    // once that reaches the limit. A 20-character text with separator " " leaves kCommandMax - 21
    // for the first argument.
    const std::size_t room = used + extra < kCommandMax ? kCommandMax - used - extra : 0;
    if (!valid_input(p, args[i], room, input_range(p, args, count)))
      range = param_out_of_range(i + 2);
    else if (args[i].s)
      used += extra + std::strlen(args[i].s);
  }
  // A row without a text in this mode reports wrong_mode, unless range_first is set and an
  // argument was refused.
  if (!text) return range && c.range_first ? range : c.wrong_mode;
  // format_on_range_error rows continue, so OutBuffer holds the formatted line even though nothing
  // is written.
  if (range && !c.format_on_range_error) return range;

  std::string line = text;
  for (int i = 0; i < kMaxParams && i < count; ++i)
    if (c.params[i].role == Role::kIn) append_input(line, c.params[i], args[i]);
  copy_bounded(OutBuffer, line);
  if (range) return range;

  // The hook runs only after every check has passed and just before the write.
  if (c.before_write) c.before_write();
  // kWaitKept (-1) leaves `waittime` as it is.
  if (c.wait >= 0) waittime = c.wait;
  long status = Brask_writeInstrData(vi, OutBuffer);
  // The delay runs even when the write failed.
  if (c.delay_after > 0) varnel::sys::delay_seconds(c.delay_after);
  // Rows without reply_bytes are plain commands and stop after the write.
  if (failed(status) || c.reply_bytes <= 0) return status;

  if (c.read_delay > 0) varnel::sys::delay_seconds(c.read_delay);
  status = read_reply(vi, c.reply_bytes);
  if (failed(status)) return status;
  for (int i = 0; i < kMaxParams && i < count; ++i) {
    const Param& p = c.params[i];
    if (p.role != Role::kOut) continue;
    // Outputs are converted in order. The first refusal stops the run: earlier outputs keep their
    // new values, and later ones stay unchanged.
    if (const long refused = convert_output(p, args[i])) return refused;
  }
  return status;
}

// Only the first ":VAR" is replaced, and variation 0 keeps the text as it is. ":TRAN:VAR:MODE"
// with variation 2 becomes ":TRAN:VAR3:MODE".
std::string variation_text(const char* text, int variation) {
  std::string t = text ? text : "";
  const std::size_t at = t.find(kVariationWords[0]);
  if (at != std::string::npos && variation > 0 && variation < kVariations)
    t.replace(at, std::strlen(kVariationWords[0]), kVariationWords[variation]);
  return t;
}

// The `texts` strings keep the rewritten texts alive until run_command returns. Slot kMaxModes
// holds the fixed text, and slots 0..kMaxModes-1 hold the per-mode texts.
long run_variation(const Command& c, int variation, ViSession vi, const Arg* args, int count) {
  Command row = c;
  std::string texts[kMaxModes + 1];
  texts[kMaxModes] = variation_text(c.text, variation);
  if (c.text) row.text = texts[kMaxModes].c_str();
  for (int m = 0; m < kMaxModes; ++m) {
    if (!c.by_mode[m].text) continue;
    texts[m] = variation_text(c.by_mode[m].text, variation);
    row.by_mode[m].text = texts[m].c_str();
  }
  return run_command(row, vi, args, count);
}

}  // namespace brask
