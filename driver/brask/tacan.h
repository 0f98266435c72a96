// Words of the TACAN configuration and the generator mode, shared by the command rows and
// the hand-written TACAN functions.
#pragma once

namespace brask {

// TACAN mode codes 1..6.
inline constexpr const char* kTacanModeWords[] = {"GA", "IGA", "AA", "IAA", "BGA", "BAA"};
inline constexpr int kTacanModeCodes[] = {1, 2, 3, 4, 5, 6};
inline constexpr int kTacanModes = 6;

// Generator modes; codes 2 and 3 name none.
inline constexpr const char* kTacanGenModeWords[] = {"FREQX", "FREQY", "CHANX", "CHANY",
                                                     "FREQW", "FREQZ", "CHANW", "CHANZ"};
inline constexpr int kTacanGenModeCodes[] = {0, 1, 4, 5, 6, 7, 8, 9};

}  // namespace brask
