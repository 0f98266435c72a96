// Both meter drivers against their simulators on VXI-11: every command's bytes, the
// replies' parsing and the failures.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/testsys/dmm/hp34401a.h"
#include "driver/testsys/dmm/hp3478a.h"
#include "driver/testsys/abort_flag.h"
#include "platform/io/session.h"
#include "tests/driver/testsys/answering_operator.h"
#include "tests/driver/testsys/meter_fixture.h"
#include "tests/platform/sys/fifo_guard.h"
#include "tests/platform/sys/file_size_limit.h"

namespace quorvin {
namespace {

using testing::AnsweringOperator;
using testing::MeterBench;
using varnel::io::make_status;

// One table row: a call made on the open session, the status it must return and the exact writes
// the simulator must receive in order. Because an empty list means nothing may be written, the
// failing rows show that each parameter check happens before any byte reaches the meter.
struct CommandCase {
  const char* name;
  std::function<Status(Session)> call;
  Status status;
  std::vector<std::string> sent;  // empty: nothing may be written
};

// Each test gets its own bench (server, simulator, virtual clock) and a session opened with the
// second argument 1, the mode the open test shows refusing a meter that reports another identity,
// and without a reset.
class Meter34401 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.server.ok());
    ASSERT_EQ(hp34401a_init(bench.resource().c_str(), 1, 0, &vi), 0);
    // Drains what the open sent, so each test's command lists hold only its own traffic.
    bench.take_commands();
  }
  void TearDown() override {
    // vi stays 0 when the open in SetUp failed, so close is only called on a session that exists.
    if (vi) hp34401a_close(vi);
  }
  MeterBench<varnel::sim::MeterSim34401> bench;
  Session vi = 0;
};

