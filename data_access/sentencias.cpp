/*
 * Accumulates field and value pairs for one row and turns them into an INSERT or UPDATE text
 * appended to a list of statements: AgregarCampo is called once per field, then ArmarSentencia
 * once per row.
 */
#include "data_access/sentencias.h"

#include "data_access/db_dll.h"
#include "data_access/texto.h"

namespace ferolin {

void AgregarCampo(ContextoDatos& contexto, CamposValores& campos, const std::string& Campo,
                  std::string& Valor, const std::string& Tipo, bool Reiniciar) {
  if (Reiniciar) campos.clear();
  campos.emplace_back();
  // Valor is rewritten in the caller's variable: control characters and apostrophes are removed
  // before the value is formatted.
  Valor = texto::LiteralSql(Valor, texto::Apostrofes::Quitar);
  CampoValor& registro = campos.back();
  registro.campo = Campo;
  // Any casing of NULL becomes the unquoted keyword Null; every other value is formatted by the
  // database layer for Tipo.
  registro.valor = texto::IgualSinCaso(Valor, "NULL")
                       ? "Null"
                       : contexto.gDB().SQLValue(db::Value::Text(Valor), Tipo);
}

void ArmarSentencia(CamposValores& campos, std::vector<std::string>& Sentencias,
                    const std::string& Tabla, bool Actualizar, std::string& Where, bool Mantener) {
  std::string sentencia;
  if (Actualizar) {
    std::string asignaciones;
    for (std::size_t i = 0; i < campos.size(); ++i) {
      if (i > 0) asignaciones += ",";
      asignaciones += campos[i].campo + " = " + campos[i].valor;
    }
    // Where is changed in place: "id = 3" becomes " WHERE id = 3", while a text already containing
    // WHERE, in any case, is used as is.
    if (!texto::Contiene(Where, "WHERE")) Where = " WHERE " + Where;
    sentencia = "UPDATE " + Tabla + " SET " + asignaciones + " " + Where;
  } else {
    std::string nombres;
    std::string valores;
    for (std::size_t i = 0; i < campos.size(); ++i) {
      if (i > 0) {
        nombres += ",";
        valores += ",";
      }
      nombres += campos[i].campo;
      valores += campos[i].valor;
    }
    sentencia = "INSERT INTO " + Tabla + " " + "(" + nombres + ")" + " VALUES (" + valores + ")";
  }
  Sentencias.push_back(sentencia);
  // Each statement is followed by an empty entry in Sentencias.
  Sentencias.emplace_back();
  if (!Mantener) campos.assign(1, CampoValor{});
}

}  // namespace ferolin
