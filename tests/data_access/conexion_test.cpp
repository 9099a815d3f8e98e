// OpenServerADODB and ReintentaConectar: with a connection double, and on
// the database of each engine; a lost server link on PostgreSQL.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/data_access/apoyo.h"
#include "tests/support/motor.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_database.h"

namespace ferolin::testing {
namespace {

using ui::answer::kAbort;
using ui::answer::kIgnore;
using ui::answer::kNo;
using ui::answer::kRetry;
using ui::answer::kYes;

// Sets the four members from which OpenServerADODB builds its connection string and fills the
// dialog.
void Datos(DB_Dll& db, const std::string& servidor, const std::string& base,
           const std::string& usuario, const std::string& password) {
  db.gServidor = servidor;
  db.gDBName = base;
  db.gUsuario = usuario;
  db.gUserPassWord = password;
}

// A recording-only double checks the built string without a server. A blank given string counts as
// none. gExtended is appended for SQL Server, but not once a '#' in the server selects the Oracle
// form. A non-blank given string is used as it is. gProveedor reports SQLOLEDB throughout.
TEST(OpenServerADODB, ArmaLaCadenaDeConexion) {
  struct Caso {
    std::string servidor, extended, dada, esperada;
  } casos[] = {
      {"SRV01", "", "", "PROVIDER=SQLOLEDB;Server=SRV01;Database =GESTION;UId=sa;Pwd=;"},
      {"SRV01", "", "   ", "PROVIDER=SQLOLEDB;Server=SRV01;Database =GESTION;UId=sa;Pwd=;"},
      {"SRV01\\INST", "App=X;", "",
       "PROVIDER=SQLOLEDB;Server=SRV01\\INST;Database =GESTION;UId=sa;Pwd=;App=X;"},
      {"ORA#", "", "", "Provider=OraOLEDB.Oracle.1;Data Source=GESTION;User Id=sa;Password=;"},
      {"A#B", "X", "", "Provider=OraOLEDB.Oracle.1;Data Source=GESTION;User Id=sa;Password=;"},
      {"SRV01", "", "DSN=otra;", "DSN=otra;"},
  };
  for (const auto& c : casos) {
    Entorno e;
    DB_Dll& db = e.ctx.gDB();
    auto& doble = e.Doble(db, true);
    Datos(db, c.servidor, "GESTION", "sa", "");
    db.gExtended = c.extended;
    // The third argument is the given string, the fourth false skips the administrator check
    // (hence gEsAdmin true), and the fifth reports errors.
    db.OpenServerADODB(false, 3, c.dada, false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gConnString, c.esperada);
    EXPECT_EQ(db.gProveedor, "SQLOLEDB");
    EXPECT_TRUE(db.gEsAdmin);  // no administrator check asked for
    EXPECT_EQ(db.gCnn().CursorLocation(), 3);
    // Open gets empty user and password arguments; the credentials travel only inside the string.
    EXPECT_EQ(doble.registro, std::vector<std::string>{"open " + c.esperada + " ||"});
  }
}

// With the first argument true, the dialog is shown first with gDB's current values and platform
// 0. Its answer replaces server, database, user and password, and overrides the given string.
// Platform 1 appends '#' (SRV becomes SRV#), while 2 keeps a trailing '#'; both give the Oracle
// string and provider. Cancelling stores the given string in gConnString but opens nothing.
TEST(OpenServerADODB, PideLosDatosAlOperador) {
  using D = DialogoConexion::Datos;
  struct Caso {
    std::optional<D> respuesta;
    bool abierta;
    std::string servidor, proveedor, cadena;
  } casos[] = {
      {D{"SRV02", "OTRA", "ana", "pw", 0}, true, "SRV02", "SQLOLEDB",
       "PROVIDER=SQLOLEDB;Server=SRV02;Database =OTRA;UId=ana;Pwd=pw;"},
      {D{"SRV", "ORABD", "ana", "pw", 1}, true, "SRV#", "OraOLEDB.Oracle.1",
       "Provider=OraOLEDB.Oracle.1;Data Source=ORABD;User Id=ana;Password=pw;"},
      {D{"SRV#", "ORABD", "ana", "pw", 2}, true, "SRV#", "OraOLEDB.Oracle.1",
       "Provider=OraOLEDB.Oracle.1;Data Source=ORABD;User Id=ana;Password=pw;"},
      {std::nullopt, false, "SRV01", "SQLOLEDB", "DSN=dada;"},
  };
  for (const auto& c : casos) {
    Entorno e;
    DialogoGuionado dialogo;
    dialogo.respuestas.push_back(c.respuesta);
    e.ctx.dialogoConexion = &dialogo;
    DB_Dll& db = e.ctx.gDB();
    auto& doble = e.Doble(db, true);
    Datos(db, "SRV01", "GESTION", "sa", "x");
    db.OpenServerADODB(true, 3, "DSN=dada;", false, true);
    ASSERT_EQ(dialogo.pedidos.size(), 1u);
    EXPECT_EQ(dialogo.pedidos[0].servidor, "SRV01");
    EXPECT_EQ(dialogo.pedidos[0].dbName, "GESTION");
    EXPECT_EQ(dialogo.pedidos[0].usuario, "sa");
    EXPECT_EQ(dialogo.pedidos[0].password, "x");
    EXPECT_EQ(dialogo.pedidos[0].plataforma, 0);
    EXPECT_EQ(db.gOpenFlag, c.abierta);
    EXPECT_EQ(db.gServidor, c.servidor);
    EXPECT_EQ(db.gProveedor, c.proveedor);
    EXPECT_EQ(db.gConnString, c.cadena);
    EXPECT_EQ(doble.registro.size(), c.abierta ? 1u : 0u);
  }
}

// With no dialog in the context, asking for one acts as cancelling: nothing opens and gServidor
// stays as set.
TEST(OpenServerADODB, SinDialogoEsComoCancelar) {
  Entorno e;
  DB_Dll& db = e.ctx.gDB();
  auto& doble = e.Doble(db, true);
  Datos(db, "SRV01", "GESTION", "sa", "");
  db.OpenServerADODB(true);
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_TRUE(doble.registro.empty());
  EXPECT_EQ(db.gServidor, "SRV01");
}

// The sqlState "08001" puts the failure into the error collection. The message shows its state,
// the scripted number kUnspecified, the description and the native code, then hints naming server
// and user. No leaves it closed.
TEST(OpenServerADODB, InformaElErrorDeConexionConTodasSusPartes) {
  Entorno e;
  DB_Dll& db = e.ctx.gDB();
  auto& doble = e.Doble(db, true);
  Datos(db, "SRV01", "GESTION", "sa", "");
  doble.fallosAbrir.push_back(Fallo{db::err::kUnspecified, "08001", 17, "No existe el servidor"});
  e.prompt.Answer(kNo);
  db.OpenServerADODB(false, 3, "", false, true);
  EXPECT_FALSE(db.gOpenFlag);
  ASSERT_EQ(e.prompt.prompts().size(), 1u);
  const auto& p = e.prompt.prompts()[0];
  EXPECT_EQ(p.title, " Error de Conexion a Base de Datos");
  EXPECT_EQ(p.buttons, ui::buttons::kYesNo);
  EXPECT_EQ(p.icon, ui::icon::kCritical);
  EXPECT_EQ(p.defaultButton, 0);
  EXPECT_EQ(p.text,
            " Estado de Sql: 08001\rNumero de Error: -2147467259\rDescripcion: No existe el "
            "servidor\rCodigo Nativo: 17\r\r\nNombre de Proceso: ferolin\r\r\n\r\n1. Verifique el "
            "Usuario, contraseña y base de datos\r\n2. Verifique el nombre del servidor, quizas "
            "necesite agregarle el nombre de la instancia, por ejemplo : SRV01\\TARVEX\r\n3. "
            "Verifique si el inicio de sesion para el usuario sa existe\r\n\r\n\r\n - Desea "
            "Intentarlo Nuevamente??? ");
}

// Yes after a failed open shows the dialog, which is hidden again afterwards. A dialog answer is
// tried as a second open, while cancelling stops after the one attempt. The error collection ends
// empty either way.
TEST(OpenServerADODB, SiReintentaPideDatosNuevosYVuelveAAbrir) {
  using D = DialogoConexion::Datos;
  struct Caso {
    std::optional<D> respuesta;
    bool abierta;
    std::size_t intentos;
  } casos[] = {{D{"SRV02", "GESTION", "ana", "pw", 0}, true, 2}, {std::nullopt, false, 1}};
  for (const auto& c : casos) {
    Entorno e;
    DialogoGuionado dialogo;
    dialogo.respuestas.push_back(c.respuesta);
    e.ctx.dialogoConexion = &dialogo;
    DB_Dll& db = e.ctx.gDB();
    auto& doble = e.Doble(db, true);
    Datos(db, "SRV01", "GESTION", "sa", "");
    doble.fallosAbrir.push_back(Fallo{db::err::kUnspecified, "08001", 17, "sin servidor"});
    e.prompt.Answer(kYes);
    db.OpenServerADODB(false, 3, "", false, true);
    EXPECT_EQ(db.gOpenFlag, c.abierta);
    EXPECT_TRUE(doble.Errors().Empty());
    EXPECT_EQ(doble.registro.size(), c.intentos);
    EXPECT_GE(dialogo.ocultado, 1);
    if (c.abierta) {
      EXPECT_EQ(doble.registro.back(),
                "open PROVIDER=SQLOLEDB;Server=SRV02;Database =GESTION;UId=ana;Pwd=pw; ||");
    }
  }
}

// A sqlState of "-" adds no provider error. Only the DbError's description is left, shown with
// style 0 under the program's name.
TEST(OpenServerADODB, FallaSinErroresDelProveedor) {
  // Shown as a plain message when reporting, silent otherwise.
  for (bool muestra : {true, false}) {
    Entorno e;
    DB_Dll& db = e.ctx.gDB();
    auto& doble = e.Doble(db, true);
    Datos(db, "SRV01", "GESTION", "sa", "");
    doble.fallosAbrir.push_back(Fallo{3706, "-", 0, "Proveedor no encontrado"});
    if (muestra) e.prompt.Answer(ui::answer::kOk);
    db.OpenServerADODB(false, 3, "", false, muestra);
    EXPECT_FALSE(db.gOpenFlag);
    if (muestra) {
      ASSERT_EQ(e.prompt.prompts().size(), 1u);
      EXPECT_EQ(e.prompt.prompts()[0].text, "Proveedor no encontrado");
      EXPECT_EQ(e.prompt.prompts()[0].style, 0);
      EXPECT_EQ(e.prompt.prompts()[0].title, "ferolin");
    }
  }
}

// The double passes through after the real open. The second open fails as already open, which
// makes gDB close and open once more, so the log reads open, close, open.
TEST(OpenServerADODB, UnaConexionYaAbiertaSeCierraYReabreUnaVez) {
  TestDatabase base;
  for (bool muestra : {true, false}) {
    Entorno e;
    DB_Dll& db = e.ctx.gDB();
    Datos(db, "SQLITE", "TEST", "sa", "");
    db.OpenServerADODB(false, 3, "", false, muestra);
    ASSERT_TRUE(db.gOpenFlag);
    auto& doble = e.Doble(db, false);
    db.OpenServerADODB(false, 3, "", false, muestra);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gCnn().IsOpen());
    const std::string abrir = "open " + base.connectionString() + " ||";
    EXPECT_EQ(doble.registro, (std::vector<std::string>{abrir, "close", abrir}));
  }
  // A second 3705 in a row is not retried again.
  Entorno e;
  DB_Dll& db = e.ctx.gDB();
  auto& doble = e.Doble(db, true);
  doble.fallosAbrir = {Fallo{db::err::kAlreadyOpen, "-"}, Fallo{db::err::kAlreadyOpen, "-"}};
  db.OpenServerADODB(false, 3, "", false, false);
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_EQ(doble.registro.size(), 3u);  // open, close, open
}

// Closes and reopens with the stored string, passing gDB's user and password separately, and
// leaves the command timeout at 5.
TEST(ReintentaConectar, ReabreConElUsuarioDeGDBYTiempoCorto) {
  TestDatabase base;
  Entorno e;
  DB_Dll& db = e.ctx.gDB();
  Datos(db, "SQLITE", "TEST", "sa", "");
  db.OpenServerADODB(false, 3, "", false);
  ASSERT_TRUE(db.gOpenFlag);
  db.gUserPassWord = "clave";
  auto& doble = e.Doble(db, false);
  db.ReintentaConectar();
  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_EQ(db.gCnn().CommandTimeout(), 5);
  EXPECT_TRUE(db.gCnn().IsOpen());
  EXPECT_EQ(doble.registro,
            (std::vector<std::string>{"close", "open " + base.connectionString() + " |sa|clave"}));
}

// kUnspecified fails silently after one attempt. The other number is reported with style 18 and
// its description without the trailing blank. Retry opens again and succeeds, since the failure
// queue is then empty. Ignore sets gOpenFlag without a second open, and Abort leaves it clear.
TEST(ReintentaConectar, FallasSegunLaRespuesta) {
  struct Caso {
    long numero;
    std::optional<int> respuesta;  // none: no report expected
    bool abierta;
    std::size_t aperturas;
  } casos[] = {
      {db::err::kUnspecified, std::nullopt, false, 1},
      {-2147217843, kRetry, true, 2},
      {-2147217843, kIgnore, true, 1},
      {-2147217843, kAbort, false, 1},
  };
  for (const auto& c : casos) {
    Entorno e;
    DB_Dll& db = e.ctx.gDB();
    auto& doble = e.Doble(db, true);
    // Makes the double report a connection string although nothing was opened, so the retry has
    // one to use.
    doble.cadena = "PROVIDER=SQLOLEDB;Server=SRV01;";
    doble.fallosAbrir.push_back(Fallo{c.numero, "28000", 18456, "Login failed "});
    if (c.respuesta) e.prompt.Answer(*c.respuesta);
    db.ReintentaConectar();
    EXPECT_EQ(db.gOpenFlag, c.abierta) << c.numero;
    std::size_t aperturas = 0;
    // rfind from position 0 matches only entries that begin with "open".
    for (const auto& r : doble.registro) aperturas += r.rfind("open", 0) == 0;
    EXPECT_EQ(aperturas, c.aperturas);
    if (c.respuesta) {
      ASSERT_EQ(e.prompt.prompts().size(), 1u);
      EXPECT_EQ(e.prompt.prompts()[0].title,
                "Proveedor - AbrirRecordset Aviso al operador!!! - 5 ");
      EXPECT_EQ(e.prompt.prompts()[0].text,
                "Ha ocurrido el Siguiente Error (-2147217843) Login failed");
      EXPECT_EQ(e.prompt.prompts()[0].style, 18);
    }
  }
}

// gDB on the database of each engine, with the connection dialog scripted.
class ConexionEnCadaMotor : public EnCadaMotor {
 protected:
  // Every gDB here takes its dialog answers from dialogo.respuestas and logs each request in
  // dialogo.pedidos.
  ConexionEnCadaMotor() { e.ctx.dialogoConexion = &dialogo; }

