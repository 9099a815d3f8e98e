// The start-up's configuration reads when the configuration table cannot be
// read: one report for the first failure, the rest logged, defaults kept.

#include <gtest/gtest.h>

#include "startup/servicios.h"
#include "tests/startup/programa_motor.h"

namespace ferolin::testing {
namespace {

class ConfiguracionIlegible : public ProgramaEnCadaMotor {
 protected:
  ConfiguracionIlegible() { base->exec("ALTER TABLE TA_CONFIGURACION RENAME TO TA_CONFIG_FUERA"); }
  // The server's tables outlive the test.
  ~ConfiguracionIlegible() override {
    ctx.reset();
    base->exec("ALTER TABLE TA_CONFIG_FUERA RENAME TO TA_CONFIGURACION");
  }
};
FEROLIN_EN_CADA_MOTOR(ConfiguracionIlegible);

// Reports in a log that end with that answer (a description may span lines).
std::size_t Respuestas(const std::string& log, const std::string& palabra) {
  const std::string buscado = "Respondió : " + palabra + "\r\n";
  std::size_t n = 0;
  for (auto p = log.find(buscado); p != std::string::npos; p = log.find(buscado, p + 1)) ++n;
  return n;
}
std::size_t Reportes(const std::string& log) {
  std::size_t n = 0;
  for (auto p = log.find(" Rutina: "); p != std::string::npos; p = log.find(" Rutina: ", p + 1))
    ++n;
  return n;
}

TEST_P(ConfiguracionIlegible, ElArranqueAvisaUnaVezYRegistraElResto) {
  // The first read that fails: the data-access report of the open, then the
  // store's own report. Both answered Ignore.
  prompt.Answer(5).Answer(5);
  ASSERT_TRUE(Iniciar());
  ASSERT_EQ(prompt.prompts().size(), 2u);
  EXPECT_NE(prompt.prompts()[0].title.find("AbrirRecordset"), std::string::npos);
  EXPECT_NE(prompt.prompts()[1].title.find("- Cfg "), std::string::npos);

  // Every failed read left its lines: the first with the operator's answer,
  // the later ones abandoned without asking.
  const std::string programa = LogPrograma();
  const std::string datos = LogDatos();
  EXPECT_GT(Reportes(programa), 20u);
  EXPECT_EQ(Reportes(datos), Reportes(programa));
  for (const std::string& log : {programa, datos}) {
    EXPECT_EQ(Respuestas(log, "Ignorar"), 1u);
    EXPECT_LT(log.find("Respondió : Ignorar"), log.find("Respondió : Abortar"));
    EXPECT_EQ(Respuestas(log, "Abortar"), Reportes(log) - 1);
  }

  // Keys take their defaults and the run goes on to its access-log row.
  const auto& c = ctx->configuracion;
  EXPECT_TRUE(c.cargada);
  EXPECT_EQ(c.Top_Default, "1000");
  EXPECT_EQ(c.CONDIVAEMPRESA, 1);
  EXPECT_TRUE(c.ModuloOrdenDeTrabajo);
  EXPECT_FALSE(c.UsaConsultaLike);
  EXPECT_EQ(ctx->gColorFondoEdicion, 0xFFFF00u);
  EXPECT_EQ(c.UnidadNegocio, "   1");
  EXPECT_GT(ctx->gIdAcceso, 0);

  // Past the start-up a failing read is asked about again.
  prompt.Answer(3).Answer(3);
  std::string aux;
  EXPECT_EQ(Cfg(*ctx, "TopConsArt", aux), "");
  EXPECT_EQ(prompt.prompts().size(), 4u);
}

TEST_P(ConfiguracionIlegible, LaCargaSolaTambienAvisaUnaVez) {
  Conectar();
  prompt.Answer(3).Answer(3);  // Abort: the first key also takes its default
  CargarConfiguracion(*ctx, base->folderWithSlash());
  EXPECT_EQ(prompt.prompts().size(), 2u);
  EXPECT_FALSE(ctx->configuracion.MostrarStockenConsultas);
  EXPECT_EQ(ctx->configuracion.Top_Default, "1000");
  const std::string log = LogPrograma();
  EXPECT_GT(Reportes(log), 20u);
  EXPECT_EQ(Respuestas(log, "Abortar"), Reportes(log));
}

}  // namespace
}  // namespace ferolin::testing
