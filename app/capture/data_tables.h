// The eight data tables of the static Data page: the ADS-B column (3) and UAT column (4)
// written from the parameter stores, the registration records of each state, and the
// clearing of each link's stores and marks.
#pragma once

#include <cstdint>

#include "app/capture/param_store.h"

namespace varnel {

// Registration and country of an address, "Invalid Address", or the operator's text.
struct TailNumberRecord {
  char tail_text[52];
  int32_t present;
  int32_t ok;
};
enum TailSource : int { kTailUser, kTailAdsb, kTailUat, kTailSources };
enum AircraftState : int { kAirborne, kSurface, kAircraftStates };
extern TailNumberRecord tail_numbers[kAircraftStates][kTailSources];

// The parameter stores of a link and state.
DecodedParamStore& adsb_store(int state);
DecodedParamStore& uat_store(int state);

// Empties the ADS-B capture and parameter stores, holds and the ADS-B and user-defined
// registration records; "No Data" in the ADS-B row of the verdict table; "- - - -" in
// the ADS-B alert column (6) of the eight tables. Column 3 is left for show_adsb_data.
void clear_adsb_data();
// The same for UAT: UAT stores, UAT and user-defined registration records, verdict row 2,
// alert column 7.
void clear_uat_data();
// Writes column 3 of the eight tables and the ADS-B antenna controls from the ADS-B
// stores, with the message addresses of each state ("Various" when they differ).
void show_adsb_data();
// Writes column 4 and the UAT antenna controls from the UAT stores.
void show_uat_data();

// The eight data-table panels, airborne first.
int data_table_panel(int index);
inline constexpr int kDataTablePanelCount = 8;

inline constexpr char kNoValue[] = "- - - -";

}  // namespace varnel
