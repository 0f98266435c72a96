/*
 * Describes dynamic_latency.uir as constant data: three graph pages built from one layout, a
 * Latency page with start and redraw buttons, a latency readout and a filter check, and a bar with
 * one menu. The graph pages share four local macros and GRAPH_PAGE, so changing a macro moves the
 * same control on all three pages. Controls and panels take their IDs from the header's enums, and
 * callbacks are named only by string. kDynamicLatencyUirFile gathers the panels and the bar under
 * the name kDynamicLatencyUir.
 */
#include "app/ui/dynamic_latency_uir.h"

#include "app/ui/panel_macros.h"

namespace varnel {

namespace {

using ui::AxisDef;
using ui::AxisScaling;

const ui::GraphDef kDistanceGraph{
    .x = {.name = "Data Count"},
    .left_y = {.name = "Position Err @ Avg Latency(ft)", .scaling = AxisScaling::Manual, .min = 0.0, .max = 500.0},
    .right_y = {.name = "Velocity @ Avg Latency (kts)", .scaling = AxisScaling::Manual, .min = 0.0, .max = 600.0},
    .right_y_visible = true};
const ui::GraphDef kInsttimeGraph{
    .x = {.name = "Data Count"},
    .left_y = {.name = "Instantaneous Latency (s)", .scaling = AxisScaling::Manual, .min = 0.0, .max = 2.0},
    .right_y = {.name = "Average Latency (s)", .scaling = AxisScaling::Manual, .min = 0.0, .max = 2.0},
    .right_y_visible = true};
const ui::GraphDef kPlot2Graph{
    .x = {.name = "Data Count"},
    .left_y = {.name = "Direction of Travel (ft)", .scaling = AxisScaling::Manual, .min = -500.0, .max = 500.0},
    .right_y = {.name = "Perpendicular to Travel (ft)", .scaling = AxisScaling::Manual, .min = -500.0, .max = 500.0},
    .right_y_visible = true};

// The axis range fields hold twelve characters ("-5920337.289"), sign and all; the graph
// lies between them.
constexpr int kGraphPageWidth = 895;
constexpr int kRangeWidth = 94;
// 799 = 895 - 94 - 2, so the right-axis fields end at 893, two pixels inside the page.
constexpr int kRightRangeLeft = kGraphPageWidth - kRangeWidth - 2;
// The graph's left edge is 98, four pixels past the left fields (0 to 94). Its width, 799 - 94 - 6
// = 699, ends it at 797, two pixels before the right fields. From top 10 and 400 tall, it spans
// the max fields at 26 and the min fields at 380.
#define GRAPH(constant_, graph_) \
  CTRL(constant_, Graph, .label = "", AT(10, kRangeWidth + 4, 400, kRightRangeLeft - kRangeWidth - 6), .graph = &graph_)
// These sit under the graph at 420 and all start at value 1. On every page the check at 240
// carries the left-axis series and the one at 480 the right-axis series, as their labels match the
// axis names.
#define SERIES_CHECK(constant_, label_, l) \
  CTRL(constant_, CheckBox, .label = label_, AT(420, l, 20, 220), .callback = "graph_display", .value = 1)
// Axis range fields: the left axis at the left of the graph, the right axis at its right.
#define RANGE(constant_, label_, t, l) \
  CTRL(constant_, String, .label = label_, AT(t, l, 20, kRangeWidth), .data_type = ::varnel::ui::DataType::String, .text = "", .max_length = 12)
#define HINT(constant_) \
  CTRL(constant_, TextMessage, .label = "", AT(450, 10, 18, 700), \
       .text = "Zoom In Window - CTRL + Left Mouse Button    Zoom Out - CTRL + Right Mouse Button")

// All three pages use the same list; only the IDs, labels and graph change.
const ui::ControlDef kDistance[] = {
    GRAPH(DISTANCE_GRAPH, kDistanceGraph),
    SERIES_CHECK(DISTANCE_VELCB, "Velocity", 480),
    SERIES_CHECK(DISTANCE_DISTERRCB, "Distance Error", 240),
    RANGE(DISTANCE_VELMIN, "min", 380, kRightRangeLeft),
    RANGE(DISTANCE_VELMAX, "max", 26, kRightRangeLeft),
    RANGE(DISTANCE_POSMIN, "min", 380, 0),
    RANGE(DISTANCE_POSMAX, "max", 26, 0),
    HINT(DISTANCE_HINT),
};
const ui::ControlDef kInsttime[] = {
    GRAPH(INSTTIME_GRAPH, kInsttimeGraph),
    SERIES_CHECK(INSTTIME_AVGCB, "Average Latency", 480),
    SERIES_CHECK(INSTTIME_INSTCB, "Instantaneous Latency", 240),
    RANGE(INSTTIME_AVGMIN, "min", 380, kRightRangeLeft),
    RANGE(INSTTIME_AVGMAX, "max", 26, kRightRangeLeft),
    RANGE(INSTTIME_INSTMIN, "min", 380, 0),
    RANGE(INSTTIME_INSTMAX, "max", 26, 0),
    HINT(INSTTIME_HINT),
};
const ui::ControlDef kPlot2[] = {
    GRAPH(PLOT2_GRAPH, kPlot2Graph),
    SERIES_CHECK(PLOT2_PERPENDICULAR, "Perpendicular to Travel", 480),
    SERIES_CHECK(PLOT2_TRAVEL, "Direction of Travel", 240),
    RANGE(PLOT2_DISTYMIN, "min", 380, kRightRangeLeft),
    RANGE(PLOT2_DISTYMAX, "max", 26, kRightRangeLeft),
    RANGE(PLOT2_DISTXMIN, "min", 380, 0),
    RANGE(PLOT2_DISTXMAX, "max", 26, 0),
    HINT(PLOT2_HINT),
};
#undef GRAPH
#undef SERIES_CHECK
#undef RANGE
#undef HINT

// The buttons, caption, readout and check sit at tops 10 to 52; the canvas below them starts at
// 88.
const ui::ControlDef kLatency[] = {
    CTRL(LATENCY_CANVAS, Canvas, .label = "", AT(88, 13, 525, 900)),
    BUTTON(LATENCY_REDRAW, "Redraw Graphs", 10, 230, 30, 160, "redraw_latency"),
    BUTTON(LATENCY_STARTBUTTON, "Start Latency Analysis", 10, 13, 30, 200, "start_latency_calc"),
    CAPTION(LATENCY_LBLCALC, "Latency (avg, min, max):", 52, 13, 180),
    DISPLAY(LATENCY_AVG, "", 52, 200, 300),
    CHECK(LATENCY_FILTEREN, "Filter Enable", 14, 410, 150, "filter_change"),
};

// Each graph page is 895 wide, the kGraphPageWidth the range fields were laid against, and 480
// tall, with the hint at 450 to 468 near its foot.
#define GRAPH_PAGE(constant_, controls_)                                                      \
  ui::PanelDef {                                                                              \
    UI_ID(constant_), .title = "", .top = 0, .left = 0, .height = 480, .width = kGraphPageWidth,         \
    .callback = "graph_tab", .controls = controls_                                            \
  }
// Listed in enum order, 1 to 4. Only the Latency page is 950 wide and kMainPageHeight tall, and it
// calls dynamic_tab_select, as the report tab in dynamic_report.uir does.
const ui::PanelDef kDynamicLatencyPanels[] = {
    GRAPH_PAGE(DISTANCE, kDistance),
    GRAPH_PAGE(INSTTIME, kInsttime),
    {UI_ID(LATENCY), .title = "", .top = 0, .left = 0, .height = layout::kMainPageHeight, .width = 950,
     .callback = "dynamic_tab_select", .controls = kLatency},
    GRAPH_PAGE(PLOT2, kPlot2),
};
#undef GRAPH_PAGE

// A bar with one empty menu; no mode loads it.
const ui::MenuItemDef kMenuItems[] = {{UI_ID(LATENCYMENU_MENU), .label = "Menu", .level = 0}};
const ui::MenuBarDef kDynamicLatencyMenuBars[] = {{UI_ID(LATENCYMENU), .items = kMenuItems}};

}  // namespace

const ui::PanelFile kDynamicLatencyUirFile{
    .name = kDynamicLatencyUir, .panels = kDynamicLatencyPanels, .menu_bars = kDynamicLatencyMenuBars};

}  // namespace varnel
