// The module loader's guards against another user: every folder above a module must be
// protected, and what was checked must be what is loaded even when the file is swapped
// in between. The modules are copies of the two binding test libraries (the "full" one
// has binder_second, the "partial" one has not), and of a module that needs a library
// without a DT_SONAME from the folders of its run path.
#include "platform/sys/external_module.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/platform/sys/other_user.h"
#include "tests/platform/sys/protected_base.h"

namespace {

namespace fs = std::filesystem;
namespace sys = varnel::sys;

class ExternalModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not /tmp: a folder others may write to above the modules is refused.
    const std::string base = varnel::testing::protected_scratch_base(MODULE_TEST_BASE);
    if (base.empty()) GTEST_SKIP() << varnel::testing::kNoProtectedScratch;
    std::string pattern = base + "/modules_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    root = pattern;
    chmod(root.c_str(), 0700);
    folder = root + "/modules";
    make_folder(folder, 0700);
    sys::set_test_module_folder(folder);
  }
  void TearDown() override {
    sys::testing::set_module_checked_hook({});
    for (int id : loaded) sys::unload_external_module(id);
    sys::set_test_module_folder("");
    tmpdir.reset();
    if (!root.empty()) fs::remove_all(root);
  }
  static void make_folder(const std::string& path, mode_t mode) {
    fs::create_directories(path);
    chmod(path.c_str(), mode);
  }
  static std::string install(const char* from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    chmod(to.c_str(), 0755);
    return to;
  }
  int load(const std::string& path) {
    const int id = sys::load_external_module(path);
    if (id >= 0) loaded.push_back(id);
    return id;
  }
  static bool has(int id, const char* function) {
    int status = 0;
    return sys::external_module_function(id, function, &status) != nullptr;
  }

  // A folder of the test's own for $TMPDIR, where the loader makes its view of a module's
  // folder, for the life of the test.
  std::string own_tmp() {
    const std::string tmp = root + "/tmp";
    make_folder(tmp, 0700);
    tmpdir.emplace(tmp);
    return tmp;
  }

  struct Tmpdir {
    explicit Tmpdir(const std::string& path)
        : had(std::getenv("TMPDIR") != nullptr), old(had ? std::getenv("TMPDIR") : "") {
      ::setenv("TMPDIR", path.c_str(), 1);
    }
    Tmpdir(const Tmpdir&) = delete;
    Tmpdir& operator=(const Tmpdir&) = delete;
    ~Tmpdir() { had ? ::setenv("TMPDIR", old.c_str(), 1) : ::unsetenv("TMPDIR"); }
    bool had;
    std::string old;
  };

  std::string root, folder;
  std::vector<int> loaded;
  std::optional<Tmpdir> tmpdir;
};

// Write access to any folder on the way lets its holder rename the module or a folder
// under it, so such a layout is refused whatever the module's own mode.
TEST_F(ExternalModule, EveryFolderAboveTheModuleIsProtected) {
  struct Case {
    const char* outer;  // below root, made with mode
    mode_t mode;
    const char* modules_folder;  // below root (an own folder below outer when it is not "modules")
    int code;                    // -1: loads
  };
  const Case cases[] = {
      {"modules/own", 0755, "modules", -1},
      {"modules/ww", 0777, "modules", sys::kModuleCannotOpen},
      {"modules/sticky", 01777, "modules", sys::kModuleCannotOpen},
      {"modules/group", 0775, "modules", sys::kModuleCannotOpen},
      {"pub", 01777, "pub/modules", sys::kModuleCannotOpen},
      {"shared", 0770, "shared/modules", sys::kModuleCannotOpen},
  };
  for (const Case& c : cases) {
    const std::string outer = root + "/" + c.outer, modules = root + "/" + c.modules_folder;
    make_folder(outer, c.mode);
    make_folder(modules, 0700);
    const std::string module = install(BINDER_FULL, (modules.size() < outer.size() ? outer : modules) + "/good.so");
    sys::set_test_module_folder(modules);
    const int id = load(module);
    if (c.code == -1)
      EXPECT_GE(id, 0) << module;
    else
      EXPECT_EQ(id, c.code) << module;
  }
  // A folder of another user is no better than one others may write to.
  if (geteuid() == 0) {
    make_folder(folder + "/theirs", 0755);
    install(BINDER_FULL, folder + "/theirs/good.so");
    ASSERT_EQ(chown((folder + "/theirs").c_str(), 65534, 65534), 0);
    sys::set_test_module_folder(folder);
    EXPECT_EQ(load(folder + "/theirs/good.so"), sys::kModuleCannotOpen);
  }
}

