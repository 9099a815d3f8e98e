// T-SQL statements as the suite's programs, masks and scripts write them, run
// through the client on the embedded engine and on PostgreSQL with one test
// body: each gives the rows SQL Server gives (its default collation ignores
// letter case and keeps accents, concatenation with NULL gives NULL, NULL
// sorts first), or fails with a message naming the construct.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/engine_catalog.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/db/tsql_adapter.h"
#include "tests/support/motor.h"

namespace ferolin::db {
namespace {

using ferolin::testing::BaseDePrueba;
using ferolin::testing::EnCadaMotor;
using Rows = std::vector<std::vector<std::string>>;

// A date `days` before now, as the fixture writes it.
std::string DaysAgo(int days) {
  // Subtracts whole days as seconds from the current time and renders the result in local time.
  // 86400L keeps the product a long, so large day counts do not overflow int.
  const std::time_t t =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - days * 86400L;
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  // The same layout as the literals in the MV_ASIENTOS insert, so date comparisons work on text as
  // on dates.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Today as style 112 writes it.
std::string Today() {
  // Takes the year, month and day from fixed positions of the "YYYY-MM-DD hh:mm:ss" text:
  // "2024-03-10 08:00:00" gives "20240310".
  const std::string d = DaysAgo(0);
  return d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2);
}

class TsqlEnCadaMotor : public EnCadaMotor {
 protected:
  // The rows are chosen to hit SQL Server's rules. C01 has leading blanks in IVA and C04 trailing
  // ones. C05 has a name with trailing blanks and a NULL IVA. C07 and C08 hold LIKE
  // metacharacters, C12 has a NULL name, and C03 and C10 have NULL contacts. In MV_ASIENTOS, rows
  // 1 to 3 fall in 2020, row 4 has no date, and rows 5 and 6 lie 3 and 10 days back. That puts
  // exactly one dated row inside the last week.
  TsqlEnCadaMotor() {
    base->exec(
        "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, IVA) VALUES "
        "('C01', 'Farmacia Torres', 'Ana', '   1'), "
        "('C02', 'Farmacia Álvarez', 'ana maría', '1'), "
        "('C03', 'ñandú SA', NULL, '4'), "
        "('C04', 'Nutria SRL', 'Eva', '1  '), "
        "('C05', 'ab  ', 'Zoe', NULL), "
        "('C06', 'Óptica Sur', 'Abril', '1'), "
        "('C07', 'a%b', 'Bruno', '4'), "
        "('C08', '[x]y', 'Carla', '4'), "
        "('C09', 'Ábaco', 'Dora', '5'), "
        "('C10', 'cebra', NULL, '5'), "
        "('C11', 'Çedilla', 'Félix', '5'), "
        "('C12', NULL, 'Gil', '5')");
    base->exec(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1001', 'Caja'), "
        "('  2002  ', 'Banco'), ('abc', 'Minúsculas'), ('ÁRBOL', 'Acentuada')");
    base->exec(
        "INSERT INTO MV_ASIENTOS (EJERCICIO, NUMERO, FECHA, CUENTA, DETALLE, IMPORTE) VALUES "
        "(2020, 1, '2020-01-31 10:00:00', '1001', 'Caja', 100.5), "
        "(2020, 2, '2020-02-29 00:00:00', '2002', 'Banco', 50), "
        "(2020, 3, '2020-12-31 23:59:59', '1001', NULL, 75.25), "
        "(2021, 4, NULL, '1003', 'Sin fecha', 10), "
        "(2024, 5, '" +
        DaysAgo(3) + "', '1001', 'Reciente', 1), (2024, 6, '" + DaysAgo(10) +
        "', '1001', 'Pasada', 2)");
    // The client connection opens only after base has written the rows.
    cn.Open(base->connectionString());
  }

  // A statement that returns no open recordset, such as a DML statement, gives no rows. Each field
  // becomes text, and a NULL becomes the text "NULL", so expected rows write NULL that way.
  Rows Query(const std::string& sql) {
    Rows out;
    auto rs = cn.Execute(sql);
    // Returning here avoids moving through a recordset that is not open.
    if (rs->State() != state::kOpen) return out;
    for (; !rs->Eof(); rs->MoveNext()) {
      std::vector<std::string> row;
      for (std::size_t i = 0; i < rs->FieldCount(); ++i) {
        const Field f = rs->Fields(i);
        row.push_back(f.IsNull() ? "NULL" : f.Text());
      }
      out.push_back(std::move(row));
    }
    return out;
  }

  // The client's error description, "" when the statement runs.
  std::string Failure(const std::string& sql) {
    try {
      cn.Execute(sql);
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), err::kCommandText) << sql;
      return e.description();
    }
    return "";
  }

  // The program's connection, which every T-SQL statement under test goes through. base is the
  // fixture's direct access to the engine.
  Connection cn;
};
FEROLIN_EN_CADA_MOTOR(TsqlEnCadaMotor);

// A T-SQL statement and the rows SQL Server returns for it, as text.
struct Case {
  const char* tsql;
  Rows rows;  // what SQL Server returns
};

// A DbError is caught per case, so one failing statement is reported with its description and the
// remaining cases still run.
void Check(const std::function<Rows(const std::string&)>& query, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(query(c.tsql), c.rows) << c.tsql;
    } catch (const DbError& e) {
      ADD_FAILURE() << c.tsql << "\n" << e.description();
    }
  }
}