  // Only SQLite runs embedded, with no server session to query.
  bool Embebida() const { return motor() == Motor::Sqlite; }
  void DatosConexion(const std::string& base_, const std::string& usuario,
                     const std::string& clave) {
    Datos(db, base->servidor(), base_, usuario, clave);
  }
  DialogoConexion::Datos Respuesta(const std::string& base_, const std::string& clave) const {
    return {base->servidor(), base_, base->usuario(), clave, 0};
  }
  std::string Consulta(const std::string& sql) {
    auto rs = db.gCnn().Execute(sql);
    // Returns the first column of the first row, or "<no row>" when the query yields none.
    return rs->Eof() ? "<no row>" : rs->Fields(std::size_t{0}).Text();
  }

  // A log-in the engine refuses: a database that is not there (the embedded
  // engine has no passwords), a wrong password on the server.
  struct Rechazo {
    std::string base, clave, estado, motivo;
  };
  // estado is checked as a prefix of the message's state, and motivo as text inside it.
  Rechazo Rechazado() const {
    if (Embebida()) return {"NOEXISTE", base->clave(), "42000", "NOEXISTE"};
    return {base->baseDeDatos(), "incorrecta", "08", "password authentication failed"};
  }

  Entorno e;
  DialogoGuionado dialogo;
  DB_Dll& db = e.ctx.gDB();
};
FEROLIN_EN_CADA_MOTOR(ConexionEnCadaMotor);

// With the administrator check on, gEsAdmin becomes true only for an Administrador of 1 or 1.0,
// with the name matched after trimming. 2, -1, NULL or no row give false. With no row, turning off
// the check or the error reporting gives true.
TEST_P(ConexionEnCadaMotor, UnIngresoCorrectoAbreYDecideSiEsAdministrador) {
  const std::string yo = base->usuario();
  struct Caso {
    std::optional<std::string> nombre;  // TA_USUARIOS.Nombre of the user's row, none: no row
    const char* administrador;
    bool validaAdmin, muestraError, esperado;
  };
  const Caso casos[] = {
      {yo, "1", true, true, true},
      {yo, "1.0", true, true, true},
      {" " + yo + " ", "1", true, true, true},
      {yo, "2", true, true, false},
      {yo, "-1", true, true, false},
      {yo, "NULL", true, true, false},
      {std::nullopt, "", true, true, false},
      {std::nullopt, "", true, false, true},
      {std::nullopt, "", false, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre.value_or("<no row>") + " " + c.administrador);
    // Each case starts from an empty users table and a closed connection. gEsAdmin is preset to
    // the opposite of the expected result, so a value that was never written shows up.
    base->exec("DELETE FROM TA_USUARIOS");
    if (c.nombre) {
      base->exec("INSERT INTO TA_USUARIOS (Nombre, Administrador) VALUES ('" + *c.nombre + "', " +
                 c.administrador + ")");
    }
    if (db.gCnn().IsOpen()) db.gCnn().Close();
    DatosConexion(base->baseDeDatos(), yo, base->clave());
    db.gEsAdmin = !c.esperado;
    db.OpenServerADODB(false, 3, "", c.validaAdmin, c.muestraError);
    ASSERT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gEsAdmin, c.esperado);
    EXPECT_EQ(db.gConnString, "PROVIDER=SQLOLEDB;Server=" + base->servidor() +
                                  ";Database =" + base->baseDeDatos() + ";UId=" + yo +
                                  ";Pwd=" + base->clave() + ";");
    // On a server engine, the session must run as the given user on the given database.
    if (!Embebida()) {
      EXPECT_EQ(Consulta("SELECT current_user"), yo);
      EXPECT_EQ(Consulta("SELECT current_database()"), base->baseDeDatos());
    }
  }
  // None of these opens asked the operator or requested the dialog.
  EXPECT_TRUE(e.prompt.prompts().empty());
  EXPECT_TRUE(dialogo.pedidos.empty());

