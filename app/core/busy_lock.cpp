/*
 * Blocks input during modal work by dimming or undimming fixed lists of panels, tab pages, menus
 * and buttons, and tracks the one dialog currently being waited on. set_ui_busy and
 * set_dynamic_ui_busy finish by processing system events, so the dimmed state is drawn before the
 * caller's work starts. DialogWait stores its panel in a file-scope variable and restores the
 * previous value when the scope ends, so nested scopes unwind in order. dialog_waits reads that
 * same variable.
 */
#include "app/core/busy_lock.h"

#include <initializer_list>

#include "app/core/panels.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

void dim_panels(std::initializer_list<int> list, int on) {
  for (int p : list) ui::set_panel_attribute(p, ui::PanelAttr::Dimmed, on);
}

// A page that is not a tab of that control is passed over: the call fails without effect.
void dim_tabs(int tab, std::initializer_list<int> pages, int on) {
  for (int p : pages) ui::tab_set_tab_attribute(tab, p, ui::TabAttr::Dimmed, on);
}

void dim_menus(std::initializer_list<int> menus, int on) {
  for (int m : menus) ui::set_menu_attribute(panels.menu_bar, m, ui::MenuAttr::Dimmed, on);
}

}  // namespace

void dim_static_commands(int on) {
  dim_menus({MENUBAR_MODE, MENUBAR_FILE, MENUBAR_COMPLIANCE, MENUBAR_SETTING, MENUBAR_HELP}, on);
  ui::set_attribute(panels.ADSB, ADSB_CLRDATA, ui::CtrlAttr::Dimmed, on);
  ui::set_attribute(panels.ADSB, ADSB_ERRLOGBTN, ui::CtrlAttr::Dimmed, on);
}

void set_ui_busy(int on) {
  const PanelHandles& p = panels;
  dim_panels({p.ADSB}, on);
  dim_tabs(tabs.main_tabs, {p.DATAPNL, p.REPORTPNL, p.INSTPNL}, on);
  dim_tabs(tabs.airborne_tabs, {p.ADDRESS, p.PHYSICAL, p.POSITION, p.QUALITY}, on);
  dim_tabs(tabs.ground_tabs, {p.ADDR_GND, p.PHYS_GND, p.POS_GND, p.QUAL_GND}, on);
  dim_tabs(tabs.instrument_tabs, {p.CALDER, p.BRASK, p.PELLAM}, on);
  dim_tabs(tabs.report_tabs, {p.SUMMARY}, on);
  dim_static_commands(on);
  // The static container panels are dimmed after their tabs and menus, so a caller that undims
  // gets every item of the set back.
  dim_panels({p.REPORTPNL, p.DATAPNL, p.REPORT, p.DATAAIR, p.DATAGND}, on);
  ui::process_system_events();
}

void set_dynamic_ui_busy(int on) {
  const PanelHandles& p = panels;
  dim_panels({p.DYNA_MAIN, p.INST_SETUP, p.DYNAMICREP, p.DELAY, p.TEST, p.STARTTIME, p.AC_SUMMARY, p.COMPLIANCE,
              p.REP_PG1, p.REP_PG2, p.REP_PG3, p.REP_PG4},
             on);
  dim_menus({MNBARDYNA_MODE, MNBARDYNA_FILE, MNBARDYNA_COMPLIANCE, MNBARDYNA_SETTING, MNBARDYNA_HELP}, on);
  dim_panels({p.LATENCY, p.DISTANCE, p.PLOT2, p.INSTTIME}, on);
  ui::process_system_events();
}

namespace {
int waited_on = 0;
}  // namespace

// The previous panel is saved so that scopes nest: when the inner scope ends, the outer dialog
// becomes the one waited on again.
DialogWait::DialogWait(int panel) : previous_(waited_on) { waited_on = panel; }
DialogWait::~DialogWait() { waited_on = previous_; }

bool dialog_waits() {
  // A value of 0 means no dialog is waited on.
  if (waited_on == 0) return false;
  int visible = 0;
  // If the visibility cannot be read, or the panel is hidden, nothing is redisplayed, but a wait
  // is still reported.
  if (ui::get_panel_attribute(waited_on, ui::PanelAttr::Visible, visible) == ui::kOk && visible)
    ui::display_panel(waited_on);
  return true;
}

}  // namespace varnel
