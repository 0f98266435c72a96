// The command engine: one table row describes a command function of the test-set driver
// (argument checks, command text per mode, formatting, wait, reply size and the conversion
// of reply values into outputs); one engine runs every row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/brask/core.h"

namespace brask {

struct WordList {
  const char* const* words = nullptr;
  int count = 0;
  // Index of the word equal to text, or -1.
  int find(const char* text) const;
};
template <std::size_t N>
constexpr WordList words(const char* const (&w)[N]) {
  return {w, static_cast<int>(N)};
}

enum class Role : std::uint8_t { kNone, kIn, kOut };

enum class Kind : std::uint8_t {
  // inputs
  kInteger,   // range checked, sent in plain decimal
  kReal,      // range checked, sent with `decimals` decimals
  kChoice,    // code 0..n-1, sent as words[code]
  kOnOff,     // range checked, non-zero sent as "ON", zero as "OFF"
  kWord,      // text equal to one of the words (case as written), sent as given
  kModeWord,  // "NONE", or a text beginning with one of the words; sent whole
  kText,      // any text fit for a command, sent as given
  // outputs
  kNumber,    // leading decimal integer of the value
  kFloat,     // leading real of the value
  kCopy,      // the value's text
  kWordCode,  // index of the value among the words (see `unmatched`)
};

// What a word output does with a value that is none of its words.
inline constexpr int kUnmatchedError = -1;  // return kNotInThisMode, output left
inline constexpr int kUnmatchedLeave = -2;  // output left, read status returned

struct Param {
  Role role = Role::kNone;
  Kind kind = Kind::kInteger;
  double min = 0, max = 0;          // inputs: inclusive range
  int decimals = 0;                 // kReal inputs
  WordList words = {};              // kChoice, kWord, kModeWord inputs; kWordCode outputs
  int value = 0;                    // outputs: reply value number, from 1
  double dash = 0;                  // outputs: what "--" gives
  bool dash_anywhere = false;       // outputs: "--" anywhere in the value, not only exactly
  int unmatched = kUnmatchedError;  // kWordCode outputs: code, or one of the above
  int size = kValueSize;            // kCopy outputs: capacity of the caller's buffer
};

inline constexpr int kMaxModes = 5;
inline constexpr int kMaxParams = 10;
inline constexpr double kWaitKept = -1.0;  // the command leaves `waittime` as it is

struct ModeText {
  int mode = -1;
  const char* text = nullptr;
};

struct Command {
  const char* text = nullptr;          // mode-independent command or query
  ModeText by_mode[kMaxModes] = {};    // or one text per mode served
  long wrong_mode = kNotInThisMode;    // code for a mode without a text
  bool range_first = false;            // range code reported before the wrong-mode code
  bool format_on_range_error = false;  // the command is still formatted, not written
  bool noop = false;                   // no traffic at all; returns 0, outputs left
  double wait = 0.08;                  // seconds set into `waittime` before the write
  double delay_after = 0;              // wait after the write, whatever it returned
  void (*before_write)() = nullptr;    // runs once all checks passed
  int reply_bytes = 0;                 // > 0: a query read with this byte count
  Param params[kMaxParams] = {};       // the arguments after the session, in order
};

// Parameter builders for the tables.
constexpr Param in_int(double min, double max) { return {Role::kIn, Kind::kInteger, min, max}; }
constexpr Param in_real(double min, double max, int decimals) {
  return {.role = Role::kIn, .kind = Kind::kReal, .min = min, .max = max, .decimals = decimals};
}
constexpr Param in_choice(WordList w) {
  return {.role = Role::kIn, .kind = Kind::kChoice, .min = 0, .max = w.count - 1.0, .words = w};
}
constexpr Param in_on_off() { return {Role::kIn, Kind::kOnOff, 0, 1}; }
constexpr Param in_word(WordList w) { return {.role = Role::kIn, .kind = Kind::kWord, .words = w}; }
constexpr Param in_mode_word(WordList prefixes) {
  return {.role = Role::kIn, .kind = Kind::kModeWord, .words = prefixes};
}
constexpr Param in_text() { return {.role = Role::kIn, .kind = Kind::kText}; }
constexpr Param out_number(int value, double dash = 0) {
  return {.role = Role::kOut, .kind = Kind::kNumber, .value = value, .dash = dash};
}
constexpr Param out_real(int value, double dash = 0, bool anywhere = false) {
  return {.role = Role::kOut, .kind = Kind::kFloat, .value = value, .dash = dash, .dash_anywhere = anywhere};
}
constexpr Param out_text(int value, int size = kValueSize) {
  return {.role = Role::kOut, .kind = Kind::kCopy, .value = value, .size = size};
}
constexpr Param out_word(int value, WordList w, int unmatched = kUnmatchedError) {
  return {.role = Role::kOut, .kind = Kind::kWordCode, .words = w, .value = value, .unmatched = unmatched};
}

// One argument as the engine sees it: a value or a pointer to an output.
struct Arg {
  enum class Type : std::uint8_t {
    kNone,
    kLong,
    kDouble,
    kText,
    kShortOut,
    kIntOut,
    kLongOut,
    kULongOut,
    kDoubleOut,
    kTextOut
  };
  Type type = Type::kNone;
  long i = 0;
  double d = 0;
  const char* s = nullptr;
  void* out = nullptr;

  Arg() = default;
  Arg(short v) : type(Type::kLong), i(v) {}
  Arg(int v) : type(Type::kLong), i(v) {}
  Arg(long v) : type(Type::kLong), i(v) {}
  Arg(double v) : type(Type::kDouble), d(v) {}
  Arg(const char* v) : type(Type::kText), s(v) {}
  Arg(char* v) : type(Type::kTextOut), s(v), out(v) {}
  Arg(short* v) : type(Type::kShortOut), out(v) {}
  Arg(int* v) : type(Type::kIntOut), out(v) {}
  Arg(long* v) : type(Type::kLongOut), out(v) {}
  Arg(unsigned long* v) : type(Type::kULongOut), out(v) {}
  Arg(double* v) : type(Type::kDoubleOut), out(v) {}
};

// Words shared by many rows.
inline constexpr const char* kOffOn[] = {"OFF", "ON"};

// A switch: 1 when the value is exactly "ON", else 0.
constexpr Param out_switch(int value) { return out_word(value, words(kOffOn), 0); }

// Runs one row with the arguments after the session.
long run_command(const Command& c, ViSession vi, const Arg* args, int count);

template <class... Ts>
long run(const Command& c, ViSession vi, Ts... ts) {
  const Arg args[] = {Arg(ts)..., Arg()};
  return run_command(c, vi, args, static_cast<int>(sizeof...(Ts)));
}

// Puts text into OutBuffer, writes it and reads the reply (split into the value slots)
// into InBuffer; `waittime` is left as it is.
long query(ViSession vi, const char* text, int reply_bytes);

// The command text the row uses in the current mode, or nullptr.
const char* command_text(const Command& c);

}  // namespace brask
