// The same behaviour over the three back ends: serial on a pseudo-terminal, raw TCP and
// VXI-11 on the loopback interface.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "platform/io/port_map.h"
#include "tests/platform/io/io_bench.h"
#include "tools/fixtures/time_out_length.h"

namespace varnel::io::test {
namespace {

using namespace std::chrono_literals;
using sim::reply;

constexpr AttrValue kShortTimeoutMs = 60;

class IoBackendTest : public ::testing::TestWithParam<Back> {
 protected:
  void SetUp() override {
    if (std::string why = unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
    bench_ = std::make_unique<Bench>(GetParam());
    ASSERT_TRUE(bench_->ok()) << bench_->why_not_ok();
    ASSERT_EQ(open_default_rm(&rm_), kSuccess);
    ASSERT_EQ(io::open(rm_, bench_->resource(), kNoLock, 0, &s_), kSuccess) << bench_->resource();
    ASSERT_EQ(set_attribute(s_, kAttrTimeout, kReplyTimeoutMs), kSuccess);
    ASSERT_EQ(set_attribute(s_, kAttrTermCharEnable, 1), kSuccess);
  }
  void TearDown() override {
    if (rm_) io::close(rm_);
    bench_.reset();
  }
  sim::LineDevice& device() { return bench_->device; }
  Back back() const { return GetParam(); }
  // Column of the back end in tables of expected values: Serial, Socket, VXI-11.
  int column() const { return std::min(static_cast<int>(back()), 2); }

  std::unique_ptr<Bench> bench_;
  testing::ScopedTimeoutLimit limit_{kReplyTimeoutMs};  // nothing here may hang
  Session rm_ = 0;
  Session s_ = 0;
};

TEST_P(IoBackendTest, WriteReachesTheDeviceByteForByte) {
  ASSERT_EQ(write_text(s_, "*IDN?\r\n"), kSuccess);
  ASSERT_TRUE(device().transcript().wait_received(1, sim::kHangBound));
  EXPECT_EQ(device().transcript().received(), std::vector<std::string>{"*IDN?\r\n"});
}

struct ReadCase {
  const char* name;
  std::string reply;
  std::uint32_t count;
  bool term_char;
  Status expected[3];  // Serial, Socket, Vxi11
  std::string first;   // bytes of the first read
};

TEST_P(IoBackendTest, ReadEndsAtCountTermCharOrMessageEnd) {
  const ReadCase cases[] = {
      {"term char", "A,B\n", 100, true, {kSuccessTermChar, kSuccessTermChar, kSuccessTermChar}, "A,B\n"},
      {"term char mid-reply", "A\nB\n", 100, true, {kSuccessTermChar, kSuccessTermChar, kSuccessTermChar}, "A\n"},
      {"count", "0123456789\n", 4, true, {kSuccessMaxCount, kSuccessMaxCount, kSuccessMaxCount}, "0123"},
      {"count is the term char", "012\n", 4, true, {kSuccessTermChar, kSuccessTermChar, kSuccessTermChar}, "012\n"},
      // Without a term character a stream read runs into its time-out; a VXI-11
      // message carries its own end.
      {"no term char", "PARTIAL", 100, true, {kErrorTimeout, kErrorTimeout, kSuccess}, "PARTIAL"},
      {"term char disabled", "A\nB", 100, false, {kErrorTimeout, kErrorTimeout, kSuccess}, "A\nB"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    device().clear_script();
    device().on("Q?", reply(c.reply));
    ASSERT_EQ(set_attribute(s_, kAttrTermCharEnable, c.term_char ? 1 : 0), kSuccess);
    if (back() == Back::Serial) {
      ASSERT_EQ(set_attribute(s_, kAttrAsrlEndIn, c.term_char ? kEndTermChar : kEndNone), kSuccess);
    }
    const std::size_t sent = device().transcript().sent_text().size();
    ASSERT_EQ(write_text(s_, "Q?\n"), kSuccess);
    ASSERT_TRUE(bench_->wait_delivered(sent + c.reply.size()));
    // A read that is to end in its time-out gets a short one; the exchanges around it keep
    // the long one.
    ASSERT_EQ(set_attribute(s_, kAttrTimeout, c.expected[column()] == kErrorTimeout ? kShortTimeoutMs : kReplyTimeoutMs), kSuccess);
    Status st;
    EXPECT_EQ(read_text(s_, c.count, &st), c.first);
    EXPECT_EQ(st, c.expected[column()]);
    ASSERT_EQ(set_attribute(s_, kAttrTimeout, kReplyTimeoutMs), kSuccess);
    // What the read left stays for the next read, whole.
    std::string rest = c.reply.substr(c.first.size());
    if (!rest.empty()) {
      ASSERT_EQ(set_attribute(s_, kAttrTermCharEnable, 0), kSuccess);
      if (back() == Back::Serial) {
        ASSERT_EQ(set_attribute(s_, kAttrAsrlEndIn, kEndNone), kSuccess);
      }
      EXPECT_EQ(read_text(s_, static_cast<std::uint32_t>(rest.size()), &st), rest);
      EXPECT_GE(st, 0);
    }
  }
}

TEST_P(IoBackendTest, SilenceEndsInTheTimeOutWithinItsTime) {
  // The write keeps the long time-out: over VXI-11 it is a call its instrument answers.
  ASSERT_EQ(write_text(s_, "NOTHING?\n"), kSuccess);
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, kShortTimeoutMs), kSuccess);
  Status st;
  const auto took = varnel::testing::time_call([&] { EXPECT_EQ(read_text(s_, 64, &st), ""); });
  EXPECT_EQ(st, kErrorTimeout);
  EXPECT_TRUE(varnel::testing::lasted_its_time_out(took, std::chrono::milliseconds(kShortTimeoutMs)));
}

TEST_P(IoBackendTest, ReplyLongerThanTheCountNeverOverrunsTheBuffer) {
  device().on("BIG?", reply(std::string(5000, 'x') + "\n"));
  ASSERT_EQ(write_text(s_, "BIG?\n"), kSuccess);
  char buf[32];
  std::memset(buf, '#', sizeof buf);
  std::uint32_t got = 0;
  EXPECT_EQ(io::read(s_, buf, 16, &got), kSuccessMaxCount);
  EXPECT_EQ(got, 16u);
  EXPECT_EQ(std::string(buf, 16), std::string(16, 'x'));
  EXPECT_EQ(std::string(buf + 16, 16), std::string(16, '#'));
}

TEST_P(IoBackendTest, GarbageWithoutLineEndFillsOnlyTheCount) {
  device().on("NOISE?", sim::garbage(300));
  ASSERT_EQ(write_text(s_, "NOISE?\n"), kSuccess);
  Status st;
  std::string got = read_text(s_, 64, &st);
  EXPECT_EQ(st, kSuccessMaxCount);
  EXPECT_EQ(got.size(), 64u);
  EXPECT_EQ(got.find('\n'), std::string::npos);
}

TEST_P(IoBackendTest, ClosedPeerEndsTheReadAtOnce) {
  device().on("BYE", sim::disconnect());
  ASSERT_EQ(write_text(s_, "BYE\n"), kSuccess);
  Status st;
  const auto took = varnel::testing::time_call([&] { read_text(s_, 64, &st); });
  EXPECT_EQ(st, kErrorConnLost);
  EXPECT_TRUE(varnel::testing::ended_at_once(took));  // not by the reply time-out
  // And it stays lost, for writes too.
  read_text(s_, 64, &st);
  EXPECT_EQ(st, kErrorConnLost);
  EXPECT_EQ(write_text(s_, "X\n"), kErrorConnLost);
}

TEST_P(IoBackendTest, CommonAttributesRoundTrip) {
  const struct {
    Attr attr;
    AttrValue value;
  } table[] = {
      {kAttrTimeout, 1234},           {kAttrTimeout, kTimeoutInfinite}, {kAttrTermChar, 13},
      {kAttrTermCharEnable, 0},       {kAttrSendEndEnable, 0},          {kAttrRdBufOperMode, kFlushOnAccess},
      {kAttrWrBufOperMode, kFlushWhenFull}, {kAttrUserData, 0xDEADBEEFCAFEull}, {kAttrIoProtocol, kProtNormal},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.attr);
    ASSERT_EQ(set_attribute(s_, row.attr, row.value), kSuccess);
    AttrValue v = 0;
    ASSERT_EQ(get_attribute(s_, row.attr, &v), kSuccess);
    EXPECT_EQ(v, row.value);
  }
  AttrValue v = 0;
  ASSERT_EQ(get_attribute(s_, kAttrRmSession, &v), kSuccess);
  EXPECT_EQ(v, rm_);
  ASSERT_EQ(get_attribute(s_, kAttrIntfType, &v), kSuccess);
  EXPECT_EQ(v, back() == Back::Serial ? kIntfAsrl : kIntfTcpip);
  EXPECT_EQ(set_attribute(s_, kAttrRmSession, 5), kErrorAttrReadOnly);
  EXPECT_EQ(set_attribute(s_, kAttrTermChar, 256), kErrorNsupAttrState);
  EXPECT_EQ(set_attribute(s_, kAttrTermCharEnable, 2), kErrorNsupAttrState);
  char name[64];
  ASSERT_EQ(get_attribute_text(s_, kAttrRsrcName, name, sizeof name), kSuccess);
  std::string canonical = bench_->resource();
  if (canonical.rfind("TCPIP::", 0) == 0) canonical.insert(5, 1, '0');  // the board number is spelt out
  EXPECT_EQ(std::string(name), canonical);
  ASSERT_EQ(set_buffer(s_, kReadBuf | kWriteBuf, 4000), kSuccess);
  ASSERT_EQ(get_attribute(s_, kAttrRdBufSize, &v), kSuccess);
  EXPECT_EQ(v, 4000u);
  EXPECT_EQ(set_buffer(s_, kReadBuf, 0), kErrorAlloc);
  EXPECT_EQ(set_buffer(s_, 0x40, 10), kErrorInvMask);
}

TEST_P(IoBackendTest, StatusDescriptionOfAFailedReadIsTheTimeOutText) {
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, kShortTimeoutMs), kSuccess);
  Status st;
  read_text(s_, 8, &st);
  ASSERT_EQ(st, kErrorTimeout);
  char text[256];
  EXPECT_EQ(status_description(s_, st, text, sizeof text), kSuccess);
  EXPECT_NE(std::string(text).find("Time-out"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(IoAllBackEnds, IoBackendTest, ::testing::Values(Back::Serial, Back::Socket, Back::Vxi11, Back::Vxi11Rpcgen),
                         [](const auto& info) { return std::string(back_name(info.param)); });

// --- Stream links: what arrived and was not read can be thrown away ---

class IoStreamTest : public IoBackendTest {};

TEST_P(IoStreamTest, FlushDiscardsPendingInputAndLateBytes) {
  // A reply that comes after the read gave up, then the next command's reply.
  device().on("NEXT?", reply("NEXT\n"));
  ASSERT_EQ(write_text(s_, "SLOW?\n"), kSuccess);
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, kShortTimeoutMs), kSuccess);
  Status st;
  EXPECT_EQ(read_text(s_, 64, &st), "");
  EXPECT_EQ(st, kErrorTimeout);
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, kReplyTimeoutMs), kSuccess);
  ASSERT_TRUE(device().transcript().wait_received(1, sim::kHangBound));
  device().send("LATE\n");
  ASSERT_TRUE(bench_->wait_delivered(5));
  AttrValue waiting = 0;
  if (back() == Back::Serial) {
    ASSERT_EQ(get_attribute(s_, kAttrAsrlAvailNum, &waiting), kSuccess);
    EXPECT_EQ(waiting, 5u);
  }
  ASSERT_EQ(flush(s_, kWriteBufDiscard), kSuccess);
  ASSERT_EQ(flush(s_, kReadBufDiscard), kSuccess);
  if (back() == Back::Serial) {
    ASSERT_EQ(get_attribute(s_, kAttrAsrlAvailNum, &waiting), kSuccess);
    EXPECT_EQ(waiting, 0u);
  }
  ASSERT_EQ(write_text(s_, "NEXT?\n"), kSuccess);
  EXPECT_EQ(read_text(s_, 64, &st), "NEXT\n");
  EXPECT_EQ(st, kSuccessTermChar);
}

