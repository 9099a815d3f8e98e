/*
 * Turns a T-SQL batch into statement texts for SQLite or PostgreSQL. Batch lexes the text, Split
 * cuts the tokens into statements at semicolons, GO lines and statement keywords that cannot
 * continue the running statement, and statements holding only blanks and comments are dropped.
 * Batch::Adapt passes each statement as written to SqlServer and Other, and otherwise hands it to
 * AdaptOne. AdaptOne routes transaction commands, drops session options, sends queries and data
 * changes through the tsql syntax and printer, table DDL through TableWriter and the remaining DDL
 * through TokenWriter. Adapt then discards statements whose text comes out empty.
 */
#include "platform/db/tsql_adapter.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/db/tsql_lexer.h"
#include "platform/db/tsql_printer.h"
#include "platform/db/tsql_syntax.h"
#include "platform/db/tsql_types.h"

namespace ferolin::db {

namespace {

using tsql::AdaptError;
using tsql::Tok;
using tsql::Token;
using Tokens = std::vector<Token>;

// Compares byte by byte, folding case with std::toupper, after first requiring equal lengths.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Blanks are cut from both ends; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Any dialect but Sqlite is named PostgreSQL; the name appears only in error messages.
std::string EngineName(Dialect d) {
  return d == Dialect::Sqlite ? "SQLite" : "PostgreSQL";
}

// Session options of SQL Server that mean nothing to the other engines.
bool IsSessionOption(const Token& t) {
  // A SET followed by one of these words yields an empty statement, which Adapt drops.
  return tsql::IsAnyOf(
      t, {"NOCOUNT", "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS", "QUOTED_IDENTIFIER",
          "DATEFORMAT", "XACT_ABORT", "ARITHABORT", "LOCK_TIMEOUT", "CONCAT_NULL_YIELDS_NULL",
          "ANSI_DEFAULTS", "DATEFIRST", "LANGUAGE", "NUMERIC_ROUNDABORT", "DEADLOCK_PRIORITY",
          "ANSI_NULL_DFLT_ON", "IMPLICIT_TRANSACTIONS"});
}

// ---------------------------------------------------------------------------
// Splitting a batch. T-SQL needs no separator between statements, so a new
// statement starts where a statement keyword appears at the top level and
// cannot belong to the statement that is running.

std::size_t NextSig(const Tokens& t, std::size_t i) {
  while (i < t.size() && !t[i].Significant()) ++i;
  // Returns t.size() when no significant token is left, so callers check the index against the
  // size.
  return i;
}

// A line holding only GO separates batches in SQL Server's tools.
bool IsGoLine(const Tokens& t, std::size_t i) {
  // GO counts only on a line of its own: it needs a blank holding a line break, or the start of
  // the batch, before it, and the same after it or the end of the batch. The i == 1 case lets a
  // batch begin with blanks that hold no break. For example, "SELECT 1\nGO\nSELECT 2" gives two
  // statements, but "SELECT GO" does not.
  if (!t[i].Is("GO")) return false;
  const auto breaks = [&](std::size_t k) {
    return t[k].kind == Tok::Space && t[k].text.find_first_of("\r\n") != std::string_view::npos;
  };
  const bool starts = i == 0 || breaks(i - 1) || (i == 1 && t[0].kind == Tok::Space);
  const bool ends =
      i + 1 == t.size() || breaks(i + 1) || (i + 2 == t.size() && t[i + 1].kind == Tok::Space);
  return starts && ends;
}

// The words a statement may start with, other than WITH.
bool StatementWord(const Token& t) {
  // Every listed keyword begins with one of these letters, so most words are rejected before the
  // list comparison.
  switch (std::toupper(static_cast<unsigned char>(t.text[0]))) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'I':
    case 'R':
    case 'S':
    case 'T':
    case 'U':
      return tsql::IsAnyOf(t, {"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT",
                               "ROLLBACK", "CREATE", "TRUNCATE", "DROP", "ALTER"});
    default:
      return false;
  }
}

// The tokens are walked once. The state below describes the running statement, and flush resets
// all of it whenever that statement ends.
std::vector<Tokens> Split(const Tokens& all) {
  std::vector<Tokens> out;
  Tokens cur;
  std::string lead;                // first keyword of the running statement (after WITH ...)
  const Token* prevSig = nullptr;  // previous significant token
  int depth = 0;
  bool valuesSeen = false;    // INSERT ... VALUES: a later SELECT is a new statement
  bool insertSelect = false;  // INSERT ... SELECT: only the first SELECT belongs to it
  bool cte = false;           // WITH ... AS (...): waiting for the statement it serves

  const auto flush = [&] {
    if (!cur.empty()) out.push_back(std::move(cur));
    cur.clear();
    lead.clear();
    prevSig = nullptr;
    depth = 0;
    valuesSeen = insertSelect = cte = false;
  };

  for (std::size_t i = 0; i < all.size(); ++i) {
    const Token& t = all[i];
    // A semicolon inside parentheses stays in the statement; at the top level it ends the
    // statement and is itself dropped.
    if (t.IsPunct(";") && depth <= 0) {
      flush();
      continue;
    }
    // The GO token is dropped; only the statements around it are kept.
    if (t.kind == Tok::Word && IsGoLine(all, i)) {
      flush();
      continue;
    }
    // A keyword splits only at the top level and once the running statement has a lead word, so
    // the first keyword of a statement never splits it.
    if (t.kind == Tok::Word && depth == 0 && !lead.empty() && StatementWord(t)) {
      const std::size_t n = NextSig(all, i + 1);
      const Token* next = n < all.size() ? &all[n] : nullptr;
      const bool nextIs = next != nullptr;
      // Words after which a statement keyword continues the running statement:
      // UNION SELECT, AS SELECT, ON DELETE CASCADE, GRANT UPDATE ...
      const bool joined =
          prevSig != nullptr && (prevSig->IsPunct("(") || prevSig->IsPunct(",") ||
                                 tsql::IsAnyOf(*prevSig, {"UNION", "ALL", "EXCEPT", "INTERSECT",
                                                          "AS", "GRANT", "DENY", "REVOKE"}));
      const bool dml = tsql::IsAnyOf(t, {"INSERT", "UPDATE", "DELETE"});
      // Trigger and foreign-key syntax such as FOR INSERT, AFTER UPDATE or ON DELETE keep INSERT,
      // UPDATE and DELETE inside the statement.
      const bool dmlJoined = dml && prevSig != nullptr &&
                             tsql::IsAnyOf(*prevSig, {"ON", "OF", "FOR", "AFTER", "INSTEAD"});
      bool split = false;
      if (!joined && !dmlJoined) {
        if (cte && (dml || t.Is("SELECT"))) {
          // The statement the common table expressions serve.
          cte = false;
          lead = t.Upper();
        } else if (t.Is("SELECT")) {
          // Only the first SELECT after INSERT belongs to it. "INSERT INTO t SELECT 1 SELECT 2"
          // splits before the second SELECT, and "INSERT INTO t VALUES (1) SELECT 2" splits before
          // the only SELECT, because VALUES was seen.
          if (lead == "INSERT" && !valuesSeen && !insertSelect) {
            insertSelect = true;
          } else {
            split = true;
          }
        } else if (dml) {
          split = true;
        } else if (t.Is("BEGIN")) {
          // A bare BEGIN, as in a BEGIN ... END block, continues the statement; only BEGIN TRAN,
          // TRANSACTION or DISTRIBUTED start a new one.
          split = nextIs && tsql::IsAnyOf(*next, {"TRAN", "TRANSACTION", "DISTRIBUTED"});
        } else if (tsql::IsAnyOf(t, {"COMMIT", "ROLLBACK", "CREATE", "TRUNCATE"})) {
          split = true;
        } else if (tsql::IsAnyOf(t, {"DROP", "ALTER"})) {
          // ALTER TABLE t DROP COLUMN c and DROP CONSTRAINT stay in the ALTER; DROP TABLE starts a
          // new statement.
          split = !(nextIs && tsql::IsAnyOf(*next, {"COLUMN", "CONSTRAINT"}));
        }
      }
      // flush cleared lead, so the lines below make this keyword the lead of the new statement.
      if (split) flush();
    }
    // Depth changes only after the split check, so an opening parenthesis is still counted at the
    // depth before it.
    if (t.IsPunct("(")) ++depth;
    if (t.IsPunct(")")) --depth;
    if (t.Significant()) {
      // The lead is the first significant word; WITH sets cte, so the SELECT or data change it
      // serves becomes the lead instead of splitting.
      if (lead.empty() && t.kind == Tok::Word) {
        lead = t.Upper();
        cte = lead == "WITH";
      }
      // VALUES inside parentheses, as in a subquery, does not mark the INSERT.
      if (t.Is("VALUES") && depth == 0) valuesSeen = true;
      prevSig = &t;
    }
    // Reserving every remaining token once per statement keeps the statement from reallocating.
    if (cur.empty()) cur.reserve(all.size() - i);
    cur.push_back(t);
  }
  // The last statement needs no separator after it.
  flush();
  return out;
}

// ---------------------------------------------------------------------------
// Statements that are not queries or data changes (DDL, transactions,
// session options): written token by token, with the names, literals and
// functions the engines read differently.

class TokenWriter {
 public:
  // The writer keeps a reference to the tokens, so they must outlive it.
  TokenWriter(const Tokens& t, Dialect d) : t_(t), d_(d) {}

