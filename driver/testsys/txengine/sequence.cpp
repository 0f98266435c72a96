// Sequence files: the whole engine (sequence values, four pre/post tests, the test list)
// in one little-endian binary stream, plus the caller's own data after it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/testsys/txengine/engine_internal.h"
#include "driver/testsys/txengine/txengine.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace quorvin {

namespace {

using namespace testsys::txengine;

// ---- reading ----

// A load that failed: the file is closed and the engine emptied again.
int32_t fail_load(int32_t handle, int32_t status) {
  // Closing and then restarting means a load that fails leaves no partial sequence in the engine;
  // the status is passed through unchanged.
  testsys::tx_close_file(handle);
  TX_RestartEngine();
  return status;
}

// The field is replaced only when the read succeeds; otherwise it keeps its old text. A length of
// 0 yields an allocated empty text, not null.
int32_t read_string_into(int32_t handle, char*& field) {
  int32_t status = 0;
  char* text = TX_ReadString(handle, &status);
  if (!text) return status;
  std::free(field);
  field = text;
  return 0;
}

// On failure the texts already read are freed and fail_load is run here, so callers return its
// status as it is.
int32_t TX_ReadStringArray(int32_t handle, int n, char** texts) {
  for (int i = 0; i < n; ++i) texts[i] = nullptr;
  for (int i = 0; i < n; ++i) {
    int32_t status = 0;
    texts[i] = TX_ReadString(handle, &status);
    if (!texts[i]) {
      for (int j = 0; j < i; ++j) std::free(texts[j]);
      return fail_load(handle, status);
    }
  }
  return 0;
}

void free_texts(char** texts, int n) {
  for (int i = 0; i < n; ++i) std::free(texts[i]);
}

// Reads the layout TX_WriteReservedBlock writes (three strings, three ints, two doubles) and
// discards the values; only a short int read is shown as -19.
int32_t TX_SkipReservedBlock(int32_t handle) {
  for (int i = 0; i < 3; ++i) {
    char* ignored = nullptr;
    if (const int32_t st = read_string_into(handle, ignored)) return st;
    std::free(ignored);
  }
  int32_t number = 0;
  for (int i = 0; i < 3; ++i)
    if (TX_ReadInt(handle, &number) < 0) return TX_ReportEngineError(-19);
  double real = 0.0;
  for (int i = 0; i < 2; ++i)
    if (const int32_t st = TX_ReadDouble(handle, &real); st < 0) return st;
  return 0;
}

// Items whose loss is shown as a read error (-19); the others fail quietly with -2.
template <class T>
int32_t read_shown(int32_t handle, int32_t (*read)(int32_t, T*), T* value) {
  return read(handle, value) < 0 ? TX_ReportEngineError(-19) : 0;
}

// Order and sizes must match the numeric part of TX_WriteTestBlock; each size selects the reader
// whose type matches its target field.
int32_t read_test_numbers(int32_t handle, TXTest* t, int16_t version) {
  struct Item {
    int size;
    void* target;
  };
  const Item items[] = {{2, &t->runMode},    {8, &t->lowLimit},   {8, &t->highLimit}, {2, &t->limitType},
                        {2, &t->userShort1}, {2, &t->userShort2}, {4, &t->userInt1},  {2, &t->noTestFunc},
                        {4, &t->userInt3}};
  for (const Item& item : items) {
    int32_t st = 0;
    if (item.size == 2) st = TX_ReadShort(handle, static_cast<int16_t*>(item.target));
    if (item.size == 4) st = TX_ReadInt(handle, static_cast<int32_t*>(item.target));
    if (item.size == 8) st = TX_ReadDouble(handle, static_cast<double*>(item.target));
    if (st < 0) return st;
  }
  // userInt2 is not stored in the file, and files of version 2 or lower have no userInt4, which
  // then defaults to 1.
  t->userInt2 = 0;
  t->userInt4 = 1;
  if (version > 2) {
    if (const int32_t st = TX_ReadInt(handle, &t->userInt4); st < 0) return st;
  }
  return 0;
}

}  // namespace

