// The rows of the list lookup window: the first row, in the order shown, whose
// cell starts with a text, whatever the letter case and the blanks around.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lookup/modelo_consulta.h"

namespace ferolin {
namespace {

void Llenar(ModeloConsulta& m, const std::vector<std::string>& celdas) {
  m.Columnas({"CODIGO", "NOMBRE"});
  m.IniciarCarga(celdas.size());
  int i = 0;
  for (const std::string& c : celdas) {
    const std::string codigo = std::to_string(++i);
    const std::string_view fila[] = {codigo, c};
    m.Agregar(fila, false, std::nullopt);
  }
  m.TerminarCarga();
}

TEST(ModeloConsulta, BuscarElPrimeroQueEmpiezaConElTexto) {
  ModeloConsulta m;
  Llenar(m, {"  zeta", "Ñandú", "ábaco", "Ab cd", "abel\t", "x"});
  struct Caso {
    const char* prefijo;
    int fila;
  };
  const std::vector<Caso> casos = {
      {"", 0},                                  // an empty text selects the first row
      {"ZE", 0},                                // blanks before the cell do not count
      {"ñAN", 1},                               // letter case of accented letters too
      {"ÁB", 2},     {"ab", 3},   {"ab c", 3},  // blanks inside the text do
      {"abe", 4},    {"abel", 4},               // blanks after the cell do not count either
      {"abelx", -1}, {"a", 3},                  // "ábaco" does not start with "a"
      {"y", -1},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(m.Buscar(1, QString::fromUtf8(c.prefijo)), c.fila) << c.prefijo;
  EXPECT_EQ(m.Buscar(2, "a"), -1);  // no such column
}

TEST(ModeloConsulta, BuscarSigueElOrdenMostrado) {
  ModeloConsulta m;
  Llenar(m, {"Beta", "alfa 2", "Alfa 1"});
  EXPECT_EQ(m.Buscar(1, "alfa"), 1);
  m.Ordenar(1, Qt::AscendingOrder);  // Alfa 1, alfa 2, Beta
  EXPECT_EQ(m.Buscar(1, "alfa"), 0);
  EXPECT_EQ(m.Celda(0, 1), "Alfa 1");
  m.Ordenar(1, Qt::DescendingOrder);
  EXPECT_EQ(m.Buscar(1, "ALFA"), 1);
}

// Sorting the same column again reuses what the first sort worked out: the
// order must still follow cells changed and rows added since.
TEST(ModeloConsulta, OrdenarOtraVezSigueLasCeldasCambiadasYLasFilasNuevas) {
  ModeloConsulta m;
  Llenar(m, {"b", "A", "c", "a"});
  const auto columna = [&] {
    std::vector<std::string> out;
    for (int f = 0; f < m.Filas(); ++f) out.push_back(m.Celda(f, 1).toStdString());
    return out;
  };
  m.Ordenar(1, Qt::AscendingOrder);
  EXPECT_EQ(columna(), (std::vector<std::string>{"A", "a", "b", "c"}));
  m.Ordenar(1, Qt::DescendingOrder);  // equal texts keep their loading order both ways
  EXPECT_EQ(columna(), (std::vector<std::string>{"c", "b", "A", "a"}));
  m.SetCelda(0, 1, "0");  // "c"
  m.Ordenar(1, Qt::AscendingOrder);
  EXPECT_EQ(columna(), (std::vector<std::string>{"0", "A", "a", "b"}));
  const std::string_view nueva[] = {"5", "B"};
  m.Agregar(nueva, false, std::nullopt);
  m.Ordenar(1, Qt::DescendingOrder);
  EXPECT_EQ(columna(), (std::vector<std::string>{"b", "B", "A", "a", "0"}));
  m.Ordenar(1, Qt::AscendingOrder);
  EXPECT_EQ(columna(), (std::vector<std::string>{"0", "A", "a", "b", "B"}));
  m.Ordenar(1, Qt::DescendingOrder);
  EXPECT_EQ(columna(), (std::vector<std::string>{"b", "B", "A", "a", "0"}));
  EXPECT_EQ(m.Buscar(1, "0"), 4);  // the changed cell is searched by its new text
  EXPECT_EQ(m.Buscar(1, "c"), -1);
}

// Cells are kept as the bytes they were given; a cell and its key may differ
// (letter case, blanks around) or coincide.
TEST(ModeloConsulta, LaCeldaSeMuestraComoLlegoYSeBuscaSinCasoNiBlancos) {
  ModeloConsulta m;
  Llenar(m, {"  Ñandú\t", "codigo 7", ""});
  EXPECT_EQ(m.Celda(0, 1), QString::fromUtf8("  Ñandú\t"));
  EXPECT_EQ(m.CeldaUtf8(1, 1), "codigo 7");
  EXPECT_EQ(m.data(m.index(2, 1), Qt::DisplayRole).toString(), "");
  EXPECT_EQ(m.Buscar(1, QString::fromUtf8("ñandú")), 0);
  EXPECT_EQ(m.Buscar(1, "CODIGO 7"), 1);
  EXPECT_EQ(m.Buscar(1, "codigo 7 "), -1);  // what is typed is not trimmed
}

}  // namespace
}  // namespace ferolin
