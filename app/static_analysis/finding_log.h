// Finding lines of every analysis, appended to error_log_text.
#pragma once

#include <cstddef>

namespace varnel {

// Findings are appended while the text holds at most this many characters.
inline constexpr std::size_t kFindingLogLimit = 460800;
// Appended once, by the first finding dropped at the limit.
inline constexpr char kFindingLogFullLine[] = "Error log full: further findings were not logged.\n";

// Appends one line: "source item; Result: result" when result is not empty; otherwise
// "source item low to high; Result: value" (high > low) or "source item low; Result:
// value", the numbers with `decimals` (0..3, else nothing is written) decimals.
void log_failed_item(const char* source, const char* item, double low, double high, double value, const char* result,
                     int decimals);

}  // namespace varnel
