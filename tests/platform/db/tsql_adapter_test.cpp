/*
 * Tests the T-SQL adapter's text work: how a batch splits into statements, how each statement is
 * rewritten for SQLite and PostgreSQL once the column kinds of its tables are known, and which
 * table a query reads. Most tests compare the strings that AdaptBatch and tsql::SourceTable return
 * with the expected text. A FixedCatalog answers the column-kind lookups a rewrite makes. The last
 * two tests run the SQLite forms on the database file of the DbTest fixture, so their expected
 * rows and index name depend on that fixture's tables.
 */
#include "platform/db/tsql_adapter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <map>
#include <tuple>

#include "platform/db/recordset.h"
#include "platform/db/tsql_lexer.h"
#include "tests/platform/db/db_fixture.h"

namespace ferolin::db {
namespace {

// One T-SQL input and the single statement each target dialect must turn it into.
struct RewriteCase {
  const char* tsql;
  const char* sqlite;
  const char* postgres;
};

// The kinds of the columns the statements below name, as the engines' schema
// gives them to the adapter.
class FixedCatalog : public Catalog {
 public:
  // The kinds decide each rewrite in kRewrites. A Text column compared with a literal gets a
  // NOCASE range plus a SPANISH equality on SQLite, or a plain range plus RTRIM on PostgreSQL. The
  // Number column NUMERO turns '5' into 5. The Date column FECHA turns '31/12/2020' into
  // '2020-12-31 00:00:00'.
  FixedCatalog() {
    tables_["TA_CONFIGURACION"].columns = {
        {"GRUPO", ColumnKind::Text}, {"CLAVE", ColumnKind::Text}, {"VALOR", ColumnKind::Text}};
    tables_["MA_CUENTAS"].columns = {{"CODIGO", ColumnKind::Text},
                                     {"DESCRIPCION", ColumnKind::Text}};
    tables_["MV_ASIENTOS"].columns = {
        {"NUMERO", ColumnKind::Number}, {"FECHA", ColumnKind::Date}, {"CUENTA", ColumnKind::Text}};
  }
  // Looks the name up in upper case, so the lower-case "ta_configuracion" of the DELETE case finds
  // the same entry. Tables not listed (T, U, "MA CUENTAS") give nullptr, and the adapter must
  // still rewrite them without column kinds.
  const TableColumns* Columns(std::string_view table) override {
    std::string name(table);
    // The cast to unsigned char keeps UTF-8 bytes above 127 from reaching toupper as negative
    // values, which is undefined.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto it = tables_.find(name);
    // The pointer refers into tables_, which is only filled in the constructor, so it stays valid
    // for as long as the catalog lives.
    return it == tables_.end() ? nullptr : &it->second;
  }

