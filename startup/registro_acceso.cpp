// The access log: one Control_Acceso row per program run, its entry written at
// start-up and its exit time when the main window unloads.

#include <QDateTime>

#include "data_access/db_dll.h"
#include "data_access/error_report.h"
#include "data_access/pasos.h"
#include "data_access/sentencias.h"
#include "data_access/texto.h"
#include "outside/sistema.h"
#include "platform/db/errors.h"
#include "startup/pasos.h"
#include "startup/servicios.h"

namespace ferolin {

namespace {

constexpr const char* kRutinaIngreso = "RegistrarIngreso";

std::string Ahora(const char* formato) {
  return QDateTime::currentDateTime().toString(QString::fromLatin1(formato)).toStdString();
}

// The task the user works on in this program, from the menu rights.
std::string NombreTarea(ContextoPrograma& ctx, const std::string& programa) {
  auto& db = ctx.gDB();
  auto& util = ctx.tarvex.utilidades();
  std::string sql =
      "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre "
      " FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave "
      " WHERE (TA_TAREAS.USUARIO = '" +
      texto::LiteralSql(ctx.gUsuarioLogeado) + "') AND (TA_MENU.Proceso LIKE '%" +
      texto::LiteralSql(programa) + "%')";
  db::Recordset rs;
  std::optional<std::string> tarea;
  pasos::Omitible(kRutinaIngreso, [&] { db.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true); });
  pasos::Omitible(kRutinaIngreso, [&] {
    if (rs.State() != db::state::kClosed && !rs.Eof()) tarea = util.ValorCampo(rs.Fields("Nombre"));
  });
  pasos::Omitible(kRutinaIngreso, [&] { db.CierraRecordset(rs); });
  if (tarea) return *tarea;
  if (texto::IgualSinCasoUnicode(ctx.nombrePrograma, "QUADREL")) return "Menu Principal";
  if (texto::IgualSinCasoUnicode(db.gDBName, db.gUsuario) ||
      texto::IgualSinCasoUnicode(db.gUsuario, "SUPERVISOR KORVANT MC")) {
    return ctx.nombrePrograma;
  }
  return "";
}

// A refused entry row is told as a refused script is: the server's
// messages to the operator, the statement to the error table.
void InformarIngresoRechazado(ContextoPrograma& ctx, const std::string& sentencia,
                              const std::exception& e) {
  auto& errores = ctx.gDB().Operaciones().Errors();
  long codigo = 0;
  std::string mensaje;
  if (errores.Empty()) {
    mensaje = ErrorDe(e).description + "\r\n";
  } else {
    codigo = errores.Item(0).nativeError;
    const std::size_t n = errores.Count() == 1 ? 1 : errores.Count() - 1;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& error = errores.Item(i);
      mensaje += std::to_string(error.nativeError) + " : " + error.description + "\r\n";
    }
    errores.Clear();
  }
  pasos::Omitible(kRutinaIngreso,
                  [&] { GrabarErrorTabla(ctx, sentencia, ctx.nombrePrograma, codigo, mensaje); });
  ctx.prompt.Message(mensaje, ui::buttons::kOk + ui::icon::kCritical, "Aviso al Operador!");
}

}  // namespace

std::string FormatoFechaHora() {
  return Ahora("dd/MM/yy HH:mm");
}
std::string FormatoFecha() {
  return Ahora("dd/MM/yy");
}
std::string FormatoHora() {
  return Ahora("HH:mm");
}

