#pragma once
// Rewrites the SQL Server dialect the program (and the suite's masks and
// scripts) write into the dialect of the engine behind the connection, with
// SQL Server's meaning: text joined with +, dates moved by days, comparisons
// that ignore letter case and trailing blanks, T-SQL's LIKE patterns, TOP,
// CONVERT styles and the rest. A construct that cannot keep its meaning on
// the target engine raises tsql::AdaptError naming it; nothing runs with
// another meaning. String literals are never touched.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/engine.h"

namespace ferolin::db {

// What an expression holds, as far as the adapter can tell.
enum class ColumnKind : unsigned char { Unknown, Text, Number, Date };

// The columns of a table or view, in order, names in upper case.
struct TableColumns {
  std::vector<std::pair<std::string, ColumnKind>> columns;
  // Unknown when the table has no such column.
  ColumnKind Of(std::string_view column) const;
  bool Has(std::string_view column) const;
};

// What the adapter may ask of the database: the columns of the tables a
// statement names, so "CLAVE = 'x'" is known to compare text and "FECHA >
// '20240131'" to compare dates. The connection answers from the engine's
// schema and keeps the answers until a statement changes the schema.
class Catalog {
 public:
  virtual ~Catalog() = default;
  // nullptr when no table or view has that name.
  virtual const TableColumns* Columns(std::string_view table) = 0;
};

struct AdaptedStatement {
  std::string text;
  bool changesSchema = false;  // DDL or SELECT ... INTO: catalog answers go stale
};

// A T-SQL batch split into its statements (T-SQL needs no separator: a
// statement starts where a statement keyword does). Each statement is
// rewritten for the dialect on demand, so one that follows a schema change
// can be rewritten against the new schema. The batch's text must outlive it.
class Batch {
 public:
  Batch(const std::string& tsql, Dialect dialect);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  std::size_t size() const;
  // Statement i for the dialect (SqlServer and Other: as written); an empty
  // text for a statement the engine needs nothing for (SET NOCOUNT ON).
  // Without a catalog, columns are of unknown kind and the engine decides
  // at run time. Throws tsql::AdaptError.
  AdaptedStatement Adapt(std::size_t i, Catalog* catalog) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Dialect dialect_;
};

// The whole batch at once; statements that come out empty are dropped.
std::vector<AdaptedStatement> Adapt(const std::string& tsql, Dialect dialect,
                                    Catalog* catalog = nullptr);
// The texts only.
std::vector<std::string> AdaptBatch(const std::string& tsql, Dialect dialect,
                                    Catalog* catalog = nullptr);

}  // namespace ferolin::db
