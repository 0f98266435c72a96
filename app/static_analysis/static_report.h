// The static test report: its text (pages separated by form feeds), the display copy of the
// report tab, the limits page, and the alert cells of the data tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel {

inline constexpr std::size_t kStaticReportSize = 128000;
// The static report, pages separated by form feeds; emptied at each start of the static mode.
extern char static_report_text[kStaticReportSize];
// The same with every form feed a line feed: the report tab's text and the saved file's.
extern char static_report_display[kStaticReportSize];

// Builds both texts from the last analysis (results, stores, tables) behind the
// "Analyzing data..." popup and returns the AC 20-165 verdict bits of both links; 0, with
// the previous report kept, when the popup cannot be loaded. Latitude and longitude texts
// of present records are rewritten in the current position format.
int32_t build_static_report();

// Appends the limits page (limits, then each link's NIC, NACp, NACv, SIL and SDA per state).
void append_limits_block();

// "- - - -" in the ADS-B and UAT alert cells (columns 6 and 7) of the eight data tables.
void reset_ac_alert_cells();
// "- - - -" in the compare-alert cells (column 5) of the eight data tables.
void reset_compare_alert_cells();

}  // namespace varnel
