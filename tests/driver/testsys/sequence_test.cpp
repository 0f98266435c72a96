// Sequence files: sizes and bytes as written, a full round trip, a reader written from the
// format alone (Python), and the load's failures on files built byte by byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/testsys/txengine/txengine.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"
#include "tests/driver/fuzz_replay.h"
#include "tests/driver/testsys/recording_operator.h"
#include "tests/platform/sys/fifo_guard.h"
#include "tests/platform/sys/other_user.h"
#include "tools/fuzz/sequence_fuzz_input.h"

namespace quorvin {
namespace {

namespace fs = std::filesystem;
using testing::RecordingOperator;
using Bytes = std::vector<unsigned char>;

// A sequence file item by item, as the format table gives them.
struct Builder {
  // The file's bytes in the order written. Each helper appends and returns *this so calls chain.
  Bytes b;
  // i8 and i16 copy the first 1 or 2 bytes of an int, which on a little-endian host are its
  // low-order bytes. So -3 becomes FD, and 300 becomes 2C 01.
  Builder& i8(int v) { return raw(&v, 1); }
  Builder& i16(int v) { return raw(&v, 2); }
  Builder& i32(int32_t v) { return raw(&v, 4); }
  Builder& f64(double v) { return raw(&v, 8); }
  // A text is a 16-bit length followed by its characters, with no terminator, so "" is two zero
  // bytes.
  Builder& str(const std::string& s) {
    i16(static_cast<int>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // 34 bytes: three empty texts (6), three int32 (12) and two doubles (16). The header, every
  // pre/post block and every test block end with it.
  Builder& reserved() { return str("").str("").str("").i32(0).i32(0).i32(0).f64(0).f64(0); }
  // Items 1 to 10.
  Builder& header(int32_t count, int version = 3, int32_t magic = 1523301) {
    // With these defaults the header is 65 bytes: 4+4+2, "t1" as 4, two single bytes, "p.seq" as
    // 7, "t2" and "t3" as 4 each, then 34 reserved.
    return i32(count).i32(magic).i16(version).str("t1").i8(5).i8(-3).str("p.seq").str("t2").str("t3").reserved();
  }
  Builder& raw(const void* v, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(v);  // little-endian host
    b.insert(b.end(), p, p + n);
    return *this;
  }
};

// One version-3 (or older) test block with the given name and the numbers 1..10.
Builder& test_block(Builder& f, const std::string& name, bool user_int4 = true) {
  // Eleven texts, the ninth being the parameter, then runMode 0, the limits 1.5 and 2.5, limitType
  // 7, userShort1 11, userShort2 12, userInt1 13, noTestFunc 0 and userInt3 14. Without its texts
  // the block is 94 bytes: 22 length bytes, 38 numeric bytes and 34 reserved.
  f.str(name).str("desc").str("f.so").str("fn").str("").str("").str("").str("").str("param").str("").str("");
  f.i16(0).f64(1.5).f64(2.5).i16(7).i16(11).i16(12).i32(13).i16(0).i32(14);
  // Version 2 and older layouts have no userInt4; dropping it makes the block 4 bytes shorter.
  if (user_int4) f.i32(15);
  return f.reserved();
}

class SequenceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    TX_RestartEngine();
    gTXEngine.seqValue1 = gTXEngine.seqValue2 = 0;  // a restart keeps them
    // mkdtemp fills in the X's to make a new folder, so tests never share files.
    char pattern[] = "/tmp/varnel_seq_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
    path = dir + "/run.seq";
  }
  void TearDown() override {
    // A restart drops the sequence this test loaded before its folder is removed.
    TX_RestartEngine();
    fs::remove_all(dir);
  }
  Bytes read_file(const std::string& p) const {
    std::ifstream in(p, std::ios::binary);
    // A missing file yields an empty vector, because a failed ifstream reads nothing.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void write_file(const std::string& p, const Bytes& data) const {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Walks the test list from firstTest through next, in file order.
    for (const TXTest* t = gTXEngine.firstTest; t; t = t->next) out.emplace_back(t->testName);
    return out;
  }
  std::size_t files_in_dir() const {
    // Counts every entry in the folder, so a temporary file left behind by a save would show up.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  RecordingOperator op;
  std::string dir, path;
};

TEST_F(SequenceFiles, EmptyEngine) {
  ASSERT_EQ(TX_SaveSequence(path.c_str(), nullptr), 0);
  const Bytes bytes = read_file(path);
  // 54 + L for the header, whose file name is the save path, plus five 2-byte flags: four pre/post
  // slots and the test list, all 0 here.
  ASSERT_EQ(bytes.size(), 64 + path.size());
  // The first ten bytes are spelled out literally, so a change of byte order or field width shows
  // here even if Builder changed with it.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), (Bytes{0, 0, 0, 0, 0x65, 0x3E, 0x17, 0x00, 3, 0}));
  Builder expected;
  // The save writes its own path as the file name, and both value bytes are 0 because SetUp
  // cleared them.
  expected.i32(0).i32(1523301).i16(3).str("").i8(0).i8(0).str(path).str("").str("").reserved();
  expected.i16(0).i16(0).i16(0).i16(0).i16(0);
  EXPECT_EQ(bytes, expected.b);

  ASSERT_EQ(TX_LoadSequence(path.c_str(), nullptr), 0);
  EXPECT_EQ(gTXEngine.numTests, 0);
  EXPECT_EQ(gTXEngine.seqPreTest, nullptr);
  // Texts load back as empty strings, not as null.
  ASSERT_NE(gTXEngine.seqText1, nullptr);
  EXPECT_STREQ(gTXEngine.seqText1, "");
  EXPECT_STREQ(gTXEngine.seqText2, "");
  EXPECT_STREQ(gTXEngine.seqText3, "");
  EXPECT_EQ(gTXEngine.seqFilePath, path);
  EXPECT_TRUE(op.messages.empty());
}

TEST_F(SequenceFiles, FullRoundTrip) {
  // These land in file slots 0 and 2 (see the reader's output) and load back as seqPreTest and
  // loadPreTest; the other two slots stay empty.
  ASSERT_EQ(TX_AddPrePostTest("sp", "sequence pre", "a.so", "seq_pre", 0, 1), 0);
  ASSERT_EQ(TX_AddPrePostTest("lp", "load pre", "b.so", "load_pre", 1, 1), 0);
  // Engine info 24 comes back as seqPreTest's parameter, and loadPreTest's unset parameter comes
  // back empty.
  ASSERT_EQ(TX_SetEngineInfo(24, const_cast<char*>("pre param")), 0);
  for (const char* name : {"first", "second", "third"})
    ASSERT_EQ(TX_AddTestNext(name, "desc", "/m/probe.so", "measure", "/m/probe.so", "pre_ok", "", ""), 0);
  TXTest* second = gTXEngine.firstTest->next;
  second->runMode = 2;
  second->lowLimit = -1.25;
  second->highLimit = 1e-300;
  second->limitType = 9;
  second->userShort1 = -7;
  second->userShort2 = 300;
  second->userInt1 = -100000;
  second->userInt2 = 55;  // not stored
  second->noTestFunc = 1;
  second->userInt3 = 123456;
  second->userInt4 = -9;
  // With test 2 current, infos 21 and 23 set that test's parameter and post-test parameter, as the
  // load below shows.
  TX_SetCurrTest(2);
  TX_SetEngineInfo(21, const_cast<char*>("2.5"));
  TX_SetEngineInfo(23, const_cast<char*>("post"));
  int16_t v = 200;
  // Info 40 is stored in one signed byte: 200 wraps to 200 - 256 = -56. The 127 given to info 39
  // is the largest value that survives unchanged.
  TX_SetEngineInfo(40, &v);
  v = 127;
  TX_SetEngineInfo(39, &v);
  TX_SetEngineInfo(38, const_cast<char*>("Sequence one"));
  TX_SetEngineInfo(26, const_cast<char*>("third text"));
  TX_SetEngineInfo(41, const_cast<char*>("/elsewhere/old.seq"));  // the save writes its own name

  ASSERT_EQ(TX_SaveSequence(path.c_str(), nullptr), 0);
  // 64 + L, the sequence texts (12 + 10), the two pre/post blocks (46 + 34, 46 + 22 in place of
  // their 2-byte flags) and three test blocks of 94 + 44, 94 + 52 and 94 + 44 bytes.
  EXPECT_EQ(read_file(path).size(), 64 + path.size() + 22 + (44 + 34) + (44 + 22) + (138 + 146 + 138));

  ASSERT_EQ(TX_LoadSequence(path.c_str(), nullptr), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "second", "third"}));
  // After a load, the current test is the last one read.
  EXPECT_EQ(gTXEngine.currTest, gTXEngine.lastTest);
  EXPECT_EQ(gTXEngine.seqValue1, -56);
  EXPECT_EQ(gTXEngine.seqValue2, 127);
  EXPECT_STREQ(gTXEngine.seqText1, "Sequence one");
  EXPECT_STREQ(gTXEngine.seqText3, "third text");
  EXPECT_EQ(gTXEngine.seqFilePath, path);
  ASSERT_NE(gTXEngine.seqPreTest, nullptr);
  EXPECT_STREQ(gTXEngine.seqPreTest->testFuncName, "seq_pre");
  EXPECT_STREQ(gTXEngine.seqPreTest->testParam, "pre param");
  EXPECT_STREQ(gTXEngine.loadPreTest->testParam, "");  // null comes back empty
  EXPECT_EQ(gTXEngine.seqPostTest, nullptr);
  EXPECT_EQ(gTXEngine.unloadPostTest, nullptr);
  // Every stored field of the second test comes back exactly as set; 1e-300 survives because
  // limits are written as 8-byte doubles.
  const TXTest* t = gTXEngine.firstTest->next;
  EXPECT_STREQ(t->testParam, "2.5");
  EXPECT_STREQ(t->preTestParam, "");
  EXPECT_STREQ(t->postTestParam, "post");
  EXPECT_STREQ(t->preTestFuncName, "pre_ok");
  EXPECT_EQ(t->runMode, 2);
  EXPECT_EQ(t->lowLimit, -1.25);
  EXPECT_EQ(t->highLimit, 1e-300);
  EXPECT_EQ(t->limitType, 9);
  EXPECT_EQ(t->userShort1, -7);
  EXPECT_EQ(t->userShort2, 300);
  EXPECT_EQ(t->userInt1, -100000);
  EXPECT_EQ(t->userInt2, 0);
  EXPECT_EQ(t->noTestFunc, 1);
  EXPECT_EQ(t->userInt3, 123456);
  EXPECT_EQ(t->userInt4, -9);
  // A loaded test starts with module id -1.
  EXPECT_EQ(t->testModuleId, -1);
  // The untouched tests keep the values TX_AddTestNext gives. Their rows in the reader's output
  // read -1,0.0,0.0,-1,-1,-1,1,0,-1,1.
  EXPECT_EQ(gTXEngine.firstTest->limitType, -1);
  EXPECT_TRUE(op.messages.empty());

