// The module loader's checks, verification and the run of tests against a test module
// (modules/probe.c) copied into a temporary allow-listed folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/testsys/txengine/txengine.h"
#include "platform/sys/external_module.h"
#include "tests/driver/testsys/recording_operator.h"
#include "tests/platform/sys/other_user.h"
#include "tests/platform/sys/protected_base.h"

namespace quorvin {
namespace {

namespace fs = std::filesystem;
namespace sys = varnel::sys;
using testing::RecordingOperator;

class ModuleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    TX_RestartEngine();
    // Not /tmp: the loader refuses modules below a folder others may write to.
    const std::string base = varnel::testing::protected_scratch_base(MODULE_TEST_BASE);
    if (base.empty()) GTEST_SKIP() << varnel::testing::kNoProtectedScratch;
    std::string pattern = base + "/txmod_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    root = pattern;
    folder = root + "/modules";
    outside = root + "/outside";
    fs::create_directories(folder);
    fs::create_directories(outside);
    chmod(folder.c_str(), 0700);
    probe = install(TX_PROBE_MODULE, folder + "/probe.so");
    sys::set_test_module_folder(folder);
  }
  void TearDown() override {
    TX_RestartEngine();
    sys::set_test_module_folder("");
    if (!root.empty()) fs::remove_all(root);
  }
  static std::string install(const std::string& from, const std::string& to, fs::perms mode = fs::perms(0755)) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, mode);
    return to;
  }
  // A test with the probe's main function and optional pre and post functions.
  int32_t add(const char* func, const char* pre = "", const char* post = "", const char* file = nullptr) {
    const std::string f = file ? file : probe;
    return TX_AddTestNext(func, "desc", f.c_str(), func, *pre ? f.c_str() : "", pre, *post ? f.c_str() : "", post);
  }
  void set_limits(int16_t type, double low, double high = 0.0) {
    TX_SetEngineInfo(14, &type);
    TX_SetEngineInfo(6, &low);
    TX_SetEngineInfo(7, &high);
  }
  struct Outcome {
    int32_t status;
    int32_t result;
    int32_t calls;  // resultUser: main 1, pre 10, post 100 per call
    int32_t where;
  };
  Outcome run(double measurement = 0.0) {
    TXTestResult r{};
    r.measurement = measurement;
    TXTestError e{};
    int32_t pre_post_failed = 0;
    Outcome o{};
    o.status = TX_RunTest(&r, &e, &pre_post_failed);
    o.result = r.result;
    o.calls = r.resultUser;
    o.where = e.errorWhere;
    last_measurement = r.measurement;
    std::free(r.param);
    return o;
  }

  RecordingOperator op;
  std::string root, folder, outside, probe;
  double last_measurement = 0.0;
};

TEST_F(ModuleFolder, LoaderRefusals) {
  const std::string elsewhere = install(TX_PROBE_MODULE, outside + "/probe.so");
  fs::create_symlink(elsewhere, folder + "/link.so");
  install(TX_PROBE_MODULE, folder + "/open.so", fs::perms(0777));
  install(TX_PROBE_MODULE, folder + "/probe.txt");
  std::ofstream(folder + "/text.so") << "not a shared object\n";
  fs::permissions(folder + "/text.so", fs::perms(0644));
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {
      {elsewhere, sys::kModuleBadPath},              // outside the folder
      {folder + "/link.so", sys::kModuleBadPath},    // a symlink leading out
      {folder + "/../outside/probe.so", sys::kModuleBadPath},
      {folder + "/open.so", sys::kModuleCannotOpen},  // writable by others
      {folder + "/probe.txt", sys::kModuleBadExtension},
      {folder + "/text.so", sys::kModuleBadFormat},
      {folder + "/missing.so", sys::kModuleFileNotFound},
      {folder, sys::kModuleBadPath},
      {"", sys::kModuleBadPath},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::load_external_module(c.path), c.code) << c.path;

  const int id = sys::load_external_module(probe);
  ASSERT_GE(id, 0);
  EXPECT_EQ(sys::load_external_module("probe.so"), id);  // relative: inside the folder; one id per file
  int status = 1;
  EXPECT_NE(sys::external_module_function(id, "measure", &status), nullptr);
  EXPECT_EQ(status, 0);
  for (const char* name : {"system", "probe_data", "no_such", "measure; rm", ""}) {
    EXPECT_EQ(sys::external_module_function(id, name, &status), nullptr) << name;
    EXPECT_EQ(status, sys::kModuleNoSuchFunction) << name;
  }
  EXPECT_EQ(sys::external_module_function(id, std::string(256, 'a'), &status), nullptr);
  EXPECT_EQ(sys::external_module_function(id + 100, "measure", &status), nullptr);
  EXPECT_EQ(status, sys::kModuleBadId);
  EXPECT_EQ(sys::unload_external_module(id), 0);
  EXPECT_EQ(sys::unload_external_module(id), sys::kModuleBadId);
  EXPECT_GT(sys::load_external_module(probe), id);  // ids are never reused

  // A folder others can write to is refused altogether.
  chmod(folder.c_str(), 0777);
  EXPECT_EQ(sys::load_external_module(probe), sys::kModuleCannotOpen);
  chmod(folder.c_str(), 0700);
  sys::set_test_module_folder("relative/modules");
  EXPECT_EQ(sys::load_external_module(probe), sys::kModuleBadPath);
}

