// The customer lookup over the demo on each engine: the list comes in Spanish
// order, and the F5 search finds accented and upper-case text whatever the
// operator types.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/sentencias.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/spanish_text.h"
#include "tests/support/motor.h"

namespace ferolin::consulta {
namespace {

using ferolin::testing::BaseDePrueba;
using ferolin::testing::EnCadaMotor;

// The main window's customer lookup statement.
constexpr const char* kClientes =
    "SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE IVA = '   1' OR IVA = '1' ORDER BY "
    "RAZON_SOCIAL";

// Runs once per engine over the demo data, opening the connection in the constructor so every test
// has it ready.
class BusquedaEspanol : public EnCadaMotor {
 protected:
  BusquedaEspanol() : EnCadaMotor(BaseDePrueba::Datos::Demo) { cn.Open(base->connectionString()); }

  // Runs the statement and collects RAZON_SOCIAL from each row in the order the engine returned
  // them.
  std::vector<std::string> Razones(const std::string& sql) {
    std::vector<std::string> out;
    auto rs = cn.Execute(sql);
    for (; !rs->Eof(); rs->MoveNext()) out.push_back(rs->Fields("RAZON_SOCIAL").Text());
    return out;
  }

  db::Connection cn;
};
FEROLIN_EN_CADA_MOTOR(BusquedaEspanol);

TEST_P(BusquedaEspanol, ListaEnOrdenEspanolYBusquedaF5SinMayusculasNiBytes) {
  const std::vector<std::string> lista = Razones(kClientes);
  // More than 50 rows make the pairwise order check meaningful.
  ASSERT_GT(lista.size(), 50u);
  for (std::size_t i = 1; i < lista.size(); ++i) {
    EXPECT_LE(os::CompareSpanish(lista[i - 1], lista[i]), 0) << lista[i - 1] << " / " << lista[i];
  }
  // lista.size() stands for "not found"; each loop keeps only the first row that starts with the
  // name.
  std::size_t alvarez = lista.size(), torres = lista.size();
  for (std::size_t i = 0; i < lista.size(); ++i) {
    if (lista[i].rfind("Farmacia Álvarez", 0) == 0 && alvarez == lista.size()) alvarez = i;
    if (lista[i].rfind("Farmacia Torres", 0) == 0 && torres == lista.size()) torres = i;
  }
  ASSERT_LT(torres, lista.size());
  // Álvarez must come before Torres: the accented letter sorts with A.
  EXPECT_LT(alvarez, torres);

  const struct {
    const char* typed;
    bool anywhere;
    const char* each;  // what every row found starts with
  } busquedas[] = {
      {"farmacia álv", false, "Farmacia Álvarez"},
      {"FARMACIA ÁLVAREZ", false, "Farmacia Álvarez"},
      {"ÁLVAREZ S.A.", true, ""},
      {"ferretería", false, "Ferretería"},
  };
  for (const auto& b : busquedas) {
    // A copy is needed because SentenciaF5Lista takes the box text by reference and may write it
    // back.
    std::string texto = b.typed;
    const BusquedaF5 f5 = SentenciaF5Lista(kClientes, kClientes, "RAZON_SOCIAL", texto, b.anywhere);
    const std::vector<std::string> hallados = Razones(f5.sql);
    EXPECT_FALSE(hallados.empty()) << b.typed;
    for (const std::string& r : hallados) {
      // The third search has an empty prefix, which every row starts with, so only the containment
      // check below tests it.
      EXPECT_EQ(r.rfind(b.each, 0), 0u) << b.typed << ": " << r;
      if (b.anywhere) {
        EXPECT_NE(r.find("Álvarez S.A."), std::string::npos) << r;
      }
    }
  }
}

}  // namespace
}  // namespace ferolin::consulta
