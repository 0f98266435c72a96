/*
 * Formats lines of the static report. verdict_text maps a row result code to its phrase.
 * label_line fills dots between a label and a phrase so the line reaches kReportLabelWidth.
 * format_compare_row trims three column texts and splits each long one in two, then lays the
 * pieces out around the centre column, narrowing the gaps until the line fits kCompareLineLimit.
 */
#include "app/static_analysis/report_format.h"

#include <algorithm>
#include <cstring>

#include "app/core/shell_ui.h"
#include "app/core/varnel.h"

namespace varnel {

namespace {

constexpr char kEmptyColumn[] = "- - - -";

// Removes leading and trailing white space of a terminated text in place.
void trim_in_place(char* text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  std::size_t n = std::strlen(text);
  while (n > 0 && space(text[n - 1])) --n;
  std::size_t start = 0;
  while (start < n && space(text[start])) ++start;
  // memmove, because the kept text and its new place overlap.
  std::memmove(text, text + start, n - start);
  text[n - start] = '\0';
}

// Views into the trimmed texts of format_compare_row (or the placeholder).
struct Column {
  std::string_view first;
  std::string_view second;
};

Column split_column(std::string_view argument, bool placeholder) {
  Column c;
  const std::string_view text = argument.substr(0, kCompareColumnMax);
  c.first = text;
  if (text.size() > static_cast<std::size_t>(kCompareSplitIndex)) {
    // The split is at the first blank at or after index 12, else at the first slash, and the
    // second part keeps that character: "ABCDEFGHIJKLMN OPQ" gives "ABCDEFGHIJKLMN" and " OPQ".
    std::size_t p = text.find(' ', kCompareSplitIndex);
    if (p == std::string_view::npos) p = text.find('/', kCompareSplitIndex);
    if (p != std::string_view::npos) {
      c.first = text.substr(0, p);
      c.second = text.substr(p);
    }
  }
  // Only an empty text gets the placeholder, and only in the first part.
  if (placeholder && c.first.empty()) c.first = kEmptyColumn;
  return c;
}

// The three texts with a blanks and b blanks between them, and a line feed.
void build_line(std::string& line, std::string_view c1, std::string_view c2, std::string_view c3, int a, int b) {
  line += c1;
  line.append(static_cast<std::size_t>(std::max(a, 0)), ' ');
  line += c2;
  line.append(static_cast<std::size_t>(std::max(b, 0)), ' ');
  line += c3;
  line += '\n';
}

void append_compare_line(std::string& out, std::string_view c1, std::string_view c2, std::string_view c3) {
  const int l1 = static_cast<int>(c1.size()), half2 = static_cast<int>(c2.size()) / 2;
  const int half3 = static_cast<int>(c3.size()) / 2;
  const int texts = static_cast<int>(c1.size() + c2.size() + c3.size()) + 1;
  int a = kCompareCentreColumn - half2 - l1;
  int b = kCompareCentreColumn - half2 - half3;
  const auto length = [&] { return texts + std::max(a, 0) + std::max(b, 0); };
  // An abort leaves the loop and the line is built with the gaps reached so far; build_line writes
  // a negative gap as no blanks.
  while (length() > kCompareLineLimit && !abort_flag) {
    // With no blanks left the texts alone are too long: the line stays as it is.
    if (a <= 0 && b <= 0) break;
    const int d = length() - kCompareLineLimit;
    const int cut = (d + 1) / 2;  // floor(d / 2 + 0.5)
    a -= cut;
    b -= cut;
    process_pending_events();
  }
  build_line(out, c1, c2, c3, a, b);
}

}  // namespace

const char* verdict_text(int32_t code) {
  switch (code) {
    case 0: return "FAIL*****\n";
    case 1: return "PASS\n";
    case 2: return "PASS but User-defined does not meet AC20-165*****\n";
    case 3: return "PASS but User-defined does not match data*****\n";
    default: return "No Comparison Performed\n";
  }
}

void pad_to_column(std::string& text, int32_t count, std::string_view fill) {
  if (count <= 0) return;
  std::string padded;
  padded.reserve(static_cast<std::size_t>(count) * fill.size() + std::min<std::size_t>(text.size(), 99));
  if (fill.size() == 1)
    padded.append(static_cast<std::size_t>(count), fill[0]);
  else
    for (int32_t i = 0; i < count; ++i) padded += fill;
  padded.append(text, 0, 99);
  text = std::move(padded);
}

std::string label_line(std::string_view label, std::string_view phrase) {
  std::string line(phrase);
  // A 20-character label with "PASS\n" gets 50 dots, 75 characters in all; a label and phrase of
  // 75 or more together get no dots.
  pad_to_column(line, kReportLabelWidth - static_cast<int32_t>(label.size()) - static_cast<int32_t>(phrase.size()), ".");
  return line.insert(0, label);
}

const char* format_compare_row(char* user, char* adsb, char* uat) {
  static std::string result;
  trim_in_place(user);
  trim_in_place(adsb);
  trim_in_place(uat);
  const Column c[3] = {split_column(user, true), split_column(adsb, true), split_column(uat, true)};
  result.clear();
  append_compare_line(result, c[0].first, c[1].first, c[2].first);
  // The second line only appears when some column was split; an unsplit column gives an empty text
  // there.
  if (!c[0].second.empty() || !c[1].second.empty() || !c[2].second.empty())
    append_compare_line(result, c[0].second, c[1].second, c[2].second);
  return result.c_str();
}

}  // namespace varnel
