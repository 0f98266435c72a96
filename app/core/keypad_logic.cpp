/*
 * Implements the keypads' entry rules on plain text, without touching any panel. The numeric,
 * hex/octal and position entries each keep their text and a first_key flag that makes the next
 * character replace the whole entry. Each key call tests length, magnitude and decimal count
 * against limits set at setup or open, and refuses a key that breaks them. A committed position
 * entry sums its degree, minute and second labels into a signed working value. The category
 * parsers map display texts back to NACv, NACp and SIL numbers.
 */
#include "app/core/keypad_logic.h"

#include <cmath>
#include <cstdio>

#include "app/core/helpers.h"

namespace varnel {

namespace {

double scaled(double x, int d) { return std::trunc(x * std::pow(10.0, d)); }

int decimals_after_point(std::string_view text) {
  const std::size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string whole_text(double v) {
  char buf[64];
  // The sign is dropped and the fraction cut: -12.7 gives "12".
  std::snprintf(buf, sizeof buf, "%.0f", std::fabs(std::trunc(v)));
  return buf;
}

}  // namespace

double cut_decimals(double v, int d) {
  const double p = std::pow(10.0, d);
  const double r = v >= 0 ? 0.5 : -0.5;
  // The r/p term lifts products that fall just short of a whole number. For 0.29 at d 2 the
  // product is 28.999999999999996; adding 0.005 and truncating gives 29, so the result is 0.29
  // rather than 0.28. For 1.23456 the sum is 123.461, which gives 1.23.
  return std::trunc(v * p + r / p) / p;
}

double entry_number(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double v = 0;
  // Only ASCII digits count, and the first other character ends the number: "No Info" and "" give
  // 0, "-.5" gives -0.5.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) v += (text[i] - '0') * scale;
  }
  return negative ? -v : v;
}

std::string cut_text(double v, int d) {
  char buf[400];
  const double c = cut_decimals(v, d);
  // Adding 0.0 turns -0.0 into +0.0, so -0.001 at 2 decimals prints "0.00" rather than "-0.00".
  std::snprintf(buf, sizeof buf, "%.*f", d, c + 0.0);
  return buf;
}

// ---- Numeric keypad ---------------------------------------------------------------------

NumericEntry numeric_entry_setup(double maximum, double minimum, int decimals, std::size_t max_length) {
  NumericEntry e;
  e.int_max = std::trunc(maximum);
  e.minimum = minimum;
  e.decimals = decimals;
  // Maximum 99.9 and minimum -50 give int_max 99 and bound 99. Because digit keys test only the
  // magnitude against bound, -60 can still be keyed in by pressing minus first;
  // numeric_entry_result then leaves the value as it was.
  e.bound = std::trunc(std::fmax(std::fabs(minimum), std::fabs(e.int_max)));
  e.max_length = max_length;
  return e;
}

void numeric_entry_key(NumericEntry& e, int key) {
  // When no positive value is allowed, an empty entry already starts with the minus sign.
  const std::string empty_entry = e.int_max <= 0 ? "-" : "";
  switch (key) {
    case kKeyClearEntry:
      e.first_key = true;
      e.text = empty_entry;
      return;
    case '.':
      if (e.first_key) {
        e.first_key = false;
        e.text = e.int_max <= 0 ? "-." : ".";
      } else if (e.text.find('.') == std::string::npos && e.text.size() < e.max_length) {
        e.text += '.';
      }
      return;
    case '-':
      if (e.first_key) {
        e.first_key = false;
        e.text = empty_entry;
      }
      // Without a sign, the minus is put in front only if the result stays at or above minimum and
      // fits the field: "12" with minimum -10 stays "12". A sign already present is flipped, "+"
      // to "-" and back.
      if (e.text.find_first_of("+-") == std::string::npos) {
        const std::string negative = "-" + e.text;
        if (entry_number(negative) >= e.minimum && negative.size() <= e.max_length) e.text = negative;
      } else {
        for (char& c : e.text) {
          if (c == '+')
            c = '-';
          else if (c == '-')
            c = '+';
        }
      }
      return;
    case kKeyBackspaceEntry:
      // Backspace on an untouched entry (first_key still set), or one that empties the text,
      // resets it to the empty entry and clears first_key.
      if (!e.text.empty()) {
        e.text.pop_back();
        if (e.text.empty()) e.first_key = true;
      }
      if (e.first_key) {
        e.first_key = false;
        e.text = empty_entry;
      }
      return;
    default:
      break;
  }
  // Letters and any other keys do nothing; '+' is taken as a character, like a digit.
  if (!((key >= '0' && key <= '9') || key == '+')) return;
  if (e.first_key) {
    e.first_key = false;
    e.text = std::string(1, static_cast<char>(key));
    return;
  }
  const std::string longer = e.text + static_cast<char>(key);
  if (longer.size() > e.max_length) return;
  if (std::fabs(entry_number(longer)) > e.bound) return;
  if (decimals_after_point(longer) > e.decimals) return;
  e.text = longer;
}

void numeric_entry_result(const NumericEntry& e, bool negate, double& value) {
  const double v = entry_number(e.text);
  const double s = scaled(v, e.decimals);
  // The sentinel tests come after the range test and override what it wrote.
  if (scaled(e.minimum, e.decimals) <= s && s <= scaled(e.int_max, e.decimals)) value = negate ? -v : v;
  if (e.text == "No Info")
    value = KEYPAD_NO_INFO;
  else if (e.text.empty())
    value = KEYPAD_BLANK;
}

// ---- Hex/octal keypad -------------------------------------------------------------------

namespace {

bool digit_of(char c, int base, unsigned& out) {
  unsigned d;
  // Only capital letters count; lower case is refused here.
  if (c >= '0' && c <= '9')
    d = static_cast<unsigned>(c - '0');
  else if (c >= 'A' && c <= 'F')
    d = static_cast<unsigned>(c - 'A' + 10);
  else
    return false;
  if (d >= static_cast<unsigned>(base)) return false;
  out = d;
  return true;
}

// The leading digits of text in base; at most 8 digits count, so the value fits 24 bits.
unsigned long read_digits(std::string_view text, int base) {
  unsigned long v = 0;
  unsigned d;
  // Reading stops at the first character that is not a digit of base, so "12Z4" in hex reads as
  // 0x12.
  for (std::size_t i = 0; i < text.size() && i < 8 && digit_of(text[i], base, d); ++i) v = v * base + d;
  return v;
}

}  // namespace

void hex_octal_key(HexOctalEntry& e, char c) {
  unsigned d;
  // A valid digit clears an untouched entry even when the limits below then refuse it, as '9' does
  // in octal.
  if (!digit_of(c, 16, d)) return;
  if (e.first_key) {
    e.text.clear();
    e.first_key = false;
  }
  // Mode 3/A holds 4 digits and hex 6; octal holds 8 because six hex digits, FFFFFF, become
  // 77777777.
  const std::size_t limit = e.mode3a ? 4 : e.octal ? 8 : 6;
  if (e.text.size() >= limit) return;
  if (e.octal && d >= 8) return;
  e.text += c;
}

void hex_octal_toggle(HexOctalEntry& e) {
  if (e.mode3a) return;
  char buf[32];
  // The text is converted in place: hex "1A" becomes octal "32" and back again. Leading zeros are
  // lost, so "00FF" returns as "FF".
  if (!e.octal) {
    e.octal = true;
    if (!e.text.empty()) {
      std::snprintf(buf, sizeof buf, "%lo", read_digits(e.text, 16));
      e.text = buf;
    }
  } else {
    e.octal = false;
    if (!e.text.empty()) {
      std::snprintf(buf, sizeof buf, "%lX", read_digits(e.text, 8));
      e.text = buf;
    }
  }
}

std::string hex_octal_result(const HexOctalEntry& e) {
  if (e.text.empty()) return {};
  const std::string_view digits = e.mode3a ? std::string_view(e.text).substr(0, 4) : std::string_view(e.text);
  char buf[32];
  // Masked to 24 bits and padded to six digits: octal "7777" gives "000FFF", hex "ABC" gives
  // "000ABC".
  std::snprintf(buf, sizeof buf, "%06lX", read_digits(digits, e.octal ? 8 : 16) & 0xFFFFFFul);
  return buf;
}

// ---- Position keypad --------------------------------------------------------------------

namespace {

double field_max(const PositionEntry& e) {
  if (e.selected == kDegrees) return e.longitude ? 180.0 : 90.0;
  return 60.0;
}

int field_decimals(const PositionEntry& e) {
  switch (e.selected) {
    case kDegrees:
      // Degrees take decimals only in format 0 and minutes only in format 1; seconds always take
      // 4.
      return e.format == 0 ? 6 : 0;
    case kMinutes:
      return e.format == 1 ? 5 : 0;
    case kSeconds:
      return 4;
    default:
      return 0;
  }
}

double limit(const PositionEntry& e) { return e.longitude ? 180.0 : 90.0; }

}  // namespace

void position_entry_open(PositionEntry& e, double value, int axis, int format) {
  // max_length outlives the reset because it describes the panel's field, not the value.
  const std::size_t max_length = e.max_length;
  e = PositionEntry{};
  e.max_length = max_length;
  e.format = format;
  e.longitude = axis != 0;
  e.working = value;
  // A blank value leaves every label empty, with the hemisphere north or east.
  if (value == KEYPAD_BLANK) return;
  e.hemisphere = value < 0 ? 1 : 0;
  if (format == 0) {
    e.labels[0] = cut_text(std::fabs(value), 6);
    return;
  }
  // The fraction keeps the value's sign and the labels drop it: -12.25 in format 1 gives
  // hemisphere 1 with labels "12" and "15.00000".
  const double deg = std::trunc(value);
  const double minutes = (value - deg) * 60;
  e.labels[0] = whole_text(deg);
  if (format == 1) {
    e.labels[1] = cut_text(std::fabs(minutes), 5);
    return;
  }
  const double whole_minutes = std::trunc(minutes);
  e.labels[1] = whole_text(whole_minutes);
  e.labels[2] = cut_text(std::fabs((minutes - whole_minutes) * 60), 4);
}

void position_entry_select(PositionEntry& e, int field) {
  e.selected = field;
  e.first_key = true;
  // The selected label becomes the entry text, and first_key makes the next digit replace it.
  if (field >= kDegrees && field <= kSeconds) e.text = e.labels[field - 1];
}

void position_entry_key(PositionEntry& e, int key) {
  if (key == kKeyClearEntry) {
    e.first_key = true;
    e.text.clear();
  } else if (key == kKeyBackspaceEntry) {
    if (!e.text.empty()) {
      e.first_key = false;
      e.text.pop_back();
    }
  } else if (key == '.') {
    if (e.first_key) {
      e.first_key = false;
      // A point typed first gives "0.", so the text starts with a digit.
      e.text = "0.";
    } else if (e.text.find('.') == std::string::npos && e.text.size() < e.max_length) {
      e.text += '.';
    }
  } else if (key >= '0' && key <= '9') {
    if (e.first_key) {
      e.first_key = false;
      e.text = std::string(1, static_cast<char>(key));
      return;
    }
    const std::string longer = e.text + static_cast<char>(key);
    // Latitude degrees "9" followed by "1" would give 91 and is refused; minutes and seconds stop
    // at 60.
    if (longer.size() <= e.max_length && entry_number(longer) <= field_max(e) &&
        decimals_after_point(longer) <= field_decimals(e))
      e.text = longer;
  }
}

int position_entry_enter(PositionEntry& e) {
  e.first_key = true;
  const double v = entry_number(e.text);
  // A value outside 0..field_max returns -1 before anything is committed; first_key is set either
  // way.
  if (v < 0 || v > field_max(e)) return -1;
  return commit_position_entry(e) ? 1 : 0;
}

void position_entry_blank(PositionEntry& e) {
  for (auto& l : e.labels) l.clear();
  if (e.first_key) e.text.clear();
}

bool commit_position_entry(PositionEntry& e) {
  const double sign = e.hemisphere == 1 ? -1.0 : 1.0;
  // An empty text commits no field. When all labels are empty the result is blank; otherwise the
  // old magnitude takes the current hemisphere.
  if (e.text.empty()) {
    if (e.labels[0].empty() && e.labels[1].empty() && e.labels[2].empty()) {
      e.working = KEYPAD_BLANK;
      return true;
    }
    e.working = sign * std::fabs(e.working);
    return std::fabs(e.working) <= limit(e);
  }
  const double v = entry_number(e.text);
  switch (e.selected) {
    case kDegrees:
      // The text is stored as the label with the format's decimals, so a later commit of another
      // field keeps it.
      e.labels[0] = e.format == 0 ? cut_text(v, 6) : whole_text(v);
      break;
    case kMinutes:
      e.labels[1] = e.format == 1 ? cut_text(v, 5) : whole_text(v);
      break;
    case kSeconds:
      e.labels[2] = cut_text(v, 4);
      break;
    default:
      break;
  }
  // Labels "12", "30" and "36.0000" give 12 + 0.5 + 0.01 = 12.51, which is -12.51 in hemisphere S
  // or W; empty labels count as 0. The labels stay stored even when the limit then fails, as with
  // 90 degrees and 30 minutes of latitude, which gives 90.5.
  e.working =
      sign * (entry_number(e.labels[0]) + entry_number(e.labels[1]) / 60.0 + entry_number(e.labels[2]) / 3600.0);
  return std::fabs(e.working) <= limit(e);
}

// ---- Category texts ---------------------------------------------------------------------

namespace {

struct CategoryPattern {
  const char* sign;
  const char* value;
  int category;
};

template <std::size_t N>
int first_match(std::string_view text, const CategoryPattern (&patterns)[N], int otherwise) {
  // The sign and the value may occur anywhere in the text, apart from each other, and the first
  // pattern in table order wins.
  for (const auto& p : patterns)
    if (contains_nocase(text, p.sign) && contains_nocase(text, p.value)) return p.category;
  return otherwise;
}

// The order matters: "<0.3m" also contains "3m", so its pattern comes before the 3m one, which
// would otherwise give 2.
constexpr CategoryPattern kNacv[] = {{"<", "0.3m", 4}, {"<", "1m", 3}, {"<", "3m", 2}, {"<", "10m", 1}};
constexpr CategoryPattern kNacp[] = {{">", "18.52km", 0}, {"<", "18.52km", 1}, {"<", "7.408km", 2},
                                     {"<", "3.704km", 3}, {"<", "1852m", 4},   {"<", "926m", 5},
                                     {"<", "555.6m", 6},  {"<", "185.2m", 7},  {"<", "92.6m", 8},
                                     {"<", "30m", 9},     {"<", "10m", 10},    {"<", "3m", 11}};
constexpr CategoryPattern kSil[] = {{">", "1e-3", 0}, {"<", "1e-3", 1}, {"<", "1e-5", 2}, {"<", "1e-7", 3}};

}  // namespace

int parse_nacv_text(std::string_view text) { return first_match(text, kNacv, 0); }
// A text that matches no pattern gives 0 for NACv and SIL and 12 for NACp.
int parse_nacp_text(std::string_view text) { return first_match(text, kNacp, 12); }
int parse_sil_text(std::string_view text) { return first_match(text, kSil, 0); }
int parse_sil_text_alt(std::string_view text) { return parse_sil_text(text); }

}  // namespace varnel
