// DB_Dll: result sets and statements.

#include "data_access/db_dll.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"

namespace ferolin {

namespace {

// How often a failed open runs again after the connection was re-established.
constexpr int kReejecucionesTrasReconectar = 1;

bool RutaOracle(const std::string& cadenaConexion, bool convOracle) {
  const auto p = texto::Buscar(cadenaConexion, "ORACLE");
  // The flag must be set, and "ORACLE" must appear past the start of the string; a string that
  // begins with it does not count.
  return convOracle && p != texto::npos && p > 0;
}

}  // namespace

// Runs four steps: close, synonym mapping, Oracle routing and open. Each goes through the handler
// below, and an abandoned step stops the sequence.
void DB_Dll::AbrirRecordset(std::string& SentenciaSQL, db::Recordset& Lrcs,
                            db::Connection* Conexionactiva, int CursorType, int LockType,
                            int Options, bool ConvOracle) {
  int reejecuciones = 0;
  auto manejar = [&](const outside::ErrorInfo& e) -> int {
    // An error counts as a lost connection only for these two codes while provider errors are
    // pending.
    const bool conexionPerdida =
        (e.number == db::err::kUnspecified || e.number == db::err::kConnectionUnusable) &&
        !Operaciones().Errors().Empty();
    if (conexionPerdida) {
      // Makes one attempt, then keeps trying while the connection is still closed. After each
      // failure the operator is asked: No ends the program and abandons the step.
      ReintentaConectar();
      while (!gOpenFlag) {
        ReintentaConectar();
        if (gOpenFlag) break;
        DB_Dll& principal = contexto_.gDB();
        const std::string CRLF = "\r\n";
        const std::string aviso = CRLF + CRLF + CRLF +
                                  "Se perdio la conexion con la base de datos " +
                                  principal.gDBName + CRLF + " Servidor " + principal.gServidor +
                                  CRLF + CRLF + "Elija SI para reintentar conectarse" + CRLF +
                                  "Elija NO para cerrar la aplicacion" + CRLF + CRLF + CRLF;
        if (contexto_.prompt.Message(aviso, ui::buttons::kYesNo + ui::icon::kCritical,
                                     "AVISO AL OPERADOR") != ui::answer::kYes) {
          contexto_.terminarPrograma();
          return ui::answer::kAbort;
        }
      }
      // After a reconnection, the failed step is retried once per call. Losing the connection
      // again goes to the report.
      if (reejecuciones < kReejecucionesTrasReconectar) {
        ++reejecuciones;
        return ui::answer::kRetry;
      }
      // Lost again right after reconnecting: the operator hears about the
      // failure itself rather than getting a closed set without a word.
    }
    return TratamientoErrores(e, kBotonesReporte, std::string("AbrirRecordset"));
  };

  if (CorrerPaso([&] { CierraRecordset(Lrcs); }, manejar) == Resultado::Abandonado) return;
  // SentenciaSQL is rewritten in place, so the caller sees the synonym-mapped statement but not
  // the Oracle translation.
  if (CorrerPaso([&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); }, manejar) ==
      Resultado::Abandonado) {
    return;
  }
  bool oracle = false;
  if (CorrerPaso([&] { oracle = RutaOracle(Operaciones().ConnectionString(), ConvOracle); },
                 manejar) == Resultado::Abandonado) {
    return;
  }
  CorrerPaso(
      [&] {
        const std::string fuente = oracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL;
        Operaciones().OpenRecordset(Lrcs, fuente, Conexionactiva ? *Conexionactiva : gCnn(),
                                    CursorType, LockType, Options);
      },
      manejar);
}

// Runs the same sequence without handlers, so any failure reaches the caller as an exception. A
// pending edit is cancelled so the set can close.
void DB_Dll::AbrirRecordsetSinReporte(std::string& SentenciaSQL, db::Recordset& Lrcs,
                                      db::Connection* Conexionactiva, int CursorType, int LockType,
                                      int Options, bool ConvOracle) {
  if (Lrcs.EditPending()) Lrcs.CancelUpdate();
  if (Lrcs.State() != db::state::kClosed) Lrcs.Close();
  SentenciaSQL = SS_TSinonimos(SentenciaSQL);
  const bool oracle = RutaOracle(Operaciones().ConnectionString(), ConvOracle);
  const std::string fuente = oracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL;
  Operaciones().OpenRecordset(Lrcs, fuente, Conexionactiva ? *Conexionactiva : gCnn(), CursorType,
                              LockType, Options);
}

