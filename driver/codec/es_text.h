// Item forms of the extended-squitter texts. Every item after the register item is appended
// as "; label=value"; raw codes follow as " (0x..)". Each item is composed on the stack and
// handed to the decoded text in one append: squitters are decoded by the million, and the
// per-append cost dominates otherwise.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "driver/codec/decode_text.h"

namespace codec::es {

inline constexpr std::string_view kDegree = "\xB0";
inline constexpr std::string_view kPlusMinus = "\xB1";

// Copies n bytes with fixed-size moves: the texts are short, and a copy of a bounded but
// unknown length otherwise compiles to a string instruction with a high start-up cost.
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
  Piece& dec(long v) {
    const auto r = std::to_chars(buf_ + n_, buf_ + kSize, v);
    if (r.ec == std::errc()) n_ = static_cast<std::size_t>(r.ptr - buf_);
    return *this;
  }
  // Upper-case hex digits, zero-padded to width (no prefix).
  Piece& hex(unsigned long v, int width = 1) {
    char digits[16];
    int n = 0;
    do {
      digits[n++] = "0123456789ABCDEF"[v & 0xFu];
      v >>= 4;
    } while (v != 0 && n < 16);
    while (n < width && n < 16) digits[n++] = '0';
    if (static_cast<std::size_t>(n) > room()) return *this;
    while (n > 0) buf_[n_++] = digits[--n];
    return *this;
  }
  // A code as the texts show it: "0x" and upper-case digits without leading zeros.
  Piece& raw(unsigned long v) { return s("0x").hex(v); }
  // Fixed-point with `decimals` decimals, rounded as printf's "%.*f" does. The usual case
  // scales to an integer; values whose scaled fraction lies near one half (where the scaling
  // error could flip the rounding), large values and many decimals take the exact routine.
  Piece& fixed(double v, int decimals) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    if (decimals >= 0 && decimals <= 7 && room() >= 24) {
      const double scaled = std::fabs(v) * kScale[decimals];
      const double whole = std::nearbyint(scaled);
      if (scaled < 1e12 && std::fabs(std::fabs(scaled - whole) - 0.5) > 1e-3) {
        if (std::signbit(v)) buf_[n_++] = '-';
        char digits[24];
        int n = 0;
        for (auto u = static_cast<unsigned long long>(whole); u != 0 || n <= decimals; u /= 10)
          digits[n++] = static_cast<char>('0' + u % 10);
        while (n > decimals) buf_[n_++] = digits[--n];
        if (decimals > 0) buf_[n_++] = '.';
        while (n > 0) buf_[n_++] = digits[--n];
        return *this;
      }
    }
    const auto r = std::to_chars(buf_ + n_, buf_ + kSize, v, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) n_ = static_cast<std::size_t>(r.ptr - buf_);
    return *this;
  }
  // "; label="
  Piece& label(std::string_view name) { return s("; ").s(name).s("="); }
  // " (0x..)"
  Piece& paren_raw(unsigned long v) { return s(" (").raw(v).s(")"); }

  void to(DecodeText& t) const { t.append(std::string_view(buf_, n_)); }

 private:
  static constexpr std::size_t kSize = 160;
  std::size_t room() const { return kSize - n_; }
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
