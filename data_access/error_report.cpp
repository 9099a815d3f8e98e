/*
 * Turns a caught failure into an operator message box and a log line. ReporteError opens KVERR.LOG
 * in the folder CarpetaRegistro picks and hands Reportar a writer for it, with '2' as the title's
 * mark. Reportar builds the texts, asks the prompt unless the context already holds an answer, and
 * passes the line to that writer. GrabarErrorTabla separately adds one row describing a failure to
 * the AUX_ERR table through the context's database, swallowing any failure of its own.
 */
#include "data_access/error_report.h"

#include <cstdlib>

#include "data_access/db_dll.h"
#include "data_access/registro_errores.h"
#include "data_access/texto.h"

namespace ferolin {

namespace {

std::string Variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  // An unset variable reads as empty, the same as one set to nothing.
  return v ? v : "";
}

// TEMP only says whether to look at TMP; without both, the companion's folder.
std::string CarpetaRegistro(ContextoDatos& contexto) {
  std::string carpeta;
  if (!Variable("TEMP").empty()) carpeta = Variable("TMP");
  if (carpeta.empty()) carpeta = contexto.tarvex.sistema().CarpetaSistema();
  carpeta = contexto.tarvex.utilidades().CarpetaConBarra(carpeta);
  // Whatever the utility returns, the path ends in '/', so the file name can be appended directly.
  if (carpeta.empty() || carpeta.back() != '/') carpeta += "/";
  return carpeta;
}

}  // namespace

std::int16_t Reportar(ContextoDatos& contexto, const outside::ErrorInfo& CodErr, int Botones,
                      const std::optional<std::string>& Rutina, char marca,
                      const std::function<void(const std::string&)>& registrar) {
  const std::string mensaje = "Ha ocurrido el Siguiente Error (" + std::to_string(CodErr.number) +
                              ") " + texto::Recortar(CodErr.description);
  // With source "Ferolin", Rutina "Carga" and marca '2' the title is "Ferolin - Carga Aviso al
  // operador!!! - 2 "; without Rutina the " - Carga" part is absent.
  const std::string titulo =
      CodErr.source + (Rutina ? " - " + *Rutina : "") + " Aviso al operador!!! - " + marca + " ";
  if (CodErr.number == 0) return 0;
  const int respuesta = contexto.respuestaSinPreguntar
                            ? *contexto.respuestaSinPreguntar
                            : contexto.prompt.Message(mensaje, Botones, titulo);
  // An answer of kNone leaves no log line, whether it came from the prompt or from the context.
  if (respuesta != ui::answer::kNone) {
    registrar(
        LineaRegistro(Ahora(), Rutina, texto::Recortar(mensaje), respuesta, CodErr.statement));
  }
  return static_cast<std::int16_t>(respuesta);
}

std::int16_t ReporteError(ContextoDatos& contexto, const outside::ErrorInfo& CodErr, int Botones,
                          const std::optional<std::string>& Rutina) {
  ArchivoRegistro archivo(CarpetaRegistro(contexto) + "KVERR.LOG");
  // archivo is captured by reference and stays open until Reportar returns; the file is opened
  // even when the report ends up writing nothing.
  return Reportar(contexto, CodErr, Botones, Rutina, '2',
                  [&](const std::string& linea) { archivo.Escribir(linea); });
}

void GrabarErrorTabla(ContextoDatos& contexto, const std::string& sentencia,
                      const std::string& proceso, long numeroError,
                      const std::string& descripcion) {
  DB_Dll& db = contexto.gDB();
  db::Recordset rs;
  try {
    std::string sql = "select  top 1 * from AUX_ERR  with(nolock) ";
    db.AbrirRecordsetSinReporte(sql, rs, nullptr, db::cursor_type::kDynamic,
                                db::lock_type::kOptimistic, -1, true);
    rs.AddNew();
    rs.SetField("Proceso", db::Value::Text(proceso));
    rs.SetField("Fecha", db::Value::Text(FechaHoraCorta(Ahora())));
    rs.SetField("Error", db::Value::Integer(numeroError));
    rs.SetField("Descripcion",
                db::Value::Text(contexto.tarvex.utilidades().CortarTexto(descripcion, 250)));
    rs.SetField("sql", db::Value::Text(sentencia));
    rs.SetField("PC", db::Value::Text(contexto.tarvex.sistema().NombreEquipo()));
    rs.SetField("Usuario", db::Value::Text(db.gUsuario));
    rs.Update();
    rs.Close();
  } catch (const std::exception&) {
    // Recording the failure must never become a failure of its own; the
    // caller has already reported it to the operator.
    try {
      // Only a row left in the middle of AddNew is cancelled; a failure while opening the
      // recordset leaves nothing to undo.
      if (rs.EditPending()) rs.CancelUpdate();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace ferolin
