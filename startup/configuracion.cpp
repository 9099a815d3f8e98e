// The configuration store: keys of TA_CONFIGURACION on the main and the
// statistics connections, and the program-wide values loaded at start-up.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>

#include "data_access/db_dll.h"
#include "data_access/error_report.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"
#include "platform/db/errors.h"
#include "startup/pasos.h"
#include "startup/servicios.h"

namespace ferolin {

namespace {

// Fallback table name used by LeerClave when gTablaConfiguracion is blank. CargarConfiguracion
// sets a lower-case name of its own before reading.
constexpr const char* kTablaConfiguracion = "TA_CONFIGURACION";

// Turns a closed recordset into a DbError, so that the step fails through the usual report path
// instead of reading fields from a recordset that is not open.
void ExigirAbierto(const db::Recordset& rs) {
  if (rs.State() == db::state::kClosed) {
    throw db::DbError(db::err::kClosedObject,
                      "La operación no está permitida si el objeto está cerrado.");
  }
}

// Used only after another step has already failed. A further failure while closing goes to
// pasos::Omitible, not to the error report.
void CerrarSinAviso(DB_Dll& dbl, db::Recordset& rs) {
  pasos::Omitible("Cfg", [&] { dbl.CierraRecordset(rs); });
}

// Cfg and CfgKV share their steps; only the connection and the routine named
// in the reports differ.
// fallida tells whether any step failed (and was reported).
std::string LeerClave(ContextoPrograma& ctx, DB_Dll& dbl, const std::string& Clave,
                      std::string& ValorAux, const std::string& rutina, bool& fallida) {
  // Every reported error marks the read as failed. The operator's answer from ReporteError goes
  // back to PasoSigue as an int.
  auto reportar = [&](const outside::ErrorInfo& e) {
    fallida = true;
    return static_cast<int>(ReporteError(ctx, e, kBotonesReporte, rutina));
  };
  db::Recordset rs;
  // Every early exit closes the recordset and returns "". In that case ValorAux is left exactly as
  // the caller passed it.
  auto abandonar = [&] {
    CerrarSinAviso(dbl, rs);
    return std::string();
  };

  if (texto::Recortar(ctx.gTablaConfiguracion).empty()) {
    ctx.gTablaConfiguracion = kTablaConfiguracion;
  }
  // The key is trimmed, and LiteralSql escapes it for the quoted literal. The same trimmed key
  // drives the special cases below.
  const std::string clave = texto::Recortar(Clave);
  std::string sql = "SELECT VALOR, valoraux FROM " + ctx.gTablaConfiguracion +
                    " with(nolock)  WHERE CLAVE = '" + texto::LiteralSql(clave) + "'";
  if (texto::IgualSinCasoUnicode(clave, "[FECHA DESDE]") ||
      texto::IgualSinCasoUnicode(clave, "[FECHA HASTA]")) {
    // For the two date keys, the whole statement is upper-cased: column names, table name and the
    // key literal. For example, "[fecha desde]" becomes WHERE CLAVE = '[FECHA DESDE]'.
    sql = texto::MayusculasUnicode(sql);
  }

  std::string resultado;
  auto& util = ctx.tarvex.utilidades();
  if (!PasoSigue([&] { dbl.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true); }, reportar))
    return abandonar();
  if (!PasoSigue(
          [&] {
            ExigirAbierto(rs);
            // A missing key yields a single blank rather than "", and it clears ValorAux. Rules
            // that trim the value therefore see an empty string.
            if (rs.Eof()) {
              resultado = " ";
              ValorAux = "";
            } else {
              resultado = util.ValorCampo(rs.Fields("VALOR"));
              ValorAux = util.ValorCampo(rs.Fields("valoraux"));
            }
          },
          reportar))
    return abandonar();
  // A failure while closing also abandons the read, so a value that was already read is discarded
  // and "" is returned.
  if (!PasoSigue([&] { dbl.CierraRecordset(rs); }, reportar)) return abandonar();
  // A blank THEME is read as "1"; this includes the " " returned for a missing key.
  if (texto::IgualSinCasoUnicode(clave, "THEME") && texto::Recortar(resultado).empty())
    resultado = "1";
  return resultado;
}

// One read of the start-up's series: once a read of the series has failed,
// the error reports of this one ask nothing and abandon the read.
class LecturaDeLaSerie {
 public:
  // Saves the caller's respuestaSinPreguntar. Once an earlier read in an open series has failed,
  // it is set to kAbort so that this read's reports answer without asking. The destructor restores
  // the saved value on every exit, including a throw.
  explicit LecturaDeLaSerie(ContextoPrograma& ctx) : ctx_(ctx), previa_(ctx.respuestaSinPreguntar) {
    if (ctx.lecturasArranque.abiertas && ctx.lecturasArranque.fallida)
      ctx.respuestaSinPreguntar = ui::answer::kAbort;
  }
  ~LecturaDeLaSerie() { ctx_.respuestaSinPreguntar = previa_; }
  LecturaDeLaSerie(const LecturaDeLaSerie&) = delete;
  LecturaDeLaSerie& operator=(const LecturaDeLaSerie&) = delete;
  // Outside an open series this does nothing, so the failure is not remembered.
  void Fallo() {
    if (ctx_.lecturasArranque.abiertas) ctx_.lecturasArranque.fallida = true;
  }