  // A reader written from the format table alone reads the same file.
  const std::string script = dir + "/reader.py";
  // Every field is little-endian with a fixed size, and each text is read as a 16-bit length then
  // latin-1 bytes. A slot or the list is read only when its flag is 1. The final assert makes any
  // trailing byte fail.
  std::ofstream(script) << R"PY(import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
def take(fmt):
    global pos
    v = struct.unpack_from('<' + fmt, data, pos)
    pos += struct.calcsize('<' + fmt)
    return v[0]
def text():
    n = take('h')
    global pos
    s = data[pos:pos + n].decode('latin-1')
    pos += n
    return s
def reserved():
    for _ in range(3): text()
    for _ in range(3): take('i')
    for _ in range(2): take('d')
count, magic, version = take('i'), take('i'), take('h')
assert magic == 1523301
seq1, v1, v2, name, seq2, seq3 = text(), take('b'), take('b'), text(), text(), text()
reserved()
out = [str(count), seq1, str(v1), str(v2), seq3]
for slot in range(4):
    if take('h') == 1:
        out.append('slot%d:%s' % (slot, '/'.join(text() for _ in range(5))))
        reserved()
if take('h') == 1:
    for _ in range(count):
        t = [text() for _ in range(11)]
        nums = [take('h'), take('d'), take('d'), take('h'), take('h'), take('h'), take('i'), take('h'), take('i'), take('i')]
        reserved()
        out.append('%s:%s:%s' % (t[0], t[8], ','.join(str(x) for x in nums)))
assert pos == len(data)
print('|'.join(out))
)PY";
  std::string output;
  // If python3 cannot run, the output stays empty and the comparison below fails.
  if (FILE* p = popen(("python3 '" + script + "' '" + path + "'").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    pclose(p);
  }
  // The header fields come first (count, text1, both values, text3), then one entry per present
  // slot, then name:parameter:numbers per test.
  EXPECT_EQ(output,
            "3|Sequence one|-56|127|third text|slot0:sp/sequence pre/a.so/seq_pre/pre param|slot2:lp/load pre/b.so/"
            "load_pre/|first::-1,0.0,0.0,-1,-1,-1,1,0,-1,1|second:2.5:2,-1.25,1e-300,9,-7,300,-100000,1,123456,-9|"
            "third::-1,0.0,0.0,-1,-1,-1,1,0,-1,1\n");
}

// -1 marks "callback not called". record_count stores the count the engine passes as the
// callback's second argument.
int32_t g_callback_count = -1;
int32_t record_count(int32_t, int32_t count) {
  g_callback_count = count;
  return 0;
}
// The engine hands -40 back as its own result and reports it as "Unknown Error -40".
int32_t refuse(int32_t, int32_t) { return -40; }
// Writes one int32 after the sequence, and reads it back.
int32_t write_extra(int32_t h, int32_t) { return TX_WriteInt(h, 4242); }
// A successful load with this callback proves that the int32 written after the sequence is read
// back from the same place.
int32_t read_extra(int32_t h, int32_t) {
  int32_t v = 0;
  return TX_ReadInt(h, &v) < 0 || v != 4242 ? -3 : 0;
}

TEST_F(SequenceFiles, LoadFailures) {
  Builder good;
  // Count 1, four empty slots, the list flag 1, then one test.
  good.header(1).i16(0).i16(0).i16(0).i16(0).i16(1);
  test_block(good, "only");
  const Bytes& g = good.b;
  const std::size_t after_version = 10;
  // The block for "only" is 94 + 19 = 113 bytes, so the list flag sits 2 bytes before it. Cutting
  // the file there loses the flag.
  const std::size_t list_flag = g.size() - (94 + 4 + 4 + 4 + 2 + 5) - 2;
  // Past the flag and the 11 texts (22 length bytes plus 19 characters); keeping one byte cuts the
  // 2-byte runMode in half.
  const std::size_t run_mode = list_flag + 2 + 22 + 4 + 4 + 4 + 2 + 5;  // where runMode starts

  struct Case {
    const char* what;
    Bytes data;
    int32_t status;
    const char* popup;  // nullptr: none
    int32_t tests;
  };
  Bytes bad_magic = g;
  // Byte 4 is the magic's low byte.
  bad_magic[4] = 0x66;
  Bytes v4 = g;
  // Byte 8 is the version's low byte, so the file claims version 4.
  v4[8] = 4;
  Builder v2;
  v2.header(2, 2).i16(0).i16(0).i16(0).i16(0).i16(1);
  test_block(v2, "a", false);
  test_block(v2, "b", false);
  Builder flag2;
  // Slot 1's flag is 2 and is followed by no block. Slot 2's flag is 1, with a five-text block.
  // The last three flags are 0.
  flag2.header(1).i16(2).i16(1).str("n").str("d").str("f").str("fn").str("").reserved().i16(0).i16(0).i16(0);
  Builder count5;
  // Count 5 but list flag 0: no tests load, yet the callback below still gets 5.
  count5.header(5).i16(0).i16(0).i16(0).i16(0).i16(0);
  Builder count0;
  // With count 0, the block after the list flag is not read, so no tests load.
  count0.header(0).i16(0).i16(0).i16(0).i16(0).i16(1);
  test_block(count0, "ignored");
  Builder negative;
  // The list flag is followed by a text length of -5, which the load rejects.
  negative.header(1).i16(0).i16(0).i16(0).i16(0).i16(1).i16(-5);
  const std::string not_seq = "Engine Error: " + path + " is not a test executive file";
  const Case cases[] = {
      {"the file as written", g, 0, nullptr, 1},
      {"another magic", bad_magic, -20, not_seq.c_str(), 0},
      {"fewer than 8 bytes", Bytes(g.begin(), g.begin() + 6), -19, "Engine Error: Error reading file", 0},
      {"cut after the version", Bytes(g.begin(), g.begin() + after_version), -2, nullptr, 0},
      {"cut at the test-list flag", Bytes(g.begin(), g.begin() + list_flag), -19, "Engine Error: Error reading file", 0},
      {"cut inside runMode", Bytes(g.begin(), g.begin() + run_mode + 1), -2, nullptr, 0},
      {"a negative text length", negative.b, -19, "Engine Error: Error reading file", 0},
      {"version 4", v4, 0, "Engine Warning: File version (4) is greater than current version (3))", 1},
      {"version 2", v2.b, 0, nullptr, 2},
      {"presence flag 2", flag2.b, 0, nullptr, 0},
      {"count 5, no list", count5.b, 0, nullptr, 0},
      {"list flag with count 0", count0.b, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, c.data);
    op.messages.clear();
    g_callback_count = -1;
    // Each case rewrites the file and clears the popups and the callback mark, so each check sees
    // only that load.
    EXPECT_EQ(TX_LoadSequence(path.c_str(), record_count), c.status);
    if (c.popup) {
      EXPECT_EQ(op.messages, std::vector<std::string>{c.popup});
    } else {
      // Streaming op.messages[0] runs only when the check fails, that is when the list is not
      // empty, so the index stays in range.
      EXPECT_TRUE(op.messages.empty()) << op.messages[0];
    }
    EXPECT_EQ(gTXEngine.numTests, c.tests);
    // The previous case left a loaded sequence; a failed load must leave the engine empty, not
    // half-filled.
    if (c.status != 0) {
      EXPECT_EQ(gTXEngine.seqText1, nullptr);
      EXPECT_EQ(gTXEngine.firstTest, nullptr);
    }
  }
  // The callback hears the file's count even without a list.
  write_file(path, count5.b);
  EXPECT_EQ(TX_LoadSequence(path.c_str(), record_count), 0);
  EXPECT_EQ(g_callback_count, 5);
  // Old layouts get userInt4 1; the second pre/post slot after a flag 2 was read as present.
  write_file(path, v2.b);
  ASSERT_EQ(TX_LoadSequence(path.c_str(), nullptr), 0);
  EXPECT_EQ(gTXEngine.firstTest->userInt4, 1);
  EXPECT_EQ(gTXEngine.lastTest->userInt3, 14);
  write_file(path, flag2.b);
  ASSERT_EQ(TX_LoadSequence(path.c_str(), nullptr), 0);
  EXPECT_EQ(gTXEngine.seqPreTest, nullptr);
  ASSERT_NE(gTXEngine.seqPostTest, nullptr);
  EXPECT_STREQ(gTXEngine.seqPostTest->testName, "n");

  op.messages.clear();
  EXPECT_EQ(TX_LoadSequence((dir + "/none.seq").c_str(), nullptr), -18);
  EXPECT_EQ(op.messages.back(), "Engine Error: Unable to open file " + dir + "/none.seq");
  // A null path is refused with -4 before any file is touched.
  EXPECT_EQ(TX_LoadSequence(nullptr, nullptr), -4);
}

TEST_F(SequenceFiles, CallbacksAndFailedSaves) {
  ASSERT_EQ(TX_AddTestNext("a", "", "", "", "", "", "", ""), 0);
  ASSERT_EQ(TX_SaveSequence(path.c_str(), write_extra), 0);
  ASSERT_EQ(TX_LoadSequence(path.c_str(), read_extra), 0);
  EXPECT_EQ(gTXEngine.numTests, 1);
  const Bytes saved = read_file(path);

  // A failing callback on load keeps the file and the sequence.
  op.messages.clear();
  EXPECT_EQ(TX_LoadSequence(path.c_str(), refuse), -40);
  EXPECT_EQ(op.messages, std::vector<std::string>{"Engine Error: Unknown Error -40"});
  EXPECT_EQ(gTXEngine.numTests, 1);
  EXPECT_EQ(read_file(path), saved);

  // A failing save leaves the old file whole, and nothing where there was none.
  EXPECT_EQ(TX_SaveSequence(path.c_str(), refuse), -40);
  EXPECT_EQ(read_file(path), saved);
  const std::string fresh = dir + "/fresh.seq";
  EXPECT_EQ(TX_SaveSequence(fresh.c_str(), refuse), -40);
  EXPECT_FALSE(fs::exists(fresh));
  // 40000 characters cannot fit a signed 16-bit length, whose maximum is 32767, so the save fails
  // with -21 and raises two popups.
  TX_SetEngineInfo(21, const_cast<char*>(std::string(40000, 'p').c_str()));
  op.messages.clear();
  EXPECT_EQ(TX_SaveSequence(path.c_str(), nullptr), -21);
  EXPECT_EQ(op.messages, (std::vector<std::string>{"Engine Error: Error writing to file",
                                                  "Engine Error: Error writing to file"}));
  EXPECT_EQ(read_file(path), saved);
  EXPECT_EQ(TX_SaveSequence(fresh.c_str(), nullptr), -21);
  EXPECT_FALSE(fs::exists(fresh));
  // Only run.seq remains after all the failed saves.
  EXPECT_EQ(files_in_dir(), 1u);  // no temporary file left behind
  EXPECT_EQ(TX_SaveSequence(nullptr, nullptr), -4);
  // A missing folder counts as a file that cannot be opened.
  EXPECT_EQ(TX_SaveSequence((dir + "/no/such/folder.seq").c_str(), nullptr), -18);
}

TEST_F(SequenceFiles, ASaveKeepsTheFilesModeAndRefusesAProtectedFile) {
  namespace sys = varnel::sys;
  ASSERT_EQ(TX_AddTestNext("a", "", "", "", "", "", "", ""), 0);
  ASSERT_EQ(TX_SaveSequence(path.c_str(), nullptr), 0);
  const Bytes saved = read_file(path);
  ASSERT_EQ(TX_AddTestNext("b", "", "", "", "", "", "", ""), 0);
  // The replacement file takes the mode the old file had, not a default mode.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(TX_SaveSequence(path.c_str(), nullptr), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  const Bytes two_tests = read_file(path);
  EXPECT_NE(two_tests, saved);

  // A write-protected file is not replaced, for root too, and the save says so.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  op.messages.clear();
  EXPECT_EQ(TX_SaveSequence(path.c_str(), nullptr), -18);
  EXPECT_EQ(op.messages, std::vector<std::string>{"Engine Error: Unable to open file " + path});
  EXPECT_EQ(read_file(path), two_tests);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  // The file is made writable again so that the fault cases below reach the replacing step.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

  // Every way the replacing can fail is a failed save that leaves the old file whole.
  struct Case {
    sys::testing::RewriteFault fault;
    int32_t result;
  };
  // A fault at Create reports -18 like an unopenable file; faults at Write, Sync and Rename report
  // -21.
  for (const Case c : {Case{sys::testing::RewriteFault::Create, -18}, Case{sys::testing::RewriteFault::Write, -21},
                       Case{sys::testing::RewriteFault::Sync, -21}, Case{sys::testing::RewriteFault::Rename, -21}}) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    // Injects the chosen failure only while this scope lasts, so the next loop pass starts without
    // it.
    sys::testing::ScopedRewriteFault fault(c.fault);
    EXPECT_EQ(TX_SaveSequence(path.c_str(), nullptr), c.result);
    EXPECT_EQ(read_file(path), two_tests);
    EXPECT_EQ(files_in_dir(), 1u);
  }
}