// GETDATE() - 7 subtracts days from a date. It counts rows 1, 2, 3 and 6 (10 days back) but not
// row 5 (3 days back) or the NULL date of row 4, which gives 4. DATEADD(day, -7) keeps only row 5.
// The BETWEEN case includes row 2, which sits exactly at midnight on 29/02/2020.
TEST_P(TsqlEnCadaMotor, FechasComoEnElServidor) {
  // DATEDIFF counts boundaries crossed. 2019-12-31 to 2020-01-01 gives one year, and 2024-03-09, a
  // Saturday, to the Sunday after gives one week. From 2020-01-31 10:00 to 2020-03-01 it gives 30
  // days, because February 2020 has 29. EOMONTH(FECHA, 1) of 2020-12-31 gives 2021-01-31.
  // VARCHAR(5) with style 103 truncates "31/01/2020" to "31/01".
  Check(
      [&](const std::string& s) { return Query(s); },
      {
          // Days subtracted from a date, not from a number.
          {"SELECT COUNT(*) FROM MV_ASIENTOS WHERE FECHA < GETDATE() - 7", {{"4"}}},
          {"SELECT COUNT(*) FROM MV_ASIENTOS WHERE FECHA >= DATEADD(day, -7, GETDATE())", {{"1"}}},
          // Literals in the formats the server reads, compared as dates.
          {"SELECT NUMERO FROM MV_ASIENTOS WHERE FECHA >= '20200201' AND FECHA < '20210101' "
           "ORDER BY NUMERO",
           {{"2"}, {"3"}}},
          {"SELECT NUMERO FROM MV_ASIENTOS WHERE FECHA BETWEEN '2020-01-01' AND '29/02/2020' "
           "ORDER BY NUMERO",
           {{"1"}, {"2"}}},
          {"SELECT NUMERO FROM MV_ASIENTOS WHERE FECHA = '2020-02-29'", {{"2"}}},
          {"SELECT FECHA + 1, FECHA - 0.5 FROM MV_ASIENTOS WHERE NUMERO = 2",
           {{"2020-03-01 00:00:00", "2020-02-28 12:00:00"}}},
          // DATEADD keeps the month's end; DATEDIFF counts boundaries crossed.
          {"SELECT DATEADD(month, 1, '2020-01-31'), DATEADD(yy, -1, FECHA), DATEADD(hh, 14, "
           "FECHA) FROM MV_ASIENTOS WHERE NUMERO = 2",
           {{"2020-02-29 00:00:00", "2019-02-28 00:00:00", "2020-02-29 14:00:00"}}},
          {"SELECT DATEDIFF(year, '2019-12-31', '2020-01-01'), DATEDIFF(month, '20200131', "
           "'20200201'), DATEDIFF(day, '2020-01-01 23:59', '2020-01-02 00:01'), DATEDIFF(hour, "
           "'2020-01-01 10:59', '2020-01-01 11:00'), DATEDIFF(week, '2024-03-09', '2024-03-10'), "
           "DATEDIFF(dd, FECHA, '2020-03-01') FROM MV_ASIENTOS WHERE NUMERO = 1",
           {{"1", "1", "1", "1", "1", "30"}}},
          {"SELECT EOMONTH('2020-02-10'), EOMONTH(FECHA, 1), DATEPART(quarter, FECHA), "
           "YEAR(FECHA), MONTH(FECHA), DAY(FECHA) FROM MV_ASIENTOS WHERE NUMERO = 3",
           {{"2020-02-29 00:00:00", "2021-01-31 00:00:00", "4", "2020", "12", "31"}}},
          // CONVERT with the styles the suite writes, both ways.
          {"SELECT CONVERT(VARCHAR(10), FECHA, 103), CONVERT(VARCHAR(8), FECHA, 112), "
           "CONVERT(VARCHAR(19), FECHA, 120), CONVERT(VARCHAR(23), FECHA, 121), "
           "CONVERT(CHAR(8), FECHA, 108), CONVERT(VARCHAR(5), FECHA, 103) FROM MV_ASIENTOS "
           "WHERE NUMERO = 1",
           {{"31/01/2020", "20200131", "2020-01-31 10:00:00", "2020-01-31 10:00:00.000", "10:00:00",
             "31/01"}}},
          {"SELECT CONVERT(DATETIME, '31/12/2020', 103), CONVERT(DATETIME, '12/31/2020', 101), "
           "CONVERT(DATETIME, '20201231', 112), CAST('2020-01-01' AS DATE), CAST('2020-01-01 "
           "10:30' AS DATETIME), CAST(FECHA AS DATE) FROM MV_ASIENTOS WHERE NUMERO = 1",
           {{"2020-12-31 00:00:00", "2020-12-31 00:00:00", "2020-12-31 00:00:00",
             "2020-01-01 00:00:00", "2020-01-01 10:30:00", "2020-01-31 00:00:00"}}},
          // Text known only when the statement runs, read as a date.
          {"SELECT CONVERT(DATETIME, '31/12/2020 ' + LEFT('10:00:59', 5), 103)",
           {{"2020-12-31 10:00:00"}}},
      });
}

// Plus picks its meaning from the operand types. Two texts concatenate, and a NULL makes the whole
// result NULL, while CONCAT skips it and gives "x1". A number and a text add as numbers: EJERCICIO
// 2020 + '1' gives 2021, '2' + NUMERO 1 gives 3, and NUMERO 1 + IMPORTE 100.5 gives 101.5.
TEST_P(TsqlEnCadaMotor, TextoUnidoConMasSegunLosTipos) {
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT 'A' + 'B', N'Ñ' + 'x'", {{"AB", "Ñx"}}},
            {"SELECT RAZON_SOCIAL + ' (' + CODIGO + ')' FROM VT_CLIENTES WHERE CODIGO = 'C01'",
             {{"Farmacia Torres (C01)"}}},
            // NULL joined gives NULL (CONCAT_NULL_YIELDS_NULL); CONCAT skips it.
            {"SELECT CONTACTO + 'x', CONCAT(CONTACTO, 'x', 1) FROM VT_CLIENTES WHERE CODIGO = "
             "'C03'",
             {{"NULL", "x1"}}},
            {"SELECT CAST(EJERCICIO AS VARCHAR(4)) + '-' + CONVERT(VARCHAR(10), NUMERO) FROM "
             "MV_ASIENTOS WHERE NUMERO = 1",
             {{"2020-1"}}},
            // A number and a text add up: the text becomes a number.
            {"SELECT EJERCICIO + '1', '2' + NUMERO, NUMERO + IMPORTE FROM MV_ASIENTOS WHERE "
             "NUMERO = 1",
             {{"2021", "3", "101.5"}}},
        });
}

