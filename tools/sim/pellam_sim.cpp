/*
 * Simulates a GPS signal generator with two line devices. The command device is answered by
 * answer(); the NMEA device answers only its address query and carries the position sentences. A
 * background thread calls tick() every 20 ms, and while running, each new whole second of elapsed
 * time becomes one batch of sentences for the position on the route. All state sits under mutex_,
 * and tick_mutex_ keeps ticks from overlapping. NMEA output, the position listener and run toggles
 * happen only after mutex_ is released.
 */
#include "tools/sim/pellam_sim.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/sim/angles.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/tcp_server.h"

namespace varnel::sim {

namespace {

constexpr double kEarthRadiusM = 6372797.561;
constexpr double kRad = kPi / 180.0;

double distance_m(double lat1, double lon1, double lat2, double lon2) {
  const double dlat = (lat2 - lat1) * kRad, dlon = (lon2 - lon1) * kRad;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // This is the haversine great-circle distance. Clamping a to 1 keeps asin within its domain when
  // rounding pushes a slightly above 1.
  return 2 * kEarthRadiusM * std::asin(std::sqrt(std::min(1.0, a)));
}

double course_deg(double lat1, double lon1, double lat2, double lon2) {
  const double y = std::sin((lon2 - lon1) * kRad) * std::cos(lat2 * kRad);
  const double x = std::cos(lat1 * kRad) * std::sin(lat2 * kRad) -
                   std::sin(lat1 * kRad) * std::cos(lat2 * kRad) * std::cos((lon2 - lon1) * kRad);
  const double c = std::atan2(y, x) / kRad;
  // The initial bearing is folded into 0 to 360 degrees, with north 0 and east 90.
  return c < 0 ? c + 360.0 : c;
}

// The text between the first pair of double quotes, or the text as it is.
std::string unquoted(const std::string& text) {
  const std::size_t a = text.find('"');
  if (a == std::string::npos) return text;
  const std::size_t b = text.find('"', a + 1);
  // An opening quote without a closing one yields the rest of the text.
  return text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

// Empty fields are kept: "a,,b" gives three fields, and an empty text gives one empty field.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(sep, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

std::string lf_line(const std::string& text) { return text + "\n"; }

}  // namespace

PellamSim::PellamSim(TimeSource now) : now_(std::move(now)) {
  reset_settings_locked();
  command_.set_handler([this](const std::string& c) { return answer(c); });
  nmea_.set_handler([this](const std::string& c) { return answer_nmea(c); });
  // Settings and handlers are in place before the tick thread starts. The loop re-checks stop_
  // after each 20 ms sleep, so the destructor's join waits for at most one tick and one sleep.
  thread_ = std::thread([this] {
    while (!stop_) {
      tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

PellamSim::~PellamSim() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PellamSim::reset_settings_locked() {
  // Replacing the whole map also drops the stored "elapsed", so after a defaults load a stopped
  // generator reports zero elapsed time.
  settings_ = {{"GPS:SET:DCAB", "0.0"},       {"GPS:SET:CCAB", "0.0"},        {"GPS:SET:CLOS", "0.0"},
               {"GPS:SET:EREF", "OFF"},       {"GPS:SET:RSRC", "INT"},        {"GPS:SET:TSRC", "AUTO"},
               {"GPS:SET:SBAS", "AUTO"},      {"GPS:SET:STYP", "STATIC"},     {"GPS:SET:RFLV", "-130"},
               {"GPS:SET:RFPORT", "DIRECT"},  {"GPS:SETUP:UNITS", "METRIC"},  {"GPS:SETUP:CLOCK", "INTERNAL"},
               {"GPS:FILE:ALM", "current.alm"}, {"GPS:SIM:LAT", std::to_string(kDefaultLatitude)},
               {"GPS:SIM:LONG", std::to_string(kDefaultLongitude)}, {"GPS:SIM:ALT", std::to_string(kDefaultAltitudeM)},
               {"GPS:SET:DIGITALNOISE", "OFF"}};
}

// The generator's default route: three points a little north of its default position,
// so that loading it and deleting its points is work that can be seen.
std::vector<PellamRoutePoint> PellamSim::default_route_locked() const {
  std::vector<PellamRoutePoint> r;
  const double lat = kDefaultLatitude, lon = kDefaultLongitude, alt = kDefaultAltitudeM;
  // Successive points are 0.01 degree of latitude apart, about 1.1 km, at the default longitude
  // and altitude.
  for (int i = 0; i < 3; ++i)
    r.push_back({"Default" + std::to_string(i + 1), lat + 0.01 * i, lon, alt, 0.0, i ? 185.2 : 0.1, 0.0, 2743.2});
  return r;
}

void PellamSim::set_address(std::string address) {
  std::lock_guard<std::mutex> lock(mutex_);
  address_ = std::move(address);
}

void PellamSim::set_identity(std::string idn) {
  std::lock_guard<std::mutex> lock(mutex_);
  idn_ = std::move(idn);
}

std::string PellamSim::setting(const std::string& header) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = settings_.find(header);
  return it == settings_.end() ? std::string() : it->second;
}

void PellamSim::set_setting(const std::string& header, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_[header] = value;
}

bool PellamSim::running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

void PellamSim::set_running(bool running) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only a change from stopped to running starts a new run. Setting last_second_ to -1 lets the
  // next tick send second 0, and first_batch_ re-arms the cut-first-sentence fault.
  if (running && !running_) {
    started_at_ = now_();
    ever_started_ = true;
    last_second_ = -1;
    first_batch_ = true;
  }
  if (!running && running_) {
    stopped_at_ = now_();
    // The elapsed time at the stop is stored as text under "elapsed", which elapsed_locked() reads
    // while stopped.
    settings_["elapsed"] = std::to_string(elapsed_locked(stopped_at_));
  }
  running_ = running;
}

double PellamSim::elapsed_locked(double now) const {
  if (running_) return now - started_at_;
  auto it = settings_.find("elapsed");
  return it == settings_.end() ? 0.0 : std::atof(it->second.c_str());
}

long PellamSim::elapsed_seconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<long>(elapsed_locked(now_()));
}

std::vector<PellamRoutePoint> PellamSim::route() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return route_;
}

std::vector<std::string> PellamSim::commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

int PellamSim::setting_defaults_loaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return defaults_loaded_;
}

void PellamSim::set_fault(Fault fault, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[fault] = on;
}

void PellamSim::set_position_listener(std::function<void(const PellamPosition&)> listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  listener_ = std::move(listener);
}

PellamPosition PellamSim::position() const {
  std::lock_guard<std::mutex> lock(mutex_);
  bool finished = false;
  return position_locked(elapsed_locked(now_()), &finished);
}

PellamPosition PellamSim::position_at(double now) const {
  std::lock_guard<std::mutex> lock(mutex_);
  bool finished = false;
  // There are three cases. While running, the elapsed time is the time since the start, never
  // negative. When stopped but with now inside the last run, it is the time since that start.
  // Otherwise it is the stored elapsed time.
  const double elapsed = running_ ? std::max(0.0, now - started_at_)
                         : simulating_locked(now) ? now - started_at_
                                                  : elapsed_locked(now);
  return position_locked(elapsed, &finished);
}

bool PellamSim::last_start(double* at) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (at) *at = started_at_;
  return ever_started_;
}