TEST_F(Meter34401, CommandsToBytes) {
  // The rows show the order of the checks: a frequency range of 2.9 is refused in manual range but
  // not looked at in auto range (sent as "AUTO,MAX"), ratio accepts a negative range, continuity
  // ignores its range, and a NaN range is refused like any other out-of-range value.
  const CommandCase cases[] = {
      {"conf manual", [](Session v) { return hp34401a_conf(v, 1, 0, 10.0, 1); }, 0, {":CONF:VOLT 10.000000,DEF\r\n"}},
      {"conf frequency below its range", [](Session v) { return hp34401a_conf(v, 7, 0, 2.9, 0); },
       make_status(0xBFFC0004), {}},
      {"conf auto range skips the range", [](Session v) { return hp34401a_conf(v, 7, 1, 2.9, 0); }, 0,
       {":CONF:FREQ AUTO,MAX\r\n"}},
      {"conf ratio never checks its range", [](Session v) { return hp34401a_conf(v, 2, 0, -5.0, 2); }, 0,
       {":CONF:VOLT:RAT -5.000000,MIN\r\n"}},
      {"conf continuity", [](Session v) { return hp34401a_conf(v, 9, 0, 1e9, 1); }, 0, {":CONF:CONT\r\n"}},
      {"conf function 11", [](Session v) { return hp34401a_conf(v, 11, 1, 0, 1); }, make_status(0xBFFC0002), {}},
      {"conf resolution 3", [](Session v) { return hp34401a_conf(v, 1, 1, 0, 3); }, make_status(0xBFFC0005), {}},
      {"conf range NaN", [](Session v) { return hp34401a_conf(v, 1, 0, std::nan(""), 1); },
       make_status(0xBFFC0004), {}},
      {"trigger auto delay", [](Session v) { return hp34401a_confTrig(v, 2, 1, 0.5, 1, 1); }, 0,
       {":TRIG:SOUR BUS;COUN 1;DEL:AUTO ON;:SAMP:COUN 1\r\n"}},
      {"trigger with delay", [](Session v) { return hp34401a_confTrig(v, 0, 0, 1e-6, 10, 5); }, 0,
       {":TRIG:SOUR IMM;DEL 0.000001;COUN 10;:SAMP:COUN 5\r\n"}},
      {"trigger count 50001", [](Session v) { return hp34401a_confTrig(v, 0, 0, 0, 50001, 1); },
       make_status(0xBFFC0005), {}},
      {"integration of frequency", [](Session v) { return hp34401a_confIntegratTime(v, 7, 1.0); },
       make_status(0xBFFC0002), {}},
      {"integration of ohms", [](Session v) { return hp34401a_confIntegratTime(v, 5, 10); }, 0,
       {":RES:NPLC 10.000000\r\n"}},
      {"integration 0.01 cycles", [](Session v) { return hp34401a_confIntegratTime(v, 1, 0.01); },
       make_status(0xBFFC0003), {}},
      {"aperture of period", [](Session v) { return hp34401a_confAperTime(v, 8, 0.1); }, 0, {":PER:APER 0.100000\r\n"}},
      {"misc in three writes", [](Session v) { return hp34401a_confMisc(v, 2, 200, 0); }, 0,
       {":ZERO:AUTO ONCE\r\n", ":INP:IMP:AUTO OFF\r\n", ":DET:BAND 200.000000\r\n"}},
      {"beep now", [](Session v) { return hp34401a_beeper(v, 1, 1); }, 0, {"SYST:BEEP:STAT ON;:SYST:BEEP\r\n"}},
      {"math limit", [](Session v) { return hp34401a_actMathOp(v, 4, 1); }, 0, {":CALC:FUNC LIM;STAT 1\r\n"}},
      {"display text", [](Session v) { return hp34401a_display(v, 1, "HELLO", 0); }, 0,
       {":DISP:TEXT \"HELLO\";:DISP:STAT 1\r\n"}},
      {"display clear", [](Session v) { return hp34401a_display(v, 0, "", 1); }, 0,
       {":DISP:TEXT:CLE;:DISP:STAT 0\r\n"}},
      {"display 13 characters, also when clearing",
       [](Session v) { return hp34401a_display(v, 1, "ABCDEFGHIJKLM", 1); }, make_status(0xBFFC0003), {}},
      {"dBm reference 8001", [](Session v) { return hp34401a_confDbmMeas(v, 8001); }, make_status(0xBFFC0002), {}},
      {"limits", [](Session v) { return hp34401a_confLimitTest(v, 2.5, -1); }, 0,
       {":CALC:LIM:UPP 2.500000;LOW -1.000000\r\n"}},
      {"secure", [](Session v) { return hp34401a_calSecure(v, "HP034401", 1); }, 0, {":CAL:SEC:STAT 1,HP034401\r\n"}},
      {"stamp of 41 characters",
       [](Session v) { return hp34401a_calStamp(v, "12345678901234567890123456789012345678901"); },
       make_status(0xBFFC0002), {}},
      {"software trigger", [](Session v) { return hp34401a_softTrig(v); }, 0, {"*TRG\r\n"}},
  };
  // The commands are drained right after each call, so a row's expected list can never pick up
  // bytes from the row before; SCOPED_TRACE names the failing row.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(vi), c.status);
    EXPECT_EQ(bench.take_commands(), c.sent);
  }
}

