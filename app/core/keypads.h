// The on-screen entry dialogs: numeric, hex/octal, latitude/longitude and text keypads.
// Each shows its panel as a top-level window centred on the screen (a child of a small
// calling page would be clipped), locks the main window, waits (processing events) until
// closed or abort_flag, and returns 1 accepted, 0 cancelled, -1 when its panel cannot be
// loaded. At most one is open at a time: called while a dialog waits (busy_lock.h), a keypad
// opens nothing, leaves the lock and the waiting dialog's state alone and returns 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/core/keypad_logic.h"

namespace varnel {

// State shared by the entry dialogs while one is open.
extern int32_t keypad_accepted;
extern int32_t keypad_first_key;
// Set by every closing action of a popup that waits on it.
extern int32_t popup_done_flag;

int numeric_entry_dialog(int parent, const char* label, int decimals, double* value, double maximum, double preset1,
                         double preset2, double preset3, double preset4, double minimum, int show_sign_list);

// text receives 6 upper-case hexadecimal digits (or an empty text); capacity is its size.
int hex_octal_entry_dialog(int parent, const char* label, char* text, std::size_t capacity);
template <std::size_t N>
int hex_octal_entry_dialog(int parent, const char* label, char (&text)[N]) {
  return hex_octal_entry_dialog(parent, label, text, N);
}

// axis 0 latitude, any other value longitude; value receives signed degrees or KEYPAD_BLANK.
int position_entry_dialog(int parent, const char* label, double* value, int axis);

// text receives the entry cut to min(size, 8) characters, never more than capacity - 1.
int text_entry_dialog(int parent, char* text, std::size_t capacity, int size, const char* label);
template <std::size_t N>
int text_entry_dialog(int parent, char (&text)[N], int size, const char* label) {
  return text_entry_dialog(parent, text, N, size, label);
}

// Callbacks named in the panel file.
int numKey(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int hotKey(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int keyDone(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int keypad_press(int panel, int event, void* callback_data, int event_data1, int event_data2);
int kpddata_press(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int kpddata_keypress(int panel, int event, void* callback_data, int event_data1, int event_data2);
int gpsKey(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int gps_entry_select(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int gps_press(int panel, int event, void* callback_data, int event_data1, int event_data2);
int KpdText_key(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int keypad_text_press(int panel, int event, void* callback_data, int event_data1, int event_data2);

// Registers the callbacks above with the panel toolkit.
void register_keypad_callbacks();

}  // namespace varnel
