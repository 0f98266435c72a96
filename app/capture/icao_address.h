// Aircraft address to State and registration mark, by the allocation of 24-bit address
// blocks and, for the States whose marks follow from the address, the block's decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel {

inline constexpr std::size_t kIcaoMarkSize = 16;     // marks have at most 9 characters
inline constexpr std::size_t kIcaoCountrySize = 18;  // names have at most 17 characters

// Writes the registration mark and the State or block name of the address into the
// callers' buffers (kIcaoMarkSize and kIcaoCountrySize bytes at least).
// Status: 0 registration decoded; 1 address 0 or 0xFFFFFF ("*", "(Invalid)"), or the
// offset is outside what the block's decoder decodes; 2 the block has no decoder ("?"
// after its prefix) or it decoded only part; 3 no block ("?", "Reserved").
int lookup_icao_address(int32_t address, char* mark, char* country);

// "Registration Country" of a decoded address, "Invalid Address" for every other status;
// the text the data tables and the analysis show beside an address.
void registration_text(int32_t address, char* text, std::size_t size);

// The value in base 2..36 (digits "0".."9", then "a".."z"), "-" before a negative value.
// text must hold 34 bytes; another base writes an empty text.
void int_to_text(int32_t value, char* text, int base);

}  // namespace varnel
