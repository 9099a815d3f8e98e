// Statement texts the lookup windows build for a new database search.

#include "lookup/sentencias.h"
#include "data_access/texto.h"

#include <gtest/gtest.h>

namespace ferolin::consulta {
namespace {

// A bare multi-word condition is wrapped as " (...) "; a single word, an empty text, blanks only
// or an already bracketed condition come back unchanged.
TEST(Sentencias, NormalizarWhere) {
  const std::pair<std::string, std::string> casos[] = {
      {"IVA = 1", " (IVA = 1) "}, {"(IVA = 1)", "(IVA = 1)"}, {"X", "X"}, {"", ""}, {"  ", "  "},
  };
  for (const auto& [entrada, esperado] : casos)
    EXPECT_EQ(NormalizarWhere(entrada), esperado) << entrada;
}

// like asks for a match anywhere (a leading %); textoCaja is what the search box must hold after
// the call.
struct CasoF5 {
  std::string sql;
  std::string campo;
  std::string texto;
  bool like;
  std::string esperado;
  std::string textoCaja;  // the box text written back
};

// Traced: "gar" adds " where RAZON_SOCIAL like 'gar%'" before ORDER BY; a second search adds " and
// CODIGO like '1%'"; '*' becomes '%' in the statement and in the box; a match anywhere turns
// blanks into '%'; a quote is doubled; control bytes leave the statement but stay in the box; the
// condition goes before GROUP BY; an existing OR is bracketed once; a qualified column lends its
// table prefix to the field.
TEST(Sentencias, BusquedaF5DeLaLista) {
  const std::string base = "SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES ";
  const CasoF5 casos[] = {
      {base + "ORDER BY RAZON_SOCIAL ", "RAZON_SOCIAL", "gar", false,
       base + " where RAZON_SOCIAL like 'gar%' ORDER BY RAZON_SOCIAL ", "gar"},
      {base + " where RAZON_SOCIAL like 'gar%' ORDER BY RAZON_SOCIAL ", "CODIGO", "1", false,
       base + " where RAZON_SOCIAL like 'gar%'  and CODIGO like '1%' ORDER BY RAZON_SOCIAL ", "1"},
      {base, "RAZON_SOCIAL", "gar*ia", false, base + " where RAZON_SOCIAL like 'gar%ia%' ",
       "gar%ia"},
      {base, "RAZON_SOCIAL", "san jose", true, base + " where RAZON_SOCIAL like '%san%jose%' ",
       "san jose"},
      {base, "RAZON_SOCIAL", "O'Brien", false, base + " where RAZON_SOCIAL like 'O''Brien%' ",
       "O'Brien"},
      {base, "RAZON_SOCIAL", "O'Brien", true, base + " where RAZON_SOCIAL like '%O''Brien%' ",
       "O'Brien"},
      // A control character typed or pasted into the box never reaches the statement.
      {base, "RAZON_SOCIAL", std::string("O'B\0r\x01ien", 9), false,
       base + " where RAZON_SOCIAL like 'O''Brien%' ", std::string("O'B\0r\x01ien", 9)},
      {"SELECT IVA, COUNT(*) FROM VT_CLIENTES GROUP BY IVA ORDER BY IVA", "IVA", "1", false,
       "SELECT IVA, COUNT(*) FROM VT_CLIENTES  where IVA like '1%' GROUP BY IVA ORDER BY IVA", "1"},
      // The main window's own statement: its OR must not survive the search.
      {"SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE IVA = '   1' OR IVA = '1' ORDER BY "
       "RAZON_SOCIAL ",
       "RAZON_SOCIAL", "gar", false,
       "SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE (IVA = '   1' OR IVA = '1')  and "
       "RAZON_SOCIAL like 'gar%' ORDER BY RAZON_SOCIAL ",
       "gar"},
      // A second search finds the OR already in brackets.
      {"SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE (IVA = '   1' OR IVA = '1')  and "
       "RAZON_SOCIAL like 'gar%' ORDER BY RAZON_SOCIAL ",
       "CODIGO", "1", false,
       "SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE (IVA = '   1' OR IVA = '1')  and "
       "RAZON_SOCIAL like 'gar%'  and CODIGO like '1%' ORDER BY RAZON_SOCIAL ",
       "1"},
      {"SELECT v_ma_articulos.DESCRIPCION FROM v_ma_articulos WHERE v_ma_articulos.SUSPENDIDO = 0 ",
       "DESCRIPCION", "to", false,
       "SELECT v_ma_articulos.DESCRIPCION FROM v_ma_articulos WHERE v_ma_articulos.SUSPENDIDO = 0 "
       " and v_ma_articulos.DESCRIPCION like 'to%' ",
       "to"},
  };
  for (const auto& c : casos) {
    std::string texto = c.texto;
    // The same statement is passed as both the original and the current one, and both results must
    // equal the expected text.
    auto r = SentenciaF5Lista(c.sql, c.sql, c.campo, texto, c.like);
    EXPECT_EQ(r.sql, c.esperado) << c.sql;
    EXPECT_EQ(r.sqlActual, c.esperado);
    EXPECT_EQ(texto, c.textoCaja);
  }
}

// The tree always searches Descripcion with '%' on both sides: " where" before ORDER BY, " and"
// after an existing WHERE with its OR bracketed; a quote is doubled, and control bytes are
// dropped.
TEST(Sentencias, BusquedaF5DelArbol) {
  const std::pair<std::string, std::string> casos[] = {
      {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO",
       "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS  where Descripcion like '%caja%' ORDER BY "
       "CODIGO"},
      {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE TIPO = 'I'",
       "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE TIPO = 'I' and Descripcion like "
       "'%caja%' "},
      {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE TIPO = 'I' or TIPO = 'E' ORDER BY CODIGO",
       "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE (TIPO = 'I' or TIPO = 'E')  and "
       "Descripcion like '%caja%' ORDER BY CODIGO"},
  };
  for (const auto& [sql, esperado] : casos) EXPECT_EQ(SentenciaF5Arbol(sql, "caja").sql, esperado);
  EXPECT_EQ(SentenciaF5Arbol("SELECT A FROM T", "d'a").sql,
            "SELECT A FROM T where Descripcion like '%d''a%' ");
  EXPECT_EQ(SentenciaF5Arbol("SELECT A FROM T", std::string("d\0a\x02", 4)).sql,
            "SELECT A FROM T where Descripcion like '%da%' ");
}

// Only an OR that joins the condition's own terms puts it in brackets.
TEST(Sentencias, CondicionConOrEntreParentesis) {
  // Brackets are added only around an OR that stands as its own word, with any whitespace around
  // it, in the top-level WHERE. OR inside COLOR, inside quotes, already in brackets, inside a
  // subquery or before an unmatched ")" is left alone, and a statement without WHERE is unchanged.
  const std::pair<std::string, std::string> casos[] = {
      {"SELECT A FROM T WHERE X = 1 or Y = 2 ", "SELECT A FROM T WHERE (X = 1 or Y = 2) "},
      {"SELECT A FROM T WHERE X = 1\nOR\tY = 2", "SELECT A FROM T WHERE (X = 1\nOR\tY = 2) "},
      {"SELECT A FROM T WHERE X = 1 AND Y = 2 ", "SELECT A FROM T WHERE X = 1 AND Y = 2 "},
      {"SELECT A FROM T WHERE COLOR = 1 ", "SELECT A FROM T WHERE COLOR = 1 "},
      {"SELECT A FROM T WHERE N = 'JUAN OR PEDRO' ", "SELECT A FROM T WHERE N = 'JUAN OR PEDRO' "},
      {"SELECT A FROM T WHERE (X = 1 OR Y = 2) ", "SELECT A FROM T WHERE (X = 1 OR Y = 2) "},
      {"SELECT A FROM (SELECT A FROM T WHERE X = 1 OR Y = 2) S ",
       "SELECT A FROM (SELECT A FROM T WHERE X = 1 OR Y = 2) S "},
      {"SELECT A FROM T WHERE X = 1 OR Y = 2) ", "SELECT A FROM T WHERE X = 1 OR Y = 2) "},
      {"SELECT A FROM T", "SELECT A FROM T"},
  };
  for (const auto& [sql, esperado] : casos) EXPECT_EQ(AgruparCondicion(sql), esperado) << sql;
}

TEST(Sentencias, TablaDeLaSentencia) {
  // The table is the word after FROM, in its own case; "TOP 10 ... FROM  T2" and a statement
  // without FROM give "".
  const std::pair<std::string, std::string> casos[] = {
      {"SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE IVA = '   1' ", "VT_CLIENTES"},
      {"select * from ma_cuentas ", "ma_cuentas"},
      {"SELECT TOP 10 A FROM  T2 ", ""},
      {"SELECT 1", ""},
  };
  for (const auto& [sql, tabla] : casos) EXPECT_EQ(TablaDeSentencia(sql), tabla) << sql;
}

TEST(Sentencias, ValorNumericoLeeElNumeroInicial) {
  // Leading blanks are skipped and the leading number is read, with a decimal point or a minus
  // sign; text without a number, empty or blank gives 0.
  const std::pair<std::string, double> casos[] = {{"50", 50},   {" 12abc", 12}, {"abc", 0}, {"", 0},
                                                  {"1.5", 1.5}, {"-3", -3},     {" ", 0}};
  for (const auto& [t, v] : casos) EXPECT_DOUBLE_EQ(texto::ValorNumerico(t), v) << t;
}

}  // namespace
}  // namespace ferolin::consulta
