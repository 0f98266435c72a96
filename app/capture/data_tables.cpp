/*
 * Fills the ADS-B and UAT columns of the eight data-table panels from the parameter stores, and
 * resets those panels when a link's data is cleared. For each aircraft state, show_link first
 * settles the Mode S address and registration, then reformats the reported position. Only then
 * does it write every row listed in kRows, so the address and tail cells depend on that earlier
 * step. The clear routines empty the stores and registration records, put "No Data" in the link's
 * verdict row and reset the link's alert column across every table row. tail_numbers is kept per
 * state and per source, and is declared for use outside this file.
 */
#include "app/capture/data_tables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/capture/adsb_capture.h"
#include "app/capture/icao_address.h"
#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

TailNumberRecord tail_numbers[kAircraftStates][kTailSources];

namespace {

// Columns of the data tables: 3 and 4 show values, while 6 and 7 hold the per-link alert marks
// that reset_alert_column resets.
constexpr int kAdsbColumn = 3;
constexpr int kUatColumn = 4;
constexpr int kAdsbAlertColumn = 6;
constexpr int kUatAlertColumn = 7;

enum class Link { Adsb, Uat };

// What a cell of a link's column shows.
enum class Source {
  Record,   // the record's text, "- - - -" when absent
  Address,  // the address row
  Tail,     // the registration row
  Dash,     // always "- - - -"
};

struct CellSource {
  Source source;
  // group and index matter only for Source::Record; the other sources keep these defaults.
  ParamGroup group = ParamGroup::Address;
  int index = 0;
};

struct RowSource {
  int table;  // 0 address, 1 physical, 2 position, 3 quality
  int row;
  CellSource adsb;
  CellSource uat;
};

constexpr CellSource rec(ParamGroup g, int i) { return {Source::Record, g, i}; }
constexpr CellSource kDash{Source::Dash};

// One entry per table row, covering both links. In the address table, rows 9 and 10 show the MOPS
// version only in the ADS-B and UAT column respectively, with a dash in the other cell.
constexpr RowSource kRows[] = {
    {0, 1, {Source::Address}, {Source::Address}},
    {0, 2, {Source::Tail}, {Source::Tail}},
    {0, 3, rec(ParamGroup::Address, kFlightId), rec(ParamGroup::Address, kFlightId)},
    {0, 4, rec(ParamGroup::Address, kModeACode), rec(ParamGroup::Address, kModeACode)},
    {0, 5, rec(ParamGroup::Address, kUatIn), rec(ParamGroup::Address, kUatIn)},
    {0, 6, rec(ParamGroup::Address, kEsIn), rec(ParamGroup::Address, kEsIn)},
    {0, 7, kDash, kDash},
    {0, 8, kDash, kDash},
    {0, 9, rec(ParamGroup::Address, kMopsVersion), kDash},
    {0, 10, kDash, rec(ParamGroup::Address, kMopsVersion)},
    {1, 1, rec(ParamGroup::Physical, kEmitterCategory), rec(ParamGroup::Physical, kEmitterCategory)},
    {1, 2, rec(ParamGroup::Physical, kLengthWidth), rec(ParamGroup::Physical, kLengthWidth)},
    {1, 3, rec(ParamGroup::Physical, kAntennaLonOffset), rec(ParamGroup::Physical, kAntennaLonOffset)},
    {1, 4, rec(ParamGroup::Physical, kAntennaLatOffset), rec(ParamGroup::Physical, kAntennaLatOffset)},
    {2, 1, rec(ParamGroup::Position, kAirGroundState), rec(ParamGroup::Position, kAirGroundState)},
    {2, 2, rec(ParamGroup::Position, kBaroAltitude), rec(ParamGroup::Position, kBaroAltitude)},
    {2, 3, rec(ParamGroup::Position, kGeoAltitude), rec(ParamGroup::Position, kGeoAltitude)},
    {2, 4, rec(ParamGroup::Position, kVerticalRate), rec(ParamGroup::Position, kVerticalRate)},
    {2, 5, rec(ParamGroup::Position, kTrueHeading), rec(ParamGroup::Position, kTrueHeading)},
    {2, 6, rec(ParamGroup::Position, kMagneticHeading), rec(ParamGroup::Position, kMagneticHeading)},
    {2, 7, rec(ParamGroup::Position, kReportedLatitude), rec(ParamGroup::Position, kReportedLatitude)},
    {2, 8, rec(ParamGroup::Position, kReportedLongitude), rec(ParamGroup::Position, kReportedLongitude)},
    {2, 9, rec(ParamGroup::Position, kTrueAirspeed), rec(ParamGroup::Position, kTrueAirspeed)},
    {2, 10, rec(ParamGroup::Position, kIndicatedAirspeed), rec(ParamGroup::Position, kIndicatedAirspeed)},
    {2, 11, rec(ParamGroup::Position, kVelocityEw), rec(ParamGroup::Position, kVelocityEw)},
    {2, 12, rec(ParamGroup::Position, kVelocityNs), rec(ParamGroup::Position, kVelocityNs)},
    {3, 1, rec(ParamGroup::Quality, kNacv), rec(ParamGroup::Quality, kNacv)},
    {3, 2, rec(ParamGroup::Quality, kNicBaro), rec(ParamGroup::Quality, kNicBaro)},
    {3, 3, rec(ParamGroup::Quality, kNic), rec(ParamGroup::Quality, kNic)},
    {3, 4, rec(ParamGroup::Quality, kNacp), rec(ParamGroup::Quality, kNacp)},
    {3, 5, rec(ParamGroup::Quality, kSda), rec(ParamGroup::Quality, kSda)},
    {3, 6, rec(ParamGroup::Quality, kSilSupplement), rec(ParamGroup::Quality, kSilSupplement)},
    {3, 7, rec(ParamGroup::Quality, kSil), rec(ParamGroup::Quality, kSil)},
    {3, 8, rec(ParamGroup::Quality, kGva), rec(ParamGroup::Quality, kGva)},
};

// Rows of the address, physical, position and quality tables.
constexpr int kTableRows[4] = {10, 4, 12, 8};

// The surface tables follow the four airborne ones, so state 1 with table 2 is index 6, the
// surface position panel.
int table_panel(int state, int table) { return data_table_panel(state * 4 + table); }

void write_cell(int panel, int column, int row, const char* text) {
  ui::set_cell_value(panel, kDataTableControl, {column, row}, text);
}

// The latitude or longitude text again in the chosen position format.
void reformat_position(DecodedParam& param, int axis) {
  // A text that does not parse leaves the record as it is, so that stored text is shown unchanged.
  const double degrees = parse_lat_lon(param.text);
  if (degrees == kBadPosition) return;
  set_param_text(param, format_lat_lon(degrees, axis));
}

// The address of every stored message of a state when they all agree; false ("Various")
// when two differ.
bool single_address(const CapturedMessage* messages, int32_t count, int32_t& address) {
  // Comparing each address with its predecessor is enough to prove they are all equal. The scan
  // stops at count and at the array capacity, and an abort ends it early with true.
  address = messages[0].address;
  for (int32_t i = 1; i < count && i < kCapturedMessageCount && abort_flag == 0; ++i) {
    if (messages[i].address != messages[i - 1].address) return false;
  }
  return true;
}

void show_link(Link link) {
  const int column = link == Link::Adsb ? kAdsbColumn : kUatColumn;
  for (int state = kAirborne; state < kAircraftStates; ++state) {
    DecodedParamStore& store = link == Link::Adsb ? adsb_store(state) : uat_store(state);
    TailNumberRecord& tail = tail_numbers[state][link == Link::Adsb ? kTailAdsb : kTailUat];
    const int address_panel = table_panel(state, 0);
    // This is a reference into the store, so an address written below stays in the store for later
    // reads.
    DecodedParam& address = store.mode_s_address();
    bool various = false;
    // Only ADS-B checks the captured message addresses; UAT uses its stored address record as it
    // is.
    if (link == Link::Adsb) {
      const CapturedMessage* messages = state == kAirborne ? airborne_messages : surface_messages;
      const int32_t count = state == kAirborne ? airborne_message_count : surface_message_count;
      int32_t a = 0;
      if (!single_address(messages, count, a)) {
        various = true;
        // When the messages disagree, column 5, row 1 of the address table is marked as failing.
        set_cell_status(address_panel, kDataTableControl, 5, 1, kCellFail);
      } else if (a != 0) {
        address.address = a;
        address.value = a;
        // Hex, then octal: address 0xA12345 gives "A12345 (50221505)".
        std::snprintf(address.text, sizeof address.text, "%06X (%08o)", static_cast<unsigned>(a), static_cast<unsigned>(a));
        address.present = 1;
      }
    }
    // While the addresses disagree and no address record is present, the tail record keeps its
    // previous contents.
    if (address.present != 0) {
      registration_text(address.address, tail.tail_text, sizeof tail.tail_text);
      tail.present = 1;
    } else if (!various) {
      tail.present = 0;
    }
    // Reformatted on every call, so the cells follow the position format chosen at that moment.
    if (store.reported_latitude().present != 0) reformat_position(store.reported_latitude(), 0);
    if (store.reported_longitude().present != 0) reformat_position(store.reported_longitude(), 1);

    // Every row is written, with "- - - -" for absent records or null lookups, so no cell keeps
    // text from an earlier show.
    for (const RowSource& r : kRows) {
      const CellSource& cell = link == Link::Adsb ? r.adsb : r.uat;
      const int panel = table_panel(state, r.table);
      const char* text = kNoValue;
      switch (cell.source) {
        case Source::Address:
          // "Various" overrides any stored address text; the tail cell is dashed in the same case.
          text = various ? "Various" : address.present != 0 ? address.text : kNoValue;
          break;
        case Source::Tail:
          text = !various && address.present != 0 ? tail.tail_text : kNoValue;
          break;
        case Source::Record:
          if (const DecodedParam* p = store.record(cell.group, cell.index); p != nullptr && p->present != 0) text = p->text;
          break;
        case Source::Dash:
          break;
      }
      write_cell(panel, column, r.row, text);
    }
    const DecodedParam& antenna = store.antenna_tested();
    const int physical = table_panel(state, 1);
    const int control = link == Link::Adsb ? PHYSICAL_ADSB_ANT : PHYSICAL_UAT_ANT;  // same IDs on PHYS_GND
    // The antenna controls show "No Data" rather than the dash used in the tables.
    ui::set_value(physical, control, antenna.present != 0 ? antenna.text : "No Data");
  }
}

void no_data_in_verdict_row(int row) {
  // Columns 1 and 2 of the verdict table get black text along with "No Data".
  for (int column : {1, 2}) {
    ui::set_cell_attribute(panels.ADSB, ADSB_AC20165TABLE, {column, row}, ui::CellAttr::TextColor, ui::kBlack);
    ui::set_cell_value(panels.ADSB, ADSB_AC20165TABLE, {column, row}, "No Data");
  }
}

// Visits rows 1 through each table's row count in all eight panels, airborne and surface.
void reset_alert_column(int column) {
  for (int state = kAirborne; state < kAircraftStates; ++state) {
    for (int table = 0; table < 4; ++table) {
      for (int row = 1; row <= kTableRows[table]; ++row)
        set_cell_status(table_panel(state, table), kDataTableControl, column, row, kCellReset);
    }
  }
}

// Clearing either link also drops the operator's registration record for both states.
void clear_tail_records(TailSource link) {
  for (int state = kAirborne; state < kAircraftStates; ++state) {
    tail_numbers[state][kTailUser] = {};
    tail_numbers[state][link] = {};
  }
}

}  // namespace

