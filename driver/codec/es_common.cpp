/*
 * Formats the items that the extended-squitter decoders share, appending each to a caller's
 * DecodeText. read_me first turns the 14-hex-digit ME text into an Me, whose bit ranges the item
 * writers then read. Position items depend on a CprFramePair the caller keeps between messages, so
 * a lone frame gives only "NA" items until a frame of the other parity is held. The type and
 * subtype code texts are composed at compile time. reset_es_memory_to_load clears each decoder's
 * memory.
 */
#include "driver/codec/es_common.h"


#include "driver/codec/bits.h"
#include "driver/codec/commb_values.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/es_subfields.h"
#include "driver/codec/es_text.h"
#include "driver/codec/number_format.h"

namespace codec {

namespace es {

namespace {

// Both items keep the raw CPR value in parentheses. They are used when no frame is held for
// pairing and when the global decode fails.
void not_available_items(DecodeText& t, std::uint32_t lat, std::uint32_t lon) {
  Piece().s("; Latitude=NA").paren_raw(lat).s("; Longitude=NA").paren_raw(lon).to(t);
}

// The value is printed with six decimal places, then the degree sign and the raw field.
void degrees_item(DecodeText& t, std::string_view name, double value, std::uint32_t raw) {
  Piece().label(name).fixed(value, 6).s(kDegree).paren_raw(raw).to(t);
}

}  // namespace

// Refuses anything that does not leave exactly 14 hex digits, which is 56 bits. On any refusal
// `me` is left unchanged.
bool read_me(const char* text, Me& me) {
  if (text == nullptr) return false;
  const std::string_view digits = hex_digits(text);
  if (digits.size() != 14) return false;
  bool all_hex = false;
  const std::uint64_t bits = hex_value(digits, &all_hex);
  if (!all_hex) return false;
  me.bits = bits;
  return true;
}

namespace {

// "; <label>=n (0xN)" for every code of a small field, composed at compile time.
template <std::size_t N>
struct CodeItems {
  // Each item is built in a 32-byte scratch array. The spaces and brackets are written with no
  // limit, so a prefix plus two numbers must fit in kSize.
  static constexpr std::size_t kSize = 32;
  char text[N][kSize]{};
  std::size_t len[N]{};

