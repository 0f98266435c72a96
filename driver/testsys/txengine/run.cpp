// Verification of tests against their external modules and the run with limit judgement.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "driver/testsys/txengine/engine_internal.h"
#include "driver/testsys/txengine/txengine.h"
#include "platform/sys/external_module.h"

namespace quorvin {

namespace {

using namespace testsys::txengine;

// The two engine error codes verify_module reports for one module role: load_code when the module
// cannot be loaded, lookup_code when its function cannot be found in it.
struct Role {
  int32_t load_code;    // -13 test, -14 pre, -15 post
  int32_t lookup_code;  // -35, -36, -37
};
constexpr Role kTestRole{-13, -35};
constexpr Role kPreRole{-14, -36};
constexpr Role kPostRole{-15, -37};

// A null and an empty text both mean no file, so the pre or post side of a test is skipped either
// way.
bool empty(const char* text) { return !text || !*text; }

// Loads the module at path (null taken as ""), stores its id in module_id even when negative, then
// looks up func_name and writes the found pointer to func. On a load failure load_error gets the
// loader's code and lookup_status 0; on a lookup failure load_error gets 0 and lookup_status the
// status; on success only lookup_status is written.
int32_t verify_module(const char* path, const char* func_name, void*& func, int32_t& module_id, const Role& role,
                      int32_t* load_error, int32_t* lookup_status) {
  std::string why;
  const int id = varnel::sys::load_external_module(path ? path : "", &why);
  module_id = id;
  if (id < 0) {
    *load_error = id;
    *lookup_status = 0;
    // The loader's code alone ("invalid path name") does not say which name it refused: a
    // run path of the module or of a library beside it, so the operator is given its reason.
    const std::string named = why.empty() ? std::string(path ? path : "(null)") : std::string(path ? path : "") + "\n" + why;
    return TX_ReportEngineError(role.load_code, func_name, named.c_str(), id);
  }
  // Reached only with id >= 0, so remember_module is never handed a loader error code.
  remember_module(id);
  int status = 0;
  // func is overwritten with whatever the lookup answers before its status is checked.
  func = varnel::sys::external_module_function(id, func_name ? func_name : "", &status);
  *lookup_status = status;
  if (status < 0) {
    *load_error = 0;
    return TX_ReportEngineError(role.lookup_code, func_name, path, status);
  }
  return 0;
}

// Checks the main module only when main_module is set, then the pre and post modules whose file
// names are not empty, and stops at the first failure, so later modules are not loaded and the
// output codes describe the module that failed.
int32_t verify(TXTest* t, bool main_module, int32_t* load_error, int32_t* lookup_status) {
  if (main_module) {
    if (const int32_t st = verify_module(t->testFile, t->testFuncName, t->testFunc, t->testModuleId, kTestRole,
                                         load_error, lookup_status))
      return st;
  }
  if (!empty(t->preTestFile)) {
    if (const int32_t st = verify_module(t->preTestFile, t->preTestFuncName, t->preTestFunc, t->preTestModuleId,
                                         kPreRole, load_error, lookup_status))
      return st;
  }
  if (!empty(t->postTestFile)) {
    if (const int32_t st = verify_module(t->postTestFile, t->postTestFuncName, t->postTestFunc,
                                         t->postTestModuleId, kPostRole, load_error, lookup_status))
      return st;
  }
  return 0;
}

// load_unload 0 selects the sequence pre or post test, nonzero the load-pre or unload-post test;
// for example (1, 0) gives unloadPostTest. The slot may be null, which callers treat as nothing to
// do.
TXTest* pre_post_test(int32_t load_unload, int32_t pre) {
  const TXEngine& e = gTXEngine;
  if (!load_unload) return pre ? e.seqPreTest : e.seqPostTest;
  return pre ? e.loadPreTest : e.unloadPostTest;
}

// moduleDir and moduleFile of the result record for the duration of one call.
class ModulePath {
 public:
  // A null path is taken as "", which gives an empty folder and an empty file name rather than
  // null.
  ModulePath(TXTestResult* r, const char* path) : r_(r) {
    r_->moduleDir = TX_GetFileDir(path ? path : "");
    r_->moduleFile = TX_GetBaseFileName(path ? path : "");
  }
  // Both strings are freed and nulled as soon as the call ends, so the test function cannot keep
  // them past its call; copying is deleted so they are freed once.
  ~ModulePath() {
    std::free(r_->moduleDir);
    std::free(r_->moduleFile);
    r_->moduleDir = r_->moduleFile = nullptr;
  }
  ModulePath(const ModulePath&) = delete;
  ModulePath& operator=(const ModulePath&) = delete;