int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A module the loader cannot unload (the unique symbol of a C++ inline function's static
// keeps it mapped) is verified and unloaded a few thousand times, as test programs reload
// their modules. Each reload took a descriptor, and after about a thousand every load
// failed: the process now holds at most one for the file.
TEST_F(ModuleFolder, AModuleThatStaysMappedReloadsWithoutTakingDescriptors) {
  const std::string module = install(TX_LINGERING_MODULE, folder + "/lingering.so");
  ASSERT_EQ(add("count_calls", "", "", module.c_str()), 0);
  set_limits(11, 0);
  TX_SetEngineInfo(21, const_cast<char*>("x"));
  const int before = open_descriptors();
  int32_t load = 0, lookup = 0;
  for (int cycle = 0; cycle < 3000; ++cycle) {
    ASSERT_EQ(TX_VerifyTest(&load, &lookup), 0) << "cycle " << cycle << ": load error " << load;
    if (cycle % 1000 == 0) {
      EXPECT_EQ(run().calls, cycle / 1000 + 1);  // the module never left: its count goes on
    }
    ASSERT_EQ(TX_UnloadAllExternalModules(), 0);
  }
  EXPECT_LE(open_descriptors(), before + 1);
  EXPECT_TRUE(op.messages.empty()) << op.messages[0];
}

// A module that needs a library beside it finds it through its run path $ORIGIN, which
// names the module's own folder (not /proc/self/fd, as when modules were loaded through
// their descriptors).
TEST_F(ModuleFolder, AModuleFindsTheLibraryBesideIt) {
  install(TX_HELPER_LIBRARY, folder + "/libhelper.so");
  const std::string module = install(TX_USES_HELPER_MODULE, folder + "/uses_helper.so");
  ASSERT_EQ(add("from_helper", "", "", module.c_str()), 0);
  set_limits(11, 0);
  TX_SetEngineInfo(21, const_cast<char*>("x"));
  int32_t load = 0, lookup = 0;
  ASSERT_EQ(TX_VerifyTest(&load, &lookup), 0) << (op.messages.empty() ? "" : op.messages[0]);
  const Outcome o = run();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.calls, 1);
  EXPECT_DOUBLE_EQ(last_measurement, 42.5);
  // Without the library beside it the module does not load.
  ASSERT_EQ(TX_UnloadAllExternalModules(), 0);
  fs::remove(folder + "/libhelper.so");
  op.messages.clear();
  EXPECT_EQ(TX_VerifyTest(&load, &lookup), -13);
  EXPECT_EQ(load, sys::kModuleNotLoaded);
}

bool mapped(const std::string& file) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0) return true;
  return false;
}

