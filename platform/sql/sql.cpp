#include "platform/sql/sql.h"

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/sql/bounded_files.h"
#include "platform/sql/bounded_memory.h"
#include "platform/sys/textfile.h"
#include "platform/sys/write_door.h"

namespace varnel::sql {

namespace {

struct Binding {
  int column;
  char* buffer;
  std::size_t width;
  long* status;
};

using detail::Clock;

struct Statement {
  int connection = 0;
  sqlite3_stmt* stmt = nullptr;
  std::string sql;
  std::vector<std::string> parameters;
  std::vector<Binding> bindings;
  bool done = false;
  Clock::duration spent{};  // in its calls so far, against the statement budget
};

// Every statement is stopped once it has run this long in all (its start, its row count
// and its fetches together), abort or not: the library runs on the program's one thread,
// where an abort cannot be raised while a step runs, and a statement of a test-system
// database takes milliseconds (a few thousand short rows). A view or trigger without end
// ends here, and so does a filter that never yields a row. Real time, not the program's
// replaceable clock: it is the technician who waits.
constexpr std::chrono::milliseconds kStatementBudget{5000};
Clock::duration g_statement_budget = kStatementBudget;  // tests shorten it

// What a connection's progress handler asks: the caller's stop check, the running
// statement's deadline and, while the schema is read at the connect, a budget of steps.
struct Watch {
  bool (*stop)() = nullptr;
  long budget = -1;  // handler calls left; -1: no budget
  Clock::time_point deadline = Clock::time_point::max();
  bool stopped = false;
  bool over_budget = false;
  bool over_time = false;
};

int on_progress(void* context) {
  auto* w = static_cast<Watch*>(context);
  if (w->budget >= 0 && w->budget-- == 0) {
    w->over_budget = true;
    return 1;
  }
  if (detail::now() >= w->deadline) {
    w->over_time = true;
    return 1;
  }
  if (w->stop && w->stop()) {
    w->stopped = true;
    return 1;
  }
  return 0;
}

// SQLite reads a schema row in about seven steps; its time and memory for the schema grow
// faster than the schema (1,000 views: 0.1 s, 100,000: minutes and gigabytes). A database
// of the test system has a handful of entries, so about a thousand is far beyond any.
constexpr int kSchemaPeriod = 16;
constexpr long kMaxSchemaSteps = 8192;
// Between two looks at the clock and the stop check once the connection is open.
constexpr int kStatementPeriod = 4096;

// One call that runs a statement: the watch's answers of the last call are forgotten and
// its deadline is what is left of the statement's budget, held by the progress handler
// while steps run and by SQLite's allocations in between (a prepare runs no step). The
// time taken is added to spent at end(), which comes before any clean-up of a failure, so
// that a rollback is never refused memory.
class Running {
 public:
  Running(Watch& watch, Clock::duration& spent)
      : watch_(watch),
        spent_(spent),
        start_(detail::now()),
        deadline_(start_ + (g_statement_budget - spent)),
        allocations_(deadline_, watch.over_time) {
    watch_.stopped = watch_.over_time = false;
    watch_.deadline = deadline_;
    detail::clear_bound_hit();
    detail::begin_call();
  }
  ~Running() { end(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  void end() {
    if (ended_) return;
    ended_ = true;
    allocations_.end();
    spent_ += detail::now() - start_;
    watch_.deadline = Clock::time_point::max();
  }

 private:
  Watch& watch_;
  Clock::duration& spent_;
  Clock::time_point start_;
  Clock::time_point deadline_;
  detail::AllocationDeadline allocations_;
  bool ended_ = false;
};


// An open connection: its database, what its progress handler asks, its data source, and
// why this process may not write its file (empty when it may).
struct Connection {
  sqlite3* db = nullptr;
  std::unique_ptr<Watch> watch;
  std::string name;
  std::string path;
  std::string no_write;
};

std::mutex g_mutex;
std::map<int, Connection> g_connections;
std::map<int, Statement> g_statements;
int g_next_handle = 1;
std::string g_source_file;  // guarded by g_mutex
thread_local std::string t_error;
thread_local std::string t_source_file_refusal;  // why the last look-up read no data-source file
constexpr std::size_t kMaxDataSourceFileBytes = 1 << 20;

int fail(int code, std::string text) {
  t_error = std::move(text);
  return code;
}

// A data-source name: 1 to 23 letters, digits, '_', '-', '.' or inner blanks.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > 23 || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ' ';
  });
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Entries "NAME=/absolute/path" separated by separator; others are ignored.
void parse_entries(const std::string& text, char separator, std::map<std::string, std::string>& out) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    while (!entry.empty() && (entry.back() == '\r' || entry.back() == ' ' || entry.back() == '\t')) entry.pop_back();
    const std::size_t at = entry.find('=');
    if (!entry.empty() && entry[0] != '#' && at != std::string::npos) {
      const std::string name = entry.substr(0, at), path = entry.substr(at + 1);
      if (valid_name(name) && !path.empty() && path[0] == '/') out[upper(name)] = path;
    }
    start = end + 1;
  }
}

