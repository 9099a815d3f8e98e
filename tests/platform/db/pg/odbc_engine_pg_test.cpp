// The ODBC engine against a real PostgreSQL server through psqlODBC, reached
// the way the program reaches SQL Server: through db::Connection.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

using testing::PgBase;
using testing::PgConnectionString;
using testing::PgExec;
using testing::ReadPgServer;

// Each test gets cn opened through PgConnectionString() only after ResetPgDatabases has run, so
// every test starts from the reset databases.
class PgOdbc : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetPgDatabases();
    cn.Open(PgConnectionString());
  }

  // First column of the first row as text.
  std::string Scalar(const std::string& sql) {
    // Returns field 0 of the current row as text. A set that is not open records a failure, and a
    // closed or empty set yields "<no row>" instead of reading a field with no row under it, so
    // the caller's comparison fails with a readable value.
    auto rs = cn.Execute(sql);
    EXPECT_EQ(rs->State(), state::kOpen) << sql;
    if (rs->State() != state::kOpen || rs->Eof()) return "<no row>";
    return rs->Fields(std::size_t{0}).Text();
  }

  // The error a statement raises; fails the test when it succeeds.
  DbError Refused(const std::string& sql) {
    // Only DbError is caught, so other exceptions still reach the test. When the statement
    // succeeds, the failure is recorded and DbError(0, "") is returned, and its number 0 makes the
    // caller's checks on the error fail too.
    try {
      cn.Execute(sql);
    } catch (const DbError& e) {
      return e;
    }
    ADD_FAILURE() << "accepted: " << sql;
    return DbError(0, "");
  }

  Connection cn;
};

// Only level 2 undoes a refused statement alone; a string without the level
// leaves it to the driver, which the engine then connects again with it.
TEST(PsqlOdbcRollbackLevel, ReadFromTheCompletedString) {
  // Each pair is a completed connection string and the expected answer. The key matches in any
  // case, and only the value 7.4-2 gives true. In the last string, the Protocol=7.4-2 inside PWD's
  // value is not read as a key, so the real Protocol=7.4-1 decides.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"DSN=X;DATABASE=d;Protocol=7.4-2;UID=u", true},
      {"DSN=X;protocol=7.4-2", true},
      {"DSN=X;Protocol=7.4-1;UID=u", false},
      {"DSN=X;Protocol=7.4-0", false},
      {"DSN=X;Protocol=7.4;UID=u", false},
      {"DSN=X;UID=u", false},
      {"DSN=X;PWD=Protocol=7.4-2;Protocol=7.4-1", false},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(odbc::StatementRollback(text), expected) << text;
  }
}

TEST_F(PgOdbc, LearnsTheServerFromTheDriver) {
  // DbmsName and the dialect are checked after opening, and the default database is checked
  // against the one ReadPgServer() lists. A new connection must not be marked dead.
  EXPECT_EQ(cn.DbmsName(), "PostgreSQL");
  EXPECT_EQ(cn.engine().dialect(), Dialect::PostgreSql);
  EXPECT_EQ(cn.DefaultDatabase(), ReadPgServer().database);
  EXPECT_FALSE(cn.engine().IsDead());
}

// The data source name goes in lowercased, inside a SQLOLEDB-style string with a wrong UId and
// Pwd. The user and password arguments must replace them, which the read of current_user confirms.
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
      // "08" is the standard SQLSTATE class of connection exceptions, and both refused log-ins
      // expect it.
      EXPECT_EQ(bad.Errors().Item(0).sqlState.substr(0, 2), "08");
      EXPECT_NE(bad.Errors().Item(0).description.find(c.reason), std::string::npos)
          << bad.Errors().Item(0).description;
    }
    // Checked whether or not Open threw: a refused log-in leaves the connection closed.
    EXPECT_FALSE(bad.IsOpen());
  }
}