// The library a module takes from its own folder through $ORIGIN is checked as the module
// is: one another user owns, or one anybody may write, is refused with the code of a
// refused module, and nothing of it is mapped (its constructor ran as root, 4 loads of 4).
TEST_F(ModuleFolder, ALibraryBesideAModuleIsCheckedAsTheModuleIs) {
  const std::string helper = install(TX_HELPER_LIBRARY, folder + "/libhelper.so", fs::perms(0644));
  const std::string module = install(TX_USES_HELPER_MODULE, folder + "/uses_helper.so", fs::perms(0644));
  const int id = sys::load_external_module(module);
  ASSERT_GE(id, 0);
  EXPECT_EQ(sys::unload_external_module(id), 0);
  struct Case {
    const char* what;
    mode_t mode;
    bool other_owner;  // last: it needs root
  };
  for (const Case& c : {Case{"writable by anybody", 0666, false}, Case{"writable by its group", 0664, false},
                        Case{"another user's", 0644, true}}) {
    SCOPED_TRACE(c.what);
    install(TX_HELPER_LIBRARY, helper, fs::perms(c.mode));
    if (c.other_owner) {
      if (geteuid() != 0) GTEST_SKIP() << "another user's library not tried: giving a file to another user needs root";
      ASSERT_EQ(chown(helper.c_str(), varnel::testing::kOtherUser, varnel::testing::kOtherUser), 0);
    }
    EXPECT_EQ(sys::load_external_module(module), sys::kModuleCannotOpen);
    EXPECT_FALSE(mapped(helper));
  }
}

// The loader hands a module a library the process has already (here the C library) before
// it looks beside the module: a file of that name there is neither checked nor loaded.
TEST_F(ModuleFolder, ALibraryTheProcessHasIsNotTakenFromBesideAModule) {
  install(TX_HELPER_LIBRARY, folder + "/libhelper.so", fs::perms(0644));
  const std::string impostor = install(TX_HELPER_INTRUDER, folder + "/libc.so.6", fs::perms(0666));
  const std::string module = install(TX_USES_HELPER_MODULE, folder + "/uses_helper.so", fs::perms(0644));
  const int id = sys::load_external_module(module);
  ASSERT_GE(id, 0);
  EXPECT_FALSE(mapped(impostor));
  EXPECT_EQ(sys::unload_external_module(id), 0);
}

// The library is swapped for another user's after every check has passed: what runs is
// still the library that was checked.
TEST_F(ModuleFolder, TheLibraryBesideAModuleThatRunsIsTheOneChecked) {
  const std::string helper = install(TX_HELPER_LIBRARY, folder + "/libhelper.so", fs::perms(0644));
  const std::string intruder = install(TX_HELPER_INTRUDER, outside + "/intruder.so", fs::perms(0666));
  const std::string module = install(TX_USES_HELPER_MODULE, folder + "/uses_helper.so", fs::perms(0644));
  int swaps = 0;
  sys::testing::set_module_checked_hook([&](const std::string&) {
    EXPECT_EQ(::rename(intruder.c_str(), helper.c_str()), 0);
    ++swaps;
  });
  ASSERT_EQ(add("from_helper", "", "", module.c_str()), 0);
  set_limits(11, 0);
  TX_SetEngineInfo(21, const_cast<char*>("x"));
  int32_t load = 0, lookup = 0;
  const int32_t verified = TX_VerifyTest(&load, &lookup);
  sys::testing::set_module_checked_hook({});
  ASSERT_EQ(verified, 0) << (op.messages.empty() ? "" : op.messages[0]);
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(run().calls, 1);
  EXPECT_DOUBLE_EQ(last_measurement, 42.5) << "the swapped-in library ran";
}

// The same checks for a user other than root, where the machine allows running as one: a
// library of its own beside its module loads, one anybody may write is refused.
TEST_F(ModuleFolder, ALibraryBesideAModuleIsCheckedForAnotherUserToo) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  const uid_t other = varnel::testing::kOtherUser;
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chown(folder.c_str(), other, other), 0);
  const std::string helper = install(TX_HELPER_LIBRARY, folder + "/libhelper.so", fs::perms(0644));
  const std::string module = install(TX_USES_HELPER_MODULE, folder + "/uses_helper.so", fs::perms(0644));
  ASSERT_EQ(chown(helper.c_str(), other, other), 0);
  ASSERT_EQ(chown(module.c_str(), other, other), 0);
  const auto load_as_other = [&] {
    return varnel::testing::as_other_user([&] {
      if (access(module.c_str(), R_OK) != 0) return std::string("unreachable");
      const int id = sys::load_external_module(module);
      return std::to_string(id >= 0 ? 0 : id);
    });
  };
  const auto own = load_as_other();
  ASSERT_TRUE(own.has_value()) << "the child could not run as another user";
  if (*own == "unreachable") GTEST_SKIP() << "not run: the scratch folder is out of the other user's reach";
  EXPECT_EQ(*own, "0");
  ASSERT_EQ(chmod(helper.c_str(), 0666), 0);
  EXPECT_EQ(load_as_other(), std::to_string(sys::kModuleCannotOpen));
  // Root's library beside it may be taken, as root's module may.
  ASSERT_EQ(chmod(helper.c_str(), 0644), 0);
  ASSERT_EQ(chown(helper.c_str(), 0, 0), 0);
  EXPECT_EQ(load_as_other(), "0");
}

