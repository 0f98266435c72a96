// The engine record, test records, the list with its cursor, the clipboard, the four
// sequence pre/post tests and the restart.
#include <cstdlib>
#include <cstring>

#include "driver/testsys/txengine/engine_internal.h"
#include "driver/testsys/txengine/txengine.h"
#include "platform/sys/external_module.h"

namespace quorvin {

// The one engine record every TX_ function shares; zero-filled, it has no tests, no cursor, an
// empty clipboard and no pre/post tests, and TX_RestartEngine brings it back to that state.
TXEngine gTXEngine = {};

void DUMMY_FUNCTION() {}

namespace testsys::txengine {

namespace {

// The eight texts of a test in argument order.
char** text_fields(TXTest* t, int i) {
  // Index 0 to 7 follows the argument order of TX_AddTestNext, so create_test, release_test and
  // paste can walk all eight texts in one loop; i must stay in 0..7.
  char** fields[] = {&t->testName,    &t->testDescription, &t->testFile,     &t->testFuncName,
                     &t->preTestFile, &t->preTestFuncName, &t->postTestFile, &t->postTestFuncName};
  return fields[i];
}

// Clears a resolved function when its recorded module id is the one going, or when its address
// lies inside that module although another id was recorded; both then hold the unresolved pair
// null and -1.
void clear_if(void*& func, int32_t& id, int32_t module) {
  if (id == module || varnel::sys::external_module_contains(module, func)) {
    func = nullptr;
    id = -1;
  }
}

// Null is accepted because the pre/post slots and the clipboard may hold no record.
void forget_in(TXTest* t, int32_t module) {
  if (!t) return;
  clear_if(t->testFunc, t->testModuleId, module);
  clear_if(t->preTestFunc, t->preTestModuleId, module);
  clear_if(t->postTestFunc, t->postTestModuleId, module);
}

}  // namespace

// The old text is freed before the copy is tried, so a failed copy leaves the field null, not the
// old text; a null text clears the field and counts as success.
bool replace_text(char*& field, const char* text) {
  std::free(field);
  field = nullptr;
  if (!text) return true;
  field = TX_StrDup(text);
  return field != nullptr;
}

void forget_module(int32_t module) {
  TXEngine& e = gTXEngine;
  // A sequence pre/post test whose module goes loses its function in either field.
  for (TXTest* t : {e.seqPreTest, e.seqPostTest, e.loadPreTest, e.unloadPostTest}) {
    // Runs before forget_in below, which resets testModuleId to -1 and would hide this match.
    if (t && t->testModuleId == module) {
      t->preTestFunc = t->postTestFunc = nullptr;
    }
  }
  for (TXTest* t : {e.seqPreTest, e.seqPostTest, e.loadPreTest, e.unloadPostTest, e.clipboardTest}) forget_in(t, module);
  TXTest* t = e.firstTest;
  for (int32_t i = 0; t && i < e.numTests; ++i, t = t->next) forget_in(t, module);
}

void forget_code(TXTest* t) {
  t->testFunc = t->preTestFunc = t->postTestFunc = nullptr;
  t->testModuleId = t->preTestModuleId = t->postTestModuleId = -1;
}

// Frees the eight texts, the three parameter texts and the record; the caller must already have
// unlinked it, since neighbours and the engine's pointers are left as they are.
void release_test(TXTest* t) {
  if (!t) return;
  for (int i = 0; i < 8; ++i) std::free(*text_fields(t, i));
  std::free(t->testParam);
  std::free(t->preTestParam);
  std::free(t->postTestParam);
  std::free(t);
}

int32_t create_test(const char* const texts[8], TXTest** out) {
  *out = nullptr;
  auto* t = static_cast<TXTest*>(std::calloc(1, sizeof(TXTest)));
  if (!t) return TX_ReportEngineError(-1);
  t->testModuleId = t->preTestModuleId = t->postTestModuleId = -1;
  t->runMode = -1;
  t->limitType = -1;
  t->userShort1 = t->userShort2 = -1;
  t->userInt1 = 1;
  t->userInt3 = -1;
  t->userInt4 = 1;
  // Every text is checked before any is copied, so a null one costs only the bare record; -4 is
  // shown and *out stays null.
  for (int i = 0; i < 8; ++i) {
    if (!texts[i]) {
      std::free(t);
      return TX_ReportEngineError(-4);
    }
  }
  for (int i = 0; i < 8; ++i) {
    // On a failed copy release_test frees what was copied; the fields not yet reached are still
    // null from calloc, which free ignores.
    if (!(*text_fields(t, i) = TX_StrDup(texts[i]))) {
      release_test(t);
      return TX_ReportEngineError(-1);
    }
  }
  *out = t;
  return 0;
}

}  // namespace testsys::txengine

namespace {

using namespace testsys::txengine;

// Inserts a new record beside the cursor and moves the cursor onto it. Example: A,B with the
// cursor on A gives A,T,B when after is true and T,A,B when false, with the cursor on T. With no
// cursor the record becomes the whole list.
int32_t add_test(bool after, const char* const texts[8]) {
  TXTest* t = nullptr;
  if (const int32_t st = create_test(texts, &t)) return st;
  TXEngine& e = gTXEngine;
  TXTest* c = e.currTest;
  if (!c) {
    e.firstTest = e.lastTest = t;
  } else if (after) {
    t->prev = c;
    t->next = c->next;
    if (c->next) c->next->prev = t;
    else e.lastTest = t;
    c->next = t;
  } else {
    t->next = c;
    t->prev = c->prev;
    if (c->prev) c->prev->next = t;
    else e.firstTest = t;
    c->prev = t;
  }
  e.currTest = t;
  ++e.numTests;
  return 0;
}

// load_unload 0 selects the sequence slots, any other value the load/unload ones; pre nonzero
// picks the pre slot, so (1, 0) gives unloadPostTest.
TXTest** pre_post_slot(int32_t load_unload, int32_t pre) {
  TXEngine& e = gTXEngine;
  if (!load_unload) return pre ? &e.seqPreTest : &e.seqPostTest;
  return pre ? &e.loadPreTest : &e.unloadPostTest;
}

// Without a cursor it shows -2, past either end -6; in both cases the cursor stays where it was.
int32_t step_cursor(bool forward) {
  TXEngine& e = gTXEngine;
  if (!e.currTest) return TX_ReportEngineError(-2);
  TXTest* to = forward ? e.currTest->next : e.currTest->prev;
  if (!to) return TX_ReportEngineError(-6);
  e.currTest = to;
  return 0;
}

// Only the eight texts are copied; parameters, limits and resolved functions are not, so the
// pasted test starts with create_test's defaults. The clipboard stays full and can be pasted
// again.
int32_t paste(bool after) {
  const TXEngine& e = gTXEngine;
  if (!e.clipboardFull || !e.clipboardTest) return TX_ReportEngineError(-5);
  const TXTest* c = e.clipboardTest;
  const char* texts[8] = {c->testName,    c->testDescription, c->testFile,     c->testFuncName,
                          c->preTestFile, c->preTestFuncName, c->postTestFile, c->postTestFuncName};
  return add_test(after, texts);
}

}  // namespace

int32_t TX_AddTestNext(const char* name, const char* description, const char* test_file, const char* test_func,
                       const char* pre_file, const char* pre_func, const char* post_file, const char* post_func) {
  const char* texts[8] = {name, description, test_file, test_func, pre_file, pre_func, post_file, post_func};
  return add_test(true, texts);
}

int32_t TX_AddTestPrevious(const char* name, const char* description, const char* test_file, const char* test_func,
                           const char* pre_file, const char* pre_func, const char* post_file,
                           const char* post_func) {
  const char* texts[8] = {name, description, test_file, test_func, pre_file, pre_func, post_file, post_func};
  return add_test(false, texts);
}

int32_t TX_AddPrePostTest(const char* name, const char* description, const char* file, const char* func,
                          int32_t load_unload, int32_t pre) {
  TXTest** slot = pre_post_slot(load_unload, pre);
  // An occupied slot keeps its record; -8 names the new function and the one already there.
  if (*slot) return TX_ReportEngineError(-8, func ? func : "", (*slot)->testFuncName);
  const char* texts[8] = {name, description, file, func, "", "", "", ""};
  TXTest* t = nullptr;
  if (const int32_t st = create_test(texts, &t)) return st;
  *slot = t;
  return 0;
}

// n counts from 1. Example: with three tests, n = 3 takes lastTest directly and n = 2 walks one
// step from firstTest; with no tests every n fails with -26.
int32_t TX_SetCurrTest(int32_t n) {
  TXEngine& e = gTXEngine;
  if (n < 1 || n > e.numTests) return TX_ReportEngineError(-26, "", "", n, 1, e.numTests);
  if (n == e.numTests) {
    e.currTest = e.lastTest;
  } else {
    TXTest* t = e.firstTest;
    for (int32_t i = 1; i < n; ++i) t = t->next;
    e.currTest = t;
  }
  return 0;
}

int32_t TX_NextTest() { return step_cursor(true); }
int32_t TX_PrevTest() { return step_cursor(false); }

// Unlinks the current record into the clipboard, freeing any record already there. The cursor
// moves back one, or forward when the cut record was first: A,B,C with the cursor on B leaves A,C
// with the cursor on A.
int32_t TX_CutTest() {
  TXEngine& e = gTXEngine;
  if (e.numTests == 0 || !e.currTest) return TX_ReportEngineError(-2);
  TXTest* t = e.currTest;
  if (!t->prev && !t->next) {
    e.firstTest = e.lastTest = e.currTest = nullptr;
  } else if (!t->prev) {
    e.firstTest = e.currTest = t->next;
    t->next->prev = nullptr;
  } else if (!t->next) {
    e.lastTest = e.currTest = t->prev;
    t->prev->next = nullptr;
  } else {
    e.currTest = t->prev;
    t->prev->next = t->next;
    t->next->prev = t->prev;
  }
  t->next = t->prev = nullptr;
  --e.numTests;
  if (e.clipboardFull) release_test(e.clipboardTest);
  e.clipboardTest = t;
  e.clipboardFull = 1;
  return 0;
}

int32_t TX_PasteTestNext() { return paste(true); }
int32_t TX_PasteTestPrev() { return paste(false); }

// Modules are unloaded first; the list is then freed from its tail, at most numTests records,
// before the clipboard, the four pre/post tests and the four sequence texts.
int32_t TX_RestartEngine() {
  TX_UnloadAllExternalModules();
  TXEngine& e = gTXEngine;
  TXTest* t = e.lastTest;
  for (int32_t i = 0; t && i < e.numTests; ++i) {
    TXTest* prev = t->prev;
    release_test(t);
    t = prev;
  }
  if (e.clipboardFull) release_test(e.clipboardTest);
  for (TXTest* p : {e.seqPreTest, e.seqPostTest, e.loadPreTest, e.unloadPostTest}) release_test(p);
  for (char* text : {e.seqText3, e.seqText1, e.seqFilePath, e.seqText2}) std::free(text);
  // seqValue1 and seqValue2 survive the restart; everything else returns to the zeroed start
  // state.
  const int16_t v1 = e.seqValue1;
  const int16_t v2 = e.seqValue2;
  e = TXEngine{};
  e.seqValue1 = v1;
  e.seqValue2 = v2;
  return 0;
}

}  // namespace quorvin
