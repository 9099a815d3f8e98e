// Saving with GRABAR, on every engine: the grid replaces the stored list in
// one transaction under the list's lock, refused rows are left out and told
// in one message after the commit, and a save that does not commit leaves
// the stored list exactly as it was and the grid as the operator left it.

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data_access/operaciones_conexion.h"
#include "main_window/lista_ferolin.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/ui/operator_prompt.h"
#include "tests/main_window/ventana_motor.h"
#include "tests/support/pg_fixture.h"

namespace ferolin::testing {
namespace {

class Grabar : public VentanaEnMotor {
 protected:
  ~Grabar() override {
    if (ventana) ventana->close();
    ventana.reset();
    if (motor() != Motor::Postgres) return;
    // The server outlives the test: what a test adds to the schema goes.
    try {
      base->exec(
          "DROP TRIGGER IF EXISTS rechazo ON TA_CONFIGURACION; "
          "DROP TRIGGER IF EXISTS corte ON TA_CONFIGURACION; "
          "DROP TRIGGER IF EXISTS diferido ON TA_CONFIGURACION; "
          "DROP TRIGGER IF EXISTS sin_borrar ON TA_CONFIGURACION");
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }

  // Each engine's way of refusing what the save sends.

  // Inserting that key is refused with `motivo`.
  void RechazarClave(const std::string& clave, const std::string& motivo) {
    if (motor() == Motor::Sqlite) {
      base->exec("CREATE TRIGGER rechazo BEFORE INSERT ON TA_CONFIGURACION WHEN NEW.CLAVE = '" +
                 clave + "' BEGIN SELECT RAISE(ABORT, '" + motivo + "'); END;");
    } else {
      base->exec(
          "CREATE OR REPLACE FUNCTION rechazar_clave() RETURNS trigger LANGUAGE plpgsql AS $$ "
          "BEGIN IF NEW.CLAVE = '" +
          clave + "' THEN RAISE EXCEPTION '" + motivo +
          "'; END IF; RETURN NEW; END $$; "
          "CREATE TRIGGER rechazo BEFORE INSERT ON TA_CONFIGURACION FOR EACH ROW "
          "EXECUTE FUNCTION rechazar_clave()");
    }
  }

  // Inserting that key ends the transaction: the engine rolls it back, the
  // server ends the session.
  void TerminarAlInsertar(const std::string& clave) {
    if (motor() == Motor::Sqlite) {
      base->exec("CREATE TRIGGER corte BEFORE INSERT ON TA_CONFIGURACION WHEN NEW.CLAVE = '" +
                 clave + "' BEGIN SELECT RAISE(ROLLBACK, 'transaccion terminada'); END;");
    } else {
      base->exec(
          "CREATE OR REPLACE FUNCTION cortar() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "IF NEW.CLAVE = '" +
          clave +
          "' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$; "
          "CREATE TRIGGER corte BEFORE INSERT ON TA_CONFIGURACION FOR EACH ROW "
          "EXECUTE FUNCTION cortar()");
    }
  }

  // The commit is refused when that key was inserted (a check deferred to
  // the end of the transaction). Returns the refusal's words.
  std::string RechazarAlConfirmar(const std::string& clave) {
    if (motor() == Motor::Sqlite) {
      base->exec(
          "CREATE TABLE padre (y TEXT PRIMARY KEY);"
          "CREATE TABLE hijo (x TEXT REFERENCES padre(y) DEFERRABLE INITIALLY DEFERRED);"
          "CREATE TRIGGER diferido AFTER INSERT ON TA_CONFIGURACION WHEN NEW.CLAVE = '" +
          clave + "' BEGIN INSERT INTO hijo VALUES ('nadie'); END;");
      return "FOREIGN KEY";
    }
    base->exec(
        "CREATE OR REPLACE FUNCTION rechazar_al_confirmar() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN IF NEW.CLAVE = '" +
        clave +
        "' THEN RAISE EXCEPTION 'cuenta bloqueada'; END IF; RETURN NULL; END $$; "
        "CREATE CONSTRAINT TRIGGER diferido AFTER INSERT ON TA_CONFIGURACION "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION rechazar_al_confirmar()");
    return "cuenta bloqueada";
  }

  void BloquearBorrado(const std::string& motivo) {
    if (motor() == Motor::Sqlite) {
      base->exec(
          "CREATE TRIGGER sin_borrar BEFORE DELETE ON TA_CONFIGURACION BEGIN SELECT RAISE(ABORT, "
          "'" +
          motivo + "'); END;");
    } else {
      base->exec(
          "CREATE OR REPLACE FUNCTION sin_borrar() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "RAISE EXCEPTION '" +
          motivo +
          "'; END $$; CREATE TRIGGER sin_borrar BEFORE DELETE ON TA_CONFIGURACION FOR EACH ROW "
          "EXECUTE FUNCTION sin_borrar()");
    }
  }

  void QuitarRechazos() {
    base->exec(motor() == Motor::Sqlite
                   ? "DROP TRIGGER IF EXISTS rechazo; DROP TRIGGER IF EXISTS corte; "
                     "DROP TRIGGER IF EXISTS diferido; DROP TRIGGER IF EXISTS sin_borrar"
                   : "DROP TRIGGER IF EXISTS rechazo ON TA_CONFIGURACION; "
                     "DROP TRIGGER IF EXISTS corte ON TA_CONFIGURACION; "
                     "DROP TRIGGER IF EXISTS diferido ON TA_CONFIGURACION; "
                     "DROP TRIGGER IF EXISTS sin_borrar ON TA_CONFIGURACION");
  }

  // The one message of a save that did not commit.
  void EsNoGrabada(const RecordedPrompt& aviso, const std::string& motivo) {
    EXPECT_EQ(aviso.title, "Aviso al Operador");
    EXPECT_EQ(aviso.buttons, ui::buttons::kOk);
    EXPECT_EQ(aviso.icon, ui::icon::kWarning);
    EXPECT_NE(aviso.text.find(motivo), std::string::npos) << aviso.text;
    EXPECT_NE(aviso.text.find("La lista NO fue grabada"), std::string::npos) << aviso.text;
  }

  // Another workstation's connection, holding the list's lock.
  struct OtroPuesto {
    explicit OtroPuesto(const std::string& cadena) {
      cn.Open(cadena);
      tx.emplace(cn);
      cn.LockExclusive(lista::kBloqueoLista);
    }
    db::Connection cn;
    std::optional<db::Transaction> tx;
  };

  // Returns once the window's save waits for the lock (on PostgreSQL, seen
  // among the server's locks; the embedded engine shows no waiters, and a
  // lock released before the save asks for it ends the same way).
  void HastaQueElGrabadoEspere() {
    if (motor() == Motor::Sqlite) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return;
    }
    for (int i = 0; i < 500; ++i) {
      if (PgQuery(PgBase::Principal,
                  "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted")
              .at(0)
              .at(0) != "0") {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Accounts C1 .. Cn, for long lists.
  void Cuentas(int n) {
    std::string sql = "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ";
    for (int i = 1; i <= n; ++i) {
      sql += (i > 1 ? "," : "") + std::string("('C") + std::to_string(i) + "', 'Cuenta " +
             std::to_string(i) + "')";
    }
    base->exec(sql);
  }
};
FEROLIN_EN_CADA_MOTOR(Grabar);

TEST_P(Grabar, LaListaSeCargaSeEditaYSeGrabaRecortadaSinFilasSinCodigo) {
  Guardar({{"FEROLIN_2001 ", "segundo"}, {"FEROLIN_1001 ", "primero"}});
  Abrir();
  EXPECT_EQ(Filas(), (std::vector<Fila>{{"1001", "Cliente Uno", "primero"},
                                        {"2001", "Otro Cliente", "segundo"},
                                        {"", "", ""}}));
  // A new account typed on the empty row, and the first comment replaced.
  IrA(3, 0);
  Entrar("3001");
  Entrar("nuevo");
  IrA(1, 2);
  Entrar("it's changed");
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "it's changed"},
                                           {"FEROLIN_2001 ", "segundo"},
                                           {"FEROLIN_3001 ", "nuevo"}}));
  EXPECT_EQ(Filas(), (std::vector<Fila>{{"1001", "Cliente Uno", "it's changed"},
                                        {"2001", "Otro Cliente", "segundo"},
                                        {"3001", "Cliente Tres", "nuevo"},
                                        {"", "", ""}}));
  EXPECT_EQ(ventana->LblMuestra().text(), "");