TEST_F(ModuleFolder, VerificationFailures) {
  int32_t load = 0, lookup = 0, number = 0;
  EXPECT_EQ(TX_VerifySequence(&load, &lookup, &number), -2);
  ASSERT_EQ(add("measure"), 0);
  ASSERT_EQ(add("measure", "pre_ok"), 0);
  ASSERT_EQ(add("measure", "", "", (folder + "/missing.so").c_str()), 0);
  ASSERT_EQ(add("measure"), 0);
  op.messages.clear();
  EXPECT_EQ(TX_VerifySequence(&load, &lookup, &number), -13);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(load, -2);
  EXPECT_EQ(lookup, 0);
  EXPECT_EQ(op.messages.at(0), "Engine Error: Unable to verify test measure in file " + folder +
                                   "/missing.so\n(LoadExternalModule error: file not found)");
  // The probe was remembered once although three tests name it.
  ASSERT_NE(gTXLoadedModules, nullptr);
  EXPECT_EQ(gTXLoadedModules->next, nullptr);

  TX_SetCurrTest(2);
  char* names[8] = {const_cast<char*>(probe.c_str()), const_cast<char*>("measure"),
                    const_cast<char*>(probe.c_str()), const_cast<char*>("system"),
                    const_cast<char*>(""),            const_cast<char*>(""),
                    const_cast<char*>("t"),           const_cast<char*>("d")};
  ASSERT_EQ(TX_SetEngineInfo(1, names), 0);
  EXPECT_EQ(TX_VerifyTest(&load, &lookup), -36);
  EXPECT_EQ(lookup, -10);
  EXPECT_EQ(load, 0);
  EXPECT_EQ(op.messages.back(), "Engine Error: Unable to verify pre test system (in file " + probe +
                                    ")\n(GetExternalModuleAddr error: identifier not defined globally in module)");
  EXPECT_EQ(TX_VerifyPrePostTest(0, 1, &load, &lookup), 0);  // undefined: nothing to do
}

TEST_F(ModuleFolder, LimitJudgement) {
  struct Case {
    int16_t type;
    double low, high;
    const char* param;  // the measurement the probe reports
    int32_t result;
  };
  const Case cases[] = {
      {0, 2.5, 0, "2.0", 1},   {0, 2.5, 0, "3.0", 0},  {0, 2.51, 0, "3.0", 1}, {0, -2.7, 0, "-2", 1},
      {1, 2.5, 0, "3.0", 1},   {1, 2.5, 0, "2.0", 0},  {2, 1, 0, "1", 0},      {2, 1, 0, "1.5", 1},
      {3, 1, 0, "1", 1},       {4, 1, 0, "1", 0},      {4, 1, 0, "0.5", 1},    {5, 1, 0, "1", 1},
      {6, 1, 2, "1", 0},       {6, 1, 2, "1.5", 1},    {7, 1, 2, "2", 1},      {7, 1, 2, "2.1", 0},
      {8, 1, 2, "2", 1},       {8, 1, 2, "1", 0},      {9, 1, 2, "1", 1},      {9, 1, 2, "2", 0},
      {11, 5, 0, "-9", 1},     {12, 5, 0, "99", 1},    {0, 1e300, 0, "1", 0},  // no integer form: fails
      {1, 1e300, 0, "1", 0},
  };
  ASSERT_EQ(add("measure"), 0);
  int32_t load = 0, lookup = 0;
  ASSERT_EQ(TX_VerifyTest(&load, &lookup), 0);
  for (const Case& c : cases) {
    set_limits(c.type, c.low, c.high);
    TX_SetEngineInfo(21, const_cast<char*>(c.param));
    const Outcome o = run();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.result, c.result) << c.type << " " << c.low << " " << c.high << " m=" << c.param;
    EXPECT_EQ(o.calls, 1);
  }
  // Type 10 takes the function's own verdict (only a test with a parameter is called).
  for (const auto& [func, verdict] : {std::pair{"verdict_pass", 1}, std::pair{"verdict_fail", 0}}) {
    ASSERT_EQ(add(func), 0);
    ASSERT_EQ(TX_VerifyTest(&load, &lookup), 0);
    set_limits(10, 0);
    TX_SetEngineInfo(21, const_cast<char*>("unused"));
    EXPECT_EQ(run().result, verdict) << func;
  }
  EXPECT_TRUE(op.messages.empty()) << op.messages[0];
}

