/*
 * Runs the consistency checks of one captured range. Emitter category and Mode 3/A must not
 * change, the flight ID must pass ten checks against the registration mark and country looked up
 * from the ICAO address, and air on ground is judged from which registers appear.
 * check_other_items reads each line through PassReader and dispatches on its "Register=XX" prefix
 * to checkers sharing one OtherChecksPass, which holds a PassTally per check and the last values
 * seen. After all lines are read, every check but air on ground is written as a tally block, and
 * air on ground is judged against a 35 limit on its max_gap.
 */
#include "app/dynamic_analysis/pass_other.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/capture/capture_text.h"
#include "app/capture/icao_address.h"
#include "app/core/error_log.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/dynamic_analysis/pass_frame.h"
#include "app/dynamic_analysis/report_cells.h"
#include "app/static_analysis/finding_log.h"
#include "app/ui/dynamic_report_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr char kCheckSource[] = "Other checks";
constexpr PassRules kOtherRules{"Other Checks", "100.00%", 2.0, 10};
constexpr double kAirOnGroundGapLimit = 35.0;
constexpr int kAirOnGroundFlag = 16;
// kNoneSeen marks a previous value not yet set, and kNoFlightId plays the same role for the
// previous flight ID.
constexpr int kNoneSeen = -9999;
constexpr char kNoFlightId[] = "XXXXXXXX";
// Only the first 8 characters of a trimmed flight ID are checked.
constexpr std::size_t kFlightIdLength = 8;

// Indexes OtherChecksPass::tallies. kAirOnGround sits last so kOtherColumns can stop just before
// it.
enum Tally {
  kEmitter,
  kModeA,
  kFlightId,
  kMismatch,
  kNonUs,
  kNoN,
  kOnlyN,
  kPartial,
  kSpaces,
  kAllSpaces,
  kIllegal,
  kUnavailable,
  kAirOnGround,
  kTallyCount
};

// Sized kAirOnGround, so it holds a column for every tally but air on ground. Entries follow Tally
// order, and all flight-ID columns share flag 19.
constexpr TallyColumn kOtherColumns[kAirOnGround] = {
    {REP_PG4_PG4_TBL5, 2,
     "Emitter Category Percent fail Limit:", "Emitter Category Consecutive miss Limit:", 17},
    {REP_PG4_PG4_TBL5, 3, "Mode 3/A Percent fail Limit:", "Mode 3/A Consecutive miss Limit:", 18},
    {REP_PG4_PG4_TBL6, 2, "Flight ID Percent fail Limit:", "Flight ID Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 3,
     "Flight ID Mismatch Percent fail Limit:", "Flight ID Mismatch Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 4,
     "Flight ID Non-US Percent fail Limit:", "Flight ID Non-US Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 5, "Flight ID No N Percent fail Limit:", "Flight ID No N Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 6,
     "Flight ID Only N Percent fail Limit:", "Flight ID Only N Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 7,
     "Flight ID Partial Percent fail Limit:", "Flight ID Partial Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 8,
     "Flight ID Spaces Percent fail Limit:", "Flight ID Spaces Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 9,
     "Flight ID All Spaces Percent fail Limit:", "Flight ID All Spaces Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 10, "Flight ID Illegal Character Percent fail Limit:",
     "Flight ID Illegal Character Consecutive miss Limit:", 19},
    {REP_PG4_PG4_TBL6, 11, "Flight ID Unavailable Character Percent fail Limit:",
     "Flight ID Unavailable Character Consecutive miss Limit:", 19},
};

struct OtherChecksPass {
  PassTally tallies[kTallyCount];
  // Start at the sentinels so the first value seen counts good and becomes the reference.
  long previous_category = kNoneSeen;
  long previous_mode_a = kNoneSeen;
  std::string previous_flight_id = kNoFlightId;
  // Keeps the last subtype parsed from a register 65 message, reused when a later one has no "("
  // after its subtype.
  long surface_subtype = 0;
};

// What the flight-ID checks look at in one identification message.
struct Identification {
  std::string flight_id;
  std::string mark;
  std::string country;
  std::string previous;
  std::string expected;  // of the mismatch check
  // form and code come from classify_flight_id on the flight ID. The checks compare form against 0
  // and 1 and code against 1, 2, 4 and 5, and compare mark_code the same way for the mark.
  int form = 2;
  int code = 0;       // of the flight ID
  int mark_code = 0;  // of the registration mark
  bool military = false;
};