 private:
  // Keyed by upper-case table name.
  std::map<std::string, TableColumns> tables_;
};

// The forms the program's own statements take: the code check and the
// configuration reads keep a form their indexes serve (a NOCASE range on
// SQLite, a plain range on PostgreSQL) before the exact test; literals, and
// what stands inside them, pass untouched.
const RewriteCase kRewrites[] = {
    {"SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='1001'",
     "SELECT * FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) COLLATE NOCASE = '1001' LIMIT 1",
     "SELECT * FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) = '1001' LIMIT 1"},
    {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS with(nolock) WHERE LTRIM(RTRIM(CODIGO)) IN "
     "('1001','1002 ')",
     "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) COLLATE NOCASE IN "
     "('1001', '1002')",
     "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) IN ('1001', '1002')"},
    {"SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'THEME'",
     "SELECT VALOR, valoraux FROM TA_CONFIGURACION WHERE (CLAVE COLLATE NOCASE >= 'theme' AND "
     "CLAVE COLLATE NOCASE < 'theme!' AND CLAVE COLLATE SPANISH = 'THEME')",
     "SELECT VALOR, valoraux FROM TA_CONFIGURACION WHERE (CLAVE >= 'THEME' AND CLAVE < 'THEME!' "
     "AND RTRIM(CLAVE) = 'THEME')"},
    {"SELECT * FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN' ORDER BY CLAVE",
     "SELECT * FROM TA_CONFIGURACION WHERE (GRUPO COLLATE NOCASE >= 'ferolin' AND GRUPO COLLATE "
     "NOCASE < 'ferolin!' AND GRUPO COLLATE SPANISH = 'FEROLIN') ORDER BY CLAVE COLLATE SPANISH",
     "SELECT * FROM TA_CONFIGURACION WHERE (GRUPO >= 'FEROLIN' AND GRUPO < 'FEROLIN!' AND "
     "RTRIM(GRUPO) = 'FEROLIN') ORDER BY CLAVE NULLS FIRST"},
    {"delete ta_configuracion where grupo = 'FEROLIN'",
     "DELETE FROM ta_configuracion WHERE (grupo COLLATE NOCASE >= 'ferolin' AND grupo COLLATE "
     "NOCASE < 'ferolin!' AND grupo COLLATE SPANISH = 'FEROLIN')",
     "DELETE FROM ta_configuracion WHERE (grupo >= 'FEROLIN' AND grupo < 'FEROLIN!' AND "
     "RTRIM(grupo) = 'FEROLIN')"},
    {"SELECT CODIGO FROM MA_CUENTAS WHERE DESCRIPCION = 'Ñandú'",
     "SELECT CODIGO FROM MA_CUENTAS WHERE DESCRIPCION COLLATE SPANISH = 'Ñandú'",
     "SELECT CODIGO FROM MA_CUENTAS WHERE (DESCRIPCION >= 'Ñandú' AND DESCRIPCION < 'Ñandú!' AND "
     "RTRIM(DESCRIPCION) = 'Ñandú')"},
    {"SELECT NUMERO FROM MV_ASIENTOS WHERE FECHA > '31/12/2020' AND NUMERO = '5' AND FECHA < "
     "GETDATE() - 7",
     "SELECT NUMERO FROM MV_ASIENTOS WHERE FECHA > '2020-12-31 00:00:00' AND NUMERO = 5 AND FECHA "
     "< ferolin_subtract(datetime('now','localtime'), 7)",
     "SELECT NUMERO FROM MV_ASIENTOS WHERE FECHA > '2020-12-31 00:00:00' AND NUMERO = 5 AND FECHA "
     "< (LOCALTIMESTAMP(0) - 7 * INTERVAL '1 day')"},
    {"SELECT ISNULL(NOMBRE,N'Ñ') FROM dbo.[MA CUENTAS] WHERE LEN (CODIGO) > 3",
     "SELECT COALESCE(NOMBRE, 'Ñ') FROM \"MA CUENTAS\" WHERE LENGTH(RTRIM(CODIGO)) > 3",
     "SELECT COALESCE(NOMBRE, 'Ñ') FROM \"ma cuentas\" WHERE LENGTH(RTRIM(CODIGO)) > 3"},
    {"SELECT * FROM T WITH ( NoLock , ROWLOCK ) JOIN U (nolock) ON T.A=U.A",
     "SELECT * FROM T INNER JOIN U ON T.A COLLATE SPANISH = U.A",
     "SELECT * FROM T INNER JOIN U ON T.A = U.A"},
    {"SELECT 'with(nolock) TOP 1 [x] dbo.t LEN(a) ISNULL(b,1) it''s' AS t FROM MA_CUENTAS",
     "SELECT 'with(nolock) TOP 1 [x] dbo.t LEN(a) ISNULL(b,1) it''s' AS t FROM MA_CUENTAS",
     "SELECT 'with(nolock) TOP 1 [x] dbo.t LEN(a) ISNULL(b,1) it''s' AS t FROM MA_CUENTAS"},
    {"SELECT TOP 12.5 PERCENT CODIGO FROM MA_CUENTAS ORDER BY CODIGO",
     "SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO COLLATE SPANISH LIMIT (SELECT "
     "(COUNT(*)*125+999)/1000 FROM (SELECT CODIGO FROM MA_CUENTAS) AS ferolin_pct)",
     "SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO NULLS FIRST LIMIT (SELECT "
     "(COUNT(*)*125+999)/1000 FROM (SELECT CODIGO FROM MA_CUENTAS) AS ferolin_pct)"},
};

// Each input must come back as exactly one statement for each dialect. Streaming the T-SQL text
// into the failure message shows which case broke.
TEST(TsqlAdapterTest, RewritesForSqliteAndPostgres) {
  FixedCatalog catalog;
  for (const RewriteCase& c : kRewrites) {
    // The catalog is passed because the rewrite depends on column kinds, such as the date and
    // number literals of the MV_ASIENTOS case.
    EXPECT_EQ(AdaptBatch(c.tsql, Dialect::Sqlite, &catalog), std::vector<std::string>{c.sqlite})
        << c.tsql;
    EXPECT_EQ(AdaptBatch(c.tsql, Dialect::PostgreSql, &catalog),
              std::vector<std::string>{c.postgres})
        << c.tsql;
  }
}

// Transaction control maps to each engine's own keywords. A transaction name such as t1 is
// dropped, and TRAN and TRANSACTION give the same result. No catalog is needed.
TEST(TsqlAdapterTest, TransactionStatementsInTheEnginesForms) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"BEGIN TRAN", "BEGIN TRANSACTION", "BEGIN"},
      {"begin transaction t1", "BEGIN TRANSACTION", "BEGIN"},
      {"COMMIT TRANSACTION", "COMMIT", "COMMIT"},
      {"commit tran", "COMMIT", "COMMIT"},
      {"ROLLBACK TRANSACTION", "ROLLBACK", "ROLLBACK"},
  };
  // The structured binding names the three strings of each tuple.
  for (const auto& [tsql, sqlite, postgres] : cases) {
    EXPECT_EQ(AdaptBatch(tsql, Dialect::Sqlite), std::vector<std::string>{sqlite}) << tsql;
    EXPECT_EQ(AdaptBatch(tsql, Dialect::PostgreSql), std::vector<std::string>{postgres}) << tsql;
  }
}

