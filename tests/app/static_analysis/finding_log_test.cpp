/*
 * Tests `log_failed_item`, which appends one line per failed item to `error_log_text`. A line is
 * the source, the item, the limits unless a result text is given, then "; Result: " and the value
 * or that text. Appending stops at `kFindingLogLimit` with `kFindingLogFullLine`. The fixture
 * clears the log before and after each test.
 */
#include "app/static_analysis/finding_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/core/error_log.h"

namespace varnel {
namespace {

class FindingLog : public ::testing::Test {
 protected:
  void SetUp() override { clear_error_log_text(); }
  void TearDown() override { clear_error_log_text(); }
  // One call on an empty log.
  static std::string line(const char* source, const char* item, double low, double high, double value,
                          const char* result, int decimals) {
    clear_error_log_text();
    // Clearing first makes the returned text exactly one call's output.
    log_failed_item(source, item, low, high, value, result, decimals);
    return error_log_text;
  }
  // Makes the log hold `length` characters, so the limit tests can start exactly at the limit or
  // one past it.
  static void fill(std::size_t length) {
    clear_error_log_text();
    std::memset(error_log_text, 'x', length);
  }
};

// The cases show these rules. When high is 0, equal to low or NaN, only low is printed; otherwise
// "low to high". Values round to the given decimals, so 131.27 at 1 decimal prints 131.3. Decimals
// of 4 or -1 write nothing unless a result text is given, since that text is printed without
// limits or numbers.
TEST_F(FindingLog, LineForms) {
  const double nan = std::nan("");
  struct Case {
    const char* source;
    const char* item;
    double low, high, value;
    const char* result;
    int decimals;
    const char* line;
  } cases[] = {
      {"AC 20-165 Air ADS-B", "NACP Limit:", 8, 0, 6, "", 0, "AC 20-165 Air ADS-B NACP Limit: 8; Result: 6\n"},
      {"AC 20-165 Surface UAT", "Position Error Limit (m):", 92.6, 0, 131.27, "", 1,
       "AC 20-165 Surface UAT Position Error Limit (m): 92.6; Result: 131.3\n"},
      {"S", "I:", 2, 10, 12.26, "", 1, "S I: 2.0 to 10.0; Result: 12.3\n"},
      {"AC 20-165 Air ADS-B", "Latitude:", 0, 0, 0, "No data found.", 0,
       "AC 20-165 Air ADS-B Latitude:; Result: No data found.\n"},
      {"S", "I:", 5, 5, 1, "", 0, "S I: 5; Result: 1\n"},
      {"S", "I:", 3, nan, 1, "", 0, "S I: 3; Result: 1\n"},
      {"S", "I:", 0, 0, 7.4, "", 0, "S I: 0; Result: 7\n"},
      {"S", "I:", 0, 0, -3.2, "", 0, "S I: 0; Result: -3\n"},
      {"S", "I:", 1, 2, 3, "", 3, "S I: 1.000 to 2.000; Result: 3.000\n"},
      {"S", "I:", 1, 2, 3, "", 4, ""},
      {"S", "I:", 1, 2, 3, "", -1, ""},
      {"S", "I:", 1, 2, 3, "Missing", 4, "S I:; Result: Missing\n"},
      {"", "", 0, 0, 0, "r", 0, " ; Result: r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line(c.source, c.item, c.low, c.high, c.value, c.result, c.decimals), c.line) << c.line;
  }
}

TEST_F(FindingLog, LinesAppendInCallOrder) {
  log_failed_item("A", "one:", 0, 0, 0, "x", 0);
  log_failed_item("B", "two:", 0, 0, 0, "y", 0);
  EXPECT_STREQ(error_log_text, "A one:; Result: x\nB two:; Result: y\n");
}

// A log exactly at the limit still takes one more line. Once it is past the limit, calls add
// `kFindingLogFullLine` once, however many follow.
TEST_F(FindingLog, LimitAppendsAtTheLimitThenTellsOnceThatTheLogIsFull) {
  fill(kFindingLogLimit);
  log_failed_item("A", "B:", 0, 0, 0, "C", 0);
  EXPECT_EQ(std::string(error_log_text + kFindingLogLimit), "A B:; Result: C\n");

  fill(kFindingLogLimit + 1);
  log_failed_item("A", "B:", 0, 0, 0, "C", 0);
  log_failed_item("A", "B:", 0, 0, 0, "C", 0);
  log_failed_item("A", "B:", 1, 2, 3, "", 0);
  EXPECT_EQ(std::string(error_log_text + kFindingLogLimit + 1), kFindingLogFullLine);
}

TEST_F(FindingLog, LongDynamicLogReachesTheCapAndStaysInsideTheBuffer) {
  const std::string long_result(300, 'r');
  // Each line is 336 characters, so 3000 calls would write 1,008,000 without the cap.
  for (int i = 0; i < 3000; ++i) log_failed_item("Integrity & Accuracy", "NIC:", 0, 0, 0, long_result.c_str(), 0);
  const std::size_t n = strnlen(error_log_text, kErrorLogTextSize);
  ASSERT_LT(n, kErrorLogTextSize);
  EXPECT_GT(n, kFindingLogLimit);
  EXPECT_EQ(std::string(error_log_text + n - std::strlen(kFindingLogFullLine)), kFindingLogFullLine);
}

}  // namespace
}  // namespace varnel
