// The session and I/O core over a scripted I/O layer: open per link, the write protocol
// (serial acknowledgement, GPIB completion polling, TCP/IP wait), the read protocol,
// identity, status texts and close.
#include "driver/brask/core.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "driver/brask/text.h"
#include "driver/codec/state.h"
#include "platform/sys/clock.h"
#include "tests/driver/brask/fake_io.h"
#include "tests/platform/sys/fifo_guard.h"
#include "tests/platform/sys/file_size_limit.h"

namespace brask {
namespace {

using testing::FakeIoScope;
using testing::FakeRead;

constexpr long kTermChar = vio::kSuccessTermChar;

// Fixture for every core test: each test starts from load-time driver and decoder state, runs on a
// virtual clock so driver waits cost no real time, and drives the scripted I/O layer through fake.
class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    // Driver state such as OutBuffer, InBuffer, Buffer, waittime and the per-session links is
    // global, so it is reset before and after each test to keep one test's sessions out of the
    // next.
    reset_driver_to_load();
    // Only SetUp resets the decoder state; tests that open sessions then check that opening moved
    // it away from these load values.
    codec::reset_state_to_load();
  }
  void TearDown() override { reset_driver_to_load(); }

  // Opens a session on a link; the record starts empty afterwards.
  ViSession open(const char* resource) {
    ViSession vi = 0;
    // No identity reply is scripted, so opening with both flags 0 has to succeed without reading
    // one.
    EXPECT_GE(Brask_init(resource, 0, 0, &vi), 0);
    // Dropping the open's setup traffic means log, writes and reads show only the calls under
    // test.
    fake.io().clear_record();
    return vi;
  }
  // Driver waits advance the virtual clock instead of sleeping, so tests can assert exact totals
  // such as 0.08 or 16 × 0.08.
  double elapsed() { return clock_.seconds(); }

  varnel::sys::VirtualClock clock_;
  // Members are built in declaration order, so clock_ exists before it is installed here as the
  // time source for the fixture's lifetime.
  varnel::sys::ScopedClock scoped_{clock_};
  // Tests queue replies, write statuses and status bytes here before a call, and inspect log,
  // writes, attributes and closed sessions after it.
  FakeIoScope fake;
};