// show_link uses the airborne control IDs on both physical panels, which works only while these
// IDs match.
static_assert(static_cast<int>(PHYSICAL_ADSB_ANT) == static_cast<int>(PHYS_GND_ADSB_ANT) &&
              static_cast<int>(PHYSICAL_UAT_ANT) == static_cast<int>(PHYS_GND_UAT_ANT));

DecodedParamStore& adsb_store(int state) { return state == kSurface ? adsb_surface_store : adsb_airborne_store; }
DecodedParamStore& uat_store(int state) { return state == kSurface ? uat_surface_store : uat_airborne_store; }

// The handles are read from panels on every call; an index outside 0 to 7 yields 0.
int data_table_panel(int index) {
  const int handles[kDataTablePanelCount] = {panels.ADDRESS,  panels.PHYSICAL, panels.POSITION, panels.QUALITY,
                                             panels.ADDR_GND, panels.PHYS_GND, panels.POS_GND,  panels.QUAL_GND};
  return index >= 0 && index < kDataTablePanelCount ? handles[index] : 0;
}

// The ADS-B stores are emptied through clear_adsb_stores, whereas clear_uat_data clears its two
// stores directly.
void clear_adsb_data() {
  clear_adsb_stores();
  clear_tail_records(kTailAdsb);
  no_data_in_verdict_row(1);
  reset_alert_column(kAdsbAlertColumn);
}

void clear_uat_data() {
  uat_airborne_store.clear();
  uat_surface_store.clear();
  clear_tail_records(kTailUat);
  no_data_in_verdict_row(2);
  reset_alert_column(kUatAlertColumn);
}

// Each show call rewrites the link's whole column for both states.
void show_adsb_data() { show_link(Link::Adsb); }
void show_uat_data() { show_link(Link::Uat); }

}  // namespace varnel
