/*
 * Judges five integrity and accuracy values from the data lines whose register matches, tallies
 * each reading as good or missed, and writes the results to REP_PG4. check_integrity_accuracy
 * reads the log through PassReader. For each line, read_value takes a category's value and judge
 * tallies it, logs a finding when it fails and adds it to integrity_statistics. The categories of
 * one register are judged in kOrder, so a Register=65 line logs its NACp findings, then SIL, then
 * SDA. After the loop each tally is closed at the last time stamp and written, and then
 * write_statistics fills the average, minimum and maximum cells. A cancelled run writes no cells,
 * but integrity_statistics keeps what the lines read so far added to it.
 */
#include "app/dynamic_analysis/pass_integrity.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/core/error_log.h"
#include "app/core/panels.h"
#include "app/dynamic_analysis/pass_frame.h"
#include "app/dynamic_analysis/report_cells.h"
#include "app/static_analysis/finding_log.h"
#include "app/ui/dynamic_report_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

// Indexed by IntegrityCategory, the same order as kCategories.
IntegrityStat integrity_statistics[kIntegrityCategories];

namespace {

// Findings are tagged "Integrity & Accuracy", and a tally with no good report shows 100.00%.
// write_tally_block applies the limits of 2 percent and a run of 10.
constexpr PassRules kIntegrityRules{"Integrity & Accuracy", "100.00%", 2.0, 10};

struct Category {
  const char* reg;
  const char* label;
  bool decimal;  // NIC: the decimal number at the start of the value
  int minimum;
  // A differing value counts as a change only when more than this many seconds have passed since
  // the category's previous judged value.
  double interval;  // s between a report and the previous one that may change the value
  int low, high;    // of the limit line
  const char* name;
  const char* change_item;
  const char* limit_item;
  TallyColumn column;
};

// Entries follow IntegrityCategory order. reg is compared with the first 11 characters of the
// decoded text. low and high only shape the limit finding; the verdict uses minimum.
constexpr Category kCategories[kIntegrityCategories] = {
    {"Register=05", "NIC=", true, 7, 12.0, 7, 11, "NIC", "NIC changed time:", "NIC Limit:",
     {REP_PG4_PG4_TBL2, 2, "NIC Percent fail Limit:", "NIC Consecutive miss Limit:", 9}},
    {"Register=65", "NACp=", false, 8, 10.0, 8, 11, "NACP", "NACP changed time:", "NACP Limit:",
     {REP_PG4_PG4_TBL2, 3, "NACP Percent fail Limit:", "NACP Consecutive miss Limit:", 11}},
    {"Register=09", "NACv=", false, 1, 10.0, 1, 4, "NACV", "NACV changed time:", "NACV Limit:",
     {REP_PG4_PG4_TBL2, 4, "NACV Percent fail Limit:", "NACV Consecutive miss Limit:", 10}},
    {"Register=65", "SIL=", false, 3, 10.0, 3, 3, "SIL", "SIL changed time:", "SIL Limit:",
     {REP_PG4_PG4_TBL2, 5, "SIL Percent fail Limit:", "SIL Consecutive miss Limit:", 12}},
    {"Register=65", "SDA=", false, 2, 10.0, 2, 3, "SDA", "SDA changed time:", "SDA Limit:",
     {REP_PG4_PG4_TBL2, 6, "SDA Percent fail Limit:", "SDA Consecutive miss Limit:", 13}},
};

struct CategoryState {
  PassTally tally;
  // 99 means no value has been judged yet, so the first value can never count as changed.
  int previous = 99;  // none yet
  double previous_time = 0.0;
};

// NIC reads up to nine leading decimal digits after the label ("NIC=8;" gives 8) and fails when
// the value does not start with a digit. The other categories take the hexadecimal code of the
// item's value.
bool read_value(std::string_view decoded, const Category& c, long& v) {
  std::string_view value;
  if (c.decimal) {
    const std::size_t at = decoded.find(c.label);
    if (at == std::string_view::npos) return false;
    value = decoded.substr(at + std::string_view(c.label).size());
    if (value.empty() || value[0] < '0' || value[0] > '9') return false;
    v = 0;
    for (std::size_t i = 0; i < value.size() && i < 9 && value[i] >= '0' && value[i] <= '9'; ++i)
      v = v * 10 + (value[i] - '0');
    return true;
  }
  return find_item(decoded, c.label, value) == ItemFind::Found && item_code(value, v);
}

void judge(const Category& c, CategoryState& s, IntegrityStat& stat, long v, double now) {
  // Example with NACp (minimum 8, interval 10): 9 at 100 s and then 8 at 115 s is a change (15 >
  // 10), so it is a miss. The same 8 at 105 s would be good.
  const bool changed = s.previous != 99 && v != s.previous && now - s.previous_time > c.interval;
  if (v >= c.minimum && !changed) {
    s.tally.good(now);
  } else {
    s.tally.miss(now);
    // A value that both changed and lies below the minimum logs only the change finding, with the
    // elapsed time as its value.
    if (changed)
      log_failed_item(kIntegrityRules.source, c.change_item, 0.0, c.interval, now - s.previous_time, "", 1);
    else
      log_failed_item(kIntegrityRules.source, c.limit_item, c.low, c.high, static_cast<double>(v), "", 0);
  }
  // Every judged value enters the statistics, whether it failed or not.
  stat.sum += static_cast<double>(v);
  stat.count += 1.0;
  if (static_cast<double>(v) < stat.min) stat.min = static_cast<double>(v);
  if (static_cast<double>(v) > stat.max) stat.max = static_cast<double>(v);
  s.previous = static_cast<int>(v);
  s.previous_time = now;
}

void write_statistics(const Category& c, const IntegrityStat& stat) {
  const int panel = panels.REP_PG4;
  const int col = c.column.column;
  // The average is rounded half up to one decimal: a sum of 23 over 3 values gives floor(76.67 +
  // 0.5) / 10 = 7.7.
  const double average = stat.count != 0.0 ? std::floor(10.0 * stat.sum / stat.count + 0.5) / 10.0 : 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", average);
  ui::set_cell_value(panel, REP_PG4_PG4_TBL3, ui::Cell{col, 2}, text);
  // With no data, min and max still show their starting 99 and 0.
  std::snprintf(text, sizeof text, "%.0f", stat.min);
  ui::set_cell_value(panel, REP_PG4_PG4_TBL3, ui::Cell{col, 3}, text);
  std::snprintf(text, sizeof text, "%.0f", stat.max);
  ui::set_cell_value(panel, REP_PG4_PG4_TBL3, ui::Cell{col, 4}, text);
  // The verdict compares the rounded average with the minimum, not the single values.
  const bool passed = stat.count > 0.0 && average >= c.minimum;
  for (int row = 2; row <= 4; ++row) set_pass_fail_cell(panel, REP_PG4_PG4_TBL3, col, row, 0, passed ? 1 : 0);
  if (passed) return;
  if (stat.count != 0.0)
    log_failed_item(kIntegrityRules.source, c.limit_item, c.minimum, 0.0, average, "", 1);
  else
    log_failed_item(kIntegrityRules.source, c.name, 0.0, 0.0, 0.0, "No data found.", 0);
  // The flag row comes from the category's column, 9 to 13.
  failed_test_flags[c.column.flag_row] = 1;
}

}  // namespace

