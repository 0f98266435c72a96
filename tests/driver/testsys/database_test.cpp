// The test-program database: module table, conditions and limits, the decision by limit
// type, report lines, the Results row and the pause panel.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/testsys/abort_flag.h"
#include "driver/testsys/switch/switch.h"
#include "driver/testsys/utility/database.h"
#include "driver/testsys/utility/utility.h"
#include "platform/sql/sql.h"
#include "platform/sys/clock.h"
#include "platform/ui/script/operator.h"
#include "platform/ui/ui.h"
#include "tests/driver/testsys/abort_from_thread.h"
#include "tests/driver/testsys/answering_operator.h"
#include "tests/platform/sql/companion_kinds.h"
#include "tests/platform/sql/ends_within.h"
#include "tools/testsys_operator/testsys_operator.h"

namespace quorvin {
namespace {

using testing::AnsweringOperator;
namespace script = varnel::ui::script;

bool exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  char* error = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  if (error) ADD_FAILURE() << error;
  sqlite3_free(error);
  sqlite3_close(db);
  return ok;
}

std::vector<std::string> query_row(const std::string& file, const std::string& sql) {
  std::vector<std::string> row;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
    }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return row;
}

constexpr char kResultsTable[] =
    "create table Results(ResultsKey text, IndexNum integer, ModuleNum integer, LimitNum integer, ModuleName text, "
    "RefDocStepNum text, LimitDesc text, LimitTypeCode text, LimitMinVal text, LimitMaxVal text, LimitUnitType "
    "text, Result text, Status text, StepNum text, Diagnostic text, Comment text, TestCount integer, SeqLoop "
    "integer, SeqCount integer, ModLoop integer, ModCount integer);";

