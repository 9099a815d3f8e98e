#pragma once
// Transactions as objects: begun when constructed, undone when destroyed
// unless committed. A Savepoint marks a point inside a transaction that work
// can be undone to while the transaction goes on.
//
// The objects always know whether the server still holds their work: a
// statement the server refuses may end the whole transaction (a lost
// connection, an engine that rolls back on a severe error) or leave it able
// to do nothing but roll back (PostgreSQL); the connection learns which from
// the engine at the failure, never from a driver's silent recovery.

#include <cstdint>

namespace ferolin::db {

class Connection;

class Transaction {
 public:
  // Raises as Connection::BeginTrans. Inside another transaction of the same
  // connection it is one more level of it, as on the server: its commit
  // writes nothing until the outermost commits, and its rollback undoes
  // every level.
  explicit Transaction(Connection& connection);
  // Rolls back unless committed or rolled back; never raises.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Raises err::kTransactionAborted when the transaction is no longer
  // active, and the provider's failure when the server refuses the commit;
  // Active() then tells whether the server still holds the work.
  void Commit();
  // Undoes the work; a transaction that already ended is left alone.
  void Rollback();
  // True until committed or rolled back, and only while the server holds it.
  bool Active() const;

 private:
  Connection& connection_;
  std::uint64_t serial_;
  int level_;
  bool done_ = false;
};

class Savepoint {
 public:
  // Raises err::kNoTransaction outside a transaction.
  explicit Savepoint(Connection& connection);
  // Rolls back to the savepoint unless released or rolled back; never raises.
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  // Keeps the work done since the savepoint and ends it.
  void Release();
  // Undoes the work done since the savepoint and ends it; the transaction
  // goes on, also after a refusal that left it able only to roll back.
  // Raises when the transaction itself is gone.
  void Rollback();
  bool Active() const;

 private:
  Connection& connection_;
  std::uint64_t serial_;
  int depth_;
  bool done_ = false;
};

}  // namespace ferolin::db
