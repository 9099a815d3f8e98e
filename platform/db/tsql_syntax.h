#pragma once
// SQL Server's statements read into a tree, for the adapter to write them in
// another engine's dialect with the same meaning: queries (SELECT with TOP,
// INTO, FROM and joins, WHERE, GROUP BY, HAVING, UNION/EXCEPT/INTERSECT,
// ORDER BY, OFFSET/FETCH), INSERT, UPDATE and DELETE, each after optional
// common table expressions, and every expression in them. Other statements
// (DDL, transactions, session options) are not read here.
//
// The tree points into the significant tokens of the statement, which point
// into its text: both must outlive the tree. Nodes live in the Syntax's
// arrays and refer to each other by index.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/tsql_lexer.h"

namespace ferolin::db::tsql {

// A construct the adapter cannot give the target engine with its meaning, or
// text it cannot read; the message names the construct.
class AdaptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Id = std::int32_t;
inline constexpr Id kNone = -1;

// A data type as written: CAST(x AS VARCHAR(10)), CONVERT(DECIMAL(18,2), x).
struct TypeName {
  std::string name;  // upper case, without brackets or owner
  long length = 0;   // 0: none given, -1: MAX
  long scale = -1;   // -1: none given
};

struct Expr {
  enum Form : std::uint8_t {
    Literal,     // tok: a number or string token (flags kNational for N'...')
    Null,        // NULL
    Column,      // tok..tokEnd: a dotted name
    Star,        // *, or tok..tokEnd: qualifier.*
    Variable,    // @name, @@name
    Call,        // tok..tokEnd: the function's name; list: arguments; window
    Cast,        // a AS types[typeName]; tok: CAST or TRY_CAST
    Convert,     // types[typeName], a [, c: style]
    DateCall,    // tok: DATEADD, DATEDIFF, DATEPART, DATENAME; part: the part's token; list
    Case,        // a: base or kNone; list: when, then, ...; c: else or kNone
    Unary,       // tok: - + ~ NOT; a
    Binary,      // tok: * / % + - & | ^ AND OR; a, b
    Compare,     // tok: = <> != < <= > >= !< !>; a, b (b may be Quantified)
    Like,        // a LIKE b [ESCAPE c]; flags kNot
    Between,     // a BETWEEN b AND c; flags kNot
    In,          // a IN (list) or a IN (query); flags kNot
    IsNull,      // a IS [NOT] NULL; flags kNot
    Exists,      // EXISTS (query)
    Quantified,  // tok: ALL ANY SOME; query
    Paren,       // ( a )
    Subquery,    // ( query )
    Collate,     // a COLLATE tok
  };
  static constexpr std::uint8_t kNot = 1, kDistinct = 2, kNational = 4, kStar = 8, kColons = 16;