 private:
  ContextoPrograma& ctx_;
  std::optional<int> previa_;
};

// How the text read for a key becomes its value.
enum class Regla {
  Si,           // the value is "SI"
  SiRecortado,  // the trimmed value is "SI"
  // A missing key reads as " ", which trims to empty and is not "NO", so the flag ends up on.
  NoEsNo,       // the trimmed value is not "NO": a missing key is on
  NiVacioNiNo,  // off when blank, otherwise on unless the value is "NO"
  Texto,        // as read
  TextoRecortado,
  Entero16,  // numeric value, rounded
  Moneda,    // the companion's number, four decimals
  Color,     // the companion's number, rounded to 32 bits
};

using V = ValoresConfiguracion;
using Campo = std::variant<std::monostate, bool V::*, std::string V::*, std::int16_t V::*,
                           double V::*, std::uint32_t ContextoPrograma::*>;

// Cfg without the companion value. It returns "" without reading when the main connection is not
// open.
std::string Valor(ContextoPrograma& ctx, const char* clave) {
  std::string aux;
  return Cfg(ctx, clave, aux);
}

// One step of the load: the key read into its field by its rule, then
// whatever else the step does. A step without a key only does the latter.
struct ClaveCargada {
  const char* clave;
  Regla regla;
  // The variant must hold the member-pointer type that matches regla. If it does not, std::get in
  // Aplicar throws std::bad_variant_access.
  Campo campo;
  // Runs after the key's value has been applied, in the same step. If Aplicar throws, this does
  // not run.
  void (*despues)(ContextoPrograma&) = nullptr;
};

// The comparison ignores case but does not trim, so " SI" is off under Regla::Si.
bool EsSi(const std::string& v) {
  return texto::IgualSinCasoUnicode(v, "SI");
}

// Text that rounds outside -32768..32767 throws std::out_of_range and leaves the field as it was.
// For example, "40000" throws.
std::int16_t Entero16(const std::string& t) {
  const auto n = texto::Redondear(texto::ValorNumerico(t), INT16_MIN, INT16_MAX);
  if (!n) throw std::out_of_range("valor fuera de rango: " + t);
  return static_cast<std::int16_t>(*n);
}

void Aplicar(ContextoPrograma& ctx, const ClaveCargada& c, const std::string& v) {
  auto& util = ctx.tarvex.utilidades();
  auto& valores = ctx.configuracion;
  auto logico = [&](bool b) { valores.*std::get<bool V::*>(c.campo) = b; };
  auto textual = [&](std::string t) {
    valores.*std::get<std::string V::*>(c.campo) = std::move(t);
  };
  switch (c.regla) {
    case Regla::Si:
      return logico(EsSi(v));
    case Regla::SiRecortado:
      return logico(EsSi(texto::Recortar(v)));
    case Regla::NoEsNo:
      return logico(!texto::IgualSinCasoUnicode(texto::Recortar(v), "NO"));
    case Regla::NiVacioNiNo:
      return logico(!texto::Recortar(v).empty() && !texto::IgualSinCasoUnicode(v, "NO"));
    case Regla::Texto:
      return textual(v);
    case Regla::TextoRecortado:
      return textual(texto::Recortar(v));
    case Regla::Entero16:
      valores.*std::get<std::int16_t V::*>(c.campo) = Entero16(v);
      return;
    case Regla::Moneda:
      // Rounded to four decimals; for example, "12.34567" becomes 123456.7, rounds to 123457 and
      // ends as 12.3457.
      valores.*std::get<double V::*>(c.campo) =
          std::round(util.TextoANumero(texto::Recortar(v)) * 10000.0) / 10000.0;
      return;
    case Regla::Color: {
      // The value is rounded within the int32 range and then reinterpreted as 32 bits. For
      // example, "-1" becomes 0xFFFFFFFF. The target is a ContextoPrograma member, not a
      // ValoresConfiguracion one.
      const auto n = texto::Redondear(util.TextoANumero(v), INT32_MIN, INT32_MAX);
      if (!n) throw std::out_of_range("color fuera de rango: " + v);
      ctx.*std::get<std::uint32_t ContextoPrograma::*>(c.campo) =
          static_cast<std::uint32_t>(static_cast<std::int32_t>(*n));
      return;
    }
  }
}

// The suite's sales programs, whose decimals follow "CantidadDecimalesVentas".
void DecimalesDeVentas(ContextoPrograma& ctx) {
  static constexpr std::array<const char*, 9> kVentas = {"FACTURACION",  "VENTAS",    "PUNTOVENTA",
                                                         "PRESUPUESTOS", "PEDIDOS",   "REMITOS",
                                                         "NOTASCD",      "PROFORMAS", "MOSTRADOR"};
  const bool ventas = std::any_of(kVentas.begin(), kVentas.end(), [&](const char* p) {
    return texto::IgualSinCasoUnicode(ctx.nombrePrograma, p);
  });
  // Programs that are not in the list keep the CantidadDecimales value that was just read.
  if (!ventas) return;
  const std::string decimales = Valor(ctx, "CantidadDecimalesVentas");
  // Only a positive value replaces the general one. A zero or negative CantidadDecimalesVentas
  // keeps CantidadDecimales.
  if (texto::ValorNumerico(decimales) > 0) ctx.configuracion.CantidadDecimales = decimales;
}

// The synonym translation follows the flag from the next statement on.
void Confidencialidad(ContextoPrograma& ctx) {
  // The key's value is copied into the context flag only after it has been loaded.
  ctx.confidencialidad = ctx.configuracion.SS_CONFIDENCIALIDAD;
}

// Null is false, and a number is true when it is non-zero. Text is true when it is "true" or "SI"
// ignoring case, or when it has a non-zero numeric value.
bool ValorLogico(const db::Field& f) {
  const db::Value& v = f.value();
  if (v.IsNull()) return false;
  if (v.IsNumber()) return v.ToNumber() != 0;
  const std::string t = texto::Recortar(v.ToText());
  return texto::IgualSinCasoUnicode(t, "true") || texto::IgualSinCasoUnicode(t, "SI") ||
         texto::ValorNumerico(t) != 0;
}

// The logged-in user's business unit (and proforma right). Each step is
// skipped when it fails; a failed open counts as a failed read of the series.
void LeerUsuario(ContextoPrograma& ctx) {
  auto& c = ctx.configuracion;
  auto& dbl = ctx.gDB();
  auto paso = [](auto&& f) { pasos::Omitible("CargarConfiguracion", f); };
  db::Recordset rs;
  std::string sql = "Select * from ta_usuarios  with(nolock)  where Nombre = '" +
                    texto::LiteralSql(ctx.gUsuarioLogeado) + "'";
  {
    // The series guard covers only the open. A recordset still closed after that step is the one
    // failure that counts against the series.
    LecturaDeLaSerie lectura(ctx);
    paso([&] { dbl.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true); });
    if (rs.State() == db::state::kClosed) lectura.Fallo();
  }
  paso([&] {
    ExigirAbierto(rs);
    if (!rs.Eof()) {
      c.UnidadNegocio = ctx.tarvex.utilidades().ValorCampo(rs.Fields("UNegocio"));
      // The user's right can only switch off the UsaFacturaProforma read earlier in the key list;
      // it can never switch it on.
      if (c.UsaFacturaProforma) c.UsaFacturaProforma = ValorLogico(rs.Fields("verproforma"));
    }
  });
  paso([&] { dbl.CierraRecordset(rs); });
  // When no user row or unit was found, the padded default "   1" is used.
  if (c.UnidadNegocio.empty()) c.UnidadNegocio = "   1";
}

