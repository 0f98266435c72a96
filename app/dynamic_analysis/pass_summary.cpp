/*
 * Builds the summary pages from one full read of the log: each line's time stamp, address and
 * decoded text update a Summary, and the Register=65, 08 and 61 lines go to their own readers.
 * Most values are accepted only through StableValue, while the flight ID and Mode 3/A code keep
 * their last reading. After the read, the test date and time (from the form, else the file's
 * modification time) fix the span's end and the duration walks back to its start. Then every text
 * goes to its panel fields, and the exceptions table is coloured last.
 */
#include "app/dynamic_analysis/pass_summary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "app/capture/capture_text.h"
#include "app/capture/icao_address.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/dynamic_analysis/pass_frame.h"
#include "app/dynamic_analysis/pass_integrity.h"
#include "app/dynamic_analysis/report_cells.h"
#include "app/static_analysis/finding_log.h"
#include "app/ui/dynamic_report_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr char kSummarySource[] = "Summary";
constexpr int kAcceptedRepeats = 20;  // the 21st equal reading in a row
// Longest flight ID and Mode 3/A text kept; the flight ID buffer is one byte longer for its
// terminator.
constexpr std::size_t kLastValueLength = 55;
constexpr std::size_t kEmitterTextLength = 49;
constexpr double kSecondsPerDay = 86400.0;
// A log's time stamps come from the test set; a span of more than a century is no log's,
// and it is not walked back day by day (the start then shows as 00:00:00).
constexpr int kMostDaysBack = 36525;
const std::string kOutCapability = "1090 (Tested)";

// A value is accepted once the same reading came 21 times in a row.
template <class T>
struct StableValue {
  T previous{};
  int repeats = 0;
  // True when this reading makes the value accepted.
  bool read(const T& reading) {
    // A different reading restarts the count at 0, and only the reading that makes repeats exactly
    // 20 returns true: 21 equal readings return true once, on the 21st, and a 22nd returns false.
    repeats = reading == previous ? repeats + 1 : 0;
    previous = reading;
    return repeats == kAcceptedRepeats;
  }
};

struct Summary {
  double first_time = 0.0;
  double start_time = 0.0;
  double end_time = 0.0;
  bool first_seen = false;
  long icao_address = 0;
  bool address_accepted = false;
  long link_version = 0;
  bool es_in_stable = false;
  bool uat_in_stable = false;
  // es_in and uat_in hold the latest reading, not an accepted one; in_capability is built from
  // them on the line where both trackers have become steady.
  long es_in = 0;
  long uat_in = 0;
  std::string in_capability;
  bool in_capability_set = false;
  std::string emitter_text;
  std::string antenna_text;
  std::string last_flight_id;
  std::string last_mode_a;
  StableValue<long> address, version, es_in_tracker, uat_in_tracker, antenna;
  StableValue<std::string> emitter;
};

// Per parameter of PG3_TBL1, in its column order (that of IntegrityCategory).
struct Exception {
  int limit;
  const char* below_limit;
  const char* no_data;
};
// Indexed by the same i as integrity_statistics, so its order must stay that of the table's
// columns.
constexpr Exception kExceptions[kIntegrityCategories] = {
    {7, "NIC Limit:", "NIC"}, {8, "NACP Limit:", "NACP"}, {1, "NACV Limit:", "NACV"},
    {3, "SIL Limit:", "SIL"}, {2, "SDA Limit:", "SDA"},
};

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Three decimal fields of a text separated by sep; a field that is no number counts 0.
void three_fields(const char* text, char sep, int& a, int& b, int& c) {
  int* out[3] = {&a, &b, &c};
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    *out[i] = static_cast<int>(std::strtol(p, nullptr, 10));
    const char* next = p != nullptr ? std::strchr(p, sep) : nullptr;
    p = next != nullptr ? next + 1 : "";
  }
}

