/*
 * Describes a demo UI resource file entirely as constant data. List items feed the rings, column
 * and cell definitions build a table, and a graph definition sets its axes. Control arrays are
 * grouped into panels, and a flat menu item list forms one menu bar. Everything is constexpr
 * inside an anonymous namespace, so only demo_uir, which gathers the panels and menu bars, can be
 * reached from outside.
 */
#include "tests/platform/ui/demo_uir.h"

using namespace varnel::ui;

namespace {

// Each ring item pairs a label with a value. The COM Port ring that uses these items sets no
// data_type.
constexpr ListItemDef kPorts[] = {{"3", 3}, {"5", 5}, {"Auto", 33}};
// Every clock item has value 0 and a third string field. The Clock ring that uses them sets
// DataType::String.
constexpr ListItemDef kClocks[] = {{"Internal", 0, "INTERNAL"}, {"User", 0, "USER"}, {"GPS Rx", 0, "GPSRX"}};
// These items carry labels only, and the first is a single space. They feed the ring cell in the
// table.
constexpr ListItemDef kVerdicts[] = {{" "}, {"Pass"}, {"Fail"}};

// The three entries match .columns = 3 in kTable. Only the second column is Hot.
constexpr ColumnDef kColumns[] = {
    {.heading = "Field", .width = 140},
    {.heading = "User Defined", .width = 110, .mode = CellMode::Hot},
    {.heading = "ADS-B", .width = 110},
};
// Cells are addressed by column and row starting at 1, since column 3 is used with three columns.
// No cell is set for rows 3 or 4.
constexpr CellDef kCells[] = {
    {.column = 1, .row = 1, .text = "Mode S Address"},
    {.column = 1, .row = 2, .text = "VFR Code"},
    {.column = 2, .row = 2, .text = " ", .kind = CellKind::Ring, .mode = CellMode::Hot, .items = kVerdicts},
    {.column = 3, .row = 1, .text = "No Data", .text_color = kRed},
};
constexpr TableDef kTable{.rows = 4, .columns = 3, .column_defs = kColumns, .cells = kCells};

// The x axis gives only a name. Both y axes are Manual, with ranges 0 to 100 on the left and -5 to
// 5 on the right, and the right axis is made visible.
constexpr GraphDef kGraph{
    .x = {.name = "Data Count"},
    .left_y = {.name = "Latency (s)", .scaling = AxisScaling::Manual, .min = 0.0, .max = 100.0},
    .right_y = {.name = "Average (s)", .scaling = AxisScaling::Manual, .min = -5.0, .max = 5.0},
    .right_y_visible = true,
};

// Positions are top and left inside the 700 by 580 Demo panel. For example, the Diagnostic message
// at top 550 with height 18 ends at 568, still inside the panel.
constexpr ControlDef kDemo[] = {
    {UI_ID(DEMO_NUMERIC), .kind = ControlKind::Numeric, .label = "Level", .top = 30, .left = 20, .height = 22,
     .width = 100, .data_type = DataType::Double, .value = 5.0, .min = 0.0, .max = 100.0, .precision = 2},
    {UI_ID(DEMO_INTEGER), .kind = ControlKind::Numeric, .label = "Count", .top = 30, .left = 140, .height = 22,
     .width = 80, .data_type = DataType::Int, .min = -10, .max = 10},
    {UI_ID(DEMO_STRING), .kind = ControlKind::String, .label = "Flight ID", .top = 30, .left = 240, .height = 22,
     .width = 120, .text = "ABC", .max_length = 8},
    {UI_ID(DEMO_RING), .kind = ControlKind::Ring, .label = "COM Port", .top = 30, .left = 380, .height = 22,
     .width = 90, .items = kPorts},
    {UI_ID(DEMO_TEXTBOX), .kind = ControlKind::TextBox, .label = "Log", .top = 80, .left = 20, .height = 80,
     .width = 300},
    {UI_ID(DEMO_OK), .kind = ControlKind::CommandButton, .label = "OK", .top = 80, .left = 340, .height = 26,
     .width = 80, .callback = "demo_button", .shortcut_key = 13},
    {UI_ID(DEMO_LED), .kind = ControlKind::Led, .label = "No GPS Position Fix", .top = 120, .left = 340,
     .height = 20, .width = 160, .indicator = true},
    {UI_ID(DEMO_TABLE), .kind = ControlKind::Table, .label = "Table", .top = 180, .left = 20, .height = 110,
     .width = 370, .callback = "demo_table", .table = &kTable},
    {UI_ID(DEMO_GRAPH), .kind = ControlKind::Graph, .label = "Latency", .top = 180, .left = 400, .height = 180,
     .width = 280, .graph = &kGraph},
    {UI_ID(DEMO_CANVAS), .kind = ControlKind::Canvas, .top = 380, .left = 20, .height = 150, .width = 400},
    {UI_ID(DEMO_CHECK), .kind = ControlKind::CheckBox, .label = "Filter Enable", .top = 150, .left = 340,
     .height = 20, .width = 120},
    {UI_ID(DEMO_TEXTMSG), .kind = ControlKind::TextMessage, .label = "Diagnostic", .top = 550, .left = 20,
     .height = 18, .width = 400},
    {UI_ID(DEMO_CLOCK), .kind = ControlKind::Ring, .label = "Clock", .top = 30, .left = 490, .height = 22,
     .width = 100, .data_type = DataType::String, .items = kClocks},
};

// The two page panels differ only in their text. They share the demo_page callback.
constexpr ControlDef kPage1[] = {
    {UI_ID(PAGE1_TEXT), .kind = ControlKind::TextMessage, .label = "First page", .top = 10, .left = 10}};
constexpr ControlDef kPage2[] = {
    {UI_ID(PAGE2_TEXT), .kind = ControlKind::TextMessage, .label = "Second page", .top = 10, .left = 10}};
// Done comes first in the list even though Name sits above it, at top 20 against top 60.
constexpr ControlDef kModal[] = {
    {UI_ID(MODAL_DONE), .kind = ControlKind::CommandButton, .label = "Done", .top = 60, .left = 60, .height = 26,
     .width = 80, .callback = "modal_done"},
    {UI_ID(MODAL_NAME), .kind = ControlKind::String, .label = "Name", .top = 20, .left = 20, .height = 22,
     .width = 120, .max_length = 8},
};

// Only the Demo panel sets a position and title bar text among the non-modal panels. The Modal
// panel alone is marked modal.
constexpr PanelDef kPanels[] = {
    {UI_ID(DEMO), .title = "Demo Panel", .top = 60, .left = 60, .height = 580, .width = 700,
     .callback = "demo_panel", .controls = kDemo},
    {UI_ID(PAGE1), .height = 100, .width = 380, .callback = "demo_page", .controls = kPage1},
    {UI_ID(PAGE2), .height = 100, .width = 380, .callback = "demo_page", .controls = kPage2},
    {UI_ID(MODAL), .title = "Modal", .height = 110, .width = 220, .controls = kModal, .modal = true},
};

// Menus are flattened, and .level nests each item under the nearest earlier item one level up. For
// example, Load... and Save... at level 2 fall under Setup. Only leaf items carry callbacks, and
// Static Test starts checked.
constexpr MenuItemDef kBar[] = {
    {UI_ID(DEMOBAR_MODE), .label = "Mode"},
    {UI_ID(DEMOBAR_MODE_STATIC), .label = "Static Test", .level = 1, .callback = "demo_menu", .checked = true},
    {UI_ID(DEMOBAR_MODE_DYNAMIC), .label = "Dynamic Test", .level = 1, .callback = "demo_menu"},
    {UI_ID(DEMOBAR_FILE), .label = "File"},
    {UI_ID(DEMOBAR_FILE_SETUP), .label = "Setup", .level = 1},
    {UI_ID(DEMOBAR_FILE_SETUP_OPEN), .label = "Load...", .level = 2, .callback = "demo_menu"},
    {UI_ID(DEMOBAR_FILE_SETUP_SAVE), .label = "Save...", .level = 2, .callback = "demo_menu"},
    {UI_ID(DEMOBAR_FILE_EXIT), .label = "Exit", .level = 1, .callback = "demo_menu"},
    {UI_ID(DEMOBAR_HELP), .label = "Help"},
    {UI_ID(DEMOBAR_HELP_ABOUT), .label = "About DD.DDDD\xB0", .level = 1, .callback = "demo_menu"},
};

constexpr MenuBarDef kBars[] = {{UI_ID(DEMOBAR), .items = kBar, .font = "Arial"}};

}  // namespace

// Bundles the panels and the single menu bar under the file name demo.uir.
const PanelFile demo_uir{.name = "demo.uir", .panels = kPanels, .menu_bars = kBars};
