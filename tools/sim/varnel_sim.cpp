// varnel-sim: the instruments of a ramp test on pseudo-terminals, for running the program
// without hardware. It prints the COM-port map for the program's VARNEL_COMPORTS and runs
// until it is stopped (SIGINT or SIGTERM).
//
//   COM3: a Calder ramp test set at 9600 baud, watching the simulated aircraft
//   COM4: a Brask test set at 9600 baud whose squitter history hears the same aircraft
//   COM5: the NMEA output of a Pellam GPS generator, whose command port listens on 5025
//         at the user's own loopback address, the same at every start (it reports that
//         address on "GPS:IP?"); its simulation feeds the aircraft's GPS receiver
//         (tools/sim/world.h)
//
// Options:
//   --latency S            the aircraft's position lags the generator by S seconds (0.25)
//   --nacp N               the aircraft reports NACp N instead of 9
//   --missing-register N   the Calder never hears register N (0..10 as its queries)
//   --silence A:B          no squitter from A to B seconds into the generator's simulation
// SIGUSR1 switches the Calder's raw data output on and off (its front panel's key), for the
// program's data dump.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tools/sim/brask_sim.h"
#include "tools/sim/calder_sim.h"
#include "tools/sim/pellam_sim.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/tcp_server.h"
#include "tools/sim/world.h"

namespace {

std::atomic<bool> stop{false};
std::atomic<bool> output_key{false};
void on_signal(int) { stop = true; }
void on_output_key(int) { output_key = true; }

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool number(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

int usage() {
  std::fprintf(stderr,
               "usage: varnel-sim [--latency S] [--nacp N] [--missing-register N] [--silence A:B]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varnel::sim;
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);
  signal(SIGUSR1, on_output_key);
  signal(SIGPIPE, SIG_IGN);

  const Clock::time_point start = Clock::now();
  const auto now = [start] { return seconds_since(start); };
  PellamSim pellam(now);
  SimWorld world(now, &pellam);

  for (int i = 1; i < argc; ++i) {
    double v = 0, w = 0;
    if (i + 1 >= argc) return usage();
    const char* option = argv[i];
    const char* value = argv[++i];
    if (std::strcmp(option, "--latency") == 0 && number(value, &v) && v >= 0 && v < 10) {
      world.set_latency(v);
    } else if (std::strcmp(option, "--nacp") == 0 && number(value, &v) && v >= 0 && v <= 15) {
      world.set_nacp(static_cast<int>(v));
    } else if (std::strcmp(option, "--missing-register") == 0 && number(value, &v) && v >= 0 && v <= 10) {
      world.set_missing_register(static_cast<int>(v));
    } else if (std::strcmp(option, "--silence") == 0 && std::strchr(value, ':') != nullptr) {
      const std::string a(value, std::strchr(value, ':'));
      if (!number(a.c_str(), &v) || !number(std::strchr(value, ':') + 1, &w) || w <= v) return usage();
      world.set_silence(v, w);
    } else {
      return usage();
    }
  }

  CalderSim calder(9600);
  PtyPort calder_port(calder.device(), 3);
  calder.attach_port(&calder_port);
  world.attach(calder);

  BraskSim brask(true);
  PtyPort brask_port(brask.device(), 4);
  brask.attach_port(&brask_port);
  world.attach(brask);

  // The user's own address, which the program keeps from the last start. When another
  // varnel-sim of the user holds it, this one listens at an address of its own.
  std::string pellam_address = user_loopback_address(static_cast<unsigned>(::getuid()));
  auto pellam_links = std::make_unique<PellamLinks>(pellam, 5, pellam_address);
  if (!pellam_links->command->ok()) {
    const std::string taken = pellam_address;
    pellam_address = unique_loopback_address();
    pellam_links.reset();
    pellam_links = std::make_unique<PellamLinks>(pellam, 5, pellam_address);
    std::fprintf(stderr, "varnel-sim: port 5025 at %s is taken (another varnel-sim?); the generator listens at %s\n",
                 taken.c_str(), pellam_address.c_str());
  }
  pellam.set_address(pellam_address);

  if (!calder_port.ok() || !brask_port.ok() || !pellam_links->ok()) {
    std::fprintf(stderr, "varnel-sim: no pseudo-terminal or no loopback port 5025 at %s\n", pellam_address.c_str());
    return 1;
  }
  std::printf("PELLAM_ADDRESS=%s\n", pellam_address.c_str());
  std::printf("VARNEL_COMPORTS=COM3=%s;COM4=%s;COM5=%s\n", calder_port.slave_path().c_str(),
              brask_port.slave_path().c_str(), pellam_links->nmea->slave_path().c_str());
  std::fflush(stdout);

  // The Calder's raw output: every squitter heard while the output runs, as "*hex;" lines.
  bool output_on = false;
  double output_from = 0;
  while (!stop) {
    poll(nullptr, 0, 250);
    const double t = now();
    if (output_key.exchange(false)) {
      output_on = !output_on;
      output_from = t;
    }
    if (!output_on) continue;
    std::string bytes;
    for (const TimedSquitter& s : world.squitters(output_from, t)) {
      bytes.append(1, '*');
      bytes.append(s.hex);
      bytes.append(";\r\n");
    }
    output_from = t;
    calder.stream(bytes);
  }
  return 0;
}
