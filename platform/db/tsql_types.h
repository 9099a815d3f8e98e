#pragma once
// SQL Server's data types in the engines' terms: what CAST and CONVERT turn a
// value into, and what a column of a script's CREATE TABLE becomes.

#include <string>

#include "platform/db/engine.h"
#include "platform/db/tsql_syntax.h"

namespace ferolin::db::tsql {

struct Target {
  enum Cat { Text, Integer, Decimal, Float, Bit, Date, Binary, Unsupported } cat = Unsupported;
  long length = 0;        // Text in a CAST: characters kept, -1 no limit (30 when not given)
  long columnLength = 0;  // Text in a column: characters, 0 no limit (1 when not given)
  bool pad = false;       // CHAR/NCHAR
  int precision = 18, scale = 0;
  int dateKind = 0;        // 0 datetime, 1 date, 2 smalldatetime, 3 time
  std::string castName;    // the engine's type for a plain CAST
  std::string columnType;  // the engine's type for a column
};

Target TargetOf(const TypeName& t, Dialect d);

// PostgreSQL's to_char layout of a CONVERT style; nullptr without one.
const char* PgLayout(int style);

}  // namespace ferolin::db::tsql
