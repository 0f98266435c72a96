// Panel handles, tab controls and the building of each mode's windows.
#pragma once

#include <cstdint>

#include "app/ui/panel_files.h"

namespace varnel {

// Handles of the loaded panels (0 when not loaded). Fields that stand for one panel of
// each mode hold the current mode's panel.
struct PanelHandles {
  int32_t ADSB, DATAPNL, DATAAIR, DATAGND, REPORTPNL, INSTPNL;
  int32_t ADDRESS, PHYSICAL, POSITION, QUALITY, ADDR_GND, PHYS_GND, POS_GND, QUAL_GND;
  int32_t CALDER, BRASK, PELLAM, SUMMARY, REPORT, GPSANTLON;
  int32_t keypad_dialog;  // the one entry dialog open at a time
  int32_t INSTRCALDER, INSTRBRASK, PELLAMPOPUP;
  int32_t DYNA_MAIN, INST_SETUP, LATENCY, DYNAMICREP, AC_SUMMARY, COMPLIANCE;
  int32_t REP_PG1, REP_PG2, REP_PG3, REP_PG4, LOSSENTRY;
  int32_t initializing_popup;  // STATICINIT or DYNAINIT
  int32_t INTERVENT, DYNAINTER, DELAY, TEST, STARTTIME, DISTANCE, PLOT2, INSTTIME, DYNAREAD, ERRORMSG;
  int32_t close_popup;      // CLOSEMSG or CLOSEDYNA
  int32_t error_log_panel;  // STATERRLOG or DYNAERRLOG
  int32_t about_box;        // STAT_ABOUT or DYNA_ABOUT
  int32_t print_panel;      // DYNA_PRINT (static) or PRINTSETUP (dynamic)
  int32_t menu_bar;         // MENUBAR or MNBARDYNA
};
extern PanelHandles panels;

// The ten tab controls made from canvas controls.
struct TabControls {
  int32_t main_tabs;  // on ADSB (static) or DYNA_MAIN (dynamic)
  int32_t data_tabs, airborne_tabs, ground_tabs, report_tabs, instrument_tabs;
  int32_t dynamic_report_tabs, setup_tabs, page_tabs, latency_tabs;
};
extern TabControls tabs;

inline constexpr int kActiveTabColor = 0xE0E0E0;
inline constexpr int kInactiveTabColor = 0xF0F0F0;
inline constexpr char kStaticTitle[] = "Varnel 2.1 - Static Test Mode";
inline constexpr char kDynamicTitle[] = "Varnel 2.1 - Dynamic Test Mode";

// Load each mode's panels and menu bar in the fixed order; the first failure returns its
// negative status (panels loaded so far stay).
int load_static_panels();
int load_dynamic_panels();

// Fonts, tab controls with their pages, labels, bounds and colours.
void build_static_tabs();
void build_dynamic_tabs();

// Discards a mode's menu bar and panels and zeroes their handles.
void discard_static_panels();
void discard_dynamic_panels();

// On a monitor less than 768 pixels high the main window goes to top 30, centred.
void apply_small_screen_placement(int panel);

}  // namespace varnel
