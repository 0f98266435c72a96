// Status codes of the test-set driver and their texts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brask {

// A status travels as a long holding a signed 32-bit value: 0 success, negative error,
// positive warning or completion code (success for every caller).
constexpr long code32(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

inline constexpr long kIdQueryNotSupported = code32(0x3FFC0101);
inline constexpr long kResetNotSupported = code32(0x3FFC0102);
inline constexpr long kSelfTestNotSupported = code32(0x3FFC0103);
inline constexpr long kErrorQueryNotSupported = code32(0x3FFC0104);
inline constexpr long kRevisionQueryNotSupported = code32(0x3FFC0105);

// Parameter n out of range (n counts the session or resource text as 1).
constexpr long param_out_of_range(int n) { return code32(0xBFFC0000u + static_cast<std::uint32_t>(n)); }

inline constexpr long kIdentityQueryFailed = code32(0xBFFC0011);
inline constexpr long kEchoedCommand = code32(0xBFFC0012);  // "Interpreting instrument response"
inline constexpr long kFileOpen = code32(0xBFFC0800);
inline constexpr long kFileWrite = code32(0xBFFC0801);
inline constexpr long kInterpretResponse = code32(0xBFFC0803);
inline constexpr long kConfigurationError = code32(0xBFFC09F0);
// Also: no serial acknowledgement, or a reply without LF.
inline constexpr long kNotInThisMode = code32(0xBFFC09F1);
inline constexpr long kNak = code32(0xBFFC09F2);
inline constexpr long kNoCompletion = code32(0xBFFC09F3);

inline bool failed(long status) { return status < 0; }

// Text of a driver code, or nullptr when the driver has none.
const char* status_text(long status);

// Fills message (capacity bytes) with the text of a status the way the driver's
// errorMessage does after the I/O layer did not know the code: the driver's text, else
// "Unknown Error 0x%08lX". Returns true when the driver knew the code.
bool describe_status(long status, char* message, std::size_t capacity);

}  // namespace brask
