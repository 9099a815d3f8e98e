// The connection dialog reads whole in every skin, at the normal scale and at
// twice it, with registered connections in its list.

#include <gtest/gtest.h>

#include <QTest>

#include "connection_dialog/frm_acceso.h"
#include "tests/connection_dialog/dialogo_fixture.h"
#include "tests/support/maquetacion.h"

namespace ferolin::testing {
namespace {

class MaquetacionAcceso : public DialogoFixture {};

TEST_F(MaquetacionAcceso, SeLeeEnteroEnCadaPiel) {
  EscribirBases("EMPRESA / SRV01,Empresa,EMPRESA,~454D5052455341,srv01:1450\r\n");
  frmAcceso w(ctx());
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(TextosCortados(w), std::vector<std::string>{});
  for (const std::string& piel : Pieles()) {
    Vestir(w, piel);
    EXPECT_EQ(TextosCortados(w), std::vector<std::string>{}) << piel;
  }
  w.close();
}

TEST_F(MaquetacionAcceso, AlDoble) {
  if (AlDoble()) GTEST_SKIP() << "already at twice the scale";
  std::string salida;
  EXPECT_EQ(CorrerAlDoble("MaquetacionAcceso.SeLeeEnteroEnCadaPiel", salida), 0) << salida;
  EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;
}

}  // namespace
}  // namespace ferolin::testing