  // Without a users table the flag is left as it was.
  base->exec("ALTER TABLE TA_USUARIOS RENAME TO TA_USUARIOS_APARTE");
  // The table is renamed back afterwards so it is in place again.
  for (bool antes : {true, false}) {
    db.gCnn().Close();
    db.gEsAdmin = antes;
    db.OpenServerADODB();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gEsAdmin, antes);
  }
  base->exec("ALTER TABLE TA_USUARIOS_APARTE RENAME TO TA_USUARIOS");
}

// A refused log-in asks whether to try again; Yes shows the connection
// dialog, whose answers are tried, as often as the operator says Yes.
TEST_P(ConexionEnCadaMotor, UnIngresoRechazadoPreguntaYReintentaConLoQueDiceElDialogo) {
  // bien is the accepted database and password, and mal repeats the refused pair.
  const Rechazo r = Rechazado();
  const auto bien = Respuesta(base->baseDeDatos(), base->clave());
  const auto mal = Respuesta(r.base, r.clave);
  struct Caso {
    const char* nombre;
    std::vector<int> respuestas;
    std::vector<std::optional<DialogoConexion::Datos>> dialogo;
    bool abierta;
  };
  const Caso casos[] = {
      {"No ends", {kNo}, {}, false},
      {"Yes, corrected", {kYes}, {bien}, true},
      {"Yes, wrong again, Yes, corrected", {kYes, kYes}, {mal, bien}, true},
      {"Yes, dialog cancelled", {kYes}, {std::nullopt}, false},
  };
  // Each case gets its own context, so prompts, dialog requests and gDB start fresh.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Entorno otro;
    DialogoGuionado dialogoOtro;
    otro.ctx.dialogoConexion = &dialogoOtro;
    dialogoOtro.respuestas.assign(c.dialogo.begin(), c.dialogo.end());
    for (int respuesta : c.respuestas) otro.prompt.Answer(respuesta);
    DB_Dll& g = otro.ctx.gDB();
    Datos(g, base->servidor(), r.base, base->usuario(), r.clave);
    g.OpenServerADODB(false, 3, "", true, true);

    EXPECT_EQ(g.gOpenFlag, c.abierta);
    EXPECT_EQ(g.gCnn().IsOpen(), c.abierta);
    // Every scripted answer was consumed, with one question per answer.
    EXPECT_EQ(otro.prompt.pending(), 0u);
    ASSERT_EQ(otro.prompt.prompts().size(), c.respuestas.size());
    for (const auto& p : otro.prompt.prompts()) {
      EXPECT_EQ(p.title, " Error de Conexion a Base de Datos");
      EXPECT_EQ(p.buttons, ui::buttons::kYesNo);
      EXPECT_EQ(p.icon, ui::icon::kCritical);
      EXPECT_EQ(p.defaultButton, 0);
      // The message opens with the provider's state, and the hints name gDB's server and user.
      EXPECT_EQ(p.text.rfind(" Estado de Sql: " + r.estado, 0), 0u) << p.text;
      EXPECT_NE(p.text.find("\rNumero de Error: -2147467259\rDescripcion: "), std::string::npos)
          << p.text;
      EXPECT_NE(p.text.find(r.motivo), std::string::npos) << p.text;
      EXPECT_NE(p.text.find("\r\r\nNombre de Proceso: ferolin\r\r\n\r\n1. Verifique"),
                std::string::npos);
      EXPECT_NE(
          p.text.find("por ejemplo : " + base->servidor() +
                      "\\TARVEX\r\n3. Verifique si el inicio de sesion para el usuario " +
                      base->usuario() + " existe\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? "),
          std::string::npos)
          << p.text;
    }
    // Each Yes shows the dialog with what failed.
    ASSERT_EQ(dialogoOtro.pedidos.size(), c.dialogo.size());
    // The first request carries what failed: the refused database and password.
    if (!dialogoOtro.pedidos.empty()) {
      EXPECT_EQ(dialogoOtro.pedidos[0].servidor, base->servidor());
      EXPECT_EQ(dialogoOtro.pedidos[0].dbName, r.base);
      EXPECT_EQ(dialogoOtro.pedidos[0].password, r.clave);
    }
    // After success, gDB holds the dialog's database and password, and the live session answers a
    // query.
    if (c.abierta) {
      EXPECT_EQ(g.gDBName, base->baseDeDatos());
      EXPECT_EQ(g.gUserPassWord, base->clave());
      auto rs =
          g.gCnn().Execute(Embebida() ? "SELECT COUNT(*) FROM TA_USUARIOS" : "SELECT current_user");
      EXPECT_EQ(rs->Fields(std::size_t{0}).Text(), Embebida() ? "0" : base->usuario());
    }
  }
}

