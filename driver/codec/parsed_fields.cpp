#include "driver/codec/parsed_fields.h"

#include <cstddef>
#include <cstring>

namespace codec {

char parsed_fields[kParsedFieldSlots][kParsedFieldWidth];

void Split_Parsed_Fields(const char* text) {
  if (!text || text[0] == '\0') return;
  std::memset(parsed_fields, 0, sizeof parsed_fields);

  int index = 0;
  std::size_t eq = 0;  // position of the current field's last "=", 0 while it has none
  bool first_eq_seen = false;
  for (std::size_t i = 0; index < kParsedFieldsTracked; ++i) {
    const char c = text[i];
    bool end = false;
    if (c == '=') {
      eq = i;
      if (index == 0 && i != 0) first_eq_seen = true;
    } else if (c == ';' || c == '\0') {
      end = true;
    } else if (c == '\r') {
      end = first_eq_seen;
    } else if (c == '\n') {
      end = first_eq_seen && text[i - 1] != '\r';  // i > 0 here: first_eq_seen needs an earlier "="
    }
    if (!end) continue;
    if (eq == 0) return;
    std::size_t n = i - eq - 1;
    if (n > kParsedFieldWidth - 1) n = kParsedFieldWidth - 1;
    std::memcpy(parsed_fields[index], text + eq + 1, n);
    ++index;
    if (c == '\0') return;
    eq = 0;
  }
}

}  // namespace codec
