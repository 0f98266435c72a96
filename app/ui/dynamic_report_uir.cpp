/*
 * Lays out dynamic_report.uir as constant data: the aircraft summary form, a compliance canvas,
 * the report tab with its START button, a printer popup and six report pages. Pages 1 to 4 place
 * each value from row and column arguments through layout macros, so those arguments, not the
 * order of a list, fix where a control lands. The result tables on pages 3 and 4 are TableDefs
 * made by RESULT_TABLE, which sizes columns with result_columns and names only the heading cells.
 * Each report page is a REPORT_PAGE panel, and the file exports no menu bar.
 */
#include "app/ui/dynamic_report_uir.h"

#include <array>

namespace varnel {

namespace {

// The last three rows sit on a 28-pixel grid from 40, the top also passed to SUMMARY_FORM_DEFS.
// The check is at 40 + 13 * 28 = 404, the buttons at 432 and 460, and their captions 2 pixels
// lower, at 434 and 462. The check and both buttons share military_aircraft.
const ui::ControlDef kAcSummary[] = {
    CAPTION(AC_SUMMARY_CAPTION, "Aircraft Summary", 8, 10, 300),
    SUMMARY_FORM_DEFS(AC_SUMMARY, 40, 10),
    CHECK(AC_SUMMARY_MILITARY, "Military Aircraft", 40 + 13 * 28, 450, 200, "military_aircraft"),
    CAPTION(AC_SUMMARY_TEXTMSG_27, "Flight ID:", 42 + 14 * 28, 450, 150),
    BUTTON(AC_SUMMARY_FLTID, "", 40 + 14 * 28, 605, 22, 160, "military_aircraft"),
    CAPTION(AC_SUMMARY_TEXTMSG_28, "Tail Number:", 42 + 15 * 28, 450, 150),
    BUTTON(AC_SUMMARY_TAILNUMBER, "", 40 + 15 * 28, 605, 22, 160, "military_aircraft"),
};

const ui::ControlDef kCompliance[] = {CTRL(COMPLIANCE_CANVAS, Canvas, .label = "", AT(20, 0, 560, 925))};
const ui::ControlDef kDynamicrep[] = {
    CTRL(DYNAMICREP_CANVAS, Canvas, .label = "", AT(20, 0, 600, 925)),
    BUTTON(DYNAMICREP_STARTBUTTON, "START", 2, 800, 24, 120, "start_compliance_test"),
};
// Print and Cancel share printer_setup; Escape presses Cancel.
const ui::ControlDef kPrintsetup[] = {
    BUTTON(PRINTSETUP_PRINTBTN, "Print", 60, 40, 26, 90, "printer_setup"),
    CTRL(PRINTSETUP_CANCELBTN, CommandButton, .label = "Cancel", AT(60, 170, 26, 90), .callback = "printer_setup",
         .shortcut_key = ui::kKeyEscape),
    CTRL(PRINTSETUP_PRINTER, Ring, .label = "Printer", AT(20, 20, 22, 260), .data_type = ui::DataType::String),
};

// A report value: caption and a white display field, in a grid of 26-pixel rows and
// 300-pixel columns.
#define VALUE(P, NAME, caption_, row_, col_)                                  \
  CAPTION(P##_LBL_##NAME, caption_, 44 + (row_) * 26, 10 + (col_) * 300, 140), \
      DISPLAY(P##_##NAME, "", 44 + (row_) * 26, 152 + (col_) * 300, 140)
// A value on a row of its own, its field width_ wide (texts longer than a column's field).
#define WIDE_VALUE(P, NAME, caption_, row_, width_)                 \
  CAPTION(P##_LBL_##NAME, caption_, 44 + (row_) * 26, 10, 140), \
      DISPLAY(P##_##NAME, "", 44 + (row_) * 26, 152, width_)
// Titles are 14-point bold in a 24-pixel band from 8, above the first value row at 44.
#define PAGE_TITLE(constant_, text_) \
  CTRL(constant_, TextMessage, .label = "", AT(8, 10, 24, 600), .text = text_, .point_size = 14, .bold = true)
// Top right, beside the title: the bottom of page 2 is taken by its values.
#define PAGE_NUMBER(constant_, text_) CAPTION(constant_, text_, 12, 795, 120)

// Values fill rows 0 to 4 of column 0 (tops 44 to 148), and the hidden military note takes row 6
// at 200. In the VALUE grid a caption spans 10 + 300c to 150 + 300c and its field 152 + 300c to
// 292 + 300c, leaving 18 pixels before the next column.
const ui::ControlDef kRepPg1[] = {
    PAGE_TITLE(REP_PG1_TITLE, "ADS-B Out Performance Report"),
    CTRL(REP_PG1_TEXTMSG_22, TextMessage, .label = "", AT(44 + 6 * 26, 10, 18, 600),
         .text = "Military aircraft: flight ID and tail number as entered.", .visible = false),
    VALUE(REP_PG1, FLTID, "Flight ID:", 0, 0),
    VALUE(REP_PG1, TAILNUMBER, "Tail Number:", 1, 0),
    // Wide enough for "MM-DD-YYYY HH:MM:SS to MM-DD-YYYY HH:MM:SS".
    WIDE_VALUE(REP_PG1, PERIOD, "Period:", 2, 320),
    VALUE(REP_PG1, ICAO, "ICAO:", 3, 0),
    VALUE(REP_PG1, TESTDATE, "Test Date:", 4, 0),
    PAGE_NUMBER(REP_PG1_TEXTMSG_2, "Page 1 of 4"),
};

// Page 2 shows the aircraft summary and the instrument identities as the operator typed
// them (up to 99 characters each): two columns of two-line fields, their captions wrapped
// beside them, then the values the summary pass writes, which are short. The main window
// shows a page down to 506 pixels.
#define LONG_VALUE(P, NAME, caption_, row_, col_)                                                      \
  CTRL(P##_LBL_##NAME, TextMessage, .label = "", AT(38 + (row_) * 31, 10 + (col_) * 458, 30, 96),     \
       .text = caption_),                                                                             \
      CTRL(P##_##NAME, TextMessage, .label = "", AT(38 + (row_) * 31, 108 + (col_) * 458, 30, 350), \
           .text = "", .back_color = ::varnel::ui::kWhite)
// The twelve long rows end at 38 + 11 * 31 + 30 = 409, and these rows begin at 414, 20 pixels
// apart. Each field ends at 238 + 228c, exactly where the next column's caption starts; column 3's
// field ends at 922, inside the 925-pixel page.
#define SHORT_VALUE(P, NAME, caption_, row_, col_)                      \
  CAPTION(P##_LBL_##NAME, caption_, 414 + (row_) * 20, 10 + (col_) * 228, 94), \
      DISPLAY(P##_##NAME, "", 414 + (row_) * 20, 106 + (col_) * 228, 132)

// Long values fill rows 0 to 11 of column 0 and rows 0 to 10 of column 1. Row 7 of column 1 is
// written out with the places LONG_VALUE would give it (top 38 + 7 * 31 = 255, lefts 468 and 566).
// OUTCAP lands at row 3 of column 0, under COUNTRY, though it is listed after INCAP.
const ui::ControlDef kRepPg2[] = {
    PAGE_TITLE(REP_PG2_TITLE, "Aircraft and Test Summary"),
    PAGE_NUMBER(REP_PG2_TEXTMSG_2, ""),
    LONG_VALUE(REP_PG2, OPERATOR, "Operator:", 0, 0),
    LONG_VALUE(REP_PG2, TYPEAC, "Aircraft Type:", 1, 0),
    LONG_VALUE(REP_PG2, ENGINETYPE, "Engine Type:", 2, 0),
    LONG_VALUE(REP_PG2, CERTIFICATION, "Certification:", 3, 0),
    LONG_VALUE(REP_PG2, AIRWORTHINESS, "Airworthiness:", 4, 0),
    LONG_VALUE(REP_PG2, CERTDATE, "Certification Date:", 5, 0),
    LONG_VALUE(REP_PG2, EXPIRATION, "Expiration:", 6, 0),
    LONG_VALUE(REP_PG2, CLASSIFICATION, "Classification:", 7, 0),
    LONG_VALUE(REP_PG2, MAKE, "Make:", 8, 0),
    LONG_VALUE(REP_PG2, YEAR, "Year:", 9, 0),
    LONG_VALUE(REP_PG2, MODEL, "Model:", 10, 0),
    LONG_VALUE(REP_PG2, SERIAL, "Serial Number:", 11, 0),
    LONG_VALUE(REP_PG2, REGISTRATION, "Registration:", 0, 1),
    LONG_VALUE(REP_PG2, OWNER, "Owner:", 1, 1),
    LONG_VALUE(REP_PG2, STREET1, "Street:", 2, 1),
    LONG_VALUE(REP_PG2, STREET2, "Street 2:", 3, 1),
    LONG_VALUE(REP_PG2, CITY, "City:", 4, 1),
    LONG_VALUE(REP_PG2, STATE, "State:", 5, 1),
    LONG_VALUE(REP_PG2, ZIP, "Zip:", 6, 1),
    // The caption follows the chosen test set ("Calder Serial Number:", "Brask Serial Number:").
    CTRL(REP_PG2_TEXTMSG_44, TextMessage, .label = "", AT(38 + 7 * 31, 10 + 458, 30, 96),
         .text = "Calder Serial Number:"),
    CTRL(REP_PG2_ATCSN, TextMessage, .label = "", AT(38 + 7 * 31, 108 + 458, 30, 350), .text = "",
         .back_color = ::varnel::ui::kWhite),
    LONG_VALUE(REP_PG2, ATCEXP, "Cal Exp Date:", 8, 1),
    LONG_VALUE(REP_PG2, PELLAMSN, "Pellam Serial Number:", 9, 1),
    LONG_VALUE(REP_PG2, PELLAMEXP, "Pellam Cal Exp Date:", 10, 1),
    SHORT_VALUE(REP_PG2, FLTID, "Flight ID:", 0, 0),
    SHORT_VALUE(REP_PG2, TAILNUMBER, "Tail Number:", 1, 0),
    SHORT_VALUE(REP_PG2, COUNTRY, "Country:", 2, 0),
    SHORT_VALUE(REP_PG2, ICAOASS, "ICAO Assigned:", 0, 1),
    SHORT_VALUE(REP_PG2, ICAOREP, "ICAO Reported:", 1, 1),
    SHORT_VALUE(REP_PG2, LINKVERSION, "Link Version:", 2, 1),
    SHORT_VALUE(REP_PG2, INCAP, "In Capability:", 3, 1),
    SHORT_VALUE(REP_PG2, OUTCAP, "Out Capability:", 3, 0),
    SHORT_VALUE(REP_PG2, BESTMSG, "Best Msg:", 0, 2),
    SHORT_VALUE(REP_PG2, REPORTS, "Reports:", 1, 2),
    SHORT_VALUE(REP_PG2, DURATION, "Duration:", 2, 2),
    SHORT_VALUE(REP_PG2, MOD, "Mod:", 3, 2),
    SHORT_VALUE(REP_PG2, STARTTIME, "Start Time:", 0, 3),
    SHORT_VALUE(REP_PG2, ENDTIME, "End Time:", 1, 3),
};
#undef LONG_VALUE
#undef SHORT_VALUE

// Result tables: row 1 holds the column headings, column 1 the row headings (PG3_TBL1
// has only the former); the passes write the other cells.
template <std::size_t N>
constexpr std::array<ui::ColumnDef, N> result_columns(int first, int width) {
  // Every column gets width, then column 0 is set to first. For example, result_columns<9>(116,
  // 98) gives 116 and then eight columns of 98, 900 in all.
  std::array<ui::ColumnDef, N> columns{};
  for (auto& c : columns) c.width = width;
  columns[0].width = first;
  return columns;
}
// Expands to three definitions, name_Columns, name_Cells and name_ itself, so each table name must
// be unique here. Cells are given as {column, row, text}: {1, 2, "% Fail"} is column 1, row 2.
// Every cell listed below lies within its table's rows_ by columns_.
#define RESULT_TABLE(name_, rows_, columns_, first_, width_, ...)                                           \
  constexpr auto name_##Columns = result_columns<columns_>(first_, width_);                                 \
  constexpr ui::CellDef name_##Cells[] = {__VA_ARGS__};                                                      \
  const ui::TableDef name_{.rows = rows_, .columns = columns_, .column_defs = name_##Columns,                \
                           .cells = name_##Cells, .show_column_headings = false, .row_height = 18}
// Row headings for rows 2 to 4, so a table using it needs 4 rows.
#define TALLY_ROWS {1, 2, "% Fail"}, {1, 3, "Max dT"}, {1, 4, "MCF"}
// Column headings for columns 2 to 6, so a table using it needs 6 columns.
#define CATEGORY_COLUMNS {2, 1, "NIC"}, {3, 1, "NACp"}, {4, 1, "NACv"}, {5, 1, "SIL"}, {6, 1, "SDA"}

// Page 3's table has no row headings: five equal columns of 180, the category names in row 1 and
// row 2 left for values.
RESULT_TABLE(kPg3Tbl1, 2, 5, 180, 180, {1, 1, "NIC"}, {2, 1, "NACp"}, {3, 1, "NACv"}, {4, 1, "SIL"}, {5, 1, "SDA"});
RESULT_TABLE(kPg4Tbl1, 4, 9, 116, 98, {1, 1, "Missing Elements"}, {2, 1, "NACp"}, {3, 1, "NACv"}, {4, 1, "Vel"},
             {5, 1, "Flight Id"}, {6, 1, "Mode 3/A"}, {7, 1, "Emit Cat"}, {8, 1, "Baro Alt"}, {9, 1, "Geo Alt"},
             TALLY_ROWS);
// The tallies need room for the widest "Max dT" (" 99999:59:59", the bound of the durations)
// and for "MCF" up to the largest count (2147483647); the statistics beside them are at most
// two digits and a decimal.
RESULT_TABLE(kPg4Tbl2, 4, 6, 132, 84, {1, 1, "Integrity & Accuracy"}, CATEGORY_COLUMNS, TALLY_ROWS);
// The same five category columns at 42 pixels hold only Avg, Min and Max: 132 + 5 * 42 = 342.
RESULT_TABLE(kPg4Tbl3, 4, 6, 132, 42, {1, 1, "Integrity & Accuracy"}, CATEGORY_COLUMNS, {1, 2, "Avg"},
             {1, 3, "Min"}, {1, 4, "Max"});
// Three rows only, % Fail and MCF without Max dT; 76 + 6 * 96 = 652.
RESULT_TABLE(kPg4Tbl4, 3, 7, 76, 96, {1, 1, "Kinematics"}, {2, 1, "Baro Alt"}, {3, 1, "Baro Alt Delta"},
             {4, 1, "Geo Alt"}, {5, 1, "Geo Alt Delta"}, {6, 1, "Velocity"}, {7, 1, "Position Delta"},
             {1, 2, "% Fail"}, {1, 3, "MCF"});
RESULT_TABLE(kPg4Tbl5, 4, 3, 100, 100, {1, 1, "Other Checks"}, {2, 1, "Emitter Cat"}, {3, 1, "Mode 3A"}, TALLY_ROWS);
// Headings start at column 2, and cell 1,1 stays blank; 58 + 10 * 85 = 908.
RESULT_TABLE(kPg4Tbl6, 4, 11, 58, 85, {2, 1, "Flight ID"}, {3, 1, "Mismatch"},
             {4, 1, "Non-US"}, {5, 1, "No \"N\""}, {6, 1, "Only \"N\""}, {7, 1, "Partial"}, {8, 1, "Spaces"},
             {9, 1, "All Spaces"}, {10, 1, "Illegal Char"}, {11, 1, "Unavail Char"}, TALLY_ROWS);
RESULT_TABLE(kPg4Tbl7, 4, 2, 100, 100, {1, 1, "Other Checks"}, {2, 1, "Air on Ground"}, TALLY_ROWS);
#undef CATEGORY_COLUMNS
#undef TALLY_ROWS
#undef RESULT_TABLE

// Height follows the table: rows * 18 + 4, e.g. 2 * 18 + 4 = 40 for kPg3Tbl1. Each width passed
// below is likewise the columns' sum plus 4 (180 + 4 * 180 + 4 = 904).
#define TABLE_AT(constant_, table_, t, l, w) \
  CTRL(constant_, Table, .label = "", AT(t, l, (table_).rows * 18 + 4, w), .table = &(table_))
// Page 4's tables are drawn at 8 points: their narrowest cells (the five columns of Integrity &
// Accuracy, the ten of the flight ID checks) then hold the widest figures whole.
#define RESULT_TABLE_AT(constant_, table_, t, l, w)                                         \
  CTRL(constant_, Table, .label = "", AT(t, l, (table_).rows * 18 + 4, w), .point_size = 8, \
       .table = &(table_))

// The value grid uses columns 0 to 2 and rows 0 to 4; the table below it starts at 400.
const ui::ControlDef kRepPg3[] = {
    PAGE_TITLE(REP_PG3_TITLE, "ADS-B Message Summary"),
    PAGE_NUMBER(REP_PG3_TEXTMSG_2, ""),
    TABLE_AT(REP_PG3_PG3_TBL1, kPg3Tbl1, 400, 10, 904),
    VALUE(REP_PG3, FLTID, "Last Flight ID:", 0, 0),
    VALUE(REP_PG3, LINKVERSION, "Link Version:", 1, 0),
    VALUE(REP_PG3, MODE3A, "Last Mode 3A:", 2, 0),
    VALUE(REP_PG3, ANTENNA, "Antenna(s):", 3, 0),
    // Category names run to about 50 characters.
    WIDE_VALUE(REP_PG3, EMITCAT, "Emitter Category:", 4, 440),
    VALUE(REP_PG3, INCAP, "In Capability:", 0, 1),
    VALUE(REP_PG3, OUTCAP, "Out Capability:", 1, 1),
    VALUE(REP_PG3, TOTALREPORTS, "Total Reports:", 2, 1),
    VALUE(REP_PG3, PROCREPORTS, "Processed Reports:", 3, 1),
    VALUE(REP_PG3, STARTTIME, "Start Time:", 0, 2),
    VALUE(REP_PG3, ENDTIME, "End Time:", 1, 2),
    VALUE(REP_PG3, DURATION, "Duration:", 2, 2),
    VALUE(REP_PG3, MOD, "Mod:", 3, 2),
};

// The tables are stacked by their computed heights: TBL1 at 40 to 116, then TBL2 and TBL3 side by
// side at 125 to 201 (lefts 10 and 572), then TBL4 at 210 to 268. Below them come the legend at
// 272, TBL6 at 300 to 376, and TBL7 and TBL5 at 385 to 461.
const ui::ControlDef kRepPg4[] = {
    PAGE_TITLE(REP_PG4_TITLE, "ADS-B Performance Results"),
    PAGE_NUMBER(REP_PG4_TEXTMSG_2, ""),
    RESULT_TABLE_AT(REP_PG4_PG4_TBL1, kPg4Tbl1, 40, 10, 904),
    RESULT_TABLE_AT(REP_PG4_PG4_TBL2, kPg4Tbl2, 125, 10, 556),
    RESULT_TABLE_AT(REP_PG4_PG4_TBL3, kPg4Tbl3, 125, 572, 346),
    RESULT_TABLE_AT(REP_PG4_PG4_TBL4, kPg4Tbl4, 210, 10, 656),
    CAPTION(REP_PG4_LEGEND, "MCF - Maximum Consecutive Failures", 272, 10, 300),
    RESULT_TABLE_AT(REP_PG4_PG4_TBL6, kPg4Tbl6, 300, 10, 912),
    RESULT_TABLE_AT(REP_PG4_PG4_TBL7, kPg4Tbl7, 385, 10, 204),
    RESULT_TABLE_AT(REP_PG4_PG4_TBL5, kPg4Tbl5, 385, 224, 304),
};
#undef TABLE_AT
#undef RESULT_TABLE_AT
#undef VALUE
#undef WIDE_VALUE

// Pages 5 and 6 carry only a title.
const ui::ControlDef kRepPg5[] = {PAGE_TITLE(REP_PG5_TITLE, "Report Page 5")};
const ui::ControlDef kRepPg6[] = {PAGE_TITLE(REP_PG6_TITLE, "Report Page 6")};
#undef PAGE_TITLE
#undef PAGE_NUMBER

// Report pages are 530 tall, 45 less than the summary and compliance panels, and all are 925 wide
// at the origin.
#define REPORT_PAGE(constant_, controls_)                                                                    \
  ui::PanelDef {                                                                                             \
    UI_ID(constant_), .title = "Report", .top = 0, .left = 0, .height = 530, .width = 925,                   \
    .callback = "dynamic_report_panel_callback", .controls = controls_                                       \
  }

// Only PRINTSETUP is placed off the origin (200, 300) and has no callback; the report tab alone
// uses dynamic_tab_select.
const ui::PanelDef kDynamicReportPanels[] = {
    {UI_ID(AC_SUMMARY), .title = "", .top = 0, .left = 0, .height = 575, .width = 925,
     .callback = "dynamic_report_panel_callback", .controls = kAcSummary},
    {UI_ID(COMPLIANCE), .title = "Report", .top = 0, .left = 0, .height = 575, .width = 925,
     .callback = "dynamic_report_panel_callback", .controls = kCompliance},
    {UI_ID(DYNAMICREP), .title = "", .top = 0, .left = 0, .height = layout::kMainPageHeight, .width = 950,
     .callback = "dynamic_tab_select", .controls = kDynamicrep},
    {UI_ID(PRINTSETUP), .title = "", .top = 200, .left = 300, .height = 100, .width = 300,
     .controls = kPrintsetup},
    REPORT_PAGE(REP_PG1, kRepPg1),
    REPORT_PAGE(REP_PG2, kRepPg2),
    REPORT_PAGE(REP_PG3, kRepPg3),
    REPORT_PAGE(REP_PG4, kRepPg4),
    REPORT_PAGE(REP_PG5, kRepPg5),
    REPORT_PAGE(REP_PG6, kRepPg6),
};
#undef REPORT_PAGE

}  // namespace

// Exported with panels only; no menu bar is given.
const ui::PanelFile kDynamicReportUirFile{.name = kDynamicReportUir, .panels = kDynamicReportPanels};

}  // namespace varnel
