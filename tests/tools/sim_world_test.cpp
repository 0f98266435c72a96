// The simulated ramp answers as the instruments do: histories hear only while started and
// stamp on their own clock (synchronised to the generator's start when asked), a history
// reply carries every record waiting, the aircraft lags the generator by the set latency
// while it runs and stands on the ramp when it does not, air and ground follow what the
// technician is told, UAT records are whole, the generator's default route has points, GGA minutes stay
// below 60 and the Brask hears only its own baud.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/sim/brask_sim.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/nmea.h"
#include "tools/sim/pellam_sim.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/world.h"

namespace varnel::sim {
namespace {

// What the device answers to one command, all responses joined.
std::string ask(LineDevice& device, const std::string& command) {
  std::string out;
  for (const Response& r : device.receive(command + "\n")) out += r.bytes;
  return out;
}

std::vector<std::string> split(const std::string& text, const std::string& mark) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find(mark, at)) != std::string::npos; at = end + mark.size())
    out.push_back(text.substr(at, end - at));
  out.push_back(text.substr(at));
  return out;
}

// Record times (seconds) of a Calder history reply.
std::vector<double> calder_times(const std::string& reply) {
  std::vector<double> out;
  for (const std::string& field : split(reply, "; "))
    if (field.rfind("TIME=", 0) == 0) out.push_back(std::stod(field.substr(5)) / 1000.0);
  return out;
}

class Ramp : public ::testing::Test {
 protected:
  Ramp() {
    world_.attach(calder_);
    world_.attach(brask_);
  }
  // A static test up to its surface section: the airborne section read out, then the
  // monitor started again after "Set the UUT to Ground.".
  void surface_section() {
    LineDevice& d = calder_.device();
    ask(d, "*RST");
    ask(d, "XPDR:MEAS:MS:UF4:STAR");
    ask(d, "ADSB:MON:ALL");
    now_ = now_ + 30.0;
    ask(d, "ADSB:MON:STOP");
    ask(d, "ADSB:MON:BD65:SUR?");
    ask(d, "ADSB:MON:ALL");
  }
  std::atomic<double> now_{100.0};
  PellamSim pellam_{[this] { return now_.load(); }};
  SimWorld world_{[this] { return now_.load(); }, &pellam_};
  CalderSim calder_;
  BraskSim brask_{true};
};

TEST_F(Ramp, TheCalderHistoryHearsOnlyWhileStartedAndCountsFromItsStart) {
  EXPECT_EQ(ask(calder_.device(), ":I:VARNL:HIST:DATA?"), "COUN=--\r\n");
  now_ = 190.0;  // squitters sent before the start are never heard
  ask(calder_.device(), ":I:VARNL:HIST:STAR");
  now_ = 191.0;
  const std::vector<double> times = calder_times(ask(calder_.device(), ":I:VARNL:HIST:DATA?"));
  // One second of an airborne aircraft: 2 positions, 2 velocities, 1 acquisition squitter.
  ASSERT_GE(times.size(), 5u);
  for (double t : times) {
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
  }
  ask(calder_.device(), ":I:VARNL:HIST:STOP");
  now_ = 195.0;
  EXPECT_EQ(ask(calder_.device(), ":I:VARNL:HIST:DATA?"), "COUN=--\r\n");
}

TEST_F(Ramp, AHistoryReplyCarriesEveryRecordWaitingAndThenNone) {
  ask(calder_.device(), ":I:VARNL:HIST:STAR");
  now_ = now_ + 2.0;  // about eleven squitters wait
  const std::string reply = ask(calder_.device(), ":I:VARNL:HIST:DATA?");
  EXPECT_GT(calder_times(reply).size(), 4u);
  EXPECT_LT(reply.size(), 1024u);
  EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
  EXPECT_EQ(ask(calder_.device(), ":I:VARNL:HIST:DATA?"), "COUN=--\r\n");
}

TEST_F(Ramp, WithSyncOnTheHistoryCountsFromTheGeneratorsStart) {
  ask(calder_.device(), ":I:VARNL:HIST:SYNC ON");
  ask(calder_.device(), ":I:VARNL:HIST:STAR");
  now_ = 102.8;
  ask(calder_.device(), ":I:VARNL:HIST:DATA?");  // what waited so far
  now_ = 103.0;
  pellam_.set_running(true);
  now_ = 104.0;
  const std::vector<double> times = calder_times(ask(calder_.device(), ":I:VARNL:HIST:DATA?"));
  ASSERT_FALSE(times.empty());
  // Before the start: seconds since the history start; from it: seconds since the start.
  EXPECT_GT(times.front(), 2.0);
  EXPECT_LT(times.back(), 1.0);
}

