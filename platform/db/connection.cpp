#include "platform/db/connection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/db/connection_string.h"
#include "platform/db/engine.h"
#include "platform/db/engine_catalog.h"
#include "platform/db/error_conditions.h"
#include "platform/db/odbc/odbc_engine.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlite/sqlite_engine.h"
#include "platform/db/tsql_adapter.h"
#include "platform/db/tsql_syntax.h"
#include "platform/os/environment.h"

namespace ferolin::db {

namespace {

constexpr const char* kSource = "Ferolin.Db";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Key(const ConnectionKeys& keys, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (auto it = keys.find(n); it != keys.end()) return it->second;
  }
  return {};
}

[[noreturn]] void Raise(long number, const std::string& description) {
  throw DbError(number, description, kSource);
}

}  // namespace

struct Connection::Impl {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<EngineCatalog> catalog;  // the adapter's view of the engine's tables
  std::string connectionString;
  std::string defaultDatabase;
  int commandTimeout = 30;
  int cursorLocation = cursor_location::kServer;
  int isolationLevel = isolation::kReadCommitted;
  ProviderErrors errors;

  // Raises the engine's failure as the client's error, keeping its diagnostics
  // and the statement that failed.
  [[noreturn]] void Fail(const EngineFailure& f, const std::string& statement = "") {
    for (const ProviderError& e : f.diagnostics) errors.Add(e);
    Settle(f);
    const long number = f.connectionLost ? err::kUnspecified : f.number;
    std::string description =
        f.diagnostics.empty() ? "Unspecified error" : f.diagnostics.front().description;
    throw DbError(number, std::move(description),
                  f.diagnostics.empty() ? kSource : f.diagnostics.front().source, statement);
  }

  // A statement the adapter cannot give the engine with its meaning.
  [[noreturn]] void FailAdapting(const tsql::AdaptError& e, const std::string& statement) {
    EngineFailure f;
    f.number = err::kCommandText;
    f.diagnostics.push_back(ProviderError{"42000", err::kCommandText, 0, e.what(), kSource});
    Fail(f, statement);
  }

  // A connection-level failure found by the client itself (no engine yet).
  [[noreturn]] void FailOpen(const std::string& sqlState, long nativeError,
                             const std::string& description) {
    errors.Add(ProviderError{sqlState, err::kUnspecified, nativeError, description, kSource});
    Raise(err::kUnspecified, description);
  }

  std::unique_ptr<Engine> OpenEngine(const ConnectionKeys& keys, const std::string& user,
                                     const std::string& password) {
    const std::string provider = Upper(Key(keys, {"provider"}));
    if (provider == "SQLOLEDB" || provider == "SQLOLEDB.1") {
      const std::string server = Key(keys, {"server", "data source", "address"});
      if (Upper(server) != "SQLITE") return odbc::OpenOdbcEngine(keys, user, password);
      const std::string database = Key(keys, {"database", "initial catalog"});
      if (database.empty()) {
        FailOpen("42000", native::kCannotOpenDatabase,
                 "Cannot open the database: the connection names no database.");
      }
      // A database name, not a path: it must not reach outside the data folder.
      if (database.find_first_of("/\\") != std::string::npos || database == "." ||
          database == "..") {
        FailOpen("42000", native::kCannotOpenDatabase,
                 "Cannot open database \"" + database + "\": not a database name.");
      }
      const std::filesystem::path file = os::DataFolder() / (database + ".db");
      if (std::error_code ec; !std::filesystem::is_regular_file(file, ec)) {
        FailOpen("42000", native::kCannotOpenDatabase,
                 "Cannot open database \"" + database + "\": the file " + file.string() +
                     " does not exist.");
      }
      return sqlite::OpenSqliteEngine(file.string());
    }
    if (provider == "MICROSOFT.JET.OLEDB.4.0" || provider == "MICROSOFT.JET.OLEDB.3.51") {
      const std::string file = Key(keys, {"data source"});
      if (std::error_code ec; file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        // 3024 is the local provider's "file not found": the caller browses again.
        FailOpen("3024", 0, "Could not find file '" + file + "'.");
      }
      return sqlite::OpenSqliteEngine(file);
    }
    if (provider.rfind("ORAOLEDB.ORACLE", 0) == 0 || provider.rfind("MSDASQL", 0) == 0) {
      return odbc::OpenOdbcEngine(keys, user, password);
    }
    Raise(err::kProviderNotFound, "Provider cannot be found. It may not be properly installed. (" +
                                      Key(keys, {"provider"}) + ")");
  }

