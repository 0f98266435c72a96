// A simulated ADS-B Out installation (DO-260B 1090ES and DO-282B UAT): the squitters it
// transmits over time at the DO-260B rates, alternating between its top and bottom
// antennas. Airborne: position (CPR even and odd in turn) and velocity twice a second,
// identification every 5 s, aircraft status (Mode 3/A code) every 5 s, operational status
// every 2.5 s. On the ground: surface position twice a second, identification, aircraft
// status and surface operational status. The DF11 acquisition squitter every second.
// Every squitter carries the kinematic state of its own time, which the owner gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnel::sim {

// What the installation is: fixed for a test.
struct AircraftConfig {
  std::uint32_t address = 0xA4B2C6;  // registration N4010X
  std::string callsign = "N4010X";
  int squawk = 01200;                 // Mode 3/A code, four octal digits
  int category = 1;                   // emitter category set A code 1: light
  int position_type_code = 11;        // airborne: NIC 8 with supplements 0
  int surface_type_code = 7;          // surface: NIC 8 with supplements 0
  int nac_p = 9;
  int nac_v = 2;
  int sil = 3;
  int sda = 2;
  int gva = 2;
  int length_width = 1;               // surface length/width code 1: 15 m by 23 m
  // Where it stands on the ramp when nothing moves it (the README's reference position).
  double latitude_deg = 39.5;
  double longitude_deg = -77.25;
  int altitude_ft = 500;
};

// Where the aircraft is and how it moves at one moment.
struct Kinematics {
  double latitude_deg = 0, longitude_deg = 0;
  int altitude_ft = 0;
  double east_kt = 0, north_kt = 0;
  int vertical_fpm = 0;
  bool on_ground = false;
};

// Squitter kinds, which are also the registers a ramp test set's monitor fills.
enum class SquitterKind { kAcquisition, kAirbornePosition, kSurfacePosition, kVelocity, kIdentification,
                          kAircraftStatus, kAirborneStatus, kSurfaceStatus };

struct TimedSquitter {
  std::string hex;
  double time_s;
  bool top;
  int type;  // the ME type code (0 for DF11)
  SquitterKind kind;
  Kinematics state;  // the state it carries
};

class SimulatedAircraft {
 public:
  using StateAt = std::function<Kinematics(double time_s)>;
  explicit SimulatedAircraft(AircraftConfig config = {}) : config_(std::move(config)) {}
  const AircraftConfig& config() const { return config_; }
  void set_config(const AircraftConfig& config) { config_ = config; }
  // The squitters due in [from, to), in time order, each with the state at its time.
  std::vector<TimedSquitter> due(double from, double to, const StateAt& at) const;
  // A standing aircraft at its configured position.
  std::vector<TimedSquitter> due(double from, double to) const;
  Kinematics standing() const;
  // The ME field (14 hex digits) of a squitter of this kind.
  std::string me(SquitterKind kind, const Kinematics& state, bool odd) const;
  // A UAT report record of the test set's monitor: 129 fields ending in a CR (the
  // reply's LF follows). Payload type
  // 0 carries the state vector, 1 also the mode status, 2 also the auxiliary altitude.
  std::string uat_record(int payload, const Kinematics& state) const;

 private:
  AircraftConfig config_;
};

}  // namespace varnel::sim
