// The DYNA_PRINT print dialog, which the static report's printing shows modally.
#pragma once

namespace varnel {

// Control callback of the dialog's OK, Cancel, All, Range, First and Last: OK sets
// popup_done_flag to 2, Cancel to 1; All and Range exclude each other; a page number typed
// in First or Last selects Range. Always 0.
int print_handler(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// Registers the compliance test's callbacks by their panel-file names.
void register_dynamic_analysis_callbacks();

}  // namespace varnel
