// Resource texts, status codes and texts, the COM-port map and the serial resource search.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/io/link.h"
#include "platform/io/port_map.h"
#include "tests/platform/io/io_bench.h"
#include "tests/platform/sys/fifo_guard.h"

namespace varnel::io::test {
namespace {

// Error codes must stay negative and completion codes positive as Status values, while status_hex
// gives each one's unsigned 32-bit pattern; attribute ids are compared as plain unsigned numbers.
TEST(IoStatusCodes, KeepTheSignRule) {
  EXPECT_LT(kErrorTimeout, 0);
  EXPECT_EQ(status_hex(kErrorTimeout), 0xBFFF0015u);
  EXPECT_GT(kSuccessTermChar, 0);
  EXPECT_EQ(status_hex(kSuccessTermChar), 0x3FFF0005u);
  EXPECT_EQ(status_hex(kWarnUnknownStatus), 0x3FFF0085u);
  EXPECT_EQ(kAttrAsrlBaud, 0x3FFF0021u);
  EXPECT_EQ(kAttrAsrlStopBits, 0x3FFF0024u);
}

// status_description fills text for a code it knows, answers kWarnUnknownStatus for one it does
// not, and never writes past the length it is given.
TEST(IoStatusDescription, KnownUnknownAndBounded) {
  char text[256];
  EXPECT_EQ(status_description(0, kErrorTimeout, text, sizeof text), kSuccess);
  EXPECT_STRNE(text, "");
  // A driver's own code is not ours: the caller falls back to its own table.
  EXPECT_EQ(status_description(0, make_status(0xBFFC0011), text, sizeof text), kWarnUnknownStatus);
  // The unknown code's text carries its digits in upper-case hex, so a caller can still show which
  // code it was.
  EXPECT_NE(std::string(text).find("BFFC0011"), std::string::npos);
  // The code as a number in a 64-bit long (not sign-extended) is the same status.
  char same[256];
  // The unsigned pattern turned back into a Status must name the same status as the negative
  // constant; the two texts are compared below.
  EXPECT_EQ(status_description(0, static_cast<Status>(status_hex(kErrorTimeout)), same, sizeof same), kSuccess);
  EXPECT_EQ(status_description(0, kErrorTimeout, text, sizeof text), kSuccess);
  EXPECT_STREQ(same, text);
  // Six bytes of 'z' with a length of 5: the text is cut to 4 characters plus its terminator, and
  // byte 5, outside the given length, must stay 'z'.
  char tiny[6];
  std::memset(tiny, 'z', sizeof tiny);
  status_description(0, kErrorTimeout, tiny, 5);
  EXPECT_EQ(std::strlen(tiny), 4u);
  EXPECT_EQ(tiny[5], 'z');
}

// One row of the table: the input text and whether parse_resource accepts it; kind and canonical
// are checked only for rows it accepts.
struct ResourceCase {
  const char* text;
  bool valid;
  detail::ResourceName::Kind kind;
  const char* canonical;
};

TEST(IoResourceText, ParsesTheFormsTheDriversBuild) {
  using K = detail::ResourceName::Kind;
  // Accepted rows show the defaults being filled in (board 0 for TCPIP, inst0 for a VXI-11 device,
  // a trailing ::INSTR) and case folded to upper; rejected rows include port 0, shell characters
  // in a host, port 70000, GPIB address 31 and a bare COM name.
  const ResourceCase cases[] = {
      {"ASRL3::INSTR", true, K::Serial, "ASRL3::INSTR"},
      {"asrl12::instr", true, K::Serial, "ASRL12::INSTR"},
      {"ASRL7", true, K::Serial, "ASRL7::INSTR"},
      {"TCPIP::192.168.1.20::5025::SOCKET", true, K::Socket, "TCPIP0::192.168.1.20::5025::SOCKET"},
      {"TCPIP0::gen-1.lab::5025::SOCKET", true, K::Socket, "TCPIP0::gen-1.lab::5025::SOCKET"},
      {"TCPIP::10.0.0.5::INSTR", true, K::Vxi11, "TCPIP0::10.0.0.5::inst0::INSTR"},
      {"TCPIP::10.0.0.5::gpib0,5::INSTR", true, K::Vxi11, "TCPIP0::10.0.0.5::gpib0,5::INSTR"},
      {"TCPIP::testset", true, K::Vxi11, "TCPIP0::testset::inst0::INSTR"},
      {"GPIB0::5", true, K::Gpib, "GPIB0::5::INSTR"},
      {"GPIB0::3::15", true, K::Gpib, "GPIB0::3::15::INSTR"},
      {"GPIB1::22::INSTR", true, K::Gpib, "GPIB1::22::INSTR"},
      {"GPIB0::INTFC", true, K::GpibInterface, "GPIB0::INTFC"},
      {"", false, K::Serial, ""},
      {"ASRL::INSTR", false, K::Serial, ""},
      {"ASRL0::INSTR", false, K::Serial, ""},
      {"ASRL3::SOCKET", false, K::Serial, ""},
      {"TCPIP::host;rm -rf /::5025::SOCKET", false, K::Serial, ""},
      {"TCPIP::$(reboot)::INSTR", false, K::Serial, ""},
      {"TCPIP::host::70000::SOCKET", false, K::Serial, ""},
      {"TCPIP::..::INSTR", false, K::Serial, ""},
      {"GPIB0::31::INSTR", false, K::Serial, ""},
      {"COM3", false, K::Serial, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    detail::ResourceName r;
    // ASSERT stops the loop at the first wrong verdict, so kind and canonical are never compared
    // for a text that parsed the wrong way.
    ASSERT_EQ(detail::parse_resource(c.text, &r), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.canonical, c.canonical);
  }
}

// Each test gets its own default manager; a test that closes it sets rm_ to 0, and closing 0 in
// TearDown only returns kWarnNullObject.
class IoManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(open_default_rm(&rm_), kSuccess); }
  void TearDown() override { io::close(rm_); }
  Session rm_ = 0;
};

TEST_F(IoManagerTest, GpibSaysItIsNotAvailable) {
  for (const char* resource : {"GPIB0::5::INSTR", "GPIB0::3::15", "GPIB0::INTFC"}) {
    SCOPED_TRACE(resource);
    // s starts at 99 so the test sees that a failed open writes 0 into it rather than leaving it
    // alone.
    Session s = 99;
    Status st = io::open(rm_, resource, kNoLock, 0, &s);
    EXPECT_EQ(st, kErrorRsrcNotFound);
    EXPECT_EQ(s, 0u);
    char text[256];
    // The description the manager gives for the not-found status carries the reason this GPIB open
    // failed.
    EXPECT_EQ(status_description(rm_, st, text, sizeof text), kSuccess);
    EXPECT_NE(std::string(text).find("GPIB is not available on this system"), std::string::npos) << text;
  }
}

TEST_F(IoManagerTest, BadResourcesAndHandlesFailCleanly) {
  Session s = 99;
  EXPECT_EQ(io::open(rm_, "", kNoLock, 0, &s), kErrorInvRsrcName);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(io::open(rm_, "ASRL3::INSTR", kNoLock, 0, nullptr), kErrorInvParameter);
  // 12345 is not a session opened here, so it counts as an invalid object, and the failing read
  // below must still zero got.
  EXPECT_EQ(io::open(12345, "ASRL3::INSTR", kNoLock, 0, &s), kErrorInvObject);
  char buf[4];
  std::uint32_t got = 7;
  EXPECT_EQ(io::read(12345, buf, sizeof buf, &got), kErrorInvObject);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(io::close(0), kWarnNullObject);
  // Nothing listens on this port of the loopback interface.
  testing::ScopedTimeoutLimit limit(500);
  // The 500 ms limit bounds how long this failed connect may wait before the open reports
  // not-found.
  EXPECT_EQ(io::open(rm_, "TCPIP::127.0.0.1::1::SOCKET", kNoLock, 0, &s), kErrorRsrcNotFound);
}

TEST_F(IoManagerTest, ClosingTheManagerClosesItsSessions) {
  sim::LineDevice device;
  sim::TcpServer server(device);
  Session s = 0;
  ASSERT_EQ(io::open(rm_, server.resource(), kNoLock, 0, &s), kSuccess);
  // rm_ is taken and zeroed first so TearDown does not close the same manager twice; after the
  // close, the session opened through it must count as invalid.
  Session rm = rm_;
  rm_ = 0;
  EXPECT_EQ(io::close(rm), kSuccess);
  AttrValue v;
  EXPECT_EQ(get_attribute(s, kAttrTimeout, &v), kErrorInvObject);
  EXPECT_EQ(io::close(s), kErrorInvObject);
  // A fresh manager gives TearDown a live one to close.
  ASSERT_EQ(open_default_rm(&rm_), kSuccess);
}

// --- COM-port map ---

class IoPortMapTest : public ::testing::Test {
 protected:
  // Machine ports are turned off so only the file, the environment and registrations feed the map;
  // the environment variable is cleared so an outside value cannot change the results.
  void SetUp() override {
    set_machine_ports_enabled(false);
    // mkdtemp fills in the XXXXXX in place, so the name has to be a writable array.
    char dir[] = "/tmp/varnel_portmap_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    file_ = dir_ + "/comports.cfg";
    set_port_map_file(file_);
    unsetenv(kPortMapEnvVar);
  }
  void TearDown() override {
    unsetenv(kPortMapEnvVar);
    set_port_map_file("");
    set_machine_ports_enabled(true);
    std::remove(file_.c_str());
    rmdir(dir_.c_str());
  }
  void write_file(const std::string& text) { std::ofstream(file_) << text; }
  // Flattens com_ports into number and path pairs so a test can compare them with a plain vector.
  static std::vector<std::pair<int, std::string>> map() {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& p : com_ports()) out.emplace_back(p.number, p.path);
    return out;
  }
  std::string dir_, file_;
};