TEST_F(Ramp, TheAircraftIsWhereTheGeneratorPutItALatencyAgo) {
  ask(pellam_.command_device(), "GPS:SET:STYP DYNAMIC");
  ask(pellam_.command_device(), "GPS:ROUT:ADD:POINT \"A\",39.5,-77.25,152.4,0,0.1,0,2743");
  ask(pellam_.command_device(), "GPS:ROUT:ADD:POINT \"B\",39.6,-77.25,152.4,0,463,0,2743");  // 250 kt north
  world_.set_latency(0.25);
  pellam_.set_running(true);
  for (double t : {110.0, 137.3}) {
    const PellamPosition truth = pellam_.position_at(t - 0.25);
    for (const TimedSquitter& s : world_.squitters(t, t + 0.5)) {
      if (s.kind != SquitterKind::kAirbornePosition) continue;
      const PellamPosition lagged = pellam_.position_at(s.time_s - 0.25);
      EXPECT_DOUBLE_EQ(s.state.latitude_deg, lagged.latitude_deg);
      EXPECT_NEAR(s.state.north_kt, 250.0, 0.5);
      EXPECT_GT(s.state.latitude_deg, truth.latitude_deg - 1e-9);  // later squitters, further north
    }
  }
}

// A dynamic flight that starts away from the ramp: before the generator's start and once it
// has stopped, the receiver sees the real sky and the aircraft stands at its configured
// position (39.5 N, 77.25 W, 500 ft), as a static test after the flight expects.
TEST_F(Ramp, WithoutARunningScenarioTheAircraftStandsOnTheRamp) {
  LineDevice& generator = pellam_.command_device();
  ask(generator, "GPS:SET:STYP DYNAMIC");
  ask(generator, "GPS:ROUT:ADD:POINT \"A\",39.6,-77.1,1000,0,0.1,0,2743");
  ask(generator, "GPS:ROUT:ADD:POINT \"B\",39.8,-77.1,1000,0,463,0,2743");  // 250 kt north
  world_.set_latency(0.25);
  const auto positions = [this](double from) {
    std::vector<Kinematics> out;
    for (const TimedSquitter& s : world_.squitters(from, from + 1.0))
      if (s.kind == SquitterKind::kAirbornePosition) out.push_back(s.state);
    return out;
  };
  const auto expect_standing = [](const std::vector<Kinematics>& states) {
    ASSERT_FALSE(states.empty());
    for (const Kinematics& k : states) {
      EXPECT_DOUBLE_EQ(k.latitude_deg, 39.5);
      EXPECT_DOUBLE_EQ(k.longitude_deg, -77.25);
      EXPECT_EQ(k.altitude_ft, 500);
      EXPECT_EQ(k.north_kt, 0.0);
      EXPECT_EQ(k.east_kt, 0.0);
    }
  };
  {
    SCOPED_TRACE("route loaded, not started");
    expect_standing(positions(now_));
  }
  ask(generator, "GPS:SIM:TRUN");  // starts the run at 100 s
  for (const Kinematics& k : positions(160.0)) {
    EXPECT_GT(k.latitude_deg, 39.6);
    EXPECT_NEAR(k.north_kt, 250.0, 0.5);
    EXPECT_EQ(k.altitude_ft, 3281);  // 1000 m
  }
  now_ = 170.0;
  ask(generator, "GPS:SIM:TRUN");  // stops it
  ASSERT_EQ(ask(generator, "GPS:SIM:TRUN?"), "Stopped\n");
  // The run's last second, up to a latency after the stop, is still flown.
  for (const TimedSquitter& s : world_.squitters(169.0, 170.25)) {
    if (s.kind == SquitterKind::kAirbornePosition) {
      EXPECT_NEAR(s.state.north_kt, 250.0, 0.5);
    }
  }
  {
    SCOPED_TRACE("stopped");
    expect_standing(positions(170.5));
  }
  // A static test's register reply: the position the aircraft reports from the ramp.
  ask(calder_.device(), "*RST");
  ask(calder_.device(), "ADSB:MON:ALL");
  now_ = 200.0;
  ask(calder_.device(), "ADSB:MON:STOP");
  const std::string reply = ask(calder_.device(), "ADSB:MON:BD05?");
  EXPECT_NE(reply.find(",39,30,0000,NORT,PASS,077,15,0000,WEST"), std::string::npos) << reply;
}

