// The judgement of a flight of the simulated ramp's compliant aircraft: the program's own
// compliance run and latency page on the logs the flight left (the driver library's own
// codec).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/error_log.h"
#include "app/core/panels.h"
#include "app/core/settings.h"
#include "app/dynamic_analysis/compliance_run.h"
#include "app/dynamic_analysis/latency_page.h"
#include "app/ui/dynamic_latency_uir.h"
#include "app/ui/dynamic_main_uir.h"
#include "app/ui/dynamic_report_uir.h"
#include "platform/ui/ui.h"

namespace varnel {

// The aircraft's position lags the generator's by this much (the simulator's default).
inline constexpr double kSimLatency = 0.25;

inline void two_minutes_at_250_kt() {
  GeneratorSettings& g = generator_settings;
  g.delay_time_min = 0;
  g.test_speed_kts = 250;
  g.test_distance_nmi = 8.5;  // about 122 s
}

// The compliance run and the latency page on the logs the flight left: the finding lines
// of the error log, and the average latency shown.
inline void analyse_flight(std::string* findings, double* latency) {
  start_compliance_test(panels.DYNAMICREP, DYNAMICREP_STARTBUTTON, ui::kEventCommit, nullptr, 0, 0);
  const std::string log = error_log_text;
  findings->clear();
  std::size_t at = 0;
  for (std::size_t end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = log.substr(at, end - at);
    if (!line.empty() && line.rfind("Aircraft Tested:", 0) != 0 && line != "No errors")
      *findings += line + "\n";
  }
  start_latency_calc(panels.LATENCY, LATENCY_STARTBUTTON, ui::kEventCommit, nullptr, 0, 0);
  std::string shown;
  ui::get_value(panels.LATENCY, LATENCY_AVG, shown);
  *latency = std::atof(shown.c_str());
}

// The compliance run found the aircraft and nothing wrong with it, and the latency shown is
// the aircraft's.
inline void expect_flight_passes() {
  std::string findings;
  double latency = 0;
  analyse_flight(&findings, &latency);
  std::string line;
  ui::get_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, line);
  EXPECT_EQ(std::string(error_log_text).rfind("Aircraft Tested: A4B2C6", 0), 0u) << line;  // it ran
  EXPECT_EQ(findings, "") << error_log_text;
  EXPECT_NEAR(latency, kSimLatency, 0.010);
}

}  // namespace varnel
