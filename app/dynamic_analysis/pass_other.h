// Pass 4 of the compliance test: other checks.
#pragma once

namespace varnel {

// Judges the emitter category (no change), the Mode 3/A code (present, no change), the
// flight ID (ten checks of form, stability and agreement with the registration, or with
// the entered flight ID of a military aircraft) and air on ground: PG4_TBL5, PG4_TBL6
// and PG4_TBL7 of REP_PG4, flag rows 16 to 19. A PassFunction.
const char* check_other_items(const char* path, int start_line, int end_line, int stop_line);

}  // namespace varnel
