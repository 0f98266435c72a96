/*
 * Tests the core helpers: category-to-metre bounds, reading and writing latitude/longitude text in
 * three formats, great-circle range, bearing and destination, signed "a+b" sums, flight-id
 * verdicts, case-insensitive search and trim, stepping a date back one day, splitting comma
 * replies into a fixed table, looking up error messages by code, and making and probing the
 * program folders. The text walks stop while the global abort_flag is set, so the tests that call
 * them use the Helpers fixture, which clears the flag for the test and sets it back afterwards.
 * format_lat_lon reads its format from app_settings, so PositionText sets that global before each
 * call and resets it to 0 after each test. The folder tests move the process into a fresh
 * temporary folder, because the folders are made relative to the current folder, and move back
 * before removing it.
 */
#include "app/core/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <string>

#include "app/core/error_panel.h"
#include "app/core/folders.h"
#include "app/core/varnel.h"

namespace varnel {
namespace {

// The helpers that walk text stop on the global abort, which is set until an event loop runs.
class Helpers : public ::testing::Test {
 protected:
  // Cleared so split_reply_fields and classify_flight_id walk their whole text; AbortStopsTheWalks
  // sets it again inside the test.
  void SetUp() override { abort_flag = 0; }
  // Put back to 1 so the tests that follow start from the same state as before any event loop.
  void TearDown() override { abort_flag = 1; }
};

// Categories 1 to 11 have bounds that shrink as the category rises, for example 1 gives 18520 m, 6
// gives 555.6 m and 11 gives 3 m; -1, 0 and 12 and above all give 0.0.
TEST(NacpBound, MapsCategoriesAndRejectsTheRest) {
  const struct {
    int nacp;
    double metres;
  } cases[] = {{-1, 0.0}, {0, 0.0}, {1, 18520.0}, {6, 555.6}, {9, 30.0}, {11, 3.0}, {12, 0.0}, {15, 0.0}, {16, 0.0}};
  // EXPECT_DOUBLE_EQ allows only a few units in the last place, so each bound must come out as
  // this exact double.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(nacp_epu_bound(c.nacp), c.metres) << c.nacp;
}

// Fields are split by blanks and the hemisphere letter must stand alone after a blank, so "45.5N"
// is rejected. "45 30 15 N" is 45 + 30/60 + 15/3600 = 45.50416... S and W negate: "45\xB0 30'
// 45.0000\" S" is -(45 + 0.5 + 45/3600) = -45.5125.
TEST(ParseLatLon, ReadsTheThreeFormsAndRejectsMalformedText) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"45.5 N", 45.5},
      {"45 30 N", 45.5},
      {"45 30 15 N", 45.5 + 15.0 / 3600.0},
      {"45 30 15N", 45.5},  // the seconds have no blank after them
      {"45.5N", kBadPosition},
      {"45 30 X", kBadPosition},
      {"122\xB0 30.00000' W", -122.5},
      {"45\xB0 30' 45.0000\" S", -45.5125},
      {"10 n", kBadPosition},  // hemisphere letters are capitals only
  };
  for (const auto& c : cases) EXPECT_NEAR(parse_lat_lon(c.text), c.value, 1e-12) << c.text;
}

// fmt sets the global format and then formats, so every call in these tests chooses its own
// format.
class PositionText : public ::testing::Test {
 protected:
  void TearDown() override { app_settings.position_format = 0; }
  std::string fmt(int format, double x, int axis) {
    app_settings.position_format = format;
    return format_lat_lon(x, axis);
  }
};