TEST_F(Meter34401, ReadingsAndReplies) {
  bench.sim.queue_reading(1.25);
  double reading = 0;
  // The single measurement returns the first queued reading.
  EXPECT_EQ(hp34401a_singleMeas(vi, &reading), 0);
  EXPECT_DOUBLE_EQ(reading, 1.25);

  // Three triggers of two samples: six readings, and the caller's time-out comes back.
  ASSERT_EQ(hp34401a_confTrig(vi, 0, 1, 0, 3, 2), 0);
  // Three triggers of two samples each call for exactly six queued readings; fewer would leave the
  // read waiting.
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) bench.sim.queue_reading(v);
  // The caller's time-out is set to an odd value before the call, so the check after it can tell a
  // restored value from any default.
  varnel::io::set_attribute(vi, varnel::io::kAttrTimeout, 4321);
  short count = 0;
  double readings[6] = {};
  // The 5000 passed here is the time-out multiMeas works with; the check on timeout below shows
  // the caller's own value is back afterwards.
  EXPECT_EQ(hp34401a_multiMeas(vi, 5000, &count, readings), 0);
  EXPECT_EQ(count, 6);
  EXPECT_DOUBLE_EQ(readings[5], 6.0);
  varnel::io::AttrValue timeout = 0;
  varnel::io::get_attribute(vi, varnel::io::kAttrTimeout, &timeout);
  EXPECT_EQ(timeout, 4321u);

  // 200 x 200 readings do not fit a 16-bit count.
  ASSERT_EQ(hp34401a_confTrig(vi, 0, 1, 0, 200, 200), 0);
  // fetchMeas gives up with the same status as a reply holding no number, and multiMeas refuses
  // the call as its second argument; neither result comes from a reading.
  EXPECT_EQ(hp34401a_fetchMeas(vi, &count, readings, 100), make_status(0xBFFC0803));
  EXPECT_EQ(hp34401a_multiMeas(vi, 16961, &count, readings), make_status(0xBFFC0002));

  // The simulator's error queue holds a code and its text; errorQuery splits the reply into the
  // two outputs.
  bench.sim.queue_error(-222, "Data out of range");
  long code = 0;
  char message[256] = {};
  EXPECT_EQ(hp34401a_errorQuery(vi, &code, message), 0);
  EXPECT_EQ(code, -222);
  EXPECT_STREQ(message, "Data out of range");

  short terminals = -1;
  // With the rear terminals chosen the driver reports 0; the Virtual DMM test shows 1 for the
  // front.
  bench.sim.set_front_terminals(false);
  EXPECT_EQ(hp34401a_checkTerminals(vi, &terminals), 0);
  EXPECT_EQ(terminals, 0);

  char driver[256] = {}, instrument[256] = {};
  EXPECT_EQ(hp34401a_revisionQuery(vi, driver, instrument), 0);
  EXPECT_STREQ(driver, "hp34401a.lib, Rev 1.2");
  EXPECT_STREQ(instrument, "11-5-2");

  short year = 0, revision = 0;
  // Year and revision come back as two separate numbers taken from one reply.
  EXPECT_EQ(hp34401a_checkScpiVersion(vi, &year, &revision), 0);
  EXPECT_EQ(year, 1991);
  EXPECT_EQ(revision, 0);

  // A reply without a number is no reading.
  bench.sim.device().push(varnel::sim::reply("OVLD\n"));
  EXPECT_EQ(hp34401a_singleMeas(vi, &reading), make_status(0xBFFC0803));
}

// Known driver codes map to fixed texts, kept exactly as the driver spells them, with status 0.
// Unknown codes in the driver's range return a non-zero status and the code in upper-case hex,
// even when the caller wrote it in lower case. A time-out from the I/O layer also gets a text.
TEST_F(Meter34401, ErrorTexts) {
  struct Case {
    Status code;
    Status status;
    const char* text;
  };
  const Case cases[] = {
      {make_status(0xBFFC0806), 0, "ERROR: Data outoff range."},
      {make_status(0xBFFC0004), 0, "ERROR: Parameter 4 out of range"},
      {make_status(0x3FFC0105), 0, "WARNING: Revision Query not supported"},
      {make_status(0xBFFC09F0), make_status(0x3FFF0085), "Unknown Error 0xBFFC09F0"},
      {make_status(0xBFFC0abc), make_status(0x3FFF0085), "Unknown Error 0xBFFC0ABC"},
  };
  for (const Case& c : cases) {
    char message[256] = {};
    EXPECT_EQ(hp34401a_errorMessage(vi, c.code, message), c.status);
    EXPECT_STREQ(message, c.text);
  }
  char message[256] = {};
  EXPECT_EQ(hp34401a_errorMessage(vi, varnel::io::kErrorTimeout, message), 0);
  EXPECT_NE(std::string(message).find("Time-out"), std::string::npos) << message;
}

