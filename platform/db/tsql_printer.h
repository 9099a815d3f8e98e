#pragma once
// Writes a statement read by Syntax in the dialect of SQLite or PostgreSQL
// with SQL Server's meaning. What each construct becomes, per engine:
// - text joined with + : "||" when both sides are text; where the kinds are
//   only known at run time, ferolin_add (SQLite) or the + operators the
//   PostgreSQL prelude defines for text;
// - dates: GETDATE(), date ± days, DATEADD, DATEDIFF (boundaries crossed),
//   DATEPART, EOMONTH; date literals compared with dates are read as the
//   server reads them and written in the engine's form;
// - comparisons of text ignore letter case across Unicode and trailing
//   blanks: SQLite through the SPANISH collation (with a NOCASE range first,
//   so indexes still serve a literal), PostgreSQL through CITEXT and RTRIM;
// - LIKE: SQLite's own LIKE follows T-SQL's patterns; on PostgreSQL a literal
//   pattern becomes ILIKE or an anchored regular expression, others go
//   through the prelude's ferolin_like;
// - TOP n [PERCENT] [WITH TIES], TOP in each branch of a UNION, ORDER BY in
//   Spanish order with NULLs first as the server sorts them;
// - CAST/CONVERT to text (cut to the length; dates only with a style that
//   has a layout), numbers and dates; LEN, LEFT, RIGHT, CHARINDEX, IIF,
//   ISNULL, REPLACE and the other functions the suite uses;
// - alias = expression, SELECT ... INTO, UPDATE/DELETE ... FROM with joins,
//   common table expressions before any statement.
// In portable mode (the text of a view stored in an SQLite file) nothing
// needs the program's own collation or functions: another SQLite tool must
// be able to read the view, so what would need them is refused.

#include <string>

#include "platform/db/tsql_adapter.h"
#include "platform/db/tsql_syntax.h"

namespace ferolin::db::tsql {

struct PrintOptions {
  Dialect dialect = Dialect::Sqlite;
  Catalog* catalog = nullptr;
  bool portable = false;
};

// Throws AdaptError.
std::string Print(const Syntax& syntax, const PrintOptions& options);

// Whether running the statement creates a table (SELECT ... INTO).
bool CreatesTable(const Syntax& syntax);

}  // namespace ferolin::db::tsql