// A TPS data source (index 1: module 1 with 130 limits, module 2 with 99 conditions,
// module 3 with 100) and a results data source.
class TpsDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    testsys::utility_reset();
    testsys::database_reset();
    test_exec_abort_flag = 0;
    char pattern[] = "/tmp/varnel_tps_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir = pattern;
    std::ofstream(dir + "/datasources.cfg") << "TPS=" << tps() << "\nRES=" << results() << "\nOLD=" << dir
                                            << "/old.db\nBROKEN=" << dir << "/broken.db\n";
    varnel::sql::set_data_source_file(dir + "/datasources.cfg");
    std::string sql =
        "create table Module(IndexNum integer, ModuleNum integer, ModuleName text, ModuleTestTime real, "
        "RefDocStepNum text, TotalCond integer, TotalLimits integer);"
        "create table Conditions(IndexNum integer, ModuleNum integer, CondNum integer, CondDesc text, CondTypeCode "
        "text, CondData text, CondUnitType text, CondRestriction text);"
        "create table Limits(IndexNum integer, ModuleNum integer, LimitNum integer, LimitDesc text, LimitTypeCode "
        "text, LimitMinVal text, LimitMaxVal text, LimitUnitType text, LimitRestriction text, LimitStepNum text);"
        "insert into Module values(1, 1, 'Power Supply', 2.5, '3.1.2', 1, 130);"
        "insert into Module values(2, 1, 'Other TPS', 1.0, '9', 1, 1);"
        "insert into Module values(1, 2, 'Conditions 99', 1.0, '4', 99, 1);"
        "insert into Module values(1, 3, 'Conditions 100', 1.0, '5', 100, 1);"
        "insert into Conditions values(1, 1, 1, 'Header flag', '/N', '1', '', '');"
        "insert into Limits values(1, 1, 1, 'Supply voltage', 'LU', '1.00', '2.00', ' VDC ', '', '12.3.4');"
        "insert into Limits values(1, 1, 2, 'Status word', 'EQ', '0FF', '', 'HEX', '', '');"
        "insert into Limits values(1, 1, 3, 'Pattern', 'B$', '1x0', '', '', '', '');"
        "insert into Limits values(1, 1, 4, 'Mode text', 'M$', 'AUTO', '', '', '', '');"
        "insert into Limits values(1, 1, 5, 'Octal word', 'EQ', '017', '', 'OCT', '', '');"
        "insert into Limits values(1, 1, 6, 'Bad type', 'ZZ', '1', '', 'V', '', '');"
        "insert into Limits values(1, 2, 1, 'Any', 'GE', '0', '', 'V', '', '');"
        "insert into Limits values(1, 3, 1, 'Any', 'GE', '0', '', 'V', '', '');";
    for (int n = 7; n <= 130; ++n)
      sql += "insert into Limits values(1, 1, " + std::to_string(n) + ", 'Step " + std::to_string(n) +
             "', 'GE', '0', '', 'V', '', '');";
    for (int n = 1; n <= 100; ++n) {
      if (n <= 99) sql += "insert into Conditions values(1, 2, " + std::to_string(n) + ", 'c', '', '0', '', '');";
      sql += "insert into Conditions values(1, 3, " + std::to_string(n) + ", 'c', '', '0', '', '');";
    }
    ASSERT_TRUE(exec(tps(), "begin;" + sql + "commit;"));
    ASSERT_TRUE(exec(results(), kResultsTable));
    ASSERT_TRUE(exec(dir + "/broken.db", "create table Other(x text);"));
  }
  void TearDown() override {
    varnel::sql::set_data_source_file("");
    std::system(("rm -rf '" + dir + "'").c_str());
    testsys::utility_reset();
    testsys::database_reset();
    test_exec_abort_flag = 0;
  }
  std::string tps() const { return dir + "/tps.db"; }
  std::string results() const { return dir + "/results.db"; }

  // Data sources set, module table and module 1 loaded.
  void load_module_1(const char* results_source = "RES", long logging = 0, long report = 0) {
    SetupDataFile("TPS", "", 1);
    SetupResultsFile(results_source, "", 1, logging, report);
    LoadTPSmoduleData();
    ASSERT_EQ(LoadDataFileModule(1), 0);
  }
  // Makes the data source HOSTILE a copy of the results database (results) or of the
  // test-program database, changed by sql, and sets the data sources up to read it.
  void read_hostile(bool results_database, const std::string& sql) {
    std::ofstream(dir + "/datasources.cfg", std::ios::app) << "HOSTILE=" << dir << "/hostile.db\n";
    std::filesystem::remove(dir + "/hostile.db");
    std::filesystem::copy_file(results_database ? results() : tps(), dir + "/hostile.db");
    ASSERT_TRUE(exec(dir + "/hostile.db", sql));
    if (results_database) load_module_1("HOSTILE");
    SetupDataFile(results_database ? "TPS" : "HOSTILE", "", 1);
  }
  std::vector<std::string> report() const {
    std::vector<std::string> lines;
    for (long i = 0; i < UTL_ReportLineCount(); ++i) lines.emplace_back(UTL_ReportLine(i));
    return lines;
  }

  std::string dir;
  varnel::sys::VirtualClock clock;
  varnel::sys::ScopedClock scoped{clock};
};

