// Databases built by tests: rows inserted in one go, and a schema that holds a great many
// views beside its tables, for tests of the bounded schema read. The views are entered
// straight into the schema: creating them one by one takes SQLite minutes, which is the
// very cost under test.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace varnel::testing {

// Runs insert (with one "?" per value) for every row (nullptr: a null value) inside the
// transaction the caller began, and commits it. True when every step succeeded.
inline bool insert_rows(sqlite3* db, const char* insert, const std::vector<std::vector<const char*>>& rows) {
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, insert, -1, &st, nullptr) == SQLITE_OK;
  for (const auto& row : rows) {
    if (!ok) break;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c])
        sqlite3_bind_text(st, static_cast<int>(c + 1), row[c], -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(st, static_cast<int>(c + 1));
    }
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  return ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs statements on path (created when missing), then adds count views "v0" ... of a
// few hundred bytes each over table. True when every step succeeded.
inline bool write_with_views(const std::string& path, const std::string& statements, const std::string& table,
                             int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string body;
    for (int j = 0; j < 4; ++j)
      body += std::string(j ? " union all " : "") + "select * from " + table + " where rowid = " + std::to_string(j);
    texts.push_back(std::string("v").append(std::to_string(i)));
    texts.push_back("create view v" + std::to_string(i) + " as " + body);
  }
  std::vector<std::vector<const char*>> rows;
  for (std::size_t i = 0; i < texts.size(); i += 2) rows.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "pragma writable_schema = on; begin", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && insert_rows(db, "insert into sqlite_master(type, name, tbl_name, rootpage, sql) values('view', ?1, ?1, 0, ?2)",
                         rows);
  sqlite3_close(db);
  return ok;
}

}  // namespace varnel::testing
