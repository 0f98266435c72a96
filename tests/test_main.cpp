// Every test program's main. The code under test gets a home of its own for the run, with
// its configuration, cache and data folders inside: Qt's file dialogs, for one, keep their
// history in the configuration folder, and a test run must leave the user's home as it was.
// The home is a fresh folder in the build folder, gone when the run ends; it sits there
// directly, in no shared folder that a run as root could make and keep from the user.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace {

class OwnHome {
 public:
  explicit OwnHome(const std::filesystem::path& build_folder) {
    std::error_code ec;
    std::string tmpl = (build_folder / "test-home.XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return;  // made 0700
    dir_ = tmpl;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""}, {"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"},
        {"XDG_DATA_HOME", ".local/share"}, {"XDG_STATE_HOME", ".local/state"}};
    for (auto [variable, folder] : folders) {
      const std::filesystem::path path = *folder ? dir_ / folder : dir_;
      std::filesystem::create_directories(path, ec);
      if (ec || setenv(variable, path.c_str(), 1) != 0) return;
    }
    ok_ = true;
  }
  ~OwnHome() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  OwnHome(const OwnHome&) = delete;
  OwnHome& operator=(const OwnHome&) = delete;

  bool ok() const { return ok_; }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const OwnHome home(VARNEL_BUILD_FOLDER);
  if (!home.ok()) {
    std::fprintf(stderr, "cannot make a home folder for the tests in %s\n", VARNEL_BUILD_FOLDER);
    return 1;
  }
  return RUN_ALL_TESTS();
}
