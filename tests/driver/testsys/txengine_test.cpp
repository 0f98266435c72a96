// The engine's list, clipboard, pre/post tests and restart; the attributes; the error
// popups; the binary and text helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/testsys/txengine/txengine.h"
#include "tests/driver/testsys/recording_operator.h"
#include "tests/platform/sys/fifo_guard.h"
#include "tests/platform/sys/file_size_limit.h"
#include "tools/fixtures/hang_bound.h"

namespace quorvin {
namespace {

using testing::RecordingOperator;

// Names of the list from first to last, with the current one in brackets.
std::string list_text() {
  // Walks from firstTest along next and counts the records. The count, the back links and the two
  // ends are all checked, so a list-editing fault turns into a different string instead of
  // passing. Example: A then B, with B current, gives "A [B]".
  std::string text;
  int n = 0;
  for (const TXTest* t = gTXEngine.firstTest; t; t = t->next, ++n) {
    if (!text.empty()) text += ' ';
    // Appended piece by piece: GCC's -Wrestrict takes "[" + std::string(...) for an overlapping copy.
    if (t == gTXEngine.currTest) text += '[';
    text += t->testName;
    if (t == gTXEngine.currTest) text += ']';
    // Each record's successor must point back to it. The first mismatch returns at once and drops
    // the text built so far.
    if (t->next && t->next->prev != t) return "broken links";
  }
  // The walk's count must equal numTests. For example, three linked records with numTests 2 give
  // "count 2 for 3".
  if (n != gTXEngine.numTests) return "count " + std::to_string(gTXEngine.numTests) + " for " + std::to_string(n);
  // Checked only when the walk found records, because firstTest and lastTest are not looked at on
  // an empty list.
  if (n && (gTXEngine.firstTest->prev || gTXEngine.lastTest->next)) return "open ends";
  return text;
}

// Only the name varies between calls. The file "f.so" and function "fn" given here come back in
// the Attributes test's expected eight texts.
int32_t add_next(const char* name) { return TX_AddTestNext(name, "d", "f.so", "fn", "", "", "", ""); }
int32_t add_prev(const char* name) { return TX_AddTestPrevious(name, "d", "f.so", "fn", "", "", "", ""); }

// Restarting the engine both before and after means each test starts with an empty list, an empty
// clipboard and no pre/post tests. op collects the popups the engine raises.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override { TX_RestartEngine(); }
  void TearDown() override { TX_RestartEngine(); }
  RecordingOperator op;
};

TEST_F(Engine, ListEditingScenario) {
  struct Step {
    const char* what;
    int32_t (*action)();
    int32_t status;
    const char* list;
  };
  // The steps run in order and each builds on the list the previous one left. "add D before B"
  // inserts in front of the current test B and makes D current. Each cut moves the current mark to
  // a neighbour: the next record, or the previous one when the last is cut.
  const Step steps[] = {
      {"next on empty", TX_NextTest, -2, ""},
      {"cut on empty", TX_CutTest, -2, ""},
      {"paste with empty clipboard", TX_PasteTestNext, -5, ""},
      {"add A", [] { return add_next("A"); }, 0, "[A]"},
      {"add B after", [] { return add_next("B"); }, 0, "A [B]"},
      {"add C after last", [] { return add_next("C"); }, 0, "A B [C]"},
      {"step past the end", TX_NextTest, -6, "A B [C]"},
      {"back", TX_PrevTest, 0, "A [B] C"},
      {"add D before B", [] { return add_prev("D"); }, 0, "A [D] B C"},
      {"to the first", [] { return TX_SetCurrTest(1); }, 0, "[A] D B C"},
      {"step before the first", TX_PrevTest, -6, "[A] D B C"},
      {"add E before the first", [] { return add_prev("E"); }, 0, "[E] A D B C"},
      {"cut the first", TX_CutTest, 0, "[A] D B C"},
      {"to the last", [] { return TX_SetCurrTest(4); }, 0, "A D B [C]"},
      {"cut the last", TX_CutTest, 0, "A D [B]"},
      {"to the middle", [] { return TX_SetCurrTest(2); }, 0, "A [D] B"},
      {"cut the middle", TX_CutTest, 0, "[A] B"},
      {"paste D after", TX_PasteTestNext, 0, "A [D] B"},
      {"paste D before", TX_PasteTestPrev, 0, "A [D] D B"},
      {"number 0", [] { return TX_SetCurrTest(0); }, -26, "A [D] D B"},
      {"number past the count", [] { return TX_SetCurrTest(5); }, -26, "A [D] D B"},
      {"a null text", [] { return TX_AddTestNext("X", "d", nullptr, "fn", "", "", "", ""); }, -4, "A [D] D B"},
  };
  // After each action, both the status and the whole list text are checked, so a refused step must
  // also leave the list untouched.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.action(), s.status);
    EXPECT_EQ(list_text(), s.list);
  }
  // The indices count on one popup per refused step. Index 0 is the first "next on empty", index 2
  // is the paste with an empty clipboard, and the third from the end is "number 0" on the
  // four-test list.
  EXPECT_EQ(op.messages[0], "Engine Error: No Tests");
  EXPECT_EQ(op.messages[2], "Engine Error: Clipboard Empty");
  EXPECT_EQ(op.messages.end()[-3], "Engine Error: Test number out of range 0 (first test 1 last test 4");
  EXPECT_EQ(op.messages.back(), "Engine Error: Illegal Pointer");

