/*
 * Loads, arranges and releases the UI panels of two modes: a static one rooted at ADSB and a
 * dynamic one rooted at DYNA_MAIN. Every handle lives in the shared panels record and every tab
 * control in tabs. Each mode's load order is a list of LoadStep entries that run_load_steps walks
 * in sequence, so a parent must appear before the panels placed inside it. The build_*_tabs
 * functions then turn canvases on the loaded panels into tab controls, reading the handles the
 * loads set. The discard functions free a mode's panels and zero its handles and tabs, so the
 * other mode can load into the same fields.
 */
#include "app/core/panels.h"

#include <initializer_list>

#include "app/core/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

// Shared by both modes: menu_bar, ERRORMSG, print_panel, about_box and initializing_popup are
// filled by whichever mode's loader ran last.
PanelHandles panels;
TabControls tabs;

namespace {

PanelHandles& P = panels;

// One step of a mode's load order.
struct LoadStep {
  // Extra names the work done after a successful load: small-screen placement, hiding table menu
  // items, or centring on the screen. MenuBar instead loads a menu bar rather than a panel.
  enum Extra { None, Placement, DataTable, Centre, MenuBar };
  int32_t* handle;
  int32_t* parent;  // nullptr: top-level window
  const char* file;
  int id;
  Extra extra = None;
};

// Returns 0 when every step loads, otherwise the first negative handle. On failure, earlier
// handles stay set and later ones keep their old values, so a partly loaded mode remains to be
// discarded.
int run_load_steps(std::initializer_list<LoadStep> steps) {
  for (const LoadStep& s : steps) {
    // The parent is read through its pointer when this step runs, so it picks up a handle written
    // by an earlier step of the same list.
    const int parent = s.parent ? *s.parent : 0;
    const int h = s.extra == LoadStep::MenuBar ? ui::load_menu_bar(parent, s.file, s.id)
                                                : ui::load_panel(parent, s.file, s.id);
    // The handle field is not written on failure, and no later step runs.
    if (h < 0) return h;
    *s.handle = h;
    switch (s.extra) {
      case LoadStep::Placement:
        apply_small_screen_placement(h);
        break;
      case LoadStep::DataTable:
        // The tables' built-in cut, copy and sort commands would bypass the analyses.
        for (int item : {-2, -3, -4}) ui::hide_built_in_menu_item(h, kDataTableControl, item);
        break;
      case LoadStep::Centre:
        ui::set_panel_attribute(h, ui::PanelAttr::Left, ui::kAutoCenter);
        ui::set_panel_attribute(h, ui::PanelAttr::Top, ui::kAutoCenter);
        break;
      default:
        break;
    }
  }
  return 0;
}

struct TabPage {
  int32_t* page;
  const char* label;
};

// host is the panel holding canvas. When set_bounds is false, top, left, height and width are
// ignored and the converted canvas keeps its own size.
struct TabBuild {
  int32_t* tab;
  int32_t host;
  int canvas;
  std::initializer_list<TabPage> pages;
  bool set_bounds;
  int top, left, height, width;
  const char* font;
};

// Converts the canvas, adds and labels the pages, and sets the kit's attributes, bounds and
// the colours of a first page that is active.
void build_tab(const TabBuild& b) {
  const int tab = ui::tab_convert_canvas(b.host, b.canvas);
  *b.tab = tab;
  // The result is stored even when conversion fails, so tabs records the failure. No pages, labels
  // or colours are set then.
  if (tab <= 0) return;
  for (const TabPage& p : b.pages) ui::tab_add_page(tab, *p.page);
  for (const TabPage& p : b.pages) ui::tab_set_tab_attribute(tab, *p.page, ui::TabAttr::Label, p.label);
  ui::tab_set_attribute(tab, ui::TabCtrlAttr::Setting3802, 0);
  ui::tab_set_attribute(tab, ui::TabCtrlAttr::LabelColor, 0);
  ui::tab_set_attribute(tab, ui::TabCtrlAttr::Setting3803, 5);
  ui::tab_set_attribute(tab, ui::TabCtrlAttr::FontName, b.font);
  if (b.set_bounds) ui::tab_set_bounds(tab, ui::kTabBoundsExterior, b.top, b.left, b.height, b.width);
  // Only the first listed page gets the active colour. For example, with Data, Report and
  // Instrument, Data is active and the other two are inactive.
  bool first = true;
  for (const TabPage& p : b.pages) {
    ui::tab_set_tab_attribute(tab, *p.page, ui::TabAttr::Color, first ? kActiveTabColor : kInactiveTabColor);
    first = false;
  }
}

constexpr char kTabFont[] = "TabFont";
constexpr char kTabInstFont[] = "TabInstFont";

// Frees each non-zero handle and zeroes every listed field, so a second call on the same fields
// discards nothing.
void discard_each(std::initializer_list<int32_t*> handles) {
  for (int32_t* h : handles) {
    if (*h != 0) {
      // menu_bar is held like a panel handle but must be freed with the menu-bar call.
      if (h == &P.menu_bar)
        ui::discard_menu_bar(*h);
      else
        ui::discard_panel(*h);
    }
    *h = 0;
  }
}

}  // namespace

