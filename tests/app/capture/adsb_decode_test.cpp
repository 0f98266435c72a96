/*
 * Fills the fixture's airborne and surface message arrays with hex ME fields, runs the airborne
 * decoder and then the surface one, and checks the presence, text and value of records in the
 * decoded stores. Each scenario begins with clear_adsb_stores, so messages from one decode call
 * never reach the next. Order inside a call matters: the GNSS altitude, heading placement and NIC
 * depend on what an earlier message left in a hold. Holds from the airborne pass also reach the
 * surface pass. A last table test calls nic_rc_text directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/capture/adsb_capture.h"
#include "tests/app/capture/capture_fixture.h"

namespace varnel {
namespace {

using testing::kIdent;
using testing::kSurfacePos;
using testing::kVelocity;
using testing::me_bits;

// The builder's kPosition under a name that pairs with kPositionGeo.
constexpr const auto& kPositionBaro = testing::kPosition;  // type code 11, 38000 ft, NIC supplement B 0
constexpr char kPositionGeo[] = "A0C58000000000";          // type code 20, 38400 ft
constexpr char kAirspeed[] = "9B06B6AF189400";  // subtype 3: heading 243.98, true 375 kts, no difference
constexpr char kStatus[] = "E1100C00000000";    // aircraft status: emergency none, Mode A 0212

// Airborne operational status: version 2, NIC supplement A 0, NACp 10, GVA 2, SIL 3, NIC
// baro 1, the heading reference given, SIL supplement 0; TCAS operational, UAT IN capable.
std::string operational(int hrd) {
  // The widths add up to exactly 56 bits, so me_bits adds no padding; between calls only the
  // single bit taken from hrd differs.
  return me_bits({{31, 5}, {0, 3}, {0x23, 8}, {0x20, 8}, {0x02, 8}, {0x00, 8}, {2, 3}, {0, 1}, {10, 4},
                  {2, 2}, {3, 2}, {1, 1}, {static_cast<uint64_t>(hrd), 1}, {0, 1}, {0, 1}});
}

// Identification with characters outside the alphabet (code 27, shown as '*') at both ends.
std::string starred_ident() {
  // A 5-bit type code, 3 bits, then eight 6-bit characters fill the 56 bits; the test expects
  // flight_id "KLM12", so neither starred end survives in the text.
  return me_bits({{4, 5}, {0, 3}, {27, 6}, {11, 6}, {12, 6}, {13, 6}, {49, 6}, {50, 6}, {32, 6}, {27, 6}});
}

// CaptureFixture's SetUp binds the GICB parser, clears abort_flag and empties the stores before
// each test.
class AdsbDecode : public CaptureFixture {
 protected:
  // Both decoders always run, airborne first, so the surface pass sees any hold the airborne pass
  // left; surface defaults to no messages.
  void decode(const std::vector<std::string>& airborne, const std::vector<std::string>& surface = {}) {
    for (const auto& me : airborne) add(airborne_messages, airborne_message_count, me);
    for (const auto& me : surface) add(surface_messages, surface_message_count, me);
    decode_adsb_airborne();
    decode_adsb_surface();
  }
  // Writes at index count and then raises it; the caller keeps count below the array size and me
  // within me_hex with its terminator. Every message gets 0xA1B2C3, which a later check reads back
  // from flight_id.
  static void add(CapturedMessage* store, int32_t& count, const std::string& me) {
    store[count].address = 0xA1B2C3;
    std::strcpy(store[count].me_hex, me.c_str());
    ++count;
  }
};

// One expected record: a pointer to the store's accessor plus the expected text, so check can walk
// many records of one store from a list.
struct Expect {
  DecodedParam& (DecodedParamStore::*record)();
  const char* text;  // nullptr: absent
};

// Calls each accessor through its member pointer and checks presence, then the text when present;
// name and i tag each failure, e.g. "status #10" for nic, the eleventh entry of the status list.
void check(DecodedParamStore& store, std::initializer_list<Expect> expects, const char* name) {
  int i = 0;
  for (const Expect& e : expects) {
    DecodedParam& p = (store.*e.record)();
    if (e.text == nullptr) {
      EXPECT_EQ(p.present, 0) << name << " #" << i;
    } else {
      EXPECT_EQ(p.present, 1) << name << " #" << i;
      EXPECT_STREQ(p.text, e.text) << name << " #" << i;
    }
    ++i;
  }
}

using S = DecodedParamStore;

TEST_F(AdsbDecode, AltitudesByTypeCodeAndTheDerivedGnssAltitude) {
  decode({kPositionBaro, kPositionGeo});
  check(adsb_airborne_store, {{&S::baro_altitude, nullptr}, {&S::geo_altitude, "38400ft"}}, "baro then geo");
  // The barometric text from the first message is still there, although the record reads as absent
  // after the type code 20 message.
  EXPECT_STREQ(adsb_airborne_store.baro_altitude().text, "38000ft");
  // value differs in form from the text: it holds 0xC58 from the message, not the feet.
  EXPECT_EQ(adsb_airborne_store.geo_altitude().value, 0xC58);

  clear_adsb_stores();
  decode({kPositionBaro, kVelocity});
  // Baro 38000 ft plus the velocity's +550 ft difference gives the derived GNSS altitude 38000 +
  // 550 = 38550 ft.
  check(adsb_airborne_store,
        {{&S::baro_altitude, "38000ft"},
         {&S::geo_altitude, "38550ft"},
         {&S::velocity_ew, "8kts W"},
         {&S::velocity_ns, "159kts S"},
         {&S::vertical_rate, "832ft/min Down"},
         {&S::air_ground_state, "Subsonic"}},
        "baro then velocity");
  // value and subtype come from the velocity message (subtype 1), not from the derived feet.
  EXPECT_EQ(adsb_airborne_store.geo_altitude().value, 0x17);
  EXPECT_EQ(adsb_airborne_store.geo_altitude().subtype, 1);

  // "No Info" as the difference: the GNSS altitude is the barometric one.
  clear_adsb_stores();
  // kAirspeed is subtype 3 with true airspeed, so the indicated airspeed record stays absent.
  decode({kPositionBaro, kAirspeed});
  check(adsb_airborne_store,
        {{&S::geo_altitude, "38000ft"}, {&S::true_airspeed, "375kts"}, {&S::indicated_airspeed, nullptr}},
        "airspeed");
}

// A subtype 3 heading waits in airborne_heading_hold until a later operational status in the same
// batch supplies the reference bit; hrd 1 places it as magnetic.
TEST_F(AdsbDecode, HeadingWaitsForTheReferenceOfALaterOperationalStatus) {
  decode({kAirspeed});
  check(adsb_airborne_store, {{&S::true_heading, nullptr}, {&S::magnetic_heading, nullptr}}, "no status");
  // With no status the heading stays held and heading_reference keeps kNotReceived.
  EXPECT_EQ(airborne_heading_hold.present, 1);
  EXPECT_EQ(heading_reference, kNotReceived);

  clear_adsb_stores();
  decode({kAirspeed, operational(1)});
  check(adsb_airborne_store, {{&S::true_heading, nullptr}}, "magnetic");
  EXPECT_EQ(adsb_airborne_store.magnetic_heading().present, 1);
  // Only the first six characters are compared, so whatever follows "243.98" in the text does not
  // matter.
  EXPECT_EQ(std::strncmp(adsb_airborne_store.magnetic_heading().text, "243.98", 6), 0);

  // A status before the heading places nothing.
  clear_adsb_stores();
  decode({operational(0), kAirspeed});
  // Neither heading record is placed, even though a status with a reference was received.
  check(adsb_airborne_store, {{&S::true_heading, nullptr}, {&S::magnetic_heading, nullptr}}, "status first");
}

// One batch of position, status, identification and aircraft status fills the capability, quality
// and identity records; the NIC needs the earlier airborne position's type code.
TEST_F(AdsbDecode, OperationalStatusIdentificationAndAircraftStatus) {
  decode({kPositionBaro, operational(0), starred_ident(), kStatus});
  check(adsb_airborne_store,
        {{&S::mops_version, "DO-260B/ED-102A/DO-242B"},
         {&S::uat_in, "Capable"},
         {&S::es_in, "Not Capable"},
         {&S::nacp, "EPU<10m"},
         {&S::gva, "<=45m"},
         {&S::sil, "<=1e-7/hr"},
         {&S::sil_supplement, "Per Hour"},
         {&S::nic_baro, "Cross-checked"},
         {&S::tcas_status, "Operational"},
         {&S::tcas_ra, "Inactive"},
         {&S::nic, "8"},
         {&S::flight_id, "KLM12"},
         {&S::emitter_category, "No Info"},
         {&S::mode_a_code, "0212"},
         {&S::emergency, "None"}},
        "status");
  EXPECT_EQ(adsb_airborne_store.nacp().value, 10);
  EXPECT_EQ(adsb_airborne_store.nic().value, 8);
  // value and text differ in form: 0x100C against the text "0212".
  EXPECT_EQ(adsb_airborne_store.mode_a_code().value, 0x100C);
  // Each record keeps its sender address, here the 0xA1B2C3 that add gives every message.
  EXPECT_EQ(adsb_airborne_store.flight_id().address, 0xA1B2C3);

  clear_adsb_stores();
  // kIdent alone gives the full identification KLM1023.
  decode({kIdent});
  check(adsb_airborne_store, {{&S::flight_id, "KLM1023"}}, "ident");
}

TEST_F(AdsbDecode, PositionsOfTheOtherStateAreIgnoredAndTheHoldsCarryIntoTheSurface) {
  // A surface position among airborne messages leaves no type code for the NIC.
  decode({kSurfacePos, operational(0)});
  // The surface position leaves no type code, so the status computes no NIC.
  EXPECT_EQ(adsb_airborne_store.nic().present, 0);
  EXPECT_EQ(position_tc_hold.present, 0);

  // An airborne position before a surface status gives the surface NIC.
  clear_adsb_stores();
  // The airborne pass fills position_tc_hold from the baro position; the surface pass pairs it
  // with the surface status, giving NIC 8.
  decode({kPositionBaro}, {operational(0)});
  EXPECT_STREQ(adsb_surface_store.nic().text, "8");
  clear_adsb_stores();
  decode({}, {kSurfacePos, operational(0)});
  // With the surface position (type code 6) in the surface list, the status gives NIC 10 and the
  // movement record is filled.
  EXPECT_STREQ(adsb_surface_store.nic().text, "10");
  EXPECT_EQ(adsb_surface_store.movement().present, 1);
}

// Each row gives a type code, the three supplements and the expected text; the rows put 99 in
// supplement slots they do not vary, and type codes 4, 19 and 23 expect an empty string.
TEST(NicRcText, RowsAndAdjustedSupplements) {
  struct Case {
    int tc, a, b, c;
    const char* text;
  } cases[] = {
      {11, 1, 0, 99, "Rc=<0.1nmi(185.2m); NIC=8*"},
      {11, 1, 1, 99, "Rc=<75m; NIC=9"},
      {8, 0, 99, 99, "Rc=>=0.6nmi(1111.2m) or unknown; NIC=0*"},
      {8, 1, 99, 1, "Rc=<0.2nmi(370.4m); NIC=7"},
      {7, 1, 99, 1, "Rc=Unknown; NIC=Unknown"},
      {7, 0, 99, 1, "Rc=<0.1nmi(185.2m); NIC=8*"},
      {5, 1, 99, 1, "Rc=<7.5m; NIC=11"},
      {13, 1, 0, 99, "Rc=<0.6nmi(1111.2m); NIC=6*"},
      {13, 0, 1, 99, "Rc=<0.3nmi(555.6m); NIC=6"},
      {16, 0, 1, 99, "Rc=<8nmi(14.816km); NIC=2*"},
      {9, 1, 1, 99, "Rc=<7.5m; NIC=11"},
      {22, 0, 0, 99, "Rc=>=25m or Unknown; NIC=0"},
      {19, 0, 0, 0, ""},
      {4, 0, 0, 0, ""},
      {23, 0, 0, 0, ""},
  };
  // The streamed type code labels a failing row; rows sharing a code (7, 8, 11, 13) are told apart
  // by the expected text in the failure.
  for (const auto& c : cases) EXPECT_STREQ(nic_rc_text(c.tc, c.a, c.b, c.c), c.text) << c.tc;
}

}  // namespace
}  // namespace varnel
