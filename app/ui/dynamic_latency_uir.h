// dynamic_latency.uir: the dynamic Latency page and its three graph pages.
#pragma once

#include "platform/ui/defs.h"

namespace varnel {

inline constexpr char kDynamicLatencyUir[] = "dynamic_latency.uir";

enum DynamicLatencyUirPanels : int { DISTANCE = 1, INSTTIME = 2, LATENCY = 3, PLOT2 = 4 };

// On each graph page controls 5 to 8 are the right-axis min/max and the left-axis min/max.
enum DistanceControls : int {
  DISTANCE_GRAPH = 2,
  DISTANCE_VELCB = 3,
  DISTANCE_DISTERRCB = 4,
  DISTANCE_VELMIN = 5,
  DISTANCE_VELMAX = 6,
  DISTANCE_POSMIN = 7,
  DISTANCE_POSMAX = 8,
  DISTANCE_HINT = 9,
};
enum InsttimeControls : int {
  INSTTIME_GRAPH = 2,
  INSTTIME_AVGCB = 3,
  INSTTIME_INSTCB = 4,
  INSTTIME_AVGMIN = 5,
  INSTTIME_AVGMAX = 6,
  INSTTIME_INSTMIN = 7,
  INSTTIME_INSTMAX = 8,
  INSTTIME_HINT = 9,
};
enum Plot2Controls : int {
  PLOT2_GRAPH = 2,
  PLOT2_PERPENDICULAR = 3,
  PLOT2_TRAVEL = 4,
  PLOT2_DISTYMIN = 5,
  PLOT2_DISTYMAX = 6,
  PLOT2_DISTXMIN = 7,
  PLOT2_DISTXMAX = 8,
  PLOT2_HINT = 9,
};
enum LatencyControls : int {
  LATENCY_CANVAS = 2,
  LATENCY_REDRAW = 3,
  LATENCY_STARTBUTTON = 4,
  LATENCY_LBLCALC = 5,
  LATENCY_AVG = 6,
  LATENCY_FILTEREN = 7,
};

enum LatencyMenuIds : int { LATENCYMENU = 1 };
enum LatencyMenuItems : int { LATENCYMENU_MENU = 2 };

extern const ui::PanelFile kDynamicLatencyUirFile;

}  // namespace varnel
