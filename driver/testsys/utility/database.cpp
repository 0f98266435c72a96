/*
 * Loads one test program's module, condition and limit rows from the TPS data source into fixed
 * static tables, then judges each measured result against a loaded limit. A caller first stores
 * the source names and index number with SetupDataFile and SetupResultsFile, loads the module
 * table with LoadTPSmoduleData, then calls LoadDataFileModule for each module before calling
 * CompareResult or CheckPassFail for its limits. CompareResult formats the value the way the
 * limit's minimum text is written and decides pass or fail on that formatted number. It then
 * inserts a Results row, writes report lines and may block on a pause panel, depending on the
 * logging, report and pause modes held in the shared Settings. Every load and judgement reads the
 * same static Settings and Tables, so a second program in the same process sees what the last call
 * left unless database_reset is called.
 */
#include "driver/testsys/utility/database.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/bounded_database.h"
#include "driver/testsys/operator.h"
#include "driver/testsys/utility/state.h"
#include "driver/testsys/utility/utility.h"
#include "platform/sql/sql.h"
#include "platform/sys/clock.h"

namespace quorvin {

namespace {

namespace sql = varnel::sql;
using testsys::utility::state;

// Written into every condition value and every limit minimum and maximum value before a load, so
// any slot that no row fills keeps this value rather than zero.
constexpr double kUnloaded = 99999000000.0;
// Module rows are 0-based, so rows 0..199 can be kept; UTL_Module reads them the same way.
constexpr int kModules = 200;
// Slot 0 is never filled: the fetch loop increments its count before indexing, so the first row
// lands in slot 1 and a load refuses 100 or more rows.
constexpr int kConditions = 100;  // records 1..99
constexpr int kLimits = 200;      // records 1..199
// The minimum and maximum buffers are 33 bytes, so a reported length above 32 means the database
// text was cut.
constexpr long kLimitTextMax = 32;
// Rows a load reads (or counts) at most: far beyond any test program (99 index numbers of
// 200 modules), and a second's work for an endless view.
constexpr int kMaxRowsRead = 1000000;

// Process-wide state shared by every public function; SetupResultsFile overwrites the index that
// SetupDataFile range-checked.
struct Settings {
  std::string tps_source, tps_second;
  long index = 0;
  std::string results_source, results_second;
  long logging_mode = 0;
  long report_mode = 0;
  long pause_on_failure = 0, pause_on_step = 0, unnumbered_steps = 0, reference_line = 0,
       module_loop_header = 0;
  std::string results_key, failure_status;
  long sequence_loop = 0, sequence_count = 0, module_loop = 0, module_count = 0;
  // Headers already written to the report.
  long printed_module = -1, printed_module_loop = -1, printed_sequence_loop = -1;
};

// Limit slot n, limit_too_long[n] and condition slot n all belong to the database row numbered n
// in fetch order, not to the LimitNum or CondNum column.
struct Tables {
  TpsModuleRecord modules[kModules];
  TpsConditionRecord conditions[kConditions];
  TpsLimitRecord limits[kLimits];
  // Limits whose minimum or maximum text does not fit its 32 characters: cut, it would be
  // another number, so the limit fails every result instead.
  bool limit_too_long[kLimits];
};

Settings& settings() {
  static Settings s;
  return s;
}

Tables& tables() {
  // Value-initialised, so before the first load every record is all zeros, not the kUnloaded
  // marker.
  static Tables t{};
  return t;
}

template <std::size_t N>
void copy_text(char (&dest)[N], const std::string& text) {
  // Keeps at most N-1 characters so the result is always terminated; longer text is silently cut.
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}


// One statement's text columns, each bound with its width.
struct BoundRow {
  std::vector<std::vector<char>> buffers;
  std::vector<long> status;
  // Each width includes the terminating zero, so a width of 16 holds 15 characters.
  explicit BoundRow(std::initializer_list<std::size_t> widths) : status(widths.size()) {
    for (std::size_t w : widths) buffers.emplace_back(w, '\0');
  }
  // Columns bind to 1-based positions in buffer order; the first failing bind's status is returned
  // and later columns stay unbound.
  int bind(int statement) {
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      const int st = sql::bind_column(statement, static_cast<int>(i + 1), buffers[i].data(), buffers[i].size(),
                                      &status[i]);
      if (st < 0) return st;
    }
    return 0;
  }
  // Reads up to the first zero byte, so a short value leaves no stale bytes from a longer earlier
  // row.
  std::string text(std::size_t i) const { return buffers[i].data(); }
  // Non-numeric text gives 0, because strtol's end pointer is not checked.
  long number(std::size_t i) const { return std::strtol(buffers[i].data(), nullptr, 10); }
  double real(std::size_t i) const { return std::strtod(buffers[i].data(), nullptr); }
  // Rejects a row when any column is NULL or reports more characters than its buffer held, which
  // means the value was cut.
  bool complete() const {
    for (std::size_t i = 0; i < buffers.size(); ++i)
      if (status[i] == sql::kColumnNull || status[i] > static_cast<long>(buffers[i].size()) - 1) return false;
    return true;
  }
};

void clear_modules() {
  for (auto& m : tables().modules) m = TpsModuleRecord{};
}

// Loads rows of one module's conditions or limits; the two differ in columns and texts.
struct DetailLoad {
  const char* popup_title;      // database failures
  const char* limit_title;      // too many rows
  const char* limit_text;
  // Row count from which a load is refused; it is also the second number in the limit text.
  int allowed;
  long no_rows;
};

long too_many(const DetailLoad& load, int rows) {
  char text[512];
  // limit_text carries two %i conversions, filled with the counted rows and then the allowed
  // count.
  std::snprintf(text, sizeof text, load.limit_text, rows, load.allowed);
  testsys::show_message(load.limit_title, text);
  // Aborts the program, so a module with too many rows never runs its tests.
  AbortFlag(5);
  return kUtlAborted;
}

// A failed database call; one that an abort interrupted is the abort's, without a popup.
long database_failure(const char* title, int connection, int statement) {
  const bool interrupted = AbortWatch::requested();
  // An interrupted call gets no popup, because the abort is reported through kUtlAborted instead.
  if (!interrupted) testsys::show_message(title, sql::last_error_text());
  // The statement is released before its connection, and each is released only when a positive
  // handle was passed.
  if (statement > 0) sql::deactivate(statement);
  if (connection > 0) sql::disconnect(connection);
  return interrupted ? kUtlAborted : kUtlNoRecordToLock;
}

long load_conditions(long module) {
  static const DetailLoad kLoad{
      "DATABASE ERROR - Utility 1 Library - LoadConditions Function", "Utility 1 Library - Load Conditions",
      "ERROR: Loading Conditions From Utility 1 Library\nThe number of Conditions in the database exceeds the "
      "number of Conditions allowed.\n\nNumber of Conditions in database = %i\nNumber of Conditions allowed = "
      "%i\n\nProgram will be ABORTED!!!!!!",
      kConditions, kUtlIndexNotFound};
  // Each later failure exit releases the handles opened so far through database_failure.
  if (aborted()) return kUtlAborted;
  const Settings& s = settings();
  const int con = testsys::connect_bounded(s.tps_source);
  if (con < 0) return database_failure(kLoad.popup_title, 0, 0);
  const int st = sql::activate(con,
                               "SELECT IndexNum, ModuleNum, CondNum, CondDesc, CondTypeCode, CondData, CondUnitType, "
                               "CondRestriction FROM Conditions WHERE IndexNum = CAST(? AS INTEGER) AND ModuleNum = CAST(? AS INTEGER) ORDER BY "
                               "IndexNum, ModuleNum, CondNum",
                               {std::to_string(s.index), std::to_string(module)});
  if (st < 0) return database_failure(kLoad.popup_title, con, 0);
  // Counting stops at kMaxRowsRead, so an endless view costs bounded work; the count is taken
  // before any fetch so a refusal leaves the tables untouched.
  const int rows = sql::record_count(st, kMaxRowsRead);
  if (rows < 0) return database_failure(kLoad.popup_title, con, st);
  if (rows >= kLoad.allowed) {
    sql::deactivate(st);
    sql::disconnect(con);
    return too_many(kLoad, rows);
  }
  // Column widths follow the SELECT list, so column 3 is CondDesc and column 7 is CondRestriction;
  // the three key columns are bound but not stored.
  BoundRow row{16, 16, 16, 36, 3, 34, 11, 36};
  if (row.bind(st) < 0) return database_failure(kLoad.popup_title, con, st);
  auto& conditions = tables().conditions;
  // The table is cleared only after the statement is bound, so an earlier failure leaves the
  // previous module's conditions in place.
  for (auto& c : conditions) {
    c = TpsConditionRecord{};
    c.value = kUnloaded;
  }
  int n = 0;
  for (;;) {
    const int f = sql::fetch_next(st);
    if (f == sql::kNoMoreRows) break;
    if (f < 0) return database_failure(kLoad.popup_title, con, st);
    // Guards against more rows arriving than were counted, so the fetch can never write past slot
    // 99.
    if (++n >= kConditions) break;
    TpsConditionRecord& c = conditions[n];
    copy_text(c.description, row.text(3));
    copy_text(c.type, row.text(4));
    copy_text(c.data, row.text(5));
    copy_text(c.unit, row.text(6));
    copy_text(c.restriction, row.text(7));
    // Only conditions of type "/N" get a numeric value, parsed from the data text; every other
    // fetched row's value becomes 0.0.
    c.value = std::strcmp(c.type, "/N") == 0 ? std::strtod(c.data, nullptr) : 0.0;
  }
  sql::deactivate(st);
  sql::disconnect(con);
  // An empty result returns kUtlIndexNotFound without touching first_condition_flag.
  if (n == 0) return kLoad.no_rows;
  // The first condition's data, read as an integer, decides whether LoadDataFileModule writes the
  // module headers; non-numeric data gives 0.
  state().first_condition_flag = std::strtol(conditions[1].data, nullptr, 10);
  return 0;
}

// These three limit types compare text; every other type code is handled as a number.
bool is_text_type(const char* type) {
  return std::strcmp(type, "M$") == 0 || std::strcmp(type, "N$") == 0 || std::strcmp(type, "B$") == 0;
}

long load_limits(long module) {
  static const DetailLoad kLoad{
      "DATABASE ERROR - Utility 1 Library - LoadLimits Function", "Utility 1 Library - Load Limits",
      "ERROR: Loading Limits From Utility 1 Library\nThe number of Limits in the database exceeds the number of "
      "Limits allowed.\n\nNumber of Limits in database = %i\nNumber of Limits allowed = %i\n\nProgram will be "
      "ABORTED!!!!!!",
      kLimits, kUtlModuleNotFound};
  if (aborted()) return kUtlAborted;
  const Settings& s = settings();
  const int con = testsys::connect_bounded(s.tps_source);
  if (con < 0) return database_failure(kLoad.popup_title, 0, 0);
  // The same two parameters are reused if the first statement has to be retried without the step
  // column.
  const std::vector<std::string> params{std::to_string(s.index), std::to_string(module)};
  static const char kColumns[] =
      "SELECT IndexNum, ModuleNum, LimitNum, LimitDesc, LimitTypeCode, LimitMinVal, LimitMaxVal, LimitUnitType, "
      "LimitRestriction";
  static const char kFrom[] = " FROM Limits WHERE IndexNum = CAST(? AS INTEGER) AND ModuleNum = CAST(? AS INTEGER) ORDER BY IndexNum, ModuleNum, LimitNum";
  bool with_steps = true;
  // The first attempt asks for LimitStepNum too; only kSqlStatementFailed triggers the retry, and
  // any other negative status falls through to the failure exit below.
  int st = sql::activate(con, std::string(kColumns) + ", LimitStepNum" + kFrom, params);
  // A table without the step column fails to prepare: take the statement without it.
  if (st == sql::kSqlStatementFailed) {
    with_steps = false;
    st = sql::activate(con, std::string(kColumns) + kFrom, params);
  }
  if (st < 0) return database_failure(kLoad.popup_title, con, 0);
  const int rows = sql::record_count(st, kMaxRowsRead);
  if (rows < 0) return database_failure(kLoad.popup_title, con, st);
  if (rows >= kLoad.allowed) {
    sql::deactivate(st);
    sql::disconnect(con);
    return too_many(kLoad, rows);
  }
  // The final width belongs to LimitStepNum, which is dropped below when that column is absent, so
  // the buffer count always matches the column count.
  BoundRow row{16, 16, 16, 36, 3, 33, 33, 11, 36, 16};
  if (!with_steps) {
    row.buffers.pop_back();
    row.status.pop_back();
  }
  if (row.bind(st) < 0) return database_failure(kLoad.popup_title, con, st);
  auto& limits = tables().limits;
  for (auto& l : limits) {
    l = TpsLimitRecord{};
    l.min_value = l.max_value = kUnloaded;
  }
  // Flags are cleared together with the records, so a flag from an earlier module cannot mark a
  // row of this one.
  for (bool& t : tables().limit_too_long) t = false;
  std::string too_long;
  int n = 0;
  for (;;) {
    const int f = sql::fetch_next(st);
    if (f == sql::kNoMoreRows) break;
    if (f < 0) return database_failure(kLoad.popup_title, con, st);
    if (++n >= kLimits) break;
    TpsLimitRecord& l = limits[n];
    copy_text(l.description, row.text(3));
    copy_text(l.type, row.text(4));
    copy_text(l.minimum, row.text(5));
    copy_text(l.maximum, row.text(6));
    copy_text(l.unit, row.text(7));
    copy_text(l.restriction, row.text(8));
    if (with_steps) copy_text(l.step, row.text(9));
    // Status holds the full database length, so this catches texts that copy_text left cut at 32
    // characters.
    if (row.status[5] > kLimitTextMax || row.status[6] > kLimitTextMax) {
      tables().limit_too_long[n] = true;
      // Both bounds are emptied together, so no cut number can be compared, and decide fails the
      // limit through the flag.
      l.minimum[0] = l.maximum[0] = '\0';
      // Collects the LimitNum column texts as a comma list for one message shown after the
      // connection is closed.
      too_long += (too_long.empty() ? "" : ", ") + row.text(2);
    }
    const bool text_type = is_text_type(l.type);
    // Text-type limits keep 0.0 as their numeric bounds; for a cut limit strtod of the emptied
    // text also yields 0.0.
    l.min_value = text_type ? 0.0 : std::strtod(l.minimum, nullptr);
    l.max_value = text_type ? 0.0 : std::strtod(l.maximum, nullptr);
  }
  sql::deactivate(st);
  sql::disconnect(con);
  if (!too_long.empty())
    testsys::show_message(kLoad.limit_title, "ERROR: Limit(s) " + too_long + " Of Module " + std::to_string(module) +
                                                 ":\nMinimum Or Maximum Longer Than " +
                                                 std::to_string(kLimitTextMax) +
                                                 " Characters.\n\nThese Limits Fail Every Result. Check TPS Data File!");
  // No rows returns kUtlModuleNotFound; a too-long message does not change the return code.
  return n == 0 ? kLoad.no_rows : 0;
}

void write_line(const std::string& line) { TPSWriteToBuffer(line.c_str()); }

void write_loop_header(const char* label, long number, long count) {
  // Example: label "MODULE LOOP: ", number 2 and count 3 gives the text ">>>>>" plus blanks, then
  // "MODULE LOOP: 2 Of 3".
  std::string text = std::string(">>>>>           ") + label + std::to_string(number) + " Of " + std::to_string(count);
  // Shorter text is padded to 49 so that, with the five-character closer, the line matches the
  // 54-dash rules; longer text is not cut.
  if (text.size() < 49) text.resize(49, ' ');
  write_line(" ");
  write_line(std::string(54, '-'));
  write_line(text + "<<<<<");
  write_line(std::string(54, '-'));
}

// ---- the decision ---------------------------------------------------------------------

std::string trim(const std::string& text) {
  // Only blanks are trimmed; tabs and other whitespace stay, and an all-blank text becomes empty.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool fp_equal(double a, double b) {
  // The exact test first handles equal infinities and zeros; otherwise the tolerance is relative,
  // so 0 equals only an exact 0.
  if (a == b) return true;
  // Example: 1.0 and 1.0000000000001 differ by 1e-13, within 1e-12 times 1.0, so they count as
  // equal.
  return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}
// Strictly less and outside the tolerance, so values that fp_equal treats as equal are never less
// than each other.
bool fp_less(double a, double b) { return a < b && !fp_equal(a, b); }

enum class Unit { Decimal, Hex, Octal };

// The trimmed unit must be exactly "HEX" or "OCT" in capitals; any other unit, empty included, is
// decimal.
Unit unit_of(const std::string& unit) {
  if (unit == "HEX") return Unit::Hex;
  if (unit == "OCT") return Unit::Octal;
  return Unit::Decimal;
}

// A limit text read as a number of its unit; NaN when it is not one.
double limit_number(const char* text, Unit unit) {
  // A decimal text is never NaN: non-numeric text parses as 0.
  if (unit == Unit::Decimal) return std::strtod(text, nullptr);
  errno = 0;
  char* end = nullptr;
  // strtoll accepts a leading sign and, in base 16, a "0x" prefix; trailing characters are
  // ignored, so "1FZ" reads as 31.
  const long long v = std::strtoll(text, &end, unit == Unit::Hex ? 16 : 8);
  // NaN is returned only when no digit was read or the value overflows long long.
  if (end == text || errno == ERANGE) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(v);
}

// The value in an integer unit: rounded to the nearest integer; NaN and values beyond
// 32 bits have no integer form.
bool to_integer(double value, long long& out) {
  // The bound is checked on the unrounded value, so 2147483647.4 passes the check.
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return false;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  out = std::llround(value);
  return true;
}

struct Prepared {
  std::string text;       // result text as reported
  double value = 0.0;     // value compared
  bool valid = true;      // false: no number to compare (NaN, out of range)
};

// The result text copies the layout of the limit's minimum text, so the comparison uses the value
// as reported rather than the raw measurement.
Prepared prepare_numeric(const TpsLimitRecord& limit, Unit unit, double value) {
  Prepared p;
  const std::string minimum = limit.minimum;
  const std::string maximum = limit.maximum;
  const int L = static_cast<int>(minimum.size());
  char buf[128];
  // Integer units: the value is rounded, then written in the unit with as many digits as the
  // minimum text has.
  if (unit != Unit::Decimal) {
    long long n = 0;
    if (!to_integer(value, n)) {
      p.valid = false;
      p.text = std::isnan(value) ? "NaN" : "Overflow";
      return p;
    }
    if (unit == Unit::Hex) {
      // Zero-padded to the minimum's length in capital digits; a negative value is masked to 32
      // bits, so -1 prints as "FFFFFFFF". Example: minimum "00FF" and value 10 give "000A".
      std::snprintf(buf, sizeof buf, "%0*llX", std::clamp(L, 0, 32), static_cast<unsigned long long>(n) & 0xFFFFFFFFull);
    } else {
      // The sign is written apart from the digits, so its character is not counted in the width.
      // Example: minimum "-017" gives width 3, and -8 prints as "-010".
      const int width = (!minimum.empty() && minimum[0] == '-') ? L - 1 : L;
      std::snprintf(buf, sizeof buf, "%s%0*llo", n < 0 ? "-" : "", std::clamp(width, 0, 32),
                    static_cast<unsigned long long>(n < 0 ? -n : n));
    }
    p.text = buf;
    // The printed text is read back in its unit, so the compared number is exactly the reported
    // one.
    p.value = limit_number(p.text.c_str(), unit);
    // Reading back the masked hex text of a negative value would give a large positive number, so
    // the signed integer is used instead.
    if (unit == Unit::Hex && n < 0) p.value = static_cast<double>(n);
    return p;
  }
  if (!std::isfinite(value)) {
    p.valid = false;
    p.text = std::isnan(value) ? "NaN" : "Inf";
    return p;
  }
  const auto dot = minimum.find('.');
  // d is the number of digits after the minimum's decimal point; a minimum without a point gives
  // 0.
  const int d = dot == std::string::npos ? 0 : static_cast<int>(minimum.size() - dot - 1);
  auto e_pos = [](const std::string& t) { return t.find_first_of("eE"); };
  if (e_pos(minimum) == std::string::npos && e_pos(maximum) == std::string::npos) {
    // With no exponent in either bound, the value gets d decimals. Example: minimum "5.0" and
    // value 4.96 give "5.0", which then passes a GE 5.0 limit.
    std::snprintf(buf, sizeof buf, "%.*f", d, value);
  } else {
    int precision = 0;
    if (d != 0) {
      const auto pos = e_pos(minimum) != std::string::npos ? e_pos(minimum) : e_pos(maximum);
      // The exponent position comes from the minimum, or from the maximum when only it has an
      // exponent, while L is always the minimum's length. Example: minimum "1.25e3" gives d 4,
      // position 4 and precision 2, so 1234 prints as "1.23e+03".
      precision = d - (L - static_cast<int>(pos));
    }
    precision = std::clamp(precision, 0, 20);
    std::snprintf(buf, sizeof buf, "%.*e", precision, value);
  }
  // A fixed text over 31 characters, such as a huge value, is redone in exponent form with d
  // digits, which keeps it under the 128-byte buffer.
  if (std::strlen(buf) > 31) std::snprintf(buf, sizeof buf, "%.*e", std::clamp(d, 0, 20), value);
  p.text = buf;
  // The compared value is the rounded text read back, not the raw input.
  p.value = std::strtod(buf, nullptr);
  // A value that rounds to zero loses its minus sign, so "-0.00" reports as "0.00".
  if (p.value == 0.0 && p.text[0] == '-') p.text.erase(0, 1);
  return p;
}

// Blank-padded selective match: "x" in the pattern matches any character.
int selective_match(const std::string& text, const std::string& pattern) {
  // Two empty texts return -15, which decide passes on unchanged as the verdict.
  if (pattern.empty() && text.empty()) return -15;
  // The text is padded with blanks to the pattern's length, so a pattern "ABx" matches the text
  // "AB" because the lowercase x also matches a blank.
  if (text.size() > pattern.size()) return 0;
  std::string t = text;
  t.resize(pattern.size(), ' ');
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != 'x' && pattern[i] != t[i]) return 0;
  return 1;
}