// The static test's order: history, UF4, airborne monitor read out after it stopped, then
// the surface monitor.
TEST_F(Ramp, TheAircraftGoesToTheGroundForTheSurfaceSectionAndIsHeardThere) {
  LineDevice& d = calder_.device();
  ask(d, "*RST");
  ask(d, "XPDR:MEAS:MS:UF4:STAR");
  ask(d, "ADSB:MON:ALL");
  now_ = now_ + 30.0;
  ask(d, "ADSB:MON:STOP");
  EXPECT_EQ(ask(d, "ADSB:MON:BD05?").rfind("PASS,", 0), 0u);
  EXPECT_EQ(ask(d, "ADSB:MON:BD06?").rfind("FAIL,", 0), 0u);
  EXPECT_EQ(ask(d, "ADSB:MON:BD65:SUR?").rfind("FAIL,", 0), 0u);  // the last register
  EXPECT_FALSE(world_.on_ground());
  ask(d, "ADSB:MON:ALL");
  now_ = now_ + 50.0;
  ask(d, "ADSB:MON:STOP");
  EXPECT_TRUE(world_.on_ground());
  EXPECT_EQ(ask(d, "ADSB:MON:BD05?").rfind("FAIL,", 0), 0u);
  const std::string surface = ask(d, "ADSB:MON:BD06?");
  ASSERT_EQ(surface.rfind("PASS,", 0), 0u) << surface;
  // The ME field of a surface position: type code 7 (first byte 0x38 to 0x3F).
  const std::size_t quote = surface.find('"');
  EXPECT_EQ(surface.substr(quote + 1, 1), "3");
  EXPECT_GE(surface[quote + 2], '8');
  EXPECT_EQ(ask(d, "ADSB:MON:BD65:SUR?").rfind("PASS,", 0), 0u);
  ask(d, "*RST");
  EXPECT_FALSE(world_.on_ground());
}

// The aircraft follows each instruction to set it airborne, whichever test comes after the
// surface section: a static test's (the Calder's reset begins it, its UF4 measurement
// follows the instruction) and a flight's, with either test set (its history start). The
// Brask's history then hears airborne positions (type code 11, ME field from 0x58) and no
// surface ones (type code 7, 0x38).
TEST_F(Ramp, AfterTheSurfaceSectionEveryAirborneInstructionPutsTheAircraftBackInTheAir) {
  struct Case {
    const char* instruction;
    LineDevice& device;
    const char* command;
  };
  const Case cases[] = {
      {"static test start", calder_.device(), "*RST"},
      {"static 1090ES airborne section", calder_.device(), "XPDR:MEAS:MS:UF4:STAR"},
      {"flight with the Calder", calder_.device(), ":I:VARNL:HIST:STAR"},
      {"flight with the Brask", brask_.device(), ":ADSBO:MEAS:MODES:EXT:HIST:STAT ON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    surface_section();
    ASSERT_TRUE(world_.on_ground());
    ask(c.device, c.command);
    EXPECT_FALSE(world_.on_ground());
  }
  ask(brask_.device(), ":ADSBO:MEAS:MODES:EXT:HTYP?");  // what waited before
  now_ = now_ + 1.0;  // two positions among fewer squitters than the history keeps
  const std::string heard = ask(brask_.device(), ":ADSBO:MEAS:MODES:EXT:HTYP?");
  EXPECT_NE(heard.find("DATA=0x8DA4B2C658"), std::string::npos) << heard;
  EXPECT_EQ(heard.find("DATA=0x8DA4B2C638"), std::string::npos) << heard;
}

TEST_F(Ramp, AFaultLeavesARegisterUnheardAndLowersTheNacp) {
  world_.set_missing_register(3);
  world_.set_nacp(6);
  ask(calder_.device(), "ADSB:MON:ALL");
  now_ = now_ + 10.0;
  EXPECT_EQ(ask(calder_.device(), "ADSB:MON:BD09?").rfind("FAIL,", 0), 0u);
  EXPECT_EQ(ask(calder_.device(), "ADSB:MON:BD08?").rfind("PASS,", 0), 0u);
  EXPECT_EQ(world_.config().nac_p, 6);
  world_.set_silence(0.0, 1000.0);
  EXPECT_TRUE(world_.squitters(now_, now_ + 10.0).empty());
}

TEST_F(Ramp, UatRecordsHold128CommasAndEndInTheirOwnCr) {
  LineDevice& d = calder_.device();
  ask(d, "UAT:ADSB:MON:STAR");
  EXPECT_EQ(ask(d, "UAT:ADSB:MON:PTC0?").rfind("NONE,", 0), 0u);  // nothing heard yet
  now_ = now_ + 5.0;
  for (const char* query : {"UAT:ADSB:MON:PTC0?", "UAT:ADSB:MON:PTC1?", "UAT:ADSB:MON:PTC2?"}) {
    const std::string reply = ask(d, query);
    EXPECT_EQ(std::count(reply.begin(), reply.end(), ','), 128) << query;
    EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n") << query;
    EXPECT_EQ(reply.rfind("AVAI,", 0), 0u) << query;
  }
  const std::vector<std::string> f = split(ask(d, "UAT:ADSB:MON:PTC1?"), ",");
  EXPECT_EQ(f[62] + f[63], "PASS2");  // DO-282B
  EXPECT_EQ(f[127] + f[128], "PASS1200\r\n");
}

TEST(Generator, TheDefaultRouteHasPointsTheDynamicStartDeletes) {
  PellamSim pellam([] { return 0.0; });
  LineDevice& d = pellam.command_device();
  ask(d, "GPS:FILE:ROUT:DEF");
  ASSERT_EQ(pellam.route().size(), 3u);
  ask(d, "GPS:ROUT:DEL 1");
  ask(d, "GPS:ROUT:DEL 1");
  EXPECT_EQ(pellam.route().size(), 1u);
  ask(d, "GPS:ROUT:DEL 1");
  EXPECT_TRUE(pellam.route().empty());
}

// varnel-sim's generator listens at the user's own address: the same at every start, one
// per user, in 127/8 but never 127.0.0.1 nor the tests' 127.1.0.0 to 127.64.255.255, and
// never ending in 0 or 255.
TEST(Generator, EveryUserHasAStableAddressOfTheirOwn) {
  struct Case {
    unsigned uid;
    const char* address;
  };
  const Case cases[] = {
      {0, "127.128.0.1"},     {1, "127.128.0.2"},      {253, "127.128.0.254"}, {254, "127.128.1.1"},
      {1000, "127.128.3.239"}, {1001, "127.128.3.240"}, {65534, "127.129.2.3"}, {4161535, "127.191.255.254"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    EXPECT_EQ(user_loopback_address(c.uid), c.address);
    EXPECT_EQ(user_loopback_address(c.uid), user_loopback_address(c.uid));
  }
  std::set<std::string> seen;
  for (unsigned uid = 0; uid < 70000; ++uid) {
    const std::string a = user_loopback_address(uid);
    unsigned b = 0, x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(a.c_str(), "%u.%u.%u.%u", &b, &x, &y, &z), 4) << a;
    ASSERT_EQ(b, 127u) << a;
    ASSERT_TRUE(x >= 128 && x <= 191 && y <= 255 && z >= 1 && z <= 254) << a;
    ASSERT_TRUE(seen.insert(a).second) << "two users share " << a;
  }
  EXPECT_NE(unique_loopback_address(), user_loopback_address(static_cast<unsigned>(::getuid())));
}

TEST(Nmea, MinutesThatRoundUpCarryIntoTheDegrees) {
  NmeaFix fix;
  fix.latitude_deg = 39.9999999999;
  fix.longitude_deg = -77.99999999;
  const std::string gga = nmea_gga(fix);
  EXPECT_NE(gga.find(",4000.0000,N,07800.0000,W,"), std::string::npos) << gga;
  EXPECT_EQ(gga.find("60.0000"), std::string::npos);
}

// The client's end of a pseudo-terminal at a baud rate.
void set_speed(int fd, speed_t speed) {
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  tcsetattr(fd, TCSANOW, &t);
}

int open_at(const std::string& path, speed_t speed) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd >= 0) set_speed(fd, speed);
  return fd;
}

