// Pieces shared by the extended-squitter decoders (DO-260B, TIS-B, ADS-R, DO-260A): reading
// the ME field, and the items whose layout the message families have in common.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/codec/cpr.h"
#include "driver/codec/decode_text.h"
#include "driver/codec/es_text.h"

namespace codec::es {

// The 56 ME bits; bit 1 is the most significant bit of the first hex digit.
struct Me {
  std::uint64_t bits = 0;
  // ME bits a..b, read most significant bit first.
  unsigned operator()(int a, int b) const {
    return static_cast<unsigned>((bits >> (56 - b)) & ((std::uint64_t{1} << (b - a + 1)) - 1));
  }
  bool bit(int n) const { return (bits >> (56 - n)) & 1u; }
  unsigned type_code() const { return (*this)(1, 5); }
};

// Applies the "0x" rule; true when exactly 14 hex digits remain (other characters refuse).
bool read_me(const char* text, Me& me);

inline constexpr std::string_view kRefused = "--";

// Flags of the layouts the decoders share.
inline constexpr FlagItem kCompactPositionReporting{"Compact Position Reporting", "Even", "Odd"};
inline constexpr FlagItem kHeadingGndTrackStatus{"Heading/Gnd Track Status", "Invalid Data", "Valid Data"};
inline constexpr FlagItem kEwDirection{"E/W Direction", "East", "West"};
inline constexpr FlagItem kNsDirection{"N/S Direction", "North", "South"};
inline constexpr FlagItem kHeadingStatus{"Heading Status", "Data Not Available", "Data Available"};
inline constexpr FlagItem kAirspeedType{"Airspeed Type", "Indicated", "True"};
inline constexpr FlagItem kVerticalRateSign{"Vertical Rate Sign", "Up", "Down"};
inline constexpr FlagItem kDiffSignGroundSpeed{"Diff from Baro Alt Sign", "Geometric above Barometric", "Geometric below Barometric"};
inline constexpr FlagItem kDiffSignAirspeed{"Diff from Barometric Alt Sign", "Geometric above Barometric", "Geometric below Barometric"};

// "; Type Code=11 (0xB)", "; Subtype Code=1 (0x1)".
void type_code_item(DecodeText& t, unsigned tc);
void subtype_item(DecodeText& t, unsigned st);
// The whole text "Register=Unknown; Type Code=.." (and "; Subtype Code=.." when with_subtype).
void unknown_register(DecodeText& t, unsigned tc, bool with_subtype, unsigned st);

// "; IMF=Address (0x0)" / "; IMF=Mode A (0x1)"; the bit also goes to *imf.
void imf_item(DecodeText& t, bool bit, short* imf);

// 12-bit altitude field (M bit left out) to the 13-bit altitude code with M = 0.
inline unsigned altitude_code(unsigned field12) { return ((field12 >> 6) << 7) | (field12 & 0x3Fu); }
// "; Altitude=38000ft (0xC38)".
void altitude_item(DecodeText& t, unsigned field12);

// Emitter category of ME 6-8 (set by type code 1-4) and "; Aircraft ID=\"...\"".
void identification_items(DecodeText& t, const Me& me, unsigned tc);

// Latitude and longitude items of one CPR frame: pairs it with the held frame of the other
// parity and decodes. Returns false when nothing was held to pair with (the "NA" items are
// then written too); true once a pair was formed, decoded or not.
bool position_items(DecodeText& t, CprFramePair& held, int f, std::uint32_t lat, std::uint32_t lon, int nb,
                    int kind);

// Velocity-type value of 10 bits with speed factor k: "No Info", "(v-1)*k kts" or ">1021.5*k kts".
void speed_item(DecodeText& t, std::string_view name, unsigned v, unsigned k);
// "; Vertical Rate=..." of the 9-bit rate.
void vertical_rate_item(DecodeText& t, unsigned v);
// "; Heading=243.9843750° (0x2B6)" of a 10-bit airspeed-message heading.
void airspeed_heading_item(DecodeText& t, unsigned v);

// Each decoder's own memory back to its state at load.
void reset_260b_memory();
void reset_tisb_memory();
void reset_260a_memory();

}  // namespace codec::es
