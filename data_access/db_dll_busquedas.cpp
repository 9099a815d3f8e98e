// DB_Dll: existence and value lookups.

#include "data_access/db_dll.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"

namespace ferolin {

namespace {

using texto::Recortar;

// No key holds a control character, and none can be written into a
// statement: such a value is not looked for. A caller's result set is
// opened without rows, as after any search that found nothing.
std::string SinBuscar() {
  // The appended predicate is false for every row, so the caller's set opens with the table's
  // columns but no rows, and Bof is true. The leading spaces let it follow the table name
  // directly.
  return " with(nolock)  WHERE 1 = 0";
}

// All three numeric key types are written into the statement through ClaveNumerica. Any other type
// that is neither text nor date is spliced in as given.
bool EsNumerico(int tipo) {
  return tipo == tipo_clave::kEntero || tipo == tipo_clave::kSimple || tipo == tipo_clave::kDoble;
}

// A step with nothing to work on (a result set that was never opened because
// the operator ignored the failure) fails like any other step.
db::Recordset& Requerir(const std::unique_ptr<db::Recordset>& rs) {
  if (!rs) {
    // The missing set is thrown as a db::DbError, so the step's handler decides what happens next,
    // as it does for a provider failure.
    throw db::DbError(err_programa::kObjetoNoEstablecido, "Variable de objeto no establecida",
                      "Ferolin");
  }
  return *rs;
}

}  // namespace

// Shows the error's description with Abort, Retry and Ignore, and returns the button pressed. The
// lookups in this file pass it to CorrerPaso as the handler, so that answer decides the fate of
// the failed step.
int DB_Dll::AvisoAlOperador(const outside::ErrorInfo& e) {
  return contexto_.prompt.Message(
      e.description, ui::buttons::kAbortRetryIgnore + ui::icon::kCritical, "Aviso al Operador");
}

// Reopens the caller's set with the given statement on sobre's connection and reports whether it
// has at least one row. A step that ends Abandonado returns false. Any other outcome goes on to
// the next step.
bool DB_Dll::ExisteEnRecordset(DB_Dll& sobre, db::Recordset& Lrcs, const std::string& sql,
                               bool SoloLectura) {
  auto manejar = [&](const outside::ErrorInfo& e) { return AvisoAlOperador(e); };
  // Both Hecho and Omitido count as success here. After an ignored open, Bof is read from whatever
  // state Lrcs was left in.
  auto paso = [&](auto&& f) { return CorrerPaso(f, manejar) != Resultado::Abandonado; };
  if (!paso([&] {
        // The set must be closed before it can be opened again with a new statement.
        if (Lrcs.State() != db::state::kClosed) Lrcs.Close();
      })) {
    return false;
  }
  // SoloLectura forces a forward-only, read-only set. Otherwise the cursor and lock types the
  // caller set on Lrcs before the call are reused for the new open.
  const int cursor = SoloLectura ? db::cursor_type::kForwardOnly : Lrcs.CursorType();
  const int bloqueo = SoloLectura ? db::lock_type::kReadOnly : Lrcs.LockType();
  if (!paso([&] {
        sobre.Operaciones().OpenRecordset(Lrcs, sql, sobre.gCnn(), cursor, bloqueo, -1);
      })) {
    return false;
  }
  bool resultado = false;
  // A freshly opened set has Bof true only when it holds no rows, so !Bof means a match exists.
  if (!paso([&] { resultado = !Lrcs.Bof(); })) return false;
  return resultado;
}

// Builds a TOP 1 statement in one of four shapes and maps synonyms with SS_TSinonimos. It then
// either reopens the caller's set or opens a private read-only set, translating the statement with
// ORACLE_Dicc only in the private case.
bool DB_Dll::ExisteEnTabla(const std::string& Tabla, const std::string& ValorBuscado,
                           const std::string& Campo, db::Recordset* Lrcs, int Tipodato,
                           const std::string& Condicion, bool SoloLectura) {
  std::string sql;
  // A text key with control characters and no condition is never searched. Without a caller's set
  // there is nothing to open, so the result is false. With one, the set is opened empty.
  if (Condicion.empty() && Tipodato == tipo_clave::kTexto && texto::TieneControles(ValorBuscado)) {
    if (!Lrcs) return false;
    sql = "SELECT TOP 1 * FROM " + Tabla + SinBuscar();
  } else if (!Condicion.empty()) {
    sql = "SELECT TOP 1 * FROM " + Tabla + " with(nolock) " +
          (texto::Contiene(Condicion, " WHERE ") ? " " : " WHERE ") + Condicion;
  } else if (Tipodato == tipo_clave::kTexto) {
    // Text keys are compared trimmed on both sides. The column is wrapped in LTRIM(RTRIM()) and
    // the value is trimmed and escaped, so a key of "  AB " matches a stored "AB  ".
    sql = "SELECT TOP 1  * FROM " + Tabla + " with(nolock)  WHERE LTRIM(RTRIM(" + Campo + ")) ='" +
          texto::LiteralSql(Recortar(ValorBuscado)) + "'";
  } else {
    sql = "SELECT TOP 1 * FROM " + Tabla + " with(nolock)  WHERE " + Campo + " = ";
    if (Tipodato == tipo_clave::kFecha) {
      // A date key is inserted trimmed and unquoted, so any delimiters it needs must already be in
      // ValorBuscado.
      sql += Recortar(ValorBuscado) + " ";
    } else if (EsNumerico(Tipodato)) {
      // The text is read as a number with ValorNumerico and written back using the keyboard's
      // decimal separator.
      sql += ClaveNumerica(ValorBuscado);
    } else {
      sql += ValorBuscado;
    }
  }
  sql = SS_TSinonimos(sql);

  bool resultado = false;
  auto manejar = [&](const outside::ErrorInfo& e) { return AvisoAlOperador(e); };
  auto paso = [&](auto&& f) { return CorrerPaso(f, manejar) != Resultado::Abandonado; };
  // With a caller's set, the search runs on this object's connection without the ORACLE_Dicc
  // translation. The set is left open on the row found for the caller to read.
  if (Lrcs) return ExisteEnRecordset(*this, *Lrcs, sql, SoloLectura);
  std::string fuente;
  std::unique_ptr<db::Recordset> rs;
  if (!paso([&] { fuente = ORACLE_Dicc(sql); })) return false;
  if (!paso([&] {
        auto nuevo = std::make_unique<db::Recordset>();
        Operaciones().OpenRecordset(*nuevo, fuente, gCnn(), db::cursor_type::kForwardOnly,
                                    db::lock_type::kReadOnly, -1);
        // rs is assigned only after the open succeeds. If the open is ignored, rs stays null and
        // Requerir makes the following steps fail through the handler.
        rs = std::move(nuevo);
      })) {
    return false;
  }
  if (!paso([&] { resultado = !Requerir(rs).Bof(); })) return false;
  // The private set is closed here before the result is returned. The lookup reports the match
  // only; no row is kept.
  if (!paso([&] { Requerir(rs).Close(); })) return false;
  return resultado;
}

// Works like ExisteEnTabla with three differences: there is no TOP 1, no SS_TSinonimos and no
// ORACLE_Dicc. The statement always runs on contexto_.gDB()'s operations and connection, even when
// this is another DB_Dll.
bool DB_Dll::ExisteEnTablaST(const std::string& Tabla, const std::string& ValorBuscado,
                             const std::string& Campo, db::Recordset* Lrcs, int Tipodato,
                             const std::string& Condicion, bool SoloLectura) {
  std::string sql;
  if (Condicion.empty() && Tipodato == tipo_clave::kTexto && texto::TieneControles(ValorBuscado)) {
    if (!Lrcs) return false;
    sql = "SELECT * FROM " + Tabla + SinBuscar();
  } else if (!Condicion.empty()) {
    sql = "SELECT * FROM " + Tabla + " with(nolock)  " +
          (texto::Contiene(Condicion, " WHERE ") ? " " : " WHERE ") + Condicion;
  } else {
    sql = "SELECT * FROM " + Tabla + " with(nolock)   WHERE " + Campo;
    if (Tipodato == tipo_clave::kTexto) {
      // Unlike ExisteEnTabla, the text key is neither trimmed nor compared against a trimmed
      // column.
      sql += " ='" + texto::LiteralSql(ValorBuscado) + "'";
    } else if (Tipodato == tipo_clave::kFecha) {
      sql += " = " + Recortar(ValorBuscado) + " ";
    } else if (EsNumerico(Tipodato)) {
      sql += " = " + ClaveNumerica(ValorBuscado);
    } else {
      sql += " = " + ValorBuscado;
    }
  }

  // Failures are still answered through this object's AvisoAlOperador, although the statement runs
  // on principal.
  DB_Dll& principal = contexto_.gDB();
  bool resultado = false;
  auto manejar = [&](const outside::ErrorInfo& e) { return AvisoAlOperador(e); };
  auto paso = [&](auto&& f) { return CorrerPaso(f, manejar) != Resultado::Abandonado; };
  // With no TOP 1, the caller's set stays open on every matching row.
  if (Lrcs) return ExisteEnRecordset(principal, *Lrcs, sql, SoloLectura);
  std::unique_ptr<db::Recordset> rs;
  if (!paso([&] {
        auto nuevo = std::make_unique<db::Recordset>();
        principal.Operaciones().OpenRecordset(*nuevo, sql, principal.gCnn(),
                                              db::cursor_type::kForwardOnly,
                                              db::lock_type::kReadOnly, -1);
        rs = std::move(nuevo);
      })) {
    return false;
  }
  if (!paso([&] { resultado = !Requerir(rs).Bof(); })) return false;
  if (!paso([&] { Requerir(rs).Close(); })) return false;
  return resultado;
}

// Returns CampoDevuelto of the first row matching the key. It returns "" when nothing matches,
// when gOpenFlag is false or when a step is abandoned.
std::string DB_Dll::DatosTabla(const std::string& Tabla, const std::string& ValorBuscado,
                               const std::string& CampoDevuelto, const std::string& Campo,
                               int Tipodato, const std::string& Condicion, bool UsaTrim,
                               bool IgnoraError) {
  // A text key with control characters returns "" without querying.
  if (Tipodato == tipo_clave::kTexto && texto::TieneControles(ValorBuscado)) return "";
  const std::string inicio = "SELECT TOP 1 * FROM " + Tabla + " with(nolock)  WHERE ";
  // The condition is ANDed after the key rather than replacing it, as it does in the existence
  // lookups. A blank condition adds nothing.
  const std::string fin = Recortar(Condicion).empty() ? "" : " AND " + Condicion;
  std::string sql;
  if (Tipodato == tipo_clave::kTexto && UsaTrim) {
    sql = inicio + "LTRIM(RTRIM(" + Campo + ")) ='" + texto::LiteralSql(Recortar(ValorBuscado)) +
          "' " + fin;
  } else if (Tipodato == tipo_clave::kTexto) {
    sql = inicio + Campo + " ='" + texto::LiteralSql(ValorBuscado) + "' " + fin;
  } else if (Tipodato == tipo_clave::kFecha) {
    // Here dates are wrapped in # delimiters, e.g. "01/02/2020" becomes "= #01/02/2020# ".
    sql = inicio + Campo + " = #" + Recortar(ValorBuscado) + "# " + fin;
  } else if (EsNumerico(Tipodato)) {
    sql = inicio + Campo + " = " + ClaveNumerica(ValorBuscado) + fin;
  } else {
    sql = inicio + Campo + " = " + ValorBuscado + fin;
  }

  std::string valor;
  db::Recordset rs;
  auto manejar = [&](const outside::ErrorInfo& e) {
    // With IgnoraError every failure is answered with Abort, so no message is shown and the call
    // returns "".
    return IgnoraError ? ui::answer::kAbort : AvisoAlOperador(e);
  };
  auto paso = [&](auto&& f) { return CorrerPaso(f, manejar) != Resultado::Abandonado; };
  // AbrirRecordset answers its own failures with its own handler. ConvOracle is passed as true, so
  // the statement may be translated for Oracle there.
  if (!paso([&] { AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true); })) return "";
  // gOpenFlag is false after a reconnection that was refused or after a connection that was never
  // opened. In that case the set is not read.
  if (!gOpenFlag) return "";
  if (!paso([&] {
        // Eof means no row matched, and valor stays "".
        if (!rs.Eof()) valor = utilidades_.ValorCampo(rs.Fields(CampoDevuelto));
      })) {
    return "";
  }
  if (!paso([&] { CierraRecordset(rs); })) return "";
  return valor;
}