  // A pasted test is a new record with the defaults, not the cut test's values.
  gTXEngine.clipboardTest->lowLimit = 9.0;
  // The clipboard still holds D after the two pastes above, so a paste does not empty it.
  ASSERT_EQ(TX_PasteTestNext(), 0);
  EXPECT_STREQ(gTXEngine.currTest->testName, "D");
  EXPECT_EQ(gTXEngine.currTest->lowLimit, 0.0);
  EXPECT_EQ(gTXEngine.currTest->limitType, -1);
  EXPECT_NE(gTXEngine.currTest, gTXEngine.clipboardTest);

  // The only test cut leaves no current test.
  TX_RestartEngine();
  add_next("Only");
  EXPECT_EQ(TX_CutTest(), 0);
  EXPECT_EQ(gTXEngine.currTest, nullptr);
  EXPECT_EQ(TX_NextTest(), -2);
  // On an empty list the range message reports last test 0.
  EXPECT_EQ(TX_SetCurrTest(1), -26);
  EXPECT_EQ(op.messages.back(), "Engine Error: Test number out of range 1 (first test 1 last test 0");
}

TEST_F(Engine, NewRecordDefaults) {
  // Adding to an empty list makes the new record current, so currTest is the record just made.
  ASSERT_EQ(add_prev("A"), 0);
  const TXTest& t = *gTXEngine.currTest;
  EXPECT_EQ(t.testFunc, nullptr);
  EXPECT_EQ(t.testModuleId, -1);
  EXPECT_EQ(t.preTestModuleId, -1);
  EXPECT_EQ(t.testParam, nullptr);
  EXPECT_EQ(t.runMode, -1);
  EXPECT_EQ(t.limitType, -1);
  EXPECT_EQ(t.userShort1, -1);
  EXPECT_EQ(t.userShort2, -1);
  EXPECT_EQ(t.userInt1, 1);
  EXPECT_EQ(t.userInt2, 0);
  EXPECT_EQ(t.userInt3, -1);
  EXPECT_EQ(t.userInt4, 1);
  EXPECT_EQ(t.noTestFunc, 0);
  EXPECT_STREQ(t.preTestFile, "");
}