 private:
  TXTestResult* r_;
};

// R(x): towards zero, plus one above a half; NaN and values beyond 32 bits have none.
bool round_half(double x, int32_t& out) {
  // Rejecting magnitudes of 2147483647 and above keeps trunc within int32 and the +1 from
  // overflowing.
  if (!std::isfinite(x) || std::fabs(x) >= 2147483647.0) return false;
  const double whole = std::trunc(x);
  const double fraction = x - whole;
  // Only a fraction above one half rounds up: 2.6 gives 3, 2.5 gives 2, and -2.7 gives -2 because
  // a negative fraction never adds one.
  out = static_cast<int32_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Types 0 and 1 compare rounded values (m 3.4 and L 3.6 give 3 and 4, so type 0 fails); a value
// that cannot be rounded fails both.
bool judge(const TXTest& t, const TXTestResult& r) {
  const double m = r.measurement, L = t.lowLimit, H = t.highLimit;
  switch (t.limitType) {
    case 0:
    case 1: {
      int32_t rm = 0, rl = 0;
      if (!round_half(m, rm) || !round_half(L, rl)) return false;
      return t.limitType == 0 ? rm == rl : rm != rl;
    }
    // Types 2 to 5 use the low limit alone; a NaN measurement fails these and types 6 to 9, since
    // every comparison with it is false.
    case 2: return m > L;
    case 3: return m >= L;
    case 4: return m < L;
    case 5: return m <= L;
    case 6: return L < m && m < H;
    case 7: return L <= m && m <= H;
    case 8: return L < m && m <= H;
    case 9: return L <= m && m < H;
    // Type 10 passes only when the test function itself set result to 1.
    case 10: return r.result == 1;
    // Types 11 and 12, which TX_RunTest accepts, and any other value pass.
    default: return true;
  }
}

// One pre or post test of a test: kept status -28/-29 on failure, else 0.
int32_t run_side(const char* file, const char* func_name, void* func, const char* param, TXTestResult* result,
                 TXTestError* error, int32_t* failed_out, int32_t where, int32_t code, bool& failed) {
  int32_t passed = 0;
  {
    // The scope ends before the error is reported, so moduleDir and moduleFile are already freed
    // when the popup shows.
    ModulePath path(result, file);
    passed = reinterpret_cast<TXPrePostFunc>(func)(param, result, error);
  }
  *failed_out = passed == 0 ? 1 : 0;
  // failed is only ever set here, never cleared, so it gathers the failures of every side in one
  // pass.
  if (*failed_out == 1 || error->errorCode != 0) {
    failed = true;
    error->errorWhere = where;
    return TX_ReportEngineError(code, func_name, file);
  }
  return 0;
}

}  // namespace

// Null output pointers are replaced by locals, so callers may pass null for codes they do not
// want.
int32_t TX_VerifyTest(int32_t* load_error, int32_t* lookup_status) {
  int32_t a = 0, b = 0;
  if (!load_error) load_error = &a;
  if (!lookup_status) lookup_status = &b;
  if (!gTXEngine.currTest) return TX_ReportEngineError(-2);
  return verify(gTXEngine.currTest, true, load_error, lookup_status);
}

// test_number is left at the number of the test that failed; with three tests that all verify it
// ends at 4.
int32_t TX_VerifySequence(int32_t* load_error, int32_t* lookup_status, int32_t* test_number) {
  int32_t a = 0, b = 0, c = 0;
  if (!load_error) load_error = &a;
  if (!lookup_status) lookup_status = &b;
  if (!test_number) test_number = &c;
  if (!gTXEngine.currTest) return TX_ReportEngineError(-2);
  TXTest* t = gTXEngine.firstTest;
  // Tests with a nonzero noTestFunc verify only their pre and post modules.
  for (*test_number = 1; t && *test_number <= gTXEngine.numTests; ++*test_number, t = t->next) {
    if (const int32_t st = verify(t, t->noTestFunc == 0, load_error, lookup_status)) return st;
  }
  return 0;
}

// An unset slot counts as verified. The slot's module is checked with the main test's codes (-13,
// -35), and the function found is stored in preTestFunc or postTestFunc as pre selects.
int32_t TX_VerifyPrePostTest(int32_t load_unload, int32_t pre, int32_t* load_error, int32_t* lookup_status) {
  int32_t a = 0, b = 0;
  if (!load_error) load_error = &a;
  if (!lookup_status) lookup_status = &b;
  TXTest* t = pre_post_test(load_unload, pre);
  if (!t) return 0;
  return verify_module(t->testFile, t->testFuncName, pre ? t->preTestFunc : t->postTestFunc, t->testModuleId,
                       kTestRole, load_error, lookup_status);
}

// Checks run in order: records, current test, limit type 0 to 12, then run modes 1, 2 and 3 set
// pass, fail or not run without calling anything.
int32_t TX_RunTest(TXTestResult* result, TXTestError* error, int32_t* pre_post_failed) {
  if (!result || !error || !pre_post_failed) return TX_ReportEngineError(-4);
  TXTest* t = gTXEngine.currTest;
  if (!t) return TX_ReportEngineError(-2);
  if (t->limitType < 0 || t->limitType > 12) return TX_ReportEngineError(-16, t->testName);
  switch (t->runMode) {
    case 1: result->result = 1; return 0;
    case 2: result->result = 0; return 0;
    case 3: result->result = 2; return 0;
    default: break;
  }
  // A test with a function must have been verified first, which fills testFunc.
  if (t->noTestFunc == 0 && !t->testFunc) return TX_ReportEngineError(-9, t->testFuncName, t->testFile);

  bool failed = false;
  int32_t status = 0;
  char* previous_param = nullptr;  // the engine's copy from an earlier pass
  // Passes repeat while the result record holds 3 after a pass.
  do {
    // Reset on each pass, so only the last pass's judgement decides the verdict.
    failed = false;
    if (!empty(t->preTestFile)) {
      if (!t->preTestFunc) return TX_ReportEngineError(-10, t->preTestFuncName, t->preTestFile);
      status = run_side(t->preTestFile, t->preTestFuncName, t->preTestFunc, t->preTestParam, result, error,
                        pre_post_failed, 3, -28, failed);
      // A failed pre test ends the run: the test function and post test of that pass are not
      // called.
      if (status) break;
    }
    if (t->noTestFunc || !t->testParam) {
      // A test without a parameter is not called and not judged. Its pass ends as that of a
      // test without a function, so a result of 3 left by the caller cannot repeat it.
      result->result = 1;
    } else {
      // Copies from earlier passes are the engine's to release.
      if (previous_param && result->param == previous_param) {
        std::free(previous_param);
        result->param = nullptr;
      }
      previous_param = nullptr;
      // Each pass hands the function a fresh copy of testParam; an earlier copy is freed only if
      // result->param still points at it, and the last pass's copy stays with the caller.
      result->param = TX_StrDup(t->testParam);
      if (!result->param) return TX_ReportEngineError(-1);
      previous_param = result->param;
      {
        ModulePath path(result, t->testFile);
        reinterpret_cast<TXTestFunc>(t->testFunc)(result, error);
      }
      // Only errorCode 1 is reported here and marked as in the test (4); any other nonzero code
      // still turns the final result into 0.
      if (error->errorCode == 1) {
        failed = true;
        error->errorWhere = 4;
        status = TX_ReportEngineError(-12, t->testFuncName, t->testFile);
      }
      // The limits are judged even after an error.
      if (!judge(*t, *result)) failed = true;
    }
    // The post test runs whether or not the test passed its limits; a failure of the post test
    // ends the loop even when 3 was asked for.
    if (!empty(t->postTestFile)) {
      if (!t->postTestFunc) return TX_ReportEngineError(-11, t->postTestFuncName, t->postTestFile);
      if (const int32_t st = run_side(t->postTestFile, t->postTestFuncName, t->postTestFunc, t->postTestParam,
                                      result, error, pre_post_failed, 5, -29, failed)) {
        status = st;
        break;
      }
    }
  } while (result->result == 3);
  // The verdict overwrites any 3: pass only when nothing failed in the last pass and errorCode is
  // 0.
  result->result = (!failed && error->errorCode == 0) ? 1 : 0;
  return status;
}

int32_t TX_RunPrePostTest(TXTestResult* result, TXTestError* error, int32_t load_unload, int32_t pre) {
  if (!result || !error) return TX_ReportEngineError(-4);
  TXTest* t = pre_post_test(load_unload, pre);
  // An unset slot leaves both records untouched.
  if (!t) return 0;
  void* func = pre ? t->preTestFunc : t->postTestFunc;
  if (!func) return TX_ReportEngineError(-9, t->testFuncName, t->testFile);
  // result->param gets its own copy, while the function is handed the slot's text itself.
  if (t->testParam) result->param = TX_StrDup(t->testParam);
  int32_t passed = 0;
  {
    ModulePath path(result, t->testFile);
    passed = reinterpret_cast<TXSequenceFunc>(func)(t->testParam, result, error);
  }
  struct Kind {
    int32_t where, error_code, fail_code;
  };
  // where follows the errorWhere numbering in tx_module.h: load pre 1, sequence pre 2, sequence
  // post 6, unload post 7.
  const Kind kind = load_unload ? (pre ? Kind{1, -32, -24} : Kind{7, -33, -25})
                                : (pre ? Kind{2, -30, -22} : Kind{6, -31, -23});
  // A nonzero errorCode is reported ahead of a zero return.
  if (error->errorCode != 0) {
    error->errorWhere = kind.where;
    return TX_ReportEngineError(kind.error_code, t->testFuncName, t->testFile);
  }
  if (passed == 0) {
    error->errorWhere = kind.where;
    return TX_ReportEngineError(kind.fail_code);
  }
  return 0;
}

}  // namespace quorvin