void FondoPorDefecto(ContextoPrograma& ctx) {
  // A background of 0 (black in 0x00BBGGRR) is replaced by 0xFFFF00.
  if (ctx.gColorFondoEdicion == 0) ctx.gColorFondoEdicion = 0xFFFF00;  // cyan
}

void CondicionIva(ContextoPrograma& ctx) {
  auto& c = ctx.configuracion;
  // A zero from CONDIVAEMPRESA falls back to the CONDIVA key, and a second zero falls back to 1.
  // If CONDIVA cannot be converted, the throw leaves the value at 0.
  if (c.CONDIVAEMPRESA == 0) c.CONDIVAEMPRESA = Entero16(Valor(ctx, "CONDIVA"));
  if (c.CONDIVAEMPRESA == 0) c.CONDIVAEMPRESA = 1;
}

void TopPorDefecto(ContextoPrograma& ctx) {
  auto& c = ctx.configuracion;
  if (texto::Recortar(c.Top_Default).empty()) c.Top_Default = "1000";
}

// The keys in the order they are read.
const ClaveCargada kClaves[] = {
    {"MostrarStockenConsultas", Regla::Si, &V::MostrarStockenConsultas},
    {"TituloClientes", Regla::TextoRecortado, &V::TituloClientes},
    {"TituloProveedores", Regla::TextoRecortado, &V::TituloProveedores},
    {"EXIGECLAVECONSULTALIKEARTICULOS", Regla::Si, &V::EXIGECLAVECONSULTALIKEARTICULOS},
    {"UsaConsultaLike", Regla::Si, &V::UsaConsultaLike},
    {"CantidadDecimales", Regla::Texto, &V::CantidadDecimales, &DecimalesDeVentas},
    {"SS_CONFIDENCIALIDAD", Regla::Si, &V::SS_CONFIDENCIALIDAD, &Confidencialidad},
    {"UsaMultilesMonedas", Regla::Si, &V::UsaMultilesMonedas},
    {"UsaFacturaProforma", Regla::Si, &V::UsaFacturaProforma},
    {"USACCOSTO", Regla::Si, &V::USACCOSTO},
    {"USA_STK_STOCK_UDKG", Regla::Si, &V::USA_STK_STOCK_UDKG},
    {nullptr, Regla::Texto, {}, &LeerUsuario},
    {"UNIDADDEMEDIDA_M3", Regla::TextoRecortado, &V::UNIDADDEMEDIDA_M3},
    {"UNIDADDEMEDIDA_BL", Regla::TextoRecortado, &V::UNIDADDEMEDIDA_BL},
    {"UNIDADDEMEDIDA_KG", Regla::TextoRecortado, &V::UNIDADDEMEDIDA_KG},
    {"PERIODO", Regla::Entero16, &V::PERIODO},
    {"RazonSocialPorUneg", Regla::SiRecortado, &V::RazonSocialPorUneg},
    {"VALIDACODIGOBARRA", Regla::SiRecortado, &V::VALIDACODIGOBARRA},
    {"CFondo", Regla::Color, &ContextoPrograma::gColorFondoEdicion, &FondoPorDefecto},
    {"CLetra", Regla::Color, &ContextoPrograma::gColorTextoEdicion},
    {"ModuloOrdenDeTrabajo", Regla::NoEsNo, &V::ModuloOrdenDeTrabajo},
    {"V_ModificaCPrecio", Regla::NiVacioNiNo, &V::V_ModificaCPrecio},
    {"C_ModificaCPrecio", Regla::NiVacioNiNo, &V::C_ModificaCPrecio},
    {"MADERERA", Regla::NiVacioNiNo, &V::MADERERA},
    {"MAD_TIRAS", Regla::TextoRecortado, &V::MAD_TIRAS},
    {"MAD_P2", Regla::TextoRecortado, &V::MAD_P2},
    {"MAD_ML", Regla::TextoRecortado, &V::MAD_ML},
    {"MAD_M2", Regla::TextoRecortado, &V::MAD_M2},
    {"MAD_HOJAS", Regla::TextoRecortado, &V::MAD_HOJAS},
    {"MAD_ML_P2", Regla::TextoRecortado, &V::MAD_ML_P2},
    {"MAD_M2_P2", Regla::TextoRecortado, &V::MAD_M2_P2},
    {"MAD_ML_M2", Regla::TextoRecortado, &V::MAD_ML_M2},
    {"CuentaCtroDist", Regla::TextoRecortado, &V::CuentaCtroDist},
    {"MaxDto", Regla::Moneda, &V::MaxDto},
    {"MaxDtoProforma", Regla::Moneda, &V::MaxDtoProforma},
    {"PideClave_StockNeg", Regla::NiVacioNiNo, &V::PideClave_StockNeg},
    {"PideClave_MarkUpBase", Regla::NiVacioNiNo, &V::PideClave_MarkUpBase},
    {"PideClave_LimiteCredito", Regla::NiVacioNiNo, &V::PideClave_LimiteCredito},
    {"SS_BloqueoActivo", Regla::Si, &V::SS_BloqueoActivo},
    {"UTILIZARFECHADIA", Regla::Si, &V::UTILIZARFECHADIA},
    {"AsignacionAutomaticaDeLoteING", Regla::Si, &V::AsignacionAutomaticaDeLoteING},
    {"AsignacionAutomaticaDeLoteINGOP", Regla::Si, &V::AsignacionAutomaticaDeLoteINGOP},
    {"CONDIVAEMPRESA", Regla::Entero16, &V::CONDIVAEMPRESA, &CondicionIva},
    {"Top_Default", Regla::Texto, &V::Top_Default, &TopPorDefecto},
};

}  // namespace

