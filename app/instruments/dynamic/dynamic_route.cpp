/*
 * Builds the dynamic scenario on generator slot 1 as one ordered series of commands, each passed
 * through pellam() to dynamic_call with its diagnostic number. The generator is reset to defaults
 * and the kept settings put back; then channels, clock and units are set, and the Performance_Test
 * route is cleared and rebuilt from plan_route's points. Last come the scenario, RF port, level
 * and noise, and no failure stops the series.
 */
#include "app/instruments/dynamic/dynamic_route.h"

#include <cstring>

#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "app/instruments/dynamic/acquisition_parts.h"
#include "app/instruments/generator/kept_settings.h"
#include "app/instruments/generator/pellam_gen.h"
#include "app/instruments/static/static_progress.h"
#include "platform/ui/ui.h"

namespace varnel {

namespace {

constexpr char kRouteName[] = "Performance_Test";
constexpr char kRouteFile[] = "Performance_Test.rte";

long pellam(long status, int number = 0) { return dynamic_call("Pellam", status, number); }

}  // namespace

void plan_route(RoutePoint (&points)[4]) {
  GeneratorSettings& g = generator_settings;
  const PositionReference& r = position_reference;
  // Example: 60 kts for 5 min gives 5 nmi.
  g.delay_distance_nmi = g.delay_speed_kts * g.delay_time_min / 60.0;
  double d_lat = 0, d_lon = 0, a_lat = 0, a_lon = 0, t_lat = 0, t_lon = 0;
  // All three points lie on one bearing from the reference. The testing point is test_distance_nmi
  // from the reference itself, not from the delay point, and the accel point lies 0.1 nmi past the
  // delay point.
  great_circle_destination(r.latitude_deg, r.longitude_deg, g.delay_distance_nmi, g.bearing_deg, &d_lat, &d_lon);
  great_circle_destination(r.latitude_deg, r.longitude_deg, g.test_distance_nmi, g.bearing_deg, &t_lat, &t_lon);
  great_circle_destination(r.latitude_deg, r.longitude_deg, g.delay_distance_nmi + 0.1, g.bearing_deg, &a_lat, &a_lon);
  // Speeds go to the generator in mph, so 100 kts becomes about 115.08 mph; the start point gets
  // 0.1 instead of zero.
  points[0] = {"Start", r.latitude_deg, r.longitude_deg, 0.1, g.delay_accel_ftps2};
  points[1] = {"Delay", d_lat, d_lon, kKnotsToMph * g.delay_speed_kts, g.delay_accel_ftps2};
  points[2] = {"Accel", a_lat, a_lon, kKnotsToMph * g.test_speed_kts, g.test_accel_ftps2};
  points[3] = {"Testing", t_lat, t_lon, kKnotsToMph * g.test_speed_kts, g.test_accel_ftps2};
}

void setup_dynamic_scenario() {
  const GeneratorSettings& g = generator_settings;
  KeptGeneratorSettings kept;
  // The kept settings outlast the reset to defaults below, which is given 10 s before they are
  // restored.
  keep_generator_settings(kept, pellam, nullptr);

  pellam(PellamGen_File_Sett_Def(1), 6);
  wait_seconds(10.0);

  restore_generator_settings(kept, pellam, nullptr);

  pellam(PellamGen_Set_Sbas(1, g.sbas), 10);
  pellam(PellamGen_Set_Chan_Dual_Gps(1, 10), 11);
  pellam(PellamGen_Set_Chan_Dual_Sbas(1, 2), 12);
  pellam(PellamGen_Set_Chan_Single(1, 10), 13);
  pellam(PellamGen_Set_Channels_Apply(1), 14);
  pellam(PellamGen_Setup_Clock(1, g.clock), 15);
  if (std::strcmp(g.clock, "USER") == 0) {
    // Date and time are sent only for a USER clock and carry no diagnostic number, so a failure
    // there writes no diagnostic line.
    pellam(PellamGen_Setup_Date(1, g.start_month, g.start_day, g.start_year));
    pellam(PellamGen_Setup_Time(1, g.start_hour, g.start_minute, g.start_second));
  }
  pellam(PellamGen_Setup_Units(1, "METRIC"), 16);

  pellam(PellamGen_File_Rout_Def(1), 17);
  pellam(PellamGen_Rout_Rem(1, kRouteFile), 18);
  pellam(PellamGen_Rout_Sav(1, kRouteName), 19);
  pellam(PellamGen_Rout_Load(1, kRouteFile), 20);
  ui::set_attribute(panels.INST_SETUP, INST_SETUP_STARTBUTTON, ui::CtrlAttr::Dimmed, 0);
  refresh_static_progress();

  // The first route point is deleted three times, and abort_flag ends this early.
  for (int i = 0; i < 3; ++i) {
    pellam(PellamGen_Rout_Del(1, 1), 21);
    if (abort_flag) break;
  }

  RoutePoint points[4];
  plan_route(points);
  const int numbers[4] = {22, 23, 34, 24};
  for (int i = 0; i < 4; ++i) {
    const RoutePoint& p = points[i];
    pellam(PellamGen_Rout_Add_Point(1, p.name, p.latitude, p.longitude, double(position_reference.altitude_ft), 0.0,
                                    p.speed_mph, p.accel_ftps2, 9000.0),
           numbers[i]);
  }

  pellam(PellamGen_Set_SType(1, "DYNAMIC"), 25);
  pellam(PellamGen_Rout_Sav(1, kRouteName), 26);
  pellam(PellamGen_Rout_Load(1, kRouteFile), 27);
  // An rf_port of 0 selects the direct port and any other value the coupler. Digital noise is on
  // only for the direct port, where its failure writes no diagnostic line.
  const bool direct_port = g.rf_port == 0;
  pellam(PellamGen_Set_RFPort(1, direct_port ? "DIRECT" : "COUPLER"), direct_port ? 28 : 29);
  pellam(PellamGen_Set_RFLevel(1, g.rf_level), 30);
  pellam(PellamGen_Set_DigitalNoise(1, direct_port ? "ON" : "OFF"), direct_port ? 0 : 31);
}

}  // namespace varnel
