/*
 * Lays out dynamic_main.uir as constant data: the dynamic main window with its file readouts,
 * error-log button and diagnostic line, six popups and the dynamic menu bar. The popups are the
 * exit confirmation, about box, print dialog, error-log viewer, loading notice and error message.
 * Controls reach code only through callback names, and several names serve more than one control,
 * so those callbacks are entered from different controls. The NO, OK, Cancel and Close buttons
 * take Escape as their shortcut.
 */
#include "app/ui/dynamic_main_uir.h"

#include "app/ui/panel_macros.h"

namespace varnel {

namespace {

// YES and NO share close_confirm; Escape lands on NO, so the key never answers yes.
const ui::ControlDef kClosedyna[] = {
    BUTTON(CLOSEDYNA_YES, "YES", 60, 50, 26, 80, "close_confirm"),
    CTRL(CLOSEDYNA_NO, CommandButton, .label = "NO", AT(60, 170, 26, 80), .callback = "close_confirm",
         .shortcut_key = ui::kKeyEscape),
    CAPTION(CLOSEDYNA_DESC, "Do you want to exit the program?", 20, 20, 260),
};

// The version text here and the main window's title "Varnel Demo V1.0" are separate literals.
const ui::ControlDef kDynaAbout[] = {
    CTRL(DYNA_ABOUT_DESC, TextMessage, .label = "", AT(20, 20, 40, 460),
         .text = "Varnel ADS-B Out test application: static (ramp) and dynamic (flight) tests."),
    CTRL(DYNA_ABOUT_OK, CommandButton, .label = "OK", AT(150, 210, 26, 80), .callback = "close_about",
         .shortcut_key = ui::kKeyEscape),
    CTRL(DYNA_ABOUT_VERSION, TextMessage, .label = "Version", AT(70, 20, 18, 200), .text = "1.0"),
    CTRL(DYNA_ABOUT_WEB, TextMessage, .label = "", AT(100, 20, 18, 360), .text = "Documentation"),
};

// The canvas runs from left 5 for 990 pixels, leaving 5 on each side of the 1000-wide window. Both
// file readouts start as None.
const ui::ControlDef kDynaMain[] = {
    CTRL(DYNA_MAIN_PARENT_CANVAS, Canvas, .label = "", AT(layout::kMainCanvasTop, 5, layout::kMainCanvasHeight, 990)),
    CAPTION(DYNA_MAIN_LBLADSBFILE, "ADS-B File:", 6, 10, 75),
    DISPLAY(DYNA_MAIN_ADSBFILE, "None", 6, 88, 400),
    CAPTION(DYNA_MAIN_LBLNMEAFILE, "NMEA File:", 30, 10, 75),
    DISPLAY(DYNA_MAIN_NMEAFILE, "None", 30, 88, 400),
    BUTTON(DYNA_MAIN_ERRLOGBTN, "Display Error Log From Last Analysis", 18, 520, 24, 260, "display_error_log"),
    CTRL(DYNA_MAIN_TEXTMSG, TextMessage, .label = "", AT(layout::kDiagnosticLineTop, 10, 18, 980), .text = ""),
};

// Copies accepts 1 to 99 and both page fields 1 to 9999, all starting at 1. OK, Cancel, the All
// and Range checks and both page fields all call print_handler.
const ui::ControlDef kDynaPrint[] = {
    CTRL(DYNA_PRINT_SELECT, Ring, .label = "Printer", AT(30, 20, 22, 300), .data_type = ui::DataType::String),
    CTRL(DYNA_PRINT_COPIES, Numeric, .label = "Copies", AT(70, 20, 22, 60), .value = 1, .min = 1, .max = 99),
    CAPTION(DYNA_PRINT_TEXTMSG, "Pages:", 110, 20, 60),
    CHECK(DYNA_PRINT_ALL, "All", 110, 90, 60, "print_handler"),
    CHECK(DYNA_PRINT_RANGE, "Range", 110, 160, 70, "print_handler"),
    CTRL(DYNA_PRINT_FIRST, Numeric, .label = "", AT(140, 90, 22, 50), .callback = "print_handler", .value = 1,
         .min = 1, .max = 9999),
    CAPTION(DYNA_PRINT_TEXTMSG_2, "to", 142, 150, 20),
    CTRL(DYNA_PRINT_LAST, Numeric, .label = "", AT(140, 175, 22, 50), .callback = "print_handler", .value = 1,
         .min = 1, .max = 9999),
    BUTTON(DYNA_PRINT_OK_PRINT, "OK", 190, 60, 28, 90, "print_handler"),
    CTRL(DYNA_PRINT_CANCEL_PRINT, CommandButton, .label = "Cancel", AT(190, 190, 28, 90), .callback = "print_handler",
         .shortcut_key = ui::kKeyEscape),
};

// The text box covers 10 to 510 and Close sits at 520 in the 556-tall panel. Close calls
// display_error_log, the same callback as the main window's error-log button.
const ui::ControlDef kDynaerrlog[] = {
    CTRL(DYNAERRLOG_TEXTBOX, TextBox, .label = "", AT(10, 10, 500, 760), .data_type = ui::DataType::String,
         .text = "", .indicator = true),
    CTRL(DYNAERRLOG_CLOSE, CommandButton, .label = "Close", AT(520, 350, 26, 100), .callback = "display_error_log",
         .shortcut_key = ui::kKeyEscape),
};

// Neither the notice nor its text has a button or a callback.
const ui::ControlDef kDynaread[] = {
    CTRL(DYNAREAD_DESC, TextMessage, .label = "", AT(30, 20, 22, 260), .text = "Loading file, please wait...",
         .bold = true),
};

// The red text starts empty; of these panels, only this one has a close box.
const ui::ControlDef kErrormsg[] = {
    CTRL(ERRORMSG_DESC, TextMessage, .label = "", AT(10, 15, 60, 370), .text = "", .text_color = ui::kRed),
};

// Panels are listed in enum order, 1 to 7. The main window, at 8 by 20, calls close_dynamic_test.
const ui::PanelDef kDynamicMainPanels[] = {
    {UI_ID(CLOSEDYNA), .title = "", .top = 300, .left = 350, .height = 110, .width = 300,
     .controls = kClosedyna},
    {UI_ID(DYNA_ABOUT), .title = "", .top = 200, .left = 250, .height = 190, .width = 500,
     .controls = kDynaAbout},
    {UI_ID(DYNA_MAIN), .title = "Varnel Demo V1.0", .top = 8, .left = 20, .height = layout::kMainWindowHeight,
     .width = 1000, .callback = "close_dynamic_test", .controls = kDynaMain},
    {UI_ID(DYNA_PRINT), .title = "Print", .top = 200, .left = 330, .height = 230, .width = 340,
     .controls = kDynaPrint},
    {UI_ID(DYNAERRLOG), .title = "Error Log", .top = 80, .left = 100, .height = 556, .width = 780,
     .callback = "panel_error_log", .controls = kDynaerrlog},
    {UI_ID(DYNAREAD), .title = "", .top = 300, .left = 350, .height = 80, .width = 300,
     .controls = kDynaread},
    // Low on the left, where it covers neither the initializing, intervention and generator
    // popups, nor the settings the operator reads beside them, nor the diagnostic line below
    // (a window on the screen in the static mode, a child of the main window in the dynamic).
    {UI_ID(ERRORMSG), .title = "Error Message", .top = 590, .left = 40, .height = 80, .width = 400,
     .callback = "error_callback", .controls = kErrormsg, .close_box = true},
};

// The level 0 entries (Mode, File, Report, Setting, Help) have no callback, and neither has
// Position Format at level 1, which the three level 2 entries follow. Both mode items call
// change_mode, both report items call dynamic_report, and the three format items call
// set_position_format.
const ui::MenuItemDef kMnbardynaItems[] = {
    MENU(MNBARDYNA_MODE, "Mode", 0, nullptr),
    MENU(MNBARDYNA_MODE_STATIC, "Static Test", 1, "change_mode"),
    MENU(MNBARDYNA_MODE_DYNAMIC, "Dynamic Test", 1, "change_mode"),
    MENU(MNBARDYNA_FILE, "File", 0, nullptr),
    MENU(MNBARDYNA_FILE_OPENADSB, "Open ADS-B...", 1, "adsb_dynamic_file"),
    MENU(MNBARDYNA_FILE_OPENNMEA, "Open NMEA...", 1, "get_nmea_file"),
    MENU(MNBARDYNA_COMPLIANCE, "Report", 0, nullptr),
    MENU(MNBARDYNA_COMPLIANCE_PRINTER, "Print Performance Report...", 1, "dynamic_report"),
    MENU(MNBARDYNA_COMPLIANCE_PRINTPDF, "Save Performance Report as pdf...", 1, "dynamic_report"),
    MENU(MNBARDYNA_COMPLIANCE_LATENCY_GRAPH, "Save Latency Graph as pdf...", 1, "latency_report"),
    MENU(MNBARDYNA_COMPLIANCE_SAVEAS, "Save Performance Report raw data...", 1, "dynamic_save"),
    MENU(MNBARDYNA_SETTING, "Setting", 0, nullptr),
    MENU(MNBARDYNA_SETTING_POSITIONFORMAT, "Position Format", 1, nullptr),
    MENU(MNBARDYNA_SETTING_POSITIONFORMAT_DD_DDDD, "DD.DDDD\xB0", 2, "set_position_format"),
    MENU(MNBARDYNA_SETTING_POSITIONFORMAT_DD_MM_MMM, "DD\xB0 MM.MMM'", 2, "set_position_format"),
    MENU(MNBARDYNA_SETTING_POSITIONFORMAT_DD_MM_SS_SS, "DD\xB0 MM' SS.SS\"", 2, "set_position_format"),
    MENU(MNBARDYNA_HELP, "Help", 0, nullptr),
    MENU(MNBARDYNA_HELP_OPS_MANUAL, "Operations Manual", 1, "operations_manual"),
    MENU(MNBARDYNA_HELP_ABOUT, "About Varnel Application", 1, "about_popup"),
};

// The dynamic menu bar draws in Arial.
const ui::MenuBarDef kDynamicMainMenuBars[] = {{UI_ID(MNBARDYNA), .items = kMnbardynaItems, .font = "Arial"}};

}  // namespace

const ui::PanelFile kDynamicMainUirFile{
    .name = kDynamicMainUir, .panels = kDynamicMainPanels, .menu_bars = kDynamicMainMenuBars};

}  // namespace varnel
