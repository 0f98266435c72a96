#include "driver/codec/parsed_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace codec {

char parsed_fields[kParsedFieldSlots][kParsedFieldWidth];

namespace {
// Slots the last split wrote; only the splitter writes the table.
int slots_in_use = 0;
}  // namespace

namespace {

enum CharClass : std::uint8_t { kPlain, kEquals, kSemicolon, kCr, kLf, kEnd };

constexpr auto kClass = [] {
  std::array<std::uint8_t, 256> t{};
  t['='] = kEquals;
  t[';'] = kSemicolon;
  t['\r'] = kCr;
  t['\n'] = kLf;
  t[0] = kEnd;
  return t;
}();

}  // namespace

void Split_Parsed_Fields(const char* text) {
  if (!text || text[0] == '\0') return;
  // Readers take slots as C texts, so a slot is cleared by its first byte; slots above those
  // the last split wrote are still clear.
  for (int k = 0; k < slots_in_use; ++k) parsed_fields[k][0] = '\0';
  slots_in_use = 0;

  int index = 0;
  std::size_t eq = 0;  // position of the current field's last "=", 0 while it has none
  bool first_eq_seen = false;
  for (std::size_t i = 0; index < kParsedFieldsTracked; ++i) {
    // Plain characters in a tight loop: through the switch each costs an indirect jump.
    while (kClass[static_cast<unsigned char>(text[i])] == kPlain) ++i;
    bool end = false;
    switch (kClass[static_cast<unsigned char>(text[i])]) {
      case kPlain:
        continue;
      case kEquals:
        eq = i;
        if (index == 0 && i != 0) first_eq_seen = true;
        continue;
      case kSemicolon:
      case kEnd:
        end = true;
        break;
      case kCr:
        end = first_eq_seen;
        break;
      case kLf:
        end = first_eq_seen && text[i - 1] != '\r';
        break;  // i > 0: first_eq_seen needs an earlier "="
    }
    if (!end) continue;
    if (eq == 0) return;
    std::size_t n = i - eq - 1;
    if (n > kParsedFieldWidth - 1) n = kParsedFieldWidth - 1;
    std::memcpy(parsed_fields[index], text + eq + 1, n);
    parsed_fields[index][n] = '\0';
    slots_in_use = ++index;
    if (text[i] == '\0') return;
    eq = 0;
  }
}

}  // namespace codec
