// What several files of the dynamic test share: unit conversions, the speeds a flight is
// judged at, and the diagnostic line of the dynamic main window.
#pragma once

#include <string>
#include <string_view>

#include "app/core/helpers.h"
#include "app/core/panels.h"
#include "platform/ui/ui.h"

namespace varnel {

inline constexpr double kFeetPerNmi = 6076.0;
inline constexpr double kKnotsToMps = 0.514434667;

// Speeds of steady flight, both bounds included: slower or faster is no test flight.
inline constexpr double kMinKnots = 50.0;
inline constexpr double kMaxKnots = 600.0;

inline void show_dynamic_diagnostic(std::string_view message) {
  ui::set_value(panels.DYNA_MAIN, DYNA_MAIN_TEXTMSG, std::string("Diagnostic Message:  ").append(message));
}

}  // namespace varnel
