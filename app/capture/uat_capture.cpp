/*
 * Reads a UAT capture file into the UAT airborne and surface stores. Section headers choose the
 * store, and an ANT line goes to the antenna reader, after which the line callback returns false.
 * Every other line after a header is split into 129 fields and applied by apply_record. A record
 * fills a parameter only while it is absent, so the first record carrying a value wins, except for
 * antenna offsets, where a later non-zero offset replaces an earlier one. The read passes when
 * some line had exactly 128 commas and fewer than six all-NRUN records were seen.
 */
#include "app/capture/uat_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/capture/adsb_capture.h"
#include "app/capture/capture_fields.h"
#include "app/capture/capture_file.h"
#include "app/capture/capture_text.h"
#include "app/capture/code_tables.h"
#include "app/capture/data_tables.h"
#include "app/core/aircraft_summary.h"
#include "app/core/data_file.h"
#include "app/core/helpers.h"
#include "app/core/hooks.h"
#include "app/core/panels.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// 128 commas separate fields 0..128 of a record line.
constexpr int kFieldCount = 129;
constexpr std::size_t kFieldKept = 49;
// One line with exactly this many commas marks the capture complete.
constexpr int kCompleteCommas = 128;
// The sixth all-NRUN record ends the read and fails it.
constexpr int kNotRunLimit = 6;

// One record line in fresh places: fields 0..128, each cut to 49 characters and trimmed;
// field 128 only when a carriage return ends it.
struct UatRecord {
  std::string_view f[kFieldCount];
  int commas = 0;

  std::string_view operator[](int i) const { return f[i]; }
  bool pass(int i) const { return f[i] == "PASS"; }
  int32_t number(int i) const { return leading_int(f[i]); }
};

void split_record(std::string_view line, UatRecord& r) {
  CaptureFields fields;
  split_capture_fields(line, fields);
  // Reset first, so any field the line lacks reads as an empty view.
  r = {};
  r.commas = fields.commas;
  // Each field is cut to 49 characters before trimming, so text past that point is lost even when
  // the field begins with spaces.
  for (int i = 0; i < kCompleteCommas && i < fields.count; ++i) r.f[i] = trim(fields[i].substr(0, kFieldKept));
  if (fields.count > kCompleteCommas) {
    // The last field runs from its start in the raw line up to the carriage return. A line without
    // '\r' leaves field 128 empty.
    const std::size_t start = static_cast<std::size_t>(fields[kCompleteCommas].data() - line.data());
    const std::size_t cr = line.find('\r', start);
    if (cr != std::string_view::npos) r.f[kCompleteCommas] = trim(line.substr(start, cr - start).substr(0, kFieldKept));
  }
}

// Records filled from a status and a value field through a code-to-text routine.
struct CodedRule {
  ParamGroup group;
  int index;
  int status;
  void (*format)(DecodedParam*);
};
// Each status names a field whose next field holds the value; for example, MOPS version status is
// field 62 and its value is field 63.
constexpr CodedRule kCodedRules[] = {
    {ParamGroup::Address, kMopsVersion, 62, format_uat_mops_version},
    {ParamGroup::Address, kUatIn, 76, format_uat_in_capability},
    {ParamGroup::Address, kEsIn, 78, format_1090es_in_capability},
    {ParamGroup::Physical, kEmitterCategory, 56, format_emitter_category},
    {ParamGroup::Quality, kNicBaro, 74, format_nic_baro},
    {ParamGroup::Quality, kNacp, 70, format_nacp_epu},
    {ParamGroup::Quality, kNacv, 72, format_nacv},
    {ParamGroup::Quality, kSda, 68, format_sda},
    {ParamGroup::Quality, kSilSupplement, 90, format_sil_supplement},
    {ParamGroup::Quality, kSil, 64, nullptr},  // format_sil reads the group's supplement
    {ParamGroup::Quality, kGva, 92, format_gva},
    {ParamGroup::Misc, kTcasStatus, 80, format_operational},
    {ParamGroup::Misc, kTcasRa, 82, format_active},
    {ParamGroup::Misc, kEmergency, 60, format_emergency_status},
    {ParamGroup::Misc, kIdentSwitch, 84, format_active},
};

// The first record that carries a value fills it: absent, status "PASS", value given.
bool fires(const DecodedParam& p, const UatRecord& r, int status) {
  return p.present == 0 && r.pass(status) && !r[status + 1].empty();
}

void put(DecodedParam& p, const char* text, int32_t value) {
  set_param_text(p, text);
  p.value = value;
  p.present = 1;
}

