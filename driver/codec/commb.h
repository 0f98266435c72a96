// Comm-B (GICB) register decoding: one entry point that checks the MB field text and hands
// it to the decoder of the requested register.
#pragma once

#include <array>
#include <cstdint>

#include "driver/codec/decode_text.h"

namespace codec {

// Size of the dispatcher's result text, terminating zero included.
inline constexpr std::size_t kMbDecodeTextSize = 2048;

// Decodes the 56-bit MB field (14 hex digits, optionally with a "0x" prefix) of register
// `bds` (BDS1 in the high nibble). Returns the decoded text, the empty text for a register
// that is not decoded, or "--" for a malformed field. The text is static and stays valid
// until the next call.
const char* Parse_Trans_MS_MB_Field(short bds, const char* MB_field);

// The MB field as handed to the register decoders: word 0 holds MB 1-24, word 1 MB 25-56,
// each read as a number and then with its 16-bit halves exchanged.
using MbWords = std::array<std::uint32_t, 2>;

}  // namespace codec

namespace codec {

// Register decoders. Each but the two family decoders replaces the text with its register
// item and appends its items; Bds_Register_5x_Decode (BDS 5,4-5,6) and Bds_Register_Ex_Decode
// (BDS E,3-E,6) only append, after the register item the dispatcher wrote.
void Bds_Register_07_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_0B_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_0C_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_10_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_17_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_20_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_21_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_22_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_25_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_30_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_40_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_41_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_42_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_43_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_48_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_50_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_51_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_52_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_53_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_5x_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_5F_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_60_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_Ex_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_E7_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_EA_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_F1_Decode(const MbWords& words, DecodeText& text);
void Bds_Register_F2_Decode(const MbWords& words, DecodeText& text);

// Appends the register item "Register=0B (0xB)" (text empty before: no separator).
void append_register_item(DecodeText& text, unsigned bds);

}  // namespace codec
