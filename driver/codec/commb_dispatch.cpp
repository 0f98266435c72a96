/*
 * Routes a Comm-B MB field to its decoder by register number, using a 256-entry table built at
 * compile time. Parse_Trans_MS_MB_Field requires exactly 14 digits and looks up the route. It then
 * either decodes the digits as a DF 17 ME field, or packs them into the two words the register
 * decoders take and calls the decoder. For a family decoder the register item is written here
 * first, because that decoder only appends. Every result is written into one static buffer, so
 * each call overwrites the previous text.
 */
#include <array>
#include <cstring>

#include "driver/codec/bits.h"
#include "driver/codec/commb.h"
#include "driver/codec/es_decoders.h"

namespace codec {

namespace {

using RegisterDecoder = void (*)(const MbWords&, DecodeText&);

enum class Route : unsigned char {
  None,           // not decoded: empty text
  ExtSquitter,    // MB field decoded as a DF 17 ME field
  Decoder,        // the register decoder writes the whole text
  FamilyDecoder,  // the register item is written here, the family decoder appends
};

struct Entry {
  Route route = Route::None;
  RegisterDecoder decoder = nullptr;
};

// Entries not set below stay Route::None with a null decoder. Only the listed registers reach a
// decoder, so a null decoder is never called.
constexpr std::array<Entry, 256> make_routes() {
  std::array<Entry, 256> r{};
  for (int bds : {0x05, 0x06, 0x08, 0x09, 0x61, 0x62, 0x65}) r[bds] = {Route::ExtSquitter, nullptr};
  const std::pair<int, RegisterDecoder> own[] = {
      {0x07, Bds_Register_07_Decode}, {0x0B, Bds_Register_0B_Decode}, {0x0C, Bds_Register_0C_Decode},
      {0x10, Bds_Register_10_Decode}, {0x17, Bds_Register_17_Decode}, {0x20, Bds_Register_20_Decode},
      {0x21, Bds_Register_21_Decode}, {0x22, Bds_Register_22_Decode}, {0x25, Bds_Register_25_Decode},
      {0x30, Bds_Register_30_Decode}, {0x40, Bds_Register_40_Decode}, {0x41, Bds_Register_41_Decode},
      {0x42, Bds_Register_42_Decode}, {0x43, Bds_Register_43_Decode}, {0x48, Bds_Register_48_Decode},
      {0x50, Bds_Register_50_Decode}, {0x51, Bds_Register_51_Decode}, {0x52, Bds_Register_52_Decode},
      {0x53, Bds_Register_53_Decode}, {0x5F, Bds_Register_5F_Decode}, {0x60, Bds_Register_60_Decode},
      {0xE7, Bds_Register_E7_Decode}, {0xEA, Bds_Register_EA_Decode}, {0xF1, Bds_Register_F1_Decode},
      {0xF2, Bds_Register_F2_Decode},
  };
  for (const auto& [bds, decoder] : own) r[bds] = {Route::Decoder, decoder};
  for (int bds : {0x54, 0x55, 0x56}) r[bds] = {Route::FamilyDecoder, Bds_Register_5x_Decode};
  for (int bds : {0xE3, 0xE4, 0xE5, 0xE6}) r[bds] = {Route::FamilyDecoder, Bds_Register_Ex_Decode};
  return r;
}

constexpr std::array<Entry, 256> kRoutes = make_routes();

constexpr std::size_t kMbDigits = 14;

}  // namespace

const char* Parse_Trans_MS_MB_Field(short bds, const char* MB_field) {
  static char mb_decode_text[kMbDecodeTextSize];
  DecodeText text(mb_decode_text, sizeof mb_decode_text);

  const std::string_view digits = MB_field ? hex_digits(MB_field) : std::string_view();
  if (digits.size() != kMbDigits) return "--";

  // A negative number or one above 0xFF gets the default entry, Route::None, instead of indexing
  // past the table.
  const Entry entry = (bds >= 0 && bds <= 0xFF) ? kRoutes[static_cast<unsigned>(bds)] : Entry{};
  switch (entry.route) {
    case Route::None:
      break;
    case Route::ExtSquitter: {
      // The ME decoder takes a null-terminated text, so the 14 digits, already without any "0x"
      // prefix, are copied into a local buffer.
      char me[kMbDigits + 1];
      std::memcpy(me, digits.data(), kMbDigits);
      me[kMbDigits] = '\0';
      const char* decoded = Parse_Trans_MS_ME_Field_260B(17, 0, me);
      text.set(decoded ? decoded : "");
      break;
    }
    case Route::Decoder:
    case Route::FamilyDecoder: {
      // A character that is not a hex digit reads as 0 here.
      const HexBits mb(digits);
      // HexBits numbers bit 1 as the top bit of the first digit, so field 1-24 is the first six
      // digits and 25-56 the last eight. For example, a first word 0xABCDEF is exchanged to
      // 0xCDEF00AB, which mb_value in the register decoders undoes.
      const MbWords words = {flip32bitword(static_cast<std::uint32_t>(mb.field(1, 24))),
                             flip32bitword(static_cast<std::uint32_t>(mb.field(25, 56)))};
      // The route is FamilyDecoder only for 0x54-0x56 and 0xE3-0xE6, so the item shows one of
      // those numbers.
      if (entry.route == Route::FamilyDecoder) append_register_item(text, static_cast<unsigned>(bds));
      entry.decoder(words, text);
      break;
    }
  }
  return mb_decode_text;
}

}  // namespace codec
