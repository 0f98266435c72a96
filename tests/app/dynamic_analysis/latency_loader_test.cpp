// The latency loader: truth track from written NMEA logs, reports from decoded ADS-B lines
// (a scripted decoder, and the codec on a written log).
#include "app/dynamic_analysis/latency_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/capture/capture_text.h"
#include "app/core/data_file.h"
#include "app/core/driver_binding.h"
#include "app/core/settings.h"
#include "app/core/varnel.h"
#include "driver/codec/codec_exports.h"
#include "tests/app/dynamic_analysis/latency_logs.h"
#include "tests/app/core/shell_fixture.h"
#include "tools/fixtures/nmea_log.h"

namespace varnel {
namespace {

// Decoded texts of the scripted decoder: message k (28 hex digits) decodes to texts[k].
std::vector<std::string> texts;

// The address is written as far as the export may fill it (40 bytes).
long scripted_decoder(char* raw, short*, short*, char* aa, short*, char* out, double, double) {
  // The address buffer is filled up to its last byte and terminated, so the loader must hand over
  // at least kAddressTextSize bytes, or this write runs past its buffer.
  std::memset(aa, 'F', kAddressTextSize - 1);
  aa[kAddressTextSize - 1] = '\0';
  // The raw message's hex digits are the index that adsb_text wrote, so message k decodes to
  // texts[k]; an index past the end decodes to an empty text.
  const std::size_t k = std::strtoul(raw, nullptr, 16);
  const std::string& t = k < texts.size() ? texts[k] : std::string();
  // A decoded text longer than kDecodeTextSize - 1 characters is cut short by the bounded copy.
  std::snprintf(out, kDecodeTextSize, "%s", t.c_str());
  return 0;
}

// Builds a decoded airborne-position text in the codec's item format, with "; " between items and
// \xB0 as the degree sign; the CPR number is 1 only when the parity name starts with 'O', so "Odd"
// gives 1 and "Even" gives 0.
std::string position(const char* cpr, double lat, const char* altitude = "10000ft (0x7C0)",
                     const char* rc = "<0.1nmi(185.2m)", const char* longitude = nullptr) {
  char text[512];
  char lon[64];
  // With no longitude given, the longitude is -77 degrees with the degree byte; the cases that
  // pass "NA" or a longitude without the degree byte check that the loader rejects such items.
  if (longitude == nullptr)
    std::snprintf(lon, sizeof lon, "-77.000000\xB0 (CPR)");
  else
    std::snprintf(lon, sizeof lon, "%s", longitude);
  std::snprintf(text, sizeof text,
                "Register=05 (0x5); Surveillance Status=0; Compact Position Reporting=%s (%d); "
                "Latitude=%.6f\xB0 (CPR); Longitude=%s; Altitude=%s; Rc=%s; NIC=8",
                cpr, cpr[0] == 'O' ? 1 : 0, lat, lon, altitude, rc);
  return text;
}

class LatencyLoaderTest : public ShellFixture {
 protected:
  // The driver table is emptied and only the convert export is bound, so the loader's decoding
  // goes to the scripted decoder; texts is cleared so message numbers restart at 0 in each test.
  void SetUp() override {
    ShellFixture::SetUp();
    driver = {};
    driver.Quorvin2_ADS_B_Convert_Raw_To_Fields = scripted_decoder;
    texts.clear();
    // 121520 is the value that the "Unknown before any Rc" case expects to be stored and kept.
    last_rc_ft = 121520;
    abort_flag = 0;
  }
  void TearDown() override {
    driver = {};
    abort_flag = 1;
    ShellFixture::TearDown();
  }

  // One scripted message per entry: (decoded text, time).
  struct Line {
    std::string decoded;
    double time;
  };
  // Each line's message is the current size of texts written as 28 hex digits, so a second call in
  // the same test continues the numbering instead of reusing indices.
  static std::string adsb_text(const std::vector<Line>& lines) {
    std::string text;
    char line[128];
    for (const Line& l : lines) {
      std::snprintf(line, sizeof line, "%028zX; %.3f; Top; 17\n", texts.size(), l.time);
      texts.push_back(l.decoded);
      text += line;
    }
    return text;
  }

