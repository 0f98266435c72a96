// The AC 20-165 verdicts of each link and state from the check flags of the static
// analysis: the AC alert columns (6 ADS-B, 7 UAT) and the findings of a FAIL.
#pragma once

#include <cstdint>

namespace varnel {

// Bits of the verdict word.
inline constexpr int32_t kAdsbAirPass = 0x001;
inline constexpr int32_t kAdsbGndPass = 0x002;
inline constexpr int32_t kAdsbAirFail = 0x004;
inline constexpr int32_t kAdsbGndFail = 0x008;
inline constexpr int32_t kAdsbAirNoData = 0x010;
inline constexpr int32_t kAdsbGndNoData = 0x020;
inline constexpr int32_t kUatAirFail = 0x040;
inline constexpr int32_t kUatGndFail = 0x080;
inline constexpr int32_t kUatAirNoData = 0x100;
inline constexpr int32_t kUatGndNoData = 0x200;
inline constexpr int32_t kUatAirPass = 0x400;
inline constexpr int32_t kUatGndPass = 0x800;

// Each sets one of pass, fail and no-data for each state of its link and returns the bits.
int32_t judge_adsb_ac20165();
int32_t judge_uat_ac20165();

}  // namespace varnel
