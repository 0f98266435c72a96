/*
 * Judges, line by line over a captured range, whether the messages of five registers carry their
 * required items with usable values, and writes one tally block per item. check_missing_elements
 * reads each line through PassReader, stamps MissingPass::now and dispatches on the "Register=XX"
 * prefix to one checker. Each checker marks the item's PassTally good or missed and logs each
 * miss. Position messages set the altitude kind that later velocity messages use to judge the
 * other altitude through their difference from baro. Tallies are closed and written only after the
 * whole range is read and the pass was not cancelled.
 */
#include "app/dynamic_analysis/pass_missing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/error_log.h"
#include "app/core/helpers.h"
#include "app/dynamic_analysis/pass_frame.h"
#include "app/static_analysis/finding_log.h"
#include "app/ui/dynamic_report_uir.h"

namespace varnel {

namespace {

// Indexes both MissingPass::tally and kMissingColumns, and kMissingItems is their length, so a new
// item goes before it with a matching column entry.
enum MissingItem {
  kMissingNacp,
  kMissingNacv,
  kMissingVelocity,
  kMissingFlightId,
  kMissingModeA,
  kMissingEmitter,
  kMissingBaro,
  kMissingGeo,
  kMissingItems
};

constexpr PassRules kMissingRules{"Missing Element", "100.0%", 2.0, 10};
// Entries must stay in MissingItem order because the array is indexed by it. Each names table
// PG4_TBL1, its column, the two limit labels and the flag value handed to write_tally_block.
constexpr TallyColumn kMissingColumns[kMissingItems] = {
    {REP_PG4_PG4_TBL1, 2, "NACP Percent fail Limit:", "NACP Consecutive miss Limit:", 2},
    {REP_PG4_PG4_TBL1, 3, "NACV Percent fail Limit:", "NACV Consecutive miss Limit:", 1},
    {REP_PG4_PG4_TBL1, 4, "Velocity Percent fail Limit:", "Velocity Consecutive miss Limit:", -1},
    {REP_PG4_PG4_TBL1, 5, "Flight ID Percent fail Limit:", "Flight ID Consecutive miss Limit:", 5},
    {REP_PG4_PG4_TBL1, 6, "Mode 3/A Percent fail Limit:", "Mode 3/A Consecutive miss Limit:", -1},
    {REP_PG4_PG4_TBL1, 7,
     "Emitter Category Percent fail Limit:", "Emitter Category Consecutive miss Limit:", 8},
    {REP_PG4_PG4_TBL1, 8,
     "Barometric Altitude Percent fail Limit:", "Barometric Altitude Consecutive miss Limit:", 6},
    {REP_PG4_PG4_TBL1, 9,
     "Geometric Altitude Percent fail Limit:", "Geometric Altitude Consecutive miss Limit:", 7},
};

// Which altitude the latest position message mapped to. It stays None until a position with type
// code 9 to 18 or 20 to 22 is seen.
enum class AltitudeKind { None, Barometric, Geometric };

// State shared by every checker for one run of the pass.
struct MissingPass {
  PassTally tally[kMissingItems];
  AltitudeKind kind = AltitudeKind::None;
  // Persists across position messages, so a position whose type code has no "(" after it reuses
  // the last type read. The starting 99 maps to AltitudeKind::None.
  int position_type = 99;
  double now = 0.0;