TEST_F(PgOdbc, ReadsEveryColumnTypeWithNullsAndDefinedSizes) {
  cn.Execute(
      "CREATE TEMP TABLE tipos (t VARCHAR(30), c CHAR(4), i INTEGER, s SMALLINT, b BIGINT, "
      "n NUMERIC(18,4), d DOUBLE PRECISION, f DATE, h TIMESTAMP, x TEXT, k CITEXT)");
  cn.Execute(
      "INSERT INTO tipos VALUES ('Ñandú café €', 'ab', 2147483647, -5, 9000000000, 1234.5678, "
      "0.25, '2019-12-31', '2020-01-02 03:04:05', 'largo', 'Clave')");
  cn.Execute(
      "INSERT INTO tipos VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, NULL)");
  // The client sorts NULL first, as SQL Server does: the row of values comes last.
  auto rs = cn.Execute("SELECT t, c, i, s, b, n, d, f, h, x, k FROM tipos ORDER BY i DESC");
  struct Col {
    const char* name;
    int type;
    long size;  // 0: not checked
    Value value;
  };
  // Type 0 and size 0 skip those checks, so TEXT and CITEXT are compared by value only. CHAR(4)
  // comes back padded as "ab  ", 9000000000 needs more than 32 bits, and the DATE column reads as
  // kDBDate at midnight.
  const Col cols[] = {
      {"t", type::kVarWChar, 30, Value::Text("Ñandú café €")},
      {"c", type::kWChar, 4, Value::Text("ab  ")},
      {"i", type::kInteger, 4, Value::Integer(2147483647)},
      {"s", type::kSmallInt, 2, Value::Integer(-5)},
      {"b", type::kBigInt, 8, Value::Integer(9000000000)},
      {"n", type::kNumeric, 19, Value::Real(1234.5678)},
      {"d", type::kDouble, 8, Value::Real(0.25)},
      {"f", type::kDBDate, 16, Value::Date(DateTime{2019, 12, 31, 0, 0, 0})},
      {"h", type::kDBTimeStamp, 16, Value::Date(DateTime{2020, 1, 2, 3, 4, 5})},
      {"x", 0, 0, Value::Text("largo")},
      {"k", 0, 0, Value::Text("Clave")},
  };
  ASSERT_FALSE(rs->Eof());
  for (const Col& c : cols) {
    Field f = rs->Fields(c.name);
    if (c.type != 0) {
      EXPECT_EQ(f.Type(), c.type) << c.name;
    }
    if (c.size != 0) {
      EXPECT_EQ(f.DefinedSize(), c.size) << c.name;
    }
    EXPECT_EQ(f.value(), c.value) << c.name << ": " << f.Text();
  }
  rs->MoveNext();
  ASSERT_FALSE(rs->Eof());
  for (const Col& c : cols) EXPECT_TRUE(rs->Fields(c.name).IsNull()) << c.name;
}

TEST_F(PgOdbc, ReadsTextLongerThanTheDriverDescribesWhole) {
  const std::string big(5000, 'q');
  // Longer than one piece of the cell-by-cell read, with characters outside ASCII.
  std::string huge;
  // In UTF-8, each of the 4000 steps with i % 3 == 0 adds "ñ" (2 bytes) and each of the other 8000
  // adds "€a" (4 bytes), so huge is 40000 bytes and 20000 characters.
  for (int i = 0; i < 12000; ++i) huge += i % 3 == 0 ? "ñ" : "€a";
  cn.Execute("INSERT INTO AUX_ERR (Proceso, sql) VALUES ('FEROLIN', '" + big + "')");
  cn.Execute("INSERT INTO AUX_ERR (Proceso, sql) VALUES ('FEROLIN', 'corto')");
  cn.Execute("INSERT INTO AUX_ERR (Proceso, sql) VALUES ('FEROLIN', '" + huge + "')");
  auto rs = cn.Execute("SELECT sql, Proceso FROM AUX_ERR ORDER BY ID");
  EXPECT_EQ(rs->Fields("sql").Text(), big);
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("sql").Text(), "corto");
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("sql").Text(), huge);
  // Computed text has no declared length and is read cell by cell.
  rs = cn.Execute("SELECT sql || '!' AS t FROM AUX_ERR ORDER BY ID");
  std::vector<std::string> read;
  for (; !rs->Eof(); rs->MoveNext()) read.push_back(rs->Fields("t").Text());
  EXPECT_EQ(read, (std::vector<std::string>{big + "!", "corto!", huge + "!"}));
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
    // Only multiples of 997 get a 3000-character largo, longer than its column is described. With
    // n = 3000 those are rows 997, 1994 and 2991; the shorter results have none.
    for (int n : {0, 1, 17, 3000}) {
      auto rs = c.Execute(
          "SELECT g, ('fila ' || g)::varchar(20) AS t, "
          "(CASE WHEN g % 997 = 0 THEN repeat('z', 3000) END)::citext AS largo "
          "FROM generate_series(1, " +
          std::to_string(n) + ") g ORDER BY g");
      EXPECT_EQ(rs->RecordCount(), n) << dsn;
      int expected = 1;
      for (; !rs->Eof(); rs->MoveNext(), ++expected) {
        // ASSERT stops at the first wrong row, so a shifted sequence gives one failure, not
        // thousands.
        ASSERT_EQ(rs->Fields("g").value(), Value::Integer(expected)) << dsn << " of " << n;
        ASSERT_EQ(rs->Fields("t").Text(), "fila " + std::to_string(expected)) << dsn;
        if (expected % 997 == 0) {
          ASSERT_EQ(rs->Fields("largo").Text(), std::string(3000, 'z'))
              << dsn << " row " << expected;
        } else {
          ASSERT_TRUE(rs->Fields("largo").IsNull()) << dsn << " row " << expected;
        }
      }
      // expected ends at n + 1 only if exactly n rows were read, in order.
      EXPECT_EQ(expected, n + 1) << dsn;
    }
  }
}

