// The rows of the list lookup window: the first row, in the order shown, whose
// cell starts with a text, whatever the letter case and the blanks around.

#include <gtest/gtest.h>

#include <vector>

#include "lookup/modelo_consulta.h"

namespace ferolin {
namespace {

void Llenar(ModeloConsulta& m, const std::vector<QString>& celdas) {
  m.Columnas({"CODIGO", "NOMBRE"});
  m.IniciarCarga(celdas.size());
  int i = 0;
  for (const QString& c : celdas) {
    std::vector<QString> fila{QString::number(++i), c};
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

}  // namespace
}  // namespace ferolin