TEST_F(TpsDatabase, DecisionsByLimitType) {
  AnsweringOperator op;
  load_module_1();
  struct Case {
    long limit;
    double value;
    const char* text;
    long verdict;
  };
  const Case cases[] = {
      {1, 2.004, "", 1},  {1, 2.006, "", 0},    {1, 0.996, "", 1},   {1, 0.994, "", 0},
      {2, 255.0, "", 1},  {2, 254.0, "", 0},    {2, 255.4, "", 0},   // EQ takes the value as given
      {3, 0, "110", 1},   {3, 0, "100", 1},     {3, 0, "111", 0},    {3, 0, "1100", 0},
      {3, 0, "1", 0},     {4, 0, "AUTO", 1},    {4, 0, " AUTO ", 1}, {4, 0, "auto", 0},
      {5, 15.0, "", 1},   {5, 8.0, "", 0},      {6, 1.0, "", 0},     {6, 1.0, "x", 0},
      {0, 1.0, "", 0},    {200, 1.0, "", 0},    {100000, 1.0, "", 0}, {-3, 1.0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.value) + " '" + c.text + "'");
    EXPECT_EQ(CheckPassFail(c.limit, c.value, c.text), c.verdict);
  }
  // Integer units have no form for NaN or numbers beyond 32 bits.
  EXPECT_EQ(CheckPassFail(2, std::nan(""), ""), 0);
  EXPECT_EQ(CheckPassFail(2, 1e12, ""), 0);
  EXPECT_EQ(CheckPassFail(1, std::nan(""), ""), 0);
  EXPECT_EQ(UTL_FailureCount(), 0);  // deciding alone counts nothing

  EXPECT_EQ(CompareResult(1, 1, 2.004, "", ""), 1);
  EXPECT_EQ(CompareResult(1, 1, 2.006, "", ""), 0);
  EXPECT_EQ(CompareResult(1, 2, 255.0, "", ""), 1);
  EXPECT_EQ(CompareResult(1, 500, 1.0, "", ""), 0);
  EXPECT_EQ(UTL_TestCount(), 4);
  EXPECT_EQ(UTL_FailureCount(), 2);
  EXPECT_TRUE(op.messages.empty()) << op.messages[0];

  const auto row = query_row(results(), "select * from Results where LimitNum = 1 and Result = '2.00'");
  const std::vector<std::string> expected{"", "1", "1", "1", "Power Supply", "3.1.2", "Supply voltage", "LU",
                                          "1.00", "2.00", "VDC", "2.00", "", "12.3.4", "", "", "1", "0", "0",
                                          "0", "0"};
  EXPECT_EQ(row, expected);
  EXPECT_EQ(query_row(results(), "select Result from Results where LimitNum = 2"), std::vector<std::string>{"0FF"});
}

TEST_F(TpsDatabase, ReportLinesAndHeaders) {
  AnsweringOperator op;
  TpsProgramSettings settings;
  settings.reference_line = 1;
  settings.failure_status = "FAILED";
  UTL_SetProgramSettings(settings);
  SetDiagnosticMsg("Check the fuse\nthen retry");
  load_module_1();
  CompareResult(1, 7, 1.0, "", "");
  CompareResult(1, 42, 1.0, "", "");
  CompareResult(1, 123, -1.0, "", "Comment line");
  CompareResult(1, 1, 1.5, "", "");

  auto dots = [](std::string line, std::size_t width) {
    line.resize(width, '.');
    return line;
  };
  const std::string no_ref = "     Ref: <None>     ";
  const std::vector<std::string> expected{
      " ",
      std::string(54, '*'),
      "TEST TITLE: Power Supply - MODULE REF: 1",
      "Reference Document Step(s): 3.1.2",
      std::string(54, '*'),
      dots("7)   Step 7", 40) + " 1 V",
      no_ref + "        Expected >= 0 V",
      dots("42)  Step 42", 40) + " 1 V",
      no_ref + "        Expected >= 0 V",
      " ",
      "Comment line",
      " ",
      dots(dots("123) Step 123", 40) + " -1 V ", 73) + " FAILED",
      no_ref + "        Expected >= 0 V",
      "     DIAGNOSTIC: Check the fuse",
      "                 then retry",
      " ",
      dots("1)   Supply voltage", 40) + " 1.50 VDC",
      "     Ref: 12.3.4     " + std::string("        Expected >= 1.00 and <= 2.00 VDC"),
  };
  EXPECT_EQ(report(), expected);
}