TEST_F(PgOdbc, AStatementLongerThanTheTimeOutIsCancelledAndTheConnectionGoesOn) {
  // A 1-second limit against a 10-second sleep: the statement is expected to fail with kTimeout
  // well before the sleep ends.
  cn.SetCommandTimeout(1);
  const auto start = std::chrono::steady_clock::now();
  DbError e = Refused("SELECT pg_sleep(10)");
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(e.number(), err::kTimeout) << e.description();
  // Under 5 seconds shows the statement was cancelled rather than waited out.
  EXPECT_LT(seconds, 5.0);
  // Unlike a lost connection, a timeout leaves the engine usable, as the next SELECT 1 shows.
  EXPECT_FALSE(cn.engine().IsDead());
  EXPECT_EQ(Scalar("SELECT 1"), "1");
}

TEST_F(PgOdbc, IsolationLevelReachesTheServer) {
  struct Case {
    int ado;
    const char* shown;
  };
  for (const Case& c : {Case{isolation::kReadUncommitted, "read uncommitted"},
                        Case{isolation::kSerializable, "serializable"},
                        Case{isolation::kReadCommitted, "read committed"}}) {
    // The level is set before BeginTrans, and each transaction is rolled back before the next
    // level is set, so SHOW reports the level of the transaction just begun.
    cn.SetIsolationLevel(c.ado);
    cn.BeginTrans();
    EXPECT_EQ(Scalar("SHOW transaction_isolation"), c.shown);
    cn.RollbackTrans();
  }
}

TEST_F(PgOdbc, SchemaRowsetsFindTablesAndColumnsWithoutRegardToCase) {
  // Empty restrictions filter nothing, and the third entry names the table. The name padded with
  // blanks finds nothing, while the same name unpadded finds a base table.
  auto tables = cn.OpenSchema(schema::kTables, {"", "", " ta_usuarios ", ""});
  EXPECT_TRUE(tables->Eof()) << "names are matched whole, blanks included";
  tables = cn.OpenSchema(schema::kTables, {"", "", "ta_usuarios", ""});
  ASSERT_FALSE(tables->Eof());
  EXPECT_EQ(tables->Fields("TABLE_TYPE").Text(), "TABLE");
  tables = cn.OpenSchema(schema::kTables, {"", "", "SS_MA_CUENTAS", ""});
  ASSERT_FALSE(tables->Eof());
  EXPECT_EQ(tables->Fields("TABLE_TYPE").Text(), "VIEW");
  // "_" is no wildcard: only the table of that exact name.
  tables = cn.OpenSchema(schema::kTables, {"", "", "TA_USUARIOX", ""});
  EXPECT_TRUE(tables->Eof());

  // For kColumns the fourth entry restricts the column: "codigo" in lowercase finds exactly one
  // column, at ordinal position 1.
  auto columns = cn.OpenSchema(schema::kColumns, {"", "", "MA_CUENTAS", "codigo"});
  ASSERT_FALSE(columns->Eof());
  EXPECT_EQ(columns->Fields("ORDINAL_POSITION").value().ToNumber(), 1);
  EXPECT_EQ(columns->RecordCount(), 1);
  columns = cn.OpenSchema(schema::kColumns, {"", "", "TA_CONFIGURACION", ""});
  // With no column restriction, every column of the table comes back: five for TA_CONFIGURACION.
  EXPECT_EQ(columns->RecordCount(), 5);
}

