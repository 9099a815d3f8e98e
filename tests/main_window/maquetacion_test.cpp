// The main window, its tool bar, its PLANILLA sheet and its report preview
// read whole in every skin, at the normal scale and at twice it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "main_window/frm_ferolin.h"
#include "main_window/planilla_window.h"
#include "main_window/reporte.h"
#include "tests/main_window/ventana_fixture.h"
#include "tests/support/maquetacion.h"

namespace ferolin::testing {
namespace {

class MaquetacionPrincipal : public VentanaTest {
 protected:
  void Revisar(QWidget& w, const std::string& que) {
    EXPECT_EQ(TextosCortados(w), std::vector<std::string>{}) << que;
    for (const std::string& piel : Pieles()) {
      Vestir(w, piel);
      EXPECT_EQ(TextosCortados(w), std::vector<std::string>{}) << que << " / " << piel;
    }
  }
};

TEST_F(MaquetacionPrincipal, SeLeeEnteraEnCadaPiel) {
  Guardar({{"1001", "uno"}});
  Abrir();
  Revisar(*ventana, "main window");
  // The progress strip of a long load shows beside the file button.
  ventana->Progreso().show();
  ventana->LblMuestra().setText("Cargando 1 de 1");
  Revisar(*ventana, "main window while loading");

  PlanillaWindow planilla(ctx->gDB(), "MA_CUENTAS", "Maestro de Cuentas");
  planilla.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&planilla));
  Revisar(planilla, "PLANILLA");

  // The report's preview with its longest title line.
  DatosReporte datos{"Decreto 603/2019 - FEROLIN",
                     "EMPRESA",
                     "OPERADOR",
                     QDateTime(QDate(2026, 3, 1), QTime(9, 30)),
                     {{"1001", "uno", ""}},
                     true};
  VentanaReporte reporte(*ctx, datos);
  reporte.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reporte));
  Revisar(reporte, "REPORTE");
}

TEST_F(MaquetacionPrincipal, AlDoble) {
  if (AlDoble()) GTEST_SKIP() << "already at twice the scale";
  std::string salida;
  EXPECT_EQ(CorrerAlDoble("MaquetacionPrincipal.SeLeeEnteraEnCadaPiel", salida), 0) << salida;
  EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;
}

}  // namespace
}  // namespace ferolin::testing