TEST_F(Engine, PrePostSlotsAndRestart) {
  // The last two arguments pick the slot: (0,1) sequence pre, (0,0) sequence post, (1,1) load pre
  // and (1,0) unload post. A second test for a filled slot is refused with -8, and the popup names
  // both functions.
  EXPECT_EQ(TX_AddPrePostTest("p", "d", "a.so", "seq_pre", 0, 1), 0);
  EXPECT_EQ(TX_AddPrePostTest("p2", "d", "a.so", "other_pre", 0, 1), -8);
  EXPECT_EQ(op.messages.back(), "Engine Error: Cannot add Pre or Post test other_pre.  Test seq_pre already exists");
  EXPECT_EQ(TX_AddPrePostTest("q", "d", "a.so", "seq_post", 0, 0), 0);
  EXPECT_EQ(TX_AddPrePostTest("r", "d", "a.so", "load_pre", 1, 1), 0);
  EXPECT_EQ(TX_AddPrePostTest("s", "d", "a.so", "unload_post", 1, 0), 0);
  EXPECT_STREQ(gTXEngine.seqPreTest->testFuncName, "seq_pre");
  EXPECT_STREQ(gTXEngine.seqPostTest->testFuncName, "seq_post");
  EXPECT_STREQ(gTXEngine.loadPreTest->testFuncName, "load_pre");
  EXPECT_STREQ(gTXEngine.unloadPostTest->testFuncName, "unload_post");
  EXPECT_STREQ(gTXEngine.unloadPostTest->postTestFile, "");

  add_next("A");
  add_next("B");
  TX_CutTest();
  // Attribute 40 sets seqValue1, 39 sets seqValue2 and 38 sets seqText1, as the checks after the
  // restart show.
  int16_t v = 12;
  TX_SetEngineInfo(40, &v);
  v = -5;
  TX_SetEngineInfo(39, &v);
  TX_SetEngineInfo(38, const_cast<char*>("text 1"));
  // A restart clears the list, the clipboard, the pre/post slots and the sequence text, but keeps
  // both sequence values.
  EXPECT_EQ(TX_RestartEngine(), 0);
  EXPECT_EQ(gTXEngine.numTests, 0);
  EXPECT_EQ(gTXEngine.currTest, nullptr);
  EXPECT_EQ(gTXEngine.clipboardFull, 0);
  EXPECT_EQ(gTXEngine.seqPreTest, nullptr);
  EXPECT_EQ(gTXEngine.seqText1, nullptr);
  EXPECT_EQ(gTXEngine.seqValue1, 12);
  EXPECT_EQ(gTXEngine.seqValue2, -5);
}

