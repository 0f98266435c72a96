// The files SQLite keeps for a connection of platform/sql, bounded: the connection opens
// through the file system "varnel-bounded" (bounded_file_system_name()), a layer over
// SQLite's own that refuses a write past a bound with SQLITE_FULL:
//  - temporary files (sort files, temporary tables and journals) of all connections
//    together hold at most kMaxTemporaryBytes;
//  - a write-ahead log ("-wal") holds at most kMaxLogBytes;
//  - a database file grows by at most kMaxGrowthBytes in one call (from begin_call() on):
//    without a log (rollback journal mode, where a switch to the log failed) a statement
//    without end writes its pages into the database file itself.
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
// As much as the log may hold, so a statement grows the file with a log or without one alike.
inline constexpr long long kMaxGrowthBytes = kMaxLogBytes;

enum class Bound { None, Temporary, Log, Database };

// Registers the file system, once, after bounding SQLite's memory (bounded_memory.h); its
// name, for sqlite3_open_v2. It is registered as the code is loaded, before anything else in
// the process can start SQLite.
const char* bounded_file_system_name();

// A call of platform/sql begins: a database file's growth is counted from its size now.
void begin_call();

// The bound that refused a write on this thread since the last clear_bound_hit().
Bound bound_hit();
void clear_bound_hit();

// The most temporary storage all connections held at once since the process began (tests).
long long temporary_bytes_high_water();
// The largest write-ahead log written since the process began (tests).
long long log_bytes_high_water();
// The most a database file grew in one call since the process began (tests).
long long growth_bytes_high_water();

}  // namespace varnel::sql::detail
