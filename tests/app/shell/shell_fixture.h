// Runs each test in a fresh working folder (the program folder) with zeroed settings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/shell/settings.h"

namespace varnel {

// Gives each test its own new temporary folder as the working folder, with settings reset on entry
// and on exit. The previous folder is restored before the temporary one is removed.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "varnel_shell_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer and creates the folder; on failure it returns null
    // and the assertion stops SetUp.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    reset_settings();
  }
  void TearDown() override {
    // The temporary folder is left before it is removed.
    std::filesystem::current_path(old_dir_);
    std::error_code ec;
    // Full owner rights are restored on the folder so removal can proceed; errors are collected in
    // ec and ignored.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
    reset_settings();
  }

  static void write_file(const std::string& name, std::string_view content) {
    // Binary mode writes CRLF line ends exactly as given.
    std::ofstream(name, std::ios::binary) << content;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // Reads the whole file unchanged; a missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};

}  // namespace varnel
