/*
 * Turns one table row plus a list of typed arguments into an instrument command and, for queries,
 * unpacks the reply. run_command picks the command head, which is either fixed text or one text
 * chosen by the first argument. It checks every input before anything is written, then builds
 * head, inputs, separators and optional quotes in the driver's command buffer. A row with a read
 * count goes through the driver's query, and parse() spreads driver.reply over the output
 * arguments that follow the inputs; any other row is only written. The remaining functions
 * terminate reply buffers, build error texts and close sessions after a failed open.
 */
#include "app/instruments/command_table.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/io/session.h"

namespace varnel {

namespace {

// A trailing '*' turns the word into a prefix: "FREQ*" matches "FREQ" and "FREQ2", and "*" alone
// compares zero bytes and so matches any text. Without the star the match is exact.
bool word_matches(const char* word, const char* text) {
  const std::size_t n = std::strlen(word);
  if (n > 0 && word[n - 1] == '*') return std::strncmp(text, word, n - 1) == 0;
  return std::strcmp(text, word) == 0;
}

// Caller text goes into a command line: no control characters and no ";", which would
// end or split the command.
bool clean_text(const char* text) {
  // The unsigned cast keeps bytes above 0x7F from reading as negative, so they pass the check.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || *p == 0x7F || *p == ';') return false;
  return true;
}

// Checks one argument against its input rule before any formatting. A wrong argument type fails
// every kind except kNone, which reaches default and accepts anything. The range check uses the
// double as given, so a NaN fails both comparisons.
bool valid(const CommandInput& in, const CommandArg& a) {
  switch (in.kind) {
    case CommandIn::kInteger:
    case CommandIn::kReal:
      return a.type == CommandArg::Type::kNumber && a.number >= in.min && a.number <= in.max;
    case CommandIn::kUncheckedInteger:
    case CommandIn::kFlag:
      return a.type == CommandArg::Type::kNumber;
    case CommandIn::kWord:
      if (a.type != CommandArg::Type::kText || !a.text) return false;
      // The text must match one of the count words and must still be free of control characters
      // and ';'. The second check matters for prefix words, which let any tail through.
      for (int i = 0; i < in.count; ++i)
        if (word_matches(in.words[i], a.text)) return clean_text(a.text);
      return false;
    case CommandIn::kText:
      return a.type == CommandArg::Type::kText && a.text && clean_text(a.text);
    case CommandIn::kNonEmptyText:
      return a.type == CommandArg::Type::kText && a.text && *a.text && clean_text(a.text);
    default:
      return true;
  }
}

// Appends to line; false when it does not fit.
bool append(char* line, std::size_t size, const CommandInput& in, const CommandArg& a) {
  // line must already hold a terminated string, which run_command starts with the head; room
  // includes the terminator.
  const std::size_t used = std::strlen(line);
  char* p = line + used;
  const std::size_t room = size - used;
  int n = 0;
  switch (in.kind) {
    case CommandIn::kInteger:
    case CommandIn::kUncheckedInteger:
      // A width of 0 means no padding; with width 3 the number 7 is written as "007". The double
      // is converted to long long, which drops any fraction toward zero.
      n = std::snprintf(p, room, "%0*lld", in.width, static_cast<long long>(a.number));
      break;
    case CommandIn::kReal:
      // With decimals 1, the number 1030 is written as "1030.0".
      n = std::snprintf(p, room, "%.*f", in.decimals, a.number);
      break;
    case CommandIn::kWord:
    case CommandIn::kText:
    case CommandIn::kNonEmptyText:
      n = std::snprintf(p, room, "%s", a.text);
      break;
    case CommandIn::kFlag:
      // A number of 0 picks words[0]; anything else picks words[1].
      n = std::snprintf(p, room, "%s", in.words[a.number != 0 ? 1 : 0]);
      break;
    default:
      break;
  }
  // snprintf returns the length it wanted, so only a length below room means the piece and its
  // terminator fit. On false the line may hold a cut piece, but the caller then refuses the
  // command.
  return n >= 0 && static_cast<std::size_t>(n) < room;
}

bool append_text(char* line, std::size_t size, const char* text) {
  const std::size_t used = std::strlen(line);
  const int n = std::snprintf(line + used, size - used, "%s", text);
  return n >= 0 && static_cast<std::size_t>(n) < size - used;
}

// Field n (from 1) of the reply: the text after the (n-1)-th comma, or nullptr.
const char* field(const char* reply, int n) {
  // For the reply "12.5,3,OK", field 1 is the whole reply and field 3 is "OK"; asking for a field
  // past the last comma gives nullptr. The pointer runs to the end of the reply, so number parsing
  // relies on strtol/strtod stopping at the next comma.
  const char* p = reply;
  for (int i = 1; i < n; ++i) {
    p = std::strchr(p, ',');
    if (!p) return nullptr;
    ++p;
  }
  return p;
}

// Parses the field's leading number into the output's own type. A null field, a null output, or a
// field with no leading number leaves the output unchanged. Integers are read in base 10, so
// "12.5" stores 12, and the long is narrowed by a cast for short and int outputs.
void store_number(const CommandArg& a, const char* text) {
  if (!text || !a.out) return;
  char* end = nullptr;
  if (a.type == CommandArg::Type::kDoubleOut) {
    const double v = std::strtod(text, &end);
    if (end != text) *static_cast<double*>(a.out) = v;
    return;
  }
  const long v = std::strtol(text, &end, 10);
  if (end == text) return;
  if (a.type == CommandArg::Type::kShortOut) *static_cast<short*>(a.out) = static_cast<short>(v);
  if (a.type == CommandArg::Type::kIntOut) *static_cast<int*>(a.out) = static_cast<int>(v);
  if (a.type == CommandArg::Type::kLongOut) *static_cast<long*>(a.out) = v;
}

// Only short and int outputs receive the 0/1 code; outputs of any other type stay unchanged.
void store_code(const CommandArg& a, int code) {
  if (a.type == CommandArg::Type::kShortOut) *static_cast<short*>(a.out) = static_cast<short>(code);
  if (a.type == CommandArg::Type::kIntOut) *static_cast<int*>(a.out) = code;
}

// The first word of text, blanks before it skipped.
std::string_view first_word(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  // Only spaces and tabs are skipped in front, but the word ends at any whitespace, including a
  // reply's line end: "  OK\r\n" yields "OK".
  std::size_t n = 0;
  while (text[n] && !std::isspace(static_cast<unsigned char>(text[n]))) ++n;
  return {text, n};
}

// In the argument list a text output is followed by its buffer size, so outs[1] carries the size
// for the text in outs[0].
std::size_t text_size(const CommandArg* outs) { return static_cast<std::size_t>(outs[1].number); }

// outs and n cover only the output arguments after the inputs; each parse kind writes through
// their out pointers.
void parse(const CommandRow& row, const char* reply, const CommandArg* outs, int n) {
  switch (row.parse) {
    case CommandParse::kFirstWord: {
      const std::string_view w = first_word(reply);
      bounded_copy(static_cast<char*>(outs[0].out), text_size(outs), w.data(), w.size());
      break;
    }
    case CommandParse::kCopy:
      bounded_copy(static_cast<char*>(outs[0].out), text_size(outs), reply, std::strlen(reply));
      break;
    case CommandParse::kNumbers:
      for (int i = 0; i < n; ++i) store_number(outs[i], field(reply, i + 1));
      break;
    case CommandParse::kNumbersAndWord: {
      // With n = 3 and the reply "12.5,3,OK", outputs 0 and 1 get 12.5 and 3, and output 2 gets 0
      // when row.word is "OK". With fewer than three fields, the last output stays unchanged.
      for (int i = 0; i + 1 < n; ++i) store_number(outs[i], field(reply, i + 1));
      if (const char* f = field(reply, n)) store_code(outs[n - 1], first_word(f) == row.word ? 0 : 1);
      break;
    }
    case CommandParse::kBeginsWith:
      // Only strlen(word) bytes are compared, so a reply that continues after the word still gives
      // 0.
      store_code(outs[0], std::strncmp(reply, row.word, std::strlen(row.word)) == 0 ? 0 : 1);
      break;
    case CommandParse::kPassNumber: {
      double v = -9999.0;
      if (std::strncmp(reply, "PASS", 4) == 0) {
        const char* p = reply + 4;
        // The scan stops at the first digit, or at a sign or point directly followed by a digit:
        // "PASS -3.5 dB" gives -3.5 and "PASS .5" gives 0.5. A reply without the "PASS" start, or
        // with no number after it, stores -9999.0.
        while (*p && !std::isdigit(static_cast<unsigned char>(*p)) &&
               !((*p == '-' || *p == '+' || *p == '.') && std::isdigit(static_cast<unsigned char>(p[1]))))
          ++p;
        if (*p) v = std::strtod(p, nullptr);
      }
      *static_cast<double*>(outs[0].out) = v;
      break;
    }
    case CommandParse::kDegreesMinutes: {
      char* end = nullptr;
      // For "45 DEG 30 MIN" the degrees are 45, then the blanks and the word "DEG" are skipped,
      // strtod reads 30, and 45 + 30/60 = 45.5 is stored. If either number is missing, the output
      // is left unchanged.
      const double degrees = std::strtod(reply, &end);
      if (end == reply) break;
      const char* p = end;
      while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
      while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
      const double minutes = std::strtod(p, &end);
      if (end == p) break;
      *static_cast<double*>(outs[0].out) = degrees + minutes / 60.0;
      break;
    }
    default:
      break;
  }
}

}  // namespace

// memmove lets src and dst overlap. A size of 1 yields an empty string; a size of 0 or a null dst
// writes nothing.
void bounded_copy(char* dst, std::size_t size, const char* src, std::size_t len) {
  if (!dst || size == 0) return;
  const std::size_t n = len < size - 1 ? len : size - 1;
  if (n) std::memmove(dst, src, n);
  dst[n] = '\0';
}

void end_reply(char* buffer, std::size_t size, long got) {
  if (!buffer || size == 0) return;
  // A zero or negative count terminates at index 0; with size 256, a count of 300 terminates at
  // index 255.
  const std::size_t end = got > 0 ? static_cast<std::size_t>(got) : 0;
  buffer[end < size ? end : size - 1] = '\0';
}

// Every input is checked before the buffer is touched, so a refused argument sends nothing. Error
// numbers count the session as 1: with choices the selector is argument 2 and the first input is
// argument 3. Outputs begin right after the inputs, at args[first_input + inputs].
long run_command(const CommandRow& row, const CommandDriver& driver, io::Session vi, const CommandArg* args,
                 int count) {
  int next = 0;
  const char* head = row.text;
  if (row.choices) {
    const double v = args[0].number;
    // The selector must be a whole number in [0, choice_count): with three choices, 2 passes,
    // while 3 or 1.5 returns the error for argument 2.
    if (args[0].type != CommandArg::Type::kNumber || v < 0 || v >= row.choice_count || v != std::floor(v))
      return command_param_error(2);
    head = row.choices[static_cast<int>(v)];
    next = 1;
  }
  const int first_input = next;
  int inputs = 0;
  // The input list ends at the first kNone, or after all four entries.
  for (const CommandInput& in : row.in) {
    if (in.kind == CommandIn::kNone) break;
    const CommandArg& a = args[first_input + inputs];
    // Inside quotes a quote would end the text early.
    if (!valid(in, a) || (row.quoted && a.type == CommandArg::Type::kText && a.text && std::strchr(a.text, '"')))
      return command_param_error(first_input + inputs + 2);
    ++inputs;
  }
  char* line = driver.command;
  const std::size_t size = driver.command_size;
  std::snprintf(line, size, "%s", head);
  for (int i = 0; i < inputs; ++i) {
    // Example: the head "FREQ", a real 1030 and the word "MHZ" with the separator ", " give "FREQ
    // 1030.0, MHZ"; a quoted row gives 'FREQ "1030.0, MHZ"'. A row with no inputs sends the head
    // alone, without quotes.
    const char* before = i == 0 ? (row.quoted ? " \"" : " ") : row.separator;
    const bool last = i + 1 == inputs;
    // A command that would not fit its buffer is refused by the argument that overflows.
    if (!append_text(line, size, before) || !append(line, size, row.in[i], args[first_input + i]) ||
        (last && row.quoted && !append_text(line, size, "\"")))
      return command_param_error(first_input + i + 2);
  }
  // A row with read 0 is a plain write, and its status is returned as it is.
  if (row.read == 0) return driver.write(vi, line);
  const long s = driver.query(vi, row);
  // A negative query status is returned before any parsing, so the outputs keep their earlier
  // values.
  if (s < 0) return s;
  // count - first_input - inputs is the number of output arguments left after the inputs.
  parse(row, driver.reply, args + first_input + inputs, count - first_input - inputs);
  return s;
}

namespace {
// Texts shared by every driver; they are consulted after the I/O layer's own descriptions and
// before a driver's extra table.
constexpr io::StatusText kSharedStatusTexts[] = {
    {io::make_status(0x3FFC0101), "WARNING: ID Query not supported"},
    {io::make_status(0x3FFC0102), "WARNING: Reset not supported"},
    {io::make_status(0x3FFC0103), "WARNING: Self-test not supported"},
    {io::make_status(0x3FFC0104), "WARNING: Error Query not supported"},
    {io::make_status(0x3FFC0105), "WARNING: Revision Query not supported"},
    {io::make_status(0xBFFC0001), "ERROR: Parameter 1 out of range"},
    {io::make_status(0xBFFC0002), "ERROR: Parameter 2 out of range"},
    {io::make_status(0xBFFC0003), "ERROR: Parameter 3 out of range"},
    {io::make_status(0xBFFC0004), "ERROR: Parameter 4 out of range"},
    {io::make_status(0xBFFC0005), "ERROR: Parameter 5 out of range"},
    {io::make_status(0xBFFC0006), "ERROR: Parameter 6 out of range"},
    {io::make_status(0xBFFC0007), "ERROR: Parameter 7 out of range"},
    {io::make_status(0xBFFC0008), "ERROR: Parameter 8 out of range"},
    {io::make_status(0xBFFC0011), "ERROR: Identification query failed"},
    {io::make_status(0xBFFC0012), "ERROR: Interpreting instrument response"},
};
}  // namespace

// Returns 0 as soon as one source describes the status. The two tables are tried only when the I/O
// layer reports the status unknown, and kWarnUnknownStatus comes back when neither table has it.
// Each step writes into text with 256 as its size.
long driver_error_message(io::Session vi, long status, char* text, std::span<const io::StatusText> extra) {
  if (io::status_description(vi, status, text, 256) != io::kWarnUnknownStatus) return 0;
  if (io::describe_from_table(status, kSharedStatusTexts, text, 256)) return 0;
  return io::describe_from_table(status, extra, text, 256) ? 0 : io::kWarnUnknownStatus;
}

// The session is closed before the resource manager, *vi is set to 0, and the given status is
// passed through so the caller can end with a single return.
long init_clean_up(io::Session rm, io::Session* vi, long status) {
  io::close(*vi);
  io::close(rm);
  *vi = 0;
  return status;
}

}  // namespace varnel
