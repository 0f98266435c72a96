#include "driver/codec/es_common.h"

#include "driver/codec/bits.h"
#include "driver/codec/commb_values.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/es_subfields.h"
#include "driver/codec/es_text.h"

namespace codec {

namespace es {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void not_available_items(DecodeText& t, std::uint32_t lat, std::uint32_t lon) {
  t.append("; Latitude=NA");
  paren_raw(t, lat);
  t.append("; Longitude=NA");
  paren_raw(t, lon);
}

void degrees_item(DecodeText& t, std::string_view name, double value, std::uint32_t raw) {
  label(t, name);
  append_fixed(t, value, 6);
  t.append(kDegree);
  paren_raw(t, raw);
}

}  // namespace

bool read_me(const char* text, Me& me) {
  if (text == nullptr) return false;
  const std::string_view digits = hex_digits(text);
  if (digits.size() != 14) return false;
  std::uint64_t bits = 0;
  for (const char c : digits) {
    const int v = hex_value(c);
    if (v < 0) return false;
    bits = (bits << 4) | static_cast<unsigned>(v);
  }
  me.bits = bits;
  return true;
}

void type_code_item(DecodeText& t, unsigned tc) {
  label(t, "Type Code");
  append_dec(t, tc);
  paren_raw(t, tc);
}

void subtype_item(DecodeText& t, unsigned st) {
  label(t, "Subtype Code");
  append_dec(t, st);
  paren_raw(t, st);
}

void unknown_register(DecodeText& t, unsigned tc, bool with_subtype, unsigned st) {
  t.set("Register=Unknown");
  type_code_item(t, tc);
  if (with_subtype) subtype_item(t, st);
}

void imf_item(DecodeText& t, bool bit, short* imf) {
  t.append(bit ? "; IMF=Mode A (0x1)" : "; IMF=Address (0x0)");
  if (imf) *imf = bit ? 1 : 0;
}

void altitude_item(DecodeText& t, unsigned field12) {
  label(t, "Altitude");
  append_dec(t, ModeSACtoAlt(altitude_code(field12), kAltFormatModeS));
  t.append("ft");
  paren_raw(t, field12);
}

void identification_items(DecodeText& t, const Me& me, unsigned tc) {
  // Type code 4 carries set A, 3 set B, 2 set C, 1 set D.
  t.append(ADS_B_Emitter_Category_260B(me(6, 8), static_cast<char>('E' - tc)));
  unsigned short codes[8];
  for (int i = 0; i < 8; ++i) codes[i] = static_cast<unsigned short>(me(9 + 6 * i, 14 + 6 * i));
  t.append("; Aircraft ID=\"").append(Character_Decode(codes, 8)).append("\"");
}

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

void speed_item(DecodeText& t, std::string_view name, unsigned v, unsigned k) {
  label(t, name);
  if (v == 0) {
    t.append("No Info (0x0)");
  } else if (v == 1023) {
    t.append(">");
    append_fixed(t, 1021.5 * k, 1);
    t.append("kts (0x3FF)");
  } else {
    append_dec(t, static_cast<long>(v - 1) * k);
    t.append("kts");
    paren_raw(t, v);
  }
}

void vertical_rate_item(DecodeText& t, unsigned v) {
  if (v == 0) {
    t.append("; Vertical Rate=No Info (0x0)");
  } else if (v == 511) {
    t.append("; Vertical Rate=>32608ft/min (0x1FF)");
  } else {
    label(t, "Vertical Rate");
    append_dec(t, static_cast<long>(v - 1) * 64);
    t.append("ft/min");
    paren_raw(t, v);
  }
}

void airspeed_heading_item(DecodeText& t, unsigned v) {
  label(t, "Heading");
  append_fixed(t, v * 0.3515625, 7);
  t.append(kDegree);
  paren_raw(t, v);
}

}  // namespace es

void reset_es_memory_to_load() {
  es::reset_260b_memory();
  es::reset_tisb_memory();
  es::reset_260a_memory();
}

}  // namespace codec