TEST_F(ModuleFolder, RunScenarios) {
  struct Case {
    const char* what;
    const char* func;
    const char* pre;
    const char* post;
    int16_t run_mode;
    int16_t limit_type;
    const char* param;
    Outcome expected;
    const char* popup;
  };
  const Case cases[] = {
      {"unset limit type, even with run mode 1", "measure", "", "", 1, -1, "1", {-16, 7, 0, 0},
       "Invalid Limit Specification for test measure"},
      {"run mode 1", "measure", "pre_ok", "", 1, 11, "1", {0, 1, 0, 0}, nullptr},
      {"run mode 2", "measure", "pre_ok", "", 2, 11, "1", {0, 0, 0, 0}, nullptr},
      {"run mode 3 calls nothing", "measure", "pre_ok", "", 3, 11, "1", {0, 2, 0, 0}, nullptr},
      {"pre and post around the test", "measure", "pre_ok", "post_ok", 0, 3, "1", {0, 1, 111, 0}, nullptr},
      {"a pre test that fails", "measure", "pre_fail", "post_ok", 0, 11, "1", {-28, 0, 10, 3},
       "Run Time Error in pre test pre_fail (in file PROBE)"},
      {"a post test that fails", "measure", "pre_ok", "post_fail", 0, 11, "1", {-29, 0, 111, 5},
       "Run Time Error in post test post_fail (in file PROBE)"},
      {"a post test that reports an error", "measure", "", "post_error", 0, 11, "1", {-29, 0, 101, 5},
       "Run Time Error in post test post_error (in file PROBE)"},
      {"errorCode 2 fails quietly", "error_two", "", "", 0, 11, "1", {0, 0, 1, 0}, nullptr},
      {"errorCode 1", "error_one", "", "", 0, 11, "1", {-12, 0, 1, 4}, "Run Time Error in test error_one (in file PROBE)"},
      // The engine's copy of the parameter from the first pass is released (the leak checker sees it).
      {"a second pass", "repeat_once", "pre_ok", "post_ok", 0, 11, "p", {0, 1, 222, 0}, nullptr},
      // A test without a parameter is not called and not judged (limit type 3 would fail the
      // probe's -1 for a missing parameter); its pre and post tests still run.
      {"no parameter: not called, passes", "measure", "pre_ok", "post_ok", 0, 3, nullptr, {0, 1, 110, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TX_RestartEngine();
    ASSERT_EQ(add(c.func, c.pre, c.post), 0);
    int32_t load = 0, lookup = 0;
    ASSERT_EQ(TX_VerifyTest(&load, &lookup), 0);
    int16_t v = c.run_mode;
    TX_SetEngineInfo(17, &v);
    v = c.limit_type;
    if (v >= 0) TX_SetEngineInfo(14, &v);
    if (c.param) TX_SetEngineInfo(21, const_cast<char*>(c.param));
    op.messages.clear();
    TXTestResult r{};
    r.result = 7;
    TXTestError e{};
    int32_t failed = 0;
    const int32_t status = TX_RunTest(&r, &e, &failed);
    std::free(r.param);
    EXPECT_EQ(status, c.expected.status);
    EXPECT_EQ(r.result, c.expected.result);
    EXPECT_EQ(r.resultUser, c.expected.calls);
    EXPECT_EQ(e.errorWhere, c.expected.where);
    EXPECT_EQ(r.moduleDir, nullptr);
    if (c.popup) {
      std::string want = std::string("Engine Error: ") + c.popup;
      if (const auto at = want.find("PROBE"); at != std::string::npos) want.replace(at, 5, probe);
      EXPECT_EQ(op.messages, std::vector<std::string>{want});
    } else {
      EXPECT_TRUE(op.messages.empty()) << op.messages[0];
    }
  }

  // The module's own name reaches the function during the call.
  TX_RestartEngine();
  add("measure");
  int32_t load = 0, lookup = 0;
  TX_VerifyTest(&load, &lookup);
  set_limits(11, 0);
  TX_SetEngineInfo(21, const_cast<char*>("4.5"));
  run();
  EXPECT_EQ(last_measurement, 4.5);

  EXPECT_EQ(TX_RunTest(nullptr, nullptr, nullptr), -4);
}

TEST_F(ModuleFolder, UnloadedCodeIsNeverCalled) {
  ASSERT_EQ(add("measure", "pre_ok", "post_ok"), 0);
  ASSERT_EQ(TX_AddPrePostTest("sp", "d", probe.c_str(), "pre_ok", 0, 1), 0);
  int32_t load = 0, lookup = 0;
  ASSERT_EQ(TX_VerifyTest(&load, &lookup), 0);
  ASSERT_EQ(TX_VerifyPrePostTest(0, 1, &load, &lookup), 0);
  set_limits(11, 0);
  EXPECT_EQ(run().status, 0);

  ASSERT_EQ(TX_UnloadAllExternalModules(), 0);
  EXPECT_EQ(gTXLoadedModules, nullptr);
  EXPECT_EQ(gTXEngine.currTest->testFunc, nullptr);
  EXPECT_EQ(gTXEngine.currTest->preTestModuleId, -1);
  EXPECT_EQ(gTXEngine.seqPreTest->preTestFunc, nullptr);
  op.messages.clear();
  EXPECT_EQ(run().status, -9);
  EXPECT_EQ(op.messages.back(), "Engine Error: Test measure (from " + probe + ") not verified");
  TXTestResult r{};
  TXTestError e{};
  EXPECT_EQ(TX_RunPrePostTest(&r, &e, 0, 1), -9);

  // Verified again, the test runs; without its main function the pre test is the one missing.
  ASSERT_EQ(TX_VerifyTest(&load, &lookup), 0);
  EXPECT_EQ(run().status, 0);
  int16_t skip = 1;
  TX_SetEngineInfo(27, &skip);
  TX_UnloadAllExternalModules();
  EXPECT_EQ(run().status, -10);
}

TEST_F(ModuleFolder, SequencePrePostTests) {
  struct Case {
    int32_t load_unload, pre;
    const char* func;
    const char* param;
    int32_t status;
    int32_t where;
  };
  const Case cases[] = {
      {0, 1, "pre_ok", nullptr, 0, 0},        {0, 1, "pre_fail", nullptr, -22, 2},
      {0, 0, "post_fail", nullptr, -23, 6},   {1, 1, "pre_fail", nullptr, -24, 1},
      {1, 0, "post_fail", nullptr, -25, 7},   {1, 0, "post_error", nullptr, -33, 7},
      {0, 1, "pre_ok", "refuse", -22, 2},     {1, 1, "post_error", nullptr, -32, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.func);
    TX_RestartEngine();
    ASSERT_EQ(TX_AddPrePostTest("n", "d", probe.c_str(), c.func, c.load_unload, c.pre), 0);
    if (c.param) {
      const uint16_t attribute = c.load_unload ? (c.pre ? 33 : 34) : (c.pre ? 24 : 25);
      ASSERT_EQ(TX_SetEngineInfo(attribute, const_cast<char*>(c.param)), 0);
    }
    int32_t load = 0, lookup = 0;
    ASSERT_EQ(TX_VerifyPrePostTest(c.load_unload, c.pre, &load, &lookup), 0);
    TXTestResult r{};
    r.result = 5;
    TXTestError e{};
    EXPECT_EQ(TX_RunPrePostTest(&r, &e, c.load_unload, c.pre), c.status);
    EXPECT_EQ(e.errorWhere, c.where);
    EXPECT_EQ(r.result, 5);
    std::free(r.param);
  }
  TX_RestartEngine();
  TXTestResult r{};
  TXTestError e{};
  EXPECT_EQ(TX_RunPrePostTest(&r, &e, 1, 1), 0);  // undefined
}

}  // namespace
}  // namespace quorvin
