// TratamientoErrores, ReporteError, GrabarErrorTabla and the error log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "data_access/error_report.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"
#include "platform/os/codepage.h"
#include "tests/data_access/apoyo.h"
#include "tests/support/motor.h"
#include "tests/support/test_database.h"

namespace ferolin::testing {
namespace {

// Sets an environment variable for the life of the object.
class Variable {
 public:
  // Saves any earlier value before overwriting, so the destructor can put the environment back
  // exactly; setenv's last argument 1 replaces an existing value.
  Variable(const char* nombre, const std::string& valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    setenv(nombre, valor.c_str(), 1);
  }
  // Restores the saved value, or removes the variable if it did not exist at construction, so one
  // case's environment never carries into the next.
  ~Variable() {
    if (antes_) {
      setenv(nombre_, antes_->c_str(), 1);
    } else {
      unsetenv(nombre_);
    }
  }

 private:
  // Holds the caller's pointer, not a copy, so the name must outlive the object; every use here
  // passes a string literal.
  const char* nombre_;
  // Empty when the variable did not exist before construction, which decides between restoring and
  // unsetting.
  std::optional<std::string> antes_;
};

// One report must show exactly one prompt, return the operator's answer unchanged, and append
// exactly one line to KVERR.LOG in the environment's folder.
TEST(TratamientoErrores, MuestraRegistraYDevuelveLaRespuesta) {
  struct Caso {
    std::optional<std::string> rutina;
    int botones, respuesta;
    std::string titulo, linea;
  } casos[] = {
      {"AbrirRecordset", 18, 4, "Prov - AbrirRecordset Aviso al operador!!! - 5 ",
       " Rutina: - AbrirRecordset Mensaje Ha ocurrido el Siguiente Error (-2147217865) No está "
       "la tabla Respondió : Reintentar"},
      {std::nullopt, 18, 5, "Prov Aviso al operador!!! - 5 ",
       " Rutina:  Mensaje Ha ocurrido el Siguiente Error (-2147217865) No está la tabla Respondió "
       ": Ignorar"},
      {"X", 0, 1, "Prov - X Aviso al operador!!! - 5 ",
       " Rutina: - X Mensaje Ha ocurrido el Siguiente Error (-2147217865) No está la tabla "
       "Respondió : "},
      {"X", 18, 3, "Prov - X Aviso al operador!!! - 5 ",
       " Rutina: - X Mensaje Ha ocurrido el Siguiente Error (-2147217865) No está la tabla "
       "Respondió : Abortar"},
  };
  // The cases show title and log line with and without a routine: a routine adds " - name" after
  // the source, none leaves "Rutina: " followed by a blank. Answers 4, 5 and 3 are logged as
  // Reintentar, Ignorar and Abortar, while style 0 with answer 1 leaves nothing after "Respondió :
  // ".
  for (const auto& c : casos) {
    // A fresh environment for each case, so every case starts with an empty prompt record and no
    // log file; the single-prompt and single-line checks rely on that.
    Entorno e;
    e.prompt.Answer(c.respuesta);
    // The description's surrounding blanks are deliberate: the expected prompt text shows them
    // trimmed.
    const outside::ErrorInfo error{db::err::kObjectNotFound, "  No está la tabla  ", "Prov"};
    EXPECT_EQ(e.ctx.gDB().TratamientoErrores(error, c.botones, c.rutina), c.respuesta);
    ASSERT_EQ(e.prompt.prompts().size(), 1u);
    EXPECT_EQ(e.prompt.prompts()[0].text,
              "Ha ocurrido el Siguiente Error (-2147217865) No está la tabla");
    EXPECT_EQ(e.prompt.prompts()[0].title, c.titulo);
    EXPECT_EQ(e.prompt.prompts()[0].style, c.botones);
    // Read as raw bytes, so the on-disk encoding and line ending are checked before converting for
    // comparison.
    const std::string bytes = os::ReadFileBytes(e.carpeta.file("KVERR.LOG").string());
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_NE(bytes.find("Respondi\xF3"), std::string::npos);  // Windows-1252 on disk
    // The CR LF is dropped first; the first 19 characters are a day-month-year timestamp, matched
    // by pattern because it varies, and the rest must match exactly.
    const std::string linea = os::Cp1252ToUtf8(bytes.substr(0, bytes.size() - 2));
    EXPECT_TRUE(
        std::regex_match(linea.substr(0, 19), std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)")))
        << linea;
    EXPECT_EQ(linea.substr(19), c.linea);
  }
}

// Error number 0 counts as no error: the call returns 0 without asking the operator or creating a
// log file.
TEST(TratamientoErrores, ErrorCeroNoMuestraNada) {
  Entorno e;
  EXPECT_EQ(e.ctx.gDB().TratamientoErrores({0, "nada", "X"}), 0);
  EXPECT_TRUE(e.prompt.prompts().empty());
  EXPECT_FALSE(std::filesystem::exists(e.carpeta.file("KVERR.LOG")));
}

// A file set through ArchivoErrores replaces KVERR.LOG, and a path in a missing folder must not
// stop the report from returning the answer.
TEST(TratamientoErrores, UsaElArchivoElegidoYSobreviveAUnaCarpetaSinPermiso) {
  Entorno e;
  DB_Dll& db = e.ctx.gDB();
  const std::string propio = e.carpeta.file("otro.log").string();
  db.ArchivoErrores(propio);
  EXPECT_EQ(db.ArchivoErrores(), propio);
  // One answer is queued for each of the first two reports: 4 for the one that writes, 5 for the
  // one whose log cannot be written.
  e.prompt.Answer(4).Answer(5);
  db.TratamientoErrores({5, "uno", "X"});
  EXPECT_TRUE(std::filesystem::exists(propio));
  EXPECT_FALSE(std::filesystem::exists(e.carpeta.file("KVERR.LOG")));
  // The folder does not exist; the report still prompts and returns the queued 5.
  db.ArchivoErrores(e.carpeta.file("no/existe/kverr.log").string());
  EXPECT_EQ(db.TratamientoErrores({5, "dos", "X"}), 5);
  // Two reports append two lines to the same file.
  e.prompt.Answer(4);
  db.ArchivoErrores(propio);
  db.TratamientoErrores({5, "tres", "X"});
  // Only the first and third reports wrote to otro.log, and the failed write between them added
  // nothing, so the count is two.
  EXPECT_EQ(os::ReadTextLines(propio).size(), 2u);
}

TEST(ReporteError, EscribeEnLaCarpetaTemporal) {
  struct Caso {
    std::optional<std::string> temp, tmp;
    bool enTmp;  // else the companion's folder
  } casos[] = {
      {"x", "TMP", true}, {"", "TMP", false}, {"x", "", false}, {std::nullopt, "TMP", false}};
  // Only the case with TEMP set to something non-empty and TMP non-empty writes into TMP's folder;
  // an empty TEMP, an empty TMP or an unset TEMP sends the line to the folder CarpetaSistema
  // gives.
  for (const auto& c : casos) {
    Entorno e;
    TempFolder tmp, sistema;
    // TMPDIR gets its own temporary folder, so the fallback location is known and kept apart from
    // the real system folder.
    Variable vSistema("TMPDIR", sistema.path().string());
    std::optional<Variable> vTemp, vTmp;
    if (c.temp) {
      vTemp.emplace("TEMP", *c.temp);
    } else {
      // Emplacing first records TEMP's earlier value for restoring; the unsetenv then makes TEMP
      // absent rather than empty for this case.
      vTemp.emplace("TEMP", "");
      unsetenv("TEMP");
    }
    // The case's TMP text is only a marker: a non-empty one becomes a real temporary folder, an
    // empty one stays empty.
    vTmp.emplace("TMP", c.tmp && !c.tmp->empty() ? tmp.path().string() : "");
    const std::string carpeta =
        c.enTmp
            ? tmp.withSlash()
            : e.ctx.tarvex.utilidades().CarpetaConBarra(e.ctx.tarvex.sistema().CarpetaSistema());
    // Adds a slash only when the folder lacks one, so the expected path never has a doubled
    // separator.
    const std::string archivo =
        carpeta + (carpeta.empty() || carpeta.back() != '/' ? "/" : "") + "KVERR.LOG";
    // Checks the test itself: the expected file must lie under the folder the case names before
    // any report is made.
    ASSERT_EQ(archivo.rfind(c.enTmp ? tmp.withSlash() : sistema.withSlash(), 0), 0u);
    e.prompt.Answer(3);
    // The title carries the routine after the source as in TratamientoErrores, but ends in a
    // different number; " falla " is shown trimmed and answer 3 is logged as Abortar.
    EXPECT_EQ(ReporteError(e.ctx, {-1, " falla ", "Src"}, 18, std::string("Cfg")), 3);
    ASSERT_EQ(e.prompt.prompts().size(), 1u);
    EXPECT_EQ(e.prompt.prompts()[0].title, "Src - Cfg Aviso al operador!!! - 2 ");
    EXPECT_EQ(e.prompt.prompts()[0].text, "Ha ocurrido el Siguiente Error (-1) falla");
    const auto lineas = os::ReadTextLines(archivo);
    ASSERT_EQ(lineas.size(), 1u) << archivo;
    EXPECT_NE(lineas.back().find(" Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (-1) "
                                 "falla Respondió : Abortar"),
              std::string::npos);
  }
}

// ReporteError does not use the file set through ArchivoErrores, and with error 0 it neither
// prompts nor puts anything in the temporary KVERR.LOG.
TEST(ReporteError, IgnoraArchivoErroresYElErrorCero) {
  Entorno e;
  TempFolder tmp;
  // TEMP only has to be non-empty; TMP names the folder the report writes to.
  Variable temp("TEMP", "x"), vtmp("TMP", tmp.path().string());
  e.ctx.gDB().ArchivoErrores(e.carpeta.file("propio.log").string());
  EXPECT_EQ(ReporteError(e.ctx, {0, "", "S"}), 0);
  EXPECT_TRUE(e.prompt.prompts().empty());
  EXPECT_EQ(os::ReadFileBytes(tmp.file("KVERR.LOG").string()), "");
  EXPECT_FALSE(std::filesystem::exists(e.carpeta.file("propio.log")));
}

// The statement that failed is written into the log line, after the
// message, on the same line; the operator's box shows the message alone.
TEST(Reportes, LaSentenciaVaAlRegistroYNoAlMensaje) {
  Entorno e;
  TempFolder tmp;
  Variable temp("TEMP", "x"), vtmp("TMP", tmp.path().string());
  // The statement holds CR LF and a tab; in the logged line each of those characters becomes one
  // blank, so "*\r\nFROM" becomes two blanks and the entry stays on one line.
  const outside::ErrorInfo error{db::err::kCommandText, "unrecognized token: \"'10\"",
                                 "Ferolin.Db.SQLite",
                                 "SELECT *\r\nFROM MA_CUENTAS WHERE CODIGO = '10\t'"};
  const std::string texto =
      "Ha ocurrido el Siguiente Error (-2147217900) unrecognized token: "
      "\"'10\"";
  // The cleaned statement follows the message in square brackets, just before "Respondió :".
  const std::string registrado =
      " Rutina: - R Mensaje " + texto +
      " [SELECT *  FROM MA_CUENTAS WHERE CODIGO = '10 '] Respondió : Ignorar";
  // Both reports get 5, which is logged as Ignorar.
  e.prompt.Answer(5).Answer(5);
  e.ctx.gDB().TratamientoErrores(error, 18, std::string("R"));
  ReporteError(e.ctx, error, 18, std::string("R"));
  ASSERT_EQ(e.prompt.prompts().size(), 2u);
  // TratamientoErrores logs to the environment's folder and ReporteError to TMP's, so each file
  // must hold exactly one line of the same form.
  for (const std::string& archivo :
       {e.carpeta.file("KVERR.LOG").string(), tmp.file("KVERR.LOG").string()}) {
    const auto lineas = os::ReadTextLines(archivo);
    ASSERT_EQ(lineas.size(), 1u) << archivo;
    EXPECT_EQ(lineas[0].substr(19), registrado) << archivo;
  }
  for (const auto& p : e.prompt.prompts()) EXPECT_EQ(p.text, texto);
}

// gDB opened on the engine's test database, as the start-up opens it.
class ErroresEnCadaMotor : public EnCadaMotor {
 protected:
  // Fills gDB's server, database, user and password from the engine's test database, then opens
  // the connection; each test begins by asserting gOpenFlag rather than assuming the open worked.
  ErroresEnCadaMotor() {
    db.gServidor = base->servidor();
    db.gDBName = base->baseDeDatos();
    db.gUsuario = base->usuario();
    db.gUserPassWord = base->clave();
    db.OpenServerADODB(false, 3, "", false);
  }
  // Declared before db so it is built first and the reference binds to a live context, since
  // members initialize in declaration order.
  Entorno e;
  DB_Dll& db = e.ctx.gDB();
};
FEROLIN_EN_CADA_MOTOR(ErroresEnCadaMotor);

// A statement the server refuses: the operator reads the server's
// description, the error log gets the statement as well.
TEST_P(ErroresEnCadaMotor, ElOperadorLeeLaDescripcionYElRegistroLaSentencia) {
  ASSERT_TRUE(db.gOpenFlag);
  TempFolder tmp;
  Variable temp("TEMP", "x"), vtmp("TMP", tmp.path().string());
  // The unclosed quote makes the statement invalid on every engine.
  std::string sql = "SELECT * FROM MA_CUENTAS WHERE CODIGO = 'x";
  db::Recordset rs;
  // AbrirRecordset reports the failure itself, so the answer must be queued before the call.
  e.prompt.Answer(ui::answer::kAbort);
  db.AbrirRecordset(sql, rs);
  ASSERT_EQ(e.prompt.prompts().size(), 1u);
  ASSERT_FALSE(db.gCnn().Errors().Empty());
  // The connection's first error gives the engine's own wording, which the prompt must show after
  // trimming.
  const std::string descripcion = db.gCnn().Errors().Item(0).description;
  const std::string texto = e.prompt.prompts()[0].text;
  EXPECT_EQ(texto, "Ha ocurrido el Siguiente Error (-2147217900) " + texto::Recortar(descripcion));
  // The statement must appear only in the log, never in the operator's prompt.
  EXPECT_EQ(texto.find("MA_CUENTAS"), std::string::npos) << texto;
  auto lineas = os::ReadTextLines(e.carpeta.file("KVERR.LOG").string());
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_NE(lineas[0].find(" [" + sql + "] Respondió : Abortar"), std::string::npos) << lineas[0];

  // The program-wide report, given the same failure.
  try {
    // Running the same statement directly must throw; ErrorDe turns the DbError into the ErrorInfo
    // the program-wide report takes.
    db.gCnn().Execute(sql);
    ADD_FAILURE() << "accepted";
  } catch (const db::DbError& falla) {
    e.prompt.Answer(ui::answer::kAbort);
    ReporteError(e.ctx, ErrorDe(falla), 18, std::string("Lista"));
  }
  ASSERT_EQ(e.prompt.prompts().size(), 2u);
  // The program-wide report must show the same text, and its log in TMP's folder must carry the
  // statement the same way.
  EXPECT_EQ(e.prompt.prompts()[1].text, texto);
  lineas = os::ReadTextLines(tmp.file("KVERR.LOG").string());
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_NE(lineas[0].find(" [" + sql + "] Respondió : Abortar"), std::string::npos) << lineas[0];
}

TEST_P(ErroresEnCadaMotor, GrabarErrorTablaAgregaUnaFilaOSeCallaSinTabla) {
  ASSERT_TRUE(db.gOpenFlag);
  // 300 characters, to check that the stored description is cut to 250 rather than refused.
  const std::string larga(300, 'd');
  GrabarErrorTabla(e.ctx, "INSERT INTO X VALUES (1)", "ferolin", 2627, larga);
  const auto filas =
      base->query("SELECT Proceso, Fecha, Error, Descripcion, sql, PC, Usuario FROM AUX_ERR");
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0][0], "ferolin");
  // Fecha varies, so it is matched by pattern: two-digit date parts split by slashes, then hours
  // and minutes.
  EXPECT_TRUE(std::regex_match(*filas[0][1], std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d)")))
      << *filas[0][1];
  EXPECT_EQ(filas[0][2], "2627");
  EXPECT_EQ(filas[0][3]->size(), 250u);
  EXPECT_EQ(filas[0][4], "INSERT INTO X VALUES (1)");
  // PC holds this machine's name and Usuario the user the connection was opened with.
  EXPECT_EQ(filas[0][5], e.ctx.tarvex.sistema().NombreEquipo());
  EXPECT_EQ(filas[0][6], base->usuario());

  // Without the table nothing is recorded and nothing is said.
  base->exec("ALTER TABLE AUX_ERR RENAME TO AUX_ERR_APARTE");
  // With AUX_ERR renamed away the insert cannot succeed; GrabarErrorTabla must swallow that
  // without prompting.
  GrabarErrorTabla(e.ctx, "X", "ferolin", 1, "d");
  // Renamed back before the checks so the count below reads the original table.
  base->exec("ALTER TABLE AUX_ERR_APARTE RENAME TO AUX_ERR");
  EXPECT_TRUE(e.prompt.prompts().empty());
  // Still one row: the call without the table added nothing.
  EXPECT_EQ(base->scalar("SELECT COUNT(*) FROM AUX_ERR"), "1");
}

}  // namespace
}  // namespace ferolin::testing
