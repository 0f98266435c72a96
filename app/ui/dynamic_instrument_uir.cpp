/*
 * Defines the dynamic test's instrument panel file. The main INST_SETUP page carries the test-set,
 * COM, baud and RF-port rings, the Pellam generator settings, the start position, the status LEDs,
 * the test time, and two text boxes for squitters and NMEA data. Three 95-pixel setup pages
 * (DELAY, TEST, STARTTIME) share the dynamic_inst_select callback, and the init, intervention and
 * cable-loss panels complete the file. The COM, baud, RF-port and clock rings come from
 * panel_lists. Each control names its callback as a string.
 */
#include "app/ui/dynamic_instrument_uir.h"

#include "app/ui/common_lists.h"

namespace varnel {

namespace {

namespace lists = panel_lists;

// The label and value of each item are the same text, so the string-typed ATC ring yields the test
// set's name. Only this ring calls dynamic_inst_setup; the other setup rings call
// read_dynamic_inst_setup.
const ui::ListItemDef kTestSets[] = {TEXT_ITEM("Brask", "Brask"), TEXT_ITEM("Calder", "Calder")};

// The test-set block has rows at 12, 34 and 56, with Cable Loss at 86, all inside the decoration
// at 8 by 10 (118 by 410). Captions sit 2 pixels below their controls. The generator rows run 28
// apart from 136 to 248, with the start position in a second column at left 550. The canvas under
// "Route" is 300 wide, the same width as the DELAY, TEST and STARTTIME pages.
const ui::ControlDef kInstSetup[] = {
    CTRL(INST_SETUP_CANVAS, Canvas, .label = "", AT(330, 107, 120, 300)),
    CTRL(INST_SETUP_COMMPORT, Ring, .label = "", AT(34, 100, 22, 90), .callback = "read_dynamic_inst_setup",
         .items = lists::com_ports),
    CTRL(INST_SETUP_ATC, Ring, .label = "", AT(12, 100, 22, 190), .callback = "dynamic_inst_setup",
         .data_type = ui::DataType::String, .items = kTestSets),
    CTRL(INST_SETUP_BAUDRATE, Ring, .label = "", AT(34, 290, 22, 120), .callback = "read_dynamic_inst_setup",
         .items = lists::baud_rates),
    CTRL(INST_SETUP_RFPORT_ATC, Ring, .label = "", AT(56, 100, 22, 190), .callback = "read_dynamic_inst_setup",
         .items = lists::calder_rf_ports),
    BUTTON(INST_SETUP_CABLELOSS_BRASK, "Cable Loss...", 86, 100, 24, 150, "brask_cable_loss"),
    CTRL(INST_SETUP_DECORATION_9, Decoration, .label = "", AT(8, 10, 118, 410)),
    CAPTION(INST_SETUP_LBLATC, "Test Set:", 14, 20, 78),
    CAPTION(INST_SETUP_LBLCOMMPORT, "COM Port:", 36, 20, 78),
    CAPTION(INST_SETUP_LBLBAUDRATE, "Baud:", 36, 200, 85),
    CAPTION(INST_SETUP_LBLRFPORT_ATC, "RF Port:", 58, 20, 78),
    CTRL(INST_SETUP_PELLAMCOMMPORT, Ring, .label = "", AT(136, 160, 22, 150), .callback = "read_dynamic_inst_setup",
         .items = lists::com_ports),
    BUTTON(INST_SETUP_RFPORT, "Direct", 192, 160, 22, 150, "pellam_rf_port"),
    BUTTON(INST_SETUP_RFLEVEL, "0", 220, 160, 22, 150, "pellam_rf_level"),
    BUTTON(INST_SETUP_SBAS_STATE, "Auto", 248, 160, 22, 150, "pellam_sbas_state"),
    BUTTON(INST_SETUP_LATITUDE, "", 136, 550, 22, 180, "dynamic_latitude_entry"),
    BUTTON(INST_SETUP_LONGITUDE, "", 164, 550, 22, 180, "dynamic_longitude_entry"),
    BUTTON(INST_SETUP_ALTITUDE, "0", 192, 550, 22, 180, "pellam_altitude"),
    BUTTON(INST_SETUP_BEARING, "0.0", 220, 550, 22, 180, "pellam_bearing"),
    CAPTION(INST_SETUP_LBLPELLAMCOMMPORT, "NMEA COM Port:", 138, 20, 130),
    CAPTION(INST_SETUP_LBLIPADDR, "Pellam IP Address:", 166, 20, 130),
    CAPTION(INST_SETUP_LBLRFPORT, "RF Port:", 194, 20, 130),
    CAPTION(INST_SETUP_LBLRFLEVEL, "RF Level (dBm):", 222, 20, 130),
    CAPTION(INST_SETUP_LBLSBAS, "SBAS:", 250, 20, 130),
    CAPTION(INST_SETUP_LBLLATITUDE, "Start Latitude:", 138, 430, 115),
    CAPTION(INST_SETUP_LBLLONGITUDE, "Start Longitude:", 166, 430, 115),
    CAPTION(INST_SETUP_LBLALTITUDE, "Altitude (ft):", 194, 430, 115),
    CAPTION(INST_SETUP_LBLBEARING, "Bearing (deg):", 222, 430, 115),
    CTRL(INST_SETUP_IPADDR, String, .label = "", AT(164, 160, 20, 150), .callback = "read_dynamic_inst_setup",
         .data_type = ui::DataType::String, .text = "", .max_length = 19),
    BUTTON(INST_SETUP_STARTBUTTON, "Start Data Acquisition", 16, 760, 40, 170, "dynamic_test_control"),
    CTRL(INST_SETUP_LED, Led, .label = "Test Stopped", AT(16, 440, 20, 200)),
    CTRL(INST_SETUP_GPSFIX, Led, .label = "No GPS Position Fix", AT(44, 440, 20, 200)),
    CAPTION(INST_SETUP_LBLTESTTIME, "Test Time:", 76, 440, 80),
    DISPLAY(INST_SETUP_TESTTIME, "00:00:00", 76, 525, 90),
    CHECK(INST_SETUP_AUTO_SCROLL, "Auto Scroll", 290, 430, 120, "auto_scroll"),
    // One record a line: a squitter or a sentence longer than the box scrolls sideways.
    CTRL(INST_SETUP_TEXTBOX, TextBox, .label = "", AT(340, 430, 240, 250), .data_type = ui::DataType::String,
         .text = "", .indicator = true, .wrap_lines = false, .font = "Courier New"),
    CTRL(INST_SETUP_NMEADATA, TextBox, .label = "", AT(340, 690, 240, 250), .data_type = ui::DataType::String,
         .text = "", .indicator = true, .wrap_lines = false, .font = "Courier New"),
    CAPTION(INST_SETUP_LBLTEXTBOX, "ADS-B Squitters", 320, 430, 200),
    CAPTION(INST_SETUP_LBLNMEADATA, "NMEA Data", 320, 690, 200),
    CAPTION(INST_SETUP_LBLROUTE, "Route", 310, 107, 200),
    CHECK(INST_SETUP_DYNAAUTOCONFIG, "Auto Configuration", 104, 440, 200, "autoconfig_toggle"),
};

// Each route button starts as "0", 22 tall and 110 wide at left 170. Rows go 28 apart, with their
// captions 2 pixels lower.
#define ROUTE_BUTTON(constant_, cb, t) BUTTON(constant_, "0", t, 170, 22, 110, cb)
// Four delay values, each with its own callback.
const ui::ControlDef kDelay[] = {
    CAPTION(DELAY_LBLTIME, "Delay Time (min):", 12, 10, 155),
    ROUTE_BUTTON(DELAY_TIME, "pellam_delay_time", 10),
    CAPTION(DELAY_LBLSPEED, "Delay Speed (kts):", 40, 10, 155),
    ROUTE_BUTTON(DELAY_DELAYSPEED, "pellam_delay_speed", 38),
    CAPTION(DELAY_LBLNMI, "Delay Distance (nmi):", 68, 10, 155),
    ROUTE_BUTTON(DELAY_NMI_DELAY, "pellam_delay_distance", 66),
    CAPTION(DELAY_LBLACCEL, "Delay Accel (ft/s^2):", 96, 10, 155),
    ROUTE_BUTTON(DELAY_DELAYACCEL, "pellam_delay_acceleration", 94),
};
// Three test-leg values laid out like the delay page.
const ui::ControlDef kTest[] = {
    CAPTION(TEST_LBLDISTANCE, "Test Distance (nmi):", 12, 10, 155),
    ROUTE_BUTTON(TEST_DISTANCE, "pellam_test_distance", 10),
    CAPTION(TEST_LBLSPEED, "Test Speed (kts):", 40, 10, 155),
    ROUTE_BUTTON(TEST_SPEED, "pellam_test_speed", 38),
    CAPTION(TEST_LBLACCEL, "Test Accel (ft/s^2):", 68, 10, 155),
    ROUTE_BUTTON(TEST_ACCEL, "pellam_test_acceleration", 66),
};
#undef ROUTE_BUTTON

// The page is the 96 pixels under its tab strip: captions go left of their fields.
#define TIME_FIELD(constant_, t, l, lo, hi) \
  CTRL(constant_, Numeric, .label = "", AT(t, l, 20, 50), .callback = "set_start_time", .value = lo, .min = lo, .max = hi)
// Each numeric field starts at its minimum and is limited to lo to hi; for example, the hour runs
// 0 to 23. The fields sit 55 apart at left 110, 165 and 220, with date at top 38 and time at 66.
// All six fields and the clock ring call set_start_time.
const ui::ControlDef kStarttime[] = {
    CTRL(STARTTIME_CLOCK, Ring, .label = "", AT(6, 110, 22, 150), .callback = "set_start_time",
         .data_type = ui::DataType::String, .items = lists::clock_sources),
    TIME_FIELD(STARTTIME_MO, 38, 110, 1, 12),
    TIME_FIELD(STARTTIME_DD, 38, 165, 1, 31),
    TIME_FIELD(STARTTIME_YY, 38, 220, 1999, 2078),
    TIME_FIELD(STARTTIME_HH, 66, 110, 0, 23),
    TIME_FIELD(STARTTIME_MM, 66, 165, 0, 59),
    TIME_FIELD(STARTTIME_SS, 66, 220, 0, 59),
    CAPTION(STARTTIME_LBLCLOCK, "Clock:", 8, 10, 95),
    CAPTION(STARTTIME_LBLDATE, "Mo/Day/Year:", 39, 10, 95),
    CAPTION(STARTTIME_LBLTIME, "Hr/Min/Sec:", 67, 10, 95),
};
#undef TIME_FIELD

// The panel names no callback; only the Abort button does.
const ui::ControlDef kDynainit[] = {
    // Laid out as STATICINIT: the text within the upper 57 pixels, the button below it.
    BUTTON(DYNAINIT_ABORT, "Abort", 48, 130, 28, 100, "abort_test_cb"),
    CTRL(DYNAINIT_DESC, TextMessage, .label = "", AT(12, 20, 30, 320), .text = "Initializing..."),
};
// A modal panel. The check box has no callback; only OK calls one.
const ui::ControlDef kDynainter[] = {
    BUTTON(DYNAINTER_OK, "OK", 110, 150, 28, 100, "user_dynamic_intervention_done"),
    CHECK(DYNAINTER_CHECKBOX, "Do not show this again", 80, 20, 220, nullptr),
    CTRL(DYNAINTER_DESC, TextMessage, .label = "", AT(20, 20, 50, 360),
         .text = "Ensure that the UUT is set to Airborne."),
};

// All four loss buttons and Done call cable_loss_entry, so it has to tell them apart by control.
// Each value starts as "0.00", and rows go 28 apart from 10.
const ui::ControlDef kLossentry[] = {
    BUTTON(LOSSENTRY_DONE, "Done", 144, 110, 28, 100, "cable_loss_entry"),
    BUTTON(LOSSENTRY_DIRTOP, "0.00", 10, 215, 22, 90, "cable_loss_entry"),
    BUTTON(LOSSENTRY_DIRBTM, "0.00", 38, 215, 22, 90, "cable_loss_entry"),
    BUTTON(LOSSENTRY_ANTTOP, "0.00", 66, 215, 22, 90, "cable_loss_entry"),
    BUTTON(LOSSENTRY_ANTBTM, "0.00", 94, 215, 22, 90, "cable_loss_entry"),
    CAPTION(LOSSENTRY_LBLDIRTOP, "Top Direct Cable Loss (dB):", 12, 10, 200),
    CAPTION(LOSSENTRY_LBLDIRBTM, "Bottom Direct Cable Loss (dB):", 40, 10, 200),
    CAPTION(LOSSENTRY_LBLANTTOP, "Top Antenna Cable Loss (dB):", 68, 10, 200),
    CAPTION(LOSSENTRY_LBLANTBTM, "Bottom Antenna Cable Loss (dB):", 96, 10, 200),
    CAPTION(LOSSENTRY_LBLNOTE, "Negative Value = Loss", 122, 10, 200),
};

// A panel holding only a caption; its top, left and callback keep PanelDef's defaults.
const ui::ControlDef kPnlbrask[] = {CAPTION(PNLBRASK_CAPTION, "Brask Settings", 10, 10, 200)};
// Same as the Brask panel, with its own caption.
const ui::ControlDef kPnlcalder[] = {CAPTION(PNLCALDER_CAPTION, "Calder Settings", 10, 10, 200)};

// A setup page 95 by 300 at the origin, calling dynamic_inst_select.
#define SETUP_PAGE(constant_, controls_)                                                                     \
  ui::PanelDef {                                                                                             \
    UI_ID(constant_), .title = "", .top = 0, .left = 0, .height = 95, .width = 300,                          \
    .callback = "dynamic_inst_select", .controls = controls_                                                 \
  }

// INST_SETUP takes layout::kMainPageHeight, as DATAPNL does in the data file. Only DYNAINTER is
// modal.
const ui::PanelDef kDynamicInstrumentPanels[] = {
    SETUP_PAGE(DELAY, kDelay),
    {UI_ID(DYNAINIT), .title = "", .top = 300, .left = 330, .height = 83, .width = 360,
     .controls = kDynainit},
    {UI_ID(DYNAINTER), .title = "User Intervention", .top = 250, .left = 300, .height = 150, .width = 400,
     .controls = kDynainter, .modal = true},
    {UI_ID(INST_SETUP), .title = "", .top = 0, .left = 0, .height = layout::kMainPageHeight, .width = 950,
     .callback = "dynamic_tab_select", .controls = kInstSetup},
    {UI_ID(LOSSENTRY), .title = "Brask Cable Loss", .top = 120, .left = 300, .height = 180, .width = 320,
     .controls = kLossentry},
    {UI_ID(PNLBRASK), .title = "", .height = 100, .width = 300, .controls = kPnlbrask},
    {UI_ID(PNLCALDER), .title = "", .height = 100, .width = 300, .controls = kPnlcalder},
    SETUP_PAGE(STARTTIME, kStarttime),
    SETUP_PAGE(TEST, kTest),
};
#undef SETUP_PAGE

}  // namespace

// Exports the panel list under the name kDynamicInstrumentUir.
const ui::PanelFile kDynamicInstrumentUirFile{.name = kDynamicInstrumentUir,
                                              .panels = kDynamicInstrumentPanels};

}  // namespace varnel