// A save over what is not a regular file (directly or behind a link) is refused at once as a
// file that cannot be opened for writing, says why, and leaves it as it was.
TEST_F(SequenceFiles, ASaveOverWhatIsNotARegularFileIsRefusedAndLeftAlone) {
  ASSERT_EQ(TX_AddTestNext("a", "", "", "", "", "", "", ""), 0);
  const std::string fifo = dir + "/fifo.seq", folder = dir + "/folder.seq", device = dir + "/null.seq";
  ASSERT_TRUE(varnel::testing::make_fifo(fifo));
  fs::create_directory(folder);
  // mknod often needs privilege; have_device records whether the device case can run.
  const bool have_device = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    std::string path, reason;
  };
  std::vector<Case> cases = {{fifo, "it is not a regular file"}, {folder, "it is a folder"}};
  if (have_device) cases.push_back({device, "it is not a regular file"});
  // n is fixed before the loop, so links are made only to the original entries, never to other
  // links, and each link inherits its target's reason.
  for (std::size_t i = 0, n = cases.size(); i < n; ++i) {
    const std::string link = dir + "/link" + std::to_string(i) + ".seq";
    fs::create_symlink(cases[i].path, link);
    cases.push_back({link, cases[i].reason});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat before {};
    ASSERT_EQ(::stat(c.path.c_str(), &before), 0);
    op.messages.clear();
    int32_t result = 0;
    // If opening the fifo made the save block, returns_without_waiting fails the test instead of
    // letting it hang.
    ASSERT_TRUE(varnel::testing::returns_without_waiting(fifo, [&] { result = TX_SaveSequence(c.path.c_str(), nullptr); }));
    EXPECT_EQ(result, -18);
    EXPECT_EQ(op.messages, std::vector<std::string>{"Engine Error: Unable to open file " + c.path + ": " + c.reason});
    struct stat after {};
    ASSERT_EQ(::stat(c.path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // The same file type and inode prove that the entry itself was left in place, not replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_TRUE(fs::is_empty(folder));
  // One entry per case: the fifo, the folder, the device if made, and a link to each. A leftover
  // temporary would raise the count.
  EXPECT_EQ(files_in_dir(), cases.size());  // no temporary left
  // The skip comes after every check, so the cases that did run still count.
  if (!have_device) GTEST_SKIP() << "the character-device case was not run: mknod is not allowed here";
}

// Another user saves: a writable file in a folder that user may not write, and root's
// writable file in a sticky folder, are written (in place, keeping owner and mode); root's
// 0644 file in the user's own folder is refused as unopenable.
TEST_F(SequenceFiles, AnotherUserSavesWhatThatUserMayWrite) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  ASSERT_EQ(TX_AddTestNext("a", "", "", "", "", "", "", ""), 0);
  ASSERT_EQ(TX_SaveSequence(path.c_str(), nullptr), 0);
  const Bytes one_test = read_file(path);
  ASSERT_EQ(TX_AddTestNext("b", "", "", "", "", "", "", ""), 0);
  // 0755 lets the other user reach the subfolders.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const unsigned other = varnel::testing::kOtherUser;
  struct Case {
    const char* folder;
    uid_t folder_owner;
    mode_t folder_mode;
    mode_t file_mode;
    int32_t result;
  };
  // The root-owned 0755 folder does not let the other user create files, yet its 0666 file is
  // saved. The sticky folder's root-owned 0666 file is saved too. Root's 0644 file in the user's
  // own folder gives -18 with one popup.
  const Case cases[] = {{"root", 0, 0755, 0666, 0}, {"sticky", 0, 01777, 0666, 0}, {"own", other, 0755, 0644, -18}};
  std::vector<std::string> files;
  for (const Case& c : cases) {
    const std::string folder = dir + "/" + c.folder;
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    files.push_back(folder + "/run.seq");
    write_file(files.back(), one_test);
    ASSERT_EQ(::chmod(files.back().c_str(), c.file_mode), 0);
  }
  // Every save runs as the other user. The results come back as one line per file: the status and
  // the popup count.
  const auto results = varnel::testing::as_other_user([&] {
    std::string out;
    for (const std::string& f : files) {
      op.messages.clear();
      const int32_t result = TX_SaveSequence(f.c_str(), nullptr);
      out += std::to_string(result) + " " + std::to_string(op.messages.size()) + "\n";
    }
    return out;
  });
  ASSERT_TRUE(results.has_value());
  std::string expected;
  for (const Case& c : cases) expected += std::to_string(c.result) + (c.result == 0 ? " 0\n" : " 1\n");
  EXPECT_EQ(*results, expected);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    struct stat st {};
    ASSERT_EQ(::stat(files[i].c_str(), &st), 0);
    // Every file is still owned by root and keeps its mode, so the saves wrote into the existing
    // file rather than replacing it.
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, cases[i].file_mode);
    if (cases[i].result != 0) {
      EXPECT_EQ(read_file(files[i]), one_test);
      continue;
    }
    // Each saved file loads back as tests a and b and records its own path.
    ASSERT_EQ(TX_LoadSequence(files[i].c_str(), nullptr), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(gTXEngine.seqFilePath, files[i]);
  }
}

}  // namespace
}  // namespace quorvin

namespace quorvin {
namespace {

TEST(SequenceFuzzInputs, ReplayKeptInputsAndSeeds) {
  // Each file in both folders is passed through run_sequence_input.
  for (const char* folder : {SEQUENCE_FUZZ_REGRESSIONS, SEQUENCE_FUZZ_SEEDS})
    varnel::testing::replay_folder(folder, sequence_fuzz::run_sequence_input);
}

}  // namespace
}  // namespace quorvin