void operational_status(Summary& s, std::string_view d) {
  long code = 0;
  // link_version changes only on a line that completes 21 equal version readings, so a wavering
  // reading keeps the last accepted version.
  if (find_item_code(d, "ADS-B Version=", code) && s.version.read(code)) s.link_version = code;
  if (find_item_code(d, "1090ES IN=", code)) {
    s.es_in = code;
    if (s.es_in_tracker.read(code)) s.es_in_stable = true;
  }
  if (find_item_code(d, "UAT IN=", code)) {
    s.uat_in = code;
    if (s.uat_in_tracker.read(code)) s.uat_in_stable = true;
  }
  if (find_item_code(d, "Single Antenna=", code) && s.antenna.read(code))
    s.antenna_text = code != 0 ? "1-Single" : "0-Diversity";
  // Decided once, so later changes of either reading do not alter it; es_in 1 and uat_in 0 give
  // "ADS-B", and both nonzero give "DUAL".
  if (!s.in_capability_set && s.es_in_stable && s.uat_in_stable) {
    s.in_capability = s.es_in != 0 && s.uat_in != 0 ? "DUAL" : s.es_in != 0 ? "ADS-B" : s.uat_in != 0 ? "UAT" : "NONE";
    s.in_capability_set = true;
  }
}

void identification(Summary& s, std::string_view d) {
  std::string_view value;
  if (find_item(d, "Emitter Cat=", value) == ItemFind::Found) {
    const std::string_view v = trim(value);
    long code = 0;
    if (item_code(v, code)) {
      // The reading joins the code, a dash and the trimmed text before the first '(';
      // fill_summary_pages later takes the text after the dash as the classification.
      const std::string name(trim(v.substr(0, v.find('('))));
      const std::string reading = (std::to_string(code) + "-" + name).substr(0, kEmitterTextLength);
      if (s.emitter.read(reading)) s.emitter_text = reading;
    }
  }
  // Every Aircraft ID line overwrites the last; up to 55 bytes after the 12-character key are
  // copied, then the quotes are removed and the result is trimmed.
  const std::size_t at = d.find("Aircraft ID=");
  if (at != std::string_view::npos) {
    char text[kLastValueLength + 1];
    const std::string_view rest = d.substr(at + 12);
    const std::size_t n = std::min(rest.size(), kLastValueLength);
    std::memcpy(text, rest.data(), n);
    text[n] = '\0';
    strip_char(text, '"');
    s.last_flight_id = std::string(trim(text));
  }
}

void aircraft_status(Summary& s, std::string_view d) {
  std::string_view value;
  if (find_item(d, "Mode A=", value) != ItemFind::Found) return;
  // The last Mode A line wins; only the trimmed text before '(' is kept, at most 55 characters.
  s.last_mode_a = std::string(trim(value.substr(0, value.find('(')))).substr(0, kLastValueLength);
}

void set_text(int panel, int control, const std::string& text) { ui::set_value(panel, control, text.c_str()); }

// Fills row 2 of PG3_TBL1 with one column per category from column 1; a category with no count
// fails with a no-data entry.
void write_exceptions() {
  for (int i = 0; i < kIntegrityCategories; ++i) {
    const IntegrityStat& stat = integrity_statistics[i];
    const Exception& e = kExceptions[i];
    const int column = i + 1;
    const bool counted = stat.count > 0;
    // Rounded half up to one decimal: a sum of 137 over 20 counts is 6.85, 68.5 + 0.5 floors to
    // 69, so 6.9, which is below the NIC limit of 7.
    const double average = counted ? std::floor(10.0 * stat.sum / stat.count + 0.5) / 10.0 : 0.0;
    const bool passed = counted && average >= e.limit;
    set_pass_fail_cell(panels.REP_PG3, REP_PG3_PG3_TBL1, column, 2, 1, passed ? 1 : 0);
    if (passed) continue;
    // One decimal, so that an average of 6.9 does not read as the limit 7.
    if (counted)
      log_failed_item(kSummarySource, e.below_limit, e.limit, 0.0, average, "", 1);
    else
      log_failed_item(kSummarySource, e.no_data, 0, 0, 0, "No data found.", 0);
  }
}

}  // namespace