  // Codes and comments are stored trimmed; a row without a code is not.
  Poner({{" 1001 ", "x", "  it's ok  "},
         {"", "", "solo comentario"},
         {"1002", "", "Rev 'B'"},
         {"", "", ""}});
  Comando("grabar");
  EXPECT_EQ(Almacenada(),
            (ListaAlmacenada{{"FEROLIN_1001 ", "it's ok"}, {"FEROLIN_1002 ", "Rev 'B'"}}));
  EXPECT_EQ(Filas(), (std::vector<Fila>{{"1001", "Cliente Uno", "it's ok"},
                                        {"1002", "Cliente Dos", "Rev 'B'"},
                                        {"", "", ""}}));
  EXPECT_EQ(ventana->LblMuestra().text(), "");
  EXPECT_TRUE(prompt.prompts().empty()) << prompt.prompts().front().text;

  // A grid emptied with the keys empties the list.
  IrA(1, 0);
  for (int i = 0; i < 3; ++i) QTest::keyClick(Foco(), Qt::Key_Delete);
  Comando("GRABAR");
  EXPECT_TRUE(Almacenada().empty());
  EXPECT_EQ(Filas(), (std::vector<Fila>{{"", "", ""}}));
}

// Control characters never reach the statement: a comment loses them (a tab
// stays), a text with a NUL byte in it is saved like any other, and the
// stored list is exactly the new one.
TEST_P(Grabar, LosCaracteresDeControlNoLleganALaSentencia) {
  Guardar({{"FEROLIN_1003 ", "viejo"}, {"FEROLIN_2001 ", "viejo"}});
  Abrir();
  Poner({{"1001", "", "first"},
         {"1002", "", std::string("NUL") + '\0' + "x"},
         {"2001", "", "a\tb\r\nc\x01"},
         {std::string("30") + '\0' + "01", "", "third"}});
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "first"},
                                           {"FEROLIN_1002 ", "NULx"},
                                           {"FEROLIN_2001 ", "a\tbc"},
                                           {"FEROLIN_3001 ", "third"}}));
  EXPECT_TRUE(prompt.prompts().empty()) << prompt.prompts().front().text;
}

