/*
 * Checks Recordset on each engine the OnEachEngine fixture supplies, registered through
 * FEROLIN_EN_CADA_MOTOR, and, through DbTest, what only the embedded engine does. Tests open a set
 * on cn, move or edit it, then read the table back through Rows, a separate read-only set, so what
 * Update or a move actually wrote is seen apart from what the editing set shows. Edits stay
 * pending until Update, a move off the row or CancelUpdate. The tests rely on MA_CUENTAS holding
 * three rows, the last by CODIGO being "abc".
 */
#include "platform/db/recordset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "tests/platform/db/db_fixture.h"
#include "tests/platform/db/engine_fixture.h"

namespace ferolin::db {
namespace {

using dbtest::ErrorOf;

// What a table holds now, read through a fresh read-only set.
std::vector<std::string> Rows(Connection& cn, const std::string& sql,
                              const std::vector<std::string>& fields) {
  // Opened with Open's defaults, which the read-only test shows refuse edits. Fields are joined
  // with "|", and a NULL reads as empty text, as the round-trip test's "BaseDeDatos|0|" shows.
  Recordset rs;
  rs.Open(sql, cn);
  std::vector<std::string> out;
  for (; !rs.Eof(); rs.MoveNext()) {
    std::string line;
    for (const auto& f : fields) line += (line.empty() ? "" : "|") + rs.Fields(f).Text();
    out.push_back(line);
  }
  return out;
}

// The result set on every engine.
class Recordsets : public dbtest::OnEachEngine {
 protected:
  bool Embedded() const { return motor() == dbtest::Motor::Sqlite; }
};
FEROLIN_EN_CADA_MOTOR(Recordsets);

TEST_P(Recordsets, NavigationAndStateErrors) {
  Recordset rs;
  EXPECT_EQ(rs.State(), state::kClosed);
  // A set never opened is closed: Close and Eof both raise kClosedObject instead of returning.
  EXPECT_EQ(ErrorOf([&] { rs.Close(); }), err::kClosedObject);
  EXPECT_EQ(ErrorOf([&] { rs.Eof(); }), err::kClosedObject);

  rs.Open("SELECT * FROM MA_CUENTAS ORDER BY CODIGO", cn);
  EXPECT_EQ(ErrorOf([&] { rs.Open("SELECT 1", cn); }), err::kAlreadyOpen);
  EXPECT_FALSE(rs.Bof());
  EXPECT_FALSE(rs.Eof());
  EXPECT_EQ(rs.RecordCount(), 3);
  // AbsolutePosition counts from 1 on the first row and is -1 once past the last.
  EXPECT_EQ(rs.AbsolutePosition(), 1);
  rs.MoveLast();
  EXPECT_EQ(rs.Fields("codigo").Text(), "abc");
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.AbsolutePosition(), -1);
  EXPECT_EQ(ErrorOf([&] { rs.Fields("CODIGO").value(); }), err::kEofOrBof);
  EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), err::kEofOrBof);
  rs.MoveFirst();
  // MovePrevious from the first row lands on Bof without error; only a second one, from Bof,
  // raises kEofOrBof.
  rs.MovePrevious();
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), err::kEofOrBof);
  rs.Close();
  EXPECT_EQ(rs.State(), state::kClosed);

  rs.Open("SELECT * FROM MA_CUENTAS WHERE 1 = 0", cn);
  // An empty result is at Bof and Eof at once, so even MoveFirst has no row to go to.
  EXPECT_TRUE(rs.Bof());
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), err::kEofOrBof);
  rs.Close();

  // A statement without rows leaves the set closed.
  rs.Open("UPDATE MA_CUENTAS SET NIVEL = 0 WHERE 1 = 0", cn);
  EXPECT_EQ(rs.State(), state::kClosed);
  // adCmdTable: the source is a table name.
  rs.Open("MA_CUENTAS", cn, cursor_type::kStatic, lock_type::kReadOnly, 2);
  EXPECT_EQ(rs.RecordCount(), 3);
}