// Without an open main connection it returns "" and does not touch ValorAux. A failed read marks
// the start-up series as failed when the series is open.
std::string Cfg(ContextoPrograma& ctx, const std::string& Clave, std::string& ValorAux) {
  auto& dbl = ctx.gDB();
  if (!dbl.gOpenFlag) return "";
  LecturaDeLaSerie lectura(ctx);
  bool fallida = false;
  std::string valor = LeerClave(ctx, dbl, Clave, ValorAux, "Cfg", fallida);
  if (fallida) lectura.Fallo();
  return valor;
}

// Unlike Cfg, this does not check whether the connection is open and takes no part in the start-up
// series. Its reports name CfgKV.
std::string CfgKV(ContextoPrograma& ctx, const std::string& Clave, std::string& ValorAux) {
  bool fallida = false;
  return LeerClave(ctx, ctx.gDBEstadisticas(), Clave, ValorAux, "CfgKV", fallida);
}

// Writes a key on the statistics connection: it adds the row when the key is missing, otherwise it
// edits the first match. Each step is skipped on failure while the following steps still run.
void GrabaCfgKV(ContextoPrograma& ctx, const std::string& Clave, const std::string& Valor,
                const std::string& ValorAux, bool PoliticaNegocio, const std::string& Grupo,
                bool Recortar) {
  auto& est = ctx.gDBEstadisticas();
  const std::string rutina = "GrabaCfgKV";
  db::Recordset rs;
  std::string sql = "SELECT * FROM " + ctx.gTablaConfiguracion + " with(nolock)  WHERE CLAVE = '" +
                    texto::LiteralSql(Clave) + "'";
  pasos::Omitible(rutina, [&] { est.AbrirRecordset(sql, rs, &est.gCnn(), 2, 3, -1, true); });
  pasos::Omitible(rutina, [&] {
    ExigirAbierto(rs);
    if (rs.Eof()) {
      rs.AddNew();
    } else {
      rs.MoveFirst();
    }
  });
  pasos::Omitible(rutina, [&] { rs.SetField("Grupo", db::Value::Text(Grupo)); });
  pasos::Omitible(rutina, [&] {
    // The key is stored trimmed and upper-cased, whatever form was used in the lookup.
    rs.SetField("Clave", db::Value::Text(texto::MayusculasUnicode(texto::Recortar(Clave))));
  });
  pasos::Omitible(rutina, [&] {
    rs.SetField("Valor", db::Value::Text(Recortar ? texto::Recortar(Valor) : Valor));
  });
  pasos::Omitible(
      rutina, [&] { rs.SetField("PoliticaNegocio", db::Value::Integer(PoliticaNegocio ? 1 : 0)); });
  // An empty ValorAux leaves the stored companion value as it was.
  if (!ValorAux.empty()) {
    pasos::Omitible(rutina,
                    [&] { rs.SetField("ValorAux", db::Value::Text(texto::Recortar(ValorAux))); });
  }
  pasos::Omitible(rutina, [&] { rs.Update(); });
  pasos::Omitible(rutina, [&] {
    // If Update failed, the pending edit is cancelled so the recordset can close without it.
    if (rs.EditPending()) rs.CancelUpdate();
    est.CierraRecordset(rs);
  });
}