TEST_F(Engine, Attributes) {
  int32_t n = 5;
  int16_t s = 0;
  double d = 0;
  // A non-null starting value, so that a later read returning null is seen to have written it.
  char* text = reinterpret_cast<char*>(1);
  // Bad attribute numbers and null values, reading and writing.
  for (auto fn : {TX_GetEngineInfo, TX_SetEngineInfo}) {
    EXPECT_EQ(fn(0, &n), -27);
    EXPECT_EQ(fn(43, &n), -27);
    EXPECT_EQ(fn(5, nullptr), -4);
  }
  EXPECT_EQ(TX_GetEngineInfo(5, &n), 0);
  EXPECT_EQ(n, 0);
  // Attribute 6 is the current test's low limit, so with no current test it fails with -2.
  // Attribute 14 behaves the same way.
  EXPECT_EQ(TX_GetEngineInfo(6, &d), -2);
  EXPECT_EQ(TX_SetEngineInfo(14, &s), -2);
  EXPECT_EQ(TX_GetEngineInfo(39, &s), -2);  // a sequence value, read only with a current test
  s = 3;
  EXPECT_EQ(TX_SetEngineInfo(39, &s), 0);
  EXPECT_EQ(TX_GetEngineInfo(21, &text), 0);  // no current test: an empty text
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  // The text comes back as a heap copy, and the caller frees it.
  std::free(text);

  char* four[4] = {};
  // Attribute 2 hands back four texts, all empty at this point, each freed by the caller.
  EXPECT_EQ(TX_GetEngineInfo(2, four), 0);
  for (char* t : four) {
    EXPECT_STREQ(t, "");
    std::free(t);
  }
  // The order is file, function, name, folder. These are the same values given to
  // TX_AddPrePostTest further down, so writing them as attribute 31 there leaves the resolved
  // function in place.
  char* new_four[4] = {const_cast<char*>("p.so"), const_cast<char*>("pre"), const_cast<char*>("n"),
                       const_cast<char*>("d")};
  EXPECT_EQ(TX_SetEngineInfo(2, new_four), -7);
  EXPECT_EQ(TX_SetEngineInfo(24, const_cast<char*>("x")), -7);

  ASSERT_EQ(add_next("A"), 0);
  ASSERT_EQ(add_next("B"), 0);
  // Attribute 4 reads the number of tests in the list.
  EXPECT_EQ(TX_GetEngineInfo(4, &n), 0);
  EXPECT_EQ(n, 2);
  // With a current test that was never given a parameter, attribute 21 reads null. This differs
  // from the empty text given when there is no current test.
  EXPECT_EQ(TX_GetEngineInfo(21, &text), 0);
  EXPECT_EQ(text, nullptr);  // never given a parameter
  EXPECT_EQ(TX_SetEngineInfo(21, const_cast<char*>("3.5")), 0);
  EXPECT_EQ(TX_GetEngineInfo(21, &text), 0);
  EXPECT_STREQ(text, "3.5");
  std::free(text);

  // Each row writes value, expects status, then reads back kept. A refused write must leave the
  // previous value.
  struct Limit {
    uint16_t attribute;
    int16_t value;
    int32_t status;
    int16_t kept;
  };
  // Attribute 14 accepts 0 to 12. Writing 13 or -1 gives -27, and the default -1 reads back.
  // Attribute 17 accepts 3 but not 4, and a refused -1 after 3 leaves 3.
  const Limit limits[] = {{14, 13, -27, -1}, {14, -1, -27, -1}, {14, 12, 0, 12}, {14, 0, 0, 0},
                          {17, 4, -27, -1},  {17, 3, 0, 3},     {17, -1, -27, 3}};
  for (const Limit& l : limits) {
    int16_t v = l.value;
    EXPECT_EQ(TX_SetEngineInfo(l.attribute, &v), l.status) << l.attribute << " " << l.value;
    EXPECT_EQ(TX_GetEngineInfo(l.attribute, &v), 0);
    EXPECT_EQ(v, l.kept);
  }

  // Attribute 9 does nothing: the caller's value stays.
  d = 4.25;
  EXPECT_EQ(TX_GetEngineInfo(9, &d), 0);
  EXPECT_EQ(d, 4.25);
  d = 1.5;
  // Attribute 6 writes currTest->lowLimit directly.
  EXPECT_EQ(TX_SetEngineInfo(6, &d), 0);
  EXPECT_EQ(gTXEngine.currTest->lowLimit, 1.5);
  n = 77;
  EXPECT_EQ(TX_SetEngineInfo(4, &n), 0);  // no effect
  // Attribute 42 writes the current test's userInt4.
  EXPECT_EQ(TX_SetEngineInfo(42, &n), 0);
  EXPECT_EQ(gTXEngine.currTest->userInt4, 77);

  // The eight texts in the attribute's order; a null element refuses the whole write.
  char* eight[8] = {};
  ASSERT_EQ(TX_GetEngineInfo(1, eight), 0);
  // The texts run file, function, four empty fields, test name, folder.
  const char* expected[8] = {"f.so", "fn", "", "", "", "", "B", "d"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(eight[i], expected[i]) << i;
    std::free(eight[i]);
  }
  char* replacement[8] = {const_cast<char*>("g.so"), const_cast<char*>("gn"), const_cast<char*>(""),
                          const_cast<char*>(""),     const_cast<char*>(""),   nullptr,
                          const_cast<char*>("C"),    const_cast<char*>("e")};
  EXPECT_EQ(TX_SetEngineInfo(1, replacement), -4);
  // Nothing was copied before the null was found: the file name is still the old one.
  EXPECT_STREQ(gTXEngine.currTest->testFile, "f.so");
  replacement[5] = const_cast<char*>("");
  // A new file name leaves nothing resolved from the old one.
  gTXEngine.currTest->testFunc = reinterpret_cast<void*>(&DUMMY_FUNCTION);
  gTXEngine.currTest->testModuleId = 3;
  // Both the function and the module id are cleared, so the next run has to resolve the test from
  // the new file again.
  EXPECT_EQ(TX_SetEngineInfo(1, replacement), 0);
  EXPECT_STREQ(gTXEngine.currTest->testName, "C");
  EXPECT_STREQ(gTXEngine.currTest->testFile, "g.so");
  EXPECT_EQ(gTXEngine.currTest->testFunc, nullptr);
  EXPECT_EQ(gTXEngine.currTest->testModuleId, -1);

  // Sequence texts: unset reads as null.
  EXPECT_EQ(TX_GetEngineInfo(37, &text), 0);
  EXPECT_EQ(text, nullptr);
  // Attribute 41 holds a path text and reads back as a heap copy.
  EXPECT_EQ(TX_SetEngineInfo(41, const_cast<char*>("/tmp/a.seq")), 0);
  EXPECT_EQ(TX_GetEngineInfo(41, &text), 0);
  EXPECT_STREQ(text, "/tmp/a.seq");
  std::free(text);

  ASSERT_EQ(TX_AddPrePostTest("n", "d", "p.so", "pre", 1, 1), 0);
  // The load pre test is made to look resolved, so the checks below can show when a write drops
  // that resolution.
  gTXEngine.loadPreTest->preTestFunc = reinterpret_cast<void*>(&DUMMY_FUNCTION);
  gTXEngine.loadPreTest->testModuleId = 2;
  EXPECT_EQ(TX_SetEngineInfo(31, new_four), 0);  // same file and function: still resolved
  EXPECT_NE(gTXEngine.loadPreTest->preTestFunc, nullptr);
  new_four[1] = const_cast<char*>("pre2");
  // A changed function name clears both the function and the module id, even though the file stays
  // the same.
  EXPECT_EQ(TX_SetEngineInfo(31, new_four), 0);
  EXPECT_EQ(gTXEngine.loadPreTest->preTestFunc, nullptr);
  EXPECT_EQ(gTXEngine.loadPreTest->testModuleId, -1);
  // Attribute 33 is the load pre test's parameter text.
  EXPECT_EQ(TX_SetEngineInfo(33, const_cast<char*>("param")), 0);
  EXPECT_EQ(TX_GetEngineInfo(33, &text), 0);
  EXPECT_STREQ(text, "param");
  std::free(text);
}

