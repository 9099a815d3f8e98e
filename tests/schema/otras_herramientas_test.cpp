// The demo database stays a plain SQLite file after the program has worked
// on it: another SQLite tool (the sqlite3 command line, which knows none of
// the program's collations or functions) checks it, reads every table and
// view, and writes to the tables.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "schema/esquema.h"
#include "tests/support/temp_folder.h"

namespace ferolin::schema {
namespace {

using ferolin::testing::TempFolder;

// A connection as another tool opens the file: nothing of the program's own.
class Herramienta {
 public:
  explicit Herramienta(const std::string& archivo) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(archivo.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(raw);
  }
  // The first column of every row; "" when the statement fails, with the error.
  std::vector<std::string> Columna(const std::string& sql, std::string* error = nullptr) {
    std::vector<std::string> out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      if (error) *error = sqlite3_errmsg(db_.get());
      return out;
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> st(raw, &sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      out.emplace_back(t ? t : "");
    }
    if (rc != SQLITE_DONE && error) *error = sqlite3_errmsg(db_.get());
    return out;
  }

 private:
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db_{nullptr, &sqlite3_close};
};

TEST(OtrasHerramientas, LeenYEscribenLaDemoDespuesDelPrograma) {
  TempFolder carpeta;
  const auto datos = carpeta.path() / "datos";
  CrearDemo(datos);
  setenv("FEROLIN_DATOS", datos.c_str(), 1);
  {
    // The program at work: text compared its way, a script's table, view and
    // SELECT ... INTO.
    db::Connection cn;
    cn.Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database=DEMO;UId=sa;Pwd=;");
    cn.Execute("UPDATE VT_CLIENTES SET CONTACTO = 'Ñandú' WHERE RAZON_SOCIAL LIKE '[a-f]%'");
    cn.Execute(
        "CREATE TABLE [dbo].[T_SCRIPT] ([ID] [int] IDENTITY(1,1) PRIMARY KEY, [Nombre] "
        "[varchar](60) NULL, [Alta] [datetime] DEFAULT (getdate()))\n"
        "INSERT INTO T_SCRIPT (Nombre) SELECT TOP 3 RAZON_SOCIAL FROM VT_CLIENTES ORDER BY "
        "RAZON_SOCIAL\n"
        "CREATE VIEW V_SCRIPT AS SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES WHERE IVA = '1' "
        "AND RAZON_SOCIAL <> 'X'\n"
        "SELECT CODIGO, RAZON_SOCIAL INTO COPIA FROM VT_CLIENTES WHERE RAZON_SOCIAL = "
        "'farmacia BENÍTEZ e hijos  '");
  }
  unsetenv("FEROLIN_DATOS");

  Herramienta h((datos / "DEMO.db").string());
  EXPECT_EQ(h.Columna("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  const auto objetos = h.Columna(
      "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND name NOT LIKE "
      "'sqlite_%'");
  ASSERT_GT(objetos.size(), 10u);
  for (const std::string& nombre : objetos) {
    std::string error;
    h.Columna("SELECT * FROM \"" + nombre + "\"", &error);
    EXPECT_EQ(error, "") << nombre;
  }
  EXPECT_EQ(h.Columna("SELECT COUNT(*) FROM sqlite_schema WHERE sql LIKE '%SPANISH%' OR sql "
                      "LIKE '%ferolin\\_%' ESCAPE '\\'"),
            std::vector<std::string>{"0"});
  for (const char* sql :
       {"INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('9999', 'Otra herramienta')",
        "UPDATE VT_CLIENTES SET CONTACTO = 'x' WHERE CODIGO = (SELECT MIN(CODIGO) FROM "
        "VT_CLIENTES)",
        "INSERT INTO T_SCRIPT (Nombre) VALUES ('cuarta')"}) {
    std::string error;
    h.Columna(sql, &error);
    EXPECT_EQ(error, "") << sql;
  }
  EXPECT_EQ(h.Columna("SELECT COUNT(*) FROM T_SCRIPT"), std::vector<std::string>{"4"});
  EXPECT_EQ(h.Columna("SELECT CODIGO FROM COPIA").size(), 1u);
  EXPECT_EQ(h.Columna("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace ferolin::schema
