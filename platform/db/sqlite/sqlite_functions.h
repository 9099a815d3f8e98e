#pragma once
// What the embedded engine must know to answer like the suite's server, given
// to every connection it opens (never stored in a database file, so other
// SQLite tools read the files as they are):
// - the collation SPANISH (Spanish order, letter case ignored, accents kept,
//   trailing blanks ignored) that the adapter names in comparisons and sorts;
// - LIKE with T-SQL's patterns ([a-c], [^x], no escape unless ESCAPE is
//   given, the value's trailing blanks ignored) and case folded across Unicode;
//   UPPER and LOWER across Unicode;
// - the ferolin_* functions the adapter calls where a T-SQL construct has no
//   SQLite form or depends on the operands' types at run time: + and - on
//   text, numbers and dates, DATEADD, DATEDIFF, DATEPART, EOMONTH, CAST and
//   CONVERT to text, numbers and dates, CHARINDEX, REPLACE, RIGHT, SUBSTRING,
//   REPLICATE and CONCAT.
// A function fails the statement with SQL Server's message where the server
// fails (text that is no number or date, a CONVERT style without a layout).

struct sqlite3;

namespace ferolin::db::sqlite {

// SQLITE_OK, or the code of the first registration that failed.
int RegisterFunctions(sqlite3* db);

}  // namespace ferolin::db::sqlite