  // Tokens [from, to) in the target dialect.
  std::string Write(std::size_t from, std::size_t to) {
    // Comments are dropped, each run of blanks becomes one space, and the result is trimmed.
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
      const Token& tok = t_[i];
      if (tok.kind == Tok::Comment) continue;
      if (tok.kind == Tok::Space) {
        if (!out.empty() && out.back() != ' ') out += ' ';
        continue;
      }
      // Setting i to the dot makes the loop's increment step past it. For example, "dbo.[Cli]" is
      // written as "Cli" quoted, lowered on PostgreSQL.
      if ((tok.kind == Tok::Word || tok.kind == Tok::Bracket) && IsOwner(i)) {
        i = NextSig(i + 1);  // the dot
        continue;
      }
      // Bracketed, double-quoted and #temp names are unquoted and written again in double quotes.
      if (tok.kind == Tok::Bracket || tok.kind == Tok::DQuote ||
          (tok.kind == Tok::Word && tok.text.front() == '#')) {
        out += Quoted(tsql::Unquote(tok));
        continue;
      }
      // The N before a national string is dropped and the literal kept; this works only when the
      // string is the very next token.
      if (tok.Is("N") && i + 1 < to && t_[i + 1].kind == Tok::String) continue;
      if (tok.kind == Tok::Word) {
        const std::size_t open = NextSig(i + 1);
        if (open < to && t_[open].IsPunct("(")) {
          const std::size_t close = NextSig(open + 1);
          // Only an empty argument list is replaced, and i jumps to the closing parenthesis so
          // that list is not written again.
          if (tok.Is("GETDATE") && close < to && t_[close].IsPunct(")")) {
            out += d_ == Dialect::PostgreSql ? "LOCALTIMESTAMP(0)" : "datetime('now','localtime')";
            i = close;
            continue;
          }
          // Only the name changes; the parenthesis and the arguments follow as written.
          if (tok.Is("ISNULL")) {
            out += "COALESCE";
            continue;
          }
        }
        // CURRENT_TIMESTAMP takes no parentheses, so it is checked outside the call branch.
        if (tok.Is("CURRENT_TIMESTAMP")) {
          out += d_ == Dialect::PostgreSql ? "LOCALTIMESTAMP(0)" : "datetime('now','localtime')";
          continue;
        }
      }
      out += tok.text;
    }
    return Trim(out);
  }