// "No" leaves the provider's error for the message exactly as the program
// built it: state, number, description and native code of the first error.
TEST_P(ConexionEnCadaMotor, ElMensajeDeIngresoRechazadoLlevaElPrimerErrorDelProveedor) {
  // The expected text is rebuilt from the collection's first error. That checks which error is
  // used and the exact layout, whatever the engine's wording.
  const Rechazo r = Rechazado();
  e.prompt.Answer(kNo);
  DatosConexion(r.base, base->usuario(), r.clave);
  db.OpenServerADODB(false, 3, "", true, true);
  ASSERT_FALSE(db.gOpenFlag);
  ASSERT_GE(db.gCnn().Errors().Count(), 1u);
  const db::ProviderError& error = db.gCnn().Errors().Item(0);
  ASSERT_EQ(e.prompt.prompts().size(), 1u);
  EXPECT_EQ(
      e.prompt.prompts()[0].text,
      " Estado de Sql: " + error.sqlState + "\rNumero de Error: " + std::to_string(error.number) +
          "\rDescripcion: " + error.description +
          "\rCodigo Nativo: " + std::to_string(error.nativeError) +
          "\r\r\nNombre de Proceso: ferolin\r\r\n\r\n1. Verifique el Usuario, contraseña y "
          "base de datos\r\n2. Verifique el nombre del servidor, quizas necesite agregarle "
          "el nombre de la instancia, por ejemplo : " +
          base->servidor() + "\\TARVEX\r\n3. Verifique si el inicio de sesion para el usuario " +
          base->usuario() + " existe\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? ");
  EXPECT_EQ(e.prompt.prompts()[0].title, " Error de Conexion a Base de Datos");
}