std::string library_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&data_source_path), &info) && info.dli_fname) {
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) return path.substr(0, slash);
  }
  return ".";
}

Statement* statement_of(int handle) {
  auto it = g_statements.find(handle);
  return it == g_statements.end() ? nullptr : &it->second;
}

Connection* connection_of(int handle) {
  auto it = g_connections.find(handle);
  return it == g_connections.end() ? nullptr : &it->second;
}

std::string budget_text() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(g_statement_budget).count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The code of a failed call on connection c: kSqlOverBound when one of its bounds stopped
// the statement, kSqlInterrupted when the stop check asked for it, else code (whose text is
// set already, and explained when the file may not be written).
int failed(const Connection& c, int code) {
  switch (detail::bound_hit()) {
    case detail::Bound::Temporary:
      return fail(kSqlOverBound, "The statement needed more than " +
                                     std::to_string(detail::kMaxTemporaryBytes >> 20) +
                                     " MB of temporary storage, the bound of the databases of the test system, and "
                                     "was stopped.");
    case detail::Bound::Log:
      return fail(kSqlOverBound, "The statement would have grown the write-ahead log of data source \"" + c.name +
                                     "\" past " + std::to_string(detail::kMaxLogBytes >> 20) +
                                     " MB, its bound, and was stopped.");
    case detail::Bound::Database:
      return fail(kSqlOverBound, "The statement would have grown the file of data source \"" + c.name +
                                     "\" by more than " + std::to_string(detail::kMaxGrowthBytes >> 20) +
                                     " MB, its bound, and was stopped.");
    case detail::Bound::None:
      break;
  }
  if (c.watch->over_time)
    return fail(kSqlOverBound, "The statement ran longer than " + budget_text() +
                                   ", the bound of one statement on a database of the test system, and was stopped.");
  if (c.watch->stopped) return fail(kSqlInterrupted, "Reading the database was stopped.");
  if (sqlite3_errcode(c.db) == SQLITE_NOMEM)
    return fail(kSqlOverBound,
                "The statement would have taken the databases past " +
                    std::to_string(detail::kMaxHeapBytes >> 20) +
                    " MB of memory, the bound of the databases of the test system, and was stopped.");
  if (!c.no_write.empty() && sqlite3_errcode(c.db) == SQLITE_READONLY)
    return fail(code, "The file of data source \"" + c.name + "\" may not be written (" + c.no_write + "): " + c.path);
  return code;
}

