/*
 * Holds stand-alone helpers that read numbers and positions from text, format positions, compute
 * great-circle range, bearing and destination, classify flight IDs, step dates back a day, search
 * text without regard to case, split comma-separated replies and format elapsed time.
 * format_lat_lon and split_reply_fields return static storage that the next call overwrites. The
 * loops in classify_flight_id and split_reply_fields stop early when abort_flag is set.
 */
#include "app/core/helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "app/core/varnel.h"

namespace varnel {

namespace {

// Decimal integer at the start of text, as the C library reads one (leading blanks, an
// optional sign, digits up to the first non-digit); saturates instead of overflowing.
int leading_int(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  // The limit is INT_MAX + 1 so that a negative value can reach INT_MIN. For example,
  // "-2147483648" gives INT_MIN, while "99999999999" is held at the limit and returned as INT_MAX.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > kLimit) v = kLimit;
  }
  if (neg) return static_cast<int>(-v);
  return static_cast<int>(v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : v);
}

// The number at the start of text (reading stops at the first character that cannot
// belong to it); 0 when there is none.
double leading_real(std::string_view s) {
  char buf[64];
  // strtod needs a terminated string, so at most 63 characters are copied into a local buffer;
  // e.g. "12.5abc" reads as 12.5.
  const std::size_t n = s.size() < sizeof buf - 1 ? s.size() : sizeof buf - 1;
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  const double d = std::strtod(buf, nullptr);
  // Overflow, "inf" and "nan" all give 0.
  return std::isfinite(d) ? d : 0.0;
}

// The value cut (not rounded) to d decimals.
double cut(double v, int d) {
  const double p = std::pow(10.0, d);
  const double r = v >= 0 ? 0.5 : -0.5;
  // e.g. cut(1.23456789, 6): p = 1e6, and 1234567.89 plus 0.5e-6 truncates to 1234567, which gives
  // 1.234567.
  return std::trunc(v * p + r / p) / p;
}

// Adding +0.0 turns -0.0 into +0.0 and leaves every other value unchanged.
double no_negative_zero(double v) { return v + 0.0; }

// Haversine term, kept in [0, 1] so that rounding near antipodes gives no NaN.
double haversine_term(double lat1, double lon1, double lat2, double lon2) {
  const double s1 = std::sin((lat1 - lat2) / 2);
  const double s2 = std::sin((lon1 - lon2) / 2);
  const double a = s1 * s1 + std::cos(lat1) * std::cos(lat2) * s2 * s2;
  return a < 0.0 ? 0.0 : a > 1.0 ? 1.0 : a;
}

}  // namespace

double nacp_epu_bound(int nacp) {
  static constexpr double kBounds[16] = {0.0,   18520.0, 7408.0, 3704.0, 1852.0, 926.0, 555.6, 185.2,
                                         92.6, 30.0,    10.0,   3.0,    0.0,    0.0,   0.0,   0.0};
  // Any nacp outside 0..15 gives 0, as do entries 0 and 12 to 15.
  return nacp >= 0 && nacp < 16 ? kBounds[nacp] : 0.0;
}

double parse_lat_lon(std::string_view text) {
  const std::size_t b1 = text.find(' ');
  // The text needs a space after the degrees; without one the result is kBadPosition.
  if (b1 == std::string_view::npos) return kBadPosition;
  const double deg = leading_real(text.substr(0, b1));
  double min = 0, sec = 0;
  std::size_t i = text.find_first_not_of(' ', b1);
  if (i != std::string_view::npos) {
    const std::size_t b2 = text.find(' ', i);
    if (b2 != std::string_view::npos) {
      min = leading_real(text.substr(i, b2 - i));
      i = text.find_first_not_of(' ', b2);
      if (i != std::string_view::npos) {
        const std::size_t b3 = text.find(' ', i);
        // Seconds are read only when another space follows them, so "45 30 36N" takes no seconds
        // and gives 45.5. With "45 30 36 N" the parts are degrees 45, minutes 30 and seconds 36,
        // which gives 45 + 0.5 + 0.01 = 45.51.
        if (b3 != std::string_view::npos) sec = leading_real(text.substr(i, b3 - i));
      }
    }
  }
  const double value = deg + min / 60.0 + sec / 3600.0;
  // The hemisphere is the last character: W and S negate the value, E and N keep it, and anything
  // else gives kBadPosition.
  switch (text.back()) {
    case 'W':
    case 'S':
      return -value;
    case 'E':
    case 'N':
      return value;
    default:
      return kBadPosition;
  }
}

