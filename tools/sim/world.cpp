/*
 * Models one aircraft over time and what two simulated test sets hear from it. state_locked puts
 * the aircraft on the ramp unless the generator is running at the time, shifted back by latency_;
 * then it takes the generator's position, converting metres to feet and course and speed to east
 * and north knots. squitters_locked gets a time range's squitters from SimulatedAircraft::due and
 * filters out the silence window. heard gives each attached instrument the squitters since its
 * last call, stamped relative to its history. Instrument commands caught by hooks switch
 * histories, monitors and the ground flag. All state sits under mutex_; the *_locked methods and
 * heard expect it held.
 */
#include "tools/sim/world.h"

#include <cmath>
#include <cstdio>

#include "tools/sim/angles.h"
#include "tools/sim/brask_sim.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/pellam_sim.h"

namespace varnel::sim {

namespace {

// Exactly 1 / 0.3048.
constexpr double kFeetPerMetre = 3.2808398950131235;
// Highest UAT payload index calder_reply answers; valid indexes are 0 to 2.
constexpr int kLastPayload = 2;
// The longest period of a squitter kind is 5 s: a window this long back holds one of each.
constexpr double kRegisterLookBack = 6.0;

// The squitter kind each register of the Calder's monitor holds; registers no squitter
// of this aircraft fills hold none.
bool register_kind(int index, SquitterKind* kind) {
  // Indexes 4, 6, 7, 8 and anything above 10 return false, so calder_reply answers them with an
  // empty register.
  switch (index) {
    case 0: *kind = SquitterKind::kAirbornePosition; return true;
    case 1: *kind = SquitterKind::kSurfacePosition; return true;
    case 2: *kind = SquitterKind::kIdentification; return true;
    case 3: *kind = SquitterKind::kVelocity; return true;
    case 5: *kind = SquitterKind::kAircraftStatus; return true;
    case 9: *kind = SquitterKind::kAirborneStatus; return true;
    case 10: *kind = SquitterKind::kSurfaceStatus; return true;
    default: return false;
  }
}

bool is_position(SquitterKind kind) {
  return kind == SquitterKind::kAirbornePosition || kind == SquitterKind::kSurfacePosition;
}

}  // namespace

SimWorld::SimWorld(TimeSource now, const PellamSim* generator, AircraftConfig config)
    : now_(std::move(now)), generator_(generator), aircraft_(std::move(config)) {}

void SimWorld::set_latency(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  latency_ = seconds;
}
double SimWorld::latency() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return latency_;
}
void SimWorld::set_missing_register(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  missing_register_ = index;
}
void SimWorld::set_nacp(int nacp) {
  std::lock_guard<std::mutex> lock(mutex_);
  nacp_ = nacp;
}
void SimWorld::set_silence(double from, double to) {
  std::lock_guard<std::mutex> lock(mutex_);
  silence_from_ = from;
  silence_to_ = to;
}

AircraftConfig SimWorld::config() const {
  std::lock_guard<std::mutex> lock(mutex_);
  AircraftConfig c = aircraft_.config();
  if (nacp_ >= 0) c.nac_p = nacp_;
  return c;
}

bool SimWorld::on_ground() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative ground_since_ means airborne; a ground time still in the future does not count yet.
  return ground_since_ >= 0 && now_() >= ground_since_;
}

Kinematics SimWorld::state_at(double time) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_locked(time);
}

Kinematics SimWorld::state_locked(double time) const {
  Kinematics k = aircraft_.standing();
  // Without a running scenario the receiver sees the real sky: the aircraft stands on the ramp.
  const double fed = time - latency_;
  if (generator_ && generator_->simulating_at(fed)) {
    const PellamPosition p = generator_->position_at(fed);
    k.latitude_deg = p.latitude_deg;
    k.longitude_deg = p.longitude_deg;
    // Rounded to the nearest foot: 1000 m gives 3281 ft.
    k.altitude_ft = static_cast<int>(std::lround(p.altitude_m * kFeetPerMetre));
    // Course runs clockwise from north: 90 degrees puts all speed in east_kt, with north_kt 0.
    const double course = p.course_deg * kPi / 180.0;
    k.east_kt = p.speed_kt * std::sin(course);
    k.north_kt = p.speed_kt * std::cos(course);
  }
  // The ground flag follows ground_since_, whether or not the generator runs.
  k.on_ground = ground_since_ >= 0 && time >= ground_since_;
  return k;
}

