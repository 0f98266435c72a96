// A database whose schema holds a great many views beside its tables, for tests of the
// bounded schema read. The views are entered straight into the schema: creating them one
// by one takes SQLite minutes, which is the very cost under test.
#pragma once

#include <sqlite3.h>

#include <string>

namespace varnel::testing {

// Runs statements on path (created when missing), then adds count views "v0" ... of a
// few hundred bytes each over table. True when every step succeeded.
inline bool write_with_views(const std::string& path, const std::string& statements, const std::string& table,
                             int count) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "pragma writable_schema = on; begin", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "insert into sqlite_master(type, name, tbl_name, rootpage, sql) values('view', ?1, "
                                    "?1, 0, ?2)",
                                -1, &st, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < count; ++i) {
    const std::string name = "v" + std::to_string(i);
    std::string body;
    for (int j = 0; j < 4; ++j)
      body += std::string(j ? " union all " : "") + "select * from " + table + " where rowid = " + std::to_string(j);
    const std::string sql = "create view " + name + " as " + body;
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, sql.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace varnel::testing