// The SqlServer dialect only splits: TOP, brackets and with(nolock) stay, and only the trailing
// blank of the batch goes.
TEST(TsqlAdapterTest, SqlServerTextOnlySplit) {
  const std::string sql = "Select TOP 1 * from [dbo].Control_Acceso  with(nolock) ";
  EXPECT_EQ(AdaptBatch(sql, Dialect::SqlServer),
            std::vector<std::string>{"Select TOP 1 * from [dbo].Control_Acceso  with(nolock)"});
}

// SET NOCOUNT ON produces no statement at all for SQLite, so the batch it leads keeps only SELECT
// 1. SQL Server still receives it as one statement.
TEST(TsqlAdapterTest, SessionOptionsVanishForOtherEngines) {
  EXPECT_TRUE(AdaptBatch("SET NOCOUNT ON", Dialect::Sqlite).empty());
  EXPECT_EQ(AdaptBatch("SET NOCOUNT ON\nSELECT 1", Dialect::Sqlite),
            std::vector<std::string>{"SELECT 1"});
  EXPECT_EQ(AdaptBatch("SET NOCOUNT ON", Dialect::SqlServer).size(), 1u);
}

// A batch and the statements it must split into, in order and without separators.
struct SplitCase {
  const char* batch;
  std::vector<std::string> statements;
};

