// Runs each test in a fresh working folder (the program folder) with zeroed settings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/core/settings.h"

namespace varnel {

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "varnel_shell_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    reset_settings();
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    remove_tree(dir_);
    reset_settings();
  }


 public:
  // Removes a folder with everything in it, also folders a test made read-only (a plain user
  // cannot remove what they hold).
  static void remove_tree(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const auto open_up = [](const fs::path& p) {
      std::error_code ec;
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    };
    open_up(dir);
    std::error_code ec;
    // Each folder is opened up before the walk goes into it.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      std::error_code kind;
      if (it->is_directory(kind) && !it->is_symlink(kind)) open_up(it->path());
    }
    fs::remove_all(dir, ec);
  }

 protected:

  static void write_file(const std::string& name, std::string_view content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};

}  // namespace varnel
