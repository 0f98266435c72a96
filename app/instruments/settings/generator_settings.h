// The GPS generator's scenario settings as the operator edits them on the static generator
// page and the dynamic set-up page: keypad buttons, toggles, the start date and time, the
// position source and the generator question popup. None talks to the generator.
#pragma once

#include <cstdint>

namespace varnel {

// Answer of the generator question popup: 0 while open, 1 CONTINUE, 2 STOP.
extern int32_t generator_popup_result;

int pellam_rf_port(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int pellam_sbas_state(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int set_start_time(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int set_position_source_start_time(int panel, int control, int event, void* callback_data, int event_data1,
                                   int event_data2);
int position_sourc_toggle(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int Pellam_Popup(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

// The keypad buttons (pellam_rf_level, pellam_bearing, pellam_altitude, the delay and test
// legs) and the callbacks above, by the names the panel files give.
void register_generator_settings_callbacks();

}  // namespace varnel