std::vector<TimedSquitter> SimWorld::squitters(double from, double to) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return squitters_locked(from, to);
}

std::vector<TimedSquitter> SimWorld::squitters_locked(double from, double to) const {
  // A copy, so the nac_p override never changes aircraft_.
  SimulatedAircraft aircraft = aircraft_;
  if (nacp_ >= 0) {
    AircraftConfig c = aircraft.config();
    c.nac_p = nacp_;
    aircraft.set_config(c);
  }
  // The callback uses state_locked because mutex_ is already held; state_at would lock the
  // non-recursive mutex a second time.
  std::vector<TimedSquitter> all = aircraft.due(from, to, [this](double t) { return state_locked(t); });
  // A window with to at or below from filters nothing.
  if (silence_to_ <= silence_from_) return all;
  double started = 0;
  const bool ran = generator_ && generator_->last_start(&started);
  std::vector<TimedSquitter> kept;
  for (TimedSquitter& s : all) {
    // Silence counts from the generator's last start, or from time 0 if it never ran. Example:
    // start 50, silence 10 to 20: a squitter at 65 (elapsed 15) is dropped, one at 71 (21) is
    // kept.
    const double elapsed = ran ? s.time_s - started : s.time_s;
    if (elapsed < silence_from_ || elapsed >= silence_to_) kept.push_back(std::move(s));
  }
  return kept;
}

double SimWorld::History::stamp(double time, const PellamSim* generator) const {
  double started = 0;
  // The generator's start is the origin only if it lies between the history start and this time,
  // sync was on at or before it, and sync was not turned off since. Otherwise the history start is
  // the origin. Example: start 10, sync on at 12, generator start 15: a squitter at 20 is stamped
  // 5, not 10.
  const bool synced = generator && generator->last_start(&started) && started >= start && started <= time &&
                      sync_on >= 0 && sync_on <= started && (sync_off < sync_on || sync_off > started);
  return time - (synced ? started : start);
}

std::vector<TimedSquitter> SimWorld::heard(History& history) {
  // A history that is off hears nothing, and its heard_to stays put until switch_history resets
  // it.
  if (!history.on) return {};
  const double now = now_();
  std::vector<TimedSquitter> out = squitters_locked(history.heard_to, now);
  // Advancing heard_to delivers each squitter once; the first call after a start covers the time
  // since that start.
  history.heard_to = now;
  for (TimedSquitter& s : out) s.time_s = history.stamp(s.time_s, generator_);
  return out;
}

void SimWorld::attach(CalderSim& calder) {
  // The hooks capture this, so this SimWorld must outlive the instruments it is attached to.
  calder.set_command_hook([this](const std::string& c) { calder_command(c); });
  calder.set_history_source([this] {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<CalderRecord> records;
    for (const TimedSquitter& s : heard(calder_history_))
      records.push_back({s.hex, s.time_s * 1000.0, s.top, s.type, 1});
    return records;
  });
  calder.set_reply_source([this](int kind, int index) { return calder_reply(kind, index); });
}

void SimWorld::attach(BraskSim& brask) {
  brask.set_command_hook([this](const std::string& c) { brask_command(c); });
  brask.set_hearing([this] {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<BraskSquitter> out;
    for (const TimedSquitter& s : heard(brask_history_)) {
      char t[32];
      // Times become text with three decimals: 12.5 becomes "12.500".
      std::snprintf(t, sizeof t, "%.3f", s.time_s);
      out.push_back({s.hex, t, s.top, s.type, 1});
    }
    return out;
  });
}

namespace {

void switch_history(bool on, double now, bool* was_on, double* start, double* heard_to) {
  // Only going from off to on resets start and heard_to; a repeated start while on keeps the
  // history running.
  if (on && !*was_on) *start = *heard_to = now;
  *was_on = on;
}

}  // namespace

// Any of these starts clears the ground state and any pending read-out.
void SimWorld::airborne_locked() {
  ground_since_ = -1;
  read_out_ = false;
}