// The refusals of the database, each inside a block of rows (the block is
// undone whole and its rows are sent again one by one) and alone: each
// refused row is told once, in grid order, with the database's reason, and
// every other row is stored.
TEST_P(Grabar, LasFilasRechazadasSeInformanYElRestoSeGuarda) {
  // Statements holding the mark reach the database with a NUL byte in them:
  // a text it cannot parse.
  class TextoRoto : public ConexionDirecta {
   public:
    using ConexionDirecta::ConexionDirecta;
    std::unique_ptr<db::Recordset> Execute(const std::string& sql, long* afectadas) override {
      std::string texto = sql;
      if (const auto p = texto.find("ROMPE"); p != std::string::npos) texto.insert(p, 1, '\0');
      return ConexionDirecta::Execute(texto, afectadas);
    }
  };
  struct Caso {
    const char* nombre;
    Fila fila;
    const char* motivo;  // part of the reason told
  };
  const Caso casos[] = {
      {"clave repetida", {"1001", "", "repetido"}, ""},
      {"comentario demasiado largo", {"1003", "", std::string(300, 'x')}, ""},
      {"rechazo de la base", {"1002", "", "b"}, "cuenta rechazada"},
      {"texto que no se puede leer", {"2001", "", "ROMPE"}, ""},
  };
  RechazarClave("FEROLIN_1002 ", "cuenta rechazada");
  Abrir();
  ctx->gDB().UsarOperaciones(std::make_unique<TextoRoto>(ctx->gDB().gCnn()));
  for (const Caso& c : casos) {
    for (const bool enBloque : {true, false}) {
      SCOPED_TRACE(std::string(c.nombre) + (enBloque ? ", en un bloque" : ", sola"));
      base->exec("DELETE FROM TA_CONFIGURACION");
      Guardar({{"FEROLIN_1003 ", "viejo"}});
      Comando("NUEVO");
      prompt.clear();
      std::vector<Fila> filas = {c.fila};
      ListaAlmacenada esperada;
      if (enBloque) {
        filas = {{"1001", "", "a"}, c.fila, {"3001", "", "c"}};
        esperada = {{"FEROLIN_1001 ", "a"}, {"FEROLIN_3001 ", "c"}};
      } else if (std::string(c.nombre) == "clave repetida") {
        continue;  // a code alone cannot repeat
      }
      Poner(filas);
      prompt.Answer(ui::answer::kOk);
      Comando("GRABAR");
      EXPECT_EQ(Almacenada(), esperada);
      ASSERT_EQ(prompt.prompts().size(), 1u) << Textos().front();
      const RecordedPrompt& aviso = prompt.prompts()[0];
      EXPECT_NE(aviso.text.find(c.motivo), std::string::npos) << aviso.text;
      EXPECT_EQ(aviso.title, ctx->nombrePrograma);
      EXPECT_EQ(aviso.buttons, ui::buttons::kOk);
      EXPECT_EQ(aviso.icon, 0);
      EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);
    }
  }

  // Several refusals in one list: each told once, in grid order.
  base->exec("DELETE FROM TA_CONFIGURACION");
  Comando("NUEVO");
  prompt.clear();
  Poner({{"1001", "", "a"},
         {"1002", "", "b"},
         {"1001", "", "c"},
         {"1003", "", std::string(300, 'x')},
         {"2001", "", "ROMPE"},
         {"3001", "", "d"}});
  prompt.Answer(ui::answer::kOk);
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "a"}, {"FEROLIN_3001 ", "d"}}));
  ASSERT_EQ(prompt.prompts().size(), 1u);
  const std::string& texto = prompt.prompts()[0].text;
  std::size_t desde = 0;
  for (const char* fila :
       {"\rFila 2, 1002: ", "\rFila 3, 1001: ", "\rFila 4, 1003: ", "\rFila 5, 2001: "}) {
    const auto p = texto.find(fila, desde);
    ASSERT_NE(p, std::string::npos) << fila << " in " << texto;
    desde = p + 1;
  }
  EXPECT_NE(texto.find("cuenta rechazada"), std::string::npos) << texto;

  // More than a screenful: the first ones, then how many more.
  prompt.clear();
  Poner(std::vector<Fila>(25, Fila{"1001", "", "r"}));
  prompt.Answer(ui::answer::kOk);
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "r"}}));
  ASSERT_EQ(prompt.prompts().size(), 1u);
  const std::string& largo = prompt.prompts()[0].text;
  EXPECT_NE(largo.find("\rFila 21, 1001: "), std::string::npos) << largo;
  EXPECT_EQ(largo.find("\rFila 22, "), std::string::npos) << largo;
  EXPECT_TRUE(largo.ends_with("\ry 4 más")) << largo;
}