  // Both helpers record the miss at the current line's time and log it under the pass's source
  // name. miss_found logs a text result, and miss_limit logs the allowed range and the value seen.
  void miss_found(MissingItem item, const char* what, const char* result) {
    tally[item].miss(now);
    log_failed_item(kMissingRules.source, what, 0, 0, 0, result, 0);
  }
  void miss_limit(MissingItem item, const char* what, double low, double high, double value) {
    tally[item].miss(now);
    log_failed_item(kMissingRules.source, what, low, high, value, "", 0);
  }
};

// The hexadecimal number between "0x" after `after` and the next ")", all searched
// case-insensitively; fallback when any of them is missing.
long code_after(std::string_view text, std::string_view after, long fallback) {
  std::size_t at = 0;
  // Searches for `after`, then for "0x" beyond it, each in the text left after the previous match.
  // Example: in "Subtype Code=2 (0x2)", at ends just past "0x" and a ")" follows, so item_code is
  // given "0x2)", starting two characters back.
  for (const std::string_view needle : {after, std::string_view("0x")}) {
    const std::size_t k = find_nocase(text.substr(at), needle);
    if (k == std::string_view::npos) return fallback;
    at += k + needle.size();
  }
  if (text.find(')', at) == std::string_view::npos) return fallback;
  long code = 0;
  item_code(text.substr(at - 2), code);
  return code;
}

// A code item judged as missing / out of range / good. Unreadable values are not judged.
enum class Judged { Missing, Code, Unjudged };
// Missing means find_item did not find the label. Unjudged covers a value find_item reports
// unreadable or one item_code cannot convert, and such messages touch no tally.
Judged read_code(std::string_view decoded, std::string_view label, long& code) {
  std::string_view value;
  const ItemFind found = find_item(decoded, label, value);
  if (found == ItemFind::Missing) return Judged::Missing;
  if (found == ItemFind::Unreadable || !item_code(value, code)) return Judged::Unjudged;
  return Judged::Code;
}

void check_nacp(MissingPass& p, std::string_view d) {
  long code = 0;
  switch (read_code(d, "NACp=", code)) {
    case Judged::Missing:
      p.miss_found(kMissingNacp, "NACP Missing:", "NACP not found");
      break;
    case Judged::Code:
      // NACp codes 12 to 15 are misses logged against the range 0 to 11. Every other readable code
      // counts good.
      if (code >= 12 && code <= 15)
        p.miss_limit(kMissingNacp, "NACP Limit:", 0, 11, static_cast<double>(code));
      else
        p.tally[kMissingNacp].good(p.now);
      break;
    case Judged::Unjudged: break;
  }
}

void check_velocity(MissingPass& p, std::string_view d) {
  // Without a readable subtype, the fallback 9 skips the component checks below, while NACv is
  // still judged.
  const long subtype = code_after(d, "Subtype Code=", 9);
  long code = 0;
  switch (read_code(d, "NACv=", code)) {
    case Judged::Missing:
      p.miss_found(kMissingNacv, "NACV Missing", "NACV not found");
      break;
    case Judged::Code:
      if (code >= 5 && code <= 7)
        p.miss_limit(kMissingNacv, "NACV Limit:", 0, 4, static_cast<double>(code));
      else
        p.tally[kMissingNacv].good(p.now);
      break;
    case Judged::Unjudged: break;
  }
  // Each of the three components is judged on its own, so one message can add up to three misses
  // to the velocity tally. A component value of 0 is a miss against 1 to 1023.
  if (subtype == 1 || subtype == 2) {
    // One good report per message with all three components.
    static constexpr std::string_view kComponents[] = {"E/W Velocity=", "N/S Velocity=", "Vertical Rate="};
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string_view label = kComponents[i];
      switch (read_code(d, label, code)) {
        case Judged::Missing: {
          const std::string result = std::string(label.substr(0, label.size() - 1)) + " not found";
          p.miss_found(kMissingVelocity, "Velocity Missing:", result.c_str());
          break;
        }
        case Judged::Code:
          if (code == 0)
            p.miss_limit(kMissingVelocity, "Velocity Limit:", 1, 1023, 0);
          else
            p.tally[kMissingVelocity].good(p.now, i == 2);
          break;
        case Judged::Unjudged: break;
      }
    }
  }
  // The other altitude than the position's own: its difference to the barometric one.
  if (p.kind == AltitudeKind::None) return;
  // Runs only after some position message has set the kind. With no kind, no difference label or
  // an unconvertible number, no altitude tally changes.
  constexpr std::string_view kDiff = "Diff from Baro Alt=";
  const std::size_t at = d.find(kDiff);
  if (at == std::string_view::npos) return;
  long diff = 0;
  if (!item_code(d.substr(at + kDiff.size()), diff)) return;
  // Example: after a position with type code 11 the kind is Barometric, so this difference judges
  // the geometric altitude, and a difference of 0 is a miss against 1 to 127.
  const bool baro_position = p.kind == AltitudeKind::Barometric;
  const MissingItem item = baro_position ? kMissingGeo : kMissingBaro;
  if (diff == 0)
    p.miss_limit(item, baro_position ? "Geometric Altitude Limit:" : "Barometric Altitude Limit:", 1, 127, 0);
  else
    p.tally[item].good(p.now);
}

// False: no type code, the line ends here.
bool check_position(MissingPass& p, std::string_view d) {
  constexpr std::string_view kType = "Type Code=";
  const std::size_t at = d.find(kType);
  if (at == std::string_view::npos) return false;
  // The type number is read as decimal from the text between "Type Code=" and the next "(", at
  // most 16 characters.
  const std::size_t paren = d.find('(', at);
  if (paren != std::string_view::npos) {
    const std::string number(d.substr(at + kType.size(), std::min<std::size_t>(paren - at - kType.size(), 16)));
    p.position_type = static_cast<int>(std::strtol(number.c_str(), nullptr, 10));
  }
  const int t = p.position_type;
  // Type codes 9 to 18 map to Barometric and 20 to 22 to Geometric. For any other type, including
  // 19, no altitude is judged, but the line still counts as handled.
  p.kind = t >= 9 && t <= 18 ? AltitudeKind::Barometric : t >= 20 && t <= 22 ? AltitudeKind::Geometric : AltitudeKind::None;
  if (p.kind == AltitudeKind::None) return true;
  std::string_view value;
  // An absent or unreadable "Altitude=" leaves both altitude tallies unchanged.
  if (find_item(d, "Altitude=", value) != ItemFind::Found) return true;
  const bool baro = p.kind == AltitudeKind::Barometric;
  // An altitude text containing "-1002" or "-1003" is a miss, logged with the range -1000 to
  // 126700 and the number parsed from its first 32 characters. Any other found value is good.
  if (value.find("-1002") != std::string_view::npos || value.find("-1003") != std::string_view::npos) {
    const std::string number(value.substr(0, 32));
    p.miss_limit(baro ? kMissingBaro : kMissingGeo,
                 baro ? "Barometric Altitude Limit (ft):" : "Geometric Altitude Limit (ft):", -1000, 126700,
                 std::strtod(number.c_str(), nullptr));
  } else {
    p.tally[baro ? kMissingBaro : kMissingGeo].good(p.now);
  }
  return true;
}

void check_identification(MissingPass& p, std::string_view d) {
  // The emitter category below is judged against this type code. It is 9 when none is found, which
  // falls to the default case and passes any readable category.
  const long type = code_after(d, "Type Code=", 9);
  constexpr std::string_view kId = "Aircraft ID=";
  const std::size_t at = d.find(kId);
  if (at == std::string_view::npos) {
    p.miss_found(kMissingFlightId, "Aircraft ID Missing", "Aircraft ID not found");
  } else {
    // The identification is the last item, quoted: after the opening quote, up to the
    // text's last character.
    const std::size_t from = std::min(at + kId.size() + 1, d.size());
    // Drops the final character, the closing quote. Example: for `Aircraft ID="AB12  "` at the
    // end, id is `AB12  `. When the label ends the text, from is clamped to its size and id is
    // empty, which counts good.
    const std::string id(d.substr(from, d.size() > from ? d.size() - 1 - from : 0));
    // A "-" or "*" anywhere in the identification is a miss, and its result text is the
    // identification itself.
    if (id.find_first_of("-*") != std::string::npos)
      p.miss_found(kMissingFlightId, "Aircraft ID Unknown Character", id.c_str());
    else
      p.tally[kMissingFlightId].good(p.now);
  }
  long code = 0;
  switch (read_code(d, "Emitter Cat=", code)) {
    case Judged::Missing:
      p.miss_found(kMissingEmitter, "Emitter Category Missing:", "Emitter Category not found");
      break;
    case Judged::Code: {
      // Category sets by type code: D reserved, C surface, B glider to space, A light to rotorcraft.
      bool bad = false;
      int low = 0, high = 0;
      // Type code 1 fails every readable category, logged with a range of 0 to 0. Types 2 and 3
      // fail only the listed codes, type 4 fails only 0, and other types never fail.
      switch (type) {
        case 1: bad = true; break;
        case 2: bad = code == 0 || code == 6 || code == 7; low = 1; high = 5; break;
        case 3: bad = code == 0 || code == 5; low = 1; high = 7; break;
        case 4: bad = code == 0; break;
        default: break;
      }
      if (bad)
        p.miss_limit(kMissingEmitter, "Emitter Category Limit:", low, high, static_cast<double>(code));
      else
        p.tally[kMissingEmitter].good(p.now);
      break;
    }
    case Judged::Unjudged: break;
  }
}

void check_mode_a(MissingPass& p, std::string_view d) {
  long code = 0;
  switch (read_code(d, "Mode A=", code)) {
    case Judged::Missing:
      p.miss_found(kMissingModeA, "Mode 3/A Code Missing:", "Mode 3/A Code not found");
      break;
    case Judged::Code:
      if (code == 0)
        p.miss_limit(kMissingModeA, "Mode 3/A Code Limit:", 1, 4095, 0);
      else
        p.tally[kMissingModeA].good(p.now);
      break;
    case Judged::Unjudged: break;
  }
}

void note_aircraft_tested(const char* address) {
  // Writes only while the error log text is empty, so at most once per run, with the address cut
  // at 32 characters.
  if (error_log_text[0] != '\0') return;
  std::snprintf(error_log_text, kErrorLogTextSize, "Aircraft Tested: %.32s\n", address);
}

}  // namespace