// The file is swapped for another (as renameat2 RENAME_EXCHANGE would do it) after every
// check has passed: the module that runs must still be the one that was checked.
TEST_F(ExternalModule, WhatWasCheckedIsWhatIsLoaded) {
  const std::string good = install(BINDER_FULL, folder + "/good.so");
  const std::string intruder = install(BINDER_PARTIAL, root + "/intruder.so");
  int swaps = 0;
  sys::testing::set_module_checked_hook([&](const std::string& file) {
    EXPECT_EQ(file, good);
    EXPECT_EQ(::rename(intruder.c_str(), file.c_str()), 0);
    ++swaps;
  });
  const int id = load(good);
  sys::testing::set_module_checked_hook({});
  ASSERT_GE(id, 0);
  EXPECT_EQ(swaps, 1);
  EXPECT_TRUE(has(id, "binder_first"));
  EXPECT_TRUE(has(id, "binder_second")) << "the swapped-in file was loaded";
}

// Modules are loaded through their descriptors: one module's descriptor number must never
// hand another file's load that module.
TEST_F(ExternalModule, EachFileLoadsItsOwnModule) {
  const std::string full = install(BINDER_FULL, folder + "/full.so");
  const std::string partial = install(BINDER_PARTIAL, folder + "/partial.so");
  for (int round = 0; round < 2; ++round) {
    const int a = sys::load_external_module(full);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(has(a, "binder_second"));
    EXPECT_EQ(sys::unload_external_module(a), 0);
    const int b = sys::load_external_module(partial);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(has(b, "binder_first"));
    EXPECT_FALSE(has(b, "binder_second"));
    EXPECT_EQ(sys::unload_external_module(b), 0);
  }
  const int a = load(full);
  const int b = load(partial);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_TRUE(has(a, "binder_second"));
  EXPECT_FALSE(has(b, "binder_second"));
}

