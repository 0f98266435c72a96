// TX_GetEngineInfo and TX_SetEngineInfo: one table of the 42 attributes read by both.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "driver/testsys/txengine/engine_internal.h"
#include "driver/testsys/txengine/txengine.h"

namespace quorvin {

namespace {

using namespace testsys::txengine;

// The record an attribute lives in, resolved by owner_record at each call.
enum class Owner { None, Current, SeqPre, SeqPost, LoadPre, UnloadPost, Engine };
// How value is used: Int16, Int32 and Double point at a number of that type; Text at a char*
// receiving a copy on read, at the text itself on write; Texts8 and Texts4 at an array of eight or
// four char*; Position at an int32_t, read only.
enum class Kind { None, Int16, Int32, Double, Text, Texts8, Texts4, Position };
// Reads: Current needs a current test; Empty gives empty texts for a missing owner.
enum class Read { NoEffect, Always, Current, Empty };
// Writes: Current needs a current test; PrePost a defined pre/post test (else -7).
enum class Write { NoEffect, Always, Current, PrePost };

// One row of kAttributes: where the field is and what a read or write needs before it is done.
struct Attribute {
  Owner owner;
  Kind kind;
  std::size_t offset;  // into TXTest or TXEngine
  Read read;
  Write write;
  int lowest = 0;      // int16 writes outside lowest..highest are refused (when highest > lowest)
  int highest = 0;
};

#define TEST_FIELD(f) offsetof(TXTest, f)
#define ENGINE_FIELD(f) offsetof(TXEngine, f)

// Numbers with no attribute: checked accepts them, and both calls then return 0 without touching
// value.
constexpr Attribute kNone{Owner::None, Kind::None, 0, Read::NoEffect, Write::NoEffect};

constexpr Attribute current(Kind kind, std::size_t offset, Read read = Read::Current) {
  return Attribute{Owner::Current, kind, offset, read, Write::Current};
}
// The four texts of a pre/post record; reading a missing record yields four empty texts, writing
// it fails with -7.
constexpr Attribute pre_post_texts(Owner owner) { return {owner, Kind::Texts4, 0, Read::Empty, Write::PrePost}; }
constexpr Attribute pre_post_param(Owner owner) {
  return {owner, Kind::Text, TEST_FIELD(testParam), Read::Empty, Write::PrePost};
}
// Engine texts, readable and writable at any time since the engine record always exists.
constexpr Attribute sequence_text(std::size_t offset) {
  return {Owner::Engine, Kind::Text, offset, Read::Always, Write::Always};
}

// Index = attribute number.
const Attribute kAttributes[43] = {
    kNone,
    /* 1 */ {Owner::Current, Kind::Texts8, 0, Read::Current, Write::Current},
    /* 2 */ pre_post_texts(Owner::SeqPre),
    /* 3 */ pre_post_texts(Owner::SeqPost),
    /* 4 */ {Owner::Current, Kind::Position, 0, Read::Current, Write::NoEffect},
    /* 5 */ {Owner::Engine, Kind::Int32, ENGINE_FIELD(numTests), Read::Always, Write::NoEffect},
    /* 6 */ current(Kind::Double, TEST_FIELD(lowLimit)),
    /* 7 */ current(Kind::Double, TEST_FIELD(highLimit)),
    kNone, kNone, kNone, kNone, kNone, kNone,  // 8-13
    /* 14 */ {Owner::Current, Kind::Int16, TEST_FIELD(limitType), Read::Current, Write::Current, 0, 12},
    kNone, kNone,  // 15, 16
    /* 17 */ {Owner::Current, Kind::Int16, TEST_FIELD(runMode), Read::Current, Write::Current, 0, 3},
    kNone, kNone,  // 18, 19
    /* 20 */ current(Kind::Int16, TEST_FIELD(userShort1)),
    /* 21 */ current(Kind::Text, TEST_FIELD(testParam), Read::Empty),
    /* 22 */ current(Kind::Text, TEST_FIELD(preTestParam), Read::Empty),
    /* 23 */ current(Kind::Text, TEST_FIELD(postTestParam), Read::Empty),
    /* 24 */ pre_post_param(Owner::SeqPre),
    /* 25 */ pre_post_param(Owner::SeqPost),
    /* 26 */ sequence_text(ENGINE_FIELD(seqText3)),
    /* 27 */ current(Kind::Int16, TEST_FIELD(noTestFunc)),
    /* 28 */ current(Kind::Int32, TEST_FIELD(userInt3)),
    /* 29 */ current(Kind::Int32, TEST_FIELD(userInt2)),
    /* 30 */ current(Kind::Int32, TEST_FIELD(userInt1)),
    /* 31 */ pre_post_texts(Owner::LoadPre),
    /* 32 */ pre_post_texts(Owner::UnloadPost),
    /* 33 */ pre_post_param(Owner::LoadPre),
    /* 34 */ pre_post_param(Owner::UnloadPost),
    /* 35 */ current(Kind::Int16, TEST_FIELD(userShort2)),
    /* 36 */ current(Kind::Text, TEST_FIELD(testDescription), Read::Empty),
    /* 37 */ sequence_text(ENGINE_FIELD(seqText2)),
    /* 38 */ sequence_text(ENGINE_FIELD(seqText1)),
    /* 39 */ {Owner::Engine, Kind::Int16, ENGINE_FIELD(seqValue2), Read::Current, Write::Always},
    /* 40 */ {Owner::Engine, Kind::Int16, ENGINE_FIELD(seqValue1), Read::Current, Write::Always},
    /* 41 */ sequence_text(ENGINE_FIELD(seqFilePath)),
    /* 42 */ current(Kind::Int32, TEST_FIELD(userInt4)),
};
#undef TEST_FIELD
#undef ENGINE_FIELD

// Null for None and for a cursor or pre/post slot that is empty; callers check this by the
// attribute's read or write rule.
void* owner_record(Owner owner) {
  TXEngine& e = gTXEngine;
  switch (owner) {
    case Owner::Current: return e.currTest;
    case Owner::SeqPre: return e.seqPreTest;
    case Owner::SeqPost: return e.seqPostTest;
    case Owner::LoadPre: return e.loadPreTest;
    case Owner::UnloadPost: return e.unloadPostTest;
    case Owner::Engine: return &e;
    case Owner::None: break;
  }
  return nullptr;
}

// Reinterprets the bytes at offset as T; T and offset must come from the same table row, or
// another field's bytes are read or written.
template <class T>
T& field(void* record, std::size_t offset) {
  return *reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}

// The text fields behind attribute 1's array and behind the four-text arrays.
char** test_texts(TXTest* t, Kind kind, int i) {
  // Attribute 1 has its own order, not create_test's: file and function name pairs first, then
  // name and description. The four-text form keeps that shape without the pre/post pairs.
  char** eight[] = {&t->testFile,     &t->testFuncName,     &t->preTestFile, &t->preTestFuncName,
                    &t->postTestFile, &t->postTestFuncName, &t->testName,    &t->testDescription};
  char** four[] = {&t->testFile, &t->testFuncName, &t->testName, &t->testDescription};
  return kind == Kind::Texts8 ? eight[i] : four[i];
}

// All copies are made before out is written, so on -1 nothing reaches the caller and nothing
// leaks; a missing record or null field reads as "". The caller owns the copies.
int32_t read_texts(TXTest* t, Kind kind, char** out) {
  const int n = kind == Kind::Texts8 ? 8 : 4;
  char* copies[8] = {};
  for (int i = 0; i < n; ++i) {
    copies[i] = TX_StrDup(t ? *test_texts(t, kind, i) ? *test_texts(t, kind, i) : "" : "");
    if (!copies[i]) {
      for (int j = 0; j < i; ++j) std::free(copies[j]);
      return TX_ReportEngineError(-1);
    }
  }
  for (int i = 0; i < n; ++i) out[i] = copies[i];
  return 0;
}

// A null text equals an empty one: differs(nullptr, "") is false, so filling a null field with ""
// keeps the resolved code.
bool differs(const char* a, const char* b) { return (a ? a : std::string_view()) != (b ? b : std::string_view()); }

// Every input is checked, then every copy made, before the record changes, so -4 or -1 leaves it
// as it was.
int32_t write_texts(TXTest* t, Kind kind, char* const* in) {
  const int n = kind == Kind::Texts8 ? 8 : 4;
  for (int i = 0; i < n; ++i)
    if (!in[i]) return TX_ReportEngineError(-4);
  char* copies[8] = {};
  for (int i = 0; i < n; ++i) {
    if (!(copies[i] = TX_StrDup(in[i]))) {
      for (int j = 0; j < i; ++j) std::free(copies[j]);
      return TX_ReportEngineError(-1);
    }
  }
  // New code names leave nothing resolved from the old ones: the test is verified again.
  if (differs(t->testFile, in[0]) || differs(t->testFuncName, in[1])) {
    t->testFunc = nullptr;
    t->testModuleId = -1;
    // Texts4 rows belong only to the pre/post records, whose pre and post functions are cleared
    // with the test function, as forget_module does.
    if (kind == Kind::Texts4) t->preTestFunc = t->postTestFunc = nullptr;
  }
  if (kind == Kind::Texts8) {
    // Example: a Texts8 write changing only postTestFuncName clears postTestFunc and its id and
    // leaves the other two resolved.
    if (differs(t->preTestFile, in[2]) || differs(t->preTestFuncName, in[3])) {
      t->preTestFunc = nullptr;
      t->preTestModuleId = -1;
    }
    if (differs(t->postTestFile, in[4]) || differs(t->postTestFuncName, in[5])) {
      t->postTestFunc = nullptr;
      t->postTestModuleId = -1;
    }
  }
  // The old texts are freed only now, once nothing can fail.
  for (int i = 0; i < n; ++i) {
    char** f = test_texts(t, kind, i);
    std::free(*f);
    *f = copies[i];
  }
  return 0;
}

// 1-based index of the cursor found by walking from firstTest; the third record gives 3.
int32_t position_of_current() {
  int32_t n = 1;
  for (TXTest* t = gTXEngine.firstTest; t && t != gTXEngine.currTest; t = t->next) ++n;
  return n;
}

// A null value is refused with -4 before the number is looked at; 0 and numbers above 42 give -27.
const Attribute* checked(uint16_t attribute, const void* value, int32_t& status) {
  status = 0;
  if (!value) status = TX_ReportEngineError(-4);
  else if (attribute == 0 || attribute > 42) status = TX_ReportEngineError(-27);
  return status ? nullptr : &kAttributes[attribute];
}

}  // namespace

int32_t TX_GetEngineInfo(uint16_t attribute, void* value) {
  int32_t status = 0;
  const Attribute* a = checked(attribute, value, status);
  if (!a || a->read == Read::NoEffect) return status;
  void* record = owner_record(a->owner);
  // Checked against the cursor even for engine fields, so attributes 39 and 40 need a current test
  // to be read although they live in the engine record.
  if (a->read == Read::Current && !gTXEngine.currTest) return TX_ReportEngineError(-2);
  if (a->kind == Kind::Texts8 || a->kind == Kind::Texts4)
    return read_texts(static_cast<TXTest*>(record), a->kind, static_cast<char**>(value));
  // Attributes 21 to 23 read Empty, so with no current test they give a fresh empty text rather
  // than -2.
  if (!record) {  // an Empty read of a missing owner
    char* empty = TX_StrDup("");
    if (!empty) return TX_ReportEngineError(-1);
    *static_cast<char**>(value) = empty;
    return 0;
  }
  switch (a->kind) {
    case Kind::Int16: *static_cast<int16_t*>(value) = field<int16_t>(record, a->offset); break;
    case Kind::Int32: *static_cast<int32_t*>(value) = field<int32_t>(record, a->offset); break;
    case Kind::Double: *static_cast<double*>(value) = field<double>(record, a->offset); break;
    case Kind::Position: *static_cast<int32_t*>(value) = position_of_current(); break;
    case Kind::Text: {
      const char* text = field<char*>(record, a->offset);
      char* copy = nullptr;
      // A null text field is returned as null, not as an empty copy.
      if (text && !(copy = TX_StrDup(text))) return TX_ReportEngineError(-1);
      *static_cast<char**>(value) = copy;
      break;
    }
    default: break;
  }
  return 0;
}

int32_t TX_SetEngineInfo(uint16_t attribute, void* value) {
  int32_t status = 0;
  const Attribute* a = checked(attribute, value, status);
  // NoEffect writes, attributes 4, 5 and the unused numbers, return 0 and change nothing.
  if (!a || a->write == Write::NoEffect) return status;
  void* record = owner_record(a->owner);
  if (a->write == Write::Current && !record) return TX_ReportEngineError(-2);
  if (a->write == Write::PrePost && !record) return TX_ReportEngineError(-7);
  switch (a->kind) {
    case Kind::Texts8:
    case Kind::Texts4: return write_texts(static_cast<TXTest*>(record), a->kind, static_cast<char* const*>(value));
    case Kind::Int16: {
      const int16_t v = *static_cast<const int16_t*>(value);
      // Only rows with a range check it: limitType takes 0..12 and runMode 0..3, so 13 for
      // attribute 14 gives -27 and the field keeps its value.
      if (a->highest > a->lowest && (v < a->lowest || v > a->highest)) return TX_ReportEngineError(-27);
      field<int16_t>(record, a->offset) = v;
      break;
    }
    case Kind::Int32: field<int32_t>(record, a->offset) = *static_cast<const int32_t*>(value); break;
    case Kind::Double: field<double>(record, a->offset) = *static_cast<const double*>(value); break;
    // checked already refused a null value, so a text attribute cannot be set back to null through
    // this call.
    case Kind::Text:
      if (!replace_text(field<char*>(record, a->offset), static_cast<const char*>(value)))
        return TX_ReportEngineError(-1);
      break;
    default: break;
  }
  return 0;
}

}  // namespace quorvin