// Exact match against whole log entries such as "read 80" or "flush 8", so a partial text never
// counts.
bool logged(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// Open ---------------------------------------------------------------------------------

TEST_F(Core, OpenRefusesBadFlagsBeforeAnyIo) {
  ViSession vi = 7;
  // A first flag of 2 is refused with the code naming parameter 2, and a second flag of -1 with
  // the code naming parameter 3.
  EXPECT_EQ(Brask_init("ASRL1::INSTR", 2, 0, &vi), param_out_of_range(2));
  EXPECT_EQ(Brask_init("ASRL1::INSTR", 0, -1, &vi), param_out_of_range(3));
  // The empty log shows that the range checks run before the resource manager or any session is
  // opened.
  EXPECT_TRUE(fake.io().log.empty());
}

// Per link: GPIB gets timeout 2000 and service-request enabling, while serial and TCP/IP get 5000
// and a termination character. Only serial gets different buffer modes, and the lowercase "asrl3"
// is still taken as serial.
TEST_F(Core, OpenSetsUpEachLinkAndResetsTheDecoderState) {
  const struct {
    const char* resource;
    std::uint64_t timeout;
    std::uint64_t wr_mode, rd_mode;
    bool termchar, srq;
  } links[] = {
      {"GPIB0::5::INSTR", 2000, 1, 1, false, true},
      {"asrl3::INSTR", 5000, 2, 3, true, false},
      {"TCPIP::10.0.0.5::INSTR", 5000, 1, 1, true, false},
  };
  for (const auto& l : links) {
    // Resetting per link means each open must set 99 itself; a value left by the previous open
    // cannot pass.
    codec::reset_state_to_load();
    ViSession vi = 0;
    EXPECT_EQ(Brask_init(l.resource, 0, 0, &vi), 0) << l.resource;
    ASSERT_NE(vi, 0u);
    auto& a = fake.io().attributes[vi];
    EXPECT_EQ(a[vio::kAttrTimeout], l.timeout) << l.resource;
    EXPECT_EQ(a[vio::kAttrWrBufOperMode], l.wr_mode) << l.resource;
    EXPECT_EQ(a[vio::kAttrRdBufOperMode], l.rd_mode) << l.resource;
    // count() checks only whether the termination character was set, not its value.
    EXPECT_EQ(a.count(vio::kAttrTermChar) == 1, l.termchar) << l.resource;
    EXPECT_TRUE(logged(fake.io().log, "buffer 3 4000")) << l.resource;
    // The pair *ESE 1 / *SRE 48 is written only when the link enables service requests, which in
    // this table is GPIB alone.
    EXPECT_EQ(logged(fake.io().log, "write *ESE 1\r\n") && logged(fake.io().log, "write *SRE 48\r\n"), l.srq);
    // 99 is what a successful open leaves in both decoder fields; FailedOpen shows the load value
    // of last_opstatus_subtype is 0.
    EXPECT_EQ(codec::last_opstatus_subtype, 99);
    EXPECT_EQ(codec::NIC_Supp_ADSR_History.nic_c, 99);
    fake.io().clear_record();
  }
}

// If opening the session itself fails, only the resource manager is closed, vi is reset to 0, and
// the decoder is left at its load value.
TEST_F(Core, FailedOpenClosesTheManagerAndLeavesTheDecoderState) {
  fake.io().open_status = vio::kErrorRsrcNotFound;
  ViSession vi = 9;
  EXPECT_EQ(Brask_init("GPIB0::5::INSTR", 0, 0, &vi), vio::kErrorRsrcNotFound);
  EXPECT_EQ(vi, 0u);
  EXPECT_EQ(fake.io().closed.size(), 1u);
  EXPECT_EQ(codec::last_opstatus_subtype, 0);
}

TEST_F(Core, FailedAttributeClosesSessionAndManager) {
  // The serial link sets the termination character after the session exists, so this failure
  // closes both the session and the manager, giving two closes.
  fake.io().set_attribute_failures[vio::kAttrTermChar] = vio::kErrorNsupAttr;
  ViSession vi = 9;
  EXPECT_EQ(Brask_init("ASRL1::INSTR", 0, 0, &vi), vio::kErrorNsupAttr);
  EXPECT_EQ(vi, 0u);
  EXPECT_EQ(fake.io().closed.size(), 2u);
}

// With the identity flag set, any reply beginning with capital OK passes whatever follows.
// Lowercase "ok" fails with kIdentityQueryFailed and resets vi to 0.
TEST_F(Core, IdentityCheckWantsCapitalOk) {
  ViSession vi = 0;
  fake.io().reads = {{"OK whatever\n"}};
  EXPECT_GE(Brask_init("ASRL1::INSTR", 1, 0, &vi), 0);
  EXPECT_NE(vi, 0u);
  fake.io().reads = {{"ok\n"}};
  EXPECT_EQ(Brask_init("ASRL1::INSTR", 1, 0, &vi), kIdentityQueryFailed);
  EXPECT_EQ(vi, 0u);
}

TEST_F(Core, ResetOnOpenWaitsAfterTheIdentityCheck) {
  ViSession vi = 0;
  fake.io().reads = {{"OK\n"}};
  EXPECT_GE(Brask_init("TCPIP::h::INSTR", 1, 1, &vi), 0);
  // The recorded writes hold only the reset command; the identity check on this link adds nothing
  // to written().
  EXPECT_EQ(fake.io().written(), "*RST\r\n");
  EXPECT_DOUBLE_EQ(elapsed(), 0.16);  // 0.08 before the reset, 0.08 after it
}

// Write protocol -------------------------------------------------------------------------

TEST_F(Core, SerialCommandIsFlushedWrittenAndAcknowledged) {
  const ViSession vi = open("ASRL1::INSTR");
  // Serial command path: flush both buffers, write with CRLF appended, then read up to 80 bytes
  // for the acknowledgement. The read's term-char status is what the call returns.
  fake.io().reads = {{"COMMAND RECEIVED\r\n"}};
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST ADSBO"), kTermChar);
  const std::vector<std::string> expected = {"flush 8", "flush 4", "write :INST ADSBO\r\n", "read 80"};
  EXPECT_EQ(fake.io().log, expected);
  // The last command is kept in OutBuffer; the read path re-sends it after a failed read (see
  // FailedReadResends).
  EXPECT_STREQ(OutBuffer, ":INST ADSBO");
  EXPECT_DOUBLE_EQ(waittime, 0.08);  // an acknowledged command leaves it
  EXPECT_DOUBLE_EQ(elapsed(), 0.0);
}

// The acknowledgement phrase matches in any case and may start anywhere within the first 20
// characters: 19 leading dots put it at character 20 and pass, 20 dots push it to 21 and fail. A
// leading "\x15" gives kNak even when the phrase follows, and any other text gives kNotInThisMode.
TEST_F(Core, SerialAcknowledgementRules) {
  const struct {
    std::string ack;
    long status;
  } cases[] = {
      {"command received\r\n", kTermChar},
      {"    COMMAND RECEIVED\r\n", kTermChar},                        // starts at character 5
      {std::string(19, '.') + "COMMAND RECEIVED\n", kTermChar},       // starts at character 20
      {std::string(20, '.') + "COMMAND RECEIVED\n", kNotInThisMode},  // character 21
      {"\x15"
       "COMMAND RECEIVED\r\n",
       kNak},
      {"ERROR\r\n", kNotInThisMode},
  };
  const ViSession vi = open("ASRL1::INSTR");
  for (const auto& c : cases) {
    fake.io().reads = {{c.ack}};
    EXPECT_EQ(Brask_writeInstrData(vi, ":INST:PORT DIR"), c.status) << c.ack;
  }
}

TEST_F(Core, SerialRetriesOnceAfterAFailedWriteOrAcknowledgement) {
  const ViSession vi = open("ASRL1::INSTR");
  // A failed write is retried once; the fake records one write, and the queued acknowledgement
  // still completes the command.
  fake.io().write_statuses = {vio::kErrorIo};
  fake.io().reads = {{"COMMAND RECEIVED\n"}};
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST:PORT ANT"), kTermChar);
  EXPECT_EQ(fake.io().writes.size(), 1u);

  fake.io().clear_record();
  // A failed acknowledgement read repeats the whole sequence, both flush and write, so the log has
  // two "flush 8" entries and two writes.
  fake.io().reads = {{"", vio::kErrorTimeout}, {"COMMAND RECEIVED\n"}};
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST:PORT ANT"), kTermChar);
  EXPECT_EQ(fake.io().writes.size(), 2u);
  EXPECT_EQ(std::count(fake.io().log.begin(), fake.io().log.end(), "flush 8"), 2);

  fake.io().clear_record();
  // If the acknowledgement read fails on both attempts, the timeout is returned after exactly two
  // writes; there is no third attempt.
  fake.io().reads = {};  // silence twice
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST:PORT ANT"), vio::kErrorTimeout);
  EXPECT_EQ(fake.io().writes.size(), 2u);
}

TEST_F(Core, SerialQueryReadsNoAcknowledgementAndWaits) {
  const ViSession vi = open("ASRL1::INSTR");
  // A serial query skips the acknowledgement and waits the current waittime (0.08 on the clock),
  // then raises waittime to 0.1 for later calls.
  waittime = 0.08;
  fake.io().reads = {{"PORT=DIR\r\n"}};
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST:PORT?"), 0);
  EXPECT_FALSE(logged(fake.io().log, "read 80"));
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  EXPECT_DOUBLE_EQ(waittime, 0.1);
  EXPECT_EQ(fake.io().reads.size(), 1u);  // the reply waits for the caller
}

TEST_F(Core, SerialFlushFailureIsReturnedAtOnce) {
  const ViSession vi = open("ASRL1::INSTR");
  // A flush failure ends the call with that status before anything is written.
  fake.io().flush_status = vio::kErrorIo;
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST:PORT DIR"), vio::kErrorIo);
  EXPECT_TRUE(fake.io().writes.empty());
}

TEST_F(Core, GpibCommandPollsEventSummaryUntilItIsSet) {
  const ViSession vi = open("GPIB0::5::INSTR");
  // GPIB command: after the writes, the status byte is polled once per waittime until bit 0x20
  // appears. Fifteen zeros and then 0x20 make 16 polls, or 1.28 s at 0.08.
  waittime = 0.08;
  fake.io().status_bytes.assign(15, 0);
  fake.io().status_bytes.push_back(0x20);  // on the 16th poll
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST ADSBO"), 0);
  // The event status register is read first, so a bit latched by an earlier command is gone.
  EXPECT_EQ(fake.io().written(), "*ESR?\r\n:INST ADSBO\r\n*OPC\r\n");
  EXPECT_EQ(fake.io().stb_polls, 16);
  EXPECT_NEAR(elapsed(), 16 * 0.08, 1e-9);
  // Completion polling leaves waittime at 0.06, whether or not the bit came.
  EXPECT_DOUBLE_EQ(waittime, 0.06);
}

TEST_F(Core, GpibWithoutCompletionGivesItsOwnCode) {
  const ViSession vi = open("GPIB0::5::INSTR");
  // 16 polls is the limit. A status byte that never shows 0x20 ends in kNoCompletion after 16 ×
  // waittime.
  fake.io().status_bytes.assign(20, 0x10);  // message available is not what a command waits for
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST ADSBO"), kNoCompletion);
  EXPECT_EQ(fake.io().stb_polls, 16);
  EXPECT_DOUBLE_EQ(waittime, 0.06);
}

TEST_F(Core, GpibQueryWaitsForMessageAvailable) {
  const ViSession vi = open("GPIB0::5::INSTR");
  // A query polls for 0x10 instead: the first poll's 0x20 does not end it, and the second poll's
  // 0x10 does, giving 2 polls.
  fake.io().status_bytes = {0x20, 0x10};
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST?"), 0);
  EXPECT_EQ(fake.io().stb_polls, 2);
}

TEST_F(Core, GpibBufferResetSendsNoCompletionRequest) {
  const ViSession vi = open("GPIB0::5::INSTR");
  waittime = 0.08;
  // This buffer-reset command is written alone, with no *ESR? or *OPC and no polling, and waittime
  // stays as it was.
  EXPECT_EQ(Brask_writeInstrData(vi, ":SYST:RES:CBUF"), 0);
  EXPECT_EQ(fake.io().written(), ":SYST:RES:CBUF\r\n");
  EXPECT_EQ(fake.io().stb_polls, 0);
  EXPECT_DOUBLE_EQ(waittime, 0.08);
}

TEST_F(Core, TcpipWritesWaitAndRetryTheWriteOnce) {
  const ViSession vi = open("TCPIP::10.0.0.5::INSTR");
  waittime = 0.08;
  // On TCP/IP a lost connection on the first write causes one retry; written() shows the command
  // once. The call then waits 0.08 and raises waittime to 0.1, the same as a serial query.
  fake.io().write_statuses = {vio::kErrorConnLost};
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST:PORT ANT"), 0);
  EXPECT_EQ(fake.io().written(), ":INST:PORT ANT\r\n");
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);
  EXPECT_DOUBLE_EQ(waittime, 0.1);
}

