// The demo rows fit the schema of every engine: what the embedded demo holds,
// the server's tables take, keys and length limits included.

#include <gtest/gtest.h>

#include "tests/support/motor.h"

namespace ferolin::testing {
namespace {

class DatosDemo : public EnCadaMotor {
 protected:
  DatosDemo() : EnCadaMotor(BaseDePrueba::Datos::Demo) {}
};
FEROLIN_EN_CADA_MOTOR(DatosDemo);

TEST_P(DatosDemo, LasTablasDeLaDemoTienenLasMismasFilasEnCadaMotor) {
  const char* const consultas[] = {
      "SELECT COUNT(*) FROM MA_CUENTAS",
      "SELECT COUNT(*) FROM VT_CLIENTES",
      "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'",
      "SELECT COUNT(*) FROM TA_USUARIOS",
  };
  auto embebida = BaseDePrueba::Crear(Motor::Sqlite, BaseDePrueba::Datos::Demo);
  for (const char* sql : consultas) {
    const std::string esperado = embebida->scalar(sql);
    EXPECT_NE(esperado, "0") << sql;
    EXPECT_EQ(base->scalar(sql), esperado) << sql;
  }
  // Accented text arrives as written.
  EXPECT_EQ(
      base->scalar("SELECT COUNT(*) FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE '%Álvarez%'"),
      embebida->scalar("SELECT COUNT(*) FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE '%Álvarez%'"));
}

}  // namespace
}  // namespace ferolin::testing