// Opens a forward-only, read-only set on this object's connection outside CorrerPaso, so a failure
// reaches the caller as an exception. It returns a null value for a set with no rows; otherwise it
// returns the aliased column as text.
db::Value DB_Dll::BuscarExtremo(const std::string& sql, const std::string& alias) {
  db::Recordset rs;
  Operaciones().OpenRecordset(rs, sql, gCnn(), db::cursor_type::kForwardOnly,
                              db::lock_type::kReadOnly, -1);
  if (rs.Bof() && rs.Eof()) return db::Value();
  return db::Value::Text(utilidades_.ValorCampo(rs.Fields(alias)));
}

// Returns the largest value of QueCampo that meets the condition. Dates are returned as read;
// every other type becomes a number through ValorNumerico.
db::Value DB_Dll::BuscaMaximo(const std::string& QueTabla, const std::string& QueCampo, int Tipo,
                              const std::string& Condicion) {
  // An empty condition counts as none: " WHERE " followed by nothing cannot run.
  std::string condicion = Condicion;
  bool sinCeros = false;
  // The loop runs at most twice, because a second round happens only after sinCeros is set.
  for (;;) {
    std::string sql = "SELECT MAX(" + QueCampo + ") AS MAYOR FROM " + QueTabla;
    if (!Recortar(condicion).empty()) sql += " WHERE " + Recortar(condicion);
    const db::Value mayor = BuscarExtremo(sql, "MAYOR");
    if (mayor.IsNull()) return mayor;
    // Article codes that begin with a zero are left out, once: the exclusion
    // tests idarticulo, so a second round could never end.
    if (!sinCeros && texto::IgualSinCaso(QueTabla, "V_MA_ARTICULOS") &&
        texto::EmpiezaCon(Recortar(mayor.ToText()), "0")) {
      // E.g. condition "activo=1" with a maximum of "0123" is rewritten to "activo=1 and
      // substring(ltrim(idarticulo),1,1)<>'0'" and queried again.
      const std::string sinCero = " substring(ltrim(idarticulo),1,1)<>'0'";
      condicion =
          condicion.empty() ? sinCero : condicion + " and substring(ltrim(idarticulo),1,1)<>'0'";
      sinCeros = true;
      continue;
    }
    if (Tipo == tipo_clave::kFecha) return mayor;
    return db::Value::Real(texto::ValorNumerico(mayor.ToText()));
  }
}

