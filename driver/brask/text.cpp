/*
 * Bounded text and number readers for instrument replies. Each number reader first copies its text
 * into an 80-byte local buffer with copy_bounded. That gives the C library's strto* functions a
 * terminated string that cannot run past the view, and cuts longer texts at 79 characters.
 * integer_within and finite_real add fit checks on top of those readers, and prefixed_number
 * chooses between the hexadecimal reader and another radix.
 */
#include "driver/brask/text.h"

#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brask {

// A null dst or zero capacity writes nothing. memmove allows dst and src to overlap. For example,
// capacity 4 with "ABCDEF" gives "ABC".
void copy_bounded(char* dst, std::size_t capacity, std::string_view src) {
  if (!dst || capacity == 0) return;
  const std::size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
  if (n) std::memmove(dst, src.data(), n);
  dst[n] = '\0';
}

// An empty needle matches at 0. Each byte is cast to unsigned char before tolower, because passing
// a negative char is undefined.
std::size_t find_nocase(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return 0;
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && std::tolower(static_cast<unsigned char>(hay[i + k])) ==
                                    std::tolower(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

namespace {
// Numbers never need more than this; longer texts are cut before conversion.
constexpr std::size_t kNumberText = 80;
}  // namespace

long leading_integer(std::string_view text) {
  char buf[kNumberText];
  copy_bounded(buf, text);
  return std::strtol(buf, nullptr, 10);
}

// Only spaces and tabs are skipped here. In base 8 a letter A-F passes the check, but strtoul then
// reads nothing and returns 0.
unsigned long leading_unsigned(std::string_view text, int base) {
  char buf[kNumberText];
  copy_bounded(buf, text);
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  // Only digits of the base: no sign, no "0x" of the C library's own reading.
  if (!std::isxdigit(static_cast<unsigned char>(*p))) return 0;
  // For example "0x1F" gives 0, because the C library would otherwise accept the prefix itself.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 0;
  return std::strtoul(p, nullptr, base);
}

double leading_real(std::string_view text) {
  char buf[kNumberText];
  copy_bounded(buf, text);
  return std::strtod(buf, nullptr);
}

std::optional<long> integer_within(std::string_view text, long min, long max) {
  char buf[kNumberText];
  copy_bounded(buf, text);
  // errno is reset so that an ERANGE left by an earlier call is not taken for this one. For
  // example "70000" with max 32767 gives nullopt.
  errno = 0;
  const long v = std::strtol(buf, nullptr, 10);
  if (errno == ERANGE || v < min || v > max) return std::nullopt;
  return v;
}

std::optional<double> finite_real(std::string_view text) {
  const double v = leading_real(text);
  // Overflow makes strtod return HUGE_VAL, and a "nan" text reads as NaN; the check rejects both.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Bytes of 0x80 and above are accepted.
bool command_safe(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F || c == ';') return false;
  return true;
}

long prefixed_number(std::string_view text, int otherwise) {
  auto as32 = [](unsigned long v) { return static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v))); };
  // The first two characters are dropped wherever the "0x" lies. "0xFFFFFFFF" reads as 4294967295,
  // which as32 turns into -1.
  if (contains_nocase(text, "0x")) return as32(leading_unsigned(text.substr(2), 16));
  // The decimal reading is cut to 32 bits, so a value beyond int32 wraps.
  if (otherwise == 10) return static_cast<std::int32_t>(leading_integer(text));
  return as32(leading_unsigned(text, otherwise));
}

}  // namespace brask