// The view joins entries to accounts by trimmed code. Among the 2020 rows, ORDER BY importe DESC
// puts row 1 (100.5, account '1001') first. So texto + '!' gives "1001!" and texto + texto gives
// "10011001", while numero + '1' adds to 2021.
TEST_P(TsqlEnCadaMotor, TextoDeTipoDesconocidoSeDecideAlEjecutar) {
  // A view's computed columns: the embedded engine declares no type for them.
  base->exec("DROP VIEW IF EXISTS V_PRUEBA_TIPOS");
  // Dropping the view first lets the test run again on a server whose schema outlives it.
  base->exec(
      "CREATE VIEW V_PRUEBA_TIPOS AS SELECT CODIGO || '' AS texto, EJERCICIO + 0 AS numero, "
      "IMPORTE + 0 AS importe FROM MV_ASIENTOS JOIN MA_CUENTAS ON LTRIM(RTRIM(CODIGO)) = CUENTA");
  // The fixture's log-in made the view; the program's reads it.
  if (motor() == ferolin::testing::Motor::Postgres) {
    // Only on PostgreSQL does the fixture's login differ from the program's, so only there does
    // the view need a grant.
    base->exec("GRANT SELECT ON V_PRUEBA_TIPOS TO PUBLIC");
  }
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT TOP 1 texto + '!', numero + 1, numero + '1', texto + texto FROM "
             "V_PRUEBA_TIPOS WHERE numero = 2020 ORDER BY importe DESC",
             {{"1001!", "2021", "2021", "10011001"}}},
        });
  // 'x' cannot become a number, so the addition must be refused rather than give a value.
  EXPECT_NE(Failure("SELECT numero + 'x' FROM V_PRUEBA_TIPOS"), "");
}