TEST_F(Meter34401, FileTransferInChunks) {
  std::string data;
  // Repeating letters make a reordered, lost or doubled chunk show up in the comparison.
  for (int i = 0; i < 600; ++i) data += static_cast<char>('A' + i % 26);
  char pattern[] = "/tmp/varnel_meter_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string in = std::string(pattern) + "/in.bin", out = std::string(pattern) + "/out.bin";
  // Raw bytes are put on the device for the driver to read, not formatted as a reading.
  bench.sim.device().send(data);
  long count = 0;
  // EXPECT_GE: a positive status counts as success here.
  EXPECT_GE(hp34401a_readToFile(vi, in.c_str(), 600, &count), 0);
  EXPECT_EQ(count, 600);
  std::ifstream read_back(in, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(read_back)), std::istreambuf_iterator<char>()), data);

  // Back out in chunks of 256, 256 and 88 bytes.
  EXPECT_GE(hp34401a_writeFromFile(vi, in.c_str(), 600, &count), 0);
  // The file goes out as several writes; joined, they must equal the file byte for byte.
  const auto chunks = bench.take_commands();
  ASSERT_FALSE(chunks.empty());
  std::string sent;
  for (const auto& c : chunks) sent += c;
  EXPECT_EQ(sent, data);
  // A path inside a missing folder cannot be opened; the same status is expected below for outputs
  // that are not regular files.
  EXPECT_EQ(hp34401a_readToFile(vi, (std::string(pattern) + "/no/such/folder").c_str(), 10, &count),
            make_status(0xBFFC0800));
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