struct Decision {
  long verdict = 0;
  std::string report_expected;  // the report line's expected text
  std::string panel_expected;   // the pause panel's
};

// value and value_valid come from prepare_numeric when the result is numeric; text_result is used
// only by the three text types.
Decision decide(const TpsLimitRecord& limit, bool too_long, const std::string& unit, double value, bool value_valid,
                const std::string& text_result) {
  Decision d;
  // A cut limit always fails, whatever the type.
  if (too_long) {
    d.report_expected = "  Limit Longer Than 32 Characters: Check TPS Data File!";
    d.panel_expected = "Limit Longer Than 32 Characters: Check TPS Data File!";
    return d;
  }
  const std::string type = limit.type;
  const std::string min = limit.minimum;
  const std::string max = limit.maximum;
  // The unit is shown after a blank, so an empty unit leaves one trailing blank in the expected
  // texts.
  const std::string u = " " + unit;
  const Unit unit_kind = unit_of(unit);
  const double lo = limit_number(limit.minimum, unit_kind);
  const double hi = limit_number(limit.maximum, unit_kind);
  // Single-bound types need only the minimum, so an unparsable maximum fails only LU and GL; in
  // decimal units lo is never NaN.
  const bool numbers_ok = value_valid && !std::isnan(lo);
  auto judge = [&](bool pass) { d.verdict = numbers_ok && pass ? 1 : 0; };
  const bool two_ok = numbers_ok && !std::isnan(hi);
  if (type == "EQ") {
    judge(fp_equal(value, lo));
    d.report_expected = "           Expected " + min + u;
    d.panel_expected = "Expected Value EQUAL TO: " + min + u;
  } else if (type == "NE") {
    judge(!fp_equal(value, lo));
    d.report_expected = "        Expected != " + min + u;
    d.panel_expected = "Expected Value NOT EQUAL TO: " + min + u;
  } else if (type == "LU") {
    // LU includes both bounds within the tolerance. Example: minimum 1.0, maximum 2.0 and value
    // 2.0 pass here, while GL below fails it.
    d.verdict = two_ok && !fp_less(value, lo) && !fp_less(hi, value) ? 1 : 0;
    d.report_expected = "        Expected >= " + min + " and <= " + max + u;
    d.panel_expected = "Expected Value >= LL: " + min + u + " And <= UL: " + max + u;
  } else if (type == "GL") {
    d.verdict = two_ok && fp_less(lo, value) && fp_less(value, hi) ? 1 : 0;
    d.report_expected = "         Expected > " + min + " and < " + max + u;
    d.panel_expected = "Expected Value > LL: " + min + u + " And < UL: " + max + u;
  } else if (type == "GE") {
    judge(!fp_less(value, lo));
    d.report_expected = "        Expected >= " + min + u;
    d.panel_expected = "Expected >= " + min + u;
  } else if (type == "LE") {
    judge(!fp_less(lo, value));
    d.report_expected = "        Expected <= " + min + u;
    d.panel_expected = "Expected <= " + min + u;
  } else if (type == "GT") {
    judge(fp_less(lo, value));
    d.report_expected = "         Expected > " + min + u;
    d.panel_expected = "Expected > " + min + u;
  } else if (type == "LT") {
    judge(fp_less(value, lo));
    d.report_expected = "         Expected < " + min + u;
    d.panel_expected = "Expected < " + min + u;
  } else if (type == "M$") {
    // Text limits compare against the untrimmed minimum text, with no numeric validity check and
    // no case folding.
    d.verdict = text_result == min ? 1 : 0;
    d.report_expected = "           Expected " + min + u;
    d.panel_expected = "Expected String To MATCH: " + min + u;
  } else if (type == "N$") {
    d.verdict = text_result != min ? 1 : 0;
    d.report_expected = "  Expected NO MATCH " + min + u;
    d.panel_expected = "Expected String NOT To MATCH: " + min + u;
  } else if (type == "B$") {
    d.verdict = selective_match(text_result, min);
    d.report_expected = "     Expected MATCH " + min + u;
    d.panel_expected = "Expected Selective String MATCH: " + min + u;
  } else {
    // An empty type, as in an unloaded slot, also ends here and fails.
    d.verdict = 0;
    d.report_expected = "  UNKNOWN Limit Type Code: (" + type + ") Check TPS Data File!";
    d.panel_expected = "UNKNOWN Limit Type Code: (" + type + ") Check TPS Data File!";
  }
  return d;
}

