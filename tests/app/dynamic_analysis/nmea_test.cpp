// The NMEA sentence parser: checksum, sentence table, GGA and RMC records and the clock.
#include "app/dynamic_analysis/nmea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/fixtures/nmea_log.h"

namespace varnel {
namespace {

// The sentence as the parser gets it: after '$', with its checksum, without the line end.
std::string sentence(const std::string& body) {
  const std::string line = fixtures::nmea_sentence(body);
  // substr(1, size - 3) drops one character in front and two at the end, so the fixture's lines
  // must start with '$' and end in a two-character line end; the '*' and both checksum digits
  // stay.
  return line.substr(1, line.size() - 3);
}

// A GGA body with 14 commas that ends in two empty fields; cases below lengthen its last field or
// drop its last two commas.
const char kGga[] = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";

// parse_nmea_sentence writes into these shared globals instead of returning records, so each test
// starts from zeroed ones; the table test calls SetUp again before each of its cases.
class NmeaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nmea_clock = NmeaTime{};
    nmea_gga = NmeaGgaRecord{};
    nmea_rmc = NmeaRmcRecord{};
  }
};

TEST_F(NmeaTest, ChecksumOfAKnownSentence) {
  // The check takes the text after '$' through '*' and two hex digits, and returns 1 only when the
  // digits match.
  EXPECT_EQ(nmea_checksum_ok("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"), 1);
  // A carriage return and line feed after the digits do not change the result.
  EXPECT_EQ(nmea_checksum_ok("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"), 1);
  EXPECT_EQ(nmea_checksum_ok("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48"), 0);
  // Without a '*' there is nothing to compare, so the sentence fails; a '*' with no digits and a
  // null pointer fail too.
  EXPECT_EQ(nmea_checksum_ok("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 0);
  EXPECT_EQ(nmea_checksum_ok("GPGGA*"), 0);
  EXPECT_EQ(nmea_checksum_ok(nullptr), 0);
}

TEST_F(NmeaTest, SentencesAndTheirRecords) {
  // A GGA of exactly n characters (checksum included), the station field padded.
  const auto gga_of_length = [](std::size_t n) {
    std::string body = kGga;
    // The padding lengthens the last field, empty in kGga; n - 3 leaves room for the '*' and two
    // digits that sentence() appends, and n must be at least kGga's length plus 3 for the size_t
    // subtraction.
    body += std::string(n - 3 - body.size(), '7');
    return sentence(body);
  };
  std::string lower = sentence("GPRMC,081836,A,3751.65,S,14507.36,E,000.0,084.4,130998,011.3,E");
  // Only the characters from '*' on are lowered, so the body keeps its case and the checksum
  // digits become lower-case hex.
  for (std::size_t i = lower.find('*'); i < lower.size(); ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
  // The case tests something only if the checksum has a letter digit; this stops the test if both
  // digits came out decimal.
  ASSERT_NE(lower.find_first_of("abcdef", lower.find('*')), std::string::npos) << lower;

  // result is what parse_nmea_sentence returns: 0 for an accepted GGA, 1 for an accepted RMC, 2
  // for a rejected sentence; check then inspects the globals.
  struct Case {
    const char* name;
    std::string text;
    int result;
    std::function<void()> check;
  };
  const auto untouched = [] {
    EXPECT_EQ(nmea_gga.updated, 0);
    EXPECT_EQ(nmea_rmc.updated, 0);
    EXPECT_EQ(nmea_clock.hour, 0);
  };
  // Counting the '*' and checksum but not the '$', 83 characters is the longest GGA accepted; one
  // more is rejected outright.
  const std::vector<Case> cases = {
      {"83 characters", gga_of_length(83), 0, [] { EXPECT_EQ(nmea_gga.fix_quality, 1); }},
      {"84 characters", gga_of_length(84), 2, untouched},
      {"lower-case checksum", lower, 1, [] { EXPECT_EQ(nmea_rmc.status, 'A'); }},
      {"GNGGA", sentence("GNGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,"), 0,
       [] { EXPECT_EQ(nmea_gga.fix_quality, 2); }},
      {"12 commas", sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M"), 2, untouched},
      {"unknown type", sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), 2, untouched},
      {"bad checksum", "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46", 2, untouched},
      {"fix 0", sentence("GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,"), 0,
       [] {
         const NmeaGgaRecord& g = nmea_gga;
         // fix_quality 0 still marks the record updated, but its fields stay zero (checked through
         // their sum) and the shared clock is not set.
         EXPECT_EQ(g.updated, 1);
         EXPECT_EQ(g.fix_quality + g.satellites + g.latitude.degrees + g.longitude.minutes + g.altitude_m +
                       g.altitude_tenths + g.geoid_sep_m + g.time.hour + g.time.second,
                   0);
         EXPECT_EQ(nmea_clock.hour, 0);
       }},
      {"status V", sentence("GPRMC,081836,V,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E"), 1,
       [] {
         // Status 'V' marks the RMC updated and keeps the status, but position, time and date are
         // read into neither the record nor the clock.
         EXPECT_EQ(nmea_rmc.status, 'V');
         EXPECT_EQ(nmea_rmc.updated, 1);
         EXPECT_EQ(nmea_rmc.latitude.degrees, 0);
         EXPECT_EQ(nmea_rmc.time.hour, 0);
         EXPECT_EQ(nmea_clock.day, 0);
       }},
      {"48 deg 7.5 N, 11 deg 31.25 W, 545.4 m",
       sentence("GPGGA,123519,4807.5000,N,01131.2500,W,1,08,0.9,545.4,M,46.9,M,,"), 0,
       [] {
         const NmeaGgaRecord& g = nmea_gga;
         EXPECT_EQ(g.latitude.degrees, 48);
         EXPECT_EQ(g.latitude.minutes, 7);
         // The minutes' fraction is kept as hundredths of a second: 0.5 min is 30 s, stored as
         // 3000; below, 0.25 min is 15 s, stored as 1500.
         EXPECT_EQ(g.latitude.second_hundredths, 3000);
         EXPECT_EQ(g.latitude.hemisphere_flag, 0);
         EXPECT_DOUBLE_EQ(coordinate_degrees(g.latitude), 48.125);
         EXPECT_EQ(g.longitude.degrees, 11);
         EXPECT_EQ(g.longitude.minutes, 31);
         EXPECT_EQ(g.longitude.second_hundredths, 1500);
         // West sets hemisphere_flag, which coordinate_degrees turns into a sign: -(11 + 31.25 /
         // 60) = -11.5208333.
         EXPECT_EQ(g.longitude.hemisphere_flag, 1);
         EXPECT_NEAR(coordinate_degrees(g.longitude), -11.5208333, 1e-7);
         EXPECT_EQ(g.altitude_m, 545);
         EXPECT_EQ(g.altitude_tenths, 4);
         EXPECT_EQ(g.geoid_sep_m, 46);
         EXPECT_EQ(g.geoid_sep_tenths, 9);
         EXPECT_EQ(g.satellites, 8);
         EXPECT_EQ(g.time.hour, 12);
         EXPECT_EQ(g.time.minute, 35);
         EXPECT_EQ(g.time.second, 19);
       }},
      {"4829.0000, 545.96 m", sentence("GPGGA,123519,4829.0000,N,01131.2500,E,1,08,0.9,545.96,M,46.9,M,,"), 0,
       [] {
         EXPECT_EQ(nmea_gga.latitude.minutes, 29);
         EXPECT_EQ(nmea_gga.latitude.second_hundredths, 0);
         EXPECT_EQ(nmea_gga.altitude_m, 545);
         // 0.96 m rounds to 10 tenths without carrying into the metres, so the pair reads 545 and
         // 10.
         EXPECT_EQ(nmea_gga.altitude_tenths, 10);
       }},
      {"empty altitude and geoid", sentence("GPGGA,123519,4829.0000,N,01131.2500,E,1,08,0.9,,M,,M,,"), 0,
       [] {
         EXPECT_TRUE(gga_altitude_empty(nmea_gga));
         // An empty geoid separation is marked by 0xFF metres and kNmeaEmptyTenths; an empty
         // altitude is reported through gga_altitude_empty.
         EXPECT_EQ(nmea_gga.geoid_sep_m, 0xFF);
         EXPECT_EQ(nmea_gga.geoid_sep_tenths, kNmeaEmptyTenths);
       }},
      {"below sea level, negative geoid", sentence("GPGGA,123519,4829.0000,N,01131.2500,E,1,08,0.9,-12.3,M,-34.5,M,,"),
       0,
       [] {
         EXPECT_EQ(nmea_gga.altitude_m, -12);
         // A negative value carries its sign on both parts: -12.3 gives -12 and -3.
         EXPECT_EQ(nmea_gga.altitude_tenths, -3);
         EXPECT_EQ(nmea_gga.geoid_sep_m, -34);
         EXPECT_EQ(nmea_gga.geoid_sep_tenths, -5);
         EXPECT_FALSE(gga_altitude_empty(nmea_gga));
       }},
      {"RMC with date and speed", sentence("GPRMC,225446,A,4916.45,N,12311.12,W,022.4,084.4,191194,003.1,W"), 1,
       [] {
         EXPECT_EQ(nmea_rmc.time.hour, 22);
         EXPECT_EQ(nmea_rmc.time.day, 19);
         EXPECT_EQ(nmea_rmc.time.month, 11);
         EXPECT_EQ(nmea_rmc.time.year, 94);
         // The knots are multiplied by this factor and stored as a float, so the comparison can be
         // exact.
         EXPECT_EQ(nmea_rmc.speed_mps, static_cast<float>(22.4 * 0.514434667));
         EXPECT_EQ(nmea_rmc.course_deg, 84.4f);
         EXPECT_EQ(nmea_rmc.longitude.hemisphere_flag, 1);
       }},
      {"fractional seconds", sentence("GPGGA,123519.75,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 0,
       [] {
         EXPECT_EQ(nmea_gga.time.second, 19);
         EXPECT_DOUBLE_EQ(nmea_gga.time.fraction, 0.75);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_EQ(parse_nmea_sentence(c.text.c_str()), c.result);
    c.check();
  }
}

TEST_F(NmeaTest, ClockCountsDaysAndKeepsBadTimesOut) {
  NmeaTime t{};
  read_nmea_date("311226", &t);
  read_nmea_time("235959", &t);
  EXPECT_EQ(t.day, 31);
  // A time earlier than the one before is taken as midnight passing: the day count goes from 31 to
  // 32 rather than wrapping into a new month.
  read_nmea_time("000001.5", &t);
  EXPECT_EQ(t.day, 32);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 1);
  EXPECT_DOUBLE_EQ(t.fraction, 0.5);
  // Texts that are not six digits leave the clock as it was.
  for (const char* bad : {"", "1234", "12345a", "123456x", "123456.5s"}) {
    SCOPED_TRACE(bad);
    NmeaTime copy{};
    read_nmea_time(bad, &copy);
    EXPECT_EQ(copy.hour, 0);
    EXPECT_EQ(copy.second, 1);
    EXPECT_EQ(copy.day, 32);
    read_nmea_date(bad, &copy);
    EXPECT_EQ(copy.month, 12);
  }
  // Date texts must be exactly six digits: four leave day 32, and seven leave year 26 rather than
  // reading the first six.
  read_nmea_date("0101", &t);
  EXPECT_EQ(t.day, 32);
  read_nmea_date("0101270", &t);
  EXPECT_EQ(t.year, 26);
}

TEST_F(NmeaTest, OutOfRangeNumbersSaturate) {
  // Out-of-range numbers do not reject the sentence; each is clamped into its field: fix quality
  // 999 to 255, satellites -5 to 0, latitude degrees to 255, a NaN geoid to 0.
  ASSERT_EQ(parse_nmea_sentence(sentence("GPGGA,123519,99999999.9,N,1e300,E,999,-5,0.9,1e300,M,nan,M,,").c_str()), 0);
  EXPECT_EQ(nmea_gga.fix_quality, 255);
  EXPECT_EQ(nmea_gga.satellites, 0);
  EXPECT_EQ(nmea_gga.latitude.degrees, 255);
  EXPECT_EQ(nmea_gga.geoid_sep_m, 0);
  EXPECT_GT(nmea_gga.altitude_m, 0);
}

TEST_F(NmeaTest, WrittenLogParsesBack) {
  fixtures::NmeaTrack track;
  // Starting half a second before the day ends at 5 fixes a second, the ten fixes cross midnight;
  // no_fix_first adds sentences with fix quality 0.
  track.start_time_of_day = 86399.0 - 0.5;
  track.rate_hz = 5.0;
  track.fixes = 10;
  track.fractional_seconds = true;
  track.no_fix_first = 2;
  const std::string log = fixtures::nmea_log_text(track);
  std::vector<double> seconds;
  std::size_t from = 0;
  int gga_fixes = 0;
  while (from < log.size()) {
    const std::size_t end = log.find('\n', from);
    // Starting one past the '$', the length end - from keeps the '\n', which the checksum check
    // tolerates; every line, the last included, must end in '\n' for find to succeed.
    const std::string line = log.substr(from + 1, end - from);
    from = end + 1;
    // An RMC line leaves nmea_gga untouched, so clearing it makes fix_quality reflect only this
    // line.
    nmea_gga = NmeaGgaRecord{};
    const int r = parse_nmea_sentence(line.c_str());
    ASSERT_NE(r, 2) << line;
    // Only GGA sentences with nonzero fix quality count, so the no-fix sentences are left out of
    // the ten.
    if (r == 0 && nmea_gga.fix_quality > 0) {
      ++gga_fixes;
      seconds.push_back(nmea_gga.time.hour * 3600 + nmea_gga.time.minute * 60 + nmea_gga.time.second +
                        nmea_gga.time.fraction);
    }
  }
  ASSERT_EQ(gga_fixes, 10);
  // Seconds of day wrap at 86400: the fix at k = 8 is at 86398.5 + 1.6 = 86400.1, expected as 0.1.
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(seconds[k], std::fmod(86398.5 + 0.2 * k, 86400.0), 1e-9) << k;
  EXPECT_EQ(nmea_clock.day, 15);  // the RMC date of the 14th, then midnight
}

}  // namespace
}  // namespace varnel