int prepare(sqlite3* db, const std::string& sql, const std::vector<std::string>& parameters, sqlite3_stmt** out) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), out, nullptr) != SQLITE_OK) {
    sqlite3_finalize(*out);
    *out = nullptr;
    return fail(kSqlStatementFailed, sqlite3_errmsg(db));
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (sqlite3_bind_text(*out, static_cast<int>(i + 1), parameters[i].data(), static_cast<int>(parameters[i].size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
      sqlite3_finalize(*out);
      *out = nullptr;
      return fail(kSqlStatementFailed, sqlite3_errmsg(db));
    }
  }
  return 0;
}

// SQLite keeps its own files beside a database under these names; what it finds there it
// opens (a "-journal" is looked for before every read). Only a regular file or nothing may
// be there: a FIFO would hold the open for good, a folder or a symlink is nothing of SQLite's.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// Empty, or why the files beside the database keep it from being opened.
std::string companion_refusal(const std::string& path) {
  char full[PATH_MAX];
  // SQLite names them after the database's path with its symlinks followed.
  const std::string base = ::realpath(path.c_str(), full) ? std::string(full) : path;
  for (const char* suffix : kCompanions) {
    const std::string companion = base + suffix;
    struct stat st {};
    if (::lstat(companion.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
    const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISLNK(st.st_mode)  ? "a symbolic link"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                                              : "no regular file";
    return companion + " beside it is " + what + ", where SQLite keeps a file of its own";
  }
  return {};
}

// The one place where a connection to a database file is opened, for every caller of the
// program and the library, with every bound a connection takes:
//  - the files SQLite keeps beside the database are regular files or absent (else refused
//    at once), and every file SQLite opens is opened without waiting, never a FIFO;
//  - its files go through detail::bounded_file_system_name(): temporary storage and the
//    write-ahead log bounded;
//  - a file this process may not write (sys::may_write) is opened read-only;
//  - defensive mode, an untrusted schema, no extensions, values of at most
//    bounds.max_value_bytes;
//  - the schema read at once under its budget of steps, and every later statement under
//    the statement budget and the stop check.
// 0 with out filled, or an error code with its text.
int open_connection(const std::string& path, const std::string& name, const ReadBounds& bounds, Connection& out) {
  if (const std::string why = companion_refusal(path); !why.empty())
    return fail(kSqlCannotOpen, "Data source \"" + name + "\" is not opened: " + why + ".");
  out.name = name;
  out.path = path;
  const sys::FileResult writable = sys::may_write(path);
  out.no_write = writable ? std::string() : writable.reason();
  const int mode = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, mode | SQLITE_OPEN_NOMUTEX, detail::bounded_file_system_name()) !=
      SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return fail(kSqlCannotOpen, "Data source \"" + name + "\" cannot be opened: " + why);
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  // SQLite reads the schema at the first statement: the bounds hold from here on.
  const int max_value = std::max(bounds.max_value_bytes, 1);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, max_value);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, max_value);
  out.db = db;
  out.watch = std::make_unique<Watch>();
  Watch& watch = *out.watch;
  watch.stop = bounds.stop;
  watch.budget = kMaxSchemaSteps / kSchemaPeriod;
  sqlite3_progress_handler(db, kSchemaPeriod, on_progress, &watch);
  // A file that is no database fails here rather than at the first statement.
  int rc = SQLITE_OK;
  {
    Clock::duration spent{};
    const Running running(watch, spent);
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = sqlite3_errmsg(db);
      if (watch.over_budget)
        rc = fail(kSqlCannotOpen, "Data source \"" + name +
                                      "\" has more schema entries than a database of the test system has (about "
                                      "1,000 at most).");
      else if (watch.stopped)
        rc = fail(kSqlInterrupted, "Opening data source \"" + name + "\" was stopped.");
      else if ((rc = failed(out, kSqlCannotOpen)) == kSqlCannotOpen)
        rc = fail(kSqlCannotOpen, "Data source \"" + name + "\" is not a database: " + why);
    }
  }
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    out.db = nullptr;
    return rc;
  }
  watch.budget = -1;
  sqlite3_progress_handler(db, kStatementPeriod, on_progress, &watch);
  return 0;
}

// One idle connection per database in write-ahead-log mode, held for the life of the
// process: without it every disconnect is the last one, which checkpoints (syncs) the log,
// and the next connect rebuilds the log's index, so each row would cost the syncs that the
// log is there to save. It holds no transaction and so never stops a checkpoint; a file
// replaced under the same name gets a holder of its own.
struct LogHolder {
  dev_t device = 0;
  ino_t inode = 0;
  Connection connection;
};
struct LogHolders {
  std::map<std::string, LogHolder> by_path;
  ~LogHolders() {
    for (auto& [path, holder] : by_path) sqlite3_close(holder.connection.db);
  }
};
LogHolders g_log_holders;  // guarded by g_mutex

void keep_log_open(const Connection& c) {
  const char* path = sqlite3_db_filename(c.db, "main");
  struct stat st {};
  if (!path || !*path || ::stat(path, &st) != 0) return;
  LogHolder& holder = g_log_holders.by_path[path];
  if (holder.connection.db && holder.device == st.st_dev && holder.inode == st.st_ino) return;
  sqlite3_close(holder.connection.db);
  holder = LogHolder{st.st_dev, st.st_ino, {}};
  // Opening it reads the schema, which joins it to the log.
  if (open_connection(path, c.name, {}, holder.connection) != 0) holder.connection.db = nullptr;
}