int32_t TX_LoadSequence(const char* file_name, TXUserDataCallback callback) {
  if (!file_name) return TX_ReportEngineError(-4);
  // The engine is emptied first, so a load replaces the sequence in memory.
  if (const int32_t st = TX_RestartEngine()) return st;
  const int32_t h = testsys::tx_open_file(file_name, "rb");
  if (h < 0) return TX_ReportEngineError(-18, file_name);
  TXEngine& e = gTXEngine;

  int32_t count = 0;
  int32_t magic = 0;
  if (const int32_t st = read_shown(h, TX_ReadInt, &count)) return fail_load(h, st);
  if (const int32_t st = read_shown(h, TX_ReadInt, &magic)) return fail_load(h, st);
  if (magic != TX_SEQUENCE_MAGIC) return fail_load(h, TX_ReportEngineError(-20, file_name));
  int16_t version = 0;
  if (const int32_t st = read_shown(h, TX_ReadShort, &version)) return fail_load(h, st);
  // A newer version is only warned about; the file is still read with the layout known here.
  if (version > TX_SEQUENCE_VERSION) TX_ReportEngineError(-34, "", "", version, TX_SEQUENCE_VERSION);

  int8_t byte = 0;
  if (const int32_t st = read_string_into(h, e.seqText1)) return fail_load(h, st);
  if (const int32_t st = read_shown(h, TX_ReadByte, &byte)) return fail_load(h, st);
  // Bytes are read signed: a seqValue1 of 200, saved as 0xC8, comes back as -56.
  e.seqValue1 = byte;
  if (const int32_t st = read_shown(h, TX_ReadByte, &byte)) return fail_load(h, st);
  e.seqValue2 = byte;
  // The save writes its own file name in place of seqFilePath, so this loads the name the file was
  // saved under.
  for (char** field : {&e.seqFilePath, &e.seqText2, &e.seqText3})
    if (const int32_t st = read_string_into(h, *field)) return fail_load(h, st);
  if (const int32_t st = TX_SkipReservedBlock(h)) return fail_load(h, st);

  // Pairs of (load_unload, pre) in the order the writer stores the slots: sequence pre, sequence
  // post, load pre, unload post.
  const int32_t slots[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (const auto& slot : slots) {
    int16_t present = 0;
    if (const int32_t st = read_shown(h, TX_ReadShort, &present)) return fail_load(h, st);
    // Any value other than 1 means the slot is absent and nothing more is read for it.
    if (present != 1) continue;
    char* texts[4];
    if (const int32_t st = TX_ReadStringArray(h, 4, texts)) return st;
    const int32_t added = TX_AddPrePostTest(texts[0], texts[1], texts[2], texts[3], slot[0], slot[1]);
    // The four texts are freed right after the add, whatever its result.
    free_texts(texts, 4);
    if (added) return fail_load(h, added);
    TXTest* t = slot[0] ? (slot[1] ? e.loadPreTest : e.unloadPostTest) : (slot[1] ? e.seqPreTest : e.seqPostTest);
    if (const int32_t st = read_string_into(h, t->testParam)) return fail_load(h, st);
    if (const int32_t st = TX_SkipReservedBlock(h)) return fail_load(h, st);
  }

  int16_t list_flag = 0;
  if (const int32_t st = read_shown(h, TX_ReadShort, &list_flag)) return fail_load(h, st);
  // The count from the header is used only when this flag is 1; with another value no tests are
  // read.
  if (list_flag == 1) {
    for (int32_t i = 0; i < count; ++i) {
      char* texts[8];
      if (const int32_t st = TX_ReadStringArray(h, 8, texts)) return st;
      const int32_t added =
          TX_AddTestNext(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7]);
      free_texts(texts, 8);
      if (added) return fail_load(h, added);
      // The code takes the current test to be the one just added.
      TXTest* t = e.currTest;
      for (char** field : {&t->testParam, &t->preTestParam, &t->postTestParam})
        if (const int32_t st = read_string_into(h, *field)) return fail_load(h, st);
      if (const int32_t st = read_test_numbers(h, t, version)) return fail_load(h, st);
      if (const int32_t st = TX_SkipReservedBlock(h)) return fail_load(h, st);
    }
  }

  // The caller's data follows the test list on the same handle; a negative result closes the file
  // and is reported, but the engine is not restarted, so the loaded tests remain.
  if (callback) {
    if (const int32_t st = callback(h, count); st < 0) {
      testsys::tx_close_file(h);
      return TX_ReportEngineError(st);
    }
  }
  // Failing to close the read stream is shown as a read error.
  if (testsys::tx_close_file(h) != 0) return TX_ReportEngineError(-19);
  return 0;
}

// ---- writing ----

