// Builder of the codec's decoded texts: items "label=value" joined by "; ", written into a
// decoder's own static buffer and never past its end. Every decoder builds its text here.
#pragma once

#include <cstddef>
#include <string_view>

namespace codec {

class DecodeText {
 public:
  DecodeText(char* buf, std::size_t capacity) : buf_(buf), cap_(capacity) { clear(); }

  // Empties the text (the decoders clear their result at the start of every call).
  void clear();
  // Replaces the whole text, e.g. with "--".
  void set(std::string_view text);
  // Appends "; label=value" ("label=value" for the first item).
  DecodeText& item(std::string_view label, std::string_view value);
  // Decimal integer value.
  DecodeText& item_int(std::string_view label, long value);
  // "0x" and upper-case hex digits, no leading zeros unless width > 0 (then zero-padded to width).
  DecodeText& item_hex(std::string_view label, unsigned long value, int width = 0);
  // "name (0xC)": a named value followed by its code.
  DecodeText& item_named(std::string_view label, std::string_view name, unsigned long code);
  // Appends text as it stands (no separator). Inline: it runs for every piece of every item.
  DecodeText& append(std::string_view text) {
    if (cap_ == 0) return *this;
    const std::size_t room = cap_ - 1 - len_;
    std::size_t n = text.size();
    if (n > room) {
      n = room;
      truncated_ = true;
    }
    // Most pieces are a few characters: a plain loop beats a library call here.
    char* out = buf_ + len_;
    for (std::size_t i = 0; i < n; ++i) out[i] = text[i];
    len_ += n;
    buf_[len_] = '\0';
    return *this;
  }

  const char* c_str() const { return buf_; }
  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  // True when something was cut because the buffer was full.
  bool truncated() const { return truncated_; }

 private:
  char* buf_;
  std::size_t cap_;
  std::size_t len_ = 0;
  bool truncated_ = false;
};

}  // namespace codec