TEST_F(Core, EachSessionKeepsItsOwnProtocol) {
  const ViSession serial = open("ASRL1::INSTR");
  // The protocol is stored per session, so the serial session still reads its acknowledgement
  // after a TCP/IP session is opened later.
  const ViSession lan = open("TCPIP::10.0.0.5::INSTR");  // opened last
  fake.io().reads = {{"COMMAND RECEIVED\n"}};
  EXPECT_EQ(Brask_writeInstrData(serial, ":INST ADSBO"), kTermChar);
  EXPECT_TRUE(logged(fake.io().log, "read 80"));
  fake.io().clear_record();
  EXPECT_EQ(Brask_writeInstrData(lan, ":INST ADSBO"), 0);
  EXPECT_FALSE(logged(fake.io().log, "read 80"));
}

TEST_F(Core, OverlongCommandIsRefused) {
  const ViSession vi = open("TCPIP::h::INSTR");
  // 197 characters are the longest command accepted; one more is refused as parameter 2 out of
  // range.
  EXPECT_EQ(Brask_writeInstrData(vi, std::string(198, 'A').c_str()), param_out_of_range(2));
  EXPECT_EQ(Brask_writeInstrData(vi, std::string(197, 'A').c_str()), 0);
}

// Read protocol --------------------------------------------------------------------------