// A new statement starts where a statement keyword follows a complete one, even on the same line.
// INSERT ... SELECT, UNION ALL, REFERENCES ... ON DELETE, CREATE VIEW ... AS SELECT and a leading
// WITH all stay inside one statement. Semicolons, empty statements and GO lines vanish. Text
// inside quotes and comments never splits a statement, and a batch of only comments or blanks
// gives none.
TEST(TsqlAdapterTest, SplitsWhereStatementsStart) {
  const SplitCase cases[] = {
      // The script runner's batch: CR alone between the statements.
      {"BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso (Maquina) VALUES ('PC1')\r",
       {"BEGIN TRANSACTION", "INSERT INTO Control_Acceso (Maquina) VALUES ('PC1')"}},
      {"INSERT INTO t (a) SELECT a FROM u WHERE a IN (SELECT a FROM v)\nSELECT 1",
       {"INSERT INTO t (a) SELECT a FROM u WHERE a IN (SELECT a FROM v)", "SELECT 1"}},
      {"INSERT INTO t SELECT 1 SELECT 2", {"INSERT INTO t SELECT 1", "SELECT 2"}},
      {"INSERT INTO t VALUES (1) SELECT * FROM t", {"INSERT INTO t VALUES (1)", "SELECT * FROM t"}},
      {"SELECT a FROM t UNION ALL SELECT b FROM u", {"SELECT a FROM t UNION ALL SELECT b FROM u"}},
      {"UPDATE t SET a = 1 DELETE FROM t WHERE a = 2",
       {"UPDATE t SET a = 1", "DELETE FROM t WHERE a = 2"}},
      {"CREATE TABLE x (a INT)\nALTER TABLE x ADD b INT\nALTER TABLE x DROP COLUMN b\n"
       "ALTER TABLE x ALTER COLUMN a BIGINT\nDROP TABLE x",
       {"CREATE TABLE x (a INT)", "ALTER TABLE x ADD b INT", "ALTER TABLE x DROP COLUMN b",
        "ALTER TABLE x ALTER COLUMN a BIGINT", "DROP TABLE x"}},
      {"CREATE TABLE c (id INT REFERENCES p(id) ON DELETE CASCADE ON UPDATE CASCADE)",
       {"CREATE TABLE c (id INT REFERENCES p(id) ON DELETE CASCADE ON UPDATE CASCADE)"}},
      {"CREATE VIEW v AS SELECT a FROM t", {"CREATE VIEW v AS SELECT a FROM t"}},
      {"WITH c AS (SELECT 1 AS a) SELECT a FROM c SELECT 2",
       {"WITH c AS (SELECT 1 AS a) SELECT a FROM c", "SELECT 2"}},
      // Common table expressions serve the statement after them, whatever it is.
      {"WITH c AS (SELECT a FROM u) INSERT INTO t (a) SELECT a FROM c\nSELECT 2",
       {"WITH c AS (SELECT a FROM u) INSERT INTO t (a) SELECT a FROM c", "SELECT 2"}},
      {"WITH c AS (SELECT a FROM u), d AS (SELECT 1 AS b) UPDATE t SET a = 1 WHERE a IN "
       "(SELECT a FROM c) DELETE FROM t",
       {"WITH c AS (SELECT a FROM u), d AS (SELECT 1 AS b) UPDATE t SET a = 1 WHERE a IN "
        "(SELECT a FROM c)",
        "DELETE FROM t"}},
      {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
      {"SELECT ';' ; ; ", {"SELECT ';'"}},
      {"SELECT 1\nGO\nSELECT 2", {"SELECT 1", "SELECT 2"}},
      {"SELECT 'a\nSELECT b' AS x", {"SELECT 'a\nSELECT b' AS x"}},
      {"SELECT 1 -- SELECT 2\nCOMMIT TRANSACTION", {"SELECT 1 -- SELECT 2", "COMMIT TRANSACTION"}},
      {"  -- only a comment\n /* and another */ ", {}},
      {"", {}},
  };
  // The SqlServer dialect is used so that only splitting, not rewriting, shapes the output.
  for (const SplitCase& c : cases) {
    EXPECT_EQ(AdaptBatch(c.batch, Dialect::SqlServer), c.statements) << c.batch;
  }
}

// The table an updatable result set writes back to.
TEST(TsqlAdapterTest, SourceTableOfAQuery) {
  // Brackets and any database or schema prefix are dropped, and only the top-level FROM counts. A
  // subquery in the select list is skipped, so Y is found. A derived table, an UPDATE or a query
  // without FROM gives an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"select  top 1 * from AUX_ERR  with(nolock) ", "AUX_ERR"},
      {"SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'X'", "TA_CONFIGURACION"},
      {"SELECT * FROM dbo.[TA CONF] WHERE A = 1", "TA CONF"},
      {"SELECT * FROM GESTION.dbo.MA_CUENTAS", "MA_CUENTAS"},
      {"SELECT (SELECT 1 FROM X) AS a FROM Y", "Y"},
      {"SELECT a FROM (SELECT a FROM T) x", ""},
      {"UPDATE T SET A = 1", ""},
      {"SELECT 1", ""},
  };
  // tsql::SourceTable takes only the text; no catalog or dialect is involved.
  for (const auto& [sql, table] : cases) {
    EXPECT_EQ(tsql::SourceTable(sql), table) << sql;
  }
}

