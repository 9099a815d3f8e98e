/*
 * Tests the database client, which takes statements in SQL Server's dialect and runs them on an
 * embedded SQLite file or a PostgreSQL server. EmbeddedFiles covers only the embedded engine's
 * file handling. Connections, Transactions and ScriptTransactionsInsideBeginTrans run each test
 * once per engine through FEROLIN_EN_CADA_MOTOR, each starting with an open connection cn on a
 * base whose MA_CUENTAS holds three rows. Tests drive the connection, then check the error number
 * that ErrorOf catches, the provider error collection and, through Count and Scalar, what the
 * tables hold afterwards.
 */
#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/recordset.h"
#include "platform/os/environment.h"
#include "tests/platform/db/db_fixture.h"
#include "tests/platform/db/engine_fixture.h"

namespace ferolin::db {
namespace {

using dbtest::ErrorOf;
using ferolin::testing::BaseDePrueba;

// Opens a recordset on the statement and reads the first field of its first row as a number; meant
// for single-value COUNT statements.
long CountOf(Connection& cn, const std::string& sql) {
  Recordset rs;
  rs.Open(sql, cn);
  return static_cast<long>(rs.Fields(0).value().ToNumber());
}

// What only the embedded engine has: database files, found by the provider
// string in the data folder or named by it.
class EmbeddedFiles : public dbtest::DbTest {};

// Server-style strings naming a server called sqlite, in any case and with blanks around values,
// and Jet strings naming the file path have to reach the same three-row test database.
TEST_F(EmbeddedFiles, ProviderStringsReachTheirFiles) {
  const std::string jet = "Data Source =" + DbPath() + ";User Id=admin;Password=;";
  const std::string strings[] = {
      "PROVIDER=SQLOLEDB;Server=sqlite;Database =TEST;UId=sa;Pwd=;",
      "Provider=sqloledb;server= SQLite ;database=TEST",
      "PROVIDER=Microsoft.Jet.OLEDB.4.0;" + jet,
      "PROVIDER=Microsoft.Jet.OLEDB.3.51;" + jet,
  };
  // A fresh Connection per string, so no state carries from one provider string to the next.
  for (const std::string& s : strings) {
    Connection c;
    c.Open(s);
    EXPECT_EQ(CountOf(c, "SELECT COUNT(*) FROM MA_CUENTAS"), 3) << s;
  }
}

TEST_F(EmbeddedFiles, DataFolderDefaultsToDatosInTheProgramFolder) {
  // With FEROLIN_DATOS unset, the data folder is the datos folder under the program folder, set
  // just below.
  unsetenv("FEROLIN_DATOS");
  ferolin::testing::TempFolder program;
  std::filesystem::create_directory(program.file("datos"));
  dbtest::RunOnFile(program.file("datos/DEMO.db").string(), "CREATE TABLE T (A INT);");
  os::SetProgramFolder(program.withSlash());
  Connection c;
  c.Open(LocalString("DEMO"));
  os::SetProgramFolder("");
  EXPECT_EQ(CountOf(c, "SELECT COUNT(*) FROM T"), 0);
}

// The database name is the program's to give: any name is taken.
TEST_F(EmbeddedFiles, TheDefaultDatabaseIsTheNameTheProgramSets) {
  OpenTest();
  // Any name is accepted and reported back, and queries still reach the same file.
  cn.SetDefaultDatabase("GESTION");
  EXPECT_EQ(cn.DefaultDatabase(), "GESTION");
  EXPECT_EQ(CountOf(cn, "SELECT COUNT(*) FROM MA_CUENTAS"), 3);
}

struct OpenFailure {
  std::string connectionString;
  long number;
  std::string sqlState;
  std::string mentions;
};

TEST_F(EmbeddedFiles, FailedOpensReportAndCreateNothing) {
  // ROTO.db exists but holds plain text, so it fails as a damaged file (HY000) rather than as a
  // missing one.
  std::ofstream(folder.file("ROTO.db")) << "this is not a database file at all, not even close";
  // Each case has to fail with the unspecified number and exactly one provider error whose state
  // and description match: a missing file, a server string naming no database, a missing Jet file,
  // a file that is no database, and a name climbing out of the data folder with ../.
  const OpenFailure cases[] = {
      {LocalString("NOPE"), err::kUnspecified, "42000", "NOPE.db"},
      {"PROVIDER=SQLOLEDB;Server=SQLITE;", err::kUnspecified, "42000", "no database"},
      {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + folder.file("x.mdb").string() + ";",
       err::kUnspecified, "3024", "x.mdb"},
      {LocalString("ROTO"), err::kUnspecified, "HY000", "ROTO.db"},
      {LocalString("../" + folder.path().filename().string() + "/TEST"), err::kUnspecified, "42000",
       "not a database name"},
  };
  for (const OpenFailure& c : cases) {
    Connection con;
    try {
      con.Open(c.connectionString);
      ADD_FAILURE() << "opened " << c.connectionString;
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), c.number) << c.connectionString;
      ASSERT_EQ(con.Errors().Count(), 1u) << c.connectionString;
      EXPECT_EQ(con.Errors().Item(0).sqlState, c.sqlState);
      EXPECT_NE(con.Errors().Item(0).description.find(c.mentions), std::string::npos)
          << con.Errors().Item(0).description;
    }
    EXPECT_FALSE(con.IsOpen());
  }
  // A failed open must not leave behind the files it looked for.
  EXPECT_FALSE(std::filesystem::exists(folder.file("NOPE.db")));
  EXPECT_FALSE(std::filesystem::exists(folder.file("x.mdb")));

