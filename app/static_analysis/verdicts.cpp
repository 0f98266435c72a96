/*
 * Judges one link (ADS-B or UAT) against the AC 20-165 item lists for both states, marks that
 * link's alert column in the data tables, and logs the items that failed. judge builds one Judge
 * per state over the link's store and runs the airborne altitude check before any verdict, so the
 * altitude-check record is filled when the items and marks read it. A verdict scans the common
 * items, then the state's own items. It is pass when every applicable item passes; otherwise it is
 * fail when any counting item has data, and no data when none does. A no-data verdict leaves the
 * cells untouched and logs nothing. The verdict picks one of three bits per state, and the bits of
 * both states are ORed into the result.
 */
#include "app/static_analysis/verdicts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

#include "app/capture/capture_fields.h"
#include "app/capture/data_tables.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/static_analysis/finding_log.h"
#include "app/static_analysis/row_checks.h"
#include "app/static_analysis/static_analysis.h"
#include "app/ui/data_uir.h"

namespace varnel {

namespace {

// Largest difference in feet still accepted by altitude_check, inclusive.
constexpr int32_t kAltitudeLimitFt = 125;

// What PASS requires of a plain item: ok set on the record, or the record merely present.
enum class Flag : int { Ok, Present };
// Selects how passes, needs_line, has_data and write_line treat an item; Text and Limit items use
// the record's flag directly.
enum class Kind : int { Text, Limit, Version, PositionError, Altitude, Velocity, Uf4 };

// One AC 20-165 item. counts decides whether the record's presence can turn a failed verdict into
// fail instead of no data; result is the text logged for a failing plain item; adsb_only items are
// skipped for UAT.
struct Item {
  Kind kind;
  ParamGroup group;
  int record;
  Flag flag;    // what PASS requires of the record
  bool counts;  // its presence counts as data
  const char* label;
  int32_t limit = 0;
  const char* result = "No data found.";
  bool adsb_only = false;
};

using G = ParamGroup;
constexpr const char* kNoData = "No data found.";
constexpr const char* kAddressResult = "Address mismatch may have occurred.";

// The items both states begin with, then each state's own.
const Item kCommonItems[] = {
    {Kind::Version, G::Address, kMopsVersion, Flag::Ok, false, nullptr},
    {Kind::Limit, G::Quality, kNacp, Flag::Ok, true, "NACP Limit:", 8},
    {Kind::Limit, G::Quality, kNacv, Flag::Ok, true, "NACV Limit:", 1},
    {Kind::Limit, G::Quality, kNic, Flag::Ok, true, "NIC Limit:", 7},
    {Kind::Limit, G::Quality, kSda, Flag::Ok, true, "SDA Limit:", 2},
    {Kind::Limit, G::Quality, kSil, Flag::Ok, true, "SIL Limit:", 3},
    {Kind::Text, G::Position, kReportedLatitude, Flag::Present, true, "Latitude:"},
    {Kind::Text, G::Position, kReportedLongitude, Flag::Present, true, "Longitude:"},
    {Kind::PositionError, G::Position, kPositionCheck, Flag::Ok, false, "Position Error Limit (m):"},
};

// Altitude and UF4 do not count as data. UF4 always passes and is ADS-B only, so it adds at most a
// log line.
const Item kAirborneItems[] = {
    {Kind::Altitude, G::Position, kAltitudeCheck, Flag::Ok, false, "Altitude Error"},
    {Kind::Text, G::Address, kFlightId, Flag::Ok, true, "Callsign:"},
    {Kind::Text, G::Position, kBaroAltitude, Flag::Ok, true, "Barometric Altitude:"},
    {Kind::Velocity, G::Position, kVelocityEw, Flag::Ok, true, "Velocity:"},
    {Kind::Text, G::Misc, kTcasStatus, Flag::Present, true, "TCAS Operational:"},
    {Kind::Text, G::Misc, kTcasRa, Flag::Present, true, "TCAS RA:"},
    {Kind::Text, G::Address, kModeACode, Flag::Ok, true, "Mode 3/A / Flight ID:"},
    {Kind::Uf4, G::Position, kUf4Altitude, Flag::Present, false, "UF4 Altitude:", 0, kNoData, true},
    {Kind::Text, G::Misc, kEmergency, Flag::Present, true, "Emergency Priority:"},
    {Kind::Text, G::Misc, kIdentSwitch, Flag::Present, true, "Ident Switch:"},
    {Kind::Text, G::Address, kModeSAddress, Flag::Ok, true, "Aircraft Address:", 0, kAddressResult},
    {Kind::Text, G::Physical, kEmitterCategory, Flag::Ok, true, "Emitter Category:"},
    {Kind::Text, G::Address, kEsIn, Flag::Ok, true, "1090ES In:"},
    {Kind::Text, G::Position, kGeoAltitude, Flag::Ok, true, "Geometric Altitude:"},
};

// Movement is judged for ADS-B only; there is no altitude or position-error item of its own here.
const Item kSurfaceItems[] = {
    {Kind::Text, G::Address, kFlightId, Flag::Ok, true, "Callsign:"},
    {Kind::Text, G::Physical, kLengthWidth, Flag::Present, true, "Aircraft length/width:"},
    {Kind::Text, G::Misc, kMovement, Flag::Present, true, "Movement:", 0, kNoData, true},
    {Kind::Text, G::Misc, kTcasRa, Flag::Present, true, "TCAS RA:"},
    {Kind::Text, G::Address, kModeACode, Flag::Ok, true, "Mode 3/A / Flight ID:"},
    {Kind::Text, G::Misc, kEmergency, Flag::Present, true, "Emergency Priority:"},
    {Kind::Text, G::Misc, kIdentSwitch, Flag::Present, true, "Ident Switch:"},
    {Kind::Text, G::Address, kModeSAddress, Flag::Ok, true, "Aircraft Address:", 0, kAddressResult},
    {Kind::Text, G::Physical, kEmitterCategory, Flag::Ok, true, "Emitter Category:"},
    {Kind::Text, G::Address, kEsIn, Flag::Ok, true, "1090ES In:"},
};

// Marks of the alert column: a record's flag, or the dash.
enum class Mark : int { Dash, Ok, Present, Baro, Latitude, Longitude, AdsbMops, UatMops };
// One alert cell: table 0 to 3 within a state, the row in that table, and the record that Ok and
// Present marks read.
struct MarkEntry {
  int table;  // 0 address, 1 physical, 2 position, 3 quality
  int row;
  Mark mark;
  ParamGroup group = G::Address;
  int record = 0;
};

// Rows 9 and 10 are the ADS-B and UAT MOPS rows; marks sets the judged link's row and resets the
// other link's row.
const MarkEntry kAddressMarks[] = {
    {0, 1, Mark::Ok, G::Address, kModeSAddress}, {0, 2, Mark::Dash},
    {0, 3, Mark::Ok, G::Address, kFlightId},     {0, 4, Mark::Ok, G::Address, kModeACode},
    {0, 5, Mark::Dash},                          {0, 6, Mark::Ok, G::Address, kEsIn},
    {0, 7, Mark::Dash},                          {0, 8, Mark::Dash},
    {0, 9, Mark::AdsbMops},                      {0, 10, Mark::UatMops},
};
const MarkEntry kQualityMarks[] = {
    {3, 1, Mark::Ok, G::Quality, kNacv}, {3, 2, Mark::Dash}, {3, 3, Mark::Ok, G::Quality, kNic},
    {3, 4, Mark::Ok, G::Quality, kNacp}, {3, 5, Mark::Ok, G::Quality, kSda}, {3, 6, Mark::Dash},
    {3, 7, Mark::Ok, G::Quality, kSil},  {3, 8, Mark::Dash},
};
// Rows 9 and 10 are reset here and then overwritten by velocity_marks, which runs after these
// marks; rows 11 and 12 are set only by velocity_marks.
const MarkEntry kAirborneMarks[] = {
    {1, 1, Mark::Ok, G::Physical, kEmitterCategory},
    {1, 2, Mark::Dash},
    {1, 3, Mark::Dash},
    {1, 4, Mark::Dash},
    {2, 1, Mark::Dash},
    {2, 2, Mark::Baro},
    {2, 3, Mark::Ok, G::Position, kGeoAltitude},
    {2, 4, Mark::Dash},
    {2, 5, Mark::Dash},
    {2, 6, Mark::Dash},
    {2, 7, Mark::Latitude},
    {2, 8, Mark::Longitude},
    {2, 9, Mark::Dash},
    {2, 10, Mark::Dash},
};
const MarkEntry kSurfaceMarks[] = {
    {1, 1, Mark::Ok, G::Physical, kEmitterCategory},
    {1, 2, Mark::Present, G::Physical, kLengthWidth},
    {1, 3, Mark::Dash},
    {1, 4, Mark::Dash},
    {2, 1, Mark::Dash},
    {2, 2, Mark::Dash},
    {2, 3, Mark::Dash},
    {2, 4, Mark::Dash},
    {2, 5, Mark::Dash},
    {2, 6, Mark::Dash},
    {2, 7, Mark::Latitude},
    {2, 8, Mark::Longitude},
    {2, 9, Mark::Dash},
    {2, 10, Mark::Dash},
    {2, 11, Mark::Dash},
    {2, 12, Mark::Dash},
};

// Judges one link in one state. It holds a reference to that link's store, which must outlive it,
// and writes to the alert column of that link.
struct Judge {
  bool adsb;
  int state;
  DecodedParamStore& store;