TEST_F(TpsDatabase, LoadLimitsAndErrors) {
  AnsweringOperator op;
  SetupDataFile("TPS", "", 0);  // index 0 is refused and becomes 1
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_EQ(op.messages[0],
            "TPS 'Index Number' ERROR: ERROR IN 'SetupDataFile' FUNCTION!\nPASSED INDEX NUMBER IS OUT OF RANGE!\n\n"
            "Passed Value: 0   Expected Value Of: 1 - 99\nDefault Index Number Will Be Set To '1'.....");
  EXPECT_EQ(UTL_IndexNumber(), 1);
  LoadTPSmoduleData();
  EXPECT_EQ(UTL_Module(0)->number, 1);
  EXPECT_STREQ(UTL_Module(0)->name, "Power Supply");
  EXPECT_EQ(UTL_Module(3)->number, 0);  // the other TPS's module is not kept

  EXPECT_EQ(LoadDataFileModule(0), kUtlModuleNumberLow);
  EXPECT_EQ(LoadDataFileModule(10000), kUtlModuleNumberHigh);
  EXPECT_EQ(LoadDataFileModule(7), kUtlIndexNotFound);  // no conditions
  EXPECT_EQ(LoadDataFileModule(1), 0);
  EXPECT_EQ(UTL_FirstConditionFlag(), 1);
  EXPECT_STREQ(UTL_Limit(1)->step, "12.3.4");
  EXPECT_STREQ(UTL_Limit(2)->minimum, "0FF");
  EXPECT_DOUBLE_EQ(UTL_Limit(1)->max_value, 2.0);
  EXPECT_DOUBLE_EQ(UTL_Limit(3)->min_value, 0.0);  // text types get no numbers
  EXPECT_DOUBLE_EQ(UTL_Limit(131)->min_value, 99999000000.0);

  EXPECT_EQ(LoadDataFileModule(2), 0);  // 99 conditions load
  EXPECT_EQ(test_exec_abort_flag, 0);
  op.messages.clear();
  EXPECT_EQ(LoadDataFileModule(3), kUtlAborted);  // 100 do not
  EXPECT_EQ(test_exec_abort_flag, 5);
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_NE(op.messages[0].find("Number of Conditions in database = 100\nNumber of Conditions allowed = 100"),
            std::string::npos);
  test_exec_abort_flag = 0;

  // A Limits table without the step column loads with empty steps.
  ASSERT_TRUE(exec(dir + "/old.db",
                   "create table Conditions(IndexNum, ModuleNum, CondNum, CondDesc, CondTypeCode, CondData, "
                   "CondUnitType, CondRestriction); insert into Conditions values(1, 1, 1, '', '', '0', '', '');"
                   "create table Limits(IndexNum, ModuleNum, LimitNum, LimitDesc, LimitTypeCode, LimitMinVal, "
                   "LimitMaxVal, LimitUnitType, LimitRestriction);"
                   "insert into Limits values(1, 1, 1, 'Old', 'LT', '5', '', 'V', '');"));
  SetupDataFile("OLD", "", 1);
  EXPECT_EQ(LoadDataFileModule(1), 0);
  EXPECT_STREQ(UTL_Limit(1)->description, "Old");
  EXPECT_STREQ(UTL_Limit(1)->step, "");
  EXPECT_EQ(UTL_FirstConditionFlag(), 0);

  // 200 limit rows abort the program; 199 load.
  std::string rows = "begin;";
  for (int n = 2; n <= 199; ++n) rows += "insert into Limits values(1, 1, " + std::to_string(n) + ", 'x', 'GE', '0', '', 'V', '');";
  ASSERT_TRUE(exec(dir + "/old.db", rows + "commit;"));
  EXPECT_EQ(LoadDataFileModule(1), 0);
  ASSERT_TRUE(exec(dir + "/old.db", "insert into Limits values(1, 1, 200, 'x', 'GE', '0', '', 'V', '');"));
  op.messages.clear();
  EXPECT_EQ(LoadDataFileModule(1), kUtlAborted);
  EXPECT_EQ(test_exec_abort_flag, 5);
  EXPECT_NE(op.messages.at(0).find("Number of Limits in database = 200\nNumber of Limits allowed = 200"),
            std::string::npos);
  test_exec_abort_flag = 0;

  // A data source without the tables is a database failure.
  SetupDataFile("BROKEN", "", 1);
  op.messages.clear();
  EXPECT_EQ(LoadDataFileModule(1), kUtlNoRecordToLock);
  EXPECT_EQ(op.messages.at(0).rfind("DATABASE ERROR - Utility 1 Library - LoadConditions Function: ", 0), 0u);
}