// A copy of the module that needs libmodule_helper.so, with run_path written over the
// placeholder run path it was linked with (the loader reads up to the first zero byte).
std::string install_with_run_path(const std::string& to, const std::string& run_path) {
  std::ifstream in(MODULE_USES_HELPER, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = bytes.find("$ORIGIN/run_path_written_by_the_tests");
  const std::size_t end = bytes.find('\0', at);
  if (at == std::string::npos || end == std::string::npos || run_path.size() >= end - at) return {};
  bytes.replace(at, end - at, run_path + std::string(end - at - run_path.size(), '\0'));
  std::ofstream(to, std::ios::binary) << bytes;
  chmod(to.c_str(), 0755);
  return to;
}

// A library beside a module, linked by its file name and without a DT_SONAME (as most are),
// is found in every folder of the module's run path that stays in the module's folder, and
// the one that runs is the one checked, also when another file takes its place after the
// checks. A run path that leads out of the module's folder refuses the module, naming it.
TEST_F(ExternalModule, ALibraryWithoutSonameBesideAModuleLoads) {
  struct Case {
    const char* run_path;
    const char* library_folder;  // below the modules' folder
    const char* refused;         // the folder of the run path named in the refusal; nullptr: loads
  };
  const Case cases[] = {
      {"$ORIGIN", "", nullptr},
      {"/nowhere:$ORIGIN/lib", "/lib", nullptr},
      {"${ORIGIN}/lib", "/lib", nullptr},
      {"$ORIGIN/deep/../lib", "/lib", nullptr},
      {"$ORIGIN/../lib", "/../lib", "$ORIGIN/../lib"},
      // Out by its text and back in: the loader would look for it beside the view.
      {"$ORIGIN/../modules/lib", "/lib", "$ORIGIN/../modules/lib"},
      {"$ORIGIN:$ORIGIN/lib/../..", "", "$ORIGIN/lib/../.."},
      {"$ORIGIN/out", "/out", "$ORIGIN/out"},  // a symlink to a folder outside
  };
  make_folder(root + "/lib", 0700);
  fs::create_directory_symlink(root + "/lib", folder + "/out");
  const std::string tmp = own_tmp();
  make_folder(folder + "/deep", 0700);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run_path);
    const std::string module =
        install_with_run_path(folder + "/uses_" + std::to_string(n++) + ".so", c.run_path);
    ASSERT_FALSE(module.empty());
    make_folder(folder + c.library_folder, 0700);
    const std::string helper = install(MODULE_HELPER, folder + c.library_folder + "/libmodule_helper.so");
    sys::testing::set_module_checked_hook([&](const std::string&) {
      // Another file in its place, as a rename would leave it.
      EXPECT_TRUE(fs::remove(helper));
      std::ofstream(helper, std::ios::binary) << "not the library that was checked";
      chmod(helper.c_str(), 0755);
    });
    std::string why = "left from before";
    const int id = sys::load_external_module(module, &why);
    sys::testing::set_module_checked_hook({});
    if (c.refused) {
      EXPECT_EQ(id, sys::kModuleBadPath);
      EXPECT_EQ(why,
                "the run path \"" + std::string(c.refused) + "\" of " + module + " leads out of its folder");
      fs::remove(helper);
      continue;
    }
    ASSERT_GE(id, 0) << why;
    loaded.push_back(id);
    EXPECT_EQ(why, "");
    int status = 0;
    auto* helped = reinterpret_cast<double (*)()>(sys::external_module_function(id, "helped_value", &status));
    ASSERT_NE(helped, nullptr);
    EXPECT_EQ(helped(), 42.5);
    EXPECT_EQ(sys::unload_external_module(id), 0);
    loaded.pop_back();
    fs::remove(helper);
  }
  // The loader's view of the module's folder is gone with each load.
  EXPECT_TRUE(fs::is_empty(tmp));
}

// What is in a folder, every entry by its path below it, links not followed: "a/", a folder;
// "a/b -> t", a link; "a/c", anything else.
std::vector<std::string> listing(const std::string& top) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    const std::string below = e.path().lexically_relative(top).string();
    if (e.is_symlink())
      found.push_back(below + " -> " + fs::read_symlink(e.path()).string());
    else
      found.push_back(below + (e.is_directory() ? "/" : ""));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The id of a process that has ended and was waited for.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child ? child : -1;
}

// A load killed (kill -9) while its view of the module's folder is made leaves that view
// behind; the next load removes it, and after ten such kills one whole load leaves no view.
TEST_F(ExternalModule, AViewAKilledLoadLeftGoesWithTheNextLoad) {
  const std::string tmp = own_tmp();
  const std::string module = install_with_run_path(folder + "/uses.so", "$ORIGIN/lib");
  ASSERT_FALSE(module.empty());
  make_folder(folder + "/lib", 0700);
  const std::string helper = folder + "/lib/libmodule_helper.so";
  install(MODULE_HELPER_KILLED, helper);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sys::load_external_module(module);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the load ended with " << status;
    // Only this load's view is there, with the link to the library it was loading: the
    // view the load before left went with this one.
    const std::vector<std::string> left = listing(tmp);
    const std::string view = "varnel-module-" + std::to_string(child) + "-";
    ASSERT_EQ(left.size(), 4u) << ::testing::PrintToString(left);
    EXPECT_TRUE(left[0].starts_with(view)) << left[0];
    EXPECT_TRUE(left[3].starts_with(left[0]) && left[3].find("/lib/libmodule_helper.so -> /proc/self/fd/") !=
                                                     std::string::npos)
        << left[3];
  }
  ASSERT_TRUE(fs::remove(helper));
  install(MODULE_HELPER, helper);
  const int id = load(module);
  ASSERT_GE(id, 0);
  EXPECT_EQ(listing(tmp), std::vector<std::string>{});
}