  // A missing record reads as one static value-initialized record, so ok and present are both
  // false for it.
  const DecodedParam& rec(ParamGroup g, int i) const {
    static const DecodedParam absent{};
    const DecodedParam* p = store.record(g, i);
    return p != nullptr ? *p : absent;
  }
  bool ok(ParamGroup g, int i) const { return rec(g, i).ok != 0; }
  bool present(ParamGroup g, int i) const { return rec(g, i).present != 0; }
  bool airspeed_ok() const { return ok(G::Position, kTrueAirspeed) || ok(G::Position, kIndicatedAirspeed); }
  // Passes with both velocity components ok, or with either airspeed ok.
  bool velocity_pass() const {
    return (ok(G::Position, kVelocityEw) && ok(G::Position, kVelocityNs)) || airspeed_ok();
  }
  bool applies(const Item& item) const { return adsb || !item.adsb_only; }
  // UF4 never fails the verdict; its absence only adds a log line in needs_line.
  bool passes(const Item& item) const {
    switch (item.kind) {
      case Kind::Velocity: return velocity_pass();
      case Kind::Uf4: return true;
      default: return item.flag == Flag::Ok ? ok(item.group, item.record) : present(item.group, item.record);
    }
  }
  // Items that only count towards the verdict may fail it without a line.
  bool needs_line(const Item& item) const {
    switch (item.kind) {
      case Kind::Uf4: return !present(G::Position, kUf4Altitude);
      case Kind::Velocity:
        // A line is written only when both components and both airspeeds fail. For example, EW ok,
        // NS not ok and no airspeed fails velocity_pass but writes no Velocity line.
        return !ok(G::Position, kVelocityEw) && !ok(G::Position, kVelocityNs) && !airspeed_ok();
      default: return !passes(item);
    }
  }
  // For velocity, an airspeed counts as data only when it is ok, while a component counts as soon
  // as it is present.
  bool has_data(const Item& item) const {
    if (!item.counts) return false;
    if (item.kind == Kind::Velocity)
      return present(G::Position, kVelocityEw) || present(G::Position, kVelocityNs) || airspeed_ok();
    return present(item.group, item.record);
  }
  int error_slot() const {
    return adsb ? (state == kAirborne ? kErrAdsbAir : kErrAdsbGnd) : (state == kAirborne ? kErrUatAir : kErrUatGnd);
  }
  // Logs one failed item under tag. Version items never log, Limit items log their limit with the
  // record value, and the position error logs the NACp bound and the computed error. The altitude
  // line is built as reference, baro, UF4 (ADS-B only) and limit, and it uses its own tag in place
  // of the one passed in.
  void write_line(const Item& item, const char* tag) const {
    switch (item.kind) {
      case Kind::Version: return;
      case Kind::Limit:
        log_failed_item(tag, item.label, item.limit, 0.0, rec(item.group, item.record).value, "", 0);
        return;
      case Kind::PositionError:
        // A position that was never computed has no error to show.
        if (position_error_computed[error_slot()])
          log_failed_item(tag, item.label, nacp_epu_bound(rec(G::Quality, kNacp).value), 0.0,
                          position_error_m[error_slot()], "", 1);
        else
          log_failed_item(tag, item.label, 0, 0, 0, kNoData, 0);
        return;
      case Kind::Altitude: {
        char text[96];
        const int b = baro_feet();
        const int reference = reference_altitude();
        if (adsb)
          std::snprintf(text, sizeof text, "%i, %i, %i, %ift", reference, b,
                        leading_int(rec(G::Position, kUf4Altitude).text), kAltitudeLimitFt);
        else
          std::snprintf(text, sizeof text, "%i, %i, %ift", reference, b, kAltitudeLimitFt);
        log_failed_item(adsb ? "AC 20-165 Air User-defined/ADS-B/UF4/Limit" : "AC 20-165 Air User-defined/UAT/Limit",
                        item.label, 0, 0, 0, text, 0);
        return;
      }
      default: log_failed_item(tag, item.label, 0, 0, 0, item.result, 0);
    }
  }
  // Integer at the start of the trimmed baro altitude text.
  int baro_feet() const { return leading_int(trim(rec(G::Position, kBaroAltitude).text)); }
  // The altitude the report shows for this state, so that check and report cannot disagree.
  int reference_altitude() const { return reference_label_altitude(state); }