std::string date_time_text(int month, int day, int year, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %s", month, day, year, format_hh_mm_ss(seconds).c_str());
  return text;
}

const char* fill_summary_pages(const char* path, int start_line, int, int stop_line) {
  PassReader reader(path, 0, stop_line);
  if (!reader.is_open()) return kPassOpenError;

  DateRecord date{0, 0, 0};
  int hours = 0, minutes = 0, seconds = 0;
  struct stat info {};
  std::tm file_time{};
  if (::stat(path, &info) == 0) localtime_r(&info.st_mtime, &file_time);
  // A test date or time on the form wins over the file's modification time; they are read as
  // month-day-year and hours:minutes:seconds fields.
  if (aircraft_summary.test_date[0] != '\0') {
    three_fields(aircraft_summary.test_date, '-', date.month, date.day, date.year);
  } else {
    date = {file_time.tm_mon + 1, file_time.tm_mday, file_time.tm_year + 1900};
  }
  if (aircraft_summary.test_time[0] != '\0') {
    three_fields(aircraft_summary.test_time, ':', hours, minutes, seconds);
  } else {
    hours = file_time.tm_hour;
    minutes = file_time.tm_min;
    seconds = file_time.tm_sec;
  }

  Summary s;
  while (reader.next()) {
    const double now = reader.now();
    if (!s.first_seen) {
      s.first_time = now;
      s.first_seen = true;
    }
    // start_time stays 0 when start_line is never reached, and the MOD fields then show end_time
    // itself.
    if (reader.line_number() == start_line) s.start_time = now;
    const std::string_view d = reader.decoded_view();
    // The address of every line that decoded (six hexadecimal digits), until accepted.
    const std::string_view address = reader.address();
    // A line whose address is not exactly six hexadecimal digits neither counts toward nor breaks
    // the run of equal addresses.
    if (!s.address_accepted && address.size() == 6 &&
        address.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos) {
      const long value = std::strtol(reader.address(), nullptr, 16);
      if (s.address.read(value)) {
        s.icao_address = value;
        s.address_accepted = true;
      }
    }
    const std::string_view reg = d.substr(0, 11);
    if (reg == "Register=65") operational_status(s, d);
    else if (reg == "Register=08") identification(s, d);
    else if (reg == "Register=61") aircraft_status(s, d);
    reader.done_with_line();
  }
  // A cancelled read returns before any field is written, so the pages keep what they showed.
  if (reader.cancelled()) return kPassCancelled;
  s.end_time = reader.now();
  const int line_count = reader.line_number();
  // Lines from start_line to the last line read, both counted: 5000 lines with start_line 1200
  // give 3801.
  const int processed_count = line_count - start_line + 1;

  char mark[kIcaoMarkSize] = {0}, country[kIcaoCountrySize] = {0};
  std::string registration = "Invalid Tail Number", country_name = "Invalid Country";
  // On any nonzero result the "Invalid" texts stay, and they go to the tail number and country
  // fields.
  if (lookup_icao_address(static_cast<int32_t>(s.icao_address), mark, country) == 0) {
    registration = mark;
    country_name = country;
  }
  char icao[40];
  // Six hexadecimal digits and the same value in eight octal digits: 0x400000 gives "400000
  // (20000000)".
  std::snprintf(icao, sizeof icao, "%06lX (%08lo)", s.icao_address, s.icao_address);
  const std::size_t dash = s.emitter_text.find('-');
  const std::string classification = dash == std::string::npos ? s.emitter_text : s.emitter_text.substr(dash + 1);
  // The classification is also stored in the shared aircraft_summary form, not only shown.
  copy_text(aircraft_summary.classification, classification.c_str());
  const bool military = aircraft_summary.military != 0;
  // A military aircraft shows the entered tail number, or "No Entry", and "NA" as its country
  // instead of the lookup's.
  const std::string tail = !military ? registration
                           : aircraft_summary.tail_number[0] != '\0' ? std::string(aircraft_summary.tail_number)
                                                                      : std::string("No Entry");
  const std::string shown_country = military ? "NA" : country_name;

  const double duration = s.end_time - s.first_time;
  const double test_seconds = hours * 3600.0 + minutes * 60.0 + seconds;
  // The log ends at the test time and began as many days before as its duration reaches
  // back (one day back is 86399 - (D - T) + 2, the same time of day as T - D + 1 + 86400).
  DateRecord start_date = date;
  // For a test time of 600 s (00:10:00) and a duration of 3600 this gives -2999; one day back
  // makes 83401, which is 23:10:01 of the day before.
  double start_seconds = test_seconds - duration + 1.0;
  for (int days = 0; start_seconds < 0.0 && days < kMostDaysBack; ++days) {
    start_seconds += kSecondsPerDay;
    previous_day(start_date);
  }
  const std::string start_text = date_time_text(start_date.month, start_date.day, start_date.year, start_seconds);
  const std::string end_text = date_time_text(date.month, date.day, date.year, test_seconds);
  std::string test_date;
  // A month outside 1 to 12, as from an unparsed form date, leaves the test date text empty.
  if (date.month >= 1 && date.month <= 12)
    test_date = std::string(kMonths[date.month - 1]) + " " + std::to_string(date.day) + ", " + std::to_string(date.year);

  const int pg1 = panels.REP_PG1, pg2 = panels.REP_PG2, pg3 = panels.REP_PG3;
  const std::string version = std::to_string(s.link_version);
  const std::string icao_text = icao, total = std::to_string(line_count), processed = std::to_string(processed_count);
  const std::string period = start_text + " to " + end_text;
  const std::string span = format_hh_mm_ss(duration), mod = format_hh_mm_ss(s.end_time - s.start_time);
  const struct {
    int panel;
    int control;
    const std::string& text;
  } fields[] = {
      {pg3, REP_PG3_LINKVERSION, version},
      {pg2, REP_PG2_LINKVERSION, version},
      {pg3, REP_PG3_OUTCAP, kOutCapability},
      {pg2, REP_PG2_OUTCAP, kOutCapability},
      {pg3, REP_PG3_INCAP, s.in_capability},
      {pg2, REP_PG2_INCAP, s.in_capability},
      {pg3, REP_PG3_EMITCAT, s.emitter_text},
      {pg2, REP_PG2_CLASSIFICATION, classification},
      {panels.AC_SUMMARY, AC_SUMMARY_CLASSIFICATION, classification},
      {pg3, REP_PG3_ANTENNA, s.antenna_text},
      {pg3, REP_PG3_FLTID, s.last_flight_id},
      {pg2, REP_PG2_FLTID, s.last_flight_id},
      {pg1, REP_PG1_FLTID, s.last_flight_id},
      {pg2, REP_PG2_TAILNUMBER, tail},
      {pg1, REP_PG1_TAILNUMBER, tail},
      {pg2, REP_PG2_COUNTRY, shown_country},
      {pg2, REP_PG2_ICAOREP, icao_text},
      {pg2, REP_PG2_ICAOASS, icao_text},
      {pg1, REP_PG1_ICAO, icao_text},
      {pg3, REP_PG3_MODE3A, s.last_mode_a},
      {pg3, REP_PG3_DURATION, span},
      {pg2, REP_PG2_DURATION, span},
      {pg3, REP_PG3_MOD, mod},
      {pg2, REP_PG2_MOD, mod},
      {pg3, REP_PG3_TOTALREPORTS, total},
      {pg2, REP_PG2_REPORTS, total},
      {pg3, REP_PG3_PROCREPORTS, processed},
      {pg2, REP_PG2_BESTMSG, processed},
      {pg3, REP_PG3_STARTTIME, start_text},
      {pg2, REP_PG2_STARTTIME, start_text},
      {pg3, REP_PG3_ENDTIME, end_text},
      {pg2, REP_PG2_ENDTIME, end_text},
      {pg1, REP_PG1_PERIOD, period},
      {pg1, REP_PG1_TESTDATE, test_date},
  };
  for (const auto& f : fields) set_text(f.panel, f.control, f.text);
  write_exceptions();
  return kPassOk;
}

}  // namespace varnel
