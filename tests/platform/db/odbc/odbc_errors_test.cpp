// How driver diagnostics become the program's error numbers, for the two
// servers the ODBC engine meets: PostgreSQL in tests, SQL Server in the field.
#include "platform/db/odbc/odbc_errors.h"

#include <gtest/gtest.h>

namespace ferolin::db::odbc {
namespace {

// Each case pairs one driver record with the program number, the native number left on the output
// record and the lost-link flag that Classify should yield; for PostgreSQL the native number of a
// mapped state is replaced by SQL Server's, so 23505 becomes 2627, the same as the SQL Server
// primary key case below.
TEST(OdbcErrors, ClassifiesByServer) {
  struct Case {
    Dialect dialect;
    Diagnostic diagnostic;
    // number is checked both on the failure and on its only record; native is checked against the
    // output record, not the input one.
    long number, native;
    bool lost;
  };
  // 57014 maps to native 0 rather than the driver's 1, and 23503, 23514 and 23P01 all share 547,
  // so the mapping is by SQLSTATE and not one number per state.
  const Case cases[] = {
      // psqlODBC's native error is its own status (1), never the server's.
      {Dialect::PostgreSql, {"23505", 1, "duplicate key"}, err::kIntegrity, 2627, false},
      {Dialect::PostgreSql, {"23503", 1, "foreign key"}, err::kIntegrity, 547, false},
      {Dialect::PostgreSql, {"23514", 1, "check"}, err::kIntegrity, 547, false},
      {Dialect::PostgreSql, {"22001", 1, "too long"}, err::kDataOverflow, 8152, false},
      {Dialect::PostgreSql, {"23502", 1, "null value"}, err::kIntegrity, 515, false},
      {Dialect::PostgreSql, {"23P01", 1, "exclusion"}, err::kIntegrity, 547, false},
      {Dialect::PostgreSql, {"57014", 1, "canceling statement"}, err::kTimeout, 0, false},
      {Dialect::PostgreSql, {"55P03", 1, "lock timeout"}, err::kTimeout, 1222, false},
      {Dialect::PostgreSql, {"42601", 1, "syntax"}, err::kCommandText, 102, false},
      {Dialect::PostgreSql, {"42P01", 1, "no relation"}, err::kObjectNotFound, 208, false},
      {Dialect::PostgreSql, {"42703", 1, "no column"}, err::kCommandText, 207, false},
      {Dialect::PostgreSql, {"22P02", 1, "invalid input"}, err::kCommandText, 245, false},
      // A condition the program does not tell apart keeps the driver's number.
      {Dialect::PostgreSql, {"42501", 1, "permission denied"}, err::kCommandText, 1, false},
      {Dialect::PostgreSql, {"28P01", 1, "password"}, err::kUnspecified, 1, false},
      {Dialect::PostgreSql, {"08S01", 35, "connection lost"}, err::kUnspecified, 35, true},
      {Dialect::PostgreSql, {"57P01", 1, "terminating connection"}, err::kUnspecified, 1, true},
      // SQL Server's own numbers pass unchanged.
      {Dialect::SqlServer,
       {"23000", 2627, "Violation of PRIMARY KEY"},
       err::kIntegrity,
       2627,
       false},
      {Dialect::SqlServer,
       {"22001", 8152, "String or binary data"},
       err::kDataOverflow,
       8152,
       false},
      {Dialect::SqlServer, {"42S02", 208, "Invalid object name"}, err::kObjectNotFound, 208, false},
      {Dialect::SqlServer,
       {"23000", 515, "Cannot insert the value NULL"},
       err::kIntegrity,
       515,
       false},
      {Dialect::SqlServer,
       {"23000", 2601, "Cannot insert duplicate key row"},
       err::kIntegrity,
       2601,
       false},
      {Dialect::SqlServer, {"42000", 102, "Incorrect syntax"}, err::kCommandText, 102, false},
      {Dialect::SqlServer,
       {"08S01", 10054, "Communication link failure"},
       err::kUnspecified,
       10054,
       true},
  };
  // Each diagnostic goes in alone, so the failure's number and the record's number come from that
  // one record.
  for (const Case& c : cases) {
    EngineFailure f = Classify({c.diagnostic}, c.dialect);
    ASSERT_EQ(f.diagnostics.size(), 1u);
    // The trace names the SQLSTATE, since several cases share a number and would be
    // indistinguishable in a failure message.
    SCOPED_TRACE(c.diagnostic.sqlState);
    EXPECT_EQ(f.number, c.number);
    EXPECT_EQ(f.diagnostics[0].nativeError, c.native) << c.diagnostic.sqlState;
    EXPECT_EQ(f.diagnostics[0].number, c.number) << c.diagnostic.sqlState;
    EXPECT_EQ(f.connectionLost, c.lost) << c.diagnostic.sqlState;
    // The message passes through unchanged as the description under either dialect.
    EXPECT_EQ(f.diagnostics[0].description, c.diagnostic.message);
  }
}

// With several records the failure takes its number from the first; later records are kept in
// order, not dropped.
TEST(OdbcErrors, KeepsEveryRecordAndNamesTheFailureByTheFirst) {
  EngineFailure f = Classify({{"23000", 2627, "Violation of PRIMARY KEY constraint 'PK_X'."},
                              {"01000", 3621, "The statement has been terminated."}},
                             Dialect::SqlServer);
  ASSERT_EQ(f.diagnostics.size(), 2u);
  EXPECT_EQ(f.number, err::kIntegrity);
  EXPECT_EQ(f.diagnostics[1].nativeError, 3621);
  // The warning record with state 01000 carries kIntegrity too: every record gets the failure's
  // number, not one from its own state.
  EXPECT_EQ(f.diagnostics[1].number, err::kIntegrity);
  EXPECT_EQ(f.diagnostics[1].description, "The statement has been terminated.");

  // A lost link anywhere in the records makes the whole failure a lost link.
  f = Classify({{"HY000", 1, "could not send data"}, {"08S01", 35, "connection is dead"}},
               Dialect::PostgreSql);
  EXPECT_TRUE(f.connectionLost);
  // The number still comes from the first record's HY000, so kUnspecified; the lost-link flag is
  // set apart from the number.
  EXPECT_EQ(f.number, err::kUnspecified);

  // A failure the driver left without records still says so.
  f = Classify({}, Dialect::PostgreSql, err::kUnspecified);
  // With no records, the third argument supplies the number and Classify makes up one record.
  ASSERT_EQ(f.diagnostics.size(), 1u);
  EXPECT_FALSE(f.diagnostics[0].description.empty());
}

}  // namespace
}  // namespace ferolin::db::odbc
