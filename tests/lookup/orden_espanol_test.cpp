// The lookup list sorts a column the way the suite's server orders text.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/modelo_consulta.h"

namespace ferolin {
namespace {

TEST(OrdenEspanol, ElEncabezadoOrdenaComoElServidor) {
  ModeloConsulta modelo;
  modelo.Columnas({"RAZON_SOCIAL"});
  modelo.IniciarCarga();
  for (const char* nombre : {"Farmacia Torres", "ñandú SA", "Farmacia Álvarez", "Nutria SRL",
                             "farmacia alvarez", "ÑANDÚ SA", "Óptica Sur", "oso", "Zapatería"}) {
    const std::string_view celdas[] = {nombre};
    modelo.Agregar(celdas, false, std::nullopt);
  }
  modelo.TerminarCarga();
  const auto columna = [&] {
    std::vector<std::string> out;
    for (int f = 0; f < modelo.Filas(); ++f) out.push_back(modelo.Celda(f, 0).toStdString());
    return out;
  };
  // Accents beside their letter, Ñ after N, case ignored (equal names keep
  // their loading order: the sort is stable).
  modelo.Ordenar(0, Qt::AscendingOrder);
  EXPECT_EQ(columna(), (std::vector<std::string>{"farmacia alvarez", "Farmacia Álvarez",
                                                 "Farmacia Torres", "Nutria SRL", "ñandú SA",
                                                 "ÑANDÚ SA", "Óptica Sur", "oso", "Zapatería"}));
  modelo.Ordenar(0, Qt::DescendingOrder);
  EXPECT_EQ(columna().front(), "Zapatería");
  EXPECT_EQ(columna().back(), "farmacia alvarez");
}

}  // namespace
}  // namespace ferolin