void RegistrarIngreso(ContextoPrograma& ctx, const std::string& nombreMenu) {
  auto& db = ctx.gDB();
  const std::string programa = nombreMenu.empty() ? ctx.nombrePrograma : nombreMenu;
  ctx.gUsuarioLogeado = db.gUsuario;
  const std::string tarea = NombreTarea(ctx, programa);

  // Without the log table there is nothing to write and nothing to tell.
  bool hayTabla = false;
  pasos::Omitible(kRutinaIngreso, [&] { hayTabla = db.ExisteTablaDB("Control_Acceso"); });
  if (!hayTabla) return;

  std::string maquina;
  pasos::Omitible(kRutinaIngreso, [&] {
    maquina = texto::MayusculasUnicode(texto::Recortar(ctx.tarvex.sistema().NombreEquipo()));
  });
  std::string usuario = texto::MayusculasUnicode(texto::Recortar(ctx.gUsuarioLogeado));
  std::string formulario = texto::MayusculasUnicode(texto::Recortar(programa));
  std::string tareaMayus = texto::MayusculasUnicode(texto::Recortar(tarea));
  std::string ingreso = FormatoFecha() + " " + FormatoHora();
  std::string nombreUsuario = ctx.gUsuarioLogeado;

  // The statement builder's rules: no apostrophes, and "NULL" in any case is
  // stored as Null.
  CamposValores campos;
  std::vector<std::string> sentencias;
  bool armada = pasos::Omitible(kRutinaIngreso, [&] {
    AgregarCampo(ctx, campos, "Maquina", maquina, "'", true);
    AgregarCampo(ctx, campos, "Usuario", usuario, "'", false);
    AgregarCampo(ctx, campos, "Formulario", formulario, "'", false);
    AgregarCampo(ctx, campos, "Tarea", tareaMayus, "'", false);
    AgregarCampo(ctx, campos, "Ingreso", ingreso, "'", false);
    AgregarCampo(ctx, campos, "NombreUsuario", nombreUsuario, "'", false);
    std::string condicion;
    ArmarSentencia(campos, sentencias, "Control_Acceso", false, condicion, false);
  });
  if (!armada) return;
  auto valor = [](const std::string& v) {
    return texto::IgualSinCaso(v, "NULL") ? db::Value() : db::Value::Text(v);
  };

  // The row is added through the reference row's set, which reads the stored
  // row back: its ID is this run's own, whatever other runs write meanwhile.
  db::Recordset rs;
  std::string referencia = "Select TOP 1 * from Control_Acceso  with(nolock) ";
  pasos::Omitible(kRutinaIngreso, [&] {
    db.AbrirRecordset(referencia, rs, nullptr, db::cursor_type::kDynamic,
                      db::lock_type::kOptimistic, -1, true);
  });
  if (rs.State() == db::state::kClosed) return;
  try {
    rs.AddNew();
    rs.SetField("Maquina", valor(maquina));
    rs.SetField("Usuario", valor(usuario));
    rs.SetField("Formulario", valor(formulario));
    rs.SetField("Tarea", valor(tareaMayus));
    rs.SetField("Ingreso", valor(ingreso));
    rs.SetField("NombreUsuario", valor(nombreUsuario));
    rs.Update();
    const db::Value& id = rs.Fields("ID").value();
    if (!id.IsNull()) ctx.gIdAcceso = static_cast<std::int32_t>(id.ToNumber());
  } catch (const std::exception& e) {
    InformarIngresoRechazado(ctx, sentencias.front(), e);
  }
  pasos::Omitible(kRutinaIngreso, [&] { db.CierraRecordset(rs); });
}

void RegistrarEgreso(ContextoPrograma& ctx) {
  // No entry row of this run (no table, no connection): nothing to close.
  if (ctx.gIdAcceso == 0) return;
  auto& db = ctx.gDB();
  try {
    std::string sql = "UPDATE CONTROL_ACCESO  SET EGRESO = '" + FormatoFecha() + " " +
                      FormatoHora() +
                      "' WHERE EGRESO IS NULL AND  ID = " + std::to_string(ctx.gIdAcceso);
    db.EjecutaConsultaSQL(sql);
    // The statement runner reports nothing: a refused update is found in the
    // provider errors and told like any other failure of this step.
    auto& errores = db.Operaciones().Errors();
    if (!errores.Empty()) {
      const db::ProviderError e = errores.Item(0);
      errores.Clear();
      throw db::DbError(e.number != 0 ? e.number : db::err::kUnspecified, e.description);
    }
  } catch (const std::exception& e) {
    ctx.prompt.Message(ErrorDe(e).description, ui::buttons::kOk, ctx.nombrePrograma);
  }
}

void FinalizarPrograma(ContextoPrograma& ctx) {
  RegistrarEgreso(ctx);
  ctx.gIdAcceso = 0;  // the exit time is written once
  ctx.tarvex.Liberar();
  ctx.LiberarGDB();
  ctx.tarvex.CarpetaPrograma.clear();
}

}  // namespace ferolin