TEST_F(Core, ReadCutsAtLineFeedAndSplits) {
  const ViSession vi = open("TCPIP::h::INSTR");
  copy_bounded(OutBuffer, ":INST:SREC?");
  // Everything after the first LF is dropped. got counts the 15 characters before it, CR included,
  // and the read's kSuccessMaxCount status passes through. The values after each '=' are split at
  // ';' into Buffer[0] and Buffer[1].
  fake.io().reads = {{"STAT=ON;DEL=12\r\nrest"}};
  std::int32_t got = -1;
  EXPECT_EQ(Brask_readInstrData(vi, 100, InBuffer, &got), vio::kSuccessMaxCount);
  EXPECT_EQ(got, 15);
  EXPECT_STREQ(InBuffer, "STAT=ON;DEL=12\r");
  EXPECT_STREQ(Buffer[0], "ON");
  EXPECT_STREQ(Buffer[1], "12");
}

TEST_F(Core, ReadRefusals) {
  const ViSession vi = open("TCPIP::h::INSTR");
  copy_bounded(OutBuffer, ":INST?");
  const struct {
    std::string reply;
    long status;
  } cases[] = {
      {"MODE=ADSBO\r", kNotInThisMode},  // no LF
      {"\x15\r\n", kNak},
      {":INST?\n", kEchoedCommand},  // the command came back
      {":INST?\r\n", kTermChar},     // the CR makes it differ
  };
  for (const auto& c : cases) {
    copy_bounded(Buffer[0], "old");
    fake.io().reads = {{c.reply}};
    std::int32_t got = 0;
    EXPECT_EQ(Brask_readInstrData(vi, 100, InBuffer, &got), c.status) << c.reply;
    EXPECT_STREQ(Buffer[0], "") << c.reply;
  }
}