const char* format_lat_lon(double x, int axis) {
  static char buf[20];
  // Non-finite values and magnitudes of 1000 or more print as "--".
  if (!std::isfinite(x) || std::fabs(x) >= 1000.0) {
    std::snprintf(buf, sizeof buf, "--");
    return buf;
  }
  // axis 1 uses E/W; any other axis uses N/S.
  const char hemi = x < 0 ? (axis == 1 ? 'W' : 'S') : (axis == 1 ? 'E' : 'N');
  // position_format 0 prints decimal degrees to six places, and 1 prints degrees and minutes to
  // five places. Any other value prints degrees, minutes and seconds to four places. The parts are
  // cut rather than rounded and printed without a sign.
  const int format = app_settings.position_format;
  if (format == 0) {
    std::snprintf(buf, sizeof buf, "%.6f\xB0 %c", std::fabs(cut(x, 6)), hemi);
  } else {
    // trunc keeps the sign in both parts. For example, -45.51 gives d = -45 and m = -30.6, which
    // fabs then prints as 45 and 30.6.
    const double d = std::trunc(x);
    const double m = (x - d) * 60.0;
    if (format == 1) {
      std::snprintf(buf, sizeof buf, "%.0f\xB0 %.5f' %c", std::fabs(d), std::fabs(cut(m, 5)), hemi);
    } else {
      const double whole = std::trunc(m);
      const double s = cut((m - whole) * 60.0, 4);
      std::snprintf(buf, sizeof buf, "%.0f\xB0 %.0f' %.4f\" %c", std::fabs(d), std::fabs(whole), std::fabs(s),
                    hemi);
    }
  }
  return buf;
}

double great_circle_distance(double lat1, double lon1, double lat2, double lon2) {
  const double a = haversine_term(lat1 * kDegToRad, lon1 * kDegToRad, lat2 * kDegToRad, lon2 * kDegToRad);
  // The result is in the unit of kEarthRadiusM.
  return 2.0 * std::asin(std::sqrt(a)) * kEarthRadiusM;
}

void great_circle_range_bearing(double lat1, double lon1, double lat2, double lon2, double* range_nmi,
                                double* bearing_deg) {
  lat1 *= kDegToRad;
  lon1 *= kDegToRad;
  lat2 *= kDegToRad;
  lon2 *= kDegToRad;
  const double a = haversine_term(lat1, lon1, lat2, lon2);
  // Uses the atan2 form of the central angle. The range is that angle times kEarthRadiusKm,
  // converted with kKmToNmi.
  const double c = 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
  *range_nmi = kEarthRadiusKm * c * kKmToNmi;
  // The bearing comes from atan2, so it lies between -180 and 180 degrees.
  const double b = -std::atan2(std::sin(lon1 - lon2) * std::cos(lat2),
                               std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(lon1 - lon2));
  *bearing_deg = no_negative_zero(b / kDegToRad);
}

void great_circle_destination(double lat1, double lon1, double range_nmi, double bearing_deg, double* lat2,
                              double* lon2) {
  // delta is the central angle in radians: the range divided by the earth radius expressed in
  // nautical miles.
  const double delta = range_nmi / (kEarthRadiusKm * kKmToNmi);
  const double p1 = lat1 * kDegToRad;
  const double l1 = lon1 * kDegToRad;
  const double theta = bearing_deg * kDegToRad;
  double s = std::sin(p1) * std::cos(delta) + std::cos(p1) * std::sin(delta) * std::cos(theta);
  // Clamped so that rounding slightly past ±1 cannot make asin return NaN.
  s = s < -1.0 ? -1.0 : s > 1.0 ? 1.0 : s;
  const double p2 = std::asin(s);
  const double l2 =
      l1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(p1), std::cos(delta) - std::sin(p1) * std::sin(p2));
  *lat2 = no_negative_zero(p2 / kDegToRad);
  *lon2 = no_negative_zero(l2 / kDegToRad);
}

