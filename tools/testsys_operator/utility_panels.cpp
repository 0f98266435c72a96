// The utility panel file of the test-system library: the operator message, the pause on
// step or failure and the warm-up countdown.
#include "driver/testsys/utility/utility.h"
#include "platform/ui/defs.h"
#include "platform/ui/ui.h"
#include "tools/testsys_operator/testsys_operator.h"

namespace varnel::testsys_operator {

namespace {

// The controls are named by the library's constants, written bare because UI_ID keeps each
// one's name; the directive that lets them be stays within this namespace.
namespace utility_panel_file {

using namespace quorvin;
using ui::ControlDef;
using ui::ControlKind;

// On the message panel, the entry takes up to 51 characters, and the red ENTRY REQUIRED label sits
// just right of it (the entry ends at 380 and the label starts at 382). CONTINUE is centred
// between YES and NO on the same row and answers Enter.
const ControlDef kMessageControls[] = {
    // Wide enough for the message box moved right for large text.
    {UI_ID(MSG_FRAME), .kind = ControlKind::Decoration, .top = 10, .left = 10, .height = 180, .width = 740},
    {UI_ID(MSG_TEXT), .kind = ControlKind::TextBox, .top = 20, .left = 20, .height = 90, .width = 500,
     .indicator = true},
    {UI_ID(MSG_ENTRY), .kind = ControlKind::String, .top = 115, .left = 100, .height = 22, .width = 280,
     .data_type = ui::DataType::String, .max_length = 51},
    {UI_ID(MSG_REQUIRED), .kind = ControlKind::TextMessage, .label = "ENTRY REQUIRED", .top = 120, .left = 382,
     .height = 16, .width = 130, .text_color = ui::kRed},
    {UI_ID(MSG_YES), .kind = ControlKind::CommandButton, .label = "YES", .top = 150, .left = 260, .height = 26,
     .width = 100},
    {UI_ID(MSG_NO), .kind = ControlKind::CommandButton, .label = "NO", .top = 150, .left = 400, .height = 26,
     .width = 100},
    {UI_ID(MSG_CONTINUE), .kind = ControlKind::CommandButton, .label = "CONTINUE", .top = 150, .left = 330,
     .height = 26, .width = 100, .shortcut_key = ui::kKeyEnter},
};

// The pause panel's Continue, Cancel and Abort buttons sit 145 apart on one row below the info
// box, and Continue answers Enter.
const ControlDef kPauseControls[] = {
    {UI_ID(PAUSE_MESSAGE), .kind = ControlKind::TextMessage, .top = 10, .left = 10, .height = 36, .width = 500},
    {UI_ID(PAUSE_INFO), .kind = ControlKind::TextBox, .top = 52, .left = 10, .height = 190, .width = 500,
     .indicator = true},
    {UI_ID(PAUSE_CONTINUE), .kind = ControlKind::CommandButton, .label = "Continue", .top = 252, .left = 60,
     .height = 26, .width = 110, .shortcut_key = ui::kKeyEnter},
    {UI_ID(PAUSE_CANCEL), .kind = ControlKind::CommandButton, .label = "Cancel", .top = 252, .left = 205,
     .height = 26, .width = 110},
    {UI_ID(PAUSE_ABORT), .kind = ControlKind::CommandButton, .label = "Abort", .top = 252, .left = 350,
     .height = 26, .width = 110},
};

// On the warm-up panel, the minutes-remaining field is an indicator, not an entry, shown beside
// the BYPASS button.
const ControlDef kWarmUpControls[] = {
    {UI_ID(WARMUP_PERIOD), .kind = ControlKind::TextMessage, .top = 10, .left = 10, .height = 20, .width = 400},
    {UI_ID(WARMUP_STATUS), .kind = ControlKind::TextMessage, .top = 40, .left = 10, .height = 20, .width = 400},
    {UI_ID(WARMUP_REMAINING), .kind = ControlKind::String, .label = "Minutes Remaining", .top = 90, .left = 10,
     .height = 22, .width = 120, .data_type = ui::DataType::String, .indicator = true},
    {UI_ID(WARMUP_BYPASS), .kind = ControlKind::CommandButton, .label = "BYPASS", .top = 86, .left = 290,
     .height = 26, .width = 110},
};

// Each panel's id comes from the library's constants, so the panel number passed to load_panel()
// selects it. Each height leaves room below the panel's lowest control: 200 against 176, 290
// against 278, and 130 against 112.
const ui::PanelDef kPanels[] = {
    {.id = kMessagePanel, .constant = "UTIL_MESSAGE", .title = "Operator Message", .height = 200, .width = 760,
     .controls = kMessageControls},
    {.id = kPausePanel, .constant = "UTIL_PAUSE", .title = "PAUSE", .height = 290, .width = 520,
     .controls = kPauseControls},
    {.id = kWarmUpPanel, .constant = "UTIL_WARMUP", .title = "WARM-UP DELAY", .height = 130, .width = 420,
     .controls = kWarmUpControls},
};

// The file is registered under kUtilityPanelFile, the name register_utility_panels() looks up
// first.
const ui::PanelFile kUtilityPanels{.name = kUtilityPanelFile, .panels = kPanels};

}  // namespace utility_panel_file

using utility_panel_file::kUtilityPanels;

// Maps each library setting one to one onto a toolkit attribute; set_control() passes its value
// through unchanged.
ui::CtrlAttr attr_of(quorvin::testsys::PanelSetting s) {
  using quorvin::testsys::PanelSetting;
  switch (s) {
    case PanelSetting::Visible: return ui::CtrlAttr::Visible;
    case PanelSetting::Top: return ui::CtrlAttr::Top;
    case PanelSetting::Left: return ui::CtrlAttr::Left;
    case PanelSetting::Width: return ui::CtrlAttr::Width;
    case PanelSetting::Height: return ui::CtrlAttr::Height;
    case PanelSetting::ShortcutKey: return ui::CtrlAttr::ShortcutKey;
    case PanelSetting::TextStyle: return ui::CtrlAttr::TextStyle;
  }
  // Reached only for a value outside the listed enumerators, which then acts on visibility.
  return ui::CtrlAttr::Visible;
}

}  // namespace

void register_utility_panels() {
  // Looking the file up first makes repeated calls register it only once.
  if (!ui::find_panel_file(kUtilityPanels.name)) ui::register_panel_file(kUtilityPanels);
}

int ToolkitOperator::load_panel(std::string_view file, int panel) {
  // Registering here lets panels load without a separate setup call; after the first call this is
  // only a lookup.
  register_utility_panels();
  return ui::load_panel(0, file, panel);
}

void ToolkitOperator::discard_panel(int handle) { ui::discard_panel(handle); }

void ToolkitOperator::set_panel_title(int handle, std::string_view title) {
  ui::set_panel_attribute(handle, ui::PanelAttr::Title, title);
}

void ToolkitOperator::set_panel_height(int handle, int height) {
  ui::set_panel_attribute(handle, ui::PanelAttr::Height, height);
}

void ToolkitOperator::set_control(int handle, int control, quorvin::testsys::PanelSetting setting, int value) {
  ui::set_attribute(handle, control, attr_of(setting), value);
}

void ToolkitOperator::set_control_text(int handle, int control, std::string_view text) {
  ui::set_value(handle, control, text);
}

void ToolkitOperator::set_control_label(int handle, int control, std::string_view label) {
  ui::set_attribute(handle, control, ui::CtrlAttr::LabelText, label);
}

std::string ToolkitOperator::control_text(int handle, int control) {
  std::string text;
  ui::get_value(handle, control, text);
  return text;
}

void ToolkitOperator::set_active_control(int handle, int control) { ui::set_active_ctrl(handle, control); }

// The popup flag is ignored: every panel is centred on both axes and then displayed.
void ToolkitOperator::show_panel(int handle, bool) {
  ui::set_panel_attribute(handle, ui::PanelAttr::Top, ui::kAutoCenter);
  ui::set_panel_attribute(handle, ui::PanelAttr::Left, ui::kAutoCenter);
  ui::display_panel(handle);
}

int ToolkitOperator::poll_commit(int handle) {
  int panel = 0;
  int control = 0;
  // Yields the control id only for a commit event on this panel; any other event, or one on
  // another panel, gives 0.
  if (ui::get_user_event(false, panel, control) == ui::kEventCommit && panel == handle) return control;
  return 0;
}

std::string ToolkitOperator::status_text(int status) { return ui::status_text(status); }

}  // namespace varnel::testsys_operator
