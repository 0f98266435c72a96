// Texts shared by the capture readers and the analyses: the decoded form of the last ME
// field and the trimming of a character from both ends of a text.
#pragma once

#include <cstddef>

namespace varnel {

inline constexpr std::size_t kDecodeTextSize = 2048;
// The codec's decoded form of the last ME field decoded ("Register=05 (0x5); ...").
// Emptied by its first byte before each decode.
extern char decode_text[kDecodeTextSize];

// Removes every leading and trailing c from the terminated text, in place.
void strip_char(char* text, char c);

}  // namespace varnel