  // A failed ASSERT here returns from load only, so the calling test still runs its expectations
  // on whatever records are left.
  void load(const std::string& adsb_plain, const std::string& nmea_plain) {
    ASSERT_TRUE(write_data_file("a.ads", adsb_plain, TrailerKind::Dynamic));
    std::string nmea = nmea_plain;
    // The NMEA log is scrambled by scramble_data_text and written without a trailer, while the
    // ADS-B log gets the dynamic trailer through write_data_file.
    scramble_data_text(nmea);
    write_file("n.nme", nmea);
    ASSERT_TRUE(testing::load_logs("a.ads", "n.nme"));
  }
};

std::vector<double> truth_times() {
  std::vector<double> t;
  for (const TruthRecord& r : truth_records) t.push_back(r.time);
  return t;
}
std::vector<double> report_times(const std::vector<ReportRecord>& records) {
  std::vector<double> t;
  for (const ReportRecord& r : records) t.push_back(r.time);
  return t;
}

// Times are expected relative to the first fix, so the track that starts 10 s before midnight
// expects 0 to 20 with no jump at the day's wrap.
TEST_F(LatencyLoaderTest, TruthTrack) {
  using fixtures::NmeaTrack;
  using fixtures::nmea_sentence;
  const auto track = [](double start, double rate, int fixes, bool fractions, int no_fix) {
    NmeaTrack t;
    t.start_time_of_day = start;
    t.rate_hz = rate;
    t.fixes = fixes;
    t.fractional_seconds = fractions;
    t.no_fix_first = no_fix;
    return fixtures::nmea_log_text(t);
  };
  struct Case {
    const char* name;
    std::string nmea;
    std::vector<double> times;
  };
  // In the last case, only the final complete GGA is kept, yet its time is 3.0: it is counted from
  // the 12:00:00 fix even though that record, with zero latitude, is not stored.
  const std::vector<Case> cases = {
      {"no fix first: the origin is the first fix", track(43200.0, 1.0, 3, false, 4), {0.0, 1.0, 2.0}},
      {"five fixes a second with fractions", track(43200.4, 5.0, 4, true, 0), {0.0, 0.2, 0.4, 0.6}},
      {"midnight", track(86390.0, 1.0, 21, false, 0),
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"zero latitude or longitude, other sentences and lines",
       nmea_sentence("GPGGA,120000,0000.0000,N,07700.0000,W,1,08,0.9,100.0,M,,M,,") +
           nmea_sentence("GPGGA,120001,3900.0000,N,00000.0000,E,1,08,0.9,100.0,M,,M,,") +
           nmea_sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") + "GPGGA,120002,3900.0000,N\r\n" +
           nmea_sentence("GPGGA,120003,3900.0000,N,07700.0000,W,1,08,0.9,100.0,M,,M,,"),
       {3.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load("", c.nmea);
    EXPECT_EQ(truth_times(), c.times);
    EXPECT_TRUE(report_records.empty());
  }
}

TEST_F(LatencyLoaderTest, TruthValuesAsTheirRecordsRound) {
  // 4807.5000 S is -(48 + 7.5/60) = -48.125; 01131.2500 W is -(11 + 31.25/60) = -11.5208333, which
  // is kept to six places.
  load("", fixtures::nmea_sentence("GPGGA,120000,4807.5000,S,01131.2500,W,1,08,0.9,123.4,M,46.9,M,,") +
               fixtures::nmea_sentence("GPGGA,120001,4807.5000,N,01131.2500,E,1,08,0.9,-10.0,M,46.9,M,,"));
  ASSERT_EQ(truth_records.size(), 2u);
  EXPECT_EQ(truth_records[0].latitude, -48.125);
  EXPECT_EQ(truth_records[0].longitude, -11.520833);
  EXPECT_EQ(truth_records[0].altitude_ft, 405.0);  // 123.4 m = 404.855 ft
  EXPECT_EQ(truth_records[1].altitude_ft, -33.0);  // -32.808 ft
  // Index 2 is one past the two records and -1 is before them; both read as a zeroed record.
  EXPECT_EQ(truth_at(2).time, 0.0);
  EXPECT_EQ(truth_at(-1).latitude, 0.0);
}

TEST_F(LatencyLoaderTest, PairingGateAndGaps) {
  load(adsb_text({{position("Even", 39.0), 1.0},
                  {position("Odd", 39.1), 1.5},
                  {position("Even", 39.2), 2.0},
                  {position("Odd", 39.3), 2.5},
                  {"Register=09 (0x9); Ground Speed=240kt;", 2.7},
                  {position("Even", 39.4), 5.0},  // 2.5 s after the last position
                  {position("Odd", 39.5), 5.5}}),
       "");
  // The positions at 1.0 and 1.5 only open the gate, and the register 09 message is not a
  // position. The position at 5.0 comes 2.5 s after the one at 2.5, so it starts a new pair and
  // only 5.5 is stored.
  EXPECT_EQ(report_times(report_records), (std::vector<double>{2.0, 2.5, 5.5}));
  ASSERT_EQ(report_records.size(), 3u);
  EXPECT_EQ(report_records[0].latitude, 39.2);
  EXPECT_EQ(report_records[0].longitude, -77.0);
  EXPECT_EQ(report_records[0].altitude_ft, 10000.0);
  // <0.1nmi(185.2m) is 607.6 ft and is stored as 608.
  EXPECT_EQ(report_records[0].rc_ft, 608.0);
}

TEST_F(LatencyLoaderTest, ItemValuesAndRc) {
  struct Case {
    const char* name;
    std::string decoded;
    bool stored;
    double altitude, rc;
    int last_rc;
  };
  // The cases share one last_rc_ft across the loop, so their order matters: "NA keeps the last"
  // expects the 3645 left by the case before it. For example, 1111.2 m is 3645.7 ft, stored as
  // 3646 and kept as 3645.
  const std::vector<Case> cases = {
      {"Unknown before any Rc", position("Even", 39.0, "10000ft (0x7C0)", "Unknown"), true, 10000, 121520, 121520},
      {"0.1 nmi", position("Even", 39.0, "10000ft (0x7C0)", "<0.1nmi(185.2m)"), true, 10000, 608, 607},
      {"0.6 nmi or unknown", position("Even", 39.0, "10000ft", ">=0.6nmi(1111.2m) or unknown"), true, 10000, 3646,
       3645},
      {"NA keeps the last", position("Even", 39.0, "10000ft", "NA"), true, 10000, 3645, 3645},
      {"7.5 m", position("Even", 39.0, "10000ft", "<7.5m"), true, 10000, 25, 24},
      {"25 m or Unknown", position("Even", 39.0, "10000ft", ">=25m or Unknown"), true, 10000, 82, 82},
      {"Rc without a unit", position("Even", 39.0, "10000ft", "<7.5"), false, 0, 0, 82},
      {"altitude NA", position("Even", 39.0, "NA (0x000)"), true, -1001, 608, 607},
      {"altitude without ft", position("Even", 39.0, "10000 (0x7C0)"), false, 0, 0, 607},
      {"longitude NA", position("Even", 39.0, "10000ft", "<0.1nmi(185.2m)", "NA"), false, 0, 0, 607},
      {"longitude without a degree sign", position("Even", 39.0, "10000ft", "<0.1nmi(185.2m)", "-77.0 (CPR)"), false,
       0, 0, 607},
      {"no Rc item", "Register=05 (0x5); Latitude=39.000000\xB0 (x); Longitude=-77.000000\xB0 (x); Altitude=1ft;",
       false, 0, 0, 607},
  };
  // Each case is the third position after an even and an odd one, so the gate is open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two opening positions carry Rc "NA", so they leave last_rc_ft as the previous case set
    // it.
    load(adsb_text({{position("Even", 38.0, "1ft", "NA"), 1.0},
                    {position("Odd", 38.1, "1ft", "NA"), 1.5},
                    {c.decoded, 2.0}}),
         "");
    ASSERT_EQ(report_records.size(), c.stored ? 1u : 0u);
    if (c.stored) {
      EXPECT_EQ(report_records[0].altitude_ft, c.altitude);
      EXPECT_EQ(report_records[0].rc_ft, c.rc);
    }
    EXPECT_EQ(last_rc_ft, c.last_rc);
  }
}

TEST_F(LatencyLoaderTest, ShortMessagesSkippedAndCutAtARestart) {
  std::string text = adsb_text({{position("Even", 39.0), 99.0}, {position("Odd", 39.0), 99.5}});
  // 14 hex digits is a short message, which is skipped without closing the pair gate.
  text += "5D4840D6ABCDEF; 99.700; Top; 11\n";  // 56 bits
  text += adsb_text({{position("Even", 39.0), 100.0},
                     {position("Odd", 39.0), 101.0},
                     {position("Even", 39.0), 5.0},
                     {position("Odd", 39.0), 6.0}});
  load(text, "");
  // A step back is no gap: the pair state stays and the reports after it are stored.
  EXPECT_EQ(report_times(report_staging), (std::vector<double>{100.0, 101.0, 5.0, 6.0}));
  // The staged reports are all kept, but the records keep only those after the drop from 101.0 to
  // 5.0.
  EXPECT_EQ(report_times(report_records), (std::vector<double>{5.0, 6.0}));
  // report_records holds two entries, so index 2 is past the end and reads as a zeroed record.
  EXPECT_EQ(report_at(2).time, 0.0);
}

TEST_F(LatencyLoaderTest, WrittenPairThroughTheCodec) {
  fixtures::NmeaTrack track;
  track.fixes = 30;
  track.no_fix_first = 2;
  fixtures::LaggingReports reports;
  reports.seconds = 20.0;
  // The codec decodes the written log, with the track's start as the reference position for CPR.
  ASSERT_TRUE(testing::load_written_pair(track, reports));
  EXPECT_EQ(truth_records.size(), 30u);
  // 41 positions, 2 a second from 1.0; the first two only open the gate.
  ASSERT_EQ(report_records.size(), 39u);
  EXPECT_EQ(report_records.front().time, 2.0);
  EXPECT_EQ(report_records.back().time, 21.0);
  double lat = 0.0, lon = 0.0;
  // The last report should match the truth track at its own time minus the lag, to within 1e-4
  // degrees.
  fixtures::track_position(track, 21.0 - reports.lag_s, &lat, &lon);
  EXPECT_NEAR(report_records.back().latitude, lat, 1e-4);
  EXPECT_NEAR(report_records.back().longitude, lon, 1e-4);
  EXPECT_EQ(report_records.back().altitude_ft, 10000.0);
}

}  // namespace
}  // namespace varnel