TEST_F(IoPortMapTest, EntriesParseAndBadOnesAreIgnored) {
  std::vector<ComPort> out;
  // Case and spaces around the name and path are trimmed and a CR before the LF is dropped; the
  // comment, COM0, COM256, the relative path, COMX and the line without '=' are ignored, leaving
  // three entries.
  parse_port_map_entries("COM3=/dev/ttyUSB0\n  com12 = /dev/pts/4 \r\n# comment\nCOM0=/dev/x\nCOM256=/dev/x\n"
                         "COM4=relative/path\nCOMX=/dev/x\nCOM5=\nnonsense\n",
                         '\n', out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].number, 3);
  EXPECT_EQ(out[0].path, "/dev/ttyUSB0");
  EXPECT_EQ(out[1].number, 12);
  EXPECT_EQ(out[1].path, "/dev/pts/4");
  EXPECT_EQ(out[2].number, 5);
  // An empty path is kept as an entry; as the environment below shows, such an entry removes that
  // port from the map.
  EXPECT_EQ(out[2].path, "");
}

// Later sources win over earlier ones: the file, then the environment (entries split by ';'), then
// register_com_port, and unregistering brings back the earlier path.
TEST_F(IoPortMapTest, FileThenEnvironmentThenRegistrations) {
  write_file("COM1=/dev/ttyS0\nCOM2=/dev/ttyUSB0\nCOM3=/dev/ttyUSB1\n");
  EXPECT_EQ(map(), (std::vector<std::pair<int, std::string>>{{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyUSB1"}}));
  // The environment moves ttyUSB0 to COM7 and removes COM3.
  setenv(kPortMapEnvVar, "COM7=/dev/ttyUSB0;COM3=", 1);
  // COM2 is gone too: its device moved to COM7, so a path keeps only one number.
  EXPECT_EQ(map(), (std::vector<std::pair<int, std::string>>{{1, "/dev/ttyS0"}, {7, "/dev/ttyUSB0"}}));
  register_com_port(1, "/dev/pts/9");
  EXPECT_EQ(com_port_path(1), "/dev/pts/9");
  unregister_com_port(1);
  EXPECT_EQ(com_port_path(1), "/dev/ttyS0");
  // An unmapped number, and also 0, gives an empty path.
  EXPECT_EQ(com_port_path(2), "");
  EXPECT_EQ(com_port_path(0), "");
}

// A map file that cannot be used is left out with the reason why: a FIFO (which must not
// hold the start-up), a folder, a file over 64 KB. A missing file is no refusal.
TEST_F(IoPortMapTest, UnusableFileIsRefusedWithItsReason) {
  // make builds the file in its own way for each case; a null reason means the file must be read
  // with no refusal.
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;  // nullptr: the file is read
  };
  const std::string entry = "COM3=/dev/ttyUSB0\n";
  const Case cases[] = {
      {"fifo", [&] { ASSERT_TRUE(varnel::testing::make_fifo(file_)); }, "it is not a regular file"},
      {"folder", [&] { ASSERT_EQ(mkdir(file_.c_str(), 0700), 0); }, "it is a folder"},
      {"over 64 KB", [&] { write_file(entry + std::string(64 * 1024, '#')); }, "it is larger than 64 KB"},
      {"64 KB", [&] { write_file(entry + std::string(64 * 1024 - entry.size(), '#')); }, nullptr},
      {"missing", [] {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    std::vector<std::pair<int, std::string>> got;
    // The map is built under returns_without_waiting, so a FIFO that held the open would fail the
    // case instead of hanging it.
    ASSERT_TRUE(varnel::testing::returns_without_waiting(file_, [&] { got = map(); }));
    if (c.reason) {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(port_map_file_refusal(), "The COM-port file " + file_ + " was not read: " + c.reason + ".");
    } else {
      EXPECT_EQ(port_map_file_refusal(), "");
    }
    // Removing the file or folder lets the next case start from nothing, which the missing case
    // depends on.
    std::filesystem::remove(file_);
  }
}

// A ttyS port with a UART keeps its number plus one (ttyS0 is COM1, ttyS2 is COM3); the adapters
// then fill the free numbers 2, 4 and 5, and ttyS1, tty0, ttySX and console get none.
TEST(IoDefaultPorts, UartsKeepTheirNumberAdaptersTakeTheFreeOnes) {
  // ttyS1 has no UART behind it; ttyUSB10 sorts after ttyUSB2 by number, not by text.
  std::vector<std::string> names{"ttyUSB10", "ttyS0", "ttyACM0", "ttyS1", "ttyS2", "ttyUSB2", "tty0", "ttySX", "console"};
  auto has_uart = [](const std::string& name) { return name != "ttyS1"; };
  std::vector<std::pair<int, std::string>> got;
  for (const auto& p : default_com_ports(names, has_uart)) got.emplace_back(p.number, p.path);
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{1, "/dev/ttyS0"},
                                                           {2, "/dev/ttyUSB2"},
                                                           {3, "/dev/ttyS2"},
                                                           {4, "/dev/ttyUSB10"},
                                                           {5, "/dev/ttyACM0"}}));
}

TEST_F(IoPortMapTest, MappedPathMustBeATerminal) {
  // COM9 points at the map file itself, which is not a terminal, and COM10 has no entry; both
  // opens fail, and the later description names COM10, the last port asked for.
  write_file("COM9=" + file_ + "\n");
  Session rm = 0, s = 0;
  ASSERT_EQ(open_default_rm(&rm), kSuccess);
  EXPECT_EQ(io::open(rm, "ASRL9::INSTR", kNoLock, 0, &s), kErrorRsrcNotFound);
  EXPECT_EQ(io::open(rm, "ASRL10::INSTR", kNoLock, 0, &s), kErrorRsrcNotFound);
  char text[256];
  status_description(rm, kErrorRsrcNotFound, text, sizeof text);
  EXPECT_NE(std::string(text).find("COM10"), std::string::npos) << text;
  io::close(rm);
}

TEST_F(IoPortMapTest, SearchListsTheSerialPortsAscending) {
  sim::LineDevice a, b;
  // The two simulators register COM17 and COM4, and the file adds COM40, so the search finds three
  // ports, listed by number and not in the order they were added.
  sim::PtyPort port_a(a, 17), port_b(b, 4);
  write_file("COM40=/dev/ttyUSB9\n");
  Session rm = 0, list = 0;
  ASSERT_EQ(open_default_rm(&rm), kSuccess);
  std::uint32_t count = 0;
  char desc[kFindBufferLength];
  // The first match comes back in desc and count gives the total; find_next returns the rest and
  // then kErrorRsrcNotFound once they are used up.
  ASSERT_EQ(find_resources(rm, "ASRL[0-9]*::?*INSTR", &list, &count, desc, sizeof desc), kSuccess);
  EXPECT_EQ(count, 3u);
  std::vector<std::string> found{desc};
  while (find_next(list, desc, sizeof desc) == kSuccess) found.push_back(desc);
  EXPECT_EQ(found, (std::vector<std::string>{"ASRL4::INSTR", "ASRL17::INSTR", "ASRL40::INSTR"}));
  EXPECT_EQ(find_next(list, desc, sizeof desc), kErrorRsrcNotFound);
  EXPECT_EQ(io::close(list), kSuccess);

  // A pattern that matches nothing is not-found with count 0, while an unclosed bracket is a bad
  // expression.
  EXPECT_EQ(find_resources(rm, "GPIB?*INSTR", &list, &count, desc, sizeof desc), kErrorRsrcNotFound);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(find_resources(rm, "ASRL[0-9", &list, &count, desc, sizeof desc), kErrorInvExpr);
  io::close(rm);
}

struct PatternCase {
  const char* pattern;
  const char* text;
  bool match;
};

// Each pattern must match the whole text, ignoring case: ? is one character, * repeats what comes
// before it, including zero times, + repeats it at least once, [ ] and [^ ] are sets, ( | ) are
// choices and a backslash escapes; the nested-star row must end quickly.
TEST(IoSearchPattern, ExpressionTable) {
  const PatternCase cases[] = {
      {"ASRL[0-9]*::?*INSTR", "ASRL3::INSTR", true},
      {"ASRL[0-9]*::?*INSTR", "asrl12::instr", true},
      {"ASRL[0-9]*::?*INSTR", "ASRL::INSTR", true},  // "?*" is any text, also none
      {"ASRL[0-9]*::?*INSTR", "ASRL3::SOCKET", false},
      {"ASRL[0-9]+::?*INSTR", "ASRL::INSTR", false},
      {"ASRL[0-9]*::?*INSTR", "GPIB0::5::INSTR", false},
      {"?*", "anything", true},
      {"ASRL(1|2)::INSTR", "ASRL2::INSTR", true},
      {"ASRL(1|2)::INSTR", "ASRL3::INSTR", false},
      {"ASRL[^1]+::INSTR", "ASRL22::INSTR", true},
      {"ASRL[^1]+::INSTR", "ASRL21::INSTR", false},
      {"A\\*B", "A*B", true},
      {"(((A)*)*)*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAC", false},  // no blow-up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    bool valid = false;
    EXPECT_EQ(detail::match_pattern(c.pattern, c.text, &valid), c.match);
    EXPECT_TRUE(valid);
  }
  // Each of these must set valid to false: the empty pattern, a leading or doubled *, an unclosed
  // bracket or parenthesis, a stray ')' and a trailing backslash.
  for (const char* bad : {"", "*A", "A**", "[abc", "(A", "A)", "A\\"}) {
    bool valid = true;
    detail::match_pattern(bad, "A", &valid);
    EXPECT_FALSE(valid) << bad;
  }
}

}  // namespace
}  // namespace varnel::io::test