// A limit number outside 1..199 names no loaded limit: it judges like an unloaded one.
const TpsLimitRecord& limit_record(long limit) {
  // A value-initialised record, so its empty type makes decide fail the result as an unknown limit
  // type.
  static TpsLimitRecord unloaded{};
  if (limit < 1 || limit >= kLimits) return unloaded;
  return tables().limits[limit];
}
// Out-of-range limit numbers are never flagged as too long.
bool limit_too_long(long limit) { return limit >= 1 && limit < kLimits && tables().limit_too_long[limit]; }

const TpsModuleRecord* module_record(long module) {
  // Linear search over all 200 slots returning the first match; module 0 is never found, so
  // zero-numbered slots never match.
  for (const auto& m : tables().modules)
    if (m.number == module && module != 0) return &m;
  return nullptr;
}

// Splits at line ends and after every width characters.
std::vector<std::string> split_lines(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string current;
  // A full chunk is pushed at once, so a newline right after exactly width characters yields an
  // empty line.
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
      continue;
    }
    current += c;
    if (current.size() == width) {
      lines.push_back(current);
      current.clear();
    }
  }
  // Example: 170 characters with width 80 give lines of 80, 80 and 10; an empty text gives no
  // lines.
  if (!current.empty()) lines.push_back(current);
  return lines;
}