// Test-program and results databases whose read never ends: an endless recursive view in
// place of a table (a filter that never yields a row, so no bound on rows read ends it), or
// a Results trigger that never ends. With each, the error the read ends with by its budget.
struct EndlessRead {
  const char* what;
  bool results;  // the results database is the hostile one
  std::string sql;
  std::function<void()> set_up;  // what the call needs done before it, an ordinary read
  std::function<long()> call;
  long over_budget;  // the result when the budget ends it
  const char* title;  // of the popup then
};

std::vector<EndlessRead> endless_reads() {
  const std::string endless =
      "create view Endless as with recursive r(n) as (select 1 union all select n + 1 from r) select n from r "
      "where n < 0;";
  return {
      {"Conditions", false,
       endless + "drop table Conditions; create view Conditions as select 1 IndexNum, 1 ModuleNum, n CondNum, '' "
                 "CondDesc, '' CondTypeCode, '1' CondData, '' CondUnitType, '' CondRestriction from Endless;",
       [] {}, [] { return LoadDataFileModule(1); }, kUtlNoRecordToLock,
       "DATABASE ERROR - Utility 1 Library - LoadConditions Function"},
      {"Limits", false,
       endless + "drop table Limits; create view Limits as select 1 IndexNum, 1 ModuleNum, n LimitNum, '' LimitDesc, "
                 "'GE' LimitTypeCode, '0' LimitMinVal, '' LimitMaxVal, '' LimitUnitType, '' LimitRestriction, '' "
                 "LimitStepNum from Endless;",
       [] { LoadTPSmoduleData(); },  // limits are read for a module of the table
       [] { return LoadDataFileModule(1); }, kUtlNoRecordToLock,
       "DATABASE ERROR - Utility 1 Library - LoadLimits Function"},
      {"Module", false,
       endless + "drop table Module; create view Module as select 1 IndexNum, n ModuleNum, 'M' ModuleName, 1.0 "
                 "ModuleTestTime, '' RefDocStepNum, 1 TotalCond, 1 TotalLimits from Endless;",
       [] {},
       [] {
         LoadTPSmoduleData();
         return kUtlAborted;  // what the abort leaves: the module table empty
       },
       kUtlAborted, "TPS Data File 'Module Table' Load ERROR"},
      {"Results", true, endless + "create trigger Slow before insert on Results begin select count(*) from Endless; end;",
       [] {}, [] { return CompareResult(1, 1, 1.5, "", ""); }, 1,
       "DATABASE ERROR - Utility 1 Library - CompareResult Function"},
  };
}

// An abort raised while such a read runs (from another thread, as nothing else runs while
// the library reads) ends the call with the abort's code and without a database popup.
TEST_F(TpsDatabase, AnEndlessReadEndsWithTheAbort) {
  AnsweringOperator op;
  for (const EndlessRead& c : endless_reads()) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(read_hostile(c.results, c.sql));
    c.set_up();
    op.messages.clear();
    long result = 0;
    const double after_abort = testing::ends_on_abort([&] { result = c.call(); });
    EXPECT_GE(after_abort, 0.0) << "the call ended before the abort";
    EXPECT_EQ(result, kUtlAborted);
    EXPECT_TRUE(op.messages.empty()) << op.messages.front();
    if (c.what == std::string("Module")) {
      EXPECT_EQ(UTL_Module(0)->number, 0);
    }
    test_exec_abort_flag = 0;
  }
}