// Trailing blanks never count and leading ones do. IVA = '1' finds C02, C04 ('1  ') and C06 but
// not C01 ('   1'). <> 'ab   ' counts 10 of the 12 clients, leaving out C05, which is equal, and
// C12, which is NULL. BETWEEN 'ABRIL' AND 'ANA' keeps Abril and Ana but not 'ana maría', which
// sorts after 'ana'.
TEST_P(TsqlEnCadaMotor, ComparacionesComoEnElServidor) {
  Check([&](const std::string& s) { return Query(s); },
        {
            // Letter case ignored across Unicode; accents kept.
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL = 'FARMACIA ÁLVAREZ'", {{"C02"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL = 'ÑANDÚ SA'", {{"C03"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL = 'farmacia alvarez'", {}},
            // Trailing blanks do not count, on either side; leading ones do.
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL = 'AB'", {{"C05"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE IVA = '1' ORDER BY CODIGO",
             {{"C02"}, {"C04"}, {"C06"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE IVA = '   1    '", {{"C01"}}},
            {"SELECT COUNT(*) FROM VT_CLIENTES WHERE RAZON_SOCIAL <> 'ab   '", {{"10"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE 'ab' = LTRIM(RTRIM(RAZON_SOCIAL))", {{"C05"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL IN ('AB', 'ÓPTICA SUR ') ORDER BY "
             "CODIGO",
             {{"C05"}, {"C06"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE CONTACTO BETWEEN 'ABRIL' AND 'ANA' ORDER BY "
             "CODIGO",
             {{"C01"}, {"C06"}}},
            // The code check, trimmed on the column's side, with accents.
            {"SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='árbol'",
             {{"ÁRBOL", "Acentuada", "NULL", "NULL", "1", "0", "0"}}},
            {"SELECT DESCRIPCION FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) IN ('2002', 'ABC') "
             "ORDER BY DESCRIPCION",
             {{"Banco"}, {"Minúsculas"}}},
            {"SELECT CASE CONTACTO WHEN 'EVA' THEN 'sí' ELSE 'no' END FROM VT_CLIENTES WHERE "
             "CODIGO = 'C04'",
             {{"sí"}}},
            // A number compared with text compares numbers.
            {"SELECT NUMERO FROM MV_ASIENTOS WHERE NUMERO = '03'", {{"3"}}},
        });
}

// Long lists of values (the accounts a load reads) mean what short ones do.
TEST_P(TsqlEnCadaMotor, ListasLargasDeValores) {
  // The added codes hold a quote, a backslash, double quotes, a percent sign and blanks, the
  // characters an engine might otherwise read specially inside a long list.
  base->exec(
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('O''NEIL', 'Apostrofo'), "
      "('A\\B', 'Barra'), ('\"Q\"', 'Comillas'), ('  x%y ', 'Porcentaje')");
  // `valores` followed by enough codes that match nothing to make the list long.
  const auto lista = [](const std::string& valores) {
    // The caller's values come first, so they decide the result; the filler only lengthens the
    // list.
    std::string sql = "(" + valores;
    // Forty filler codes 'SIN0' to 'SIN39' follow, so lista("'A'") has 41 items.
    for (int i = 0; i < 40; ++i) sql += ", 'SIN" + std::to_string(i) + "'";
    return sql + ")";
  };
  // The code check as the program writes it, trimmed on the column's side.
  const std::string codigo = "SELECT DESCRIPCION FROM MA_CUENTAS with(nolock) WHERE ";
  // The .c_str() pointers stay valid because their temporary strings live until Check returns,
  // within the same full-expression. The IN case finds all seven codes despite differences in case
  // and trailing blanks. The NOT IN case leaves only '1001' and 'ÁRBOL'. 'arbol' misses 'ÁRBOL'
  // because accents count, and 'Farmacia Alvarez' misses C02 for the same reason.
  Check([&](const std::string& sql) { return Query(sql); },
        {
            {(codigo + "LTRIM(RTRIM(CODIGO)) IN " +
              lista("'ABC', '2002  ', 'o''neil', 'a\\b', '\"q\"', 'X%Y', '1001 '") +
              " ORDER BY DESCRIPCION")
                 .c_str(),
             {{"Apostrofo"},
              {"Banco"},
              {"Barra"},
              {"Caja"},
              {"Comillas"},
              {"Minúsculas"},
              {"Porcentaje"}}},
            {(codigo + "LTRIM(RTRIM(CODIGO)) NOT IN " +
              lista("'ABC', '2002', 'O''NEIL', 'A\\B', '\"Q\"', 'x%y'") + " ORDER BY DESCRIPCION")
                 .c_str(),
             {{"Acentuada"}, {"Caja"}}},
            // Accents are kept, letter case is not.
            {(codigo + "LTRIM(RTRIM(CODIGO)) IN " + lista("'arbol', 'árbol'")).c_str(),
             {{"Acentuada"}}},
            {("SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL IN " +
              lista("'AB', 'CEBRA ', 'nutria srl', 'Farmacia Alvarez'") + " ORDER BY CODIGO")
                 .c_str(),
             {{"C04"}, {"C05"}, {"C10"}}},
        });
}

// '[a-c]%' takes a%b, 'ab  ', Ábaco and cebra but not Çedilla or [x]y. '[^a-fn]%' keeps ñandú,
// Óptica and [x]y, and a NULL name matches neither form. NOT LIKE 'F%' gives 12 - 2 Farmacias - 1
// NULL = 9. 'Nutria  ' fails because blanks at the end of the pattern must match. The last pattern
// is assembled at run time as '[ño]%S%'.
TEST_P(TsqlEnCadaMotor, LikeConLosPatronesDeTsql) {
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE 'far%' ORDER BY CODIGO",
             {{"C01"}, {"C02"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE 'ÑAN%'", {{"C03"}}},
            // The lookup window's F5 search: blanks and * become %.
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL like 'farmacia%álv%'", {{"C02"}}},
            // Ranges in Spanish order: [a-c] takes á, not ç.
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE '[a-c]%' ORDER BY CODIGO",
             {{"C05"}, {"C07"}, {"C09"}, {"C10"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE '[^a-fn]%' ORDER BY CODIGO",
             {{"C03"}, {"C06"}, {"C08"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE '[[]x]%'", {{"C08"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE 'a[%]b'", {{"C07"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE 'a!%b' ESCAPE '!'", {{"C07"}}},
            // The value's trailing blanks do not count; the pattern's do.
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE 'a_'", {{"C05"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE 'ab '", {{"C05"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE 'Nutria  '", {}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE '%sa'", {{"C03"}}},
            {"SELECT COUNT(*) FROM VT_CLIENTES WHERE RAZON_SOCIAL NOT LIKE 'F%'", {{"9"}}},
            // A pattern only known when the statement runs.
            {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE '[' + 'ñ' + 'o]%' + "
             "LEFT('SA', 1) + '%'",
             {{"C03"}}},
        });
}

// WITH TIES keeps every row equal to the last one taken. TOP 1 by CUENTA keeps all four '1001'
// entries. TOP 2 by IVA DESC keeps the three '4' rows, since C05's NULL fails <> '5'. TOP 50
// PERCENT of 6 rows gives 3. ORDER BY CONTACTO puts the NULL contacts of C03 and C10 first.
TEST_P(TsqlEnCadaMotor, OrdenYTopComoEnElServidor) {
  Check(
      [&](const std::string& s) { return Query(s); },
      {
          // Spanish order, NULL first going up and last going down.
          {"SELECT RAZON_SOCIAL FROM VT_CLIENTES ORDER BY RAZON_SOCIAL",
           {{"NULL"},
            {"[x]y"},
            {"a%b"},
            {"ab  "},
            {"Ábaco"},
            {"cebra"},
            {"Çedilla"},
            {"Farmacia Álvarez"},
            {"Farmacia Torres"},
            {"Nutria SRL"},
            {"ñandú SA"},
            {"Óptica Sur"}}},
          {"SELECT TOP 3 CODIGO FROM VT_CLIENTES ORDER BY RAZON_SOCIAL DESC",
           {{"C06"}, {"C03"}, {"C04"}}},
          {"SELECT TOP 2 CODIGO FROM VT_CLIENTES ORDER BY CONTACTO, CODIGO", {{"C03"}, {"C10"}}},
          {"SELECT CODIGO FROM VT_CLIENTES WHERE CODIGO = (SELECT TOP 1 CODIGO FROM VT_CLIENTES "
           "ORDER BY RAZON_SOCIAL DESC)",
           {{"C06"}}},
          {"SELECT COUNT(*) FROM (SELECT TOP 1 WITH TIES NUMERO FROM MV_ASIENTOS ORDER BY "
           "CUENTA) t",
           {{"4"}}},
          {"SELECT TOP 2 WITH TIES CUENTA FROM MV_ASIENTOS ORDER BY CUENTA DESC",
           {{"2002"}, {"1003"}}},
          {"SELECT TOP 2 WITH TIES IVA FROM VT_CLIENTES WHERE IVA <> '5' ORDER BY IVA DESC",
           {{"4"}, {"4"}, {"4"}}},
          // TOP in each branch of a UNION.
          {"SELECT TOP 1 NUMERO FROM MV_ASIENTOS WHERE CUENTA = '2002' UNION ALL SELECT TOP 1 "
           "NUMERO FROM MV_ASIENTOS WHERE CUENTA = '1003' ORDER BY NUMERO",
           {{"2"}, {"4"}}},
          {"SELECT TOP 50 PERCENT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO", {{"1"}, {"2"}, {"3"}}},
          {"SELECT MIN(RAZON_SOCIAL), MAX(RAZON_SOCIAL) FROM VT_CLIENTES",
           {{"[x]y", "Óptica Sur"}}},
      });
}

// CHARINDEX('ÁL') finds position 10 of 'Farmacia Álvarez', since the Á follows 8 letters and a
// blank. A start of 3 in 'Farmacia' skips the 'a' at 2 and finds the one at 5. REPLACE matches
// 'FARMACIA' without regard to case. LEN ignores trailing blanks, so 'ab  ' gives 2, and it
// measures numbers as text, so 12345 gives 5. CHAR(4) pads 'ab' to 'ab  '.
TEST_P(TsqlEnCadaMotor, FuncionesYConversiones) {
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT a = CODIGO, 'razón' = RAZON_SOCIAL FROM VT_CLIENTES WHERE CODIGO = 'C01'",
             {{"C01", "Farmacia Torres"}}},
            {"SELECT CAST(RAZON_SOCIAL AS VARCHAR(3)), CAST('abcdef' AS CHAR(3)), CAST('ab' AS "
             "CHAR(4)) + '|', CONVERT(NVARCHAR(5), 'Ñandú café') FROM VT_CLIENTES WHERE CODIGO = "
             "'C02'",
             {{"Far", "abc", "ab  |", "Ñandú"}}},
            {"SELECT CAST('12' AS INT) + 1, CAST(10.567 AS DECIMAL(10,2)), CAST(7.9 AS INT), "
             "CONVERT(INT, '  -4 ')",
             {{"13", "10.57", "7", "-4"}}},
            {"SELECT CHARINDEX('a', 'Farmacia'), CHARINDEX('ÁL', RAZON_SOCIAL), CHARINDEX('a', "
             "'Farmacia', 3), CHARINDEX('q', RAZON_SOCIAL) FROM VT_CLIENTES WHERE CODIGO = 'C02'",
             {{"2", "10", "5", "0"}}},
            {"SELECT LEFT(RAZON_SOCIAL, 8), RIGHT(RAZON_SOCIAL, 6), SUBSTRING(RAZON_SOCIAL, 10, "
             "3), UPPER(RAZON_SOCIAL), REPLACE(RAZON_SOCIAL, 'FARMACIA', 'Fcia.') FROM VT_CLIENTES "
             "WHERE CODIGO = 'C02'",
             {{"Farmacia", "lvarez", "Álv", "FARMACIA ÁLVAREZ", "Fcia. Álvarez"}}},
            {"SELECT IIF(IMPORTE > 60, 'alto', 'bajo'), ISNULL(DETALLE, ISNULL(NULL, 'sin "
             "detalle')) FROM MV_ASIENTOS WHERE NUMERO = 3",
             {{"alto", "sin detalle"}}},
            {"SELECT LEN(DETALLE), LEN(EJERCICIO), LEN(12345), LEN('ab  ') FROM MV_ASIENTOS "
             "WHERE NUMERO = 2",
             {{"5", "4", "5", "2"}}},
            {"SELECT CAST(NUMERO AS [int]) + 1, CAST(DETALLE AS [varchar](2)), CONVERT([bigint], "
             "EJERCICIO) FROM [dbo].[MV_ASIENTOS] WHERE NUMERO = 1",
             {{"2", "Ca", "2020"}}},
            // Literals, comments and keywords inside them pass untouched.
            {"SELECT N'Ñandú -- no es comentario' /* comentario */ AS t, 'SELECT TOP 1 [x] FROM "
             "t WHERE a = ''b''' AS u -- otro",
             {{"Ñandú -- no es comentario", "SELECT TOP 1 [x] FROM t WHERE a = 'b'"}}},
        });
  // alias = expression names the column.
  auto rs = cn.Execute("SELECT Cuenta = CODIGO FROM VT_CLIENTES WHERE CODIGO = 'C01'");
  // The field is found by the alias given with =, not by the column name.
  EXPECT_EQ(rs->Fields("Cuenta").Text(), "C01");
}

// The purge removes rows 1, 2, 3 and 6 and leaves the dateless row 4 and row 5. The CR-separated
// batch adds row 9 (now) and row 10, the second INSERT without INTO. The CTE batch copies C01 into
// MA_CUENTAS, sets C05's NULL IVA to '9', and deletes row 10 through the 'Banco' account '2002'.
// The joined statements then set row 9's DETALLE to 'Caja', double row 4 to 20 and delete row 5,
// because 'Eva' equals 'EVA'. That leaves rows 4 and 9.
TEST_P(TsqlEnCadaMotor, CambiosDeDatos) {
  long affected = 0;
  // The purge of old entries deletes what is older than a week, nothing else.
  cn.Execute("DELETE FROM MV_ASIENTOS WHERE FECHA < GETDATE() - 7", &affected);
  EXPECT_EQ(affected, 4);
  cn.Execute(
      "INSERT INTO MV_ASIENTOS (EJERCICIO, NUMERO, FECHA, CUENTA, IMPORTE) VALUES (2024, 9, "
      "GETDATE(), '1001', 1)\r"
      "INSERT MV_ASIENTOS (EJERCICIO, NUMERO, FECHA, CUENTA, IMPORTE) VALUES (2020, 10, "
      "'31/12/2020', '2002', 1)");
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT NUMERO, CONVERT(VARCHAR(8), FECHA, 112) FROM MV_ASIENTOS WHERE FECHA > "
             "GETDATE() - 1 OR NUMERO = 10 ORDER BY NUMERO",
             {{"9", Today()}, {"10", "20201231"}}},
        });
  // Common table expressions before any statement of a batch (after a ";"
  // when another statement comes before, as T-SQL wants).
  cn.Execute(
      "WITH c AS (SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES WHERE CODIGO = 'C01')\n"
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) SELECT CODIGO, RAZON_SOCIAL FROM c\n"
      ";WITH d AS (SELECT CODIGO FROM VT_CLIENTES WHERE IVA IS NULL)\n"
      "UPDATE VT_CLIENTES SET IVA = '9' WHERE CODIGO IN (SELECT CODIGO FROM d)\n"
      ";WITH e AS (SELECT CODIGO FROM MA_CUENTAS WHERE DESCRIPCION = 'BANCO')\n"
      "DELETE FROM MV_ASIENTOS WHERE CUENTA IN (SELECT LTRIM(RTRIM(CODIGO)) FROM e)");
  // UPDATE and DELETE joined with other tables, T-SQL's way.
  cn.Execute(
      "UPDATE MV_ASIENTOS SET DETALLE = c.DESCRIPCION FROM MV_ASIENTOS INNER JOIN MA_CUENTAS c "
      "ON LTRIM(RTRIM(c.CODIGO)) = MV_ASIENTOS.CUENTA WHERE MV_ASIENTOS.NUMERO = 9");
  // The alias a, not the table name, is the target of the UPDATE.
  cn.Execute("UPDATE a SET a.IMPORTE = a.IMPORTE * 2 FROM MV_ASIENTOS a WHERE a.CUENTA = '1003'");
  cn.Execute(
      "DELETE a FROM MV_ASIENTOS a INNER JOIN VT_CLIENTES v ON v.CODIGO = 'C04' WHERE a.NUMERO "
      "= 5 AND v.CONTACTO = 'EVA'");
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = 'c01'", {{"Farmacia Torres"}}},
            {"SELECT CODIGO FROM VT_CLIENTES WHERE IVA = '9'", {{"C05"}}},
            {"SELECT NUMERO, DETALLE, IMPORTE FROM MV_ASIENTOS ORDER BY NUMERO",
             {{"4", "Sin fecha", "20"}, {"9", "Caja", "1"}}},
        });
  // SELECT ... INTO makes the table, whose text compares as the server's.
  cn.Execute("DROP TABLE IF EXISTS COPIA_CLIENTES");
  // The table is created and queried in the same batch. CODIGO < 'C04' copies C01 to C03, so C02
  // is found by a key that differs in case and has trailing blanks.
  cn.Execute(
      "SELECT CODIGO, RAZON_SOCIAL INTO COPIA_CLIENTES FROM VT_CLIENTES WHERE CODIGO < 'C04'\n"
      "SELECT CODIGO FROM COPIA_CLIENTES WHERE RAZON_SOCIAL = 'ÑANDÚ SA'");
  EXPECT_EQ(Query("SELECT CODIGO FROM COPIA_CLIENTES WHERE RAZON_SOCIAL = 'farmacia ÁLVAREZ  '"),
            (Rows{{"C02"}}));
  cn.Execute("DROP TABLE COPIA_CLIENTES");
}

// Free text as the suite's masks and scripts write it, beyond the program's
// own statements: set operations, joins and subqueries compare text as the
// server does; string, number and date functions give the server's values.
TEST_P(TsqlEnCadaMotor, MascarasYScriptsDeLaSuite) {
  // UNION treats 'ñandú SA' and 'ÑANDÚ SA' as one row. IVA NOT IN ('1', '4') counts C01, whose '
  // 1' has leading blanks, plus the four '5' rows, which gives 5. ROW_NUMBER by name puts C12's
  // NULL first. CONTACTO > 'b' runs from Bruno to Zoe. REVERSE('ñandú SA') gives 'AS údnañ'. 7 / 2
  // divides integers, and CAST(-7.9 AS INT) truncates to -7. The last case selects row 6, which is
  // 10 days back.
  Check(
      [&](const std::string& s) { return Query(s); },
      {
          {"SELECT COUNT(*) FROM (SELECT RAZON_SOCIAL FROM VT_CLIENTES WHERE CODIGO = 'C03' "
           "UNION SELECT 'ÑANDÚ SA') u",
           {{"1"}}},
          {"SELECT COUNT(*) FROM (SELECT CODIGO FROM VT_CLIENTES WHERE CODIGO IN ('C02', 'C03') "
           "INTERSECT SELECT 'c03' EXCEPT SELECT 'C02') i",
           {{"1"}}},
          {"SELECT c.CODIGO FROM VT_CLIENTES c JOIN (SELECT 'FARMACIA ÁLVAREZ ' AS n) x ON "
           "c.RAZON_SOCIAL = x.n",
           {{"C02"}}},
          {"SELECT CODIGO FROM VT_CLIENTES WHERE RAZON_SOCIAL IN (SELECT UPPER(RAZON_SOCIAL) FROM "
           "VT_CLIENTES WHERE CODIGO IN ('C03', 'C05')) ORDER BY CODIGO",
           {{"C03"}, {"C05"}}},
          {"SELECT COUNT(*) FROM VT_CLIENTES c WHERE EXISTS (SELECT 1 FROM VT_CLIENTES d WHERE "
           "d.CONTACTO = UPPER(c.CONTACTO) AND d.CODIGO <> c.CODIGO)",
           {{"0"}}},
          {"SELECT COUNT(*) FROM VT_CLIENTES WHERE IVA NOT IN ('1', '4')", {{"5"}}},
          {"SELECT CODIGO FROM (SELECT CODIGO, ROW_NUMBER() OVER (ORDER BY RAZON_SOCIAL) AS n "
           "FROM VT_CLIENTES) t WHERE n <= 3 ORDER BY n",
           {{"C12"}, {"C08"}, {"C07"}}},
          {"SELECT CODIGO FROM VT_CLIENTES WHERE CONTACTO > 'b' ORDER BY CONTACTO",
           {{"C07"}, {"C08"}, {"C09"}, {"C04"}, {"C11"}, {"C12"}, {"C05"}}},
          {"SELECT COUNT(*) FROM VT_CLIENTES WHERE RAZON_SOCIAL >= 'N' AND RAZON_SOCIAL < 'O'",
           {{"2"}}},
          {"SELECT DISTINCT TOP (2) CONTACTO FROM VT_CLIENTES WHERE CONTACTO IS NOT NULL ORDER "
           "BY CONTACTO",
           {{"Abril"}, {"Ana"}}},
          {"SELECT MIN(CONTACTO), COUNT(*) FROM VT_CLIENTES WHERE CONTACTO LIKE '%MARÍA' OR "
           "RAZON_SOCIAL LIKE '_bac_'",
           {{"ana maría", "2"}}},
          {"SELECT COUNT(*) FROM VT_CLIENTES WHERE '' = '  ' AND 'a' < 'B' AND 'ñ' > 'n' AND 'ñ' "
           "< 'o'",
           {{"12"}}},
          {"SELECT (SELECT TOP 1 DETALLE FROM MV_ASIENTOS WHERE CUENTA = '1001' ORDER BY FECHA "
           "DESC), ISNULL(CONTACTO, '') + '|', CODIGO + ' ' + ISNULL(CONTACTO, '-') FROM "
           "VT_CLIENTES WHERE CODIGO = 'C03'",
           {{"Reciente", "|", "C03 -"}}},
          {"SELECT LEFT(RAZON_SOCIAL, 1), SUBSTRING(RAZON_SOCIAL, 2, 3), CHARINDEX('ú', "
           "RAZON_SOCIAL), LEN(RAZON_SOCIAL), REVERSE(RAZON_SOCIAL) FROM VT_CLIENTES WHERE CODIGO "
           "= 'C03'",
           {{"ñ", "and", "5", "8", "AS údnañ"}}},
          {"SELECT REPLICATE('ab', 3), SPACE(2) + '|', LOWER('ÁRBOL Ñ'), UPPER(N'ñandú'), "
           "LTRIM('  x ') + '|', RTRIM(' x  ') + '|'",
           {{"ababab", "  |", "árbol ñ", "ÑANDÚ", "x |", " x|"}}},
          {"SELECT ASCII('A'), CHAR(65), UNICODE(N'ñ'), NCHAR(241), DATALENGTH('ab '), "
           "LEN(''), LEN(NULL), QUOTENAME(RAZON_SOCIAL), QUOTENAME('a]b') FROM VT_CLIENTES WHERE "
           "CODIGO = 'C08'",
           {{"65", "A", "241", "ñ", "3", "0", "NULL", "[[x]]y]", "[a]]b]"}}},
          {"SELECT ABS(-2), CEILING(1.2), FLOOR(-1.5), POWER(2, 10), SIGN(-3), ROUND(2.567, 2), "
           "7 / 2, 7 % 3, CAST(-7.9 AS INT)",
           {{"2", "2", "-2", "1024", "-1", "2.57", "3", "1", "-7"}}},
          {"SELECT CONVERT(VARCHAR, 5) + 'x', CAST(12.5 AS VARCHAR(10)), CAST(NUMERO AS "
           "CHAR(3)) + '|' FROM MV_ASIENTOS WHERE NUMERO = 1",
           {{"5x", "12.5", "1  |"}}},
          {"SELECT SUM(IMPORTE), COUNT(*) FROM MV_ASIENTOS WHERE CUENTA = '1001' AND YEAR(FECHA) "
           "= 2020 AND MONTH(FECHA) IN (1, 12)",
           {{"175.75", "2"}}},
          {"SELECT NUMERO, CONVERT(VARCHAR(10), FECHA + 1, 103) FROM MV_ASIENTOS WHERE FECHA >= "
           "CONVERT(DATETIME, '01/02/2020', 103) AND FECHA < '2020-03-01'",
           {{"2", "01/03/2020"}}},
          {"SELECT DATEDIFF(day, FECHA, GETDATE()) FROM MV_ASIENTOS WHERE FECHA < DATEADD(d, -5, "
           "GETDATE()) AND EJERCICIO = 2024",
           {{"10"}}},
      });
}

// What cannot keep its meaning fails before anything runs, naming itself.
TEST_P(TsqlEnCadaMotor, LoQueNoConservaSuSentidoFallaNombrandolo) {
  // Each statement must fail with err::kCommandText and a description that contains the named
  // text.
  const struct {
    const char* tsql;
    const char* named;
  } cases[] = {
      {"SELECT CONVERT(VARCHAR(20), FECHA, 107) FROM MV_ASIENTOS", "style 107"},
      {"SELECT CAST(FECHA AS VARCHAR(20)) FROM MV_ASIENTOS", "without a style"},
      {"SELECT DATENAME(month, FECHA) FROM MV_ASIENTOS", "DATENAME"},
      {"SELECT DATEPART(weekday, FECHA) FROM MV_ASIENTOS", "weekday"},
      {"SELECT DATEADD(ms, 10, FECHA) FROM MV_ASIENTOS", "ms"},
      {"SELECT TOP 10 PERCENT WITH TIES NUMERO FROM MV_ASIENTOS ORDER BY 1", "PERCENT WITH TIES"},
      {"SELECT @x = 1", "variable"},
      {"EXEC sp_help", "EXEC"},
      {"SELECT CAST('1.5' AS INT)", "'1.5'"},
      {"SELECT NUMERO FROM MV_ASIENTOS WHERE FECHA > 'mañana'", "'mañana'"},
      {"SELECT CAST(x AS UNIQUEIDENTIFIER) FROM MV_ASIENTOS", "UNIQUEIDENTIFIER"},
      {"SELECT FROM", "FROM"},
      {"SELECT STUFF('abcdef', 2, 3, 'XY'), PATINDEX('%[0-9]%', 'ab12')", "STUFF"},
      {"SELECT STR(12.5, 6, 1)", "STR"},
      {"SELECT TOP 1 CODIGO FROM VT_CLIENTES ORDER BY NEWID()", "NEWID"},
  };
  for (const auto& c : cases) {
    // Failure returns "" when the statement runs, so a statement that succeeds fails the search as
    // well.
    const std::string message = Failure(c.tsql);
    EXPECT_NE(message.find(c.named), std::string::npos) << c.tsql << "\n" << message;
  }
  // A batch that cannot run whole runs nothing.
  EXPECT_NE(Failure("DELETE FROM MV_ASIENTOS\nSELECT DATENAME(month, GETDATE())"), "");
  // The DELETE ahead of the failing SELECT ran neither, so all six entries remain.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MV_ASIENTOS"), (Rows{{"6"}}));
}

// Spanish text: letter case folded across Unicode (á/Á, ñ/Ñ, ü/Ü), accents
// kept, Ñ after N, equal texts grouped and counted once.
TEST_P(TsqlEnCadaMotor, TextoEspanolComoEnElServidor) {
  // Accents split the groups while letter case does not: ñandú/ÑANDÚ, Nandu, Álvarez,
  // alvarez/ALVAREZ, Güemes/GÜEMES, Guemes and nube give 7 distinct values. Ordered by MIN, the
  // groups run alvarez, Álvarez, Guemes, Güemes, Nandu, nube, ñandú, with sizes 2,1,1,2,1,1,2. The
  // unaccented form comes first and Ñ comes after every N.
  base->exec(
      "INSERT INTO TA_USUARIOS (Nombre, Descripcion) VALUES ('u1', 'ñandú'), ('u2', 'ÑANDÚ'), "
      "('u3', 'Nandu'), ('u4', 'Álvarez'), ('u5', 'alvarez'), ('u6', 'ALVAREZ'), "
      "('u7', 'Güemes'), ('u8', 'GÜEMES'), ('u9', 'Guemes'), ('u10', 'nube')");
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT COUNT(*) FROM TA_USUARIOS WHERE Descripcion = 'ÑANDÚ'", {{"2"}}},
            {"SELECT COUNT(*) FROM TA_USUARIOS WHERE Descripcion = 'güemes'", {{"2"}}},
            {"SELECT COUNT(*) FROM TA_USUARIOS WHERE Descripcion = 'ALVAREZ'", {{"2"}}},
            {"SELECT COUNT(*) FROM TA_USUARIOS WHERE Descripcion LIKE 'ñan%'", {{"2"}}},
            {"SELECT COUNT(*) FROM TA_USUARIOS WHERE Descripcion LIKE '%ÜE%'", {{"2"}}},
            {"SELECT COUNT(DISTINCT Descripcion) FROM TA_USUARIOS", {{"7"}}},
            {"SELECT COUNT(*) FROM (SELECT DISTINCT Descripcion FROM TA_USUARIOS) d", {{"7"}}},
            {"SELECT COUNT(*) FROM TA_USUARIOS GROUP BY Descripcion ORDER BY MIN(Descripcion)",
             {{"2"}, {"1"}, {"1"}, {"2"}, {"1"}, {"1"}, {"2"}}},
            {"SELECT Nombre FROM TA_USUARIOS WHERE Nombre NOT IN ('u2', 'u6', 'u8') ORDER BY "
             "Descripcion, Nombre",
             {{"u5"}, {"u4"}, {"u9"}, {"u7"}, {"u3"}, {"u10"}, {"u1"}}},
        });
}

// Tables a script creates: the server's types in the engine's terms, and
// the same text comparisons and length limits as the suite's own tables.
TEST_P(TsqlEnCadaMotor, TablasQueCreaUnScript) {
  // Bracketed names, IDENTITY, money, bit, named DEFAULT constraints, CLUSTERED and ON [PRIMARY]
  // must all be accepted. The first insert then receives ID 1, Alta from getdate(), Activo 1 and,
  // after the ALTER, a NULL Nota.
  cn.Execute("DROP TABLE IF EXISTS [dbo].[T_SCRIPT]");
  cn.Execute(
      "CREATE TABLE [dbo].[T_SCRIPT] ([ID] [int] IDENTITY(1,1) NOT NULL, [Nombre] [varchar](10) "
      "NULL, [Alta] [datetime] NULL CONSTRAINT [DF_T_SCRIPT_Alta] DEFAULT (getdate()), "
      "[Importe] [money] NULL, [Activo] [bit] NOT NULL DEFAULT 1, CONSTRAINT [PK_T_SCRIPT] "
      "PRIMARY KEY CLUSTERED ([ID] ASC)) ON [PRIMARY]");
  cn.Execute(
      "INSERT INTO T_SCRIPT (Nombre, Importe) VALUES ('Ñandú', 10.5)\n"
      "INSERT INTO T_SCRIPT (Nombre, Alta) VALUES ('otro  ', '20200131')\n"
      "ALTER TABLE T_SCRIPT ADD Nota NVARCHAR(20) NULL");
  Check([&](const std::string& s) { return Query(s); },
        {
            {"SELECT ID, Nombre, Importe, Activo, Nota FROM T_SCRIPT WHERE Nombre = 'ÑANDÚ' AND "
             "Alta > GETDATE() - 1",
             {{"1", "Ñandú", "10.5", "1", "NULL"}}},
            {"SELECT ID, CONVERT(VARCHAR(10), Alta, 103) FROM T_SCRIPT WHERE Nombre = 'OTRO'",
             {{"2", "31/01/2020"}}},
        });
  // Too long for the column, as the server refuses it.
  try {
    // 'once letras' is 11 characters against a varchar(10), so the insert must be refused.
    cn.Execute("INSERT INTO T_SCRIPT (Nombre) VALUES ('once letras')");
    ADD_FAILURE() << "accepted";
  } catch (const DbError&) {
    // The engine's own error reaches the connection's error list as native::kValueTooLong.
    EXPECT_EQ(cn.Errors().Item(0).nativeError, native::kValueTooLong);
  }
  cn.Execute("DROP TABLE T_SCRIPT");
}

// A view a script creates keeps the server's comparisons, and (on the
// embedded engine) needs nothing of the program's own to be read.
TEST_P(TsqlEnCadaMotor, VistasQueCreaUnScript) {
  cn.Execute("DROP VIEW IF EXISTS V_SCRIPT");
  cn.Execute(
      "CREATE VIEW V_SCRIPT AS SELECT CODIGO, RAZON_SOCIAL FROM dbo.VT_CLIENTES with(nolock) "
      "WHERE IVA = '1' AND RAZON_SOCIAL LIKE 'F%'");
  EXPECT_EQ(Query("SELECT CODIGO FROM V_SCRIPT WHERE RAZON_SOCIAL = 'FARMACIA ÁLVAREZ'"),
            (Rows{{"C02"}}));
  // On the embedded engine, a view using DATEADD must be refused with a message containing "in a
  // view". The check differs on the other engine.
  EXPECT_NE(Failure("CREATE VIEW V_SCRIPT2 AS SELECT DATEADD(day, 1, FECHA) AS D FROM "
                    "MV_ASIENTOS")
                .find(motor() == ferolin::testing::Motor::Sqlite ? "in a view" : "\x01"),
            motor() == ferolin::testing::Motor::Sqlite ? std::string::npos : 0u);
  cn.Execute("DROP VIEW V_SCRIPT");
  cn.Execute("DROP VIEW IF EXISTS V_SCRIPT2");
}

// The statements the program sends most keep a form the indexes serve.
TEST_P(TsqlEnCadaMotor, LasConsultasDelProgramaUsanLosIndices) {
  // The catalog reads column kinds from the engine itself, so the adapted text matches what the
  // program sends.
  EngineCatalog catalog(cn.engine());
  const auto plan = [&](const std::string& tsql) {
    const std::string sql = AdaptBatch(tsql, cn.engine().dialect(), &catalog).at(0);
    const bool embedded = motor() == ferolin::testing::Motor::Sqlite;
    // So few rows that the server would rather scan: ask it for the index.
    if (!embedded) cn.engine().Execute("SET enable_seqscan = off", 0);
    const StatementResult r =
        cn.engine().Execute((embedded ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + sql, 0);
    std::string text;
    // SQLite's EXPLAIN QUERY PLAN puts its detail in the last column, while PostgreSQL's EXPLAIN
    // gives one line of text per row in the first.
    for (const auto& row : r.rows) text += (embedded ? row.back() : row.front()).ToText() + "\n";
    return text;
  };
  const struct {
    const char* tsql;
    const char* index;
  } cases[] = {
      {"SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='1001'",
       "ix_ma_cuentas_codigo_trim"},
      {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS with(nolock) WHERE LTRIM(RTRIM(CODIGO)) IN "
       "('1001','2002')",
       "ix_ma_cuentas_codigo_trim"},
      {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS with(nolock) WHERE LTRIM(RTRIM(CODIGO)) IN "
       "('1001','2002','2003','2004','2005','2006','2007','2008','2009','2010','2011','2012',"
       "'2013','2014','2015','2016','2017','2018','2019','2020','2021','2022','2023','2024',"
       "'2025','2026','2027','2028','2029','2030','2031','2032','2033','2034','2035')",
       "ix_ma_cuentas_codigo_trim"},
      {"SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'THEME'",
       "ix_ta_configuracion_clave"},
  };
  // The 35-code list checks that a long IN list still reaches the trimmed-code index.
  for (const auto& c : cases) {
    const std::string p = plan(c.tsql);
    EXPECT_NE(p.find(c.index), std::string::npos) << c.tsql << "\n" << p;
  }
}

}  // namespace
}  // namespace ferolin::db