bool mode_allows(long mode, long verdict) {
  // Mode 0 allows every verdict, 1 only passes, 2 only non-passes (-15 included); any other mode,
  // such as 3, allows none.
  return mode == 0 || (mode == 1 && verdict == 1) || (mode == 2 && verdict != 1);
}

// The field order in log_result's value list must match the column order of the Results table,
// because the INSERT names no columns.
struct ResultRecord {
  std::string key, module_name, ref_steps, description, type, minimum, maximum, unit, result, status, step,
      diagnostic, comment;
  long index = 0, module = 0, limit = 0;
  long test_count = 0, seq_loop = 0, seq_count = 0, mod_loop = 0, mod_count = 0;
};

// False when an abort interrupted the insert.
bool log_result(int connection, const ResultRecord& r) {
  const std::vector<std::string> values{
      r.key,         std::to_string(r.index), std::to_string(r.module), std::to_string(r.limit),
      r.module_name, r.ref_steps,             r.description,            r.type,
      r.minimum,     r.maximum,               r.unit,                   r.result,
      r.status,      r.step,                  r.diagnostic,             r.comment,
      std::to_string(r.test_count), std::to_string(r.seq_loop), std::to_string(r.seq_count),
      std::to_string(r.mod_loop),   std::to_string(r.mod_count)};
  // Without a connection nothing is inserted and true is returned, so the caller still reports and
  // pauses.
  if (connection <= 0) return true;  // the failed connection was shown already
  // The three numbers and the five counters go in as integers, the rest as text.
  const int st = sql::activate(connection,
                               "INSERT INTO Results VALUES (?, CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS "
                               "INTEGER), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS INTEGER), CAST(? AS INTEGER), "
                               "CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER))",
                               values);
  // Only an insert that failed while an abort was requested stops CompareResult; any other failure
  // shows a popup and the test goes on.
  if (st < 0 && AbortWatch::requested()) return false;
  if (st < 0) {
    // The verdict stands; the operator learns that its row is missing.
    testsys::show_message("DATABASE ERROR - Utility 1 Library - CompareResult Function", sql::last_error_text());
  } else {
    sql::deactivate(st);
  }
  testsys::process_events();
  return true;
}

