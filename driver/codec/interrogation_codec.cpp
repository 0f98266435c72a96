/*
 * Encodes and decodes Mode S uplink interrogations through one table of formats. Each table entry
 * gives the bit spans that record fields go into when encoding, and the item table used when
 * decoding. Both directions work on the persistent words in interrogation_words, chosen by the
 * entry's word_set. As a result, a decode leaves its message as the starting word for the next
 * encode of that set, and an encode overwrites only the spans it sets.
 */
#include "driver/codec/interrogation_codec.h"

#include <cstring>

#include "driver/codec/bits.h"
#include "driver/codec/decode_text.h"
#include "driver/codec/field_items.h"

namespace codec {

namespace {

constexpr FieldItem kUf0[] = {{"RL", 9, 9, F::Decimal}, {"AQ", 14, 14, F::Decimal}, {"BD", 15, 22, F::Hex}};
constexpr FieldItem kUf4[] = {
    {"PC", 6, 8, F::Hex}, {"RR", 9, 13, F::Hex}, {"DI", 14, 16, F::Hex}, {"SD", 17, 32, F::Hex}};
constexpr FieldItem kUf11[] = {{"PR", 6, 9, F::Hex}, {"IC", 10, 13, F::Hex}, {"CL", 14, 16, F::Hex}};
constexpr FieldItem kUf16[] = {
    {"RL", 9, 9, F::Decimal}, {"AQ", 14, 14, F::Decimal}, {"MU", 33, 88, F::Bits56}};
constexpr FieldItem kUf20[] = {{"PC", 6, 8, F::Hex},
                               {"RR", 9, 13, F::Hex},
                               {"DI", 14, 16, F::Hex},
                               {"SD", 17, 32, F::Hex},
                               {"MA", 33, 88, F::Bits56}};

struct UplinkFormat {
  unsigned uf;
  int word_set;  // UF 4/5 and UF 20/21 share one set each
  bool is_long;
  std::span<const FieldItem> items;
  // These are the encode spans for fields->field[0..3], in order. An empty span means that record
  // field is not used.
  BitSpan field[4];
  bool text;  // MU/MA 33-88
};

constexpr BitSpan kPc{6, 8}, kRr{9, 13}, kDi{14, 16}, kSd{17, 32};

constexpr UplinkFormat kUplinkFormats[] = {
    {0, 0, false, kUf0, {{9, 9}, {14, 14}, {15, 22}, {}}, false},
    {4, 1, false, kUf4, {kPc, kRr, kDi, kSd}, false},
    {5, 1, false, kUf4, {kPc, kRr, kDi, kSd}, false},
    {11, 2, false, kUf11, {{6, 9}, {10, 13}, {14, 16}, {}}, false},
    {16, 3, true, kUf16, {{9, 9}, {14, 14}, {}, {}}, true},
    {20, 4, true, kUf20, {kPc, kRr, kDi, kSd}, true},
    {21, 4, true, kUf20, {kPc, kRr, kDi, kSd}, true},
};

const UplinkFormat* find_uplink_format(long uf) {
  for (const auto& f : kUplinkFormats)
    if (static_cast<long>(f.uf) == uf) return &f;
  return nullptr;
}

constexpr std::size_t kShortData = 7;
constexpr std::size_t kLongData = 21;

// These words are kept across calls. An encode writes only the UF, the used fields, the AP when an
// address is given, and MU/MA, so every other bit keeps what the last encode or decode of that set
// left there.
HexBits interrogation_words[5];
char encoded_interrogation_text[112];
char decoded_interrogation_text[112];

}  // namespace

const char* Parse_Config_MS_UF_Interrogation(const ModeSFieldSet* fields, const unsigned long* address,
                                             char* data) {
  DecodeText out(encoded_interrogation_text, sizeof encoded_interrogation_text);
  const UplinkFormat* format = fields ? find_uplink_format(fields->format) : nullptr;
  if (!format) return "--";
  HexBits& words = interrogation_words[format->word_set];

  words.set_field(1, 5, format->uf);
  for (int i = 0; i < 4; ++i)
    if (format->field[i].used())
      words.set_field(format->field[i].first, format->field[i].last, fields->field[i]);
  // AP follows the data, in bits 33-56 of a short interrogation and bits 89-112 of a long one. A
  // null address leaves the previous AP in place.
  const int ap_first = format->is_long ? 89 : 33;
  if (address) words.set_field(ap_first, ap_first + 23, *address & 0xFFFFFF);
  if (format->text) {
    // The value stays zero when data is null, so MU/MA is cleared.
    std::uint64_t value = 0;
    if (data) {
      const std::string_view d = hex_digits(data);
      // The digits are moved to the start of the caller's buffer so that pad_string works on the
      // bare digits.
      if (d.data() != data) std::memmove(data, d.data(), d.size() + 1);
      pad_string(14, data, 0);  // leading zeros; a longer text keeps its last 14 digits
      value = HexBits(data).field(1, 56);
    }
    words.set_field(33, 88, value);
  }

  char digits[kLongData + 1];
  // Writing starts at bit 5, which drops the first four bits. Seven digits cover bits 5-32 and 21
  // digits cover bits 5-88, which leaves AP out.
  words.write_hex(digits, 5, static_cast<int>(format->is_long ? kLongData : kShortData));
  out.set(digits);
  return out.c_str();
}

const char* Parse_Read_MS_UF_Interrogation(short format_number, char* data) {
  DecodeText out(decoded_interrogation_text, sizeof decoded_interrogation_text);
  const std::string_view d = hex_digits(data);
  if (d.size() != kShortData && d.size() != kLongData) return "--";

  // The first four bits and AP read as zero.
  char message[29];
  // The leading "0" supplies the four dropped bits and "000000" supplies a zero AP. Seven digits
  // become a 14-digit, 56-bit message, and 21 digits become a 28-digit, 112-bit one. The array
  // holds 1 + 21 + 6 digits plus the NUL.
  message[0] = '0';
  std::memcpy(message + 1, d.data(), d.size());
  std::memcpy(message + 1 + d.size(), "000000", 7);
  // The rewrite, NUL included, happens before the format is looked up, so data is changed even
  // when the format is unknown.
  std::memcpy(data, message, d.size() + 8);

  const UplinkFormat* format = find_uplink_format(format_number);
  if (!format) return "--";
  const bool length_matches = (d.size() == kLongData) == format->is_long;
  HexBits& words = interrogation_words[format->word_set];
  // When the length does not fit the format, the items decode from a default HexBits, and that
  // word also replaces the set's stored word.
  words = length_matches ? HexBits(message) : HexBits();
  append_items(out, format->items, words);
  return out.c_str();
}

void reset_interrogation_words_to_load() {
  for (auto& w : interrogation_words) w = HexBits();
}

}  // namespace codec