bool PellamSim::simulating_at(double now) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return simulating_locked(now);
}

bool PellamSim::simulating_locked(double now) const {
  // True from the last start onward: always while running, and once stopped, up to but not
  // including the stop time.
  return ever_started_ && now >= started_at_ && (running_ || now < stopped_at_);
}

PellamPosition PellamSim::position_locked(double elapsed, bool* finished) const {
  PellamPosition p;
  *finished = false;
  const auto get = [this](const char* key) {
    auto it = settings_.find(key);
    return it == settings_.end() ? 0.0 : std::atof(it->second.c_str());
  };
  // A static scenario, or a route of fewer than two points, gives the position held in the GPS:SIM
  // settings.
  if (settings_.at("GPS:SET:STYP") != "DYNAMIC" || route_.size() < 2) {
    p.latitude_deg = get("GPS:SIM:LAT");
    p.longitude_deg = get("GPS:SIM:LONG");
    p.altitude_m = get("GPS:SIM:ALT");
    return p;
  }
  double t = elapsed;
  for (std::size_t i = 0; i + 1 < route_.size(); ++i) {
    const PellamRoutePoint &a = route_[i], &b = route_[i + 1];
    const double d = distance_m(a.latitude_deg, a.longitude_deg, b.latitude_deg, b.longitude_deg);
    // A leg's duration is its distance over the speed of the point it leads to, converted from
    // km/h. For example, 1000 m at 36 km/h is 10 m/s, or 100 s, so an elapsed time of 50 s puts
    // the position halfway.
    const double v = b.speed_kmh / 3.6;
    // A point with zero speed makes its leg take no time, and the position jumps to that point.
    const double leg = v > 0 ? d / v : 0.0;
    // The last leg absorbs any time left over. There f stops at 1, and finished is set once the
    // time runs past the leg's end.
    if (t <= leg || i + 2 == route_.size()) {
      const double f = leg > 0 ? std::min(1.0, t / leg) : 1.0;
      p.latitude_deg = a.latitude_deg + (b.latitude_deg - a.latitude_deg) * f;
      p.longitude_deg = a.longitude_deg + (b.longitude_deg - a.longitude_deg) * f;
      p.altitude_m = a.altitude_m + (b.altitude_m - a.altitude_m) * f;
      p.speed_kt = v * 3600.0 / 1852.0;
      p.course_deg = course_deg(a.latitude_deg, a.longitude_deg, b.latitude_deg, b.longitude_deg);
      *finished = t > leg;
      return p;
    }
    t -= leg;
  }
  return p;
}

