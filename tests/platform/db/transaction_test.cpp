// Transactions and savepoints as objects, one test body per engine: what
// each kind of ending keeps, how levels and savepoints nest, and what a
// refused statement leaves of the transaction.

#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "tests/support/motor.h"

namespace ferolin::db {
namespace {

using testing::Motor;

std::string Insert(const std::string& key, const std::string& value = "v") {
  return "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES ('T','" + key + "','" + value +
         "')";
}

// The error an operation raises; 0 when it succeeds.
long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbError& e) {
    return e.number();
  }
  return 0;
}

class TransactionObjects : public testing::EnCadaMotor {
 protected:
  TransactionObjects() { cn.Open(base->connectionString()); }
  ~TransactionObjects() override {
    if (motor() != Motor::Postgres) return;
    // The server outlives the test: what a test adds to the schema goes.
    try {
      base->exec(
          "DROP TRIGGER IF EXISTS fin ON TA_CONFIGURACION; DROP FUNCTION IF EXISTS fin_tx(); "
          "DROP TRIGGER IF EXISTS diferido ON TA_CONFIGURACION; "
          "DROP FUNCTION IF EXISTS rechazo_diferido()");
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }

  // The committed keys of the test's group, as another connection sees them.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const auto& row :
         base->query("SELECT CLAVE FROM TA_CONFIGURACION WHERE GRUPO = 'T' ORDER BY CLAVE")) {
      keys.push_back(row[0].value_or("<null>"));
    }
    return keys;
  }
  using Keyset = std::vector<std::string>;

  Connection cn;
};
FEROLIN_EN_CADA_MOTOR(TransactionObjects);

TEST_P(TransactionObjects, OnlyACommitKeepsTheWork) {
  {
    Transaction t(cn);
    EXPECT_TRUE(t.Active());
    cn.Execute(Insert("A"));
    t.Commit();
    EXPECT_FALSE(t.Active());
  }
  {
    Transaction t(cn);
    cn.Execute(Insert("B"));
    t.Rollback();
    EXPECT_EQ(ErrorOf([&] { t.Commit(); }), err::kTransactionAborted);
  }
  {
    Transaction t(cn);
    cn.Execute(Insert("C"));
  }
  EXPECT_EQ(Keys(), Keyset{"A"});
  EXPECT_EQ(cn.TransactionLevel(), 0);
  EXPECT_EQ(ErrorOf([&] { cn.CommitTrans(); }), err::kNoTransaction);
}

// A transaction begun inside another is one more level of it, on every
// engine, whether begun as an object, by the connection or by a script.
TEST_P(TransactionObjects, NestedTransactionsAreLevelsOfTheOutermost) {
  {
    Transaction outer(cn);
    cn.Execute(Insert("A"));
    {
      Transaction inner(cn);
      EXPECT_EQ(cn.TransactionLevel(), 2);
      cn.Execute(Insert("B"));
      inner.Commit();
    }
    cn.Execute("BEGIN TRANSACTION\r" + Insert("C") + "\rCOMMIT TRANSACTION");
    cn.BeginTrans();
    cn.CommitTrans();
    EXPECT_EQ(cn.TransactionLevel(), 1);
    EXPECT_TRUE(Keys().empty());  // nothing written before the outermost commits
    outer.Commit();
  }
  EXPECT_EQ(Keys(), (Keyset{"A", "B", "C"}));

  // Any rollback undoes every level: the outer transaction learns it is over.
  Transaction outer(cn);
  cn.Execute(Insert("D"));
  { Transaction inner(cn); }
  EXPECT_FALSE(outer.Active());
  EXPECT_EQ(ErrorOf([&] { outer.Commit(); }), err::kTransactionAborted);
  EXPECT_EQ(Keys(), (Keyset{"A", "B", "C"}));
  EXPECT_EQ(cn.TransactionLevel(), 0);
}

