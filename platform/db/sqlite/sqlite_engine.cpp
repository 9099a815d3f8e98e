/*
 * Adapts one SQLite file to the Engine interface. OpenSqliteEngine opens and checks the file, then
 * hands the handle to SqliteEngine, which runs statement text, streams rows, manages transactions
 * and the exclusive lock, and answers schema queries shaped like SQL Server's, with the file's
 * stem as catalog and "dbo" as schema. Timeouts work through shared state: a Deadline guard sets
 * deadline_ for one call, and the progress handler interrupts the running statement once that time
 * has passed. Every SQLite failure goes through Fail, which classifies it, marks the engine dead
 * when the connection is lost, and throws EngineError.
 */
#include "platform/db/sqlite/sqlite_engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/db/sqlite/sqlite_errors.h"
#include "platform/db/sqlite/sqlite_functions.h"
#include "platform/db/sqlite/sqlite_types.h"

namespace ferolin::db::sqlite {

namespace {

// sqlite3_close_v2 defers the real close until every statement on the handle is finalized, so the
// order in which handles are destroyed does not matter.
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
// Finalizing a null statement is a no-op, so a handle left empty by blank text can be destroyed
// safely.
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// How long a statement waits for another connection's write lock.
constexpr int kBusyTimeoutMs = 5000;

// Uppercases byte by byte; the cast to unsigned char keeps negative chars out of toupper.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty restrictions match everything; names compare without regard to case,
// as SQL Server's default collation does.
bool Matches(const std::vector<std::string>& restrictions, std::size_t i,
             const std::string& value) {
  // An index past the end counts as no restriction, so {"", "dbo"} checked at index 3 still
  // matches.
  if (i >= restrictions.size() || restrictions[i].empty()) return true;
  return Upper(restrictions[i]) == Upper(value);
}

// Semicolons count as blank, so "SELECT 1;  " leaves only blanks after the first statement.
bool OnlyBlanks(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') return false;
  }
  return true;
}

// Skips leading spaces and takes letters only, so "  insert into t" gives "INSERT", and text
// starting with a comment gives an empty word.
std::string FirstWord(const char* sql) {
  std::string w;
  const char* p = sql;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  while (*p && std::isalpha(static_cast<unsigned char>(*p))) w += *p++;
  return Upper(w);
}

class SqliteEngine final : public Engine {
 public:
  SqliteEngine(DbHandle db, std::string path) : db_(std::move(db)), path_(std::move(path)) {
    // SQLite calls Progress about every 1000 virtual machine steps; `this` is registered, so the
    // engine must stay at one address, which the heap allocation in OpenSqliteEngine gives it.
    sqlite3_progress_handler(db_.get(), 1000, &SqliteEngine::Progress, this);
    // For example, "/data/stock.db" gives "stock", reported as TABLE_CATALOG until
    // SetDefaultDatabase changes it.
    defaultDatabase_ = std::filesystem::path(path_).stem().string();
  }

  std::string DbmsName() const override { return "SQLite"; }
  Dialect dialect() const override { return Dialect::Sqlite; }

  StatementResult Execute(const std::string& statement, int timeoutSeconds) override {
    StatementResult result;
    long affected = -1;
    const char* tail = statement.c_str();
    const char* end = tail + statement.size();
    Deadline guard(*this, timeoutSeconds);
    while (tail < end) {
      sqlite3_stmt* raw = nullptr;
      const char* next = nullptr;
      // Compiles only the first statement left in the text; next points just past it, so the loop
      // walks a script one statement at a time.
      const int rc = sqlite3_prepare_v2(db_.get(), tail, static_cast<int>(end - tail), &raw, &next);
      StmtHandle stmt(raw);
      if (rc != SQLITE_OK) Fail(rc);
      tail = next ? next : end;
      // A null statement with SQLITE_OK means the piece held only blanks or a comment.
      if (!stmt) continue;  // blank or comment only
      StatementResult one = Step(stmt.get());
      // affected stays -1 unless some statement reports a count; "UPDATE …; DELETE …" changing 3
      // and then 2 rows gives max(0,-1)+3 = 3, then 3+2 = 5.
      if (one.recordsAffected >= 0) affected = std::max(0L, affected) + one.recordsAffected;
      // When several statements return rows, the last one's rows are kept.
      if (one.returnsRows) result = std::move(one);
    }
    result.recordsAffected = affected;
    return result;
  }

