// Line formats of the static report: phrases, dot-filled label lines, comparison columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/core/varnel.h"
#include "app/static_analysis/report_format.h"

namespace varnel {
namespace {

TEST(ReportFormat, VerdictPhrases) {
  const char* expected[] = {"FAIL*****\n", "PASS\n", "PASS but User-defined does not meet AC20-165*****\n",
                            "PASS but User-defined does not match data*****\n", "No Comparison Performed\n"};
  for (int code = 0; code <= 4; ++code) EXPECT_STREQ(verdict_text(code), expected[code]) << code;
}

TEST(ReportFormat, PadToColumn) {
  struct Case {
    int count;
    const char* fill;
    const char* out;
  };
  const Case cases[] = {{3, ".", "...abc"}, {0, ".", "abc"}, {-4, ".", "abc"}, {2, "..", "....abc"}};
  for (const Case& c : cases) {
    std::string text = "abc";
    pad_to_column(text, c.count, c.fill);
    EXPECT_EQ(text, c.out) << c.count;
  }
}

TEST(ReportFormat, LabelLinesFillTo74Characters) {
  EXPECT_EQ(label_line("Mode S Addr:", "PASS\n"), "Mode S Addr:" + std::string(58, '.') + "PASS\n");
  // 23 + 2 + 49 visible characters.
  EXPECT_EQ(label_line("Source Integrity Level:", verdict_text(2)),
            "Source Integrity Level:..PASS but User-defined does not meet AC20-165*****\n");
  // Label and phrase together beyond 74: no dots, the line is longer.
  const std::string label = "A label that is long enough to leave no room for dots:";
  EXPECT_EQ(label_line(label, verdict_text(2)), label + verdict_text(2));
}

struct Row {
  char user[64], adsb[64], uat[64];
};
std::string compare(Row r) { return format_compare_row(r.user, r.adsb, r.uat); }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(ReportFormat, CompareRowCentresTheColumns) {
  abort_flag = 0;
  EXPECT_EQ(compare({"User-defined", "ADS-B", "UAT"}), "User-defined" + blanks(21) + "ADS-B" + blanks(32) + "UAT\n");
  // Empty texts print as "- - - -"; column 2 centred on 35, column 3 on 70.
  EXPECT_EQ(compare({"", "A", "B"}), "- - - -" + blanks(28) + "A" + blanks(35) + "B\n");
  EXPECT_EQ(compare({"  ", "", "\tOK "}), "- - - -" + blanks(25) + "- - - -" + blanks(31) + "OK\n");
}

TEST(ReportFormat, CompareRowTrimsItsTextsInPlace) {
  Row r{" 5000ft ", "\t4975ft", "5000ft  "};
  format_compare_row(r.user, r.adsb, r.uat);
  EXPECT_STREQ(r.user, "5000ft");
  EXPECT_STREQ(r.adsb, "4975ft");
  EXPECT_STREQ(r.uat, "5000ft");
}

TEST(ReportFormat, CompareRowSplitsAtABlankOrSlashFromIndex12) {
  abort_flag = 0;
  // The emitter-category example: "Light [<15500" on the first line, " lbs]" on the second,
  // the other columns empty there (not "- - - -").
  EXPECT_EQ(compare({"", "", "Light [<15500 lbs]"}),
            "- - - -" + blanks(25) + "- - - -" + blanks(26) + "Light [<15500\n" + blanks(68) + " lbs]\n");
  struct Case {
    const char* text;
    const char* first;
    const char* second;  // "" when not split
  };
  const Case cases[] = {
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL", ""},          // 12 characters: never split
      {"ABCDEFGHIJKL M", "ABCDEFGHIJKL", " M"},      // blank at index 12
      {"AB CDEFGHIJKLMNOP", "AB CDEFGHIJKLMNOP", ""},  // the only blank before index 12
      {"ABCDEFGHIJKLMN/OP", "ABCDEFGHIJKLMN", "/OP"},
      {"ABCDE/GHIJKLMN OP/Q", "ABCDE/GHIJKLMN", " OP/Q"},  // a blank wins over a slash
  };
  for (const Case& c : cases) {
    Row r{"", "", ""};
    std::strcpy(r.user, c.text);
    const std::string out = compare(r);
    const std::string first_line = out.substr(0, out.find('\n'));
    EXPECT_EQ(first_line.substr(0, std::strlen(c.first)), c.first) << c.text;
    EXPECT_EQ(first_line[std::strlen(c.first)], ' ') << c.text;
    const std::string rest = out.substr(out.find('\n') + 1);
    if (*c.second == '\0') {
      EXPECT_EQ(rest, "") << c.text;
    } else {
      const int l1 = static_cast<int>(std::strlen(c.second));
      EXPECT_EQ(rest, c.second + blanks(35 - l1) + blanks(35) + "\n") << c.text;
    }
  }
}

TEST(ReportFormat, CompareRowNarrowsLongLinesOrLeavesThemWhole) {
  abort_flag = 0;
  const std::string a(20, 'a'), b(20, 'b'), c(30, 'c');
  Row r{};
  std::strcpy(r.user, a.c_str());
  std::strcpy(r.adsb, b.c_str());
  std::strcpy(r.uat, c.c_str());
  // Paddings 5 and 10 give 86 characters; both lose 3 to reach 80.
  EXPECT_EQ(compare(r), a + blanks(2) + b + blanks(7) + c + "\n");
  // Three texts of 49 characters cannot fit: the line comes back as it stands.
  const std::string x(49, 'x'), y(49, 'y'), z(49, 'z');
  std::strcpy(r.user, x.c_str());
  std::strcpy(r.adsb, y.c_str());
  std::strcpy(r.uat, z.c_str());
  EXPECT_EQ(compare(r), x + y + z + "\n");
}

TEST(ReportFormat, CompareRowCutsColumnsTo49Characters) {
  abort_flag = 0;
  const std::string long_text(60, 'q');
  Row r{};
  std::strcpy(r.user, long_text.c_str());
  // Padding A is gone and B narrows in four passes, to 80 characters.
  EXPECT_EQ(compare(r), std::string(49, 'q') + "- - - -" + blanks(16) + "- - - -\n");
}

}  // namespace
}  // namespace varnel