  // Embedded double quotes are doubled: the name a"b becomes "a""b".
  std::string Quoted(std::string name) const {
    // PostgreSQL folds unquoted names to lower case; SQL Server's are case-blind.
    if (d_ == Dialect::PostgreSql) name = Lower(name);
    std::string q = "\"";
    for (char c : name) {
      q += c;
      if (c == '"') q += '"';
    }
    return q + "\"";
  }

  std::size_t NextSig(std::size_t i) const { return db::NextSig(t_, i); }

 private:
  // "dbo." before a name goes: the other engines have no owner.
  bool IsOwner(std::size_t i) const {
    // The name is compared unquoted, so [dbo] and "dbo" count, but only when a dot follows among
    // the significant tokens.
    if (!SameText(tsql::Unquote(t_[i]), "dbo")) return false;
    const std::size_t dot = NextSig(i + 1);
    return dot < t_.size() && t_[dot].IsPunct(".");
  }

  const Tokens& t_;
  Dialect d_;
};

// ---------------------------------------------------------------------------
// CREATE TABLE and ALTER TABLE ... ADD: the server's column types and rules
// in the engine's terms. Text columns compare without regard to case (NOCASE
// on SQLite, CITEXT on PostgreSQL) and keep their length with a check named
// len_<table>_<column>, as the project's own tables do.

class TableWriter {
 public:
  // The writer takes only significant tokens, so each index step moves one word or sign and never
  // lands on a blank.
  TableWriter(const Tokens& sig, Dialect d) : t_(sig), d_(d), lite_(d == Dialect::Sqlite) {}

  // sig: significant tokens of the statement.
  std::string CreateTable() {
    // Index 2 is the first token after CREATE TABLE.
    std::size_t i = 2;  // CREATE TABLE
    table_ = NameAt(i);
    // #name: a table of the session alone.
    std::string out =
        (table_.front() == '#' ? "CREATE TEMP TABLE " : "CREATE TABLE ") + NameText(table_) + " (";
    Expect(i, "(");
    std::vector<std::string> columns, constraints;
    std::optional<std::string> identity;
    // Each list element is a table constraint or a column, and the elements continue while a comma
    // follows.
    for (;;) {
      if (IsConstraint(i)) {
        // A table key is either a bare PRIMARY KEY or CONSTRAINT name PRIMARY KEY; its index is
        // kept so it can be removed below.
        const bool key = i + 1 < t_.size() &&
                         ((t_[i].Is("PRIMARY") && t_[i + 1].Is("KEY")) ||
                          (t_[i].Is("CONSTRAINT") && i + 2 < t_.size() && t_[i + 2].Is("PRIMARY")));
        if (key) primaryKey_ = static_cast<int>(constraints.size());
        constraints.push_back(Constraint(i));
      } else {
        columns.push_back(Column(i, identity));
      }
      if (i < t_.size() && t_[i].IsPunct(",")) {
        ++i;
        continue;
      }
      break;
    }
    Expect(i, ")");
    // Storage options after the list are skipped, and anything left after them fails.
    SkipStorage(i);
    if (i != t_.size()) Fail(i);
    // On SQLite an identity is the table's INTEGER PRIMARY KEY: the table's
    // own key on that column goes.
    if (identity && lite_ && primaryKey_ >= 0) {
      if (keyColumns_.size() != 1 || !SameText(keyColumns_[0], *identity)) {
        Unsupported("an IDENTITY column that is not the table's only key");
      }
      // For example, "CREATE TABLE T (Id INT IDENTITY(1,1), PRIMARY KEY (Id))" on SQLite keeps "Id
      // INTEGER PRIMARY KEY AUTOINCREMENT" and loses the separate key.
      constraints.erase(constraints.begin() + primaryKey_);
    }
    bool first = true;
    // Columns come first, then table constraints, then the length checks that Column gathered.
    for (const auto* list : {&columns, &constraints, &checks_}) {
      for (const std::string& c : *list) {
        out += first ? "" : ", ";
        out += c;
        first = false;
      }
    }
    return out + ")";
  }

