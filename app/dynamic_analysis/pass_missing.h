// Pass 1 of the compliance test: the elements an installation must transmit.
#pragma once

namespace varnel {

// Judges NACp, NACv, the velocity components, flight ID, Mode 3/A, emitter category and
// the barometric and geometric altitude (table PG4_TBL1 of REP_PG4, flag rows 1, 2, 5 to
// 8) and writes the "Aircraft Tested" line. A PassFunction.
const char* check_missing_elements(const char* path, int start_line, int end_line, int stop_line);

}  // namespace varnel
