/*
 * Defines the shared decoded-text buffer and trims a character from both ends in place, so "--ab-"
 * with '-' becomes "ab".
 */
#include "app/capture/capture_text.h"

#include <cstring>

namespace varnel {

char decode_text[kDecodeTextSize];

void strip_char(char* text, char c) {
  if (text == nullptr || c == '\0') return;
  std::size_t n = std::strlen(text);
  std::size_t start = 0;
  while (start < n && text[start] == c) ++start;
  while (n > start && text[n - 1] == c) --n;
  std::memmove(text, text + start, n - start);
  text[n - start] = '\0';
}

}  // namespace varnel
