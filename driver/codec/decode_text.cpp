#include "driver/codec/decode_text.h"

#include "driver/codec/number_format.h"

namespace codec {

void DecodeText::clear() {
  len_ = 0;
  truncated_ = false;
  if (cap_) buf_[0] = '\0';
}

void DecodeText::set(std::string_view text) {
  clear();
  append(text);
}

DecodeText& DecodeText::item(std::string_view label, std::string_view value) {
  if (len_ > 0) append("; ");
  append(label);
  append("=");
  return append(value);
}

DecodeText& DecodeText::item_int(std::string_view label, long value) { return item(label, num::dec(value)); }

DecodeText& DecodeText::item_hex(std::string_view label, unsigned long value, int width) {
  return item(label, num::code(value, width));
}

DecodeText& DecodeText::item_named(std::string_view label, std::string_view name, unsigned long code) {
  return item(label, name).append(" (").append(num::code(code)).append(")");
}

}  // namespace codec