// The rewritten statements really run on SQLite and give SQL Server's answers.
class TsqlOnSqliteTest : public dbtest::DbTest {};

// Reads one field from each row until Eof. It leaves the recordset at its end, so a second call on
// the same recordset gives nothing.
std::vector<std::string> Column(Recordset& rs, const char* field) {
  std::vector<std::string> out;
  for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.Fields(field).Text());
  return out;
}

// The rows are written to the file before OpenTest, so the test connection sees them. The
// TA_CONFIGURACION keys carry trailing blanks, yet ORDER BY CLAVE still gives 'a' before 'b' and
// the DELETE counts both FEROLIN rows. The relative column takes, for each id, the largest shorter
// id below it: '121' gets '12', '11' and '12' get '1', while '1' and '2' have none and read as "".
TEST_F(TsqlOnSqliteTest, ProgramQueriesGiveServerResults) {
  dbtest::RunOnFile(DbPath(), R"sql(
    CREATE TABLE V_TA_FAMILIAS (IdFamilia VARCHAR(10), Descripcion VARCHAR(30));
    INSERT INTO V_TA_FAMILIAS VALUES ('1','A'),('11','AA'),('12','AB'),('121','ABA'),('2','B');
    INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('FEROLIN','FEROLIN_2 ','b'),
      ('FEROLIN','FEROLIN_1 ','a'), ('OTRO','X','x');
  )sql");
  // OpenTest must follow RunOnFile, since cn is used right after it.
  OpenTest();
  const struct {
    std::string sql;
    const char* field;
    std::vector<std::string> values;
  } cases[] = {
      {"SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='2002'",
       "DESCRIPCION",
       {"Banco"}},
      {"SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='ABC'",
       "DESCRIPCION",
       {"Minusculas"}},
      {"SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='9'",
       "DESCRIPCION",
       {}},
      {"SELECT * FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN' ORDER BY CLAVE",
       "VALOR",
       {"a", "b"}},
      {"SELECT TOP 50 PERCENT CODIGO FROM MA_CUENTAS ORDER BY DESCRIPCION",
       "CODIGO",
       {"  2002  ", "1001"}},
      {"SELECT CODIGO FROM MA_CUENTAS WHERE LEN(CODIGO) = 6", "CODIGO", {"  2002  "}},
      {"SELECT ISNULL(SALDO, -1) AS S FROM dbo.[MA_CUENTAS] ORDER BY CODIGO",
       "S",
       {"-1", "10.5", "0"}},
      {"SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM "
       "v_ta_familias a   Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
       "Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] FROM "
       "dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
       "relative",
       {"", "1", "1", "12", ""}},
  };
  // A fresh Recordset is opened on the shared connection for each case.
  for (const auto& c : cases) {
    Recordset rs;
    rs.Open(c.sql, cn);
    EXPECT_EQ(Column(rs, c.field), c.values) << c.sql;
  }

  // Execute fills affected with the row count through its second argument.
  long affected = 0;
  cn.Execute("delete ta_configuracion where grupo = 'FEROLIN'", &affected);
  EXPECT_EQ(affected, 2);
}

// Checks SQLite's own plan for the rewritten code check, with no catalog. The plan must name
// IX_MA_CUENTAS_CODIGO, so the trimmed comparison still reaches that index.
TEST_F(TsqlOnSqliteTest, CodeCheckUsesTheTrimmedCodeIndex) {
  const auto adapted =
      AdaptBatch("SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='1001'",
                 Dialect::Sqlite);
  ASSERT_EQ(adapted.size(), 1u);
  sqlite3* db = nullptr;
  // A separate raw connection to the same file asks SQLite directly, so the client does not
  // rewrite the plan query itself.
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + adapted[0]).c_str(), -1, &stmt, nullptr),
      SQLITE_OK);
  std::string plan;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, which names any index used.
    plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
    plan += "\n";
  }
  // The statement is finalized before the database is closed.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_NE(plan.find("USING INDEX IX_MA_CUENTAS_CODIGO"), std::string::npos) << plan;
}

}  // namespace
}  // namespace ferolin::db