void write_report(const ResultRecord& r, long limit, const Decision& d) {
  const Settings& s = settings();
  if (!r.comment.empty()) {
    write_line(" ");
    for (const auto& line : split_lines(r.comment, 80)) write_line(line);
    write_line(" ");
  }
  std::string line;
  if (s.unnumbered_steps == 1) {
    line = "-    " + r.description;
  } else {
    // The padding puts the description at column 5 for limits 1..999, the same as the "-    "
    // prefix: "7)" plus 3 blanks, "42)" plus 2, "123)" plus 1.
    line = std::to_string(limit) + ")" + std::string(limit < 10 ? 3 : limit < 100 ? 2 : 1, ' ') + r.description;
  }
  // Short lines are filled with dots to 40 characters so the results line up.
  if (line.size() < 40) line.resize(40, '.');
  line += " " + r.result + " " + r.unit;
  if (!r.status.empty()) {
    line += " ";
    while (line.size() + 1 + r.status.size() < 80) line += '.';
    line += " " + r.status;
  }
  write_line(line);
  std::string ref;
  if (s.reference_line == 1) {
    // "<None>" is padded to 11 characters so that, after the 10-character prefix, the field is
    // exactly 21 wide like the blank field used when the reference line is off.
    ref = "     Ref: " + (r.step.empty() ? std::string("<None>     ") : r.step);
    if (ref.size() < 21) ref.resize(21, ' ');
  } else {
    ref = std::string(21, ' ');
  }
  write_line(ref + d.report_expected);
  // Diagnostics print only with a non-empty status, so a failure with an empty failure status
  // shows none.
  if (!r.status.empty() && !r.diagnostic.empty()) {
    bool first = true;
    for (const auto& l : split_lines(r.diagnostic, 80)) {
      // Continuation lines are indented 17 blanks, the length of "     DIAGNOSTIC: ", so the text
      // stays aligned.
      write_line((first ? "     DIAGNOSTIC: " : std::string(17, ' ')) + l);
      first = false;
    }
    write_line(" ");
  }
  testsys::process_events();
}

