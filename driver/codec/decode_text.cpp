#include "driver/codec/decode_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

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

void DecodeText::vappendf(const char* fmt, va_list ap) {
  if (cap_ == 0) return;
  const std::size_t room = cap_ - len_;
  const int n = std::vsnprintf(buf_ + len_, room, fmt, ap);
  if (n < 0) {
    buf_[len_] = '\0';
    return;
  }
  if (static_cast<std::size_t>(n) >= room) {
    len_ = cap_ - 1;
    truncated_ = true;
  } else {
    len_ += static_cast<std::size_t>(n);
  }
}

DecodeText& DecodeText::appendf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vappendf(fmt, ap);
  va_end(ap);
  return *this;
}

DecodeText& DecodeText::item(std::string_view label, std::string_view value) {
  if (len_ > 0) append("; ");
  append(label);
  append("=");
  return append(value);
}

DecodeText& DecodeText::itemf(std::string_view label, const char* fmt, ...) {
  item(label, {});
  va_list ap;
  va_start(ap, fmt);
  vappendf(fmt, ap);
  va_end(ap);
  return *this;
}

// Numbers are formatted without printf: items are written for every field of every message.
DecodeText& DecodeText::item_int(std::string_view label, long value) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  return item(label, std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
}

DecodeText& DecodeText::item_hex(std::string_view label, unsigned long value, int width) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[2 + 64];
  char* end = text + sizeof text;
  char* p = end;
  do {
    *--p = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 && p > text + 2);
  while (end - p < width && p > text + 2) *--p = '0';
  *--p = 'x';
  *--p = '0';
  return item(label, std::string_view(p, static_cast<std::size_t>(end - p)));
}

DecodeText& DecodeText::item_named(std::string_view label, std::string_view name, unsigned long code) {
  item(label, name);
  return appendf(" (0x%lX)", code);
}

}  // namespace codec
