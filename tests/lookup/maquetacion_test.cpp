// The lookup windows read whole in every skin, at the normal scale and at
// twice it: a list, a list narrowed by remembered widths, a picker, a tree.

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "lookup/lib_frm_cons3.h"
#include "lookup/lib_frm_cons3_tree.h"
#include "tests/lookup/apoyo.h"
#include "tests/support/maquetacion.h"

namespace ferolin::testing {
namespace {

class MaquetacionConsultas : public ::testing::Test {
 protected:
  void SetUp() override {
    env.db.exec(
        "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO) VALUES ('C1','ZETA SA','Ana');"
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1', 'Activo'), ('11', 'Caja');");
  }

  // Shows the window, then checks it bare and in every skin.
  void Revisar(QDialog& ventana, const std::string& que) {
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    EXPECT_EQ(TextosCortados(ventana), std::vector<std::string>{}) << que;
    for (const std::string& piel : Pieles()) {
      Vestir(ventana, piel);
      EXPECT_EQ(TextosCortados(ventana), std::vector<std::string>{}) << que << " / " << piel;
    }
    ventana.close();
  }

  std::unique_ptr<Lib_FrmCons3> Lista(const std::string& sql) {
    auto frm = std::make_unique<Lib_FrmCons3>(env.ctx, env.Lector());
    frm->sql = sql;
    frm->Cargar();
    return frm;
  }

  EntornoConsulta env;
};

TEST_F(MaquetacionConsultas, CadaVentanaSeLeeEnteraEnCadaPiel) {
  ASSERT_EQ(Pieles().size(), 5u);
  Revisar(*Lista("SELECT RAZON_SOCIAL, CONTACTO, CODIGO FROM VT_CLIENTES ORDER BY CODIGO"), "list");

  // Remembered widths that make the window narrower than its captions.
  std::ofstream(env.db.folder() / "CONSULTASLEN.KVT", std::ios::binary)
      << "\"VT_CLIENTES\",\"150|150|150|\"\r\n";
  Revisar(*Lista("SELECT RAZON_SOCIAL, CONTACTO, CODIGO FROM VT_CLIENTES ORDER BY CODIGO"),
          "narrow list");

  auto selector = Lista("");
  selector->PrepararSelector("M", true);
  selector->AgregarOpcion("x", true);
  selector->AnchoSelector(1);
  Revisar(*selector, "picker");

  Lib_FrmCons3Tree arbol(env.ctx);
  arbol.sql = "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO";
  arbol.Cargar();
  Revisar(arbol, "tree");
}

TEST_F(MaquetacionConsultas, AlDoble) {
  if (AlDoble()) GTEST_SKIP() << "already at twice the scale";
  std::string salida;
  EXPECT_EQ(CorrerAlDoble("MaquetacionConsultas.CadaVentanaSeLeeEnteraEnCadaPiel", salida), 0)
      << salida;
  EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;
}

}  // namespace
}  // namespace ferolin::testing
