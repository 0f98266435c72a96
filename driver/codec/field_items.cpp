#include "driver/codec/field_items.h"

namespace codec {

void append_item(DecodeText& text, const FieldItem& f, const HexBits& bits) {
  const std::uint64_t v = bits.field(f.first, f.last);
  switch (f.form) {
    case ItemForm::Decimal:
      text.itemf(f.label, "%llu", static_cast<unsigned long long>(v));
      break;
    case ItemForm::Hex:
      text.item_hex(f.label, v);
      break;
    case ItemForm::BareHex:
      text.itemf(f.label, "%llX", static_cast<unsigned long long>(v));
      break;
    case ItemForm::Address:
      text.item_hex(f.label, v, 6);
      break;
    case ItemForm::Bits56:
      text.item_hex(f.label, v, 14);
      break;
    case ItemForm::Altitude:
      text.itemf(f.label, "%d'", ModeSACtoAlt(static_cast<unsigned>(v), kAltFormatModeS));
      break;
    case ItemForm::Identity:
      text.itemf(f.label, "%04X", Grey2Code(static_cast<unsigned>(v)));
      break;
    case ItemForm::Octal4:
      text.itemf(f.label, "%04o", static_cast<unsigned>(v & 07777));
      break;
  }
}

void append_items(DecodeText& text, std::span<const FieldItem> items, const HexBits& bits) {
  for (const FieldItem& f : items) append_item(text, f, bits);
}

}  // namespace codec