  // Transactions nest the way the server's do on every engine: a counter
  // like @@TRANCOUNT, where only the outermost commit writes and any
  // rollback undoes everything, so a script's BEGIN TRANSACTION inside a
  // BeginTrans works as it does there.
  enum class Tx { Begin, Commit, Rollback };
  int tranCount = 0;
  int savepoints = 0;
  bool aborted = false;  // only a rollback (to a savepoint) is accepted
  std::uint64_t serial = 0;

  void Ended() {
    tranCount = 0;
    savepoints = 0;
    aborted = false;
    guardPending = false;
  }

  // The count follows the engine: a transaction begun by a statement the
  // client did not see counts one level, one the engine no longer holds
  // (the server ended it) counts none.
  int Level() {
    const bool open = engine->InTransaction();
    if (!open && tranCount > 0) Ended();
    if (open && tranCount == 0) {
      tranCount = 1;
      ++serial;
    }
    return tranCount;
  }

  // After a refused statement: what the server kept of the transaction.
  void Settle(const EngineFailure& f) {
    if (!engine || (tranCount == 0 && !engine->InTransaction())) return;
    if (Level() > 0 && f.abortsTransaction) aborted = true;
  }

  [[noreturn]] void RaiseAborted() {
    const std::string description =
        "The transaction was rolled back: a statement in it was refused.";
    errors.Add(ProviderError{"25000", err::kTransactionAborted, 0, description, kSource});
    Raise(err::kTransactionAborted, description);
  }

  // fromScript: the statement form (BEGIN TRANSACTION ... in a batch), which
  // fails as the server's statement does; otherwise the connection method.
  void Transaction(Tx tx, bool fromScript, const std::string& statement = "") {
    try {
      const int level = Level();
      if (tx == Tx::Begin) {
        if (level == 0) {
          engine->Begin();
          ++serial;
        }
        tranCount = level + 1;
        return;
      }
      if (level == 0) {
        if (!fromScript) Raise(err::kNoTransaction, "No transaction is active.");
        const ConditionInfo& c = Describe(tx == Tx::Commit ? Condition::CommitWithoutBegin
                                                           : Condition::RollbackWithoutBegin);
        EngineFailure f;
        f.number = c.number;
        f.diagnostics.push_back(ProviderErrorOf(c, 0, "", kSource));
        throw EngineError(std::move(f));
      }
      if (tx == Tx::Rollback) {
        Ended();
        engine->Rollback();
      } else if (level > 1) {
        tranCount = level - 1;
      } else if (aborted) {
        // The server would turn the commit into a rollback without a word.
        Ended();
        try {
          engine->Rollback();
        } catch (const EngineError&) {
          // Over either way; the refusal below is what the caller must hear.
        }
        RaiseAborted();
      } else {
        engine->Commit();  // a refused commit may leave the transaction open
        Ended();
      }
    } catch (const EngineError& e) {
      Fail(e.failure(), statement);
    }
  }

  // The adapted statement when it is a transaction statement the client runs
  // itself. SQL Server's batches keep their own.
  std::optional<Tx> TransactionStatement(const std::string& statement) const {
    const Dialect d = engine->dialect();
    if (d != Dialect::Sqlite && d != Dialect::PostgreSql) return std::nullopt;
    if (statement == "BEGIN TRANSACTION" || statement == "BEGIN") return Tx::Begin;
    if (statement == "COMMIT") return Tx::Commit;
    if (statement == "ROLLBACK") return Tx::Rollback;
    return std::nullopt;
  }

  // PostgreSQL aborts the whole transaction on any refused statement. The
  // client undoes the refused statement alone, as the other engines do, with
  // a savepoint of its own sent apart from the statement: one sent in the
  // same message (the driver's way) is lost with a text the server cannot
  // parse, and the driver then ends the whole transaction.
  bool GuardsStatements() const {
    return tranCount > 0 && !aborted && engine->dialect() == Dialect::PostgreSql;
  }

  // The savepoint of a statement that ran is released with the next one's
  // (one round trip instead of two), or before any savepoint of the program.
  static constexpr const char* kGuard = "ferolin_stmt";
  bool guardPending = false;

