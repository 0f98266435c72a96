// The environment the program starts with names only places of its user's own: another
// user's $HOME is replaced by the account's home (the X cookie kept reachable), another
// user's $XDG_*_HOME is unset; a home below another user's folder stays its user's own.
#include "platform/sys/own_home.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/sys/other_user.h"
#include "tests/platform/sys/whole_file.h"

namespace varnel::sys {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVariables[] = {"HOME",          "XAUTHORITY",    "XDG_CONFIG_HOME",
                                      "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};

using Environment = std::vector<std::pair<const char*, std::string>>;

// In a child process (so the test's own environment stays as it is): the variables set as
// given and the others of kVariables unset, then own_home_environment; what it reported it
// changed, then each variable as it is after, "name=value" or "name unset", a line each.
std::string run(const Environment& given, const std::function<bool()>& prepare = [] { return true; }) {
  const std::optional<std::string> text = varnel::testing::in_child_process(prepare, [&] {
    for (const char* variable : kVariables) ::unsetenv(variable);
    for (const auto& [variable, value] : given) ::setenv(variable, value.c_str(), 1);
    std::string out = own_home_environment() + "--\n";
    for (const char* variable : kVariables) {
      const char* value = std::getenv(variable);
      out += variable;
      if (value) {
        out += '=';
        out += value;
      } else {
        out += " unset";
      }
      out += '\n';
    }
    return out;
  });
  return text.value_or("the child process failed");
}

// The same lines for what the environment should be: the changes reported, then every
// variable as expected.
std::string expect(const std::string& changes, const Environment& after) {
  std::string out = changes + "--\n";
  for (const char* variable : kVariables) {
    std::optional<std::string> value;
    for (const auto& [name, v] : after)
      if (std::string(name) == variable) value = v;
    out += std::string(variable) + (value ? "=" + *value : std::string(" unset")) + "\n";
  }
  return out;
}

std::string home_of(uid_t uid) {
  const passwd* account = ::getpwuid(uid);
  return account && account->pw_dir ? account->pw_dir : "";
}

// A folder of the test's own in /tmp, removed with what is in it.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/varnel_own_home_XXXXXX";
    if (::mkdtemp(pattern)) path_ = fs::canonical(pattern).string();
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void make_folder_of(const std::string& path, uid_t owner, mode_t mode) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A case of the tables below: the environment given, the changes own_home_environment
// should report, and the environment after it.
struct EnvironmentCase {
  const char* name;
  Environment given;
  std::string changes;
  Environment after;
};

// This user's own places are kept, a missing folder in its home included (it is made there
// when needed); a relative $XDG_*_HOME, which names no place of anyone's, is unset.
TEST(OwnHome, AnEnvironmentOfThisUsersOwnIsKept) {
  Scratch s;
  ASSERT_FALSE(s.path().empty());
  const std::string home = s.path() + "/home";
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((home + "/.config").c_str(), 0700), 0);
  const EnvironmentCase cases[] = {
      {"own home and folders",
       {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_STATE_HOME", home + "/.local/state"}},
       "",
       {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_STATE_HOME", home + "/.local/state"}}},
      {"a relative folder", {{"HOME", home}, {"XDG_CACHE_HOME", "cache"}}, "unset XDG_CACHE_HOME\n", {{"HOME", home}}},
      {"no HOME", {{"XDG_DATA_HOME", home + "/data"}}, "", {{"XDG_DATA_HOME", home + "/data"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.given), expect(c.changes, c.after));
  }
}

// Root with another user's environment, as after su without - or sudo -E: $HOME becomes
// root's home from the account database, and $XAUTHORITY, only where it is unset, the
// cookie file of the $HOME replaced (where there is one); another user's $XDG_*_HOME is unset,
// as is one that lies in that user's home (missing there, or a folder of root's there, as an
// earlier run as root made). A link in /tmp of another user that leads to root's own folder
// does not make that folder root's home; root's own link does.
TEST(OwnHome, AnotherUsersHomeAndFoldersAreReplaced) {
  using varnel::testing::kOtherUser;
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: folders of another user need root";
  const std::string root_home = home_of(0);
  if (root_home.empty() || root_home == "/" || !fs::is_directory(root_home))
    GTEST_SKIP() << "not run: root has no home of its own in the account database";
  Scratch s;
  ASSERT_FALSE(s.path().empty());
  ASSERT_EQ(::chmod(s.path().c_str(), 0755), 0);
  const std::string mine = s.path() + "/mine", their = s.path() + "/their", bare = s.path() + "/bare";
  make_folder_of(mine, 0, 0700);
  make_folder_of(their, kOtherUser, 0755);
  make_folder_of(their + "/.config", kOtherUser, 0700);
  make_folder_of(their + "/.config-of-root", 0, 0700);
  make_folder_of(bare, kOtherUser, 0755);
  varnel::testing::put(their + "/.Xauthority", "cookie");
  ASSERT_EQ(::chown((their + "/.Xauthority").c_str(), kOtherUser, kOtherUser), 0);
  const std::string their_link = "/tmp/varnel_own_home_link_" + std::to_string(::getpid());
  const std::string my_link = s.path() + "/my-link";
  ASSERT_EQ(::symlink(mine.c_str(), their_link.c_str()), 0);
  ASSERT_EQ(::lchown(their_link.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::symlink(mine.c_str(), my_link.c_str()), 0);
  const EnvironmentCase cases[] = {
      {"root's own home", {{"HOME", mine}, {"XDG_CONFIG_HOME", mine + "/.config"}}, "",
       {{"HOME", mine}, {"XDG_CONFIG_HOME", mine + "/.config"}}},
      {"their home with a cookie", {{"HOME", their}},
       "XAUTHORITY=" + their + "/.Xauthority\nHOME=" + root_home + "\n",
       {{"HOME", root_home}, {"XAUTHORITY", their + "/.Xauthority"}}},
      {"their home, XAUTHORITY set", {{"HOME", their}, {"XAUTHORITY", "/run/cookie"}}, "HOME=" + root_home + "\n",
       {{"HOME", root_home}, {"XAUTHORITY", "/run/cookie"}}},
      {"their home without a cookie", {{"HOME", bare}}, "HOME=" + root_home + "\n", {{"HOME", root_home}}},
      {"their XDG_CONFIG_HOME", {{"HOME", mine}, {"XDG_CONFIG_HOME", their + "/.config"}},
       "unset XDG_CONFIG_HOME\n", {{"HOME", mine}}},
      {"their home and XDG_CONFIG_HOME", {{"HOME", their}, {"XDG_CONFIG_HOME", their + "/.config"}},
       "XAUTHORITY=" + their + "/.Xauthority\nHOME=" + root_home + "\nunset XDG_CONFIG_HOME\n",
       {{"HOME", root_home}, {"XAUTHORITY", their + "/.Xauthority"}}},
      {"a folder missing in their home", {{"HOME", mine}, {"XDG_STATE_HOME", their + "/.local/state"}},
       "unset XDG_STATE_HOME\n", {{"HOME", mine}}},
      {"a folder of root's in their home", {{"HOME", mine}, {"XDG_DATA_HOME", their + "/.config-of-root"}},
       "unset XDG_DATA_HOME\n", {{"HOME", mine}}},
      {"their link in /tmp to root's folder",
       {{"HOME", their_link}, {"XDG_CACHE_HOME", their_link + "/cache"}},
       "HOME=" + root_home + "\nunset XDG_CACHE_HOME\n", {{"HOME", root_home}}},
      {"root's own link to root's folder", {{"HOME", my_link}, {"XDG_CACHE_HOME", my_link + "/cache"}}, "",
       {{"HOME", my_link}, {"XDG_CACHE_HOME", my_link + "/cache"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.given), expect(c.changes, c.after));
  }
  ::unlink(their_link.c_str());
}

// A home below another user's folder (an automounted home shown as nobody's, or
// /home/<group>/<user>) is the own home of the user who owns it, with the folders in it; for
// root it is another user's.
TEST(OwnHome, AHomeBelowAnotherUsersFolderIsItsOwnersOwn) {
  using varnel::testing::kOtherUser;
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  const uid_t third = 1000;  // whose folder the home lies in
  if (third == kOtherUser) GTEST_SKIP() << "not run: no third user";
  Scratch s;
  ASSERT_FALSE(s.path().empty());
  ASSERT_EQ(::chmod(s.path().c_str(), 0755), 0);
  const std::string above = s.path() + "/group", home = above + "/home65534";
  make_folder_of(above, third, 0755);
  make_folder_of(home, kOtherUser, 0700);
  const Environment theirs = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  EXPECT_EQ(run(theirs, varnel::testing::become_other_user), expect("", theirs));
  const std::string root_home = home_of(0);
  if (root_home.empty()) return;
  EXPECT_EQ(run(theirs), expect("HOME=" + root_home + "\nunset XDG_CONFIG_HOME\n", {{"HOME", root_home}}));
}

}  // namespace
}  // namespace varnel::sys
