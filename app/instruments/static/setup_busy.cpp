/*
 * Dims or undims the set-up controls and pages of both modes while an instrument operation runs,
 * and serves the initializing popup's Abort button. dim_controls and dim_panels apply one state to
 * a whole list and return the status of the last call only. While the generator is running, the
 * static lock leaves the generator page, the Calder position source and the position fields alone.
 * On undimming, the static lock dims the generator's date and time fields again unless its clock
 * is USER.
 */
#include "app/instruments/static/setup_busy.h"

#include <cstring>
#include <initializer_list>

#include "app/core/busy_lock.h"
#include "app/core/panels.h"
#include "app/core/varnel.h"
#include "app/instruments/generator/pellam_gen.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

// Control id of the Abort button on the initializing popup.
constexpr int kAbortControl = 2;
// The dynamic initializing popup's height with its Abort button (as the panel file has it)
// and without.
constexpr int kDynamicInitHeight = 83, kDynamicInitTextHeight = 57;

// Returns the status of the last control set, so an earlier failure is not reported; an empty list
// returns 0.
int dim_controls(int panel, std::initializer_list<int> controls, int dim) {
  int status = 0;
  for (int c : controls) status = ui::set_attribute(panel, c, ui::CtrlAttr::Dimmed, dim);
  return status;
}

int dim_panels(std::initializer_list<int> list, int dim) {
  int status = 0;
  for (int p : list) status = ui::set_panel_attribute(p, ui::PanelAttr::Dimmed, dim);
  return status;
}

bool user_clock() { return std::strcmp(generator_settings.clock, "USER") == 0; }

}  // namespace

// The panel must be nonzero and equal to the current popup, so a control-2 commit from any other
// panel does nothing. The flag is only ever raised here, never cleared.
int abort_test_cb(int panel, int control, int event, void*, int, int) {
  if (event == ui::kEventCommit && control == kAbortControl && panel != 0 && panel == panels.initializing_popup)
    setup_cancel_flag = 1;
  return 0;
}

void show_dynamic_initializing(bool with_abort) {
  // Uses the popup handle as it stands; nothing here loads it or checks it.
  const int popup = panels.initializing_popup;
  ui::set_value(popup, DYNAINIT_DESC, "Initializing...");
  ui::set_attribute(popup, DYNAINIT_ABORT, ui::CtrlAttr::Visible, with_abort ? 1 : 0);
  ui::set_panel_attribute(popup, ui::PanelAttr::Height, with_abort ? kDynamicInitHeight : kDynamicInitTextHeight);
  ui::display_panel(popup);
}

void set_static_setup_busy(int dim) {
  const PanelHandles& p = panels;
  dim_controls(p.CALDER,
               {CALDER_COMMPORT, CALDER_BAUDRATE, CALDER_RFPORT, CALDER_STATAUTOCONFIG, CALDER_ADSB_QUERY,
                CALDER_UAT_QUERY},
               dim);
  // Nothing may lead out of a run or reach under it: the mode change would cut the capture
  // short; Clear Data and a file opened would empty or replace what the run is to show; the
  // error log, the about box and the report's output free the pages when they close.
  dim_static_commands(dim);
  // While the generator runs, these controls keep their current state, neither dimmed nor
  // undimmed.
  if (!generator_running_flag) {
    dim_controls(p.CALDER, {CALDER_POSITIONSOURC}, dim);
    dim_controls(p.PELLAM,
                 {PELLAM_RFPORT, PELLAM_RFLEVEL, PELLAM_IPADDR, PELLAM_SBAS_STATE, PELLAM_PELLAMCOMMPORT,
                  PELLAM_LATITUDE, PELLAM_LONGITUDE, PELLAM_ALTITUDE, PELLAM_CLOCK, PELLAM_MO, PELLAM_DD, PELLAM_YY,
                  PELLAM_HH, PELLAM_MM, PELLAM_SS},
                 dim);
    dim_controls(p.POSITION, {POSITION_LATITUDE, POSITION_LONGITUDE, POSITION_ALTREF}, dim);
    dim_controls(p.POS_GND, {POS_GND_LATITUDE, POS_GND_LONGITUDE, POS_GND_ALTREF}, dim);
  }
  dim_panels({p.REPORTPNL, p.SUMMARY, p.REPORT, p.DATAPNL, p.DATAAIR, p.DATAGND, p.ADDRESS, p.PHYSICAL, p.POSITION,
              p.QUALITY, p.ADDR_GND, p.PHYS_GND, p.POS_GND, p.QUAL_GND},
             dim);
  // The undimming above also freed the date and time fields, which apply only to a USER clock, so
  // they are dimmed again.
  if (!dim && !generator_running_flag && !user_clock())
    dim_controls(p.PELLAM, {PELLAM_MO, PELLAM_DD, PELLAM_YY, PELLAM_HH, PELLAM_MM, PELLAM_SS}, 1);
}

