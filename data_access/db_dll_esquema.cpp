// DB_Dll: tables and columns, read from the provider's schema rowsets.

#include "data_access/db_dll.h"
#include "data_access/pasos.h"
#include "data_access/texto.h"

namespace ferolin {

namespace {

// True when a row of the rowset names `nombre` in `campo`. A failure goes to
// gDB's report; ignoring the failed comparison of a row counts as found.
bool BuscarEnRowset(DB_Dll& db, DB_Dll& principal, int esquema,
                    const std::vector<std::string>& restricciones, const std::string& campo,
                    const std::string& nombre) {
  auto manejar = [&](const outside::ErrorInfo& e) -> int {
    // Every failure goes to principal's report, and its answer decides whether the step is
    // retried, skipped or abandoned.
    return principal.TratamientoErrores(e, kBotonesReporte, std::string("VerificaCampos"));
  };
  std::unique_ptr<db::Recordset> rs;
  // If the schema open is skipped, rs stays null. Each later step then throws here and reaches the
  // handler instead of dereferencing null.
  auto requerir = [&]() -> db::Recordset& {
    if (!rs) {
      throw db::DbError(err_programa::kObjetoNoEstablecido, "Variable de objeto no establecida",
                        "Ferolin");
    }
    return *rs;
  };
  if (CorrerPaso([&] { rs = db.Operaciones().OpenSchema(esquema, restricciones); }, manejar) ==
      Resultado::Abandonado) {
    return false;
  }
  bool vacio = true;
  if (CorrerPaso([&] { vacio = requerir().Bof() && requerir().Eof(); }, manejar) ==
      Resultado::Abandonado) {
    return false;
  }
  // An empty rowset returns false without scanning.
  if (vacio) return false;
  const std::string buscado = texto::Recortar(nombre);
  // Scans row by row, comparing the trimmed value without regard to case. Reaching Eof means no
  // match. An ignored failure in the Eof test or in MoveNext lets the scan go on.
  for (;;) {
    bool fin = false;
    if (CorrerPaso([&] { fin = requerir().Eof(); }, manejar) == Resultado::Abandonado) {
      return false;
    }
    if (fin) return false;
    bool igual = false;
    switch (CorrerPaso(
        [&] {
          igual = texto::IgualSinCaso(texto::Recortar(requerir().Fields(campo).Text()), buscado);
        },
        manejar)) {
      case Resultado::Abandonado:
        return false;
      case Resultado::Omitido:
        return true;
      case Resultado::Hecho:
        break;
    }
    if (igual) return true;
    if (CorrerPaso([&] { requerir().MoveNext(); }, manejar) == Resultado::Abandonado) {
      return false;
    }
  }
}

}  // namespace

bool DB_Dll::ExisteTablaDB(const std::string& Tabla) {
  // Searches every table the schema rowset lists, with no restrictions, through this object's
  // operations.
  return BuscarEnRowset(*this, contexto_.gDB(), db::schema::kTables, {}, "TABLE_NAME", Tabla);
}

bool DB_Dll::ExisteCampoDB(const std::string& Tabla, const std::string& Campo) {
  DB_Dll& principal = contexto_.gDB();
  // When gDB's provider is Oracle, every column is reported as present without looking. Otherwise
  // the rowset is restricted to this object's gDBName and the table, and the column is matched
  // during the scan.
  if (texto::Contiene(principal.gProveedor, "ORACLE")) return true;
  return BuscarEnRowset(*this, principal, db::schema::kColumns, {gDBName, "", Tabla, ""},
                        "COLUMN_NAME", Campo);
}

// E.g. "Ventas", "Total", "money", not nullable, default "0" builds "ALTER TABLE dbo.Ventas ADD
// Total money Not Null  CONSTRAINT DF_Ventas_Total DEFAULT (0)". It runs through
// EjecutaConsultaSQL, which shows no messages.
void DB_Dll::AddField(const std::string& Tabla, const std::string& Campo, const std::string& Tipo,
                      bool PermiteNulos, const std::optional<std::string>& ValorDefault) {
  const std::string nulos = PermiteNulos ? " Null " : " Not Null ";
  const std::string porDefecto = ValorDefault ? " CONSTRAINT DF_" + texto::Recortar(Tabla) + "_" +
                                                    texto::Recortar(Campo) + " DEFAULT (" +
                                                    *ValorDefault + ")"
                                              : "";
  std::string sentencia =
      "ALTER TABLE dbo." + Tabla + " ADD " + Campo + " " + Tipo + nulos + porDefecto;
  long filas = 0;
  EjecutaConsultaSQL(sentencia, &filas, nullptr);
}

bool DB_Dll::VerCampoDB(const std::string& Tabla, const std::string& Campo, bool Agregar,
                        const std::string& Tipo, bool PermiteNulos,
                        const std::optional<std::string>& ValorDefault) {
  // Always returns true. A column is added only when the table exists, the column is missing and
  // Agregar is set; if the table is missing, the column is not looked up at all.
  if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar) {
    AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
  }
  return true;
}

}  // namespace ferolin