// The same reads with no abort at all, on the test's one thread as on the program's: each
// statement ends by its budget (shortened here), with the error of that read: the loaders'
// database popup and -10, the module table's popup, and for the results row the popup while
// the verdict stands.
TEST_F(TpsDatabase, AnEndlessReadEndsByItsBudgetWithoutAnAbort) {
  AnsweringOperator op;
  for (const EndlessRead& c : endless_reads()) {
    SCOPED_TRACE(c.what);
    // Set up under the real budget: a read held up by the machine is no fault of these.
    ASSERT_NO_FATAL_FAILURE(read_hostile(c.results, c.sql));
    c.set_up();
    op.messages.clear();
    long result = -1;
    {
      // The shortened budget holds for the call alone, on the statements' own clock, which
      // moves by kStep at every look the budgets take, so that the budget is an amount of
      // work and a stalled read or a held process cannot spend it. The ordinary statements
      // the call runs before its endless read (the Conditions of module 1 before its Limits,
      // the switch to fast commits before the Results row) take a few looks each: a call
      // into a statement looks at its start and its end, and once every few thousand steps
      // or few hundred allocations between. At a tenth of a millisecond a look the 300 ms
      // are 3,000 looks, hundreds of times what any of them takes, and the endless read
      // spends them in at most some twelve million steps, a fraction of a second.
      constexpr auto kStep = std::chrono::microseconds(100);
      const varnel::sql::testing::ScopedStatementBudget budget(std::chrono::milliseconds(300));
      const varnel::sql::testing::ScopedStatementClock statement_clock(kStep);
      const varnel::testing::EndsWithin guard(c.what);
      result = c.call();
    }
    EXPECT_EQ(result, c.over_budget);
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0], std::string(c.title) +
                                  ": The statement ran longer than 300 ms, the bound of one statement on a database "
                                  "of the test system, and was stopped.");
    EXPECT_EQ(test_exec_abort_flag, 0);
    if (c.what == std::string("Module")) {
      EXPECT_EQ(UTL_Module(0)->number, 0);
    }
  }
}

// A FIFO, a folder or a symlink named as one of SQLite's own files beside a test-program,
// results or map work database: the FIFO held the open for good, as root too. Each read
// ends at once with its error, naming the file.
TEST_F(TpsDatabase, FilesBesideEachDatabaseEndTheReadAtOnce) {
  AnsweringOperator op;
  testsys::switch_reset_layer();
  std::filesystem::create_directories(dir + "/maps");
  std::filesystem::create_directories(dir + "/work");
  ASSERT_TRUE(exec(dir + "/maps/map_piu.mdb",
                   "create table Connection(CardType text, Relay text, PointA text, Col4 text, PointB text, Col6 "
                   "text, OpenGroup text, CloseGroup text); insert into Connection values('PIU', '3.07', 'A1', '', "
                   "'B1', '', '', '');"));
  std::ofstream(dir + "/datasources.cfg", std::ios::app) << "MAPS=" << dir << "/work/work.mdb\n";
  Switch_init(1, "PIU", "", "", "GPIB0", "1", "0");
  for (short sw = 2; sw <= 5; ++sw) Switch_init(sw, "NOT INSTALLED", "", "", "", "", "");
  load_module_1();
  struct Database {
    const char* what;
    std::string file;
    const char* source;
    std::function<long()> read;
    long result;
    const char* title;
  };
  const Database databases[] = {
      {"test program", tps(), "TPS", [] { return LoadDataFileModule(1); }, kUtlNoRecordToLock,
       "DATABASE ERROR - Utility 1 Library - LoadConditions Function"},
      {"results", results(), "RES", [] { return CompareResult(1, 1, 1.5, "", ""); }, 1,
       "DATABASE ERROR - Utility 1 Library - CompareResult Function"},
      {"map work", dir + "/work/work.mdb", "MAPS",
       [this] {
         Switch_Load_MapFile((dir + "/work").c_str(), "work.mdb", (dir + "/maps/").c_str(), "MAPS");
         return 0L;
       },
       0, "MAP File Loading ERROR"},
  };
  for (const Database& d : databases) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      for (const auto& k : varnel::testing::companion_kinds(tps())) {
        SCOPED_TRACE(std::string(d.what) + ": " + suffix + " as " + k.what);
        const std::string companion = d.file + suffix;
        ASSERT_TRUE(k.make(companion));
        op.messages.clear();
        long result = -1;
        ASSERT_TRUE(varnel::testing::returns_without_waiting(companion, [&] { result = d.read(); }));
        EXPECT_EQ(result, d.result);
        EXPECT_EQ(op.messages, std::vector<std::string>{std::string(d.title) + ": Data source \"" + d.source +
                                                        "\" is not opened: " + companion + " beside it is " + k.what +
                                                        ", where SQLite keeps a file of its own."});
        std::filesystem::remove_all(companion);
      }
    }
  }
  EXPECT_EQ(testsys::switch_row_state(1, "A1", "B1"), -1);
  testsys::switch_reset_layer();
}

