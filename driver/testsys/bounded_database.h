// The test system's databases (connection maps, test programs, results) are files from
// outside: every connection to one is bounded and abortable.
#pragma once

#include <string>

namespace quorvin::testsys {

// The longest value a row may hold: the library keeps at most 51 characters of any column,
// and a longer value only has to be seen as cut.
inline constexpr int kMaxDatabaseValueBytes = 65536;

// Connects to "DSN=" + data_source with values of at most kMaxDatabaseValueBytes, the
// schema read bounded, and every statement interrupted (sql::kSqlInterrupted) once an
// abort is requested under an AbortWatch. A connection handle or a negative sql code.
int connect_bounded(const std::string& data_source);

}  // namespace quorvin::testsys
