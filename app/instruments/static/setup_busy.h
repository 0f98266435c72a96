// The Abort (or Skip) button of the initializing popups and the busy dimming of the
// set-up pages of both modes while an instrument operation runs.
#pragma once

namespace varnel {

// Commit of control 2 (ABORT) of the shared initializing popup raises setup_cancel_flag.
int abort_test_cb(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// Shows the dynamic mode's initializing popup ("Initializing..."); without the Abort button
// the popup is cut to the text's height.
void show_dynamic_initializing(bool with_abort);

// 1 dims, 0 undims; each call sets the state outright (no nesting count). The static lock
// also takes the static main window's menus, Clear Data and error-log button
// (dim_static_commands).
void set_static_setup_busy(int dim);
int set_dynamic_setup_busy(int on);

}  // namespace varnel