  // Each row is read from the statement as it steps, so a pass over a
  // large table holds one row at a time.
  void ForEachRow(const std::string& statement, int timeoutSeconds,
                  const RowVisitor& visit) override {
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), statement.c_str(),
                                      static_cast<int>(statement.size()), &raw, &next);
    StmtHandle stmt(raw);
    if (rc != SQLITE_OK) Fail(rc);
    const char* end = statement.c_str() + statement.size();
    // Empty text, or text holding a second statement such as "SELECT 1; SELECT 2", goes to the
    // base Engine version instead of being streamed.
    if (!stmt || !OnlyBlanks(next ? next : end, end)) {
      // The prepared statement is finalized first, so it is not left open while the base version
      // runs.
      stmt.reset();
      Engine::ForEachRow(statement, timeoutSeconds, visit);
      return;
    }
    // The deadline covers stepping only, not the prepare above.
    Deadline guard(*this, timeoutSeconds);
    const int n = sqlite3_column_count(stmt.get());
    // Text in a date column is handed over as Execute's date value prints.
    std::vector<int> declared(static_cast<std::size_t>(n), 0);
    std::vector<bool> dated(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (const char* decl = sqlite3_column_decltype(stmt.get(), i)) {
        declared[k] = TypeFromDeclared(decl).type;
        dated[k] = declared[k] == type::kDBTimeStamp || declared[k] == type::kDate;
      }
    }
    std::vector<std::string> texts(static_cast<std::size_t>(n));
    // Each view points either into SQLite's buffer or into texts[k], and is valid only until the
    // next step, so visit must copy what it keeps.
    std::vector<std::optional<std::string_view>> fields(static_cast<std::size_t>(n));
    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int kind = sqlite3_column_type(stmt.get(), i);
        if (kind == SQLITE_NULL) {
          fields[k].reset();
        } else if ((kind == SQLITE_TEXT || kind == SQLITE_BLOB) && !dated[k]) {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
          // column_bytes is asked after column_text, so the length counts the UTF-8 form that was
          // just returned.
          fields[k] = std::string_view(
              p ? p : "", p ? static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), i)) : 0);
        } else {
          // Numbers and dates are converted through Read, so a date prints as it would from
          // Execute; texts[k] keeps the string alive while visit runs.
          texts[k] = Read(stmt.get(), i, declared[k]).ToText();
          fields[k] = texts[k];
        }
      }
      visit(fields);
    }
    // An interrupt from the deadline or an engine error after some rows were already visited still
    // raises.
    if (step != SQLITE_DONE) Fail(step);
  }

  void Begin() override { Simple("BEGIN"); }
  void Commit() override { Simple("COMMIT"); }
  void Rollback() override { Simple("ROLLBACK"); }
  // Autocommit is off exactly while a transaction is open.
  bool InTransaction() const override { return sqlite3_get_autocommit(db_.get()) == 0; }

  // One writer at a time holds the whole file, so the lock is the write
  // transaction itself, taken now rather than at the first write: nothing
  // another connection commits can come between what this one reads and
  // what it writes.
  void LockExclusive(const std::string&, int timeoutSeconds) override {
    const int state = sqlite3_txn_state(db_.get(), "main");
    if (state == SQLITE_TXN_WRITE) return;
    // A read lock already taken means other commits may have come in since that read, so the lock
    // can no longer give the promised ordering.
    if (state == SQLITE_TXN_READ) {
      EngineFailure f;
      f.number = err::kNotAllowedInContext;
      f.diagnostics.push_back({"HY010", err::kNotAllowedInContext, 0,
                               "The lock must be taken before the transaction reads.", "SQLite"});
      throw EngineError(std::move(f));
    }
    // Ends the caller's deferred transaction, which holds no lock in this state; if none is open,
    // COMMIT fails and Fail raises.
    Simple("COMMIT");  // it holds nothing yet
    // A timeout of 30 waits 30000 ms; zero or less waits up to INT_MAX ms.
    sqlite3_busy_timeout(
        db_.get(), timeoutSeconds > 0 ? timeoutSeconds * 1000 : std::numeric_limits<int>::max());
    const int rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The usual busy wait comes back whether BEGIN IMMEDIATE succeeded or not.
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    if (rc == SQLITE_OK) return;
    // Classified before the BEGIN below, because that call would replace the error code and
    // message.
    EngineFailure f = Classify(sqlite3_extended_errcode(db_.get()), sqlite3_errmsg(db_.get()));
    Simple("BEGIN");  // the caller's transaction stays, to be rolled back
    throw EngineError(std::move(f));
  }

  void SetIsolationLevel(int adoLevel) override {
    // Only meaningful with a shared cache; accepted so the program's
    // read-uncommitted request works as it does on the server.
    Simple(adoLevel == 256 ? "PRAGMA read_uncommitted = 1" : "PRAGMA read_uncommitted = 0");
  }
  void SetDefaultDatabase(const std::string& name) override { defaultDatabase_ = name; }
  std::string DefaultDatabase() const override { return defaultDatabase_; }

  StatementResult Tables(const std::vector<std::string>& r) override {
    StatementResult out;
    out.returnsRows = true;
    out.columns = {Text("TABLE_CATALOG", 128), Text("TABLE_SCHEMA", 128), Text("TABLE_NAME", 128),
                   Text("TABLE_TYPE", 128)};
    // The restriction order is catalog, schema, name, type; {"", "", "", "VIEW"} keeps views only.
    for (const auto& [name, type] : SchemaObjects()) {
      if (!Matches(r, 0, defaultDatabase_) || !Matches(r, 1, "dbo") || !Matches(r, 2, name) ||
          !Matches(r, 3, type)) {
        continue;
      }
      out.rows.push_back({Value::Text(defaultDatabase_), Value::Text("dbo"), Value::Text(name),
                          Value::Text(type)});
    }
    return out;
  }

  StatementResult Columns(const std::vector<std::string>& r) override {
    StatementResult out;
    out.returnsRows = true;
    out.columns = {
        Text("TABLE_CATALOG", 128),      Text("TABLE_SCHEMA", 128), Text("TABLE_NAME", 128),
        Text("COLUMN_NAME", 128),        Int("ORDINAL_POSITION"),   Int("DATA_TYPE"),
        Int("CHARACTER_MAXIMUM_LENGTH"), Bool("IS_NULLABLE"),       Text("COLUMN_DEFAULT", 4000)};
    // A catalog or schema that does not match gives the column layout with no rows.
    if (!Matches(r, 0, defaultDatabase_) || !Matches(r, 1, "dbo")) return out;
    for (const auto& [table, type] : SchemaObjects()) {
      if (!Matches(r, 2, table)) continue;
      StmtHandle stmt = Prepare(
          "SELECT cid, name, type, \"notnull\", dflt_value FROM "
          "pragma_table_info(?1)");
      // SQLITE_TRANSIENT makes SQLite copy the name, so the binding does not depend on table's
      // storage.
      sqlite3_bind_text(stmt.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
      int rc;
      while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const std::string column = ColumnText(stmt.get(), 1);
        if (!Matches(r, 3, column)) continue;
        const TypeInfo t = TypeFromDeclared(ColumnText(stmt.get(), 2));
        const bool isText = IsTextType(t.type);
        const char* dflt = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 4));
        out.rows.push_back({Value::Text(defaultDatabase_), Value::Text("dbo"), Value::Text(table),
                            Value::Text(column),
                            Value::Integer(sqlite3_column_int(stmt.get(), 0) + 1),
                            Value::Integer(t.type), isText ? Value::Integer(t.size) : Value(),
                            Value::Integer(sqlite3_column_int(stmt.get(), 3) ? 0 : 1),
                            dflt ? Value::Text(dflt) : Value()});
      }
      if (rc != SQLITE_DONE) Fail(rc);
    }
    return out;
  }

  bool IsDead() const override {
    std::error_code ec;
    // The error_code overload stops exists from throwing; a file that cannot be checked counts as
    // missing.
    return dead_ || !std::filesystem::exists(path_, ec);
  }

 private:
  // Arms the progress handler with the statement's deadline for one Execute.
  class Deadline {
   public:
    Deadline(SqliteEngine& e, int seconds) : e_(e) {
      // Zero or negative seconds leaves deadline_ unset, so the statement runs without a time
      // limit.
      if (seconds > 0) {
        e_.deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      }
    }
    // Resets deadline_ on every exit, including a throw, so a later call is not interrupted by an
    // old deadline.
    ~Deadline() { e_.deadline_.reset(); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

   private:
    SqliteEngine& e_;
  };

  static int Progress(void* self) {
    auto* e = static_cast<SqliteEngine*>(self);
    // Returning 1 interrupts the statement; its step then fails, and Fail raises the interrupt.
    return e->deadline_ && std::chrono::steady_clock::now() > *e->deadline_ ? 1 : 0;
  }

  // Every schema column these helpers build is nullable and has no base table.
  static ColumnInfo Text(const char* name, long size) {
    return ColumnInfo{name, type::kVarWChar, size, "", true};
  }
  static ColumnInfo Int(const char* name) { return ColumnInfo{name, type::kInteger, 4, "", true}; }
  static ColumnInfo Bool(const char* name) { return ColumnInfo{name, type::kBoolean, 2, "", true}; }

  static std::string ColumnText(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : "";
  }

  [[noreturn]] void Fail(int rc) const {
    const int code = sqlite3_extended_errcode(db_.get());
    // The extended code is preferred; rc is used only when the handle reports 0.
    EngineFailure f = Classify(code != 0 ? code : rc, sqlite3_errmsg(db_.get()));
    // dead_ is mutable so that this const path can record the loss, which IsDead then reports.
    if (f.connectionLost) dead_ = true;
    throw EngineError(std::move(f));
  }

  StmtHandle Prepare(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    // Only the first statement of sql is compiled; the tail is ignored.
    const int rc = sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr);
    StmtHandle stmt(raw);
    if (rc != SQLITE_OK) Fail(rc);
    return stmt;
  }

  // Runs one statement to completion and discards any rows it returns.
  void Simple(const std::string& sql) {
    StmtHandle stmt = Prepare(sql);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) Fail(rc);
  }

  std::vector<std::pair<std::string, std::string>> SchemaObjects() {
    std::vector<std::pair<std::string, std::string>> out;
    StmtHandle stmt = Prepare(
        "SELECT name, type FROM sqlite_schema WHERE type IN ('table','view') AND name NOT LIKE "
        "'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      out.emplace_back(ColumnText(stmt.get(), 0),
                       ColumnText(stmt.get(), 1) == "view" ? "VIEW" : "TABLE");
    }
    if (rc != SQLITE_DONE) Fail(rc);
    return out;
  }

  // Reads the whole result into memory, unlike ForEachRow.
  StatementResult Step(sqlite3_stmt* stmt) {
    StatementResult r;
    const int n = sqlite3_column_count(stmt);
    std::vector<TypeInfo> declared(static_cast<std::size_t>(n));
    if (n > 0) {
      r.returnsRows = true;
      for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = sqlite3_column_name(stmt, i);
        const char* decl = sqlite3_column_decltype(stmt, i);
        const char* table = sqlite3_column_table_name(stmt, i);
        if (table) c.baseTable = table;
        if (decl) {
          declared[static_cast<std::size_t>(i)] = TypeFromDeclared(decl);
          c.type = declared[static_cast<std::size_t>(i)].type;
          c.definedSize = declared[static_cast<std::size_t>(i)].size;
        } else {
          // Columns with no declared type, such as expressions, are typed later by InferType from
          // the rows read.
          c.type = 0;  // decided from the values below
        }
        r.columns.push_back(std::move(c));
      }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::vector<Value> row;
      row.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        row.push_back(Read(stmt, i, r.columns[static_cast<std::size_t>(i)].type));
      }
      r.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) Fail(rc);
    if (n > 0) {
      for (int i = 0; i < n; ++i) {
        ColumnInfo& c = r.columns[static_cast<std::size_t>(i)];
        if (c.type == 0) InferType(c, r.rows, static_cast<std::size_t>(i));
      }
    } else {
      // Only data-changing statements get a count, because sqlite3_changes would otherwise repeat
      // the count of the last such statement.
      const std::string w = FirstWord(sqlite3_sql(stmt));
      if (w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "REPLACE") {
        r.recordsAffected = sqlite3_changes(db_.get());
      }
    }
    return r;
  }

  static Value Read(sqlite3_stmt* s, int i, int adoType) {
    switch (sqlite3_column_type(s, i)) {
      case SQLITE_NULL:
        return {};
      case SQLITE_INTEGER:
        return Value::Integer(sqlite3_column_int64(s, i));
      case SQLITE_FLOAT:
        return Value::Real(sqlite3_column_double(s, i));
      default: {
        std::string text = ColumnText(s, i);
        if (adoType == type::kDBTimeStamp || adoType == type::kDate) {
          // Date text that does not parse is kept as text instead of failing.
          if (auto d = ParseStoredDate(text)) return Value::Date(*d);
        }
        return Value::Text(std::move(text));
      }
    }
  }

  DbHandle db_;
  std::string path_;
  // Set once a failure shows that the file cannot be used any more.
  mutable bool dead_ = false;
  std::string defaultDatabase_;
  // Empty means no time limit for the statement that is running.
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace

