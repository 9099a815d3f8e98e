/*
 * Tests the SQLite schema and demo data built by schema/esquema. It checks that every object the
 * program names exists, that text keys compare after trimming and without case, and that over-long
 * text fails with a constraint named after its column. It also checks that the demo files are
 * created, replaced or completed as expected. TestDatabase gives each test a fresh database and
 * points FEROLIN_DATOS at it while it lives. kObjetosPrincipal is shared by the SQLite check and
 * the Postgres DDL check, so both engines are held to one list.
 */
#include "schema/esquema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace ferolin::schema {
namespace {

using ferolin::testing::TempFolder;
using ferolin::testing::TestDatabase;

// Every object the program and its lookups name in the main database.
const char* const kObjetosPrincipal[] = {"TA_CONFIGURACION",
                                         "MA_CUENTAS",
                                         "VT_CLIENTES",
                                         "VT_PROVEEDORES",
                                         "TA_USUARIOS",
                                         "AUX_ERR",
                                         "Control_Acceso",
                                         "TA_TAREAS",
                                         "TA_MENU",
                                         "V_MV_FALTANTES",
                                         "SS_MA_CUENTAS",
                                         "SS_V_TA_DEPOSITO",
                                         "SS_MV_ASIENTOS",
                                         "SS_V_TA_FAMILIAS",
                                         "SS_V_TA_CAJAS",
                                         "SS_AC_CUENTASDIARIO",
                                         "SS_AC_CUENTAS_DIARIO_CCOSTO",
                                         "V_TA_FAMILIAS",
                                         "MA_POSICIONES",
                                         "TA_CCOSTO",
                                         "V_MA_ARTICULOS",
                                         "VT_MA_ARTICULOS",
                                         "STK_MA_ARTICULOS",
                                         "V_TA_DEPOSITO",
                                         "MA_CONTACTOS",
                                         "V_TA_VENDEDORES",
                                         "V_TA_TECNICOS",
                                         "V_MA_MANTENIMIENTOS",
                                         "V_TA_Tareas",
                                         "V_TA_UnidadNegocio",
                                         "V_TA_CAJAS",
                                         "MV_ASIENTOS",
                                         "AC_CUENTASDIARIO",
                                         "AC_CUENTASDIARIO_CCOSTO"};

// Lowercases byte by byte; the unsigned char cast keeps bytes above 127 from reaching tolower as
// negative values.
std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Runs SQL expected to fail and returns SQLite's message.
std::string Falla(const TestDatabase& db, const std::string& sql) {
  // Only std::runtime_error is caught, and other exceptions propagate. An answer of "" means the
  // statement ran.
  try {
    db.exec(sql);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(Esquema, CreaCadaObjetoQueElProgramaNombra) {
  TestDatabase db;
  for (const char* nombre : kObjetosPrincipal) {
    // COLLATE NOCASE because the list mixes cases, e.g. "V_TA_Tareas".
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = '" + std::string(nombre) +
                        "' COLLATE NOCASE"),
              "1")
        << nombre;
  }
  // queryStats reads the statistics database, which has exactly one table, and its
  // TA_CONFIGURACION starts with no rows.
  EXPECT_EQ(db.queryStats("SELECT name FROM sqlite_master WHERE type = 'table'").size(), 1u);
  EXPECT_EQ(db.queryStats("SELECT VALOR FROM TA_CONFIGURACION").size(), 0u);
}

TEST(Esquema, LaConsultaDelCodigoUsaElIndiceDelCodigoRecortado) {
  TestDatabase db;
  // The form the SQLite adapter gives the code check, on the table and on the
  // non-administrator's synonym.
  for (const char* tabla : {"MA_CUENTAS", "SS_MA_CUENTAS"}) {
    std::string plan;
    // The last column of each EXPLAIN QUERY PLAN row is the step text. It must name the expression
    // index on the trimmed code, or the lookup would scan every row. The SS_ synonym must reach
    // the same index.
    for (const auto& fila : db.query(std::string("EXPLAIN QUERY PLAN SELECT * FROM ") + tabla +
                                     " WHERE LTRIM(RTRIM(CODIGO)) COLLATE NOCASE = '1001'")) {
      plan += fila.back().value_or("") + "\n";
    }
    EXPECT_NE(plan.find("ix_ma_cuentas_codigo_trim"), std::string::npos) << tabla << "\n" << plan;
  }
}

TEST(Esquema, LasClavesDeTextoNoDistinguenMayusculas) {
  TestDatabase db;
  // The code is stored padded on both sides, yet the trimmed, NOCASE lookup finds it as 'AB12'.
  db.exec(
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES (' ab12 ', 'Cuenta');"
      "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('BaseDeDatos', 'TIMEOUT', "
      "'90')");
  EXPECT_EQ(db.scalar("SELECT DESCRIPCION FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) COLLATE "
                      "NOCASE = 'AB12'"),
            "Cuenta");
  // The query has no COLLATE here, so the column itself must compare without case.
  EXPECT_EQ(db.scalar("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'"), "90");
  // SQLite's LIKE ignores ASCII case by default.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM TA_CONFIGURACION WHERE CLAVE LIKE 'time%'"), "1");
}

TEST(Esquema, ElListaRechazaUnaClaveRepetidaDelMismoGrupo) {
  TestDatabase db;
  // The trailing blank belongs to the key.
  db.exec("INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('FEROLIN','FEROLIN_1001 ','a')");
  // The same key in another letter case is the same key on the suite's server.
  for (const char* clave : {"FEROLIN_1001 ", "ferolin_1001 "}) {
    // The same key in the same group is refused in either case by the unique constraint.
    std::string error = Falla(db, std::string("INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) "
                                              "VALUES('FEROLIN','") +
                                      clave + "','b')");
    EXPECT_NE(error.find("UNIQUE constraint failed"), std::string::npos) << clave << error;
  }
  // The same key in another group is accepted.
  db.exec("INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('OTRO','FEROLIN_1001 ','c')");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM TA_CONFIGURACION"), "2");
  // The refused inserts left the first value untouched.
  EXPECT_EQ(db.scalar("SELECT VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'"), "a");
}

TEST(Esquema, UnTextoMasLargoQueSuColumnaSeRechazaConSuRestriccionDeLargo) {
  struct Caso {
    std::string tabla, columna, otras, valoresOtras;
    int largo;
  };
  // Each case gives a table, the column under test, another column that must be filled with its
  // value, and the column's limit.
  const Caso casos[] = {
      {"TA_CONFIGURACION", "CLAVE", "GRUPO", "'FEROLIN'", 50},
      {"TA_CONFIGURACION", "VALOR", "CLAVE", "'K'", 255},
      {"MA_CUENTAS", "CODIGO", "DESCRIPCION", "'d'", 20},
      {"MA_CUENTAS", "DESCRIPCION", "CODIGO", "'1'", 60},
      {"VT_CLIENTES", "IVA", "CODIGO", "'1'", 4},
      {"AUX_ERR", "Descripcion", "Proceso", "'FEROLIN'", 250},
      {"Control_Acceso", "Maquina", "Usuario", "'SA'", 50},
  };
  for (const Caso& c : casos) {
    TestDatabase db;
    // Builds an insert whose tested value is n letters 'x'.
    auto insertar = [&](int n) {
      return "INSERT INTO " + c.tabla + " (" + c.otras + "," + c.columna + ") VALUES (" +
             c.valoresOtras + ",'" + std::string(n, 'x') + "')";
    };
    // Exactly the limit fits, e.g. 20 characters in MA_CUENTAS.CODIGO.
    EXPECT_EQ(Falla(db, insertar(c.largo)), "") << c.tabla << "." << c.columna;
    // Emptying the table keeps the repeated other value from meeting a key, and lets the final
    // count see only the failing insert.
    db.exec("DELETE FROM " + c.tabla);
    std::string error = Falla(db, insertar(c.largo + 1));
    // One character over the limit fails with a constraint named len_<table>_<column>, e.g.
    // len_MA_CUENTAS_CODIGO at 21 characters.
    EXPECT_NE(error.find("len_" + c.tabla + "_" + c.columna), std::string::npos)
        << c.tabla << "." << c.columna << ": " << error;
    // The refused row leaves nothing behind.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + c.tabla), "0");
  }
}

TEST(Esquema, LaVistaDeFaltantesAceptaElAltaDeLaConsulta) {
  TestDatabase db;
  // Written in the form the lookup sends, a text date and a padded article id; the row lands in
  // the table behind the view.
  db.exec(
      "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) "
      "values('11/12/2026 10:00','BEB001                   ','Agua','OPERADOR')");
  EXPECT_EQ(db.scalar("SELECT Usuario FROM MV_FALTANTES"), "OPERADOR");
}

TEST(Esquema, CrearBaseNoReemplazaUnArchivoExistente) {
  TempFolder tmp;
  auto archivo = tmp.file("X.db");
  { std::ofstream(archivo) << "no es una base"; }
  // An existing file, even one that is not a database, makes creation throw and is left byte for
  // byte as it was.
  EXPECT_THROW(CrearBaseSqlite(archivo, Base::Principal), std::runtime_error);
  std::ifstream in(archivo);
  std::string contenido((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(contenido, "no es una base");
}

TEST(Esquema, CargarDatosEnUnaBaseInexistenteFallaSinCrearla) {
  TempFolder tmp;
  // Loading into a missing file throws and does not leave an empty database behind.
  EXPECT_THROW(CargarDatosDemo(tmp.file("NO.db"), Base::Principal), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("NO.db")));
}

class DatosDemo : public ::testing::Test {
 protected:
  TestDatabase db{TestDatabase::Datos::Demo};
};

TEST_F(DatosDemo, TieneCuentasClientesYLaListaGuardada) {
  // At least 300 accounts.
  EXPECT_GE(std::stoi(db.scalar("SELECT count(*) FROM MA_CUENTAS")), 300);
  // The customer lookup lists registered payers stored either way.
  for (const char* iva : {"1", "   1"}) {
    EXPECT_GE(std::stoi(db.scalar(std::string("SELECT count(*) FROM VT_CLIENTES WHERE IVA = '") +
                                  iva + "'")),
              20)
        << "[" << iva << "]";
  }
  EXPECT_GE(std::stoi(db.scalar("SELECT count(*) FROM VT_CLIENTES WHERE IVA NOT IN ('1','   1')")),
            20);
  // Some customers still lack their account, so choosing them is refused.
  EXPECT_GE(std::stoi(db.scalar("SELECT count(*) FROM VT_CLIENTES c WHERE (IVA = '   1' OR IVA = "
                                "'1') AND NOT EXISTS (SELECT 1 FROM MA_CUENTAS m WHERE m.CODIGO "
                                "= c.CODIGO)")),
            1);
  // Every stored entry is "FEROLIN_" + an existing code + one blank.
  auto lista = db.query("SELECT CLAVE FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'");
  ASSERT_GE(lista.size(), 3u);
  // regex_match needs the whole key: "FEROLIN_", a code without blanks, then exactly one blank.
  std::regex forma("FEROLIN_(\\S+) ");
  for (const auto& fila : lista) {
    std::smatch m;
    const std::string clave = fila[0].value_or("");
    ASSERT_TRUE(std::regex_match(clave, m, forma)) << clave;
    // The code after the prefix must name exactly one account.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM MA_CUENTAS WHERE CODIGO = '" + m[1].str() + "'"),
              "1");
  }
}

TEST_F(DatosDemo, TieneUnAdministradorYUnOperador) {
  EXPECT_EQ(db.scalar("SELECT Administrador FROM TA_USUARIOS WHERE nombre = 'supervisor'"), "1");
  EXPECT_EQ(db.scalar("SELECT Administrador FROM TA_USUARIOS WHERE nombre = 'OPERADOR'"), "0");
  // The operator holds exactly one task whose menu process mentions FEROLIN.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM TA_TAREAS INNER JOIN TA_MENU ON TA_TAREAS.TAREA = "
                      "TA_MENU.Clave WHERE TA_TAREAS.USUARIO = 'OPERADOR' AND TA_MENU.Proceso "
                      "LIKE '%FEROLIN%'"),
            "1");
}