  Connection unknown;
  // An unknown provider name gets its own number, not the unspecified one.
  EXPECT_EQ(ErrorOf([&] { unknown.Open("PROVIDER=Nada.1;Data Source=x;"); }),
            err::kProviderNotFound);
}

// The client on every engine: the same calls, the same answers.
class Connections : public dbtest::OnEachEngine {
 protected:
  // True on SQLite and false on PostgreSQL, the two engines whose answers differ below.
  bool Embedded() const { return motor() == dbtest::Motor::Sqlite; }
};
FEROLIN_EN_CADA_MOTOR(Connections);

TEST_P(Connections, OpenAndCloseFollowTheObjectState) {
  Connection c;
  EXPECT_FALSE(c.IsOpen());
  // Before Open, Close reports a closed object, while every use of the link, engine() included,
  // reports an unusable connection.
  EXPECT_EQ(ErrorOf([&] { c.Close(); }), err::kClosedObject);
  EXPECT_EQ(ErrorOf([&] { c.Execute("SELECT 1"); }), err::kConnectionUnusable);
  EXPECT_EQ(ErrorOf([&] { c.BeginTrans(); }), err::kConnectionUnusable);
  EXPECT_EQ(ErrorOf([&] { c.OpenSchema(schema::kTables); }), err::kConnectionUnusable);
  EXPECT_EQ(ErrorOf([&] { c.engine(); }), err::kConnectionUnusable);

  c.Open(base->connectionString());
  EXPECT_TRUE(c.IsOpen());
  // The engine learns what it talks to from the driver.
  EXPECT_EQ(c.DbmsName(), Embedded() ? "SQLite" : "PostgreSQL");
  EXPECT_EQ(c.engine().dialect(), Embedded() ? Dialect::Sqlite : Dialect::PostgreSql);
  EXPECT_EQ(c.ConnectionString(), base->connectionString());
  EXPECT_EQ(c.DefaultDatabase(), base->baseDeDatos());
  EXPECT_FALSE(c.engine().IsDead());
  // A second Open on an open connection is refused and leaves it open.
  EXPECT_EQ(ErrorOf([&] { c.Open(base->connectionString()); }), err::kAlreadyOpen);
  EXPECT_TRUE(c.IsOpen());
  c.Close();
  EXPECT_FALSE(c.IsOpen());
  // A closed connection keeps its string and object, so Open can be called on it again.
  c.Open(base->connectionString());  // a closed connection opens again
  EXPECT_TRUE(c.IsOpen());
}

TEST_P(Connections, AnUnknownDatabaseIsRefusedWithTheReason) {
  Connection c;
  const std::string text = "PROVIDER=SQLOLEDB;Server=" + base->servidor() +
                           ";Database=NOEXISTE;UId=" + base->usuario() + ";Pwd=" + base->clave() +
                           ";";
  // The same string shape as the real one with only the database changed fails on both engines,
  // and the description names the database asked for.
  EXPECT_EQ(ErrorOf([&] { c.Open(text); }), err::kUnspecified);
  ASSERT_EQ(c.Errors().Count(), 1u);
  EXPECT_EQ(c.Errors().Item(0).number, err::kUnspecified);
  EXPECT_NE(c.Errors().Item(0).description.find("NOEXISTE"), std::string::npos)
      << c.Errors().Item(0).description;
  EXPECT_FALSE(c.IsOpen());
}

