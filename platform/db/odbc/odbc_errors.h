#pragma once
// What a failed ODBC call means to the program: the ADO number to raise and
// SQL Server's native numbers, whatever server answered.

#include <string>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/odbc/odbc_handles.h"

namespace ferolin::db::odbc {

inline constexpr const char* kSource = "Ferolin.Db.ODBC";

// Every diagnostic becomes one provider error with the driver's SQLSTATE and
// message. SQL Server's own native numbers pass unchanged and decide the ADO
// number where the program knows them; other servers are classified by
// SQLSTATE onto the program's conditions (error_conditions.h), whose native
// number replaces the driver's. `fallback` is the number for anything else.
EngineFailure Classify(const std::vector<Diagnostic>& diagnostics, Dialect dialect,
                       long fallback = err::kCommandText);

}  // namespace ferolin::db::odbc