TEST_P(IoStreamTest, StatusByteAndTriggerAreNotOffered) {
  std::uint16_t stb = 0;
  EXPECT_EQ(read_status_byte(s_, &stb), kErrorNsupOper);
  EXPECT_EQ(assert_trigger(s_, kTriggerProtDefault), kErrorNsupOper);
  EXPECT_EQ(enable_event(s_, kEventServiceRequest, kQueue, 0), kErrorInvEvent);
  EXPECT_EQ(device_clear(s_), kSuccess);
}

TEST_P(IoStreamTest, WriteAfterThePeerClosedIsConnectionLost) {
  // Nothing read in between: only the write can find the peer gone.
  if (back() == Back::Serial) {
    bench_->pty->hangup();
  } else {
    ASSERT_TRUE(wait_event(device(), "CONNECT", sim::kHangBound));
    bench_->tcp->drop_connection();
    ASSERT_TRUE(wait_event(device(), "DISCONNECT", sim::kHangBound));
  }
  EXPECT_EQ(write_text(s_, "X\n"), kErrorConnLost);
}

INSTANTIATE_TEST_SUITE_P(IoStreamBackEnds, IoStreamTest, ::testing::Values(Back::Serial, Back::Socket),
                         [](const auto& info) { return std::string(back_name(info.param)); });

