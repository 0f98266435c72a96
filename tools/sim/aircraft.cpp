/*
 * Turns an AircraftConfig and a kinematic state into the squitters a simulated installation sends,
 * and into UAT monitor records. due walks kSchedules and finds each kind's send times in the
 * window. It asks the caller's StateAt for the state at each time, drops kinds that do not fit
 * that state's ground or air phase, and encodes the rest. me builds the ME hex for one kind, and
 * due parses that hex back into bytes for the DF17 frame. uat_record writes one comma-separated
 * record from the same config and state.
 */
#include "tools/sim/aircraft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tools/sim/angles.h"
#include "tools/squitter/squitter.h"

namespace varnel::sim {

namespace {

// Each byte becomes two uppercase hex digits, in order; b holds the two digits plus the
// terminator.
std::string me_hex(const squitter::Me& me) {
  std::string s;
  char b[3];
  for (std::uint8_t v : me) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
  }
  return s;
}

// Sends fall at offset + n * period for whole n. When both is set the kind is sent on the ground
// and in the air alike, and airborne is not consulted.
struct Schedule {
  SquitterKind kind;
  double period;
  double offset;
  bool airborne;  // sent airborne (else on the ground); both for the ones below
  bool both;
};
constexpr Schedule kSchedules[] = {
    {SquitterKind::kAirbornePosition, 0.5, 0.0, true, false},
    {SquitterKind::kSurfacePosition, 0.5, 0.0, false, false},
    {SquitterKind::kVelocity, 0.5, 0.25, true, false},
    {SquitterKind::kAcquisition, 1.0, 0.1, true, true},
    {SquitterKind::kIdentification, 5.0, 0.3, true, true},
    {SquitterKind::kAircraftStatus, 5.0, 2.8, true, true},
    {SquitterKind::kAirborneStatus, 2.5, 0.4, true, false},
    {SquitterKind::kSurfaceStatus, 2.5, 0.4, false, false},
};

}  // namespace

// Only the position is filled. Speeds stay zero and on_ground keeps its default false, so a
// standing aircraft sends the airborne kinds.
Kinematics SimulatedAircraft::standing() const {
  Kinematics k;
  k.latitude_deg = config_.latitude_deg;
  k.longitude_deg = config_.longitude_deg;
  k.altitude_ft = config_.altitude_ft;
  return k;
}

std::string SimulatedAircraft::me(SquitterKind kind, const Kinematics& s, bool odd) const {
  const AircraftConfig& c = config_;
  switch (kind) {
    case SquitterKind::kAirbornePosition:
      return me_hex(squitter::airborne_position(c.position_type_code, s.latitude_deg, s.longitude_deg, s.altitude_ft, odd));
    case SquitterKind::kSurfacePosition: {
      const double speed = std::hypot(s.east_kt, s.north_kt);
      // Movement code 1: stopped; 9 to 12 in 1-kt steps from 2 kt (DO-260B table).
      const int movement = speed < 0.125 ? 1 : speed < 1 ? 2 : std::min(38, 8 + static_cast<int>(speed));
      // Track is measured clockwise from north. Due west (east -1, north 0) gives -90, which wraps
      // to 270.
      double track = std::atan2(s.east_kt, s.north_kt) * 180.0 / kPi;
      if (track < 0) track += 360.0;
      return me_hex(squitter::surface_position(c.surface_type_code, s.latitude_deg, s.longitude_deg, movement, track, odd));
    }
    case SquitterKind::kVelocity:
      return me_hex(squitter::airborne_velocity(s.east_kt, s.north_kt, s.vertical_fpm, c.nac_v, 0));
    case SquitterKind::kIdentification:
      return me_hex(squitter::identification(c.category, c.callsign));
    case SquitterKind::kAircraftStatus:
      return me_hex(squitter::aircraft_status(c.squawk));
    case SquitterKind::kAirborneStatus:
    case SquitterKind::kSurfaceStatus: {
      squitter::OperationalStatus o;
      o.subtype = kind == SquitterKind::kSurfaceStatus ? 1 : 0;
      o.nac_p = c.nac_p;
      o.nac_v = c.nac_v;
      o.sil = c.sil;
      o.sda = c.sda;
      o.gva = c.gva;
      o.length_width = c.length_width;
      return me_hex(squitter::operational_status(o));
    }
    // Acquisition carries no ME. due builds its DF11 itself and never asks me for it, so only a
    // direct call reaches the zero field below.
    case SquitterKind::kAcquisition:
      break;
  }
  return "00000000000000";
}