TEST_F(TpsDatabase, ResultsRowsHoldNumbersAndCountersAsIntegers) {
  AnsweringOperator op;
  std::string columns;
  for (int c = 1; c <= 21; ++c) columns += (c > 1 ? ", c" : "c") + std::to_string(c);
  ASSERT_TRUE(exec(dir + "/untyped.db", "create table Results(" + columns + ");"));  // no column types
  std::ofstream(dir + "/datasources.cfg", std::ios::app) << "UNTYPED=" << dir << "/untyped.db\n";
  load_module_1("UNTYPED");
  EXPECT_EQ(CompareResult(1, 1, 1.5, "", "note"), 1);
  std::string types;
  for (int c = 1; c <= 21; ++c) types += (c > 1 ? ", typeof(c" : "typeof(c") + std::to_string(c) + ")";
  const std::string t = "text", i = "integer";
  EXPECT_EQ(query_row(dir + "/untyped.db", "select " + types + " from Results"),
            (std::vector<std::string>{t, i, i, i, t, t, t, t, t, t, t, t, t, t, t, t, i, i, i, i, i}));
  EXPECT_TRUE(op.messages.empty()) << op.messages[0];
}

TEST_F(TpsDatabase, OverlongLimitsAndDataSourceNamesAreRefused) {
  AnsweringOperator op;
  // 37 and 32 characters: cut to 32, the first would read as 1.0.
  ASSERT_TRUE(exec(tps(),
                   "insert into Module values(1, 4, 'Long limits', 1.0, '6', 1, 2);"
                   "insert into Conditions values(1, 4, 1, 'c', '', '0', '', '');"
                   "insert into Limits values(1, 4, 1, 'Too long', 'GT', '" + std::string(30, '0') +
                       "1.23e35', '', 'V', '', '');"
                   "insert into Limits values(1, 4, 2, 'Fits', 'GT', '" + std::string(25, '0') +
                       "1.23e35', '', 'V', '', '');"));
  SetupDataFile("TPS", "", 1);
  SetupResultsFile("RES", "", 1, 0, 0);
  LoadTPSmoduleData();
  ASSERT_EQ(LoadDataFileModule(4), 0);
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_EQ(op.messages[0].rfind("Utility 1 Library - Load Limits: ERROR: Limit(s) 1 Of Module 4:", 0), 0u)
      << op.messages[0];
  struct Case {
    long limit;
    double value;
    long verdict;
  };
  for (const Case& c : {Case{1, 5e32, 0}, Case{1, 5e35, 0}, Case{2, 5e32, 0}, Case{2, 5e35, 1}}) {
    SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.value));
    EXPECT_EQ(CheckPassFail(c.limit, c.value, ""), c.verdict);
  }
  EXPECT_EQ(CompareResult(4, 1, 5e35, "", ""), 0);
  EXPECT_EQ(report().back(), std::string(21, ' ') + "  Limit Longer Than 32 Characters: Check TPS Data File!");

  // Names over 23 characters reach no data source, not the one their first 23 name.
  std::ofstream(dir + "/datasources.cfg", std::ios::app)
      << "ABCDEFGHIJKLMNOPQRSTUVW=" << tps() << "\nRESULTSRESULTSRESULTSRE=" << results() << "\n";
  op.messages.clear();
  SetupDataFile("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", 1);
  LoadTPSmoduleData();
  EXPECT_EQ(UTL_Module(0)->number, 0);
  EXPECT_EQ(LoadDataFileModule(1), kUtlNoRecordToLock);
  SetupResultsFile("RESULTSRESULTSRESULTSRESULTS", "", 1, 0, 3);
  const auto rows_before = query_row(results(), "select count(*) from Results");
  EXPECT_EQ(CompareResult(4, 2, 5e35, "", ""), 1);
  EXPECT_EQ(query_row(results(), "select count(*) from Results"), rows_before);
  ASSERT_EQ(op.messages.size(), 3u);
  for (const std::string& m : op.messages)
    EXPECT_NE(m.find("The data-source name is longer than 23 characters."), std::string::npos) << m;
}

