/*
 * Appends finding lines to the shared error_log_text buffer, whose size kErrorLogTextSize counts
 * the terminator. log_failed_item measures the text already there. Once that text passes
 * kFindingLogLimit it writes the full-log notice once; otherwise it builds its line from several
 * appends, each cut where the buffer ends so the text stays terminated.
 */
#include "app/static_analysis/finding_log.h"

#include <cstdio>
#include <cstring>

#include "app/core/error_log.h"

namespace varnel {

namespace {

// Appends text, cut where the buffer ends.
void append(std::size_t& length, const char* text) {
  if (length >= kErrorLogTextSize) return;
  // The count leaves room for the terminator: with a size of 10, a length of 7 and the text
  // "abcd", n is 2, "ab" is copied and the terminator lands at index 9.
  const std::size_t n = strnlen(text, kErrorLogTextSize - 1 - length);
  std::memcpy(error_log_text + length, text, n);
  length += n;
  error_log_text[length] = '\0';
}

void append_number(std::size_t& length, double number, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, number);
  append(length, text);
}

bool ends_with_full_line(std::size_t length) {
  // The notice is compared without its terminator, against the last n characters of the text.
  const std::size_t n = sizeof kFindingLogFullLine - 1;
  return length >= n && std::memcmp(error_log_text + length - n, kFindingLogFullLine, n) == 0;
}

}  // namespace

void log_failed_item(const char* source, const char* item, double low, double high, double value, const char* result,
                     int decimals) {
  std::size_t length = strnlen(error_log_text, kErrorLogTextSize - 1);
  if (length > kFindingLogLimit) {
    // Nothing else appends after the limit, so the notice is the last line once written.
    if (!ends_with_full_line(length)) append(length, kFindingLogFullLine);
    return;
  }
  const bool text_form = result != nullptr && result[0] != '\0';
  // A numeric line with decimals outside 0..3 is dropped whole, source and item included.
  if (!text_form && (decimals < 0 || decimals > 3)) return;
  append(length, source != nullptr ? source : "");
  append(length, " ");
  append(length, item != nullptr ? item : "");
  if (text_form) {
    append(length, "; Result: ");
    append(length, result);
  } else {
    append(length, " ");
    append_number(length, low, decimals);
    // A high of low or less gives the single-number form.
    if (high > low) {
      append(length, " to ");
      append_number(length, high, decimals);
    }
    append(length, "; Result: ");
    append_number(length, value, decimals);
  }
  append(length, "\n");
}

}  // namespace varnel