  // ALTER TABLE t ADD column ...: one column per statement on SQLite.
  std::string AlterTable() {
    std::size_t i = 2;  // ALTER TABLE
    table_ = NameAt(i);
    const std::string head = "ALTER TABLE " + NameText(table_) + " ";
    // The column's length checks are appended to the column itself, because the statement adds one
    // item.
    if (i < t_.size() && t_[i].Is("ADD")) {
      ++i;
      std::optional<std::string> identity;
      if (IsConstraint(i)) {
        if (lite_) Unsupported("ALTER TABLE ... ADD CONSTRAINT");
        return head + "ADD " + Constraint(i);
      }
      std::string column = Column(i, identity);
      if (i != t_.size()) {
        if (lite_) Unsupported("ALTER TABLE adding several columns");
        Fail(i);
      }
      if (identity) Unsupported("ALTER TABLE adding an IDENTITY column");
      for (const std::string& c : checks_) column += " " + c;
      return head + "ADD " + column;
    }
    // On PostgreSQL a type change and its nullability go in one statement: "ALTER TABLE t ALTER
    // COLUMN n INT NOT NULL" becomes "... ALTER COLUMN n TYPE <type>, ALTER COLUMN n SET NOT
    // NULL".
    if (i + 1 < t_.size() && t_[i].Is("ALTER") && t_[i + 1].Is("COLUMN")) {
      if (lite_) Unsupported("ALTER TABLE ... ALTER COLUMN");
      i += 2;
      const std::string name = NameText(NameAt(i));
      const Type type = ReadType(i);
      std::string out = head + "ALTER COLUMN " + name + " TYPE " + type.engine;
      if (i < t_.size() && t_[i].Is("NOT") && i + 1 < t_.size() && t_[i + 1].Is("NULL")) {
        out += ", ALTER COLUMN " + name + " SET NOT NULL";
        i += 2;
      } else if (i < t_.size() && t_[i].Is("NULL")) {
        out += ", ALTER COLUMN " + name + " DROP NOT NULL";
        ++i;
      }
      if (i != t_.size()) Fail(i);
      return out;
    }
    // The empty text sends AdaptOne on to its generic path.
    return {};  // DROP COLUMN and the rest go as written
  }

 private:
  struct Type {
    std::string engine;  // the type to write
    long length = 0;     // text: characters to keep (0: no limit)
    bool text = false;
  };

  [[noreturn]] void Fail(std::size_t i) const {
    if (i >= t_.size()) throw AdaptError("T-SQL text not understood: it ends too soon.");
    throw AdaptError("T-SQL text not understood near '" + std::string(t_[i].text) + "'.");
  }
  [[noreturn]] void Unsupported(const std::string& what) const {
    throw AdaptError("T-SQL construct not supported on " + EngineName(d_) + ": " + what + ".");
  }
  // Steps past the expected sign, or fails when the tokens end or hold something else.
  void Expect(std::size_t& i, std::string_view punct) const {
    if (i >= t_.size() || !t_[i].IsPunct(punct)) Fail(i);
    ++i;
  }

  // The last part of a dotted name.
  std::string NameAt(std::size_t& i) const {
    if (i >= t_.size() ||
        !(t_[i].kind == Tok::Word || t_[i].kind == Tok::Bracket || t_[i].kind == Tok::DQuote)) {
      Fail(i);
    }
    // Qualifiers are dropped: both "dbo.Cli" and "[x].[y].[Cli]" give Cli.
    std::string name = tsql::Unquote(t_[i++]);
    while (i + 1 < t_.size() && t_[i].IsPunct(".")) {
      name = tsql::Unquote(t_[i + 1]);
      i += 2;
    }
    return name;
  }

  // Names of letters, digits and underscores that do not start with a digit go bare, and
  // PostgreSQL folds them itself. Other names are quoted and, on PostgreSQL, lowered: "Nro Doc"
  // becomes "nro doc" in quotes there and keeps its case on SQLite.
  std::string NameText(const std::string& name) const {
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    if (plain && !std::isdigit(static_cast<unsigned char>(name[0]))) return name;
    std::string q = "\"";
    for (char c : lite_ ? name : Lower(name)) {
      q += c;
      if (c == '"') q += '"';
    }
    return q + "\"";
  }