// A load removes only the views of this user whose process is gone, and in them only what a
// load puts there (folders and links to descriptors), through the folder it holds open: a
// link is never followed, a view of a process that runs is in use, and a name of another
// form is not a view.
TEST_F(ExternalModule, ALoadRemovesOnlyWhatKilledLoadsLeft) {
  const std::string tmp = own_tmp();
  const pid_t ended = ended_process();
  ASSERT_GT(ended, 0);
  const std::string gone = "varnel-module-" + std::to_string(ended) + "-";
  const std::string running = "varnel-module-" + std::to_string(::getpid()) + "-";
  const std::string outside = root + "/outside";
  struct Entry {
    std::string path;    // below tmp
    std::string target;  // a link's; "/" a folder; "" a file
    bool stays;
  };
  std::vector<Entry> entries = {
      // A whole view left by a load that was killed.
      {gone + "aB3xYz", "/", false},
      {gone + "aB3xYz/0", "/", false},
      {gone + "aB3xYz/0/uses.so", "/proc/self/fd/8", false},
      {gone + "aB3xYz/0/lib", "/", false},
      {gone + "aB3xYz/0/lib/libmodule_helper.so", "/proc/self/fd/7", false},
      // A view in use.
      {running + "Qw7rTy", "/", true},
      {running + "Qw7rTy/3", "/", true},
      {running + "Qw7rTy/3/uses.so", "/proc/self/fd/9", true},
      // What the loader never puts in a view stays, and with it the folders that hold it.
      {gone + "k2Lm9N", "/", true},
      {gone + "k2Lm9N/0", "/", true},
      {gone + "k2Lm9N/0/notes.txt", "", true},
      {gone + "k2Lm9N/0/uses.so", "/proc/self/fd/6", false},
      {gone + "k2Lm9N/0/lib", outside, true},
      {gone + "k2Lm9N/1", "/", true},
      {gone + "k2Lm9N/1/mod.so", "/proc/self/fd/1x", true},
      {gone + "k2Lm9N/2", "/", false},
      {gone + "k2Lm9N/2/mod.so", "/proc/self/fd/12", false},
      // A link by a view's name, to a folder elsewhere.
      {gone + "Zz9yX8", outside, true},
      // Names of another form.
      {"varnel-module-a1b2c3", "/", true},
      {"varnel-module-a1b2c3/uses.so", "/proc/self/fd/5", true},
      {"varnel-module-" + std::to_string(ended) + "-toolong7", "/", true},
      {"varnel-module-" + std::to_string(ended) + "-toolong7/uses.so", "/proc/self/fd/5", true},
      {"varnel-module--abcdef", "/", true},
      {"varnel-module--abcdef/uses.so", "/proc/self/fd/5", true},
  };
  // Elsewhere, reached only through links.
  make_folder(outside, 0700);
  fs::create_symlink("/proc/self/fd/4", outside + "/uses.so");
  std::ofstream(outside + "/notes.txt") << "kept";
  // Another user's view is theirs to clear.
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    entries.push_back({gone + "th31rs", "/", true});
    entries.push_back({gone + "th31rs/uses.so", "/proc/self/fd/5", true});
  }
  std::vector<std::string> expected;
  for (const Entry& e : entries) {
    const std::string path = tmp + "/" + e.path;
    if (e.target == "/")
      make_folder(path, 0700);
    else if (e.target.empty())
      std::ofstream(path) << "not the loader's";
    else
      fs::create_symlink(e.target, path);
    if (e.stays) expected.push_back(e.path + (e.target == "/" ? "/" : e.target.empty() ? "" : " -> " + e.target));
  }
  if (as_root) {
    ASSERT_EQ(::lchown((tmp + "/" + gone + "th31rs").c_str(), 65534, 65534), 0);
  }
  std::sort(expected.begin(), expected.end());
  const std::vector<std::string> outside_before = listing(outside);

  const std::string module = install_with_run_path(folder + "/uses.so", "$ORIGIN/lib");
  ASSERT_FALSE(module.empty());
  make_folder(folder + "/lib", 0700);
  install(MODULE_HELPER, folder + "/lib/libmodule_helper.so");
  ASSERT_GE(load(module), 0);
  EXPECT_EQ(listing(tmp), expected);
  EXPECT_EQ(listing(outside), outside_before);
}

