// The command engine: one table row describes a command function of the test-set driver
// (argument checks, command text per mode, formatting, wait, reply size and the conversion
// of reply values into outputs); one engine runs every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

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
  kText,      // any text fit for a command, sent as given (length within min..max)
  // outputs
  kNumber,    // leading integer of the value in `base`
  kFloat,     // leading real of the value
  kCopy,      // the value's text
  kWordCode,  // code of the value among the words (see `unmatched`)
  kOnText,    // the text "ON" when the value is words[0], else "OFF"
  kBit,       // bit `bit` (0 or 1) of the value read in `base`
  kReply,     // the whole reply line as read
};

// What a number or text output drops before it is read.
enum class Prefix : std::uint8_t {
  kKeep,
  kDropWhenContained,  // "0x" anywhere (either case): the first two characters go
  kDropLeading,        // only a leading "0x" (either case)
};

// What a word output does with a value that is none of its words.
inline constexpr int kUnmatchedError = -1;  // return kNotInThisMode, output left
inline constexpr int kUnmatchedLeave = -2;  // output left, read status returned
inline constexpr int kUnmatchedRange = -3;  // return the refused-parameter code, output left

// A second range (or word list) of an input, used in the listed modes or when another
// argument has a given value.
struct AltRange {
  unsigned modes = 0;  // bit (1 << mode) for each mode it applies in
  int arg = -1;        // or: the argument (0 = first after the session) ...
  long equals = 0;     // ... holding this value
  double min = 0, max = 0;
  WordList words = {};  // kWord inputs: the words admitted instead
};

// The reply value an output takes in one mode: 0 leaves the output, kDashValue stores
// the output's `dash` constant.
struct ModeValue {
  int mode = -1;
  int value = 0;
};
inline constexpr int kDashValue = -1;

struct Param {
  Role role = Role::kNone;
  Kind kind = Kind::kInteger;
  double min = 0, max = 0;          // inputs: inclusive range (kText: length)
  int decimals = 0;                 // kReal inputs
  WordList words = {};              // kChoice, kWord, kModeWord inputs; kWordCode outputs
  int value = 0;                    // outputs: reply value number, from 1
  double dash = 0;                  // outputs: what "--" gives
  bool dash_anywhere = false;       // outputs: "--" anywhere in the value, not only exactly
  int unmatched = kUnmatchedError;  // kWordCode outputs: code, or one of the above
  int size = kValueSize;            // kCopy outputs: capacity of the caller's buffer
  // Inputs: the sent texts of kWord/kChoice words when they differ from the words,
  // the number base (10, 8, 16) and zero-padded width of integers, what goes before the
  // argument and what follows it.
  WordList sends = {};
  int base = 10;
  int width = 0;
  const char* sep = " ";
  const char* suffix = "";
  AltRange alt = {};
  // Outputs: codes of the words when they are not their positions, the "0x" rule, the
  // bit of kBit, the reply value by mode.
  const int* codes = nullptr;
  Prefix prefix = Prefix::kKeep;
  int bit = 0;
  int max_chars = 0;  // kBit: at most this many characters of the value are read (0: all)
  ModeValue by_mode[2] = {};

  // Builder-style refinements for the tables.
  constexpr Param glued(const char* s) const { Param p = *this; p.sep = s; return p; }
  constexpr Param then(const char* s) const { Param p = *this; p.suffix = s; return p; }
  constexpr Param padded(int w, int b = 10) const { Param p = *this; p.width = w; p.base = b; return p; }
  constexpr Param sent_as(WordList w) const { Param p = *this; p.sends = w; return p; }
  constexpr Param also(AltRange a) const { Param p = *this; p.alt = a; return p; }
  constexpr Param in_base(int b, Prefix x) const { Param p = *this; p.base = b; p.prefix = x; return p; }
  constexpr Param without_0x() const { Param p = *this; p.prefix = Prefix::kDropWhenContained; return p; }
  constexpr Param coded(const int* c) const { Param p = *this; p.codes = c; return p; }
  constexpr Param first_chars(int n) const { Param p = *this; p.max_chars = n; return p; }
  constexpr Param in_mode(int mode, int v) const {
    Param p = *this;
    p.by_mode[p.by_mode[0].mode < 0 ? 0 : 1] = {mode, v};
    return p;
  }
};

