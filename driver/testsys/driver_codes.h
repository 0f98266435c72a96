// Status codes and texts shared by the test-system instrument drivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/io/codes.h"
#include "platform/io/driver_status.h"

namespace quorvin::testsys {

using varnel::io::make_status;
using varnel::io::Session;
using varnel::io::Status;

inline constexpr Status kIdQueryNotSupported = make_status(0x3FFC0101);
inline constexpr Status kResetNotSupported = make_status(0x3FFC0102);
inline constexpr Status kSelfTestNotSupported = make_status(0x3FFC0103);
inline constexpr Status kErrorQueryNotSupported = make_status(0x3FFC0104);
inline constexpr Status kRevisionQueryNotSupported = make_status(0x3FFC0105);
inline constexpr Status kIdentityQueryFailed = make_status(0xBFFC0011);
inline constexpr Status kInterpretingResponse = make_status(0xBFFC0012);
inline constexpr Status kFileOpen = make_status(0xBFFC0800);
inline constexpr Status kFileWrite = make_status(0xBFFC0801);
inline constexpr Status kSecurityCodeTooLong = make_status(0xBFFC0802);
inline constexpr Status kInterpretReply = make_status(0xBFFC0803);
inline constexpr Status kStampTooLong = make_status(0xBFFC0805);
inline constexpr Status kDataOutOfRange = make_status(0xBFFC0806);
inline constexpr Status kConfigurationError = make_status(0xBFFC09F0);

// Room of a driver's text output (a message, a revision), the terminator included.
inline constexpr std::size_t kMessage = 256;

// Argument n (the session or resource counted as 1) out of range.
constexpr Status param_error(int n) {
  return make_status(0xBFFC0000u + static_cast<std::uint32_t>(n));
}

// The first failing argument check: checks[i] is argument first + i.
inline Status first_bad(int first, std::initializer_list<bool> checks) {
  int n = first;
  for (bool bad : checks) {
    if (bad) return param_error(n);
    ++n;
  }
  return 0;
}

// The layers' revision texts: prefix + the driver's text, "NA:" + the instrument's
// (outputs of kMessage characters).
void layer_revisions(const char* prefix, const char* driver_text, const char* instrument_text,
                     char* driver_revision, char* instrument_revision);
// A layer's own text of code into message (kMessage characters); false when it has none.
bool layer_text(Status code, std::span<const varnel::io::StatusText> table, char* message);

// Driver tables of texts, in the order they are searched.
std::span<const varnel::io::StatusText> hp34401a_texts();
std::span<const varnel::io::StatusText> hp3478a_texts();
std::span<const varnel::io::StatusText> card_texts(bool with_7821_rows);

}  // namespace quorvin::testsys