TEST_F(Engine, ErrorTexts) {
  struct Case {
    int32_t code;
    const char* s1;
    const char* s2;
    int32_t n1, n2, n3;
    const char* shown;
  };
  // Each case gives code, two texts and three numbers, and the popup the engine builds from them.
  // For -13, -14, -37 and -35, n1 is the loader's error number turned into its own text. For -34,
  // n1 and n2 are the two versions. Unknown codes, 0 among them, fall back to "Unknown Error".
  const Case cases[] = {
      {-40, "", "", 0, 0, 0, "Engine Error: Unknown Error -40"},
      {-34, "", "", 4, 3, 0, "Engine Warning: File version (4) is greater than current version (3))"},
      {-13, "fn", "/m/a.so", -9, 0, 0,
       "Engine Error: Unable to verify test fn in file /m/a.so\n(LoadExternalModule error: Error number out of range.)"},
      {-14, "fn", "a.so", -21, 0, 0,
       "Engine Error: Unable to verify pre test fn (in file a.so)\n(LoadExternalModule error: Could not load the "
       "DLL.)"},
      {-37, "fn", "a.so", -2, 0, 0,
       "Engine Error: Unable to verify post test fn (in file a.so)\n(GetExternalModuleAddr error: error number out of "
       "range)"},
      {-35, "fn", "a.so", -10, 0, 0,
       "Engine Error: Unable to verify test fn in file a.so\n(GetExternalModuleAddr error: identifier not defined "
       "globally in module)"},
      {-20, "x.seq", "", 0, 0, 0, "Engine Error: x.seq is not a test executive file"},
      {0, "", "", 0, 0, 0, "Engine Error: Unknown Error 0"},
  };
  for (const Case& c : cases) {
    // The call hands back the code it was given, whatever that code is.
    EXPECT_EQ(TX_ReportEngineError(c.code, c.s1, c.s2, c.n1, c.n2, c.n3), c.code);
    EXPECT_EQ(op.messages.back(), c.shown);
  }
  // Texts are cut at 255 characters.
  TX_ReportEngineError(-9, std::string(300, 'n').c_str(), "f");
  // The popup holds the prefix plus 255 of the 300 characters.
  EXPECT_EQ(op.messages.back().size(), std::string("Engine Error: ").size() + 255);
}

TEST_F(Engine, PathsAndTexts) {
  struct Split {
    const char* path;
    const char* base;
    const char* dir;
  };
  // Both back and forward slashes split, and so does a drive colon. The folder keeps its trailing
  // separator, and a path ending in a separator has an empty base name.
  const Split splits[] = {{"c:\\seq\\run.seq", "run.seq", "c:\\seq\\"},
                          {"run.seq", "run.seq", ""},
                          {"c:run.seq", "run.seq", "c:"},
                          {"c:\\seq\\", "", "c:\\seq\\"},
                          {"/opt/t/a.so", "a.so", "/opt/t/"}};
  for (const Split& s : splits) {
    char* base = TX_GetBaseFileName(s.path);
    char* dir = TX_GetFileDir(s.path);
    EXPECT_STREQ(base, s.base) << s.path;
    EXPECT_STREQ(dir, s.dir) << s.path;
    std::free(base);
    std::free(dir);
  }
  const char* path = "c:\\seq.old\\run";
  // The result points into the caller's string at the last dot, even when that dot lies in a
  // folder name. Here path + 6 is ".old\run".
  EXPECT_EQ(TX_GetFileExt(path), path + 6);
  EXPECT_EQ(TX_GetFileExt("run"), nullptr);
  path = ".cfg";
  // A name that is only an extension gives back the start of the string.
  EXPECT_EQ(TX_GetFileExt(path), path);
  EXPECT_EQ(TX_StrDup(nullptr), nullptr);

  struct Compare {
    const char* a;
    const char* b;
    int32_t result;
  };
  // The comparison ignores case and reports only -1, 0 or 1. A null sorts before any text and two
  // nulls are equal. A byte above 127 sorts before "a".
  const Compare compares[] = {{"abc", "ABC", 0}, {"ab", "abc", -1}, {"b", "A", 1},  {nullptr, "", -1},
                              {"", nullptr, 1},  {nullptr, nullptr, 0}, {"\xe9", "a", -1}, {"a[", "A_", -1}};
  for (const Compare& c : compares) EXPECT_EQ(TX_StrICmp(c.a, c.b), c.result) << (c.a ? c.a : "null");
}

