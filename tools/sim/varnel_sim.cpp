// varnel-sim: the instruments of a ramp test on pseudo-terminals, for running the program
// without hardware. It prints the COM-port map for the program's VARNEL_COMPORTS and runs
// until it is stopped (SIGINT or SIGTERM).
//
//   COM3: a Calder ramp test set at 9600 baud, watching a simulated aircraft on the ramp
//   COM4: a Brask test set whose squitter history hears the same aircraft
//   COM5: the NMEA output of a Pellam GPS generator, whose command port listens on 5025
//         at a loopback address of its own (it reports that address on "GPS:IP?"); a
//         flight it simulates moves the aircraft
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "tools/sim/aircraft.h"
#include "tools/sim/brask_sim.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/pellam_sim.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/tcp_server.h"

namespace {

std::atomic<bool> stop{false};
void on_signal(int) { stop = true; }

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace varnel::sim;
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);
  signal(SIGPIPE, SIG_IGN);

  SimulatedAircraft aircraft;
  const AircraftState& a = aircraft.state();
  const Clock::time_point start = Clock::now();
  std::mutex mutex;
  double calder_heard = 0.0;

  CalderSim calder(9600);
  PtyPort calder_port(calder.device(), 3);
  calder.attach_port(&calder_port);
  calder.set_history_source([&] {
    std::lock_guard<std::mutex> lock(mutex);
    const double now = seconds_since(start);
    std::vector<CalderRecord> records;
    for (const TimedSquitter& s : aircraft.due(calder_heard, now))
      records.push_back({s.hex, s.time_s * 1000.0, s.top, s.type, 1});
    calder_heard = now;
    return records;
  });
  const std::string position = aircraft.position_me(false), ident = aircraft.identification_me(),
                    velocity = aircraft.velocity_me(), status = aircraft.status_me(), none = "00000000000000";
  const std::string* me[11] = {&position, &position, &ident, &velocity, &none, &none,
                               &none,     &none,     &none,  &status,   &status};
  for (int i = 0; i < 11; ++i)
    calder.queue_register(i, CalderSim::register_reply(true, a.address, *me[i], a.latitude_deg, a.longitude_deg));
  calder.queue_uf4(CalderSim::uf4_reply(true, a.altitude_ft));
  for (int i = 0; i < 3; ++i) calder.queue_payload(i, CalderSim::payload_reply(true, 8, false));

  BraskSim brask(true);
  PtyPort brask_port(brask.device(), 4);

  PellamSim pellam([&] { return seconds_since(start); });
  const std::string pellam_address = unique_loopback_address();
  pellam.set_address(pellam_address);
  PellamLinks pellam_links(pellam, 5, pellam_address);
  pellam.set_position_listener([&](const PellamPosition& p) {
    std::lock_guard<std::mutex> lock(mutex);
    AircraftState s = aircraft.state();
    s.latitude_deg = p.latitude_deg;
    s.longitude_deg = p.longitude_deg;
    s.altitude_ft = static_cast<int>(p.altitude_m * 3.28084);
    const double course = p.course_deg * 3.14159265358979323846 / 180.0;
    s.east_kt = p.speed_kt * std::sin(course);
    s.north_kt = p.speed_kt * std::cos(course);
    aircraft.set_state(s);
  });

  if (!calder_port.ok() || !brask_port.ok() || !pellam_links.ok()) {
    std::fprintf(stderr, "varnel-sim: no pseudo-terminal or no loopback port 5025\n");
    return 1;
  }
  std::printf("PELLAM_ADDRESS=%s\n", pellam_address.c_str());
  std::printf("VARNEL_COMPORTS=COM3=%s;COM4=%s;COM5=%s\n", calder_port.slave_path().c_str(),
              brask_port.slave_path().c_str(), pellam_links.nmea->slave_path().c_str());
  std::fflush(stdout);

  double brask_heard = 0.0, last_dump = 0.0;
  while (!stop) {
    poll(nullptr, 0, 250);
    const double now = seconds_since(start);
    std::unique_lock<std::mutex> lock(mutex);
    const std::vector<TimedSquitter> heard = aircraft.due(brask_heard, now);
    const std::string dump = "*" + aircraft.position_me(false) + ";\r\n";
    lock.unlock();
    // The Brask's history collects only while it is on, and only its last entries.
    for (const TimedSquitter& s : heard) {
      char t[32];
      std::snprintf(t, sizeof t, "%.3f", s.time_s);
      brask.hear_squitter({s.hex, t, s.top, s.type, 1});
    }
    brask_heard = now;
    // The Calder's raw output while a data dump waits for it (its options were read last).
    const auto commands = calder.commands();
    if (!commands.empty() && commands.back() == "*OPT?" && now - last_dump >= 1.0) {
      calder.stream(dump);
      last_dump = now;
    }
  }
  return 0;
}
