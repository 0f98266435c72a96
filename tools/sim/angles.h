// Angles as the simulators carry and print them.
#pragma once

#include <cmath>

namespace varnel::sim {

inline constexpr double kPi = 3.14159265358979323846;

// Degrees, minutes and hundredths of seconds of an angle, carried so that no part reaches
// its next unit.
inline void dms(double deg, int* d, int* m, int* cs) {
  const long total = std::lround(std::fabs(deg) * 360000.0);
  *d = static_cast<int>(total / 360000);
  *m = static_cast<int>(total / 6000 % 60);
  *cs = static_cast<int>(total % 6000);
}

}  // namespace varnel::sim