// Bytes of a file written by the primitives.
class BinaryFile : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    // mkstemp makes a unique empty file. Its descriptor is closed because the primitives open the
    // file by path.
    char pattern[] = "/tmp/varnel_txio_XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    path = pattern;
  }
  void TearDown() override {
    std::remove(path.c_str());
    Engine::TearDown();
  }
  // Reads the whole file. If the file cannot be opened, the result is empty.
  std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<unsigned char>(c));
      std::fclose(f);
    }
    return out;
  }
  void write(const std::vector<unsigned char>& data) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  std::string path;
};

TEST_F(BinaryFile, PrimitivesWriteLittleEndian) {
  int32_t h = testsys::tx_open_file(path.c_str(), "wb");
  ASSERT_GE(h, 0);
  EXPECT_EQ(TX_WriteShort(h, 1000), 0);
  EXPECT_EQ(TX_WriteInt(h, 1523301), 0);
  EXPECT_EQ(TX_WriteDouble(h, 1.0), 0);
  EXPECT_EQ(TX_WriteByte(h, 200), 0);
  EXPECT_EQ(TX_WriteString(h, nullptr), 0);
  EXPECT_EQ(TX_WriteString(h, ""), 0);
  EXPECT_EQ(TX_WriteString(h, "abc"), 0);
  EXPECT_EQ(TX_WriteString(h, std::string(32768, 'x').c_str()), -21);  // no length field holds it
  ASSERT_EQ(testsys::tx_close_file(h), 0);
  EXPECT_EQ(op.messages, std::vector<std::string>{"Engine Error: Error writing to file"});
  // Reading the expected bytes: 1000 is 0x03E8, giving E8 03. 1523301 is 0x173E65, giving 65 3E 17
  // 00. 1.0 is six zero bytes then F0 3F, and 200 is C8. Each string is a two-byte length with no
  // terminator, so null and "" each write 00 00. The refused 32768-character string wrote nothing.
  const std::vector<unsigned char> expected{0xE8, 0x03, 0x65, 0x3E, 0x17, 0x00, 0, 0, 0, 0,    0,    0,   0xF0,
                                            0x3F, 0xC8, 0,    0,    0,    0,    3, 0, 0x61, 0x62, 0x63};
  EXPECT_EQ(bytes(), expected);

  h = testsys::tx_open_file(path.c_str(), "rb");
  int16_t s = 0;
  int32_t i = 0;
  double d = 0;
  int8_t b = 0;
  EXPECT_EQ(TX_ReadShort(h, &s), 0);
  EXPECT_EQ(TX_ReadInt(h, &i), 0);
  EXPECT_EQ(TX_ReadDouble(h, &d), 0);
  EXPECT_EQ(TX_ReadByte(h, &b), 0);
  EXPECT_EQ(s, 1000);
  EXPECT_EQ(i, 1523301);
  EXPECT_EQ(d, 1.0);
  // The byte 200 reads back as -56 through int8_t.
  EXPECT_EQ(b, -56);
  int32_t status = 9;
  for (const char* want : {"", "", "abc"}) {
    char* text = TX_ReadString(h, &status);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, want);
    EXPECT_EQ(status, 0);
    std::free(text);
  }
  EXPECT_EQ(TX_ReadString(h, &status), nullptr);  // at the end: quiet
  EXPECT_EQ(status, -2);
  // Further reads at the end also give -2, and add no popup: the count is still the one write
  // error.
  EXPECT_EQ(TX_ReadInt(h, &i), -2);
  EXPECT_EQ(testsys::tx_close_file(h), 0);
  EXPECT_EQ(op.messages.size(), 1u);

  // Unknown handles fail like a short transfer.
  EXPECT_EQ(TX_ReadInt(h, &i), -2);
  EXPECT_EQ(TX_WriteInt(-1, 0), -2);
  EXPECT_EQ(TX_WriteInt(1000, 0), -2);
  // A second close of the same handle fails with -1.
  EXPECT_EQ(testsys::tx_close_file(h), -1);
}

