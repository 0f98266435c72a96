/*
 * Exported entry points that turn a raw Mode S reply text into DF, bits 6-8, address, II and a
 * decoded ME text, or decode a given ME or MB field directly. Every export checks the abort flag
 * first and returns -1003 when it is set. The conversion path runs Parse_Trans_MS_DF_Reply, splits
 * its result into the shared codec::parsed_fields slots, stores the CPR reference position in
 * shared codec state, and passes slot 4 to the chosen ME decoder. Each decoder returns its own
 * static text, which is copied into the caller's buffer within the sizes set below.
 */
#include <cstring>

#include "driver/codec/bits.h"
#include "driver/codec/codec_exports.h"
#include "driver/codec/commb.h"
#include "driver/codec/es_decoders.h"
#include "driver/codec/parsed_fields.h"
#include "driver/codec/reply_codec.h"
#include "driver/codec/state.h"
#include "driver/testsys/abort_flag.h"

namespace {

// Return codes: -1003 when the abort flag is set; -1005 when the reply text does not decode.
constexpr long kAborted = -1003;
constexpr long kInvalidFirstParameter = -1005;
// Sizes callers must provide, as the API states them.
constexpr std::size_t kDecodeTextSize = 2048;
// Capacity assumed for the caller's aa buffer, so at most 39 address characters are copied.
constexpr std::size_t kAddressTextSize = 40;
// Value written to imf when nothing was decoded, and the starting imf value when the caller passes
// no imf pointer.
constexpr short kNoImf = 2;

// Copies at most capacity - 1 characters and always terminates dst. A null dst does nothing and a
// null src yields an empty string. For example, a 50-character source into capacity 40 keeps the
// first 39 characters.
void copy_text(char* dst, const char* src, std::size_t capacity) {
  if (!dst) return;
  const std::size_t n = src ? strnlen(src, capacity - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Optional outputs: a null pointer means the caller does not want that value.
void put(short* out, short value) {
  if (out) *out = value;
}

// s must not be null; s[1] is read only when s[0] is '0', because of the short-circuit.
bool has_hex_prefix(const char* s) { return s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }

enum class MeDecoder { Adsb, Tisb, Adsr };

// Only the TIS-B and ADS-R decoders receive imf; the ADS-B decoder neither reads nor changes it.
const char* decode_me(MeDecoder which, short df, unsigned short bit6_8, const char* me, short* imf) {
  switch (which) {
    case MeDecoder::Tisb:
      return codec::Parse_Trans_MS_ME_Field_TISB(df, bit6_8, me, imf);
    case MeDecoder::Adsr:
      return codec::Parse_Trans_MS_ME_Field_ADSR(df, bit6_8, me, imf);
    case MeDecoder::Adsb:
      break;
  }
  return codec::Parse_Trans_MS_ME_Field_260B(df, bit6_8, me);
}

// What every conversion shares: the reply decoded and split into DF, bits 6-8, address and
// II. False (outputs set to their "nothing decoded" values) when the reply does not decode.
struct ReplyFields {
  short df;
  short bit6_8;
};

// On failure every output is filled and false is returned. On success fields, df and bit6_8 are
// set from the first two slots, and aa and ii from slots 2 and 3. ME_field and imf are left to the
// caller, which reads slot 4 itself.
bool split_reply(const char* data_raw, short* df, short* bit6_8, char* aa, short* ii, char* ME_field,
                 short* imf, ReplyFields& fields) {
  const char* reply = codec::Parse_Trans_MS_DF_Reply(data_raw ? data_raw : "");
  // "--" is what the reply parser returns for a reply it could not decode, so it is copied into aa
  // and ME_field unchanged.
  if (std::strcmp(reply, "--") == 0) {
    put(df, 0);
    put(bit6_8, 0);
    copy_text(aa, "--", kAddressTextSize);
    put(ii, 0);
    copy_text(ME_field, "--", kDecodeTextSize);
    put(imf, kNoImf);
    return false;
  }
  // Fills the shared codec::parsed_fields. The later reads of parsed_fields[4] in the callers
  // depend on no other split running between this call and those reads.
  codec::Split_Parsed_Fields(reply);
  const auto& slot = codec::parsed_fields;
  fields.df = static_cast<short>(codec::leading_decimal(slot[0]));
  fields.bit6_8 = static_cast<short>(codec::leading_decimal(slot[1]));
  put(df, fields.df);
  put(bit6_8, fields.bit6_8);
  // The address is copied without a "0x" prefix, so "0x4840D6" is stored as "4840D6".
  copy_text(aa, has_hex_prefix(slot[2]) ? slot[2] + 2 : slot[2], kAddressTextSize);
  // Slot 3 is a code of the reply text: "0x" and at most two hex digits.
  if (has_hex_prefix(slot[3]))
    put(ii, static_cast<short>(static_cast<unsigned short>(codec::hex_value(slot[3] + 2))));
  return true;
}

long convert_and_decode(MeDecoder which, const char* data_raw, short* df, short* bit6_8, char* aa, short* ii,
                        char* ME_field, short* imf, double longitude, double latitude) {
  // The reference position is stored before the decoder runs, because surface CPR decoding reads
  // it from shared state.
  if (quorvin::aborted()) return kAborted;
  ReplyFields fields;
  if (!split_reply(data_raw, df, bit6_8, aa, ii, ME_field, imf, fields)) return kInvalidFirstParameter;
  codec::cpr_reference_longitude = longitude;
  codec::cpr_reference_latitude = latitude;
  short imf_value = imf ? *imf : kNoImf;
  copy_text(ME_field,
            decode_me(which, fields.df, static_cast<unsigned short>(fields.bit6_8), codec::parsed_fields[4],
                      &imf_value),
            kDecodeTextSize);
  put(imf, imf_value);
  return 0;
}

// The imf a decoder produces is dropped here. A null ME_field is decoded as an empty string.
long parse_me(MeDecoder which, short df, short bit6_8, const char* ME_field, char* parsed_data) {
  if (quorvin::aborted()) return kAborted;
  short imf_discarded = kNoImf;
  copy_text(
      parsed_data,
      decode_me(which, df, static_cast<unsigned short>(bit6_8), ME_field ? ME_field : "", &imf_discarded),
      kDecodeTextSize);
  return 0;
}

}  // namespace

// Stores the reference that later surface-position decodes use to pick the latitude hemisphere and
// the longitude quadrant.
long Quorvin2_Set_SurfacePos_Reference(double longitude, double latitude) {
  if (quorvin::aborted()) return kAborted;
  codec::cpr_reference_longitude = longitude;
  codec::cpr_reference_latitude = latitude;
  return 0;
}

long Quorvin2_ADS_B_Convert_Raw_To_Fields(char* data_raw, short* df, short* bit6_8, char* aa, short* ii,
                                          char* ME_field, double longitude, double latitude) {
  return convert_and_decode(MeDecoder::Adsb, data_raw, df, bit6_8, aa, ii, ME_field, nullptr, longitude,
                            latitude);
}

long Quorvin2_TIS_B_Convert_Raw_To_Fields(char* data_raw, short* df, short* bit6_8, char* aa, short* ii,
                                          char* ME_field, short* imf, double longitude, double latitude) {
  return convert_and_decode(MeDecoder::Tisb, data_raw, df, bit6_8, aa, ii, ME_field, imf, longitude,
                            latitude);
}

long Quorvin2_ADS_R_Convert_Raw_To_Fields(char* data_raw, short* df, short* bit6_8, char* aa, short* ii,
                                          char* ME_field, short* imf, double longitude, double latitude) {
  return convert_and_decode(MeDecoder::Adsr, data_raw, df, bit6_8, aa, ii, ME_field, imf, longitude,
                            latitude);
}

// Like the conversions, but ME_field receives the undecoded slot 4 text and no reference position
// is stored.
long Quorvin2_ADS_B_Convert_Raw(char* data_raw, short* df, short* bit6_8, char* aa, short* ii,
                                char* ME_field) {
  if (quorvin::aborted()) return kAborted;
  ReplyFields fields;
  if (!split_reply(data_raw, df, bit6_8, aa, ii, ME_field, nullptr, fields)) return kInvalidFirstParameter;
  copy_text(ME_field, codec::parsed_fields[4], kDecodeTextSize);
  return 0;
}

long Quorvin2_Parse_MS_ME_Field_ADSB(short df, short bit6_8, char* ME_field, char* parsed_data) {
  return parse_me(MeDecoder::Adsb, df, bit6_8, ME_field, parsed_data);
}

long Quorvin2_Parse_MS_ME_Field_TISB(short df, short bit6_8, char* ME_field, char* parsed_data) {
  return parse_me(MeDecoder::Tisb, df, bit6_8, ME_field, parsed_data);
}

long Quorvin2_Parse_MS_ME_Field_ADSR(short df, short bit6_8, char* ME_field, char* parsed_data) {
  return parse_me(MeDecoder::Adsr, df, bit6_8, ME_field, parsed_data);
}

// Decodes an MB field by its BDS number; a null MB_field is decoded as "".
long Quorvin2_Parse_MS_MB_Field_GICB(short bds, char* MB_field, char* parsed_data) {
  if (quorvin::aborted()) return kAborted;
  copy_text(parsed_data, codec::Parse_Trans_MS_MB_Field(bds, MB_field ? MB_field : ""), kDecodeTextSize);
  return 0;
}
