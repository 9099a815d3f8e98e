// PLANILLA's sheet of the accounts master on every engine: the search keeps
// the rows holding the text in any cell, in any letter case, as it grows and
// shrinks; header clicks sort the rows shown.

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data_access/db_dll.h"
#include "main_window/planilla_window.h"
#include "startup/contexto_programa.h"
#include "tests/support/motor.h"
#include "tests/support/scripted_prompt.h"

namespace ferolin::testing {
namespace {

class Planilla : public EnCadaMotor {
 protected:
  Planilla() {
    base->exec(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES "
        "('1001', 'Cliente Uno'), ('1002', 'Cliente Dos'), ('1003', NULL), "
        "('9', 'Cliente Nueve'), ('10', 'Cliente Diez'), ('A B', 'Con blanco'), "
        "('2001', 'Otro Cliente'), ('N1', 'Ñandú Álvarez')");
    ctx = std::make_unique<ContextoPrograma>(prompt, base->folderWithSlash());
    ctx->gDB().gCnn().Open(base->connectionString());
    ctx->gDB().gOpenFlag = true;
    planilla = std::make_unique<PlanillaWindow>(ctx->gDB(), "MA_CUENTAS", "Maestro de Cuentas");
  }

  // The codes shown, in the order shown.
  std::vector<std::string> Codigos() {
    std::vector<std::string> codigos;
    const QAbstractItemModel& m = *planilla->Lista().model();
    for (int r = 0; r < m.rowCount(); ++r)
      codigos.push_back(m.index(r, 0).data().toString().toStdString());
    return codigos;
  }
  std::vector<std::string> Ordenados(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  ScriptedPrompt prompt;
  std::unique_ptr<ContextoPrograma> ctx;
  std::unique_ptr<PlanillaWindow> planilla;
};
FEROLIN_EN_CADA_MOTOR(Planilla);

TEST_P(Planilla, LaBusquedaCreceYSeAchica) {
  struct Paso {
    const char* texto;
    std::vector<std::string> codigos;
  };
  const std::vector<Paso> pasos = {
      {"cliente", {"1001", "1002", "10", "2001", "9"}},
      {"cliente d", {"1002", "10"}},  // narrowed from the rows shown
      {"CLIENTE DI", {"10"}},
      {"clie", {"1001", "1002", "10", "2001", "9"}},  // shorter: the whole table again
      {"ñANDÚ", {"N1"}},
      {"1001cliente", {}},  // never across two cells
      {"", {"1001", "1002", "1003", "10", "2001", "9", "A B", "N1"}},
  };
  EXPECT_EQ(planilla->FilasTotales(), 8);
  for (const Paso& p : pasos) {
    planilla->TxtBuscar().setText(QString::fromUtf8(p.texto));
    EXPECT_EQ(Ordenados(Codigos()), Ordenados(p.codigos)) << p.texto;
    EXPECT_EQ(planilla->FilasVisibles(), static_cast<int>(p.codigos.size())) << p.texto;
  }
}

TEST_P(Planilla, ElEncabezadoOrdenaLasFilasMostradas) {
  QHeaderView& encabezado = *planilla->Lista().horizontalHeader();
  planilla->TxtBuscar().setText("cliente");
  encabezado.setSortIndicator(0, Qt::AscendingOrder);
  EXPECT_EQ(Codigos(), (std::vector<std::string>{"10", "1001", "1002", "2001", "9"}));
  encabezado.setSortIndicator(1, Qt::DescendingOrder);  // Otro, Uno, Nueve, Dos, Diez
  EXPECT_EQ(Codigos(), (std::vector<std::string>{"2001", "1001", "9", "1002", "10"}));
  // The search keeps the order chosen.
  planilla->TxtBuscar().setText("cliente d");
  EXPECT_EQ(Codigos(), (std::vector<std::string>{"1002", "10"}));
  // Letter order as the characters' codes give it: Ñ after O, no text last.
  planilla->TxtBuscar().setText("");
  EXPECT_EQ(Codigos(),
            (std::vector<std::string>{"N1", "2001", "A B", "1001", "9", "1002", "10", "1003"}));
}

}  // namespace
}  // namespace ferolin::testing
