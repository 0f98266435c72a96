/*
 * Builds the logged line of one squitter by appending the time, the antenna and the type to the
 * message text.
 */
#include "app/instruments/dynamic/squitter_log.h"

#include <cstdio>
#include <cstdlib>

namespace varnel {

std::string squitter_log_line(std::string_view message, std::string_view time_text, int channel, short type) {
  // Time text that is not a number gives 0, logged as 0.000, and any nonzero channel is logged as
  // Btm.
  const double t = std::strtod(std::string(time_text).c_str(), nullptr);
  char tail[96];
  std::snprintf(tail, sizeof tail, "; %.3f; %s; %d\n", t, channel == 0 ? "Top" : "Btm", static_cast<int>(type));
  return std::string(message) + tail;
}

}  // namespace varnel
