/*
 * Turns a token list into the Syntax tree of one statement. Syntax's constructor first rejects any
 * quoted token that is not closed. It then runs a recursive-descent Reader that walks the tokens
 * once with a single index and fills Syntax's arenas: expressions, flattened lists, queries,
 * SELECT cores, sources, windows and type names. Nodes refer to each other by arena index and to
 * the text by token position. Expressions are read by precedence climbing over the Binding levels,
 * and comparisons, LIKE, BETWEEN, IN and IS get nodes of their own. Every failure throws
 * AdaptError, naming the token where reading stopped.
 */
#include "platform/db/tsql_syntax.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

namespace ferolin::db::tsql {

namespace {

// Words that end an expression or a name where an alias might stand; sorted.
constexpr std::string_view kReserved[] = {
    "ALL",     "ALTER",   "AND",     "ANY",         "APPLY",     "AS",       "ASC",
    "BEGIN",   "BETWEEN", "BY",      "CASE",        "COLLATE",   "COMMIT",   "CREATE",
    "CROSS",   "DECLARE", "DEFAULT", "DELETE",      "DESC",      "DISTINCT", "DROP",
    "ELSE",    "END",     "ESCAPE",  "EXCEPT",      "EXEC",      "EXECUTE",  "EXISTS",
    "FETCH",   "FOR",     "FROM",    "FULL",        "GO",        "GROUP",    "HAVING",
    "IF",      "IN",      "INNER",   "INSERT",      "INTERSECT", "INTO",     "IS",
    "JOIN",    "LEFT",    "LIKE",    "MERGE",       "NOT",       "NULL",     "OFFSET",
    "ON",      "OPTION",  "OR",      "ORDER",       "OUTER",     "OUTPUT",   "OVER",
    "PERCENT", "PIVOT",   "PRINT",   "RETURN",      "RETURNING", "RIGHT",    "ROLLBACK",
    "SELECT",  "SET",     "SOME",    "TABLESAMPLE", "THEN",      "TOP",      "TRUNCATE",
    "UNION",   "UNPIVOT", "UPDATE",  "USING",       "VALUES",    "WHEN",     "WHERE",
    "WHILE",   "WITH",
};

// Reserved and Primary look words up with binary_search, so a word added out of order breaks the
// build here instead of silently missing lookups.
static_assert(std::is_sorted(std::begin(kReserved), std::end(kReserved)));

// A word in upper case, in the caller's buffer; "" when it is no short word.
std::string_view UpperWord(const Token& t, char (&buf)[24]) {
  // Non-words and words of 24 characters or more give an empty view, which callers treat as no
  // keyword. The buffer gets no terminating zero because the view carries the length; for example
  // "select" fills buf[0..5] with "SELECT".
  if (t.kind != Tok::Word || t.text.size() >= sizeof buf) return {};
  for (std::size_t i = 0; i < t.text.size(); ++i) {
    buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t.text[i])));
  }
  return std::string_view(buf, t.text.size());
}

// The lookup ignores letter case through UpperWord, and a word too long for its buffer is never
// reserved.
bool Reserved(const Token& t) {
  char buf[24];
  const std::string_view w = UpperWord(t, buf);
  return !w.empty() && std::binary_search(std::begin(kReserved), std::end(kReserved), w);
}

// A name is a bracketed or double-quoted token, or a word that is neither reserved nor a variable
// beginning with '@'. Reading front() assumes a word token is never empty.
bool IsName(const Token& t) {
  return (t.kind == Tok::Word && !Reserved(t) && t.text.front() != '@') || t.kind == Tok::Bracket ||
         t.kind == Tok::DQuote;
}

// Telling these words apart is what lets SkipHints and PrimarySource separate "T (NOLOCK)" from a
// table-valued function's argument list. INDEX is among them, so WITH (INDEX(...)) is skipped
// whole.
bool LockHint(const Token& t) {
  return IsAnyOf(t, {"NOLOCK",       "READUNCOMMITTED",   "READCOMMITTED",
                     "ROWLOCK",      "PAGLOCK",           "TABLOCK",
                     "TABLOCKX",     "UPDLOCK",           "XLOCK",
                     "HOLDLOCK",     "READPAST",          "NOWAIT",
                     "SERIALIZABLE", "REPEATABLEREAD",    "NOEXPAND",
                     "FASTFIRSTROW", "READCOMMITTEDLOCK", "INDEX",
                     "FORCESEEK",    "FORCESCAN"});
}

}  // namespace

std::string NamePart(const Token& t) {
  return Unquote(t);
}