  // Runs one statement through `run` under that savepoint.
  void RunGuarded(int seconds, const std::function<void()>& run) {
    const std::string set = std::string("SAVEPOINT ") + kGuard;
    engine->Execute(guardPending ? std::string("RELEASE SAVEPOINT ") + kGuard + ";" + set : set,
                    seconds);
    guardPending = false;
    try {
      run();
    } catch (const EngineError& e) {
      EngineFailure f = e.failure();
      if (engine->InTransaction()) {
        try {
          engine->Execute(
              std::string("ROLLBACK TO SAVEPOINT ") + kGuard + ";RELEASE SAVEPOINT " + kGuard,
              seconds);
          f.abortsTransaction = false;
        } catch (const EngineError&) {
          // The transaction stays able only to roll back; the refusal says so.
        }
      }
      throw EngineError(std::move(f));
    } catch (...) {
      guardPending = true;  // the statement ran; its reader stopped
      throw;
    }
    guardPending = true;
  }

  void ReleaseGuard() {
    if (!guardPending) return;
    guardPending = false;
    engine->Execute(std::string("RELEASE SAVEPOINT ") + kGuard, commandTimeout);
  }

  enum class Sp { Set, RollbackTo, Release };

  // Savepoint statements in the engine's own words; "" where the engine has
  // none (SQL Server and Oracle keep a savepoint until the transaction ends).
  std::string SavepointText(Sp op, int depth) const {
    const std::string name = "ferolin_sp" + std::to_string(depth);
    const Dialect d = engine->dialect();
    if (d == Dialect::SqlServer) {
      return op == Sp::Set          ? "SAVE TRANSACTION " + name
             : op == Sp::RollbackTo ? "ROLLBACK TRANSACTION " + name
                                    : "";
    }
    if (op == Sp::Set) return "SAVEPOINT " + name;
    if (op == Sp::RollbackTo) return "ROLLBACK TO SAVEPOINT " + name;
    return d == Dialect::Other ? "" : "RELEASE SAVEPOINT " + name;
  }

  void RunSavepoint(Sp op, int depth) {
    const std::string text = SavepointText(op, depth);
    if (text.empty()) return;
    try {
      ReleaseGuard();
      engine->Execute(text, commandTimeout);
    } catch (const EngineError& e) {
      Fail(e.failure());
    }
  }

  Engine& Require(long closedNumber) {
    if (!engine) {
      Raise(closedNumber, closedNumber == err::kClosedObject
                              ? "Operation is not allowed when the object is closed."
                              : "The connection cannot be used to perform this operation. It "
                                "is either closed or invalid in this context.");
    }
    return *engine;
  }
};

Connection::Connection() : impl_(std::make_unique<Impl>()) {}

Connection::~Connection() {
  // An unfinished transaction is undone, never committed by accident.
  if (impl_->engine) {
    try {
      if (impl_->engine->InTransaction()) impl_->engine->Rollback();
    } catch (const EngineError&) {
      // The engine goes away below; its file keeps only committed work.
    }
  }
}

void Connection::Open(const std::string& connectionString, const std::string& user,
                      const std::string& password) {
  if (impl_->engine) Raise(err::kAlreadyOpen, "Operation is not allowed when the object is open.");
  impl_->errors.Clear();
  const ConnectionKeys keys = ParseConnectionString(connectionString);
  std::unique_ptr<Engine> engine;
  try {
    engine = impl_->OpenEngine(keys, user, password);
    if (impl_->isolationLevel != isolation::kReadCommitted) {
      engine->SetIsolationLevel(impl_->isolationLevel);
    }
    const std::string database = Key(keys, {"database", "initial catalog"});
    if (!database.empty()) engine->SetDefaultDatabase(database);
  } catch (const EngineError& e) {
    impl_->Fail(e.failure());
  }
  impl_->engine = std::move(engine);
  impl_->catalog = std::make_unique<EngineCatalog>(*impl_->engine);
  impl_->connectionString = connectionString;
  impl_->defaultDatabase = impl_->engine->DefaultDatabase();
}

void Connection::Close() {
  Engine& engine = impl_->Require(err::kClosedObject);
  try {
    if (engine.InTransaction()) engine.Rollback();
  } catch (const EngineError&) {
    // Closing must succeed; the database keeps only committed work either way.
  }
  impl_->catalog.reset();
  impl_->engine.reset();
  impl_->Ended();
}