  bool IsConstraint(std::size_t i) const {
    return i < t_.size() &&
           tsql::IsAnyOf(t_[i], {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK", "INDEX"});
  }

  // Tokens up to the matching closing parenthesis, written by the token writer.
  std::string Parenthesized(std::size_t& i) const {
    if (i >= t_.size() || !t_[i].IsPunct("(")) Fail(i);
    const std::size_t open = i;
    int depth = 0;
    do {
      if (t_[i].IsPunct("(")) ++depth;
      if (t_[i].IsPunct(")")) --depth;
      ++i;
    } while (i < t_.size() && depth > 0);
    if (depth != 0) Fail(i);
    return Written(open, i);
  }

  // The tokens are significant only, so a blank is put between each pair, keeping words apart and
  // letting TokenWriter find calls such as GETDATE ( ).
  std::string Written(std::size_t from, std::size_t to) const {
    // The significant tokens joined by blanks, brackets and functions written
    // for the engine.
    Tokens spaced;
    for (std::size_t k = from; k < to; ++k) {
      if (k > from) spaced.push_back(Token{Tok::Space, " "});
      spaced.push_back(t_[k]);
    }
    return TokenWriter(spaced, d_).Write(0, spaced.size());
  }

  void SkipClustering(std::size_t& i) const {
    if (i < t_.size() && tsql::IsAnyOf(t_[i], {"CLUSTERED", "NONCLUSTERED"})) ++i;
  }

  // When names is given, the column names are collected, which the table key uses. ASC and DESC
  // are dropped.
  std::string Columns(std::size_t& i, std::vector<std::string>* names = nullptr) const {
    std::string out = "(";
    Expect(i, "(");
    for (bool first = true; i < t_.size() && !t_[i].IsPunct(")"); first = false) {
      if (!first) Expect(i, ",");
      const std::string name = NameAt(i);
      if (names) names->push_back(name);
      out += (first ? "" : ", ") + NameText(name);
      if (i < t_.size() && tsql::IsAnyOf(t_[i], {"ASC", "DESC"})) ++i;  // a key has no order
    }
    Expect(i, ")");
    return out + ")";
  }

  // [CONSTRAINT name] PRIMARY KEY / UNIQUE / FOREIGN KEY / CHECK
  std::string Constraint(std::size_t& i) {
    std::string out;
    if (t_[i].Is("CONSTRAINT")) {
      ++i;
      out = "CONSTRAINT " + NameText(NameAt(i)) + " ";
    }
    if (i + 1 < t_.size() && t_[i].Is("PRIMARY") && t_[i + 1].Is("KEY")) {
      i += 2;
      SkipClustering(i);
      // The key's columns are kept so CreateTable can check an IDENTITY against them.
      out += "PRIMARY KEY " + Columns(i, &keyColumns_);
    } else if (i < t_.size() && t_[i].Is("UNIQUE")) {
      ++i;
      SkipClustering(i);
      out += "UNIQUE " + Columns(i);
    } else if (i + 1 < t_.size() && t_[i].Is("FOREIGN") && t_[i + 1].Is("KEY")) {
      i += 2;
      out += "FOREIGN KEY " + Columns(i) + " " + References(i);
    } else if (i < t_.size() && t_[i].Is("CHECK")) {
      ++i;
      out += "CHECK " + Parenthesized(i);
    } else {
      Fail(i);
    }
    // Options such as "WITH (PAD_INDEX = OFF) ON [PRIMARY]" after a constraint are skipped.
    SkipStorage(i);
    return out;
  }

  // Any number of ON DELETE and ON UPDATE clauses may follow, each with NO ACTION, SET NULL, SET
  // DEFAULT or CASCADE; any other action fails.
  std::string References(std::size_t& i) const {
    if (i >= t_.size() || !t_[i].Is("REFERENCES")) Fail(i);
    ++i;
    std::string out = "REFERENCES " + NameText(NameAt(i));
    if (i < t_.size() && t_[i].IsPunct("(")) out += " " + Columns(i);
    while (i + 1 < t_.size() && t_[i].Is("ON") && tsql::IsAnyOf(t_[i + 1], {"DELETE", "UPDATE"})) {
      out += " ON " + t_[i + 1].Upper();
      i += 2;
      if (i + 1 < t_.size() && t_[i].Is("NO") && t_[i + 1].Is("ACTION")) {
        out += " NO ACTION";
        i += 2;
      } else if (i + 1 < t_.size() && t_[i].Is("SET") &&
                 tsql::IsAnyOf(t_[i + 1], {"NULL", "DEFAULT"})) {
        out += " SET " + t_[i + 1].Upper();
        i += 2;
      } else if (i < t_.size() && t_[i].Is("CASCADE")) {
        out += " CASCADE";
        ++i;
      } else {
        Fail(i);
      }
    }
    return out;
  }

  // ON [PRIMARY], TEXTIMAGE_ON ..., WITH (...): storage, nothing to other engines.
  void SkipStorage(std::size_t& i) const {
    for (;;) {
      // ON DELETE and ON UPDATE are excluded so a foreign key's actions are not mistaken for a
      // filegroup. The loop skips several options in a row.
      if (i + 1 < t_.size() && tsql::IsAnyOf(t_[i], {"ON", "TEXTIMAGE_ON"}) &&
          (t_[i + 1].kind == Tok::Bracket || t_[i + 1].kind == Tok::Word) &&
          !tsql::IsAnyOf(t_[i + 1], {"DELETE", "UPDATE"})) {
        i += 2;
      } else if (i + 1 < t_.size() && t_[i].Is("WITH") && t_[i + 1].IsPunct("(")) {
        ++i;
        Parenthesized(i);
      } else {
        return;
      }
    }
  }

  // The type name is upper-cased. MAX gives length -1, and "(p, s)" reads p as length and s as
  // scale before tsql::TargetOf maps the name.
  Type ReadType(std::size_t& i) const {
    if (i >= t_.size() || !(t_[i].kind == Tok::Word || t_[i].kind == Tok::Bracket)) Fail(i);
    tsql::TypeName name;
    name.name = tsql::Unquote(t_[i++]);
    for (char& c : name.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (i < t_.size() && t_[i].IsPunct("(")) {
      ++i;
      if (i < t_.size() && t_[i].Is("MAX")) {
        name.length = -1;
        ++i;
      } else {
        if (i >= t_.size() || t_[i].kind != Tok::Number) Fail(i);
        name.length = std::atol(std::string(t_[i++].text).c_str());
        if (i < t_.size() && t_[i].IsPunct(",")) {
          ++i;
          if (i >= t_.size() || t_[i].kind != Tok::Number) Fail(i);
          name.scale = std::atol(std::string(t_[i++].text).c_str());
        }
      }
      Expect(i, ")");
    }
    const tsql::Target target = tsql::TargetOf(name, d_);
    // An empty column type means the name has no mapping for this engine.
    if (target.columnType.empty()) Unsupported("the column type " + name.name);
    Type t;
    t.engine = target.columnType;
    t.text = target.cat == tsql::Target::Text;
    // The kept length is the target's columnLength, not the declared one.
    t.length = target.columnLength;
    return t;
  }

  std::string Column(std::size_t& i, std::optional<std::string>& identity) {
    const std::string raw = NameAt(i);
    const std::string name = NameText(raw);
    const Type type = ReadType(i);
    std::string out = name + " " + type.engine;
    bool isIdentity = false, primary = false;
    std::string rest;
    // A column definition runs to the next comma or closing parenthesis at this level.
    while (i < t_.size() && !t_[i].IsPunct(",") && !t_[i].IsPunct(")")) {
      const Token& w = t_[i];
      if (w.Is("NOT") && i + 1 < t_.size() && t_[i + 1].Is("NULL")) {
        rest += " NOT NULL";
        i += 2;
      } else if (w.Is("NULL")) {
        rest += " NULL";
        ++i;
      } else if (w.Is("IDENTITY")) {
        isIdentity = true;
        ++i;
        // The seed and increment are read and discarded.
        if (i < t_.size() && t_[i].IsPunct("(")) Parenthesized(i);
      } else if (w.Is("CONSTRAINT")) {
        ++i;
        rest += " CONSTRAINT " + NameText(NameAt(i));
      } else if (w.Is("DEFAULT")) {
        // A default is either a parenthesized expression or an optional sign, an optional N, one
        // token and an optional call list. With DEFAULT getdate() on SQLite, Written gives
        // datetime('now','localtime'), which starts with a letter and so gets parentheses; DEFAULT
        // 0 and a negative number stay bare.
        ++i;
        const std::size_t from = i;
        if (i < t_.size() && t_[i].IsPunct("(")) {
          Parenthesized(i);
        } else {
          if (i < t_.size() && (t_[i].IsPunct("-") || t_[i].IsPunct("+"))) ++i;
          if (i < t_.size() && t_[i].Is("N") && i + 1 < t_.size() && t_[i + 1].kind == Tok::String)
            ++i;
          ++i;
          if (i < t_.size() && t_[i].IsPunct("(")) Parenthesized(i);  // getdate()
        }
        std::string value = Written(from, i);
        // SQLite takes an expression as a default only between parentheses.
        if (value.front() != '(' &&
            !(value.front() == '\'' || std::isdigit(static_cast<unsigned char>(value.front())) ||
              value.front() == '-')) {
          value = "(" + value + ")";
        }
        rest += " DEFAULT " + value;
      } else if (w.Is("PRIMARY") && i + 1 < t_.size() && t_[i + 1].Is("KEY")) {
        i += 2;
        SkipClustering(i);
        primary = true;
      } else if (w.Is("UNIQUE")) {
        ++i;
        SkipClustering(i);
        rest += " UNIQUE";
      } else if (w.Is("CHECK")) {
        ++i;
        rest += " CHECK " + Parenthesized(i);
      } else if (w.Is("REFERENCES")) {
        rest += " " + References(i);
      } else if (w.Is("FOREIGN") && i + 1 < t_.size() && t_[i + 1].Is("KEY")) {
        i += 2;
        rest += " " + References(i);
      } else if (w.Is("COLLATE")) {
        i += 2;  // text compares the server's way whatever the collation named
      } else if (tsql::IsAnyOf(w, {"ROWGUIDCOL", "SPARSE", "FILESTREAM"})) {
        ++i;
      } else {
        Fail(i);
      }
    }
    // On SQLite the identity column becomes INTEGER PRIMARY KEY AUTOINCREMENT whatever its
    // declared type, a column-level PRIMARY KEY is not written again, and the raw name goes to
    // CreateTable's key check. PostgreSQL's BY DEFAULT identity still accepts explicit values.
    if (isIdentity) {
      if (lite_) {
        identity = raw;
        return name + " INTEGER PRIMARY KEY AUTOINCREMENT" + rest;
      }
      out += " GENERATED BY DEFAULT AS IDENTITY";
    }
    if (primary) out += " PRIMARY KEY";
    // Only text types with a positive kept length get a check. For example, table Cli with column
    // Nombre kept at 40 gives the check len_Cli_Nombre, "length(Nombre) <= 40" on SQLite and
    // ferolin_largo(Nombre, 40) on PostgreSQL.
    if (type.text && type.length > 0) {
      const std::string check =
          "CONSTRAINT " + NameText("len_" + table_ + "_" + raw) + " CHECK (" +
          (lite_ ? "length(" + name + ") <= " + std::to_string(type.length)
                 : "ferolin_largo(" + name + ", " + std::to_string(type.length) + ")") +
          ")";
      checks_.push_back(check);
    }
    return out + rest;
  }

  const Tokens& t_;
  Dialect d_;
  bool lite_;
  // The unqualified table name, used in the check names.
  std::string table_;
  // Length checks of the columns read so far, written after the table's constraints.
  std::vector<std::string> checks_;
  // Stays -1 when the table has no table-level primary key.
  int primaryKey_ = -1;                  // the table's key among its constraints
  std::vector<std::string> keyColumns_;  // and its columns
};

// ---------------------------------------------------------------------------

Tokens Significant(const Tokens& t, std::size_t from = 0) {
  Tokens out;
  out.reserve(t.size() - std::min(from, t.size()));
  for (std::size_t i = from; i < t.size(); ++i) {
    if (t[i].Significant()) out.push_back(t[i]);
  }
  return out;
}

// Token texts are joined exactly as lexed, comments included, then trimmed.
std::string Plain(const Tokens& t) {
  std::string out;
  for (const Token& k : t) out += k.text;
  return Trim(out);
}

// Batch drops statements this returns true for, so AdaptOne always receives at least one
// significant token.
bool OnlyNoise(const Tokens& t) {
  return std::none_of(t.begin(), t.end(), [](const Token& k) { return k.Significant(); });
}

// BEGIN TRAN[SACTION] / COMMIT / ROLLBACK in their T-SQL forms.
std::optional<std::string> Transaction(const Tokens& sig, Dialect d) {
  const Token& w = sig[0];
  const bool tranWord = sig.size() > 1 && (sig[1].Is("TRAN") || sig[1].Is("TRANSACTION"));
  if (w.Is("BEGIN") && (tranWord || (sig.size() > 1 && sig[1].Is("DISTRIBUTED")))) {
    return d == Dialect::PostgreSql ? "BEGIN" : "BEGIN TRANSACTION";
  }
  if (w.Is("COMMIT") || w.Is("ROLLBACK")) {
    // COMMIT or ROLLBACK followed by anything but TRAN, TRANSACTION or WORK falls to the other
    // paths.
    if (sig.size() > 1 && !tranWord && !sig[1].Is("WORK")) return std::nullopt;
    return std::string(w.Is("COMMIT") ? "COMMIT" : "ROLLBACK");
  }
  return std::nullopt;
}

AdaptedStatement AdaptOne(const Tokens& stmt, Dialect d, Catalog* catalog) {
  const Tokens sig = Significant(stmt);
  const Token& first = sig[0];
  if (auto tx = Transaction(sig, d)) return {*tx, false};
  if (first.Is("SET")) {
    // On SQLite, SET TRANSACTION also yields an empty text, which Adapt drops.
    if (sig.size() > 1 &&
        (IsSessionOption(sig[1]) || (d == Dialect::Sqlite && sig[1].Is("TRANSACTION")))) {
      return {};
    }
  }
  // The final false in the options differs from the true that views get on SQLite below.
  if (tsql::Syntax::Reads(first)) {
    const tsql::Syntax syntax(sig);
    return {tsql::Print(syntax, tsql::PrintOptions{d, catalog, false}), tsql::CreatesTable(syntax)};
  }
  // BEGIN reaches this point only when it was not a transaction start, so a procedural block is
  // refused.
  if (tsql::IsAnyOf(first, {"EXEC", "EXECUTE", "DECLARE", "IF", "WHILE", "PRINT", "RAISERROR",
                            "GOTO", "RETURN", "USE", "MERGE", "THROW", "BEGIN", "END"})) {
    throw AdaptError("T-SQL construct not supported on " + EngineName(d) + ": " + first.Upper() +
                     ".");
  }
  const bool ddl = tsql::IsAnyOf(first, {"CREATE", "ALTER", "DROP"});
  if (sig.size() > 2 && first.Is("CREATE") && sig[1].Is("TABLE")) {
    return {TableWriter(sig, d).CreateTable(), true};
  }
  if (sig.size() > 3 && first.Is("ALTER") && sig[1].Is("TABLE")) {
    std::string text = TableWriter(sig, d).AlterTable();
    if (!text.empty()) return {text, true};
  }
  // SQLite has no TRUNCATE: "TRUNCATE TABLE dbo.Cli" becomes "DELETE FROM Cli".
  if (sig.size() > 2 && first.Is("TRUNCATE") && sig[1].Is("TABLE") && d == Dialect::Sqlite) {
    return {"DELETE FROM " + TokenWriter(sig, d).Write(2, sig.size()), false};
  }
  // CREATE OR ... needs one more token before the name. When no AS with a query after it is found,
  // the statement falls to the generic path.
  if (sig.size() > 3 && first.Is("CREATE") &&
      (sig[1].Is("VIEW") || (sig[1].Is("OR") && sig.size() > 4))) {
    // CREATE VIEW name [(cols)] AS query: a view stored in an SQLite file
    // must read without the program's own collation and functions.
    std::size_t as = 2;
    while (as < sig.size() && !sig[as].Is("AS")) ++as;
    if (as + 1 < sig.size()) {
      Tokens spaced;
      for (std::size_t k = 0; k < as; ++k) {
        if (k) spaced.push_back(Token{Tok::Space, " "});
        spaced.push_back(sig[k]);
      }
      const Tokens query(sig.begin() + static_cast<std::ptrdiff_t>(as) + 1, sig.end());
      const tsql::Syntax syntax(query);
      return {TokenWriter(spaced, d).Write(0, spaced.size()) + " AS " +
                  tsql::Print(syntax, tsql::PrintOptions{d, catalog, d == Dialect::Sqlite}),
              true};
    }
  }
  // CREATE INDEX, DROP ... and the like, as written; CLUSTERED means nothing
  // to the other engines.
  Tokens kept;
  // The full token list is used, blanks included, so Write keeps the spacing; "CREATE NONCLUSTERED
  // INDEX ix ON t (a)" becomes "CREATE INDEX ix ON t (a)".
  for (const Token& t : stmt) {
    if (!tsql::IsAnyOf(t, {"CLUSTERED", "NONCLUSTERED"})) kept.push_back(t);
  }
  return {TokenWriter(kept, d).Write(0, kept.size()), ddl};
}

}  // namespace

// Returns the first column whose name matches without regard to case, and Unknown when none does.
ColumnKind TableColumns::Of(std::string_view column) const {
  for (const auto& [name, kind] : columns) {
    if (SameText(name, column)) return kind;
  }
  return ColumnKind::Unknown;
}

bool TableColumns::Has(std::string_view column) const {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const auto& c) { return SameText(c.first, column); });
}