// A statement that wrote and failed (stopped by a bound or an abort) leaves what it wrote
// beside the database until the next read: in write-ahead-log mode its frames in the log,
// which keeps its size until a checkpoint starts it again, so the log is folded in and cut to
// nothing at once; in rollback mode, after a failed write to the file, the pages it added and
// a journal to undo them, which the next read plays back, so a read comes at once.
void give_back_writes(sqlite3* db) {
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
}

}  // namespace

void set_data_source_file(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_source_file = path;
}

std::string data_source_path(std::string_view name) {
  std::map<std::string, std::string> sources;
  std::string file;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    file = g_source_file;
  }
  if (file.empty()) file = library_folder() + "/" + kDataSourceFileName;
  std::string text;
  t_source_file_refusal.clear();
  if (sys::read_file(file, text, kMaxDataSourceFileBytes)) {
    parse_entries(text, '\n', sources);
  } else if (errno != ENOENT) {
    t_source_file_refusal =
        "The data-source file " + file + " was not read: " + sys::refusal_text(errno, kMaxDataSourceFileBytes) + ".";
  }
  if (const char* env = std::getenv(kDataSourceEnvVar)) parse_entries(env, ';', sources);
  auto it = sources.find(upper(name));
  return it == sources.end() ? std::string() : it->second;
}

int connect(std::string_view text, const ReadBounds& bounds) {
  if (text.substr(0, 4) == "DSN=" && text.size() > 4 + 23)
    return fail(kSqlBadConnectText, "The data-source name is longer than 23 characters.");
  if (text.substr(0, 4) != "DSN=" || !valid_name(text.substr(4)))
    return fail(kSqlBadConnectText, "The connection text is not \"DSN=\" and a data-source name.");
  const std::string name(text.substr(4));
  const std::string path = data_source_path(name);
  if (path.empty()) {
    const std::string why = t_source_file_refusal.empty() ? std::string() : " " + t_source_file_refusal;
    return fail(kSqlUnknownSource, "No data source is named \"" + name + "\"." + why);
  }
  const int probe = sys::open_regular(path.c_str());
  if (probe < 0) {
    if (errno == ENOENT)
      return fail(kSqlCannotOpen, "The file of data source \"" + name + "\" does not exist: " + path);
    return fail(kSqlCannotOpen, "The file of data source \"" + name + "\" is not read, " +
                                    sys::refusal_text(errno, 0) + ": " + path);
  }
  ::close(probe);
  Connection c;
  if (const int e = open_connection(path, name, bounds, c)) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  const int handle = g_next_handle++;
  g_connections[handle] = std::move(c);
  return handle;
}

int disconnect(int connection) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_connections.find(connection);
  if (it == g_connections.end()) return fail(kSqlBadHandle, "Not an open connection.");
  for (auto s = g_statements.begin(); s != g_statements.end();) {
    if (s->second.connection == connection) {
      sqlite3_finalize(s->second.stmt);
      s = g_statements.erase(s);
    } else {
      ++s;
    }
  }
  sqlite3_close(it->second.db);
  g_connections.erase(it);
  return 0;
}

int prefer_fast_commits(int connection) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Connection* c = connection_of(connection);
  if (!c) return fail(kSqlBadHandle, "Not an open connection.");
  sqlite3* db = c->db;
  Clock::duration spent{};
  const Running running(*c->watch, spent);
  // The mode is kept in the file: asked first, as setting it again costs syncs.
  sqlite3_stmt* mode = nullptr;
  bool wal = false;
  for (const char* pragma : {"PRAGMA journal_mode", "PRAGMA journal_mode=WAL"}) {
    if (int e = prepare(db, pragma, {}, &mode)) return e;
    wal = sqlite3_step(mode) == SQLITE_ROW &&
          sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    if (wal) break;
  }
  if (!wal) return fail(kSqlStatementFailed, "The database cannot keep a write-ahead log.");
  if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=100", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    return fail(kSqlStatementFailed, sqlite3_errmsg(db));
  keep_log_open(*c);
  return 0;
}