// True for the first words ReadStatement dispatches on, plus "(" for a parenthesized query.
bool Syntax::Reads(const Token& first) {
  return IsAnyOf(first, {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE"}) || first.IsPunct("(");
}

// Holds references to the Syntax and its tokens, so it must not outlive them. i_ is the only
// cursor: every Accept or read moves it forward, and each node lands in an arena of the Syntax,
// addressed by its index.
class Reader {
 public:
  explicit Reader(Syntax& s) : s_(s), t_(s.t_) {}

  void ReadStatement() {
    Statement& st = s_.statement_;
    // CTEs are read into the statement before its kind is known, so any of the four statement
    // kinds may follow them.
    if (Is("WITH")) Ctes(st.ctes);
    if (Is("SELECT") || IsPunct("(")) {
      st.kind = Statement::Select;
      st.query = ReadQuery();
    } else if (Accept("INSERT")) {
      Insert(st);
    } else if (Accept("UPDATE")) {
      Update(st);
    } else if (Accept("DELETE")) {
      Delete(st);
    } else {
      Fail();
    }
    // Only the pair RETURNING * is consumed. RETURNING with a column list stays unread and then
    // fails the end check below.
    if (st.kind != Statement::Select && Is("RETURNING") && IsPunct("*", 1)) {
      i_ += 2;
      st.returning = true;
    }
    if (Accept("OPTION")) SkipParens();  // query hints: nothing for other engines
    // Leftover tokens make the whole text fail instead of being dropped unseen.
    if (i_ < t_.size()) Fail();
  }

 private:
  // ---- tokens
  bool AtEnd() const { return i_ >= t_.size(); }
  // Callers check AtEnd first, because at the end this would index past the vector.
  const Token& Cur() const { return t_[i_]; }
  // Looks `ahead` tokens forward without moving; a position past the end simply yields false, so
  // lookahead near the end needs no extra check.
  bool Is(std::string_view w, std::size_t ahead = 0) const {
    return i_ + ahead < t_.size() && t_[i_ + ahead].Is(w);
  }
  bool IsPunct(std::string_view p, std::size_t ahead = 0) const {
    return i_ + ahead < t_.size() && t_[i_ + ahead].IsPunct(p);
  }
  // Moves the cursor only when the word matches, so optional words can be tried in a row.
  bool Accept(std::string_view w) {
    if (!Is(w)) return false;
    ++i_;
    return true;
  }
  bool AcceptPunct(std::string_view p) {
    if (!IsPunct(p)) return false;
    ++i_;
    return true;
  }
  void Expect(std::string_view w) {
    if (!Accept(w)) Fail();
  }
  void ExpectPunct(std::string_view p) {
    if (!AcceptPunct(p)) Fail();
  }
  // Quotes the current token so the message points at where reading stopped; at the end it says so
  // instead.
  [[noreturn]] void Fail() const {
    if (AtEnd()) throw AdaptError("T-SQL text not understood: it ends too soon.");
    throw AdaptError("T-SQL text not understood near '" + std::string(Cur().text) + "'.");
  }
  [[noreturn]] void Unsupported(const std::string& what) const {
    throw AdaptError("T-SQL construct not supported: " + what + ".");
  }
  // Counts depth so nested parentheses are skipped whole. In "( a ( b ) )" the depth goes 1, 2, 1,
  // 0, and i_ is left just past the matching ")".
  void SkipParens() {
    ExpectPunct("(");
    int depth = 1;
    while (!AtEnd() && depth > 0) {
      if (IsPunct("(")) ++depth;
      if (IsPunct(")")) --depth;
      ++i_;
    }
    // Running out of tokens before the matching ")" is an error, not a silent stop.
    if (depth != 0) Fail();
  }

  // ---- arena
  Id NewExpr(Expr::Form form, std::uint32_t tok) {
    // Every node starts spanning a single token; only the name readers widen tokEnd. A push may
    // reallocate exprs_, so a reference from E() is good only until the next node is made.
    Expr e;
    e.form = form;
    e.tok = e.tokEnd = tok;
    s_.exprs_.push_back(e);
    return static_cast<Id>(s_.exprs_.size() - 1);
  }
  Expr& E(Id i) { return s_.exprs_[static_cast<std::size_t>(i)]; }
  // All lists share the one lists_ array, and a node keeps only a start and a count, so a list's
  // items must be contiguous. For that reason callers gather items in a local vector first,
  // because reading them can append nested lists. For example, with lists_ holding 5 ids, IN (1,
  // 2, 3) gets list = 5 and count = 3.
  void SetList(Id e, const std::vector<Id>& items) {
    E(e).list = static_cast<std::uint32_t>(s_.lists_.size());
    E(e).count = static_cast<std::uint32_t>(items.size());
    s_.lists_.insert(s_.lists_.end(), items.begin(), items.end());
  }
  std::uint32_t Pos() const { return static_cast<std::uint32_t>(i_); }

  // ---- names
  Name ReadName() {
    // Besides plain names, '#' words are accepted so temporary tables can be read.
    if (AtEnd() || !(IsName(Cur()) || (Cur().kind == Tok::Word && Cur().text.front() == '#'))) {
      Fail();
    }
    // A Name keeps its first and last tokens, with the parts on every other token: dbo.Clientes at
    // token i gives first = i and last = i + 2.
    Name n{Pos(), Pos()};
    ++i_;
    // A dot not followed by a name ends the name and stays unread, so the caller still sees, for
    // example, ".*".
    while (IsPunct(".") && i_ + 1 < t_.size() && IsName(t_[i_ + 1])) {
      i_ += 2;
      n.last = Pos() - 1;
    }
    return n;
  }

  // An alias after a table or an expression: [AS] name, or a string after AS.
  std::int32_t Alias(bool stringsToo) {
    // Returns the alias's token index, or -1 when there is none. Without AS, reserved words such
    // as WHERE or JOIN are not names, so they end the source instead of becoming its alias. After
    // AS, anything but a name (or a string, when stringsToo) fails.
    if (Accept("AS")) {
      if (AtEnd() || !(IsName(Cur()) || (stringsToo && Cur().kind == Tok::String))) Fail();
      return static_cast<std::int32_t>(i_++);
    }
    if (!AtEnd() && (IsName(Cur()) || (stringsToo && Cur().kind == Tok::String))) {
      return static_cast<std::int32_t>(i_++);
    }
    return -1;
  }

  // ---- queries
  void Ctes(std::vector<Cte>& out) {
    Expect("WITH");
    Accept("RECURSIVE");  // the other engines' spelling; recursion is found by itself
    do {
      Cte c;
      // A CTE needs a name, takes an optional column list, and then requires AS and a
      // parenthesized query.
      if (AtEnd() || !IsName(Cur())) Fail();
      c.name = Pos();
      ++i_;
      if (AcceptPunct("(")) {
        do {
          if (AtEnd() || !IsName(Cur())) Fail();
          c.columns.push_back(Pos());
          ++i_;
        } while (AcceptPunct(","));
        ExpectPunct(")");
      }
      Expect("AS");
      ExpectPunct("(");
      c.query = ReadQuery();
      ExpectPunct(")");
      out.push_back(std::move(c));
    } while (AcceptPunct(","));
  }

  // setOps[k] and all[k] describe the operator joining terms[k] and terms[k + 1], so the three
  // vectors stay in step. ORDER BY, OFFSET and FETCH belong to the whole query. Nested queries are
  // pushed first, so a child's Id is always smaller than its parent's.
  Id ReadQuery() {
    Query q;
    q.terms.push_back(ReadTerm());
    for (;;) {
      if (Is("UNION") || Is("EXCEPT") || Is("INTERSECT")) {
        q.setOps.push_back(Pos());
        ++i_;
        q.all.push_back(Accept("ALL"));
        q.terms.push_back(ReadTerm());
        continue;
      }
      break;
    }
    // OFFSET is read only after ORDER BY, and FETCH only after OFFSET. ROW and ROWS are both
    // taken, and so are NEXT and FIRST.
    if (Is("ORDER") && Is("BY", 1)) {
      i_ += 2;
      q.orderBy = OrderItems();
      if (Accept("OFFSET")) {
        q.offset = ReadExpr();
        if (!Accept("ROWS")) Expect("ROW");
        if (Accept("FETCH")) {
          if (!Accept("NEXT")) Expect("FIRST");
          q.fetch = ReadExpr();
          if (!Accept("ROWS")) Expect("ROW");
          Expect("ONLY");
        }
      }
    }
    if (Is("FOR")) Unsupported("FOR XML / FOR JSON");
    s_.queries_.push_back(std::move(q));
    return static_cast<Id>(s_.queries_.size() - 1);
  }

  // The flag marks a parenthesized term, which holds a full nested query with its own ORDER BY;
  // otherwise the Id is a SELECT core.
  Term ReadTerm() {
    if (AcceptPunct("(")) {
      Term t{true, ReadQuery()};
      ExpectPunct(")");
      return t;
    }
    return Term{false, ReadSelect()};
  }

  // Items without DESC are ascending, whether or not ASC is written.
  std::vector<OrderItem> OrderItems() {
    std::vector<OrderItem> out;
    do {
      OrderItem o;
      o.expr = ReadExpr();
      if (Accept("DESC")) {
        o.descending = true;
      } else {
        Accept("ASC");
      }
      out.push_back(o);
    } while (AcceptPunct(","));
    return out;
  }

  // TOP (expr) becomes a Paren node on the "(" token. Bare TOP takes only a number literal, so TOP
  // @n fails unless parenthesized.
  Top ReadTop() {
    Top top;
    if (!Accept("TOP")) return top;
    if (IsPunct("(")) {
      const std::uint32_t open = Pos();
      ++i_;
      const Id inner = ReadExpr();
      ExpectPunct(")");
      top.count = NewExpr(Expr::Paren, open);
      E(top.count).a = inner;
    } else if (!AtEnd() && Cur().kind == Tok::Number) {
      top.count = NewExpr(Expr::Literal, Pos());
      ++i_;
    } else {
      Fail();
    }
    top.percent = Accept("PERCENT");
    if (Is("WITH") && Is("TIES", 1)) {
      i_ += 2;
      top.ties = true;
    }
    return top;
  }

  // Clauses are read in their fixed T-SQL order; one out of place is left over and fails later.
  Id ReadSelect() {
    SelectCore sp;
    sp.selectTok = Pos();
    Expect("SELECT");
    if (Accept("DISTINCT")) {
      sp.distinct = true;
    } else {
      Accept("ALL");
    }
    sp.top = ReadTop();
    do {
      sp.items.push_back(ReadItem());
    } while (AcceptPunct(","));
    // The INTO target is the table a SELECT ... INTO creates.
    if (Accept("INTO")) sp.into = ReadName();
    if (Accept("FROM")) sp.from = Sources();
    if (Accept("WHERE")) sp.where = ReadExpr();
    if (Is("GROUP") && Is("BY", 1)) {
      i_ += 2;
      // GROUP BY ALL and WITH ROLLUP/CUBE are refused instead of being printed with another
      // meaning.
      if (Is("ALL")) Unsupported("GROUP BY ALL");
      do {
        sp.groupBy.push_back(ReadExpr());
      } while (AcceptPunct(","));
      if (Is("WITH")) Unsupported("GROUP BY ... WITH ROLLUP/CUBE");
    }
    if (Accept("HAVING")) sp.having = ReadExpr();
    s_.selects_.push_back(std::move(sp));
    return static_cast<Id>(s_.selects_.size() - 1);
  }

  SelectItem ReadItem() {
    SelectItem item;
    // alias = expression
    if (!AtEnd() && (IsName(Cur()) || Cur().kind == Tok::String) && IsPunct("=", 1)) {
      item.alias = static_cast<std::int32_t>(i_);
      i_ += 2;
      item.expr = ReadExpr();
      return item;
    }
    if (!AtEnd() && Cur().kind == Tok::Word && Cur().text.front() == '@' && IsPunct("=", 1)) {
      Unsupported("assigning to a variable in a SELECT");
    }
    // A bare * only counts as a whole item; qualifier.* is read by NameOrCall.
    if (IsPunct("*")) {
      item.expr = NewExpr(Expr::Star, Pos());
      ++i_;
      return item;
    }
    item.expr = ReadExpr();
    // A string is allowed as an alias here, as in SUM(x) 'Total'.
    item.alias = Alias(true);
    return item;
  }

  std::vector<Id> Sources() {
    std::vector<Id> out;
    do {
      out.push_back(JoinedSource());
    } while (AcceptPunct(","));
    return out;
  }

  Id AddSource(Source s) {
    s_.sources_.push_back(std::move(s));
    return static_cast<Id>(s_.sources_.size() - 1);
  }

  // Joins chain to the left: "a JOIN b JOIN c" becomes Join(Join(a, b), c), because each new join
  // node takes the previous result as its left side.
  Id JoinedSource() {
    Id left = PrimarySource();
    for (;;) {
      Source j;
      j.type = Source::Join;
      if (Accept("JOIN")) {
        j.join = Source::Inner;
      } else if (Is("INNER") && Is("JOIN", 1)) {
        i_ += 2;
        j.join = Source::Inner;
      } else if (Is("LEFT") || Is("RIGHT") || Is("FULL")) {
        j.join = Is("LEFT") ? Source::Left : Is("RIGHT") ? Source::Right : Source::Full;
        ++i_;
        Accept("OUTER");
        Expect("JOIN");
      } else if (Is("CROSS") && Is("JOIN", 1)) {
        i_ += 2;
        j.join = Source::Cross;
      } else if (Is("CROSS") && Is("APPLY", 1)) {
        i_ += 2;
        j.join = Source::CrossApply;
      } else if (Is("OUTER") && Is("APPLY", 1)) {
        i_ += 2;
        j.join = Source::OuterApply;
      } else {
        return left;
      }
      // Join hints are refused instead of skipped.
      if (Is("LOOP") || Is("HASH") || Is("MERGE") || Is("REMOTE")) Unsupported("join hints");
      j.left = left;
      j.right = PrimarySource();
      // ON is required for every join except CROSS JOIN and both kinds of APPLY.
      if (j.join != Source::Cross && j.join != Source::CrossApply && j.join != Source::OuterApply) {
        Expect("ON");
        j.on = ReadExpr();
      }
      left = AddSource(std::move(j));
    }
  }

  // Table hints mean nothing to the other engines: WITH (NOLOCK, ...) or the
  // old form (NOLOCK).
  void SkipHints() {
    // Loops because several hint groups may stand in a row.
    for (;;) {
      std::size_t open = i_;
      if (Is("WITH") && IsPunct("(", 1)) {
        open = i_ + 1;
      } else if (!(IsPunct("(") && i_ + 1 < t_.size() && LockHint(t_[i_ + 1]))) {
        return;
      }
      // A parenthesis whose first token is not a lock hint is left alone, so an argument list or a
      // later construct is not swallowed.
      if (open + 1 >= t_.size() || !LockHint(t_[open + 1])) return;
      i_ = open;
      SkipParens();
    }
  }

  Id PrimarySource() {
    Source s;
    // After "(" comes either a derived table (a SELECT) or a parenthesized join.
    if (AcceptPunct("(")) {
      if (Is("SELECT") || Is("WITH")) {
        if (Is("WITH")) Unsupported("WITH inside a derived table");
        s.type = Source::Derived;
        s.query = ReadQuery();
        ExpectPunct(")");
        // This reader does not require the derived table's alias; an optional column-alias list
        // may follow it.
        s.alias = Alias(false);
        if (AcceptPunct("(")) {
          do {
            if (AtEnd() || !IsName(Cur())) Fail();
            s.columns.push_back(Pos());
            ++i_;
          } while (AcceptPunct(","));
          ExpectPunct(")");
        }
        return AddSource(std::move(s));
      }
      // A parenthesized join returns the inner join's Id itself, with no extra node for the
      // parentheses.
      const Id inner = JoinedSource();
      ExpectPunct(")");
      return inner;
    }
    if (!AtEnd() && Cur().kind == Tok::Word && Cur().text.front() == '@') {
      Unsupported("table variables");
    }
    s.name = ReadName();
    // A name followed by "(" is a table-valued function call, unless the parenthesis begins with a
    // lock hint, the old form "T (NOLOCK)".
    if (IsPunct("(") && !(i_ + 1 < t_.size() && LockHint(t_[i_ + 1]))) {
      s.type = Source::Function;
      ++i_;
      if (!IsPunct(")")) {
        do {
          s.args.push_back(ReadExpr());
        } while (AcceptPunct(","));
      }
      ExpectPunct(")");
    }
    // Hints may stand before or after the alias, so both places are skipped.
    SkipHints();
    s.alias = Alias(false);
    SkipHints();
    if (Is("TABLESAMPLE")) Unsupported("TABLESAMPLE");
    if (Is("PIVOT") || Is("UNPIVOT")) Unsupported("PIVOT");
    return AddSource(std::move(s));
  }

  // ---- data modification
  void Insert(Statement& st) {
    st.kind = Statement::Insert;
    if (Is("TOP")) Unsupported("INSERT TOP");
    // INTO is optional.
    Accept("INTO");
    st.target = ReadName();
    SkipHints();
    // A "(" here starts a column list, unless SELECT or WITH follows it, in which case it opens
    // the source query.
    if (IsPunct("(") &&
        !(i_ + 1 < t_.size() && (t_[i_ + 1].Is("SELECT") || t_[i_ + 1].Is("WITH")))) {
      ++i_;
      do {
        const Name column = ReadName();
        // Only the last part of each column name is kept, so t.col is stored as col.
        st.columns.push_back(column.last);
      } while (AcceptPunct(","));
      ExpectPunct(")");
    }
    if (Is("OUTPUT")) Unsupported("OUTPUT");
    if (Accept("VALUES")) {
      do {
        ExpectPunct("(");
        std::vector<Id> row;
        do {
          row.push_back(Is("DEFAULT") ? NewDefault() : ReadExpr());
        } while (AcceptPunct(","));
        ExpectPunct(")");
        st.rows.push_back(std::move(row));
      } while (AcceptPunct(","));
    } else if (Is("DEFAULT") && Is("VALUES", 1)) {
      i_ += 2;
      st.defaultValues = true;
    } else if (Is("EXEC") || Is("EXECUTE")) {
      Unsupported("INSERT ... EXEC");
    } else {
      // Anything else must be a query; ReadTerm takes only a SELECT or a parenthesized query.
      st.query = ReadQuery();
    }
  }

  // DEFAULT in VALUES: a column node the printer writes as the keyword.
  Id NewDefault() {
    // The Column node points at the DEFAULT token itself, which is how the printer knows to write
    // the keyword.
    const Id e = NewExpr(Expr::Column, Pos());
    ++i_;
    return e;
  }

  void Update(Statement& st) {
    st.kind = Statement::Update;
    st.top = ReadTop();
    st.target = ReadName();
    SkipHints();
    Expect("SET");
    do {
      Assignment a;
      if (!AtEnd() && Cur().kind == Tok::Word && Cur().text.front() == '@') {
        Unsupported("assigning to a variable in an UPDATE");
      }
      a.column = ReadName();
      // Compound assignment: op holds the operator's token, so "SET n += 1" records the "+".
      if (!AtEnd() && (IsPunct("+") || IsPunct("-") || IsPunct("*") || IsPunct("/")) &&
          IsPunct("=", 1)) {
        a.op = Pos();
        ++i_;
      }
      ExpectPunct("=");
      a.value = Is("DEFAULT") ? NewDefault() : ReadExpr();
      st.sets.push_back(a);
    } while (AcceptPunct(","));
    if (Is("OUTPUT")) Unsupported("OUTPUT");
    if (Accept("FROM")) st.from = Sources();
    if (Accept("WHERE")) {
      if (Is("CURRENT")) Unsupported("WHERE CURRENT OF");
      st.where = ReadExpr();
    }
  }

  void Delete(Statement& st) {
    st.kind = Statement::Delete;
    st.top = ReadTop();
    // The first FROM is optional, so both "DELETE FROM t FROM t JOIN u" and "DELETE t FROM ..."
    // are read.
    Accept("FROM");
    st.target = ReadName();
    SkipHints();
    if (Is("OUTPUT")) Unsupported("OUTPUT");
    if (Accept("FROM")) st.from = Sources();
    if (Accept("WHERE")) {
      if (Is("CURRENT")) Unsupported("WHERE CURRENT OF");
      st.where = ReadExpr();
    }
  }

  // ---- expressions, loosest binding first
  // Operator precedence, loosest first, as T-SQL binds them.
  enum Binding : int { kNone = 0, kOr, kAnd, kNot, kPredicate, kAdditive, kMultiplicative };

  // Besides =, <, >, <>, <= and >=, this also takes !=, !< and !>; only punctuation tokens can be
  // comparisons.
  static bool Comparison(const Token& t) {
    if (t.kind != Tok::Punct) return false;
    const char c = t.text[0];
    if (t.text.size() == 1) return c == '=' || c == '<' || c == '>';
    return (c == '<' || c == '>' || c == '!') &&
           (t.text == "<>" || t.text == "!=" || t.text == "<=" || t.text == ">=" ||
            t.text == "!<" || t.text == "!>");
  }

  // How tightly the operator at the current token binds; kNone for no operator.
  int BindingHere() const {
    if (AtEnd()) return kNone;
    const Token& t = Cur();
    if (t.kind == Tok::Punct) {
      if (Comparison(t)) return kPredicate;
      const std::string_view p = t.text;
      // "||" is no T-SQL, but the client's own statements may join text with it.
      if (p == "+" || p == "-" || p == "&" || p == "|" || p == "^" || p == "||") {
        return kAdditive;
      }
      return p == "*" || p == "/" || p == "%" ? kMultiplicative : kNone;
    }
    if (t.kind != Tok::Word) return kNone;
    // Switches on the first letter so that most words are turned away after one comparison.
    switch (std::toupper(static_cast<unsigned char>(t.text[0]))) {
      case 'O':
        return t.Is("OR") ? kOr : kNone;
      case 'A':
        return t.Is("AND") ? kAnd : kNone;
      case 'L':
        return t.Is("LIKE") ? kPredicate : kNone;
      case 'B':
        return t.Is("BETWEEN") ? kPredicate : kNone;
      case 'I':
        return t.Is("IN") || t.Is("IS") ? kPredicate : kNone;
      case 'N':
        // NOT counts as an operator only before LIKE, IN or BETWEEN. Anywhere else after an
        // expression it ends the expression.
        return t.Is("NOT") && (Is("LIKE", 1) || Is("IN", 1) || Is("BETWEEN", 1)) ? kPredicate
                                                                                 : kNone;
      default:
        return kNone;
    }
  }

  // An expression whose operators bind at least as tightly as `least`.
  Id ReadExpr(int least = kOr) {
    // Precedence climbing. For "a - b - c", the right side of the first "-" is read at
    // kMultiplicative, so it stops at the second "-" and the result is (a - b) - c. For "a + b *
    // c", the right side takes b * c whole.
    Id left;
    // NOT is only allowed where the level allows it, and its operand is read at kNot, so "NOT a
    // AND b" is (NOT a) AND b.
    if (least <= kNot && Is("NOT")) {
      left = NewExpr(Expr::Unary, Pos());
      ++i_;
      const Id operand = ReadExpr(kNot);
      E(left).a = operand;
    } else {
      left = UnaryExpr();
    }
    for (;;) {
      const int binding = BindingHere();
      if (binding == kNone || binding < least) return left;
      // A predicate is followed by the loop continuing, so "a = b AND c = d" becomes AND of two
      // comparisons.
      if (binding == kPredicate) {
        left = Predicate(left);
        continue;
      }
      const std::uint32_t op = Pos();
      ++i_;
      left = BinaryOf(left, op, ReadExpr(binding + 1));
    }
  }

  Id BinaryOf(Id a, std::uint32_t op, Id b, Expr::Form form = Expr::Binary) {
    const Id e = NewExpr(form, op);
    E(e).a = a;
    E(e).b = b;
    return e;
  }

  // What follows `left` at a comparison, LIKE, BETWEEN, IN or IS.
  Id Predicate(Id left) {
    if (Comparison(Cur())) {
      const std::uint32_t op = Pos();
      ++i_;
      if (Is("ALL") || Is("ANY") || Is("SOME")) {
        const Id q = NewExpr(Expr::Quantified, Pos());
        ++i_;
        ExpectPunct("(");
        E(q).query = ReadQuery();
        ExpectPunct(")");
        return BinaryOf(left, op, q, Expr::Compare);
      }
      // The right side is read at kAdditive, so it stops at AND, OR and a further comparison;
      // those are then handled by ReadExpr's loop.
      return BinaryOf(left, op, ReadExpr(kAdditive), Expr::Compare);
    }
    const bool negated = Is("NOT");
    if (negated) ++i_;
    if (Is("LIKE")) {
      const Id e = NewExpr(Expr::Like, Pos());
      ++i_;
      E(e).a = left;
      // The pattern and the escape are read at kAdditive, so a following AND stays for the loop.
      const Id pattern = ReadExpr(kAdditive);
      E(e).b = pattern;
      if (Accept("ESCAPE")) {
        const Id escape = ReadExpr(kAdditive);
        E(e).c = escape;
      }
      if (negated) E(e).flags |= Expr::kNot;
      return e;
    }
    if (Is("BETWEEN")) {
      const Id e = NewExpr(Expr::Between, Pos());
      ++i_;
      E(e).a = left;
      const Id low = ReadExpr(kAdditive);
      E(e).b = low;
      // Because the low bound stops before AND, this AND is the one in BETWEEN, not a logical AND.
      Expect("AND");
      const Id high = ReadExpr(kAdditive);
      E(e).c = high;
      if (negated) E(e).flags |= Expr::kNot;
      return e;
    }
    if (Is("IN")) {
      const Id e = NewExpr(Expr::In, Pos());
      ++i_;
      E(e).a = left;
      if (negated) E(e).flags |= Expr::kNot;
      ExpectPunct("(");
      // IN takes either a subquery or a list of expressions.
      if (Is("SELECT") || Is("WITH")) {
        const Id q = ReadQuery();
        E(e).query = q;
      } else {
        std::vector<Id> items;
        do {
          // A lone literal, as in the long lists of codes a load reads, is
          // taken without the climb through every operator's precedence.
          if (!AtEnd() && Cur().kind == Tok::String && (IsPunct(",", 1) || IsPunct(")", 1))) {
            items.push_back(NewExpr(Expr::Literal, Pos()));
            ++i_;
          } else {
            items.push_back(ReadExpr());
          }
        } while (AcceptPunct(","));
        SetList(e, items);
      }
      ExpectPunct(")");
      return e;
    }
    // NOT followed by anything other than LIKE, BETWEEN or IN cannot occur after an expression
    // here.
    if (negated) Fail();
    // IS [NOT] NULL
    const Id e = NewExpr(Expr::IsNull, Pos());
    ++i_;
    if (Accept("NOT")) E(e).flags |= Expr::kNot;
    Expect("NULL");
    E(e).a = left;
    return e;
  }

  // Unary signs nest through recursion, as in "- -x". They bind tighter than any binary operator,
  // so "-a * b" is (-a) * b.
  Id UnaryExpr() {
    if (IsPunct("-") || IsPunct("+") || IsPunct("~")) {
      const Id e = NewExpr(Expr::Unary, Pos());
      ++i_;
      E(e).a = UnaryExpr();
      return e;
    }
    Id e = Primary();
    // x::type, PostgreSQL's cast, in the client's own statements.
    while (IsPunct("::")) {
      const Id c = NewExpr(Expr::Cast, Pos());
      ++i_;
      // The flag records that the cast was written with "::" and not with CAST.
      E(c).flags |= Expr::kColons;
      E(c).a = e;
      E(c).typeName = NewType(ReadType());
      e = c;
    }
    while (Is("COLLATE")) {
      ++i_;
      // The collation must be a single word token.
      if (AtEnd() || Cur().kind != Tok::Word) Fail();
      const Id c = NewExpr(Expr::Collate, Pos());
      ++i_;
      E(c).a = e;
      e = c;
    }
    return e;
  }

  TypeName ReadType() {
    TypeName t;
    if (AtEnd() || !(Cur().kind == Tok::Word || Cur().kind == Tok::Bracket)) Fail();
    Name n = ReadName();  // sys.int, [dbo].[x]: the last part names the type
    t.name = Unquote(t_[n.last]);
    for (char& c : t.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Two-word type names become one: DOUBLE PRECISION becomes FLOAT, and CHARACTER VARYING
    // becomes VARCHAR.
    if (t.name == "DOUBLE" && Accept("PRECISION")) t.name = "FLOAT";
    if (t.name == "CHARACTER" || t.name == "CHAR" || t.name == "NATIONAL") {
      if (Accept("VARYING")) t.name = t.name == "NATIONAL" ? "NVARCHAR" : "VARCHAR";
    }
    if (AcceptPunct("(")) {
      if (Accept("MAX")) {
        // MAX is recorded as length -1.
        t.length = -1;
      } else {
        if (AtEnd() || Cur().kind != Tok::Number) Fail();
        // The number token holds the digits; a second number after a comma is the scale, as in
        // DECIMAL(10, 2).
        t.length = std::atol(std::string(Cur().text).c_str());
        ++i_;
        if (AcceptPunct(",")) {
          if (AtEnd() || Cur().kind != Tok::Number) Fail();
          t.scale = std::atol(std::string(Cur().text).c_str());
          ++i_;
        }
      }
      ExpectPunct(")");
    }
    return t;
  }

  Id NewType(TypeName t) {
    s_.types_.push_back(std::move(t));
    return static_cast<Id>(s_.types_.size() - 1);
  }

  // Also accepts an empty list, and always consumes the closing ")".
  std::vector<Id> Arguments() {
    std::vector<Id> args;
    if (!IsPunct(")")) {
      do {
        args.push_back(ReadExpr());
      } while (AcceptPunct(","));
    }
    ExpectPunct(")");
    return args;
  }

  Id ReadWindow() {
    Window w;
    ExpectPunct("(");
    if (Is("PARTITION") && Is("BY", 1)) {
      i_ += 2;
      do {
        w.partitionBy.push_back(ReadExpr());
      } while (AcceptPunct(","));
    }
    if (Is("ORDER") && Is("BY", 1)) {
      i_ += 2;
      w.orderBy = OrderItems();
    }
    // The frame is not parsed; only its token range is recorded, skipping nested parentheses. In
    // "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)", frameFirst is ROWS and frameLast is
    // ROW.
    if (Is("ROWS") || Is("RANGE")) {
      w.frame = true;
      w.frameFirst = Pos();
      int depth = 0;
      while (!AtEnd() && !(depth == 0 && IsPunct(")"))) {
        if (IsPunct("(")) ++depth;
        if (IsPunct(")")) --depth;
        ++i_;
      }
      w.frameLast = Pos() - 1;
    }
    ExpectPunct(")");
    s_.windows_.push_back(std::move(w));
    return static_cast<Id>(s_.windows_.size() - 1);
  }

  Id Primary() {
    if (AtEnd()) Fail();
    const Token& t = Cur();
    const std::uint32_t at = Pos();
    switch (t.kind) {
      case Tok::Number:
        ++i_;
        return NewExpr(Expr::Literal, at);
      case Tok::String:
        ++i_;
        return NewExpr(Expr::Literal, at);
      case Tok::Punct:
        if (t.IsPunct("(")) {
          ++i_;
          if (Is("SELECT") || Is("WITH")) {
            const Id e = NewExpr(Expr::Subquery, at);
            E(e).query = ReadQuery();
            ExpectPunct(")");
            return e;
          }
          const Id e = NewExpr(Expr::Paren, at);
          const Id inner = ReadExpr();
          E(e).a = inner;
          ExpectPunct(")");
          return e;
        }
        if (t.IsPunct("{")) Unsupported("ODBC escape sequences ({fn ...}, {d ...})");
        // Fail never returns, so control cannot fall into the next case.
        Fail();
      case Tok::Bracket:
      case Tok::DQuote:
        return NameOrCall();
      case Tok::Word:
        break;
      default:
        Fail();
    }
    char buf[24];
    const std::string_view w = UpperWord(t, buf);
    const bool call = IsPunct("(", 1);
    // N'...': national text is text to the other engines.
    if (w == "N" && i_ + 1 < t_.size() && t_[i_ + 1].kind == Tok::String &&
        t.text.data() + t.text.size() == t_[i_ + 1].text.data()) {
      i_ += 2;
      const Id e = NewExpr(Expr::Literal, at + 1);
      E(e).flags |= Expr::kNational;
      return e;
    }
    if (t.text.front() == '@') {
      ++i_;
      // A variable cannot be called like a function.
      if (IsPunct("(")) Fail();
      return NewExpr(Expr::Variable, at);
    }
    if (w == "NULL") {
      ++i_;
      return NewExpr(Expr::Null, at);
    }
    if (w == "CASE") return ReadCase();
    if (w == "EXISTS") {
      ++i_;
      const Id e = NewExpr(Expr::Exists, at);
      ExpectPunct("(");
      E(e).query = ReadQuery();
      ExpectPunct(")");
      return e;
    }
    if ((w == "CAST" || w == "TRY_CAST") && call) {
      i_ += 2;
      const Id e = NewExpr(Expr::Cast, at);
      E(e).a = ReadExpr();
      Expect("AS");
      E(e).typeName = NewType(ReadType());
      ExpectPunct(")");
      return e;
    }
    if ((w == "CONVERT" || w == "TRY_CONVERT") && call) {
      i_ += 2;
      const Id e = NewExpr(Expr::Convert, at);
      E(e).typeName = NewType(ReadType());
      ExpectPunct(",");
      E(e).a = ReadExpr();
      if (AcceptPunct(",")) E(e).c = ReadExpr();
      ExpectPunct(")");
      return e;
    }
    if ((w == "DATEADD" || w == "DATEDIFF" || w == "DATEDIFF_BIG" || w == "DATEPART" ||
         w == "DATENAME") &&
        call) {
      i_ += 2;
      const Id e = NewExpr(Expr::DateCall, at);
      if (AtEnd() || !(Cur().kind == Tok::Word || Cur().kind == Tok::String)) Fail();
      E(e).part = Pos();
      ++i_;
      ExpectPunct(",");
      SetList(e, Arguments());
      return e;
    }
    // These are written without parentheses, so there is no argument list to read.
    if (w == "CURRENT_TIMESTAMP" || w == "CURRENT_USER" || w == "SESSION_USER" ||
        w == "SYSTEM_USER") {
      ++i_;
      return NewExpr(Expr::Call, at);  // no argument list
    }
    // A reserved word cannot start an expression, except LEFT( and RIGHT(, which are read as
    // function calls.
    if (!w.empty() && std::binary_search(std::begin(kReserved), std::end(kReserved), w) &&
        !(call && (w == "LEFT" || w == "RIGHT"))) {
      Fail();
    }
    return NameOrCall();
  }

  Id NameOrCall() {
    const std::uint32_t at = Pos();
    // A dotted name, maybe ending in .* (qualifier.*) or followed by "(".
    ++i_;
    std::uint32_t last = at;
    // Any word after a dot continues the name, even a reserved one. ".*" ends it as qualifier.*,
    // with tokEnd at the qualifier's last part.
    while (IsPunct(".") && i_ + 1 < t_.size()) {
      if (t_[i_ + 1].IsPunct("*")) {
        i_ += 2;
        const Id e = NewExpr(Expr::Star, at);
        E(e).tokEnd = last;
        E(e).flags |= Expr::kStar;
        return e;
      }
      if (!IsName(t_[i_ + 1]) && !(t_[i_ + 1].kind == Tok::Word)) break;
      i_ += 2;
      last = Pos() - 1;
    }
    if (!IsPunct("(")) {
      const Id e = NewExpr(Expr::Column, at);
      E(e).tokEnd = last;
      return e;
    }
    ++i_;
    const Id e = NewExpr(Expr::Call, at);
    E(e).tokEnd = last;
    // COUNT(*) is marked by a flag instead of an argument.
    if (IsPunct("*")) {  // COUNT(*)
      ++i_;
      ExpectPunct(")");
      E(e).flags |= Expr::kStar;
    } else {
      if (Accept("DISTINCT")) {
        E(e).flags |= Expr::kDistinct;
      } else {
        Accept("ALL");
      }
      SetList(e, Arguments());
    }
    if (Is("WITHIN")) Unsupported("WITHIN GROUP");
    // OVER attaches a window to the call just read.
    if (Accept("OVER")) {
      const Id w = ReadWindow();
      E(e).window = w;
    }
    return e;
  }

  Id ReadCase() {
    const Id e = NewExpr(Expr::Case, Pos());
    ++i_;
    // Without WHEN right after CASE, the expression is the operand of a simple CASE and goes into
    // `a`.
    if (!Is("WHEN")) E(e).a = ReadExpr();
    std::vector<Id> arms;
    while (Accept("WHEN")) {
      // Arms alternate between condition and result: CASE WHEN x THEN 1 WHEN y THEN 2 END stores
      // [x, 1, y, 2] with count 4.
      arms.push_back(ReadExpr());
      Expect("THEN");
      arms.push_back(ReadExpr());
    }
    // A CASE needs at least one WHEN.
    if (arms.empty()) Fail();
    if (Accept("ELSE")) E(e).c = ReadExpr();
    Expect("END");
    SetList(e, arms);
    return e;
  }

  Syntax& s_;
  const std::vector<Token>& t_;
  std::size_t i_ = 0;
};

namespace {

// Whether a quoted token ends with its closing character (a doubled one
// stands for itself inside).
bool Closed(const Token& t) {
  // Starts after the opening character and treats a doubled closer as text. For 'it''s', the pair
  // at positions 3 and 4 is skipped, and the quote at 6, the last character, closes it. A closer
  // followed by anything else means the token ended early.
  const char close = t.kind == Tok::String ? '\'' : t.kind == Tok::Bracket ? ']' : '"';
  const std::string_view s = t.text;
  std::size_t i = 1;
  while (i < s.size()) {
    if (s[i] == close) {
      if (i + 1 == s.size()) return true;
      if (s[i + 1] != close) return false;
      i += 2;
      continue;
    }
    ++i;
  }
  return false;
}

}  // namespace

Syntax::Syntax(const std::vector<Token>& tokens) : t_(tokens) {
  for (const Token& t : t_) {
    // Checked before parsing, so an unclosed quote is reported as such and not as a parse error
    // somewhere later.
    if ((t.kind == Tok::String || t.kind == Tok::Bracket || t.kind == Tok::DQuote) && !Closed(t)) {
      throw AdaptError("Unclosed quotation mark after the character string " + std::string(t.text) +
                       ".");
    }
  }
  // Reserving room for one node per token reduces reallocations of exprs_ while reading.
  exprs_.reserve(t_.size());
  // The whole tree is built during construction; the temporary Reader ends here.
  Reader(*this).ReadStatement();
}

}  // namespace ferolin::db::tsql
