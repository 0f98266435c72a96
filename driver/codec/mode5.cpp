/*
 * Encodes and decodes Mode 5 level 1 replies (36-bit words, 9 hex digits) and level 2 reports
 * (received as 27 digits, encoded as 20). Placement tables say where each caller record field goes
 * when encoding, and FieldItem or L2Item tables describe the decoded items. The words l1_words
 * (one per group) and l2_word persist between calls. A decode stores the word it read, and an
 * encode overwrites only the spans it places. Latitude and longitude use a binary-weighted
 * position word, which Degrees_to_Hex and Calc_Decimal_to_Degree also convert on their own.
 */
#include "driver/codec/mode5.h"

#include <cmath>
#include <cstring>

#include "driver/codec/bits.h"
#include "driver/codec/decode_text.h"
#include "driver/codec/field_items.h"
#include "driver/codec/number_format.h"

namespace codec {

namespace {

// ---------------------------------------------------------------------------------------
// Level 1 replies

// Where record field k (after `format`) goes in the 36-bit word.
struct Placement {
  // Index into the caller's record after its format entry, read as fields[1 + field].
  std::uint8_t field;
  BitSpan bits;
};

struct L1Group {
  std::span<const Placement> placements;
  std::span<const FieldItem> items;
};

// Record field 0 is written into both DLY spans and field 1 into both DATA spans. The encoded MSB
// and LSB halves are therefore set from the same record values.
constexpr Placement kPlaceA[] = {{0, {1, 8}}, {1, {9, 18}}, {0, {19, 26}}, {1, {27, 36}}};
// Bit 33 is not placed, so on encode it keeps whatever the group's word last held.
constexpr Placement kPlaceBC[] = {{0, {1, 8}},   {1, {9, 20}},  {2, {21, 32}},
                                  {3, {34, 34}}, {4, {35, 35}}, {5, {36, 36}}};
constexpr Placement kPlaceD[] = {{0, {1, 8}},   {1, {9, 22}},  {2, {23, 33}},
                                 {3, {34, 34}}, {4, {35, 35}}, {5, {36, 36}}};

constexpr FieldItem kItemsA[] = {{"DLY_MSB", 1, 8, F::Hex},
                                 {"DATA_MSB", 9, 18, F::Hex},
                                 {"DLY_LSB", 19, 26, F::Hex},
                                 {"DATA_LSB", 27, 36, F::Hex}};
constexpr FieldItem kItemsB[] = {{"DLY", 1, 8, F::Hex},        {"MODE1", 9, 20, F::Octal4},
                                 {"MODE2", 21, 32, F::Octal4}, {"X", 34, 34, F::Decimal},
                                 {"ID", 35, 35, F::Decimal},   {"EMERG", 36, 36, F::Decimal}};
constexpr FieldItem kItemsC[] = {{"DLY", 1, 8, F::Hex},        {"MODE3", 9, 20, F::Octal4},
                                 {"MODEC", 21, 32, F::Octal4}, {"X", 34, 34, F::Decimal},
                                 {"ID", 35, 35, F::Decimal},   {"EMERG", 36, 36, F::Decimal}};
constexpr FieldItem kItemsD[] = {{"DLY", 1, 8, F::Hex},      {"PIN", 9, 22, F::Hex},
                                 {"NAT", 23, 33, F::Hex},    {"X", 34, 34, F::Decimal},
                                 {"ID", 35, 35, F::Decimal}, {"EMERG", 36, 36, F::Decimal}};

// Groups 0 to 3, as returned by l1_group.
constexpr L1Group kGroups[] = {
    {kPlaceA, kItemsA}, {kPlaceBC, kItemsB}, {kPlaceBC, kItemsC}, {kPlaceD, kItemsD}};

// Group index of a format: 0-3 for A-D, -1 when the format has none.
int l1_group(long format) {
  // Formats 10 to 15 have no group, and formats 16 to 23 repeat the groups of 0 to 7. For example,
  // format 4 maps to group 3 and format 17 to group 1.
  static constexpr signed char kByFormat[24] = {0,  1,  2,  0,  3, 0, 0, 3, 0, 0, -1, -1,
                                                -1, -1, -1, -1, 0, 1, 2, 0, 3, 0, 0,  3};
  return (format >= 0 && format < 24) ? kByFormat[format] : -1;
}

// Nine digits are 36 bits, matching the last placed bit of each group.
constexpr int kL1Digits = 9;

HexBits l1_words[4];
char m5_l1_encoded_text[100];
char m5_l1_decoded_text[100];

// ---------------------------------------------------------------------------------------
// Level 2 reports

enum class Source : std::uint8_t { Field, Altitude0, Altitude1, Baro0, Longitude, Latitude };

struct L2Placement {
  Source source;
  std::uint8_t field;  // record field after `type`, for Source::Field
  // These are payload bits; encoding shifts them by kEncodedPayloadOffset.
  BitSpan bits;        // payload bits
};

enum class L2Form : std::uint8_t { Plain, Altitude, Baro, Longitude, Latitude };

struct L2Item {
  FieldItem item;
  L2Form form;
};

struct L2Type {
  std::span<const L2Placement> placements;
  std::span<const L2Item> items;
  // Chooses the 22-bit longitude and 21-bit latitude words over the 19-bit and 18-bit ones.
  bool wide_position;  // 22/21-bit position words (types 3, 4)
};

using S = Source;
// Every type places 77 payload bits. TYPE and CVI (bits 90-108) are only read from received
// reports and are never placed.
constexpr L2Placement kPlace0[] = {{S::Field, 0, {1, 14}},      {S::Field, 1, {15, 25}},
                                   {S::Field, 2, {26, 26}},     {S::Field, 3, {27, 27}},
                                   {S::Field, 4, {28, 28}},     {S::Altitude0, 0, {29, 40}},
                                   {S::Longitude, 0, {41, 59}}, {S::Latitude, 0, {60, 77}}};
constexpr L2Placement kPlace1[] = {
    {S::Field, 0, {1, 12}},      {S::Field, 1, {13, 24}},     {S::Field, 2, {25, 25}},
    {S::Field, 3, {26, 26}},     {S::Field, 4, {27, 27}},     {S::Field, 5, {28, 28}},
    {S::Altitude0, 0, {29, 40}}, {S::Longitude, 0, {41, 59}}, {S::Latitude, 0, {60, 77}}};
constexpr L2Placement kPlace2[] = {{S::Field, 0, {1, 12}},      {S::Baro0, 0, {13, 25}},
                                   {S::Field, 1, {26, 26}},     {S::Field, 2, {27, 27}},
                                   {S::Field, 3, {28, 28}},     {S::Altitude1, 0, {29, 40}},
                                   {S::Longitude, 0, {41, 59}}, {S::Latitude, 0, {60, 77}}};
constexpr L2Placement kPlace3[] = {
    {S::Field, 0, {1, 14}},  {S::Field, 1, {15, 25}},     {S::Field, 2, {26, 26}},
    {S::Field, 3, {27, 27}}, {S::Field, 4, {28, 28}},     {S::Field, 5, {29, 29}},
    {S::Field, 6, {30, 34}}, {S::Longitude, 0, {35, 56}}, {S::Latitude, 0, {57, 77}}};
constexpr L2Placement kPlace4[] = {{S::Field, 0, {1, 14}},      {S::Altitude0, 0, {15, 26}},
                                   {S::Field, 1, {27, 27}},     {S::Field, 2, {28, 28}},
                                   {S::Field, 3, {29, 29}},     {S::Field, 4, {30, 34}},
                                   {S::Longitude, 0, {35, 56}}, {S::Latitude, 0, {57, 77}}};

using L = L2Form;
constexpr L2Item kType{{"TYPE", 90, 93, F::Decimal}, L::Plain};
constexpr L2Item kCvi{{"CVI", 94, 108, F::Decimal}, L::Plain};

constexpr L2Item kItems0[] = {{{"PIN", 1, 14, F::Hex}, L::Plain},
                              {{"NAT", 15, 25, F::Hex}, L::Plain},
                              {{"X", 26, 26, F::Decimal}, L::Plain},
                              {{"ID", 27, 27, F::Decimal}, L::Plain},
                              {{"EMERG", 28, 28, F::Decimal}, L::Plain},
                              {{"ALT", 29, 40, F::Decimal}, L::Altitude},
                              {{"LONG", 41, 59, F::Decimal}, L::Longitude},
                              {{"LAT", 60, 77, F::Decimal}, L::Latitude},
                              kType,
                              kCvi};
constexpr L2Item kItems1[] = {{{"MODE1", 1, 12, F::Octal4}, L::Plain},
                              {{"MODE2", 13, 24, F::Octal4}, L::Plain},
                              {{"RESERVED", 25, 25, F::Decimal}, L::Plain},
                              {{"X", 26, 26, F::Decimal}, L::Plain},
                              {{"ID", 27, 27, F::Decimal}, L::Plain},
                              {{"EMERG", 28, 28, F::Decimal}, L::Plain},
                              {{"ALT", 29, 40, F::Decimal}, L::Altitude},
                              {{"LONG", 41, 59, F::Decimal}, L::Longitude},
                              {{"LAT", 60, 77, F::Decimal}, L::Latitude},
                              kType,
                              kCvi};
constexpr L2Item kItems2[] = {{{"MODE3", 1, 12, F::Octal4}, L::Plain},
                              {{"BARO_ALT", 13, 25, F::Decimal}, L::Baro},
                              {{"X", 26, 26, F::Decimal}, L::Plain},
                              {{"ID", 27, 27, F::Decimal}, L::Plain},
                              {{"EMERG", 28, 28, F::Decimal}, L::Plain},
                              {{"ALT", 29, 40, F::Decimal}, L::Altitude},
                              {{"LONG", 41, 59, F::Decimal}, L::Longitude},
                              {{"LAT", 60, 77, F::Decimal}, L::Latitude},
                              kType,
                              kCvi};
constexpr L2Item kItems3[] = {{{"PIN", 1, 14, F::Hex}, L::Plain},
                              {{"NATION", 15, 25, F::Hex}, L::Plain},
                              {{"PLATFORM", 26, 26, F::Decimal}, L::Plain},
                              {{"X", 27, 27, F::Decimal}, L::Plain},
                              {{"ID", 28, 28, F::Decimal}, L::Plain},
                              {{"EMERG", 29, 29, F::Decimal}, L::Plain},
                              {{"FOM", 30, 34, F::Hex}, L::Plain},
                              {{"LONG", 35, 56, F::Decimal}, L::Longitude},
                              {{"LAT", 57, 77, F::Decimal}, L::Latitude},
                              kType,
                              kCvi};
constexpr L2Item kItems4[] = {{{"PIN", 1, 14, F::Hex}, L::Plain},
                              {{"ALT", 15, 26, F::Decimal}, L::Altitude},
                              {{"X", 27, 27, F::Decimal}, L::Plain},
                              {{"ID", 28, 28, F::Decimal}, L::Plain},
                              {{"EMERG", 29, 29, F::Decimal}, L::Plain},
                              {{"FOM", 30, 34, F::Hex}, L::Plain},
                              {{"LONG", 35, 56, F::Decimal}, L::Longitude},
                              {{"LAT", 57, 77, F::Decimal}, L::Latitude},
                              kType,
                              kCvi};

constexpr L2Type kTypes[] = {{kPlace0, kItems0, false},
                             {kPlace1, kItems1, false},
                             {kPlace2, kItems2, false},
                             {kPlace3, kItems3, true},
                             {kPlace4, kItems4, true}};

// The received report is 108 bits, with TYPE at 90-93. The encoded report is 80 bits: three zero
// bits, then payload bits 1-77 at word bits 4-80.
constexpr int kL2ReceivedDigits = 27;
constexpr int kL2EncodedDigits = 20;
constexpr int kEncodedPayloadOffset = 3;  // three zero bits lead the encoded report

// Shared by both level 2 directions. A decode stores the received word, and the next encode starts
// from it.
HexBits l2_word;
char m5_l2_encoded_text[100];
char m5_l2_decoded_text[200];

// 12-bit altitude field: 25-ft steps (top bit set) where they reach, else 100-ft steps.
std::uint64_t altitude_field(long feet) {
  // For example, 1000 ft is a multiple of 25 below 50175, so it gives (2000)/25 + 2048 = 2128
  // (0x850). By contrast, 1010 ft takes 100-ft steps and gives 2010/100 = 20, which decodes back
  // to 1000 ft. The 25-ft range ends at 50175, which gives 4095 (0xFFF).
  const long field = (feet <= 50175 && feet % 25 == 0) ? (feet + 1000) / 25 + 2048 : (feet + 1000) / 100;
  return static_cast<std::uint64_t>(field) & 0xFFF;
}

long altitude_from_field(std::uint64_t field) {
  // The top bit picks the step and the low 11 bits count from -1000 ft, so 0x850 gives 80*25 -
  // 1000 = 1000.
  const long step = (field & 0x800) ? 25 : 100;
  return static_cast<long>(field & 0x7FF) * step - 1000;
}

// Bit count and first weight of a position word.
struct PositionWord {
  int bits;
  double first_weight;
  double sign_weight;
};

// Latitude uses 18 or 21 bits weighing -90 and then 45; longitude uses 19 or 22 bits weighing -180
// and then 90.
PositionWord position_word(bool wide, bool latitude) {
  if (latitude) return {wide ? 21 : 18, 45.0, -90.0};
  return {wide ? 22 : 19, 90.0, -180.0};
}

// A negative angle sets the top bit and adds back its magnitude; the rest is then matched greedily
// against halving weights. For example, a longitude of -90 in 19 bits sets bit 18, leaving a rest
// of 90, and then bit 17 for the 90 weight, giving 0x60000.
std::uint32_t degrees_to_word(double degrees, PositionWord w) {
  std::uint32_t word = 0;
  double rest = degrees;
  if (rest < 0) {
    rest -= w.sign_weight;
    word |= 1u << (w.bits - 1);
  }
  double weight = w.first_weight;
  for (int i = 1; i < w.bits; ++i, weight /= 2) {
    // Both sides are truncated to whole 1e-5 degrees before comparing, so each remainder is tested
    // against a weight at five-decimal resolution.
    const double r = std::trunc(rest * 100000.0 + 0.000005);
    const double q = std::trunc(weight * 100000.0 + 0.000005);
    if (r >= q) {
      rest -= weight;
      word |= 1u << (w.bits - 1 - i);
    }
  }
  return word;
}

double word_to_degrees(std::uint32_t word, PositionWord w) {
  // This is the inverse of degrees_to_word: 0x60000 in 19 bits gives -180 + 90 = -90.
  double degrees = (word >> (w.bits - 1)) & 1u ? w.sign_weight : 0.0;
  double weight = w.first_weight;
  for (int i = 1; i < w.bits; ++i, weight /= 2)
    if ((word >> (w.bits - 1 - i)) & 1u) degrees += weight;
  return degrees;
}

// Type must be 0 to 4, and axis must be 0 (longitude) or 1 (latitude).
bool valid_position_args(long type, long axis) { return type >= 0 && type <= 4 && (axis == 0 || axis == 1); }

}  // namespace

// fields[0] is the format and the rest is the record. Only the group's placed spans change in its
// stored word.
const char* Parse_Inter_M5L1_Reply(const unsigned short* fields) {
  DecodeText out(m5_l1_encoded_text, sizeof m5_l1_encoded_text);
  const int g = fields ? l1_group(fields[0]) : -1;
  if (g < 0) return "--";
  HexBits& word = l1_words[g];
  for (const Placement& p : kGroups[g].placements)
    word.set_field(p.bits.first, p.bits.last, fields[1 + p.field]);
  char digits[kL1Digits + 1];
  // Nine digits from bit 1 cover bits 1-36.
  word.write_hex(digits, 1, kL1Digits);
  out.set(digits);
  return out.c_str();
}

const char* Parse_Trans_M5_Reply(int format, const char* reply) {
  DecodeText out(m5_l1_decoded_text, sizeof m5_l1_decoded_text);
  HexBits bits;
  // The reply must read as 9 hex digits before the format is checked.
  if (!read_hex_field(reply, kL1Digits, bits)) return "--";
  const int g = l1_group(format);
  if (g < 0) return "--";
  // The decoded word becomes the group's word, so the next encode for this group starts from it.
  l1_words[g] = bits;
  append_items(out, kGroups[g].items, bits);
  return out.c_str();
}

// fields[0] is a type from 0 to 4. alt (two altitudes) and pos (longitude, then latitude) may be
// null, and they then count as zero.
const char* Parse_Inter_M5L2_Report(const unsigned short* fields, const long* alt, const double* pos) {
  DecodeText out(m5_l2_encoded_text, sizeof m5_l2_encoded_text);
  if (!fields || fields[0] > 4) return "--";
  const L2Type& type = kTypes[fields[0]];
  const long alt0 = alt ? alt[0] : 0;
  const long alt1 = alt ? alt[1] : 0;
  const double lon = pos ? pos[0] : 0.0;
  const double lat = pos ? pos[1] : 0.0;

  // Clears the three leading bits that come before the shifted payload.
  l2_word.set_field(1, kEncodedPayloadOffset, 0);
  for (const L2Placement& p : type.placements) {
    std::uint64_t value = 0;
    switch (p.source) {
      case Source::Field:
        value = fields[1 + p.field];
        break;
      case Source::Altitude0:
        value = altitude_field(alt0);
        break;
      case Source::Altitude1:
        value = altitude_field(alt1);
        break;
      case Source::Baro0: {
        char code[8] = "0";
        // Only an altitude that fits in an int is converted; otherwise the code stays "0" and
        // gives 0. The result is cut to 13 bits.
        if (alt0 >= INT32_MIN && alt0 <= INT32_MAX)
          Altitude_to_Hex(static_cast<int>(alt0), code, kAltFormatReversed);
        value = hex_value(code) & 0x1FFF;
        break;
      }
      case Source::Longitude:
        value = degrees_to_word(lon, position_word(type.wide_position, false));
        break;
      case Source::Latitude:
        value = degrees_to_word(lat, position_word(type.wide_position, true));
        break;
    }
    // Payload bit 1 lands at word bit 4.
    l2_word.set_field(p.bits.first + kEncodedPayloadOffset, p.bits.last + kEncodedPayloadOffset, value);
  }
  char digits[kL2EncodedDigits + 1];
  // Twenty digits from bit 1 cover bits 1-80.
  l2_word.write_hex(digits, 1, kL2EncodedDigits);
  out.set(digits);
  return out.c_str();
}

const char* Parse_Trans_M5_Report(const char* report) {
  DecodeText out(m5_l2_decoded_text, sizeof m5_l2_decoded_text);
  HexBits bits;
  if (!read_hex_field(report, kL2ReceivedDigits, bits)) return "--";
  const std::uint64_t type_number = bits.field(90, 93);
  // A type above 4 is refused before l2_word is touched.
  if (type_number > 4) return "--";
  l2_word = bits;
  const L2Type& type = kTypes[type_number];
  for (const L2Item& i : type.items) {
    const std::uint64_t v = bits.field(i.item.first, i.item.last);
    switch (i.form) {
      case L2Form::Plain:
        append_item(out, i.item, bits);
        break;
      case L2Form::Altitude:
        // Prints feet followed by ', so field 0x850 reads "1000'".
        out.item(i.item.label, num::dec(altitude_from_field(v))).append("'");
        break;
      case L2Form::Baro:
        out.item(i.item.label, num::dec(ModeSACtoAlt(static_cast<unsigned>(v), kAltFormatReversed)))
            .append("'");
        break;
      case L2Form::Longitude:
      case L2Form::Latitude: {
        const PositionWord w = position_word(type.wide_position, i.form == L2Form::Latitude);
        out.item(i.item.label, num::fixed(word_to_degrees(static_cast<std::uint32_t>(v), w), 4))
            .append("\xB0");
        break;
      }
    }
  }
  return out.c_str();
}

void Degrees_to_Hex(short type, double degrees, char* text, short axis) {
  if (!text || !valid_position_args(type, axis)) return;
  // Types 3 and 4 use the wide words.
  const bool wide = type >= 3;
  const std::uint32_t word = degrees_to_word(degrees, position_word(wide, axis == 1));
  HexBits bits;
  bits.set_field(1, 32, word);
  const int digits = wide ? 6 : 5;
  // The word sits in bits 1-32, and its last 5 or 6 hex digits are written, starting at bit 13 or
  // bit 9. That is 20 bits for the 18- or 19-bit word and 24 bits for the 21- or 22-bit one. For
  // example, a longitude of -90 with type 0 gives "60000".
  bits.write_hex(text, 33 - 4 * digits, digits);
}

// Returns 0.0 for a null text or invalid arguments.
double Calc_Decimal_to_Degree(const char* text, int axis, short type) {
  if (!text || !valid_position_args(type, axis)) return 0.0;
  const bool wide = type >= 3;
  const int digits = wide ? 6 : 5;
  std::uint32_t word = 0;
  // Reads up to 5 or 6 hex digits and stops early at the NUL. The word is then masked to its bit
  // count, so "60000" read as a type 0 longitude gives -90.0.
  for (int i = 0; i < digits && text[i] != '\0'; ++i)
    word = word * 16 + static_cast<std::uint32_t>(UnHexify(text[i]));
  const PositionWord w = position_word(wide, axis == 1);
  return word_to_degrees(word & ((1u << w.bits) - 1), w);
}

// Reset clears every level 1 group word and the level 2 word.
void reset_mode5_words_to_load() {
  for (auto& w : l1_words) w = HexBits();
  l2_word = HexBits();
}

}  // namespace codec