TEST_F(Core, FailedReadResendsTheLastCommandAndReadsOnceMore) {
  const ViSession vi = open("TCPIP::h::INSTR");
  copy_bounded(OutBuffer, ":INST?");
  // A failed read re-sends OutBuffer and reads once more; here the second reply is parsed as
  // usual.
  fake.io().reads = {{"", vio::kErrorTimeout}, {"MODE=ADSBO\r\n"}};
  std::int32_t got = 0;
  EXPECT_EQ(Brask_readInstrData(vi, 100, InBuffer, &got), kTermChar);
  EXPECT_EQ(fake.io().written(), ":INST?\r\n");
  EXPECT_STREQ(Buffer[0], "ADSBO");

  fake.io().clear_record();
  // When both reads fail, their status is returned after exactly one re-send.
  fake.io().reads = {};
  EXPECT_EQ(Brask_readInstrData(vi, 100, InBuffer, &got), vio::kErrorTimeout);
  EXPECT_EQ(fake.io().writes.size(), 1u);
}

TEST_F(Core, ReadLeavesATerminatedTextWithinTheSizeOnEveryPath) {
  const ViSession vi = open("TCPIP::h::INSTR");
  copy_bounded(OutBuffer, ":INST:PORT?");
  const struct {
    std::vector<FakeRead> reads;
    std::int32_t size;
    long status;
    std::string text;  // what the caller's buffer holds up to its terminator
  } cases[] = {
      {{{"PORT=DIR"}}, 63, kNotInThisMode, "PORT=DIR"},             // no LF
      {{{"PORT=DIRECT"}}, 8, kNotInThisMode, "PORT=DI"},            // no LF and the buffer full
      {{}, 8, vio::kErrorTimeout, ""},                              // both reads fail
      {{{"xyz", vio::kErrorTimeout}}, 8, vio::kErrorTimeout, ""},  // a part came, then nothing
  };
  for (const auto& c : cases) {
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    fake.io().reads.assign(c.reads.begin(), c.reads.end());
    std::int32_t got = -1;
    EXPECT_EQ(Brask_readInstrData(vi, c.size, buffer, &got), c.status) << c.text;
    EXPECT_LT(strnlen(buffer, sizeof buffer), static_cast<std::size_t>(c.size)) << c.text;
    EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), c.text);
  }
  char untouched[4] = {'x', 'x', 'x', 'x'};
  fake.io().reads = {{"A=1"}};
  // Size 0 leaves the caller's buffer untouched, and a null count pointer is accepted.
  EXPECT_EQ(Brask_readInstrData(vi, 0, untouched, nullptr), kNotInThisMode);
  EXPECT_EQ(std::string(untouched, 4), "xxxx");
}

// Identity, options, reset, status texts, close ---------------------------------------------

TEST_F(Core, IdentityIsSplitAndTrimmed) {
  const ViSession vi = open("TCPIP::h::INSTR");
  // The *IDN? reply is split at commas into four fields, with spaces trimmed at both ends ("Brask
  // 1000 " becomes "Brask 1000") and inner spaces kept.
  fake.io().reads = {{"Maker, Brask 1000 ,SN1234,FW 2.1\r\n"}};
  char mfg[100], desc[100], sn[100], fw[100];
  EXPECT_EQ(Brask_read_IDN(vi, mfg, desc, sn, fw), 0);
  EXPECT_STREQ(mfg, "Maker");
  EXPECT_STREQ(desc, "Brask 1000");
  EXPECT_STREQ(sn, "SN1234");
  EXPECT_STREQ(fw, "FW 2.1");
  EXPECT_EQ(fake.io().written(), "*IDN?\r\n");
  // After the query the timeout is back at 5000, the value this TCP/IP session was opened with.
  EXPECT_EQ(fake.io().attributes[vi][vio::kAttrTimeout], 5000u);
}

TEST_F(Core, IdentityWithTwoCommasIsAConfigurationError) {
  const ViSession vi = open("TCPIP::h::INSTR");
  // With only three fields the call returns kConfigurationError, the first fields stay filled and
  // firmware is emptied.
  fake.io().reads = {{"Maker,Brask,SN1\r\n"}};
  char mfg[100] = "x", desc[100] = "x", sn[100] = "x", fw[100] = "old";
  EXPECT_EQ(Brask_read_IDN(vi, mfg, desc, sn, fw), kConfigurationError);
  EXPECT_STREQ(mfg, "Maker");
  EXPECT_STREQ(desc, "Brask");
  EXPECT_STREQ(fw, "");
}

