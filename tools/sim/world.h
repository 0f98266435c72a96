// One simulated ramp: the aircraft, the GPS generator that feeds its receiver, and the
// test sets that hear it, on one time line (the owner's time source, in seconds).
//
// - The aircraft's GPS receiver follows the generator while it runs a scenario: its
//   position, velocity and altitude at a moment are the generator's truth `latency` seconds
//   earlier (0.25 s unless set), so the squitters lag the NMEA track by that much. Before the
//   generator's first start and after its stop the receiver sees the real sky: the aircraft
//   stands still at its configured position (the reference position). Every squitter
//   carries the state of its own time.
// - A test set's history hears the squitters sent while it is started and time-stamps them
//   on its history clock: seconds since the history start, or, when the history's
//   synchronisation was on at the moment the generator started its simulation, seconds
//   since that moment (the generator's first NMEA second is then time 0 on both).
// - The Calder's monitor (ADS-B or UAT) keeps the last squitter of each register heard while
//   it ran; a register query answers from it ("FAIL" with no message when none was heard).
// - Air and ground: the aircraft stands airborne after a reset of the Calder, a history
//   start or a UF4 measurement start. Once the Calder's stopped monitor has been read out to
//   its last register (BD65 surface, or UAT payload 2) - the airborne section of a static
//   test - the next monitor start puts the aircraft on the ground (the surface section).
// - Faults on request: a register never heard, a low NACp, a stretch of silence.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/sim/aircraft.h"

namespace varnel::sim {

class BraskSim;
class CalderSim;
class PellamSim;

class SimWorld {
 public:
  using TimeSource = std::function<double()>;
  // generator may be null: the aircraft then stands at its configured position.
  SimWorld(TimeSource now, const PellamSim* generator, AircraftConfig config = {});
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  void set_latency(double seconds);
  double latency() const;
  // The Calder register (index 0..10 as its queries) that is never heard; -1: none.
  void set_missing_register(int index);
  // A NACp the aircraft reports instead of its configured one (-1: the configured one).
  void set_nacp(int nacp);
  // No squitter in [from, to) seconds of the generator's simulation (its elapsed time).
  void set_silence(double from, double to);

  // Hooks the test sets up to this world (their history, monitor, registers and UF4).
  void attach(CalderSim& calder);
  void attach(BraskSim& brask);

  Kinematics state_at(double time) const;
  bool on_ground() const;
  AircraftConfig config() const;
  // The squitters sent in [from, to) with the states of their times (faults applied).
  std::vector<TimedSquitter> squitters(double from, double to) const;

 private:
  struct History {
    bool on = false;
    double start = 0;
    double heard_to = 0;
    double sync_on = -1, sync_off = -1;  // last switching times, -1: never
    double stamp(double time, const PellamSim* generator) const;
  };
  struct Monitor {
    bool on = false;
    double start = -1, stop = -1;  // start -1: never started since the reset
  };
  std::vector<TimedSquitter> squitters_locked(double from, double to) const;
  Kinematics state_locked(double time) const;
  void calder_command(const std::string& command);
  void brask_command(const std::string& command);
  std::string calder_reply(int kind, int index);
  std::vector<TimedSquitter> heard(History& history);

  const TimeSource now_;
  const PellamSim* const generator_;
  mutable std::mutex mutex_;
  SimulatedAircraft aircraft_;
  double latency_ = 0.25;
  int missing_register_ = -1;
  int nacp_ = -1;
  double silence_from_ = 0, silence_to_ = 0;
  double ground_since_ = -1;
  History calder_history_, brask_history_;
  Monitor adsb_monitor_, uat_monitor_;
  bool read_out_ = false;  // the stopped monitor was read to its last register
};

}  // namespace varnel::sim
