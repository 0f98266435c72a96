// Item forms of the extended-squitter texts. Every item after the register item is appended
// as "; label=value"; raw codes follow as " (0x..)". Each item is composed on the stack and
// handed to the decoded text in one append: squitters are decoded by the million, and the
// per-append cost dominates otherwise.
#pragma once

#include <cstddef>
#include <string_view>

#include "driver/codec/decode_text.h"
#include "driver/codec/number_format.h"

namespace codec::es {

inline constexpr std::string_view kDegree = "\xB0";
inline constexpr std::string_view kPlusMinus = "\xB1";

// A band of a coded range and its text: the codes after the band before, up to last.
struct Band {
  unsigned last;  // highest code of the band
  std::string_view text;
};

// One item (or part of one) composed in a fixed stack buffer; what does not fit is dropped.
class Piece {
 public:
  // User-provided, so that Piece() does not zero the buffer first.
  Piece() {}

  Piece& s(std::string_view text) {
    const std::size_t n = text.size() < room() ? text.size() : room();
    copy_short(buf_ + n_, text.data(), n);
    n_ += n;
    return *this;
  }
  Piece& dec(long v) { return put(num::put_dec(end(), buf_ + kSize, v)); }
  // Upper-case hex digits, zero-padded to width (no prefix).
  Piece& hex(unsigned long v, int width = 1) {
    return put(num::put_digits(end(), buf_ + kSize, v, num::Radix::Hex, width));
  }
  // A code as the texts show it: "0x" and upper-case digits without leading zeros.
  Piece& raw(unsigned long v) { return put(num::put_code(end(), buf_ + kSize, v)); }
  // Fixed-point with `decimals` decimals, as printf's "%.*f" writes it.
  Piece& fixed(double v, int decimals) { return put(num::put_fixed(end(), buf_ + kSize, v, decimals)); }
  // "; label="
  Piece& label(std::string_view name) { return s("; ").s(name).s("="); }
  // " (0x..)"
  Piece& paren_raw(unsigned long v) { return s(" (").raw(v).s(")"); }

  void to(DecodeText& t) const { t.append(std::string_view(buf_, n_)); }

 private:
  static constexpr std::size_t kSize = 160;
  std::size_t room() const { return kSize - n_; }
  char* end() { return buf_ + n_; }
  // Takes what a number writer wrote; a number that did not fit is dropped.
  Piece& put(const char* written_end) {
    if (written_end) n_ = static_cast<std::size_t>(written_end - buf_);
    return *this;
  }
  char buf_[kSize];
  std::size_t n_ = 0;
};

// "; label=value (0x..)"
inline void named(DecodeText& t, std::string_view name, std::string_view value, unsigned long code) {
  Piece().label(name).s(value).paren_raw(code).to(t);
}

// "; label=(0x..)"
inline void raw_item(DecodeText& t, std::string_view name, unsigned long code) {
  Piece().label(name).s("(").raw(code).s(")").to(t);
}

// A one-bit field's two whole items, composed at compile time: "; label=text0 (0x0)" and
// "; label=text1 (0x1)", or "; label=(0x0)" / "; label=(0x1)" without texts.
class FlagItem {
 public:
  constexpr FlagItem(std::string_view name, std::string_view text0 = {}, std::string_view text1 = {}) {
    compose(0, name, text0, "(0x0)");
    compose(1, name, text1, "(0x1)");
  }
  constexpr std::string_view operator()(bool bit) const { return {text_[bit], len_[bit]}; }

 private:
  static constexpr std::size_t kSize = 80;
  constexpr void compose(int i, std::string_view name, std::string_view text, std::string_view code) {
    std::size_t n = 0;
    const auto put = [&](std::string_view part) {
      for (const char c : part)
        if (n < kSize) text_[i][n++] = c;
    };
    put("; ");
    put(name);
    put("=");
    if (!text.empty()) {
      put(text);
      put(" ");
    }
    put(code);
    len_[i] = n;
  }
  char text_[2][kSize]{};
  std::size_t len_[2]{};
};

inline void flag(DecodeText& t, const FlagItem& item, bool bit) { t.append(item(bit)); }


}  // namespace codec::es
