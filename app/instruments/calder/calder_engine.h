// The engine behind the Calder's table commands (calder_commands.def).
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/instruments/calder/calder_driver.h"

namespace varnel {

enum class CalderIn : std::uint8_t {
  kNone,
  kInteger,  // range checked, written in decimal
  kReal,     // range checked (not a number is out of range), written with one decimal
  kWord,     // exactly one of the words, written as given
  kFlag,     // 0 writes the first word, anything else the second
};

struct CalderInput {
  CalderIn kind = CalderIn::kNone;
  double min = 0, max = 0;
  const char* const* words = nullptr;
  int count = 0;
};

enum class CalderParse : std::uint8_t {
  kNone,
  kFirstWord,       // the reply's first word into a text
  kCopy,            // the whole reply, line end included, into a text
  kNumbers,         // field n into output n
  kNumbersAndWord,  // as kNumbers, the last output 0 when its field's word is `word`, else 1
  kBeginsWith,      // 0 when the reply begins with `word`, else 1
  kPassNumber,      // a reply beginning "PASS": its first number; else -9999.0
};

struct CalderRow {
  const char* text = nullptr;             // the command, or the head before the arguments
  const char* const* choices = nullptr;   // or one command per value of the first argument
  int choice_count = 0;
  CalderInput in[4] = {};                 // the other inputs, in order
  int read = 0;                           // a query: the read count
  CalderParse parse = CalderParse::kNone;
  const char* word = nullptr;
};

// One argument after the session: a number, a text or an output. A text output is
// followed by its size.
struct CalderArg {
  enum class Type : std::uint8_t { kNone, kNumber, kText, kTextOut, kShortOut, kIntOut, kDoubleOut };
  Type type = Type::kNone;
  double number = 0;
  const char* text = nullptr;
  void* out = nullptr;

  CalderArg() = default;
  CalderArg(short v) : type(Type::kNumber), number(v) {}
  CalderArg(int v) : type(Type::kNumber), number(v) {}
  CalderArg(long v) : type(Type::kNumber), number(static_cast<double>(v)) {}
  CalderArg(unsigned long v) : type(Type::kNumber), number(static_cast<double>(v)) {}
  CalderArg(double v) : type(Type::kNumber), number(v) {}
  CalderArg(const char* v) : type(Type::kText), text(v) {}
  CalderArg(char* v) : type(Type::kTextOut), out(v) {}
  CalderArg(short* v) : type(Type::kShortOut), out(v) {}
  CalderArg(int* v) : type(Type::kIntOut), out(v) {}
  CalderArg(double* v) : type(Type::kDoubleOut), out(v) {}
};

CalderStatus calder_run(const CalderRow& row, io::Session vi, const CalderArg* args, int count);

template <class... Ts>
CalderStatus calder_run_args(const CalderRow& row, io::Session vi, Ts... ts) {
  const CalderArg args[] = {CalderArg(ts)..., CalderArg()};
  return calder_run(row, vi, args, static_cast<int>(sizeof...(Ts)));
}

// Bounded copy: at most size - 1 bytes of text, always terminated (size 0 writes nothing).
void calder_copy(char* dst, std::size_t size, const char* src, std::size_t len);

}  // namespace varnel
