// The files SQLite keeps for a connection of platform/sql, bounded: the connection opens
// through the file system "varnel-bounded" (bounded_file_system_name()), a layer over
// SQLite's own that refuses a write past a bound with SQLITE_FULL:
//  - temporary files (sort files, temporary tables and journals) of all connections
//    together hold at most kMaxTemporaryBytes;
//  - a write-ahead log ("-wal") holds at most kMaxLogBytes.
// Every file SQLite opens is opened without waiting, and a FIFO or socket is refused: a FIFO
// named "<database>-journal" would otherwise hold the open (and the thread) for good.
// Internal to platform/sql.
#pragma once

namespace varnel::sql::detail {

// A test-system database holds a few thousand rows of short texts; sorting or copying it
// takes a fraction of this. A view without end under ORDER BY wrote 155 MB in 4 s.
inline constexpr long long kMaxTemporaryBytes = 64LL << 20;
// A results row takes a page or two of the log, which is folded back every 100 pages or so;
// only a statement without end (a Results trigger that writes for ever) comes near this.
inline constexpr long long kMaxLogBytes = 32LL << 20;

enum class Bound { None, Temporary, Log };

// Registers the file system on first use; its name, for sqlite3_open_v2.
const char* bounded_file_system_name();

// The bound that refused a write on this thread since the last clear_bound_hit().
Bound bound_hit();
void clear_bound_hit();

// The most temporary storage all connections held at once since the process began (tests).
long long temporary_bytes_high_water();
// The largest write-ahead log written since the process began (tests).
long long log_bytes_high_water();

}  // namespace varnel::sql::detail
