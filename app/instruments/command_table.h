// The command-table engine of the program's instrument drivers (Calder, Pellam): a row
// names the command text (or one text per value of the first argument), checks its inputs
// in order, formats them, and for a query reads and parses the reply. Each driver hands
// the engine its command buffer, its write and its query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/io/codes.h"
#include "platform/io/driver_status.h"

namespace varnel {

enum class CommandIn : std::uint8_t {
  kNone,
  kInteger,           // range checked, written in decimal (zero-padded to `width`)
  kUncheckedInteger,  // written in decimal
  kReal,              // range checked (not a number is out of range), `decimals` decimals
  kWord,              // one of the words, written as given; a word ending in '*' matches as a prefix
  kFlag,              // 0 writes the first word, anything else the second
  kText,              // any text without control characters or ';'
  kNonEmptyText,      // as kText, not empty
};

struct CommandInput {
  CommandIn kind = CommandIn::kNone;
  double min = 0, max = 0;
  const char* const* words = nullptr;
  int count = 0;
  int decimals = 1;
  int width = 0;
};

enum class CommandParse : std::uint8_t {
  kNone,
  kFirstWord,       // the reply's first word into a text
  kCopy,            // the whole reply, line end included, into a text
  kNumbers,         // field n into output n
  kNumbersAndWord,  // as kNumbers, the last output 0 when its field's word is `word`, else 1
  kBeginsWith,      // 0 when the reply begins with `word`, else 1
  kPassNumber,      // a reply beginning "PASS": its first number; else -9999.0
  kDegreesMinutes,  // "number word number word": the first plus the second / 60
};

// How a driver reads a query's reply (the driver gives each its meaning).
enum class CommandRead : std::uint8_t { kDriver, kDirect, kDirectTranscribed };

struct CommandRow {
  const char* text = nullptr;            // the command, or the head before the arguments
  const char* const* choices = nullptr;  // or one command per value of the first argument
  int choice_count = 0;
  CommandInput in[4] = {};               // the other inputs, in order
  const char* separator = ", ";          // between inputs
  bool quoted = false;                   // the inputs inside double quotes
  int read = 0;                          // a query: the read count
  CommandRead path = CommandRead::kDriver;
  CommandParse parse = CommandParse::kNone;
  const char* word = nullptr;
};

// One argument after the session: a number, a text or an output. A text output is
// followed by its size.
struct CommandArg {
  enum class Type : std::uint8_t { kNone, kNumber, kText, kTextOut, kShortOut, kIntOut, kLongOut, kDoubleOut };
  Type type = Type::kNone;
  double number = 0;
  const char* text = nullptr;
  void* out = nullptr;

  CommandArg() = default;
  CommandArg(short v) : type(Type::kNumber), number(v) {}
  CommandArg(int v) : type(Type::kNumber), number(v) {}
  CommandArg(long v) : type(Type::kNumber), number(static_cast<double>(v)) {}
  CommandArg(unsigned long v) : type(Type::kNumber), number(static_cast<double>(v)) {}
  CommandArg(double v) : type(Type::kNumber), number(v) {}
  CommandArg(const char* v) : type(Type::kText), text(v) {}
  CommandArg(char* v) : type(Type::kTextOut), out(v) {}
  CommandArg(short* v) : type(Type::kShortOut), out(v) {}
  CommandArg(int* v) : type(Type::kIntOut), out(v) {}
  CommandArg(long* v) : type(Type::kLongOut), out(v) {}
  CommandArg(double* v) : type(Type::kDoubleOut), out(v) {}
};

struct CommandDriver {
  char* command;  // the driver's command buffer
  std::size_t command_size;
  long (*write)(io::Session vi, const char* command);
  // Writes the command buffer and reads the row's reply into `reply` (terminated).
  long (*query)(io::Session vi, const CommandRow& row);
  const char* reply;
};

// Range or word error of argument n, counting the session as argument 1.
constexpr long command_param_error(int n) { return io::make_status(0xBFFC0000u + static_cast<unsigned>(n)); }

long run_command(const CommandRow& row, const CommandDriver& driver, io::Session vi, const CommandArg* args, int count);

template <class... Ts>
long run_command_args(const CommandRow& row, const CommandDriver& driver, io::Session vi, Ts... ts) {
  const CommandArg args[] = {CommandArg(ts)..., CommandArg()};
  return run_command(row, driver, vi, args, static_cast<int>(sizeof...(Ts)));
}

// Bounded copy: at most size - 1 bytes of text, always terminated (size 0 writes nothing).
void bounded_copy(char* dst, std::size_t size, const char* src, std::size_t len);

// Ends the text in a driver's shared reply buffer after the bytes of the read that just
// filled it, so what an earlier, longer reply left behind is not read as part of this one.
void end_reply(char* buffer, std::size_t size, long got);

// After a failed open step of a driver: closes the session and then the resource manager,
// sets the session to 0 and returns the status it was given.
long init_clean_up(io::Session rm, io::Session* vi, long status);

// Row helpers for the command tables (used where a table is included).
// The error message of a driver's errorMessage call: the I/O layer's text, else the texts
// the drivers share, else the driver's own (extra), else "Unknown Error 0x…" with the
// unknown-status warning. text takes 256 bytes.
long driver_error_message(io::Session vi, long status, char* text, std::span<const io::StatusText> extra = {});

namespace command_rows {

template <std::size_t N>
constexpr CommandInput word(const char* const (&w)[N]) {
  return {.kind = CommandIn::kWord, .words = w, .count = static_cast<int>(N)};
}
template <std::size_t N>
constexpr CommandInput flag(const char* const (&w)[N]) {
  return {.kind = CommandIn::kFlag, .words = w, .count = static_cast<int>(N)};
}
constexpr CommandInput integer(double min, double max, int width = 0) {
  return {.kind = CommandIn::kInteger, .min = min, .max = max, .width = width};
}
constexpr CommandInput unchecked_integer() { return {.kind = CommandIn::kUncheckedInteger}; }
constexpr CommandInput real(double min, double max, int decimals = 1) {
  return {.kind = CommandIn::kReal, .min = min, .max = max, .decimals = decimals};
}
constexpr CommandInput any_text() { return {.kind = CommandIn::kText}; }
constexpr CommandInput non_empty_text() { return {.kind = CommandIn::kNonEmptyText}; }

}  // namespace command_rows

}  // namespace varnel
