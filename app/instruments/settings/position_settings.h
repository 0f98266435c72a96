// The reference position, the position format, the Brask cable losses and the live log's
// auto scroll, as the operator edits them on the static data and generator pages and the
// dynamic set-up page.
#pragma once

namespace varnel {

// Menu "Position Format" of both menu bars: sets position_format by the item, moves the
// check mark and shows the current mode's latitude and longitude again in the new format;
// in the static window the analysis runs again.
void set_position_format(int menu_bar, int menu_item, void* callback_data, int panel);

// INST_SETUP_CABLELOSS_BRASK: the cable-loss panel over the locked dynamic window, until
// Done or the program's abort; -1 when the panel cannot be loaded.
int brask_cable_loss(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);

void register_position_settings_callbacks();

}  // namespace varnel