// A four-digit octal text is a Mode 3/A code.
bool is_mode_a(std::string_view t) {
  // "1200" is a Mode A code; "1280" and "120" are not.
  if (t.size() != 4) return false;
  for (char c : t)
    if (c < '0' || c > '7') return false;
  return true;
}

// Copies the field, removes every double quote and asterisk, then moves the trimmed rest to the
// buffer's start, so *AB12 inside quotes becomes AB12.
void call_sign_text(std::string_view field, char (&out)[50]) {
  copy_bounded(out, sizeof out, field);
  strip_char(out, '"');
  strip_char(out, '*');
  const std::string_view t = trim(out);
  std::memmove(out, t.data(), t.size());
  out[t.size()] = '\0';
}

void assign(DecodedParam& p, const char* text) {
  // Only an absent record is written; a second assign to it is ignored.
  if (p.present != 0) return;
  set_param_text(p, text);
  p.present = 1;
}

// Slots 58/59 and 127/128 may each carry the flight ID or the Mode A code. A four-digit octal text
// is taken as Mode A and anything else as the flight ID, and the other slot then fills the other
// record. For example, slot 1 "1200" and slot 2 "N123AB" set Mode A to 1200 and the flight ID to
// N123AB.
void call_sign_slots(DecodedParamStore& s, const UatRecord& r) {
  char t1[50], t2[50];
  call_sign_text(r[59], t1);
  call_sign_text(r[128], t2);
  DecodedParam& flight = s.flight_id();
  DecodedParam& mode_a = s.mode_a_code();
  // An empty slot (a record without field 128 has an empty second slot) is never assigned.
  const bool pass1 = r.pass(58) && t1[0] != '\0';
  const bool pass2 = r.pass(127) && t2[0] != '\0';
  if (flight.present == 0 && pass1) {
    if (is_mode_a(t1)) {
      assign(mode_a, t1);
      if (pass2) assign(flight, t2);
    } else {
      assign(flight, t1);
    }
  }
  // Runs even after the first block filled the flight ID, so a Mode A code in slot 2 still lands.
  if (mode_a.present == 0 && pass2) {
    if (is_mode_a(t2)) {
      assign(mode_a, t2);
    } else {
      assign(flight, t2);
      // When slot 2 held the flight ID, slot 1 goes to Mode A without the four-digit test.
      if (pass1) assign(mode_a, t1);
    }
  }
}

// A field read as a real number, truncated toward zero; 0 when it is no number or lies
// outside the int32 range.
int32_t truncated_real(std::string_view field) {
  double real = 0;
  // The negated comparison also rejects NaN, and 3e9 gives 0.
  if (!leading_real(field, real) || !(std::fabs(real) < 2147483647.0)) return 0;
  return static_cast<int32_t>(real);
}

// Length (status 42, value 43) writes "Nm" and the value. Width (status 44, value 45) is divided
// by 10 and appended, and the raw width number is added to the value. For example, length 15 and
// width 235 give "15m/23.5m" with value 250. Only the width step marks the record present, so a
// later record can still rewrite the length text until a width arrives.
void length_width(DecodedParam& p, const UatRecord& r) {
  if (p.present == 0 && r.pass(42) && !r[43].empty()) {
    std::snprintf(p.text, sizeof p.text, "%dm", r.number(43));
    p.value = truncated_real(r[43]);
  }
  if (p.present == 0 && r.pass(44) && !r[45].empty()) {
    double width = 0;
    if (!leading_real(r[45], width) || !(std::fabs(width) < 1e9)) width = 0;
    width /= 10;
    double integral = 0;
    // A fraction above 0.4 keeps one decimal: 23.5 prints "/23.5m", while 23.0 and 23.3 print
    // "/23m".
    const bool tenths = std::modf(std::fabs(width), &integral) > 0.4;
    const std::size_t n = std::strlen(p.text);
    std::snprintf(p.text + n, sizeof p.text - n, tenths ? "/%.1fm" : "/%.0fm", width);
    // The sum is clamped to the int32 range.
    p.value = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(p.value) + truncated_real(r[45]), INT32_MIN, INT32_MAX));
    p.present = 1;
  }
}

