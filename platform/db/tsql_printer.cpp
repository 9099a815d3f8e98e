/*
 * Writes one parsed T-SQL statement as SQLite or PostgreSQL text with the server's meaning. The
 * Printer walks the statement's queries, SELECT cores, sources and expressions, appending to one
 * output string. Before it prints a comparison, concatenation, conversion or sort, it works out
 * what kind each operand holds. Kinds come from literals, function tables and columns; columns are
 * resolved through a stack of scopes built from each FROM list, where a source is a catalog table,
 * a derived table or a CTE with a computed shape. Constructs that cannot keep their meaning throw
 * AdaptError, and portable mode (a stored view on SQLite) also refuses the program's own functions
 * and collation.
 */
#include "platform/db/tsql_printer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/tsql_dates.h"
#include "platform/db/tsql_like.h"
#include "platform/db/tsql_types.h"
#include "platform/os/spanish_text.h"

namespace ferolin::db::tsql {

namespace {

// Null is a kind of its own, so that NULL can take the kind of the other operand instead of
// forcing one.
enum class Kind : std::uint8_t { Unknown, Text, Number, Date, Null };

// ---------------------------------------------------------------------------
// Small text helpers

std::string_view NameView(const Token& t) {
  // Bracketed and double-quoted names lose their outer delimiters; doubled delimiters inside are
  // kept as written.
  if ((t.kind == Tok::Bracket || t.kind == Tok::DQuote) && t.text.size() >= 2) {
    return t.text.substr(1, t.text.size() - 2);
  }
  return t.text;
}

// Compares names letter by letter through toupper, ignoring letter case as the server does.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// `value` with `escape` before every `a` and `b`, appended a stretch at a
// time: long lists of literals pass through here.
void AppendEscaped(std::string& out, std::string_view value, char a, char b, char escape) {
  // With value a'b, a = b = ' and escape ', the result is a''b: the stretch "a" is copied, then
  // the escape, and the quote itself starts the next stretch.
  std::size_t from = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != a && value[i] != b) continue;
    out.append(value.substr(from, i - from));
    out += escape;
    from = i;  // the character itself starts the next stretch
  }
  out.append(value.substr(from));
}

std::string Quote(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '\'';
  AppendEscaped(out, value, '\'', '\'', '\'');
  out += '\'';
  return out;
}

// The value of a string literal token.
std::string LiteralValue(const Token& t) {
  // Drops the outer quotes and turns each doubled quote into one: 'O''Brien' gives O'Brien,
  // because at + 1 keeps the first quote of each pair. A token shorter than two characters gives
  // an empty value.
  std::string_view in = t.text.size() >= 2 ? t.text.substr(1, t.text.size() - 2) : "";
  std::string out;
  out.reserve(in.size());
  for (std::size_t at; (at = in.find("''")) != std::string_view::npos; in.remove_prefix(at + 2)) {
    out.append(in.substr(0, at + 1));
  }
  return out.append(in);
}

