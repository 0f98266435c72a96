// The generator side of the dynamic start: default settings with the operator's cable
// losses, almanac and reference settings kept, channel plan, clock and units, the route
// "Performance_Test" from the position reference, the dynamic scenario, RF port, level
// and noise. Failures are shown; none ends the step.
#pragma once

namespace varnel {

// Route points of the flight, in the order they are added.
struct RoutePoint {
  const char* name;
  double latitude, longitude;
  double speed_mph, accel_ftps2;
};
inline constexpr double kKnotsToMph = 6076.0 / 5280.0;
// Stores delay_distance_nmi (the delay time at the delay speed) and gives the four points.
void plan_route(RoutePoint (&points)[4]);

// Runs on generator slot 1.
void setup_dynamic_scenario();

}  // namespace varnel
