#include "main_window/cuentas_leidas.h"

#include <algorithm>
#include <span>

#include "data_access/db_dll.h"
#include "data_access/texto.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"

namespace ferolin {

namespace {

// The same statement as the code check's, for many codes: the trimmed-code
// comparison the database's index serves, through the synonyms.
std::string Sentencia(DB_Dll& gdb, std::span<const std::string> codigos) {
  std::string sql =
      "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS with(nolock) WHERE LTRIM(RTRIM(CODIGO)) IN (";
  for (std::size_t i = 0; i < codigos.size(); ++i) {
    if (i > 0) sql += ',';
    sql += '\'';
    sql += texto::LiteralSql(codigos[i]);
    sql += '\'';
  }
  sql += ')';
  return gdb.SS_TSinonimos(sql);
}

}  // namespace

void CuentasLeidas::Comenzar() {
  Olvidar();
  fallida_ = false;
}

void CuentasLeidas::Leer(DB_Dll& gdb, std::vector<std::string> codigos, const Seguir& seguir) {
  Olvidar();
  if (fallida_) return;
  // Each code once, ascending; duplicates and blanks are not sent.
  for (std::string& c : codigos) c = texto::Recortar(c);
  if (!std::is_sorted(codigos.begin(), codigos.end())) std::sort(codigos.begin(), codigos.end());
  codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
  if (!codigos.empty() && codigos.front().empty()) codigos.erase(codigos.begin());
  // Filled aside, so nothing half-read is ever kept.
  std::unordered_map<std::string, std::optional<std::string>> leidas;
  leidas.reserve(codigos.size());
  try {
    for (std::size_t desde = 0; desde < codigos.size(); desde += kCodigosPorSentencia) {
      const std::size_t hasta = std::min(codigos.size(), desde + kCodigosPorSentencia);
      const std::span<const std::string> tramo(codigos.data() + desde, hasta - desde);
      db::Recordset rs;
      gdb.Operaciones().OpenRecordset(rs, Sentencia(gdb, tramo), gdb.gCnn(),
                                      db::cursor_type::kForwardOnly, db::lock_type::kReadOnly, -1);
      // The statement's own columns, by position: CODIGO, DESCRIPCION.
      for (; !rs.Eof(); rs.MoveNext()) {
        const db::Field codigo = rs.Fields(std::size_t{0});
        if (codigo.IsNull()) continue;
        const db::Field descripcion = rs.Fields(std::size_t{1});
        std::string leida = texto::Recortar(descripcion.IsNull() ? "" : descripcion.Text());
        auto [it, nueva] = leidas.try_emplace(texto::Recortar(codigo.Text()), std::move(leida));
        if (!nueva) it->second.reset();
      }
      if (seguir && !seguir()) return;
    }
  } catch (const db::DbError&) {
    // Checked one by one instead; each check reports its own failure.
    gdb.gCnn().Errors().Clear();
    fallida_ = true;
    return;
  }
  cuentas_ = std::move(leidas);
}

void CuentasLeidas::Olvidar() {
  cuentas_.clear();
}

const std::string* CuentasLeidas::Descripcion(const std::string& codigo) const {
  const auto it = cuentas_.find(codigo);
  if (it == cuentas_.end() || !it->second) return nullptr;
  return &*it->second;
}

}  // namespace ferolin
