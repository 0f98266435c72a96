/*
 * Tests the CPR position code in three parts: the global decode of an even and odd frame pair for
 * airborne and surface positions, the latitude zone count, and the containment radius and NIC text
 * chosen from a type code and three flag inputs. The global decode rewrites the raw pair in place
 * and reads the shared CPR reference for surface frames. Each test therefore starts and ends with
 * freshly reset codec state.
 */
#include "driver/codec/cpr.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/codec/state.h"

namespace {

using codec::kCprAirborne;
using codec::kCprSurface;
using codec::Position_Global_Decode;

class CprTest : public ::testing::Test {
 protected:
  void SetUp() override { codec::reset_state_to_load(); }
  void TearDown() override { codec::reset_state_to_load(); }
};

// One pair of raw CPR counts (index 0 even, index 1 odd), the index f of the latest frame, the
// reference used for surface decoding and the expected degrees.
struct GlobalCase {
  const char* name;
  double yz0, xz0, yz1, xz1;
  int f, kind;
  double ref_lat, ref_lon;
  double lat, lon;
};

// Airborne: the literature pair 8D40621D58C382D690C8AC2863A7 / 8D40621D58C386435CC412692AD6.
// Surface: a frame pair whose position is only known modulo 90 degrees, resolved by the reference.
const GlobalCase kGlobalCases[] = {
    {"airborne_odd_latest", 93000, 51372, 74158, 50194, 1, kCprAirborne, 0, 0, 52.26578017, 3.93891252},
    {"airborne_even_latest", 93000, 51372, 74158, 50194, 0, kCprAirborne, 0, 0, 52.25720214, 3.91937255},
    {"surface_europe", 26214, 99615, 91313, 84760, 1, kCprSurface, 45.0, 10.0, 45.29999426, 10.20000179},
    {"surface_south_east", 26214, 99615, 91313, 84760, 1, kCprSurface, -34.0, 151.0, -44.70000574, 100.20000179},
};

// The two surface rows share the same frames and differ only in their reference. Their results are
// exactly 90 degrees apart in both latitude (45.3 versus -44.7) and longitude (10.2 versus 100.2).
TEST_F(CprTest, GlobalDecodeOfKnownPairs) {
  for (const GlobalCase& c : kGlobalCases) {
    SCOPED_TRACE(c.name);
    codec::cpr_reference_latitude = c.ref_lat;
    codec::cpr_reference_longitude = c.ref_lon;
    double lat[2] = {c.yz0, c.yz1};
    double lon[2] = {c.xz0, c.xz1};
    // The decoded degrees replace only the latest frame's raw counts, so lat[f] and lon[f] are
    // read back afterward.
    ASSERT_EQ(Position_Global_Decode(c.f, lat, lon, 17, c.kind), 0);
    EXPECT_NEAR(lat[c.f], c.lat, 1e-8);
    EXPECT_NEAR(lon[c.f], c.lon, 1e-8);
    // The other frame's longitude keeps its raw value.
    EXPECT_EQ(lon[1 - c.f], c.f ? c.xz0 : c.xz1);
  }
}

TEST_F(CprTest, AirborneDecodeIgnoresTheReference) {
  codec::cpr_reference_latitude = -40.0;
  codec::cpr_reference_longitude = -120.0;
  double lat[2] = {93000, 74158};
  double lon[2] = {51372, 50194};
  ASSERT_EQ(Position_Global_Decode(1, lat, lon, 17, kCprAirborne), 0);
  EXPECT_NEAR(lat[1], 52.26578017, 1e-8);
  EXPECT_NEAR(lon[1], 3.93891252, 1e-8);
}

TEST_F(CprTest, FramesInDifferentZonesAreRefusedAndCleared) {
  // Even frame at 10.46 N (59 zones), odd frame at 10.48 N (58 zones).
  double lat[2] = {97430, 94051};
  double lon[2] = {1000, 2000};
  // When the two latitudes fall in different zone counts, the decode returns 1 and zeroes all four
  // values instead of giving a position.
  EXPECT_EQ(Position_Global_Decode(1, lat, lon, 17, kCprAirborne), 1);
  EXPECT_EQ(lat[0], 0.0);
  EXPECT_EQ(lat[1], 0.0);
  EXPECT_EQ(lon[0], 0.0);
  EXPECT_EQ(lon[1], 0.0);
}

// From the rows, 10.47 still gives 59 while 10.4704713 already gives 58, and 87.0 still gives 2
// while only values above it give 1. Negative latitudes give the same counts as positive ones.
TEST_F(CprTest, ZoneCountAtTheTransitions) {
  const struct {
    double lat;
    int nl;
  } cases[] = {{0.0, 59}, {10.4704713, 58}, {-10.47, 59}, {-10.4704713, 58}, {52.26, 36},
               {86.53536998, 2}, {86.9, 2}, {87.0, 2}, {-87.0, 2}, {87.000001, 1}, {90.0, 1}};
  for (const auto& c : cases) {
    // Both slots hold the same latitude, so both outputs must match.
    double pair[2] = {c.lat, c.lat};
    std::int32_t nl[2] = {-1, -1};
    codec::NL_Zone_Search(pair, nl);
    EXPECT_EQ(nl[0], c.nl) << c.lat;
    EXPECT_EQ(nl[1], c.nl) << c.lat;
  }
}

TEST_F(CprTest, ContainmentRadiusAndNic) {
  const struct {
    int tc, a, b, c;
    const char* text;
  } cases[] = {
      {11, 99, 0, 99, "Rc=<0.1nmi(185.2m); NIC=8*"},
      {11, 1, 1, 99, "Rc=<75m; NIC=9"},
      {11, 0, 0, 99, "Rc=<0.1nmi(185.2m); NIC=8"},
      {13, 1, 0, 99, "Rc=<0.6nmi(1111.2m); NIC=6*"},
      {13, 0, 1, 99, "Rc=<0.3nmi(555.6m); NIC=6"},
      {13, 0, 0, 99, "Rc=<0.5nmi(925m); NIC=6"},
      {16, 1, 1, 0, "Rc=<4nmi(7.408km); NIC=3"},
      {16, 1, 0, 0, "Rc=<8nmi(14.816km); NIC=2*"},
      {7, 1, 0, 1, "Rc=Unknown; NIC=Unknown"},
      {7, 1, 99, 0, "Rc=<75m; NIC=9"},
      {7, 0, 99, 1, "Rc=<0.1nmi(185.2m); NIC=8*"},
      {8, 99, 1, 1, "Rc=>=0.6nmi(1111.2m) or unknown; NIC=0*"},
      {8, 1, 99, 1, "Rc=<0.2nmi(370.4m); NIC=7"},
      {8, 0, 99, 1, "Rc=<0.6nmi(1111.2m); NIC=6"},
      {5, 1, 0, 1, "Rc=<7.5m; NIC=11"},
      {6, 99, 99, 99, "Rc=<25m; NIC=10"},
      {9, 1, 1, 1, "Rc=<7.5m; NIC=11"},
      {18, 99, 99, 99, "Rc=>=20nmi(37.04km) or unknown; NIC=0"},
      {22, 0, 0, 0, "Rc=>=25m or Unknown; NIC=0"},
      {19, 0, 0, 0, ""},
      {0, 0, 0, 0, ""},
      {4, 0, 0, 0, ""},
      {23, 0, 0, 0, ""},
  };
  // The returned C string is compared as a std::string. Type codes 0, 4, 19 and 23 are expected to
  // give empty text.
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(codec::Rc_NIC_Search_260B(c.tc, c.a, c.b, c.c)), c.text)
        << c.tc << " " << c.a << " " << c.b << " " << c.c;
  }
}

}  // namespace