// The pause panel; false when it could not be shown.
bool pause(const ResultRecord& r, long limit, const Decision& d) {
  Settings& s = settings();
  const int panel = testsys::utility::load_utility_panel(
      kPausePanel, "Utility 1 Library - PAUSE ON STEP/FAILURE ERROR",
      "ERROR: PAUSE On Test Step / Test Failure Panel From Utility 1 Library\n");
  if (panel < 0) return false;
  testsys::Operator* o = testsys::current_operator();
  const bool step = s.pause_on_step == 1;
  // The title follows the pause-on-step option even when this pause was caused by a failure.
  const std::string name = step ? "PAUSE on TEST STEP" : "PAUSE on TEST FAILURE";
  o->set_panel_title(panel, name);
  o->set_control_text(panel, PAUSE_MESSAGE,
                      "Press 'Continue' to proceed with testing.  'Cancel' resets the\n'" + name +
                          "' option and continues.");
  o->set_control_text(panel, PAUSE_INFO,
                      "Index Number: " + std::to_string(r.index) + "    Module Number: " + std::to_string(r.module) +
                          "\n\nName: " + r.module_name + "\nRef.Test Step(s): " + r.ref_steps + "\n\nLimit: " +
                          std::to_string(limit) + " - " + r.description + "\n\nResult Value: " + r.result + " " +
                          r.unit + "\n" + d.panel_expected);
  o->show_panel(panel, true);
  auto& button = state().button_state;
  // Cleared first so a button from an earlier pause cannot end this one at once.
  button = 0;
  while (!aborted()) {
    // Each commit goes to PausePanelCallback, and the loop then reads button_state back from the
    // shared state.
    if (const int c = o->poll_commit(panel)) PausePanelCallback(panel, c, 1, nullptr, 0, 0);
    if (button == PAUSE_CONTINUE) break;
    if (button == PAUSE_CANCEL || button == PAUSE_ABORT) {
      // Cancel and abort both clear both pause options, so later results run without pausing.
      s.pause_on_failure = s.pause_on_step = 0;
      if (button == PAUSE_ABORT) AbortFlag(1);
      break;
    }
    testsys::process_events();
    // A 50 ms wait between polls keeps the loop from spinning while the panel is open.
    varnel::sys::delay_seconds(0.05);
  }
  o->discard_panel(panel);
  return true;
}

}  // namespace