// Umasks tighter than 077, which leave the view's folder without its owner's rights.
constexpr mode_t kSpoilingMasks[] = {0177, 0277, 0777};

// A umask tighter than 077 leaves the view's folder without its owner's rights: the load
// fails, and the folder goes with it.
TEST_F(ExternalModule, AViewFolderTheUmaskSpoiledIsRemoved) {
  const std::string tmp = own_tmp();
  const std::string module = install_with_run_path(folder + "/uses.so", "$ORIGIN");
  ASSERT_FALSE(module.empty());
  install(MODULE_HELPER, folder + "/libmodule_helper.so");
  for (const mode_t mask : kSpoilingMasks) {
    SCOPED_TRACE(mask);
    const mode_t before = ::umask(mask);
    const int code = sys::load_external_module(module);
    ::umask(before);
    EXPECT_EQ(code, sys::kModuleNotLoaded);
    EXPECT_EQ(listing(tmp), std::vector<std::string>{});
  }
}

// The same for another user than root, who may not even open such a folder; with the umask
// of most, that user's load goes through.
TEST_F(ExternalModule, AViewFolderTheUmaskSpoiledIsRemovedForAnotherUser) {
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: only root can act as another user";
  const std::string module = install_with_run_path(folder + "/uses.so", "$ORIGIN");
  ASSERT_FALSE(module.empty());
  install(MODULE_HELPER, folder + "/libmodule_helper.so");
  // The modules may be read by that user (root's folders, written by nobody else); the
  // folder for its views is its own.
  for (const std::string& path : {root, folder}) chmod(path.c_str(), 0755);
  chmod(module.c_str(), 0755);
  const std::string theirs = root + "/their-tmp";
  make_folder(theirs, 0700);
  ASSERT_EQ(::chown(theirs.c_str(), varnel::testing::kOtherUser, varnel::testing::kOtherUser), 0);
  // With the umask of most, that user's load goes through; a module whose path that user
  // may not trust (a folder above it others may write, as /tmp) leaves nothing to judge.
  const auto usual = varnel::testing::as_other_user([&] {
    ::setenv("TMPDIR", theirs.c_str(), 1);
    ::umask(022);
    const int id = sys::load_external_module(module);
    return std::to_string(id >= 0 ? 0 : id);
  });
  if (usual == std::to_string(sys::kModuleBadPath))
    GTEST_SKIP() << "not run: the scratch folder is out of the other user's reach";
  EXPECT_EQ(usual, "0");
  EXPECT_EQ(listing(theirs), std::vector<std::string>{});
  for (const mode_t mask : kSpoilingMasks) {
    SCOPED_TRACE(mask);
    const auto code = varnel::testing::as_other_user([&] {
      ::setenv("TMPDIR", theirs.c_str(), 1);
      ::umask(mask);
      return std::to_string(sys::load_external_module(module));
    });
    EXPECT_EQ(code, std::to_string(sys::kModuleNotLoaded));
    EXPECT_EQ(listing(theirs), std::vector<std::string>{});
  }
}

}  // namespace