TEST_F(PgOdbc, ALostConnectionRaisesTheUnspecifiedFailureAndIsDead) {
  // The connection's own backend is terminated from a separate Principal connection, so the next
  // statement on cn meets a dropped session.
  const std::string pid = Scalar("SELECT pg_backend_pid()");
  PgExec(PgBase::Principal, "SELECT pg_terminate_backend(" + pid + ")");
  DbError e = Refused("SELECT 1");
  EXPECT_EQ(e.number(), err::kUnspecified);
  ASSERT_GE(cn.Errors().Count(), 1u);
  EXPECT_FALSE(cn.Errors().Item(0).description.empty());
  // Unlike the timeout, this failure must leave the engine marked dead.
  EXPECT_TRUE(cn.engine().IsDead());
}

TEST_F(PgOdbc, TheStatisticsDatabaseOpensWithItsOwnLogIn) {
  Connection stats;
  stats.Open(PgConnectionString(PgBase::Estadisticas));
  stats.SetDefaultDatabase(ReadPgServer().statsDatabase);  // already there
  EXPECT_EQ(stats.DefaultDatabase(), ReadPgServer().statsDatabase);
  stats.Execute(
      "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('BaseDeDatos', 'TIMEOUT', '90')");
  // The row was written with CLAVE 'TIMEOUT' and is read back with 'TimeOut', so the match is
  // expected to ignore case on this database too.
  auto rs = stats.Execute("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields("VALOR").Text(), "90");
  // The main log-in has no right on the statistics database.
  Connection wrong;
  const auto s = ReadPgServer();
  EXPECT_THROW(wrong.Open("PROVIDER=SQLOLEDB;Server=" + s.dsn + ";Database=" + s.statsDatabase +
                          ";UId=" + s.user + ";Pwd=" + s.password + ";"),
               DbError);
}

// Statements as the program writes them, in SQL Server's dialect, through the
// client's adapter onto PostgreSQL.
TEST_F(PgOdbc, TheProgramsStatementsRunAsWritten) {
  // Three statements run in one Execute, separated by semicolons. CODIGO ' ab12 ' keeps its blanks
  // and the key 'FEROLIN_1002 ' keeps a trailing blank, and the cases below must match both.
  cn.Execute(
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES (' ab12 ', 'Cuenta Uno');"
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1002', NULL);"
      "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('FEROLIN','FEROLIN_1002 ','x')");
  struct Case {
    std::string tsql, expected;
  };
  // Each case uses a SQL Server construct and reads the first column of the first row. 'AB12'
  // finding ' ab12 ' and 'ferolin_1002 ' finding 'FEROLIN_1002 ' show that comparisons ignore
  // case.
  const Case cases[] = {
      {"SELECT * FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) = 'AB12'", " ab12 "},
      {"SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = "
       "'ferolin_1002 '",
       "x"},
      {"Select TOP 1 CODIGO from MA_CUENTAS  with(nolock) ORDER BY CODIGO DESC", "1002"},
      {"SELECT TOP 100 PERCENT CODIGO FROM dbo.MA_CUENTAS ORDER BY CODIGO", " ab12 "},
      {"SELECT LEN(CODIGO) FROM MA_CUENTAS WHERE CODIGO = '1002'", "4"},
      {"SELECT ISNULL(DESCRIPCION, 'sin') FROM [MA_CUENTAS] WHERE CODIGO = '1002'", "sin"},
      {"SELECT count(*) FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = "
       "TA_MENU.Clave WHERE (TA_TAREAS.USUARIO = 'X') AND (TA_MENU.Proceso LIKE '%FEROLIN%')",
       "0"},
  };
  for (const Case& c : cases) {
    // A DbError in one case is recorded with its description, and the loop goes on to the next
    // statement.
    try {
      EXPECT_EQ(Scalar(c.tsql), c.expected) << c.tsql;
    } catch (const DbError& e) {
      ADD_FAILURE() << c.tsql << "\n" << e.description();
    }
  }
  // -1 is a value the count cannot have, so an Execute that never sets affected fails the check.
  long affected = -1;
  cn.Execute("delete ta_configuracion where grupo = 'FEROLIN'", &affected);
  EXPECT_EQ(affected, 1);
  // A count of 0 means the row just deleted was the table's only row.
  EXPECT_EQ(Scalar("SELECT count(*) FROM TA_CONFIGURACION"), "0");
}

}  // namespace
}  // namespace ferolin::db
