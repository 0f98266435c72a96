/*
 * Opens a database connection by data source name, bounding each value's size and polling the
 * abort request.
 */
#include "driver/testsys/bounded_database.h"

#include "driver/testsys/abort_flag.h"
#include "platform/sql/sql.h"

namespace quorvin::testsys {

int connect_bounded(const std::string& data_source) {
  return varnel::sql::connect("DSN=" + data_source, {kMaxDatabaseValueBytes, &AbortWatch::requested});
}

}  // namespace quorvin::testsys