// Returns the status of the last attribute set, like the helpers it calls.
int set_dynamic_setup_busy(int on) {
  const PanelHandles& p = panels;
  int s = dim_controls(p.INST_SETUP,
                       {INST_SETUP_ATC, INST_SETUP_COMMPORT, INST_SETUP_BAUDRATE, INST_SETUP_RFPORT_ATC,
                        INST_SETUP_CABLELOSS_BRASK},
                       on);
  s = dim_controls(p.DELAY, {DELAY_TIME, DELAY_NMI_DELAY, DELAY_DELAYACCEL, DELAY_DELAYSPEED}, on);
  s = dim_controls(p.TEST, {TEST_DISTANCE, TEST_ACCEL, TEST_SPEED}, on);
  s = dim_controls(p.STARTTIME, {STARTTIME_CLOCK}, on);
  // The start date and time fields are changed only with a USER clock; otherwise they keep their
  // state.
  if (user_clock())
    s = dim_controls(p.STARTTIME, {STARTTIME_MO, STARTTIME_DD, STARTTIME_YY, STARTTIME_HH, STARTTIME_MM, STARTTIME_SS},
                     on);
  s = dim_controls(p.INST_SETUP,
                   {INST_SETUP_LATITUDE, INST_SETUP_LONGITUDE, INST_SETUP_ALTITUDE, INST_SETUP_BEARING,
                    INST_SETUP_PELLAMCOMMPORT, INST_SETUP_IPADDR, INST_SETUP_RFLEVEL, INST_SETUP_RFPORT,
                    INST_SETUP_SBAS_STATE},
                   on);
  for (int menu : {2, 5, 8, 13, 19}) s = ui::set_menu_attribute(p.menu_bar, menu, ui::MenuAttr::Dimmed, on);
  s = dim_controls(p.INST_SETUP, {INST_SETUP_STARTBUTTON, INST_SETUP_DYNAAUTOCONFIG}, on);
  s = dim_controls(p.DISTANCE, {DISTANCE_GRAPH}, on);
  s = dim_controls(p.PLOT2, {PLOT2_GRAPH}, on);
  s = dim_controls(p.INSTTIME, {INSTTIME_GRAPH}, on);
  s = dim_panels({p.LATENCY}, on);
  // Controls 3 to 8 of each graph panel take the same state.
  for (int panel : {p.DISTANCE, p.INSTTIME, p.PLOT2}) s = dim_controls(panel, {3, 4, 5, 6, 7, 8}, on);
  s = dim_panels({p.DYNAMICREP, p.AC_SUMMARY, p.COMPLIANCE, p.REP_PG1, p.REP_PG2, p.REP_PG3, p.REP_PG4}, on);
  s = dim_controls(p.DYNA_MAIN, {DYNA_MAIN_ERRLOGBTN}, on);
  return s;
}

}  // namespace varnel