// Only spaces count as trailing blanks here.
std::string TrimEnd(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Printable ASCII only. Such values need no JSON escaping beyond quotes and backslashes, and
// NOCASE folds their letters.
bool Printable(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
}

// Text lists at least this long are sent to SQLite as one JSON array.
constexpr std::uint32_t kJsonInList = 32;

// ["a","b"] of printable ASCII values.
std::string JsonArray(const std::vector<std::string>& values) {
  // Reserves two brackets plus, for each value, two quotes and a comma; escapes can still grow the
  // string.
  std::size_t size = 2;
  for (const std::string& v : values) size += v.size() + 3;
  std::string out;
  out.reserve(size);
  out += '[';
  for (const std::string& v : values) {
    if (out.size() > 1) out += ',';
    out += '"';
    AppendEscaped(out, v, '"', '\\', '\\');
    out += '"';
  }
  out += ']';
  return out;
}

Kind FromCatalog(ColumnKind k) {
  switch (k) {
    case ColumnKind::Text:
      return Kind::Text;
    case ColumnKind::Number:
      return Kind::Number;
    case ColumnKind::Date:
      return Kind::Date;
    default:
      return Kind::Unknown;
  }
}

// Every numeric category, bit included, falls to Number. Binary and unsupported targets have no
// kind the printer uses.
Kind KindOfTarget(const Target& t) {
  switch (t.cat) {
    case Target::Text:
      return Kind::Text;
    case Target::Date:
      return Kind::Date;
    case Target::Binary:
    case Target::Unsupported:
      return Kind::Unknown;
    default:
      return Kind::Number;
  }
}

// ---------------------------------------------------------------------------

class Printer {
 public:
  // kinds_ has one slot for each expression, all unset at first. The output is reserved at about
  // eight bytes per token.
  Printer(const Syntax& s, const PrintOptions& o)
      : s_(s), o_(o), lite_(o.dialect == Dialect::Sqlite), kinds_(s.exprCount(), kUnset) {
    out_.reserve(s.tokens().size() * 8 + 64);
  }

  // CTE names are collected before printing, so that a FROM naming a CTE binds to the shape of its
  // query.
  std::string Run() {
    const Statement& st = s_.statement();
    for (const Cte& c : st.ctes) ctes_.emplace_back(NameView(T(c.name)), c.query);
    switch (st.kind) {
      case Statement::Select:
        SelectStatement(st);
        break;
      case Statement::Insert:
        InsertStatement(st);
        break;
      case Statement::Update:
        UpdateStatement(st);
        break;
      case Statement::Delete:
        DeleteStatement(st);
        break;
    }
    if (st.returning) Put(" RETURNING *");
    return std::move(out_);
  }

 private:
  // Marks a kinds_ slot whose kind has not been worked out yet.
  static constexpr std::int8_t kUnset = -1;

  const Token& T(std::uint32_t i) const { return s_.tok(i); }
  const Expr& X(Id i) const { return s_.expr(i); }
  void Put(std::string_view s) { out_ += s; }
  // The message names the target engine and the construct; the throw leaves Run, so no partial
  // text is returned.
  [[noreturn]] void Unsupported(const std::string& what) const {
    throw AdaptError("T-SQL construct not supported on " +
                     std::string(lite_ ? "SQLite" : "PostgreSQL") + ": " + what + ".");
  }
  // The program's own collation and functions may not go into a stored view.
  void NeedsProgram(const std::string& what) const {
    // Only portable output refuses; elsewhere this does nothing.
    if (o_.portable) {
      throw AdaptError("T-SQL construct not supported in a view on SQLite: " + what +
                       " needs the program's own functions, and other SQLite tools must "
                       "read the file.");
    }
  }
  // The check runs before anything is written, so a view never gets the function.
  void PutFn(std::string_view name) {
    NeedsProgram(std::string(name));
    Put(name);
  }
  // A stored view may use only SQLite's own collations, hence NOCASE in portable mode.
  const char* Spanish() const { return o_.portable ? " COLLATE NOCASE" : " COLLATE SPANISH"; }

  // ---- names
  void PutNamePart(const Token& t) {
    // Bracketed, quoted and # names are written double-quoted with inner quotes doubled; plain
    // names pass through as written.
    if (t.kind == Tok::Bracket || t.kind == Tok::DQuote ||
        (t.kind == Tok::Word && t.text.front() == '#')) {
      std::string name = NamePart(t);
      // PostgreSQL folds unquoted names to lower case; SQL Server's are case-blind.
      if (!lite_) name = Lower(name);
      Put("\"");
      for (char c : name) {
        out_ += c;
        if (c == '"') out_ += '"';
      }
      Put("\"");
      return;
    }
    Put(t.text);
  }

  // Tables: the last part (no database or owner); columns: at most
  // qualifier.column.
  void PutName(std::uint32_t first, std::uint32_t last, std::size_t keep) {
    // Name parts sit at every second token from first to last, and keep counts from the right. For
    // a.b.c (first 0, last 4) there are 3 parts: keep 1 prints c, keep 2 prints b.c.
    const std::size_t parts = (last - first) / 2 + 1;
    const std::size_t from = parts > keep ? parts - keep : 0;
    for (std::size_t k = from; k < parts; ++k) {
      if (k > from) Put(".");
      PutNamePart(T(first + static_cast<std::uint32_t>(2 * k)));
    }
  }
  void PutTable(const Name& n) { PutName(n.first, n.last, 1); }

  void PutAlias(std::int32_t tok) {
    const Token& t = T(static_cast<std::uint32_t>(tok));
    // A string alias is written as a double-quoted name holding its value.
    if (t.kind == Tok::String) {  // AS 'Total'
      std::string name = LiteralValue(t);
      Put("\"");
      for (char c : name) {
        out_ += c;
        if (c == '"') out_ += '"';
      }
      Put("\"");
      return;
    }
    PutNamePart(t);
  }

  // ---- scopes: what a column name refers to
  struct Shape {
    // Column names in upper case, each with its kind, in select-list order.
    std::vector<std::pair<std::string, Kind>> columns;
    bool opaque = false;  // a star: more columns than listed
  };
  // One FROM source a column may belong to. shape indexes shapes_ for a derived table or CTE,
  // opaque marks a table-valued function, and columns is the catalog's answer, fetched at most
  // once as asked records.
  struct Binding {
    std::string_view alias, table;
    int shape = -1;
    bool opaque = false;
    const TableColumns* columns = nullptr;
    bool asked = false;
  };
  using Scope = std::vector<Binding>;

  // Pushes a scope for as long as the guard lives, so nested queries see their own sources first.
  // The scope is popped even when printing throws.
  struct ScopeGuard {
    ScopeGuard(Printer& p, Scope s) : p_(p) { p_.scopes_.push_back(std::move(s)); }
    ~ScopeGuard() { p_.scopes_.pop_back(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    Printer& p_;
  };

  // Names compare without regard to case, and the first CTE of that name wins.
  Id CteNamed(std::string_view name) const {
    for (const auto& [n, q] : ctes_) {
      if (SameName(n, name)) return q;
    }
    return kNone;
  }

  // A join adds both of its sides to the same scope, flattening the tree. A table with a one-part
  // name that matches a CTE takes the CTE's shape instead of the catalog's columns.
  void Bind(Id sourceId, Scope& scope) {
    const Source& src = s_.source(sourceId);
    Binding b;
    if (src.alias >= 0) b.alias = NameView(T(static_cast<std::uint32_t>(src.alias)));
    switch (src.type) {
      case Source::Join:
        Bind(src.left, scope);
        Bind(src.right, scope);
        return;
      case Source::Table:
        b.table = NameView(T(src.name.last));
        if (const Id cte = CteNamed(b.table); cte != kNone && src.name.first == src.name.last) {
          b.shape = ShapeOf(cte, nullptr);
        }
        break;
      case Source::Derived:
        b.shape = ShapeOf(src.query, &src.columns);
        break;
      case Source::Function:
        b.table = NameView(T(src.name.last));
        b.opaque = true;
        break;
    }
    scope.push_back(b);
  }

  Scope ScopeOf(const std::vector<Id>& sources) {
    Scope scope;
    for (Id s : sources) Bind(s, scope);
    return scope;
  }

  // Works from the first SELECT only, since later branches take its column names. The items' kinds
  // are worked out in the scope of that SELECT's FROM. The shape is appended to shapes_ and its
  // index returned.
  int ShapeOf(Id queryId, const std::vector<std::uint32_t>* names) {
    Shape shape;
    const Query& q = s_.query(queryId);
    const Term& first = q.terms.front();
    if (first.nested) {
      shape = shapes_[static_cast<std::size_t>(ShapeOf(first.id, nullptr))];
    } else {
      const SelectCore& sp = s_.select(first.id);
      ScopeGuard guard(*this, ScopeOf(sp.from));
      for (const SelectItem& item : sp.items) {
        const Expr& e = X(item.expr);
        if (e.form == Expr::Star) {
          shape.opaque = true;
          continue;
        }
        std::string name;
        if (item.alias >= 0) {
          const Token& a = T(static_cast<std::uint32_t>(item.alias));
          name = a.kind == Tok::String ? LiteralValue(a) : NamePart(a);
        } else if (e.form == Expr::Column) {
          name = NamePart(T(e.tokEnd));
        }
        shape.columns.emplace_back(Upper(name), KindOf(item.expr));
      }
    }
    // A column list after a derived table's alias renames the columns by position; names beyond
    // the shape's columns are ignored.
    if (names) {
      for (std::size_t i = 0; i < names->size() && i < shape.columns.size(); ++i) {
        shape.columns[i].first = Upper(NamePart(T((*names)[i])));
      }
    }
    // shapes_ is a deque, so references to stored shapes stay valid while more are appended.
    shapes_.push_back(std::move(shape));
    return static_cast<int>(shapes_.size() - 1);
  }

  // Whether the binding has that column, and its kind.
  bool Find(Binding& b, std::string_view column, Kind& kind) {
    // A shape answers only from its listed columns.
    if (b.shape >= 0) {
      const Shape& sh = shapes_[static_cast<std::size_t>(b.shape)];
      for (const auto& [name, k] : sh.columns) {
        if (SameName(name, column)) {
          kind = k;
          return true;
        }
      }
      return false;
    }
    if (b.opaque) return false;
    // The catalog is asked once per binding, and a missing table (nullptr) is remembered as well.
    if (!b.asked) {
      b.asked = true;
      if (o_.catalog) b.columns = o_.catalog->Columns(b.table);
    }
    if (!b.columns || !b.columns->Has(column)) return false;
    kind = FromCatalog(b.columns->Of(column));
    return true;
  }

  // With `stored`: whether the column is a table's (not a derived table's
  // or a CTE's).
  Kind ColumnKindOf(const Expr& e, bool* stored = nullptr) {
    // The qualifier is the name part two tokens before the column.
    const std::string_view column = NameView(T(e.tokEnd));
    const std::string_view qualifier = e.tokEnd > e.tok ? NameView(T(e.tokEnd - 2)) : "";
    // Searches the innermost scope first, so a subquery's own sources hide the outer ones.
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
      for (Binding& b : *scope) {
        Kind k = Kind::Unknown;
        if (!qualifier.empty()) {
          const bool named =
              b.alias.empty() ? SameName(b.table, qualifier) : SameName(b.alias, qualifier);
          if (!named) continue;
          // A source named by the qualifier ends the search: if it lacks the column the result is
          // Unknown, and outer sources are not tried.
          if (!Find(b, column, k)) return Kind::Unknown;
        } else if (!Find(b, column, k)) {
          continue;
        }
        // stored is false for any shape, that is, for derived tables and CTEs.
        if (stored) *stored = b.shape < 0;
        return k;
      }
    }
    return Kind::Unknown;
  }

  // ---- kinds
  Kind KindOf(Id id) {
    if (id == kNone) return Kind::Unknown;
    // Memoized per expression id. The slot is a reference into kinds_, which is never resized
    // after construction.
    auto& memo = kinds_[static_cast<std::size_t>(id)];
    if (memo != kUnset) return static_cast<Kind>(memo);
    const Kind k = ComputeKind(id);
    memo = static_cast<std::int8_t>(k);
    return k;
  }

  // Keeps the first kind that says something: Null and Unknown give way to the other kind, but
  // Null never replaces Unknown. Either(Null, Text) is Text, Either(Unknown, Null) is Unknown and
  // Either(Text, Number) is Text.
  static Kind Either(Kind a, Kind b) {
    if (a == Kind::Null || a == Kind::Unknown) return b == Kind::Null ? a : b;
    return a;
  }

  // A subquery's kind is the kind of the first item of its first SELECT, worked out in that
  // SELECT's own scope.
  Kind QueryKind(Id queryId) {
    const Query& q = s_.query(queryId);
    const Term& first = q.terms.front();
    if (first.nested) return QueryKind(first.id);
    const SelectCore& sp = s_.select(first.id);
    if (sp.items.empty()) return Kind::Unknown;
    ScopeGuard guard(*this, ScopeOf(sp.from));
    return KindOf(sp.items.front().expr);
  }

  Kind ComputeKind(Id id) {
    const Expr& e = X(id);
    switch (e.form) {
      case Expr::Literal:
        // A literal is text when its token is a string, and a number otherwise.
        return T(e.tok).kind == Tok::String ? Kind::Text : Kind::Number;
      case Expr::Null:
        return Kind::Null;
      case Expr::Column:
        if (T(e.tok).Is("DEFAULT")) return Kind::Unknown;
        return ColumnKindOf(e);
      case Expr::Variable:
        // Only the two variables known to hold numbers get a kind.
        return T(e.tok).Is("@@IDENTITY") || T(e.tok).Is("@@ROWCOUNT") ? Kind::Number
                                                                      : Kind::Unknown;
      case Expr::Call:
        return CallKind(e);
      case Expr::Cast:
      case Expr::Convert:
        return KindOfTarget(TargetOf(s_.type(e.typeName), o_.dialect));
      case Expr::DateCall:
        // DATEADD gives a date, DATENAME gives text, and DATEPART and DATEDIFF give numbers.
        return T(e.tok).Is("DATEADD")    ? Kind::Date
               : T(e.tok).Is("DATENAME") ? Kind::Text
                                         : Kind::Number;
      case Expr::Case: {
        Kind k = Kind::Null;
        // The THEN results sit at odd argument positions, and the ELSE value joins in last.
        for (std::uint32_t i = 1; i < e.count; i += 2) k = Either(k, KindOf(s_.arg(e, i)));
        if (e.c != kNone) k = Either(k, KindOf(e.c));
        return k;
      }
      case Expr::Unary:
        // A sign operator gives a number; NOT gives a condition, which has no kind here.
        return T(e.tok).Is("NOT") ? Kind::Unknown : Kind::Number;
      case Expr::Binary:
        return BinaryKind(e);
      case Expr::Paren:
      case Expr::Collate:
        return KindOf(e.a);
      case Expr::Subquery:
        return QueryKind(e.query);
      default:
        return Kind::Unknown;
    }
  }

  // Text + number gives Number, since the text is converted. Text + text gives Text, but text -
  // text gives Unknown. A date on either side gives Date, and a NULL operand takes the other
  // operand's kind.
  Kind BinaryKind(const Expr& e) {
    const Token& op = T(e.tok);
    if (op.kind == Tok::Word) return Kind::Unknown;  // AND, OR
    if (op.IsPunct("||")) return Kind::Text;
    if (!op.IsPunct("+") && !op.IsPunct("-")) return Kind::Number;
    const Kind a = KindOf(e.a), b = KindOf(e.b);
    if (a == Kind::Null) return b == Kind::Null ? Kind::Null : b;
    if (b == Kind::Null) return a;
    if (a == Kind::Date || b == Kind::Date) return Kind::Date;
    if (a == Kind::Number || b == Kind::Number) return Kind::Number;
    if (a == Kind::Text && b == Kind::Text && op.IsPunct("+")) return Kind::Text;
    return Kind::Unknown;
  }

  // What the functions the suite uses give; sorted by name.
  struct FunctionKind {
    std::string_view name;
    Kind kind;
  };
  // Sorted by name, which the static_assert checks, so that CallKind can search the table with
  // lower_bound.
  static constexpr FunctionKind kFunctionKinds[] = {
      {"ABS", Kind::Number},          {"ASCII", Kind::Number},
      {"AVG", Kind::Number},          {"CEILING", Kind::Number},
      {"CHAR", Kind::Text},           {"CHARINDEX", Kind::Number},
      {"CONCAT", Kind::Text},         {"COUNT", Kind::Number},
      {"COUNT_BIG", Kind::Number},    {"CURRENT_TIMESTAMP", Kind::Date},
      {"CURRENT_USER", Kind::Text},   {"DATALENGTH", Kind::Number},
      {"DAY", Kind::Number},          {"DENSE_RANK", Kind::Number},
      {"EOMONTH", Kind::Date},        {"EXP", Kind::Number},
      {"FLOOR", Kind::Number},        {"GETDATE", Kind::Date},
      {"GETUTCDATE", Kind::Date},     {"ISNUMERIC", Kind::Number},
      {"LEFT", Kind::Text},           {"LEN", Kind::Number},
      {"LOG", Kind::Number},          {"LOG10", Kind::Number},
      {"LOWER", Kind::Text},          {"LTRIM", Kind::Text},
      {"MONTH", Kind::Number},        {"NCHAR", Kind::Text},
      {"NTILE", Kind::Number},        {"PATINDEX", Kind::Number},
      {"PI", Kind::Number},           {"POWER", Kind::Number},
      {"QUOTENAME", Kind::Text},      {"RANK", Kind::Number},
      {"REPLACE", Kind::Text},        {"REPLICATE", Kind::Text},
      {"REVERSE", Kind::Text},        {"RIGHT", Kind::Text},
      {"ROUND", Kind::Number},        {"ROW_NUMBER", Kind::Number},
      {"RTRIM", Kind::Text},          {"SCOPE_IDENTITY", Kind::Number},
      {"SESSION_USER", Kind::Text},   {"SIGN", Kind::Number},
      {"SPACE", Kind::Text},          {"SQRT", Kind::Number},
      {"SQUARE", Kind::Number},       {"STR", Kind::Text},
      {"STRING_AGG", Kind::Text},     {"STUFF", Kind::Text},
      {"SUBSTRING", Kind::Text},      {"SUM", Kind::Number},
      {"SYSDATETIME", Kind::Date},    {"SYSTEM_USER", Kind::Text},
      {"SYSUTCDATETIME", Kind::Date}, {"TRIM", Kind::Text},
      {"UNICODE", Kind::Number},      {"UPPER", Kind::Text},
      {"YEAR", Kind::Number},
  };

  static_assert(std::is_sorted(std::begin(kFunctionKinds), std::end(kFunctionKinds),
                               [](const FunctionKind& a, const FunctionKind& b) {
                                 return a.name < b.name;
                               }));

  Kind CallKind(const Expr& e) {
    // The last name part names the function, so dbo.LEN and LEN look up the same entry.
    const std::string name = Upper(NameView(T(e.tokEnd)));
    const auto found =
        std::lower_bound(std::begin(kFunctionKinds), std::end(kFunctionKinds), name,
                         [](const FunctionKind& f, const std::string& n) { return f.name < n; });
    if (found != std::end(kFunctionKinds) && found->name == name) return found->kind;
    // ISNULL and COALESCE take the first argument that has a kind; NULLIF, MIN and MAX look at
    // their first argument only.
    if (name == "ISNULL" || name == "COALESCE" || name == "NULLIF" || name == "MIN" ||
        name == "MAX") {
      Kind k = Kind::Null;
      for (std::uint32_t i = 0; i < e.count; ++i) {
        k = Either(k, KindOf(s_.arg(e, i)));
        if (name == "NULLIF" || name == "MIN" || name == "MAX") break;
      }
      return k;
    }
    // IIF takes its kind from its two results, not from its condition.
    if (name == "IIF" && e.count == 3) return Either(KindOf(s_.arg(e, 1)), KindOf(s_.arg(e, 2)));
    return Kind::Unknown;
  }

  // ---- expressions
  bool IsStringLiteral(Id id) const {
    return id != kNone && X(id).form == Expr::Literal && T(X(id).tok).kind == Tok::String;
  }
  // Forms that need no parentheses when an operator or COLLATE follows them.
  bool IsPrimary(Id id) const {
    switch (X(id).form) {
      case Expr::Literal:
      case Expr::Null:
      case Expr::Column:
      case Expr::Call:
      case Expr::Cast:
      case Expr::Convert:
      case Expr::DateCall:
      case Expr::Paren:
      case Expr::Subquery:
        return true;
      default:
        return false;
    }
  }
  // LTRIM(RTRIM(x)), RTRIM(LTRIM(x)) or RTRIM(x): no trailing blanks.
  bool IsTrimmed(Id id) const {
    const Expr& e = X(id);
    // Only a one-part function name with one argument counts.
    if (e.form != Expr::Call || e.count != 1 || e.tok != e.tokEnd) return false;
    if (T(e.tok).Is("RTRIM")) return true;
    if (!T(e.tok).Is("LTRIM")) return false;
    const Expr& inner = X(s_.arg(e, 0));
    return inner.form == Expr::Call && inner.count == 1 && T(inner.tok).Is("RTRIM");
  }
  bool IsColumn(Id id) const { return X(id).form == Expr::Column && !T(X(id).tok).Is("DEFAULT"); }

  void PrintParenthesized(Id id) {
    if (IsPrimary(id)) {
      Print(id);
    } else {
      Put("(");
      Print(id);
      Put(")");
    }
  }

  // Text compared the server's way: letter case and trailing blanks ignored.
  void Collated(Id id) {
    if (o_.portable && KindOf(id) == Kind::Text) {
      // A stored view has only SQLite's own: NOCASE, which folds ASCII, and
      // RTRIM for the blanks the server ignores.
      Put("RTRIM(");
      Print(id);
      return Put(") COLLATE NOCASE");
    }
    // The parentheses keep COLLATE bound to the whole expression.
    PrintParenthesized(id);
    Put(Spanish());
  }

  // A value where a kind is expected: literals converted as the server does.
  void PrintAs(Id id, Kind k) {
    // Only string literals are converted here; any other value is printed as it is and left to the
    // engine.
    if (k == Kind::Date && IsStringLiteral(id)) return DateLiteral(X(id).tok, 0, 0);
    if (k == Kind::Number && IsStringLiteral(id)) return NumberLiteral(X(id).tok);
    Print(id);
  }

  // Reads the literal as the server would in that style. Text that is no date fails the adaptation
  // with the server's own message and never reaches the engine. dateKind 1 drops the time of day,
  // 3 writes only hh:mi:ss (style 108), and any other value writes yyyy-mm-dd hh:mm:ss.
  void DateLiteral(std::uint32_t tok, int style, int dateKind) {
    const std::string text = LiteralValue(T(tok));
    auto d = ReadDate(text, style);
    if (!d) {
      throw AdaptError(
          "Conversion failed when converting date and/or time from character string (" +
          Quote(text) + ").");
    }
    if (dateKind == 1) d->hour = d->minute = d->second = 0;
    Put(Quote(dateKind == 3 ? WriteDate(*d, 108) : StoredDate(*d)));
  }

  // Accepts blanks around an optional sign, digits and at most one point. " +12.5 " prints 12.5,
  // "12." prints 12., and a blank text gives 0; "1.2.3", "." and "-" fail.
  void NumberLiteral(std::uint32_t tok) {
    const std::string text = LiteralValue(T(tok));
    std::string s = text;
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    if (s.empty()) return Put("0");
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
      if (s[i] >= '0' && s[i] <= '9') {
        digits = true;
      } else if (s[i] == '.' && !point) {
        point = true;
      } else {
        digits = false;
        break;
      }
    }
    if (!digits) {
      throw AdaptError("Conversion failed when converting the varchar value " + Quote(text) +
                       " to a number.");
    }
    if (s[0] == '+') s.erase(0, 1);
    Put(s);
  }

  // Writes one expression in the target's syntax; forms without special rules are written as they
  // appear.
  void Print(Id id) {
    const Expr& e = X(id);
    switch (e.form) {
      case Expr::Literal:
        return Put(T(e.tok).text);
      case Expr::Null:
        return Put("NULL");
      case Expr::Column:
        if (T(e.tok).Is("DEFAULT")) return Put("DEFAULT");
        // A column keeps at most qualifier.column.
        return PutName(e.tok, e.tokEnd, 2);
      case Expr::Star:
        // kStar marks a qualified star such as t.*.
        if (e.flags & Expr::kStar) {
          PutName(e.tok, e.tokEnd, 2);
          return Put(".*");
        }
        return Put("*");
      case Expr::Variable:
        return PrintVariable(e);
      case Expr::Call:
        return PrintCall(id);
      case Expr::Cast:
      case Expr::Convert:
        return PrintConversion(e);
      case Expr::DateCall:
        return PrintDateCall(e);
      case Expr::Case:
        return PrintCase(e);
      case Expr::Unary:
        if (T(e.tok).Is("NOT")) {
          Put("NOT ");
          return Print(e.a);
        }
        Put(T(e.tok).text);
        return PrintParenthesized(e.a);
      case Expr::Binary:
        return PrintBinary(id);
      case Expr::Compare:
        return PrintCompare(e);
      case Expr::Like:
        return PrintLike(e);
      case Expr::Between:
        return PrintBetween(e);
      case Expr::In:
        return PrintIn(e);
      case Expr::IsNull:
        Print(e.a);
        return Put(e.flags & Expr::kNot ? " IS NOT NULL" : " IS NULL");
      case Expr::Exists:
        Put("EXISTS (");
        PrintQuery(e.query);
        return Put(")");
      case Expr::Quantified:
        // SQLite has no comparison with ANY, SOME or ALL.
        if (lite_) Unsupported("comparison with " + Upper(T(e.tok).text) + " (subquery)");
        Put(Upper(T(e.tok).text));
        Put(" (");
        PrintQuery(e.query);
        return Put(")");
      case Expr::Paren:
        Put("(");
        Print(e.a);
        return Put(")");
      case Expr::Subquery:
        Put("(");
        PrintQuery(e.query);
        return Put(")");
      case Expr::Collate: {
        // A case-sensitive collation asks for plain comparison; others for ours.
        const bool sensitive = Upper(T(e.tok).text).find("_CS") != std::string::npos ||
                               Upper(T(e.tok).text).find("_BIN") != std::string::npos;
        PrintParenthesized(e.a);
        // On SQLite a case-blind collation becomes the program's own; on PostgreSQL nothing is
        // appended, and the value's own type decides.
        if (lite_) return Put(sensitive ? " COLLATE BINARY" : Spanish());
        return Put(sensitive ? " COLLATE \"C\"" : "");
      }
    }
  }

  void PrintVariable(const Expr& e) {
    const Token& t = T(e.tok);
    // Translated the same way as SCOPE_IDENTITY below.
    if (t.Is("@@IDENTITY")) return Put(lite_ ? "last_insert_rowid()" : "lastval()");
    // @@ROWCOUNT has a form only on SQLite; on PostgreSQL it is refused as an unsupported
    // variable.
    if (t.Is("@@ROWCOUNT") && lite_) return Put("changes()");
    Unsupported("the variable " + std::string(t.text));
  }

  void PrintArgs(const Expr& e, std::uint32_t from = 0) {
    for (std::uint32_t i = from; i < e.count; ++i) {
      if (i > from) Put(", ");
      Print(s_.arg(e, i));
    }
  }

  // x as text for a function that takes text: PostgreSQL converts nothing
  // by itself, SQLite everything.
  void PgText(Id id) {
    // LEFT(42, 1) on PostgreSQL becomes LEFT(CAST(42 AS TEXT), 1), because bit 0 of LEFT's
    // textArgs is set.
    const Kind k = KindOf(id);
    // A column of unknown kind goes as it is: its own type decides.
    if (lite_ || k == Kind::Text || IsStringLiteral(id) || (k == Kind::Unknown && IsColumn(id))) {
      return Print(id);
    }
    Put("CAST(");
    Print(id);
    Put(" AS TEXT)");
  }

  // A wrong number of arguments is reported as text not understood, before anything of the call is
  // written.
  void ExpectArgs(const Expr& e, std::string_view name, std::uint32_t lo, std::uint32_t hi) {
    if (e.count < lo || e.count > hi) {
      throw AdaptError("T-SQL text not understood: " + std::string(name) +
                       " with the wrong number of arguments.");
    }
  }

  // Functions that change only their name per engine. textArgs: arguments
  // PostgreSQL must be given as text (bit k for argument k).
  struct Renamed {
    const char* name;
    std::uint32_t minArgs, maxArgs;
    const char* sqlite;  // ferolin_*: the program's own, registered on each connection
    const char* postgres;
    // Bit k set means argument k goes through PgText: CHARINDEX's 3 marks its first two arguments.
    unsigned textArgs;
  };
  // A nullptr postgres entry, as for IIF, makes the loop skip that function on PostgreSQL, where
  // it is written as CASE further down.
  static constexpr Renamed kRenamed[] = {
      {"ISNULL", 2, 2, "COALESCE", "COALESCE", 0},
      {"DATALENGTH", 1, 1, "LENGTH", "LENGTH", 1},
      {"CHARINDEX", 2, 3, "ferolin_charindex", "ferolin_charindex", 3},
      {"LEFT", 2, 2, "ferolin_left", "LEFT", 1},
      {"RIGHT", 2, 2, "ferolin_right", "RIGHT", 1},
      {"SUBSTRING", 3, 3, "ferolin_substring", "SUBSTRING", 1},
      {"LTRIM", 1, 1, "LTRIM", "LTRIM", 1},
      {"RTRIM", 1, 1, "RTRIM", "RTRIM", 1},
      {"TRIM", 1, 1, "TRIM", "TRIM", 1},
      {"UPPER", 1, 1, "UPPER", "UPPER", 1},
      {"LOWER", 1, 1, "LOWER", "LOWER", 1},
      {"REPLICATE", 2, 2, "ferolin_replicate", "REPEAT", 1},
      {"REVERSE", 1, 1, "ferolin_reverse", "REVERSE", 1},
      {"CONCAT", 1, 254, "ferolin_concat", "CONCAT", 0},
      {"CHAR", 1, 1, "char", "chr", 0},
      {"NCHAR", 1, 1, "char", "chr", 0},
      {"ASCII", 1, 1, "unicode", "ascii", 1},
      {"UNICODE", 1, 1, "unicode", "ascii", 1},
      {"STRING_AGG", 2, 2, "group_concat", "STRING_AGG", 0},
      {"IIF", 3, 3, "iif", nullptr, 0},
  };

  void PrintCall(Id id) {
    const Expr& e = X(id);
    const std::string name = Upper(NameView(T(e.tokEnd)));
    // Only one-part names get these translations; a qualified name such as dbo.LEN goes as
    // written.
    const bool plainName = e.tok == e.tokEnd;
    const auto arg = [&](std::uint32_t i) { return s_.arg(e, i); };
    if (plainName) {
      for (const Renamed& r : kRenamed) {
        if (name != r.name || (!lite_ && !r.postgres)) continue;
        ExpectArgs(e, name, r.minArgs, r.maxArgs);
        const char* target = lite_ ? r.sqlite : r.postgres;
        // Any ferolin_ target is one of the program's own functions, so a portable view refuses
        // it.
        if (std::string_view(target).rfind("ferolin_", 0) == 0) NeedsProgram(name);
        Put(target);
        Put("(");
        for (std::uint32_t i = 0; i < e.count; ++i) {
          if (i) Put(", ");
          if (r.textArgs & (1u << i)) {
            PgText(arg(i));
          } else {
            Print(arg(i));
          }
        }
        return Put(")");
      }
      if (name == "GETDATE" || name == "SYSDATETIME" || name == "CURRENT_TIMESTAMP") {
        // Local time cut to whole seconds on both engines, since DateTime keeps no fractions.
        return Put(lite_ ? "datetime('now','localtime')" : "LOCALTIMESTAMP(0)");
      }
      if (name == "GETUTCDATE" || name == "SYSUTCDATETIME") {
        return Put(lite_ ? "datetime('now')" : "CAST(timezone('UTC', now()) AS TIMESTAMP(0))");
      }
      if (name == "SCOPE_IDENTITY") return Put(lite_ ? "last_insert_rowid()" : "lastval()");
      if (name == "LEN") {
        // LEN ignores trailing blanks and takes any type.
        ExpectArgs(e, name, 1, 1);
        // LEN('ab  ') gives LENGTH(RTRIM('ab  ')), which is 2.
        Put("LENGTH(RTRIM(");
        PgText(arg(0));
        return Put("))");
      }
      if (name == "REPLACE" && !lite_) {
        ExpectArgs(e, name, 3, 3);
        // CITEXT's replace finds the text without regard to case, as the server does.
        Put("REPLACE(CAST(");
        Print(arg(0));
        Put(" AS CITEXT), ");
        PrintArgs(e, 1);
        return Put(")");
      }
      if (name == "REPLACE") {
        ExpectArgs(e, name, 3, 3);
        PutFn("ferolin_replace(");
        PrintArgs(e);
        return Put(")");
      }
      if (name == "SPACE") {
        ExpectArgs(e, name, 1, 1);
        if (lite_) {
          PutFn("ferolin_replicate(' ', ");
        } else {
          Put("REPEAT(' ', ");
        }
        Print(arg(0));
        return Put(")");
      }
      if (name == "QUOTENAME") {
        ExpectArgs(e, name, 1, 1);
        // Writes [x] with each ] inside doubled, on both engines.
        Put("('[' || replace(CAST(");
        Print(arg(0));
        return Put(" AS TEXT), ']', ']]') || ']')");
      }
      if (name == "IIF") {  // PostgreSQL
        ExpectArgs(e, name, 3, 3);
        Put("CASE WHEN ");
        Print(arg(0));
        Put(" THEN ");
        Print(arg(1));
        Put(" ELSE ");
        Print(arg(2));
        return Put(" END");
      }
      if (name == "EOMONTH") {
        ExpectArgs(e, name, 1, 2);
        if (lite_) {
          PutFn("ferolin_eomonth(");
          PrintAs(arg(0), Kind::Date);
          if (e.count == 2) {
            Put(", ");
            Print(arg(1));
          }
          return Put(")");
        }
        // EOMONTH('2024-01-15', 1): the month starts on 2024-01-01, plus 2 months gives
        // 2024-03-01, and minus one day gives 2024-02-29.
        Put("CAST(date_trunc('month', ");
        PgDate(arg(0));
        Put(") + (");
        if (e.count == 2) {
          Print(arg(1));
          Put(" + ");
        }
        return Put("1) * INTERVAL '1 month' - INTERVAL '1 day' AS DATE)");
      }
      if (name == "YEAR" || name == "MONTH" || name == "DAY") {
        ExpectArgs(e, name, 1, 1);
        return DatePartOf(name == "YEAR"    ? DatePart::Year
                          : name == "MONTH" ? DatePart::Month
                                            : DatePart::Day,
                          arg(0));
      }
      if (name == "ROUND" && !lite_) {
        ExpectArgs(e, name, 2, 3);
        // PostgreSQL's ROUND and TRUNC with a digits argument take NUMERIC, hence the cast; a
        // third argument selects TRUNC.
        Put(e.count == 3 ? "TRUNC(CAST(" : "ROUND(CAST(");
        Print(arg(0));
        Put(" AS NUMERIC), ");
        Print(arg(1));
        return Put(")");
      }
      if (name == "MIN" || name == "MAX") {
        // The smallest text in the server's order.
        Put(name);
        Put(e.flags & Expr::kDistinct ? "(DISTINCT " : "(");
        // On SQLite, a single text argument is compared under the server's collation.
        if (lite_ && e.count == 1 && KindOf(arg(0)) == Kind::Text) {
          Collated(arg(0));
        } else {
          PrintArgs(e);
        }
        Put(")");
        return PrintOver(e);
      }
      if (name == "COUNT" && lite_ && (e.flags & Expr::kDistinct) && e.count == 1 &&
          KindOf(arg(0)) == Kind::Text) {
        // Texts the server takes as equal count once.
        Put("COUNT(DISTINCT ");
        Collated(arg(0));
        Put(")");
        return PrintOver(e);
      }
      // These functions are refused by name, since their output has no counterpart here.
      if (name == "DATENAME" || name == "FORMAT" || name == "NEWID" || name == "STUFF" ||
          name == "PATINDEX" || name == "STR" || name == "ISNUMERIC") {
        Unsupported(name);
      }
    }
    // Any other function as written: the engine names it if it lacks it.
    PutName(e.tok, e.tokEnd, 1);
    // These three keywords take no parentheses.
    if (e.count == 0 && !(e.flags & Expr::kStar) && T(e.tok).kind == Tok::Word &&
        IsAnyOf(T(e.tok), {"CURRENT_USER", "SESSION_USER", "SYSTEM_USER"})) {
      return;
    }
    Put("(");
    if (e.flags & Expr::kStar) {
      Put("*");
    } else {
      if (e.flags & Expr::kDistinct) Put("DISTINCT ");
      PrintArgs(e);
    }
    Put(")");
    PrintOver(e);
  }

  void PrintOver(const Expr& e) {
    if (e.window == kNone) return;
    const Window& w = s_.window(e.window);
    Put(" OVER (");
    bool any = false;
    if (!w.partitionBy.empty()) {
      Put("PARTITION BY ");
      for (std::size_t i = 0; i < w.partitionBy.size(); ++i) {
        if (i) Put(", ");
        Print(w.partitionBy[i]);
      }
      any = true;
    }
    if (!w.orderBy.empty()) {
      if (any) Put(" ");
      Put("ORDER BY ");
      PrintOrderItems(w.orderBy, nullptr);
      any = true;
    }
    // The frame clause is copied token by token, blanks between.
    if (w.frame) {
      if (any) Put(" ");
      for (std::uint32_t i = w.frameFirst; i <= w.frameLast; ++i) {
        if (i > w.frameFirst) Put(" ");
        Put(T(i).text);
      }
    }
    Put(")");
  }

  // A date value for PostgreSQL: literals read as the server reads them.
  void PgDate(Id id) {
    // A literal is read in the server's formats first, so '31/01/2024' becomes a timestamp; a
    // value of any other kind but Date is cast.
    if (IsStringLiteral(id)) {
      Put("CAST(");
      DateLiteral(X(id).tok, 0, 0);
      return Put(" AS TIMESTAMP(3))");
    }
    if (KindOf(id) == Kind::Date) return Print(id);
    Put("CAST(");
    Print(id);
    Put(" AS TIMESTAMP(3))");
  }

  DatePart PartOfCall(const Expr& e) {
    const Token& t = T(e.part);
    // The date part may be written as a word or as a string literal.
    const std::string word = t.kind == Tok::String ? LiteralValue(t) : std::string(t.text);
    const auto part = DatePartNamed(word);
    if (!part) {
      // Sub-second parts are refused because dates are kept to the second; any other unknown word
      // is reported as not understood.
      if (IsAnyOf(t, {"MS", "MILLISECOND", "MCS", "MICROSECOND", "NS", "NANOSECOND"})) {
        Unsupported(Upper(T(e.tok).text) + " with " + word + ": dates are kept to the second");
      }
      throw AdaptError("T-SQL text not understood: " + Upper(T(e.tok).text) +
                       " with an unknown date part '" + word + "'.");
    }
    return *part;
  }

  void DatePartOf(DatePart part, Id date) {
    if (part == DatePart::Week || part == DatePart::Weekday) {
      Unsupported(std::string("DATEPART with ") + DatePartText(part) +
                  ": it depends on the server's first day of the week");
    }
    if (lite_) {
      PutFn("ferolin_datepart(");
      Put(Quote(DatePartText(part)));
      Put(", ");
      PrintAs(date, Kind::Date);
      return Put(")");
    }
    // Indexed by DatePart, so the list must follow the enum's order. FLOOR drops the fraction
    // EXTRACT gives for seconds.
    static const char* const kUnits[] = {"YEAR", "QUARTER", "MONTH", "DOY",    "DAY",
                                         "WEEK", "DOW",     "HOUR",  "MINUTE", "SECOND"};
    Put("CAST(FLOOR(EXTRACT(");
    Put(kUnits[static_cast<int>(part)]);
    Put(" FROM ");
    PgDate(date);
    Put(")) AS INTEGER)");
  }

  void PrintDateCall(const Expr& e) {
    const Token& fn = T(e.tok);
    if (fn.Is("DATENAME")) Unsupported("DATENAME: its text depends on the server's language");
    const DatePart part = PartOfCall(e);
    const auto arg = [&](std::uint32_t i) { return s_.arg(e, i); };
    if (fn.Is("DATEPART")) {
      ExpectArgs(e, "DATEPART", 1, 1);
      return DatePartOf(part, arg(0));
    }
    ExpectArgs(e, Upper(fn.text), 2, 2);
    if (fn.Is("DATEADD")) {
      if (lite_) {
        PutFn("ferolin_dateadd(");
        Put(Quote(DatePartText(part)));
        Put(", ");
        Print(arg(0));
        Put(", ");
        PrintAs(arg(1), Kind::Date);
        return Put(")");
      }
      // Day, DayOfYear and Weekday move by days, Week by 7 days and Quarter by 3 months.
      // DATEADD(qq, 2, d) becomes (d + CAST(TRUNC(2) AS INTEGER) * INTERVAL '3 month').
      long multiple = 1;
      const char* unit = "day";
      switch (part) {
        case DatePart::Year:
          unit = "year";
          break;
        case DatePart::Quarter:
          unit = "month";
          multiple = 3;
          break;
        case DatePart::Month:
          unit = "month";
          break;
        case DatePart::Week:
          multiple = 7;
          break;
        case DatePart::Hour:
          unit = "hour";
          break;
        case DatePart::Minute:
          unit = "minute";
          break;
        case DatePart::Second:
          unit = "second";
          break;
        default:
          break;
      }
      // The number is truncated to a whole one, as the server does.
      Put("(");
      PgDate(arg(1));
      Put(" + CAST(TRUNC(");
      Print(arg(0));
      Put(") AS INTEGER) * INTERVAL '");
      Put(std::to_string(multiple));
      Put(" ");
      Put(unit);
      return Put("')");
    }
    // DATEDIFF, DATEDIFF_BIG: boundaries crossed
    PutFn("ferolin_datediff(");
    Put(Quote(DatePartText(part)));
    Put(", ");
    if (lite_) {
      PrintAs(arg(0), Kind::Date);
      Put(", ");
      PrintAs(arg(1), Kind::Date);
    } else {
      PgDate(arg(0));
      Put(", ");
      PgDate(arg(1));
    }
    Put(")");
  }

  // CAST, and CONVERT without a style, use style 0; a style must be a number literal.
  int StyleOf(const Expr& e) {
    if (e.form != Expr::Convert || e.c == kNone) return 0;
    const Expr& s = X(e.c);
    if (s.form != Expr::Literal || T(s.tok).kind != Tok::Number) {
      Unsupported("CONVERT with a style that is not a number");
    }
    return std::atoi(std::string(T(s.tok).text).c_str());
  }

  void PrintConversion(const Expr& e) {
    const TypeName& type = s_.type(e.typeName);
    const Target t = TargetOf(type, o_.dialect);
    const int style = StyleOf(e);
    const Kind from = KindOf(e.a);
    switch (t.cat) {
      case Target::Binary:
      case Target::Unsupported:
        // A :: cast on PostgreSQL to a type the mapping refuses is kept by its name.
        if ((e.flags & Expr::kColons) && !lite_) {  // x::citext: the server's own type
          Put("CAST(");
          Print(e.a);
          return Put(" AS " + type.name + ")");
        }
        return Unsupported("CAST or CONVERT to " + type.name);
      case Target::Text:
        return ToText(e.a, t, style, from);
      case Target::Integer:
        // A string literal is checked now and written as an integer.
        if (IsStringLiteral(e.a)) return NumberLiteralAsInteger(X(e.a).tok);
        if (from == Kind::Date) Unsupported("CAST of a date to a number");
        if (lite_) {
          if (from == Kind::Number) {
            Put("CAST(");
            Print(e.a);
            return Put(" AS INTEGER)");
          }
          PutFn("ferolin_int(");
          Print(e.a);
          return Put(")");
        }
        // PostgreSQL rounds when it casts to an integer, while the server truncates, hence TRUNC.
        // Text is cast directly, and values of unknown kind go through NUMERIC first.
        Put("CAST(");
        if (from == Kind::Number) {
          Put("TRUNC(");
          Print(e.a);
          Put(")");
        } else if (from == Kind::Text) {
          Print(e.a);
        } else {
          Put("TRUNC(CAST(");
          Print(e.a);
          Put(" AS NUMERIC))");
        }
        Put(" AS ");
        Put(t.castName);
        return Put(")");
      case Target::Decimal:
        if (from == Kind::Date) Unsupported("CAST of a date to a number");
        // On SQLite only the scale is passed to the program's function.
        if (lite_) {
          PutFn("ferolin_decimal(");
          Print(e.a);
          Put(", ");
          Put(std::to_string(t.scale));
          return Put(")");
        }
        Put("CAST(");
        Print(e.a);
        Put(" AS NUMERIC(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + "))");
        return;
      case Target::Float:
        if (from == Kind::Date) Unsupported("CAST of a date to a number");
        // On SQLite a known number is cast directly; any other value goes through ferolin_float.
        if (lite_ && from != Kind::Number) {
          PutFn("ferolin_float(");
          Print(e.a);
          return Put(")");
        }
        Put("CAST(");
        Print(e.a);
        Put(" AS ");
        Put(t.castName);
        return Put(")");
      case Target::Bit:
        // x <> 0 gives 1 or 0.
        if (lite_) {
          Put("(");
          PrintParenthesized(e.a);
          return Put(" <> 0)");
        }
        Put("CAST(");
        if (from == Kind::Number) {
          PrintParenthesized(e.a);
        } else {
          Put("CAST(");
          Print(e.a);
          Put(" AS NUMERIC)");
        }
        return Put(" <> 0 AS INTEGER)");
      case Target::Date:
        return ToDate(e.a, t, style, from);
    }
  }

  // Only an optional sign and digits are accepted: '12' prints 12 and ' -7 ' prints -7, while
  // '1.5' and '+' fail.
  void NumberLiteralAsInteger(std::uint32_t tok) {
    const std::string text = LiteralValue(T(tok));
    std::string s = text;
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    if (s.empty()) return Put("0");
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    bool ok = i < s.size();
    for (; i < s.size(); ++i) ok = ok && s[i] >= '0' && s[i] <= '9';
    if (!ok) {
      throw AdaptError("Conversion failed when converting the varchar value " + Quote(text) +
                       " to data type int.");
    }
    if (s[0] == '+') s.erase(0, 1);
    Put(s);
  }

  void ToText(Id value, const Target& t, int style, Kind from) {
    // A style matters only for a value that may be a date; a number or text under style 103
    // converts as it is.
    const bool dated = style != 0 && from != Kind::Number && from != Kind::Text;
    if (dated && !WritableStyle(style)) {
      Unsupported("CONVERT style " + std::to_string(style) +
                  " of a date: its text depends on the server's language");
    }
    if (from == Kind::Date && style == 0) {
      Unsupported(
          "CAST or CONVERT of a date to text without a style: its text depends on the server's "
          "language; use CONVERT with a style such as 103 or 120");
    }
    if (lite_) {
      // Portable SQLite output without a date style or padding uses substr to cap the length; a
      // negative length is treated as no limit.
      if (o_.portable && !dated && !t.pad) {
        Put("substr(CAST(");
        Print(value);
        Put(" AS TEXT), 1, ");
        Put(std::to_string(t.length < 0 ? 1000000000 : t.length));
        return Put(")");
      }
      // ferolin_text gets the length, whether to pad, and the style, or 0 for none.
      PutFn("ferolin_text(");
      Print(value);
      Put(", " + std::to_string(t.length) + ", " + (t.pad ? "1" : "0") + ", " +
          std::to_string(dated ? style : 0) + ")");
      return;
    }
    // PostgreSQL: the layout by to_char; the length by the cast.
    std::string inner;
    {
      // The inner expression is printed into a separate buffer by swapping out_ away and back,
      // then wrapped by the cast chosen below.
      std::string saved;
      saved.swap(out_);
      if (dated) {
        if (from == Kind::Date) {
          Put("to_char(");
          Print(value);
        } else {
          Put("ferolin_text(");
          Print(value);
        }
        Put(", ");
        Put(Quote(PgLayout(style)));
        Put(")");
      } else {
        Print(value);
      }
      inner.swap(out_);
      out_.swap(saved);
    }
    // A padded target gets RPAD to its length.
    if (t.pad) {
      Put("RPAD(CAST(" + inner + " AS TEXT), " + std::to_string(t.length) + ")");
    } else if (t.length < 0) {
      Put("CAST(" + inner + " AS TEXT)");
    } else {
      Put("CAST(" + inner + " AS VARCHAR(" + std::to_string(t.length) + "))");
    }
  }

  void ToDate(Id value, const Target& t, int style, Kind from) {
    if (style != 0 && !WritableStyle(style)) {
      Unsupported("CONVERT style " + std::to_string(style) +
                  " to a date: its text depends on the server's language");
    }
    // A literal is read now, in the given style; on PostgreSQL the result is cast to the target
    // type.
    if (IsStringLiteral(value)) {
      if (!lite_) Put("CAST(");
      DateLiteral(X(value).tok, style, t.dateKind);
      if (!lite_) Put(" AS " + t.castName + ")");
      return;
    }
    if (lite_) {
      // A value already of kind Date needs no call when dateKind is 0.
      if (from == Kind::Date && t.dateKind == 0) return Print(value);
      PutFn("ferolin_date(");
      Print(value);
      Put(", " + std::to_string(style) + ", " + std::to_string(t.dateKind) + ")");
      return;
    }
    Put("CAST(");
    if (from == Kind::Date) {
      Print(value);
    } else if (from == Kind::Number) {
      // A number counts days since 1900-01-01, with its fraction as a time of day.
      Put("TIMESTAMP '1900-01-01' + ");
      PrintParenthesized(value);
      Put(" * INTERVAL '1 day'");
    } else {
      Put("ferolin_date(CAST(");
      Print(value);
      Put(" AS TEXT), " + std::to_string(style) + ")");
    }
    Put(" AS " + t.castName + ")");
  }

  void PrintCase(const Expr& e) {
    Put("CASE");
    Kind base = Kind::Unknown;
    if (e.a != kNone) {
      Put(" ");
      base = KindOf(e.a);
      // Text rules apply when the operand is text, or when its kind is unknown and some WHEN value
      // is text.
      bool text = base == Kind::Text;
      for (std::uint32_t i = 0; i < e.count && !text; i += 2) {
        text = KindOf(s_.arg(e, i)) == Kind::Text && base == Kind::Unknown;
      }
      if (text && lite_) {
        Collated(e.a);
      } else if (text && !IsColumn(e.a)) {
        Put("CAST(");
        Print(e.a);
        Put(" AS CITEXT)");
      } else {
        Print(e.a);
      }
    }
    // WHEN values sit at even argument positions and results at odd ones. Literals are converted
    // to the operand's kind when it is a date or number, and text literals lose their trailing
    // blanks.
    for (std::uint32_t i = 0; i + 1 < e.count; i += 2) {
      Put(" WHEN ");
      if (e.a != kNone && (base == Kind::Date || base == Kind::Number)) {
        PrintAs(s_.arg(e, i), base);
      } else if (e.a != kNone && IsStringLiteral(s_.arg(e, i))) {
        Put(Quote(TrimEnd(LiteralValue(T(X(s_.arg(e, i)).tok)))));
      } else {
        Print(s_.arg(e, i));
      }
      Put(" THEN ");
      Print(s_.arg(e, i + 1));
    }
    if (e.c != kNone) {
      Put(" ELSE ");
      Print(e.c);
    }
    Put(" END");
  }

  void PrintBinary(Id id) {
    const Expr& e = X(id);
    const Token& op = T(e.tok);
    if (op.kind == Tok::Word) {  // AND, OR
      Print(e.a);
      Put(op.Is("AND") ? " AND " : " OR ");
      return Print(e.b);
    }
    if (op.IsPunct("+") || op.IsPunct("-")) return PrintAdditive(e, op.IsPunct("+"));
    if (op.IsPunct("||")) {
      Put("(");
      PrintParenthesized(e.a);
      Put(" || ");
      PrintParenthesized(e.b);
      return Put(")");
    }
    if (op.IsPunct("&") || op.IsPunct("|")) {
      Put("(");
      PrintParenthesized(e.a);
      Put(op.IsPunct("&") ? " & " : " | ");
      PrintParenthesized(e.b);
      return Put(")");
    }
    if (op.IsPunct("^")) {
      if (lite_) {  // no XOR: (a | b) - (a & b)
        // 6 ^ 3 gives (6 | 3) - (6 & 3) = 7 - 2 = 5.
        Put("((");
        Print(e.a);
        Put(") | (");
        Print(e.b);
        Put(") - ((");
        Print(e.a);
        Put(") & (");
        Print(e.b);
        return Put(")))");
      }
      Put("(");
      PrintParenthesized(e.a);
      // # is PostgreSQL's bitwise XOR.
      Put(" # ");
      PrintParenthesized(e.b);
      return Put(")");
    }
    Print(e.a);
    Put(" ");
    Put(op.text);
    Put(" ");
    Print(e.b);
  }

  // + and - by the operands' kinds: text joins, a date moves by days, a text
  // operand of a number becomes a number; unknown kinds are decided at run
  // time by the engine.
  void PrintAdditive(const Expr& e, bool add) {
    const Kind a = KindOf(e.a), b = KindOf(e.b);
    const auto known = [](Kind k) { return k != Kind::Unknown; };
    const auto textish = [](Kind k) { return k == Kind::Text || k == Kind::Null; };
    // || gives NULL when either side is NULL, so NULL + 'x' stays NULL.
    if (add && textish(a) && textish(b) && (a == Kind::Text || b == Kind::Text)) {
      Put("(");
      PrintParenthesized(e.a);
      Put(" || ");
      PrintParenthesized(e.b);
      return Put(")");
    }
    if (a == Kind::Date && (b == Kind::Number || (add && b == Kind::Null))) {
      return MoveDate(e.a, e.b, add);
    }
    if (add && b == Kind::Date && a == Kind::Number) return MoveDate(e.b, e.a, true);
    // On PostgreSQL the difference is an interval added to 1900-01-01, as the server's date
    // subtraction gives a date: 2024-01-02 minus 2024-01-01 gives 1900-01-02.
    if (!add && a == Kind::Date && b == Kind::Date) {
      if (lite_) {
        PutFn("ferolin_subtract(");
        Print(e.a);
        Put(", ");
        Print(e.b);
        return Put(")");
      }
      Put("(TIMESTAMP '1900-01-01' + (");
      Print(e.a);
      Put(" - ");
      Print(e.b);
      return Put("))");
    }
    if (a == Kind::Number && b == Kind::Number) {
      Print(e.a);
      Put(add ? " + " : " - ");
      return Print(e.b);
    }
    if ((a == Kind::Number && b == Kind::Text) || (a == Kind::Text && b == Kind::Number)) {
      // The text becomes a number, as the server converts it.
      const Id text = a == Kind::Text ? e.a : e.b;
      // A literal text side is converted now. On PostgreSQL a non-literal text side is cast to
      // NUMERIC; on SQLite it falls through to ferolin_add or ferolin_subtract below.
      if (IsStringLiteral(text)) {
        PrintNumberSide(e.a, text);
        Put(add ? " + " : " - ");
        return PrintNumberSide(e.b, text);
      }
      if (!lite_) {
        Put("(");
        PrintNumberSide(e.a, text);
        Put(add ? " + " : " - ");
        PrintNumberSide(e.b, text);
        return Put(")");
      }
    }
    if (lite_) {
      // The engine's own operator is used only when both kinds are known and neither is text or a
      // date; Null counts as known here.
      if (known(a) && known(b) && a != Kind::Text && b != Kind::Text && a != Kind::Date &&
          b != Kind::Date) {
        Print(e.a);
        Put(add ? " + " : " - ");
        return Print(e.b);
      }
      PutFn(add ? "ferolin_add(" : "ferolin_subtract(");
      Print(e.a);
      Put(", ");
      Print(e.b);
      return Put(")");
    }
    // PostgreSQL decides by the operands' types; the prelude adds + for text
    // and date ± number.
    Print(e.a);
    Put(add ? " + " : " - ");
    Print(e.b);
  }

  // Only the side that is the text operand is converted.
  void PrintNumberSide(Id side, Id text) {
    if (side != text) return Print(side);
    if (IsStringLiteral(side)) return NumberLiteral(X(side).tok);
    Put("CAST(");
    Print(side);
    Put(" AS NUMERIC)");
  }

  // SQLite calls the program's function, with a date literal read the server's way. PostgreSQL
  // multiplies the days by INTERVAL '1 day', so a fraction moves the time of day.
  void MoveDate(Id date, Id days, bool add) {
    if (lite_) {
      PutFn(add ? "ferolin_add(" : "ferolin_subtract(");
      PrintAs(date, Kind::Date);
      Put(", ");
      Print(days);
      return Put(")");
    }
    Put("(");
    PgDate(date);
    Put(add ? " + " : " - ");
    PrintParenthesized(days);
    Put(" * INTERVAL '1 day')");
  }

  // T-SQL's !< and !> become their positive forms, and != becomes <>.
  static std::string CompareOp(const Token& op) {
    if (op.text == "!<") return ">=";
    if (op.text == "!>") return "<=";
    if (op.text == "!=") return "<>";
    return std::string(op.text);
  }

  void PrintCompare(const Expr& e) {
    const std::string op = CompareOp(T(e.tok));
    // A quantified right side is printed as it is.
    if (X(e.b).form == Expr::Quantified) {
      Print(e.a);
      Put(" " + op + " ");
      return Print(e.b);
    }
    const Kind a = KindOf(e.a), b = KindOf(e.b);
    const auto plain = [&](Kind k) {
      PrintAs(e.a, k);
      Put(" " + op + " ");
      PrintAs(e.b, k);
    };
    // Date wins over number and number over text, and a literal on either side is read as the
    // winning kind. On PostgreSQL, a text beside a number that is not a literal is cast to NUMERIC
    // instead.
    if (a == Kind::Date || b == Kind::Date) return plain(Kind::Date);
    if (a == Kind::Number || b == Kind::Number) {
      if (!lite_ && (a == Kind::Text || b == Kind::Text)) {
        const Id text = a == Kind::Text ? e.a : e.b;
        if (!IsStringLiteral(text)) {
          PrintNumberSide(e.a, text);
          Put(" " + op + " ");
          return PrintNumberSide(e.b, text);
        }
      }
      return plain(Kind::Number);
    }
    // With a NULL side nothing is converted.
    if (a == Kind::Null || b == Kind::Null) return plain(Kind::Unknown);
    if (a != Kind::Text && b != Kind::Text) {
      // Both unknown: SQLite applies the collation only to text.
      if (lite_) {
        Collated(e.a);
        Put(" " + op + " ");
        return Print(e.b);
      }
      return plain(Kind::Unknown);
    }
    if (lite_) return TextCompareSqlite(e.a, op, e.b);
    TextComparePg(e.a, op, e.b);
  }

  // The literal's value as the server compares it: trailing blanks do not count.
  std::string Padless(Id literal) const { return TrimEnd(LiteralValue(T(X(literal).tok))); }

  void TextCompareSqlite(Id left, const std::string& op, Id right) {
    const bool litRight = IsStringLiteral(right), litLeft = IsStringLiteral(left);
    // With two literals or two non-literals, the left side carries the collation.
    if (litRight == litLeft) {
      Collated(left);
      Put(" " + op + " ");
      return Print(right);
    }
    const Id other = litRight ? left : right;
    const std::string value = Padless(litRight ? right : left);
    // Equality outside portable output gets forms that an index on the expression can serve.
    if (op == "=" && !o_.portable) {
      if (IsTrimmed(other) && Printable(value)) {
        // Exact for such text, and the form the trimmed-code index serves.
        Print(other);
        return Put(" COLLATE NOCASE = " + Quote(value));
      }
      std::size_t prefix = 0;
      while (prefix < value.size() && static_cast<unsigned char>(value[prefix]) >= 0x20 &&
             static_cast<unsigned char>(value[prefix]) < 0x7F) {
        ++prefix;
      }
      if (IsColumn(other) && prefix > 0) {
        // Every text equal to the value starts with its ASCII part in some
        // letter case: a NOCASE range an index on the column can serve,
        // then the collation's own test.
        std::string lo = Lower(value.substr(0, prefix)), hi = lo;
        // For "Ab", lo is "ab" and hi is "ab!". '!' is the first character above a blank, so "ab"
        // and "AB   " fall inside the range and "abc" does not. For "Añ", prefix is 1, lo is "a"
        // and hi is "b".
        if (prefix == value.size()) {
          hi += '!';  // the value followed by blanks, and nothing else
        } else {
          ++hi.back();
        }
        Put("(");
        Print(other);
        Put(" COLLATE NOCASE >= " + Quote(lo) + " AND ");
        Print(other);
        Put(" COLLATE NOCASE < " + Quote(hi) + " AND ");
        Print(other);
        return Put(" COLLATE SPANISH = " + Quote(value) + ")");
      }
    }
    // For other operators, portable output, or values no index form covers, the literal loses its
    // trailing blanks and is compared with the collated side.
    if (litRight) {
      Collated(left);
      Put(" " + op + " " + Quote(value));
    } else {
      Put(Quote(value) + Spanish() + " " + op + " ");
      Print(right);
    }
  }

  // Text on PostgreSQL: CITEXT ignores letter case; RTRIM drops the blanks
  // the server ignores.
  // The schema's text columns are CITEXT; a derived table's or a CTE's may
  // be TEXT (a literal, UPPER, LEFT...).
  void CiText(Id id) {
    // Literals and trimmed expressions are printed as they are. A column is cast only when it is
    // text from a derived table or CTE, since a stored column counts as CITEXT.
    if (IsStringLiteral(id) || IsTrimmed(id)) return Print(id);
    if (IsColumn(id)) {
      bool stored = false;
      if (ColumnKindOf(X(id), &stored) != Kind::Text || stored) return Print(id);
    }
    Put("CAST(");
    Print(id);
    Put(" AS CITEXT)");
  }

  void TextComparePg(Id left, const std::string& op, Id right) {
    const bool litRight = IsStringLiteral(right), litLeft = IsStringLiteral(left);
    if (litLeft && litRight) {
      // With two literals, casting the left to CITEXT makes the comparison ignore letter case;
      // both lose their trailing blanks.
      Put("CAST(" + Quote(Padless(left)) + " AS CITEXT) " + op + " " + Quote(Padless(right)));
      return;
    }
    if (!litLeft && !litRight) {
      const bool known = KindOf(left) == Kind::Text && KindOf(right) == Kind::Text;
      if (!known) {
        CiText(left);
        Put(" " + op + " ");
        return CiText(right);
      }
      // Two known text expressions are compared with trailing blanks trimmed on both sides;
      // otherwise only the CITEXT casts apply.
      Put("RTRIM(");
      CiText(left);
      Put(") " + op + " RTRIM(");
      CiText(right);
      return Put(")");
    }
    const Id other = litRight ? left : right;
    const std::string value = Padless(litRight ? right : left);
    const auto side = [&](bool literalSide) {
      if (literalSide) return Put(Quote(value));
      if (IsTrimmed(other) || KindOf(other) != Kind::Text) return CiText(other);
      Put("RTRIM(");
      CiText(other);
      Put(")");
    };
    // NAME = 'ab ' becomes (NAME >= 'ab' AND NAME < 'ab!' AND RTRIM(NAME) = 'ab').
    if (op == "=" && IsColumn(other) && KindOf(other) == Kind::Text) {
      // A range the column's index serves, then the exact test.
      Put("(");
      Print(other);
      Put(" >= " + Quote(value) + " AND ");
      Print(other);
      Put(" < " + Quote(value + "!") + " AND RTRIM(");
      Print(other);
      return Put(") = " + Quote(value) + ")");
    }
    side(litLeft);
    Put(" " + op + " ");
    side(litRight);
  }

  void PrintBetween(const Expr& e) {
    Kind k = KindOf(e.a);
    // The operand's kind decides, or failing that the kind of the bounds.
    if (k == Kind::Unknown || k == Kind::Null) k = Either(KindOf(e.b), KindOf(e.c));
    const char* between = e.flags & Expr::kNot ? " NOT BETWEEN " : " BETWEEN ";
    if (k == Kind::Text) {
      if (lite_) {
        Collated(e.a);
      } else {
        CiText(e.a);
      }
      Put(between);
      // Literal bounds lose their trailing blanks.
      for (Id bound : {e.b, e.c}) {
        if (IsStringLiteral(bound)) {
          Put(Quote(Padless(bound)));
        } else {
          Print(bound);
        }
        if (bound == e.b) Put(" AND ");
      }
      return;
    }
    PrintAs(e.a, k);
    Put(between);
    PrintAs(e.b, k);
    Put(" AND ");
    PrintAs(e.c, k);
  }

  void PrintIn(const Expr& e) {
    const char* in = e.flags & Expr::kNot ? " NOT IN (" : " IN (";
    Kind k = KindOf(e.a);
    if (e.query != kNone) {
      if (!lite_ && Either(k, QueryKind(e.query)) == Kind::Text) {
        // The subquery's column may be TEXT (UPPER, LEFT, a literal...):
        // compared as CITEXT without the blanks the server ignores.
        Put("RTRIM(");
        CiText(e.a);
        Put(")");
        Put(in);
        // The subquery becomes the derived table ferolin_in(c), so that its one column can be
        // trimmed and cast.
        Put("SELECT RTRIM(CAST(ferolin_in.c AS CITEXT)) FROM (");
        PrintQuery(e.query);
        Put(") AS ferolin_in(c))");
        return;
      }
      // On SQLite an operand of text or unknown kind is collated.
      if (lite_ && (k == Kind::Text || k == Kind::Unknown)) {
        Collated(e.a);
      } else {
        Print(e.a);
      }
      Put(in);
      PrintQuery(e.query);
      return Put(")");
    }
    // The values of a list of text literals, without the blanks the server
    // ignores; empty when any item is something else.
    std::vector<std::string> values;
    bool allPrintable = true;
    for (std::uint32_t i = 0; i < e.count; ++i) {
      const Id item = s_.arg(e, i);
      // values takes literals only while every item so far has been one; a non-literal item stops
      // it, and the list is then cleared below.
      if (values.size() == i && IsStringLiteral(item)) {
        values.push_back(Padless(item));
        allPrintable = allPrintable && Printable(values.back());
      }
      // When the operand has no kind, the first item with one gives it.
      if (k == Kind::Unknown || k == Kind::Null) k = Either(k, KindOf(item));
    }
    if (values.size() != e.count) {
      values.clear();
      allPrintable = false;
    }
    const bool text = k == Kind::Text;
    if (text && lite_) {
      if (IsTrimmed(e.a) && allPrintable && !o_.portable) {
        Print(e.a);  // the form the trimmed-code index serves
        Put(" COLLATE NOCASE");
      } else {
        Collated(e.a);
      }
    } else if (text && !IsTrimmed(e.a) && KindOf(e.a) == Kind::Text) {
      Put("RTRIM(");
      CiText(e.a);
      Put(")");
    } else {
      Print(e.a);
    }
    Put(in);
    if (text && lite_ && allPrintable && !o_.portable && e.count >= kJsonInList) {
      // SQLite compiles every literal of a list into the statement; one JSON
      // text of the same values costs a fraction of that to prepare.
      Put("SELECT value FROM json_each(");
      Put(Quote(JsonArray(values)));
      return Put("))");
    }
    for (std::uint32_t i = 0; i < e.count; ++i) {
      if (i) Put(", ");
      const Id item = s_.arg(e, i);
      if (text && i < values.size()) {
        Put(Quote(values[i]));
      } else {
        // In a list that is not text, literal items are converted to the list's kind.
        PrintAs(item, k);
      }
    }
    Put(")");
  }

  void PrintLike(const Expr& e) {
    const bool negated = e.flags & Expr::kNot;
    std::optional<char> escape;
    if (e.c != kNone) {
      // The escape must be a string literal of exactly one character.
      const std::string esc = IsStringLiteral(e.c) ? LiteralValue(T(X(e.c).tok)) : "";
      if (esc.size() != 1) Unsupported("LIKE ... ESCAPE with other than one character");
      escape = esc[0];
    }
    if (lite_) {  // the engine's LIKE follows T-SQL's patterns
      Print(e.a);
      Put(negated ? " NOT LIKE " : " LIKE ");
      Print(e.b);
      if (e.c != kNone) {
        Put(" ESCAPE ");
        Print(e.c);
      }
      return;
    }
    // A text column is used directly; anything else is cast to TEXT for ILIKE and the regex
    // operator.
    const auto subject = [&] {
      if (IsColumn(e.a) && KindOf(e.a) == Kind::Text) return Print(e.a);
      Put("CAST(");
      Print(e.a);
      Put(" AS TEXT)");
    };
    // A pattern that is not a literal is matched at run time by the program's function.
    if (!IsStringLiteral(e.b)) {
      Put(negated ? "NOT ferolin_like(" : "ferolin_like(");
      subject();
      Put(", CAST(");
      Print(e.b);
      Put(" AS TEXT), ");
      Put(escape ? Quote(std::string(1, *escape)) : "NULL");
      return Put(")");
    }
    const std::string pattern = LiteralValue(T(X(e.b).tok));
    subject();
    // A final % absorbs any trailing blanks of the value, and without brackets ILIKE reads % and _
    // as T-SQL does. ESCAPE '' turns PostgreSQL's default backslash escape off when the pattern
    // has no escape.
    if (!HasBracket(pattern, escape) && EndsWithWildcard(pattern, escape)) {
      Put(negated ? " NOT ILIKE " : " ILIKE ");
      Put(Quote(pattern));
      Put(" ESCAPE ");
      return Put(Quote(escape ? std::string(1, *escape) : std::string()));
    }
    // Otherwise the anchored regex is matched with ~*, which ignores letter case.
    Put(negated ? " !~* " : " ~* ");
    Put(Quote(PatternToRegex(pattern, escape)));
  }

  // ---- queries
  struct OrderContext {
    const SelectCore* core = nullptr;  // the select list an ORDER BY may name
  };

  // The select item an ORDER BY term names by position or alias.
  Id OrderTarget(Id expr, const SelectCore* core) const {
    if (!core) return kNone;
    const Expr& e = X(expr);
    // ORDER BY 2 names the second select item; a number out of range names none.
    if (e.form == Expr::Literal && T(e.tok).kind == Tok::Number) {
      const long k = std::atol(std::string(T(e.tok).text).c_str());
      if (k >= 1 && static_cast<std::size_t>(k) <= core->items.size()) {
        return core->items[static_cast<std::size_t>(k - 1)].expr;
      }
      return kNone;
    }
    // A one-part name matches an item's alias, without regard to letter case.
    if (e.form == Expr::Column && e.tok == e.tokEnd) {
      for (const SelectItem& item : core->items) {
        if (item.alias < 0) continue;
        const Token& a = T(static_cast<std::uint32_t>(item.alias));
        const std::string name = a.kind == Tok::String ? LiteralValue(a) : NamePart(a);
        if (SameName(name, NameView(T(e.tok)))) return item.expr;
      }
    }
    return kNone;
  }

  void PrintOrderItems(const std::vector<OrderItem>& items, const SelectCore* core) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) Put(", ");
      const OrderItem& o = items[i];
      const Id named = OrderTarget(o.expr, core);
      // The kind comes from the select item the term names, when it names one.
      const Kind k = KindOf(named != kNone ? named : o.expr);
      if (lite_) {
        // Spanish order for text; numbers and dates keep their own.
        if (k == Kind::Text || k == Kind::Unknown) {
          Collated(o.expr);
        } else {
          Print(o.expr);
        }
        if (o.descending) Put(" DESC");
        continue;
      }
      // (Not under DISTINCT: there ORDER BY may only repeat the select list.)
      if (k == Kind::Text && named == kNone && !IsColumn(o.expr) && !(core && core->distinct)) {
        // Cast to CITEXT so that the sort ignores letter case; named items and columns are printed
        // as they are.
        Put("CAST(");
        Print(o.expr);
        Put(" AS CITEXT)");
      } else {
        Print(o.expr);
      }
      // The server sorts NULL first going up, last going down.
      Put(o.descending ? " DESC NULLS LAST" : " NULLS FIRST");
    }
  }

  // The first SELECT of a query (its select list names ORDER BY terms).
  const SelectCore* FirstSelect(Id queryId) const {
    // Follows nested first terms down until it reaches a SELECT.
    const Query& q = s_.query(queryId);
    const Term& t = q.terms.front();
    return t.nested ? FirstSelect(t.id) : &s_.select(t.id);
  }

  void PrintQuery(Id queryId) {
    const Query& q = s_.query(queryId);
    const bool single = q.terms.size() == 1;
    // UNION, EXCEPT and INTERSECT take the texts the server takes as equal as one.
    const bool outer = dedup_;
    // Set when any set operator lacks ALL, and restored when this query is done, even by an
    // exception, so each nested query sees its own setting.
    dedup_ = std::find(q.all.begin(), q.all.end(), false) != q.all.end();
    struct Restore {
      bool& flag;
      bool value;
      ~Restore() { flag = value; }
    } restore{dedup_, outer};
    for (std::size_t k = 0; k < q.terms.size(); ++k) {
      if (k > 0) {
        Put(" ");
        Put(Upper(T(q.setOps[k - 1]).text));
        if (q.all[k - 1]) Put(" ALL");
        Put(" ");
      }
      const Term& t = q.terms[k];
      const bool limited = t.nested || s_.select(t.id).top.count != kNone;
      // A lone SELECT prints its own ORDER BY and limit, and the rest of the loop is not needed.
      if (single && !t.nested) {
        PrintSelect(t.id, true, q);
        return;
      }
      if (limited) {
        // A branch with its own TOP (or ORDER BY) keeps its rows apart.
        Put("SELECT * FROM (");
        if (t.nested) {
          PrintQuery(t.id);
        } else {
          static const Query kEmpty;
          PrintSelect(t.id, true, kEmpty);
        }
        // Branch aliases are numbered through unique_, which derived tables share, so no two names
        // clash within a statement.
        Put(") AS ferolin_branch" + std::to_string(++unique_));
      } else {
        static const Query kEmpty;
        PrintSelect(t.id, false, kEmpty);
      }
    }
    if (!q.orderBy.empty()) {
      Put(" ORDER BY ");
      const SelectCore* first = FirstSelect(queryId);
      // A single nested term sees its first SELECT's sources in ORDER BY; a compound query's ORDER
      // BY is printed without a scope.
      if (single) {
        ScopeGuard guard(*this, ScopeOf(first->from));
        PrintOrderItems(q.orderBy, first);
      } else {
        PrintOrderItems(q.orderBy, first);
      }
    }
    PrintOffset(q);
  }

  void PrintOffset(const Query& q) {
    if (q.offset == kNone) return;
    // SQLite needs a LIMIT before OFFSET, and -1 means no limit.
    if (lite_) {
      Put(" LIMIT ");
      if (q.fetch != kNone) {
        Print(q.fetch);
      } else {
        Put("-1");
      }
      Put(" OFFSET ");
      return Print(q.offset);
    }
    Put(" OFFSET ");
    Print(q.offset);
    Put(" ROWS");
    if (q.fetch != kNone) {
      Put(" FETCH NEXT ");
      Print(q.fetch);
      Put(" ROWS ONLY");
    }
  }

  // One SELECT; with `own`, its ORDER BY (from the query it makes alone) and
  // the limit of its TOP follow it.
  void PrintSelect(Id selectId, bool own, const Query& q) {
    // The SELECT's sources stay in scope for its items, conditions and ORDER BY.
    const SelectCore& sp = s_.select(selectId);
    ScopeGuard guard(*this, ScopeOf(sp.from));
    SelectBody(sp, true);
    if (!own) {
      // A branch printed without `own` cannot take TOP; branches with TOP reach this point with
      // own set.
      if (sp.top.count != kNone) Unsupported("TOP in a branch of a compound query");
      return;
    }
    if (!q.orderBy.empty()) {
      Put(" ORDER BY ");
      PrintOrderItems(q.orderBy, &sp);
    }
    if (sp.top.count != kNone) {
      if (q.offset != kNone) Unsupported("TOP with OFFSET");
      PrintTop(sp, q);
    } else {
      PrintOffset(q);
    }
  }

  // SELECT [DISTINCT] items [INTO] FROM ... WHERE ... GROUP BY ... HAVING ...
  void SelectBody(const SelectCore& sp, bool items) {
    Put("SELECT ");
    if (sp.distinct) Put("DISTINCT ");
    if (items) {
      for (std::size_t i = 0; i < sp.items.size(); ++i) {
        if (i) Put(", ");
        const SelectItem& item = sp.items[i];
        // DISTINCT keeps one of the texts the server takes as equal; the
        // column keeps its name.
        if ((lite_ ? sp.distinct || dedup_ : dedup_) && KindOf(item.expr) == Kind::Text) {
          if (lite_) {
            Collated(item.expr);
          } else {
            CiText(item.expr);
          }
          // Wrapping a column changes its result name, so the column's own name is given back with
          // AS.
          if (item.alias < 0 && IsColumn(item.expr)) {
            Put(" AS ");
            PutNamePart(T(X(item.expr).tokEnd));
          }
        } else {
          Print(item.expr);
        }
        if (item.alias >= 0) {
          Put(" AS ");
          PutAlias(item.alias);
        }
      }
    }
    // PostgreSQL takes SELECT INTO, with TEMP for # names; SQLite gets CREATE TABLE AS from
    // SelectStatement instead.
    if (!sp.into.empty() && !lite_) {
      Put(T(sp.into.first).text.front() == '#' ? " INTO TEMP " : " INTO ");
      PutTable(sp.into);
    }
    SelectTail(sp);
  }

  void SelectTail(const SelectCore& sp) {
    if (!sp.from.empty()) {
      Put(" FROM ");
      for (std::size_t i = 0; i < sp.from.size(); ++i) {
        if (i) Put(", ");
        PrintSource(sp.from[i]);
      }
    }
    if (sp.where != kNone) {
      Put(" WHERE ");
      Print(sp.where);
    }
    if (!sp.groupBy.empty()) {
      Put(" GROUP BY ");
      for (std::size_t i = 0; i < sp.groupBy.size(); ++i) {
        if (i) Put(", ");
        const Id g = sp.groupBy[i];
        // Texts the server takes as equal form one group.
        if (lite_ && KindOf(g) == Kind::Text) {
          Collated(g);
        } else {
          Print(g);
        }
      }
    }
    if (sp.having != kNone) {
      Put(" HAVING ");
      Print(sp.having);
    }
  }

  void PrintTop(const SelectCore& sp, const Query& q) {
    const Top& top = sp.top;
    if (top.percent) {
      if (top.ties) Unsupported("TOP ... PERCENT WITH TIES");
      const Expr& n = X(top.count);
      if (n.form != Expr::Literal) Unsupported("TOP (expression) PERCENT");
      // For TOP 12.5 PERCENT, digits is 125 and den is 1000, so LIMIT (COUNT(*)*125+999)/1000; 10
      // rows give 2249/1000 = 2, the 1.25 rows rounded up. Leading zeros are dropped, but one
      // digit always stays.
      std::string digits(T(n.tok).text);
      const double share = std::atof(digits.c_str());
      if (share >= 100) return;  // every row
      // The share of the query's rows, rounded up as the server does.
      std::string den = "1";
      const std::size_t dot = digits.find('.');
      if (dot != std::string::npos) {
        den += std::string(digits.size() - dot - 1, '0');
        digits.erase(dot, 1);
      }
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
      den += "00";
      Put(" LIMIT (SELECT (COUNT(*)*" + digits + "+" + std::to_string(std::stoll(den) - 1) + ")/" +
          den + " FROM (");
      // The count comes from the same SELECT run again inside a derived table.
      SelectBody(sp, true);
      Put(") AS ferolin_pct)");
      return;
    }
    if (!top.ties) {
      Put(" LIMIT ");
      return Print(top.count);
    }
    if (q.orderBy.empty()) {
      throw AdaptError("T-SQL text not understood: TOP ... WITH TIES needs an ORDER BY.");
    }
    // PostgreSQL has FETCH FIRST ... WITH TIES of its own.
    if (!lite_) {
      Put(" FETCH FIRST ");
      Print(top.count);
      return Put(" ROWS WITH TIES");
    }
    if (sp.distinct) Unsupported("SELECT DISTINCT TOP ... WITH TIES");
    // The rows whose rank in the order is within the count, ties included.
    std::vector<OrderItem> keys = q.orderBy;
    // Select-list positions and aliases are replaced by the expressions they name, because the
    // inner query below has no select list.
    for (OrderItem& o : keys) {
      if (const Id named = OrderTarget(o.expr, &sp); named != kNone) o.expr = named;
    }
    // The LIMIT is the number of rows whose RANK is within the count, which takes in every row
    // tied with the last one: with ranks 1, 2, 2, 4 and TOP 2, three rows.
    Put(" LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY ");
    PrintOrderItems(keys, nullptr);
    Put(") AS ferolin_rank");
    // Uses the query's own FROM, WHERE, GROUP BY and HAVING, so the ranks cover the same rows.
    SelectTail(sp);
    Put(") AS ferolin_ties WHERE ferolin_rank <= ");
    Print(top.count);
    Put(")");
  }

  void PrintSource(Id sourceId) {
    const Source& src = s_.source(sourceId);
    switch (src.type) {
      case Source::Table:
        PutTable(src.name);
        break;
      case Source::Function:
        if (lite_) Unsupported("table-valued functions");
        PutName(src.name.first, src.name.last, 1);
        Put("(");
        for (std::size_t i = 0; i < src.args.size(); ++i) {
          if (i) Put(", ");
          Print(src.args[i]);
        }
        Put(")");
        break;
      case Source::Derived:
        Put("(");
        PrintQuery(src.query);
        Put(")");
        break;
      case Source::Join: {
        PrintSource(src.left);
        switch (src.join) {
          case Source::Inner:
            Put(" INNER JOIN ");
            break;
          case Source::Left:
            Put(" LEFT JOIN ");
            break;
          case Source::Right:
            Put(" RIGHT JOIN ");
            break;
          case Source::Full:
            Put(" FULL JOIN ");
            break;
          case Source::Cross:
            Put(" CROSS JOIN ");
            break;
          case Source::CrossApply:
          case Source::OuterApply:
            if (lite_) Unsupported(src.join == Source::CrossApply ? "CROSS APPLY" : "OUTER APPLY");
            // APPLY becomes a LATERAL join on PostgreSQL; SQLite has no such join and refuses it
            // above.
            Put(src.join == Source::CrossApply ? " CROSS JOIN LATERAL " : " LEFT JOIN LATERAL ");
            break;
        }
        PrintSource(src.right);
        if (src.on != kNone) {
          Put(" ON ");
          Print(src.on);
        } else if (src.join == Source::OuterApply) {
          Put(" ON TRUE");
        }
        return;
      }
    }
    if (src.alias >= 0) {
      Put(" AS ");
      PutNamePart(T(static_cast<std::uint32_t>(src.alias)));
    } else if (src.type == Source::Derived) {
      // A derived table without an alias gets a numbered one.
      Put(" AS ferolin_derived" + std::to_string(++unique_));
    }
    if (!src.columns.empty()) {
      if (lite_) Unsupported("column names after a derived table's alias");
      Put("(");
      for (std::size_t i = 0; i < src.columns.size(); ++i) {
        if (i) Put(", ");
        PutNamePart(T(src.columns[i]));
      }
      Put(")");
    }
  }

  // ---- statements
  bool References(Id queryId, std::string_view name) const {
    // Whether any FROM list of the query names the table, looking through nested terms, joins and
    // derived tables.
    const Query& q = s_.query(queryId);
    for (const Term& t : q.terms) {
      if (t.nested) {
        if (References(t.id, name)) return true;
        continue;
      }
      for (Id src : s_.select(t.id).from) {
        if (SourceReferences(src, name)) return true;
      }
    }
    return false;
  }
  bool SourceReferences(Id sourceId, std::string_view name) const {
    const Source& src = s_.source(sourceId);
    switch (src.type) {
      case Source::Join:
        return SourceReferences(src.left, name) || SourceReferences(src.right, name);
      case Source::Derived:
        return References(src.query, name);
      default:
        return SameName(NameView(T(src.name.last)), name);
    }
  }

  void PrintCtes(const Statement& st) {
    if (st.ctes.empty()) return;
    bool recursive = false;
    // WITH RECURSIVE is used when any CTE's query names that CTE itself.
    for (const Cte& c : st.ctes) recursive = recursive || References(c.query, NameView(T(c.name)));
    Put(recursive ? "WITH RECURSIVE " : "WITH ");
    for (std::size_t i = 0; i < st.ctes.size(); ++i) {
      const Cte& c = st.ctes[i];
      if (i) Put(", ");
      PutNamePart(T(c.name));
      if (!c.columns.empty()) {
        Put("(");
        for (std::size_t k = 0; k < c.columns.size(); ++k) {
          if (k) Put(", ");
          PutNamePart(T(c.columns[k]));
        }
        Put(")");
      }
      Put(" AS (");
      PrintQuery(c.query);
      Put(")");
    }
    Put(" ");
  }

  void SelectStatement(const Statement& st) {
    const SelectCore* first = FirstSelect(st.query);
    // On SQLite, SELECT ... INTO t becomes CREATE TABLE t AS, with TEMP for # names.
    if (!first->into.empty() && lite_) {
      // SELECT ... INTO t: the table made from the query.
      Put(T(first->into.first).text.front() == '#' ? "CREATE TEMP TABLE " : "CREATE TABLE ");
      PutTable(first->into);
      Put(" AS ");
    }
    PrintCtes(st);
    PrintQuery(st.query);
  }

  Kind TargetKind(const TableColumns* columns, std::string_view column) const {
    return columns && columns->Has(column) ? FromCatalog(columns->Of(column)) : Kind::Unknown;
  }

  void InsertStatement(const Statement& st) {
    PrintCtes(st);
    Put("INSERT INTO ");
    PutTable(st.target);
    // The catalog is asked only when there are VALUES rows, the only place these kinds are used.
    const TableColumns* columns = o_.catalog && (!st.rows.empty())
                                      ? o_.catalog->Columns(NameView(T(st.target.last)))
                                      : nullptr;
    std::vector<Kind> kinds;
    if (!st.columns.empty()) {
      Put(" (");
      for (std::size_t i = 0; i < st.columns.size(); ++i) {
        if (i) Put(", ");
        PutNamePart(T(st.columns[i]));
        kinds.push_back(TargetKind(columns, NameView(T(st.columns[i]))));
      }
      Put(")");
    } else if (columns) {
      for (const auto& [name, kind] : columns->columns) kinds.push_back(FromCatalog(kind));
    }
    if (st.defaultValues) return Put(" DEFAULT VALUES");
    if (st.query != kNone) {
      Put(" ");
      return PrintQuery(st.query);
    }
    Put(" VALUES ");
    for (std::size_t r = 0; r < st.rows.size(); ++r) {
      if (r) Put(", ");
      Put("(");
      for (std::size_t i = 0; i < st.rows[r].size(); ++i) {
        if (i) Put(", ");
        // Items beyond the known columns have no kind, so their literals go as written.
        PrintAs(st.rows[r][i], i < kinds.size() ? kinds[i] : Kind::Unknown);
      }
      Put(")");
    }
  }

  // The source of a FROM list that is the statement's target (by alias or name).
  Id TargetSource(const std::vector<Id>& from, std::string_view target) const {
    // Searches depth-first through joins. Only plain tables match, by alias when one is given and
    // otherwise by the last name part.
    std::vector<Id> todo(from.begin(), from.end());
    while (!todo.empty()) {
      const Id id = todo.back();
      todo.pop_back();
      const Source& src = s_.source(id);
      if (src.type == Source::Join) {
        todo.push_back(src.left);
        todo.push_back(src.right);
        continue;
      }
      if (src.type != Source::Table) continue;
      const std::string_view name = src.alias >= 0
                                        ? NameView(T(static_cast<std::uint32_t>(src.alias)))
                                        : NameView(T(src.name.last));
      if (SameName(name, target)) return id;
    }
    return kNone;
  }

  // FROM t JOIN u ON a JOIN v ON b, without t: u, v and the conditions a, b.
  bool Without(Id sourceId, Id target, std::vector<Id>& rest, std::vector<Id>& conditions) const {
    // Returns whether target lies within sourceId; when it does, rest gets the sources beside it
    // and conditions their ON clauses. Both sides are visited with | rather than ||, so the right
    // side's sources are collected even when the left side held the target.
    const Source& src = s_.source(sourceId);
    if (sourceId == target) return true;
    if (src.type != Source::Join) {
      rest.push_back(sourceId);
      return false;
    }
    std::vector<Id> innerRest, innerConditions;
    const bool found = Without(src.left, target, innerRest, innerConditions) |
                       Without(src.right, target, innerRest, innerConditions);
    if (!found) {
      rest.push_back(sourceId);
      return false;
    }
    // Only inner and cross joins on the path to the target can be moved into WHERE.
    if (src.join != Source::Inner && src.join != Source::Cross) {
      Unsupported("UPDATE or DELETE of a table joined with an outer join");
    }
    rest.insert(rest.end(), innerRest.begin(), innerRest.end());
    conditions.insert(conditions.end(), innerConditions.begin(), innerConditions.end());
    if (src.on != kNone) conditions.push_back(src.on);
    return true;
  }

  // UPDATE t SET ... FROM t JOIN u ON c is written as UPDATE t SET ... FROM u WHERE (c): the
  // target leaves the FROM list and its join conditions move into the WHERE.
  void UpdateStatement(const Statement& st) {
    if (st.top.count != kNone) Unsupported("UPDATE TOP");
    PrintCtes(st);
    for (const Cte& c : st.ctes) {
      if (SameName(NameView(T(c.name)), NameView(T(st.target.last)))) {
        Unsupported("UPDATE of a common table expression");
      }
    }
    const std::string_view target = NameView(T(st.target.last));
    const Id ts = st.from.empty() ? kNone : TargetSource(st.from, target);
    std::vector<Id> rest = st.from, conditions;
    Name table = st.target;
    std::int32_t alias = -1;
    if (ts != kNone) {
      const Source& t = s_.source(ts);
      table = t.name;
      alias = t.alias;
      rest.clear();
      for (Id s : st.from) Without(s, ts, rest, conditions);
    }
    // The target's binding comes first, so unqualified columns resolve to it before any other
    // source.
    Scope scope;
    Binding b;
    b.table = NameView(T(table.last));
    if (alias >= 0) b.alias = NameView(T(static_cast<std::uint32_t>(alias)));
    scope.push_back(b);
    for (Id s : rest) Bind(s, scope);
    ScopeGuard guard(*this, std::move(scope));
    Put("UPDATE ");
    PutTable(table);
    if (alias >= 0) {
      Put(" AS ");
      PutNamePart(T(static_cast<std::uint32_t>(alias)));
    }
    Put(" SET ");
    const TableColumns* columns =
        o_.catalog ? o_.catalog->Columns(NameView(T(table.last))) : nullptr;
    for (std::size_t i = 0; i < st.sets.size(); ++i) {
      const Assignment& a = st.sets[i];
      if (i) Put(", ");
      PutNamePart(T(a.column.last));  // the engines take the column unqualified
      Put(" = ");
      // An assignment with an operator is written as the column, the operator's token and the
      // value in parentheses.
      if (a.op != 0) {
        PutNamePart(T(a.column.last));
        Put(" " + std::string(T(a.op).text) + " (");
        Print(a.value);
        Put(")");
        continue;
      }
      // A plain value has its literals converted to the column's kind in the catalog.
      PrintAs(a.value, TargetKind(columns, NameView(T(a.column.last))));
    }
    if (!rest.empty()) {
      Put(" FROM ");
      for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i) Put(", ");
        PrintSource(rest[i]);
      }
    }
    std::vector<Id> where = conditions;
    if (st.where != kNone) where.push_back(st.where);
    for (std::size_t i = 0; i < where.size(); ++i) {
      Put(i ? " AND " : " WHERE ");
      // With several conditions, each is parenthesized so that an OR inside one cannot mix with
      // the AND between them.
      if (where.size() > 1) Put("(");
      Print(where[i]);
      if (where.size() > 1) Put(")");
    }
  }

  void DeleteStatement(const Statement& st) {
    if (st.top.count != kNone) Unsupported("DELETE TOP");
    PrintCtes(st);
    for (const Cte& c : st.ctes) {
      if (SameName(NameView(T(c.name)), NameView(T(st.target.last)))) {
        Unsupported("DELETE from a common table expression");
      }
    }
    if (st.from.empty()) {
      Scope scope;
      Binding b;
      b.table = NameView(T(st.target.last));
      scope.push_back(b);
      ScopeGuard guard(*this, std::move(scope));
      Put("DELETE FROM ");
      PutTable(st.target);
      if (st.where != kNone) {
        Put(" WHERE ");
        Print(st.where);
      }
      return;
    }
    // DELETE t FROM t JOIN u ...: the target's rows the joined query finds.
    const Id ts = TargetSource(st.from, NameView(T(st.target.last)));
    if (ts == kNone) Unsupported("DELETE with a FROM list that does not name the deleted table");
    const Source& t = s_.source(ts);
    // The joined query picks the target's rows by their physical row id: rowid on SQLite, ctid on
    // PostgreSQL.
    const char* row = lite_ ? "rowid" : "ctid";
    Put("DELETE FROM ");
    PutTable(t.name);
    Put(" WHERE ");
    Put(row);
    Put(" IN (SELECT ");
    if (t.alias >= 0) {
      PutNamePart(T(static_cast<std::uint32_t>(t.alias)));
    } else {
      PutTable(t.name);
    }
    Put(".");
    Put(row);
    // The scope is pushed before the FROM list and WHERE are printed, so their columns resolve to
    // the joined sources.
    ScopeGuard guard(*this, ScopeOf(st.from));
    Put(" FROM ");
    for (std::size_t i = 0; i < st.from.size(); ++i) {
      if (i) Put(", ");
      PrintSource(st.from[i]);
    }
    if (st.where != kNone) {
      Put(" WHERE ");
      Print(st.where);
    }
    Put(")");
  }

  // The statement being printed. out_ collects the text, kinds_ memoizes each expression's kind,
  // scopes_ is the stack of FROM scopes and shapes_ the computed shapes; unique_ numbers generated
  // aliases.
  const Syntax& s_;
  PrintOptions o_;
  bool lite_;
  std::string out_;
  std::vector<std::int8_t> kinds_;
  std::vector<Scope> scopes_;
  std::deque<Shape> shapes_;
  std::vector<std::pair<std::string_view, Id>> ctes_;
  int unique_ = 0;
  bool dedup_ = false;  // printing a branch of UNION, EXCEPT or INTERSECT
};

}  // namespace

// Builds one Printer per call and moves its output out.
std::string Print(const Syntax& syntax, const PrintOptions& options) {
  return Printer(syntax, options).Run();
}

// Whether the statement is a SELECT ... INTO: follows nested first terms down to the first SELECT
// and tests its INTO.
bool CreatesTable(const Syntax& syntax) {
  const Statement& st = syntax.statement();
  if (st.kind != Statement::Select) return false;
  const Query* q = &syntax.query(st.query);
  while (q->terms.front().nested) q = &syntax.query(q->terms.front().id);
  return !syntax.select(q->terms.front().id).into.empty();
}

}  // namespace ferolin::db::tsql