int activate(int connection, std::string_view sql, const std::vector<std::string>& parameters) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Connection* c = connection_of(connection);
  if (!c) return fail(kSqlBadHandle, "Not an open connection.");
  Statement s;
  s.connection = connection;
  s.sql = std::string(sql);
  s.parameters = parameters;
  {
    Running running(*c->watch, s.spent);
    if (int e = prepare(c->db, s.sql, parameters, &s.stmt)) return failed(*c, e);
    if (sqlite3_column_count(s.stmt) == 0) {
      const int rc = sqlite3_step(s.stmt);
      if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        running.end();
        const std::string why = sqlite3_errmsg(c->db);
        const bool wrote = !sqlite3_stmt_readonly(s.stmt);
        sqlite3_finalize(s.stmt);
        const int e = failed(*c, fail(kSqlStatementFailed, why));
        if (wrote) give_back_writes(c->db);
        return e;
      }
      s.done = true;
    }
  }
  const int handle = g_next_handle++;
  g_statements[handle] = std::move(s);
  return handle;
}

int bind_column(int statement, int column, char* buffer, std::size_t width, long* status) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Statement* s = statement_of(statement);
  if (!s) return fail(kSqlBadHandle, "Not an active statement.");
  if (column < 1 || column > sqlite3_column_count(s->stmt) || !buffer || width == 0)
    return fail(kSqlBadColumn, "No such column, or no room to bind it to.");
  s->bindings.push_back(Binding{column, buffer, width, status});
  return 0;
}

int record_count(int statement, int at_most) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Statement* s = statement_of(statement);
  if (!s) return fail(kSqlBadHandle, "Not an active statement.");
  if (s->done && sqlite3_column_count(s->stmt) == 0) return 0;
  Connection& c = g_connections.at(s->connection);
  Running running(*c.watch, s->spent);
  sqlite3_stmt* counter = nullptr;
  if (int e = prepare(c.db, s->sql, s->parameters, &counter)) return failed(c, e);
  int count = 0;
  int rc = SQLITE_DONE;
  while (count < at_most && (rc = sqlite3_step(counter)) == SQLITE_ROW) ++count;
  running.end();
  sqlite3_finalize(counter);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return failed(c, fail(kSqlFetchFailed, sqlite3_errmsg(c.db)));
  return count;
}

int fetch_next(int statement) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Statement* s = statement_of(statement);
  if (!s) return fail(kSqlBadHandle, "Not an active statement.");
  if (s->done) return kNoMoreRows;
  Connection& c = g_connections.at(s->connection);
  int rc = SQLITE_OK;
  {
    const Running running(*c.watch, s->spent);
    rc = sqlite3_step(s->stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return failed(c, fail(kSqlFetchFailed, sqlite3_errmsg(c.db)));
  }
  if (rc == SQLITE_DONE) {
    s->done = true;
    return kNoMoreRows;
  }
  for (const Binding& b : s->bindings) {
    const int index = b.column - 1;
    if (sqlite3_column_type(s->stmt, index) == SQLITE_NULL) {
      b.buffer[0] = '\0';
      if (b.status) *b.status = kColumnNull;
      continue;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s->stmt, index));
    const std::size_t length = static_cast<std::size_t>(sqlite3_column_bytes(s->stmt, index));
    const std::size_t n = std::min(length, b.width - 1);
    if (text && n) std::memcpy(b.buffer, text, n);
    b.buffer[n] = '\0';
    if (b.status) *b.status = static_cast<long>(length);
  }
  return kFetchRow;
}

int deactivate(int statement) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_statements.find(statement);
  if (it == g_statements.end()) return fail(kSqlBadHandle, "Not an active statement.");
  sqlite3_finalize(it->second.stmt);
  g_statements.erase(it);
  return 0;
}

std::string last_error_text() { return t_error; }

namespace testing {

ScopedStatementBudget::ScopedStatementBudget(std::chrono::milliseconds budget) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_statement_budget = budget;
}
ScopedStatementBudget::~ScopedStatementBudget() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_statement_budget = kStatementBudget;
}

ScopedStatementClock::ScopedStatementClock(std::chrono::microseconds step) {
  std::lock_guard<std::mutex> lock(g_mutex);
  detail::set_stepping_clock(step);
}
ScopedStatementClock::~ScopedStatementClock() {
  std::lock_guard<std::mutex> lock(g_mutex);
  detail::set_stepping_clock(Clock::duration::zero());
}
long long ScopedStatementClock::looks() const { return detail::stepping_clock_looks(); }

long long temporary_bytes_high_water() { return detail::temporary_bytes_high_water(); }
long long log_bytes_high_water() { return detail::log_bytes_high_water(); }
long long growth_bytes_high_water() { return detail::growth_bytes_high_water(); }

}  // namespace testing

}  // namespace varnel::sql
