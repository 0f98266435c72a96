// The row checks of the static analysis: column 5 of the eight data tables, the result
// codes of the report, the ok flags of the verdicts and the finding lines.
#pragma once

#include <cstdint>

namespace varnel {

// Result codes of a compared row.
inline constexpr int32_t kRowFail = 0;
inline constexpr int32_t kRowPass = 1;
inline constexpr int32_t kRowPassUserBelowLimit = 2;
inline constexpr int32_t kRowPassUserDiffers = 3;
inline constexpr int32_t kRowNotCompared = 4;

struct StaticRowResults {
  int32_t identification[8];  // address, tail, call sign, UAT IN, 1090ES IN, Mode 3/A, ADS-B MOPS, UAT MOPS
  int32_t physical[4];
  int32_t position[12];
  int32_t quality[8];  // in the quality records' order
};
// Indexed by AircraftState (airborne, surface).
extern StaticRowResults static_row_results[2];

enum PositionErrorSlot : int { kErrAdsbAir, kErrAdsbGnd, kErrUatAir, kErrUatGnd, kPositionErrorSlots };
// Metres; a slot whose position was not judged stays 0.0 with its computed flag clear.
extern double position_error_m[kPositionErrorSlots];
extern int32_t position_error_computed[kPositionErrorSlots];

// Checks the four tables of one state (0 airborne, 1 ground) against the stores and
// position_reference (whose altitude the caller sets from the state's label first).
void check_static_rows(int state);

}  // namespace varnel
