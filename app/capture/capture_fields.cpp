/*
 * Splits capture lines at commas and reads numbers and text from their fields without writing past
 * fixed sizes; split_capture_fields keeps a line's first fields using FieldCursor.
 */
#include "app/capture/capture_fields.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace varnel {

bool FieldCursor::next(std::string_view& field, bool& comma_after) {
  if (done_) return false;
  const std::size_t comma = rest_.find(',');
  // The last field is returned even when empty: "a," yields "a" and then "", and an empty line
  // yields one empty field.
  if (comma == std::string_view::npos) {
    field = rest_;
    rest_ = {};
    comma_after = false;
    done_ = true;
  } else {
    field = rest_.substr(0, comma);
    rest_.remove_prefix(comma + 1);
    comma_after = true;
  }
  return true;
}

void split_capture_fields(std::string_view line, CaptureFields& out) {
  out.count = 0;
  out.commas = 0;
  FieldCursor cursor(line);
  std::string_view field;
  bool comma = false;
  while (cursor.next(field, comma)) {
    if (out.count < CaptureFields::kMax) out.field[out.count++] = field;
    // Commas are counted for every field, including those beyond kMax.
    if (comma) ++out.commas;
  }
}

int32_t leading_int(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The value is capped at INT32_MAX + 1, so long digit runs cannot overflow and a negative run
    // reaches exactly INT32_MIN. "-2147483648" reads INT32_MIN and "99999999999" reads INT32_MAX.
    if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;  // saturates below
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool leading_real(std::string_view text, double& value) {
  char buf[64];
  // The bounded copy gives strtod a terminated text, cutting anything past 63 characters. Infinity
  // and NaN count as no number.
  copy_bounded(buf, sizeof buf, text);
  char* end = nullptr;
  value = std::strtod(buf, &end);
  return end != buf && std::isfinite(value);
}

void copy_bounded(char* out, std::size_t size, std::string_view text) {
  if (size == 0) return;
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace varnel
