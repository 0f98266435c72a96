// The same behaviour over the three back ends: serial on a pseudo-terminal, raw TCP and
// VXI-11 on the loopback interface.
#include <chrono>
#include <cstring>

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
    ASSERT_EQ(set_attribute(s_, kAttrTimeout, c.expected[column()] == kErrorTimeout ? kShortTimeoutMs : kReplyTimeoutMs), kSuccess);
    const std::size_t sent = device().transcript().sent_text().size();
    ASSERT_EQ(write_text(s_, "Q?\n"), kSuccess);
    ASSERT_TRUE(bench_->wait_delivered(sent + c.reply.size()));
    Status st;
    EXPECT_EQ(read_text(s_, c.count, &st), c.first);
    EXPECT_EQ(st, c.expected[column()]);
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
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, kShortTimeoutMs), kSuccess);
  ASSERT_EQ(write_text(s_, "NOTHING?\n"), kSuccess);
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
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, kShortTimeoutMs), kSuccess);
  ASSERT_EQ(write_text(s_, "SLOW?\n"), kSuccess);
  Status st;
  EXPECT_EQ(read_text(s_, 64, &st), "");
  EXPECT_EQ(st, kErrorTimeout);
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
  ASSERT_EQ(set_attribute(s_, kAttrTimeout, kReplyTimeoutMs), kSuccess);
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

}  // namespace
}  // namespace varnel::io::test