// CountedGood is returned by a check that does not apply to the message.
enum class Verdict { Good, Miss, CountedGood };

void text_line(const char* source, const char* item, const std::string& result) {
  log_failed_item(source, item, 0, 0, 0, result.c_str(), 0);
}

Verdict miss_if(bool failed) { return failed ? Verdict::Miss : Verdict::Good; }

// True only for non-military aircraft whose mark is coded 3 or has 7 or more characters, or whose
// form 1 flight ID has 7 or more characters.
bool flight_id_malformed(const Identification& m) {
  return !m.military &&
         (m.mark_code == 3 || m.mark.size() >= 7 || (m.form == 1 && m.flight_id.size() >= 7));
}

// The ten flight-ID checks in their order: verdict, and the finding of a miss.
struct FlightIdCheck {
  Tally tally;
  Verdict (*judge)(const Identification&);
  void (*log)(const Identification&);
};
// Every check runs on every identification message, in this order, and log is called only on a
// miss. An empty country fails Non-US, and an empty flight ID fails both Only N and All Spaces.
// The illegal and unavailable checks fail on the flight ID's own code 2 or 1 for any aircraft, but
// on the mark's code only for non-military ones.
constexpr FlightIdCheck kFlightIdChecks[] = {
    {kFlightId,
     [](const Identification& m) {
       if (flight_id_malformed(m)) return Verdict::Miss;
       return miss_if(m.previous != kNoFlightId && m.previous != m.flight_id);
     },
     [](const Identification& m) {
       // Picks the same cause flight_id_malformed tests, in its order, and otherwise reports a
       // change from the previous flight ID.
       if (!m.military && m.mark_code == 3) text_line(kCheckSource, "Flight ID Zero precedes number", m.mark);
       else if (!m.military && m.mark.size() >= 7) text_line(kCheckSource, "Flight ID too long", m.mark);
       else if (!m.military && m.form == 1 && m.flight_id.size() >= 7)
         text_line(kCheckSource, "Flight ID too long", m.flight_id);
       else text_line("Other checks Flight ID changed:", m.previous.c_str(), m.flight_id);
     }},
    {kMismatch,
     [](const Identification& m) {
       // Military aircraft are always checked, and others only when their flight ID has form 1.
       if (!m.military && m.form != 1) return Verdict::CountedGood;
       // Passes when the expected text occurs anywhere in the flight ID, so an empty expected text
       // always passes.
       return miss_if(m.flight_id.find(m.expected) == std::string::npos);
     },
     [](const Identification& m) {
       text_line("Other checks Flight ID mismatch BDS 0,8:", m.flight_id.c_str(), m.expected);
     }},
    {kNonUs, [](const Identification& m) { return miss_if(m.country.find("United States") == std::string::npos); },
     [](const Identification& m) { text_line(kCheckSource, "Flight ID Non-US", m.country); }},
    {kNoN,
     [](const Identification& m) {
       // Applies only to non-military form 1 flight IDs. Both the mark and the flight ID must
       // begin with "N", so an empty one of either is a miss.
       if (m.military || m.form != 1) return Verdict::CountedGood;
       return miss_if(m.mark.empty() || m.mark[0] != 'N' || m.flight_id.empty() || m.flight_id[0] != 'N');
     },
     [](const Identification& m) { text_line("Other checks Flight ID No N BDS 0,8:", m.flight_id.c_str(), m.mark); }},
    {kOnlyN,
     [](const Identification& m) { return miss_if(m.flight_id.find_first_not_of('N') == std::string::npos); },
     [](const Identification& m) { text_line(kCheckSource, "Flight ID Only N BDS 0,8", m.flight_id); }},
    {kPartial,
     [](const Identification& m) {
       // Applies only to non-military form 0 flight IDs, which miss when classify_flight_id coded
       // them 4 or 5.
       if (m.military || m.form != 0) return Verdict::CountedGood;
       return miss_if(m.code == 4 || m.code == 5);
     },
     [](const Identification& m) {
       text_line("Other checks Flight ID Partial BDS 0,8:", m.flight_id.c_str(), m.mark);
     }},
    {kSpaces,
     [](const Identification& m) {
       if (m.military) return Verdict::CountedGood;
       return miss_if(m.flight_id.find(' ') != std::string::npos);
     },
     [](const Identification& m) { text_line(kCheckSource, "Flight ID Spaces BDS 0,8", m.flight_id); }},
    {kAllSpaces, [](const Identification& m) { return miss_if(m.flight_id.empty()); },
     [](const Identification& m) { text_line(kCheckSource, "Flight ID All Spaces BDS 0,8", m.flight_id); }},
    {kIllegal, [](const Identification& m) { return miss_if((!m.military && m.mark_code == 2) || m.code == 2); },
     [](const Identification& m) {
       text_line("Other checks Flight ID Illegal Char BDS 0,8:", m.flight_id.c_str(), m.mark);
     }},
    {kUnavailable, [](const Identification& m) { return miss_if((!m.military && m.mark_code == 1) || m.code == 1); },
     [](const Identification& m) {
       text_line("Other checks Flight ID Unavailable Char BDS 0,8:", m.flight_id.c_str(), m.mark);
     }},
};

