#include "tools/sim/aircraft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/squitter/squitter.h"

namespace varnel::sim {

namespace {

std::string me_hex(const squitter::Me& me) {
  std::string s;
  char b[3];
  for (std::uint8_t v : me) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
  }
  return s;
}

struct Schedule {
  int kind;  // 0 DF11, 1 position, 2 velocity, 3 identification, 4 status
  double period;
  double offset;
};
constexpr Schedule kSchedules[] = {{1, 0.5, 0.0}, {2, 0.5, 0.25}, {0, 1.0, 0.1}, {3, 5.0, 0.3}, {4, 2.5, 0.4}};

}  // namespace

std::string SimulatedAircraft::position_me(bool odd) const {
  const AircraftState& s = state_;
  return me_hex(squitter::airborne_position(s.position_type_code, s.latitude_deg, s.longitude_deg, s.altitude_ft, odd));
}
std::string SimulatedAircraft::velocity_me() const {
  return me_hex(squitter::airborne_velocity(state_.east_kt, state_.north_kt, state_.vertical_fpm, 2));
}
std::string SimulatedAircraft::identification_me() const { return me_hex(squitter::identification(1, state_.callsign)); }
std::string SimulatedAircraft::status_me() const { return me_hex(squitter::operational_status(0, state_.nac_p, 3)); }

std::vector<TimedSquitter> SimulatedAircraft::due(double from, double to) const {
  std::vector<TimedSquitter> out;
  const AircraftState& s = state_;
  for (const Schedule& k : kSchedules) {
    for (double n = std::ceil((from - k.offset) / k.period); k.offset + n * k.period < to; n += 1.0) {
      const double t = k.offset + n * k.period;
      const long count = std::lround(n);
      const bool top = count % 2 == 0;
      switch (k.kind) {
        case 0:
          out.push_back({squitter::df11(s.address), t, top, 0});
          break;
        case 1:
          out.push_back({squitter::df17(s.address, squitter::airborne_position(s.position_type_code, s.latitude_deg,
                                                                              s.longitude_deg, s.altitude_ft,
                                                                              count % 2 != 0)),
                         t, top, s.position_type_code});
          break;
        case 2:
          out.push_back({squitter::df17(s.address, squitter::airborne_velocity(s.east_kt, s.north_kt, s.vertical_fpm, 2)),
                         t, top, 19});
          break;
        case 3:
          out.push_back({squitter::df17(s.address, squitter::identification(1, s.callsign)), t, top, 4});
          break;
        default:
          out.push_back({squitter::df17(s.address, squitter::operational_status(0, s.nac_p, 3)), t, top, 31});
          break;
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const TimedSquitter& a, const TimedSquitter& b) { return a.time_s < b.time_s; });
  return out;
}

}  // namespace varnel::sim