// One pass over a long result that lets each row go once read: every row is
// read as usual, the set cannot go back to a row it let go, and the row it
// stands on can still be changed.
TEST_P(Recordsets, RowsLetGoAsTheyAreLeft) {
  Recordset rs;
  rs.Open("SELECT * FROM MA_CUENTAS ORDER BY CODIGO", cn, cursor_type::kForwardOnly,
          lock_type::kOptimistic);
  rs.MoveNext();
  // Called while on the second row. The next MovePrevious still succeeds, so a row left before
  // this call is kept.
  rs.ReleaseRowsLeft();
  rs.MovePrevious();  // nothing let go yet
  std::vector<std::string> codigos;
  for (; !rs.Eof(); rs.MoveNext()) codigos.push_back(rs.Fields("CODIGO").Text());
  EXPECT_EQ(codigos.size(), 3u);
  EXPECT_EQ(codigos.back(), "abc");
  // RecordCount still reports all three rows after they were let go.
  EXPECT_EQ(rs.RecordCount(), 3);
  // Any move that would need a released row, MoveLast included, raises kNotAllowedInContext rather
  // than kEofOrBof.
  EXPECT_EQ(ErrorOf([&] { rs.MoveLast(); }), err::kNotAllowedInContext);
  EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), err::kNotAllowedInContext);
  EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), err::kNotAllowedInContext);
  rs.Close();

  rs.Open("SELECT * FROM MA_CUENTAS ORDER BY CODIGO", cn, cursor_type::kForwardOnly,
          lock_type::kOptimistic);
  rs.ReleaseRowsLeft();
  rs.MoveNext();
  const std::string codigo = rs.Fields("CODIGO").Text();
  rs.SetField("DESCRIPCION", Value::Text("Cambiada"));
  rs.MoveNext();  // leaving the edited row writes it before letting it go
  // Rows must show exactly the edited row with its new description, so the write happened on the
  // move.
  EXPECT_EQ(Rows(cn, "SELECT * FROM MA_CUENTAS WHERE DESCRIPCION = 'Cambiada'", {"CODIGO"}),
            std::vector<std::string>{codigo});
  EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), err::kNotAllowedInContext);
}

