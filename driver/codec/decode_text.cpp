/*
 * Out-of-line members of DecodeText. item writes a whole "label=value" item in one pass when it
 * fits, and otherwise builds it through append, which cuts at the buffer end and sets truncated_.
 * item_number lets a number writer write directly into the free space and rolls the item back to
 * retry through the truncating path when the writer fails. The text is kept NUL-terminated after
 * every operation when the capacity is non-zero.
 */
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
  // The usual case, an item that fits, in one go.
  const std::size_t separator = len_ > 0 ? 2 : 0;
  // Fit check: the separator, label, '=' and value must fit in the free bytes, one of which is
  // kept for the terminator. With len 10 and cap 64, 53 bytes are free, and "; " + a 4-byte label
  // + "=" + a 5-byte value (12 bytes) fits.
  if (cap_ != 0 && separator + label.size() + 1 + value.size() <= cap_ - 1 - len_) {
    char* out = buf_ + len_;
    if (separator) {
      out[0] = ';';
      out[1] = ' ';
    }
    out += separator;
    copy_short(out, label.data(), label.size());
    out += label.size();
    *out++ = '=';
    copy_short(out, value.data(), value.size());
    out += value.size();
    *out = '\0';
    len_ = static_cast<std::size_t>(out - buf_);
    return *this;
  }
  // Slow path: each piece goes through append, which keeps what fits and sets truncated_.
  if (len_ > 0) append("; ");
  append(label);
  append("=");
  return append(value);
}

template <typename Writer>
DecodeText& DecodeText::item_number(std::string_view label, Writer write) {
  // Length and flag are saved so that a failed in-place write can be undone completely.
  const std::size_t start = len_;
  const bool was_truncated = truncated_;
  item(label, {});
  if (!truncated_ && cap_ != 0) {
    // The writer may use space up to cap - 1, leaving room for the terminator; a null result means
    // the number did not fit.
    if (char* end = write(buf_ + len_, buf_ + cap_ - 1)) {
      *end = '\0';
      len_ = static_cast<std::size_t>(end - buf_);
      return *this;
    }
  }
  // It does not fit: the item as far as the buffer holds it.
  len_ = start;
  truncated_ = was_truncated;
  if (cap_) buf_[len_] = '\0';
  // The label is written again and the number passes as text through the truncating path, so as
  // much of the item as fits still appears.
  return item(label, num::Text(write));
}

DecodeText& DecodeText::item_int(std::string_view label, long value) {
  return item_number(label, [value](char* out, char* end) { return num::put_dec(out, end, value); });
}

DecodeText& DecodeText::item_hex(std::string_view label, unsigned long value, int width) {
  return item_number(label,
                     [value, width](char* out, char* end) { return num::put_code(out, end, value, width); });
}

DecodeText& DecodeText::item_named(std::string_view label, std::string_view name, unsigned long code) {
  // The code is rendered by num::code and placed in parentheses after the name.
  return item(label, name).append(" (").append(num::code(code)).append(")");
}

}  // namespace codec