// A value that must not change during the flight: the first one seen sets it.
void unchanged_value(PassTally& tally, long& previous, long value, const char* label, double now) {
  // Example: values 3, 3, 5, 5 give good, good, miss, good. previous is replaced by each value, so
  // one change counts once and the new value becomes the reference.
  if (previous == kNoneSeen || previous == value) {
    tally.good(now);
  } else {
    tally.miss(now);
    // The log carries the old value as the low bound and the new one as the value.
    log_failed_item(kCheckSource, label, previous, 0, value, "", 0);
  }
  previous = value;
}

void emitter_category(OtherChecksPass& p, std::string_view d, double now) {
  long code = 0;
  // Messages without a readable "ADS-B Emitter Cat=" leave both the tally and the reference value
  // untouched.
  if (!find_item_code(d, "ADS-B Emitter Cat=", code)) return;
  unchanged_value(p.tallies[kEmitter], p.previous_category, code, "Emitter Cat changed (Previous value):", now);
}

void flight_id_checks(OtherChecksPass& p, std::string_view d, const char* address, double now) {
  const std::size_t at = d.find("Aircraft ID=");
  if (at == std::string_view::npos) return;
  // Copies at most 63 characters after the 12-character "Aircraft ID=" label into a terminated
  // buffer, so quotes can be stripped before trimming.
  char text[64];
  const std::string_view rest = d.substr(at + 12);
  const std::size_t n = std::min(rest.size(), sizeof text - 1);
  std::memcpy(text, rest.data(), n);
  text[n] = '\0';
  strip_char(text, '"');
  Identification m;
  m.flight_id = std::string(trim(text).substr(0, kFlightIdLength));
  m.code = classify_flight_id(m.flight_id, &m.form);
  char mark[kIcaoMarkSize] = {0}, country[kIcaoCountrySize] = {0};
  // The address is read as hexadecimal and masked to its low 24 bits before the lookup fills the
  // mark and country buffers.
  lookup_icao_address(static_cast<int32_t>(std::strtol(address, nullptr, 16) & 0xFFFFFF), mark, country);
  m.mark = std::string(trim(mark));
  m.country = country;
  int mark_form = 2;
  m.mark_code = classify_flight_id(m.mark, &mark_form);
  m.military = aircraft_summary.military != 0;
  // Military aircraft are checked against the flight ID in aircraft_summary, and others against
  // the looked-up registration mark.
  m.expected = m.military ? std::string(trim(aircraft_summary.flight_id)) : m.mark;
  m.previous = p.previous_flight_id;
  for (const FlightIdCheck& check : kFlightIdChecks) {
    PassTally& tally = p.tallies[check.tally];
    switch (check.judge(m)) {
      case Verdict::Good: tally.good(now); break;
      // A message the check does not apply to neither ends nor breaks a run of failures.
      case Verdict::CountedGood: ++tally.good_count; break;
      case Verdict::Miss:
        tally.miss(now);
        check.log(m);
        break;
    }
  }
  // Updated after all ten checks, so the change check compares against the flight ID of the
  // previous identification message.
  p.previous_flight_id = m.flight_id;
}