constexpr unsigned in_modes(std::initializer_list<int> modes) {
  unsigned m = 0;
  for (int x : modes) m |= 1u << x;
  return m;
}

inline constexpr int kMaxModes = 5;
inline constexpr int kMaxParams = 24;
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
  double read_delay = 0;               // wait between a query's write and its read
  int choose_by = -1;                  // by_mode keyed by this argument (its value, or a
                                       // text's length) instead of the mode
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
constexpr Param in_text(double min_length = 0, double max_length = kCommandMax) {
  return {.role = Role::kIn, .kind = Kind::kText, .min = min_length, .max = max_length};
}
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
constexpr Param out_on_text(int value, WordList on) {
  return {.role = Role::kOut, .kind = Kind::kOnText, .words = on, .value = value};
}
constexpr Param out_bit(int value, int bit) {
  return {.role = Role::kOut, .kind = Kind::kBit, .value = value, .base = 16,
          .prefix = Prefix::kDropWhenContained, .bit = bit};
}
constexpr Param out_reply(int size) { return {.role = Role::kOut, .kind = Kind::kReply, .value = 1, .size = size}; }

// One argument as the engine sees it: a value or a pointer to an output.
struct Arg {
  enum class Type : std::uint8_t {
    kNone,
    kLong,
    kDouble,
    kText,
    kShortOut,
    kUShortOut,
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
  Arg(unsigned short* v) : type(Type::kUShortOut), out(v) {}
  Arg(int* v) : type(Type::kIntOut), out(v) {}
  Arg(long* v) : type(Type::kLongOut), out(v) {}
  Arg(unsigned long* v) : type(Type::kULongOut), out(v) {}
  Arg(double* v) : type(Type::kDoubleOut), out(v) {}
};

// Words shared by many rows.
inline constexpr const char* kOffOn[] = {"OFF", "ON"};
inline constexpr const char* kPortWords[] = {"DIR", "ANT"};

// A switch: 1 when the value is exactly "ON", else 0.
constexpr Param out_switch(int value) { return out_word(value, words(kOffOn), 0); }
// The other switch: 0 when the value is exactly "OFF", else 1.
constexpr Param out_unless_off(int value) { return out_word(value, words(kOffOn), 1); }

// Runs one row with the arguments after the session.
long run_command(const Command& c, ViSession vi, const Arg* args, int count);

template <class... Ts>
long run(const Command& c, ViSession vi, Ts... ts) {
  const Arg args[] = {Arg(ts)..., Arg()};
  return run_command(c, vi, args, static_cast<int>(sizeof...(Ts)));
}

// Converts the reply value the output names (of the last reply) into its output: 0, or
// the status of a refused value.
long convert_value(const Param& p, const Arg& a);

// The three pulse variations share their rows: variation 1's texts name ":VAR", the
// others (variation 0, 1, 2 here) take their own word in its place.
inline constexpr const char* kVariationWords[] = {":VAR", ":VAR2", ":VAR3"};
inline constexpr int kVariations = 3;
std::string variation_text(const char* text, int variation);
long run_variation(const Command& c, int variation, ViSession vi, const Arg* args, int count);
template <class... Ts>
long run_in_variation(const Command& c, int variation, ViSession vi, Ts... ts) {
  const Arg args[] = {Arg(ts)..., Arg()};
  return run_variation(c, variation, vi, args, static_cast<int>(sizeof...(Ts)));
}

// Puts text into OutBuffer, writes it and reads the reply (split into the value slots)
// into InBuffer; `waittime` is left as it is.
long query(ViSession vi, const char* text, int reply_bytes);

// The command text the row uses in the current mode, or nullptr.
const char* command_text(const Command& c);

}  // namespace brask