  // Fills the store's altitude-check record. The differences are taken in 64 bits so they cannot
  // overflow, then stored clamped to INT32_MAX. For ADS-B, the value is the UF4 difference and ok
  // needs both differences within the limit; with reference 5000, baro 5100 and UF4 5080 this
  // gives 100 and 20, so the check is ok with value 20. For UAT, only the reference difference is
  // used.
  void altitude_check() const {
    DecodedParam& check = store.altitude_check();
    const int64_t b = baro_feet();
    const int64_t reference = reference_altitude();
    const int64_t to_reference = b > reference ? b - reference : reference - b;
    if (adsb) {
      const DecodedParam& uf4 = rec(G::Position, kUf4Altitude);
      // A UF4 reply that was never captured is not judged as 0 ft.
      const int64_t to_uf4 = uf4.present ? (b > uf4.value ? b - uf4.value : uf4.value - b) : 0;
      check.value = static_cast<int32_t>(std::min<int64_t>(to_uf4, INT32_MAX));
      check.ok = to_uf4 <= kAltitudeLimitFt && to_reference <= kAltitudeLimitFt;
    } else {
      check.value = static_cast<int32_t>(std::min<int64_t>(to_reference, INT32_MAX));
      check.ok = to_reference <= kAltitudeLimitFt;
    }
  }