// The file table opens what the engine writes through the one door: a mode that writes
// never opens a FIFO (without waiting for a reader), a device or a folder, also behind a
// link; "ab" appends and "r+b" writes over from the start. A close counts only with the
// bytes in the file: on a full disk it fails.
TEST_F(BinaryFile, WritingModesOpenOnlyRegularFilesAndCloseOnlyWithTheBytesIn) {
  const std::string dir = path + ".d", fifo = dir + "/fifo", link = dir + "/to_null";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_TRUE(varnel::testing::make_fifo(fifo));
  ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
  // Every writing mode is tried on each target. returns_without_waiting catches an open that would
  // block on the FIFO for want of a reader.
  for (const char* mode : {"wb", "ab", "r+b", "w+b"}) {
    for (const std::string& target : {fifo, link, dir}) {
      SCOPED_TRACE(std::string(mode) + " " + target);
      int32_t h = 0;
      ASSERT_TRUE(varnel::testing::returns_without_waiting(fifo, [&] { h = testsys::tx_open_file(target.c_str(), mode); }));
      EXPECT_EQ(h, -1);
    }
  }
  // Appending 5 gives 1 2 3 4 5. "r+b" then replaces only the first byte, giving 9 2 3 4 5.
  write({1, 2, 3, 4});
  int32_t h = testsys::tx_open_file(path.c_str(), "ab");
  ASSERT_GE(h, 0);
  EXPECT_EQ(TX_WriteByte(h, 5), 0);
  ASSERT_EQ(testsys::tx_close_file(h), 0);
  h = testsys::tx_open_file(path.c_str(), "r+b");
  ASSERT_GE(h, 0);
  EXPECT_EQ(TX_WriteByte(h, 9), 0);
  ASSERT_EQ(testsys::tx_close_file(h), 0);
  EXPECT_EQ(bytes(), (std::vector<unsigned char>{9, 2, 3, 4, 5}));

  h = testsys::tx_open_file(path.c_str(), "wb");
  ASSERT_GE(h, 0);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(TX_WriteInt(h, i), 0);  // 600 bytes, still in the stream
  {
    // The file-size limit lasts only for this block. The close has to flush all 600 buffered
    // bytes, hits the limit and reports -1.
    const varnel::testing::FileSizeLimit full(100);
    EXPECT_EQ(testsys::tx_close_file(h), -1);
  }
  // No more than the limit reached the file.
  EXPECT_LE(bytes().size(), 100u);
  std::filesystem::remove_all(dir);
}