TEST_F(Core, FailedIdentityQueryRestoresTheTimeout) {
  const ViSession vi = open("GPIB0::3::INSTR");
  // On GPIB the query and its one re-send each need a message-available status byte before the
  // read.
  fake.io().status_bytes = {0x10, 0x10};  // the query and its one re-send complete
  fake.io().reads = {};
  char t[100] = "keep";
  EXPECT_EQ(Brask_read_IDN(vi, t, t, t, t), vio::kErrorTimeout);
  // A failed identity query still restores GPIB's 2000 timeout and leaves every output text
  // unchanged.
  EXPECT_EQ(fake.io().attributes[vi][vio::kAttrTimeout], 2000u);
  EXPECT_STREQ(t, "keep");
}

TEST_F(Core, OptionsAreTokensAnywhere) {
  const ViSession vi = open("TCPIP::h::INSTR");
  // Option names match as comma-separated tokens in any case and any order. Each flag becomes 1 if
  // its token is present and 0 otherwise, overwriting the 9s.
  fake.io().reads = {{"OPT=int,adsbo,TM5\r\n"}};
  short tm5 = 9, inter = 9, im5 = 9, tac = 9, adsbo = 9;
  EXPECT_GE(Brask_read_OPT(vi, &tm5, &inter, &im5, &tac, &adsbo), 0);
  EXPECT_EQ(tm5, 1);
  EXPECT_EQ(inter, 1);
  EXPECT_EQ(im5, 0);
  EXPECT_EQ(tac, 0);
  EXPECT_EQ(adsbo, 1);
}

TEST_F(Core, ResetWritesStraightAndRestartsTheDecoder) {
  const ViSession vi = open("ASRL1::INSTR");
  codec::last_opstatus_subtype = 1;
  // Reset writes *RST directly, even on serial (no flush, no acknowledgement read), waits 0.08,
  // and puts the decoder back to 99.
  EXPECT_EQ(Brask_reset(vi), 0);
  EXPECT_EQ(fake.io().written(), "*RST\r\n");
  EXPECT_FALSE(logged(fake.io().log, "read 80"));
  EXPECT_EQ(codec::last_opstatus_subtype, 99);
  EXPECT_DOUBLE_EQ(elapsed(), 0.08);

  codec::last_opstatus_subtype = 1;
  fake.io().write_statuses = {vio::kErrorIo};
  // When the reset write fails, that status is returned and the decoder state is left alone.
  EXPECT_EQ(Brask_reset(vi), vio::kErrorIo);
  EXPECT_EQ(codec::last_opstatus_subtype, 1);
}

TEST_F(Core, StatusTexts) {
  char m[256];
  EXPECT_EQ(Brask_errorMessage(1, vio::kErrorTimeout, m), 0);
  EXPECT_STREQ(m, "Timeout expired before operation completed.");
  // Parameter codes carry their number into the text, and codes without a known text return
  // kWarnUnknownStatus with the code in hex.
  EXPECT_EQ(Brask_errorMessage(1, param_out_of_range(11), m), 0);
  EXPECT_STREQ(m, "ERROR: Parameter 11 out of range");
  EXPECT_EQ(Brask_errorMessage(1, kNotInThisMode, m), 0);
  EXPECT_STREQ(m, "ERROR: Command not allowed in this mode");
  EXPECT_EQ(Brask_errorMessage(1, kNak, m), 0);
  EXPECT_STREQ(m, "ERROR: Instrument answered NAK");
  EXPECT_EQ(Brask_errorMessage(1, kNoCompletion, m), 0);
  EXPECT_STREQ(m, "ERROR: Operation not completed by the instrument");
  EXPECT_EQ(Brask_errorMessage(1, code32(0xBFFC0999), m), vio::kWarnUnknownStatus);
  EXPECT_STREQ(m, "Unknown Error 0xBFFC0999");
  // Both unsupported calls return their own codes without touching the null output pointers.
  EXPECT_EQ(Brask_selfTest(1, nullptr, nullptr), kSelfTestNotSupported);
  EXPECT_EQ(Brask_errorQuery(1, nullptr, nullptr), kErrorQueryNotSupported);
}

TEST_F(Core, StatusCodesCountByTheirLow32Bits) {
  // 0xBFFC09F2 written as a number stays positive in a 64-bit long.
  const struct {
    long code;
    long status;
    const char* text;
  } cases[] = {
      {0xBFFC09F2L, 0, "ERROR: Instrument answered NAK"},
      {0xBFFF0015L, 0, "Timeout expired before operation completed."},
      {0x1BFFC0005L, 0, "ERROR: Parameter 5 out of range"},
      {0xBFFC0999L, vio::kWarnUnknownStatus, "Unknown Error 0xBFFC0999"},
  };
  // Only the low 32 bits count: 0x1BFFC0005 has a higher bit set and still reads as the
  // parameter-5 code.
  for (const auto& c : cases) {
    char m[256];
    EXPECT_EQ(Brask_errorMessage(1, c.code, m), c.status) << c.text;
    EXPECT_STREQ(m, c.text);
  }
}

