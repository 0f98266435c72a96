// The operator's expected values in column 2 of the eight data tables.
#pragma once

namespace varnel {

// Callback of the TABLE control of the eight data panels: a value change (rings included)
// reruns the static analysis; a commit on an entry cell of column 2 opens the row's entry
// dialog and, when it is confirmed, writes the cell and reruns the analysis. Returns 0.
int update_table(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// The menu loaders of both captures and the tables' callback.
void register_capture_callbacks();

}  // namespace varnel