void CargarConfiguracion(ContextoPrograma& ctx, const std::string& carpetaPrograma) {
  // Opens the series for the whole load, so a failure in one key makes the reports of later keys
  // abort without asking.
  LecturasDeArranque serie(ctx);
  ctx.gTablaConfiguracion = "ta_configuracion";
  ctx.configuracion.DocumentoTareas = carpetaPrograma + "KVDOCTareas.kvt";
  for (const ClaveCargada& c : kClaves) {
    // Each entry is its own skippable step: a failure skips that key and its follow-up action, and
    // the load carries on. Order matters; for example, LeerUsuario relies on UsaFacturaProforma
    // having been read already.
    pasos::Omitible("CargarConfiguracion", [&] {
      if (c.clave) Aplicar(ctx, c, Valor(ctx, c.clave));
      if (c.despues) c.despues(ctx);
    });
  }
  // Set even when some steps failed.
  ctx.configuracion.cargada = true;
}

LecturasDeArranque::LecturasDeArranque(ContextoPrograma& ctx)
    : ctx_(ctx), propia_(!ctx.lecturasArranque.abiertas) {
  if (propia_) ctx_.lecturasArranque = {true, false};
}

LecturasDeArranque::~LecturasDeArranque() {
  // Only the owner closes the series, which also clears the failure mark.
  if (propia_) ctx_.lecturasArranque = {};
}

}  // namespace ferolin
