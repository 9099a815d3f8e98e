// What only the ODBC engine has, against a real PostgreSQL server through
// psqlODBC: data source names, log-ins, the driver's statement rollback and
// its blocks of rows. What every engine shares is tested in
// tests/platform/db on each engine.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/errors.h"
#include "platform/db/odbc/odbc_engine.h"
#include "platform/db/recordset.h"
#include "tests/support/pg_fixture.h"

namespace ferolin::db {
namespace {

using testing::PgConnectionString;
using testing::ReadPgServer;

class PgOdbc : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetPgDatabases();
    cn.Open(PgConnectionString());
  }

  Connection cn;
};

// The level the driver was given; a string without one leaves it to the
// driver, which the engine then connects again with level 0.
TEST(PsqlOdbcRollbackLevel, ReadFromTheCompletedString) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"DSN=X;DATABASE=d;Protocol=7.4-0;UID=u", 0},
      {"DSN=X;protocol=7.4-0", 0},
      {"DSN=X;Protocol=7.4-1;UID=u", 1},
      {"DSN=X;Protocol=7.4-2", 2},
      {"DSN=X;Protocol=7.4;UID=u", -1},
      {"DSN=X;UID=u", -1},
      {"DSN=X;PWD=Protocol=7.4-0;Protocol=7.4-1", 1},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(odbc::RollbackLevel(text), expected) << text;
  }
}

TEST_F(PgOdbc, OpensByDataSourceNameInAnyCaseAndWithArgumentsOverTheString) {
  const auto s = ReadPgServer();
  std::string lowered = s.dsn;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Connection other;
  other.Open(
      "PROVIDER=SQLOLEDB;Server=" + lowered + ";Database=" + s.database + ";UId=nadie;Pwd=malo;",
      s.user, s.password);
  EXPECT_TRUE(other.IsOpen());
  auto rs = other.Execute("SELECT current_user");
  EXPECT_EQ(rs->Fields(std::size_t{0}).Text(), s.user);
}

TEST_F(PgOdbc, RefusedLogInsRaiseTheUnspecifiedFailureWithTheServersReason) {
  const auto s = ReadPgServer();
  struct Case {
    std::string connectionString, reason;
  };
  const Case cases[] = {
      // Wrong password on the data source.
      {"PROVIDER=SQLOLEDB;Server=" + s.dsn + ";Database=" + s.database + ";UId=" + s.user +
           ";Pwd=incorrecta;",
       "password authentication failed"},
      // No data source of that name: the configured driver on the default port, where no
      // server listens.
      {"PROVIDER=SQLOLEDB;Server=127.0.0.1;Database=" + s.database + ";UId=" + s.user +
           ";Pwd=" + s.password + ";",
       "port 5432"},
  };
  for (const Case& c : cases) {
    Connection bad;
    try {
      bad.Open(c.connectionString);
      ADD_FAILURE() << "opened: " << c.connectionString;
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), err::kUnspecified);
      ASSERT_GE(bad.Errors().Count(), 1u);
      EXPECT_EQ(bad.Errors().Item(0).sqlState.substr(0, 2), "08");
      EXPECT_NE(bad.Errors().Item(0).description.find(c.reason), std::string::npos)
          << bad.Errors().Item(0).description;
    }
    EXPECT_FALSE(bad.IsOpen());
  }
}

// The server's own text types, which the embedded engine does not have.
TEST_F(PgOdbc, ReadsTheServersOwnTextTypes) {
  cn.Execute("CREATE TEMP TABLE textos (n INTEGER, x TEXT, k CITEXT)");
  cn.Execute("INSERT INTO textos VALUES (1, 'largo', 'Clave')");
  cn.Execute("INSERT INTO textos VALUES (2, NULL, NULL)");
  auto rs = cn.Execute("SELECT x, k FROM textos ORDER BY n");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields("x").value(), Value::Text("largo"));
  EXPECT_EQ(rs->Fields("k").value(), Value::Text("Clave"));
  rs->MoveNext();
  ASSERT_FALSE(rs->Eof());
  EXPECT_TRUE(rs->Fields("x").IsNull());
  EXPECT_TRUE(rs->Fields("k").IsNull());
}

// Rows come in blocks sized by the result: none, one, a few, and more than
// the largest block; through a data source that streams them through a
// cursor the driver cannot tell the size and the blocks grow. A cell longer
// than its column was described comes whole from any block.
TEST_F(PgOdbc, ReadsEveryRowInOrderWhateverTheBlockSize) {
  const auto s = ReadPgServer();
  for (const std::string& dsn : {s.dsn, s.cursorDsn}) {
    Connection c;
    c.Open("PROVIDER=SQLOLEDB;Server=" + dsn + ";Database=" + s.database + ";UId=" + s.user +
           ";Pwd=" + s.password + ";");
    for (int n : {0, 1, 17, 3000}) {
      auto rs = c.Execute(
          "SELECT g, ('fila ' || g)::varchar(20) AS t, "
          "(CASE WHEN g % 997 = 0 THEN repeat('z', 3000) END)::citext AS largo "
          "FROM generate_series(1, " +
          std::to_string(n) + ") g ORDER BY g");
      EXPECT_EQ(rs->RecordCount(), n) << dsn;
      int expected = 1;
      for (; !rs->Eof(); rs->MoveNext(), ++expected) {
        ASSERT_EQ(rs->Fields("g").value(), Value::Integer(expected)) << dsn << " of " << n;
        ASSERT_EQ(rs->Fields("t").Text(), "fila " + std::to_string(expected)) << dsn;
        if (expected % 997 == 0) {
          ASSERT_EQ(rs->Fields("largo").Text(), std::string(3000, 'z'))
              << dsn << " row " << expected;
        } else {
          ASSERT_TRUE(rs->Fields("largo").IsNull()) << dsn << " row " << expected;
        }
      }
      EXPECT_EQ(expected, n + 1) << dsn;
    }
  }
}

// Each database has its own log-in: the main one has no right on the
// statistics database.
TEST_F(PgOdbc, TheMainLogInCannotOpenTheStatisticsDatabase) {
  Connection wrong;
  const auto s = ReadPgServer();
  EXPECT_THROW(wrong.Open("PROVIDER=SQLOLEDB;Server=" + s.dsn + ";Database=" + s.statsDatabase +
                          ";UId=" + s.user + ";Pwd=" + s.password + ";"),
               DbError);
  EXPECT_FALSE(wrong.IsOpen());
}

}  // namespace
}  // namespace ferolin::db
