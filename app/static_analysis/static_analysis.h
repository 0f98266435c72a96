// The static analysis' entry: the callback of the Data page's analysis button.
#pragma once

namespace varnel {

// Acts on a commit only and returns 0. With no capture loaded it says so on the
// diagnostic line and empties the report text box; otherwise it starts a new error log,
// reloads the captures and analyses them, writing the error log at the end.
int run_static_analysis(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

}  // namespace varnel
