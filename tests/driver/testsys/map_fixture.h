// Connection-map databases in a temp folder, and the data source the switch layer reads
// them through (every map is copied to the one work file that the data source names).
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sql/sql.h"
#include "tests/platform/sql/many_views.h"

namespace quorvin::testing {

// card type, relay, point A, column 4, point B, column 6, open group, close group
using MapRow = std::vector<const char*>;

struct MapFolder {
  MapFolder() {
    char pattern[] = "/tmp/varnel_maps_XXXXXX";
    if (mkdtemp(pattern)) dir = pattern;
    std::system(("mkdir -p '" + dir + "/maps' '" + dir + "/work'").c_str());
    std::ofstream(dir + "/datasources.cfg") << "MAPS=" << dir << "/work/work.mdb\n";
    varnel::sql::set_data_source_file(dir + "/datasources.cfg");
  }
  ~MapFolder() {
    varnel::sql::set_data_source_file("");
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string maps() const { return dir + "/maps/"; }
  std::string work() const { return dir + "/work"; }

  // Writes maps/<file> with a table Connection holding rows (nullptr: a null column).
  bool write_map(const std::string& file, const std::vector<MapRow>& rows) const {
    sqlite3* db = nullptr;
    if (sqlite3_open((maps() + file).c_str(), &db) != SQLITE_OK) return false;
    const bool ok = sqlite3_exec(db,
                                 "create table Connection(CardType text, Relay text, PointA text, Col4 text, "
                                 "PointB text, Col6 text, OpenGroup text, CloseGroup text); begin",
                                 nullptr, nullptr, nullptr) == SQLITE_OK &&
                    varnel::testing::insert_rows(db, "insert into Connection values(?,?,?,?,?,?,?,?)", rows);
    sqlite3_close(db);
    return ok;
  }

  // Writes maps/<file> as the given statements make it.
  bool write_map_sql(const std::string& file, const std::string& statements) const {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open((maps() + file).c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  }

  std::string dir;
};

}  // namespace quorvin::testing