void SetupDataFile(const char* data_source, const char* second_text, long index) {
  Settings& s = settings();
  // Kept whole: a name over 23 characters names no data source and every connection to it
  // is refused, where a cut name could reach another source.
  s.tps_source = data_source ? data_source : "";
  s.tps_second = second_text ? second_text : "";
  s.index = index;
  // Only this setter checks the range; SetupResultsFile stores its index as given.
  if (index < 1 || index > 99) {
    testsys::show_message("TPS 'Index Number' ERROR",
                          "ERROR IN 'SetupDataFile' FUNCTION!\nPASSED INDEX NUMBER IS OUT OF RANGE!\n\nPassed Value: " +
                              std::to_string(index) +
                              "   Expected Value Of: 1 - 99\nDefault Index Number Will Be Set To '1'.....");
    s.index = 1;
  }
}

void SetupResultsFile(const char* data_source, const char* second_text, long index, long logging_mode,
                      long report_mode) {
  Settings& s = settings();
  s.results_source = data_source ? data_source : "";
  s.results_second = second_text ? second_text : "";
  // Overwrites the index set by SetupDataFile with no range check.
  s.index = index;
  s.logging_mode = logging_mode;
  s.report_mode = report_mode;
}

void LoadTPSmoduleData() {
  static const char kTitle[] = "TPS Data File 'Module Table' Load ERROR";
  // Cleared before connecting, so any failure below leaves an empty module table.
  clear_modules();
  const AbortWatch watch;
  const int con = testsys::connect_bounded(settings().tps_source);
  if (con < 0) {
    database_failure(kTitle, 0, 0);
    return;
  }
  const int st = sql::activate(con,
                               "SELECT IndexNum, ModuleNum, ModuleName, ModuleTestTime, RefDocStepNum, TotalCond, "
                               "TotalLimits FROM Module ORDER BY IndexNum, ModuleNum");
  if (st < 0) {
    database_failure(kTitle, con, 0);
    return;
  }
  BoundRow row{16, 16, 26, 32, 51, 16, 16};
  if (row.bind(st) < 0) {
    database_failure(kTitle, con, st);
    return;
  }
  int kept = 0;
  // read counts every fetched row, skipped rows of other index numbers included, so the row limit
  // covers the whole table.
  for (int read = 0; kept < kModules; ++read) {
    if (read == kMaxRowsRead) {
      testsys::show_message(kTitle, "More Than " + std::to_string(kMaxRowsRead) +
                                        " Rows In 'Module Table'!\nCheck Integrity Of TPS Data File You Selected.");
      break;
    }
    const int f = sql::fetch_next(st);
    if (f == sql::kNoMoreRows) break;
    if (f < 0) {
      database_failure(kTitle, con, st);
      return;
    }
    // Rows of other index numbers are skipped before the completeness check, so their cut or NULL
    // fields raise no message.
    if (row.number(0) != settings().index) continue;
    if (!row.complete()) {
      testsys::show_message(kTitle,
                            "No Data Or Truncated Data In 'Module Table' Field!\nCheck Integrity Of TPS Data File You "
                            "Selected.");
      // An incomplete row stops the load but keeps the rows already stored, and the handles are
      // still released after the loop.
      break;
    }
    TpsModuleRecord& m = tables().modules[kept++];
    m.number = row.number(1);
    copy_text(m.name, row.text(2));
    m.test_time = row.real(3);
    copy_text(m.ref_steps, row.text(4));
    m.total_conditions = row.number(5);
    m.total_limits = row.number(6);
  }
  sql::deactivate(st);
  sql::disconnect(con);
}

long LoadDataFileModule(long module) {
  if (aborted()) return kUtlAborted;
  const AbortWatch watch;
  // Module numbers must be 1..9999; out-of-range numbers return before any database access.
  if (module < 1) return kUtlModuleNumberLow;
  if (module > 9999) return kUtlModuleNumberHigh;
  // Conditions load first; any non-zero code, such as kUtlIndexNotFound for a module without
  // conditions, returns before headers and limits.
  if (const long st = load_conditions(module)) return st;
  Settings& s = settings();
  // With no tests and no failures counted yet, a new run is assumed, so every header prints again.
  if (UTL_TestCount() == 0 && UTL_FailureCount() == 0)
    s.printed_module = s.printed_module_loop = s.printed_sequence_loop = -1;
  if (const TpsModuleRecord* m = module_record(module)) {
    if (state().first_condition_flag == 1 && s.report_mode != 3) {
      // A new sequence loop resets printed_module, so the module title repeats under the new loop
      // header.
      if (s.sequence_loop != s.printed_sequence_loop && s.sequence_count > 1) {
        write_loop_header("SEQUENCE LOOP: ", s.sequence_loop, s.sequence_count);
        s.printed_sequence_loop = s.sequence_loop;
        s.printed_module = -1;
      }
      if (module != s.printed_module) {
        write_line(" ");
        write_line(std::string(54, '*'));
        write_line(std::string("TEST TITLE: ") + m->name + " - MODULE REF: " + std::to_string(module));
        write_line(std::string("Reference Document Step(s): ") + m->ref_steps);
        write_line(std::string(54, '*'));
        s.printed_module = module;
      }
      if (s.module_loop_header == 1 && s.module_loop != s.printed_module_loop && s.module_count > 1) {
        write_loop_header("MODULE LOOP: ", s.module_loop, s.module_count);
        s.printed_module_loop = s.module_loop;
      }
    }
    // Limits load only for a module found in the module table; otherwise 0 is returned and the
    // limit table keeps what the last load left.
    if (const long st = load_limits(module)) return st;
  }
  testsys::process_events();
  return 0;
}