// Tipo is not used, so a found minimum is always converted with ValorNumerico, dates included.
db::Value DB_Dll::BuscaMinimo(const std::string& QueTabla, const std::string& QueCampo,
                              int /*Tipo*/, const std::string& Condicion) {
  std::string sql = "SELECT MIN(" + QueCampo + ") AS MENOR FROM " + QueTabla + "  with(nolock) ";
  if (!Recortar(Condicion).empty()) sql += " WHERE " + Recortar(Condicion);
  const db::Value menor = BuscarExtremo(sql, "MENOR");
  if (menor.IsNull()) return menor;
  return db::Value::Real(texto::ValorNumerico(menor.ToText()));
}

// Runs the same MAX query as the first round of BuscaMaximo, with no zero-code exclusion. A
// non-blank condition is appended untrimmed, and the result is always numeric.
db::Value DB_Dll::BuscaUltimoCodigo(const std::string& QueTabla, const std::string& QueCampo,
                                    int /*Tipo*/, const std::string& Condicion) {
  std::string sql = "SELECT MAX(" + QueCampo + ") AS MAYOR FROM " + QueTabla;
  if (!Recortar(Condicion).empty()) sql += " WHERE " + Condicion;
  const db::Value mayor = BuscarExtremo(sql, "MAYOR");
  if (mayor.IsNull()) return mayor;
  return db::Value::Real(texto::ValorNumerico(mayor.ToText()));
}

}  // namespace ferolin