std::unique_ptr<Engine> OpenSqliteEngine(const std::string& path) {
  sqlite3* raw = nullptr;
  // A connection is only ever used by the thread that opened it: without the
  // library's own lock around every call, reading a million rows costs a
  // fifth less.
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // raw can be non-null even when open failed; the handle closes it in either case.
  DbHandle db(raw);
  // Keeps the classification's other fields but reports kUnspecified with the given message;
  // Classify must return at least one diagnostic for front() to be valid.
  const auto fail = [&](int code, std::string message) -> EngineError {
    EngineFailure f = Classify(code, message);
    f.number = err::kUnspecified;
    f.diagnostics.front().number = err::kUnspecified;
    f.diagnostics.front().description = std::move(message);
    return EngineError(std::move(f));
  };
  if (rc != SQLITE_OK) {
    throw fail(rc, "Cannot open the database file " + path + ": " +
                       (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
  }
  // Extended codes let Fail and Classify tell apart failures that share a primary code.
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  if (const int registered = RegisterFunctions(db.get()); registered != SQLITE_OK) {
    throw fail(registered,
               "Cannot open the database file " + path + ": " + sqlite3_errstr(registered));
  }
  // Reading the schema proves the file is a database before anything relies on it.
  char* message = nullptr;
  // foreign_keys is a per-connection setting, so it is set on every open; reading sqlite_schema
  // fails for a file that is not a database.
  const int check =
      sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_schema;",
                   nullptr, nullptr, &message);
  if (check != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errstr(check);
    // The error message belongs to SQLite and must be freed after it is copied.
    sqlite3_free(message);
    throw fail(sqlite3_extended_errcode(db.get()),
               "Cannot open the database file " + path + ": " + text);
  }
  return std::make_unique<SqliteEngine>(std::move(db), path);
}

}  // namespace ferolin::db::sqlite
