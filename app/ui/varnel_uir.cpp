/*
 * Describes varnel.uir: the 1000 by 696 main window with its file displays, buttons and AC20-165
 * verdict table, plus the close confirmation, about box and error-log panels. It also describes
 * the menu bar as a flat list of items whose level gives their nesting. kVarnelUirFile publishes
 * the panels and the menu bar together under kVarnelUir.
 */
#include "app/ui/varnel_uir.h"

#include "app/ui/panel_macros.h"

namespace varnel {

namespace {

using ui::CellDef;
using ui::ColumnDef;

// Wide enough for the headings drawn bold (the column of the current cell).
const ColumnDef kVerdictColumns[] = {{.heading = "AC20-165 Airborne", .width = 150},
                                     {.heading = "AC20-165 Surface", .width = 150}};
// Cells are addressed from 1, in columns 1 and 2 and rows 1 and 2; all four start as No Data.
const CellDef kVerdictCells[] = {
    {.column = 1, .row = 1, .text = "No Data"},
    {.column = 2, .row = 1, .text = "No Data"},
    {.column = 1, .row = 2, .text = "No Data"},
    {.column = 2, .row = 2, .text = "No Data"},
};
// 2 by 2 with 18-pixel rows; the two 150-wide columns take 300 of the control's 304 width.
const ui::TableDef kVerdictTable{
    .rows = 2, .columns = 2, .column_defs = kVerdictColumns, .cells = kVerdictCells, .row_height = 18};

// The canvas spans 58 to 676 (kMainCanvasTop plus kMainCanvasHeight). The diagnostic line starts
// at 678 (58 + 618 + 2) and ends at 696, exactly kMainWindowHeight. File displays and buttons sit
// above the canvas in the top 58 pixels. The ADS-B and UAT captions stand 18 apart, the table's
// row height, just left of the table at 692.
const ui::ControlDef kAdsb[] = {
    CTRL(ADSB_PARENT_CANVAS, Canvas, .label = "", AT(layout::kMainCanvasTop, 5, layout::kMainCanvasHeight, 990)),
    CAPTION(ADSB_LBLADSBFILE, "ADS-B File:", 6, 10, 75),
    DISPLAY(ADSB_ADSBFILE, "None", 6, 88, 296),
    CAPTION(ADSB_LBLUATFILE, "UAT File:", 30, 10, 75),
    DISPLAY(ADSB_UATFILE, "None", 30, 88, 296),
    BUTTON(ADSB_CLRDATA, "Clear Data", 6, 396, 22, 100, "clear_data"),
    BUTTON(ADSB_ERRLOGBTN, "Display Error Log From Last Analysis", 30, 396, 22, 244, "display_error_log"),
    CAPTION(ADSB_LBLADSB, "ADS-B", 24, 646, 45),
    CAPTION(ADSB_LBLUAT, "UAT", 42, 646, 45),
    CTRL(ADSB_AC20165TABLE, Table, .label = "", AT(2, 692, 58, 304), .table = &kVerdictTable),
    CTRL(ADSB_TEXTMSG, TextMessage, .label = "", AT(layout::kDiagnosticLineTop, 10, 18, 980), .text = ""),
};

// Both buttons report to close_confirm; only NO takes Escape, so Escape answers no.
const ui::ControlDef kClosemsg[] = {
    BUTTON(CLOSEMSG_YES, "YES", 60, 50, 26, 80, "close_confirm"),
    CTRL(CLOSEMSG_NO, CommandButton, .label = "NO", AT(60, 170, 26, 80), .callback = "close_confirm",
         .shortcut_key = ui::kKeyEscape),
    CAPTION(CLOSEMSG_DESC, "Do you want to exit the program?", 20, 20, 260),
};

// OK closes through close_about and also answers Escape.
const ui::ControlDef kStatAbout[] = {
    CTRL(STAT_ABOUT_DESC, TextMessage, .label = "", AT(20, 20, 40, 460),
         .text = "Varnel ADS-B Out test application: static (ramp) and dynamic (flight) tests."),
    CTRL(STAT_ABOUT_OK, CommandButton, .label = "OK", AT(150, 210, 26, 80), .callback = "close_about",
         .shortcut_key = ui::kKeyEscape),
    CTRL(STAT_ABOUT_VERSION, TextMessage, .label = "Version", AT(70, 20, 18, 200), .text = "1.0"),
    CTRL(STAT_ABOUT_WEB, TextMessage, .label = "", AT(100, 20, 18, 360), .text = "Documentation"),
};

// Close reports to display_error_log, the same callback as the main window's error-log button. The
// text box (10 to 510) and the button (520 to 546) fit the 556-high panel.
const ui::ControlDef kStaterrlog[] = {
    CTRL(STATERRLOG_TEXTBOX, TextBox, .label = "", AT(10, 10, 500, 760), .data_type = ui::DataType::String,
         .text = "", .indicator = true),
    CTRL(STATERRLOG_CLOSE, CommandButton, .label = "Close", AT(520, 350, 26, 100), .callback = "display_error_log",
         .shortcut_key = ui::kKeyEscape),
};

// The main window sits at left 20, top 8, is 1000 wide and kMainWindowHeight high, and reports to
// Main_Panel_Callback. The close and about panels have no panel callback, and none of the four is
// marked modal.
const ui::PanelDef kVarnelPanels[] = {
    {UI_ID(ADSB), .title = "Varnel Demo V1.0", .top = 8, .left = 20, .height = layout::kMainWindowHeight,
     .width = 1000, .callback = "Main_Panel_Callback", .controls = kAdsb},
    {UI_ID(CLOSEMSG), .title = "", .top = 300, .left = 350, .height = 110, .width = 300,
     .controls = kClosemsg},
    {UI_ID(STAT_ABOUT), .title = "", .top = 200, .left = 250, .height = 190, .width = 500,
     .controls = kStatAbout},
    {UI_ID(STATERRLOG), .title = "Error Log", .top = 80, .left = 100, .height = 556, .width = 780,
     .callback = "panel_error_log", .controls = kStaterrlog},
};

// Order and level together give the menus, with deeper items following their parent: Load... and
// Save... at level 2 come right after User-defined Setup at level 1. Each nullptr item is followed
// by deeper ones. Several items share a callback: change_mode for both modes, static_save for both
// data saves and set_position_format for the three formats.
const ui::MenuItemDef kMenubarItems[] = {
    MENU(MENUBAR_MODE, "Mode", 0, nullptr),
    MENU(MENUBAR_MODE_STATIC, "Static Test", 1, "change_mode"),
    MENU(MENUBAR_MODE_DYNAMIC, "Dynamic Test", 1, "change_mode"),
    MENU(MENUBAR_FILE, "File", 0, nullptr),
    MENU(MENUBAR_FILE_USERDEFINED, "User-defined Setup", 1, nullptr),
    MENU(MENUBAR_FILE_USERDEFINED_OPEN, "Load...", 2, "user_defined_setup"),
    MENU(MENUBAR_FILE_USERDEFINED_SAVE, "Save...", 2, "user_defined_setup"),
    MENU(MENUBAR_FILE_OPEN, "ADS-B", 1, nullptr),
    MENU(MENUBAR_FILE_OPEN_OPEN, "Load...", 2, "open_adsb_file"),
    MENU(MENUBAR_FILE_OPEN_SAVE, "Save...", 2, "static_save"),
    MENU(MENUBAR_FILE_UAT, "UAT", 1, nullptr),
    MENU(MENUBAR_FILE_UAT_OPEN, "Load...", 2, "open_uat_file"),
    MENU(MENUBAR_FILE_UAT_SAVE, "Save...", 2, "static_save"),
    MENU(MENUBAR_COMPLIANCE, "Report", 0, nullptr),
    MENU(MENUBAR_COMPLIANCE_PRINT, "Print...", 1, "print_report"),
    MENU(MENUBAR_COMPLIANCE_SAVE, "Save report as text...", 1, "save_report"),
    MENU(MENUBAR_SETTING, "Setting", 0, nullptr),
    MENU(MENUBAR_SETTING_POSITIONFORMAT, "Position Format", 1, nullptr),
    MENU(MENUBAR_SETTING_POSITIONFORMAT_DD_DDDD, "DD.DDDD\xB0", 2, "set_position_format"),
    MENU(MENUBAR_SETTING_POSITIONFORMAT_DD_MM_MMM, "DD\xB0 MM.MMM'", 2, "set_position_format"),
    MENU(MENUBAR_SETTING_POSITIONFORMAT_DD_MM_SS_SS, "DD\xB0 MM' SS.SS\"", 2, "set_position_format"),
    MENU(MENUBAR_HELP, "Help", 0, nullptr),
    MENU(MENUBAR_HELP_OPS_MANUAL, "Operations Manual", 1, "operations_manual"),
    MENU(MENUBAR_HELP_ABOUT, "About Varnel Application", 1, "about_popup"),
};

// One bar, MENUBAR, drawn in Arial.
const ui::MenuBarDef kVarnelMenuBars[] = {
    {UI_ID(MENUBAR), .items = kMenubarItems, .font = "Arial"},
};

}  // namespace

// The only panel file here that also carries a menu bar.
const ui::PanelFile kVarnelUirFile{.name = kVarnelUir, .panels = kVarnelPanels, .menu_bars = kVarnelMenuBars};

}  // namespace varnel