// The text is cut, not rounded: 45.1234567 gives 45.123456, where rounding would give ...457. In
// format 2, 45.5125 gives 0.5125 * 60 = 30.75 minutes, so 30' and 0.75 * 60 = 45 seconds. With
// 59.99999 seconds, cutting gives 59.9999 instead of carrying to 1\xB0 1' 0". For -999.9999999 the
// fraction gives 59.999994 minutes, so 59' and 59.99964 seconds, which is cut to 59.9996. Axis 0
// picks N or S and axis 1 picks E or W.
TEST_F(PositionText, CutsTheLastDigitInEveryFormat) {
  const struct {
    int format;
    double x;
    int axis;
    const char* text;
  } cases[] = {
      {0, 45.1234567, 0, "45.123456\xB0 N"},
      {0, 0.1234567, 0, "0.123456\xB0 N"},
      {0, -0.1234567, 1, "0.123456\xB0 W"},
      {0, 0.0, 1, "0.000000\xB0 E"},
      {0, -0.0000001, 0, "0.000000\xB0 S"},  // the sign of the angle decides, not the cut text
      {1, -122.5, 1, "122\xB0 30.00000' W"},
      {1, 10.25, 1, "10\xB0 15.00000' E"},
      {2, 45.5125, 0, "45\xB0 30' 45.0000\" N"},
      {2, 1.0 + 59.99999 / 3600.0, 0, "1\xB0 0' 59.9999\" N"},
      {2, -(1.0 + 59.99999 / 3600.0), 0, "1\xB0 0' 59.9999\" S"},
      {7, 45.5125, 0, "45\xB0 30' 45.0000\" N"},  // any other format is the third
      {2, -999.9999999, 1, "999\xB0 59' 59.9996\" W"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.format, c.x, c.axis), c.text) << c.format << " " << c.x;
}

// 999.9999999 is still formatted, but 1000 and above, NaN and infinity give the same two
// characters in every format, so a value like 1e300 never turns into a long digit string.
TEST_F(PositionText, OutOfRangeAnglesGiveABoundedMarker) {
  for (double x : {1e300, -1e300, 1000.0, -1000.0, double(NAN), double(INFINITY)}) {
    for (int format : {0, 1, 2}) EXPECT_EQ(fmt(format, x, 0), "--") << x;
  }
}

// The round trip must come back within 1e-4 degree. Each format loses at most its last cut digit:
// 1e-6 degree, 1e-5 minute or 1e-4 second, all far below that. Axis 1 checks that W reads back as
// negative.
TEST_F(PositionText, FormattedTextReadsBack) {
  for (int format : {0, 1, 2}) {
    for (double x : {-179.25, -33.875, 0.5, 51.4775}) {
      EXPECT_NEAR(parse_lat_lon(fmt(format, x, 1)), x, 1e-4) << format << " " << x;
    }
  }
}

// One degree north, east and south of (0, 0) all give the same range. Due south comes out as
// -180.0, not 180.0.
TEST(Geodesic, RangeAndBearingOfThePartsExamples) {
  const struct {
    double lat2, lon2, bearing;
  } cases[] = {{1, 0, 0.0}, {0, 1, 90.0}, {-1, 0, -180.0}};
  for (const auto& c : cases) {
    // The bearing starts at 99, so a call that never writes it fails the check.
    double range = 0, bearing = 99;
    great_circle_range_bearing(0, 0, c.lat2, c.lon2, &range, &bearing);
    EXPECT_NEAR(range, 60.057, 0.0005);
    EXPECT_NEAR(bearing, c.bearing, 1e-9);
    // Due north must be +0.0. A -0.0 would still compare equal to 0, so its sign is tested apart.
    EXPECT_FALSE(std::signbit(bearing) && bearing == 0.0) << "negative zero";
  }
}

// Independent check: the spherical law of cosines and a chord-based bearing.
TEST(Geodesic, AgreesWithTheLawOfCosines) {
  // One long route, one route across the equator and one hop of about 0.01 degree, where acos of a
  // value near 1 loses precision.
  const double pts[][4] = {{51.4775, -0.4614, 40.6398, -73.7789}, {-33.9, 151.2, 35.5, 139.8}, {10, 20, 10.01, 20.02}};
  for (const auto& p : pts) {
    const double r = kDegToRad;
    const double cosc = std::sin(p[0] * r) * std::sin(p[2] * r) +
                        std::cos(p[0] * r) * std::cos(p[2] * r) * std::cos((p[3] - p[1]) * r);
    // fmin keeps rounding from pushing cosc above 1, where acos would give NaN for nearly equal
    // points.
    const double c = std::acos(std::fmin(1.0, cosc));
    // The distance is in metres. The tolerance is 0.1% plus half a metre because the law of
    // cosines is coarse on the short hop.
    EXPECT_NEAR(great_circle_distance(p[0], p[1], p[2], p[3]), c * kEarthRadiusM, 1e-3 * c * kEarthRadiusM + 0.5);
    double range = 0, bearing = 0;
    great_circle_range_bearing(p[0], p[1], p[2], p[3], &range, &bearing);
    // The range is in nautical miles: kilometres divided by 1.852.
    EXPECT_NEAR(range, c * kEarthRadiusKm / 1.852, 1e-3);
    // Going the range on the bearing lands on point 2.
    double lat = 0, lon = 0;
    great_circle_destination(p[0], p[1], range, bearing, &lat, &lon);
    EXPECT_NEAR(lat, p[2], 1e-9);
    // remainder folds longitudes that differ by a whole 360 to zero, so -180 and 180 count as
    // equal.
    EXPECT_NEAR(std::remainder(lon - p[3], 360.0), 0.0, 1e-9);
  }
}

