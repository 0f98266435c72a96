/*
 * Handles two set-up controls. The Position Format menu records the chosen format and redraws the
 * reference position in it. The position-source check box adds or removes the generator's tab.
 * register_instrument_callbacks binds both by name, together with the static tests' callbacks.
 */
#include "app/instruments/position_settings.h"

#include "app/instruments/static/static_sequence.h"

#include "app/shell/aircraft_summary.h"
#include "app/shell/helpers.h"
#include "app/shell/panels.h"
#include "app/shell/varnel.h"
#include "platform/ui/ui.h"

namespace varnel {

void set_position_format(int menu_bar, int menu_item, void*, int) {
  const bool dynamic = app_settings.app_mode == 1;
  const int first = dynamic ? +MNBARDYNA_SETTING_POSITIONFORMAT_DD_DDDD : +MENUBAR_SETTING_POSITIONFORMAT_DD_DDDD;
  // The three format items have consecutive ids starting at DD_DDDD of the current mode's menu
  // bar. An item two past it gives format 2; any other item is ignored.
  const int format = menu_item - first;
  if (format < 0 || format > 2) return;
  app_settings.position_format = format;
  for (int i = 0; i < 3; ++i) ui::set_menu_attribute(menu_bar, first + i, ui::MenuAttr::Checked, i == format);
  if (dynamic) {
    ui::set_attribute(panels.INST_SETUP, INST_SETUP_LATITUDE, ui::CtrlAttr::LabelText,
                      format_lat_lon(position_reference.latitude_deg, 0));
    ui::set_attribute(panels.INST_SETUP, INST_SETUP_LONGITUDE, ui::CtrlAttr::LabelText,
                      format_lat_lon(position_reference.longitude_deg, 1));
  } else {
    show_static_reference_position();
  }
}

int position_sourc_toggle(int panel, int control, int event, void*, int, int) {
  if (event != ui::kEventCommit) return 0;
  int on = 0;
  ui::get_value(panel, control, on);
  generator_settings.position_source = on ? 1 : 0;
  // Checking adds the generator page as a tab with its label and inactive colour and shows its
  // summary fields. Unchecking removes both, and focus then goes to the CALDER panel.
  if (on) {
    ui::tab_add_page(tabs.instrument_tabs, panels.PELLAM);
    ui::tab_set_tab_attribute(tabs.instrument_tabs, panels.PELLAM, ui::TabAttr::Label, "Pellam");
    ui::tab_set_tab_attribute(tabs.instrument_tabs, panels.PELLAM, ui::TabAttr::Color, kInactiveTabColor);
  } else {
    ui::tab_remove_page(tabs.instrument_tabs, panels.PELLAM);
  }
  for (int c : {SUMMARY_PELLAMSN, SUMMARY_PELLAMEXP, SUMMARY_TEXTMSG_16, SUMMARY_TEXTMSG_17})
    ui::set_attribute(panels.SUMMARY, c, ui::CtrlAttr::Visible, on ? 1 : 0);
  ui::set_active_panel(panels.CALDER);
  return 0;
}

void register_instrument_callbacks() {
  ui::register_callback("set_position_format", set_position_format);
  ui::register_callback("position_sourc_toggle", position_sourc_toggle);
  register_static_callbacks();
}

}  // namespace varnel