// Each column's type code and defined size as the engine describes it (the
// ODBC driver reports wide text, and dates as dates), its value, and NULL.
TEST_P(Recordsets, FieldsByNameAndIndexWithTypesSizesAndNulls) {
  cn.Execute(
      "CREATE TEMP TABLE tipos (k INTEGER, t VARCHAR(30), c CHAR(4), i INTEGER, s SMALLINT, "
      "b BIGINT, n NUMERIC(18,4), d DOUBLE PRECISION, f DATE, h TIMESTAMP)");
  cn.Execute(
      "INSERT INTO tipos VALUES (1, 'Ñandú café €', 'ab', 2147483647, -5, 9000000000, "
      "1234.5678, 0.25, '2019-12-31 00:00:00', '2020-01-02 03:04:05')");
  cn.Execute("INSERT INTO tipos VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  Recordset rs;
  // ORDER BY k puts the row of values first and the row of NULLs second.
  rs.Open("SELECT t, c, i, s, b, n, d, f, h FROM tipos ORDER BY k", cn);
  struct Col {
    const char* name;
    int sqliteType, pgType;
    long size;
    Value value;
  };
  // The embedded engine reports narrow text and the DATE column as kDBTimeStamp, while the ODBC
  // engine reports wide text and kDBDate. Sizes and values are the same on both, except for the
  // CHAR padding.
  const Col cols[] = {
      {"t", type::kVarChar, type::kVarWChar, 30, Value::Text("Ñandú café €")},
      // SQL Server pads CHAR as PostgreSQL does; the embedded engine keeps what was stored.
      {"c", type::kChar, type::kWChar, 4, Value::Text(Embedded() ? "ab" : "ab  ")},
      {"i", type::kInteger, type::kInteger, 4, Value::Integer(2147483647)},
      {"s", type::kSmallInt, type::kSmallInt, 2, Value::Integer(-5)},
      {"b", type::kBigInt, type::kBigInt, 8, Value::Integer(9000000000)},
      {"n", type::kNumeric, type::kNumeric, 19, Value::Real(1234.5678)},
      {"d", type::kDouble, type::kDouble, 8, Value::Real(0.25)},
      {"f", type::kDBTimeStamp, type::kDBDate, 16, Value::Date(DateTime{2019, 12, 31, 0, 0, 0})},
      {"h", type::kDBTimeStamp, type::kDBTimeStamp, 16, Value::Date(DateTime{2020, 1, 2, 3, 4, 5})},
  };
  ASSERT_FALSE(rs.Eof());
  for (const Col& c : cols) {
    const Field f = rs.Fields(c.name);
    EXPECT_EQ(f.Type(), Embedded() ? c.sqliteType : c.pgType) << c.name;
    EXPECT_EQ(f.DefinedSize(), c.size) << c.name;
    EXPECT_EQ(f.value(), c.value) << c.name << ": " << f.Text();
  }
  // Nine columns are selected, so index 9 is one past the last and raises kFieldNotFound like an
  // unknown name. HasField matches "T" to "t", ignoring case.
  EXPECT_EQ(rs.FieldCount(), 9u);
  EXPECT_EQ(rs.Fields(0).Name(), "t");
  EXPECT_TRUE(rs.HasField("T"));
  EXPECT_FALSE(rs.HasField("NADA"));
  EXPECT_EQ(ErrorOf([&] { rs.Fields("NADA"); }), err::kFieldNotFound);
  EXPECT_EQ(ErrorOf([&] { rs.Fields(9); }), err::kFieldNotFound);
  rs.MoveNext();
  ASSERT_FALSE(rs.Eof());
  for (const Col& c : cols) EXPECT_TRUE(rs.Fields(c.name).IsNull()) << c.name;
}

// Text longer than a driver's buffer for one cell, with characters outside
// ASCII, comes back whole, also when the engine cannot tell its length.
TEST_P(Recordsets, LongTextComesBackWhole) {
  const std::string big(5000, 'q');
  std::string huge;
  // As in the PostgreSQL test, 4000 "ñ" at 2 bytes and 8000 "€a" at 4 bytes in UTF-8 make 40000
  // bytes and 20000 characters.
  for (int i = 0; i < 12000; ++i) huge += i % 3 == 0 ? "ñ" : "€a";
  cn.Execute("INSERT INTO AUX_ERR (Proceso, sql) VALUES ('FEROLIN', '" + big + "')");
  cn.Execute("INSERT INTO AUX_ERR (Proceso, sql) VALUES ('FEROLIN', 'corto')");
  cn.Execute("INSERT INTO AUX_ERR (Proceso, sql) VALUES ('FEROLIN', '" + huge + "')");
  EXPECT_EQ(Rows(cn, "SELECT sql FROM AUX_ERR ORDER BY ID", {"sql"}),
            (std::vector<std::string>{big, "corto", huge}));
  EXPECT_EQ(Rows(cn, "SELECT sql || '!' AS t FROM AUX_ERR ORDER BY ID", {"t"}),
            (std::vector<std::string>{big + "!", "corto!", huge + "!"}));
}

TEST_P(Recordsets, ReadOnlySetsRefuseEdits) {
  Recordset rs;
  // Open with no cursor or lock arguments gives a set where AddNew, SetField and Update all raise
  // kNotAllowedInContext.
  rs.Open("SELECT * FROM MA_CUENTAS", cn);
  EXPECT_EQ(ErrorOf([&] { rs.AddNew(); }), err::kNotAllowedInContext);
  EXPECT_EQ(ErrorOf([&] { rs.SetField("CODIGO", Value::Text("x")); }), err::kNotAllowedInContext);
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), err::kNotAllowedInContext);
}

