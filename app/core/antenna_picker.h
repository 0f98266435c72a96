// The GPS antenna longitudinal offset picker GPSANTLON: 33 class buttons, Done and Cancel.
// The data-table entry shows it, waits on gps_antenna_picker_result and hides it.
#pragma once

#include <cstdint>

namespace varnel {

inline constexpr int kAntennaButtonColor = 0xF0F0F0;
inline constexpr int kAntennaChosenColor = 0xC0C0C0;

// Text of the last chosen button (a blank for "Blank"); kept from one use to the next.
extern char gps_antenna_choice[20];
// Control of the last chosen button, 0 before the first choice.
extern int32_t gps_antenna_selected_button;
// 0 while the picker is open, 1 after Done, 2 after Cancel.
extern int32_t gps_antenna_picker_result;
// The data-table panel that receives the choice (PHYSICAL or PHYS_GND).
extern int32_t gps_antenna_picker_table;

void reset_gps_antenna_buttons();
int gps_antenna_longitudinal(int panel, int control, int event, void* callback_data, int event_data1,
                             int event_data2);
int gpsant_keypress(int panel, int event, void* callback_data, int event_data1, int event_data2);

void register_antenna_picker_callbacks();

}  // namespace varnel
