// Data sources, connection texts and the statement calls on SQLite files of a temp folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "platform/sql/sql.h"
#include "tests/platform/sql/companion_kinds.h"
#include "tests/platform/sql/ends_within.h"
#include "tests/platform/sql/many_views.h"
#include "tests/platform/sys/fifo_guard.h"

// AddressSanitizer's quarantine keeps up to 256 MB of freed memory, which the resident
// growth of the prepare test below counts on top of what the databases hold (their bound is
// 256 MB): at full speed the two took a prepare past 600 MB. This program keeps a small
// quarantine.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "quarantine_size_mb=32";
}

namespace varnel::sql {
namespace {

class Sql : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnel_sql_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::ofstream(dir + "/maps.db").close();  // an empty file is an empty database
    std::ofstream(dir + "/text.db") << "not a database, just text that is long enough to be read as a header";
    std::ofstream(dir + "/datasources.cfg")
        << "# data sources\r\nMAPS=" << dir << "/maps.db\r\nMy Maps=" << dir << "/maps.db\nTEXT=" << dir
        << "/text.db\nGONE=" << dir << "/gone.db\nREL=relative.db\n";
    set_data_source_file(dir + "/datasources.cfg");
    unsetenv(kDataSourceEnvVar);
  }
  void TearDown() override {
    set_data_source_file("");
    unsetenv(kDataSourceEnvVar);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string dir;
};

TEST_F(Sql, ConnectionTexts) {
  struct Case {
    const char* text;
    int result;  // > 0: any handle
  };
  const Case cases[] = {
      {"DSN=MAPS", 1},
      {"DSN=maps", 1},
      {"DSN=My Maps", 1},
      {"dsn=MAPS", kSqlBadConnectText},
      {"DSN=", kSqlBadConnectText},
      {"DSN= MAPS", kSqlBadConnectText},
      {"DSN=MAPS ", kSqlBadConnectText},
      {"DSN=MAPS;UID=admin", kSqlBadConnectText},
      {"DSN=A=B", kSqlBadConnectText},
      {"DSN={MAPS}", kSqlBadConnectText},
      {"DSN=../maps", kSqlBadConnectText},
      {"DSN=MAPS\n", kSqlBadConnectText},
      {"DSN=ABCDEFGHIJKLMNOPQRSTUVWX", kSqlBadConnectText},  // 24 characters
      {"DSN=ABCDEFGHIJKLMNOPQRSTUVW", kSqlUnknownSource},    // 23: a good name nobody defined
      {"DSN=NOPE", kSqlUnknownSource},
      {"DSN=REL", kSqlUnknownSource},  // not an absolute path
      {"DSN=GONE", kSqlCannotOpen},
      {"DSN=TEXT", kSqlCannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int r = connect(c.text);
    if (c.result > 0) {
      EXPECT_GT(r, 0) << last_error_text();
      EXPECT_EQ(disconnect(r), 0);
    } else {
      EXPECT_EQ(r, c.result);
    }
  }
  EXPECT_EQ(connect("DSN=NOPE"), kSqlUnknownSource);
  EXPECT_NE(last_error_text().find("NOPE"), std::string::npos) << last_error_text();
  struct stat st {};
  EXPECT_NE(::stat((dir + "/gone.db").c_str(), &st), 0);  // nothing was created

  // The variable overrides the file.
  setenv(kDataSourceEnvVar, ("NOPE=" + dir + "/maps.db;MAPS=" + dir + "/gone.db").c_str(), 1);
  const int db = connect("DSN=nope");
  EXPECT_GT(db, 0);
  disconnect(db);
  EXPECT_EQ(connect("DSN=MAPS"), kSqlCannotOpen);
}

// A data-source file that cannot be used is not read at all, and a connection that needed
// it says why: a FIFO (which must not hold the caller), a folder, a file over 1 MB (its
// entries are not even looked at). The environment's sources still count.
TEST_F(Sql, UnusableDataSourceFileIsRefusedWithItsReason) {
  const std::string file = dir + "/datasources.cfg";
  const std::string entry = "MAPS=" + dir + "/maps.db\n";
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;  // nullptr: read
  };
  const Case cases[] = {
      {"fifo", [&] { ASSERT_TRUE(varnel::testing::make_fifo(file)); }, "it is not a regular file"},
      {"folder", [&] { ASSERT_EQ(mkdir(file.c_str(), 0700), 0); }, "it is a folder"},
      {"over 1 MB", [&] { std::ofstream(file) << entry << std::string(1 << 20, '#'); }, "it is larger than 1 MB"},
      {"1 MB", [&] { std::ofstream(file) << entry << std::string((1 << 20) - entry.size(), '#'); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(file);
    c.make();
    int db = 0;
    std::string why;  // the error text is the connecting thread's
    ASSERT_TRUE(varnel::testing::returns_without_waiting(file, [&] {
      db = connect("DSN=MAPS");
      why = last_error_text();
    }));
    if (c.reason) {
      EXPECT_EQ(db, kSqlUnknownSource);
      EXPECT_EQ(why,
                "No data source is named \"MAPS\". The data-source file " + file + " was not read: " + c.reason + ".");
      setenv(kDataSourceEnvVar, ("MAPS=" + dir + "/maps.db").c_str(), 1);
      db = connect("DSN=MAPS");
      EXPECT_GT(db, 0) << last_error_text();
      unsetenv(kDataSourceEnvVar);
    } else {
      EXPECT_GT(db, 0) << why;
    }
    if (db > 0) disconnect(db);
  }
}

TEST_F(Sql, ValuesTravelAsParametersAndColumnsByWidth) {
  const int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  ASSERT_GT(activate(db, "create table T(a text, b text)"), 0) << last_error_text();
  const std::string tricky = "O'Brien\"; drop table T; --";
  ASSERT_GT(activate(db, "insert into T values(?, ?)", {tricky, "abcdef"}), 0) << last_error_text();
  ASSERT_GT(activate(db, "insert into T(a) values(?)", {"x"}), 0);

  const int st = activate(db, "select a, b from T");
  ASSERT_GT(st, 0);
  EXPECT_EQ(record_count(st), 2);
  char a[64] = {}, b[4] = {};
  long sa = 0, sb = 0;
  ASSERT_EQ(bind_column(st, 1, a, sizeof a, &sa), 0);
  ASSERT_EQ(bind_column(st, 2, b, sizeof b, &sb), 0);
  EXPECT_EQ(bind_column(st, 3, b, sizeof b, &sb), kSqlBadColumn);
  ASSERT_EQ(fetch_next(st), kFetchRow);
  EXPECT_EQ(std::string(a), tricky);
  EXPECT_STREQ(b, "abc");  // cut to the width, terminated
  EXPECT_EQ(sb, 6);        // the full length tells it was cut
  ASSERT_EQ(fetch_next(st), kFetchRow);
  EXPECT_STREQ(a, "x");
  EXPECT_EQ(sb, kColumnNull);
  EXPECT_EQ(fetch_next(st), kNoMoreRows);
  EXPECT_EQ(deactivate(st), 0);
  EXPECT_EQ(fetch_next(st), kSqlBadHandle);

  EXPECT_EQ(activate(db, "select * from Missing"), kSqlStatementFailed);
  EXPECT_FALSE(last_error_text().empty());
  EXPECT_EQ(disconnect(db), 0);
  EXPECT_EQ(activate(db, "select 1"), kSqlBadHandle);
}

TEST_F(Sql, FastCommitsSurviveACrashOfTheProgram) {
  int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0);
  ASSERT_GT(activate(db, "create table T(a)"), 0);
  ASSERT_EQ(disconnect(db), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Commits, then dies without closing anything.
    const int c = connect("DSN=MAPS");
    if (c < 0 || prefer_fast_commits(c) != 0) _exit(1);
    for (int i = 0; i < 3; ++i)
      if (activate(c, "insert into T values(?)", {std::to_string(i)}) < 0) _exit(1);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before its crash";
  db = connect("DSN=MAPS");
  ASSERT_GT(db, 0);
  const int st = activate(db, "select count(*) from T");
  char count[8] = {};
  ASSERT_EQ(bind_column(st, 1, count, sizeof count, nullptr), 0);
  ASSERT_EQ(fetch_next(st), kFetchRow);
  EXPECT_STREQ(count, "3");
  EXPECT_EQ(disconnect(db), 0);
  EXPECT_EQ(prefer_fast_commits(db), kSqlBadHandle);
}

int g_stop_asked = 0;
bool g_counting = false;  // the check answers false until the test starts counting
bool stop_after_some_asks() { return g_counting && ++g_stop_asked > 3; }
bool always_stop() { return true; }

TEST_F(Sql, BoundedReadingRefusesLongValuesAndStopsOnRequest) {
  int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  ASSERT_GT(activate(db, "create table T(a)"), 0);
  ASSERT_GT(activate(db, "insert into T values(zeroblob(900)), (zeroblob(100000))"), 0);
  ASSERT_EQ(disconnect(db), 0);
  db = connect("DSN=MAPS", {1000, stop_after_some_asks});
  ASSERT_GT(db, 0) << last_error_text();
  int st = activate(db, "select a from T");
  ASSERT_GT(st, 0);
  EXPECT_EQ(fetch_next(st), kFetchRow);
  EXPECT_EQ(fetch_next(st), kSqlFetchFailed);  // too big
  deactivate(st);

  // A statement that would never end is interrupted once the check says so.
  g_counting = true;
  st = activate(db, "with recursive r(n) as (select 1 union all select n + 1 from r) select n from r where n < 0");
  ASSERT_GT(st, 0);
  EXPECT_EQ(fetch_next(st), kSqlInterrupted);
  EXPECT_EQ(g_stop_asked, 4);
  // Counting rows is bounded as asked, and interrupted like a fetch.
  g_counting = false;
  st = activate(db, "with recursive r(n) as (select 1 union all select n + 1 from r) select n from r");
  EXPECT_EQ(record_count(st, 5000), 5000);
  EXPECT_EQ(fetch_next(st), kFetchRow);  // fetching still starts at the first row
  g_counting = true;
  g_stop_asked = 0;
  EXPECT_EQ(record_count(st, 1 << 30), kSqlInterrupted);
  g_counting = false;
  EXPECT_EQ(disconnect(db), 0);
}

// SQLite reads the whole schema before the first statement runs, and its cost grows faster
// than the schema: the bounds hold from the open, so a schema of 100,000 views beside a
// proper table is refused at once, and a stop request reaches the schema read itself.
TEST_F(Sql, AHugeSchemaIsRefusedAtTheConnect) {
  ASSERT_TRUE(varnel::testing::write_with_views(dir + "/maps.db", "create table T(a); insert into T values(1)", "T",
                                                100000));
  auto connecting = std::async(std::launch::async, [] {
    const int db = connect("DSN=MAPS");
    const std::string why = last_error_text();
    if (db > 0) disconnect(db);
    return std::make_pair(db, why);
  });
  ASSERT_EQ(connecting.wait_for(varnel::testing::kHangBound), std::future_status::ready) << "the schema read did not end";
  const auto [db, why] = connecting.get();
  EXPECT_EQ(db, kSqlCannotOpen);
  EXPECT_NE(why.find("more schema entries than a database of the test system has"), std::string::npos) << why;

  // A schema of a few hundred entries is no database's of the test system either, but it is
  // read; a stop requested before the read ends interrupts it.
  std::filesystem::remove(dir + "/maps.db");
  ASSERT_TRUE(varnel::testing::write_with_views(dir + "/maps.db", "create table T(a)", "T", 300));
  int ok = connect("DSN=MAPS");
  EXPECT_GT(ok, 0) << last_error_text();
  disconnect(ok);
  EXPECT_EQ(connect("DSN=MAPS", {1000, always_stop}), kSqlInterrupted);
}

// A database file that is a FIFO or a folder is refused with that reason, without waiting.
TEST_F(Sql, ADatabaseFileThatIsNoRegularFileSaysSo) {
  const std::string file = dir + "/maps.db";
  for (const char* what : {"fifo", "folder"}) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(file);
    if (std::string(what) == "fifo")
      ASSERT_TRUE(varnel::testing::make_fifo(file));
    else
      ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    int db = 0;
    std::string why;
    ASSERT_TRUE(varnel::testing::returns_without_waiting(file, [&] {
      db = connect("DSN=MAPS");
      why = last_error_text();
    }));
    EXPECT_EQ(db, kSqlCannotOpen);
    const std::string reason = std::string(what) == "fifo" ? "it is not a regular file" : "it is a folder";
    EXPECT_EQ(why, "The file of data source \"MAPS\" is not read, " + reason + ": " + file);
  }
}

constexpr char kEndless[] = "with recursive r(n) as (select 1 union all select n + 1 from r) ";

// The library reads on the program's one thread, where no abort can be raised while a step
// runs: every statement ends by its own budget, counted over all its calls, with no stop
// check at all. Shortened here but once, where the real budget of 5 s holds.
TEST_F(Sql, EveryStatementEndsByItsBudgetOnOneThread) {
  int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  ASSERT_GT(activate(db, "create table T(a)"), 0);
  ASSERT_GT(activate(db, std::string("create trigger Endless before insert on T begin select count(*) from (") +
                             kEndless + "select n from r where n < 0); end"),
            0)
      << last_error_text();
  const std::string no_rows = std::string(kEndless) + "select n from r where n < 0";
  {
    const varnel::testing::EndsWithin guard("a read under the real budget");
    const int st = activate(db, no_rows);
    ASSERT_GT(st, 0);
    EXPECT_EQ(fetch_next(st), kSqlOverBound);
    EXPECT_EQ(last_error_text(),
              "The statement ran longer than 5 s, the bound of one statement on a database of the test system, and was "
              "stopped.");
  }
  {
    // The shortened budget holds for the endless statements alone, on the statements' own
    // clock, which moves by kStep at every look the budgets take: the budget is then so much
    // work, which a stalled read or a held process cannot spend, so the endless rows below
    // come before it ends however the machine runs. At a millisecond a look the 300 ms are
    // 300 looks; a call into a statement takes two (its start and end) and one every few
    // thousand steps, and a row of every thousand numbers comes within a few.
    constexpr auto kStep = std::chrono::milliseconds(1);
    const testing::ScopedStatementBudget budget(std::chrono::milliseconds(300));
    const testing::ScopedStatementClock clock(kStep);
    const varnel::testing::EndsWithin guard("reads under a budget of 300 ms");
    const int st = activate(db, no_rows);
    EXPECT_EQ(record_count(st, 1 << 30), kSqlOverBound);
    EXPECT_NE(last_error_text().find("longer than 300 ms"), std::string::npos) << last_error_text();
    EXPECT_EQ(activate(db, "insert into T values(1)"), kSqlOverBound);  // the trigger never ends
    // The budget is the statement's, not each call's: endless rows, each quick to come, end.
    const int rows = activate(db, std::string(kEndless) + "select n from r where n % 1000 = 0");
    int fetched = 0;
    int f = kFetchRow;
    while ((f = fetch_next(rows)) == kFetchRow) ++fetched;
    EXPECT_EQ(f, kSqlOverBound);
    EXPECT_GT(fetched, 0);
  }
  // The insert stopped by its budget left nothing, as seen under the real budget.
  EXPECT_EQ(disconnect(db), 0);
  db = connect("DSN=MAPS");
  const int st = activate(db, "select count(*) from T");
  char count[8] = {};
  ASSERT_EQ(bind_column(st, 1, count, sizeof count, nullptr), 0);
  ASSERT_EQ(fetch_next(st), kFetchRow);
  EXPECT_STREQ(count, "0");
  disconnect(db);
}

int g_asks = 0;
bool stop_after_many_asks() { return ++g_asks > 20; }

std::uintmax_t size_or_zero(const std::string& path) {
  std::error_code e;
  const auto n = std::filesystem::file_size(path, e);
  return e ? 0 : n;
}

// Disk use is bounded beyond the abort: a sort of endless rows stops at 64 MB of temporary
// storage, an endless insert at 32 MB of write-ahead log, and the log it left is given back
// at once, also after an abort. The budget is lengthened so that the bounds, not the time,
// end the statements; each endless statement has the hang bound to itself.
TEST_F(Sql, TemporaryStorageAndTheLogAreBounded) {
  const testing::ScopedStatementBudget budget(std::chrono::milliseconds(3600000));
  int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  int st = activate(db, std::string(kEndless) + "select n, zeroblob(100) from r order by n desc");
  ASSERT_GT(st, 0) << last_error_text();
  {
    const varnel::testing::EndsWithin guard("the endless sort");
    EXPECT_EQ(fetch_next(st), kSqlOverBound);
  }
  EXPECT_EQ(last_error_text(),
            "The statement needed more than 64 MB of temporary storage, the bound of the databases of the test "
            "system, and was stopped.");
  EXPECT_LE(testing::temporary_bytes_high_water(), 64LL << 20);
  EXPECT_GT(testing::temporary_bytes_high_water(), 32LL << 20);
  deactivate(st);

  ASSERT_GT(activate(db, "create table T(a)"), 0);
  ASSERT_EQ(prefer_fast_commits(db), 0) << last_error_text();
  const std::string log = dir + "/maps.db-wal";
  const std::string endless_insert = std::string("insert into T ") + kEndless + "select zeroblob(4000) from r";
  {
    const varnel::testing::EndsWithin guard("the endless insert");
    EXPECT_EQ(activate(db, endless_insert), kSqlOverBound);
  }
  EXPECT_EQ(last_error_text(),
            "The statement would have grown the write-ahead log of data source \"MAPS\" past 32 MB, its bound, and "
            "was stopped.");
  EXPECT_LE(testing::log_bytes_high_water(), 32LL << 20);
  EXPECT_GT(testing::log_bytes_high_water(), 16LL << 20);
  EXPECT_EQ(size_or_zero(log), 0u) << "the log was not given back";
  disconnect(db);

  // An abort in the middle of it gives the log back too.
  db = connect("DSN=MAPS", {1 << 30, stop_after_many_asks});
  ASSERT_GT(db, 0) << last_error_text();
  ASSERT_EQ(prefer_fast_commits(db), 0) << last_error_text();
  {
    const varnel::testing::EndsWithin guard("the endless insert that an abort ends");
    EXPECT_EQ(activate(db, endless_insert), kSqlInterrupted);
  }
  EXPECT_GT(g_asks, 20);
  EXPECT_EQ(size_or_zero(log), 0u) << "the log was not given back";
  ASSERT_GT(activate(db, "insert into T values(1)"), 0) << last_error_text();  // the file took no harm
  disconnect(db);
}

// The process's resident memory at its highest from a scope's start on, above what it held
// then (the kernel's peak is reset at the start).
class ResidentGrowth {
 public:
  ResidentGrowth() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = status_bytes("VmRSS:");
  }
  long long bytes() const { return status_bytes("VmHWM:") - start_; }

 private:
  static long long status_bytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
      if (word == key && status >> word) return std::stoll(word) * 1024;
    return -1;
  }
  long long start_ = 0;
};

