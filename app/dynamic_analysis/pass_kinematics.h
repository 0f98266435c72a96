// Pass 3 of the compliance test: kinematics.
#pragma once

namespace varnel {

// Judges the velocity components, the barometric and geometric altitudes with their rates
// (also derived through a velocity squitter's difference from baro) and the speed between
// airborne positions: PG4_TBL4 of REP_PG4 ("% Fail", "MCF"), flag rows 14 and 15. A
// reading of a rate or speed whose time difference is 0 or less is not made. A
// PassFunction.
const char* check_kinematics(const char* path, int start_line, int end_line, int stop_line);

}  // namespace varnel