const char* check_missing_elements(const char* path, int start_line, int, int stop_line) {
  PassReader reader(path, start_line, stop_line);
  if (!reader.is_open()) return kPassOpenError;
  MissingPass p;
  while (reader.next()) {
    p.now = reader.now();
    note_aircraft_tested(reader.address());
    const std::string_view d = reader.decoded_view();
    // The first 11 characters, "Register=" and two digits, choose the checker. Lines of other
    // registers only reach done_with_line.
    const std::string_view reg = d.substr(0, 11);
    if (reg == "Register=65") {
      check_nacp(p, d);
    } else if (reg == "Register=09") {
      check_velocity(p, d);
    } else if (reg == "Register=05") {
      // A position line without "Type Code=" continues the loop at once, skipping done_with_line.
      if (!check_position(p, d)) continue;
    } else if (reg == "Register=08") {
      check_identification(p, d);
    } else if (reg == "Register=61") {
      check_mode_a(p, d);
    }
    reader.done_with_line();
  }
  // A cancelled run writes no tally blocks.
  if (reader.cancelled()) return kPassCancelled;
  // Each tally is closed at the time of the last line read before its block is written.
  for (int i = 0; i < kMissingItems; ++i) {
    p.tally[i].end(reader.now());
    write_tally_block(p.tally[i], kMissingColumns[i], kMissingRules);
  }
  return kPassOk;
}

}  // namespace varnel
