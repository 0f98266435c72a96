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
// - Air and ground follow what the program tells the technician, as a technician sets the
//   aircraft. The simulator hears only the instruments, so it knows each instruction by the
//   command the program sends once the technician has answered it:
//   - "Set the UUT to Airborne." of a static test: its UF4 measurement start (1090ES), or,
//     for UAT, the monitor starts after the Calder's reset, which begins every static test;
//   - "Set the UUT to Ground.": the monitor start after the airborne section was read out
//     (the stopped monitor read to its last register, BD65 surface or UAT payload 2);
//   - "Ensure that the UUT is set to Airborne." of a dynamic flight: the history start of
//     its test set, the Calder's or the Brask's (shown or not, the technician is told so
//     once before every flight).
//   A static test's surface section therefore never outlasts the next flight, whichever
//   test set flies it.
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
  void airborne_locked();  // the technician has set the aircraft airborne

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
