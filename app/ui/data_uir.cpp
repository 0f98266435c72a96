/*
 * Defines the data panel file: four parameter tables (address, physical, position, quality), each
 * shown on an airborne page and a ground page. It also defines the canvas pages that host those
 * pages and five modal entry dialogs. The two pages of a kind share one TableDef and its cell
 * list, so changing a row or a ring changes both; only the control IDs, captions and page
 * constants differ. Controls and panels name their callbacks as strings, for example
 * "update_table" for every table and "data_tab_select" for every page. All panels are collected
 * into kDataPanels and exported as kDataUirFile under the name kDataUir.
 */
#include "app/ui/data_uir.h"

#include "app/ui/panel_macros.h"

namespace varnel {

namespace {

using ui::CellDef;
using ui::CellKind;
using ui::CellMode;
using ui::ColumnDef;
using ui::ListItemDef;

// ---- Parameter tables (one definition per kind, shared by the airborne and ground page) --

// The table fills the page's width. The alert columns show marks: their headings break into
// two lines. The rest is shared out so that the texts the captures give fit: the MOPS
// versions beside the User Defined drop-down's arrow and in the ADS-B column
// ("DO-260B/ED-102A/DO-242B"), a registration and its country ("N4010X United States") in
// the UAT column, the position errors of both links ("304.9m / 4.1m error") under Compare
// Alert. Longer values show the rest as their tooltip.
const ColumnDef kDataColumns[] = {
    {.heading = "Field", .width = 152},
    {.heading = "User Defined", .width = 198, .mode = CellMode::Hot},
    {.heading = "ADS-B", .width = 178},
    {.heading = "UAT", .width = 144},
    {.heading = "Compare Alert", .width = 130},
    {.heading = "ADS-B AC Alert", .width = 67},
    {.heading = "   UAT   AC Alert", .width = 67},
};
// Two lines of headings.
constexpr int kHeadingHeight = 32;

// Rings of column 2 start with a blank item: nothing expected.
constexpr ListItemDef blank{.label = " "};
// Each item sets only its label, so every other ListItemDef field keeps its default. Because blank
// comes first, the first real choice of each ring is at index 1.
#define LIST(...) ListItemDef { .label = __VA_ARGS__ }
// Used by the UAT In and 1090ES In rows of the address table.
const ListItemDef kCapable[] = {blank, LIST("Capable"), LIST("Not Capable")};
// Used by the VFR Code and IDENT switch rows.
const ListItemDef kPassFail[] = {blank, LIST("Pass"), LIST("Fail")};
// Three ADS-B choices follow the blank. The longest label is the one the ADS-B column width was
// sized for.
const ListItemDef kAdsbMops[] = {blank, LIST("DO-260/ED-102/DO-242"), LIST("DO-260A/DO-242A"),
                                 LIST("DO-260B/ED-102A/DO-242B")};
// "Reserved" takes index 1, ahead of the two real versions.
const ListItemDef kUatMops[] = {blank, LIST("Reserved"), LIST("DO-282A"), LIST("DO-282B")};
// Twenty choices after the blank, from "No Info" at index 1 to "Reserved" at index 20. Labels
// longer than the User Defined column rely on the tooltip described above.
const ListItemDef kEmitter[] = {blank,
                                LIST("No Info"),
                                LIST("Light [<15500 lbs]"),
                                LIST("Small [15500 to 75000 lbs]"),
                                LIST("Large [75000 to 300000 lbs]"),
                                LIST("High Vortex Large"),
                                LIST("Heavy [>300000 lbs]"),
                                LIST("High Performance [>5g accel and >400kts]"),
                                LIST("Rotorcraft"),
                                LIST("Glider/Sailplane"),
                                LIST("Lighter-than-Air"),
                                LIST("Parachutist/Skydiver"),
                                LIST("Ultralight/Hangglider/Paraglider"),
                                LIST("Unmanned Aerial Vehicle"),
                                LIST("Space/Trans-atmospheric Vehicle"),
                                LIST("Surface Emergency Vehicle"),
                                LIST("Surface Service Vehicle"),
                                LIST("Point Obstacle"),
                                LIST("Cluster Obstacle"),
                                LIST("Line Obstacle"),
                                LIST("Reserved")};
// Each label is length/width. After "No Data", lengths from 25 m upward each come twice, once with
// a narrower width and once with a wider one, for fifteen size choices.
const ListItemDef kLengthWidth[] = {blank,           LIST("No Data"),   LIST("15m/23m"),   LIST("25m/28.5m"),
                                    LIST("25m/34m"), LIST("35m/33m"),   LIST("35m/38m"),   LIST("45m/39.5m"),
                                    LIST("45m/45m"), LIST("55m/45m"),   LIST("55m/52m"),   LIST("65m/59.5m"),
                                    LIST("65m/67m"), LIST("75m/72.5m"), LIST("75m/80m"),   LIST("85m/80m"),
                                    LIST("85m/90m")};
// Left offsets start at 2 m and right offsets at 0 m, so zero appears only as "Right/0m".
const ListItemDef kLatOffset[] = {blank,           LIST("No Data"),  LIST("Left/2m"),  LIST("Left/4m"),
                                  LIST("Left/6m"), LIST("Right/0m"), LIST("Right/2m"), LIST("Right/4m"),
                                  LIST("Right/6m")};
// Four states after the blank; "Ground" is at index 3.
const ListItemDef kAirGround[] = {blank, LIST("Subsonic"), LIST("Supersonic"), LIST("Ground"), LIST("Reserved")};
// Velocity accuracy goes from worst to best, so a higher index means a tighter bound.
const ListItemDef kNacv[] = {blank, LIST("unknown or >=10m/s"), LIST("<10m/s"), LIST("<3m/s"), LIST("<1m/s"),
                             LIST("<0.3m/s")};
// Two choices, not cross-checked first.
const ListItemDef kNicBaro[] = {blank, LIST("Not Cross-checked"), LIST("Cross-checked")};
// The labels "0" to "11" sit at indexes 1 to 12, so a NIC of n is at index n + 1. For example, NIC
// 7 is item 8.
const ListItemDef kNic[] = {blank,    LIST("0"), LIST("1"), LIST("2"), LIST("3"),  LIST("4"), LIST("5"),
                            LIST("6"), LIST("7"), LIST("8"), LIST("9"), LIST("10"), LIST("11")};
// Twelve position-accuracy choices, coarsest first. The label's text gives the bound, with its
// nautical-mile equivalent where one is shown.
const ListItemDef kNacp[] = {blank,
                             LIST("EPU>=18.52km(10nmi)"),
                             LIST("EPU<18.52km(10nmi) RNP-10"),
                             LIST("EPU<7.408km(4nmi) RNP-4"),
                             LIST("EPU<3.704km(2nmi) RNP-2"),
                             LIST("EPU<1852m(1nmi) RNP-1"),
                             LIST("EPU<926m(0.5nmi) RNP-0.5"),
                             LIST("EPU<555.6m(0.3nmi) RNP-0.3"),
                             LIST("EPU<185.2m(0.1nmi) RNP-0.1"),
                             LIST("EPU<92.6m(0.05nmi)"),
                             LIST("EPU<30m"),
                             LIST("EPU<10m"),
                             LIST("EPU<3m")};
// Four choices after the blank. The bracketed letter ends each label, from [N/A] at index 1 to [B]
// at index 4.
const ListItemDef kSda[] = {blank, LIST(">1e-3/flight hr or Unknown[N/A]"), LIST("<=1e-3/flight hr[D]"),
                            LIST("<=1e-5/flight hr[C]"), LIST("<=1e-7/flight hr[B]")};
// Two choices: per hour at 1, per sample at 2.
const ListItemDef kSilSupp[] = {blank, LIST("Per Hour"), LIST("Per Sample")};
// Probability bounds from unknown at index 1 to the tightest at index 4.
const ListItemDef kSil[] = {blank, LIST("Unknown or >1e-3"), LIST("<=1e-3"), LIST("<=1e-5"), LIST("<=1e-7")};
// Vertical accuracy bounds; "Reserved" is the last choice, at index 4.
const ListItemDef kGva[] = {blank, LIST("Unknown or >150m"), LIST("<=150m"), LIST("<=45m"), LIST("Reserved")};
#undef LIST

// A caption cell in the Field column. Column 1 is the Field heading and column 2 is User Defined,
// so cell numbering starts at 1. Kind and mode keep CellDef's defaults.
#define LABEL(r, text_) CellDef { .column = 1, .row = (r), .text = text_ }
// A hot ring in the User Defined column. It shows a single space until a choice is made.
#define RING(r, list_) \
  CellDef { .column = 2, .row = (r), .text = " ", .kind = CellKind::Ring, .mode = CellMode::Hot, .items = list_ }
// A text cell in the User Defined column set to Indicator, so the user cannot edit it. The data
// pages use it to point at the reference controls below the table, or to leave a cell empty and
// read-only.
#define FIXED(r, text_) \
  CellDef { .column = 2, .row = (r), .text = text_, .kind = CellKind::Text, .mode = CellMode::Indicator }

// Rows 1, 3 and 4 define no User Defined cell and keep what kDataColumns sets for that column. Row
// 2 gets an empty read-only cell there instead.
const CellDef kAddressCells[] = {
    LABEL(1, "Mode S Address"),     LABEL(2, "Expected Tail Number"), FIXED(2, ""),
    LABEL(3, "Call Sign / Flight ID"), LABEL(4, "Mode 3/A Code"),
    LABEL(5, "UAT In"),             RING(5, kCapable),
    LABEL(6, "1090ES In"),          RING(6, kCapable),
    LABEL(7, "VFR Code (Switch)"),  RING(7, kPassFail),
    LABEL(8, "IDENT (Switch)"),     RING(8, kPassFail),
    LABEL(9, "ADS-B MOPS Version"), RING(9, kAdsbMops),
    LABEL(10, "UAT MOPS Version"),  RING(10, kUatMops),
};
// Row 3 has no ring. The longitudinal offset classes appear only as the buttons of the GPSANTLON
// dialog.
const CellDef kPhysicalCells[] = {
    LABEL(1, "Aircraft Type (Emit Cat)"), RING(1, kEmitter),
    LABEL(2, "Aircraft Length/Width"),    RING(2, kLengthWidth),
    LABEL(3, "GPS Antenna Lon Offset"),
    LABEL(4, "GPS Antenna Lat Offset"),   RING(4, kLatOffset),
};
// The altitude and latitude/longitude rows point to the reference buttons that POSITION_EXTRAS
// places under the table. The remaining rows have no User Defined cell.
const CellDef kPositionCells[] = {
    LABEL(1, "Air / Ground State"),       RING(1, kAirGround),
    LABEL(2, "Pressure Altitude (Baro)"), FIXED(2, "See Altitude Reference below."),
    LABEL(3, "GPS Altitude (Geo)"),       FIXED(3, "See Altitude Reference below."),
    LABEL(4, "Vertical Rate"),
    LABEL(5, "True Heading"),
    LABEL(6, "Magnetic Heading"),
    LABEL(7, "Aircraft Latitude"),        FIXED(7, "See Position Reference below."),
    LABEL(8, "Aircraft Longitude"),       FIXED(8, "See Position Reference below."),
    LABEL(9, "True Airspeed"),
    LABEL(10, "Indicated Airspeed"),
    LABEL(11, "Velocity E/W"),
    LABEL(12, "Velocity N/S"),
};
// Unlike the other three tables, every row of this one has a ring in the User Defined column.
const CellDef kQualityCells[] = {
    LABEL(1, "NACv"),                   RING(1, kNacv),
    LABEL(2, "NIC Barometric"),         RING(2, kNicBaro),
    LABEL(3, "NIC / NUC"),              RING(3, kNic),
    LABEL(4, "NACp"),                   RING(4, kNacp),
    LABEL(5, "SDA"),                    RING(5, kSda),
    LABEL(6, "SIL Supplement"),         RING(6, kSilSupp),
    LABEL(7, "Source Integrity Level"), RING(7, kSil),
    LABEL(8, "Geo Vertical Accuracy"),  RING(8, kGva),
};
#undef LABEL
#undef RING
#undef FIXED

// The seven column widths add up to 936. With the 2-pixel frame on each side, that is the 940
// width DATA_TABLE gives every table. The 24-pixel row height must match the rows * 24 that
// DATA_TABLE uses for the control's height.
const ui::TableDef kAddressTable{.rows = kAddressRows, .columns = 7, .column_defs = kDataColumns, .cells = kAddressCells, .row_height = 24, .heading_height = kHeadingHeight};
// Shared by the PHYSICAL and PHYS_GND pages.
const ui::TableDef kPhysicalTable{.rows = kPhysicalRows, .columns = 7, .column_defs = kDataColumns, .cells = kPhysicalCells, .row_height = 24, .heading_height = kHeadingHeight};
// Shared by the POSITION and POS_GND pages.
const ui::TableDef kPositionTable{.rows = kPositionRows, .columns = 7, .column_defs = kDataColumns, .cells = kPositionCells, .row_height = 24, .heading_height = kHeadingHeight};
// Shared by the QUALITY and QUAL_GND pages.
const ui::TableDef kQualityTable{.rows = kQualityRows, .columns = 7, .column_defs = kDataColumns, .cells = kQualityCells, .row_height = 24, .heading_height = kHeadingHeight};

// Page heights leave room for the tab strips of the two tab controls above them.
constexpr int kPageHeight = 540;
// A table at left 5 and 940 wide ends at 945, inside this width. The canvases of DATAPNL, DATAAIR
// and DATAGND use the same 950.
constexpr int kPageWidth = 950;

// Rows of 24 pixels under the two-line column labels; the frame takes 2 pixels on each side.
#define DATA_TABLE(constant_, table_, rows_)                                                            \
  CTRL(constant_, Table, .label = "", AT(36, 5, (rows_) * 24 + kHeadingHeight + 4, 940), .callback = "update_table", \
       .table = &table_)

// The caption sits at top 8, above the table, which starts at 36.
const ui::ControlDef kAddress[] = {
    CAPTION(ADDRESS_CAPTION, "Airborne: Address and Call Sign", 8, 10, 400),
    DATA_TABLE(ADDRESS_TABLE, kAddressTable, kAddressRows)};
// Same table as the airborne page; only the control IDs and the caption differ.
const ui::ControlDef kAddrGnd[] = {
    CAPTION(ADDR_GND_CAPTION, "Ground: Address and Call Sign", 8, 10, 400),
    DATA_TABLE(ADDR_GND_TABLE, kAddressTable, kAddressRows)};

// The rows are 30 apart, ADS-B at 170 and UAT at 200. Each display starts as "No Data". With four
// rows the table ends at 36 + 4 * 24 + 32 + 4 = 168, just above the first of these rows.
#define PHYSICAL_EXTRAS(P)                                                  \
  DISPLAY(P##_UAT_ANT, "No Data", 200, 170, 200),                           \
      CAPTION(P##_LBLUATANT, "UAT Antenna Tested:", 200, 10, 155),          \
      DISPLAY(P##_ADSB_ANT, "No Data", 170, 170, 200),                      \
      CAPTION(P##_LBLADSBANT, "ADS-B Antenna Tested:", 170, 10, 155)
// Airborne physical page: caption, shared table and the two antenna rows.
const ui::ControlDef kPhysical[] = {
    CAPTION(PHYSICAL_CAPTION, "Airborne: Physical Parameters", 8, 10, 400),
    DATA_TABLE(PHYSICAL_TABLE, kPhysicalTable, kPhysicalRows), PHYSICAL_EXTRAS(PHYSICAL)};
// Ground physical page, laid out the same through the PHYS_GND prefix.
const ui::ControlDef kPhysGnd[] = {
    CAPTION(PHYS_GND_CAPTION, "Ground: Physical Parameters", 8, 10, 400),
    DATA_TABLE(PHYS_GND_TABLE, kPhysicalTable, kPhysicalRows), PHYSICAL_EXTRAS(PHYS_GND)};

// The reference position below the table; its buttons open the set-up entries.
#define POSITION_EXTRAS(P)                                                                          \
  CAPTION(P##_LBLREF, "Position Reference", 360, 10, 200),                                          \
      CAPTION(P##_LBLALTREF, "Altitude Reference (ft):", 388, 10, 170),                             \
      BUTTON(P##_ALTREF, "0", 385, 185, 24, 160, "altitude_reference_updated"),                         \
      CAPTION(P##_LBLLATITUDE, "Latitude:", 416, 10, 170),                                          \
      BUTTON(P##_LATITUDE, "", 413, 185, 24, 160, "static_latitude_entry"),                        \
      CAPTION(P##_LBLLONGITUDE, "Longitude:", 444, 10, 170),                                        \
      BUTTON(P##_LONGITUDE, "", 441, 185, 24, 160, "static_longitude_entry")
// With twelve rows the table ends at 36 + 12 * 24 + 32 + 4 = 360, where the Position Reference
// caption starts. The reference rows follow 28 apart, at 388, 416 and 444. Each button sits 3
// pixels above its caption and is 24 tall.
const ui::ControlDef kPosition[] = {
    CAPTION(POSITION_CAPTION, "Airborne: Position and Velocity", 8, 10, 400),
    DATA_TABLE(POSITION_TABLE, kPositionTable, kPositionRows), POSITION_EXTRAS(POSITION)};
// Ground position page; its reference buttons call the same callbacks as the airborne ones.
const ui::ControlDef kPosGnd[] = {
    CAPTION(POS_GND_CAPTION, "Ground: Position and Velocity", 8, 10, 400),
    DATA_TABLE(POS_GND_TABLE, kPositionTable, kPositionRows), POSITION_EXTRAS(POS_GND)};

// The quality pages have no controls below the table.
const ui::ControlDef kQuality[] = {
    CAPTION(QUALITY_CAPTION, "Airborne: Quality Parameters", 8, 10, 400),
    DATA_TABLE(QUALITY_TABLE, kQualityTable, kQualityRows)};
// Ground quality page, same table as the airborne one.
const ui::ControlDef kQualGnd[] = {
    CAPTION(QUAL_GND_CAPTION, "Ground: Quality Parameters", 8, 10, 400),
    DATA_TABLE(QUAL_GND_TABLE, kQualityTable, kQualityRows)};
#undef DATA_TABLE
#undef PHYSICAL_EXTRAS
#undef POSITION_EXTRAS

// The Run Analysis button, at left 790 and 150 wide, ends at 940. It is listed after the canvas,
// so the two share the top of the panel.
const ui::ControlDef kDatapnl[] = {
    CTRL(DATAPNL_CHILD_CANVAS, Canvas, .label = "", AT(15, 0, 610, 950)),
    BUTTON(DATAPNL_STATICANALYSIS, "Run Analysis", 10, 790, 24, 150, "run_static_analysis"),
};
// Single canvas of the airborne data panel, starting 15 pixels down.
const ui::ControlDef kDataair[] = {CTRL(DATAAIR_CHILD_CANVAS, Canvas, .label = "", AT(15, 0, 600, 950))};
// Single canvas of the ground data panel, laid out like the airborne one.
const ui::ControlDef kDatagnd[] = {CTRL(DATAGND_CHILD_CANVAS, Canvas, .label = "", AT(15, 0, 600, 950))};

// ---- Entry dialogs ------------------------------------------------------------------------

// A keypad key: row and column of a grid of 46 x 38 pixel cells.
#define KEY(constant_, label_, row_, col_, cb) BUTTON(constant_, label_, 90 + (row_) * 38, 10 + (col_) * 50, 32, 44, cb)

// KEY places row r at top 90 + 38r and column c at left 10 + 50c, each key 32 by 44. For example,
// "5" (row 1, column 1) lands at top 128, left 60. Digits run 7-8-9 on top down to +/-, 0 and . on
// the bottom row. The hot buttons line up with the key rows at left 220. Done and Cancel both call
// keyDone, so that callback has to tell them apart by control.
const ui::ControlDef kKeypad[] = {
    CTRL(KEYPAD_TITLE, TextMessage, .label = "", AT(8, 10, 20, 300), .text = "Title", .bold = true),
    CTRL(KEYPAD_VALUE, String, .label = "", AT(36, 10, 26, 240), .callback = "numKey",
         .data_type = ui::DataType::String, .text = "", .max_length = 20),
    BUTTON(KEYPAD_BTN_HOT1, "hot 1", 90, 220, 32, 100, "hotKey"),
    BUTTON(KEYPAD_BTN_HOT2, "hot 2", 128, 220, 32, 100, "hotKey"),
    BUTTON(KEYPAD_BTN_HOT3, "hot 3", 166, 220, 32, 100, "hotKey"),
    BUTTON(KEYPAD_BTN_HOT4, "hot 4", 204, 220, 32, 100, "hotKey"),
    KEY(KEYPAD_BTN_0, "0", 3, 1, "numKey"),
    KEY(KEYPAD_BTN_1, "1", 2, 0, "numKey"),
    KEY(KEYPAD_BTN_2, "2", 2, 1, "numKey"),
    KEY(KEYPAD_BTN_3, "3", 2, 2, "numKey"),
    KEY(KEYPAD_BTN_4, "4", 1, 0, "numKey"),
    KEY(KEYPAD_BTN_5, "5", 1, 1, "numKey"),
    KEY(KEYPAD_BTN_6, "6", 1, 2, "numKey"),
    KEY(KEYPAD_BTN_7, "7", 0, 0, "numKey"),
    KEY(KEYPAD_BTN_8, "8", 0, 1, "numKey"),
    KEY(KEYPAD_BTN_9, "9", 0, 2, "numKey"),
    KEY(KEYPAD_BTN_PERIOD, ".", 3, 2, "numKey"),
    KEY(KEYPAD_BTN_PLUS, "+/-", 3, 0, "numKey"),
    BUTTON(KEYPAD_BTN_CLR, "CLR", 36, 260, 26, 60, "numKey"),
    CTRL(KEYPAD_SPHERE, Ring, .label = "", AT(250, 220, 22, 100)),
    BUTTON(KEYPAD_BTN_DONE, "Done", 250, 10, 30, 90, "keyDone"),
    BUTTON(KEYPAD_BTN_CANCEL, "Cancel", 250, 110, 30, 90, "keyDone"),
};

// The value holds at most 8 characters. The digits have the numeric keypad's positions, with A to
// F in columns 3 and 4 and CLR under E. Every button, Done and Cancel included, calls
// kpddata_press, so that one callback has to tell them apart by control.
const ui::ControlDef kHexoctkpd[] = {
    CTRL(HEXOCTKPD_TITLE, TextMessage, .label = "", AT(8, 10, 20, 260), .text = "Title", .bold = true),
    CTRL(HEXOCTKPD_VALUE, String, .label = "", AT(36, 10, 26, 180), .data_type = ui::DataType::String,
         .text = "", .max_length = 8),
    BUTTON(HEXOCTKPD_BTN_FMT, "HEX", 36, 200, 26, 60, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_0, "0", 3, 1, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_1, "1", 2, 0, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_2, "2", 2, 1, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_3, "3", 2, 2, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_4, "4", 1, 0, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_5, "5", 1, 1, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_6, "6", 1, 2, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_7, "7", 0, 0, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_8, "8", 0, 1, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_9, "9", 0, 2, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_A, "A", 0, 3, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_B, "B", 0, 4, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_C, "C", 1, 3, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_D, "D", 1, 4, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_E, "E", 2, 3, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_F, "F", 2, 4, "kpddata_press"),
    KEY(HEXOCTKPD_BTN_CLR, "CLR", 3, 3, "kpddata_press"),
    BUTTON(HEXOCTKPD_BTN_DONE, "Done", 250, 10, 30, 90, "kpddata_press"),
    BUTTON(HEXOCTKPD_BTN_CANCEL, "Cancel", 250, 110, 30, 90, "kpddata_press"),
};

// The digits keep the numeric keypad's positions, with CLR where +/- was. The Degree, Minute and
// Second buttons sit under their captions at left 200, 275 and 350, and each calls
// gps_entry_select. Every key, Enter, Blank, Done and Cancel calls gpsKey. The value holds at most
// 12 characters.
const ui::ControlDef kGpsKeypad[] = {
    CTRL(GPS_KEYPAD_TITLE, TextMessage, .label = "", AT(8, 10, 20, 300), .text = "Title", .bold = true),
    CTRL(GPS_KEYPAD_VALUE, String, .label = "", AT(36, 10, 26, 180), .data_type = ui::DataType::String,
         .text = "", .max_length = 12),
    CAPTION(GPS_KEYPAD_TITLE_2, "Degree", 66, 200, 70),
    CAPTION(GPS_KEYPAD_TITLE_3, "Minute", 66, 275, 70),
    CAPTION(GPS_KEYPAD_TITLE_4, "Second", 66, 350, 70),
    BUTTON(GPS_KEYPAD_DD_ENTRY, "", 90, 200, 32, 70, "gps_entry_select"),
    BUTTON(GPS_KEYPAD_MM_ENTRY, "", 90, 275, 32, 70, "gps_entry_select"),
    BUTTON(GPS_KEYPAD_SS_ENTRY, "", 90, 350, 32, 70, "gps_entry_select"),
    CTRL(GPS_KEYPAD_SPHERE, Ring, .label = "", AT(36, 200, 22, 80)),
    KEY(GPS_KEYPAD_BTN_0, "0", 3, 1, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_1, "1", 2, 0, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_2, "2", 2, 1, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_3, "3", 2, 2, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_4, "4", 1, 0, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_5, "5", 1, 1, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_6, "6", 1, 2, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_7, "7", 0, 0, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_8, "8", 0, 1, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_9, "9", 0, 2, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_PERIOD, ".", 3, 2, "gpsKey"),
    KEY(GPS_KEYPAD_BTN_CLR, "CLR", 3, 0, "gpsKey"),
    BUTTON(GPS_KEYPAD_BTN_ENTR, "Enter", 140, 200, 32, 100, "gpsKey"),
    BUTTON(GPS_KEYPAD_BTN_BLANK, "Blank", 180, 200, 32, 100, "gpsKey"),
    BUTTON(GPS_KEYPAD_BTN_DONE, "Done", 250, 10, 30, 90, "gpsKey"),
    BUTTON(GPS_KEYPAD_BTN_CANCEL, "Cancel", 250, 110, 30, 90, "gpsKey"),
};

// The text keypad: letters in three rows, digits in a fourth.
#define TKEY(constant_, label_, row_, col_) \
  BUTTON(constant_, label_, 76 + (row_) * 38, 10 + (col_) * 46, 32, 42, "KpdText_key")
// TKEY places row r at top 76 + 38r and column c at left 10 + 46c. The tenth key of a row ends at
// 10 + 9 * 46 + 42 = 466. SPACE starts at row 2, column 6 (left 286) and, 180 wide, fills that row
// out to the same 466. The value holds at most 8 characters.
const ui::ControlDef kKpdtxt[] = {
    CTRL(KPDTXT_TITLE, TextMessage, .label = "", AT(8, 10, 20, 300), .text = "Title", .bold = true),
    CTRL(KPDTXT_STR_VAL, String, .label = "", AT(36, 10, 26, 200), .data_type = ui::DataType::String,
         .text = "", .max_length = 8),
    TKEY(KPDTXT_BTN_A, "A", 0, 0), TKEY(KPDTXT_BTN_B, "B", 0, 1), TKEY(KPDTXT_BTN_C, "C", 0, 2),
    TKEY(KPDTXT_BTN_D, "D", 0, 3), TKEY(KPDTXT_BTN_E, "E", 0, 4), TKEY(KPDTXT_BTN_F, "F", 0, 5),
    TKEY(KPDTXT_BTN_G, "G", 0, 6), TKEY(KPDTXT_BTN_H, "H", 0, 7), TKEY(KPDTXT_BTN_I, "I", 0, 8),
    TKEY(KPDTXT_BTN_J, "J", 0, 9), TKEY(KPDTXT_BTN_K, "K", 1, 0), TKEY(KPDTXT_BTN_L, "L", 1, 1),
    TKEY(KPDTXT_BTN_M, "M", 1, 2), TKEY(KPDTXT_BTN_N, "N", 1, 3), TKEY(KPDTXT_BTN_O, "O", 1, 4),
    TKEY(KPDTXT_BTN_P, "P", 1, 5), TKEY(KPDTXT_BTN_Q, "Q", 1, 6), TKEY(KPDTXT_BTN_R, "R", 1, 7),
    TKEY(KPDTXT_BTN_S, "S", 1, 8), TKEY(KPDTXT_BTN_T, "T", 1, 9), TKEY(KPDTXT_BTN_U, "U", 2, 0),
    TKEY(KPDTXT_BTN_V, "V", 2, 1), TKEY(KPDTXT_BTN_W, "W", 2, 2), TKEY(KPDTXT_BTN_X, "X", 2, 3),
    TKEY(KPDTXT_BTN_Y, "Y", 2, 4), TKEY(KPDTXT_BTN_Z, "Z", 2, 5), TKEY(KPDTXT_BTN_0, "0", 3, 0),
    TKEY(KPDTXT_BTN_1, "1", 3, 1), TKEY(KPDTXT_BTN_2, "2", 3, 2), TKEY(KPDTXT_BTN_3, "3", 3, 3),
    TKEY(KPDTXT_BTN_4, "4", 3, 4), TKEY(KPDTXT_BTN_5, "5", 3, 5), TKEY(KPDTXT_BTN_6, "6", 3, 6),
    TKEY(KPDTXT_BTN_7, "7", 3, 7), TKEY(KPDTXT_BTN_8, "8", 3, 8), TKEY(KPDTXT_BTN_9, "9", 3, 9),
    BUTTON(KPDTXT_BTN_BACK, "BACKSPACE", 36, 220, 26, 110, "KpdText_key"),
    BUTTON(KPDTXT_BTN_SPACE, "SPACE", 2 * 38 + 76, 6 * 46 + 10, 32, 180, "KpdText_key"),
    BUTTON(KPDTXT_BTN_CLR, "CLR", 36, 340, 26, 60, "KpdText_key"),
    BUTTON(KPDTXT_BTN_DONE, "Done", 240, 10, 30, 90, "KpdText_key"),
    BUTTON(KPDTXT_BTN_CANCEL, "Cancel", 240, 110, 30, 90, "KpdText_key"),
    // Holds the keyboard focus for the panel; nothing of it shows.
    BUTTON(KPDTXT_BTN_DUMMY, "", 240, 440, 0, 0, nullptr),
};
#undef TKEY
#undef KEY

// The antenna offset classes: Blank, No Data, 2 m .. 60 m in steps of 2, Sensor.
#define SEL(n, label_) \
  BUTTON(GPSANTLON_SEL##n, label_, 40 + (((n)-1) / 6) * 36, 10 + (((n)-1) % 6) * 80, 30, 74, "gps_antenna_longitudinal")
// SEL puts six buttons a row: button n goes to row (n - 1) / 6 and column (n - 1) % 6. For
// example, SEL(33) gives row 5 and column 2, so top 220 and left 170. That last row ends at 250,
// above Done and Cancel at 260. Every button calls gps_antenna_longitudinal.
const ui::ControlDef kGpsantlon[] = {
    CTRL(GPSANTLON_TITLE, TextMessage, .label = "", AT(8, 10, 20, 470), .text = "GPS Antenna Longitudinal Axis",
         .bold = true),
    SEL(1, "Blank"), SEL(2, "No Data"), SEL(3, "2m"),   SEL(4, "4m"),   SEL(5, "6m"),   SEL(6, "8m"),
    SEL(7, "10m"),   SEL(8, "12m"),     SEL(9, "14m"),  SEL(10, "16m"), SEL(11, "18m"), SEL(12, "20m"),
    SEL(13, "22m"),  SEL(14, "24m"),    SEL(15, "26m"), SEL(16, "28m"), SEL(17, "30m"), SEL(18, "32m"),
    SEL(19, "34m"),  SEL(20, "36m"),    SEL(21, "38m"), SEL(22, "40m"), SEL(23, "42m"), SEL(24, "44m"),
    SEL(25, "46m"),  SEL(26, "48m"),    SEL(27, "50m"), SEL(28, "52m"), SEL(29, "54m"), SEL(30, "56m"),
    SEL(31, "58m"),  SEL(32, "60m"),    SEL(33, "Sensor"),
    BUTTON(GPSANTLON_DONE, "Done", 260, 10, 30, 90, "gps_antenna_longitudinal"),
    BUTTON(GPSANTLON_CANCEL, "Cancel", 260, 110, 30, 90, "gps_antenna_longitudinal"),
};
#undef SEL

// A data page: untitled, at the panel origin, kPageHeight by kPageWidth, and not modal.
#define PAGE(constant_, cb, controls_)                                                          \
  ui::PanelDef {                                                                                \
    UI_ID(constant_), .title = "", .top = 0, .left = 0, .height = kPageHeight, .width = kPageWidth, \
    .callback = cb, .controls = controls_                                                       \
  }
// An entry dialog: titled, modal, at top 120 and left 200, with its own height and width.
#define DIALOG(constant_, title_, h, w, cb, controls_)                                         \
  ui::PanelDef {                                                                               \
    UI_ID(constant_), .title = title_, .top = 120, .left = 200, .height = (h), .width = (w), \
    .callback = cb, .controls = controls_, .modal = true                                       \
  }

// Every data page uses data_tab_select, and DATAPNL uses main_tab_select. Each dialog has a panel
// callback of its own, apart from the callbacks its controls name. DATAAIR and DATAGND are 585
// tall rather than kPageHeight. DATAPNL takes its height from layout::kMainPageHeight.
const ui::PanelDef kDataPanels[] = {
    PAGE(ADDR_GND, "data_tab_select", kAddrGnd),
    PAGE(ADDRESS, "data_tab_select", kAddress),
    ui::PanelDef{UI_ID(DATAAIR), .title = "", .top = 0, .left = 0, .height = 585, .width = kPageWidth,
                 .callback = "data_tab_select", .controls = kDataair},
    ui::PanelDef{UI_ID(DATAGND), .title = "", .top = 0, .left = 0, .height = 585, .width = kPageWidth,
                 .callback = "data_tab_select", .controls = kDatagnd},
    ui::PanelDef{UI_ID(DATAPNL), .title = "", .top = 0, .left = 0, .height = layout::kMainPageHeight,
                 .width = kPageWidth, .callback = "main_tab_select", .controls = kDatapnl},
    DIALOG(GPS_KEYPAD, "Position Entry", 290, 440, "gps_press", kGpsKeypad),
    DIALOG(GPSANTLON, "GPS Antenna Longitudinal Axis", 300, 500, "gpsant_keypress", kGpsantlon),
    DIALOG(HEXOCTKPD, "Hex/Octal Entry", 290, 280, "kpddata_keypress", kHexoctkpd),
    DIALOG(KEYPAD, "Numeric Entry", 290, 340, "keypad_press", kKeypad),
    DIALOG(KPDTXT, "Text Entry", 280, 480, "keypad_text_press", kKpdtxt),
    PAGE(PHYS_GND, "data_tab_select", kPhysGnd),
    PAGE(PHYSICAL, "data_tab_select", kPhysical),
    PAGE(POS_GND, "data_tab_select", kPosGnd),
    PAGE(POSITION, "data_tab_select", kPosition),
    PAGE(QUAL_GND, "data_tab_select", kQualGnd),
    PAGE(QUALITY, "data_tab_select", kQuality),
};
#undef PAGE
#undef DIALOG

}  // namespace

// Exports the panel list under the file name kDataUir.
const ui::PanelFile kDataUirFile{.name = kDataUir, .panels = kDataPanels};

}  // namespace varnel