// At antipodes every bearing is equally short, yet both results must still be numbers.
TEST(Geodesic, AntipodesGiveANumber) {
  const double d = great_circle_distance(0, 0, 0, 180);
  EXPECT_NEAR(d, M_PI * kEarthRadiusM, 1.0);
  double range = 0, bearing = 0;
  // (45, 10) and (-45, -170) are antipodal: the latitude is negated and the longitudes are 180
  // apart, so the range is half the circumference in nautical miles.
  great_circle_range_bearing(45, 10, -45, -170, &range, &bearing);
  EXPECT_FALSE(std::isnan(range));
  EXPECT_FALSE(std::isnan(bearing));
  EXPECT_NEAR(range, M_PI * kEarthRadiusKm * kKmToNmi, 1e-6);
  double lat = 0, lon = 0;
  // Starting from the pole with zero range, the point must stay at latitude 90 without going
  // through NaN.
  great_circle_destination(90, 0, 0, 0, &lat, &lon);
  EXPECT_FALSE(std::isnan(lat));
  EXPECT_NEAR(lat, 90.0, 1e-12);
}

// A leading sign is read, a lone term is its own sum, text with no number gives 0, and a term too
// large for int clamps to 2147483647.
TEST(SumPlusTerms, AddsTheTwoTerms) {
  const struct {
    const char* text;
    int sum;
  } cases[] = {{"35000+250", 35250}, {"-300+25", -275}, {"+5", 5}, {"1200", 1200}, {"abc", 0},
               {"99999999999+1", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(sum_plus_terms(c.text), c.sum) << c.text;
  // 48 ones and "+" already fill the 49 characters, so the "2" is dropped and the 48-digit term
  // alone clamps.
  EXPECT_EQ(sum_plus_terms(std::string(48, '1') + "+2"), 2147483647);  // cut to 49 characters first
}

// form starts at -1, so each case must write it, whatever the verdict.
TEST_F(Helpers, ClassifyFlightIdVerdictsAndForms) {
  const struct {
    const char* text;
    int verdict, form;
  } cases[] = {{"ABC123", 0, 0}, {"ABC0", 3, 2}, {"ABC", 5, 0},  {"ABC10000", 5, 0}, {"N123AB", 0, 1},
               {"1234", 4, 0},   {"AB-12", 1, 2}, {"KLO12", 2, 2}, {"abc", 1, 2},      {"123 ", 0, 2}};
  for (const auto& c : cases) {
    int form = -1;
    EXPECT_EQ(classify_flight_id(c.text, &form), c.verdict) << c.text;
    EXPECT_EQ(form, c.form) << c.text;
  }
}

// Only ASCII letters fold. \xE9 and \xC9 differ only in bit 0x20 but are not matched, and '-' does
// not match '_'.
TEST(TextSearch, ContainsIgnoresLetterCaseOnly) {
  const struct {
    std::string_view hay, needle;
    bool found;
  } cases[] = {
      {"Parity=even", "EVEN", true}, {"Running", "running", true}, {"ab", "abc", false},
      {"", "", true},                {"a-b", "A_B", false},        {"\xE9t\xE9", "\xC9T\xC9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(contains_nocase(c.hay, c.needle), c.found) << c.hay << " / " << c.needle;
}

// The result is an index into hay, or npos. In "xxAbaBAB", searching for "ab" from 3 skips "ba" at
// 3 and finds "aB" at 4. An empty needle is found at from while from is at most the size ("abc"
// from 3 gives 3), and gives npos past it.
TEST(TextSearch, FindGivesTheFirstPlaceAtOrAfterTheStart) {
  const std::size_t npos = std::string_view::npos;
  const struct {
    std::string_view hay, needle;
    std::size_t from, at;
  } cases[] = {
      {"xxAbaBAB", "ab", 0, 2},  {"xxAbaBAB", "ab", 3, 4}, {"xxAbaBAB", "ab", 5, 6},   {"xxAbaBAB", "ab", 7, npos},
      {"aaab", "AAB", 0, 1},     {"abc", "C", 2, 2},       {"abc", "c", 3, npos},      {"abc", "", 3, 3},
      {"abc", "", 4, npos},      {"1-2-3", "-3", 0, 3},    {"Even=Odd", "odd", 0, 5},  {"ab", "b", 9, npos},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_nocase(c.hay, c.needle, c.from), c.at) << c.hay << " / " << c.needle << " from " << c.from;
}

// The six C white-space characters are removed; the byte \xA0 counts as text.
TEST(TextSearch, TrimRemovesWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim(" \t\r\n\v\fA B\r\n"), "A B");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("\xA0x\xA0"), "\xA0x\xA0");  // a no-break space is text
}

// Checked against std::chrono for every day from 2 January 1900 to 31 December 2100. This covers
// each month and year end, the non-leap 1900 and 2100, and the leap year 2000. ASSERT stops at the
// first wrong day instead of reporting thousands.
TEST(PreviousDay, MatchesTheCalendarOverTwoCenturies) {
  using namespace std::chrono;
  for (sys_days d = sys_days{year{1900} / January / 2}; d <= sys_days{year{2100} / December / 31}; d += days{1}) {
    const year_month_day today{d};
    const year_month_day yesterday{d - days{1}};
    DateRecord r{static_cast<int32_t>(unsigned(today.month())), static_cast<int32_t>(unsigned(today.day())),
                 static_cast<int32_t>(int(today.year()))};
    previous_day(r);
    ASSERT_EQ(r.year, int(yesterday.year())) << r.month << "/" << r.day;
    ASSERT_EQ(r.month, static_cast<int32_t>(unsigned(yesterday.month())));
    ASSERT_EQ(r.day, static_cast<int32_t>(unsigned(yesterday.day())));
  }
}

// A field is kept only once a comma or line end closes it, so "A,B" gives "A" and an empty second
// field. Both \n and \r end the line.
TEST_F(Helpers, SplitReplyFieldsAtCommasAndDropTheLineEnd) {
  const struct {
    const char* reply;
    std::vector<std::string> fields;
  } cases[] = {
      {"A,B,C,D\n", {"A", "B", "C", "D"}},
      {"A,,B\n", {"A", "", "B"}},
      {"A,B", {"A", ""}},
      {"MAKER,MODEL-X,12345,V1.2\r", {"MAKER", "MODEL-X", "12345", "V1.2"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const ReplyFields& t = split_reply_fields(c.reply);
    for (std::size_t i = 0; i < ReplyFields::kCount; ++i) {
      // Every slot past the listed fields must read empty, even after an earlier case filled more
      // of them.
      EXPECT_EQ(t.field[i], i < c.fields.size() ? c.fields[i] : "") << c.reply << " field " << i;
    }
  }
}

// The 40-character first field is stored as 19 characters, and the fields after it keep their
// places: field i + 1 holds the number i, so field 19 is "18".
TEST_F(Helpers, SplitReplyFieldsBoundsLongAndManyFields) {
  std::string reply = std::string(40, 'x') + ",";
  for (int i = 0; i < 30; ++i) reply += std::to_string(i) + ",";
  reply += "end\n";
  const ReplyFields& t = split_reply_fields(reply);
  EXPECT_EQ(std::string(t.field[0]), std::string(19, 'x'));
  EXPECT_STREQ(t.field[1], "0");
  EXPECT_STREQ(t.field[19], "18");
}

// With abort_flag set, only the first field is stored and the flight-id walk counts nothing, so
// the verdict is 0 with form 2.
TEST_F(Helpers, AbortStopsTheWalks) {
  abort_flag = 1;
  const ReplyFields& t = split_reply_fields("A,B,C\n");
  EXPECT_STREQ(t.field[0], "A");
  EXPECT_STREQ(t.field[1], "");
  int form = -1;
  EXPECT_EQ(classify_flight_id("abc", &form), 0);  // nothing judged yet: no letters counted
  EXPECT_EQ(form, 2);
}

// Codes with the top bit set are passed as wrapped negative int32 values and must match exactly.
// -1 ends the table, and it gives "" just as unknown codes and 0 do.
TEST(ErrorTable, FindsMessagesBySignedCode) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {static_cast<int32_t>(0xBFFC09F1u), "Invalid command"},
      {static_cast<int32_t>(0xBFFF0015u), "Timeout error"},
      {0x3FFFFC01, "Instrument not initialized"},
      {-1005, "Parameter 1 out-of-range"},
      {-16, "Error: Cannot create PdfDoc object."},
      {-2, "PELLAM RS232 initialization error"},
      {-1, ""},  // the terminator is never matched
      {-1003, ""},
      {static_cast<int32_t>(0xBFFC0001u), ""},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(error_message_for_code(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace varnel

// static_log is made beforehand with a file in it, so the test can show that an existing folder
// and its content are kept.
TEST(ProgramFolders, AreCreatedWhereMissingAndKeptWhereThere) {
  char tmpl[] = "/tmp/varnel_foldersXXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::filesystem::create_directory(dir / "static_log");
  { std::ofstream(dir / "static_log" / "keep.ads") << "x"; }
  EXPECT_TRUE(varnel::ensure_program_folders());
  for (const char* sub : {"static_log", "dynamic_log", "user_defined"})
    EXPECT_TRUE(std::filesystem::is_directory(dir / sub)) << sub;
  EXPECT_TRUE(std::filesystem::exists(dir / "static_log" / "keep.ads"));
  // A tight umask closes new folders to group and others, never to their owner, who must
  // write captures into them.
  std::filesystem::remove_all(dir / "dynamic_log");
  // Under umask 0177, a plain mkdir asking for 0777 would leave 0600, a folder its owner cannot
  // enter. The expected 0700 means the owner's bits are set in full while group and others stay
  // closed.
  const mode_t before = ::umask(0177);
  EXPECT_TRUE(varnel::ensure_program_folders());
  ::umask(before);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "dynamic_log").c_str(), &st), 0);
  // The 07777 mask also covers the setuid, setgid and sticky bits, so none of them may be set.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A plain file or a dangling link where a folder belongs cannot be replaced: reported,
  // naming that folder alone and why.
  std::filesystem::remove_all(dir / "user_defined");
  { std::ofstream(dir / "user_defined") << "x"; }
  std::string problem;
  EXPECT_FALSE(varnel::ensure_program_folders(&problem));
  const std::string folder = std::filesystem::current_path().string() + "/";
  // The message names the folder and the current folder with a trailing slash.
  EXPECT_EQ(problem, "The folder user_defined cannot be made in " + folder +
                         ": a file of that name is in the way, and it is not a folder.");
  std::filesystem::remove_all(dir / "dynamic_log");
  std::filesystem::create_symlink(dir / "gone", dir / "dynamic_log");
  problem.clear();
  EXPECT_FALSE(varnel::ensure_program_folders(&problem));
  // Every problem is reported, one per line and in folder order, so dynamic_log comes before
  // user_defined instead of the check stopping at the first.
  EXPECT_EQ(problem, "The folder dynamic_log cannot be made in " + folder +
                         ": a link of that name leads to no folder.\n"
                         "The folder user_defined cannot be made in " + folder +
                         ": a file of that name is in the way, and it is not a folder.");
  // The old working folder is restored before the temporary folder is removed from under it.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

TEST(ProgramFolders, WritableMeansAFileCanBeMadeThere) {
  char tmpl[] = "/tmp/varnel_writableXXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  { std::ofstream(dir / "plain") << "x"; }
  EXPECT_TRUE(varnel::folder_writable(dir.string()));
  // A trailing slash makes no difference.
  EXPECT_TRUE(varnel::folder_writable(dir.string() + "/"));
  // Only "plain" may remain, so the probe file made to test writing must be deleted.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "the probe is removed";
  // Holds for root too, where permission bits would not.
  EXPECT_FALSE(varnel::folder_writable((dir / "plain").string()));
  EXPECT_FALSE(varnel::folder_writable((dir / "gone").string()));
  std::filesystem::remove_all(dir);
}
