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

// "; Type Code=11 (0xB)", "; Subtype Code=1 (0x1)".
void type_code_item(DecodeText& t, unsigned tc);
void subtype_item(DecodeText& t, unsigned st);
// The whole text "Register=Unknown; Type Code=.." (and "; Subtype Code=.." when with_subtype).
void unknown_register(DecodeText& t, unsigned tc, bool with_subtype, unsigned st);

// "; IMF=Address (0x0)" / "; IMF=Mode A (0x1)"; the bit also goes to *imf.
void imf_item(DecodeText& t, bool bit, short* imf);
// Where a decoder with an IMF output writes it, set to "no IMF bit" (2) until a message has
// one: the caller's imf, or `ignored` when the caller gave none.
inline short* imf_output(short* imf, short& ignored) {
  short* out = imf ? imf : &ignored;
  *out = 2;
  return out;
}

// The extended-squitter formats of ADS-B proper: DF 17, DF 18 with CF 0/1, DF 19 with AF 0.
inline bool is_adsb_format(short df, unsigned short cf) {
  return df == 17 || (df == 18 && cf <= 1) || (df == 19 && cf == 0);
}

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

// Velocity messages (type code 19), subtypes 1-4: ground speed (1, 2) or airspeed (3, 4),
// fourfold steps for the supersonic subtypes 2 and 4.
inline bool is_ground_speed(unsigned subtype) { return subtype <= 2; }
// The speed items of ME 14-35: E/W and N/S velocities, or heading and airspeed.
void velocity_speed_items(DecodeText& t, const Me& me, unsigned subtype);
// The vertical rate sign and rate of ME 37-46.
void vertical_rate_items(DecodeText& t, const Me& me);
// The sign and difference of geometric from barometric altitude, ME 49-56.
void baro_difference_items(DecodeText& t, const Me& me, unsigned subtype);

// Each decoder's own memory back to its state at load.
void reset_260b_memory();
void reset_tisb_memory();
void reset_260a_memory();

}  // namespace codec::es