// Antenna offsets: a later non-zero offset replaces an earlier one; "NAV" gives a blank
// (offset given) or "No Data".
void antenna_offset(DecodedParam& p, const UatRecord& r, int status, bool lateral) {
  const int32_t n = r.number(status + 1);
  if ((p.present == 0 || n != 0) && r.pass(status) && !r[status + 1].empty()) {
    char text[32];
    if (lateral) {
      // Bit 3 picks the side and the low three bits give the metres, so 11 prints "Right/3m".
      std::snprintf(text, sizeof text, "%s%dm", (n & 8) != 0 ? "Right/" : "Left/", n & 7);
    } else if (n == 0) {
      std::snprintf(text, sizeof text, "Sensor");
    } else {
      std::snprintf(text, sizeof text, "%dm", n);
    }
    put(p, text, n);
  } else if (p.present == 0 && r[status] == "NAV" && !r[status + 1].empty()) {
    set_param_text(p, n == 0 ? "No Data" : " ");
    // "No Data" keeps the record absent, so a later PASS record can still fill it.
    p.present = n == 0 ? 0 : 1;
  }
}

// Needs status 22 to be PASS. The type in field 23 picks the pair: if it equals primary_type,
// status 20 and value 21 are used, otherwise status 120 and value 121. Baro altitude passes type 0
// and geometric altitude type 1. Only the text is written; the value is not.
void altitude(DecodedParam& p, const UatRecord& r, int32_t primary_type) {
  if (p.present != 0 || !r.pass(22)) return;
  const bool primary = r.number(23) == primary_type;
  const int status = primary ? 20 : 120;
  if (!r.pass(status)) return;
  std::snprintf(p.text, sizeof p.text, "%dft", r.number(status + 1));
  p.present = 1;
}

// Degrees, minutes and seconds x 100 with the hemisphere; a text that is no position of
// at most 180 degrees leaves the record absent.
void position(DecodedParam& p, const UatRecord& r, int status, int hemisphere, char zero, char other) {
  // Builds "deg min ss.ss H" from fields status+2..status+4 and the hemisphere flag; seconds 4512
  // print as "45.12".
  if (p.present != 0 || !r.pass(status)) return;
  std::memset(p.text, 0, sizeof p.text);
  char text[200] = "";
  std::size_t n = 0;
  const auto add = [&](std::string_view part) {
    const int w = std::snprintf(text + n, sizeof text - n, "%.*s", static_cast<int>(part.size()), part.data());
    if (w > 0) n = std::min(sizeof text - 1, n + static_cast<std::size_t>(w));
  };
  const std::string_view degrees = r[status + 2], minutes = r[status + 3], seconds = r[status + 4];
  if (!degrees.empty()) add(degrees);
  if (!minutes.empty()) {
    add(" ");
    add(minutes);
  }
  if (!seconds.empty()) {
    const int32_t s = leading_int(seconds);
    char sec[32];
    std::snprintf(sec, sizeof sec, " %02d.%02d", s / 100, s % 100);
    add(sec);
  }
  if (!r[hemisphere].empty()) {
    // Hemisphere 0 gives zero's letter (N or E); any other number gives other's letter.
    const char h[3] = {' ', r.number(hemisphere) == 0 ? zero : other, '\0'};
    add(h);
  }
  set_param_text(p, text);
  // Without a hemisphere the text is kept but the record stays absent, so a later record can
  // replace it.
  if (r[hemisphere].empty()) return;
  const double deg = parse_lat_lon(p.text);
  if (deg == kBadPosition || !(std::fabs(deg) <= 180.0)) {
    p.value = 0;
    p.present = 0;
    return;
  }
  // Stored in millionths of a degree: 45.5 becomes 45500000.
  p.value = static_cast<int32_t>(deg * 1e6);
  p.present = 1;
}

// Signed knots as the magnitude and the direction's word ("25kts W").
void velocity(DecodedParam& p, const UatRecord& r, int status, const char* positive, const char* negative) {
  if (!fires(p, r, status)) return;
  const int32_t v = r.number(status + 1);
  char text[48];
  std::snprintf(text, sizeof text, "%lldkts %s", std::llabs(static_cast<long long>(v)), v >= 0 ? positive : negative);
  put(p, text, v);
}

