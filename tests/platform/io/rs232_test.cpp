// RS-232 calls on a simulated card behind a pseudo-terminal.
#include "platform/io/rs232.h"

#include "tests/platform/io/io_bench.h"
#include "tools/fixtures/time_out_length.h"

namespace varnel::io::test {
namespace {

constexpr int kCom = 232;

class IoRs232Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(port_.ok());
    ASSERT_EQ(rs232::open_com_config(kCom, "", 9600, 1, 8, 1, 512, -1), 0);
  }
  void TearDown() override { rs232::close_com(kCom); }

  testing::ScopedTimeoutLimit limit_{kReplyTimeoutMs};  // nothing here may hang
  sim::LineDevice device_{'\n'};
  sim::PtyPort port_{device_, kCom};
};

// A pseudo-terminal keeps speed, stop bits and flow control (not data bits or parity).
TEST_F(IoRs232Test, OpenAppliesTheLineSettings) {
  sim::LineSettings line = port_.line_settings();
  EXPECT_EQ(line.baud, 9600);
  EXPECT_EQ(line.stop_bits, 1);
  EXPECT_FALSE(line.rts_cts);
  EXPECT_FALSE(line.xon_xoff);
  ASSERT_EQ(rs232::open_com_config(kCom, "", 19200, 2, 7, 2, 0, 0), 0);
  line = port_.line_settings();
  EXPECT_EQ(line.baud, 19200);
  EXPECT_EQ(line.stop_bits, 2);
}

TEST_F(IoRs232Test, BinaryBytesPassUnchanged) {
  device_.set_raw();
  const unsigned char message[] = {0xF0, 0x0D, 0x0A, 0x00};
  ASSERT_EQ(rs232::com_write(kCom, message, 3), 3);
  ASSERT_EQ(rs232::com_write_byte(kCom, 0x180), 1);  // low 8 bits only
  ASSERT_TRUE(device_.transcript().wait_received_bytes(4, sim::kHangBound));
  EXPECT_EQ(device_.transcript().received_text(), std::string("\xF0\x0D\x0A\x80", 4));
}

TEST_F(IoRs232Test, ReadReturnsWhatCameBeforeTheTimeOut) {
  device_.on("WRT=0100", sim::reply("WRT:0100\r\n"));  // 10 bytes, the card asked for 12
  ASSERT_EQ(rs232::com_write(kCom, "WRT=0100\r\n", 10), 10);
  // The reply is in before the read, which then waits out its time-out for the rest.
  ASSERT_TRUE(device_.transcript().wait_sent_bytes(10, sim::kHangBound));
  ASSERT_TRUE(port_.wait_readable(sim::kHangBound));
  ASSERT_EQ(rs232::set_com_time(kCom, 0.1), 0);
  char buf[13] = {0};
  buf[12] = '#';
  EXPECT_EQ(rs232::com_read(kCom, buf, 12), 10);
  EXPECT_EQ(rs232::last_error(), rs232::kRs232Timeout);
  EXPECT_EQ(std::string(buf, 10), "WRT:0100\r\n");
  EXPECT_EQ(buf[12], '#');
  // A silent card: nothing after the time-out set, and no error beyond it.
  int got = -1;
  const auto took = varnel::testing::time_call([&] { got = rs232::com_read(kCom, buf, 12); });
  EXPECT_EQ(got, 0);
  EXPECT_EQ(rs232::last_error(), rs232::kRs232Timeout);
  EXPECT_TRUE(varnel::testing::lasted_its_time_out(took, std::chrono::milliseconds(100)));
}

TEST_F(IoRs232Test, ReadStopsAtTheCountAndFlushDropsTheRest) {
  device_.on("RST", sim::reply("RST*\r\nEXTRA"));
  // A read that ends at its count does not wait out the time-out, so a generous one keeps
  // a slow simulator thread from passing for a short reply.
  ASSERT_EQ(rs232::set_com_time(kCom, kReplyTimeoutMs / 1000.0), 0);
  ASSERT_EQ(rs232::com_write(kCom, "RST\r\n", 5), 5);
  char buf[6];
  EXPECT_EQ(rs232::com_read(kCom, buf, 6), 6);
  EXPECT_EQ(rs232::last_error(), 0);
  // The reply went out in one write on a fresh line, so the rest came with the first six.
  EXPECT_EQ(rs232::flush_in_queue(kCom), 0);
  ASSERT_EQ(rs232::set_com_time(kCom, 0.05), 0);
  EXPECT_EQ(rs232::com_read(kCom, buf, 6), 0);
}

TEST_F(IoRs232Test, ErrorsForBadPortsAndSettings) {
  char buf[4];
  EXPECT_EQ(rs232::com_read(0, buf, 4), rs232::kRs232InvalidPort);
  EXPECT_EQ(rs232::com_write(kCom + 1, buf, 4), rs232::kRs232PortNotOpen);
  EXPECT_EQ(rs232::last_error(), rs232::kRs232PortNotOpen);
  EXPECT_EQ(rs232::set_com_time(kCom, -1.0), rs232::kRs232InvalidParameter);
  EXPECT_EQ(rs232::open_com_config(kCom, "", 9600, 5, 8, 1, 512, -1), rs232::kRs232InvalidParameter);
  EXPECT_EQ(rs232::open_com_config(kCom, "", 12345, 0, 8, 1, 512, -1), rs232::kRs232InvalidParameter);
  EXPECT_EQ(rs232::open_com_config(kCom, "", 9600, 0, 9, 1, 512, -1), rs232::kRs232InvalidParameter);
  EXPECT_EQ(rs232::open_com_config(kCom - 1, "", 9600, 0, 8, 1, 512, -1), rs232::kRs232CannotOpen);
  EXPECT_STRNE(rs232::error_text(rs232::kRs232Timeout), "");
}

TEST_F(IoRs232Test, DeviceThatDisappearsFailsTheCalls) {
  port_.hangup();
  char buf[4];
  EXPECT_EQ(rs232::com_read(kCom, buf, 4), rs232::kRs232ReadFailed);
  EXPECT_EQ(rs232::com_write(kCom, "X", 1), rs232::kRs232WriteFailed);
}

}  // namespace
}  // namespace varnel::io::test