// Statements are stored as tokens, so each one is adapted only when asked for.
struct Batch::Impl {
  std::vector<Tokens> statements;
};

Batch::Batch(const std::string& tsql, Dialect dialect)
    : impl_(std::make_unique<Impl>()), dialect_(dialect) {
  for (Tokens& stmt : Split(tsql::Lex(tsql))) {
    if (!OnlyNoise(stmt)) impl_->statements.push_back(std::move(stmt));
  }
}

Batch::~Batch() = default;

std::size_t Batch::size() const {
  return impl_->statements.size();
}

// i must be below size(). SqlServer and Other get the trimmed original text with the flag false.
AdaptedStatement Batch::Adapt(std::size_t i, Catalog* catalog) const {
  const Tokens& stmt = impl_->statements[i];
  if (dialect_ == Dialect::SqlServer || dialect_ == Dialect::Other) return {Plain(stmt), false};
  return AdaptOne(stmt, dialect_, catalog);
}

// Empty texts, such as dropped session options, are left out, so the result can hold fewer entries
// than the batch.
std::vector<AdaptedStatement> Adapt(const std::string& tsql, Dialect dialect, Catalog* catalog) {
  const Batch batch(tsql, dialect);
  std::vector<AdaptedStatement> out;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    AdaptedStatement a = batch.Adapt(i, catalog);
    if (!a.text.empty()) out.push_back(std::move(a));
  }
  return out;
}

// Keeps only the texts, in batch order, dropping the flags.
std::vector<std::string> AdaptBatch(const std::string& tsql, Dialect dialect, Catalog* catalog) {
  std::vector<std::string> out;
  for (AdaptedStatement& a : Adapt(tsql, dialect, catalog)) out.push_back(std::move(a.text));
  return out;
}

}  // namespace ferolin::db