const char* check_integrity_accuracy(const char* path, int start_line, int, int stop_line) {
  PassReader reader(path, start_line, stop_line);
  if (!reader.is_open()) return kPassOpenError;
  CategoryState state[kIntegrityCategories];
  for (IntegrityStat& s : integrity_statistics) s = IntegrityStat{};
  // Operational status first (NACp, SIL, SDA), then position (NIC), then velocity (NACv).
  static constexpr int kOrder[] = {kIntegrityNacp, kIntegritySil, kIntegritySda, kIntegrityNic, kIntegrityNacv};
  while (reader.next()) {
    const std::string_view d = reader.decoded_view();
    const std::string_view reg = d.substr(0, 11);
    for (const int i : kOrder) {
      const Category& c = kCategories[i];
      long v = 0;
      if (reg == c.reg && read_value(d, c, v)) judge(c, state[i], integrity_statistics[i], v, reader.now());
    }
    reader.done_with_line();
  }
  if (reader.cancelled()) return kPassCancelled;
  // Tallies are closed and written in IntegrityCategory order, not in kOrder.
  for (int i = 0; i < kIntegrityCategories; ++i) {
    state[i].tally.end(reader.now());
    write_tally_block(state[i].tally, kCategories[i].column, kIntegrityRules);
  }
  for (int i = 0; i < kIntegrityCategories; ++i) write_statistics(kCategories[i], integrity_statistics[i]);
  return kPassOk;
}

}  // namespace varnel