// The server's side of a lost link: the session ended under gDB, a log-in
// the server refuses for a while. The embedded engine has no session to lose.
class PgConexionPerdida : public ::testing::Test {
 protected:
  // The server's parameters come from ReadPgServer, and the databases are reset before the fresh
  // context is made.
  PgConexionPerdida() : server(ReadPgServer()) {
    ResetPgDatabases();
    NuevoContexto();
  }
  // The context goes first so gDB's connection closes. LOGIN is restored only if a test touched
  // the role, and a failure here is recorded, not thrown out of the destructor.
  ~PgConexionPerdida() override {
    entorno.reset();
    if (!rolTocado) return;
    try {
      PgExec(PgBase::Principal, "ALTER ROLE \"" + server.user + "\" LOGIN");
    } catch (const std::exception& ex) {
      ADD_FAILURE() << ex.what();
    }
  }

  // The old context is destroyed before the new one is built, and the new one gets the scripted
  // dialog.
  void NuevoContexto() {
    entorno.reset();
    entorno = std::make_unique<Entorno>();
    entorno->ctx.dialogoConexion = &dialogo;
  }
  // rolTocado tells the destructor to restore the role's log-in.
  void PermitirIngreso(bool permitir) {
    rolTocado = true;
    PgExec(PgBase::Principal,
           "ALTER ROLE \"" + server.user + "\" " + (permitir ? "LOGIN" : "NOLOGIN"));
  }
  // Opens as the test user with the administrator check and error reporting on; the test stops
  // here if it did not open.
  void Conectar() {
    Datos(gDB(), server.dsn, server.database, server.user, server.password);
    gDB().OpenServerADODB(false, 3, "", true, true);
    ASSERT_TRUE(gDB().gOpenFlag);
  }
  DB_Dll& gDB() { return entorno->ctx.gDB(); }
  // gDB's session as the server numbers it, ended from an administrator's
  // connection as a restart or a dropped link would.
  std::string Sesion() {
    auto rs = gDB().gCnn().Execute("SELECT pg_backend_pid()");
    return rs->Fields(std::size_t{0}).Text();
  }
  // sesion is pasted into the SQL as is, so it must be the numeric id that Sesion returns.
  static void Terminar(const std::string& sesion) {
    PgExec(PgBase::Principal, "SELECT pg_terminate_backend(" + sesion + ")");
  }

