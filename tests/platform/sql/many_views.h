// Databases built by tests: rows inserted in one go, and schemas entered straight into the
// database for tests of the bounded schema read and the bounded prepare: a great many views
// beside the tables, or views that expand into one another. Creating such views one by one
// takes SQLite minutes, which is the very cost under test.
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

// An entry of a schema, entered as it is: SQLite looks at its text only when a statement
// uses it.
struct SchemaEntry {
  std::string type, name, table, sql;
};

// Runs statements on path (created when missing), then enters entries straight into the
// schema. True when every step succeeded.
inline bool write_schema(const std::string& path, const std::string& statements,
                         const std::vector<SchemaEntry>& entries) {
  std::vector<std::vector<const char*>> rows;
  for (const SchemaEntry& e : entries)
    rows.push_back({e.type.c_str(), e.name.c_str(), e.table.c_str(), e.sql.c_str()});
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "pragma writable_schema = on; begin", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok &&
       insert_rows(db, "insert into sqlite_master(type, name, tbl_name, rootpage, sql) values(?, ?, ?, 0, ?)",
                   rows);
  sqlite3_close(db);
  return ok;
}

// Runs statements on path (created when missing), then adds count views "v0" ... of a
// few hundred bytes each over table. True when every step succeeded.
inline bool write_with_views(const std::string& path, const std::string& statements, const std::string& table,
                             int count) {
  std::vector<SchemaEntry> views;
  for (int i = 0; i < count; ++i) {
    const std::string name = std::string("v").append(std::to_string(i));
    std::string sql = "create view " + name + " as ";
    for (int j = 0; j < 4; ++j) {
      if (j) sql.append(" union all ");
      sql.append("select * from ").append(table).append(" where rowid = ").append(std::to_string(j));
    }
    views.push_back({"view", name, name, sql});
  }
  return write_schema(path, statements, views);
}

// A view named name over chains chains of depth views each, every one of which reads the
// one below it twice, down to source (a table, or a query in parentheses): a statement that
// reads name holds chains * 2^depth copies of source once SQLite has put each view's query
// in place of its name.
inline std::vector<SchemaEntry> doubling_views(const std::string& name, const std::string& source, int chains,
                                               int depth) {
  std::vector<SchemaEntry> views;
  std::string top = "create view " + name + " as ";
  for (int c = 0; c < chains; ++c) {
    std::string below = source;
    for (int d = 0; d < depth; ++d) {
      const std::string view = name + "_" + std::to_string(c) + "_" + std::to_string(d);
      views.push_back(
          {"view", view, view,
           "create view " + view + " as select * from " + below + " union all select * from " + below});
      below = view;
    }
    if (c) top.append(" union all ");
    top.append("select * from ").append(below);
  }
  views.push_back({"view", name, name, top});
  return views;
}

}  // namespace varnel::testing