std::string over_time_text(const char* budget) {
  return std::string("The statement ran longer than ") + budget +
         ", the bound of one statement on a database of the test system, and was stopped.";
}
// The first column of the first row sql gives on connection db, or what failed.
std::string first_value(int db, const char* sql) {
  const int st = activate(db, sql);
  char value[32] = {};
  if (st < 0 || bind_column(st, 1, value, sizeof value, nullptr) < 0 || fetch_next(st) != kFetchRow)
    return "failed: " + last_error_text();
  deactivate(st);
  return value;
}

constexpr char kOverMemory[] =
    "The statement would have taken the databases past 256 MB of memory, the bound of the databases of the "
    "test system, and was stopped.";

// Preparing a statement runs no step, so no progress handler sees it, and SQLite puts the
// query of every view, trigger and common table expression in place of each reference to it:
// views that read one another twice over (six chains of 2^15 references in place of Module)
// kept one prepare busy for a minute and 1.5 GB, and so do common table expressions within
// one view, read by a statement or by a trigger of an insert. A prepare ends by the
// statement's budget as a step does, or by the memory bound should SQLite's memory fill
// first, and the connection goes on.
TEST_F(Sql, APrepareEndsByTheStatementBudget) {
  // No table below: SQLite counts the references of a table and stops at 65,535 of its own.
  auto entries = varnel::testing::doubling_views("Module", "(select 1 as a, 2 as b)", 6, 15);
  std::string doubling = "create view Conditions as with c0 as (select 1 as a)";
  for (int i = 1; i <= 18; ++i) {
    const std::string below = std::to_string(i - 1);
    doubling.append(", c").append(std::to_string(i)).append(" as (select * from c").append(below);
    doubling.append(" union all select * from c").append(below).append(")");
  }
  entries.push_back({"view", "Conditions", "Conditions", doubling + " select * from c18"});
  entries.push_back(
      {"trigger", "Log", "Results",
       "create trigger Log before insert on Results begin select count(*) from Conditions; end"});
  ASSERT_TRUE(varnel::testing::write_schema(
      dir + "/maps.db", "create table M0(a, b); insert into M0 values(1, 2); create table Results(a)",
      entries));
  const int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  // The budgets run on a clock that moves by a millisecond at each look they take, a look
  // after every few hundred of SQLite's allocations: a budget is so much work, the same on any
  // machine. A prepare that ends by its budget ends within a few looks of its deadline (the
  // statement's start and end look too); one that ignored it would run into the memory bound.
  constexpr auto kStep = std::chrono::milliseconds(1);
  constexpr long long kFewLooks = 4;
  {
    const varnel::testing::EndsWithin guard("a prepare under the real budget");
    const testing::ScopedStatementClock clock(kStep);
    const ResidentGrowth memory;
    EXPECT_EQ(activate(db, "select * from Module"), kSqlOverBound);
    const std::string why = last_error_text();
    EXPECT_THAT(why, ::testing::AnyOf(over_time_text("5 s"), kOverMemory));
    if (why != kOverMemory) {
      EXPECT_LE(clock.looks(), 5000 / kStep.count() + kFewLooks);
    }
    EXPECT_LT(memory.bytes(), 600LL << 20);
  }
  // Where far less memory is taken by the time the budget is spent; the budget shortened for
  // these prepares alone.
  {
    const testing::ScopedStatementBudget budget(std::chrono::milliseconds(300));
    const varnel::testing::EndsWithin guard("prepares under a budget of 300 ms");
    for (const char* sql : {"select * from Conditions", "insert into Results values(1)"}) {
      SCOPED_TRACE(sql);
      const testing::ScopedStatementClock clock(kStep);
      EXPECT_EQ(activate(db, sql), kSqlOverBound);
      EXPECT_EQ(last_error_text(), over_time_text("300 ms"));
      EXPECT_LE(clock.looks(), 300 / kStep.count() + kFewLooks);
    }
  }
  // The connection goes on, under the real budget.
  EXPECT_EQ(first_value(db, "select b from M0"), "2");
  disconnect(db);
}