// A long list goes to the database in blocks of rows. Refusals anywhere in
// it are still told one by one, in grid order, and every other row is saved
// with its own comment; a row whose text could change how its statement is
// read is saved alone, in its place.
TEST_P(Grabar, ListaLargaGuardaTodoSalvoLoRechazado) {
  Cuentas(450);
  Abrir();
  std::vector<Fila> filas;
  for (int i = 1; i <= 450; ++i) {
    filas.push_back({"C" + std::to_string(i), "", "c" + std::to_string(i)});
  }
  filas[99] = {"", "", "sin codigo"};
  filas[249][2] = "DROP y CREATE de MA_CUENTAS";
  filas[299] = {"C5", "", "repetido en otro bloque"};
  filas[309] = {"C305", "", "repetido en el mismo bloque"};
  filas[419][2] = std::string(300, 'x');
  Poner(filas);
  ListaAlmacenada esperada;
  for (int i = 1; i <= 450; ++i) {
    if (i == 100 || i == 300 || i == 310 || i == 420) continue;
    esperada.emplace_back("FEROLIN_C" + std::to_string(i) + " ", filas[i - 1][2]);
  }
  std::sort(esperada.begin(), esperada.end());
  prompt.Answer(ui::answer::kOk);
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), esperada);
  ASSERT_EQ(prompt.prompts().size(), 1u);
  const std::string& texto = prompt.prompts()[0].text;
  const auto c5 = texto.find("\rFila 300, C5: ");
  const auto c305 = texto.find("\rFila 310, C305: ");
  const auto c420 = texto.find("\rFila 420, C420: ");
  ASSERT_NE(c420, std::string::npos) << texto;
  EXPECT_LT(c5, c305) << texto;
  EXPECT_LT(c305, c420) << texto;
  EXPECT_NE(texto.substr(c5, c305 - c5).find("duplicate"), std::string::npos) << texto;
  EXPECT_EQ(texto.substr(c420).find("duplicate"), std::string::npos) << texto;
  EXPECT_EQ(grilla().Rows(), static_cast<int>(esperada.size()) + 2);
}

