// A simulated Pellam GPS generator: the command set on a LineDevice for a TcpServer on
// port 5025 (settings that round-trip, defaults on FILE:SETT:DEF, route points, route
// files, the simulation toggle TRUN and "Running", ETIM, LAT?/LONG?), and the NMEA output
// on a second LineDevice for a PtyPort (4800 baud): GGA, RMC and GSV each simulated second
// while the simulation runs, silent after a route's last point; it answers "GPS:IP?" with
// its address. A DYNAMIC scenario flies the loaded route point to point, each leg at the
// speed of the point it flies to; a STATIC one stays at SIM:LAT/LONG/ALT. Time comes from
// the source the owner gives (seconds), so a route flies in seconds under test and in
// real time in varnel-sim. Faults on request.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/device.h"
#include "tools/sim/nmea.h"

namespace varnel::sim {

class PtyPort;
class TcpServer;

struct PellamRoutePoint {
  std::string name;
  double latitude_deg = 0, longitude_deg = 0;
  double altitude_m = 0, offset_m = 0;
  double speed_kmh = 0, accel_mps2 = 0, length_m = 0;
};

// Where the simulated receiver is: what the NMEA stream says.
struct PellamPosition {
  double latitude_deg = 0, longitude_deg = 0, altitude_m = 0;
  double speed_kt = 0, course_deg = 0;
};

class PellamSim {
 public:
  // Where the generator's static scenario stands after its defaults are loaded.
  static constexpr double kDefaultLatitude = 39.5, kDefaultLongitude = -77.25, kDefaultAltitudeM = 152.4;
  using TimeSource = std::function<double()>;
  explicit PellamSim(TimeSource now);
  ~PellamSim();
  PellamSim(const PellamSim&) = delete;
  PellamSim& operator=(const PellamSim&) = delete;

  LineDevice& command_device() { return command_; }
  LineDevice& nmea_device() { return nmea_; }

  // The reply to "GPS:IP?" without its LF (the address the generator reports).
  void set_address(std::string address);
  void set_identity(std::string idn);  // reply to "*IDN?" without its LF
  std::string setting(const std::string& header) const;  // e.g. "GPS:SET:RFLV"
  void set_setting(const std::string& header, const std::string& value);
  bool running() const;
  void set_running(bool running);  // as if the front panel started or stopped it
  long elapsed_seconds() const;
  std::vector<PellamRoutePoint> route() const;  // the loaded (or edited) route
  std::vector<std::string> commands() const;    // command-port commands, without line ends
  int setting_defaults_loaded() const;

  enum class Fault {
    kVtgOnly,           // the NMEA stream holds only $GPVTG sentences
    kCutFirstSentence,  // the first batch begins in the middle of a sentence
    kSilentAddress,     // "GPS:IP?" gets no answer
  };
  void set_fault(Fault fault, bool on);

  // Called with the position each simulated second while the simulation runs.
  void set_position_listener(std::function<void(const PellamPosition&)> listener);
  PellamPosition position() const;
  // Where the simulation puts the receiver at a moment of the time source (before a
  // run's start: its first point; during the latest run, also once it has stopped: where
  // it was then; after its stop: where it stopped).
  PellamPosition position_at(double now) const;
  // The moment the latest run started; false when none has.
  bool last_start(double* at) const;
  // Whether a scenario runs at a moment of the time source: from the latest start to its
  // stop (only the latest run is kept).
  bool simulating_at(double now) const;

  // Advances the simulation to the source's time (the simulator's own thread also does);
  // what is due has been sent when it returns, whichever thread found it due.
  void tick();

 private:
  Response answer(const std::string& command);
  Response answer_nmea(const std::string& command);
  double elapsed_locked(double now) const;
  bool simulating_locked(double now) const;
  PellamPosition position_locked(double elapsed, bool* finished) const;
  void reset_settings_locked();
  std::vector<PellamRoutePoint> default_route_locked() const;

  TimeSource now_;
  LineDevice command_;
  LineDevice nmea_;
  mutable std::mutex mutex_;
  std::mutex tick_mutex_;  // held over a whole tick, the sending included
  std::map<std::string, std::string> settings_;
  std::map<std::string, std::vector<PellamRoutePoint>> route_files_;
  std::vector<PellamRoutePoint> route_;
  std::vector<std::string> commands_;
  std::string address_ = "127.0.0.1";
  std::string idn_ = "Pellam Inc,PG-7700,GS0042,2.4.1";
  bool running_ = false;
  bool ever_started_ = false;
  double started_at_ = 0;
  double stopped_at_ = 0;
  long last_second_ = -1;
  bool first_batch_ = true;
  int defaults_loaded_ = 0;
  std::map<Fault, bool> faults_;
  std::function<void(const PellamPosition&)> listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A loopback address of its own for this process (127.x.y.z from the process id, x from
// 1 to 64), so that tests serving port 5025 can run side by side.
std::string unique_loopback_address();

// The loopback address of a user (127.x.y.z from the user id, x from 128 to 191, z never 0
// or 255): the same at every start, different for two users (user ids below 4,161,536),
// and apart from the tests' addresses and 127.0.0.1.
std::string user_loopback_address(unsigned uid);

// The generator's two links: the command port on TcpServer (5025 at address) and the
// NMEA output on a PtyPort registered as COM<com>.
struct PellamLinks {
  PellamLinks(PellamSim& sim, int com, const std::string& address);
  ~PellamLinks();
  std::unique_ptr<TcpServer> command;
  std::unique_ptr<PtyPort> nmea;
  bool ok() const;
};

}  // namespace varnel::sim
