// The dynamic acquisition: the test set's squitter history and the generator's NMEA text
// logged until the flight ends, then the instruments closed, the trailer written and the
// logs copied to their dated names.
#pragma once

#include <string>

#include "app/instruments/dynamic/dynamic_log.h"

namespace varnel {

// Which test set the dynamic test uses: the Brask when atc_generator is "Brask".
bool dynamic_uses_brask();

// Entered with the test set open in slot 1, the generator's command (1) and NMEA (2)
// slots open and both logs open; leaves everything closed and the set-up tab idle.
void log_squitter_data(DynamicLog& adsb_log, DynamicLog& nmea_log);

// The NMEA text waiting on the generator's serial link (at most 1022 bytes), also shown
// in INST_SETUP_NMEADATA; empty when nothing was read. A failed call is shown.
std::string read_nmea_text();

// The set-up tab after a test: "Start Data Acquisition", both lamps red.
void show_stopped_display();

}  // namespace varnel
