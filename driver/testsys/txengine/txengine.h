// The test-executive engine: one sequence of tests in memory (list, cursor, clipboard,
// four sequence pre/post tests), their attributes, verification against external test
// modules, the run with limit judgement, sequence files, and the engine's error popups.
// Every TX_ operation returns 0 or an engine error code (-1 to -37) that has already been
// shown to the operator; texts handed out are released by the receiver with std::free.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/testsys/txengine/tx_module.h"

namespace quorvin {

struct TXTest {
  void* testFunc;
  void* preTestFunc;
  void* postTestFunc;
  int32_t testModuleId;
  int32_t preTestModuleId;
  int32_t postTestModuleId;
  char* testName;
  char* testDescription;
  char* testFile;
  char* testFuncName;
  char* preTestFile;
  char* preTestFuncName;
  char* postTestFile;
  char* postTestFuncName;
  TXTest* next;
  TXTest* prev;
  char* testParam;
  char* preTestParam;
  char* postTestParam;
  int16_t runMode;
  double lowLimit;
  double highLimit;
  int16_t limitType;
  int16_t userShort1;
  int16_t userShort2;
  int32_t userInt1;
  int32_t userInt2;
  int16_t noTestFunc;
  int32_t userInt3;
  int32_t userInt4;
};

struct TXEngine {
  TXTest* firstTest;
  TXTest* lastTest;
  TXTest* currTest;
  TXTest* seqPreTest;
  TXTest* seqPostTest;
  TXTest* loadPreTest;
  TXTest* unloadPostTest;
  int32_t numTests;
  TXTest* clipboardTest;
  int32_t clipboardFull;
  char* seqText2;
  char* seqText1;
  int16_t seqValue1;
  int16_t seqValue2;
  char* seqFilePath;
  char* seqText3;
};

struct TXModuleNode {
  int32_t moduleId;
  TXModuleNode* next;
};

extern TXEngine gTXEngine;
extern TXModuleNode* gTXLoadedModules;

inline constexpr int32_t TX_SEQUENCE_MAGIC = 1523301;
inline constexpr int16_t TX_SEQUENCE_VERSION = 3;

void DUMMY_FUNCTION();

// ---- errors and modules ----
// Shows the code's text in a modal popup and returns the code. Texts take s1, s2 (names,
// paths) and the numbers n1..n3 (a loader code, test numbers, versions) as the code needs.
int32_t TX_ReportEngineError(int32_t code, const char* s1 = "", const char* s2 = "", int32_t n1 = 0,
                             int32_t n2 = 0, int32_t n3 = 0);
int32_t TX_UnloadAllExternalModules();
// The loader codes' texts used by the -13..-15 and -35..-37 popups.
const char* TX_LoadErrorText(int32_t loader_code);
const char* TX_LookupErrorText(int32_t loader_code);

// ---- the list ----
int32_t TX_AddTestNext(const char* name, const char* description, const char* test_file, const char* test_func,
                       const char* pre_file, const char* pre_func, const char* post_file, const char* post_func);
int32_t TX_AddTestPrevious(const char* name, const char* description, const char* test_file, const char* test_func,
                           const char* pre_file, const char* pre_func, const char* post_file,
                           const char* post_func);
int32_t TX_AddPrePostTest(const char* name, const char* description, const char* file, const char* func,
                          int32_t load_unload, int32_t pre);
int32_t TX_SetCurrTest(int32_t number);
int32_t TX_NextTest();
int32_t TX_PrevTest();
int32_t TX_CutTest();
int32_t TX_PasteTestNext();
int32_t TX_PasteTestPrev();
int32_t TX_RestartEngine();

// ---- attributes ----
int32_t TX_GetEngineInfo(uint16_t attribute, void* value);
int32_t TX_SetEngineInfo(uint16_t attribute, void* value);

// ---- verification and run ----
int32_t TX_VerifyTest(int32_t* load_error, int32_t* lookup_status);
int32_t TX_VerifySequence(int32_t* load_error, int32_t* lookup_status, int32_t* test_number);
int32_t TX_VerifyPrePostTest(int32_t load_unload, int32_t pre, int32_t* load_error, int32_t* lookup_status);
int32_t TX_RunTest(TXTestResult* result, TXTestError* error, int32_t* pre_post_failed);
int32_t TX_RunPrePostTest(TXTestResult* result, TXTestError* error, int32_t load_unload, int32_t pre);

// ---- sequence files ----
using TXUserDataCallback = int32_t (*)(int32_t file_handle, int32_t test_count);
int32_t TX_LoadSequence(const char* file_name, TXUserDataCallback callback);
int32_t TX_SaveSequence(const char* file_name, TXUserDataCallback callback);

// ---- file, string and binary helpers ----
// Handles index the engine's table of open files; an unknown handle fails like a short read.
int32_t TX_WriteByte(int32_t handle, uint8_t value);
int32_t TX_WriteShort(int32_t handle, int16_t value);
int32_t TX_WriteInt(int32_t handle, int32_t value);
int32_t TX_WriteDouble(int32_t handle, double value);
int32_t TX_ReadByte(int32_t handle, int8_t* value);
int32_t TX_ReadShort(int32_t handle, int16_t* value);
int32_t TX_ReadInt(int32_t handle, int32_t* value);
int32_t TX_ReadDouble(int32_t handle, double* value);
int32_t TX_WriteString(int32_t handle, const char* text);
char* TX_ReadString(int32_t handle, int32_t* status);
char* TX_GetBaseFileName(const char* path);
char* TX_GetFileDir(const char* path);
const char* TX_GetFileExt(const char* path);
char* TX_StrDup(const char* text);
int32_t TX_StrICmp(const char* a, const char* b);

namespace testsys {
// The engine's table of open files (binary mode): a handle >= 0, or -1. The file is opened
// as sys::open_file opens it: a mode that writes never opens a folder, FIFO or device, nor
// a file this process may not write.
int32_t tx_open_file(const char* path, const char* mode);
// 0, or -1 when the handle is unknown or the file could not be closed; a stream opened
// to write (or adopted) must be flushed and synced as well, one that only reads is not synced.
int32_t tx_close_file(int32_t handle);
// A stream opened elsewhere in the table (a handle >= 0, or -1 when it is full), and
// taken out of it again without closing it.
int32_t tx_adopt_file(std::FILE* file);
void tx_release_file(int32_t handle);
}  // namespace testsys

}  // namespace quorvin