TEST_P(TransactionObjects, SavepointsUndoOnlyTheWorkSinceThem) {
  EXPECT_EQ(ErrorOf([&] { Savepoint outside(cn); }), err::kNoTransaction);
  Transaction t(cn);
  cn.Execute(Insert("A"));
  {
    Savepoint s(cn);
    cn.Execute(Insert("B"));
    s.Release();
  }
  {
    Savepoint s(cn);
    cn.Execute(Insert("C"));
    {
      Savepoint inner(cn);
      cn.Execute(Insert("D"));
      inner.Release();
    }
    s.Rollback();
    EXPECT_FALSE(s.Active());
  }
  {
    Savepoint dropped(cn);
    cn.Execute(Insert("E"));
  }
  {
    Savepoint s(cn);
    cn.Execute(Insert("F"));
    {
      Savepoint inner(cn);
      cn.Execute(Insert("G"));
    }
    s.Release();
  }
  // A savepoint rolled back with the one around it is over too.
  {
    Savepoint s(cn);
    Savepoint inner(cn);
    s.Rollback();
    EXPECT_FALSE(inner.Active());
    EXPECT_EQ(ErrorOf([&] { inner.Release(); }), err::kTransactionAborted);
  }
  t.Commit();
  EXPECT_EQ(Keys(), (Keyset{"A", "B", "F"}));
}

// Whatever the refusal, alone or in a statement of several rows, only the
// refused statement is undone and the transaction goes on to its commit;
// no driver's silent recovery is involved (a text the server cannot parse
// took the whole transaction with it through the driver's own savepoint).
TEST_P(TransactionObjects, ARefusedStatementIsUndoneAloneAndTheTransactionGoesOn) {
  struct Case {
    const char* name;
    std::string row;  // the VALUES row the server refuses
  };
  const Case cases[] = {
      {"duplicate key", "('T','A','again')"},
      {"value too long", "('T','LONG','" + std::string(300, 'x') + "')"},
      {"null key", "('T',NULL,'x')"},
      {"text the server cannot parse", std::string("('T','NUL','a") + '\0' + "b')"},
      {"syntax", "('T','SYNTAX','x'"},
  };
  for (const Case& c : cases) {
    for (const bool block : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (block ? ", in a block" : ", alone"));
      base->exec("DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'T'");
      Transaction t(cn);
      cn.Execute(Insert("A"));
      const std::string values = block ? "('T','B','in the block')," + c.row : c.row;
      EXPECT_NE(ErrorOf([&] {
                  cn.Execute("INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES " + values);
                }),
                0);
      EXPECT_FALSE(cn.Errors().Empty());
      EXPECT_TRUE(t.Active());
      EXPECT_FALSE(cn.TransactionAborted());
      cn.Execute(Insert("Z"));
      t.Commit();
      EXPECT_EQ(Keys(), (Keyset{"A", "Z"}));
    }
  }
}

// A refusal that ends the transaction on the server (a trigger that rolls it
// back on the embedded engine, a session ended on the server) is known at
// once: the transaction is no longer active, its commit raises, nothing of
// it is stored.
TEST_P(TransactionObjects, ATransactionTheServerEndsIsKnownToHaveEnded) {
  if (motor() == Motor::Sqlite) {
    base->exec(
        "CREATE TRIGGER fin BEFORE INSERT ON TA_CONFIGURACION WHEN NEW.CLAVE = 'FIN' "
        "BEGIN SELECT RAISE(ROLLBACK, 'transaction ended'); END;");
  } else {
    base->exec(
        "CREATE FUNCTION fin_tx() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.CLAVE = 'FIN' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
        "RETURN NEW; END $$; "
        "CREATE TRIGGER fin BEFORE INSERT ON TA_CONFIGURACION FOR EACH ROW "
        "EXECUTE FUNCTION fin_tx()");
  }
  base->exec(Insert("KEPT"));
  for (const bool block : {false, true}) {
    SCOPED_TRACE(block ? "in a block" : "alone");
    Connection other;
    other.Open(base->connectionString());
    Transaction t(other);
    other.Execute("DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'T'");
    other.Execute(Insert("A"));
    EXPECT_NE(ErrorOf([&] {
                other.Execute(block ? "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES "
                                      "('T','B','x'),('T','FIN','x')"
                                    : Insert("FIN"));
              }),
              0);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(other.TransactionLevel(), 0);
    EXPECT_EQ(ErrorOf([&] { t.Commit(); }), err::kTransactionAborted);
    EXPECT_EQ(Keys(), Keyset{"KEPT"});
  }
}

