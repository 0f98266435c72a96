#include "driver/codec/field_items.h"

#include "driver/codec/commb_format.h"

namespace codec {

void append_item(DecodeText& text, const FieldItem& f, const HexBits& bits) {
  const std::uint64_t v = bits.field(f.first, f.last);
  switch (f.form) {
    case ItemForm::Decimal:
      text.item_int(f.label, static_cast<long>(v));
      return;
    case ItemForm::Hex:
      text.item_hex(f.label, v);
      return;
    case ItemForm::Address:
      text.item_hex(f.label, v, 6);
      return;
    case ItemForm::Bits56:
      text.item_hex(f.label, v, 14);
      return;
    default:
      break;
  }
  text.item(f.label, "");
  switch (f.form) {
    case ItemForm::BareHex:
      commb::append_base(text, v, 16, 0, true);
      break;
    case ItemForm::Altitude:
      commb::append_dec(text, ModeSACtoAlt(static_cast<unsigned>(v), kAltFormatModeS));
      text.append("'");
      break;
    case ItemForm::Identity:
      commb::append_base(text, Grey2Code(static_cast<unsigned>(v)), 16, 4, true);
      break;
    case ItemForm::Octal4:
      commb::append_base(text, v & 07777, 8, 4);
      break;
    default:
      break;
  }
}

void append_items(DecodeText& text, std::span<const FieldItem> items, const HexBits& bits) {
  for (const FieldItem& f : items) append_item(text, f, bits);
}

}  // namespace codec