  // Alert column of the link: 6 for ADS-B and 7 for UAT, the same columns reset_ac_alert_cells
  // clears.
  int column() const { return adsb ? 6 : 7; }
  // table selects one of the state's four data tables, as state * 4 + table.
  void set(int table, int row, int kind) const {
    set_cell_status(data_table_panel(state * 4 + table), kDataTableControl, column(), row, kind);
  }
  // Dash entries reset their cell, as does the other link's MOPS row; every other entry sets pass
  // or fail from its record, with the Baro, Latitude and Longitude marks also requiring the
  // altitude or position check.
  void marks(const MarkEntry* begin, const MarkEntry* end) const {
    for (const MarkEntry* m = begin; m != end; ++m) {
      bool good = false;
      switch (m->mark) {
        case Mark::Dash: set(m->table, m->row, kCellReset); continue;
        case Mark::AdsbMops:
        case Mark::UatMops:
          if (adsb != (m->mark == Mark::AdsbMops)) {
            set(m->table, m->row, kCellReset);
            continue;
          }
          good = ok(G::Address, kMopsVersion);
          break;
        case Mark::Ok: good = ok(m->group, m->record); break;
        case Mark::Present: good = present(m->group, m->record); break;
        case Mark::Baro: good = ok(G::Position, kBaroAltitude) && ok(G::Position, kAltitudeCheck); break;
        case Mark::Latitude: good = present(G::Position, kReportedLatitude) && ok(G::Position, kPositionCheck); break;
        case Mark::Longitude: good = present(G::Position, kReportedLongitude) && ok(G::Position, kPositionCheck); break;
      }
      set(m->table, m->row, good ? kCellPass : kCellFail);
    }
  }
  // With an airspeed ok, only its row is marked pass: row 9 for true airspeed, otherwise row 10.
  // Otherwise the EW and NS rows, 11 and 12, are each marked pass or fail.
  void velocity_marks() const {
    if (airspeed_ok()) {
      set(2, ok(G::Position, kTrueAirspeed) ? 9 : 10, kCellPass);
    } else {
      set(2, 11, ok(G::Position, kVelocityEw) ? kCellPass : kCellFail);
      set(2, 12, ok(G::Position, kVelocityNs) ? kCellPass : kCellFail);
    }
  }