TEST_F(DatosDemo, LosSinonimosRestringidosOcultanLoConfidencial) {
  struct Caso {
    const char* base;
    const char* sinonimo;
  };
  for (const Caso& c :
       {Caso{"MA_CUENTAS", "SS_MA_CUENTAS"}, Caso{"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO"},
        Caso{"MV_ASIENTOS", "SS_MV_ASIENTOS"}, Caso{"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS"},
        Caso{"V_TA_CAJAS", "SS_V_TA_CAJAS"}, Caso{"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO"},
        Caso{"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO"}}) {
    // Each restricted synonym must show some rows, but fewer than the object behind it.
    int todos = std::stoi(db.scalar(std::string("SELECT count(*) FROM ") + c.base));
    int visibles = std::stoi(db.scalar(std::string("SELECT count(*) FROM ") + c.sinonimo));
    EXPECT_GT(visibles, 0) << c.sinonimo;
    EXPECT_LT(visibles, todos) << c.sinonimo;
  }
}

TEST_F(DatosDemo, LaEstadisticaTraeElTiempoDeEspera) {
  // at() throws instead of reading past an empty result. The statistics database holds its own
  // TimeOut, 120.
  EXPECT_EQ(db.queryStats("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'").at(0).at(0),
            "120");
}

TEST(Demo, CrearDemoReemplazaLaAnterior) {
  TempFolder tmp;
  auto datos = tmp.path() / "datos";
  // The second call must replace a damaged DEMO.db.
  CrearDemo(datos);
  { std::ofstream(datos / "DEMO.db", std::ios::trunc) << "vieja"; }
  CrearDemo(datos);
  // Over 10000 bytes means a real database replaced the five-byte "vieja".
  EXPECT_GT(std::filesystem::file_size(datos / "DEMO.db"), 10000u);
  EXPECT_TRUE(std::filesystem::exists(datos / "KV_ESTADISTICAS.db"));
  // No DEMO.db.nuevo is left in the folder.
  EXPECT_FALSE(std::filesystem::exists(datos / "DEMO.db.nuevo"));
}

