#include "driver/codec/decode_text.h"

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

DecodeText& DecodeText::append(std::string_view text) {
  if (cap_ == 0) return *this;
  const std::size_t room = cap_ - 1 - len_;
  std::size_t n = text.size();
  if (n > room) {
    n = room;
    truncated_ = true;
  }
  std::memcpy(buf_ + len_, text.data(), n);
  len_ += n;
  buf_[len_] = '\0';
  return *this;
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

void DecodeText::separator() {
  if (len_ > 0) append("; ");
}

DecodeText& DecodeText::item(std::string_view label, std::string_view value) {
  separator();
  append(label);
  append("=");
  return append(value);
}

DecodeText& DecodeText::itemf(std::string_view label, const char* fmt, ...) {
  separator();
  append(label);
  append("=");
  va_list ap;
  va_start(ap, fmt);
  vappendf(fmt, ap);
  va_end(ap);
  return *this;
}

DecodeText& DecodeText::item_int(std::string_view label, long value) { return itemf(label, "%ld", value); }

DecodeText& DecodeText::item_hex(std::string_view label, unsigned long value, int width) {
  return width > 0 ? itemf(label, "0x%0*lX", width, value) : itemf(label, "0x%lX", value);
}

DecodeText& DecodeText::item_named(std::string_view label, std::string_view name, unsigned long code) {
  item(label, name);
  return appendf(" (0x%lX)", code);
}

}  // namespace codec