bool Connection::IsOpen() const {
  return impl_->engine != nullptr;
}

std::unique_ptr<Recordset> Connection::Execute(const std::string& sql, long* recordsAffected) {
  Engine& engine = impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  auto rs = std::make_unique<Recordset>();
  long affected = -1;
  std::optional<StatementResult> rows;
  // The time-out covers the whole batch, as it covers one command on the server.
  const auto start = std::chrono::steady_clock::now();
  // Every statement is rewritten before any runs, so a construct the engine
  // cannot run with its meaning stops the batch whole, as a compile error
  // does on the server; one that follows a schema change is rewritten again.
  const Batch batch(sql, engine.dialect());
  std::vector<AdaptedStatement> adapted;
  bool schemaChanged = false;
  try {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      adapted.push_back(batch.Adapt(i, impl_->catalog.get()));
    }
  } catch (const tsql::AdaptError& e) {
    impl_->FailAdapting(e, sql);
  }
  for (std::size_t i = 0; i < adapted.size(); ++i) {
    if (schemaChanged) {
      try {
        adapted[i] = batch.Adapt(i, impl_->catalog.get());
      } catch (const tsql::AdaptError& e) {
        if (recordsAffected) *recordsAffected = affected;
        impl_->FailAdapting(e, sql);
      }
    }
    const std::string& statement = adapted[i].text;
    if (statement.empty()) continue;
    if (adapted[i].changesSchema) {
      impl_->catalog->Forget();
      schemaChanged = true;
    }
    int seconds = impl_->commandTimeout;
    if (seconds > 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::steady_clock::now() - start);
      seconds = std::max(1, seconds - static_cast<int>(spent.count()));
    }
    if (const auto tx = impl_->TransactionStatement(statement)) {
      if (recordsAffected) *recordsAffected = affected;
      impl_->Transaction(*tx, true, statement);
      continue;
    }
    StatementResult r;
    try {
      if (impl_->GuardsStatements()) {
        impl_->RunGuarded(seconds, [&] { r = engine.Execute(statement, seconds); });
      } else {
        r = engine.Execute(statement, seconds);
      }
    } catch (const EngineError& e) {
      if (recordsAffected) *recordsAffected = affected;
      impl_->Fail(e.failure(), statement);
    }
    if (r.recordsAffected >= 0) affected = std::max(0L, affected) + r.recordsAffected;
    if (r.returnsRows) rows = std::move(r);
  }
  if (recordsAffected) *recordsAffected = affected;
  if (rows) rs->Attach(this, std::move(*rows), sql);
  return rs;
}

void Connection::ForEachRow(const std::string& sql, const RowVisitor& visit) {
  Engine& engine = impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  const Batch batch(sql, engine.dialect());
  std::optional<AdaptedStatement> adapted;
  bool single = true;
  try {
    for (std::size_t i = 0; i < batch.size() && single; ++i) {
      AdaptedStatement a = batch.Adapt(i, impl_->catalog.get());
      if (a.text.empty()) continue;
      single = !adapted && !a.changesSchema && !impl_->TransactionStatement(a.text);
      adapted = std::move(a);
    }
  } catch (const tsql::AdaptError& e) {
    impl_->FailAdapting(e, sql);
  }
  if (!adapted || !single) {
    Raise(err::kInvalidArgument, "ForEachRow runs one statement that returns rows.");
  }
  try {
    const int seconds = impl_->commandTimeout;
    const auto run = [&] { engine.ForEachRow(adapted->text, seconds, visit); };
    impl_->GuardsStatements() ? impl_->RunGuarded(seconds, run) : run();
  } catch (const EngineError& e) {
    impl_->Fail(e.failure(), adapted->text);
  }
}

void Connection::BeginTrans() {
  impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  impl_->Transaction(Impl::Tx::Begin, false);
}

void Connection::CommitTrans() {
  impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  impl_->Transaction(Impl::Tx::Commit, false);
}

void Connection::RollbackTrans() {
  impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  impl_->Transaction(Impl::Tx::Rollback, false);
}

