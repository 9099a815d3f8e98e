/*
 * Turns a SQL Server type as written into a Target, which describes what CAST and CONVERT turn a
 * value into and what a CREATE TABLE column becomes, for either the embedded engine
 * (Dialect::Sqlite) or the other dialect. TargetOf matches the upper-case name against fixed
 * groups of type names. Each group sets a category and the lengths, precision or date kind the
 * rewrites need. PgLayout maps a CONVERT style number to a to_char layout for the date styles it
 * knows.
 */
#include "platform/db/tsql_types.h"

namespace ferolin::db::tsql {

Target TargetOf(const TypeName& t, Dialect d) {
  const bool lite = d == Dialect::Sqlite;
  const std::string& n = t.name;
  Target out;
  if (n == "VARCHAR" || n == "NVARCHAR" || n == "CHAR" || n == "NCHAR" || n == "TEXT" ||
      n == "NTEXT" || n == "SYSNAME") {
    out.cat = Target::Text;
    out.pad = n == "CHAR" || n == "NCHAR";
    const bool unlimited = n == "TEXT" || n == "NTEXT" || t.length < 0;
    // A CAST and a column differ when no length is given. A CAST keeps 30 characters and a column
    // gets 1. VARCHAR(MAX), TEXT and NTEXT give -1 for the CAST and 0 for the column. On the
    // embedded engine a 0 column length becomes "TEXT COLLATE NOCASE", and VARCHAR(20) becomes
    // "VARCHAR(20) COLLATE NOCASE".
    out.length = unlimited ? -1 : n == "SYSNAME" ? 128 : t.length > 0 ? t.length : 30;
    out.columnLength = unlimited ? 0 : n == "SYSNAME" ? 128 : t.length > 0 ? t.length : 1;
    // Text compares without regard to case, as in the project's own tables.
    out.columnType =
        lite ? (out.columnLength > 0 ? "VARCHAR(" + std::to_string(out.columnLength) + ")"
                                     : std::string("TEXT")) +
                   " COLLATE NOCASE"
             : "CITEXT";
  } else if (n == "INT" || n == "INTEGER" || n == "BIGINT" || n == "SMALLINT" || n == "TINYINT") {
    out.cat = Target::Integer;
    // castName is set only for integers, floats and dates. For the other categories it stays
    // empty.
    out.castName = n == "BIGINT"                       ? "BIGINT"
                   : n == "SMALLINT" || n == "TINYINT" ? "SMALLINT"
                                                       : "INTEGER";
    // INTEGER becomes INT, and TINYINT becomes SMALLINT except on the embedded engine. Every other
    // integer name is kept as written.
    out.columnType = n == "INTEGER" ? "INT" : n == "TINYINT" && !lite ? "SMALLINT" : n;
  } else if (n == "DECIMAL" || n == "NUMERIC" || n == "MONEY" || n == "SMALLMONEY") {
    out.cat = Target::Decimal;
    if (n == "MONEY" || n == "SMALLMONEY") {
      out.precision = n == "MONEY" ? 19 : 10;
      out.scale = 4;
    } else {
      // DECIMAL with nothing given becomes NUMERIC(18,0), and DECIMAL(10) becomes NUMERIC(10,0).
      // MONEY is always (19,4).
      out.precision = t.length > 0 ? static_cast<int>(t.length) : 18;
      out.scale = t.scale > 0 ? static_cast<int>(t.scale) : 0;
    }
    out.columnType = (lite ? "DECIMAL(" : "NUMERIC(") + std::to_string(out.precision) + "," +
                     std::to_string(out.scale) + ")";
  } else if (n == "FLOAT" || n == "REAL") {
    out.cat = Target::Float;
    out.castName = n == "REAL" || lite ? "REAL" : "DOUBLE PRECISION";
    out.columnType = out.castName;
  } else if (n == "BIT") {
    out.cat = Target::Bit;
    out.columnType = lite ? "BIT" : "SMALLINT";
  } else if (n == "DATETIME" || n == "DATETIME2" || n == "SMALLDATETIME" || n == "DATE" ||
             n == "TIME") {
    out.cat = Target::Date;
    // These codes follow the dateKind values listed in Target.
    out.dateKind = n == "DATE" ? 1 : n == "SMALLDATETIME" ? 2 : n == "TIME" ? 3 : 0;
    out.castName = n == "DATE"            ? "DATE"
                   : n == "TIME"          ? "TIME(0)"
                   : n == "SMALLDATETIME" ? "TIMESTAMP(0)"
                                          : "TIMESTAMP(3)";
    // The embedded engine keeps every date as "yyyy-mm-dd hh:mm:ss".
    out.columnType = !lite ? out.castName : n == "TIME" ? "VARCHAR(8)" : "DATETIME";
  } else if (n == "VARBINARY" || n == "BINARY" || n == "IMAGE") {
    out.cat = Target::Binary;
    out.columnType = lite ? "BLOB" : "BYTEA";
  }
  return out;
}

// PostgreSQL's to_char layout of a CONVERT style.
const char* PgLayout(int style) {
  // Styles not listed here, such as 0 or 100, give nullptr. The one-digit and two-digit styles
  // write a two-digit year, and the 100s styles write four digits.
  switch (style) {
    case 1:
      return "MM/DD/YY";
    case 101:
      return "MM/DD/YYYY";
    case 2:
      return "YY.MM.DD";
    case 102:
      return "YYYY.MM.DD";
    case 3:
      return "DD/MM/YY";
    case 103:
      return "DD/MM/YYYY";
    case 4:
      return "DD.MM.YY";
    case 104:
      return "DD.MM.YYYY";
    case 5:
      return "DD-MM-YY";
    case 105:
      return "DD-MM-YYYY";
    case 8:
    case 108:
      return "HH24:MI:SS";
    case 10:
      return "MM-DD-YY";
    case 110:
      return "MM-DD-YYYY";
    case 11:
      return "YY/MM/DD";
    case 111:
      return "YYYY/MM/DD";
    case 12:
      return "YYMMDD";
    case 112:
      return "YYYYMMDD";
    case 20:
    case 120:
      return "YYYY-MM-DD HH24:MI:SS";
    case 21:
    case 121:
      return "YYYY-MM-DD HH24:MI:SS.MS";
    case 23:
      return "YYYY-MM-DD";
    case 126:
    case 127:
      // The quotes make to_char print the T literally between date and time.
      return "YYYY-MM-DD\"T\"HH24:MI:SS";
    default:
      return nullptr;
  }
}

}  // namespace ferolin::db::tsql