// Moves a panel near the top and centres it across when the monitor is under 768 tall. A height of
// 720 gives top 30, while 768 or a failed height query leaves the panel where it loaded.
void apply_small_screen_placement(int panel) {
  int height = 0;
  if (ui::get_monitor_height(panel, height) == 0 && height < 768) {
    ui::set_panel_attribute(panel, ui::PanelAttr::Top, 30);
    ui::set_panel_attribute(panel, ui::PanelAttr::Left, ui::kAutoCenter);
  }
}

// ADSB is top-level and comes first because most later steps hang off it or its children. ERRORMSG
// here is top-level, whereas the dynamic mode loads it inside DYNA_MAIN.
int load_static_panels() {
  using S = LoadStep;
  return run_load_steps({
      {&P.ADSB, nullptr, kVarnelUir, ADSB, S::Placement},
      {&P.DATAPNL, &P.ADSB, kDataUir, DATAPNL},
      {&P.DATAAIR, &P.DATAPNL, kDataUir, DATAAIR},
      {&P.DATAGND, &P.DATAPNL, kDataUir, DATAGND},
      {&P.REPORTPNL, &P.ADSB, kReportUir, REPORTPNL},
      {&P.INSTPNL, &P.ADSB, kInstrumentUir, INSTPNL},
      {&P.INTERVENT, nullptr, kInstrumentUir, INTERVENT},
      {&P.ADDRESS, &P.DATAAIR, kDataUir, ADDRESS, S::DataTable},
      {&P.PHYSICAL, &P.DATAAIR, kDataUir, PHYSICAL, S::DataTable},
      {&P.POSITION, &P.DATAAIR, kDataUir, POSITION, S::DataTable},
      {&P.QUALITY, &P.DATAAIR, kDataUir, QUALITY, S::DataTable},
      {&P.ADDR_GND, &P.DATAGND, kDataUir, ADDR_GND, S::DataTable},
      {&P.PHYS_GND, &P.DATAGND, kDataUir, PHYS_GND, S::DataTable},
      {&P.POS_GND, &P.DATAGND, kDataUir, POS_GND, S::DataTable},
      {&P.QUAL_GND, &P.DATAGND, kDataUir, QUAL_GND, S::DataTable},
      {&P.GPSANTLON, &P.DATAPNL, kDataUir, GPSANTLON},
      {&P.CALDER, &P.INSTPNL, kInstrumentUir, CALDER},
      {&P.BRASK, &P.INSTPNL, kInstrumentUir, BRASK},
      {&P.PELLAM, &P.INSTPNL, kInstrumentUir, PELLAM},
      {&P.SUMMARY, &P.REPORTPNL, kReportUir, SUMMARY},
      {&P.REPORT, &P.REPORTPNL, kReportUir, REPORT},
      {&P.INSTRCALDER, nullptr, kInstrumentUir, INSTRCALDER},
      {&P.INSTRBRASK, nullptr, kInstrumentUir, INSTRBRASK},
      {&P.menu_bar, &P.ADSB, kVarnelUir, MENUBAR, S::MenuBar},
      {&P.ERRORMSG, nullptr, kDynamicMainUir, ERRORMSG},
      {&P.about_box, &P.ADSB, kVarnelUir, STAT_ABOUT},
      {&P.print_panel, &P.ADSB, kDynamicMainUir, DYNA_PRINT},
      {&P.PELLAMPOPUP, nullptr, kInstrumentUir, PELLAMPOPUP, S::Centre},
  });
}

