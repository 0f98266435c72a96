// The instrument drivers' one rule for the text of a status: what the I/O layer says of
// it, else the driver's own table, else "Unknown Error 0x" and the eight hexadecimal
// digits of the code.
#pragma once

#include <cstddef>
#include <span>

#include "platform/io/codes.h"

namespace varnel::io {

struct StatusText {
  Status code;
  const char* text;
};

// The table's text of status (copied, cut to capacity - 1), or "Unknown Error 0x%08lX".
// True when the table held the code.
bool describe_from_table(Status status, std::span<const StatusText> table, char* message,
                         std::size_t capacity);

// The whole rule: the I/O layer's text of status for session s, unless that is its
// unknown-status warning; then describe_from_table(). Returns 0, or kWarnUnknownStatus
// when nobody knew the code.
Status describe_driver_status(Session s, Status status, std::span<const StatusText> table,
                              char* message, std::size_t capacity);

}  // namespace varnel::io
