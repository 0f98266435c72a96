// The shell's own callbacks: closing and quitting, the mode change, tab colours, the
// error panel's close box, Clear Data, help and about, the operations manual, the dynamic
// file choices, the print set-up buttons, and the military fields of the dynamic summary.
#pragma once

#include <cstdint>

namespace varnel {

// 1 print, 2 cancel, as chosen on the print set-up panel.
extern int32_t print_setup_choice;

inline constexpr char kManualLauncher[] = "help.bat";

int Main_Panel_Callback(int panel, int event, void* callback_data, int event_data1, int event_data2);
int close_dynamic_test(int panel, int event, void* callback_data, int event_data1, int event_data2);
int close_confirm(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
void change_mode(int menu_bar, int menu_item, void* callback_data, int panel);

int main_tab_select(int panel, int event, void* callback_data, int event_data1, int event_data2);
int data_tab_select(int panel, int event, void* callback_data, int event_data1, int event_data2);
int inst_tab_select(int panel, int event, void* callback_data, int event_data1, int event_data2);
int static_report_tab_select(int panel, int event, void* callback_data, int event_data1, int event_data2);
int dynamic_tab_select(int panel, int event, void* callback_data, int event_data1, int event_data2);
int dynamic_inst_select(int panel, int event, void* callback_data, int event_data1, int event_data2);
int dynamic_report_panel_callback(int panel, int event, void* callback_data, int event_data1, int event_data2);

int clear_data(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int help(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int help_panel(int panel, int event, void* callback_data, int event_data1, int event_data2);
void about_popup(int menu_bar, int menu_item, void* callback_data, int panel);
int close_about(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
void operations_manual(int menu_bar, int menu_item, void* callback_data, int panel);
void adsb_dynamic_file(int menu_bar, int menu_item, void* callback_data, int panel);
void get_nmea_file(int menu_bar, int menu_item, void* callback_data, int panel);
int printer_setup(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int error_callback(int panel, int event, void* callback_data, int event_data1, int event_data2);

// Stops a simulation this program started and closes the generator's slots.
void stop_gps_generator();

// The military check box, flight-ID and tail-number buttons of the dynamic summary form.
int military_aircraft(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
// Empties the texts and result cells of the dynamic compliance report.
void reset_compliance_report();

// Registers every callback of the shell's second half with the panel toolkit (the
// keypads, the antenna picker, the record files and the error log included).
void register_shell_callbacks();

}  // namespace varnel
