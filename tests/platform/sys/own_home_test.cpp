// The environment the program starts with names only places of its user's own: another
// user's $HOME is replaced by the account's home (the X cookie kept reachable), another
// user's $XDG_*_HOME is unset; a home below another user's folder stays its user's own.
#include "platform/sys/own_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/kept_text.h"
#include "platform/sys/write_door.h"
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

// A folder of the test's own in /tmp, removed with what is in it; open to others (0755) for
// the tests that lay out other users' folders in it. Its path is empty where it cannot be made.
class Scratch {
 public:
  explicit Scratch(mode_t mode = 0700) {
    char pattern[] = "/tmp/varnel_own_home_XXXXXX";
    if (!::mkdtemp(pattern)) return;
    if (::chmod(pattern, mode) != 0) {
      ::rmdir(pattern);
      return;
    }
    path_ = fs::canonical(pattern).string();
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

// Why a test of root among other users' folders cannot run: it needs root, and a home of
// root's own in the account database (root_home); empty where it can.
std::string why_not_root_among_homes(const std::string& root_home) {
  if (!varnel::testing::can_act_as_other_user()) return "not run: folders of another user need root";
  if (root_home.empty() || root_home == "/" || !fs::is_directory(root_home))
    return "not run: root has no home of its own in the account database";
  return {};
}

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
  const std::string root_home = home_of(0);
  if (const std::string why = why_not_root_among_homes(root_home); !why.empty()) GTEST_SKIP() << why;
  Scratch s(0755);
  ASSERT_FALSE(s.path().empty());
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
  Scratch s(0755);
  ASSERT_FALSE(s.path().empty());
  const std::string above = s.path() + "/group", home = above + "/home65534";
  make_folder_of(above, third, 0755);
  make_folder_of(home, kOtherUser, 0700);
  const Environment theirs = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  EXPECT_EQ(run(theirs, varnel::testing::become_other_user), expect("", theirs));
  const std::string root_home = home_of(0);
  if (root_home.empty()) return;
  EXPECT_EQ(run(theirs), expect("HOME=" + root_home + "\nunset XDG_CONFIG_HOME\n", {{"HOME", root_home}}));
}

// A $HOME that does not exist is not this user's own unless the account names it (an
// account whose home is not made yet, an automounted home not mounted, named by another
// user's environment): it is replaced as a foreign one is, and the $XDG_*_HOME in it, however
// spelled, is unset, so nothing the process makes there makes that home. For root the folder
// it would be made in is root's own; for any other user it is that user's.
TEST(OwnHome, AMissingHomeIsOwnOnlyWhereTheAccountNamesIt) {
  Scratch s;
  ASSERT_FALSE(s.path().empty());
  const std::string homes = s.path() + "/home", missing = homes + "/their";
  ASSERT_EQ(::mkdir(homes.c_str(), 0755), 0);
  const std::string account = home_of(::geteuid());
  ASSERT_NE(account, missing);
  const std::string replaced = account.empty() ? "unset HOME\n" : "HOME=" + account + "\n";
  const Environment account_env = account.empty() ? Environment{} : Environment{{"HOME", account}};
  auto with = [&](Environment e, const std::pair<const char*, std::string>& more) {
    e.push_back(more);
    return e;
  };
  const EnvironmentCase cases[] = {
      {"the missing home and its config folder",
       {{"HOME", missing}, {"XDG_CONFIG_HOME", missing + "/.config"}},
       replaced + "unset XDG_CONFIG_HOME\n",
       account_env},
      {"a folder in it spelled another way",
       {{"HOME", missing + "/"}, {"XDG_STATE_HOME", homes + "/x/../their//.local/state"}},
       replaced + "unset XDG_STATE_HOME\n",
       account_env},
      {"a folder of this user's beside it is kept",
       {{"HOME", missing}, {"XDG_DATA_HOME", homes + "/their-data"}},
       replaced,
       with(account_env, {"XDG_DATA_HOME", homes + "/their-data"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.given), expect(c.changes, c.after));
  }
  EXPECT_FALSE(own_home(missing));
  EXPECT_TRUE(own_home(homes));
  EXPECT_FALSE(fs::exists(missing));
}

// Root's guard of other homes judges a place by where it really leads and by what a save
// makes on the way there, not by its spelling: a ".." after a missing name climbs back out
// of the folder the save makes for it, and a link of root's may lead into the folder of an
// account's home that is not made yet. It judges each as written too, its "." and ".."
// taken before any link, as a program that tidies a path first would take it. Each
// spelling is tried as $XDG_STATE_HOME and
// $XDG_CONFIG_HOME together: it is unset where it leads, or makes a folder on the way, in
// another user's folder or in the $HOME replaced, and kept where it stays in root's own. A
// save in place follows (in a child whose private mount namespace puts a file system of its
// own on root's home, where a replaced $HOME leads it): nothing is made in the other user's
// home nor in the replaced one. The same save without the environment mended (a program
// that loads the driver library) still makes nothing in the other user's home.
TEST(OwnHome, APlaceIsJudgedByWhereItLeadsAndWhatASaveMakesOnTheWay) {
  using varnel::testing::kOtherUser;
  const std::string root_home = home_of(0);
  if (const std::string why = why_not_root_among_homes(root_home); !why.empty()) GTEST_SKIP() << why;
  Scratch s(0755);
  ASSERT_FALSE(s.path().empty());
  // mine: root's own; their: another user's home; home/ghost: another account's home, not
  // made yet; lnk: root's link to the folder of homes, sub-lnk to a folder in it.
  const std::string mine = s.path() + "/mine", their = s.path() + "/their", homes = s.path() + "/home",
                    ghost = homes + "/ghost", lnk = s.path() + "/lnk", sub_lnk = s.path() + "/sub-lnk";
  make_folder_of(their, kOtherUser, 0755);
  make_folder_of(homes, 0, 0755);
  make_folder_of(homes + "/sub", 0, 0755);
  ASSERT_EQ(::symlink(homes.c_str(), lnk.c_str()), 0);
  ASSERT_EQ(::symlink((homes + "/sub").c_str(), sub_lnk.c_str()), 0);
  const struct {
    const char* name;
    std::string home;
    std::string place;
    bool kept;
  } cases[] = {
      {"missing/../.. into their home", mine, mine + "/missing/../../their/.local/state", false},
      {"missing/./../.. into their home", mine, mine + "/missing/./../../their/.local/state", false},
      {"// and a trailing slash", mine, mine + "//missing/..//../their/.local/state/", false},
      {"through their home and back", mine, mine + "/missing/../../their/x/../../mine/state", false},
      {"missing/.. in root's own", mine, mine + "/missing/../state", true},
      {"missing/./../.. back into root's own", mine, mine + "/missing/./../../mine/state/", true},
      {"// and a trailing slash in root's own", mine, mine + "//missing/..//state/", true},
      {"a link to the folder of the replaced home", ghost, lnk + "/ghost/.local/state", false},
      {"the link, then .", ghost, lnk + "/./ghost/.local/state", false},
      {"the link, // and a trailing slash", ghost, lnk + "//ghost/.local/state/", false},
      {".. after the link", ghost, lnk + "/../home/ghost/.local/state", false},
      {".. after a link to a folder beside it", ghost, sub_lnk + "/../ghost/.local/state", false},
      {"missing/../.. into the replaced home", ghost, mine + "/missing/../../home/ghost/.config", false},
      {"the link to a folder beside the replaced home", ghost, lnk + "/ghost-state", true},
      {".. after the link into root's own", ghost, sub_lnk + "/../sub/state", true},
      // The system's walk leads through the link into root's own mine/their, but a program
      // that takes the ".." as written first lands in their home.
      {"../.. after a deeper link of root's, as written into their home", mine,
       mine + "/lnkdeep/../../their/.local/state", false},
  };
  // A save in place of a file of root's (a second link keeps it in place), with the case's
  // $HOME and place, after own_home_environment where mended: which variables it kept, and
  // whether the save was written.
  const auto save = [&](const std::string& home, const std::string& place, bool mended) {
    return varnel::testing::in_child_process([] { return true; }, [&]() -> std::string {
      if (std::string mounted = varnel::testing::mount_own_file_system(root_home, "size=1m,mode=0700");
          !mounted.empty())
        return mounted;
      for (const char* variable : kVariables) ::unsetenv(variable);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_STATE_HOME", place.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", place.c_str(), 1);
      std::string out;
      if (mended) {
        own_home_environment();
        for (const char* variable : {"XDG_STATE_HOME", "XDG_CONFIG_HOME"})
          out += std::string(variable) + (std::getenv(variable) ? " kept\n" : " unset\n");
      }
      const FileResult written = rewrite_file(mine + "/settings.cfg", std::string("root's new text\r\n"));
      return out + "written " + (written ? std::string("1") : "0 " + written.reason()) + "\n";
    });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(mine, ec);
    make_folder_of(mine, 0, 0700);
    // lnkdeep: root's link to a folder two below mine.
    ASSERT_EQ(::mkdir((mine + "/a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((mine + "/a/b").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((mine + "/a/b").c_str(), (mine + "/lnkdeep").c_str()), 0);
    varnel::testing::put(mine + "/settings.cfg", "root's old text\r\n");
    ASSERT_EQ(::link((mine + "/settings.cfg").c_str(), (mine + "/settings.lnk").c_str()), 0);
    const std::map<std::string, uid_t> before = varnel::testing::owners_under(their);
    const std::optional<std::string> mended = save(c.home, c.place, true);
    ASSERT_TRUE(mended.has_value()) << "the child process failed";
    if (mended->starts_with("skip: ")) GTEST_SKIP() << mended->substr(6);
    const std::string verdict = c.kept ? " kept\n" : " unset\n";
    EXPECT_EQ(*mended, "XDG_STATE_HOME" + verdict + "XDG_CONFIG_HOME" + verdict + "written 1\n");
    EXPECT_EQ(varnel::testing::owners_under(their), before) << "root made something in their home";
    EXPECT_FALSE(fs::exists(ghost)) << "root made the replaced home";
    EXPECT_EQ(save(c.home, c.place, false).value_or("the child process failed"), "written 1\n");
    EXPECT_EQ(varnel::testing::owners_under(their), before) << "unmended, root made something in their home";
    fs::remove_all(ghost, ec);
  }
}

// A $HOME the account database names is kept though it does not exist (nobody's
// /nonexistent); another missing one is replaced by it.
TEST(OwnHome, AMissingHomeTheAccountNamesIsKept) {
  using varnel::testing::kOtherUser;
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: acting as another user needs root";
  const std::string named = home_of(kOtherUser);
  if (named.empty() || named.front() != '/' || fs::exists(named))
    GTEST_SKIP() << "not run: the other user's home in the account database exists or is not absolute";
  EXPECT_EQ(run({{"HOME", named}}, varnel::testing::become_other_user), expect("", {{"HOME", named}}));
  EXPECT_EQ(run({{"HOME", named + "-not"}}, varnel::testing::become_other_user),
            expect("HOME=" + named + "\n", {{"HOME", named}}));
}

// The account's home is the effective user's: a process that changes its effective user gets
// that user's home, and back. A read of the account database that fails (no file handle
// left) gives no home, and the next read, once it can, gives the home.
TEST(AccountHome, IsReadForTheEffectiveUserAndAFailedReadIsNotKept) {
  using varnel::testing::kOtherUser;
  if (!varnel::testing::can_act_as_other_user()) GTEST_SKIP() << "not run: changing the effective user needs root";
  const std::string root_home = home_of(0), other_home = home_of(kOtherUser);
  ASSERT_NE(root_home, other_home);
  const auto seen = varnel::testing::in_child_process([] { return true; }, [] {
    std::string out = account_home() + "\n";
    if (::seteuid(kOtherUser) != 0) return std::string("no seteuid");
    out += account_home() + "\n";
    if (::seteuid(0) != 0) return std::string("no seteuid back");
    out += account_home() + "\n";
    // Every file handle taken, then the other user's home asked for: the read fails.
    std::vector<int> taken;
    const rlimit few{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return std::string("no limit");
    const int any = ::open("/", O_RDONLY | O_CLOEXEC);
    for (int fd = any; fd >= 0; fd = ::dup(any)) taken.push_back(fd);
    if (::seteuid(kOtherUser) != 0) return std::string("no seteuid");
    out += '[';
    out += account_home();
    out += "]\n";
    for (const int fd : taken) ::close(fd);
    out += account_home() + "\n";
    return out;
  });
  EXPECT_EQ(seen.value_or("the child process failed"),
            root_home + "\n" + other_home + "\n" + root_home + "\n[]\n" + other_home + "\n");
}

// The umask in force, as the kernel shows it ("0077").
std::string shown_umask() {
  const std::string status = varnel::testing::slurp("/proc/self/status");
  const std::size_t at = status.find("Umask:\t");
  return at == std::string::npos ? "none" : status.substr(at + 7, status.find('\n', at) - at - 7);
}

// Whatever umask the user starts with, the owner keeps every right to what the process makes;
// the group and other bits asked for stay. A folder made as Qt makes ~/.config (0777 less the
// umask) is its owner's to use.
TEST(OwnerRights, TheUmaskNeverTakesTheOwnersOwnRights) {
  const struct {
    mode_t given, kept;
    const char* shown;
  } cases[] = {{0177, 0077, "0077"}, {0477, 0077, "0077"}, {0777, 0077, "0077"}, {0700, 0000, "0000"},
               {0022, 0022, "0022"}, {0027, 0027, "0027"}, {0077, 0077, "0077"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Scratch s;
    ASSERT_FALSE(s.path().empty());
    const auto seen = varnel::testing::in_child_process([] { return true; }, [&] {
      ::umask(c.given);
      const mode_t kept = keep_owner_rights();
      const std::string config = s.path() + "/.config";
      struct stat st{};
      if (::mkdir(config.c_str(), 0777) != 0 || ::stat(config.c_str(), &st) != 0) return std::string("no folder");
      return std::to_string(kept) + " " + shown_umask() + " " + std::to_string(st.st_mode & 07777);
    });
    EXPECT_EQ(seen.value_or("the child process failed"),
              std::to_string(c.kept) + " " + c.shown + " " + std::to_string(0777 & ~c.kept));
  }
}

// A save in place killed under a umask that would take the owner's read right from its copy
// (0477, 0777): the copy of the old text and its record stay readable, so the next start
// reports the torn file, whether the umask was mended first (as the program's main does) or
// left as given (as another program that loads the driver library leaves it). Run as another
// user where the test is root, since root reads a file whatever its mode.
TEST(OwnerRights, ACopyKeptUnderAnyUmaskIsReportedAtTheNextStart) {
  const bool as_other = varnel::testing::can_act_as_other_user();
  const struct {
    mode_t given;
    bool mended;
  } cases[] = {{0477, false}, {0777, false}, {0177, false}, {0477, true}, {0777, true}, {0177, true}};
  for (const auto& c : cases) {
    const mode_t given = c.given;
    const bool mended = c.mended;
    SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << given << (mended ? " mended" : " as given"));
    const auto seen = varnel::testing::in_child_process(
        [as_other] { return !as_other || varnel::testing::become_other_user(); },
        [&]() -> std::string {
          char pattern[] = "/tmp/varnel_owner_rights_XXXXXX";
          if (!::mkdtemp(pattern)) return "no home";
          const std::string home = pattern, file = home + "/settings.cfg", text = home + "/new.txt";
          ::setenv("HOME", home.c_str(), 1);
          ::unsetenv("XDG_STATE_HOME");
          varnel::testing::put(file, "old text\r\n");
          varnel::testing::put(text, "the new text\r\n");
          ::umask(given);
          if (mended) keep_owner_rights();
          // The save, up to its first bytes of new text over the old, and then the kill.
          const pid_t save = ::fork();
          if (save == 0) {
            OldTextCopy old;
            const int in = ::open(text.c_str(), O_RDONLY), out = ::open(file.c_str(), O_WRONLY);
            if (in < 0 || out < 0 || !old.open(file) || ::write(old.fd(), "old text\r\n", 10) != 10 ||
                !old.seal(in, 14, false) || ::pwrite(out, "the", 3, 0) != 3)
              ::_exit(1);
            ::_exit(0);
          }
          int status = 0;
          if (save < 0 || ::waitpid(save, &status, 0) != save || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the save failed";
          std::string out;
          for (const KeptText& kept : left_kept_texts()) out += (kept.file == file ? "the file" : kept.file) + "\n";
          fs::remove_all(home);
          return out;
        });
    EXPECT_EQ(seen.value_or("the child process failed"), "the file\n");
  }
}

}  // namespace
}  // namespace varnel::sys
