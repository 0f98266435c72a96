// One exchange with an instrument that answers at once, through the I/O layer: a short query
// written and its short reply read (io::write, io::read), on a pseudo-terminal (serial), over
// TCP and over VXI-11 on the loopback interface, the simulator's thread sharing the core.
// Judged by its wall time (target: under 1 ms): the layer takes what the line holds and never
// sleeps, so a stall in a read misses it by far, as the instruments' pace would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/io/session.h"
#include "tools/sim/device.h"
#include "tools/sim/pty_port.h"
#include "tools/sim/tcp_server.h"
#include "tools/sim/vxi11_server.h"

namespace io = varnel::io;
namespace sim = varnel::sim;

namespace {

enum class BackEnd { Serial, Tcp, Vxi11 };

constexpr int kBenchCom = 233;  // a COM number well above what a machine has
constexpr io::AttrValue kTimeoutMs = 10000;
constexpr char kQuery[] = "MEAS?\n";
constexpr char kReply[] = "-12.25\n";

void BM_IoExchange(benchmark::State& state, BackEnd back) {
  sim::LineDevice device;
  device.on("MEAS?", sim::reply(kReply));
  std::unique_ptr<sim::PtyPort> pty;
  std::unique_ptr<sim::TcpServer> tcp;
  std::unique_ptr<sim::Vxi11Server> vxi;
  std::string resource;
  bool started = false;
  switch (back) {
    case BackEnd::Serial:
      pty = std::make_unique<sim::PtyPort>(device, kBenchCom);
      started = pty->ok();
      resource = pty->resource();
      break;
    case BackEnd::Tcp:
      tcp = std::make_unique<sim::TcpServer>(device);
      started = tcp->ok();
      resource = tcp->resource();
      break;
    case BackEnd::Vxi11:
      vxi = std::make_unique<sim::Vxi11Server>(device);
      started = vxi->ok();
      resource = vxi->resource();
      break;
  }
  if (!started) return state.SkipWithError("the simulated instrument did not start");
  io::Session rm = 0, s = 0;
  if (io::open_default_rm(&rm) != io::kSuccess) return state.SkipWithError("no resource manager");
  if (io::open(rm, resource, io::kNoLock, 0, &s) != io::kSuccess || io::set_attribute(s, io::kAttrTimeout, kTimeoutMs) < 0 ||
      io::set_attribute(s, io::kAttrTermCharEnable, 1) < 0) {
    io::close(rm);
    return state.SkipWithError("the instrument did not open");
  }
  const std::uint32_t reply_size = sizeof kReply - 1;
  char buf[64];
  for (auto _ : state) {
    std::uint32_t n = 0;
    if (io::write(s, kQuery, sizeof kQuery - 1, &n) < 0 || io::read(s, buf, sizeof buf, &n) < 0 || n != reply_size) {
      state.SkipWithError("an exchange failed");
      break;
    }
    benchmark::DoNotOptimize(buf);
  }
  io::close(rm);
}

BENCHMARK_CAPTURE(BM_IoExchange, serial, BackEnd::Serial)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_IoExchange, tcp, BackEnd::Tcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_IoExchange, vxi11, BackEnd::Vxi11)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
