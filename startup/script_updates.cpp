// A list of statements run as one script inside one transaction on gDB.

#include <optional>

#include "data_access/db_dll.h"
#include "data_access/error_report.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"
#include "platform/db/transaction.h"
#include "startup/pasos.h"
#include "startup/servicios.h"

namespace ferolin {

namespace {

constexpr char kCR = '\r';
constexpr const char* kCRLF = "\r\n";
constexpr const char* kRutina = "GActualizarDatoScript";

// EjecutaConsultaSQL reports nothing; the outcome is read from the provider
// error collection, so anything it raises is only noted.
void Ejecutar(DB_Dll& db, const std::string& sentencia) {
  std::string texto = sentencia;
  try {
    db.EjecutaConsultaSQL(texto);
  } catch (const std::exception& e) {
    pasos::Anotar(kRutina, e);
  }
}

}  // namespace

ResultadoScript GActualizarDatoScript(ContextoPrograma& ctx,
                                      const std::vector<std::string>& Sentencias,
                                      bool IgnorarDuplicados, bool IgnorarRestriccion,
                                      bool MostrarMensaje) {
  ResultadoScript r;
  auto& db = ctx.gDB();
  auto reportar = PorReporte(ctx, kRutina);

  std::string cuerpo;
  for (const auto& s : Sentencias) {
    if (!texto::Recortar(s).empty()) cuerpo += kCR + s;
  }
  if (cuerpo.empty()) return r;

  // The script as the suite writes it, for the logs; its statements run in
  // a transaction object, which undoes them on every way out but a commit.
  const std::string script = std::string("BEGIN TRANSACTION ") + kCR + kCR + cuerpo + kCR;
  r.TextoEjecutado = script;
  // Errors left by earlier statements must not count against this script.
  if (!PasoSigue([&] { db.Operaciones().Errors().Clear(); }, reportar)) return r;
  std::optional<db::Transaction> tx;
  if (!PasoSigue([&] { tx.emplace(db.gCnn()); }, reportar)) return r;
  Ejecutar(db, cuerpo + kCR);

  long codigo = 0;
  std::string mostrar;
  bool seguir = PasoSigue(
      [&] {
        auto& errores = db.Operaciones().Errors();
        if (errores.Empty()) return;
        codigo = errores.Item(0).nativeError;
        r.Fallo = true;
        std::string mensaje;
        const std::size_t n = errores.Count() == 1 ? 1 : errores.Count() - 1;
        for (std::size_t i = 0; i < n; ++i) {
          const auto& e = errores.Item(i);
          mensaje += std::to_string(e.nativeError) + " : " + e.description + kCRLF;
        }
        r.MensajeError = mensaje;
        mostrar = mensaje;
        if ((IgnorarDuplicados && codigo == db::native::kDuplicateKey) ||
            (IgnorarRestriccion && codigo == db::native::kConstraintConflict)) {
          r.MensajeError = errores.Item(0).description;
          mostrar.clear();
        }
        errores.Clear();
      },
      reportar);
  if (!seguir) return r;

  if (r.Fallo) {
    pasos::Omitible(kRutina, [&] { tx->Rollback(); });
    if (!PasoSigue(
            [&] { GrabarErrorTabla(ctx, script, ctx.nombrePrograma, codigo, r.MensajeError); },
            reportar))
      return r;
    if (!texto::Recortar(mostrar).empty() && MostrarMensaje) {
      if (!PasoSigue(
              [&] {
                ctx.prompt.Message(mostrar, ui::buttons::kOk + ui::icon::kCritical,
                                   "Aviso al Operador!");
              },
              reportar))
        return r;
    }
  } else {
    // A refused commit loses the script's changes: it is a failure, reported
    // like any other step, and the transaction is not left open.
    const bool confirmado = PasoSigue(
        [&] {
          r.Fallo = false;
          try {
            tx->Commit();
          } catch (const db::DbError& e) {
            auto& errores = db.Operaciones().Errors();
            r.Fallo = true;
            codigo = errores.Empty() ? 0 : errores.Item(0).nativeError;
            r.MensajeError = errores.Empty() ? e.description() : errores.Item(0).description;
            errores.Clear();
            throw;
          }
        },
        reportar);
    if (r.Fallo) pasos::Omitible(kRutina, [&] { tx->Rollback(); });
    if (!confirmado) return r;
  }
  r.CodigoError = codigo;
  return r;
}

}  // namespace ferolin
