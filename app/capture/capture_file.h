// What both capture readers share: the line loop over a data file and the menu's choice
// of a capture.
#pragma once

#include <cstdio>
#include <string_view>

#include "app/capture/param_store.h"
#include "app/core/varnel.h"
#include "platform/sys/textfile.h"

namespace varnel {

inline constexpr std::size_t kCaptureLineSize = 1024;

// Undoes the data-line scramble of a line read without its line end (CR stays as it is).
void unscramble_line(char* line, std::size_t length);

// Calls on_line(line) with every unscrambled line of the file (at most 1,024 characters,
// the rest of a longer line dropped) until it returns false, the file ends, a read fails
// or abort_flag is set. False when the file cannot be opened.
template <class OnLine>
bool read_capture_lines(const char* path, OnLine&& on_line) {
  std::FILE* f = sys::open_regular_file(path);
  if (f == nullptr) return false;
  char line[kCaptureLineSize + 1];
  long n;
  while (abort_flag == 0 && (n = sys::read_line(f, line, kCaptureLineSize)) >= 0) {
    unscramble_line(line, static_cast<std::size_t>(n));
    if (!on_line(std::string_view(line, static_cast<std::size_t>(n)))) break;
  }
  std::fclose(f);
  return true;
}

// The operator chooses a capture (pattern "*.ads" or "*.uat") in static_log; it becomes
// the path and its name is shown in the main window's control. False when cancelled or
// refused (a path of 260 characters or more, or a file that is no regular file, is refused
// on the diagnostic line with its reason).
bool take_capture_file(const char* pattern, char (&path)[kPathSize], int name_control);

inline bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The antenna line "ANT,Top" or "ANT,Bottom" into antenna_tested of both stores of a
// link; any other word, or no comma, empties both.
void take_antenna_line(std::string_view line, DecodedParamStore& airborne, DecodedParamStore& surface);

}  // namespace varnel