// Writes many of the same fields as the static loader (menu_bar, ERRORMSG, print_panel,
// about_box). Loading over live static handles would overwrite them without freeing them.
int load_dynamic_panels() {
  using S = LoadStep;
  return run_load_steps({
      {&P.DYNA_MAIN, nullptr, kDynamicMainUir, DYNA_MAIN, S::Placement},
      {&P.menu_bar, &P.DYNA_MAIN, kDynamicMainUir, MNBARDYNA, S::MenuBar},
      {&P.INST_SETUP, &P.DYNA_MAIN, kDynamicInstrumentUir, INST_SETUP},
      {&P.initializing_popup, nullptr, kDynamicInstrumentUir, DYNAINIT, S::Centre},
      {&P.LATENCY, &P.DYNA_MAIN, kDynamicLatencyUir, LATENCY},
      {&P.DYNAINTER, nullptr, kDynamicInstrumentUir, DYNAINTER},
      {&P.DYNAMICREP, &P.DYNA_MAIN, kDynamicReportUir, DYNAMICREP},
      {&P.AC_SUMMARY, &P.DYNAMICREP, kDynamicReportUir, AC_SUMMARY},
      {&P.COMPLIANCE, &P.DYNAMICREP, kDynamicReportUir, COMPLIANCE},
      {&P.REP_PG1, &P.COMPLIANCE, kDynamicReportUir, REP_PG1},
      {&P.REP_PG2, &P.COMPLIANCE, kDynamicReportUir, REP_PG2},
      {&P.REP_PG3, &P.COMPLIANCE, kDynamicReportUir, REP_PG3},
      {&P.REP_PG4, &P.COMPLIANCE, kDynamicReportUir, REP_PG4},
      {&P.DELAY, &P.INST_SETUP, kDynamicInstrumentUir, DELAY},
      {&P.TEST, &P.INST_SETUP, kDynamicInstrumentUir, TEST},
      {&P.STARTTIME, &P.INST_SETUP, kDynamicInstrumentUir, STARTTIME},
      {&P.ERRORMSG, &P.DYNA_MAIN, kDynamicMainUir, ERRORMSG},
      {&P.DISTANCE, &P.LATENCY, kDynamicLatencyUir, DISTANCE},
      {&P.PLOT2, &P.LATENCY, kDynamicLatencyUir, PLOT2},
      {&P.INSTTIME, &P.LATENCY, kDynamicLatencyUir, INSTTIME},
      {&P.print_panel, &P.DYNA_MAIN, kDynamicReportUir, PRINTSETUP},
      {&P.DYNAREAD, &P.DYNA_MAIN, kDynamicMainUir, DYNAREAD},
      {&P.about_box, &P.DYNA_MAIN, kDynamicMainUir, DYNA_ABOUT},
  });
}

// Reads handles set by load_static_panels, so it runs after a successful load. The outer tab
// control passes no bounds; each inner one gets explicit exterior bounds.
void build_static_tabs() {
  ui::create_meta_font(kTabFont, "Arial", 14, true, false, false, false);
  // The static window opens on its Data page, coloured as the active one.
  build_tab({&tabs.main_tabs, P.ADSB, ADSB_PARENT_CANVAS,
             {{&P.DATAPNL, "  Data  "}, {&P.REPORTPNL, "  Report  "}, {&P.INSTPNL, "  Instrument  "}},
             false, 0, 0, 0, 0, kTabFont});
  build_tab({&tabs.data_tabs, P.DATAPNL, DATAPNL_CHILD_CANVAS,
             {{&P.DATAAIR, "Airborne"}, {&P.DATAGND, "Ground"}}, true, 15, 0, 610, 950, kTabFont});
  build_tab({&tabs.airborne_tabs, P.DATAAIR, DATAAIR_CHILD_CANVAS,
             {{&P.ADDRESS, "Address/Call Sign"}, {&P.PHYSICAL, "Physical"}, {&P.POSITION, "Position"},
              {&P.QUALITY, "Quality"}},
             true, 15, 0, 600, 950, kTabFont});
  build_tab({&tabs.ground_tabs, P.DATAGND, DATAGND_CHILD_CANVAS,
             {{&P.ADDR_GND, "Address/Call Sign"}, {&P.PHYS_GND, "Physical"}, {&P.POS_GND, "Position"},
              {&P.QUAL_GND, "Quality"}},
             true, 15, 0, 600, 950, kTabFont});
  build_tab({&tabs.report_tabs, P.REPORTPNL, REPORTPNL_CHILD_CANVAS,
             {{&P.SUMMARY, " Aircraft Summary "}, {&P.REPORT, " Report "}}, true, 15, 0, 610, 950, kTabFont});
  // With position_source zero the instrument tabs hold only Calder; PELLAM is still loaded by the
  // static loader but is not added as a page.
  if (generator_settings.position_source != 0) {
    build_tab({&tabs.instrument_tabs, P.INSTPNL, INSTPNL_CHILD_CANVAS, {{&P.CALDER, "Calder"}, {&P.PELLAM, "Pellam"}},
               true, 15, 0, 610, 950, kTabFont});
  } else {
    build_tab({&tabs.instrument_tabs, P.INSTPNL, INSTPNL_CHILD_CANVAS, {{&P.CALDER, "Calder"}}, true, 15, 0, 610,
               950, kTabFont});
  }
}