TEST_F(Core, GpibCloseStillClosesWhenTheEventDisableFails) {
  const ViSession vi = open("GPIB0::3::INSTR");
  // Close continues after the event disable fails: it returns that error and still closes both the
  // session and the manager.
  fake.io().disable_event_status = vio::kErrorInvEvent;
  EXPECT_EQ(Brask_close(vi), vio::kErrorInvEvent);
  EXPECT_EQ(fake.io().closed.size(), 2u);  // the session and its manager
}

TEST_F(Core, CloseForgetsTheSessionsLink) {
  const ViSession vi = open("ASRL1::INSTR");
  // After close the handle no longer maps to the serial link, so a write on it skips the flush and
  // acknowledgement and returns 0.
  EXPECT_EQ(Brask_close(vi), 0);
  fake.io().clear_record();
  EXPECT_EQ(Brask_writeInstrData(vi, ":INST ADSBO"), 0);
  EXPECT_FALSE(logged(fake.io().log, "flush 8"));
}

TEST_F(Core, ServiceRequestWaitReadsTheStatusByteAndDisablesTheEvent) {
  const ViSession vi = open("GPIB0::3::INSTR");
  // The status byte read after the event arrives is returned through stb, and the event context is
  // closed.
  fake.io().status_bytes = {0x50};
  short stb = 0;
  EXPECT_EQ(Brask_waitOnVisaEvent(vi, vio::kEventServiceRequest, 1000, &stb), 0);
  EXPECT_EQ(stb, 0x50);
  EXPECT_EQ(fake.io().closed, std::vector<vio::Session>{999});  // the event context
  EXPECT_TRUE(logged(fake.io().log, "disable 0x3FFF200B 1"));

  fake.io().wait_status = vio::kErrorTimeout;
  // A failed wait returns its status unchanged.
  EXPECT_EQ(Brask_waitOnVisaEvent(vi, vio::kEventServiceRequest, 10, &stb), vio::kErrorTimeout);
}

TEST_F(Core, FileTransfersGoInBlocksOf512) {
  const ViSession vi = open("TCPIP::h::INSTR");
  const std::string path = ::testing::TempDir() + "brask_block.bin";
  // The file read takes 512-byte blocks until the term-char reply: 512 + 101 = 613 bytes, ending
  // with that reply's status.
  fake.io().reads = {{std::string(512, 'a'), vio::kSuccessMaxCount}, {std::string(100, 'b') + "\n"}};
  std::int32_t count = 0;
  EXPECT_EQ(Brask_readToFile(vi, path.c_str(), 700, &count), vio::kSuccessTermChar);
  EXPECT_EQ(count, 613);

  fake.io().clear_record();
  // Writing the 613 bytes back gives one full 512-byte block and a 101-byte remainder.
  EXPECT_EQ(Brask_writeFromFile(vi, path.c_str(), 613, &count), 0);
  EXPECT_EQ(count, 613);
  ASSERT_EQ(fake.io().writes.size(), 2u);
  EXPECT_EQ(fake.io().writes[0].size(), 512u);
  EXPECT_EQ(fake.io().writes[1].size(), 101u);
  EXPECT_DOUBLE_EQ(elapsed(), 2.0);
  EXPECT_TRUE(logged(fake.io().log, "set 0x3FFF0016=0"));
  std::remove(path.c_str());

  // A path in a missing folder gives kFileOpen in either direction.
  EXPECT_EQ(Brask_readToFile(vi, "/nonexistent-dir/x.bin", 10, &count), kFileOpen);
  EXPECT_EQ(Brask_writeFromFile(vi, "/nonexistent-dir/x.bin", 10, &count), kFileOpen);
}

// A dump onto a full disk (a file-size limit: a file takes what fits and the write that goes
// past it fails, inside the second block) is never reported as done: the failed-write code
// and the count of the bytes written; the old 4,092-byte dump it was to replace stays byte
// for byte.
TEST_F(Core, ADumpOntoAFullDiskFails) {
  const ViSession vi = open("TCPIP::h::INSTR");
  const std::string path = ::testing::TempDir() + "brask_full_" + std::to_string(::getpid()) + ".bin";
  std::string old(4092, '\0');
  // A repeating pattern makes any change to the old dump's bytes show up in the comparison.
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i % 251);
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f && std::fwrite(old.data(), 1, old.size(), f) == old.size() && std::fclose(f) == 0);
  }
  fake.io().reads = {{std::string(512, 'a'), vio::kSuccessMaxCount}, {std::string(100, 'b') + "\n"}};
  std::int32_t count = -1;
  long status = 0;
  {
    // The limit sits inside the second block (512..613), so the first block fits and the second
    // write fails.
    const varnel::testing::FileSizeLimit full(600);
    status = Brask_readToFile(vi, path.c_str(), 700, &count);
  }
  EXPECT_EQ(status, kFileWrite);
  // 600 is the byte count that fit under the limit, not the 613 received.
  EXPECT_EQ(count, 600);
  std::string kept(5000, '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  kept.resize(std::fread(kept.data(), 1, kept.size(), f));
  std::fclose(f);
  // The target still holds the old 4,092 bytes, not the partial new dump.
  EXPECT_TRUE(kept == old) << kept.size() << " bytes";
  std::remove(path.c_str());
}