// A commit the server refuses (a check deferred to the end) stores nothing,
// and the object says whether the server still holds the work: the embedded
// engine keeps the transaction open for a rollback, PostgreSQL has ended it.
TEST_P(TransactionObjects, ARefusedCommitStoresNothing) {
  if (motor() == Motor::Sqlite) {
    base->exec(
        "CREATE TABLE padre (y TEXT PRIMARY KEY);"
        "CREATE TABLE hijo (x TEXT REFERENCES padre(y) DEFERRABLE INITIALLY DEFERRED);"
        "CREATE TRIGGER diferido AFTER INSERT ON TA_CONFIGURACION WHEN NEW.CLAVE = 'MAL' "
        "BEGIN INSERT INTO hijo VALUES ('nadie'); END;");
  } else {
    base->exec(
        "CREATE FUNCTION rechazo_diferido() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.CLAVE = 'MAL' THEN RAISE EXCEPTION 'refused at commit'; END IF; "
        "RETURN NULL; END $$; "
        "CREATE CONSTRAINT TRIGGER diferido AFTER INSERT ON TA_CONFIGURACION "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION rechazo_diferido()");
  }
  base->exec(Insert("KEPT"));
  Transaction t(cn);
  cn.Execute("DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'T'");
  cn.Execute(Insert("MAL"));
  EXPECT_NE(ErrorOf([&] { t.Commit(); }), 0);
  EXPECT_FALSE(cn.Errors().Empty());
  EXPECT_EQ(t.Active(), motor() == Motor::Sqlite);
  EXPECT_EQ(t.Active(), cn.TransactionLevel() > 0);
  t.Rollback();
  EXPECT_EQ(cn.TransactionLevel(), 0);
  EXPECT_EQ(Keys(), Keyset{"KEPT"});
}

// One connection at a time holds a named lock, until its transaction ends
// however it ends; another waits for it at most its command time-out and is
// then refused with the lock time-out, its transaction left to roll back.
TEST_P(TransactionObjects, AnExclusiveLockIsHeldUntilTheTransactionEnds) {
  Connection other;
  other.Open(base->connectionString());
  other.SetCommandTimeout(1);
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    {
      Transaction tx(cn);
      cn.LockExclusive("lista");
      cn.Execute(Insert(commit ? "A" : "B"));
      {
        Transaction waiting(other);
        EXPECT_EQ(ErrorOf([&] { other.LockExclusive("lista"); }), err::kTimeout);
        ASSERT_FALSE(other.Errors().Empty());
        EXPECT_EQ(other.Errors().Item(0).nativeError, native::kLockTimeout);
      }
      EXPECT_EQ(other.TransactionLevel(), 0);
      if (commit) tx.Commit();
    }
    Transaction tx(other);
    EXPECT_EQ(ErrorOf([&] { other.LockExclusive("lista"); }), 0);
    other.Execute(Insert(commit ? "C" : "D"));
    tx.Commit();
  }
  EXPECT_EQ(Keys(), (Keyset{"A", "C", "D"}));
  EXPECT_EQ(ErrorOf([&] { cn.LockExclusive("lista"); }), err::kNoTransaction);
}

}  // namespace
}  // namespace ferolin::db