void SimWorld::calder_command(const std::string& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  const double now = now_();
  History& h = calder_history_;
  const auto monitor_on = [&](Monitor& m) {
    // After a read-out of a stopped monitor, the next monitor start puts the aircraft on the
    // ground from now.
    if (read_out_) ground_since_ = now;
    read_out_ = false;
    m = {true, now, -1};
  };
  if (c == "*RST") {
    h.on = false;
    // *RST clears both monitors, which the Brask reset leaves alone.
    adsb_monitor_ = uat_monitor_ = {};
    airborne_locked();
  } else if (c == ":I:VARNL:HIST:STAR") {
    switch_history(true, now, &h.on, &h.start, &h.heard_to);
    airborne_locked();
  } else if (c == ":I:VARNL:HIST:STOP") {
    h.on = false;
  } else if (c == ":I:VARNL:HIST:SYNC ON") {
    h.sync_on = now;
  } else if (c == ":I:VARNL:HIST:SYNC OFF") {
    h.sync_off = now;
  } else if (c == "XPDR:MEAS:MS:UF4:STAR") {
    airborne_locked();
  } else if (c == "ADSB:MON:ALL") {
    monitor_on(adsb_monitor_);
  } else if (c == "UAT:ADSB:MON:STAR") {
    monitor_on(uat_monitor_);
  } else if (c == "ADSB:MON:STOP" && adsb_monitor_.on) {
    adsb_monitor_.on = false;
    adsb_monitor_.stop = now;
  } else if (c == "UAT:ADSB:MON:STOP" && uat_monitor_.on) {
    uat_monitor_.on = false;
    uat_monitor_.stop = now;
  } else if ((c == "ADSB:MON:BD65:SUR?" && !adsb_monitor_.on && adsb_monitor_.start >= 0) ||
             (c == "UAT:ADSB:MON:PTC2?" && !uat_monitor_.on && uat_monitor_.start >= 0)) {
    // A read-out counts only after a monitor ran and stopped.
    read_out_ = true;
  }
}

void SimWorld::brask_command(const std::string& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  const double now = now_();
  History& h = brask_history_;
  // The Brask reset only turns its history off; ground state and monitors stay.
  if (c == "*RST" || c == ":ADSBO:MEAS:MODES:EXT:HIST:STAT OFF") {
    h.on = false;
  } else if (c == ":ADSBO:MEAS:MODES:EXT:HIST:STAT ON") {
    switch_history(true, now, &h.on, &h.start, &h.heard_to);
    airborne_locked();
  } else if (c == ":ADSBO:MEAS:MODES:EXT:HIST:SYNC ON") {
    h.sync_on = now;
  } else if (c == ":ADSBO:MEAS:MODES:EXT:HIST:SYNC OFF") {
    h.sync_off = now;
  }
}

std::string SimWorld::calder_reply(int kind, int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  const double now = now_();
  const AircraftConfig c = aircraft_.config();
  // Kind 2 is the UF4 reply with the current altitude; kind 1 is UAT, and any other kind reads the
  // ADS-B monitor.
  if (kind == 2) return CalderSim::uf4_reply(true, state_locked(now).altitude_ft);
  const Monitor& m = kind == 1 ? uat_monitor_ : adsb_monitor_;
  // A stopped monitor answers as of its stop time.
  const double end = m.on ? now : m.stop;
  if (kind == 1) {
    // A UAT ground station hears the aircraft's message once a second.
    if (m.start < 0 || end - m.start < 1.0 || index < 0 || index > kLastPayload) return CalderSim::payload_reply(false, 0, false);
    SimulatedAircraft aircraft = aircraft_;
    AircraftConfig config = c;
    if (nacp_ >= 0) config.nac_p = nacp_;
    aircraft.set_config(config);
    return aircraft.uat_record(index, state_locked(end));
  }
  SquitterKind wanted{};
  const TimedSquitter* found = nullptr;
  const TimedSquitter* position = nullptr;
  std::vector<TimedSquitter> window;
  // The window reaches at most 6 s back and never before the monitor start; missing_register_
  // always reads as empty.
  if (m.start >= 0 && index != missing_register_ && register_kind(index, &wanted)) {
    window = squitters_locked(std::max(m.start, end - kRegisterLookBack), end);
    for (const TimedSquitter& s : window) {
      // The last matching squitter and the last position in the window's order win.
      if (s.kind == wanted) found = &s;
      if (is_position(s.kind)) position = &s;
    }
  }
  if (!found) return CalderSim::register_reply(false, c.address, "00000000000000", 0, 0);
  if (is_position(found->kind)) position = found;
  // A position squitter uses its own state; otherwise the last position in the window is used, or
  // else the state at the found squitter's time.
  const Kinematics at = position ? position->state : state_locked(found->time_s);
  return CalderSim::register_reply(true, c.address, found->hex.substr(8, 14), at.latitude_deg, at.longitude_deg);
}

}  // namespace varnel::sim
