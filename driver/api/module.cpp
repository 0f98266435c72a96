/*
 * Copies the library's file name, terminator included, into any non-null caller buffer.
 */
#include <cstring>

#include "driver/api/Quorvin2.h"

QUORVIN2_EXPORT void _quorvin2_entry_point(char *LibFileName) {
  if (LibFileName) std::memcpy(LibFileName, "quorvin2.lib", sizeof "quorvin2.lib");
}