// The configuration writer's pattern: find the key, add it when missing,
// otherwise change the row in place.
TEST_P(Recordsets, UpdatableRoundTrip) {
  const std::string source = "SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TIMEOUT'";
  // Each call opens its own dynamic, optimistic set. It adds a row when no TIMEOUT row exists,
  // otherwise edits the existing one, and closes after Update.
  const auto write = [&](const std::string& valor, const std::string& aux) {
    Recordset rs;
    rs.Open(source, cn, cursor_type::kDynamic, lock_type::kOptimistic);
    if (rs.Eof()) {
      rs.AddNew();
      EXPECT_FALSE(rs.Eof());
    } else {
      rs.MoveFirst();
    }
    rs.SetField("Grupo", Value::Text("BaseDeDatos"));
    rs.SetField("Clave", Value::Text("TIMEOUT"));
    rs.SetField("Valor", Value::Text(valor));
    rs.SetField("PoliticaNegocio", Value::Integer(0));
    if (!aux.empty()) rs.SetField("ValorAux", Value::Text(aux));
    // SetField alone only marks the edit pending. Update writes it and clears the flag, and the
    // field then reads the new value.
    EXPECT_TRUE(rs.EditPending());
    rs.Update();
    EXPECT_FALSE(rs.EditPending());
    EXPECT_EQ(rs.Fields("VALOR").Text(), valor);
    rs.Close();
  };
  // The first call inserts; ValorAux is never set, so it reads back empty.
  write("0", "");
  EXPECT_EQ(Rows(cn, source, {"GRUPO", "VALOR", "ValorAux"}),
            std::vector<std::string>{"BaseDeDatos|0|"});
  // The apostrophe in "it's 30" must survive the write. The final check reads the whole table, to
  // show the two later calls edited the one row rather than adding more.
  write("it's 30", "aux");  // NULL ValorAux in the original row still matches
  write("45", "");          // ValorAux left as it was
  EXPECT_EQ(Rows(cn, "SELECT * FROM TA_CONFIGURACION", {"CLAVE", "VALOR", "ValorAux"}),
            std::vector<std::string>{"TIMEOUT|45|aux"});
}

TEST_P(Recordsets, NewRowShowsItsGeneratedKey) {
  Recordset rs;
  rs.Open("select  top 1 * from Control_Acceso  with(nolock) ", cn, cursor_type::kDynamic,
          lock_type::kOptimistic);
  long ids[2] = {};
  // Two rows are added through the same set. After each Update the set shows the key the database
  // generated, and NULL for EGRESO, which was never set.
  for (long& id : ids) {
    rs.AddNew();
    rs.SetField("Maquina", Value::Text("PC1"));
    rs.SetField("Ingreso", Value::Text("01/02/24 10:00"));
    rs.Update();
    id = static_cast<long>(rs.Fields("ID").value().ToNumber());
    EXPECT_TRUE(rs.Fields("EGRESO").IsNull());
  }
  EXPECT_GT(ids[0], 0);
  // The keys are consecutive: the second insert's ID is the first plus one.
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_EQ(
      Rows(cn, "SELECT * FROM Control_Acceso ORDER BY ID", {"ID", "Maquina"}),
      (std::vector<std::string>{std::to_string(ids[0]) + "|PC1", std::to_string(ids[1]) + "|PC1"}));
}

TEST_P(Recordsets, DatesAndNumbersRoundTrip) {
  cn.Execute(
      "CREATE TEMP TABLE saldos (CODIGO VARCHAR(20) PRIMARY KEY, SALDO DOUBLE PRECISION, ALTA "
      "TIMESTAMP)");
  cn.Execute("INSERT INTO saldos VALUES ('1001', 10.5, '2024-03-01 08:30:00')");
  Recordset rs;
  rs.Open("SELECT * FROM saldos WHERE CODIGO = '1001'", cn, cursor_type::kKeyset,
          lock_type::kOptimistic);
  // No AddNew here: SetField edits the single row found, and Update writes it through a keyset
  // set.
  rs.SetField("ALTA", Value::Date({2025, 12, 31, 23, 59, 58}));
  rs.SetField("SALDO", Value::Real(0.1));
  rs.Update();
  rs.Close();
  rs.Open("SELECT * FROM saldos WHERE CODIGO = '1001'", cn);
  // Read again through a read-only set, the timestamp with 58 seconds and the double 0.1 must
  // compare equal, with nothing rounded.
  EXPECT_EQ(rs.Fields("ALTA").value(), Value::Date({2025, 12, 31, 23, 59, 58}));
  EXPECT_EQ(rs.Fields("SALDO").value(), Value::Real(0.1));
}

