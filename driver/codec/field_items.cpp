/*
 * Turns one table row into a labelled item. The row's bit span is read from the message first, and
 * the row's form then picks the text. Decimal, Hex, Address and Bits56 each take a single item_int
 * or item_hex call, with no padding, 6 digits or 14 digits. The other forms open an empty item and
 * append the converted value after it. append_items does this for each row, in table order.
 */
#include "driver/codec/field_items.h"

#include "driver/codec/number_format.h"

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
      text.append(num::hex(v));
      break;
    case ItemForm::Altitude:
      text.append(num::dec(ModeSACtoAlt(static_cast<unsigned>(v), kAltFormatModeS)));
      text.append("'");
      break;
    case ItemForm::Identity:
      text.append(num::hex(Grey2Code(static_cast<unsigned>(v)), 4));
      break;
    case ItemForm::Octal4:
      // Only the low 12 bits are kept, so 0xFFF prints as 7777.
      text.append(num::digits(v & 07777, num::Radix::Octal, 4));
      break;
    default:
      break;
  }
}

void append_items(DecodeText& text, std::span<const FieldItem> items, const HexBits& bits) {
  for (const FieldItem& f : items) append_item(text, f, bits);
}

}  // namespace codec