long CompareResult(long module, long limit, double value, const char* text_result, const char* comment) {
  testsys::process_events();
  // Counts this test before anything else; reaching the excessive-tests count sets the abort,
  // which aborted() then reports.
  if (TestCounter(1) == kUtlExcessiveTests) AbortFlag(6);
  if (aborted()) return kUtlAborted;
  const AbortWatch watch;
  Settings& s = settings();
  const int con = testsys::connect_bounded(s.results_source);
  if (con < 0 && AbortWatch::requested()) return kUtlAborted;
  // A failed connection is shown but the result is still judged, reported and paused on; only its
  // Results row is skipped.
  if (con < 0)
    testsys::show_message("DATABASE ERROR - Utility 1 Library - CompareResult Function", sql::last_error_text());
  // A row a second or faster: a synced commit per row would hold the test up. A file that
  // cannot take the faster mode keeps its own and is logged to as it is.
  else
    sql::prefer_fast_commits(con);

  const TpsLimitRecord& l = limit_record(limit);
  const TpsModuleRecord* m = module_record(module);
  const std::string unit = trim(l.unit);
  const std::string text = trim(text_result ? text_result : "");
  const bool text_type = is_text_type(l.type);
  bool numeric_known = false;
  for (const char* t : {"EQ", "NE", "LU", "GL", "GE", "LE", "GT", "LT"}) numeric_known |= std::strcmp(l.type, t) == 0;
  // Unknown or empty types are treated as numbers when no result text was given; otherwise their
  // text is used.
  const bool numeric = numeric_known || (!text_type && text.empty());

  ResultRecord r;
  r.key = s.results_key;
  r.index = s.index;
  r.module = module;
  r.limit = limit;
  r.module_name = m ? m->name : "";
  r.ref_steps = m ? m->ref_steps : "";
  r.description = l.description;
  r.type = l.type;
  r.minimum = l.minimum;
  r.maximum = l.maximum;
  r.unit = unit;
  r.step = l.step;
  r.comment = comment ? comment : "";
  r.test_count = UTL_TestCount();
  r.seq_loop = s.sequence_loop;
  r.seq_count = s.sequence_count;
  r.mod_loop = s.module_loop;
  r.mod_count = s.module_count;

  Prepared p;
  if (numeric) {
    p = prepare_numeric(l, unit_of(unit), value);
  } else {
    p.text = text;
  }
  // The reported and logged result is cut to 34 characters, while the decision uses the full text.
  r.result = p.text.substr(0, 34);
  const Decision d = decide(l, limit_too_long(limit), unit, p.value, p.valid, text);
  const long verdict = d.verdict;

  if (verdict != 1) {
    // Reaching the excessive-failures count sets abort 5, but this result is still logged and
    // returned.
    if (FailureCounter(1) == kUtlExcessiveFailures) AbortFlag(5);
    r.status = s.failure_status;
    r.diagnostic = UTL_DiagnosticMsg();
  }
  if (mode_allows(s.logging_mode, verdict) && !log_result(con, r)) {
    // An abort stopped the insert (a trigger of the results table that did not end).
    sql::disconnect(con);
    return kUtlAborted;
  }
  // Reports are written after logging, and neither a report nor a pause follows an abort raised in
  // between.
  if (mode_allows(s.report_mode, verdict) && s.report_mode != 3 && !aborted()) write_report(r, limit, d);
  // Pause-on-step pauses on every result; pause-on-failure pauses only on non-passing ones.
  if (((s.pause_on_failure == 1 && verdict != 1) || s.pause_on_step == 1) && !aborted()) pause(r, limit, d);
  if (con > 0 && sql::disconnect(con) < 0)
    testsys::show_message("DATABASE ERROR - Utility 1 Library - CompareResult Function", sql::last_error_text());
  return verdict;
}

// Judges without counting, logging, reporting or pausing, and without a module number.
long CheckPassFail(long limit, double value, const char* text_result) {
  if (aborted()) return kUtlAborted;
  const TpsLimitRecord& l = limit_record(limit);
  const std::string unit = trim(l.unit);
  const std::string text = trim(text_result ? text_result : "");
  const Unit u = unit_of(unit);
  double compared = value;
  bool valid = std::isfinite(value);
  const bool text_type = is_text_type(l.type);
  // Only decimal, non-EQ numeric limits use the rounded value; EQ and hex or octal limits compare
  // the raw value, which is valid only when finite.
  if (!text_type && u == Unit::Decimal && std::strcmp(l.type, "EQ") != 0) {
    const Prepared p = prepare_numeric(l, u, value);
    compared = p.value;
    valid = p.valid;
  }
  return decide(l, limit_too_long(limit), unit, compared, valid, text).verdict;
}

void UTL_SetProgramSettings(const TpsProgramSettings& in) {
  Settings& s = settings();
  s.pause_on_failure = in.pause_on_failure;
  s.pause_on_step = in.pause_on_step;
  s.unnumbered_steps = in.unnumbered_steps;
  s.reference_line = in.reference_line;
  s.module_loop_header = in.module_loop_header;
  // Null texts become empty; the key is cut to 15 characters and the failure status to 11.
  s.results_key = std::string(in.results_key ? in.results_key : "").substr(0, 15);
  s.failure_status = std::string(in.failure_status ? in.failure_status : "").substr(0, 11);
  s.sequence_loop = in.sequence_loop;
  s.sequence_count = in.sequence_count;
  s.module_loop = in.module_loop;
  s.module_count = in.module_count;
}
long UTL_PauseOnFailure() { return settings().pause_on_failure; }
long UTL_PauseOnStep() { return settings().pause_on_step; }
long UTL_IndexNumber() { return settings().index; }
long UTL_FirstConditionFlag() { return state().first_condition_flag; }
// Module rows are 0-based, while conditions and limits below are 1-based, so slot 0 of those
// tables cannot be reached.
const TpsModuleRecord* UTL_Module(int row) { return row >= 0 && row < kModules ? &tables().modules[row] : nullptr; }
const TpsConditionRecord* UTL_Condition(int n) {
  return n >= 1 && n < kConditions ? &tables().conditions[n] : nullptr;
}
const TpsLimitRecord* UTL_Limit(int n) { return n >= 1 && n < kLimits ? &tables().limits[n] : nullptr; }

namespace testsys {
void database_reset() {
  // Restores all-zero tables; the kUnloaded markers return only with the next condition or limit
  // load.
  settings() = Settings{};
  tables() = Tables{};
}
}  // namespace testsys

}  // namespace quorvin