void DB_Dll::CierraRecordset(db::Recordset& LrcsTemp) {
  CorrerPaso(
      [&] {
        if (LrcsTemp.State() != db::state::kClosed) LrcsTemp.Close();
      },
      [&](const outside::ErrorInfo& e) -> int {
        // Every error except kNotAllowedInContext goes to the report, whose answer decides the
        // step.
        if (e.number != db::err::kNotAllowedInContext) {
          return TratamientoErrores(e, kBotonesReporte, std::string("CierraRecordset"));
        }
        // A pending edit: drop it and close, whatever else goes wrong.
        try {
          LrcsTemp.CancelUpdate();
        } catch (const std::exception&) {
        }
        try {
          if (LrcsTemp.State() != db::state::kClosed) LrcsTemp.Close();
        } catch (const std::exception&) {
        }
        // Abort ends this step only; nothing follows it, so the caller goes on.
        return ui::answer::kAbort;
      });
}

void DB_Dll::EjecutaConsultaSQL(std::string& SentenciaSQL, long* RecordsAffected,
                                std::unique_ptr<db::Recordset>* Lrcs) {
  // Runs on this object's operations, reads truncation errors from gDB's list and shows no
  // messages.
  EjecutarConsulta(SentenciaSQL, RecordsAffected, Lrcs, contexto_.gDB(), false);
}

void DB_Dll::EjecutaConsultaSQL(const std::string& SentenciaSQL) {
  std::string sentencia = SentenciaSQL;
  EjecutaConsultaSQL(sentencia);
}

void DB_Dll::EjecutaConsultaRSQL(std::string& SentenciaSQL, long* RecordsAffected,
                                 std::unique_ptr<db::Recordset>* Lrcs) {
  // Reads truncation errors from the auxiliary database's list and shows messages for failures.
  EjecutarConsulta(SentenciaSQL, RecordsAffected, Lrcs, contexto_.gDBAuxiliar(), true);
}

// A statement with DROP and CREATE and neither DELETE nor "@ADMIN_" is mapped with SS_TSinonimos.
// Every other statement only has "@Admin_" removed. On an Oracle connection the statement goes to
// EjecutarScriptOracle, and no set is returned.
void DB_Dll::EjecutarConsulta(std::string& SentenciaSQL, long* RecordsAffected,
                              std::unique_ptr<db::Recordset>* Lrcs, DB_Dll& referencia,
                              bool muestraError) {
  using texto::Contiene;
  try {
    if (Contiene(SentenciaSQL, "DROP") && Contiene(SentenciaSQL, "CREATE") &&
        !Contiene(SentenciaSQL, "DELETE") && !Contiene(SentenciaSQL, "@ADMIN_")) {
      SentenciaSQL = SS_TSinonimos(SentenciaSQL);
    } else {
      SentenciaSQL = texto::Reemplazar(SentenciaSQL, "@Admin_", "");
    }
    if (Contiene(Operaciones().ConnectionString(), "ORACLE")) {
      EjecutarScriptOracle(SentenciaSQL, RecordsAffected);
      return;
    }
    auto resultado = Operaciones().Execute(SentenciaSQL, RecordsAffected);
    // The result set is handed over only when the caller asks for it.
    if (Lrcs) *Lrcs = std::move(resultado);
    // A truncation warning on a statement that ran is not left behind.
    db::ProviderErrors& errores = referencia.Operaciones().Errors();
    // One or two errors, no transaction statement, and a first error of kValueTooLong: the list is
    // cleared.
    if ((errores.Count() == 1 || errores.Count() == 2) && !Contiene(SentenciaSQL, "TRANS") &&
        errores.Item(0).nativeError == db::native::kValueTooLong) {
      errores.Clear();
    }
  } catch (const std::exception& ex) {
    // The statement did not run: its errors stay for the caller to find,
    // also a truncation (the row was refused, not shortened).
    const outside::ErrorInfo e = ErrorDe(ex);
    db::ProviderErrors& propios = Operaciones().Errors();
    // A failure without provider errors is recorded as one, so callers reading Errors still find
    // it.
    if (propios.Empty()) propios.Add({"", e.number, 0, e.description, e.source});
    const db::ProviderErrors& deReferencia = referencia.Operaciones().Errors();
    const bool truncado = !deReferencia.Empty() && !Contiene(SentenciaSQL, "TRANS") &&
                          deReferencia.Item(0).nativeError == db::native::kValueTooLong;
    // Nothing is shown when messages are off or the failure is a truncation.
    if (!muestraError || truncado) return;
    // These codes and any transaction statement fail without a message; their errors remain in the
    // list.
    const bool silenciosa = e.number == db::err::kUnspecified || e.number == db::err::kIntegrity ||
                            e.number == db::err::kObjectNotFound ||
                            e.number == db::err::kCommandText || Contiene(SentenciaSQL, "TRANS");
    if (!silenciosa) {
      contexto_.prompt.Message(e.description, ui::buttons::kOk + ui::icon::kCritical,
                               "Aviso al operador!!!");
    }
  }
}

}  // namespace ferolin