// Creates two fonts, the smaller one for the setup tabs, which fit a 120 by 300 area at top 330,
// left 107.
void build_dynamic_tabs() {
  ui::create_meta_font(kTabFont, "Arial", 14, true, false, false, false);
  ui::create_meta_font(kTabInstFont, "Arial", 12, true, false, false, false);
  build_tab({&tabs.main_tabs, P.DYNA_MAIN, DYNA_MAIN_PARENT_CANVAS,
             {{&P.INST_SETUP, "  Instrument  "}, {&P.DYNAMICREP, "  Report  "}, {&P.LATENCY, "  Latency  "}},
             false, 0, 0, 0, 0, kTabFont});
  build_tab({&tabs.dynamic_report_tabs, P.DYNAMICREP, DYNAMICREP_CANVAS,
             {{&P.AC_SUMMARY, "Aircraft Summary"}, {&P.COMPLIANCE, "  Performance Report  "}}, true, 20, 0, 600,
             925, kTabFont});
  // build_tab colours Delay active and the other two inactive; the next statement then overrides
  // the Start Time colour.
  build_tab({&tabs.setup_tabs, P.INST_SETUP, INST_SETUP_CANVAS,
             {{&P.DELAY, " Delay Setting "}, {&P.TEST, " Test Setting "}, {&P.STARTTIME, " Start Time "}}, true, 330,
             107, 120, 300, kTabInstFont});
  // The start-time tab keeps the kit's own colour until it is first chosen.
  ui::tab_set_tab_attribute(tabs.setup_tabs, P.STARTTIME, ui::TabAttr::Color, ui::kTabDefaultColor);
  build_tab({&tabs.page_tabs, P.COMPLIANCE, COMPLIANCE_CANVAS,
             {{&P.REP_PG1, "  Page 1  "}, {&P.REP_PG2, "  Page 2  "}, {&P.REP_PG3, "  Page 3  "},
              {&P.REP_PG4, "  Page 4  "}},
             true, 20, 0, 560, 925, kTabFont});
  build_tab({&tabs.latency_tabs, P.LATENCY, LATENCY_CANVAS,
             {{&P.INSTTIME, " Instantaneous & Avg Latency "},
              {&P.DISTANCE, " Position Error & Velocity @ Avg Latency"},
              {&P.PLOT2, " Instantaneous Position Error "}},
             true, 88, 13, 525, 900, kTabFont});
}

// Each listed child precedes its parent, and DYNA_MAIN, the root, is discarded last.
void discard_dynamic_panels() {
  discard_each({&P.menu_bar, &P.ERRORMSG, &P.REP_PG1, &P.REP_PG2, &P.REP_PG3, &P.REP_PG4, &P.COMPLIANCE,
                &P.AC_SUMMARY, &P.TEST, &P.DELAY, &P.DYNAMICREP, &P.initializing_popup, &P.INST_SETUP,
                &P.DYNAINTER, &P.about_box, &P.keypad_dialog, &P.DYNA_MAIN});
  // Gone with their parents; zeroed so that no stale handle outlives its mode.
  for (int32_t* h : {&P.LATENCY, &P.DISTANCE, &P.PLOT2, &P.INSTTIME, &P.STARTTIME, &P.print_panel, &P.DYNAREAD,
                     &P.LOSSENTRY, &P.close_popup})
    *h = 0;
  // Value-initialising tabs zeroes every tab handle, so no control built for this mode is seen by
  // the next one.
  tabs = {};
}

// Follows the same pattern for the static mode: children before parents, ADSB last. keypad_dialog
// and initializing_popup are freed here as well when non-zero.
void discard_static_panels() {
  discard_each({&P.menu_bar,   &P.PELLAMPOPUP, &P.ADDRESS,    &P.PHYSICAL,   &P.POSITION,  &P.QUALITY,
                &P.ADDR_GND,   &P.PHYS_GND,    &P.POS_GND,    &P.QUAL_GND,   &P.REPORT,    &P.initializing_popup,
                &P.CALDER,     &P.BRASK,       &P.PELLAM,     &P.SUMMARY,    &P.GPSANTLON, &P.keypad_dialog,
                &P.INSTRCALDER, &P.INSTRBRASK, &P.REPORTPNL,  &P.INSTPNL,    &P.DATAAIR,   &P.DATAGND,
                &P.DATAPNL,    &P.ERRORMSG,    &P.INTERVENT,  &P.about_box,  &P.print_panel, &P.ADSB});
  // close_popup is only zeroed here, never discarded.
  P.close_popup = 0;
  tabs = {};
}

}  // namespace varnel