// A dump onto a full disk (a file-size limit: a file takes what fits and the write that
// goes past it fails) is never reported as done: the failed-write code and the count of the
// bytes written; the old dump it was to replace stays byte for byte. The limits fall inside
// the second 256-byte chunk of the HP 34401A and inside the first 512-byte chunk of the
// HP 3478A.
template <class Bench>
void dump_onto_a_full_disk(Bench& bench, Session vi, Status (*dump)(Session, const char*, long, long*), long limit) {
  char pattern[] = "/tmp/varnel_meter_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string file = std::string(pattern) + "/dump.bin";
  // An old dump of 90 bytes sits in place first, so the test can see whether the failed dump
  // touched it.
  const std::string old(90, 'o');
  std::ofstream(file, std::ios::binary) << old;
  bench.sim.device().send(std::string(600, 'D'));
  // count starts at -1, so a driver that never sets it fails the check below.
  long count = -1;
  Status status = 0;
  {
    // The block limits the file size only for the dump, so the read-back and the removal of the
    // folder run without it.
    const varnel::testing::FileSizeLimit full(static_cast<rlim_t>(limit));
    status = dump(vi, file.c_str(), 600, &count);
  }
  EXPECT_EQ(status, make_status(0xBFFC0801));
  // The count is exactly the limit: the bytes that fit are reported even though the dump failed.
  EXPECT_EQ(count, limit);
  std::ifstream in(file, std::ios::binary);
  // Since the old content survives byte for byte, the driver cannot have truncated or written into
  // the named file before the whole dump succeeded.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), old);
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

TEST_F(Meter34401, ADumpOntoAFullDiskFails) { dump_onto_a_full_disk(bench, vi, hp34401a_readToFile, 300); }

// Both meters' dumps refuse an output that is not a regular file (a FIFO without a reader,
// a folder, a link to the FIFO) at once, before any read, as a file that cannot be opened;
// the FIFO stays a FIFO. A regular file is still written.
TEST(MeterDumps, AnOutputThatIsNotARegularFileIsRefusedWithoutWaiting) {
  char pattern[] = "/tmp/varnel_meter_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern, fifo = dir + "/dump.fifo", folder = dir + "/folder", link = dir + "/link";
  // A FIFO with no reader is the case that could block an open for writing; that is why each call
  // is made under the waiting guard.
  ASSERT_TRUE(varnel::testing::make_fifo(fifo));
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
  using Dump = Status (*)(Session, const char*, long, long*);
  // Both dumps are given session 0: the refusal has to come before any use of the session.
  for (const Dump dump : {Dump{hp34401a_readToFile}, Dump{hp3478a_readToFile}}) {
    for (const std::string& target : {fifo, folder, link}) {
      SCOPED_TRACE(target);
      Status status = 0;
      long count = -1;
      // The guard fails the test if the call blocks on the FIFO instead of returning.
      ASSERT_TRUE(varnel::testing::returns_without_waiting(fifo, [&] { status = dump(0, target.c_str(), 10, &count); }));
      EXPECT_EQ(status, make_status(0xBFFC0800));
      // The count is set to 0 on refusal, not left at -1.
      EXPECT_EQ(count, 0);
    }
  }
  struct stat st {};
  // lstat checks the path itself: the dumps must not have replaced or removed the FIFO.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::system(("rm -rf '" + dir + "'").c_str());
}

// No fixture here, because several of these opens are meant to fail.
TEST(Meter34401Open, ForeignIdentityAndGpib) {
  MeterBench<varnel::sim::MeterSim34401> bench;
  ASSERT_TRUE(bench.server.ok());
  bench.sim.set_identity("FLUKE,8846A,1,2");
  // vi starts at 77, so the check against 0 proves a failed open clears the caller's session.
  Session vi = 77;
  EXPECT_EQ(hp34401a_init(bench.resource().c_str(), 1, 0, &vi), make_status(0xBFFC0011));
  EXPECT_EQ(vi, 0u);
  // A second argument of 2 is refused as that parameter.
  EXPECT_EQ(hp34401a_init(bench.resource().c_str(), 2, 0, &vi), make_status(0xBFFC0002));
  EXPECT_EQ(hp34401a_init("GPIB0::22::INSTR", 0, 0, &vi), varnel::io::kErrorRsrcNotFound);
  EXPECT_EQ(vi, 0u);
  // Neither driver reaches a GPIB resource on this bench, and both leave the session at 0.
  EXPECT_EQ(hp3478a_init(&vi, "GPIB0::23::INSTR", 0, 0), varnel::io::kErrorRsrcNotFound);
  EXPECT_EQ(vi, 0u);

  // Reset on open: "*CLS" with its line end, "*RST" without.
  bench.take_commands();
  // Identity check off and reset on; the expected list shows the two reset commands end
  // differently.
  ASSERT_EQ(hp34401a_init(bench.resource().c_str(), 0, 1, &vi), 0);
  EXPECT_EQ(bench.take_commands(), (std::vector<std::string>{"*CLS\r\n", "*RST"}));
  EXPECT_EQ(hp34401a_close(vi), 0);
}

// This open returns a particular non-zero status that SetUp requires exactly. Later calls on this
// meter are checked with EXPECT_GE, because a positive status still counts as success.
class Meter3478 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.server.ok());
    ASSERT_EQ(hp3478a_init(&vi, bench.resource().c_str(), 1, 0), make_status(0x3FFC0101));
    bench.take_commands();
  }
  void TearDown() override {
    if (vi) hp3478a_close(vi);
  }
  MeterBench<varnel::sim::MeterSim3478> bench;
  Session vi = 0;
};

