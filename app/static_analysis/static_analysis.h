// The static analysis' entry: the callback of the Data page's analysis button.
#pragma once

namespace varnel {

// Acts on a commit of DATAPNL_STATICANALYSIS only and returns 0. Writes the registration
// of each table's expected address; with no capture loaded it says so on the diagnostic
// line and empties the report; otherwise it starts a new error log, clears the stores,
// reloads the loaded captures and analyses them.
int run_static_analysis(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// The comparison of the reloaded captures with the expected values. So far it takes the
// expected altitude of each state from its reference label (the ground one stays) and
// writes the error log.
void analyze_static_compliance();

}  // namespace varnel
