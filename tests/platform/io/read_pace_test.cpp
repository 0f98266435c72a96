// The I/O layer keeps pace with a fast instrument: a thousand short replies, each asked for
// and read at once, over each back end. Judged as work, not as a rate of the test's clock:
// the wall time of the thousand exchanges against a bound ten times what a loaded machine
// needs, and far below what a stall in every read adds (0.15 s a read is 150 s).
#include <chrono>
#include <string>

#include "tests/platform/io/io_bench.h"
#include "tools/fixtures/hang_bound.h"

namespace varnel::io::test {
namespace {

using namespace std::chrono_literals;

constexpr int kPaceExchanges = 1000;
// With the sanitizers the thousand exchanges took 0.05 s (serial, TCP) to 0.26 s (VXI-11 over
// the system's RPC library) on a quiet machine, and up to 0.55 s beside the flights on two
// cores shared with twelve busy loops, the process frozen for 0.4 s every 1.5 s.
constexpr auto kPaceBound = 10s;
constexpr auto kReadTimeoutMs = static_cast<AttrValue>(varnel::testing::kHangBound.count());

class IoReadPaceTest : public ::testing::TestWithParam<Back> {};

TEST_P(IoReadPaceTest, AThousandShortRepliesAreReadAtTheInstrumentsPace) {
  if (std::string why = unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  Bench bench(GetParam());
  ASSERT_TRUE(bench.ok()) << bench.why_not_ok();
  // "READ? n" is answered "n": each read gets the reply asked for, not an earlier one.
  bench.device.set_handler([](const std::string& command) { return sim::reply(command.substr(6) + "\n"); });
  testing::ScopedTimeoutLimit limit(kReadTimeoutMs);  // a silent instrument only ends a hang
  Session rm = 0, s = 0;
  ASSERT_EQ(open_default_rm(&rm), kSuccess);
  ASSERT_EQ(io::open(rm, bench.resource(), kNoLock, 0, &s), kSuccess) << bench.resource();
  ASSERT_EQ(set_attribute(s, kAttrTimeout, kReadTimeoutMs), kSuccess);
  ASSERT_EQ(set_attribute(s, kAttrTermCharEnable, 1), kSuccess);
  if (GetParam() == Back::Serial) {
    ASSERT_EQ(set_attribute(s, kAttrAsrlEndIn, kEndTermChar), kSuccess);
  }

  // A layer that stalls is given up at the bound, not waited out.
  const auto start = std::chrono::steady_clock::now();
  int done = 0;
  for (; done < kPaceExchanges && std::chrono::steady_clock::now() - start < kPaceBound; ++done) {
    const std::string n = std::to_string(done);
    ASSERT_EQ(write_text(s, "READ? " + n + "\n"), kSuccess);
    Status st;
    ASSERT_EQ(read_text(s, 64, &st), n + "\n");
    ASSERT_GE(st, 0);
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("seconds", std::to_string(took));
  EXPECT_EQ(done, kPaceExchanges) << "exchanges within the bound of " << kPaceBound.count() << " s";
  EXPECT_LT(took, std::chrono::duration<double>(kPaceBound).count())
      << "seconds for " << done << " exchanges; the bound is " << kPaceBound.count() << " s";
  io::close(rm);
}

INSTANTIATE_TEST_SUITE_P(IoAllBackEnds, IoReadPaceTest,
                         ::testing::Values(Back::Serial, Back::Socket, Back::Vxi11, Back::Vxi11Rpcgen),
                         [](const auto& info) { return std::string(back_name(info.param)); });

}  // namespace
}  // namespace varnel::io::test