void Connection::LockExclusive(const std::string& resource) {
  Engine& engine = impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  if (impl_->Level() == 0) Raise(err::kNoTransaction, "No transaction is active.");
  try {
    impl_->ReleaseGuard();
    engine.LockExclusive(resource, impl_->commandTimeout);
  } catch (const EngineError& e) {
    impl_->Fail(e.failure());
  }
}

int Connection::TransactionLevel() const {
  if (!impl_->engine) return 0;
  return impl_->Level();
}

bool Connection::TransactionAborted() const {
  return TransactionLevel() > 0 && impl_->aborted;
}

std::uint64_t Connection::TransactionSerial() const {
  return impl_->serial;
}

int Connection::SavepointDepth() const {
  return TransactionLevel() > 0 ? impl_->savepoints : 0;
}

int Connection::BeginSavepoint() {
  impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  if (impl_->Level() == 0) Raise(err::kNoTransaction, "No transaction is active.");
  const int depth = impl_->savepoints + 1;
  impl_->RunSavepoint(Impl::Sp::Set, depth);
  impl_->savepoints = depth;
  return depth;
}

void Connection::EndSavepoint(int depth, bool keep) {
  impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  if (impl_->Level() == 0 || depth > impl_->savepoints) {
    Raise(err::kNoTransaction, "The savepoint is no longer active.");
  }
  if (!keep) {
    impl_->RunSavepoint(Impl::Sp::RollbackTo, depth);
    // Every refusal since the savepoint is undone with it.
    impl_->aborted = false;
  }
  impl_->savepoints = depth - 1;
  impl_->RunSavepoint(Impl::Sp::Release, depth);
}

int Connection::CommandTimeout() const {
  return impl_->commandTimeout;
}

void Connection::SetCommandTimeout(int seconds) {
  if (seconds < 0) {
    Raise(err::kInvalidArgument,
          "Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
          "one another.");
  }
  impl_->commandTimeout = seconds;
}

std::string Connection::DefaultDatabase() const {
  return impl_->engine ? impl_->engine->DefaultDatabase() : impl_->defaultDatabase;
}

void Connection::SetDefaultDatabase(const std::string& name) {
  if (impl_->engine) {
    impl_->errors.Clear();
    try {
      impl_->engine->SetDefaultDatabase(name);
    } catch (const EngineError& e) {
      impl_->Fail(e.failure());
    }
  }
  impl_->defaultDatabase = name;
}

int Connection::CursorLocation() const {
  return impl_->cursorLocation;
}

void Connection::SetCursorLocation(int location) {
  if (location != cursor_location::kServer && location != cursor_location::kClient) {
    Raise(err::kInvalidArgument,
          "Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
          "one another.");
  }
  // Every result set is fetched into memory; the value is kept for the program.
  impl_->cursorLocation = location;
}

int Connection::IsolationLevel() const {
  return impl_->isolationLevel;
}

void Connection::SetIsolationLevel(int level) {
  if (impl_->engine) {
    impl_->errors.Clear();
    try {
      impl_->engine->SetIsolationLevel(level);
    } catch (const EngineError& e) {
      impl_->Fail(e.failure());
    }
  }
  impl_->isolationLevel = level;
}

const std::string& Connection::ConnectionString() const {
  return impl_->connectionString;
}

std::unique_ptr<Recordset> Connection::OpenSchema(int schemaId,
                                                  const std::vector<std::string>& restrictions) {
  Engine& engine = impl_->Require(err::kConnectionUnusable);
  impl_->errors.Clear();
  if (schemaId != schema::kTables && schemaId != schema::kColumns) {
    Raise(err::kNotSupported,
          "Object or provider is not capable of performing requested operation.");
  }
  StatementResult r;
  try {
    r = schemaId == schema::kTables ? engine.Tables(restrictions) : engine.Columns(restrictions);
  } catch (const EngineError& e) {
    impl_->Fail(e.failure());
  }
  auto rs = std::make_unique<Recordset>();
  rs->Attach(this, std::move(r), "");
  return rs;
}

ProviderErrors& Connection::Errors() {
  return impl_->errors;
}
const ProviderErrors& Connection::Errors() const {
  return impl_->errors;
}

Engine& Connection::engine() {
  return impl_->Require(err::kConnectionUnusable);
}

std::string Connection::DbmsName() const {
  return impl_->engine ? impl_->engine->DbmsName() : std::string();
}

}  // namespace ferolin::db