void mode_a(OtherChecksPass& p, std::string_view d, double now) {
  long value = 0;
  if (!find_item_code(d, "Mode A=", value)) return;
  PassTally& tally = p.tallies[kModeA];
  // A zero Mode 3/A is a miss against 1 to 4095 and returns early, so it never becomes the
  // reference value for the change check.
  if (value == 0) {
    tally.miss(now);
    log_failed_item(kCheckSource, "Mode 3/A Limit:", 1, 4095, 0, "", 0);
    return;
  }
  unchanged_value(tally, p.previous_mode_a, value, "Mode 3/A Changed value:", now);
}

void surface_status(OtherChecksPass& p, std::string_view d, double now) {
  const std::size_t at = find_nocase(d, "Subtype Code=");
  if (at == std::string_view::npos) return;
  // 13 is the length of "Subtype Code=". The subtype is read as decimal up to the next "(".
  const std::size_t from = at + 13;
  const std::size_t paren = d.find('(', from);
  if (paren != std::string_view::npos)
    p.surface_subtype = std::strtol(std::string(d.substr(from, paren - from)).c_str(), nullptr, 10);
  PassTally& tally = p.tallies[kAirOnGround];
  // Subtype 1 is a miss for air on ground. Any other subtype counts good, including the 0 held
  // before any subtype is read.
  if (p.surface_subtype == 1) {
    tally.miss(now);
    text_line(kCheckSource, "Air on Gnd", "BDS 65 indicates subtype 1");
  } else {
    tally.good(now);
  }
}

void write_other_checks_results(OtherChecksPass& p, double now) {
  // Every tally but air on ground gets a standard block from kOtherColumns.
  for (int i = 0; i < kAirOnGround; ++i) {
    p.tallies[i].end(now);
    write_tally_block(p.tallies[i], kOtherColumns[i], kOtherRules);
  }
  // Air on ground is judged by its longest stretch alone.
  PassTally& t = p.tallies[kAirOnGround];
  t.end(now);
  const TallyColumn column{REP_PG4_PG4_TBL7, 2, "", "", kAirOnGroundFlag};
  write_tally_cells(t, column, kOtherRules);
  // Passes only with at least one air-on-ground report and a max_gap below 35. Example: a max_gap
  // of 40 fails, logs 35 as the limit and 40 as the value, and sets flag 16.
  const bool passed = t.total() >= 1 && t.max_gap < kAirOnGroundGapLimit;
  // Rows 2 to 4 of column 2 in table PG4_TBL7 all get the same pass or fail mark.
  for (int row = 2; row <= 4; ++row) set_pass_fail_cell(panels.REP_PG4, column.table, column.column, row, 0, passed ? 1 : 0);
  if (passed) return;
  // With no reports at all, the pass fails and sets the flag without logging a limit.
  if (t.total() >= 1)
    log_failed_item(kOtherRules.source, "Air on Ground Max Delta Time:", kAirOnGroundGapLimit, 0, t.max_gap,
                    "", 1);
  failed_test_flags[kAirOnGroundFlag] = 1;
}

}  // namespace

const char* check_other_items(const char* path, int start_line, int, int stop_line) {
  PassReader reader(path, start_line, stop_line);
  if (!reader.is_open()) return kPassOpenError;
  OtherChecksPass p;
  while (reader.next()) {
    const std::string_view d = reader.decoded_view();
    const double now = reader.now();
    const std::string_view reg = d.substr(0, 11);
    // A register 08 line feeds both the emitter check and the flight-ID checks. Register 05 lines
    // count good for air on ground, and register 06 lines miss it.
    if (reg == "Register=08") {
      emitter_category(p, d, now);
      flight_id_checks(p, d, reader.address(), now);
    } else if (reg == "Register=61") {
      mode_a(p, d, now);
    } else if (reg == "Register=05") {
      p.tallies[kAirOnGround].good(now);
    } else if (reg == "Register=06") {
      p.tallies[kAirOnGround].miss(now);
      text_line(kCheckSource, "Air on Gnd", "BDS 06 present");
    } else if (reg == "Register=65") {
      surface_status(p, d, now);
    }
    reader.done_with_line();
  }
  // A cancelled run writes no results.
  if (reader.cancelled()) return kPassCancelled;
  // Results are closed at the time of the last line read.
  write_other_checks_results(p, reader.now());
  return kPassOk;
}

}  // namespace varnel
