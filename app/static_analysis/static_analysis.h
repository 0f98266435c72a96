// The static analysis' entry: the callback of the Data page's analysis button.
#pragma once

#include <cstdint>

namespace varnel {

// Acts on a commit of DATAPNL_STATICANALYSIS only and returns 0. Writes the registration
// of each table's expected address; with no capture loaded it says so on the diagnostic
// line and empties the report; otherwise it starts a new error log, clears the stores,
// reloads the loaded captures and analyses them.
int run_static_analysis(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// The comparison of the reloaded captures with the expected values: row checks of both
// states (each against its own reference altitude label; the ground one stays in
// position_reference), classification, report, the line naming an aircraft without
// findings, the AC 20-165 table of the main window and the error log.
void analyze_static_compliance();

// The expected altitude of a state (0 airborne, 1 surface): the leading integer of its
// reference altitude button's label, 0 when the label does not begin with one.
int32_t reference_label_altitude(int state);

inline constexpr char kUnableClassification[] = "Unable to determine classification";
// The aircraft's classification from the four emitter-category records; also copied into
// the aircraft summary and shown on the summary page.
const char* classify_emitter();

// With an empty error log: "Aircraft Tested: %06X" of the first address whose check passed
// (ADS-B airborne, UAT airborne, ADS-B ground, UAT ground); nothing when none did.
void name_tested_aircraft();

// Writes the AC 20-165 table's row of each loaded link from the verdict bits; a cell whose
// bits are all clear keeps its text.
void show_ac20165_table(int32_t flags);

}  // namespace varnel
