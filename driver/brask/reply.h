// Reading the test set's replies: fields of key=value split into numbered value slots, and
// the squitter history.
#pragma once

#include <string_view>

namespace brask {

inline constexpr int kValueSlots = 20;
inline constexpr int kValueSize = 80;  // 79 characters and the terminator
using ValueSlots = char[kValueSlots][kValueSize];

// Splits a reply (already cut at its first LF) into the value slots: value 1 into slot 0
// and so on. Fields end at ";" and, once the first field has its "=" after the first
// character, at CR; a field
// without "=" ends the split; each field's value (at most 79 characters) is split at its
// commas. Slots are cleared first. Returns the number of values stored.
int split_reply(std::string_view reply, ValueSlots& slots);

inline constexpr int kHistoryEntries = 10;
inline constexpr int kHistoryDataSize = 50;  // 49 hex digits at most
inline constexpr int kHistoryTimeSize = 20;  // 19 characters at most

// Where a history read puts its entries (parallel tables of kHistoryEntries); `type`
// is null for the history without types.
struct HistoryTables {
  unsigned long* count;
  char (*data)[kHistoryDataSize];
  char (*time)[kHistoryTimeSize];
  short* channel;
  short* type;
};

// Parses a history reply into the tables, after clearing counts, channels and texts (not
// types). An empty history ("COUN=--") gives no entry; at most ten entries are taken; a
// malformed entry (a field missing, or a count or type its table cannot hold) ends the
// parse, keeping the complete entries before it. Returns the number of entries stored.
int parse_history(std::string_view reply, const HistoryTables& out);

}  // namespace brask
