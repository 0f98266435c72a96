// TIS-B: coarse airborne positions (CF 3) and the fine formats (CF 2, 4, 5), with the IMF
// bit in place of some DO-260B fields, no containment-radius items and its own CPR memory.
#include "driver/codec/es_common.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/es_subfields.h"
#include "driver/codec/es_text.h"
#include "driver/codec/state.h"

namespace codec {

namespace {

using namespace es;

// Bit 0 reads "Geometric" and bit 1 reads "Barometric". fine_velocity shows ME bit 36 with this
// item and branches on the same bit.
constexpr FlagItem kGeometricFlag{"Geometric Flag", "Geometric", "Barometric"};
constexpr FlagItem kHeading{"Heading", "True", "Magnetic"};

// CPR frame memory is kept across calls, with one pair for each position kind so coarse, surface
// and fine airborne frames never mix. Only reset_tisb_memory clears them.
CprFramePair coarse_cpr_frames_tisb;
CprFramePair surface_cpr_frames_tisb;
CprFramePair airborne_cpr_frames_tisb;

void coarse_position(DecodeText& t, const Me& me, short* imf) {
  t.append("Register=TIS-B");
  imf_item(t, me.bit(1), imf);
  t.append(Surveillance_Status_260B(me(2, 3)));
  Piece().s("; SVID=(").dec(me(4, 7)).s(")").to(t);
  altitude_item(t, me(8, 19));
  t.append(me.bit(20) ? "; Gnd Track Status=Valid Data (0x1)" : "; Gnd Track Status=Invalid Data (0x0)");
  // The five-bit track is in 11.25° steps, so code 8 gives "90.0000°" followed by "(0x8)".
  Piece().s("; Gnd Track Angle=").fixed(me(21, 25) * 11.25, 4).s(kDegree).paren_raw(me(21, 25)).to(t);
  const unsigned gs = me(26, 31);
  // Codes 2 to 62 are 32-kt bands from (2gs-3)*16 up to (2gs-1)*16. For example, gs 2 gives
  // "16kts<=GS<48kts" and gs 62 gives "1936kts<=GS<1968kts", which meets the ">=1968kts" of code
  // 63.
  if (gs == 0) {
    t.append("; Gnd Speed=No Info (0x0)");
  } else if (gs == 1) {
    t.append("; Gnd Speed=<16kts (0x1)");
  } else if (gs == 63) {
    t.append("; Gnd Speed=>=1968kts (0x3F)");
  } else {
    Piece()
        .s("; Gnd Speed=")
        .dec((2 * static_cast<long>(gs) - 3) * 16)
        .s("kts<=GS<")
        .dec((2 * static_cast<long>(gs) - 1) * 16)
        .s("kts")
        .paren_raw(gs)
        .to(t);
  }
  flag(t, kCompactPositionReporting, me.bit(32));
  position_items(t, coarse_cpr_frames_tisb, me.bit(32), me(33, 44), me(45, 56), 12, kCprAirborne);
}

void no_position(DecodeText& t, const Me& me) {
  const unsigned field = me(9, 20);
  const bool has_altitude = altitude_code(field) != 0;
  // A type code 0 with no altitude is refused as an unknown register unless last_opstatus_subtype
  // is 0 or 1. fine_velocity sets it to 0 for ground-speed subtypes, so the result here depends on
  // the messages decoded before.
  if (!has_altitude && last_opstatus_subtype != 0 && last_opstatus_subtype != 1) {
    unknown_register(t, 0, false, 0);
    return;
  }
  t.append("Register=TIS-B; Type Code=0 (0x0); No Position Information");
  if (has_altitude) altitude_item(t, field);
}

void fine_surface_position(DecodeText& t, const Me& me, unsigned tc, short* imf) {
  t.append("Register=TIS-B");
  type_code_item(t, tc);
  t.append(Movement_260B(me(6, 12)));
  flag(t, kHeadingGndTrackStatus, me.bit(13));
  // The seven-bit heading is in 2.8125° steps, so code 32 gives 90.0000°.
  Piece().s("; Heading/Gnd Track=").fixed(me(14, 20) * 2.8125, 4).s(kDegree).paren_raw(me(14, 20)).to(t);
  imf_item(t, me.bit(21), imf);
  flag(t, kCompactPositionReporting, me.bit(22));
  position_items(t, surface_cpr_frames_tisb, me.bit(22), me(23, 39), me(40, 56), 17, kCprSurface);
}

void fine_airborne_position(DecodeText& t, const Me& me, unsigned tc, short* imf) {
  t.append("Register=TIS-B");
  type_code_item(t, tc);
  t.append(Surveillance_Status_260B(me(6, 7)));
  imf_item(t, me.bit(8), imf);
  altitude_item(t, me(9, 20));
  raw_item(t, "Reserved", me.bit(21));
  flag(t, kCompactPositionReporting, me.bit(22));
  position_items(t, airborne_cpr_frames_tisb, me.bit(22), me(23, 39), me(40, 56), 17, kCprAirborne);
}

void fine_velocity(DecodeText& t, const Me& me, short* imf) {
  const unsigned st = me(6, 8);
  // Only subtypes 1 to 4 are decoded. Any other subtype goes out as an unknown TC 19 register that
  // carries the subtype.
  if (st < 1 || st > 4) {
    unknown_register(t, 19, true, st);
    return;
  }
  const bool ground_speed = is_ground_speed(st);
  if (ground_speed) last_opstatus_subtype = 0;
  t.append("Register=TIS-B");
  type_code_item(t, 19);
  subtype_item(t, st);
  imf_item(t, me.bit(9), imf);
  t.append(Nav_Accuracy_Category_Position_260B(me(10, 13)));
  velocity_speed_items(t, me, st);
  const bool barometric = me.bit(36);
  flag(t, kGeometricFlag, barometric);
  vertical_rate_items(t, me);
  raw_item(t, "NIC Supplement A", me.bit(47));
  // With bit 36 clear, the message carries NACv, a SIL read with supplement 0, and then either
  // four reserved bits (ground speed) or the heading bit 55. With bit 36 set, it carries reserved
  // bit 48 and the baro difference items instead.
  if (!barometric) {
    t.append(Nav_Accuracy_Category_Velocity_260B(me(48, 50)));
    t.append(Source_Integrity_Level_260B(me(51, 52), 0));
    if (ground_speed) raw_item(t, "Reserved", me(53, 56));
    else flag(t, kHeading, me.bit(55));
  } else {
    raw_item(t, "Reserved", me.bit(48));
    baro_difference_items(t, me, st);
  }
}

void fine_message(DecodeText& t, const Me& me, short* imf) {
  const unsigned tc = me.type_code();
  switch (tc) {
    case 0: no_position(t, me); break;
    case 1: case 2: case 3: case 4:
      t.append("Register=TIS-B");
      type_code_item(t, tc);
      identification_items(t, me, tc);
      break;
    case 5: case 6: case 7: case 8: fine_surface_position(t, me, tc, imf); break;
    case 19: fine_velocity(t, me, imf); break;
    // Type codes 9 to 18 and 20 to 22 reach the fine airborne decoder through this branch; 23 and
    // above are refused.
    default:
      if (tc >= 23) unknown_register(t, tc, false, 0);
      else fine_airborne_position(t, me, tc, imf);  // 9-18, 20-22
      break;
  }
}

}  // namespace

const char* Parse_Trans_MS_ME_Field_TISB(short df, unsigned short bit6_8, const char* me_field, short* imf) {
  static char me_text_tisb[1024];
  DecodeText t(me_text_tisb, sizeof me_text_tisb);
  Me me;
  // Only DF 18 with CF 2 to 5 and a readable ME field is decoded; anything else returns kRefused.
  if (!read_me(me_field, me) || df != 18 || bit6_8 < 2 || bit6_8 > 5) return kRefused.data();
  short ignored;
  imf = imf_output(imf, ignored);
  // CF 3 always appends its register item, so it returns without the empty-text check.
  if (bit6_8 == 3) {
    coarse_position(t, me, imf);
    return me_text_tisb;
  }
  fine_message(t, me, imf);
  // For CF 4 the IMF output is set to 2 after decoding, whatever the decoders stored there.
  if (bit6_8 == 4) *imf = 2;
  if (t.empty()) return kRefused.data();
  return me_text_tisb;
}

namespace es {
void reset_tisb_memory() {
  coarse_cpr_frames_tisb = CprFramePair{};
  surface_cpr_frames_tisb = CprFramePair{};
  airborne_cpr_frames_tisb = CprFramePair{};
}
}  // namespace es

}  // namespace codec
