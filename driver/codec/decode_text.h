// Builder of the codec's decoded texts: items "label=value" joined by "; ", written into a
// decoder's own static buffer and never past its end. Every decoder builds its text here,
// its numbers with number_format.h.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace codec {

// Copies n bytes with fixed-size moves: the pieces of a text are short, and a byte loop
// compiles to a library call whose start-up cost dominates here.
inline void copy_short(char* dst, const char* src, std::size_t n) {
  const auto move8 = [](char* d, const char* s) {
    unsigned long long w;
    std::memcpy(&w, s, 8);
    std::memcpy(d, &w, 8);
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) move8(dst + i, src + i);
    move8(dst + n - 8, src + n - 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
  }
}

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
    copy_short(buf_ + len_, text.data(), n);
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
  // Appends an item whose value a number writer of number_format.h puts in place.
  template <typename Writer>
  DecodeText& item_number(std::string_view label, Writer write);

  char* buf_;
  std::size_t cap_;
  std::size_t len_ = 0;
  bool truncated_ = false;
};

}  // namespace codec
