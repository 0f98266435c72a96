/*
 * Gives the text of a status by asking the I/O layer's status_description() first and the driver's
 * own table second. The table lookup writes "Unknown Error 0x" and eight hexadecimal digits when
 * no row matches.
 */
#include "platform/io/driver_status.h"

#include <cstdio>

#include "platform/io/session.h"

namespace varnel::io {

bool describe_from_table(Status status, std::span<const StatusText> table, char* message,
                         std::size_t capacity) {
  if (!message || capacity == 0) return false;
  // Normalizing first lets a row written as 0xBFFF0015 match a status that arrived without sign
  // extension.
  status = normalized_status(status);
  for (const StatusText& row : table) {
    if (row.code == status) {
      std::snprintf(message, capacity, "%s", row.text);
      return true;
    }
  }
  std::snprintf(message, capacity, "Unknown Error 0x%08lX",
                static_cast<unsigned long>(status_hex(status)));
  return false;
}

Status describe_driver_status(Session s, Status status, std::span<const StatusText> table,
                              char* message, std::size_t capacity) {
  if (!message || capacity == 0) return kWarnUnknownStatus;
  // Any answer other than kWarnUnknownStatus counts as known, so the table is read only for codes
  // the I/O layer cannot describe.
  if (status_description(s, status, message, capacity) != kWarnUnknownStatus) return kSuccess;
  return describe_from_table(status, table, message, capacity) ? kSuccess : kWarnUnknownStatus;
}

}  // namespace varnel::io
