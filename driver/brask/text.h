// Small bounded text helpers of the driver.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace brask {

// Copies at most capacity - 1 characters of src and a terminator into dst.
void copy_bounded(char* dst, std::size_t capacity, std::string_view src);
template <std::size_t N>
void copy_bounded(char (&dst)[N], std::string_view src) {
  copy_bounded(dst, N, src);
}

// Position of needle in hay ignoring ASCII letter case, or npos.
std::size_t find_nocase(std::string_view hay, std::string_view needle);
inline bool contains_nocase(std::string_view hay, std::string_view needle) {
  return find_nocase(hay, needle) != std::string_view::npos;
}

// The leading decimal integer of a text as the C library reads it (blanks, sign, digits);
// 0 when there is none. Saturates at the range of long.
long leading_integer(std::string_view text);
// The leading unsigned number of a text in base 8 or 16 (blanks, digits); 0 when there is
// none. Saturates.
unsigned long leading_unsigned(std::string_view text, int base);
// The leading real number of a text as the C library reads it; 0.0 when there is none.
double leading_real(std::string_view text);

// The same numbers for an output that must hold them: the integer when it lies within
// [min, max], the real when it is finite; nullopt when the number does not fit (a
// malformed reply, never a wrapped or infinite value).
std::optional<long> integer_within(std::string_view text, long min, long max);
std::optional<double> finite_real(std::string_view text);

// A value that may carry "0x" anywhere (either case): then the text after its first two
// characters read as hexadecimal, else the value read in `otherwise` (10 or 8). Read as
// the instrument's 32-bit numbers, so they keep their sign.
long prefixed_number(std::string_view text, int otherwise);

// Text fit to become part of a command: no control character and no ";" (either would
// start another command on the instrument).
bool command_safe(std::string_view text);

}  // namespace brask
