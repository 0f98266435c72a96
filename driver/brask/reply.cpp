#include "driver/brask/reply.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

#include "driver/brask/text.h"

namespace brask {

int split_reply(std::string_view reply, ValueSlots& slots) {
  std::memset(slots, 0, sizeof slots);
  // Position of each field's "=" (npos: none yet) and of the character that ended it. An
  // "=" at the very start still gives its field a value, but lets no CR or LF end a field.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t equal[kValueSlots];
  std::size_t separator[kValueSlots] = {};
  std::fill(std::begin(equal), std::end(equal), kNone);
  int fields = 0;
  for (std::size_t i = 0; i < reply.size() && fields < kValueSlots; ++i) {
    const char c = reply[i];
    if (c == '=') {
      equal[fields] = i;
    } else if (c == ';') {
      separator[fields++] = i;
    } else if ((c == '\r' || (c == '\n' && (i == 0 || reply[i - 1] != '\r'))) &&
               equal[0] != kNone && equal[0] > 0) {
      separator[fields++] = i;
    }
  }
  int values = 0;
  for (int f = 0; f < fields && values < kValueSlots; ++f) {
    if (equal[f] == kNone) break;
    std::string_view text = reply.substr(equal[f] + 1, separator[f] - equal[f] - 1);
    if (text.size() > kValueSize - 1) text = text.substr(0, kValueSize - 1);
    while (values < kValueSlots) {
      const std::size_t comma = text.find(',');
      copy_bounded(slots[values++], text.substr(0, comma));
      if (comma == std::string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
  }
  return values;
}

namespace {

// Drops n characters, or all that are left.
void advance(std::string_view& rest, std::size_t n) { rest.remove_prefix(n < rest.size() ? n : rest.size()); }

// The value of the next field (from the first "=" to the ";" after it); the rest then
// starts two characters after the ";" (the blank that follows it is skipped).
bool take_field(std::string_view& rest, std::string_view& value) {
  const std::size_t eq = rest.find('=');
  if (eq == std::string_view::npos) return false;
  const std::size_t semi = rest.find(';', eq);
  if (semi == std::string_view::npos) return false;
  value = rest.substr(eq + 1, semi - eq - 1);
  advance(rest, semi + 2);
  return true;
}

// The value of the last field of an entry, which may end at CR or at the reply's end;
// `end` receives the position of its ";" (npos without one). The rest is not advanced.
bool peek_last_field(std::string_view rest, std::string_view& value, std::size_t& semi) {
  const std::size_t eq = rest.find('=');
  if (eq == std::string_view::npos) return false;
  semi = rest.find(';', eq);
  std::size_t end = semi;
  if (end == std::string_view::npos) end = rest.find('\r', eq);
  if (end == std::string_view::npos) end = rest.size();
  value = rest.substr(eq + 1, end - eq - 1);
  return true;
}

struct Entry {
  unsigned long count = 0;
  std::string_view data, time;
  short channel = 0;
  short type = 0;
};

}  // namespace

int parse_history(std::string_view reply, const HistoryTables& out) {
  // Callers may pass no count or channel table; the texts are always the caller's own.
  for (int i = 0; i < kHistoryEntries; ++i) {
    if (out.count) out.count[i] = 0;
    if (out.channel) out.channel[i] = 0;
    out.data[i][0] = '\0';
    out.time[i][0] = '\0';
  }
  if (contains_nocase(reply, "COUN=--")) return 0;

  std::string_view rest = reply;
  int stored = 0;
  while (stored < kHistoryEntries && contains_nocase(rest, "COUN=")) {
    Entry e;
    std::string_view text;
    if (!take_field(rest, text)) break;
    // Counts and types the tables cannot hold make the entry malformed.
    const std::optional<long> count = integer_within(text, 0, INT32_MAX);
    if (!count) break;
    e.count = static_cast<unsigned long>(*count);

    const std::size_t hex = find_nocase(rest, "0x");
    if (hex == std::string_view::npos) break;
    const std::size_t semi = rest.find(';', hex);
    if (semi == std::string_view::npos) break;
    e.data = rest.substr(hex + 2, semi - hex - 2);
    advance(rest, semi + 2);

    if (!take_field(rest, e.time)) break;

    std::size_t chan_semi = std::string_view::npos;
    if (!peek_last_field(rest, text, chan_semi)) break;
    e.channel = text == "TOP" ? 0 : 1;

    bool more = true;
    if (out.type) {
      // An entry without its TYPE field still counts, with type 0, so that the next entry
      // cannot overwrite it.
      if (rest.find("CHAN=") != std::string_view::npos) {
        if (chan_semi == std::string_view::npos) {
          rest = {};
          more = false;
        } else {
          advance(rest, chan_semi + 2);
        }
      }
      if (rest.substr(0, 5) == "TYPE=") {
        std::size_t type_semi = std::string_view::npos;
        peek_last_field(rest, text, type_semi);
        const std::optional<long> type = integer_within(text, SHRT_MIN, SHRT_MAX);
        if (!type) break;
        e.type = static_cast<short>(*type);
        if (type_semi == std::string_view::npos)
          rest = {};
        else
          advance(rest, type_semi + 2);
      }
    } else if (contains_nocase(rest, "COUN=")) {
      if (chan_semi == std::string_view::npos) more = false;
      advance(rest, chan_semi == std::string_view::npos ? rest.size() : chan_semi + 2);
    }

    if (out.count) out.count[stored] = e.count;
    copy_bounded(out.data[stored], kHistoryDataSize, e.data);
    copy_bounded(out.time[stored], kHistoryTimeSize, e.time);
    if (out.channel) out.channel[stored] = e.channel;
    if (out.type) out.type[stored] = e.type;
    ++stored;
    if (!more) break;
  }
  return stored;
}

}  // namespace brask
