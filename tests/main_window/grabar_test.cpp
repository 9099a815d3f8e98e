// Saving with GRABAR, on every engine: the grid replaces the stored list in
// one transaction, refused rows are told and left out, and a save the
// server ends or refuses at its commit leaves the stored list exactly as it
// was.

#include <QLabel>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data_access/operaciones_conexion.h"
#include "platform/db/connection.h"
#include "platform/ui/operator_prompt.h"
#include "tests/main_window/ventana_motor.h"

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
      Guardar({{"FEROLIN_OLD ", "viejo"}});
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
  prompt.clear();
  Poner({{"1001", "", "a"},
         {"1002", "", "b"},
         {"1001", "", "c"},
         {"1003", "", std::string(300, 'x')},
         {"2001", "", "ROMPE"},
         {"3001", "", "d"}});
  prompt.Answer(ui::answer::kOk)
      .Answer(ui::answer::kOk)
      .Answer(ui::answer::kOk)
      .Answer(ui::answer::kOk);
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "a"}, {"FEROLIN_3001 ", "d"}}));
  ASSERT_EQ(prompt.prompts().size(), 4u);
  EXPECT_NE(prompt.prompts()[0].text.find("cuenta rechazada"), std::string::npos);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(prompt.prompts()[i].text.find("cuenta rechazada"), std::string::npos);
  }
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
  prompt.Answer(ui::answer::kOk).Answer(ui::answer::kOk).Answer(ui::answer::kOk);
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), esperada);
  ASSERT_EQ(prompt.prompts().size(), 3u);
  EXPECT_NE(prompt.prompts()[0].text.find("duplicate"), std::string::npos);
  EXPECT_NE(prompt.prompts()[1].text.find("duplicate"), std::string::npos);
  EXPECT_EQ(prompt.prompts()[2].text.find("duplicate"), std::string::npos);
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
  EXPECT_NE(prompt.prompts()[0].text.find("lista bloqueada"), std::string::npos);
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_1001 ", "a"}}));
  EXPECT_EQ(Filas()[0], (Fila{"1001", "Cliente Uno", "a"}));
}

// The database refuses the save at its end, after the delete and the
// inserts ran; the operator abandons it and the stored list is exactly what
// it was. The connection is not left inside the transaction.
TEST_P(Grabar, UnaConfirmacionRechazadaDejaLaListaComoEstaba) {
  const std::string motivo = RechazarAlConfirmar("FEROLIN_2001 ");
  const ListaAlmacenada antes{{"FEROLIN_1001 ", "uno"}, {"FEROLIN_1002 ", "dos"}};
  Guardar(antes);
  Abrir();
  Poner({{"3001", "", "tres"}, {"2001", "", "bloqueada"}, {"1002", "", "otra"}});
  prompt.Answer(ui::answer::kAbort);
  Comando("GRABAR");
  ASSERT_EQ(prompt.prompts().size(), 1u);
  EXPECT_EQ(prompt.prompts()[0].buttons, ui::buttons::kAbortRetryIgnore);
  EXPECT_NE(prompt.prompts()[0].text.find(motivo), std::string::npos) << prompt.prompts()[0].text;
  EXPECT_EQ(Almacenada(), antes);
  EXPECT_EQ(Filas(),
            (std::vector<Fila>{
                {"1001", "Cliente Uno", "uno"}, {"1002", "Cliente Dos", "dos"}, {"", "", ""}}));
  EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);
  QuitarRechazos();
  Poner({{"3001", "", "tres"}});
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_3001 ", "tres"}}));
}

// The transaction ends in the middle of the save (the server ends the
// session, the embedded engine rolls back), while a block is written or
// while a refused block's rows are written one by one: the operator is told
// once (a retry cannot succeed, so the save ends whatever the answer, with
// no prompt for the rows after it), nothing is stored, and the reload after
// GRABAR (reconnecting where the link was lost) shows the stored list.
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
    if (c.filas.size() == 4) prompt.Answer(ui::answer::kOk);  // the repeated code
    prompt.Answer(ui::answer::kRetry);
    Comando("GRABAR");
    ASSERT_FALSE(prompt.prompts().empty());
    const RecordedPrompt& aviso = prompt.prompts().back();
    EXPECT_EQ(aviso.title, "Aviso al Operador");
    EXPECT_EQ(aviso.buttons, ui::buttons::kAbortRetryIgnore);
    EXPECT_EQ(aviso.text.rfind("Se produjo el error ", 0), 0u) << aviso.text;
    EXPECT_NE(aviso.text.find("\rProcedimiento: ProcesoPrincipal"), std::string::npos);
    EXPECT_EQ(Almacenada(), antes);
    EXPECT_EQ(Filas(), (std::vector<Fila>{{"1001", "Cliente Uno", "uno"}, {"", "", ""}}));
    EXPECT_TRUE(ctx->gDB().gOpenFlag);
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

}  // namespace
}  // namespace ferolin::testing