TEST_F(TpsDatabase, LoggingFailuresAndAMissingPausePanelKeepTheVerdict) {
  AnsweringOperator op;
  load_module_1("BROKEN");
  EXPECT_EQ(CompareResult(1, 1, 1.5, "", ""), 1);
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_EQ(op.messages[0].rfind("DATABASE ERROR - Utility 1 Library - CompareResult Function: ", 0), 0u);

  TpsProgramSettings settings;
  settings.pause_on_failure = 1;
  UTL_SetProgramSettings(settings);
  SetupResultsFile("RES", "", 1, 0, 3);
  op.messages.clear();
  EXPECT_EQ(CompareResult(1, 1, 3.0, "", ""), 0);
  ASSERT_EQ(op.messages.size(), 1u);
  EXPECT_EQ(op.messages[0].rfind("Utility 1 Library - PAUSE ON STEP/FAILURE ERROR: ERROR: PAUSE On Test Step / "
                                 "Test Failure Panel From Utility 1 Library\n       Will Not Load.  Returned Error "
                                 "Code: -94",
                                 0),
            0u)
      << op.messages[0];
}

TEST_F(TpsDatabase, PausePanelCancelAndAbort) {
  varnel::testsys_operator::ScopedToolkitOperator seam;
  script::Operator op;
  load_module_1("RES", 3, 3);
  TpsProgramSettings settings;
  settings.pause_on_failure = 1;
  UTL_SetProgramSettings(settings);
  const auto pause_panel = script::panel(kUtilityPanelFile, kPausePanel);
  std::string info;
  op.wait_for(pause_panel)
      .call([&] { varnel::ui::get_value(script::resolve(pause_panel), PAUSE_INFO, info); })
      .press(pause_panel, PAUSE_CANCEL);
  long verdict = -1;
  auto run = op.run([&] { verdict = CompareResult(1, 1, 3.0, "", ""); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(verdict, 0);
  EXPECT_EQ(UTL_PauseOnFailure(), 0);
  EXPECT_EQ(info,
            "Index Number: 1    Module Number: 1\n\nName: Power Supply\nRef.Test Step(s): 3.1.2\n\nLimit: 1 - Supply "
            "voltage\n\nResult Value: 3.00 VDC\nExpected Value >= LL: 1.00 VDC And <= UL: 2.00 VDC");

  settings.pause_on_step = 1;
  UTL_SetProgramSettings(settings);
  op.wait_for(pause_panel).press(pause_panel, PAUSE_ABORT);
  run = op.run([&] { verdict = CompareResult(1, 1, 1.5, "", ""); });
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(verdict, 1);
  EXPECT_EQ(test_exec_abort_flag, 1);
  EXPECT_EQ(UTL_PauseOnStep(), 0);
}

}  // namespace
}  // namespace quorvin
