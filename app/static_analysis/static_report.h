// The static analysis' report text and the alert cells of the data tables.
#pragma once

#include <cstddef>

namespace varnel {

inline constexpr std::size_t kStaticReportSize = 128000;
// The static report, pages separated by form feeds; emptied at each start of the static mode.
extern char static_report_text[kStaticReportSize];

// "- - - -" in the ADS-B and UAT alert cells (columns 6 and 7) of the eight data tables.
void reset_ac_alert_cells();
// "- - - -" in the compare-alert cells (column 5) of the eight data tables.
void reset_compare_alert_cells();

}  // namespace varnel
