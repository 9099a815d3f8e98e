#pragma once
// The connection the rest of the program talks to. It understands the suite's
// provider strings, picks the engine, passes SQL Server's dialect through the
// adapter for the engine, and keeps the provider error collection.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/errors.h"

namespace ferolin::db {

class Engine;
class Recordset;

// ADO codes used by the program.
namespace cursor_location {
inline constexpr int kServer = 2;
inline constexpr int kClient = 3;
}  // namespace cursor_location
namespace isolation {
inline constexpr int kReadUncommitted = 256;
inline constexpr int kReadCommitted = 4096;
inline constexpr int kRepeatableRead = 65536;
inline constexpr int kSerializable = 1048576;
}  // namespace isolation
namespace schema {
inline constexpr int kColumns = 4;
inline constexpr int kTables = 20;
}  // namespace schema

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Raises DbError: err::kAlreadyOpen when open, or the provider failure
  // (its diagnostics added to Errors()).
  void Open(const std::string& connectionString, const std::string& user = "",
            const std::string& password = "");
  // Raises err::kClosedObject when already closed.
  void Close();
  bool IsOpen() const;

  // Runs a statement or a batch (split and adapted to the engine's dialect).
  // When the last statement that returns rows does, the result is an open
  // Recordset, otherwise a closed one. recordsAffected: rows changed by the
  // batch's INSERT/UPDATE/DELETE statements, -1 when it had none. The first
  // failing statement stops the batch (what ran before it stays, as on the
  // server) and raises with its diagnostics in Errors(); err::kClosedObject
  // is never raised here: a closed connection gives err::kConnectionUnusable.
  std::unique_ptr<Recordset> Execute(const std::string& sql, long* recordsAffected = nullptr);

  // Runs one statement that returns rows and hands each row to `visit` as
  // the engine reads it, building no Recordset: for a pass over many rows
  // that keeps none of them. Failures are raised as Execute raises them.
  void ForEachRow(const std::string& sql, const RowVisitor& visit);

  // Transactions nest as on the server, on every engine: a BeginTrans inside
  // a transaction opens one more level (a script's BEGIN TRANSACTION counts
  // alike), only the outermost CommitTrans writes, and a RollbackTrans undoes
  // every level. A statement refused inside a transaction is undone alone
  // and the transaction goes on, on every engine (on PostgreSQL the client
  // undoes it to a savepoint of its own), unless the refusal ended the
  // transaction (a lost connection, an engine that rolls back on a severe
  // error: TransactionLevel() then says so) or left it able only to roll
  // back (TransactionAborted(); a commit then rolls back and raises
  // err::kTransactionAborted). CommitTrans/RollbackTrans without a
  // transaction raise err::kNoTransaction. Close and destruction roll back
  // what is pending. The program uses them through db::Transaction.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  // Levels of transaction open, 0 when none. A transaction the server ended
  // by itself (a lost connection, an engine that rolled back on a severe
  // error) counts none from the refused statement on.
  int TransactionLevel() const;
  // True when a refused statement left the transaction able only to roll
  // back (to a savepoint).
  bool TransactionAborted() const;
  // Takes the exclusive lock named `resource` for the open transaction,
  // before it reads or writes; it is held until the transaction ends, and
  // another connection asking for it waits, at most the command time-out.
  // Not obtained: raises with native::kLockTimeout in Errors(), and the
  // transaction is only to be rolled back. Outside a transaction raises
  // err::kNoTransaction. An engine with no such lock (Oracle) takes none.
  void LockExclusive(const std::string& resource);

  int CommandTimeout() const;  // seconds, default 30; 0 = no limit
  void SetCommandTimeout(int seconds);
  std::string DefaultDatabase() const;
  void SetDefaultDatabase(const std::string& name);
  int CursorLocation() const;
  void SetCursorLocation(int location);
  int IsolationLevel() const;
  void SetIsolationLevel(int level);
  const std::string& ConnectionString() const;

  // schema::kTables or schema::kColumns; restrictions as in ADO.
  std::unique_ptr<Recordset> OpenSchema(int schemaId,
                                        const std::vector<std::string>& restrictions = {});

  ProviderErrors& Errors();
  const ProviderErrors& Errors() const;

  // The engine behind an open connection; for Recordset and tests.
  Engine& engine();
  std::string DbmsName() const;

 private:
  friend class Transaction;
  friend class Savepoint;
  // Changes each time an outermost transaction begins, so an object can tell
  // its own transaction from a later one.
  std::uint64_t TransactionSerial() const;
  // Savepoints nest inside the transaction; they are numbered by depth.
  int BeginSavepoint();
  void EndSavepoint(int depth, bool keep);
  int SavepointDepth() const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ferolin::db