void PellamSim::tick() {
  std::lock_guard<std::mutex> ticking(tick_mutex_);
  std::string batch;
  PellamPosition pos;
  std::function<void(const PellamPosition&)> listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    const double elapsed = elapsed_locked(now_());
    const long second = static_cast<long>(std::floor(elapsed));
    // Only a new whole second sends anything; ticks within a second that has already been sent
    // return here.
    if (second <= last_second_) return;
    last_second_ = second;
    bool finished = false;
    pos = position_locked(static_cast<double>(second), &finished);  // the fix of that very second
    // last_second_ has already advanced, so a finished route stays silent for every later second
    // too.
    if (finished) return;  // silent after the route
    NmeaFix fix;
    // The sentences' UTC clock starts at noon for elapsed second 0.
    fix.utc_seconds = 12 * 3600 + static_cast<double>(second);
    fix.latitude_deg = pos.latitude_deg;
    fix.longitude_deg = pos.longitude_deg;
    fix.altitude_m = pos.altitude_m;
    fix.speed_kt = pos.speed_kt;
    fix.course_deg = pos.course_deg;
    batch = faults_[Fault::kVtgOnly] ? nmea_vtg(fix) : nmea_second(fix);
    // The first batch of a run loses its first 10 characters, which leaves its first sentence
    // broken.
    if (first_batch_ && faults_[Fault::kCutFirstSentence]) batch = batch.substr(10);
    first_batch_ = false;
    listener = listener_;
  }
  // Sending happens after mutex_ is released, so send() and the listener may call back into the
  // simulator.
  nmea_.send(batch);
  if (listener) listener(pos);
}

Response PellamSim::answer_nmea(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the exact address query is answered; everything else on the NMEA line gets silence.
  if (command != "GPS:IP?" || faults_[Fault::kSilentAddress]) return silence();
  return reply(lf_line(address_));
}

