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