TEST_P(Recordsets, PendingEditsAndFailedUpdates) {
  Recordset rs;
  rs.Open("SELECT * FROM MA_CUENTAS ORDER BY CODIGO", cn, cursor_type::kDynamic,
          lock_type::kOptimistic);
  rs.AddNew();
  rs.SetField("CODIGO", Value::Text("1001"));
  // Close is refused while the added row is pending.
  EXPECT_EQ(ErrorOf([&] { rs.Close(); }), err::kNotAllowedInContext);
  // A refused row stays pending with the database's reason in the collection.
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), err::kIntegrity);
  ASSERT_EQ(cn.Errors().Count(), 1u);
  EXPECT_EQ(cn.Errors().Item(0).nativeError, native::kDuplicateKey);
  EXPECT_TRUE(rs.EditPending());
  rs.CancelUpdate();
  EXPECT_FALSE(rs.EditPending());
  // Still three rows: the refused row was never added to the set.
  EXPECT_EQ(rs.RecordCount(), 3);

  // Moving off an edited row saves it, as the platform's result set does.
  rs.MoveFirst();
  const std::string first = rs.Fields("CODIGO").Text();
  rs.SetField("DESCRIPCION", Value::Text("Cambiada"));
  rs.MoveNext();
  // Moving off cleared the pending flag because the change was written, as the Rows check after
  // Close confirms.
  EXPECT_FALSE(rs.EditPending());
  rs.Close();
  EXPECT_EQ(Rows(cn, "SELECT * FROM MA_CUENTAS WHERE CODIGO = '" + first + "'", {"DESCRIPCION"}),
            std::vector<std::string>{"Cambiada"});

  // CancelUpdate discards a change of an existing row.
  rs.Open("SELECT * FROM MA_CUENTAS WHERE CODIGO = 'abc'", cn, cursor_type::kDynamic,
          lock_type::kOptimistic);
  rs.SetField("DESCRIPCION", Value::Text("otra"));
  EXPECT_EQ(rs.Fields("DESCRIPCION").Text(), "otra");
  rs.CancelUpdate();
  // CancelUpdate puts the field back to the value read from the database, and the set shows it at
  // once.
  EXPECT_EQ(rs.Fields("DESCRIPCION").Text(), "Minusculas");
  rs.Close();
  EXPECT_EQ(Rows(cn, "SELECT * FROM MA_CUENTAS WHERE CODIGO = 'abc'", {"DESCRIPCION"}),
            std::vector<std::string>{"Minusculas"});
}

TEST_P(Recordsets, RowChangedUnderneathIsNotOverwritten) {
  Recordset rs;
  rs.Open("SELECT * FROM MA_CUENTAS WHERE CODIGO = 'abc'", cn, cursor_type::kDynamic,
          lock_type::kOptimistic);
  // The row is changed through cn after the set read it, so the set's original values no longer
  // match the row.
  cn.Execute("UPDATE MA_CUENTAS SET DESCRIPCION = 'de otro' WHERE CODIGO = 'abc'");
  rs.SetField("DESCRIPCION", Value::Text("mia"));
  // Update finds no row matching the values it read and raises kRowNotFound, and the other change
  // is kept.
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), err::kRowNotFound);
  rs.CancelUpdate();
  EXPECT_EQ(Rows(cn, "SELECT * FROM MA_CUENTAS WHERE CODIGO = 'abc'", {"DESCRIPCION"}),
            std::vector<std::string>{"de otro"});

  // A value too long for its column is refused, not cut.
  rs.Close();
  rs.Open("SELECT * FROM MA_CUENTAS WHERE CODIGO = 'abc'", cn, cursor_type::kDynamic,
          lock_type::kOptimistic);
  // 61 characters is more than DESCRIPCION takes. The test expects kDataOverflow with native
  // kValueTooLong, not a value cut to fit.
  rs.SetField("DESCRIPCION", Value::Text(std::string(61, 'x')));
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), err::kDataOverflow);
  EXPECT_EQ(cn.Errors().Item(0).nativeError, native::kValueTooLong);
  rs.CancelUpdate();
}

