/*
 * Implements CPR global decoding of an even/odd frame pair, the longitude-zone (NL) lookup, the
 * Rc/NIC text search and the pairing of incoming frames. Position_Global_Decode computes both
 * latitudes, uses NL_Zone_Search to reject pairs that straddle a zone boundary, then computes the
 * longitude of frame f. For surface positions it resolves the 90-degree ambiguity against
 * cpr_reference_latitude and cpr_reference_longitude from state.h, so callers must store these
 * first. pair_cpr_frame keeps the last frame of each parity in a caller-owned CprFramePair and
 * supplies pairs to the decoder. Rc_NIC_Search_260B writes into one static buffer that each call
 * overwrites.
 */
#include "driver/codec/cpr.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <string_view>

#include "driver/codec/decode_text.h"
#include "driver/codec/state.h"

namespace codec {

namespace {

// A row of the NL lookup: latitudes below `latitude` that are not below the previous row's
// latitude have `nl` zones.
struct NlRow {
  double latitude;  // |lat| below this still has nl zones
  std::int32_t nl;
};

// Transition latitudes of the zone count (NZ = 15), rounded to 8 decimals, then the polar rows.
constexpr NlRow nl_transition_table[] = {
    {10.47047130, 59}, {14.82817437, 58}, {18.18626357, 57}, {21.02939493, 56},
    {23.54504487, 55}, {25.82924707, 54}, {27.93898710, 53}, {29.91135686, 52},
    {31.77209708, 51}, {33.53993436, 50}, {35.22899598, 49}, {36.85025108, 48},
    {38.41241892, 47}, {39.92256684, 46}, {41.38651832, 45}, {42.80914012, 44},
    {44.19454951, 43}, {45.54626723, 42}, {46.86733252, 41}, {48.16039128, 40},
    {49.42776439, 39}, {50.67150166, 38}, {51.89342469, 37}, {53.09516153, 36},
    {54.27817472, 35}, {55.44378444, 34}, {56.59318756, 33}, {57.72747354, 32},
    {58.84763776, 31}, {59.95459277, 30}, {61.04917774, 29}, {62.13216659, 28},
    {63.20427479, 27}, {64.26616523, 26}, {65.31845310, 25}, {66.36171008, 24},
    {67.39646774, 23}, {68.42322022, 22}, {69.44242631, 21}, {70.45451075, 20},
    {71.45986473, 19}, {72.45884545, 18}, {73.45177442, 17}, {74.43893416, 16},
    {75.42056257, 15}, {76.39684391, 14}, {77.36789461, 13}, {78.33374083, 12},
    {79.29428225, 11}, {80.24923213, 10}, {81.19801349, 9},  {82.13956981, 8},
    {83.07199445, 7},  {83.99173563, 6},  {84.89166191, 5},  {85.75541621, 4},
    {86.53536998, 3},  {87.0, 2},         {88.0, 1},
};

// The first row whose transition latitude lies above |lat| (the last row, NL 1, past the
// table); exactly 87 degrees still has 2 zones.
std::int32_t nl_of(double lat) {
  // The absolute value makes southern latitudes use the same rows as northern ones.
  const double a = std::fabs(lat);
  // upper_bound would return the NL 1 row for exactly 87.0 (the first row above 87.0 is 88.0), so
  // 87.0 is handled first to give 2.
  if (a == 87.0) return 2;
  // Examples: 10.0 gives the first row (NL 59), 50.0 gives the 50.67 row (NL 38), and 89.0 runs
  // past the end, giving NL 1.
  const NlRow* row = std::upper_bound(std::begin(nl_transition_table), std::end(nl_transition_table), a,
                                      [](double value, const NlRow& r) { return value < r.latitude; });
  return row == std::end(nl_transition_table) ? 1 : row->nl;
}

// Brings a longitude into -180..180.
double fold_longitude(double lon) {
  while (std::fabs(lon) > 180.0) lon += lon < 0.0 ? 360.0 : -360.0;
  // Each pass moves the value one turn toward zero; for example, 190 becomes -170 and -200 becomes
  // 160.
  return lon;
}

// Surface longitudes are known modulo 90 degrees: takes the quadrant nearest the reference.
double nearest_quadrant(double lon) {
  // t steps toward the reference's side. Each candidate lon + k*t, for k from 1 to 4, replaces lon
  // when it is closer to the reference. Example with lon 10 and ref 100: k=1 gives 100, at
  // distance 0, and the other candidates are no closer, so the result is 100.
  const double ref = cpr_reference_longitude;
  const double t = ref >= 0.0 ? 90.0 : -90.0;
  const double b = lon;
  for (int k = 1; k <= 4; ++k) {
    double c = b + k * t;
    while (std::fabs(c) > 180.0) {
      // A candidate within 2 degrees of ±180 is left unwrapped; fold_longitude at the end brings
      // the result back into range.
      if ((c >= 178.0 && c <= 182.0) || (c >= -182.0 && c <= -178.0)) break;
      c += c > 0.0 ? -360.0 : 360.0;
    }
    if (std::fabs(c - ref) < std::fabs(lon - ref)) lon = c;
  }
  return fold_longitude(lon);
}

}  // namespace

void NL_Zone_Search(const double lat_pair[2], std::int32_t nl_pair[2]) {
  nl_pair[0] = nl_of(lat_pair[0]);
  nl_pair[1] = nl_of(lat_pair[1]);
}

int Position_Global_Decode(int f, double lat_pair[2], double lon_pair[2], int nb, int kind) {
  // Any non-zero f counts as the odd frame.
  f = f != 0 ? 1 : 0;
  const bool surface = kind == kCprSurface;
  // Surface CPR spans 90 degrees and airborne CPR spans 360, so surface results are only known
  // modulo 90.
  const double d = surface ? 90.0 : 360.0;
  // scale is 2^nb, for example 131072 for the 17-bit words.
  const double scale = std::ldexp(1.0, nb);
  const double yz0 = lat_pair[0], yz1 = lat_pair[1];
  const double xz0 = lon_pair[0], xz1 = lon_pair[1];

  // j is the latitude zone index shared by both frames, rounded to the nearest whole number.
  const double j = std::floor((59.0 * yz0 - 60.0 * yz1) / scale + 0.5);
  // The even frame uses 60 latitude zones and the odd frame 59. fmod keeps the sign of j, so a
  // negative j gives a negative sum before the airborne fix below.
  double lat[2] = {(d / 60.0) * (std::fmod(j, 60.0) + yz0 / scale), (d / 59.0) * (std::fmod(j, 59.0) + yz1 / scale)};
  if (!surface) {
    for (double& l : lat) {
      // Airborne latitudes from 270 to 360 stand for southern latitudes and are shifted down by
      // 360; -360 to -270 are shifted up.
      if (l >= 270.0 && l <= 360.0) l -= 360.0;
      else if (l >= -360.0 && l <= -270.0) l += 360.0;
    }
  }
  while (std::fabs(lat[f]) > 90.0) lat[f] += lat[f] >= 0.0 ? -180.0 : 180.0;
  // Only lat[f] decides the shift, but both latitudes are shifted together, so their zone counts
  // stay comparable. Example: lat[f] -20 with reference 50 gives s = 90; |70 - 50| = 20 is less
  // than 70, so both move up by 90.
  if (surface) {
    // Surface latitudes are known modulo 90 degrees: take the hemisphere of the reference.
    const double ref = cpr_reference_latitude;
    const double s = ref >= 0.0 ? 90.0 : -90.0;
    if (std::fabs(lat[f] + s - ref) < std::fabs(lat[f] - ref)) {
      lat[0] += s;
      lat[1] += s;
    }
  }
  lat_pair[0] = lat[0];
  lat_pair[1] = lat[1];

  std::int32_t nl[2];
  NL_Zone_Search(lat_pair, nl);
  // Frames in different longitude zones cannot be combined: both pairs are zeroed and 1 is
  // returned.
  if (nl[0] != nl[1]) {
    lat_pair[0] = lat_pair[1] = lon_pair[0] = lon_pair[1] = 0.0;
    return 1;
  }

  const double xzf = f ? xz1 : xz0;
  double lon;
  // Beyond 87 degrees NL is 1, so the longitude is the frame's word scaled directly over the full
  // span d.
  if (std::fabs(lat[f]) > 87.0) {
    lon = d * xzf / scale;
  } else {
    // n is NL for the even frame and NL - 1 for the odd one; at most 87 degrees NL is at least 2,
    // so n never reaches 0. Both entries of nl are equal here, so nl[1] serves for either frame.
    const double n = nl[1] - f;
    const double m = std::floor((xz0 * (nl[1] - 1) - xz1 * nl[1]) / scale + 0.5);
    lon = (d / n) * (std::fmod(m, n) + xzf / scale);
  }
  lon = fold_longitude(lon);
  if (surface) lon = nearest_quadrant(lon);
  // Only index f is replaced; the other entry of lon_pair keeps its raw word.
  lon_pair[f] = lon;
  return 0;
}

namespace {

// A table cell holding this value matches any supplement value.
constexpr int kNotCompared = 99;

struct RcNicRow {
  std::int32_t type_code;
  std::int32_t nic_a, nic_b, nic_c;
  const char* rc;
  const char* nic;
};

// Rows for one type code are tried in order and the first match wins. The type-code-99 row ends
// the scan.
constexpr RcNicRow rc_nic_table_260b[] = {
    {5, 0, kNotCompared, 0, "Rc=<7.5m", "NIC=11"},
    {6, 0, kNotCompared, 0, "Rc=<25m", "NIC=10"},
    {7, 1, kNotCompared, 0, "Rc=<75m", "NIC=9"},
    {7, 0, kNotCompared, 0, "Rc=<0.1nmi(185.2m)", "NIC=8"},
    {8, 1, kNotCompared, 1, "Rc=<0.2nmi(370.4m)", "NIC=7"},
    {8, 1, kNotCompared, 0, "Rc=<0.3nmi(555.6m)", "NIC=6"},
    {8, 0, kNotCompared, 1, "Rc=<0.6nmi(1111.2m)", "NIC=6"},
    {8, 0, kNotCompared, 0, "Rc=>=0.6nmi(1111.2m) or unknown", "NIC=0"},
    {9, 0, 0, kNotCompared, "Rc=<7.5m", "NIC=11"},
    {10, 0, 0, kNotCompared, "Rc=<25m", "NIC=10"},
    {11, 1, 1, kNotCompared, "Rc=<75m", "NIC=9"},
    {11, 0, 0, kNotCompared, "Rc=<0.1nmi(185.2m)", "NIC=8"},
    {12, 0, 0, kNotCompared, "Rc=<0.2nmi(370.4m)", "NIC=7"},
    {13, 0, 1, kNotCompared, "Rc=<0.3nmi(555.6m)", "NIC=6"},
    {13, 0, 0, kNotCompared, "Rc=<0.5nmi(925m)", "NIC=6"},
    {13, 1, 1, kNotCompared, "Rc=<0.6nmi(1111.2m)", "NIC=6"},
    {14, 0, 0, kNotCompared, "Rc=<1nmi(1852m)", "NIC=5"},
    {15, 0, 0, kNotCompared, "Rc=<2nmi(3.704km)", "NIC=4"},
    {16, 1, 1, kNotCompared, "Rc=<4nmi(7.408km)", "NIC=3"},
    {16, 0, 0, kNotCompared, "Rc=<8nmi(14.816km)", "NIC=2"},
    {17, 0, 0, kNotCompared, "Rc=<20nmi(37.04km)", "NIC=1"},
    {18, 0, 0, kNotCompared, "Rc=>=20nmi(37.04km) or unknown", "NIC=0"},
    {20, 0, 0, kNotCompared, "Rc=<7.5m", "NIC=11"},
    {21, 0, 0, kNotCompared, "Rc=<25m", "NIC=10"},
    {22, 0, 0, kNotCompared, "Rc=>=25m or Unknown", "NIC=0"},
    {99, kNotCompared, kNotCompared, kNotCompared, "", ""},
};

// A row value of kNotCompared acts as a wildcard.
bool matches(int row_value, int value) { return row_value == kNotCompared || row_value == value; }

bool is_pair(int a, int b, int pa, int pb) { return a == pa && b == pb; }

}  // namespace

const char* Rc_NIC_Search_260B(int type_code, int nic_a, int nic_b, int nic_c) {
  // The DecodeText constructor clears this buffer on every call, so type codes outside the switch
  // return "".
  static char rc_nic_text[100];
  DecodeText text(rc_nic_text, sizeof rc_nic_text);

  // Supplements the type code cannot carry are replaced; a guess is marked.
  bool mark = false;
  switch (type_code) {
    case 5:
    case 6:
      nic_a = nic_c = 0;
      break;
    case 7:
      // A supplement combination outside the table is replaced with 0,0 and marked. For example,
      // (99, 99) becomes (0, 0) and yields "Rc=<0.1nmi(185.2m); NIC=8*". With nic_a = 1 the values
      // are kept as received.
      if (nic_a != 1 && nic_c != 0) {
        nic_a = nic_c = 0;
        mark = true;
      }
      break;
    case 8:
      // 99 means the supplement was never received; the fallback 0,0 selects the "unknown" row
      // with NIC=0.
      if (nic_a == 99 || nic_c == 99) {
        nic_a = nic_c = 0;
        mark = true;
      }
      break;
    case 9: case 10: case 12: case 14: case 15: case 17: case 18: case 20: case 21: case 22:
      nic_a = nic_b = 0;
      break;
    case 11:
    case 16:
      if (!is_pair(nic_a, nic_b, 1, 1) && !is_pair(nic_a, nic_b, 0, 0)) {
        nic_a = nic_b = 0;
        mark = true;
      }
      break;
    case 13:
      if (!is_pair(nic_a, nic_b, 0, 1) && !is_pair(nic_a, nic_b, 0, 0) && !is_pair(nic_a, nic_b, 1, 1)) {
        // The substitute 1,1 selects the "Rc=<0.6nmi(1111.2m)" row with NIC=6.
        nic_a = nic_b = 1;
        mark = true;
      }
      break;
    // Type code 19 and codes outside 5-22 have no rows and return the empty text.
    default:
      return rc_nic_text;
  }

  const RcNicRow* found = nullptr;
  for (const RcNicRow& row : rc_nic_table_260b) {
    // The sentinel row stops the scan before its wildcard columns could match anything.
    if (row.type_code == 99) break;
    if (row.type_code == type_code && matches(row.nic_a, nic_a) && matches(row.nic_b, nic_b) &&
        matches(row.nic_c, nic_c)) {
      found = &row;
      break;
    }
  }
  if (found) {
    text.append(found->rc).append("; ").append(found->nic);
  } else {
    // Values that reach the scan without a matching row, such as nic_c = 1 for type code 7, give
    // the Unknown text.
    text.append("Rc=Unknown; NIC=Unknown");
  }
  // "*" follows the text, matched or Unknown, whenever a substitution was made.
  if (mark) text.append("*");
  return rc_nic_text;
}

// Trace: an even frame with no odd frame held is stored, and the call returns false. An odd frame
// then pairs with it, returns true, and is stored as the new odd frame. Index 0 of the pairs is
// always the even frame and index 1 the odd one.
bool pair_cpr_frame(CprFramePair& held, int f, std::int32_t lat, std::int32_t lon, double lat_pair[2],
                    double lon_pair[2]) {
  constexpr std::int32_t absent = CprFramePair::kAbsent;
  if (f == 1 && held.even_lat != absent && held.even_lon != absent) {
    lat_pair[0] = held.even_lat;
    lon_pair[0] = held.even_lon;
    lat_pair[1] = lat;
    lon_pair[1] = lon;
    held.odd_lat = lat;
    held.odd_lon = lon;
    return true;
  }
  // Nothing to pair with: the frame is stored under its own parity, replacing any earlier frame of
  // that parity.
  if (f == 1 || held.odd_lat == absent || held.odd_lon == absent) {
    if (f == 1) {
      held.odd_lat = lat;
      held.odd_lon = lon;
    } else {
      held.even_lat = lat;
      held.even_lon = lon;
    }
    return false;
  }
  lat_pair[0] = lat;
  lon_pair[0] = lon;
  lat_pair[1] = held.odd_lat;
  lon_pair[1] = held.odd_lon;
  held.even_lat = lat;
  held.even_lon = lon;
  return true;
}

}  // namespace codec