// What fd gives up to the first line end, waiting for it up to a bound that only ends a hang.
std::string read_line(int fd) {
  std::string out;
  char b[256];
  varnel::testing::wait_until([&] {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
      const ssize_t n = ::read(fd, b, sizeof b);
      if (n > 0) out.append(b, static_cast<std::size_t>(n));
    }
    return out.find('\n') != std::string::npos;
  });
  return out;
}

TEST(Brask, AnswersOnlyAtItsOwnBaud) {
  BraskSim brask(true);
  PtyPort port(brask.device(), 29);
  brask.attach_port(&port);
  ASSERT_TRUE(port.ok());
  const int fd = open_at(port.slave_path(), B9600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "*IDN?\n", 6), 6);
  EXPECT_NE(read_line(fd).find("BRASK"), std::string::npos) << "at 9600";
  // At another baud the query is taken in and not answered: the next line to come is the
  // answer to the query after it, back at the test set's baud.
  set_speed(fd, B19200);
  ASSERT_EQ(::write(fd, "*IDN?\n", 6), 6);
  ASSERT_TRUE(brask.device().transcript().wait_received(2, kHangBound));
  set_speed(fd, B9600);
  ASSERT_EQ(::write(fd, "*OPT?\n", 6), 6);
  const std::string next = read_line(fd);
  EXPECT_EQ(next.find("BRASK"), std::string::npos) << "at 19200: " << next;
  EXPECT_NE(next.find("OPT="), std::string::npos) << next;
  ::close(fd);
}

}  // namespace
}  // namespace varnel::sim