  // 0 pass, 1 fail, 2 no data.
  int verdict(const Item* own_begin, const Item* own_end, const char* tag) const {
    // The common items are scanned first, then the state's own, both in table order, so log lines
    // keep that order.
    const std::pair<const Item*, const Item*> parts[] = {{std::begin(kCommonItems), std::end(kCommonItems)},
                                                         {own_begin, own_end}};
    bool pass = true, data = false;
    for (auto [begin, end] : parts)
      for (const Item* i = begin; i != end; ++i) {
        if (!applies(*i)) continue;
        pass = pass && passes(*i);
        data = data || has_data(*i);
      }
    // Any failing item with no counting data anywhere gives no data: for example, a state where
    // every counting record is absent returns 2 and changes nothing.
    const int v = pass ? 0 : data ? 1 : 2;
    if (v == 2) return v;
    marks(std::begin(kAddressMarks), std::end(kAddressMarks));
    if (state == kAirborne) {
      marks(std::begin(kAirborneMarks), std::end(kAirborneMarks));
      velocity_marks();
    } else {
      marks(std::begin(kSurfaceMarks), std::end(kSurfaceMarks));
    }
    marks(std::begin(kQualityMarks), std::end(kQualityMarks));
    // Lines are logged only for a failed verdict, after all the state's cells are marked.
    if (v == 1)
      for (auto [begin, end] : parts)
        for (const Item* i = begin; i != end; ++i)
          if (applies(*i) && needs_line(*i)) write_line(*i, tag);
    return v;
  }
};

// The verdict code 0, 1 or 2 indexes the pass, fail and no-data bits directly. Only the airborne
// judge runs the altitude check, since only the airborne items read it.
int32_t judge(bool adsb) {
  // pass, fail, no data for airborne and surface
  const int32_t bits[2][2][3] = {{{kAdsbAirPass, kAdsbAirFail, kAdsbAirNoData}, {kAdsbGndPass, kAdsbGndFail, kAdsbGndNoData}},
                                 {{kUatAirPass, kUatAirFail, kUatAirNoData}, {kUatGndPass, kUatGndFail, kUatGndNoData}}};
  const int link = adsb ? 0 : 1;
  Judge air{adsb, kAirborne, adsb ? adsb_store(kAirborne) : uat_store(kAirborne)};
  Judge ground{adsb, kSurface, adsb ? adsb_store(kSurface) : uat_store(kSurface)};
  air.altitude_check();
  int32_t out = 0;
  out |= bits[link][0][air.verdict(std::begin(kAirborneItems), std::end(kAirborneItems),
                                    adsb ? "AC 20-165 Air ADS-B" : "AC 20-165 Air UAT")];
  out |= bits[link][1][ground.verdict(std::begin(kSurfaceItems), std::end(kSurfaceItems),
                                       adsb ? "AC 20-165 Surface ADS-B" : "AC 20-165 Surface UAT")];
  return out;
}

}  // namespace

// Each returns only its own link's bits; append_first_page ORs the two.
int32_t judge_adsb_ac20165() { return judge(true); }
int32_t judge_uat_ac20165() { return judge(false); }

}  // namespace varnel
