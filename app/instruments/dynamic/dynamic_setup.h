// The dynamic set-up tab's test-set ring and link fields.
#pragma once

namespace varnel {

// INST_SETUP_ATC: switches the tab between the Brask and the Calder.
int dynamic_inst_setup(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
// The link fields: each change goes into the settings.
int read_dynamic_inst_setup(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// The tab for the test set atc_generator names (the Brask, else the Calder): ring index,
// RF-port items, its link values, the cable-loss button and frame.
void choose_dynamic_test_set();

}  // namespace varnel
