// The static data tables' ADS-B and UAT columns and their stores.
#pragma once

namespace varnel {

// Empties the ADS-B stores and resets the ADS-B marks: "No Data" in the ADS-B row of the
// verdict table, "- - - -" in the ADS-B alert column of the eight data tables.
void clear_adsb_data();
// The same for UAT (verdict row 2, alert column 7).
void clear_uat_data();
// Writes the stored ADS-B values into column 3 of the eight tables ("No Data" when empty).
void show_adsb_data();
// The same for UAT, column 4.
void show_uat_data();

// The eight data-table panels, airborne first.
int data_table_panel(int index);
inline constexpr int kDataTablePanelCount = 8;

}  // namespace varnel
