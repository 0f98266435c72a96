/*
 * Tests the error-log text buffer and its file: finishing the text with "No errors" or a pointer
 * to the file, adding cause blocks for flagged tests, writing with one backup, and reading back
 * with cut lines and a size cap. The fixture clears the text and failed_test_flags before and
 * after each test. It sets abort_flag to 0 for the test and to 1 afterwards.
 */
#include "app/core/error_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/varnel.h"
#include "tests/app/core/shell_fixture.h"

namespace varnel {
namespace {

class ErrorLog : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    abort_flag = 0;
  }
  void TearDown() override {
    clear_error_log_text();
    std::memset(failed_test_flags, 0, sizeof failed_test_flags);
    abort_flag = 1;
    ShellFixture::TearDown();
  }
  // Clears the buffer first, then copies the bytes without a terminator; the cleared buffer
  // supplies the NUL.
  static void set_text(const std::string& s) {
    clear_error_log_text();
    std::memcpy(error_log_text, s.data(), s.size());
  }
};

// Under 30 characters, "No errors" is added and the result is false. At 30 characters the text
// stays as it is and the result is true. A text already holding "no errors" in any case is left
// alone and gives false.
TEST_F(ErrorLog, ShortTextGetsNoErrorsLongTextPointsAtTheFile) {
  const struct {
    std::string text;
    std::string after;
    bool point_at_file;
  } cases[] = {
      {"", "No errors", false},
      {std::string(29, 'a'), std::string(29, 'a') + "No errors", false},
      {std::string(30, 'a'), std::string(30, 'a'), true},
      {std::string(30, 'a') + "no ERRORS", std::string(30, 'a') + "no ERRORS", false},
  };
  for (const auto& c : cases) {
    set_text(c.text);
    EXPECT_EQ(finish_error_log_text(), c.point_at_file) << c.text;
    EXPECT_EQ(std::string(error_log_text), c.after);
  }
}

TEST_F(ErrorLog, FlaggedRowsAddTheirCauseBlocksInRowOrder) {
  // The LF in the buffer becomes CR LF in the file text.
  set_text("Kinematics Speed 0 to 600; Result: 700\n");
  // Flags are set for rows 14 then 5, but the blocks come in row order: row 5 (Missing Element)
  // before row 14 (Kinematics).
  failed_test_flags[14] = 1;
  failed_test_flags[5] = 1;
  EXPECT_EQ(error_log_file_text(),
            "Kinematics Speed 0 to 600; Result: 700\r\n"
            "\r\nFailed Test:  Missing Element\r\nParameter:  Flight ID\r\nPossible Causes:\r\n"
            "Flight ID not configured in avionics.\r\n"
            "\r\nFailed Test:  Kinematics\r\nParameter:  Position Delta\r\nPossible Causes:\r\n"
            "Data loss due to host computer sleep or hibernation.\r\n");
}

TEST_F(ErrorLog, CauseTableHasTheSharedGpsCausesAndTheExtraNicLines) {
  EXPECT_STREQ(kFailedTestCauses[3].causes,
               "Component and/or software compatibility with position source.\nImproper system configuration.\n"
               "Intermittent loss of GPS service.");
  EXPECT_STREQ(kFailedTestCauses[9].test, "Integrity/Accuracy");
  const std::string nic = kFailedTestCauses[9].causes;
  // The last 87 characters are the two NIC lines joined by an LF.
  EXPECT_EQ(nic.substr(nic.size() - 87), "Altitude source is GNSS instead of Barometric.\nTransponder switch at ON instead of ALT.");
  // Row 15's parameter is a single space, not an empty text.
  EXPECT_STREQ(kFailedTestCauses[15].parameter, " ");
}

TEST_F(ErrorLog, WritingTwiceKeepsTheFirstFileAsBackup) {
  std::filesystem::create_directory("static_log");
  set_text("first\n");
  // The first write finds no earlier file, so no backup is made.
  ASSERT_EQ(write_error_log_file("static_log/error_log.err", "error_log.bak"), ErrorLogWrite::Written);
  EXPECT_FALSE(std::filesystem::exists("error_log.bak"));
  set_text("second\n");
  ASSERT_EQ(write_error_log_file("static_log/error_log.err", "error_log.bak"), ErrorLogWrite::Written);
  // The second write copies the previous file to the backup before writing the new text.
  EXPECT_EQ(read_file("error_log.bak"), "first\r\n");
  EXPECT_EQ(read_file("static_log/error_log.err"), "second\r\n");

  // An empty previous file is not copied.
  write_file("static_log/error_log.err", "");
  ASSERT_EQ(write_error_log_file("static_log/error_log.err", "error_log.bak"), ErrorLogWrite::Written);
  EXPECT_EQ(read_file("error_log.bak"), "first\r\n");
}

TEST_F(ErrorLog, ReadingCutsLongLinesAndStopsWhenTheBufferIsFull) {
  write_file("e.err", "one\r\n" + std::string(1500, 'L') + "\r\nthree");
  set_text("stale");
  ASSERT_TRUE(read_error_log_file("e.err"));
  // Reading replaces the stale text, cuts a line to 1024 characters and drops the rest, turns CR
  // LF into LF, and ends the unterminated last line with LF.
  EXPECT_EQ(std::string(error_log_text), "one\n" + std::string(1024, 'L') + "\nthree\n");

  std::string big;
  for (int i = 0; i < 600; ++i) big += std::string(1000, 'b') + "\r\n";
  write_file("big.err", big);
  ASSERT_TRUE(read_error_log_file("big.err"));
  // Of 600 lines of 1000 bytes, only 511 whole lines (1001 bytes each with their LF) fit, and the
  // buffer's last byte stays NUL.
  EXPECT_EQ(std::strlen(error_log_text), 511 * 1001u);
  EXPECT_EQ(error_log_text[kErrorLogTextSize - 1], '\0');
}

TEST_F(ErrorLog, UnreadableFileLeavesTheBuffer) {
  set_text("kept\n");
  // A failed read returns false and leaves the buffer as it was.
  EXPECT_FALSE(read_error_log_file("none.err"));
  EXPECT_STREQ(error_log_text, "kept\n");
}

}  // namespace
}  // namespace varnel