// Config sends F, R and T codes in one line ending in "\n": ohms 5 goes out as F3 and 0.01 ohm as
// R-2, matching the tables checked in RangeCodes. Setup puts N before D in display mode 0 and
// ignores the text there (13 characters pass), puts D first in the other modes, and appends the
// text only in mode 2, where 13 characters are refused.
TEST_F(Meter3478, CommandsToBytes) {
  const CommandCase cases[] = {
      {"extended ohms, 1e9", [](Session v) { return hp3478a_config(v, 7, 0, 1e9, 1); }, 0, {"F7R7T1\n"}},
      {"ratio has no code", [](Session v) { return hp3478a_config(v, 2, 1, 0, 1); }, make_status(0xBFFC0002), {}},
      {"3.0 V is range 0", [](Session v) { return hp3478a_config(v, 1, 0, 3.0, 1); }, 0, {"F1R0T1\n"}},
      {"3.0001 V is range 1", [](Session v) { return hp3478a_config(v, 1, 0, 3.0001, 1); }, 0, {"F1R1T1\n"}},
      {"0.01 ohm is range -2", [](Session v) { return hp3478a_config(v, 5, 0, 0.01, 3); }, 0, {"F3R-2T3\n"}},
      {"AC volts auto range", [](Session v) { return hp3478a_config(v, 0, 1, 0, 5); }, 0, {"F2RAT5\n"}},
      {"DC current 3.1 A", [](Session v) { return hp3478a_config(v, 4, 0, 3.1, 1); }, make_status(0xBFFC0004), {}},
      {"trigger 6", [](Session v) { return hp3478a_config(v, 1, 1, 0, 6); }, make_status(0xBFFC0005), {}},
      {"display mode 0", [](Session v) { return hp3478a_setup(v, 1, 0, "ABCDEFGHIJKLM", 4); }, 0, {"Z1N4D3\n"}},
      {"display mode 1", [](Session v) { return hp3478a_setup(v, 0, 1, "", 5); }, 0, {"Z0D1N5\n"}},
      {"display mode 2", [](Session v) { return hp3478a_setup(v, 1, 2, "HELLO", 3); }, 0, {"Z1N3D2HELLO\n"}},
      {"display mode 2, 13 characters", [](Session v) { return hp3478a_setup(v, 1, 2, "ABCDEFGHIJKLM", 3); },
       make_status(0xBFFC0004), {}},
      {"digits 6", [](Session v) { return hp3478a_setup(v, 1, 0, "", 6); }, make_status(0xBFFC0005), {}},
      {"a text longer than the command buffer",
       [](Session v) { return hp3478a_writeInstrData(v, std::string(51, 'A').c_str()); }, make_status(0xBFFC0002),
       {}},
  };
  // The same drain-per-row loop as for the HP 34401A.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(vi), c.status);
    EXPECT_EQ(bench.take_commands(), c.sent);
  }
}

TEST_F(Meter3478, ADumpOntoAFullDiskFails) { dump_onto_a_full_disk(bench, vi, hp3478a_readToFile, 100); }