  PgServer server;
  DialogoGuionado dialogo;
  std::unique_ptr<Entorno> entorno;
  bool rolTocado = false;
};

// With the session ended under it, AbrirRecordset reconnects without asking and runs the query.
// The new session has another id and the command timeout is 5.
TEST_F(PgConexionPerdida, SeRestableceYLaConsultaSeHace) {
  Conectar();
  PgExec(PgBase::Principal,
         "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1001', 'Cliente Uno')");
  const std::string antes = Sesion();
  Terminar(antes);

  std::string sql = "SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '1001'";
  db::Recordset rs;
  gDB().AbrirRecordset(sql, rs);
  ASSERT_EQ(rs.State(), db::state::kOpen);
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields("DESCRIPCION").Text(), "Cliente Uno");
  EXPECT_TRUE(entorno->prompt.prompts().empty());
  EXPECT_TRUE(gDB().gOpenFlag);
  EXPECT_NE(Sesion(), antes);
  EXPECT_EQ(gDB().gCnn().CommandTimeout(), 5);
  EXPECT_EQ(entorno->terminado, 0);
}

// When the server refuses the log-in again the operator is asked: Yes tries
// again (here the log-in is allowed again while the second question is
// shown), No ends the program at once.
TEST_F(PgConexionPerdida, SinPoderReconectarSePreguntaSiReintentarOTerminar) {
  const std::string CRLF = "\r\n";
  // Each question must carry exactly this text, naming the database and the server.
  const std::string aviso = CRLF + CRLF + CRLF + "Se perdio la conexion con la base de datos " +
                            server.database + CRLF + " Servidor " + server.dsn + CRLF + CRLF +
                            "Elija SI para reintentar conectarse" + CRLF +
                            "Elija NO para cerrar la aplicacion" + CRLF + CRLF + CRLF;
  struct Caso {
    const char* nombre;
    std::vector<int> respuestas;
    bool termina;
  };
  const Caso casos[] = {
      {"Yes twice, allowed at the second", {kYes, kYes}, false},
      {"No", {kNo}, true},
      {"Yes, then No", {kYes, kNo}, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    NuevoContexto();
    Conectar();
    for (int r : c.respuestas) entorno->prompt.Answer(r);
    // In the case that ends well, log-in is allowed while the second question is shown, so the
    // second Yes reconnects.
    int mostrados = 0;
    entorno->prompt.onMessage = [&](const std::string&) {
      if (++mostrados == 2 && !c.termina) PermitirIngreso(true);
    };
    // Log-in is refused before the session ends, so the automatic reconnection fails and the
    // operator is asked.
    PermitirIngreso(false);
    Terminar(Sesion());

    std::string sql = "SELECT count(*) FROM MA_CUENTAS";
    db::Recordset rs;
    // No calls terminarPrograma, whose ProgramaTerminado leaves AbrirRecordset once, with
    // gOpenFlag clear.
    if (c.termina) {
      EXPECT_THROW(gDB().AbrirRecordset(sql, rs), ProgramaTerminado);
      EXPECT_EQ(entorno->terminado, 1);
      EXPECT_FALSE(gDB().gOpenFlag);
    } else {
      gDB().AbrirRecordset(sql, rs);
      EXPECT_EQ(entorno->terminado, 0);
      ASSERT_EQ(rs.State(), db::state::kOpen);
      EXPECT_EQ(rs.Fields(std::size_t{0}).Text(), "0");
      EXPECT_TRUE(gDB().gOpenFlag);
    }
    // The callback holds this case's locals by reference, so it is removed before they go out of
    // scope.
    entorno->prompt.onMessage = nullptr;
    EXPECT_EQ(entorno->prompt.pending(), 0u);
    ASSERT_EQ(entorno->prompt.prompts().size(), c.respuestas.size());
    for (const auto& p : entorno->prompt.prompts()) {
      EXPECT_EQ(p.text, aviso);
      EXPECT_EQ(p.title, "AVISO AL OPERADOR");
      EXPECT_EQ(p.buttons, ui::buttons::kYesNo);
      EXPECT_EQ(p.icon, ui::icon::kCritical);
      EXPECT_EQ(p.defaultButton, 0);
    }
    // Log-in is allowed again so the next case starts with a usable role.
    PermitirIngreso(true);
  }
}

}  // namespace
}  // namespace ferolin::testing