// A file system without a sync (proc, sysfs, read-only media such as iso9660 or squashfs)
// fails fsync with EINVAL: a stream that was only read is closed without one. The process
// environment file of a child serves as such a file whose bytes the test chooses: each
// environment string is followed by a zero byte, so a sequence file cut at its zero bytes
// and given as the child's environment reads back as that file plus one zero byte.
class UnsyncableFile : public BinaryFile {
 protected:
  void TearDown() override {
    // The sleeping child is killed and reaped, so no process outlives the test.
    if (child > 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    BinaryFile::TearDown();
  }
  // The path of a file holding data (and one zero byte after it) on /proc.
  std::string serve(const std::vector<unsigned char>& data) {
    // Starts with one empty string, and each zero byte opens a new one. Example: the bytes a 0 b
    // become the strings "a" and "b", and the environment file then reads a 0 b 0.
    std::vector<std::string> strings(1);
    for (const unsigned char c : data) {
      if (c == 0)
        strings.emplace_back();
      else
        strings.back() += static_cast<char>(c);
    }
    std::vector<char*> env;
    for (std::string& s : strings) env.push_back(s.data());
    env.push_back(nullptr);
    // It outlives the wait for its environment and the load.
    char sleep_name[] = "sleep";
    // The child sleeps twice the hang bound, rounded up to whole seconds, so it outlives both the
    // wait and the load.
    std::string seconds = std::to_string(2 * std::chrono::ceil<std::chrono::seconds>(varnel::testing::kHangBound).count());
    char* argv[] = {sleep_name, seconds.data(), nullptr};
    // An empty path reports a failed spawn, and the test asserts on that.
    if (::posix_spawn(&child, "/bin/sleep", nullptr, nullptr, argv, env.data()) != 0) return {};
    return "/proc/" + std::to_string(child) + "/environ";
  }
  pid_t child = -1;
};

TEST_F(UnsyncableFile, AStreamThatWasOnlyReadClosesWithoutASync) {
  const int fd = ::open("/proc/self/status", O_RDONLY);
  ASSERT_GE(fd, 0);
  // Checks the precondition: where /proc can sync, the case cannot arise and the test stops.
  ASSERT_NE(::fsync(fd), 0) << "/proc syncs here: the case cannot be shown";
  EXPECT_EQ(errno, EINVAL);
  ::close(fd);
  const int32_t h = testsys::tx_open_file("/proc/self/status", "rb");
  ASSERT_GE(h, 0);
  int32_t first = 0;
  EXPECT_EQ(TX_ReadInt(h, &first), 0);
  // The stream was only read, so the close reports success even though a sync here would fail.
  EXPECT_EQ(testsys::tx_close_file(h), 0);
}

TEST_F(UnsyncableFile, ASequenceLoadsFromAFileSystemWithoutSync) {
  ASSERT_EQ(add_next("A"), 0);
  ASSERT_EQ(add_next("B"), 0);
  ASSERT_EQ(TX_SaveSequence(path.c_str(), nullptr), 0);
  const std::vector<unsigned char> saved = bytes();
  const std::string served = serve(saved);
  ASSERT_FALSE(served.empty());
  // The environment file ends with one zero byte more than the saved sequence.
  std::vector<unsigned char> expected = saved;
  expected.push_back(0);
  // The spawn returns once the exec has begun; the new environment is in place a moment later
  // (the bound only ends a hang).
  std::vector<unsigned char> got;
  // Polls every 10 ms until the child's environment matches the saved bytes, giving up at the hang
  // bound.
  varnel::testing::wait_until([&] {
    got.clear();
    std::FILE* f = std::fopen(served.c_str(), "rb");
    if (f == nullptr) return false;
    for (int c; (c = std::fgetc(f)) != EOF;) got.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return got == expected;
  }, varnel::testing::kHangBound, std::chrono::milliseconds(10));
  ASSERT_EQ(got, expected);
  TX_RestartEngine();
  // The load succeeds despite the trailing zero byte, and raises no popup.
  EXPECT_EQ(TX_LoadSequence(served.c_str(), nullptr), 0);
  EXPECT_EQ(list_text(), "A [B]");
  EXPECT_TRUE(op.messages.empty()) << op.messages[0];
}

TEST_F(BinaryFile, StoredStringsThatCannotBeRead) {
  struct Case {
    std::vector<unsigned char> data;
    int32_t status;
    bool popup;
  };
  // Each case is a two-byte little-endian length followed by its text bytes. A bad length or short
  // text gives -19 with a popup. Too few bytes for the length itself gives a quiet -2, as at the
  // end of a file.
  const Case cases[] = {
      {{0x05, 0x00, 'a', 'b', 'c'}, -19, true},  // shorter than its length
      {{0xFF, 0xFF, 'a'}, -19, true},            // negative length
      {{0xFF, 0x7F}, -19, true},                 // 32767 announced, nothing there
      {{0x05}, -2, false},                       // half a length
      {{0x02, 0x00, 'a', 0x00}, 0, false},       // a zero byte ends the text
  };
  for (const Case& c : cases) {
    write(c.data);
    op.messages.clear();
    const int32_t h = testsys::tx_open_file(path.c_str(), "rb");
    int32_t status = 1;
    char* text = TX_ReadString(h, &status);
    EXPECT_EQ(status, c.status);
    // A text comes back exactly when the status is 0. Otherwise the result is null.
    EXPECT_EQ(text != nullptr, c.status == 0);
    if (text) {
      EXPECT_STREQ(text, "a");
    }
    std::free(text);
    EXPECT_EQ(op.messages.size(), c.popup ? 1u : 0u);
    if (c.popup) {
      EXPECT_EQ(op.messages[0], "Engine Error: Error reading file");
    }
    testsys::tx_close_file(h);
  }
}

}  // namespace
}  // namespace quorvin
