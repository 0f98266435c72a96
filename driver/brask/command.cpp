#include "driver/brask/command.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "driver/brask/text.h"
#include "platform/sys/clock.h"

namespace brask {

int WordList::find(const char* text) const {
  if (!text) return -1;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(words[i], text) == 0) return i;
  return -1;
}

const char* command_text(const Command& c) {
  if (c.text) return c.text;
  for (const ModeText& m : c.by_mode)
    if (m.text && m.mode == current_mode) return m.text;
  return nullptr;
}

namespace {

bool is_mode_word(const Param& p, const char* text) {
  if (std::strcmp(text, "NONE") == 0) return true;
  for (int i = 0; i < p.words.count; ++i)
    if (std::strncmp(text, p.words.words[i], std::strlen(p.words.words[i])) == 0) return true;
  return false;
}

double number_of(const Arg& a) { return a.type == Arg::Type::kDouble ? a.d : static_cast<double>(a.i); }

// Whether an input argument is acceptable; `room` is what is left of the command text.
bool valid_input(const Param& p, const Arg& a, std::size_t room) {
  switch (p.kind) {
    case Kind::kInteger:
    case Kind::kChoice:
    case Kind::kOnOff:
      return a.type == Arg::Type::kLong && a.i >= p.min && a.i <= p.max;
    case Kind::kReal:
      return !Brask_invalidViReal64Range(number_of(a), p.min, p.max);
    case Kind::kWord:
    case Kind::kModeWord:
    case Kind::kText: {
      if (!a.s) return false;
      const std::string_view t(a.s, strnlen(a.s, room + 1));
      if (t.size() > room || !command_safe(t)) return false;
      if (p.kind == Kind::kWord) return p.words.find(a.s) >= 0;
      if (p.kind == Kind::kModeWord) return is_mode_word(p, a.s);
      return true;
    }
    default:
      return false;
  }
}

// Appends " " and the argument's text.
void append_input(std::string& line, const Param& p, const Arg& a) {
  char num[64];
  line += ' ';
  switch (p.kind) {
    case Kind::kInteger:
      std::snprintf(num, sizeof num, "%ld", a.i);
      line += num;
      break;
    case Kind::kReal:
      std::snprintf(num, sizeof num, "%.*f", p.decimals, number_of(a));
      line += num;
      break;
    case Kind::kChoice:
      if (a.i >= 0 && a.i < p.words.count) line += p.words.words[a.i];
      break;
    case Kind::kOnOff:
      line += a.i ? "ON" : "OFF";
      break;
    default:
      if (a.s) line += a.s;
      break;
  }
}

bool is_dash(const Param& p, const char* value) {
  return p.dash_anywhere ? std::strstr(value, "--") != nullptr : std::strcmp(value, "--") == 0;
}

// Stores an integer code in whatever integer output the caller passed.
void store_integer(const Arg& a, long v) {
  switch (a.type) {
    case Arg::Type::kShortOut:
      *static_cast<short*>(a.out) = static_cast<short>(v);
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
    case Arg::Type::kIntOut:
      return {INT_MIN, INT_MAX};
    case Arg::Type::kULongOut:
      return {0, LONG_MAX};
    default:
      return {LONG_MIN, LONG_MAX};
  }
}

// Converts one reply value into its output; returns a status when the value is refused. A
// number its output cannot hold makes the reply malformed; the output is left.
long convert_output(const Param& p, const Arg& a) {
  if (!a.out) return 0;
  const char* value = Buffer[p.value - 1];
  switch (p.kind) {
    case Kind::kNumber: {
      if (is_dash(p, value)) {
        store_integer(a, static_cast<long>(p.dash));
        return 0;
      }
      const IntegerRange r = range_of(a);
      const std::optional<long> v = integer_within(value, r.min, r.max);
      if (!v) return kInterpretResponse;
      store_integer(a, *v);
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
      const double whole = std::trunc(v);
      if (whole < static_cast<double>(r.min) || whole >= static_cast<double>(r.max) + 1.0)
        return kInterpretResponse;
      store_integer(a, static_cast<long>(whole));
      return 0;
    }
    case Kind::kCopy:
      assert(a.type == Arg::Type::kTextOut);
      copy_bounded(static_cast<char*>(a.out), static_cast<std::size_t>(p.size), value);
      return 0;
    case Kind::kWordCode: {
      const int code = p.words.find(value);
      if (code >= 0) {
        store_integer(a, code);
      } else if (p.unmatched >= 0) {
        store_integer(a, p.unmatched);
      } else if (p.unmatched == kUnmatchedError) {
        return kNotInThisMode;
      }
      return 0;
    }
    default:
      return 0;
  }
}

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
  if (failed(status)) return status;
  return read_reply(vi, reply_bytes);
}

long run_command(const Command& c, ViSession vi, const Arg* args, int count) {
  if (c.noop) return 0;
  const char* text = command_text(c);
  const std::size_t text_len = text ? std::strlen(text) : 0;

  // Every argument is checked; the last one refused gives the code. Texts must leave the
  // whole command within its limit.
  long range = 0;
  std::size_t used = text_len;
  for (int i = 0; i < kMaxParams && i < count; ++i) {
    const Param& p = c.params[i];
    if (p.role != Role::kIn) continue;
    const std::size_t room = used + 1 < kCommandMax ? kCommandMax - used - 1 : 0;
    if (!valid_input(p, args[i], room))
      range = param_out_of_range(i + 2);
    else if (args[i].s)
      used += 1 + std::strlen(args[i].s);
  }
  if (!text) return range && c.range_first ? range : c.wrong_mode;
  if (range && !c.format_on_range_error) return range;

  std::string line = text;
  for (int i = 0; i < kMaxParams && i < count; ++i)
    if (c.params[i].role == Role::kIn) append_input(line, c.params[i], args[i]);
  copy_bounded(OutBuffer, line);
  if (range) return range;

  if (c.before_write) c.before_write();
  if (c.wait >= 0) waittime = c.wait;
  long status = Brask_writeInstrData(vi, OutBuffer);
  if (c.delay_after > 0) varnel::sys::delay_seconds(c.delay_after);
  if (failed(status) || c.reply_bytes <= 0) return status;

  status = read_reply(vi, c.reply_bytes);
  if (failed(status)) return status;
  for (int i = 0; i < kMaxParams && i < count; ++i) {
    const Param& p = c.params[i];
    if (p.role != Role::kOut) continue;
    if (const long refused = convert_output(p, args[i])) return refused;
  }
  return status;
}

}  // namespace brask