TEST_F(Meter3478, TriggeredReadingsStatusAndRegister) {
  bench.sim.queue_reading(-0.5);
  double reading = 9;
  EXPECT_GE(hp3478a_measure(vi, &reading), 0);
  EXPECT_DOUBLE_EQ(reading, -0.5);
  // A measurement shows up in the transcript as a trigger event, not only as a read.
  const auto events = bench.sim.device().transcript().events();
  EXPECT_NE(std::find(events.begin(), events.end(), "TRIGGER"), events.end());

  // A reading that is not a number is refused with the same status as the 34401A gives for "OVLD".
  bench.sim.queue_reading_text("OVERLOAD\r\n");
  EXPECT_EQ(hp3478a_measure(vi, &reading), make_status(0xBFFC0803));

  short terminals = -1;
  bench.sim.set_front_terminals(true);
  EXPECT_GE(hp3478a_checkTerminals(vi, &terminals), 0);
  EXPECT_EQ(terminals, 1);
  // A status reply of the wrong length is refused, and terminals keeps its old value.
  bench.sim.set_status_length(4);
  terminals = -1;
  EXPECT_EQ(hp3478a_checkTerminals(vi, &terminals), make_status(0xBFFC0803));
  EXPECT_EQ(terminals, -1);

  long code = 0;
  char message[256] = {};
  // The code is the register value itself: octal 011 is 9. The message holds a single line of text
  // even though two bits are set.
  bench.sim.set_error_register(011);  // bits 0 and 3
  EXPECT_GE(hp3478a_errorQuery(vi, &code, message), 0);
  EXPECT_EQ(code, 9);
  EXPECT_STREQ(message, "A/D slope Error\n");
  bench.sim.set_error_register(0);
  EXPECT_GE(hp3478a_errorQuery(vi, &code, message), 0);
  // A clear register gives "NO ERRORS".
  EXPECT_STREQ(message, "NO ERRORS");

  short result = -1;
  bench.take_commands();
  // After the self test the transcript holds a device clear, next to the result 0 and "PASS".
  EXPECT_GE(hp3478a_selfTest(vi, &result, message), 0);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(message, "PASS");
  const auto after = bench.sim.device().transcript().events();
  EXPECT_NE(std::find(after.begin(), after.end(), "CLEAR"), after.end());

  char driver[256] = {}, instrument[256] = {};
  // The revision query returns the status ErrorTexts shows as the warning "Revision Query not
  // supported", while still filling in the driver text and "NA".
  EXPECT_EQ(hp3478a_revisionQuery(vi, driver, instrument), make_status(0x3FFC0105));
  EXPECT_STREQ(driver, "HP3478A.lib, Ver 1.2");
  EXPECT_STREQ(instrument, "NA");

  EXPECT_EQ(hp3478a_errorMessage(vi, make_status(0xBFFC080F), message), 0);
  EXPECT_STREQ(message, "ERROR: Parameter 15 out of range");
  // No calibration rows on this meter.
  EXPECT_EQ(hp3478a_errorMessage(vi, make_status(0xBFFC0806), message), make_status(0x3FFF0085));
  EXPECT_STREQ(message, "Unknown Error 0xBFFC0806");
}

// The AnsweringOperator counts the screen events handled while the self test waits.
TEST_F(Meter3478, SelfTestWaitsThroughWaitTime) {
  // The second of the meter's self test keeps the screen live and gives way to an abort.
  AnsweringOperator op;
  short result = -1;
  char message[256] = {};
  double start = bench.clock.seconds();
  EXPECT_GE(hp3478a_selfTest(vi, &result, message), 0);
  // The virtual clock must have moved at least one second, with at least five events handled
  // during it.
  EXPECT_GE(bench.clock.seconds() - start, 1.0);
  EXPECT_GE(op.events, 5);
  EXPECT_STREQ(message, "PASS");

  // With the abort flag set, the wait ends in under half a second; the call still returns a status
  // of at least 0.
  test_exec_abort_flag = 1;
  start = bench.clock.seconds();
  EXPECT_GE(hp3478a_selfTest(vi, &result, message), 0);
  // The flag is global, so it is cleared right away, before it can affect other tests.
  test_exec_abort_flag = 0;
  EXPECT_LT(bench.clock.seconds() - start, 0.5);
}

// The cases fit this rule: the smallest code with 3 × 10^code at or above the range, kept within
// -2..7. For example, 3.0 is code 0 because it equals the limit, 3.0001 is code 1, 0.01 is held at
// -2 and 1e9 at 7.
TEST(Meter3478Ranges, RangeCodes) {
  const std::pair<double, short> cases[] = {{0.01, -2}, {0.03, -2}, {0.3, -1}, {3.0, 0}, {3.0001, 1},
                                            {300, 2},   {3e6, 6},   {3.1e6, 7}, {1e9, 7}};
  for (auto [range, code] : cases) EXPECT_EQ(hp3478a_DetermineRange(range), code) << range;
  // Ratio (2) and period (8) map to 99, the functions that config refuses as its second argument.
  const std::pair<short, short> functions[] = {{0, 2}, {1, 1}, {2, 99}, {3, 6}, {4, 5}, {5, 3}, {6, 4}, {7, 7}, {8, 99}};
  for (auto [function, code] : functions) EXPECT_EQ(hp3478a_DetermineFunction(function), code) << function;
}

}  // namespace
}  // namespace quorvin