namespace {

// Every writer answers true when its items were written whole.
bool TX_WriteReservedBlock(int32_t h, const char*) {
  // Writes three empty strings, three zero ints and two zero doubles, 6 + 12 + 16 = 34 bytes; the
  // && stops writing after the first failure. The file name is not used.
  bool ok = true;
  for (int i = 0; i < 3; ++i) ok = ok && TX_WriteString(h, nullptr) == 0;
  for (int i = 0; i < 3; ++i) ok = ok && TX_WriteInt(h, 0) >= 0;
  for (int i = 0; i < 2; ++i) ok = ok && TX_WriteDouble(h, 0.0) >= 0;
  return ok;
}

// An absent slot writes only the short 0; the loader reads the four texts before the parameter as
// one array and the parameter into testParam.
bool TX_WritePrePostBlock(int32_t h, const char* file_name, const TXTest* t) {
  if (!t) return TX_WriteShort(h, 0) >= 0;
  bool ok = TX_WriteShort(h, 1) >= 0;
  for (const char* text : {t->testName, t->testDescription, t->testFile, t->testFuncName, t->testParam})
    ok = ok && TX_WriteString(h, text) == 0;
  return ok && TX_WriteReservedBlock(h, file_name);
}

// The eleven texts come in the loader's order: eight names and files, then three parameters.
bool TX_WriteTestBlock(int32_t h, const char* file_name, const TXTest* t) {
  bool ok = true;
  for (const char* text : {t->testName, t->testDescription, t->testFile, t->testFuncName, t->preTestFile,
                           t->preTestFuncName, t->postTestFile, t->postTestFuncName, t->testParam, t->preTestParam,
                           t->postTestParam})
    ok = ok && TX_WriteString(h, text) == 0;
  // userInt4 is always written, matching a version 3 file; userInt2 is not written.
  ok = ok && TX_WriteShort(h, t->runMode) >= 0 && TX_WriteDouble(h, t->lowLimit) >= 0 &&
       TX_WriteDouble(h, t->highLimit) >= 0 && TX_WriteShort(h, t->limitType) >= 0 &&
       TX_WriteShort(h, t->userShort1) >= 0 && TX_WriteShort(h, t->userShort2) >= 0 &&
       TX_WriteInt(h, t->userInt1) >= 0 && TX_WriteShort(h, t->noTestFunc) >= 0 &&
       TX_WriteInt(h, t->userInt3) >= 0 && TX_WriteInt(h, t->userInt4) >= 0;
  return ok && TX_WriteReservedBlock(h, file_name);
}

// Everything a save writes, through handle h: 0, -21 for a failed write, or the caller
// function's own negative result.
int32_t write_sequence(int32_t h, const char* file_name, TXUserDataCallback callback) {
  const TXEngine& e = gTXEngine;
  // Masking keeps the low 8 bits: a value of 300 is stored as 44.
  bool ok = TX_WriteInt(h, e.numTests) >= 0 && TX_WriteInt(h, TX_SEQUENCE_MAGIC) >= 0 &&
            TX_WriteShort(h, TX_SEQUENCE_VERSION) >= 0 && TX_WriteString(h, e.seqText1) == 0 &&
            TX_WriteByte(h, static_cast<uint8_t>(e.seqValue1 & 0xFF)) >= 0 &&
            TX_WriteByte(h, static_cast<uint8_t>(e.seqValue2 & 0xFF)) >= 0 && TX_WriteString(h, file_name) == 0 &&
            TX_WriteString(h, e.seqText2) == 0 && TX_WriteString(h, e.seqText3) == 0 &&
            TX_WriteReservedBlock(h, file_name);
  for (const TXTest* t : {e.seqPreTest, e.seqPostTest, e.loadPreTest, e.unloadPostTest})
    ok = ok && TX_WritePrePostBlock(h, file_name, t);
  ok = ok && TX_WriteShort(h, e.firstTest ? 1 : 0) >= 0;
  const TXTest* t = e.firstTest;
  // Writes at most numTests tests and stops early if the list ends first.
  for (int32_t i = 0; ok && t && i < e.numTests; ++i, t = t->next) ok = TX_WriteTestBlock(h, file_name, t);
  // Not reported here; TX_SaveSequence shows the code.
  if (!ok) return -21;
  // The callback gets the same handle after the test list and the test count, as the loader hands
  // it.
  if (callback) {
    if (const int32_t st = callback(h, e.numTests); st < 0) return st;
  }
  return 0;
}

}  // namespace

int32_t TX_SaveSequence(const char* file_name, TXUserDataCallback callback) {
  if (!file_name) return TX_ReportEngineError(-4);
  // Written beside the target and renamed over it only once complete and synced where a
  // new file can take the old one's place, so a failed save leaves the old file as it was
  // (and no file where there was none); else written in place. A file this process may not
  // write, or one that is not a regular file, is refused as a file that cannot be opened for
  // writing, and the message says why.
  bool opened = false;
  // Set inside the writer lambda so the result can tell a write failure from a stream that could
  // not be adopted.
  int32_t failure = 0;
  // opened records whether rewrite_file got as far as a stream, so a refusal before any writing
  // can be told apart.
  const varnel::sys::FileResult saved = varnel::sys::rewrite_file(file_name, [&](std::FILE* f) {
    opened = true;
    // A full file table fails the save as a file that cannot be opened.
    const int32_t h = testsys::tx_adopt_file(f);
    if (h < 0) {
      failure = -18;
      return false;
    }
    failure = write_sequence(h, file_name, callback);
    // Released, not closed: the stream came from rewrite_file and goes back to it still open.
    testsys::tx_release_file(h);
    return failure == 0;
  });
  if (saved) return 0;
  // Nothing was written; the refusal text, when there is one, is added after the file name.
  if (!opened) {
    const std::string reason = varnel::sys::kind_refusal_text(saved);
    return TX_ReportEngineError(-18, reason.empty() ? file_name : (std::string(file_name) + ": " + reason).c_str());
  }
  if (failure == -18) return TX_ReportEngineError(-18, file_name);
  // Writing, or flushing, syncing and renaming the complete file.
  return TX_ReportEngineError(failure != 0 ? failure : -21);
}

}  // namespace quorvin
