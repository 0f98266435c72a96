// Databases for the test-system library: connections to SQLite files named through data
// sources, statements, columns bound by width, fetching and bound parameters. Every call
// returns 0 (or a handle > 0) or a negative kSql* error; last_error_text() explains the
// last failure of the calling thread.
//
// Data sources (lowest to highest precedence):
//   1. the file "datasources.cfg" beside the library that holds this code (beside
//      libQuorvin2.so), one "NAME=/absolute/path" per line, '#' starting a comment line;
//   2. the environment variable VARNEL_DATASOURCES="A=/p/a.db;B=/p/b.db".
// A connection text is exactly "DSN=" and a name of 1 to 23 letters, digits, '_', '-',
// '.' or inner blanks; names match without regard to case. The file must exist (nothing
// is created); it is opened without URI names, in defensive mode, with an untrusted
// schema and without extensions, read-only when this process may not write it
// (sys::may_write). Every connection is opened by one function of sql.cpp
// (open_connection), which applies every bound below.
//
// Bounds of every connection, whatever the caller asks:
//  - a statement is stopped once it has run 5 s in all (its activation, row count and
//    fetches together, preparing included; real time), with kSqlOverBound: the library
//    runs on the program's one thread, where no abort can be raised while a step runs;
//  - SQLite holds at most 256 MB of memory in the process, all connections together; a
//    statement that would take it further is stopped with kSqlOverBound;
//  - temporary files (sort files, temporary tables) hold at most 64 MB for all connections
//    together, a write-ahead log at most 32 MB, and a database file grows by at most 32 MB
//    in one call; a statement that would pass one is stopped with kSqlOverBound, and a
//    writing statement that failed gives back at once what it left (the log is folded in
//    and cut to nothing; without a log the journal is played back, the file cut to its
//    size before);
//  - "<database>-journal", "-wal" and "-shm" must be regular files or absent (else the
//    connect is refused at once, kSqlCannotOpen), and every file SQLite opens is opened
//    without waiting and never as a FIFO.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::sql {

inline constexpr int kSqlBadConnectText = -1;   // not "DSN=<name>"
inline constexpr int kSqlUnknownSource = -2;    // no data source of that name
inline constexpr int kSqlCannotOpen = -3;       // the file is missing or not a database
inline constexpr int kSqlBadHandle = -4;
inline constexpr int kSqlStatementFailed = -5;  // preparing or running the statement
inline constexpr int kSqlBadColumn = -6;
inline constexpr int kSqlFetchFailed = -7;
inline constexpr int kSqlInterrupted = -8;      // the connection's stop check asked to stop
inline constexpr int kSqlOverBound = -9;        // a bound of every connection stopped the statement

// Column status after a fetch: the value's length, or one of these.
inline constexpr long kColumnNull = -1;
// The value did not fit its width: the status is the full length, above the width - 1.

inline constexpr char kDataSourceFileName[] = "datasources.cfg";
inline constexpr char kDataSourceEnvVar[] = "VARNEL_DATASOURCES";

// Tests: read data sources from this file instead of the one beside the library ("" restores).
void set_data_source_file(const std::string& path);
// The path of a data source, empty when there is none.
std::string data_source_path(std::string_view name);

// What a connection may take from a database that comes from outside. They hold from the
// open on, so also while SQLite reads the schema (which it does whole, before the first
// statement can run): a text or blob value, or a statement of the schema, longer than
// max_value_bytes fails (as too big), and stop, when given, is asked every few thousand
// steps of a running statement; true interrupts it (kSqlInterrupted).
struct ReadBounds {
  int max_value_bytes = 1 << 30;
  bool (*stop)() = nullptr;
};
// The schema read at the connect is bounded whatever the bounds: a schema of more than
// about a thousand entries (tables, views, indexes, triggers) is refused (kSqlCannotOpen).
// A database of the test system holds a handful; SQLite's time and memory for reading a
// schema grow faster than its size (100,000 views take minutes and gigabytes).

// Opens "DSN=<name>"; a connection handle > 0 or an error.
int connect(std::string_view connection_text, const ReadBounds& bounds = {});
int disconnect(int connection);

// For a database that takes many small writes (a results log): write-ahead logging with
// commits synced to the disk only at checkpoints (every 100 pages or so of the log, about
// as many rows). An idle connection to the file is kept for the life of the process so
// that a disconnect does not checkpoint. A committed row survives a crash of the program;
// a power cut can lose the rows committed since the last checkpoint, never the database's
// consistency. 0, or an error when the file cannot take that mode (it is then left as it
// was).
int prefer_fast_commits(int connection);

// Runs a constant SQL text; every outside value is a parameter ("?"), bound as text in
// order. A statement handle > 0 or an error; a statement that gives no rows (INSERT ...)
// has run to its end when this returns.
int activate(int connection, std::string_view sql, const std::vector<std::string>& parameters = {});
// Binds column (from 1) to a buffer of width bytes (the value cut to width - 1 and
// terminated); *status (may be null) gets the column status after each fetch.
int bind_column(int statement, int column, char* buffer, std::size_t width, long* status);
// The number of records the statement gives, counted up to at_most (reads ahead; fetching
// still starts at the first).
int record_count(int statement, int at_most = 0x7fffffff);
inline constexpr int kFetchRow = 0;
inline constexpr int kNoMoreRows = 1;
// The next row into the bound columns: kFetchRow, kNoMoreRows or an error.
int fetch_next(int statement);
int deactivate(int statement);

std::string last_error_text();

namespace testing {
// Gives statements a shorter budget for the life of a scope.
class ScopedStatementBudget {
 public:
  explicit ScopedStatementBudget(std::chrono::milliseconds budget);
  ~ScopedStatementBudget();
  ScopedStatementBudget(const ScopedStatementBudget&) = delete;
  ScopedStatementBudget& operator=(const ScopedStatementBudget&) = delete;
};
// Statements' budgets measured on a clock that moves by step at every look the budgets take
// (the progress handler's while steps run, SQLite's allocations' while a statement is
// prepared), for the life of a scope: a budget is then so much work, whatever this machine's
// speed. Real time again at the scope's end.
class ScopedStatementClock {
 public:
  explicit ScopedStatementClock(std::chrono::microseconds step);
  ~ScopedStatementClock();
  ScopedStatementClock(const ScopedStatementClock&) = delete;
  ScopedStatementClock& operator=(const ScopedStatementClock&) = delete;
  // The looks taken at the clock since the scope began.
  long long looks() const;
};
// The most temporary storage all connections held at once, the largest write-ahead log
// written, and the most a database file grew in one call, since the process began.
long long temporary_bytes_high_water();
long long log_bytes_high_water();
long long growth_bytes_high_water();
}  // namespace testing

}  // namespace varnel::sql
