// DO-260A (version 1) formats of type codes 1-22: no register item, positions with 4
// decimals, raw codes in decimal. Even CPR frames are remembered and every odd frame is
// decoded against the last even frame of its group.
#include <array>

#include "driver/codec/bits.h"
#include "driver/codec/commb_values.h"
#include "driver/codec/es_common.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/es_text.h"

namespace codec {

namespace {

using namespace es;

// The even frame of one message group, held across calls until reset_260a_memory.
struct EvenFrame {
  std::int32_t lat = 0;
  std::int32_t lon = 0;
};

// Zero-initialized; the first odd frame before any even frame is decoded against 0,0.
EvenFrame airborne_even_cpr_260a;
EvenFrame surface_even_cpr_260a;

// Emitter categories 0-7 by type code 4, 3 and 2 ("" = reserved); type code 1 is reserved
// from category 1 on.
constexpr std::array<std::array<std::string_view, 8>, 3> kEmitter260a = {{
    {"No Info (0x0)", "Light [<15,500 lbs] (0x1)", "Small [15,500 to 75,000 lbs] (0x2)",
     "Large [75,000 to 300,000 lbs] (0x3)", "High Vortex Large (0x4)", "Heavy [>300,000 lbs] (0x5)",
     "High Performance [>5g accel and >400kts] (0x6)", "Rotorcraft (0x7)"},
    {"No Info (0x0)", "Glider/Sailplane (0x1)", "Lighter-than-Air (0x2)", "Parachutist/Skydiver (0x3)",
     "Ultralight/Hangglider/Paraglider (0x4)", "Reserved (0x5)", "Unmanned Aerial Vehicle (0x6)",
     "Space/Trans-atmospheric Vehicle (0x7)"},
    {"No Info (0x0)", "Surface Emergency Vehicle (0x1)", "Surface Service Vehicle (0x2)", "Point Obstacle (0x3)",
     "Cluster Obstacle (0x4)", "Line Obstacle (0x5)", "", ""},
}};

// Each row covers the codes up to and including `last` that exceed the previous row's `last`. The
// first row with m <= last wins; for example, m = 40 falls in the 93 row.
constexpr Band kMovement260a[] = {
    {8, "0.2315km/h(0.125kt)<=Gnd Speed<1.852km/h(1kt)"},
    {12, "1.852km/h(1kt)<=Gnd Speed<3.704km/h(2kt)"},
    {38, "3.704km/h(2kt)<=Gnd Speed<27.78km/h(15kt)"},
    {93, "27.78km/h(15kt)<=Gnd Speed<129.64km/h(70kt)"},
    {108, "129.64km/h(70kt)<=Gnd Speed<185.2km/h(100kt)"},
    {123, "185.2km/h(100kt)<=Gnd Speed<324.1km/h(175kt)"},
    {124, "324.1km/h(175kt)<=Gnd Speed"},
    {126, "Reserved for Aircraft Decelerating"},
    {127, "Reserved for Aircraft Backing-Up"},
};

// Indexed by ME bits 6-7, whose values 0-3 all have an entry.
constexpr std::array<std::string_view, 4> kSurveillance260a = {
    "No Condition Information (0x0)", "Permanent Alert Condition - Emergency (0x1)",
    "Temporary Alert Condition (0x2)", "SPI Condition (0x3)"};

// NACv codes 0-4; larger codes are printed as Undefined.
constexpr std::array<std::string_view, 5> kNacv260a = {"unknown or >=10m/s (0x0)", "<10m/s (0x1)", "<3m/s (0x2)",
                                                       "<1m/s (0x3)", "<0.3m/s (0x4)"};

// " (n)": a raw code in decimal.
void paren_dec(DecodeText& t, long v) {
  // Raw codes are printed in decimal here, not in hex.
  Piece().s(" (").dec(v).s(")").to(t);
}

void flag_item(DecodeText& t, std::string_view name, bool bit, std::string_view off, std::string_view on) {
  // The raw bit follows the text, for example "Odd (0x1)".
  t.item(name, bit ? on : off).append(bit ? " (0x1)" : " (0x0)");
}

void degrees(DecodeText& t, std::string_view name, double value) {
  t.item(name, "");
  // The value is appended after an empty item, so the result is "name=<value>" with 4 decimals and
  // the degree sign.
  Piece().fixed(value, 4).s(kDegree).to(t);
}

void type_code(DecodeText& t, unsigned tc) {
  t.item("Type Code", "");
  Piece().dec(tc).paren_raw(tc).to(t);
}

void identification(DecodeText& t, const Me& me, unsigned tc) {
  type_code(t, tc);
  const unsigned cat = me(6, 8);
  // The row index is 4 - tc, so tc 4 uses row 0 and tc 2 uses row 2. Type code 1 names only
  // category 0; an empty entry prints "Reserved (n)", for example "Reserved (6)" for tc 2,
  // category 6.
  const std::string_view text = (tc == 1) ? (cat == 0 ? "No Info (0x0)" : "") : kEmitter260a[4 - tc][cat];
  t.item("ADS-B Emitter Cat", text);
  if (text.empty()) {
    t.append("Reserved");
    paren_dec(t, cat);
  }
  unsigned short codes[8];
  // Eight 6-bit character codes from ME bits 9-56.
  for (int i = 0; i < 8; ++i) codes[i] = static_cast<unsigned short>(me(9 + 6 * i, 14 + 6 * i));
  t.item("Aircraft ID", "\"").append(Character_Decode(codes, 8)).append("\"");
}

// Position items: odd frames of the decoding type codes pair with the remembered even frame.
void position(DecodeText& t, const Me& me, EvenFrame& even, bool decodes, int kind) {
  // ME bit 22 is the CPR format bit: 0 for even, 1 for odd.
  const bool odd = me.bit(22);
  flag_item(t, "Compact Position Reporting", odd, "Even", "Odd");
  const std::int32_t lat = static_cast<std::int32_t>(me(23, 39));
  const std::int32_t lon = static_cast<std::int32_t>(me(40, 56));
  // Even frames are remembered even when their type code does not decode; odd frames are never
  // stored.
  if (!odd) even = EvenFrame{lat, lon};
  double lat_pair[2] = {static_cast<double>(even.lat), static_cast<double>(lat)};
  double lon_pair[2] = {static_cast<double>(even.lon), static_cast<double>(lon)};
  // f = 1 puts the odd frame's result at index 1. Even frames and type codes without decoding
  // print NA.
  if (decodes && odd && Position_Global_Decode(1, lat_pair, lon_pair, 17, kind) == 0) {
    degrees(t, "Latitude", lat_pair[1]);
    degrees(t, "Longitude", lon_pair[1]);
  } else {
    // One item carries both fields, so the output reads "Latitude=NA; Longitude=NA".
    t.item("Latitude", "NA; Longitude=NA");
  }
}

void surface_position(DecodeText& t, const Me& me, unsigned tc) {
  type_code(t, tc);
  // Codes 0 and 1 have their own texts. Every code from 2 to 127 falls in a band, because the last
  // band ends at 127, and the raw code follows in decimal.
  const unsigned m = me(6, 12);
  if (m == 0) {
    t.item("Movement", "No Movement Info (0x0)");
  } else if (m == 1) {
    t.item("Movement", "Gnd Speed<0.2315km/h(0.125kt) (0x1)");
  } else {
    for (const Band& band : kMovement260a) {
      if (m <= band.last) {
        t.item("Movement", band.text);
        break;
      }
    }
    paren_dec(t, m);
  }
  flag_item(t, "Heading/Gnd Track Status", me.bit(13), "Invalid Data", "Valid Data");
  // 7 bits of heading in steps of 360/128 = 2.8125 degrees; for example, 64 gives 180.0000.
  degrees(t, "Heading/Gnd Track", me(14, 20) * 2.8125);
  paren_dec(t, me(14, 20));
  flag_item(t, "Time", me.bit(21), "Unsynchronized", "Synchronized");
  // Only type codes 7 and 8 decode a surface position.
  position(t, me, surface_even_cpr_260a, tc == 7 || tc == 8, kCprSurface);
}

void airborne_position(DecodeText& t, const Me& me, unsigned tc) {
  type_code(t, tc);
  t.item("Surveillance Status", kSurveillance260a[me(6, 7)]);
  flag_item(t, "Single Antenna", me.bit(8), "Diversity", "Non-Diversity");
  const unsigned field = me(9, 20);
  t.item("Altitude", "");
  // The 12-bit altitude code is converted to feet, and the raw field follows in decimal.
  Piece().dec(ModeSACtoAlt(altitude_code(field), kAltFormatModeS)).s("ft").to(t);
  paren_dec(t, field);
  flag_item(t, "Time", me.bit(21), "Unsynchronized", "Synchronized");
  // Type codes 9, 10, 20 and 21 show NA instead of a position.
  const bool decodes = !(tc == 9 || tc == 10 || tc == 20 || tc == 21);
  position(t, me, airborne_even_cpr_260a, decodes, kCprAirborne);
}

// Velocity-type value with its all-ones limit: "No Info (0x0)", "(v-1)*scale<unit> (v)" or
// "><limit><unit> (all ones)".
void scaled_value(DecodeText& t, std::string_view name, unsigned v, unsigned all_ones, long scale,
                  std::string_view unit, double limit) {
  // v counts from 1, so v = 5 with scale 1 gives "4kts (5)", and v = 1023 with limit 1021.5 gives
  // ">1021.5kts (1023)".
  t.item(name, "");
  if (v == 0) {
    t.append("No Info (0x0)");
    return;
  }
  if (v == all_ones) Piece().s(">").fixed(limit, 1).s(unit).to(t);
  else Piece().dec(static_cast<long>(v - 1) * scale).s(unit).to(t);
  paren_dec(t, v);
}

void velocity(DecodeText& t, const Me& me) {
  const unsigned st = me(6, 8);
  // Subtypes outside 1-4 leave the text empty.
  if (st < 1 || st > 4) return;
  type_code(t, 19);
  t.item("Subtype Code", "");
  Piece().dec(st).paren_raw(st).to(t);
  // Subtypes 3 and 4 stop after the subtype item.
  if (st > 2) return;
  // Subtype 2 multiplies speeds by 4: code 3 gives 8 kts, and the all-ones limit becomes 4086 kts.
  const unsigned s = st == 1 ? 1 : 4;
  flag_item(t, "Intent Change Flag", me.bit(9), "No Change", "Intent Change");
  flag_item(t, "IFR Capability Flag", me.bit(10), "Not Capable", "Capable");
  const unsigned nacv = me(11, 13);
  if (nacv < kNacv260a.size()) {
    t.item("NACv", kNacv260a[nacv]);
  } else {
    t.item("NACv", "Undefined");
    paren_dec(t, nacv);
  }
  flag_item(t, "E/W Direction", me.bit(14), "East", "West");
  scaled_value(t, "E/W Velocity", me(15, 24), 1023, s, "kts", 1021.5 * s);
  flag_item(t, "N/S Direction", me.bit(25), "North", "South");
  scaled_value(t, "N/S Velocity", me(26, 35), 1023, s, "kts", 1021.5 * s);
  flag_item(t, "Vertical Rate Source", me.bit(36), "Geometric", "Barometric");
  flag_item(t, "Vertical Rate Sign", me.bit(37), "Up", "Down");
  const unsigned rate = me(38, 46);
  // 511 has its own text, so scaled_value never reaches its all-ones branch with the limit 0
  // passed here; for example, code 2 gives 64 ft/min.
  if (rate == 511) t.item("Vertical Rate", ">32608ft/min (511)");
  else scaled_value(t, "Vertical Rate", rate, 511, 64, "ft/min", 0);
  flag_item(t, "Diff from Barometric Alt Sign", me.bit(49), "Geometric>Barometric", "Geometric<Barometric");
  // 7-bit difference in 25 ft steps; 127 prints ">3137.5ft (127)".
  scaled_value(t, "Diff from Barometric Alt", me(50, 56), 127, 25, "ft", 3137.5);
}

}  // namespace

// An unreadable ME field returns kRefused. A non-ADS-B format returns the cleared, empty buffer,
// as do type codes 0 and 23-31.
const char* Parse_Trans_MS_ME_Field_260A(short df, unsigned short cf, const char* me_field) {
  static char me_text_260a[512];
  DecodeText t(me_text_260a, sizeof me_text_260a);
  Me me;
  if (!read_me(me_field, me)) return kRefused.data();
  if (!is_adsb_format(df, cf)) return me_text_260a;
  const unsigned tc = me.type_code();
  // Type code 19 is tested before the 9-22 range, since that range also contains it.
  if (tc >= 1 && tc <= 4) identification(t, me, tc);
  else if (tc >= 5 && tc <= 8) surface_position(t, me, tc);
  else if (tc == 19) velocity(t, me);
  else if (tc >= 9 && tc <= 22) airborne_position(t, me, tc);
  return me_text_260a;
}

namespace es {
// Forgets both held even frames, so the next odd frame decodes against 0,0.
void reset_260a_memory() {
  airborne_even_cpr_260a = EvenFrame{};
  surface_even_cpr_260a = EvenFrame{};
}
}  // namespace es

}  // namespace codec
