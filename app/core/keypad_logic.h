// The key logic of the entry keypads, apart from their panels: what each key does to the
// entry text, and what the entry gives when the dialog is accepted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnel {

// Sentinels passed through the numeric keypad: shown as "No Info" and as an empty field.
inline constexpr double KEYPAD_NO_INFO = 16777215.0;
inline constexpr double KEYPAD_BLANK = -999999.0;

// Keys besides the characters.
inline constexpr int kKeyClearEntry = -1;
inline constexpr int kKeyBackspaceEntry = 8;

// v cut (not rounded) to d decimals: times 10^d, plus 0.5/10^d (minus it below 0), truncated.
double cut_decimals(double v, int d);
// The decimal number at the start of text (optional sign, digits, point, digits); 0 when none.
double entry_number(std::string_view text);
// v written with d decimals after the cut.
std::string cut_text(double v, int d);

struct NumericEntry {
  std::string text;
  bool first_key = true;  // the next character replaces the whole entry
  double int_max = 0;     // the maximum truncated toward zero
  double minimum = 0;
  int decimals = 0;
  double bound = 0;             // larger of |minimum| and |int_max|, truncated
  std::size_t max_length = 20;  // the entry field's size
};
NumericEntry numeric_entry_setup(double maximum, double minimum, int decimals, std::size_t max_length);
// One key: '0'..'9', '+', '-', '.', kKeyClearEntry, kKeyBackspaceEntry.
void numeric_entry_key(NumericEntry& e, int key);
// Done: the value the entry gives (range tested in floating point at the entry's decimals;
// out of range the value is kept), negated when negate; "No Info" and an empty entry give
// the sentinels whatever the range.
void numeric_entry_result(const NumericEntry& e, bool negate, double& value);

struct HexOctalEntry {
  std::string text;
  bool octal = false;
  bool mode3a = false;  // "Mode 3/A Code": 4 octal digits, base fixed
  bool first_key = true;
};
// A digit or letter key (letters in capitals).
void hex_octal_key(HexOctalEntry& e, char c);
void hex_octal_toggle(HexOctalEntry& e);
// The accepted text: 6 upper-case hexadecimal digits, or empty for an empty entry.
std::string hex_octal_result(const HexOctalEntry& e);

enum PositionField : int { kNoField = 0, kDegrees = 1, kMinutes = 2, kSeconds = 3 };
struct PositionEntry {
  int format = 0;  // position format: 0 degrees, 1 with minutes, 2 with seconds
  bool longitude = false;
  int selected = kNoField;
  std::string labels[3];  // degrees, minutes, seconds
  std::string text;       // the entry field
  bool first_key = true;
  int hemisphere = 0;  // 0 N/E, 1 S/W
  double working = 0;
  std::size_t max_length = 12;  // the entry field's size
};
void position_entry_open(PositionEntry& e, double value, int axis, int format);
void position_entry_select(PositionEntry& e, int field);
// '0'..'9', '.', kKeyClearEntry, kKeyBackspaceEntry.
void position_entry_key(PositionEntry& e, int key);
// The Enter key: commits an entry within the field's limits. Returns -1 when it did not
// commit, else 1 accepted or 0 not.
int position_entry_enter(PositionEntry& e);
void position_entry_blank(PositionEntry& e);
// Commits the entry into the selected field and the working value; true when accepted.
bool commit_position_entry(PositionEntry& e);

// Category texts of the display back to category numbers (nothing calls them).
int parse_nacv_text(std::string_view text);
int parse_nacp_text(std::string_view text);
int parse_sil_text(std::string_view text);
int parse_sil_text_alt(std::string_view text);

}  // namespace varnel