std::vector<TimedSquitter> SimulatedAircraft::due(double from, double to, const StateAt& at) const {
  std::vector<TimedSquitter> out;
  for (const Schedule& k : kSchedules) {
    // Example for velocity (period 0.5, offset 0.25) over [1, 2): n starts at ceil(0.75 / 0.5) =
    // 2, giving 1.25 and 1.75. The next time, 2.25, fails the end test.
    for (double n = std::ceil((from - k.offset) / k.period); k.offset + n * k.period < to; n += 1.0) {
      const double t = k.offset + n * k.period;
      const Kinematics s = at(t);
      // An air-only kind is dropped at any time the state is on the ground, and a ground-only kind
      // at any time it is airborne.
      if (!k.both && k.airborne == s.on_ground) continue;
      const long count = std::lround(n);
      // One count chooses both antenna and CPR format: even n goes out on the top antenna with an
      // even position, odd n on the bottom antenna with an odd one.
      TimedSquitter q{{}, t, count % 2 == 0, 0, k.kind, s};
      if (k.kind == SquitterKind::kAcquisition) {
        q.hex = squitter::df11(config_.address);
      } else {
        const std::string me_text = me(k.kind, s, count % 2 != 0);
        squitter::Me field{};
        // The 14 hex digits are read back two at a time into the seven ME bytes.
        for (int i = 0; i < 7; ++i) field[i] = static_cast<std::uint8_t>(std::stoul(me_text.substr(2 * i, 2), nullptr, 16));
        q.hex = squitter::df17(config_.address, field);
        // The type code is the top five bits of the first ME byte.
        q.type = field[0] >> 3;
      }
      out.push_back(std::move(q));
    }
  }
  // The sort is stable, so squitters due at the same time keep kSchedules order.
  std::stable_sort(out.begin(), out.end(),
                   [](const TimedSquitter& a, const TimedSquitter& b) { return a.time_s < b.time_s; });
  return out;
}

std::vector<TimedSquitter> SimulatedAircraft::due(double from, double to) const {
  const Kinematics k = standing();
  // Every send time gets the same standing state.
  return due(from, to, [&k](double) { return k; });
}

std::string SimulatedAircraft::uat_record(int payload, const Kinematics& s) const {
  const AircraftConfig& c = config_;
  std::array<std::string, 129> f;
  f.fill("0");
  f[0] = "AVAI";
  // pair marks the status field PASS and writes the value into the next field. Any field never
  // written stays "0".
  const auto pair = [&f](int status, const std::string& value) {
    f[static_cast<std::size_t>(status)] = "PASS";
    f[static_cast<std::size_t>(status) + 1] = value;
  };
  const auto num = [](long v) { return std::to_string(v); };
  pair(8, num(c.address));
  int d, m, cs;
  // Example: 39.5 deg is 14220000 hundredths of a second, giving 39, 30, 0. The sign goes in its
  // own flag field, so -77.25 gives "1", 77, 15, 0.
  dms(s.latitude_deg, &d, &m, &cs);
  f[10] = "PASS";
  f[11] = s.latitude_deg < 0 ? "1" : "0";
  f[12] = num(d), f[13] = num(m), f[14] = num(cs);
  dms(s.longitude_deg, &d, &m, &cs);
  f[15] = "PASS";
  f[16] = s.longitude_deg < 0 ? "1" : "0";
  f[17] = num(d), f[18] = num(m), f[19] = num(cs);
  pair(20, num(s.altitude_ft));
  pair(22, "0");  // the primary altitude is barometric
  // Position type code 11 is reported as 8; any other code is reported as 0.
  pair(24, num(c.position_type_code == 11 ? 8 : 0));
  pair(26, s.on_ground ? "2" : "0");
  pair(28, num(std::lround(s.north_kt)));
  pair(30, num(std::lround(s.east_kt)));
  pair(32, num(s.vertical_fpm));
  if (payload >= 1) {
    pair(42, "15");   // length, m
    pair(44, "230");  // width, tenths of a metre
    // The GPS antenna offsets are not given (as its 1090ES surface status says).
    f[46] = std::string("NAV");
    f[48] = std::string("NAV");
    pair(56, num(c.category));
    pair(58, "\"" + c.callsign + "\"");
    pair(60, "0");
    pair(62, "2");  // DO-282B
    pair(64, num(c.sil));
    pair(68, num(c.sda));
    pair(70, num(c.nac_p));
    pair(72, num(c.nac_v));
    pair(74, "1");
    pair(76, "0");
    pair(78, "0");
    pair(80, "0");
    pair(82, "0");
    pair(84, "0");
    pair(90, "0");
    pair(92, num(c.gva));
    char code[8];
    // Printed as four octal digits: 01200 gives "1200".
    std::snprintf(code, sizeof code, "%04o", static_cast<unsigned>(c.squawk));
    pair(127, code);
  }
  // Payload 2 also passes the payload >= 1 test above, so it carries the mode status as well.
  if (payload == 2) pair(120, num(s.altitude_ft));  // geometric, as the barometric on the ramp
  std::string line;
  // The 129 fields are joined by 128 commas.
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (i) line.append(1, ',');
    line.append(f[i]);
  }
  return line + "\r";  // the test set's line end follows
}

}  // namespace varnel::sim