  Form form = Literal;
  std::uint8_t flags = 0;
  std::uint32_t tok = 0, tokEnd = 0;
  Id a = kNone, b = kNone, c = kNone;
  std::uint32_t list = 0, count = 0;  // further operands: Syntax::lists[list .. list + count)
  Id query = kNone;
  Id window = kNone;    // OVER (...): Syntax::windows
  Id typeName = kNone;  // Cast, Convert: Syntax::types
  std::uint32_t part = 0;
};

struct OrderItem {
  Id expr = kNone;
  bool descending = false;
};

struct Window {
  std::vector<Id> partitionBy;
  std::vector<OrderItem> orderBy;
  std::uint32_t frameFirst = 0, frameLast = 0;  // ROWS/RANGE ... tokens, when given
  bool frame = false;
};

// A dotted name: tokens first, first + 2, ... last (the dots between).
struct Name {
  std::uint32_t first = 0, last = 0;
  bool empty() const { return last < first; }
  static Name None() { return Name{1, 0}; }
};

struct Source {
  enum Type : std::uint8_t { Table, Derived, Join, Function } type = Table;
  Name name;                           // Table, Function
  std::int32_t alias = -1;             // token of the alias
  std::vector<std::uint32_t> columns;  // Derived: column aliases
  Id query = kNone;                    // Derived
  std::vector<Id> args;                // Function
  // Join: left and right sources, the join's first keyword token and kind.
  enum JoinKind : std::uint8_t { Inner, Left, Right, Full, Cross, CrossApply, OuterApply };
  JoinKind join = Inner;
  Id left = kNone, right = kNone, on = kNone;
};

struct Top {
  Id count = kNone;  // kNone: no TOP
  bool percent = false, ties = false;
};

struct SelectItem {
  Id expr = kNone;
  std::int32_t alias = -1;  // token: a name or a string
};

struct SelectCore {  // one SELECT
  std::uint32_t selectTok = 0;
  bool distinct = false;
  Top top;
  std::vector<SelectItem> items;
  Name into = Name::None();
  std::vector<Id> from;  // Syntax::sources, comma separated
  Id where = kNone, having = kNone;
  std::vector<Id> groupBy;
};

struct Term {
  bool nested = false;  // a parenthesized query (queries) or a SELECT (selects)
  Id id = kNone;
};

struct Query {
  std::vector<Term> terms;
  std::vector<std::uint32_t> setOps;  // token of UNION/EXCEPT/INTERSECT before terms[i + 1]
  std::vector<bool> all;              // UNION ALL
  std::vector<OrderItem> orderBy;
  Id offset = kNone, fetch = kNone;
};

struct Cte {
  std::uint32_t name = 0;
  std::vector<std::uint32_t> columns;
  Id query = kNone;
};

struct Assignment {
  Name column;
  std::uint32_t op = 0;  // token of + - * / for "col += x", 0 for "="
  Id value = kNone;
};

struct Statement {
  enum Kind : std::uint8_t { Select, Insert, Update, Delete } kind = Select;
  std::vector<Cte> ctes;
  Id query = kNone;  // Select; Insert ... SELECT
  // Insert, Update, Delete
  Name target = Name::None();
  Top top;
  std::vector<std::uint32_t> columns;  // Insert: column tokens
  std::vector<std::vector<Id>> rows;   // Insert ... VALUES
  bool defaultValues = false;
  std::vector<Assignment> sets;  // Update
  std::vector<Id> from;          // Update, Delete: FROM sources
  Id where = kNone;
  // INSERT/UPDATE/DELETE ... RETURNING *: the client's own way to read a
  // written row back on the engines that have it.
  bool returning = false;
};

class Syntax {
 public:
  // Reads one statement of the kinds above from its significant tokens,
  // which must outlive the Syntax; throws AdaptError.
  explicit Syntax(const std::vector<Token>& tokens);

  const std::vector<Token>& tokens() const { return t_; }
  const Token& tok(std::uint32_t i) const { return t_[i]; }
  const Statement& statement() const { return statement_; }
  const Expr& expr(Id i) const { return exprs_[static_cast<std::size_t>(i)]; }
  Expr& expr(Id i) { return exprs_[static_cast<std::size_t>(i)]; }
  Id arg(const Expr& e, std::uint32_t k) const { return lists_[e.list + k]; }
  const Query& query(Id i) const { return queries_[static_cast<std::size_t>(i)]; }
  const SelectCore& select(Id i) const { return selects_[static_cast<std::size_t>(i)]; }
  const Source& source(Id i) const { return sources_[static_cast<std::size_t>(i)]; }
  const Window& window(Id i) const { return windows_[static_cast<std::size_t>(i)]; }
  const TypeName& type(Id i) const { return types_[static_cast<std::size_t>(i)]; }
  std::size_t exprCount() const { return exprs_.size(); }

  // Whether a statement of this first word is read here.
  static bool Reads(const Token& first);

 private:
  friend class Reader;
  const std::vector<Token>& t_;
  Statement statement_;
  std::vector<Expr> exprs_;
  std::vector<Id> lists_;
  std::vector<Query> queries_;
  std::vector<SelectCore> selects_;
  std::vector<Source> sources_;
  std::vector<Window> windows_;
  std::vector<TypeName> types_;
};

// The text of a name part without brackets or quotes.
std::string NamePart(const Token& t);

}  // namespace ferolin::db::tsql