// SQLite's memory is bounded for the whole process: a call that would take more (here a
// value far beyond anything of the test system, on a connection with the default bounds) is
// stopped with a text naming the bound, and what it held is given back.
TEST_F(Sql, AStatementStopsAtTheMemoryBound) {
  const int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  {
    const ResidentGrowth memory;
    const int st = activate(db, "select length(zeroblob(300000000) || x'00')");  // 286 MB at once
    ASSERT_GT(st, 0) << last_error_text();
    EXPECT_EQ(fetch_next(st), kSqlOverBound);
    EXPECT_EQ(last_error_text(), kOverMemory);
    EXPECT_LT(memory.bytes(), 600LL << 20);
    deactivate(st);
  }
  EXPECT_EQ(first_value(db, "select length(hex(zeroblob(10000000)))"), "20000000");
  disconnect(db);
}

// Without a write-ahead log (the switch to it fails while another reader holds the file) a
// statement writes the database file itself: one without end grows it by at most 32 MB, is
// stopped with a text naming the bound, and its rollback gives the file back as it was.
TEST_F(Sql, WithoutALogADatabaseFileGrowsByABoundedStep) {
  // The budget lengthened, so that the bound, not the time, ends the statement.
  const testing::ScopedStatementBudget budget(std::chrono::milliseconds(3600000));
  const std::string file = dir + "/maps.db";
  const int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  ASSERT_GT(activate(db, "create table T(a)"), 0);
  ASSERT_GT(activate(db, "create table U(b)"), 0);
  ASSERT_GT(activate(db, std::string("create trigger Grow after insert on T begin insert into U ") +
                             kEndless + "select zeroblob(4000) from r; end"),
            0)
      << last_error_text();
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from T", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(prefer_fast_commits(db), kSqlStatementFailed);
  sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(reader);

  const auto before = size_or_zero(file);
  {
    const varnel::testing::EndsWithin guard("the insert whose trigger grows the file without end");
    EXPECT_EQ(activate(db, "insert into T values(1)"), kSqlOverBound);
  }
  EXPECT_EQ(last_error_text(),
            "The statement would have grown the file of data source \"MAPS\" by more than 32 MB, its bound, "
            "and was "
            "stopped.");
  EXPECT_LE(testing::growth_bytes_high_water(), 32LL << 20);
  EXPECT_GT(testing::growth_bytes_high_water(), 16LL << 20);
  EXPECT_EQ(size_or_zero(file), before);
  EXPECT_EQ(size_or_zero(file + "-journal"), 0u);
  ASSERT_GT(activate(db, "insert into U values(1)"), 0) << last_error_text();  // the file took no harm
  EXPECT_EQ(first_value(db, "select count(*) from U"), "1");
  disconnect(db);
}

