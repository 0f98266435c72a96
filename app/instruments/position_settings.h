// Position-source and position-format settings of the set-up pages.
#pragma once

namespace varnel {

// Menu "Position Format" of both menu bars: sets position_format by the item, moves the
// check mark and shows the current mode's latitude and longitude again in the new format.
void set_position_format(int menu_bar, int menu_item, void* callback_data, int panel);

// Check box CALDER_POSITIONSOURC: the generator supplies the position (its page becomes a
// tab of the instrument page) or not.
int position_sourc_toggle(int panel, int control, int event, void* callback_data, int event_data1,
                          int event_data2);

// Makes the callbacks above and those of the static tests known to the panel files.
void register_instrument_callbacks();

}  // namespace varnel
