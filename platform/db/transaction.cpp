/*
 * Transaction and Savepoint note at construction the connection's transaction serial and their own
 * level or savepoint depth. Active() compares these with the connection's current values, so an
 * end by the server, a lost connection or a rollback elsewhere leaves the object inactive.
 * Destructors roll back only active objects and swallow DbError.
 */
#include "platform/db/transaction.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"

namespace ferolin::db {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.BeginTrans();
  serial_ = connection_.TransactionSerial();
  level_ = connection_.TransactionLevel();
}

Transaction::~Transaction() {
  if (!Active()) return;
  try {
    connection_.RollbackTrans();
  } catch (const DbError&) {
    // A server that cannot be told has undone the work itself.
  }
}

bool Transaction::Active() const {
  // Another transaction on the same connection carries another serial, so it is never mistaken for
  // this one.
  return !done_ && connection_.IsOpen() && connection_.TransactionSerial() == serial_ &&
         connection_.TransactionLevel() >= level_;
}

void Transaction::Commit() {
  if (!Active()) {
    done_ = true;
    throw DbError(err::kTransactionAborted,
                  "The transaction has already been implicitly or explicitly committed or "
                  "aborted.");
  }
  // done_ is set only after the commit succeeds, so after a refused commit the destructor rolls
  // back whatever the server still holds.
  connection_.CommitTrans();
  done_ = true;
}

void Transaction::Rollback() {
  if (!Active()) {
    done_ = true;
    return;
  }
  // The object is marked ended before the call, so a rollback that raises is not tried again by
  // the destructor.
  done_ = true;
  connection_.RollbackTrans();
}

Savepoint::Savepoint(Connection& connection) : connection_(connection) {
  depth_ = connection_.BeginSavepoint();
  serial_ = connection_.TransactionSerial();
}

Savepoint::~Savepoint() {
  if (!Active()) return;
  try {
    Rollback();
  } catch (const DbError&) {
    // The transaction is gone, and the work with it.
  }
}

bool Savepoint::Active() const {
  return !done_ && connection_.IsOpen() && connection_.TransactionSerial() == serial_ &&
         connection_.SavepointDepth() >= depth_;
}

void Savepoint::Release() {
  if (!Active()) {
    done_ = true;
    throw DbError(err::kTransactionAborted, "The savepoint is no longer active.");
  }
  done_ = true;
  connection_.EndSavepoint(depth_, true);
}

void Savepoint::Rollback() {
  if (!Active()) {
    done_ = true;
    throw DbError(err::kTransactionAborted, "The savepoint is no longer active.");
  }
  done_ = true;
  connection_.EndSavepoint(depth_, false);
}

}  // namespace ferolin::db
