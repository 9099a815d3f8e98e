#pragma once
// ODBC engine: SQL Server in the field, PostgreSQL (psqlODBC) in tests.

#include <memory>
#include <string>

#include "platform/db/connection_string.h"
#include "platform/db/engine.h"

namespace ferolin::db::odbc {

// Opens an ODBC connection for a "SQLOLEDB" (server other than SQLITE) or
// "OraOLEDB.Oracle.1" string: DSN=<Server> when a data source of that name
// exists, otherwise DRIVER={$FEROLIN_ODBC_DRIVER or "ODBC Driver 18 for SQL
// Server"};SERVER=<Server>; plus database, user and password. Throws EngineError.
std::unique_ptr<Engine> OpenOdbcEngine(const ConnectionKeys& keys, const std::string& user,
                                       const std::string& password);

// The rollback level a completed psqlODBC connection string sets (0: the
// driver leaves a refused statement's transaction alone, 1: it rolls back the
// transaction, 2: the statement), -1 when the string sets none.
int RollbackLevel(const std::string& completedConnectionString);

}  // namespace ferolin::db::odbc
