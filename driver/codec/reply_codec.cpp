/*
 * Decodes Mode S downlink replies into labelled items and encodes replies from a field set, both
 * driven by one table that gives each DF its items, its length and, if encodable, where each
 * encoder argument goes. A decode stores the word set it read in reply_words for its DF. An encode
 * overwrites only the packed spans of that same set, so unpacked bits carry over from whichever
 * call last touched the format. Each direction has its own static text buffer, so one call's
 * result survives a call of the other.
 */
#include "driver/codec/reply_codec.h"

#include <climits>
#include <cstring>

#include "driver/codec/bits.h"
#include "driver/codec/decode_text.h"
#include "driver/codec/field_items.h"

namespace codec {

namespace {

// Bits are numbered from 1 at the reply's first bit, and the order of the items here is the order
// of the decoded text.
constexpr FieldItem kDf0[] = {{"DF", 1, 5, F::Decimal}, {"VS", 6, 6, F::Decimal}, {"CC", 7, 7, F::Decimal},
                              {"SL", 9, 11, F::Hex},    {"RI", 14, 17, F::Hex},   {"AC", 20, 32, F::Altitude},
                              {"AP", 33, 56, F::Hex}};
constexpr FieldItem kDf4[] = {{"DF", 1, 5, F::Decimal}, {"FS", 6, 8, F::Hex},        {"DR", 9, 13, F::Hex},
                              {"UM", 14, 19, F::Hex},   {"AC", 20, 32, F::Altitude}, {"AP", 33, 56, F::Hex}};
constexpr FieldItem kDf5[] = {{"DF", 1, 5, F::Decimal}, {"FS", 6, 8, F::BareHex},    {"DR", 9, 13, F::Hex},
                              {"UM", 14, 19, F::Hex},   {"ID", 20, 32, F::Identity}, {"AP", 33, 56, F::Hex}};
constexpr FieldItem kDf11[] = {
    {"DF", 1, 5, F::Decimal}, {"CA", 6, 8, F::BareHex}, {"AA", 9, 32, F::Address}, {"II", 53, 56, F::Hex}};
constexpr FieldItem kDf16[] = {
    {"DF", 1, 5, F::Decimal},    {"VS", 6, 6, F::Decimal},  {"SL", 9, 11, F::Hex},  {"RI", 14, 17, F::Hex},
    {"AC", 20, 32, F::Altitude}, {"MV", 33, 88, F::Bits56}, {"AP", 89, 112, F::Hex}};
constexpr FieldItem kDf17[] = {{"DF", 1, 5, F::Decimal},
                               {"CA", 6, 8, F::BareHex},
                               {"AA", 9, 32, F::Address},
                               {"II", 109, 112, F::Hex},
                               {"ME", 33, 88, F::Bits56}};
constexpr FieldItem kDf20[] = {
    {"DF", 1, 5, F::Decimal},    {"FS", 6, 8, F::Hex},      {"DR", 9, 13, F::Hex},  {"UM", 14, 19, F::Hex},
    {"AC", 20, 32, F::Altitude}, {"MB", 33, 88, F::Bits56}, {"AP", 89, 112, F::Hex}};
constexpr FieldItem kDf21[] = {
    {"DF", 1, 5, F::Decimal},    {"FS", 6, 8, F::Hex},      {"DR", 9, 13, F::Hex},  {"UM", 14, 19, F::Hex},
    {"ID", 20, 32, F::Identity}, {"MB", 33, 88, F::Bits56}, {"AP", 89, 112, F::Hex}};

// Where the encoder packs each argument of a format.
struct Packing {
  // An empty span ({}) is skipped by the encoder: DF 0 uses all four spans, DF 4, 5, 16, 20 and 21
  // use three, and DF 11 and 17 use two.
  BitSpan field[4];  // fields 1-4 of the field set
  // Set only where field[3] is an empty span, so the fourth argument is packed once, as its Grey
  // form.
  bool identity;     // field 4 is a 12-bit identity code for ID 20-32
  BitSpan address;   // AP or AA
  bool altitude;     // AC 20-32
  bool text;         // MV/ME/MB 33-88
};

struct ReplyFormat {
  unsigned df;
  bool is_long;
  std::span<const FieldItem> items;
  bool encodable;
  Packing packing;
};

constexpr BitSpan kFs{6, 8}, kDr{9, 13}, kUm{14, 19}, kCa{6, 8};
constexpr BitSpan kShortAp{33, 56}, kLongAp{89, 112}, kAa{9, 32};

// DF 18 and 19 decode with the DF 17 items but are not encodable, and their packing stays empty.
// DF 0 packs bits 6, 7, 9-11 and 14-17, so bits 8, 12-13 and 18-19 keep what the last reply held.
constexpr ReplyFormat kReplyFormats[] = {
    {0, false, kDf0, true, {{{6, 6}, {7, 7}, {9, 11}, {14, 17}}, false, kShortAp, true, false}},
    {4, false, kDf4, true, {{kFs, kDr, kUm, {}}, false, kShortAp, true, false}},
    {5, false, kDf5, true, {{kFs, kDr, kUm, {}}, true, kShortAp, false, false}},
    {11, false, kDf11, true, {{kCa, {53, 56}, {}, {}}, false, kAa, false, false}},
    {16, true, kDf16, true, {{{6, 6}, {9, 11}, {14, 17}, {}}, false, kLongAp, true, true}},
    {17, true, kDf17, true, {{kCa, {109, 112}, {}, {}}, false, kAa, false, true}},
    {18, true, kDf17, false, {}},
    {19, true, kDf17, false, {}},
    {20, true, kDf20, true, {{kFs, kDr, kUm, {}}, false, kLongAp, true, true}},
    {21, true, kDf21, true, {{kFs, kDr, kUm, {}}, true, kLongAp, false, true}},
};

// A linear search that returns nullptr for any DF not listed, which both entry points turn into
// "--".
const ReplyFormat* find_reply_format(unsigned df) {
  for (const auto& f : kReplyFormats)
    if (f.df == df) return &f;
  return nullptr;
}

// A short reply is 56 bits and a long one is 112.
constexpr int kShortDigits = 14;
constexpr int kLongDigits = 28;

// One word set per downlink format number, shared by the decoder and the encoder.
HexBits reply_words[22];
// The last altitude code the encoder had written; never cleared.
char altitude_code_text[8];

char decoded_reply_text[112];
char encoded_reply_text[112];

// Drops a leading "0x" in place when the text holds one anywhere, as the field rule says.
void drop_prefix_in_place(char* text) {
  // Moving size()+1 bytes also carries the byte after the digits, which is the terminator when the
  // digits end the text.
  const std::string_view d = hex_digits(text);
  if (d.data() != text) std::memmove(text, d.data(), d.size() + 1);
}

}  // namespace

const char* Parse_Trans_MS_DF_Reply(const char* reply) {
  DecodeText out(decoded_reply_text, sizeof decoded_reply_text);
  const std::string_view digits = hex_digits(reply);
  // Only the two whole-reply lengths pass. The DF then comes from bits 1-5, so any value 0-31 can
  // appear and find_reply_format screens it.
  if (digits.size() != kShortDigits && digits.size() != kLongDigits) return "--";
  const HexBits read(digits);
  const ReplyFormat* format = find_reply_format(static_cast<unsigned>(read.field(1, 5)));
  if (!format) return "--";
  // A reply whose length does not match its format, such as DF 17 in 14 digits, clears that
  // format's word set instead of storing it. Its items are then written from zeros.
  const bool length_matches = (digits.size() == kLongDigits) == format->is_long;
  HexBits& words = reply_words[format->df];
  words = length_matches ? read : HexBits();
  append_items(out, format->items, words);
  return out.c_str();
}

const char* Parse_Inter_MS_DF_Reply(const ModeSFieldSet* fields, const unsigned long* address,
                                    const long* altitude, char* data) {
  DecodeText out(encoded_reply_text, sizeof encoded_reply_text);
  if (!fields) return "--";
  const ReplyFormat* format = fields->format < 22 ? find_reply_format(fields->format) : nullptr;
  if (!format || !format->encodable) return "--";
  const Packing& p = format->packing;
  HexBits& words = reply_words[format->df];

  // Only the spans below are written, and every other bit keeps what the last decode or encode of
  // this DF left. For example, DF 11 keeps bits 33-52.
  words.set_field(1, 5, format->df);
  for (int i = 0; i < 4; ++i)
    if (p.field[i].used()) words.set_field(p.field[i].first, p.field[i].last, fields->field[i]);
  if (p.identity) words.set_field(20, 32, Code2Grey(fields->field[3]));
  // A null address leaves the previous AP or AA in place, and the mask keeps only its low 24 bits.
  if (address) words.set_field(p.address.first, p.address.last, *address & 0xFFFFFF);
  if (p.altitude) {
    // An altitude the code cannot express leaves the previous code in place, which is packed.
    if (altitude && *altitude >= INT_MIN && *altitude <= INT_MAX)
      Altitude_to_Hex(static_cast<int>(*altitude), altitude_code_text, kAltFormatModeS);
    // The code text is read back as a number, and its 13 bits are reversed before they are packed
    // into AC.
    const auto reversed = static_cast<std::uint32_t>(hex_value(altitude_code_text));
    words.set_field(20, 32, flipBits(reversed, 13));
  }
  if (p.text) {
    std::uint64_t value = 0;
    // Without data the field is packed as zero rather than kept.
    if (data) {
      drop_prefix_in_place(data);
      pad_string(kShortDigits, data,
                 0);  // short texts get leading zeros, long ones keep their last 14 digits
      value = HexBits(data).field(1, 56);
    }
    words.set_field(33, 88, value);
  }

  // Sized for the long form plus its terminator; a short reply writes only 14 digits.
  char digits[kLongDigits + 1];
  words.write_hex(digits, 1, format->is_long ? kLongDigits : kShortDigits);
  out.set(digits);
  return out.c_str();
}

// Also clears the remembered altitude code, which an encode without a usable altitude falls back
// on.
void reset_reply_words_to_load() {
  for (auto& w : reply_words) w = HexBits();
  std::memset(altitude_code_text, 0, sizeof altitude_code_text);
}

}  // namespace codec