// What only the embedded engine does: SQL Server's type names in declared
// columns, types of computed columns read from their values, and views that
// cannot be written.
class EmbeddedRecordsets : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    OpenTest();
  }
};

TEST_F(EmbeddedRecordsets, SqlServerTypeNamesAndComputedColumns) {
  // One configuration row is written through RunOnFile on DbPath(), so the cross join with
  // MA_CUENTAS, filtered to '1001', yields a single row.
  dbtest::RunOnFile(DbPath(),
                    "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR,PoliticaNegocio) "
                    "VALUES ('G','K','V',1)");
  Recordset rs;
  rs.Open(
      "SELECT c.*, t.PoliticaNegocio, 1 AS UNO, 2.5 AS MEDIO, 'xyz' AS TXT FROM MA_CUENTAS c, "
      "TA_CONFIGURACION t WHERE c.CODIGO = '1001'",
      cn);
  // Declared columns map their SQL Server type names to the matching codes. Computed ones take
  // their type from the value: 1 an integer, 2.5 a double, and 'xyz' text whose defined size 3 is
  // its length.
  const struct {
    const char* name;
    int type;
    long size;
    Value value;
  } cases[] = {
      {"CODIGO", type::kChar, 20, Value::Text("1001")},
      {"descripcion", type::kVarChar, 50, Value::Text("Caja")},
      {"SALDO", type::kCurrency, 8, Value::Real(10.5)},
      {"ALTA", type::kDBTimeStamp, 16, Value::Date({2024, 3, 1, 8, 30, 0})},
      {"PoliticaNegocio", type::kBoolean, 2, Value::Integer(1)},
      {"UNO", type::kInteger, 4, Value::Integer(1)},
      {"MEDIO", type::kDouble, 8, Value::Real(2.5)},
      {"TXT", type::kVarChar, 3, Value::Text("xyz")},
  };
  for (const auto& c : cases) {
    const Field f = rs.Fields(c.name);
    EXPECT_EQ(f.Type(), c.type) << c.name;
    EXPECT_EQ(f.DefinedSize(), c.size) << c.name;
    EXPECT_EQ(f.value(), c.value) << c.name;
  }
  // c.* gives CODIGO, descripcion, SALDO and ALTA, and four more columns are named, hence 8.
  EXPECT_EQ(rs.FieldCount(), 8u);
  EXPECT_EQ(rs.Fields(0).Name(), "CODIGO");
  EXPECT_TRUE(rs.HasField("txt"));
}

TEST_F(EmbeddedRecordsets, AViewThatCannotBeWrittenIsRefusedNotMangled) {
  Recordset rs;
  // V_CUENTAS cannot be written: Update must raise some error with one entry in Errors, and
  // MA_CUENTAS must keep its description.
  rs.Open("SELECT * FROM V_CUENTAS WHERE CODIGO = 'abc'", cn, cursor_type::kDynamic,
          lock_type::kOptimistic);
  rs.SetField("DESCRIPCION", Value::Text("otra"));
  EXPECT_NE(ErrorOf([&] { rs.Update(); }), 0);
  EXPECT_EQ(cn.Errors().Count(), 1u);
  rs.CancelUpdate();
  EXPECT_EQ(Rows(cn, "SELECT * FROM MA_CUENTAS WHERE CODIGO = 'abc'", {"DESCRIPCION"}),
            std::vector<std::string>{"Minusculas"});
}

}  // namespace
}  // namespace ferolin::db
