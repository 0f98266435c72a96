// The dynamic (simulated-flight) test: the START/STOP button of the set-up tab.
#pragma once

namespace varnel {

// Start: prepares the test set, the generator and the temporary logs, builds the route
// and runs the acquisition inside this callback. Stop (while acquiring): requests the end.
int dynamic_test_control(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

void register_dynamic_callbacks();

}  // namespace varnel
