// Line formats of the static report: verdict phrases, dot-filled label lines and the
// three centred columns of a comparison.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnel {

inline constexpr int kReportLabelWidth = 75;  // a label line, line feed included
inline constexpr int kCompareCentreColumn = 35;
inline constexpr int kCompareLineLimit = 80;  // a comparison line, line feed included
inline constexpr int kCompareSplitIndex = 12;
inline constexpr int kCompareColumnMax = 49;

// The phrase of a row result code, ending in a line feed; codes outside 0..4 read as 4.
const char* verdict_text(int32_t code);

// count copies of fill in front of text; nothing for a count of 0 or less. The former
// text is kept up to its 99th character.
void pad_to_column(std::string& text, int32_t count, std::string_view fill);

// label, dots to the label width, phrase (which ends in a line feed).
std::string label_line(std::string_view label, std::string_view phrase);

// Trims the three texts in place and returns their comparison line (two when a column is
// split at a blank or slash from index 12 on), each ending in a line feed. Points into a
// static buffer overwritten by the next call. A line that cannot be brought within 80
// characters is returned as it stands.
const char* format_compare_row(char* user, char* adsb, char* uat);

}  // namespace varnel
