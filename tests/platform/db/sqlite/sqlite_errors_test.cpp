// How SQLite's result codes become the program's numbers, for the codes a
// test database does not readily give (a locked file, a damaged disk).
#include "platform/db/sqlite/sqlite_errors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace ferolin::db::sqlite {
namespace {

// Each case feeds Classify a result code and a message, and the message decides where the code
// alone does not. A CHECK named len_ becomes kDataOverflow 8152, other CHECKs integrity 547.
// SQLITE_ERROR splits into missing object (208), no active transaction (3903), and otherwise
// kCommandText with the SQLite code kept as native.
TEST(SqliteErrors, ClassifiesByResultCodeAndMessage) {
  struct Case {
    int code;
    const char* message;
    long number, native;
    const char* sqlState;
    bool lost;
  };
  // SQLITE_BUSY_SNAPSHOT classifies as SQLITE_BUSY does. connectionLost is true only for the read
  // I/O error, the malformed image and the non-database file, and not for a full disk.
  const Case cases[] = {
      {SQLITE_BUSY, "database is locked", err::kTimeout, 1222, "HYT00", false},
      {SQLITE_BUSY_SNAPSHOT, "database is locked", err::kTimeout, 1222, "HYT00", false},
      {SQLITE_LOCKED_SHAREDCACHE, "table is locked", err::kTimeout, 1222, "HYT00", false},
      {SQLITE_CONSTRAINT_TRIGGER, "no", err::kIntegrity, 547, "23000", false},
      {SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: T.A", err::kIntegrity, 515, "23000",
       false},
      {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: len_T_A", err::kDataOverflow, 8152,
       "22001", false},
      {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: positivo", err::kIntegrity, 547, "23000",
       false},
      {SQLITE_MISMATCH, "datatype mismatch", err::kCommandText, 245, "22018", false},
      {SQLITE_ERROR, "no such view: V", err::kObjectNotFound, 208, "42S02", false},
      {SQLITE_ERROR, "cannot rollback - no transaction is active", err::kCommandText, 3903, "25000",
       false},
      {SQLITE_ERROR, "unrecognized token: \"'10\"", err::kCommandText, SQLITE_ERROR, "42000",
       false},
      {SQLITE_TOOBIG, "string or blob too big", err::kCommandText, SQLITE_TOOBIG, "42000", false},
      {SQLITE_IOERR_READ, "disk I/O error", err::kUnspecified, SQLITE_IOERR_READ, "HY000", true},
      {SQLITE_CORRUPT, "database disk image is malformed", err::kUnspecified, SQLITE_CORRUPT,
       "HY000", true},
      {SQLITE_NOTADB, "file is not a database", err::kUnspecified, SQLITE_NOTADB, "HY000", true},
      {SQLITE_FULL, "database or disk is full", err::kUnspecified, SQLITE_FULL, "HY000", false},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE prints the message with any failure, so the failing case can be found in the
    // table.
    SCOPED_TRACE(c.message);
    const EngineFailure f = Classify(c.code, c.message);
    EXPECT_EQ(f.number, c.number);
    EXPECT_EQ(f.connectionLost, c.lost);
    // Each failure carries exactly one diagnostic, with the same number as the failure itself and
    // kSource as its source.
    ASSERT_EQ(f.diagnostics.size(), 1u);
    EXPECT_EQ(f.diagnostics[0].number, c.number);
    EXPECT_EQ(f.diagnostics[0].nativeError, c.native);
    EXPECT_EQ(f.diagnostics[0].sqlState, c.sqlState);
    EXPECT_EQ(f.diagnostics[0].source, kSource);
  }
}

// Where the engine's message does not say it SQL Server's way, the
// description does, with the engine's message in parentheses.
TEST(SqliteErrors, DescribesInSqlServersWords) {
  struct Case {
    int code;
    const char* message;
    const char* description;
  };
  const Case cases[] = {
      {SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: T.A",
       "Violation of PRIMARY KEY or UNIQUE constraint. Cannot insert duplicate key (UNIQUE "
       "constraint failed: T.A)."},
      {SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: T.A",
       "Cannot insert the value NULL into a column that does not allow nulls (NOT NULL "
       "constraint failed: T.A)."},
      {SQLITE_INTERRUPT, "interrupted", "Query timeout expired"},
      {SQLITE_ERROR, "near \"SELEC\": syntax error", "near \"SELEC\": syntax error"},
  };
  for (const Case& c : cases) {
    // SQLITE_INTERRUPT's message is replaced outright, the constraint messages are kept in
    // parentheses after SQL Server's sentence, and a syntax error passes through unchanged.
    EXPECT_EQ(Classify(c.code, c.message).diagnostics[0].description, c.description);
  }
}

}  // namespace
}  // namespace ferolin::db::sqlite