// --- A write that cannot go out ---

// Beside the simulators' COM number and the RS-232 tests' one.
constexpr int kDeafCom = kSimCom + 2;

// A peer that takes none of the bytes sent to it, so that a write fills the kernel's buffers
// and then waits: a TCP listener on the loopback interface that never accepts (the kernel
// completes the connection and holds what comes until the receive buffer is full), or a
// pseudo-terminal whose device side is never read.
class DeafPeer {
 public:
  static std::unique_ptr<DeafPeer> tcp() {
    auto peer = std::make_unique<DeafPeer>();
    peer->fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (peer->fd_ < 0 || ::bind(peer->fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(peer->fd_, 1) != 0 || ::getsockname(peer->fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return peer;
    peer->resource_ = "TCPIP::127.0.0.1::" + std::to_string(ntohs(address.sin_port)) + "::SOCKET";
    return peer;
  }
  static std::unique_ptr<DeafPeer> pty(int com) {
    auto peer = std::make_unique<DeafPeer>();
    peer->fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {0};
    if (peer->fd_ < 0 || ::grantpt(peer->fd_) != 0 || ::unlockpt(peer->fd_) != 0 ||
        ::ptsname_r(peer->fd_, name, sizeof name) != 0)
      return peer;
    register_com_port(com, name);
    peer->com_ = com;
    peer->resource_ = "ASRL" + std::to_string(com) + "::INSTR";
    return peer;
  }
  DeafPeer() = default;
  DeafPeer(const DeafPeer&) = delete;
  DeafPeer& operator=(const DeafPeer&) = delete;
  ~DeafPeer() {
    if (com_ > 0) unregister_com_port(com_);
    if (fd_ >= 0) ::close(fd_);
  }
  // Empty where the peer could not be set up.
  const std::string& resource() const { return resource_; }

 private:
  int fd_ = -1;
  int com_ = 0;
  std::string resource_;
};

// A write the peer takes nothing of ends by its time-out, in its time: not before it, and not
// waiting longer, on each stream back end (a VXI-11 write is one call that its instrument
// answers).
TEST(IoWriteTimeOut, AWriteThePeerTakesNothingOfEndsInItsTimeOutWithinItsTime) {
  // Long enough that a write waiting for twice its time-out overruns it by more than a busy
  // machine's allowance, also where that machine held the process for a quarter of the wait
  // (the holds are taken out of the time judged, and the wait's own clock runs on in them).
  constexpr AttrValue kTimeOutMs = 1500;
  static_assert(std::chrono::milliseconds(kTimeOutMs) > varnel::testing::kBusyAllowance);
  // More than the buffers of both ends of the line hold (a loopback TCP connection's grow to
  // tens of megabytes).
  const std::string bytes(std::size_t{96} << 20, 'x');
  const struct {
    const char* name;
    std::function<std::unique_ptr<DeafPeer>()> make;
  } peers[] = {
      {"a TCP peer that never accepts", [] { return DeafPeer::tcp(); }},
      {"a serial line whose other end is never read", [] { return DeafPeer::pty(kDeafCom); }},
  };
  for (const auto& p : peers) {
    SCOPED_TRACE(p.name);
    const std::unique_ptr<DeafPeer> peer = p.make();
    ASSERT_FALSE(peer->resource().empty()) << std::strerror(errno);
    Session rm = 0, s = 0;
    ASSERT_EQ(open_default_rm(&rm), kSuccess);
    ASSERT_EQ(io::open(rm, peer->resource(), kNoLock, 0, &s), kSuccess) << peer->resource();
    ASSERT_EQ(set_attribute(s, kAttrTimeout, kTimeOutMs), kSuccess);
    Status st = kSuccess;
    std::uint32_t sent = 0;
    const auto took = varnel::testing::time_call(
        [&] { st = io::write(s, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &sent); });
    io::close(rm);
    EXPECT_EQ(st, kErrorTimeout);
    EXPECT_LT(sent, bytes.size());
    EXPECT_TRUE(varnel::testing::lasted_its_time_out(took, std::chrono::milliseconds(kTimeOutMs)));
  }
}

}  // namespace
}  // namespace varnel::io::test