TEST_P(Grabar, BorradoRechazadoDejaLaListaComoEstaba) {
  Guardar({{"FEROLIN_1001 ", "a"}});
  BloquearBorrado("lista bloqueada");
  Abrir();
  Poner({{"1002", "", "b"}});
  prompt.Answer(ui::answer::kOk);
  Comando("GRABAR");
  ASSERT_EQ(prompt.prompts().size(), 1u);
  EsNoGrabada(prompt.prompts()[0], "lista bloqueada");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "a"}}));
  EXPECT_EQ(Filas(), (std::vector<Fila>{{"1002", "", "b"}}));
}

// The database refuses the save at its end, after the delete and the
// inserts ran: the stored list is exactly what it was, the grid keeps the
// operator's rows, and the connection is not left inside the transaction.
TEST_P(Grabar, UnaConfirmacionRechazadaDejaLaListaComoEstaba) {
  const std::string motivo = RechazarAlConfirmar("FEROLIN_2001 ");
  const ListaAlmacenada antes{{"FEROLIN_1001 ", "uno"}, {"FEROLIN_1002 ", "dos"}};
  Guardar(antes);
  Abrir();
  Poner({{"3001", "", "tres"}, {"2001", "", "bloqueada"}, {"1002", "", "otra"}});
  prompt.Answer(ui::answer::kOk);
  Comando("GRABAR");
  ASSERT_EQ(prompt.prompts().size(), 1u);
  EsNoGrabada(prompt.prompts()[0], motivo);
  EXPECT_EQ(Almacenada(), antes);
  EXPECT_EQ(Filas(), (std::vector<Fila>{
                         {"3001", "", "tres"}, {"2001", "", "bloqueada"}, {"1002", "", "otra"}}));
  EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);
  QuitarRechazos();
  Poner({{"3001", "", "tres"}});
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_3001 ", "tres"}}));
}

// The transaction ends in the middle of the save (the server ends the
// session, the embedded engine rolls back), while a block is written or
// while a refused block's rows are written one by one: the operator is told
// once, nothing is stored, the grid keeps the operator's rows, and the next
// GRABAR (reconnecting where the link was lost) stores them.
TEST_P(Grabar, UnaTransaccionTerminadaAlGrabarDejaLaListaComoEstaba) {
  struct Caso {
    const char* nombre;
    std::vector<Fila> filas;
  };
  const Caso casos[] = {
      {"en un bloque", {{"3001", "", "tres"}, {"2001", "", "corta"}, {"1002", "", "dos"}}},
      {"fila por fila",
       {{"3001", "", "tres"}, {"3001", "", "repetida"}, {"2001", "", "corta"}, {"1002", "", "x"}}},
  };
  const ListaAlmacenada antes{{"FEROLIN_1001 ", "uno"}};
  Guardar(antes);
  TerminarAlInsertar("FEROLIN_2001 ");
  Abrir();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    prompt.clear();
    Poner(c.filas);
    prompt.Answer(ui::answer::kOk);
    Comando("GRABAR");
    ASSERT_EQ(prompt.prompts().size(), 1u) << Textos().back();
    EsNoGrabada(prompt.prompts()[0], "");
    EXPECT_EQ(Almacenada(), antes);
    EXPECT_EQ(Filas(), c.filas);
  }
  // The window saves again.
  QuitarRechazos();
  prompt.clear();
  Poner({{"2001", "", "otra vez"}});
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_2001 ", "otra vez"}}));
  EXPECT_TRUE(prompt.prompts().empty());
  EXPECT_EQ(terminado, 0);
}

