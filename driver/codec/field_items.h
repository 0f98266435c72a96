// Tables of message fields and the one engine that writes them as decoded-text items; the
// reply, interrogation and Mode 5 codecs describe their formats with these tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "driver/codec/bits.h"
#include "driver/codec/decode_text.h"

namespace codec {

enum class ItemForm : std::uint8_t {
  Decimal,   // 17
  Hex,       // 0x1F (no leading zeros)
  BareHex,   // 5
  Address,   // 0x0A1B2C (6 digits)
  Bits56,    // 0x + 14 digits
  Altitude,  // 13-bit Mode S altitude field in feet, then '
  Identity,  // 13-bit identity field as 4 octal digits
  Octal4,    // 12-bit code as 4 octal digits
};
// The format tables' short name for the item forms.
using F = ItemForm;

struct FieldItem {
  std::string_view label;
  std::uint8_t first;
  std::uint8_t last;
  ItemForm form;
};

// Appends one item, read from the message bits.
void append_item(DecodeText& text, const FieldItem& item, const HexBits& bits);
// Appends every item of the table.
void append_items(DecodeText& text, std::span<const FieldItem> items, const HexBits& bits);

// Bits a..b of a message (1-based, inclusive); first 0 means "no such field".
struct BitSpan {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
  bool used() const { return first != 0; }
};

}  // namespace codec