Response PellamSim::answer(const std::string& command) {
  bool toggle = false;
  Response r;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every command is recorded in arrival order, whether it is answered or not.
    commands_.push_back(command);
    // The header ends at the first blank and the argument is the rest: "GPS:SIM:LAT 51.5" gives
    // "GPS:SIM:LAT" and "51.5".
    const std::size_t blank = command.find(' ');
    const std::string head = command.substr(0, blank);
    const std::string arg = blank == std::string::npos ? std::string() : command.substr(blank + 1);
    const double now = now_();
    if (head == "*IDN?") {
      r = reply(lf_line(idn_));
    } else if (head == "*TST?") {
      r = reply(lf_line("0,\"Self test passed\""));
    } else if (head == "GPS:FILE:SETT:DEF") {
      reset_settings_locked();
      ++defaults_loaded_;
    } else if (head == "GPS:FILE:ALM:FILENAME?") {
      r = reply(lf_line(settings_["GPS:FILE:ALM"]));
    } else if (head == "GPS:FILE:ALM:LOAD") {
      settings_["GPS:FILE:ALM"] = arg;
    } else if (head == "GPS:SIM:TRUN") {
      // The toggle is applied after mutex_ is released, because running() and set_running() both
      // lock it.
      toggle = true;
    } else if (head == "GPS:SIM:TRUN?") {
      r = reply(lf_line(running_ ? "Running" : "Stopped"));
    } else if (head == "GPS:SIM:ETIM?") {
      const long e = static_cast<long>(elapsed_locked(now));
      char t[32];
      // Elapsed time is formatted as "HH:MM:SS" in quotes: 3725 seconds gives "01:02:05".
      std::snprintf(t, sizeof t, "\"%02ld:%02ld:%02ld\"", e / 3600, e / 60 % 60, e % 60);
      r = reply(lf_line(t));
    } else if (head == "GPS:SIM:LAT?" || head == "GPS:SIM:LONG?") {
      bool finished = false;
      const PellamPosition p = position_locked(elapsed_locked(now), &finished);
      const double v = std::fabs(head == "GPS:SIM:LAT?" ? p.latitude_deg : p.longitude_deg);
      char t[64];
      // The reply is whole degrees and decimal minutes without a sign: 51.5 gives "51 DEG
      // 30.000000 MIN".
      std::snprintf(t, sizeof t, "%d DEG %.6f MIN", static_cast<int>(v), (v - static_cast<int>(v)) * 60.0);
      r = reply(lf_line(t));
    } else if (head == "GPS:SIM:DTG?") {
      r = reply(lf_line("0.0"));
    } else if (head == "GPS:FILE:ROUT:DEF") {
      route_ = default_route_locked();
    } else if (head == "GPS:ROUT:ADD:POINT") {
      // The argument is a quoted name followed by seven comma-separated numbers. Skipping the
      // closing quote and the comma after it leaves the numbers; any other count of numbers adds
      // no point.
      const std::size_t close = arg.find('"', arg.find('"') + 1);
      const std::vector<std::string> v = split(close == std::string::npos ? "" : arg.substr(close + 2), ',');
      if (v.size() == 7) {
        PellamRoutePoint p{unquoted(arg), std::atof(v[0].c_str()), std::atof(v[1].c_str()), std::atof(v[2].c_str()),
                           std::atof(v[3].c_str()), std::atof(v[4].c_str()), std::atof(v[5].c_str()),
                           std::atof(v[6].c_str())};
        route_.push_back(p);
      }
    } else if (head == "GPS:ROUT:DEL") {
      const long i = std::atol(arg.c_str());
      // Points are numbered from 1, and an index out of range deletes nothing.
      if (i >= 1 && static_cast<std::size_t>(i) <= route_.size()) route_.erase(route_.begin() + (i - 1));
    } else if (head == "GPS:ROUT:SAV") {
      // SAV stores the route under the name with ".rte" added. REM and LOAD look the name up as
      // given, so they match only when their argument includes ".rte".
      route_files_[unquoted(arg) + ".rte"] = route_;
    } else if (head == "GPS:ROUT:REM") {
      route_files_.erase(unquoted(arg));
    } else if (head == "GPS:ROUT:LOAD") {
      auto it = route_files_.find(unquoted(arg));
      if (it != route_files_.end()) route_ = it->second;
    } else if (head == "GPS:ROUT:LIST?") {
      std::string names;
      for (const auto& f : route_files_) names += (names.empty() ? "" : ",") + f.first;
      // An empty list is answered with "NONE".
      r = reply(lf_line(names.empty() ? "NONE" : names));
    } else if (!head.empty() && head.back() == '?') {
      // Any other query answers with the setting stored under its header minus the "?"; an unknown
      // query gets no answer.
      auto it = settings_.find(head.substr(0, head.size() - 1));
      r = it == settings_.end() ? silence() : reply(lf_line(it->second));
    } else if (head.rfind("GPS:", 0) == 0 && !arg.empty()) {
      settings_[head] = unquoted(arg);
    }
  }
  if (toggle) set_running(!running());
  return r;
}

std::string unique_loopback_address() {
  const unsigned pid = static_cast<unsigned>(::getpid());
  char t[32];
  std::snprintf(t, sizeof t, "127.%u.%u.%u", 1 + ((pid >> 16) & 0x3F), (pid >> 8) & 0xFF, pid & 0xFF);
  return t;
}

std::string user_loopback_address(unsigned uid) {
  constexpr unsigned kHosts = 254;  // z from 1 to 254
  const unsigned n = uid % (64u * 256u * kHosts);
  char t[32];
  // The second part runs from 128 to 191, a range separate from unique_loopback_address(), and the
  // last part from 1 to 254: uid 1000 gives 127.128.3.239.
  std::snprintf(t, sizeof t, "127.%u.%u.%u", 128 + n / (256 * kHosts), n / kHosts % 256, 1 + n % kHosts);
  return t;
}

// The command device is served over TCP port 5025 at the given address, and the NMEA device on the
// pty numbered com.
PellamLinks::PellamLinks(PellamSim& sim, int com, const std::string& address)
    : command(std::make_unique<TcpServer>(sim.command_device(), 5025, address)),
      nmea(std::make_unique<PtyPort>(sim.nmea_device(), com)) {}

PellamLinks::~PellamLinks() = default;

// True only when both links came up.
bool PellamLinks::ok() const { return command->ok() && nmea->ok(); }

}  // namespace varnel::sim