// Another workstation holds the list: a save that cannot get it within the
// command time-out stores nothing, says so once and keeps the grid; once
// the list is free, the same grid is stored.
TEST_P(Grabar, UnaListaQueOtroPuestoRetieneNoSeGrabaYLaGrillaQueda) {
  Guardar({{"FEROLIN_1001 ", "uno"}});
  Abrir();
  auto otro = std::make_unique<OtroPuesto>(base->connectionString());
  ctx->gDB().gCnn().SetCommandTimeout(1);
  const std::vector<Fila> filas = {{"1002", "", "dos"}, {"3001", "", "tres"}};
  Poner(filas);
  prompt.Answer(ui::answer::kOk);
  Comando("GRABAR");
  ASSERT_EQ(prompt.prompts().size(), 1u);
  EsNoGrabada(prompt.prompts()[0], "otro puesto");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "uno"}}));
  EXPECT_EQ(Filas(), filas);
  EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);

  otro.reset();
  prompt.clear();
  Comando("GRABAR");
  EXPECT_TRUE(prompt.prompts().empty()) << Textos().front();
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1002 ", "dos"}, {"FEROLIN_3001 ", "tres"}}));
}

// Two workstations save at once, different lists or the same codes with
// other comments: the later save waits for the earlier one's lock and then
// sees its list, so exactly one list is stored (never the union of both, no
// refused duplicates). Having loaded the list before the other saved, the
// later operator is asked before replacing it.
// A workstation killed in the middle of a save (kill -9, the program's end
// without a word) leaves the stored list exactly as it was, and the list
// free for the next workstation's save.
TEST_P(Grabar, UnPuestoMatadoAMitadDelGrabadoDejaLaListaComoEstaba) {
  Guardar({{"FEROLIN_1001 ", "uno"}, {"FEROLIN_2001 ", "dos"}});
  const ListaAlmacenada antes = Almacenada();
  const std::filesystem::path programa =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
      "grabar_interrumpido";
  QProcess otro;
  otro.start(QString::fromStdString(programa.string()),
             {QString::fromStdString(base->connectionString()),
              QString::fromStdString(base->folderWithSlash()), "4000"});
  ASSERT_TRUE(otro.waitForStarted(10000)) << programa;
  QByteArray salida;
  while (!salida.contains("a mitad") && otro.state() == QProcess::Running) {
    otro.waitForReadyRead(30000);
    salida += otro.readAllStandardOutput();
  }
  ASSERT_TRUE(salida.contains("a mitad"))
      << "exit " << otro.exitCode() << ": " << otro.readAllStandardError().toStdString();
  EXPECT_EQ(Almacenada(), antes);  // nothing of the unfinished save shows
  // The other workstation is inside its save's transaction, rows written.
  if (motor() == Motor::Postgres) {
    EXPECT_EQ(PgQuery(PgBase::Principal,
                      "SELECT count(*) FROM pg_stat_activity WHERE state = 'idle in transaction'")
                  .at(0)
                  .at(0),
              "1");
  } else {
    EXPECT_TRUE(
        std::filesystem::exists(base->folder() / "datos" / (base->baseDeDatos() + ".db-journal")));
  }
  otro.kill();
  ASSERT_TRUE(otro.waitForFinished(10000));
  EXPECT_EQ(otro.exitStatus(), QProcess::CrashExit);

  EXPECT_EQ(Almacenada(), antes);
  Abrir();
  Poner({{"3001", "", "tres"}});
  Comando("GRABAR");
  EXPECT_TRUE(prompt.prompts().empty()) << Textos().front();
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_3001 ", "tres"}}));
}

