// DB_Dll: state and the server connection.

#include <string>

#include "data_access/db_dll.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"

namespace ferolin {

namespace {
// This provider name is written both into connection strings and into gProveedor, where
// ExisteCampoDB looks for "ORACLE".
constexpr const char* kProveedorOracle = "OraOLEDB.Oracle.1";
constexpr const char* kTituloErrorConexion = " Error de Conexion a Base de Datos";
}  // namespace

// The connection, its operations and the file dialog are not built here; each is created on first
// use.
DB_Dll::DB_Dll(ContextoDatos& contexto) : contexto_(contexto), utilidades_(contexto.prompt) {}

DB_Dll::~DB_Dll() = default;

// One dialog is kept per object, so Titulo and Filtro set by one caller remain for the next.
outside::DialogoArchivo& DB_Dll::CmdDlg() {
  if (!cmdDlg_) cmdDlg_ = std::make_unique<outside::DialogoArchivo>(contexto_.prompt);
  return *cmdDlg_;
}

// The connection is created on the first call, and every later call returns that same connection.
db::Connection& DB_Dll::gCnn() {
  if (!cnn_) cnn_ = std::make_unique<db::Connection>();
  return *cnn_;
}

// Defaults to ConexionDirecta over gCnn unless UsarOperaciones supplied another object first.
// Replacing it later changes the object every following call uses.
OperacionesConexion& DB_Dll::Operaciones() {
  if (!operaciones_) operaciones_ = std::make_unique<ConexionDirecta>(gCnn());
  return *operaciones_;
}

void DB_Dll::UsarOperaciones(std::unique_ptr<OperacionesConexion> operaciones) {
  operaciones_ = std::move(operaciones);
}

// A '#' in gServidor selects the Oracle form, which writes gDBName as the Data Source and leaves
// out the server name and gExtended. PedirParametros adds that '#' when Oracle is chosen, so the
// provider and the string agree.
void DB_Dll::ArmarCadenaConexion() {
  if (gServidor.find('#') != std::string::npos) {
    gConnString = std::string("Provider=") + kProveedorOracle + ";Data Source=" + gDBName +
                  ";User Id=" + gUsuario + ";Password=" + gUserPassWord + ";";
  } else {
    gConnString = std::string("PROVIDER=") + pSQLOLEDB + ";" + "Server=" + gServidor + ";" +
                  "Database =" + gDBName + ";" + "UId=" + gUsuario + ";" + "Pwd=" + gUserPassWord +
                  ";" + gExtended;
  }
}

// The dialog is prefilled with the current values and platform 0. Without a dialog there is no
// answer, so gOpenFlag turns false. The dialog is hidden in both outcomes.
bool DB_Dll::PedirParametros() {
  DialogoConexion* dialogo = contexto_.dialogoConexion;
  std::optional<DialogoConexion::Datos> respuesta;
  if (dialogo) respuesta = dialogo->Pedir({gServidor, gDBName, gUsuario, gUserPassWord, 0});
  if (respuesta) {
    gOpenFlag = true;
    gDBName = respuesta->dbName;
    gServidor = respuesta->servidor;
    gUsuario = respuesta->usuario;
    gUserPassWord = respuesta->password;
    if (respuesta->plataforma > 0) {
      gProveedor = kProveedorOracle;
      // The '#' is appended only once, so a server named "srv#" is kept as it is.
      if (gServidor.find('#') == std::string::npos) gServidor += "#";
    } else {
      gProveedor = pSQLOLEDB;
    }
  } else {
    gOpenFlag = false;
  }
  if (dialogo) dialogo->Ocultar();
  return gOpenFlag;
}

// Builds the message from the first provider error. The server and user it suggests checking come
// from gDB, not from this object.
std::string DB_Dll::MensajeErrorConexion(const db::ProviderError& e) {
  const std::string CR = "\r";
  const std::string CRLF = "\r\n";
  DB_Dll& principal = contexto_.gDB();
  return " Estado de Sql: " + e.sqlState + CR + "Numero de Error: " + std::to_string(e.number) +
         CR + "Descripcion: " + e.description + CR +
         "Codigo Nativo: " + std::to_string(e.nativeError) + CR + CRLF +
         "Nombre de Proceso: " + contexto_.nombrePrograma + CR + CRLF + CRLF +
         "1. Verifique el Usuario, contraseña y base de datos" + CRLF +
         "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
         "instancia, por ejemplo : " +
         principal.gServidor + "\\TARVEX" + CRLF +
         "3. Verifique si el inicio de sesion para el usuario " + principal.gUsuario + " existe" +
         CRLF + CRLF + CRLF + " - Desea Intentarlo Nuevamente??? ";
}

// Sets gOpenFlag to true up front; the handlers clear it when a step is abandoned. The order is:
// choose the connection string, optionally ask for parameters, set the cursor location, open, then
// optionally work out gEsAdmin.
void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const std::string& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
  bool reintento3705 = false;
  gOpenFlag = true;
  if (gProveedor.empty()) gProveedor = pSQLOLEDB;