void apply_record(DecodedParamStore& s, const UatRecord& r) {
  DecodedParam& address = s.mode_s_address();
  // Address status is field 8 and its value field 9. The text shows hex and octal, so 10597059
  // gives "A1B2C3 (50331303)", and the address is also copied to the record's address field.
  if (address.present == 0 && r.pass(8)) {
    const int32_t n = r.number(9);
    char text[48];
    std::snprintf(text, sizeof text, "%06X (%08o)", static_cast<unsigned>(n), static_cast<unsigned>(n));
    put(address, text, n);
    address.address = n;
  }
  call_sign_slots(s, r);
  for (const CodedRule& rule : kCodedRules) {
    // record() guards the store's counts; a nullptr result skips the rule.
    DecodedParam* p = s.record(rule.group, rule.index);
    if (p == nullptr || !fires(*p, r, rule.status)) continue;
    p->value = r.number(rule.status + 1);
    if (rule.format != nullptr) {
      rule.format(p);
    } else {
      // SIL's value is already set above, and the quality group is passed whole.
      format_sil(s.quality_group);
    }
  }
  length_width(s.length_width(), r);
  antenna_offset(s.antenna_lon_offset(), r, 48, false);
  antenna_offset(s.antenna_lat_offset(), r, 46, true);
  if (fires(s.air_ground_state(), r, 26)) {
    static constexpr const char* kStates[] = {"Subsonic", "Supersonic", "Ground"};
    const int32_t code = r.number(27);
    // Codes 0..2 pick the state; any other code, negative ones included, reads "Reserved". The
    // value is not stored.
    set_param_text(s.air_ground_state(), code >= 0 && code <= 2 ? kStates[code] : "Reserved");
    s.air_ground_state().present = 1;
  }
  altitude(s.baro_altitude(), r, 0);
  altitude(s.geo_altitude(), r, 1);
  if (fires(s.vertical_rate(), r, 32)) {
    const int32_t v = r.number(33);
    char text[48];
    std::snprintf(text, sizeof text, "%lldft/min %s", std::llabs(static_cast<long long>(v)), v >= 0 ? "Up" : "Down");
    put(s.vertical_rate(), text, v);
  }
  // Latitude uses status 10, fields 12..14 and hemisphere 11; longitude uses status 15, fields
  // 17..19 and hemisphere 16.
  position(s.reported_latitude(), r, 10, 11, 'N', 'S');
  position(s.reported_longitude(), r, 15, 16, 'E', 'W');
  // E/W velocity is status 30 and N/S status 28; non-negative values read E or N.
  velocity(s.velocity_ew(), r, 30, "E", "W");
  velocity(s.velocity_ns(), r, 28, "N", "S");
  if (fires(s.nic(), r, 24)) {
    const int32_t n = r.number(25);
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    put(s.nic(), text, n);
  }
}

}  // namespace

const char* read_uat_file(const char* path) {
  // Stays null until the first section header, so earlier lines are ignored; an [ANTENNA] header
  // leaves the store unchanged.
  DecodedParamStore* store = nullptr;
  bool complete = false;
  int not_run = 0;
  UatRecord record;
  const bool opened = read_capture_lines(path, [&](std::string_view line) {
    if (starts_with(line, "[AIRBORNE]")) {
      store = &uat_airborne_store;
    } else if (starts_with(line, "[GROUND]") || starts_with(line, "[SURFACE]")) {
      store = &uat_surface_store;
    } else if (starts_with(line, "[ANTENNA]")) {
    } else if (starts_with(line, "ANT")) {
      take_antenna_line(line, uat_airborne_store, uat_surface_store);
      return false;
    } else if (store != nullptr) {
      split_record(line, record);
      // Once set, complete stays true unless the NRUN limit is reached.
      if (record.commas == kCompleteCommas) complete = true;
      // All-NRUN records are counted and never applied.
      if (record[0] == "NRUN" && record[1] == "NRUN" && record[2] == "NRUN" && record[3] == "NRUN") {
        if (++not_run >= kNotRunLimit) {
          complete = false;
          return false;
        }
      } else {
        apply_record(*store, record);
      }
    }
    return true;
  });
  // Returns one of the three read texts, which load_uat_data compares with kReadPass by content.
  if (!opened) return kReadUnopened;
  return complete ? kReadPass : kReadFail;
}

void load_uat_data() {
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  if (std::strcmp(read_uat_file(uat_file_path), kReadPass) != 0) {
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "Diagnostic Message:  No valid UAT data found!!!");
  }
  // Also after a failed read: the column shows what the stores now hold.
  show_uat_data();
}

void open_uat_file(int, int, void*, int) {
  if (!take_capture_file("*.uat", uat_file_path, ADSB_UATFILE)) return;
  // The static summary is shown only when the trailer read returns a positive result; the analysis
  // reruns either way.
  if (read_data_file_trailer(uat_file_path) > 0) show_static_summary();
  rerun_static_analysis();
}

}  // namespace varnel