int sum_plus_terms(std::string_view text) {
  char buf[50];
  const std::size_t n = text.size() < sizeof buf - 1 ? text.size() : sizeof buf - 1;
  std::memcpy(buf, text.data(), n);
  const std::string_view s(buf, n);
  // The '+' search starts at index 1 so that a leading sign is not taken as a separator. For
  // example, "12+30" gives 42, "+5" gives 5 and "-3+4" gives 1. Text beyond 49 characters is
  // ignored.
  const std::size_t plus = n > 1 ? s.find('+', 1) : std::string_view::npos;
  if (plus == std::string_view::npos) return leading_int(s);
  // Summed in long long and then clamped to the int range.
  const long long sum = static_cast<long long>(leading_int(s.substr(0, plus))) + leading_int(s.substr(plus + 1));
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

int classify_flight_id(std::string_view text, int* form) {
  *form = 2;
  // A text that is exactly a canonical integer, e.g. "1234", returns 4 with form 0. "01234" and
  // "+12" fail this test and are checked below.
  if (std::to_string(leading_int(text)) == text) {
    *form = 0;
    return 4;
  }
  int letters = 0;
  bool number_started = false;
  for (std::size_t i = 0; i < text.size() && !abort_flag; ++i) {
    const char c = text[i];
    if (c == 'I' || c == 'O') return 2;
    if (c >= 'A' && c <= 'Z') {
      // Only letters among the first three characters are counted.
      if (i < 3) ++letters;
    } else if (c >= '1' && c <= '9') {
      number_started = true;
    } else if (c == '0') {
      if (!number_started) return 3;
    } else if (c != ' ') {
      return 1;
    }
  }
  // Three leading letters need a number between 1 and 9999 after them. "ABC123" returns 0, while
  // "ABC" and "ABC12345" return 5.
  if (letters == 3) {
    *form = 0;
    const int number = text.size() > 3 ? leading_int(text.substr(3)) : 0;
    return number == 0 || number > 9999 ? 5 : 0;
  }
  *form = letters > 0 ? 1 : 2;
  return 0;
}

void previous_day(DateRecord& date) {
  // e.g. 1 March 2024 steps to 29 February, because 2024 is divisible by 4 and not by 100; 1
  // January 2024 steps to 31 December 2023.
  if (date.day - 1 > 0) {
    --date.day;
  } else if (date.month - 1 > 0) {
    --date.month;
    switch (date.month) {
      case 4:
      case 6:
      case 9:
      case 11:
        date.day = 30;
        break;
      case 2: {
        const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
        date.day = leap ? 29 : 28;
        break;
      }
      default:
        date.day = 31;
        break;
    }
  } else {
    --date.year;
    date.month = 12;
    date.day = 31;
  }
}

namespace {
char fold_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::size_t find_nocase(std::string_view hay, std::string_view needle, std::size_t from) {
  // An empty needle matches at from when from lies within hay.
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  // This also guarantees that the needle fits in hay from from on, so last below cannot underflow.
  if (from > hay.size() || needle.size() > hay.size() - from) return std::string_view::npos;
  // Candidates come from memchr on both cases of the first character: the long decoded
  // texts of the compliance passes are searched many times per line.
  const char lower = fold_case(needle[0]);
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
  // last is the final start index at which the needle still fits; memchr scans only up to it.
  const std::size_t last = hay.size() - needle.size();
  auto next = [&](char c, std::size_t at) {
    const void* p = std::memchr(hay.data() + at, c, last + 1 - at);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - hay.data()) : std::string_view::npos;
  };
  std::size_t at_lower = next(lower, from);
  std::size_t at_upper = upper == lower ? std::string_view::npos : next(upper, from);
  while (at_lower != std::string_view::npos || at_upper != std::string_view::npos) {
    // npos is the largest size_t, so min picks the nearer candidate even when one stream has run
    // out. For example, with hay "xAbab" and needle "ab", the candidates are 3 ('a') and 1 ('A');
    // index 1 is tried first, hay[2] matches 'b', and 1 is returned.
    const std::size_t i = std::min(at_lower, at_upper);
    std::size_t k = 1;
    while (k < needle.size() && fold_case(hay[i + k]) == fold_case(needle[k])) ++k;
    if (k == needle.size()) return i;
    if (i == last) break;
    // Only the stream whose candidate just failed moves on.
    if (i == at_lower) at_lower = next(lower, i + 1);
    if (i == at_upper) at_upper = next(upper, i + 1);
  }
  return std::string_view::npos;
}

bool contains_nocase(std::string_view hay, std::string_view needle) {
  return find_nocase(hay, needle) != std::string_view::npos;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
  return text;
}

const ReplyFields& split_reply_fields(std::string_view reply) {
  static ReplyFields table;
  // Cleared on every call, so fields from a previous reply never remain.
  std::memset(&table, 0, sizeof table);
  int next = 0;
  auto put = [&](std::string_view f) {
    // Fields beyond kCount are dropped, and each field is cut to kSize - 1 characters so that it
    // stays terminated.
    if (next >= ReplyFields::kCount) return;
    const std::size_t n = f.size() < ReplyFields::kSize - 1 ? f.size() : ReplyFields::kSize - 1;
    std::memcpy(table.field[next++], f.data(), n);
  };
  std::size_t start = 0;
  // Empty fields between commas are stored as empty strings. With abort_flag set, the scan returns
  // after storing the first field.
  for (std::size_t comma; (comma = reply.find(',', start)) != std::string_view::npos; start = comma + 1) {
    put(reply.substr(start, comma - start));
    if (abort_flag) return table;
  }
  const std::string_view rest = reply.substr(start);
  // The last field loses its final character, so "12,34,5X" gives "12", "34" and "5". A reply that
  // ends in a comma adds no last field.
  if (!rest.empty()) put(rest.substr(0, rest.size() - 1));
  return table;
}

void format_elapsed_time(double seconds, char (&text)[32]) {
  // Negative values, NaN (which fails >= 0) and anything over 1e9 seconds show as zero.
  if (!(seconds >= 0.0) || seconds > 1e9) seconds = 0.0;
  const double rest = std::fmod(seconds, 3600.0);
  const long hours = static_cast<long>(seconds / 3600.0);
  const long minutes = static_cast<long>(rest / 60.0);
  const long secs = static_cast<long>(std::fmod(rest, 60.0));
  // e.g. 3725 s gives hours 1 and rest 125, so minutes 2 and seconds 5, printed as "01:02:05";
  // hours grow past two digits when needed.
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", hours, minutes, secs);
}

}  // namespace varnel
