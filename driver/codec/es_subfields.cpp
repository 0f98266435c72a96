/*
 * Turns coded subfields of extended-squitter messages into "; label=text (0xN)" items. Fixed texts
 * come from ItemTable objects, each built once as a function-local static from a constant text
 * array. Computed items are written into a function-local static ItemText buffer through a
 * DecodeText. Each function returns a string literal, a table entry or its own buffer, so a
 * returned text is valid only until that same function runs again. A code outside the range a
 * function handles gives an empty string.
 */
#include "driver/codec/es_subfields.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "driver/codec/es_text.h"

namespace codec {

namespace {

using namespace es;

// Whole items "; label=text" of a code table, composed once; "" for codes past the table.
template <std::size_t N>
class ItemTable {
 public:
  // Composes every item once into its own 112-byte slot, using a DecodeText bounded to that slot.
  ItemTable(std::string_view name, const std::array<std::string_view, N>& texts) {
    for (std::size_t i = 0; i < N; ++i) {
      DecodeText t(items_[i], kItemSize);
      Piece().label(name).s(texts[i]).to(t);
    }
  }
  // Codes past the table give "" instead of reading past the array, so callers can pass raw field
  // values directly.
  const char* operator[](unsigned code) const { return code < N ? items_[code] : ""; }

 private:
  static constexpr std::size_t kItemSize = 112;
  char items_[N][kItemSize];
};

// The result text of a member whose item is computed.
template <std::size_t N>
struct ItemText {
  char buf[N];
  // Each call wraps the same buffer again. The functions call it before deciding what to write and
  // return buf either way, so a rejected code leaves it holding "".
  DecodeText text() { return DecodeText(buf, N); }
};

// A code of a table, or past the table and below `end` the item "rest (0xN)"; "" beyond.
template <std::size_t N, std::size_t M>
const char* table_or_rest(const ItemTable<N>& table, ItemText<M>& out, std::string_view name,
                          std::string_view rest, unsigned code, unsigned end) {
  // With ADS_B_Version_260B: version 1 comes from the table, version 5 becomes the "Reserved"
  // item, and version 9 writes nothing.
  if (code < N) return table[code];
  DecodeText t = out.text();
  if (code < end) named(t, name, rest, code);
  return out.buf;
}

// "; name=(code-1)*step<unit> (0xN)" for a code below `end`; "" otherwise. The codes before the
// steps (0, sometimes 1) have texts of their own.
template <std::size_t M>
const char* step_item(ItemText<M>& out, std::string_view name, unsigned code, long step,
                      std::string_view unit, unsigned end) {
  DecodeText t = out.text();
  // Codes below `end` step from zero at code 1: Selected Altitude code 1001 gives 32000ft, and GPS
  // Longitudinal Ant code 5 gives 8m.
  if (code < end) Piece().label(name).dec(static_cast<long>(code - 1) * step).s(unit).paren_raw(code).to(t);
  return out.buf;
}

// Each text carries its own "(0xN)" suffix, which must match the index the entry sits at.
constexpr std::array<std::string_view, 4> kGva = {"Unknown or >150m (0x0)", "<=150m (0x1)", "<=45m (0x2)",
                                                  "Reserved (0x3)"};
constexpr std::array<std::string_view, 3> kVersion = {"DO-260/ED-102/DO-242 (0x0)", "DO-260A/DO-242A (0x1)",
                                                      "DO-260B/ED-102A/DO-242B (0x2)"};
constexpr std::array<std::string_view, 8> kLateral = {"No Data (0x0)",  "Left/2m (0x1)",  "Left/4m (0x2)",
                                                      "Left/6m (0x3)",  "Right/0m (0x4)", "Right/2m (0x5)",
                                                      "Right/4m (0x6)", "Right/6m (0x7)"};
constexpr std::array<std::string_view, 16> kLengthWidth = {
    "No Data (0x0)",   "15m/23m (0x1)",   "25m/28.5m (0x2)", "25m/34m (0x3)",   "35m/33m (0x4)",   "35m/38m (0x5)",
    "45m/39.5m (0x6)", "45m/45m (0x7)",   "55m/45m (0x8)",   "55m/52m (0x9)",   "65m/59.5m (0xA)", "65m/67m (0xB)",
    "75m/72.5m (0xC)", "75m/80m (0xD)",   "85m/80m (0xE)",   "85m/90m (0xF)"};
constexpr std::array<std::string_view, 4> kSda = {
    ">1e-3/flight hr or Unknown[N/A] (0x0)", "<=1e-3/flight hr[D] (0x1)", "<=1e-5/flight hr[C] (0x2)",
    "<=1e-7/flight hr[B] (0x3)"};
constexpr std::array<std::string_view, 4> kTrajectoryChange = {"Not Capable (0x0)", "TC+0 Only (0x1)",
                                                               "Multiple (0x2)", "Reserved (0x3)"};
constexpr std::array<std::string_view, 4> kThreatTypeIndicator = {
    "No Identity Data (0x0)", "Mode S Address (0x1)", "Altitude/Range/Bearing (0x2)", "Not Assigned (0x3)"};
constexpr std::array<std::string_view, 8> kEmergency = {
    "None (0x0)",          "General (0x1)",           "Lifeguard/Medical (0x2)", "Minimum Fuel (0x3)",
    "No Communications (0x4)", "Unlawful Interference (0x5)", "Downed Aircraft (0x6)", "Reserved (0x7)"};
constexpr std::array<std::string_view, 4> kSurveillance = {"No Info (0x0)", "Permanent Alert - Emergency (0x1)",
                                                           "Temporary Alert (0x2)", "SPI (0x3)"};
constexpr std::array<std::string_view, 4> kSilPerHour = {"Unknown or >1e-3/hr (0x0)", "<=1e-3/hr (0x1)",
                                                         "<=1e-5/hr (0x2)", "<=1e-7/hr (0x3)"};
constexpr std::array<std::string_view, 4> kSilPerSample = {"Unknown or >1e-3/sample (0x0)", "<=1e-3/sample (0x1)",
                                                           "<=1e-5/sample (0x2)", "<=1e-7/sample (0x3)"};
constexpr std::array<std::string_view, 2> kSilSupplement = {"Per Hour (0x0)", "Per Sample (0x1)"};
constexpr std::array<std::string_view, 12> kNacp = {
    "EPU>=18.52km(10nmi) (0x0)",      "EPU<18.52km(10nmi) RNP-10 (0x1)", "EPU<7.408km(4nmi) RNP-4 (0x2)",
    "EPU<3.704km(2nmi) RNP-2 (0x3)",  "EPU<1852m(1nmi) RNP-1 (0x4)",     "EPU<926m(0.5nmi) RNP-0.5 (0x5)",
    "EPU<555.6m(0.3nmi) RNP-0.3 (0x6)", "EPU<185.2m(0.1nmi) RNP-0.1 (0x7)", "EPU<92.6m(0.05nmi) (0x8)",
    "EPU<30m (0x9)",                  "EPU<10m (0xA)",                   "EPU<3m (0xB)"};
constexpr std::array<std::string_view, 5> kNacv = {"Unknown or >=10m/s (0x0)", "<10m/s (0x1)", "<3m/s (0x2)",
                                                   "<1m/s (0x3)", "<0.3m/s (0x4)"};
// Emitter categories 0-7 of the sets A, B and C (set D is reserved throughout).
constexpr std::array<std::array<std::string_view, 8>, 3> kEmitter = {{
    {"No Info (0x0)", "Light [<15500 lbs] (0x1)", "Small [15500 to 75000 lbs] (0x2)",
     "Large [75000 to 300000 lbs] (0x3)", "High Vortex Large (0x4)", "Heavy [>300000 lbs] (0x5)",
     "High Performance [>5g accel and >400kts] (0x6)", "Rotorcraft (0x7)"},
    {"No Info (0x0)", "Glider/Sailplane (0x1)", "Lighter-than-Air (0x2)", "Parachutist/Skydiver (0x3)",
     "Ultralight/Hangglider/Paraglider (0x4)", "Reserved (0x5)", "Unmanned Aerial Vehicle (0x6)",
     "Space/Trans-atmospheric Vehicle (0x7)"},
    {"No Info (0x0)", "Surface Emergency Vehicle (0x1)", "Surface Service Vehicle (0x2)", "Point Obstacle (0x3)",
     "Cluster Obstacle (0x4)", "Line Obstacle (0x5)", "Reserved (0x6)", "Reserved (0x7)"},
}};

// Ground-speed bands of the surface movement code 2-127.
constexpr Band kMovementBands[] = {
    {2, "0km/h(0kt)<Gnd Speed<=0.2315km/h(0.125kt)"},
    {8, "0.2315km/h(0.125kt)<Gnd Speed<=1.852km/h(1kt)"},
    {12, "1.852km/h(1kt)<Gnd Speed<=3.704km/h(2kt)"},
    {38, "3.704km/h(2kt)<Gnd Speed<=27.78km/h(15kt)"},
    {93, "27.78km/h(15kt)<Gnd Speed<=129.64km/h(70kt)"},
    {108, "129.64km/h(70kt)<Gnd Speed<=185.2km/h(100kt)"},
    {123, "185.2km/h(100kt)<Gnd Speed<=324.1km/h(175kt)"},
    {124, "324.1km/h(175kt)<Gnd Speed"},
    {125, "Reserved for Aircraft Decelerating"},
    {126, "Reserved for Aircraft Accelerating"},
    {127, "Reserved for Aircraft Backing-Up"},
};

struct FlagTexts {
  std::string_view off, on;
};

// Resolution advisory flags of ME 10-15: multiple threats, one threat.
constexpr FlagTexts kAraMultiple[] = {
    {"No Correction Upward", "Correction Upward"},         {"Not Require Positive Climb", "Require Positive Climb"},
    {"No Correction Downward", "Correction Downward"},     {"Not Require Positive Descend", "Require Positive Descend"},
    {"Not Require Crossing", "Require Crossing"},          {"Not Sense Reversal", "Sense Reversal"},
};
constexpr FlagTexts kAraOne[] = {
    {"Preventive", "Corrective"},           {"Upward Sense", "Downward Sense"},
    {"Not Increased Rate", "Increased Rate"}, {"Not Sense Reversal", "Sense Reversal"},
    {"Not Altitude Crossing", "Altitude Crossing"}, {"Vertical Speed Limit", "Positive"},
};
// Entry i is bit 3-i of the 4-bit RAC, shown as ME bit 23+i. RAC 8 marks only "Do Not Pass Below"
// as active.
constexpr std::string_view kRacFlagNames[] = {"Do Not Pass Below", "Do Not Pass Above", "Do Not Turn Left",
                                              "Do Not Turn Right"};

}  // namespace

const char* Geometric_Vertical_Accuracy_260B(unsigned subtype, unsigned gva) {
  static const ItemTable<4> airborne("GVA", kGva);
  static ItemText<256> out;
  // Subtype 0 uses the table, where GVA 0-3 have texts. Subtype 1 gives a raw "Reserved" item, and
  // any other subtype gives "".
  if (subtype == 0) return airborne[gva];
  DecodeText t = out.text();
  if (subtype == 1 && gva < 4) raw_item(t, "Reserved", gva);
  return out.buf;
}

const char* ADS_B_Version_260B(unsigned version) {
  static const ItemTable<3> known("ADS-B Version", kVersion);
  static ItemText<256> out;
  return table_or_rest(known, out, "ADS-B Version", "Reserved", version, 8);
}

const char* GPS_Longitudinal_Axis_260B(unsigned code) {
  static ItemText<256> out;
  if (code == 0) return "; GPS Longitudinal Ant=No Data (0x0)";
  if (code == 1) return "; GPS Longitudinal Ant=Sensor (0x1)";
  // Codes 2-31 step by 2m from zero; code 32 and above give "".
  return step_item(out, "GPS Longitudinal Ant", code, 2, "m", 32);
}

const char* GPS_Lateral_Axis_260B(unsigned code) {
  static const ItemTable<8> table("GPS Lateral Ant", kLateral);
  return table[code];
}

const char* Length_Width_Codes_260B(unsigned code) {
  static const ItemTable<16> table("Length/Width", kLengthWidth);
  return table[code];
}

const char* System_Design_Assurance_260B(unsigned sda) {
  static const ItemTable<4> table("SDA", kSda);
  return table[sda];
}

const char* Trajectory_Change_Report_260B(unsigned code) {
  static const ItemTable<4> table("TC", kTrajectoryChange);
  return table[code];
}

const char* Selected_Heading_260B(unsigned heading, unsigned status, unsigned sign) {
  static ItemText<256> out;
  DecodeText t = out.text();
  // Headings above 255 give "". With status 1, heading 128 gives 90.0°, or -90.0° when the sign
  // bit is set. Any other nonzero mix of fields reads "Undefined".
  if (heading > 255) return out.buf;
  Piece p;
  p.label("Selected Heading");
  if (status == 0 && sign == 0 && heading == 0) {
    p.s("No Data (0x0)");
  } else if (status == 1 && sign <= 1) {
    p.fixed((sign ? -180.0 : 0.0) + heading * 0.703125, 1).s(kDegree).paren_raw(heading);
  } else {
    p.s("Undefined").paren_raw(heading);
  }
  p.to(t);
  return out.buf;
}

const char* Baro_Pressure_Setting_260B(unsigned code) {
  static ItemText<256> out;
  if (code == 0) return "; Barometric Pressure=No Data (0x0)";
  DecodeText t = out.text();
  // Codes 1-511 step by 0.8mb from 800.0: code 11 gives 808.0mb.
  if (code < 512) Piece().label("Barometric Pressure").fixed(800.0 + (code - 1) * 0.8, 1).s("mb").paren_raw(code).to(t);
  return out.buf;
}

const char* Selected_Altitude_260B(unsigned code) {
  static ItemText<256> out;
  if (code == 0) return "; Selected Altitude=No Data (0x0)";
  // Codes 1-2047 step by 32ft from 0ft; code 2048 and above give "".
  return step_item(out, "Selected Altitude", code, 32, "ft", 2048);
}

const char* Threat_Ident_Data_Bearing_260B(unsigned tidb) {
  static ItemText<256> out;
  if (tidb == 0) return "; TIDB=No Data (0x0)";
  DecodeText t = out.text();
  // Codes 1-60 name a 6° sector: code 1 is between 0° and 6°, code 60 between 354° and 360°. Codes
  // 61-63 are "Not Assigned", and 64 or more give "".
  if (tidb <= 60) {
    Piece().label("TIDB").s("Between ").dec((tidb - 1) * 6).s(kDegree).s(" and ").dec(tidb * 6).s(kDegree)
        .paren_raw(tidb).to(t);
  } else if (tidb < 64) {
    named(t, "TIDB", "Not Assigned", tidb);
  }
  return out.buf;
}

const char* Threat_Ident_Data_Range_260B(unsigned tidr) {
  static ItemText<256> out;
  if (tidr == 0) return "; TIDR=No Data (0x0)";
  if (tidr == 1) return "; TIDR=<0.05nmi (0x1)";
  if (tidr == 127) return "; TIDR=>12.55nmi (0x7F)";
  DecodeText t = out.text();
  if (tidr < 127) {
    // Codes 2-126 give tenths of a nautical mile: code 11 gives 1.00±0.05nmi.
    Piece().label("TIDR").fixed((tidr - 1) / 10.0, 2).s(kPlusMinus).s("0.05nmi").paren_raw(tidr).to(t);
  }
  return out.buf;
}

const char* Threat_Type_260B(unsigned tti) {
  static const ItemTable<4> table("TTI", kThreatTypeIndicator);
  return table[tti];
}

const char* RAC_Record_260B(unsigned rac) {
  static ItemText<512> out;
  DecodeText t = out.text();
  // Codes above 15 give "". Otherwise all four RAC items are written, active or not.
  if (rac > 15) return out.buf;
  for (int i = 0; i < 4; ++i) {
    const bool active = (rac >> (3 - i)) & 1u;
    Piece()
        .s("; RAC ME Bit ")
        .dec(23 + i)
        .s("=")
        .s(kRacFlagNames[i])
        .s(active ? " - Active (0x1)" : " - Inactive (0x0)")
        .to(t);
  }
  return out.buf;
}

const char* Emergency_Priority_State_260B(unsigned code) {
  static const ItemTable<8> table("Emergency", kEmergency);
  return table[code];
}

const char* Diff_Baro_Altitude_260B(unsigned code) {
  static ItemText<256> out;
  if (code == 0) return "; Diff from Baro Alt=No Info (0x0)";
  if (code == 127) return "; Diff from Baro Alt=>3137.5ft (0x7F)";
  // Codes 1-126 step by 25ft: code 126 gives 3125ft, and 127 has its own open-ended text.
  return step_item(out, "Diff from Baro Alt", code, 25, "ft", 127);
}

const char* Surveillance_Status_260B(unsigned code) {
  static const ItemTable<4> table("Surveillance Status", kSurveillance);
  return table[code];
}

const char* Movement_260B(unsigned code) {
  static ItemText<256> out;
  // Codes 0 and 1 have fixed texts. Codes above 127 match no band and give "".
  if (code == 0) return "; Movement=No Movement Info (0x0)";
  if (code == 1) return "; Movement=Aircraft Stopped(Gnd Speed=0kt) (0x1)";
  DecodeText t = out.text();
  for (const Band& band : kMovementBands) {
    if (code <= band.last) {
      named(t, "Movement", band.text, code);
      break;
    }
  }
  return out.buf;
}

const char* Source_Integrity_Level_260B(unsigned sil, unsigned supplement) {
  static const ItemTable<4> per_hour("SIL", kSilPerHour);
  static const ItemTable<4> per_sample("SIL", kSilPerSample);
  // The supplement picks the per-hour or per-sample table; any other supplement gives "".
  if (supplement == 0) return per_hour[sil];
  if (supplement == 1) return per_sample[sil];
  return "";
}

const char* SIL_Supplement_260B(unsigned supplement) {
  static const ItemTable<2> table("SIL Supplement", kSilSupplement);
  return table[supplement];
}

const char* Resolution_Advisory_Actives_260B(unsigned ara, unsigned mte) {
  static ItemText<512> out;
  DecodeText t = out.text();
  // `ara` must fit in 14 bits and `mte` must be 0 or 1, or the result is "". Bit 13 (ME bit 9)
  // chooses the one-threat texts. The multiple-threat case with MTE 0 is a single fixed text.
  if (ara >= (1u << 14) || mte > 1) return out.buf;
  const bool one_threat = (ara >> 13) & 1u;
  if (!one_threat) {
    if (mte == 0) return "; ARA ME Bit 9=More Than One Threat (0x0); ARA=No Vertical RA (0x0)";
    t.append("; ARA ME Bit 9=More Than One Threat (0x0)");
  } else {
    t.append("; ARA ME Bit 9=One Threat (0x1)");
  }
  const FlagTexts* texts = one_threat ? kAraOne : kAraMultiple;
  for (int i = 0; i < 6; ++i) {
    const bool bit = (ara >> (12 - i)) & 1u;
    Piece()
        .s("; ARA ME Bit ")
        .dec(10 + i)
        .s("=")
        .s(bit ? texts[i].on : texts[i].off)
        .s(bit ? " (0x1)" : " (0x0)")
        .to(t);
  }
  // The low seven ara bits follow the six flags as one raw item.
  raw_item(t, "ACAS III Reserved", ara & 0x7Fu);
  return out.buf;
}

const char* Nav_Accuracy_Category_Position_260B(unsigned nacp) {
  static const ItemTable<12> known("NACp", kNacp);
  static ItemText<100> out;
  // NACp codes 0-11 come from the table, 12-15 are "Reserved" and 16 or more give "". NACv below
  // follows the same pattern with 0-4, 5-7 and 8.
  return table_or_rest(known, out, "NACp", "Reserved", nacp, 16);
}

const char* Nav_Accuracy_Category_Velocity_260B(unsigned nacv) {
  static const ItemTable<5> known("NACv", kNacv);
  static ItemText<100> out;
  return table_or_rest(known, out, "NACv", "Undefined", nacv, 8);
}

const char* ADS_B_Emitter_Category_260B(unsigned category, char set) {
  static const ItemTable<8> sets[] = {{"ADS-B Emitter Cat", kEmitter[0]},
                                      {"ADS-B Emitter Cat", kEmitter[1]},
                                      {"ADS-B Emitter Cat", kEmitter[2]}};
  static ItemText<100> out;
  // Sets A-C index the tables; set D gives a "Reserved" item for categories 0-7. Any other set
  // letter gives "".
  if (set >= 'A' && set <= 'C') return sets[set - 'A'][category];
  DecodeText t = out.text();
  if (set == 'D' && category < 8) named(t, "ADS-B Emitter Cat", "Reserved", category);
  return out.buf;
}

}  // namespace codec