// SQLite opens "<database>-journal" before reading when it finds one, and "-wal" and "-shm"
// beside a database in write-ahead-log mode: a FIFO there held the open for good, in the
// kernel. What is not a regular file is refused at once, with its name; and one that turns
// up after the connect cannot hold a statement either.
TEST_F(Sql, FilesBesideTheDatabaseMustBeRegularFiles) {
  const std::string file = dir + "/maps.db";
  int db = connect("DSN=MAPS");
  ASSERT_GT(db, 0);
  ASSERT_GT(activate(db, "create table T(a); insert into T values(1)"), 0);
  disconnect(db);
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    for (const auto& k : varnel::testing::companion_kinds(dir + "/text.db")) {
      SCOPED_TRACE(std::string(suffix) + " as " + k.what);
      const std::string companion = file + suffix;
      ASSERT_TRUE(k.make(companion));
      int result = 0;
      std::string why;
      ASSERT_TRUE(varnel::testing::returns_without_waiting(companion, [&] {
        result = connect("DSN=MAPS");
        why = last_error_text();
      }));
      EXPECT_EQ(result, kSqlCannotOpen);
      EXPECT_EQ(why, "Data source \"MAPS\" is not opened: " + companion + " beside it is " + k.what +
                         ", where SQLite keeps a file of its own.");
      std::filesystem::remove_all(companion);
    }
  }
  // A FIFO named as the journal after the connect: the read finds it and does not wait.
  db = connect("DSN=MAPS");
  ASSERT_GT(db, 0);
  ASSERT_TRUE(varnel::testing::make_fifo(file + "-journal"));
  int fetched = 0;
  ASSERT_TRUE(varnel::testing::returns_without_waiting(file + "-journal", [&] {
    const int st = activate(db, "select a from T");
    fetched = st > 0 ? fetch_next(st) : st;
  }));
  EXPECT_LT(fetched, 0);
  disconnect(db);
  std::filesystem::remove(file + "-journal");
}

// Root writes any file, whatever its mode; the results database follows the rule every
// writer of the program follows: a file without a write bit is not written, by root either.
TEST_F(Sql, AFileThatMayNotBeWrittenIsOpenedReadOnly) {
  const std::string file = dir + "/maps.db";
  int db = connect("DSN=MAPS");
  ASSERT_GT(activate(db, "create table T(a)"), 0);
  disconnect(db);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  db = connect("DSN=MAPS");
  ASSERT_GT(db, 0) << last_error_text();
  EXPECT_EQ(activate(db, "insert into T values(1)"), kSqlStatementFailed);
  EXPECT_EQ(last_error_text(), "The file of data source \"MAPS\" may not be written (" + std::string(std::strerror(EACCES)) +
                                   "): " + file);
  const int st = activate(db, "select count(*) from T");  // reading goes on
  char count[8] = {};
  ASSERT_EQ(bind_column(st, 1, count, sizeof count, nullptr), 0);
  ASSERT_EQ(fetch_next(st), kFetchRow);
  EXPECT_STREQ(count, "0");
  disconnect(db);
}

}  // namespace
}  // namespace varnel::sql