// Either transfer refuses a file that is not a regular one (a FIFO without a partner, a
// folder, a link to the FIFO) at once and before any I/O; the FIFO stays a FIFO.
TEST_F(Core, FileTransfersRefuseWhatIsNotARegularFileWithoutWaiting) {
  const ViSession vi = open("TCPIP::h::INSTR");
  const std::string dir = ::testing::TempDir() + "brask_fifo_" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string fifo = dir + "/dump.fifo", folder = dir + "/folder", link = dir + "/link";
  ASSERT_TRUE(varnel::testing::make_fifo(fifo));
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
  fake.io().clear_record();
  for (const std::string& target : {fifo, folder, link}) {
    SCOPED_TRACE(target);
    long read_status = 0, write_status = 0;
    std::int32_t count = -1;
    // Opening a FIFO with no partner could block, so the calls run under a guard that fails the
    // test if they wait.
    ASSERT_TRUE(varnel::testing::returns_without_waiting(fifo, [&] {
      read_status = Brask_readToFile(vi, target.c_str(), 10, &count);
      write_status = Brask_writeFromFile(vi, target.c_str(), 10, &count);
    }));
    EXPECT_EQ(read_status, kFileOpen);
    EXPECT_EQ(write_status, kFileOpen);
    // count is set to 0 even when the file is refused.
    EXPECT_EQ(count, 0);
  }
  EXPECT_TRUE(fake.io().writes.empty());
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // The link is removed before its target, and the folder is removed last, once it is empty.
  for (const std::string& p : {link, fifo, folder, dir}) std::remove(p.c_str());
}

TEST(RangeTests, BoundsAreInclusive) {
  // Bounds are inclusive. The boolean check accepts 1 and refuses 2, a value just past 50.0 passes
  // within the tolerance while 50.01 does not, and NaN always fails.
  EXPECT_EQ(Brask_invalidViBooleanRange(1), 0);
  EXPECT_EQ(Brask_invalidViBooleanRange(2), 1);
  EXPECT_EQ(Brask_invalidViInt16Range(60, 1, 60), 0);
  EXPECT_EQ(Brask_invalidViInt16Range(61, 1, 60), 1);
  EXPECT_EQ(Brask_invalidViUInt8Range(0, 1, 2), 1);
  EXPECT_EQ(Brask_invalidViReal64Range(-50.0, -50.0, 50.0), 0);
  EXPECT_EQ(Brask_invalidViReal64Range(50.0000000000001, -50.0, 50.0), 0);  // within tolerance
  EXPECT_EQ(Brask_invalidViReal64Range(50.01, -50.0, 50.0), 1);
  EXPECT_EQ(Brask_invalidViReal64Range(std::nan(""), -50.0, 50.0), 1);
}

TEST(RangeTests, NonFiniteValuesAreOutOfEveryRealRange) {
  const double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double min, max;
  } ranges[] = {{-50.0, 50.0}, {0.0, 1e300}, {-1e300, 0.0}, {-kInf, kInf}};
  for (const auto& r : ranges) {
    for (double v : {kInf, -kInf, std::nan("")}) {
      // Non-finite values fail even for the range from -inf to inf, and the float check does the
      // same.
      EXPECT_EQ(Brask_invalidViReal64Range(v, r.min, r.max), 1) << v << " in " << r.min << ".." << r.max;
      EXPECT_EQ(Brask_invalidViReal32Range(static_cast<float>(v), static_cast<float>(r.min),
                                           static_cast<float>(r.max)),
                1)
          << v;
    }
  }
  // The tolerance follows the bound: a large value is not let in by its own size.
  EXPECT_EQ(Brask_invalidViReal64Range(1e15, -50.0, 50.0), 1);
  EXPECT_EQ(Brask_invalidViReal64Range(-1e15, -50.0, 50.0), 1);
  // Just above 1e300 passes, because the tolerance scales with the bound of 1e300.
  EXPECT_EQ(Brask_invalidViReal64Range(1e300 * 1.000000000000001, 0.0, 1e300), 0);
}

}  // namespace
}  // namespace brask