TEST(Demo, CompletarDemoCreaSoloLaQueFalta) {
  TempFolder tmp;
  auto datos = tmp.path() / "datos";
  CompletarDemo(datos);
  EXPECT_GT(std::filesystem::file_size(datos / "DEMO.db"), 10000u);
  EXPECT_GT(std::filesystem::file_size(datos / "KV_ESTADISTICAS.db"), 10000u);

  { std::ofstream(datos / "DEMO.db", std::ios::trunc) << "la del operador"; }
  std::filesystem::remove(datos / "KV_ESTADISTICAS.db");
  CompletarDemo(datos);
  // 15 bytes is the length of "la del operador", so the existing DEMO.db was kept and only the
  // statistics file was recreated.
  EXPECT_EQ(std::filesystem::file_size(datos / "DEMO.db"), 15u);
  EXPECT_GT(std::filesystem::file_size(datos / "KV_ESTADISTICAS.db"), 10000u);
}

TEST(TestDatabaseFixture, ApuntaFeroLinDatosYLoRestaura) {
  // A value for the fixture to save and put back.
  setenv("FEROLIN_DATOS", "/antes", 1);
  {
    TestDatabase db;
    // While the fixture lives, FEROLIN_DATOS names its own data folder.
    EXPECT_EQ(std::string(std::getenv("FEROLIN_DATOS")), db.datos().string());
    EXPECT_TRUE(std::filesystem::exists(db.mainFile()));
  }
  // Destroying the fixture restores the earlier value.
  EXPECT_EQ(std::string(std::getenv("FEROLIN_DATOS")), "/antes");
  unsetenv("FEROLIN_DATOS");
}

// Both engines must hold the same objects: a table added to one form only
// would make the program fail on the other.
TEST(EsquemaPostgres, NombraLosMismosObjetosQueElDeSqlite) {
  // Lowercased so the names match whatever case the DDL uses.
  std::string principal = Minusculas(DdlPostgres(Base::Principal));
  for (const char* nombre : kObjetosPrincipal) {
    // The name must be followed by a blank or "(", so "ma_cuentas_x" cannot satisfy "ma_cuentas".
    std::regex crea("create (table|view) " + Minusculas(nombre) + "[ (]");
    EXPECT_TRUE(std::regex_search(principal, crea)) << nombre;
  }
  // The statistics database must hold its configuration table on Postgres too.
  EXPECT_NE(Minusculas(DdlPostgres(Base::Estadisticas)).find("create table ta_configuracion"),
            std::string::npos);
}

}  // namespace
}  // namespace ferolin::schema
