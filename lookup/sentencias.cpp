/*
 * Builds the SQL text of the lookup windows. It makes SELECT TOP statements from a mask or an
 * automatic lookup, F5 searches that add a LIKE condition to the statement on screen, and the
 * table name read back from a statement. A word scanner skips quoted literals and tracks bracket
 * depth. AgruparCondicion uses it to bracket a top-level WHERE that holds an OR, so the AND the F5
 * searches append applies to the whole condition.
 */
#include "lookup/sentencias.h"

#include <cctype>

#include "data_access/texto.h"

namespace ferolin::consulta {

namespace {

// These characters continue a name, so "ORDEN" or "@OR" is never taken for the word OR.
bool EsDeNombre(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' ||
         c == '$';
}

// Calls visitar(posicion, profundidad) for every word of s outside string
// literals, with the bracket depth it stands at; visitar returns true to stop.
// The result is the depth at the end, or -1 when a bracket closes unopened.
template <class Visitar>
int RecorrerPalabras(const std::string& s, std::size_t desde, Visitar&& visitar) {
  int profundidad = 0;
  bool enLiteral = false;
  for (std::size_t i = desde; i < s.size(); ++i) {
    const char c = s[i];
    if (enLiteral) {
      // A doubled quote closes and reopens the literal at once, so '' inside a string keeps it
      // open.
      enLiteral = c != '\'';
    } else if (c == '\'') {
      enLiteral = true;
    } else if (c == '(') {
      ++profundidad;
    } else if (c == ')') {
      if (--profundidad < 0) return -1;
    } else if (EsDeNombre(c) && (i == 0 || !EsDeNombre(s[i - 1]))) {
      if (visitar(i, profundidad)) return profundidad;
    }
  }
  return enLiteral ? -1 : profundidad;
}

bool EsPalabra(const std::string& s, std::size_t i, std::string_view palabra) {
  return s.size() >= i + palabra.size() &&
         texto::IgualSinCaso(s.substr(i, palabra.size()), palabra) &&
         (i + palabra.size() == s.size() || !EsDeNombre(s[i + palabra.size()]));
}

}  // namespace

std::string AgruparCondicion(const std::string& sentencia) {
  std::size_t where = std::string::npos;
  // The scan stops at the first WHERE outside brackets, so a WHERE inside a subquery is passed by.
  RecorrerPalabras(sentencia, 0, [&](std::size_t i, int profundidad) {
    if (profundidad == 0 && EsPalabra(sentencia, i, "WHERE")) where = i;
    return where != std::string::npos;
  });
  if (where == std::string::npos) return sentencia;
  const std::size_t inicio = where + 5;
  bool conOr = false;
  const int fin = RecorrerPalabras(sentencia, inicio, [&](std::size_t i, int profundidad) {
    conOr = conOr || (profundidad == 0 && EsPalabra(sentencia, i, "OR"));
    return false;
  });
  // Only a condition with an OR at its own level and balanced brackets is wrapped: "SELECT a FROM
  // t WHERE x=1 OR y=2" becomes "SELECT a FROM t WHERE (x=1 OR y=2) ".
  if (!conOr || fin != 0) return sentencia;
  return sentencia.substr(0, inicio) + " (" + texto::Recortar(sentencia.substr(inicio)) + ") ";
}

std::string NormalizarWhere(const std::string& where) {
  // The bracket test looks at where as given, before trimming: "a=1" becomes " (a=1) ", while a
  // blank or one-character condition is left alone.
  if (texto::Recortar(where).size() > 1 && !where.starts_with("(")) return " (" + where + ") ";
  return where;
}

std::string SentenciaMascara(const std::string& n, const std::string& campos,
                             const std::string& tabla, const std::string& filtro,
                             const std::string& campoBusqueda) {
  std::string s = "SELECT TOP " + n + " " + campos + " FROM " + tabla;
  s += campoBusqueda.empty() ? " with(nolock) " : "  with(nolock) ";
  // The filter is appended even when blank; only its WHERE is left out. With n "50", campos "A,B",
  // tabla "T", no filter and campoBusqueda "A", the result is "SELECT TOP 50 A,B FROM T
  // with(nolock)  ORDER BY A".
  if (!texto::Recortar(filtro).empty()) s += " WHERE ";
  s += filtro;
  if (!campoBusqueda.empty()) s += " ORDER BY " + campoBusqueda;
  return s;
}

std::string SentenciaAutomatica(const std::string& n, const std::string& campos,
                                const std::string& tabla, const std::string& where,
                                const std::string& campoBusqueda) {
  std::string s = "SELECT TOP " + n + " " + campos + " FROM " + tabla;
  if (!texto::Recortar(where).empty()) s += " WHERE ";
  s += " " + where;
  // Without a search column an ORDER BY with no column would make the statement fail.
  if (!campoBusqueda.empty()) s += " ORDER BY " + campoBusqueda;
  return s;
}

BusquedaF5 SentenciaF5Lista(const std::string& sql, const std::string& sqlActual,
                            const std::string& campo, std::string& texto, bool usaLike) {
  BusquedaF5 r;
  r.sqlActual = sqlActual;
  if (texto::Contiene(sql, "order")) {
    std::size_t p = texto::Buscar(sql, "order by");
    if (p != std::string::npos) {
      r.colaOrden = sql.substr(p);
      r.sqlActual = sql.substr(0, p);
    }
  }
  // A GROUP BY tail replaces the ORDER BY one, and because it is taken from the GROUP BY onward it
  // keeps any ORDER BY that follows.
  if (std::size_t p = texto::Buscar(sql, "group by"); p != std::string::npos) {
    r.colaOrden = sql.substr(p);
    r.sqlActual = sql.substr(0, p);
  }
  std::string prefijo;
  if (texto::Contiene(r.sqlActual, "stk_ma_articulos.")) prefijo = "stk_ma_articulos.";
  // Because it is checked second, the view prefix wins when both names appear.
  if (texto::Contiene(r.sqlActual, "v_ma_articulos.")) prefijo = "v_ma_articulos.";
  std::string conector = texto::Contiene(sql, "where") ? " and " : " where ";
  if (conector == " and ") r.sqlActual = AgruparCondicion(r.sqlActual);
  if (usaLike) {
    std::string patron = texto;
    // Blanks become wildcards and the pattern is open at both ends, so "tor roj" searches like
    // '%tor%roj%'.
    for (auto& c : patron)
      if (c == ' ') c = '%';
    r.sql = r.sqlActual + conector + prefijo + campo + " like '%" + texto::LiteralSql(patron) +
            "%' " + r.colaOrden;
  } else {
    // This branch adds only a trailing wildcard, and the caller's texto keeps its '*' replaced by
    // '%'.
    texto = texto::Reemplazar(texto, "*", "%");
    r.sql = r.sqlActual + conector + prefijo + campo + " like '" + texto::LiteralSql(texto) +
            "%' " + r.colaOrden;
  }
  r.sqlActual = r.sql;
  return r;
}

BusquedaF5 SentenciaF5Arbol(const std::string& sql, const std::string& texto) {
  BusquedaF5 r;
  std::string cabeza = sql;
  if (texto::Contiene(sql, "order")) {
    std::size_t p = texto::Buscar(sql, "order by");
    if (p != std::string::npos) {
      r.colaOrden = sql.substr(p);
      cabeza = sql.substr(0, p);
    }
  }
  std::string conector = texto::Contiene(sql, "where") ? " and " : " where ";
  if (conector == " and ") cabeza = AgruparCondicion(cabeza);
  // The tree search always looks in Descripcion, matches anywhere in the text, and keeps blanks as
  // typed.
  r.sql = cabeza + conector + "Descripcion" + " like '%" + texto::LiteralSql(texto) + "%' " +
          r.colaOrden;
  r.sqlActual = r.sql;
  return r;
}

std::string TablaDeSentencia(const std::string& sql) {
  std::size_t p = texto::Buscar(sql, "from");
  if (p == std::string::npos) return "";
  std::size_t inicio = p + 4;
  // The blank that ends the name is searched from the second character after "from".
  std::size_t fin = sql.find(' ', inicio + 1);
  // In "select * from T1 where x", the text from the blank after "from" to the blank after T1 is "
  // T1", which is trimmed to "T1". A name at the very end runs to the end of sql.
  std::string t = fin == std::string::npos ? sql.substr(inicio) : sql.substr(inicio, fin - inicio);
  return texto::Recortar(t);
}

}  // namespace ferolin::consulta
