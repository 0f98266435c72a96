// A simulated ADS-B Out installation: the squitters it transmits over time at the
// DO-260B rates, alternating between its top and bottom antennas: airborne position
// (CPR even and odd in turn) and velocity twice a second, identification every 5 s,
// operational status every 2.5 s, and the DF11 acquisition squitter every second.
// The flight simulation moves it through set_state().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::sim {

struct AircraftState {
  std::uint32_t address = 0xABCDEF;
  double latitude_deg = 39.5;
  double longitude_deg = -77.25;
  int altitude_ft = 2500;
  double east_kt = 0, north_kt = 0;
  int vertical_fpm = 0;
  std::string callsign = "VARNEL1";
  int position_type_code = 11;  // NIC 8 with supplements 0
  int nac_p = 9;
};

struct TimedSquitter {
  std::string hex;
  double time_s;
  bool top;
  int type;  // squitter kind: 0 DF11, else the ME type code
};

class SimulatedAircraft {
 public:
  explicit SimulatedAircraft(AircraftState state = {}) : state_(std::move(state)) {}
  const AircraftState& state() const { return state_; }
  void set_state(const AircraftState& state) { state_ = state; }
  // The squitters due in [from, to), in time order.
  std::vector<TimedSquitter> due(double from, double to) const;
  // Current ME fields (14 hex digits) of its registers, for register replies.
  std::string position_me(bool odd) const;
  std::string velocity_me() const;
  std::string identification_me() const;
  std::string status_me() const;

 private:
  AircraftState state_;
};

}  // namespace varnel::sim
