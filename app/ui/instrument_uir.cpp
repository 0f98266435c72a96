/*
 * Describes, as constant tables, the panels of instrument.uir: the Pellam, Brask and Calder pages,
 * the Pellam popup, the two help panels, and the intervention and initialisation popups. Each
 * panel's controls are an array of ControlDef built by the shorthand macros. Each entry gives its
 * constant from instrument_uir.h, its kind, its top, left, height and width, and the name of the
 * callback it reports to. kInstrumentPanels pairs each panel constant with its controls, size,
 * callback and modality, and kInstrumentUirFile publishes that table under kInstrumentUir for
 * register_panel_files.
 */
#include "app/ui/instrument_uir.h"

#include "app/ui/common_lists.h"

namespace varnel {

namespace {

namespace lists = panel_lists;

// Ring shorthand: always 22 high with an empty label, since the text beside it is a separate
// CAPTION; a nullptr callback leaves the ring with none, as for the baud-rate rings.
#define RING_OF(constant_, items_, t, l, w, cb) \
  CTRL(constant_, Ring, .label = "", AT(t, l, 22, w), .callback = cb, .items = items_)

// Calder page. Each ring sits 2 pixels above its caption (88 against 90) because a ring is 22 high
// and a caption 18, so both centre on 99. The text box spans 240 to 530 and 10 to 935, inside the
// 540 by 950 page. Both dump buttons name acquisition_calder, and Help names help, as do the OK
// buttons of the help panels.
const ui::ControlDef kCalder[] = {
    CTRL(CALDER_CAPTION, TextMessage, .label = "", AT(8, 10, 22, 400), .text = "Calder Ramp Test Set", .bold = true),
    BUTTON(CALDER_ADSB_QUERY, "ADS-B Query", 40, 10, 30, 140, "adsb_data_query"),
    BUTTON(CALDER_UAT_QUERY, "UAT Query", 40, 160, 30, 140, "uat_data_query"),
    BUTTON(CALDER_UAT_DUMP, "UAT Data Dump Start", 40, 310, 30, 140, "acquisition_calder"),
    CAPTION(CALDER_LBLCOMMPORT, "COM Port:", 90, 10, 100),
    CAPTION(CALDER_LBLBAUDRATE, "Baud Rate:", 120, 10, 100),
    CAPTION(CALDER_LBLRFPORT, "RF Port:", 150, 10, 100),
    RING_OF(CALDER_RFPORT, lists::calder_rf_ports, 148, 115, 160, nullptr),
    CHECK(CALDER_POSITIONSOURC, "GPS Generator Supplies the Position", 180, 10, 280, "position_sourc_toggle"),
    BUTTON(CALDER_HELP, "Help", 40, 610, 30, 80, "help"),
    BUTTON(CALDER_DATA_DUMP, "ADS-B Data Dump Start", 40, 460, 30, 140, "acquisition_calder"),
    CTRL(CALDER_GPSFIX, Led, .label = "No GPS Position Fix", AT(90, 320, 20, 200)),
    CAPTION(CALDER_LBLTESTTIME, "Test Time:", 120, 320, 80),
    DISPLAY(CALDER_TESTTIME, "00:00:00", 120, 405, 90),
    RING_OF(CALDER_COMMPORT, lists::com_ports, 88, 115, 160, "static_auto_config"),
    CTRL(CALDER_TEXTBOX, TextBox, .label = "", AT(240, 10, 290, 925), .data_type = ui::DataType::String,
         .text = "", .indicator = true, .font = "Courier New"),
    RING_OF(CALDER_BAUDRATE, lists::baud_rates, 118, 115, 160, nullptr),
    CHECK(CALDER_STATAUTOCONFIG, "Auto Configuration", 210, 10, 200, "autoconfig_toggle"),
};

// Same grid as the Calder page: rings at left 115, captions at left 10, text box from 240 to 530.
// Here the COM port ring has no callback and the port ring reports to port_select, whereas
// Calder's COM port ring reports to static_auto_config.
const ui::ControlDef kBrask[] = {
    CTRL(BRASK_CAPTION, TextMessage, .label = "", AT(8, 10, 22, 400), .text = "Brask Test Set", .bold = true),
    BUTTON(BRASK_ADSB_QUERY, "ADS-B Data Monitor Start", 40, 10, 30, 180, "brask_data_query"),
    RING_OF(BRASK_COMMPORT, lists::com_ports, 88, 115, 160, nullptr),
    RING_OF(BRASK_PORT, lists::brask_ports, 148, 115, 160, "port_select"),
    RING_OF(BRASK_BAUDRATE, lists::baud_rates, 118, 115, 160, nullptr),
    CAPTION(BRASK_LBLCOMMPORT, "COM Port:", 90, 10, 100),
    CAPTION(BRASK_LBLBAUDRATE, "Baud Rate:", 120, 10, 100),
    CAPTION(BRASK_LBLPORT, "Port:", 150, 10, 100),
    BUTTON(BRASK_HELP, "Help", 40, 610, 30, 80, "help"),
    CTRL(BRASK_TEXTBOX, TextBox, .label = "", AT(240, 10, 290, 925), .data_type = ui::DataType::String,
         .text = "", .indicator = true, .font = "Courier New"),
    CHECK(BRASK_STATAUTOCONFIG, "Auto Configuration", 180, 10, 200, "autoconfig_toggle"),
};

// Start date and time of the simulation (used with the "USER" clock).
#define DATE_FIELD(constant_, label_, l, lo, hi, cb) \
  CTRL(constant_, Numeric, .label = label_, AT(310, l, 22, 60), .callback = cb, .value = lo, .min = lo, .max = hi)

// Pellam page. RF port, RF level, SBAS state, latitude, longitude and altitude are command buttons
// whose labels start as Direct, 0, Auto, empty, empty and 0. The clock ring and all six date
// fields report to set_position_source_start_time. Date fields are 60 wide and placed at 10, 80,
// 150, then 230, 300, 370, with an 80 step between date and time. Each starts at its minimum, so
// Year starts at 1999 within 1999 to 2078. The IP address entry takes at most 19 characters.
const ui::ControlDef kPellam[] = {
    CTRL(PELLAM_CAPTION, TextMessage, .label = "", AT(8, 10, 22, 400), .text = "Pellam GPS Generator", .bold = true),
    CAPTION(PELLAM_LBLCOMMPORT, "NMEA COM Port:", 40, 10, 120),
    CAPTION(PELLAM_LBLIPADDR, "IP Address:", 70, 10, 120),
    BUTTON(PELLAM_RFPORT, "Direct", 98, 135, 24, 160, "pellam_rf_port"),
    BUTTON(PELLAM_RFLEVEL, "0", 126, 135, 24, 160, "pellam_rf_level"),
    BUTTON(PELLAM_SBAS_STATE, "Auto", 154, 135, 24, 160, "pellam_sbas_state"),
    BUTTON(PELLAM_LATITUDE, "", 40, 480, 24, 180, "static_latitude_entry"),
    RING_OF(PELLAM_PELLAMCOMMPORT, lists::com_ports, 38, 135, 160, "static_auto_config"),
    BUTTON(PELLAM_LONGITUDE, "", 68, 480, 24, 180, "static_longitude_entry"),
    BUTTON(PELLAM_ALTITUDE, "0", 96, 480, 24, 180, "altitude_reference_updated"),
    CTRL(PELLAM_CLOCK, Ring, .label = "", AT(230, 135, 22, 160), .callback = "set_position_source_start_time",
         .data_type = ui::DataType::String, .items = lists::clock_sources),
    DATE_FIELD(PELLAM_MO, "Month", 10, 1, 12, "set_position_source_start_time"),
    DATE_FIELD(PELLAM_DD, "Day", 80, 1, 31, "set_position_source_start_time"),
    DATE_FIELD(PELLAM_YY, "Year", 150, 1999, 2078, "set_position_source_start_time"),
    DATE_FIELD(PELLAM_HH, "Hour", 230, 0, 23, "set_position_source_start_time"),
    DATE_FIELD(PELLAM_MM, "Minute", 300, 0, 59, "set_position_source_start_time"),
    DATE_FIELD(PELLAM_SS, "Second", 370, 0, 59, "set_position_source_start_time"),
    CAPTION(PELLAM_LBLRFPORT, "RF Port:", 100, 10, 120),
    CAPTION(PELLAM_LBLRFLEVEL, "RF Level (dBm):", 128, 10, 120),
    CAPTION(PELLAM_LBLSBAS, "SBAS:", 156, 10, 120),
    CAPTION(PELLAM_LBLLATITUDE, "Latitude:", 42, 340, 130),
    CAPTION(PELLAM_LBLLONGITUDE, "Longitude:", 70, 340, 130),
    CAPTION(PELLAM_LBLALTITUDE, "Altitude (ft):", 98, 340, 130),
    ENTRY(PELLAM_IPADDR, 68, 135, 160, 19),
    CAPTION(PELLAM_LBLCLOCK, "Clock:", 232, 10, 120),
    CAPTION(PELLAM_LBLSTART, "Simulation Start (Month / Day / Year  Hour : Minute : Second)", 266, 10, 460),
};

// Both buttons report to Pellam_Popup. In the 400-wide panel they span 60 to 170 and 230 to 340,
// leaving 60 pixels at each side, and they end at 128 within the 140 height.
const ui::ControlDef kPellampopup[] = {
    CTRL(PELLAMPOPUP_DESC, TextMessage, .label = "", AT(20, 20, 60, 360),
         .text = "Continue Pellam simulation?"),
    BUTTON(PELLAMPOPUP_CONTINUE, "CONTINUE", 100, 60, 28, 110, "Pellam_Popup"),
    BUTTON(PELLAMPOPUP_STOP, "STOP", 100, 230, 28, 110, "Pellam_Popup"),
};

// A single canvas, 15 from the top and 610 high.
const ui::ControlDef kInstpnl[] = {CTRL(INSTPNL_CHILD_CANVAS, Canvas, .label = "", AT(15, 0, 610, 950))};

// The text runs from 10 to 310 and OK from 320 to 348 in the 360-high panel. OK reports to help,
// the same name as the page's Help button.
const ui::ControlDef kInstrbrask[] = {
    CTRL(INSTRBRASK_TEXT, TextBox, .label = "", AT(10, 10, 300, 480), .data_type = ui::DataType::String,
         .text = "Connect the Brask test set to a serial port, choose its COM port and baud rate, then start the "
                 "ADS-B monitor.",
         .indicator = true),
    BUTTON(INSTRBRASK_OK, "OK", 320, 210, 28, 80, "help"),
};
// Same layout as the Brask help, with its own text.
const ui::ControlDef kInstrcalder[] = {
    CTRL(INSTRCALDER_TEXT, TextBox, .label = "", AT(10, 10, 300, 480), .data_type = ui::DataType::String,
         .text = "Connect the Calder ramp test set to a serial port, choose its COM port, baud rate and RF port, then "
                 "start a query.",
         .indicator = true),
    BUTTON(INSTRCALDER_OK, "OK", 320, 210, 28, 80, "help"),
};

// OK and Skip both report to user_intervention_done; the description starts empty.
const ui::ControlDef kIntervent[] = {
    BUTTON(INTERVENT_OK, "OK", 110, 80, 28, 100, "user_intervention_done"),
    BUTTON(INTERVENT_SKIP, "Skip", 110, 220, 28, 100, "user_intervention_done"),
    CTRL(INTERVENT_DESC, TextMessage, .label = "", AT(20, 20, 70, 360), .text = ""),
};
// Shown 83 high with its button, or 57 to 60 high with the text alone: the text stays within
// the upper 57 pixels.
const ui::ControlDef kStaticinit[] = {
    BUTTON(STATICINIT_ABORT, "Abort", 48, 130, 28, 100, "abort_test_cb"),
    CTRL(STATICINIT_DESC, TextMessage, .label = "", AT(12, 20, 30, 320), .text = "Initializing..."),
};

// Every instrument page sits at 0,0, is 540 by 950, has an empty title and reports to the given
// callback (inst_tab_select for all three).
#define PAGE(constant_, cb, controls_)                                                                   \
  ui::PanelDef {                                                                                         \
    UI_ID(constant_), .title = "", .top = 0, .left = 0, .height = 540, .width = 950, .callback = cb,      \
    .controls = controls_                                                                                \
  }

// Only PELLAMPOPUP and INTERVENT are modal. The two help panels report to help_panel and, with
// INTERVENT, are the only ones titled. INSTPNL reports to main_tab_select and is kMainPageHeight
// high (618 minus 24, so 594).
const ui::PanelDef kInstrumentPanels[] = {
    PAGE(PELLAM, "inst_tab_select", kPellam),
    {UI_ID(PELLAMPOPUP), .title = "", .top = 300, .left = 300, .height = 140, .width = 400,
     .controls = kPellampopup, .modal = true},
    PAGE(BRASK, "inst_tab_select", kBrask),
    PAGE(CALDER, "inst_tab_select", kCalder),
    {UI_ID(INSTPNL), .title = "", .top = 0, .left = 0, .height = layout::kMainPageHeight, .width = 950,
     .callback = "main_tab_select", .controls = kInstpnl},
    {UI_ID(INSTRBRASK), .title = "Help (Brask)", .top = 150, .left = 250, .height = 360, .width = 500,
     .callback = "help_panel", .controls = kInstrbrask},
    {UI_ID(INSTRCALDER), .title = "Help (Calder)", .top = 150, .left = 250, .height = 360, .width = 500,
     .callback = "help_panel", .controls = kInstrcalder},
    {UI_ID(INTERVENT), .title = "User Intervention", .top = 250, .left = 300, .height = 150, .width = 400,
     .controls = kIntervent, .modal = true},
    {UI_ID(STATICINIT), .title = "", .top = 300, .left = 330, .height = 83, .width = 360,
     .controls = kStaticinit},
};
#undef PAGE
#undef DATE_FIELD
#undef RING_OF

}  // namespace

// The name given here is the one by which register_panel_files makes these panels loadable.
const ui::PanelFile kInstrumentUirFile{.name = kInstrumentUir, .panels = kInstrumentPanels};

}  // namespace varnel