  // Runs at compile time for the constexpr tables below. For code 11 with "; Type Code=" it
  // produces "; Type Code=11 (0xB)".
  constexpr explicit CodeItems(std::string_view prefix) {
    for (std::size_t code = 0; code < N; ++code) {
      char item[kSize]{};
      char* out = item;
      for (const char c : prefix) *out++ = c;
      out = num::put_dec(out, item + kSize, static_cast<long long>(code));
      *out++ = ' ';
      *out++ = '(';
      out = num::put_code(out, item + kSize, code);
      *out++ = ')';
      // The length is stored because operator[] returns a string_view of exactly len characters
      // rather than relying on a terminator.
      len[code] = static_cast<std::size_t>(out - item);
      for (std::size_t i = 0; i < len[code]; ++i) text[code][i] = item[i];
    }
  }
  // Does not check `code`; type_code_item and subtype_item check it against N before indexing.
  std::string_view operator[](unsigned code) const { return {text[code], len[code]}; }
};

constexpr CodeItems<32> kTypeCodeItems("; Type Code=");
constexpr CodeItems<8> kSubtypeItems("; Subtype Code=");

}  // namespace

// Type codes of 32 or more append nothing.
void type_code_item(DecodeText& t, unsigned tc) {
  if (tc < 32) t.append(kTypeCodeItems[tc]);
}

void subtype_item(DecodeText& t, unsigned st) {
  if (st < 8) t.append(kSubtypeItems[st]);
}

// set replaces any text already written, so this call produces the whole result.
void unknown_register(DecodeText& t, unsigned tc, bool with_subtype, unsigned st) {
  t.set("Register=Unknown");
  type_code_item(t, tc);
  if (with_subtype) subtype_item(t, st);
}

// `imf` may be null, in which case only the text is written.
void imf_item(DecodeText& t, bool bit, short* imf) {
  t.append(bit ? "; IMF=Mode A (0x1)" : "; IMF=Address (0x0)");
  if (imf) *imf = bit ? 1 : 0;
}

// altitude_code moves the upper six bits up one place, leaving a zero M bit: 0xC38 becomes 0x1838
// before ModeSACtoAlt converts it.
void altitude_item(DecodeText& t, unsigned field12) {
  Piece().s("; Altitude=").dec(ModeSACtoAlt(altitude_code(field12), kAltFormatModeS)).s("ft").paren_raw(field12).to(t);
}

void identification_items(DecodeText& t, const Me& me, unsigned tc) {
  // Type code 4 carries set A, 3 set B, 2 set C, 1 set D.
  t.append(ADS_B_Emitter_Category_260B(me(6, 8), static_cast<char>('E' - tc)));
  unsigned short codes[8];
  // Eight 6-bit character codes at ME 9-14, 15-20, and so on up to 51-56.
  for (int i = 0; i < 8; ++i) codes[i] = static_cast<unsigned short>(me(9 + 6 * i, 14 + 6 * i));
  t.append("; Aircraft ID=\"").append(Character_Decode(codes, 8)).append("\"");
}

// lat_pair[f] and lon_pair[f] hold the position for this message's own parity after the pair is
// decoded. A nonzero result from Position_Global_Decode still counts as a formed pair, so the
// function returns true with NA items.
bool position_items(DecodeText& t, CprFramePair& held, int f, std::uint32_t lat, std::uint32_t lon, int nb,
                    int kind) {
  double lat_pair[2], lon_pair[2];
  if (!pair_cpr_frame(held, f, static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon), lat_pair,
                      lon_pair)) {
    not_available_items(t, lat, lon);
    return false;
  }
  if (Position_Global_Decode(f, lat_pair, lon_pair, nb, kind) == 0) {
    degrees_item(t, "Latitude", lat_pair[f], lat);
    degrees_item(t, "Longitude", lon_pair[f], lon);
  } else {
    not_available_items(t, lat, lon);
  }
  return true;
}

namespace {

constexpr FlagItem kEwDirection{"E/W Direction", "East", "West"};
constexpr FlagItem kNsDirection{"N/S Direction", "North", "South"};
constexpr FlagItem kHeadingStatus{"Heading Status", "Data Not Available", "Data Available"};
constexpr FlagItem kAirspeedType{"Airspeed Type", "Indicated", "True"};
constexpr FlagItem kVerticalRateSign{"Vertical Rate Sign", "Up", "Down"};
constexpr FlagItem kDiffSignGroundSpeed{"Diff from Baro Alt Sign", "Geometric above Barometric",
                                        "Geometric below Barometric"};
constexpr FlagItem kDiffSignAirspeed{"Diff from Barometric Alt Sign", "Geometric above Barometric",
                                     "Geometric below Barometric"};

// Velocity-type value of 10 bits with speed factor k: "No Info", "(v-1)*k kts" or ">1021.5*k kts".
void speed_item(DecodeText& t, std::string_view name, unsigned v, unsigned k) {
  Piece p;
  p.label(name);
  // Code 0 means no information and 1023 is the open upper end. Otherwise the value is (v-1)*k, so
  // v=101 gives 100kts, or 400kts when k is 4.
  if (v == 0) p.s("No Info (0x0)");
  else if (v == 1023) p.s(">").fixed(1021.5 * k, 1).s("kts (0x3FF)");
  else p.dec(static_cast<long>(v - 1) * k).s("kts").paren_raw(v);
  p.to(t);
}

// "; Heading=243.9843750\xB0 (0x2B6)" of a 10-bit airspeed-message heading.
void airspeed_heading_item(DecodeText& t, unsigned v) {
  Piece().s("; Heading=").fixed(v * 0.3515625, 7).s(kDegree).paren_raw(v).to(t);
}

}  // namespace

void velocity_speed_items(DecodeText& t, const Me& me, unsigned subtype) {
  // Subtypes 2 and 4 use fourfold steps; any other subtype uses steps of 1.
  const unsigned k = (subtype == 2 || subtype == 4) ? 4 : 1;
  if (is_ground_speed(subtype)) {
    flag(t, kEwDirection, me.bit(14));
    speed_item(t, "E/W Velocity", me(15, 24), k);
    flag(t, kNsDirection, me.bit(25));
    speed_item(t, "N/S Velocity", me(26, 35), k);
  } else {
    flag(t, kHeadingStatus, me.bit(14));
    airspeed_heading_item(t, me(15, 24));
    flag(t, kAirspeedType, me.bit(25));
    speed_item(t, "Airspeed", me(26, 35), k);
  }
}

void vertical_rate_items(DecodeText& t, const Me& me) {
  flag(t, kVerticalRateSign, me.bit(37));
  const unsigned v = me(38, 46);
  // Codes 0 and 511 have fixed texts. Other codes step by 64: v=11 gives 640ft/min.
  if (v == 0) {
    t.append("; Vertical Rate=No Info (0x0)");
  } else if (v == 511) {
    t.append("; Vertical Rate=>32608ft/min (0x1FF)");
  } else {
    Piece().s("; Vertical Rate=").dec(static_cast<long>(v - 1) * 64).s("ft/min").paren_raw(v).to(t);
  }
}

void baro_difference_items(DecodeText& t, const Me& me, unsigned subtype) {
  // Ground-speed subtypes and airspeed subtypes word the sign label differently.
  flag(t, is_ground_speed(subtype) ? kDiffSignGroundSpeed : kDiffSignAirspeed, me.bit(49));
  t.append(Diff_Baro_Altitude_260B(me(50, 56)));
}

}  // namespace es

// Resets only the three decoders' own memory; the shared state words are reset elsewhere.
void reset_es_memory_to_load() {
  es::reset_260b_memory();
  es::reset_tisb_memory();
  es::reset_260a_memory();
}

}  // namespace codec