TEST_P(Grabar, DosPuestosGrabandoALaVezDejanUnaSolaLista) {
  const std::vector<lista::Entrada> otrasListas[] = {
      {{"2001", "de otro puesto"}},
      {{"1002", "del otro puesto"}, {"3001", "tambien del otro"}},
  };
  Abrir();
  for (const std::vector<lista::Entrada>& otra : otrasListas) {
    SCOPED_TRACE(otra.front().codigo);
    base->exec("DELETE FROM TA_CONFIGURACION");
    Guardar({{"FEROLIN_1001 ", "uno"}});
    Comando("NUEVO");
    prompt.clear();
    OtroPuesto otro(base->connectionString());
    otro.cn.Execute(lista::kSentenciaBorrarLista);
    otro.cn.Execute(lista::SentenciaInsertarCuentas(otra));
    std::string falla;
    std::thread confirma([&] {
      HastaQueElGrabadoEspere();
      try {
        otro.tx->Commit();
      } catch (const std::exception& e) {
        falla = e.what();
      }
    });
    Poner({{"1002", "", "mia"}, {"3001", "", "tambien"}});
    prompt.Answer(ui::answer::kYes);
    Comando("GRABAR");
    confirma.join();
    EXPECT_EQ(falla, "");
    ASSERT_EQ(prompt.prompts().size(), 1u) << Textos().back();
    EXPECT_EQ(prompt.prompts()[0].text,
              "La lista fue modificada en otro puesto desde que la cargó. ¿Desea reemplazarla "
              "con la suya?");
    EXPECT_EQ(Almacenada(),
              (ListaAlmacenada{{"FEROLIN_1002 ", "mia"}, {"FEROLIN_3001 ", "tambien"}}));
  }
}

// The stored list changed after this window loaded it: GRABAR asks before
// replacing it. No leaves the stored list and the grid as they are; Yes
// stores the grid. A window saving alone is never asked.
TEST_P(Grabar, UnaListaCambiadaEnOtroPuestoSePreguntaAntesDeReemplazarla) {
  Guardar({{"FEROLIN_1001 ", "uno"}});
  Abrir();
  const std::vector<Fila> filas = {{"1002", "", "mia"}};
  Poner(filas);
  Guardar({{"FEROLIN_2001 ", "de otro puesto"}});
  const ListaAlmacenada delOtro{{"FEROLIN_1001 ", "uno"}, {"FEROLIN_2001 ", "de otro puesto"}};
  prompt.Answer(ui::answer::kNo);
  Comando("GRABAR");
  ASSERT_EQ(prompt.prompts().size(), 1u);
  const RecordedPrompt& pregunta = prompt.prompts()[0];
  EXPECT_EQ(pregunta.text,
            "La lista fue modificada en otro puesto desde que la cargó. ¿Desea reemplazarla "
            "con la suya?");
  EXPECT_EQ(pregunta.title, "Aviso al Operador");
  EXPECT_EQ(pregunta.buttons, ui::buttons::kYesNo);
  EXPECT_EQ(pregunta.icon, ui::icon::kQuestion);
  EXPECT_EQ(pregunta.defaultButton, 1);
  EXPECT_EQ(Almacenada(), delOtro);
  EXPECT_EQ(Filas(), filas);

  prompt.clear();
  prompt.Answer(ui::answer::kYes);
  Comando("GRABAR");
  EXPECT_EQ(prompt.prompts().size(), 1u);
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1002 ", "mia"}}));

  prompt.clear();
  IrA(1, 2);
  Entrar("cambiada");
  Comando("GRABAR");
  Comando("GRABAR");
  EXPECT_TRUE(prompt.prompts().empty()) << Textos().front();
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1002 ", "cambiada"}}));
}

}  // namespace
}  // namespace ferolin::testing
