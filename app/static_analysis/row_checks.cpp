/*
 * Judges one state's static data tables: each row's expected value is compared with the ADS-B and
 * UAT values decoded into that state's two DecodedParamStore objects. Every check colours the
 * row's alert cell and writes a row result into static_row_results[state]. It also sets the ok
 * flags of the parameters it reads and logs disagreements through log_failed_item. Plain rows are
 * RowCheck entries run by three_source or single_link; address, tail number, altitudes, position
 * error and integrity categories have their own functions. check_static_rows runs everything in
 * table order.
 */
#include "app/static_analysis/row_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/capture/capture_fields.h"
#include "app/capture/code_tables.h"
#include "app/capture/data_tables.h"
#include "app/capture/icao_address.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/static_analysis/finding_log.h"
#include "app/ui/data_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

// Per state, the result of each row, indexed by section and slot; several checks store the cell
// kind itself.
StaticRowResults static_row_results[2];
// Metres from the reference position per link and state, set by judge_position; computed is 1 only
// for slots measured in the latest check.
double position_error_m[kPositionErrorSlots];
int32_t position_error_computed[kPositionErrorSlots];

namespace {

// Column 2 of a data table holds the expected value and column 5 the alert cell.
constexpr int kExpectedColumn = 2;
constexpr int kAlertColumn = 5;
// Compared altitudes may differ by up to 125 ft.
constexpr int32_t kAltitudeToleranceFt = 125;

enum Table : int { kAddressTable, kPhysicalTable, kPositionTable, kQualityTable };
enum class Section : int { Identification, Physical, Position, Quality };
enum class Empty : int { Text, Trimmed, Blank, TextOrBlank };
enum class Equal : int { Whole, NoCase, Contains, FirstSixIfNoExpected, DigitZero, Heading };
enum class OkRule : int { Keep, Present, PresentAbove1 };
enum class Rule : int { ThreeSource, AdsbOnly, UatOnly };
enum class Link : int { Adsb, Uat };

// One table-driven row: its table and row, the decoded parameter, the routine that judges it, its
// empty, equality and ok rules, its finding items and its result slot.
struct RowCheck {
  Table table;
  int row;
  ParamGroup group;
  int record;
  Rule rule;
  Empty empty;
  Equal equal;
  OkRule ok;
  const char* mismatch;
  const char* missing;        // nullptr: no finding when nothing was captured
  const char* link_mismatch;  // nullptr: the mismatch item
  Section section;
  int slot;
  // Ground texts that are not the airborne ones with "Ground" in front.
  const char* ground_mismatch = nullptr;
  const char* ground_missing = nullptr;
  const char* ground_link_mismatch = nullptr;
};

// An integrity row judged by check_category: expected_code turns the operator's text into a code,
// and a link is ok only with a value of at least limit.
struct CategoryRow {
  int row;
  int record;
  int (*expected_code)(const char*);
  int32_t limit;
  const char* limit_item;
  const char* missing;
  const char* link_mismatch;
  const char* ground_link_mismatch;
  int slot;
};

int nic_code(const char* text) { return leading_int(text); }

struct Context {
  int state;
  DecodedParamStore* adsb;
  DecodedParamStore* uat;
  StaticRowResults* results;
  // Four tables per state: state 1's quality table, for instance, is index 7.
  int panel(Table t) const { return data_table_panel(state * 4 + t); }
};

// Ground items come from the ground override, else from the airborne text with "Airborne"
// replaced: "Airborne Vertical Rate" becomes "Ground Vertical Rate". Texts without that prefix
// stay as they are.
std::string item_text(const Context& c, const char* airborne, const char* ground) {
  if (c.state == kAirborne) return airborne;
  if (ground != nullptr) return ground;
  std::string_view a(airborne);
  constexpr std::string_view kAir = "Airborne";
  if (a.substr(0, kAir.size()) == kAir) return "Ground" + std::string(a.substr(kAir.size()));
  return airborne;
}

void finding(const char* source, const std::string& item, const std::string& result) {
  // The zeros only show if result is empty; the line then reads "source item 0; Result: 0".
  log_failed_item(source, item.c_str(), 0, 0, 0, result.c_str(), 0);
}

template <typename... A>
std::string fmt(const char* format, A... args) {
  char buffer[512];
  // Output longer than 511 characters is cut by snprintf.
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

std::string read_expected(int panel, int row) {
  std::string text;
  ui::get_cell_value(panel, kDataTableControl, {kExpectedColumn, row}, text);
  if (text.size() > 200) text.resize(200);
  return text;
}

void mark(int panel, int row, int kind) { set_cell_status(panel, kDataTableControl, kAlertColumn, row, kind); }

int32_t* slot_of(StaticRowResults& r, Section s, int i) {
  switch (s) {
    case Section::Identification: return &r.identification[i];
    case Section::Physical: return &r.physical[i];
    case Section::Position: return &r.position[i];
    case Section::Quality: return &r.quality[i];
  }
  return &r.identification[0];
}

// Blank counts a text as empty only when it starts with a blank, so an empty string is compared
// like a value; TextOrBlank takes "" or a single blank.
bool is_empty(const std::string& text, Empty rule) {
  switch (rule) {
    case Empty::Text: return text.empty();
    case Empty::Trimmed: return trim(text).empty();
    case Empty::Blank: return !text.empty() && text[0] == ' ';
    case Empty::TextOrBlank: return text.empty() || text == " ";
  }
  return false;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && contains_nocase(a, b);
}

// Headings are compared as numbers: the codec gives decimals, the keypad whole degrees
// from -180 to 180.
bool same_heading(std::string_view a, std::string_view b) {
  double x = 0, y = 0;
  // If either text does not start with a number, the texts are compared whole. Otherwise the
  // difference wraps at 360: 179.8 and -179.9 are 359.7 apart, which folds to 0.3 and passes
  // within half a degree.
  if (!leading_real(a, x) || !leading_real(b, y)) return a == b;
  double d = std::fmod(std::fabs(x - y), 360.0);
  if (d > 180.0) d = 360.0 - d;
  return d <= 0.5;
}

// Equality of a reference text with one compared text; `expected` tells whether the
// reference is the operator's value or (with no expected value) the ADS-B text.
bool equal_texts(Equal rule, std::string_view ref, std::string_view other, bool expected) {
  switch (rule) {
    case Equal::Whole:
    case Equal::DigitZero: return ref == other;
    case Equal::NoCase: return equal_nocase(ref, other);
    // Contains hands the texts to contains_nocase in opposite orders, depending on whether the
    // reference is the expected value or the ADS-B text. FirstSixIfNoExpected compares whole texts
    // against an expected value but only the first six characters of two link texts.
    case Equal::Contains: return expected ? contains_nocase(other, ref) : contains_nocase(ref, other);
    case Equal::FirstSixIfNoExpected: return expected ? ref == other : ref.substr(0, 6) == other.substr(0, 6);
    case Equal::Heading: return same_heading(ref, other);
  }
  return false;
}

bool starts_zero(std::string_view t) { return !t.empty() && t[0] == '0'; }

void set_ok(DecodedParam& p, OkRule rule) {
  if (rule == OkRule::Present) p.ok = p.present;
  // Keep leaves ok as it was; PresentAbove1 needs the parameter present with a value above 1.
  if (rule == OkRule::PresentAbove1) p.ok = p.present && p.value > 1 ? 1 : 0;
}

void three_source(const Context& c, const RowCheck& r, int panel, const std::string& expected, int32_t& result) {
  DecodedParam& a = *c.adsb->record(r.group, r.record);
  DecodedParam& u = *c.uat->record(r.group, r.record);
  set_ok(a, r.ok);
  set_ok(u, r.ok);
  // Zeros only match loosely when airborne; on the ground DigitZero rows compare whole texts.
  const Equal eq = r.equal == Equal::DigitZero && c.state != kAirborne ? Equal::Whole : r.equal;
  const bool zero_rule = eq == Equal::DigitZero;
  int kind = kCellReset;
  const std::string mismatch = item_text(c, r.mismatch, r.ground_mismatch);
  // With no expected value the links are compared with each other, and only when both are present;
  // otherwise the cell is reset.
  if (is_empty(expected, r.empty)) {
    if (a.present && u.present) {
      const bool same = equal_texts(eq, a.text, u.text, false) || (zero_rule && starts_zero(a.text) && starts_zero(u.text));
      kind = same ? kCellPass : kCellFail;
      if (!same) {
        const std::string item = r.link_mismatch != nullptr ? item_text(c, r.link_mismatch, r.ground_link_mismatch) : mismatch;
        finding("ADS-B/UAT", item, fmt("%s, %s", a.text, u.text));
      }
    }
  } else {
    const std::string_view e = expected;
    auto eq_link = [&](const DecodedParam& p) { return equal_texts(eq, e, p.text, true); };
    // all_zero passes a zero expected value against zero link texts of another form: expected "0"
    // with ADS-B "00" and UAT "0.0" passes though no two texts are equal.
    const bool all_zero = zero_rule && starts_zero(e) && (!a.present || starts_zero(a.text)) && (!u.present || starts_zero(u.text));
    kind = kCellFail;
    if (a.present && u.present) {
      if ((eq_link(a) && eq_link(u)) || all_zero) kind = kCellPass;
      else finding("User-defined/ADS-B/UAT", mismatch, fmt("%s, %s, %s", expected.c_str(), a.text, u.text));
    } else if (a.present || u.present) {
      const DecodedParam& p = a.present ? a : u;
      if (eq_link(p) || all_zero) kind = kCellPass;
      else finding(a.present ? "User-defined/ADS-B" : "User-defined/UAT", mismatch, fmt("%s, %s", expected.c_str(), p.text));
    } else if (r.missing != nullptr) {
      finding("ADS-B/UAT", item_text(c, r.missing, r.ground_missing), "Missing");
    }
  }
  mark(panel, r.row, kind);
  result = kind;
}

void single_link(const Context& c, const RowCheck& r, int panel, const std::string& expected, int32_t& result) {
  const bool uat = r.rule == Rule::UatOnly;
  DecodedParam& p = *(uat ? c.uat : c.adsb)->record(r.group, r.record);
  set_ok(p, r.ok);
  int kind = kCellReset;
  // A single-link row is only judged against an expected value; with none, its cell is reset
  // whatever was captured.
  if (!is_empty(expected, r.empty)) {
    kind = kCellFail;
    if (!p.present) {
      finding(uat ? "UAT" : "ADS-B", item_text(c, r.missing, r.ground_missing), "Missing");
    } else if (equal_texts(r.equal, expected, p.text, true)) {
      kind = kCellPass;
    } else {
      finding(uat ? "User-defined/UAT" : "User-defined/ADS-B", item_text(c, r.mismatch, r.ground_mismatch),
              fmt("%s, %s", expected.c_str(), p.text));
    }
  }
  mark(panel, r.row, kind);
  result = kind;
}

using G = ParamGroup;
constexpr auto kId = Section::Identification;
constexpr auto kPhys = Section::Physical;
constexpr auto kPos = Section::Position;
constexpr auto kQual = Section::Quality;

// The rows of the shared rules, in the order they are checked within their table.
const RowCheck kAddressRowsA[] = {
    {kAddressTable, 3, G::Address, kFlightId, Rule::ThreeSource, Empty::Trimmed, Equal::FirstSixIfNoExpected,
     OkRule::Present, "Airborne Callsign Mismatch", nullptr, nullptr, kId, 2},
    {kAddressTable, 4, G::Address, kModeACode, Rule::ThreeSource, Empty::Text, Equal::Whole, OkRule::Present,
     "Airborne Mode 3/A Code Mismatch", nullptr, nullptr, kId, 5},
    {kAddressTable, 9, G::Address, kMopsVersion, Rule::AdsbOnly, Empty::Blank, Equal::Whole, OkRule::PresentAbove1,
     "Airborne ADS-B MOPS Version Mismatch", "Airborne ADS-B MOPS Version", nullptr, kId, 6},
    {kAddressTable, 10, G::Address, kMopsVersion, Rule::UatOnly, Empty::Blank, Equal::Whole, OkRule::PresentAbove1,
     "Airborne UAT MOPS Version Mismatch", "Airborne UAT MOPS Version", nullptr, kId, 7},
    {kAddressTable, 5, G::Address, kUatIn, Rule::ThreeSource, Empty::Blank, Equal::Whole, OkRule::Keep,
     "Airborne UAT IN Mismatch", nullptr, nullptr, kId, 3},
    {kAddressTable, 6, G::Address, kEsIn, Rule::ThreeSource, Empty::Blank, Equal::Whole, OkRule::Present,
     "Airborne 1090ES IN Mismatch", nullptr, nullptr, kId, 4},
};

const RowCheck kEmitterRow = {kPhysicalTable, 1, G::Physical, kEmitterCategory, Rule::ThreeSource, Empty::Blank,
                              Equal::Contains, OkRule::Present, "Airborne Emitter Category Mismatch", nullptr, nullptr,
                              kPhys, 0};
// check_size judges this row, first failing a zero length/width.
const RowCheck kSizeRow = {kPhysicalTable, 2, G::Physical, kLengthWidth, Rule::ThreeSource, Empty::Blank,
                           Equal::Whole, OkRule::Keep, "Airborne Aircraft Length/Width Mismatch",
                           "Airborne Aircraft Length/Width", nullptr, kPhys, 1};
// The antenna offsets take an empty text or a single blank as no expected value.
const RowCheck kAntennaRows[] = {
    {kPhysicalTable, 3, G::Physical, kAntennaLonOffset, Rule::ThreeSource, Empty::TextOrBlank, Equal::Whole,
     OkRule::Keep, "Airborne Aircraft Longitudinal GPS Position Mismatch",
     "Airborne Aircraft Longitudinal GPS Position", nullptr, kPhys, 2},
    {kPhysicalTable, 4, G::Physical, kAntennaLatOffset, Rule::ThreeSource, Empty::TextOrBlank, Equal::Whole,
     OkRule::Keep, "Airborne Aircraft Lateral GPS Position Mismatch", "Airborne Aircraft Lateral GPS Position",
     nullptr, kPhys, 3},
};

const RowCheck kAirGroundRow = {kPositionTable, 1, G::Position, kAirGroundState, Rule::ThreeSource, Empty::Blank,
                                Equal::NoCase, OkRule::Keep, "Airborne Air/Ground State Mismatch",
                                "Airborne Air/Ground State", nullptr, kPos, 0};
// Heading rows use only the ADS-B link and compare as numbers.
const RowCheck kMotionRowsA[] = {
    {kPositionTable, 4, G::Position, kVerticalRate, Rule::ThreeSource, Empty::Text, Equal::DigitZero,
     OkRule::Present, "Airborne Vertical Rate Mismatch", "Airborne Vertical Rate", nullptr, kPos, 3},
    {kPositionTable, 5, G::Position, kTrueHeading, Rule::AdsbOnly, Empty::Text, Equal::Heading, OkRule::Keep,
     "Airborne True Heading Mismatch", "Airborne True Heading", nullptr, kPos, 4},
    {kPositionTable, 6, G::Position, kMagneticHeading, Rule::AdsbOnly, Empty::Text, Equal::Heading, OkRule::Keep,
     "Airborne Magnetic Heading Mismatch", "Airborne Magnetic Heading", nullptr, kPos, 5},
};
// The velocity rows carry their own ground texts because their airborne items start with "Airborne
// Ground", which the prefix swap would turn into "Ground Ground".
const RowCheck kMotionRowsB[] = {
    {kPositionTable, 9, G::Position, kTrueAirspeed, Rule::AdsbOnly, Empty::Text, Equal::Whole, OkRule::Present,
     "Airborne True Airspeed Mismatch", "Airborne True Airspeed", nullptr, kPos, 8},
    {kPositionTable, 10, G::Position, kIndicatedAirspeed, Rule::AdsbOnly, Empty::Text, Equal::Whole,
     OkRule::Present, "Airborne Indicated Airspeed Mismatch", "Airborne Indicated Airspeed", nullptr, kPos, 9},
    {kPositionTable, 11, G::Position, kVelocityEw, Rule::ThreeSource, Empty::Text, Equal::DigitZero,
     OkRule::Present, "Airborne Ground East/West Velocity Mismatch", "Airborne Ground East/West Velocity", nullptr,
     kPos, 10, "Ground East/West Velocity Mismatch", "Ground East/West Velocity"},
    {kPositionTable, 12, G::Position, kVelocityNs, Rule::ThreeSource, Empty::Text, Equal::DigitZero,
     OkRule::Present, "Airborne Ground North/South Velocity Mismatch", "Airborne Ground North/South Velocity",
     nullptr, kPos, 11, "Ground North/South Velocity Mismatch", "Ground North/South Velocity"},
};

// The third item is the link-against-link mismatch text; the last override replaces it on the
// ground for NIC Barometric and SIL Supplement.
const RowCheck kQualityTextRows[] = {
    {kQualityTable, 2, G::Quality, kNicBaro, Rule::ThreeSource, Empty::Blank, Equal::Whole, OkRule::Keep,
     "Airborne NIC Barometric Mismatch", "Airborne NIC Barometric", "Airborne ADS-B and UAT NIC Barometric Mismatch",
     kQual, 0, nullptr, nullptr, "Ground NIC Barometric Mismatch"},
    {kQualityTable, 6, G::Quality, kSilSupplement, Rule::ThreeSource, Empty::Blank, Equal::Whole, OkRule::Keep,
     "Airborne SIL Supplement Mismatch", "Airborne SIL Supplement", "Airborne ADS-B and UAT SIL Supplement Mismatch",
     kQual, 5, nullptr, nullptr, "Ground SIL Supplement Mismatch"},
    {kQualityTable, 8, G::Quality, kGva, Rule::ThreeSource, Empty::Blank, Equal::Contains, OkRule::Keep,
     "Airborne GVA Mismatch", "Airborne GVA", "Airborne GVA Mismatch", kQual, 7},
};

// Rows 1, 3, 4, 5 and 7 of the quality table, each with its parser, limit and quality slot.
const CategoryRow kCategoryRows[] = {
    {1, kNacv, parse_nacv_text, 1, "Airborne NACV Limit", "Airborne NACV", "Airborne ADS-B and UAT NACV Mismatch",
     "Ground ADS-B and UAT NACV Limit", 3},
    {3, kNic, nic_code, 7, "Airborne NIC Limit", "Airborne NIC", "Airborne ADS-B and UAT NIC Mismatch",
     "Ground ADS-B and UAT NIC Limit", 1},
    {4, kNacp, parse_nacp_text, 8, "Airborne NACP Limit", "Airborne NACP", "Airborne ADS-B and UAT NACP Limit",
     nullptr, 2},
    {5, kSda, parse_sda_text, 2, "Airborne SDA Limit", "Airborne SDA", "Airborne ADS-B and UAT SDA Limit", nullptr, 4},
    {7, kSil, parse_sil_text, 3, "Airborne SIL Limit", "Airborne SIL", "Airborne SIL Limit",
     "Ground ADS-B and UAT SIL Limit", 6},
};

void check_row(const Context& c, const RowCheck& r) {
  const int panel = c.panel(r.table);
  // The row's expected cell and result slot go to the routine its rule names.
  std::string expected = read_expected(panel, r.row);
  int32_t& result = *slot_of(*c.results, r.section, r.slot);
  if (r.rule == Rule::ThreeSource) three_source(c, r, panel, expected, result);
  else single_link(c, r, panel, expected, result);
}

// Any link reporting one of these four addresses fails row 1, whatever was expected.
bool incorrect_address(int32_t a) { return a == 0x000000 || a == 0xA00000 || a == 0x123456 || a == 0xFFFFFF; }

void check_address(const Context& c) {
  const int panel = c.panel(kAddressTable);
  DecodedParam& a = c.adsb->mode_s_address();
  DecodedParam& u = c.uat->mode_s_address();
  TailNumberRecord& user = tail_numbers[c.state][kTailUser];
  int32_t& result = c.results->identification[0];
  a.ok = a.present;
  u.ok = u.present;
  const bool bad_a = a.present && incorrect_address(a.address);
  const bool bad_u = u.present && incorrect_address(u.address);
  // A listed address ends the check. Row 1 fails, and each bad link gets a finding and ok 0. The
  // other link gets ok 1 whether present or not.
  if (bad_a || bad_u) {
    mark(panel, 1, kCellFail);
    result = kRowFail;
    for (auto [p, tag] : {std::pair<DecodedParam*, const char*>{&a, "ADS-B"}, {&u, "UAT"}}) {
      if (p->present && incorrect_address(p->address)) {
        p->ok = 0;
        finding(tag, item_text(c, "Airborne Address Incorrect", nullptr), fmt("0x%06X", p->address));
      } else {
        p->ok = 1;
      }
    }
    return;
  }
  const std::string expected = read_expected(panel, 1);
  const std::string mismatch = item_text(c, "Airborne Address Mismatch", nullptr);
  // Fewer than six expected characters means no expected address, so the links are compared with
  // each other; with one missing, rows 1 and 2 are reset. Either way the expected tail cell is
  // cleared and the user tail record marked absent.
  if (expected.size() < 6) {
    if (a.present && u.present) {
      const bool same = a.address == u.address;
      mark(panel, 1, same ? kCellPass : kCellFail);
      result = same ? kRowPass : kRowFail;
      if (!same) finding("ADS-B/UAT", mismatch, fmt("0x%06X, 0x%06X", a.address, u.address));
    } else {
      mark(panel, 1, kCellReset);
      mark(panel, 2, kCellReset);
      result = kRowNotCompared;
      c.results->identification[1] = kRowNotCompared;
    }
    ui::set_cell_value(panel, kDataTableControl, {kExpectedColumn, 2}, "");
    user.present = 0;
    return;
  }
  // The first six characters are read as hex: "A1B2C3xyz" gives 0xA1B2C3.
  const int32_t e = static_cast<int32_t>(std::strtol(expected.substr(0, 6).c_str(), nullptr, 16));
  int kind = kCellFail;
  if (a.present && u.present) {
    if (e == a.address && e == u.address) kind = kCellPass;
    else finding("User-defined/ADS-B/UAT", mismatch, fmt("0x%06X, 0x%06X, 0x%06X", e, a.address, u.address));
  } else if (a.present || u.present) {
    const DecodedParam& p = a.present ? a : u;
    if (e == p.address) kind = kCellPass;
    else finding(a.present ? "User-defined/ADS-B" : "User-defined/UAT", mismatch, fmt("0x%06X, 0x%06X", e, p.address));
  }
  mark(panel, 1, kind);
  result = kind;
  // The tail number derived from the expected address fills row 2's expected cell and the user
  // tail record that check_tail compares next.
  registration_text(e, user.tail_text, sizeof user.tail_text);
  ui::set_cell_value(panel, kDataTableControl, {kExpectedColumn, 2}, user.tail_text);
  user.present = 1;
}

void check_tail(const Context& c) {
  const int panel = c.panel(kAddressTable);
  TailNumberRecord& user = tail_numbers[c.state][kTailUser];
  TailNumberRecord& a = tail_numbers[c.state][kTailAdsb];
  TailNumberRecord& u = tail_numbers[c.state][kTailUat];
  int32_t& result = c.results->identification[1];
  a.ok = a.present;
  u.ok = u.present;
  const TailNumberRecord* texts[3];
  int n = 0;
  const char* tag = nullptr;
  // At least two sources must be present; without the user's, both links are needed.
  if (user.present && a.present && u.present) tag = "User-defined/ADS-B/UAT";
  else if (user.present && a.present) tag = "User-defined/ADS-B";
  else if (user.present && u.present) tag = "User-defined/UAT";
  else if (!user.present && a.present && u.present) tag = "ADS-B/UAT";
  // The user's tail alone fails the row; a single link without it resets the row.
  if (tag == nullptr) {
    const int kind = user.present ? kCellFail : kCellReset;
    mark(panel, 2, kind);
    result = kind;
    return;
  }
  for (const TailNumberRecord* r : {&user, &a, &u})
    if (r->present) texts[n++] = r;
  bool invalid = false, same = true;
  // Each present text is compared byte for byte with the first; any text containing "Invalid", in
  // any case, gives one Invalid finding instead of a mismatch.
  for (int i = 0; i < n; ++i) {
    invalid = invalid || contains_nocase(texts[i]->tail_text, "Invalid");
    same = same && std::strcmp(texts[i]->tail_text, texts[0]->tail_text) == 0;
  }
  if (invalid) {
    finding(tag, item_text(c, "Airborne Tail Number", nullptr), "Invalid");
  } else if (!same) {
    std::string joined = texts[0]->tail_text;
    for (int i = 1; i < n; ++i) joined += std::string(", ") + texts[i]->tail_text;
    finding(tag, item_text(c, "Airborne Tail Number Mismatch", nullptr), joined);
  }
  const int kind = !invalid && same ? kCellPass : kCellFail;
  mark(panel, 2, kind);
  result = kind;
}

void check_call_sign(const Context& c) {
  const int panel = c.panel(kAddressTable);
  const std::string expected = read_expected(panel, 3);
  // The expected call sign is trimmed, upper-cased and written back; a blank-only cell becomes
  // empty, so the links are compared with each other. The first kAddressRowsA entry is judged here
  // with that text, not through check_row.
  std::string trimmed(trim(expected));
  if (!trimmed.empty()) {
    for (char& ch : trimmed) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ui::set_cell_value(panel, kDataTableControl, {kExpectedColumn, 3}, trimmed);
  }
  three_source(c, kAddressRowsA[0], panel, trimmed, c.results->identification[2]);
}

void check_switch(const Context& c, int row, const char* item) {
  const int panel = c.panel(kAddressTable);
  const std::string expected = read_expected(panel, row);
  // Rows 7 and 8 take Pass, Fail or a single blank from the operator. Any other text leaves the
  // cell as it was, and no result slot is written.
  if (expected == "Pass") {
    mark(panel, row, kCellPass);
  } else if (expected == "Fail") {
    mark(panel, row, kCellFail);
    finding("User-defined", item_text(c, item, nullptr), "Failed by user");
  } else if (expected == " ") {
    mark(panel, row, kCellReset);
  }
}

void check_size(const Context& c) {
  const DecodedParam& a = c.adsb->length_width();
  const DecodedParam& u = c.uat->length_width();
  const bool a0 = a.present && a.value == 0;
  const bool u0 = u.present && u.value == 0;
  // A captured length/width of 0 means no information and fails row 2 without comparing.
  if (!a0 && !u0) return check_row(c, kSizeRow);
  const char* tag = a0 && u0 ? "ADS-B/UAT" : a0 ? "ADS-B" : "UAT";
  finding(tag, item_text(c, "Airborne Aircraft Length/Width No Info", nullptr), "No Info");
  mark(c.panel(kPhysicalTable), 2, kCellFail);
  c.results->physical[1] = kRowFail;
}

int64_t diff(int64_t x, int64_t y) { return x > y ? x - y : y - x; }

void check_baro(const Context& c) {
  const int panel = c.panel(kPositionTable);
  DecodedParam& ap = c.adsb->baro_altitude();
  DecodedParam& up = c.uat->baro_altitude();
  ap.ok = ap.present;
  up.ok = up.present;
  const int64_t A = leading_int(ap.text), U = leading_int(up.text), R = position_reference.altitude_ft;
  const DecodedParam& uf4 = c.adsb->uf4_altitude();
  // A UF4 reply that was never captured is not judged as 0 ft.
  const bool have_f = c.adsb->position_count > kUf4Altitude && uf4.present;
  // Without a UF4 altitude F equals A, so the ADS-B/UF4 test passes.
  const int64_t F = have_f ? leading_int(uf4.text) : A;
  const int64_t T = kAltitudeToleranceFt;
  const std::string item = item_text(c, "Airborne Baro Altitude Difference", nullptr);
  auto log3 = [&](const char* tag, int64_t x, int64_t y) {
    finding(tag, item, fmt("%lld, %lld, %lldft", static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(T)));
  };
  int kind = kCellReset;
  int32_t result = kRowNotCompared;
  if (ap.present && up.present) {
    // With reference 5000, ADS-B 5100, UAT 4900 and UF4 5100, only au fails (200 ft). The cell
    // fails, the result is kRowPassUserDiffers, and one "ADS-B/UAT/Limit" finding reads 5100,
    // 4900, 125ft.
    const bool af = diff(A, F) <= T, ar = diff(A, R) <= T, ur = diff(U, R) <= T, au = diff(A, U) <= T;
    if (af && ar && ur && au) {
      kind = kCellPass, result = kRowPass;
    } else if (af && ar && ur) {
      kind = kCellFail, result = kRowPassUserDiffers;
      log3("ADS-B/UAT/Limit", A, U);
    } else {
      // Here the cell colour follows only the links' agreement while the result is kRowFail.
      kind = au ? kCellPass : kCellFail, result = kRowFail;
      if (!af) log3("ADS-B/UF4/Limit", A, F);
      if (!ar) log3("User-defined/ADS-B/Limit", R, A);
      if (!ur) log3("User-defined/UAT/Limit", R, U);
    }
  } else if (ap.present) {
    const bool af = diff(A, F) <= T, ar = diff(A, R) <= T;
    kind = af && ar ? kCellPass : kCellFail, result = kind;
    if (!af) log3("ADS-B/UF4/Limit", A, F);
    if (!ar) log3("User-defined/ADS-B/Limit", R, A);
  } else if (up.present) {
    const bool ur = diff(U, R) <= T;
    kind = ur ? kCellPass : kCellFail, result = kind;
    if (!ur) log3("User-defined/UAT/Limit", R, U);
  }
  mark(panel, 2, kind);
  c.results->position[1] = result;
}

void check_geo(const Context& c) {
  const int panel = c.panel(kPositionTable);
  DecodedParam& ap = c.adsb->geo_altitude();
  DecodedParam& up = c.uat->geo_altitude();
  ap.ok = ap.present;
  up.ok = up.present;
  const long long A = sum_plus_terms(ap.text), U = sum_plus_terms(up.text), R = position_reference.altitude_ft;
  const long long T = kAltitudeToleranceFt;
  const std::string item = item_text(c, "Airborne Geometric Altitude Difference", nullptr);
  int kind = kCellReset;
  if (ap.present && up.present) {
    kind = diff(A, R) <= T && diff(U, R) <= T && diff(A, U) <= T ? kCellPass : kCellFail;
    if (kind == kCellFail) finding("User-defined/ADS-B/UAT/Limit", item, fmt("%lld, %lld, %lld, %lldft", R, A, U, T));
  } else if (ap.present) {
    kind = diff(A, R) <= T ? kCellPass : kCellFail;
    if (kind == kCellFail) finding("User-defined/ADS-B/Limit", item, fmt("%lld, %lld, %lldft", R, A, T));
  } else if (up.present) {
    kind = diff(U, R) <= T ? kCellPass : kCellFail;
    // On the ground a UAT-only failure is tagged without "/Limit".
    if (kind == kCellFail)
      finding(c.state == kAirborne ? "User-defined/UAT/Limit" : "User-defined/UAT", item, fmt("%lld, %lld, %lldft", R, U, T));
  }
  mark(panel, 3, kind);
  // Slot 2 takes the cell kind; with neither link present that is the reset kind.
  c.results->position[2] = kind;
}

struct LinkPosition {
  bool complete = false;
  bool pass = false;
  bool strict = false;  // passed by E < B
  bool bound3 = false;
  double error = 0.0;
  double bound = 0.0;
};

LinkPosition judge_position(const Context& c, DecodedParamStore& s, int slot) {
  LinkPosition p;
  const DecodedParam& lat = s.reported_latitude();
  const DecodedParam& lon = s.reported_longitude();
  const DecodedParam& nacp = s.nacp();
  if (!lat.present || !lon.present || !nacp.present) return p;
  p.complete = true;
  // Reported latitude and longitude are held in millionths of a degree.
  p.error = great_circle_distance(lat.value / 1e6, lon.value / 1e6, position_reference.latitude_deg,
                                  position_reference.longitude_deg);
  p.bound = nacp_epu_bound(nacp.value);
  const double allowance = c.state == kAirborne ? 5.09 : 1.27;
  p.strict = p.error < p.bound;
  p.bound3 = p.bound == 3.0;
  // A link passes when its error is below its NACp bound. A bound of exactly 3.0 also passes below
  // 3.0 plus 5.09 airborne or 1.27 on the ground: an airborne error of 7.5 passes (7.5 < 8.09),
  // but not strictly.
  p.pass = p.strict || (p.bound3 && p.error < p.bound + allowance);
  s.position_check().ok = p.pass ? 1 : 0;
  position_error_m[slot] = p.error;
  position_error_computed[slot] = 1;
  return p;
}

void check_position_error(const Context& c) {
  const int panel = c.panel(kPositionTable);
  const int adsb_slot = c.state == kAirborne ? kErrAdsbAir : kErrAdsbGnd;
  const int uat_slot = c.state == kAirborne ? kErrUatAir : kErrUatGnd;
  // Both slots are cleared first, so a link without latitude, longitude or NACp leaves 0 and not
  // computed.
  for (int slot : {adsb_slot, uat_slot}) position_error_m[slot] = 0.0, position_error_computed[slot] = 0;
  const LinkPosition a = judge_position(c, *c.adsb, adsb_slot);
  const LinkPosition u = judge_position(c, *c.uat, uat_slot);
  const double allowance = c.state == kAirborne ? 5.09 : 1.27;
  std::string text;
  bool pass = false;
  if (a.complete && u.complete) {
    text = fmt("%.1fm / %.1fm error", a.error, u.error);
    // Two links only pass together when both are strict, or both have bound 3.0 and are within the
    // allowance. An ADS-B error of 2.0 under bound 10 with a UAT error of 7.0 under bound 3.0
    // fails, though each alone would pass.
    pass = (a.strict && u.strict) ||
           (a.bound3 && u.bound3 && a.error < 3.0 + allowance && u.error < 3.0 + allowance);
    if (!pass)
      finding("ADS-B/UAT", item_text(c, "Airborne Position Error:  ADSB, UAT, NACP", nullptr),
              fmt("%.1fm, %.1fm, %.1fm", a.error, u.error, a.bound));
  } else if (a.complete || u.complete) {
    const LinkPosition& p = a.complete ? a : u;
    text = fmt("%.1fm error", p.error);
    pass = p.pass;
    if (!pass)
      finding(a.complete ? "ADS-B" : "UAT",
              item_text(c, a.complete ? "Airborne Position Error:  ADSB, NACP" : "Airborne Position Error:  UAT, NACP",
                        nullptr),
              fmt("%.1fm, %.1fm", p.error, p.bound));
  } else {
    // With neither link complete both rows are reset and not compared.
    mark(panel, 7, kCellReset);
    mark(panel, 8, kCellReset);
    c.results->position[6] = c.results->position[7] = kRowNotCompared;
    return;
  }
  // Rows 7 and 8 get the same text, coloured green or red, instead of a mark.
  for (int row : {7, 8}) {
    ui::set_cell_attribute(panel, kDataTableControl, {kAlertColumn, row}, ui::CellAttr::TextColor,
                           pass ? 0x00FF00 : 0xFF0000);
    ui::set_cell_value(panel, kDataTableControl, {kAlertColumn, row}, text);
  }
  c.results->position[6] = c.results->position[7] = pass ? kRowPass : kRowFail;
}

void check_category(const Context& c, const CategoryRow& r) {
  const int panel = c.panel(kQualityTable);
  const std::string expected = read_expected(panel, r.row);
  DecodedParam& a = c.adsb->quality_group[r.record];
  DecodedParam& u = c.uat->quality_group[r.record];
  a.ok = a.present && a.value >= r.limit ? 1 : 0;
  u.ok = u.present && u.value >= r.limit ? 1 : 0;
  int32_t& result = c.results->quality[r.slot];
  int kind = kCellFail;
  result = kRowFail;
  // An expected cell starting with a blank compares the links' values with each other, and one
  // missing link resets the row. An empty cell does not count as blank and goes on to be parsed.
  if (is_empty(expected, Empty::Blank)) {
    if (a.present && u.present) {
      if (a.value == u.value) kind = kCellPass, result = kRowPass;
      else finding("ADS-B", item_text(c, r.link_mismatch, r.ground_link_mismatch), fmt("%s, %s", a.text, u.text));
    } else {
      kind = kCellReset, result = kRowNotCompared;
    }
    mark(panel, r.row, kind);
    return;
  }
  const int code = r.expected_code(expected.c_str());
  DecodedParam* links[2] = {a.present ? &a : nullptr, u.present ? &u : nullptr};
  const char* tags[2] = {"ADS-B", "UAT"};
  // With an expected value but no link captured, the row fails with a Missing finding.
  if (!a.present && !u.present) {
    finding("ADS-B/UAT", item_text(c, r.missing, nullptr), "Missing");
    mark(panel, r.row, kind);
    return;
  }
  bool all_ok = true, all_equal = true;
  for (DecodedParam* p : links) {
    if (p == nullptr) continue;
    all_ok = all_ok && p->ok;
    all_equal = all_equal && p->value == code;
  }
  // A pass needs every present link ok and equal to the expected code, with that code at or above
  // the limit.
  if (all_ok && all_equal && code >= r.limit) {
    kind = kCellPass, result = kRowPass;
  } else if (all_ok && !all_equal) {
    // Ok links that differ from the code keep the cell failed, and each differing link gets a
    // finding. The result tells whether the operator's code is itself below the limit. With limit
    // 8, code 10, ADS-B 10 and UAT 9, the result is kRowPassUserDiffers with one UAT finding.
    result = code < r.limit ? kRowPassUserBelowLimit : kRowPassUserDiffers;
    const char* item = c.state != kAirborne ? "Ground User-defined mismatch"
                       : r.record == kNic && !a.present && result == kRowPassUserDiffers
                           ? "Airborne User-defined Mismatch"
                           : "Airborne User-defined mismatch";
    for (int i = 0; i < 2; ++i)
      if (links[i] != nullptr && links[i]->value != code) finding(tags[i], item, fmt("%s, %s", expected.c_str(), links[i]->text));
  } else {
    // Only the first link under its limit is logged, in number form: limit 8 and value 5 read "UAT
    // Airborne NACP Limit 8; Result: 5". Links that are all ok and equal, with a code below the
    // limit, log nothing.
    for (int i = 0; i < 2; ++i) {
      if (links[i] != nullptr && !links[i]->ok) {
        log_failed_item(tags[i], item_text(c, r.limit_item, nullptr).c_str(), r.limit, 0, links[i]->value, "", 0);
        break;
      }
    }
  }
  mark(panel, r.row, kind);
}

}  // namespace

void check_static_rows(int state) {
  // The state picks the result set, the two stores and the tail_numbers row. check_address must
  // run before check_tail, whose user tail record it fills.
  Context c{state, &adsb_store(state), &uat_store(state), &static_row_results[state]};
  check_address(c);
  check_tail(c);
  check_call_sign(c);
  // Index 0, the call sign, was judged by check_call_sign.
  for (std::size_t i = 1; i < std::size(kAddressRowsA); ++i) check_row(c, kAddressRowsA[i]);
  check_switch(c, 7, "Airborne VFR Code");
  check_switch(c, 8, "Airborne Ident Code");

  check_row(c, kEmitterRow);
  check_size(c);
  for (const RowCheck& r : kAntennaRows) check_row(c, r);

  check_row(c, kAirGroundRow);
  check_baro(c);
  check_geo(c);
  for (const RowCheck& r : kMotionRowsA) check_row(c, r);
  // The position error fills rows 7 and 8, between the two motion groups.
  check_position_error(c);
  for (const RowCheck& r : kMotionRowsB) check_row(c, r);

  const RowCheck* text_rows = kQualityTextRows;
  check_category(c, kCategoryRows[0]);  // row 1
  check_row(c, text_rows[0]);           // row 2
  check_category(c, kCategoryRows[1]);  // rows 3-5
  check_category(c, kCategoryRows[2]);
  check_category(c, kCategoryRows[3]);
  check_row(c, text_rows[1]);           // row 6
  check_category(c, kCategoryRows[4]);  // row 7
  check_row(c, text_rows[2]);           // row 8
}

}  // namespace varnel