  // A non-blank ConnString is used as given. Asking for parameters afterwards replaces it with a
  // built string.
  if (texto::Recortar(ConnString).empty()) {
    ArmarCadenaConexion();
  } else {
    gConnString = ConnString;
  }
  if (PideParametrosSQL) {
    // A cancelled dialog returns with gOpenFlag false and nothing opened.
    if (!PedirParametros()) return;
    ArmarCadenaConexion();
  }

  // An open attempt on an open connection is retried once after closing it.
  auto reintentarCerrada = [&](const outside::ErrorInfo& e) {
    // The reintento3705 flag limits this retry to once per call.
    if (e.number != db::err::kAlreadyOpen || reintento3705) return false;
    reintento3705 = true;
    try {
      Operaciones().Close();
    } catch (const std::exception&) {
      // The step is run again either way; its failure is reported then.
    }
    return true;
  };
  // Without MuestraError, failures are silent. With it, provider errors ask Yes or No: Yes asks
  // for the parameters again and retries with a rebuilt string, and No abandons. Other failures
  // show their description with OK.
  auto manejar = [&](const outside::ErrorInfo& e) -> int {
    if (!MuestraError) {
      if (reintentarCerrada(e)) return ui::answer::kRetry;
      gOpenFlag = false;
      return ui::answer::kAbort;
    }
    db::ProviderErrors& errores = Operaciones().Errors();
    if (!errores.Empty()) {
      const int r =
          contexto_.prompt.Message(MensajeErrorConexion(errores.Item(0)),
                                   ui::buttons::kYesNo + ui::icon::kCritical, kTituloErrorConexion);
      if (r != ui::answer::kYes) {
        gOpenFlag = false;
        return ui::answer::kAbort;
      }
      errores.Clear();
      if (contexto_.dialogoConexion) contexto_.dialogoConexion->Ocultar();
      if (!PedirParametros()) return ui::answer::kAbort;
      ArmarCadenaConexion();
      return ui::answer::kRetry;
    }
    if (reintentarCerrada(e)) return ui::answer::kRetry;
    contexto_.prompt.Message(e.description, ui::buttons::kOk, contexto_.nombrePrograma);
    gOpenFlag = false;
    return ui::answer::kAbort;
  };

  // Only Hecho continues. The handler answers only Retry or Abort, so a step is never skipped.
  auto paso = [&](auto&& f) { return CorrerPaso(f, manejar) == Resultado::Hecho; };
  if (!paso([&] { gCnn().SetCursorLocation(static_cast<int>(lCursor)); })) return;
  if (!paso([&] { Operaciones().Open(gConnString, "", ""); })) return;

  // Administrator check.
  if (!ValidaAdmin) {
    // With no administrator check requested, every user counts as an administrator.
    gEsAdmin = true;
    return;
  }
  // A blank database name returns early and leaves gEsAdmin as it was.
  if (texto::Recortar(gDBName).empty()) return;
  if (!paso([&] { gCnn().SetDefaultDatabase(gDBName); })) return;
  bool hayUsuarios = false;
  // The table is looked up through gDB. If TA_USUARIOS is missing, gEsAdmin stays unchanged.
  if (!paso([&] { hayUsuarios = contexto_.gDB().ExisteTablaDB("TA_USUARIOS"); })) return;
  if (!hayUsuarios) return;
  if (!MuestraError) {
    gEsAdmin = true;
    return;
  }
  std::string administrador;
  if (!paso([&] {
        // Reads Administrador from the user row whose trimmed name matches gUsuario. Only a value
        // that reads as 1 grants administrator rights.
        administrador = DatosTabla("ta_usuarios", gUsuario, "Administrador", "nombre",
                                   tipo_clave::kTexto, "", true, false);
      })) {
    return;
  }
  gEsAdmin = texto::ValorNumerico(administrador) == 1;
}

// Closes the connection and reopens it with its current string and gDB's user and password, after
// setting a 5-second command timeout. A closed-object error is ignored so that closing continues.
// An unspecified error abandons silently, and every other error goes to TratamientoErrores.
// gOpenFlag is true only when no step was abandoned.
void DB_Dll::ReintentaConectar() {
  gOpenFlag = false;
  auto manejar = [&](const outside::ErrorInfo& e) -> int {
    if (e.number == db::err::kClosedObject) return ui::answer::kIgnore;
    gOpenFlag = false;
    if (e.number == db::err::kUnspecified) return ui::answer::kAbort;
    return TratamientoErrores(e, kBotonesReporte, std::string("AbrirRecordset"));
  };
  // The string is read before Close, so the reopen uses the same connection string as before.
  const std::string cadena = Operaciones().ConnectionString();
  if (CorrerPaso([&] { gCnn().SetCommandTimeout(5); }, manejar) == Resultado::Abandonado) {
    return;
  }
  if (CorrerPaso([&] { Operaciones().Close(); }, manejar) == Resultado::Abandonado) return;
  DB_Dll& principal = contexto_.gDB();
  if (CorrerPaso([&] { Operaciones().Open(cadena, principal.gUsuario, principal.gUserPassWord); },
                 manejar) == Resultado::Abandonado) {
    return;
  }
  gOpenFlag = true;
}

}  // namespace ferolin