// A refused statement raises the number the program tells apart, with SQL
// Server's native number whatever the engine, and leaves exactly its own
// diagnostics in the collection. The description is the engine's, without
// the statement, which travels apart.
TEST_P(Connections, RefusedStatementsCarrySqlServersNumbers) {
  // The setup leaves one padre row and one TA_CONFIGURACION row whose key ends in a blank, so key,
  // foreign-key and check cases below have something to conflict with.
  cn.Execute("CREATE TEMP TABLE padre (id INTEGER PRIMARY KEY)");
  cn.Execute(
      "CREATE TEMP TABLE hijo (id INTEGER REFERENCES padre(id), importe REAL CHECK (importe <> "
      "0))");
  cn.Execute("INSERT INTO padre VALUES (1)");
  cn.Execute("INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('FEROLIN','FEROLIN_1 ','a')");
  const bool embedded = motor() == dbtest::Motor::Sqlite;
  struct Case {
    std::string sql;
    long number, native;
    const char* sqliteState;
    const char* pgState;   // nullptr: the server takes the statement
    std::string ran = "";  // the statement as the engine ran it, when the adapter changed it
  };
  // Each case gives the statement, the client's number, SQL Server's native number, the SQLSTATE
  // on each engine and, where the adapter rewrote it, the text it ran. The second row differs from
  // the stored one only by the case of GRUPO and still collides; the fifty-one-character key is
  // too long for CLAVE.
  const Case cases[] = {
      // Keys compare without case, as on the suite's server.
      {"INSERT INTO MA_CUENTAS (CODIGO) VALUES ('ABC')", err::kIntegrity, native::kDuplicateKey,
       "23000", "23505"},
      {"INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('ferolin','FEROLIN_1 ','b')",
       err::kIntegrity, native::kDuplicateKey, "23000", "23505",
       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('ferolin', 'FEROLIN_1 ', 'b')"},
      {"INSERT INTO hijo VALUES (7, 1)", err::kIntegrity, native::kConstraintConflict, "23000",
       "23503"},
      {"INSERT INTO hijo VALUES (1, 0)", err::kIntegrity, native::kConstraintConflict, "23000",
       "23514"},
      {"INSERT INTO TA_CONFIGURACION (GRUPO) VALUES ('G')", err::kIntegrity,
       native::kNullNotAllowed, "23000", "23502"},
      {"INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('FEROLIN','" +
           std::string(51, 'x') + "','c')",
       err::kDataOverflow, native::kValueTooLong, "22001", "22001",
       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('FEROLIN', '" +
           std::string(51, 'x') + "', 'c')"},
      {"SELECT * FROM NO_EXISTE", err::kObjectNotFound, native::kObjectNotFound, "42S02", "42P01"},
      {"SELECT NADA FROM MA_CUENTAS", err::kCommandText, native::kColumnNotFound, "42S22", "42703"},
      {"SELEC 1", err::kCommandText, native::kSyntax, "42000", "42601"},
      // The client refuses a COMMIT without a transaction on every engine
      // (PostgreSQL itself only warns).
      {"COMMIT TRANSACTION", err::kCommandText, native::kCommitWithoutBegin, "25000", "25000",
       "COMMIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // A case with no PostgreSQL state runs there as accepted: it has to succeed and leave the
    // collection empty.
    if (!embedded && c.pgState == nullptr) {
      cn.Execute(c.sql);
      EXPECT_TRUE(cn.Errors().Empty());
      continue;
    }
    // The error is copied out of the catch so the checks run on it with the collection still as
    // the failure left it.
    std::optional<DbError> e;
    try {
      cn.Execute(c.sql);
    } catch (const DbError& raised) {
      e = raised;
    }
    ASSERT_TRUE(e.has_value()) << "accepted";
    EXPECT_EQ(e->number(), c.number);
    ASSERT_EQ(cn.Errors().Count(), 1u);
    const ProviderError& first = cn.Errors().Item(0);
    EXPECT_EQ(first.nativeError, c.native);
    EXPECT_EQ(first.sqlState, embedded ? c.sqliteState : c.pgState) << first.description;
    EXPECT_EQ(first.number, c.number);
    EXPECT_FALSE(first.description.empty());
    EXPECT_EQ(e->description(), first.description);
    // The raised error carries the statement, the rewritten text where there is one; the
    // description must not contain it, except for the COMMIT case, whose description names the
    // statement itself.
    EXPECT_EQ(e->statement(), c.ran.empty() ? c.sql : c.ran);
    // SQL Server's own words name the COMMIT statement.
    if (c.native != native::kCommitWithoutBegin) {
      EXPECT_EQ(first.description.find(c.sql), std::string::npos) << first.description;
    }
    EXPECT_FALSE(cn.engine().IsDead());
    // The next statement that works leaves no error behind.
    cn.Execute("SELECT 1");
    EXPECT_TRUE(cn.Errors().Empty());
  }
  // After all cases only the setup rows remain: no refused statement wrote anything.
  EXPECT_EQ(Scalar("SELECT VALOR FROM TA_CONFIGURACION"), "a");
  EXPECT_EQ(Count("TA_CONFIGURACION"), 1);
  EXPECT_EQ(Count("hijo"), 0);
  EXPECT_EQ(Count("MA_CUENTAS"), 3);
}

// A link that breaks under an open connection (the server ends the
// session; the database file is overwritten) raises the unspecified failure
// with the provider's error, and the engine knows it is dead.
TEST_P(Connections, ALostLinkRaisesTheUnspecifiedFailureAndIsDead) {
  EXPECT_EQ(Count("MA_CUENTAS"), 3);
  CutTheLink();
  // The cut is not noticed until the next statement, which reports it with a nonzero native
  // number.
  EXPECT_EQ(ErrorOf([&] { cn.Execute("SELECT COUNT(*) FROM MA_CUENTAS"); }), err::kUnspecified);
  ASSERT_EQ(cn.Errors().Count(), 1u);
  EXPECT_FALSE(cn.Errors().Item(0).description.empty());
  EXPECT_NE(cn.Errors().Item(0).nativeError, 0);
  EXPECT_TRUE(cn.engine().IsDead());
  // The connection can still be closed. The server takes a new session; an
  // overwritten file stays unusable.
  cn.Close();
  EXPECT_FALSE(cn.IsOpen());
  // Reopening succeeds (0) on the server and fails again on the overwritten file.
  EXPECT_EQ(ErrorOf([&] { cn.Open(base->connectionString()); }),
            Embedded() ? err::kUnspecified : 0);
}

TEST_P(Connections, ALongStatementIsCancelledAtTheCommandTimeoutAndTheConnectionGoesOn) {
  // The default command timeout is 30 seconds; with 1 second set, finishing in under 5 shows the
  // statement was cancelled, not run to its end.
  EXPECT_EQ(cn.CommandTimeout(), 30);
  cn.SetCommandTimeout(1);
  const auto start = std::chrono::steady_clock::now();
  const long number = ErrorOf([&] {
    // Both statements run far longer than one second: a recursive count to a billion on SQLite,
    // pg_sleep(10) on the server.
    cn.Execute(Embedded() ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 1000000000) SELECT COUNT(*) FROM n"
                          : "SELECT pg_sleep(10)");
  });
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(number, err::kTimeout);
  EXPECT_LT(seconds.count(), 5);
  ASSERT_EQ(cn.Errors().Count(), 1u);
  // The cancel has an engine-specific SQLSTATE and no native number, and the engine is not treated
  // as dead.
  EXPECT_EQ(cn.Errors().Item(0).sqlState, Embedded() ? "HYT00" : "57014");
  EXPECT_EQ(cn.Errors().Item(0).nativeError, 0);
  EXPECT_FALSE(cn.engine().IsDead());
  // The connection is still good, and 0 means no limit.
  cn.SetCommandTimeout(0);
  EXPECT_EQ(Count("MA_CUENTAS"), 3);
  // A negative timeout is refused.
  EXPECT_EQ(ErrorOf([&] { cn.SetCommandTimeout(-1); }), err::kInvalidArgument);
}

TEST_P(Connections, BatchesSumRowsAndReturnTheLastResult) {
  long affected = 0;
  // Three statements separated only by line breaks: the UPDATE touches the three rows and the
  // DELETE one ('abc' matches a stored code without regard to case), so affected is 4 and the
  // recordset is the last SELECT's, counting the 2 rows left.
  auto rs = cn.Execute(
      "UPDATE MA_CUENTAS SET NIVEL = 1\nDELETE MA_CUENTAS WHERE CODIGO = 'abc'\n"
      "SELECT COUNT(*) AS N FROM MA_CUENTAS",
      &affected);
  EXPECT_EQ(affected, 4);
  ASSERT_EQ(rs->State(), state::kOpen);
  EXPECT_EQ(rs->Fields("n").Text(), "2");

  // A statement with no result set still returns a recordset, closed, and a WHERE that matches
  // nothing counts 0.
  auto none = cn.Execute("UPDATE MA_CUENTAS SET NIVEL = 2 WHERE 1 = 0", &affected);
  EXPECT_EQ(affected, 0);
  EXPECT_EQ(none->State(), state::kClosed);
  // A statement that changes no rows: -1 from the embedded engine, as from
  // SQL Server; psqlODBC says 0.
  cn.Execute("CREATE TEMP TABLE NUEVA (A INT)", &affected);
  EXPECT_EQ(affected, Embedded() ? -1 : 0);
}

// A pass over rows sees exactly what a Recordset of the same statement holds,
// fails as Execute fails, and leaves the connection usable when the caller
// stops it by throwing.
TEST_P(Connections, ForEachRowHandsOverWhatExecuteReturns) {
  using Fila = std::vector<std::optional<std::string>>;
  // The columns cover text, NULL, integer, real and date, so each conversion is compared between
  // the two ways of reading.
  const std::string sql =
      "SELECT CODIGO, DESCRIPCION, NULL AS NADA, 12 AS N, 2.5 AS R, "
      "CAST('2024-03-01' AS DATETIME) AS F FROM MA_CUENTAS ORDER BY CODIGO";
  std::vector<Fila> vistas;
  // Each row arrives as text cells with NULL as nullopt; the expected rows are built the same way
  // from Execute.
  cn.ForEachRow(sql, [&](RowText fila) { vistas.emplace_back(fila.begin(), fila.end()); });
  std::vector<Fila> esperadas;
  for (auto rs = cn.Execute(sql); !rs->Eof(); rs->MoveNext()) {
    Fila fila;
    for (std::size_t i = 0; i < 6; ++i) {
      const Field f = rs->Fields(i);
      fila.push_back(f.value().IsNull() ? std::nullopt : std::optional(f.Text()));
    }
    esperadas.push_back(std::move(fila));
  }
  ASSERT_EQ(esperadas.size(), 3u);
  EXPECT_EQ(vistas, esperadas);

  const auto nada = [](RowText) {};
  // On a missing table ForEachRow raises the same number as Execute and leaves the same native
  // number in the collection.
  EXPECT_EQ(ErrorOf([&] { cn.ForEachRow("SELECT A FROM NO_EXISTE", nada); }),
            ErrorOf([&] { cn.Execute("SELECT A FROM NO_EXISTE"); }));
  EXPECT_EQ(cn.Errors().Item(0).nativeError, native::kObjectNotFound);
  // ForEachRow takes a single statement; a batch is an invalid argument.
  EXPECT_EQ(ErrorOf([&] { cn.ForEachRow("SELECT 1 SELECT 2", nada); }), err::kInvalidArgument);

  // A callback that throws stops the pass inside a transaction; the exception reaches the caller,
  // and both deletes still commit, leaving one row of the three.
  cn.BeginTrans();
  cn.Execute("DELETE MA_CUENTAS WHERE CODIGO = 'abc'");
  EXPECT_THROW(cn.ForEachRow(sql, [](RowText) { throw std::runtime_error("basta"); }),
               std::runtime_error);
  cn.Execute("DELETE MA_CUENTAS WHERE CODIGO = '1001'");
  cn.CommitTrans();
  EXPECT_EQ(Count("MA_CUENTAS"), 1);
}

TEST_P(Connections, SchemaRowsetsMatchNamesWholeAndWithoutRegardToCase) {
  const auto names = [](Recordset& rs, const char* field) {
    std::vector<std::string> out;
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.Fields(field).Text());
    return out;
  };
  const auto upper = [](std::vector<std::string> v) {
    for (std::string& s : v) {
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return v;
  };
  const auto has = [](const std::vector<std::string>& v, const std::string& name) {
    return std::find(v.begin(), v.end(), name) != v.end();
  };
  // Every table and view of the database, and nothing of the engine's own.
  auto all = upper(names(*cn.OpenSchema(schema::kTables), "TABLE_NAME"));
  std::vector<std::string> catalogue;
  for (const auto& row :
       base->query(Embedded() ? "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                                "AND name NOT LIKE 'sqlite%'"
                              : "SELECT table_name FROM information_schema.tables WHERE "
                                "table_schema = 'public'")) {
    catalogue.push_back(row[0].value_or(""));
  }
  catalogue = upper(catalogue);
  std::sort(all.begin(), all.end());
  std::sort(catalogue.begin(), catalogue.end());
  EXPECT_EQ(all, catalogue);
  EXPECT_TRUE(has(all, "MA_CUENTAS"));
  EXPECT_TRUE(has(all, "SS_MA_CUENTAS"));
  const auto views =
      upper(names(*cn.OpenSchema(schema::kTables, {"", "", "", "VIEW"}), "TABLE_NAME"));
  EXPECT_TRUE(has(views, "SS_MA_CUENTAS"));
  EXPECT_FALSE(has(views, "MA_CUENTAS"));
  EXPECT_LT(views.size(), all.size());

  // Blanks around a name are part of it, so this matches no table.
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

  // The connection's default database works as the catalogue restriction, and columns come in
  // declaration order.
  auto columns = cn.OpenSchema(schema::kColumns, {cn.DefaultDatabase(), "", "ma_cuentas", ""});
  ASSERT_FALSE(columns->Eof());
  EXPECT_EQ(upper(names(*columns, "COLUMN_NAME")),
            (std::vector<std::string>{"CODIGO", "DESCRIPCION", "TIPO", "NIVEL", "IMPUTABLE",
                                      "SUSPENDIDA", "CONFIDENCIAL"}));
  auto one = cn.OpenSchema(schema::kColumns, {"", "", "MA_CUENTAS", "nivel"});
  // The lowercase column name matches NIVEL alone, the fourth column.
  EXPECT_EQ(names(*one, "ORDINAL_POSITION"), std::vector<std::string>{"4"});
  EXPECT_EQ(one->RecordCount(), 1);
  one = cn.OpenSchema(schema::kColumns, {"", "", "MA_CUENTAS", "codigo"});
  ASSERT_FALSE(one->Eof());
  EXPECT_EQ(one->Fields("ORDINAL_POSITION").value().ToNumber(), 1);
  // The embedded schema declares VARCHAR(20); PostgreSQL's CITEXT has no
  // length of its own, and psqlODBC describes it as its longest varchar.
  EXPECT_EQ(one->Fields("DATA_TYPE").value().ToNumber(),
            Embedded() ? type::kVarChar : type::kVarWChar);
  EXPECT_EQ(one->Fields("CHARACTER_MAXIMUM_LENGTH").Text(), Embedded() ? "20" : "255");
  columns = cn.OpenSchema(schema::kColumns, {"", "", "TA_CONFIGURACION", ""});
  EXPECT_EQ(columns->RecordCount(), 5);
  // An unknown catalogue gives an empty rowset, at both BOF and EOF, rather than an error.
  auto otherCatalog = cn.OpenSchema(schema::kColumns, {"OTRA", "", "MA_CUENTAS", ""});
  EXPECT_TRUE(otherCatalog->Eof() && otherCatalog->Bof());
  // An unknown schema kind is refused as not supported.
  EXPECT_EQ(ErrorOf([&] { cn.OpenSchema(99); }), err::kNotSupported);
}

TEST_P(Connections, PropertiesTheProgramSetsReachTheEngine) {
  struct Case {
    int ado;
    const char* sqlite;  // PRAGMA read_uncommitted
    const char* pg;      // SHOW transaction_isolation
  };
  // Each level has to take effect in the transaction that follows; SQLite has only
  // read_uncommitted on or off, so serializable and read committed both read 0 there.
  for (const Case& c : {Case{isolation::kReadUncommitted, "1", "read uncommitted"},
                        Case{isolation::kSerializable, "0", "serializable"},
                        Case{isolation::kReadCommitted, "0", "read committed"}}) {
    cn.SetIsolationLevel(c.ado);
    EXPECT_EQ(cn.IsolationLevel(), c.ado);
    cn.BeginTrans();
    EXPECT_EQ(Scalar(Embedded() ? "PRAGMA read_uncommitted" : "SHOW transaction_isolation"),
              Embedded() ? c.sqlite : c.pg);
    cn.RollbackTrans();
  }
  cn.SetCursorLocation(cursor_location::kClient);
  EXPECT_EQ(cn.CursorLocation(), cursor_location::kClient);
  // Only known cursor locations are accepted.
  EXPECT_EQ(ErrorOf([&] { cn.SetCursorLocation(7); }), err::kInvalidArgument);
  cn.SetDefaultDatabase(base->baseDeDatos());
  EXPECT_EQ(cn.DefaultDatabase(), base->baseDeDatos());
  EXPECT_EQ(Count("MA_CUENTAS"), 3);
}

TEST_P(Connections, TheStatisticsDatabaseOpensWithItsOwnLogIn) {
  // The statistics base has its own connection string and database name; setting its name again on
  // the open connection changes nothing.
  const auto stats = BaseDePrueba::Cual::Estadisticas;
  Connection c;
  c.Open(base->connectionString(stats));
  c.SetDefaultDatabase(base->baseDeDatos(stats));  // already there
  EXPECT_EQ(c.DefaultDatabase(), base->baseDeDatos(stats));
  c.Execute(
      "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('BaseDeDatos', 'TIMEOUT', '90')");
  // The key written as TIMEOUT is found with TimeOut, so the comparison ignores case on both
  // engines.
  auto rs = c.Execute("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields("VALOR").Text(), "90");
}

// Statements as the program writes them, in SQL Server's dialect, through the
// client's adapter onto each engine.
TEST_P(Connections, TheProgramsStatementsRunAsWritten) {
  cn.Execute("DELETE FROM MA_CUENTAS");
  // The first code has blanks on both sides and lowercase letters, and the configuration key ends
  // in a blank, so the cases below exercise trimming and comparison without regard to case.
  cn.Execute(
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES (' ab12 ', 'Cuenta Uno');"
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1002', NULL);"
      "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('FEROLIN','FEROLIN_1002 ','x')");
  struct Case {
    std::string tsql, expected;
  };
  // The statements use SQL Server forms such as LTRIM/RTRIM, with(nolock), TOP and TOP 100
  // PERCENT, a dbo. prefix, LEN, ISNULL and bracketed names; each has to give the expected first
  // value. ' ab12 ' sorts first because the blank comes before digits.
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
    // A refused statement becomes a failure carrying the engine's description, so the remaining
    // cases still run.
    try {
      EXPECT_EQ(Scalar(c.tsql), c.expected) << c.tsql;
    } catch (const DbError& e) {
      ADD_FAILURE() << c.tsql << "\n" << e.description();
    }
  }
  long affected = -1;
  // DELETE without FROM and lowercase names are accepted, and the affected count is the one stored
  // row.
  cn.Execute("delete ta_configuracion where grupo = 'FEROLIN'", &affected);
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(Count("TA_CONFIGURACION"), 0);
}

// Transactions through the connection's methods and as statements of a
// script, on every engine.
class Transactions : public dbtest::OnEachEngine {
 protected:
  // Inserts one TA_MENU row; tests repeat a Clave only where they want a duplicate.
  void Menu(const char* clave, const char* nombre) {
    cn.Execute(std::string("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('") + clave +
               "', 'P', '" + nombre + "')");
  }
};
FEROLIN_EN_CADA_MOTOR(Transactions);

TEST_P(Transactions, CommitKeepsRollbackUndoesAndARefusedStatementAloneIsUndone) {
  cn.BeginTrans();
  Menu("1", "deshecho");
  cn.RollbackTrans();
  EXPECT_EQ(Count("TA_MENU"), 0);

  cn.BeginTrans();
  Menu("2", "guardado");
  // A duplicate inside a transaction undoes only its own statement: the transaction stays open and
  // the first insert survives to the commit.
  EXPECT_EQ(ErrorOf([&] { Menu("2", "repetido"); }), err::kIntegrity);
  EXPECT_TRUE(cn.engine().InTransaction());
  Menu("3", "guardado");
  cn.CommitTrans();
  EXPECT_FALSE(cn.engine().InTransaction());
  EXPECT_EQ(Count("TA_MENU WHERE Nombre = 'guardado'"), 2);
  EXPECT_EQ(Count("TA_MENU"), 2);

  // Commit or rollback with no transaction open is an error.
  EXPECT_EQ(ErrorOf([&] { cn.CommitTrans(); }), err::kNoTransaction);
  EXPECT_EQ(ErrorOf([&] { cn.RollbackTrans(); }), err::kNoTransaction);
}

// Every engine nests BeginTrans as the server's transaction count does:
// only the outermost commit writes.
TEST_P(Transactions, ASecondBeginTransNestsOnEveryEngine) {
  cn.BeginTrans();
  Menu("1", "anidado");
  cn.BeginTrans();
  // The inner commit only lowers the count: the transaction is still open and the outer rollback
  // removes the row.
  cn.CommitTrans();
  EXPECT_TRUE(cn.engine().InTransaction());
  cn.RollbackTrans();
  EXPECT_EQ(Count("TA_MENU"), 0);
}

TEST_P(Transactions, AnUnfinishedTransactionDiesWithItsConnection) {
  Menu("1", "guardado");
  {
    // The connection leaves scope with its transaction unfinished; its delete and insert must not
    // reach the table.
    Connection other;
    other.Open(base->connectionString());
    other.BeginTrans();
    other.Execute("DELETE FROM TA_MENU");
    other.Execute("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('9', 'X', 'perdido')");
  }
  EXPECT_EQ(Scalar("SELECT Nombre FROM TA_MENU"), "guardado");
  EXPECT_EQ(Count("TA_MENU"), 1);
}

// A script's own BEGIN TRANSACTION holds its statements until a later
// statement commits or rolls them back; until then another connection does
// not see them.
TEST_P(Transactions, ScriptTransactionsAsStatements) {
  Connection other;
  other.Open(base->connectionString());
  const auto seenByOther = [&](const std::string& table) {
    Recordset rs;
    rs.Open("SELECT COUNT(*) FROM " + table, other);
    return rs.Fields(std::size_t{0}).Text();
  };
  // The statements are separated by runs of carriage returns only, and the script sends no COMMIT,
  // so its transaction stays open on cn.
  cn.Execute(
      "BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso (Maquina,Usuario) VALUES ('PC1','ANA')"
      "\r\rINSERT INTO Control_Acceso (Maquina,Usuario) VALUES ('PC1','BEA')\r");
  // Before the commit the other connection still counts 0.
  EXPECT_EQ(seenByOther("Control_Acceso"), "0");
  cn.Execute("COMMIT TRANSACTION");
  EXPECT_FALSE(cn.engine().InTransaction());
  EXPECT_EQ(Count("Control_Acceso"), 2);
  EXPECT_EQ(seenByOther("Control_Acceso"), "2");

  // A script whose second statement fails leaves the transaction open, with
  // the failure in the collection, until the rollback is sent.
  EXPECT_EQ(ErrorOf([&] {
              cn.Execute(
                  "BEGIN TRANSACTION \r\r\rINSERT INTO MA_CUENTAS (CODIGO) VALUES ('N1')\r"
                  "\rINSERT INTO MA_CUENTAS (CODIGO) VALUES ('1001')\r");
            }),
            err::kIntegrity);
  EXPECT_EQ(cn.Errors().Item(0).nativeError, native::kDuplicateKey);
  // Inside the open transaction cn sees N1, four rows, while the other connection still sees
  // three.
  EXPECT_EQ(Count("MA_CUENTAS"), 4);
  EXPECT_EQ(seenByOther("MA_CUENTAS"), "3");
  cn.Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(Count("MA_CUENTAS"), 3);
}

// Inside a BeginTrans every engine counts a script's transaction levels as
// the server does: the script's COMMIT closes only its own level and the
// outer rollback undoes it.
class ScriptTransactionsInsideBeginTrans : public dbtest::OnEachEngine {};
FEROLIN_EN_CADA_MOTOR(ScriptTransactionsInsideBeginTrans);

TEST_P(ScriptTransactionsInsideBeginTrans, CloseOnlyTheirOwnLevel) {
  const char* script =
      "BEGIN TRAN\r\rINSERT INTO MA_CUENTAS (CODIGO) VALUES ('N2')\rCOMMIT TRANSACTION";
  // A BEGIN TRANSACTION sent as a statement opens a transaction that a ROLLBACK statement closes.
  cn.Execute("BEGIN TRANSACTION");
  EXPECT_TRUE(cn.engine().InTransaction());
  cn.Execute("ROLLBACK TRANSACTION");
  cn.BeginTrans();
  // The script's COMMIT closes only its own inner level, so the outer transaction stays open and
  // its rollback removes N2.
  cn.Execute(script);
  EXPECT_TRUE(cn.engine().InTransaction());
  cn.RollbackTrans();
  EXPECT_EQ(Count("MA_CUENTAS"), 3);
  cn.BeginTrans();
  cn.Execute(script);
  // Here the outer commit writes N2, leaving four rows.
  cn.CommitTrans();
  EXPECT_FALSE(cn.engine().InTransaction());
  EXPECT_EQ(Count("MA_CUENTAS"), 4);
  // With no transaction left, a ROLLBACK statement is refused with SQL Server's native number for
  // it.
  EXPECT_EQ(ErrorOf([&] { cn.Execute("ROLLBACK TRANSACTION"); }), err::kCommandText);
  EXPECT_EQ(cn.Errors().Item(0).nativeError, native::kRollbackWithoutBegin);
}

}  // namespace
}  // namespace ferolin::db
