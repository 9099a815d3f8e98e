// The access-log row of each run on each engine: the exit time reaches the
// run's own row whoever else writes to the log, whatever the user is called.

#include <gtest/gtest.h>

#include "startup/servicios.h"
#include "tests/startup/programa_motor.h"

namespace ferolin::testing {
namespace {

class RegistroEnCadaMotor : public ProgramaEnCadaMotor {
 protected:
  ~RegistroEnCadaMotor() override {
    ctx.reset();
    // The server's tables outlive the test.
    if (motor() == Motor::Postgres) {
      base->exec(
          "DROP TRIGGER IF EXISTS prueba_acceso ON Control_Acceso; "
          "DROP FUNCTION IF EXISTS prueba_acceso()");
    }
  }

  // A trigger on every row written to the log, in each engine's own
  // dialect: `sqlite` is what follows the table's name, `postgres` the body.
  void Disparador(const std::string& momento, const std::string& sqlite,
                  const std::string& postgres) {
    if (motor() == Motor::Sqlite) {
      base->exec("CREATE TRIGGER prueba_acceso " + momento + " INSERT ON Control_Acceso " + sqlite);
    } else {
      base->exec("CREATE FUNCTION prueba_acceso() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " +
                 postgres + " RETURN NULL; END $$");
      base->exec("CREATE TRIGGER prueba_acceso " + momento +
                 " INSERT ON Control_Acceso FOR EACH ROW EXECUTE FUNCTION prueba_acceso()");
    }
  }

  // (ID, Tarea, whether EGRESO is written), in ID order.
  std::vector<std::tuple<long, std::string, bool>> Filas() const {
    std::vector<std::tuple<long, std::string, bool>> v;
    for (const auto& f : base->query("SELECT ID, Tarea, Egreso FROM Control_Acceso ORDER BY ID"))
      v.emplace_back(std::stol(*f[0]), f[1].value_or("<null>"), f[2].has_value());
    return v;
  }
};
FEROLIN_EN_CADA_MOTOR(RegistroEnCadaMotor);

TEST_P(RegistroEnCadaMotor, DosCopiasEnElMismoMinutoCierranCadaUnaSuFila) {
  Conectar();
  RegistrarIngreso(*ctx, "");
  ContextoPrograma otra(prompt, base->folderWithSlash(), "ferolin");
  {
    DB_Dll& g = otra.gDB();
    g.gServidor = base->servidor();
    g.gDBName = base->baseDeDatos();
    g.gUsuario = base->usuario();
    g.gUserPassWord = base->clave();
    g.OpenServerADODB(false, 3, "", true, true);
    ASSERT_TRUE(g.gOpenFlag);
  }
  RegistrarIngreso(otra, "");
  const long primera = ctx->gIdAcceso;
  const long segunda = otra.gIdAcceso;
  ASSERT_GT(primera, 0);
  ASSERT_GT(segunda, primera);

  FinalizarPrograma(*ctx);
  auto filas = Filas();
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[0], std::make_tuple(primera, std::string(""), true));
  EXPECT_EQ(filas[1], std::make_tuple(segunda, std::string(""), false));
  FinalizarPrograma(otra);
  EXPECT_TRUE(std::get<2>(Filas()[1]));
  EXPECT_TRUE(prompt.prompts().empty());
}

// Another copy's row that lands right after this run's insert, with the same
// machine, user, program and minute, is not taken for this run's row.
TEST_P(RegistroEnCadaMotor, LaFilaDeOtraCopiaEscritaAlMismoTiempoNoSeConfunde) {
  const std::string copia =
      "INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, Ingreso, NombreUsuario) "
      "VALUES (NEW.Maquina, NEW.Usuario, NEW.Formulario, 'OTRA COPIA', NEW.Ingreso, "
      "NEW.NombreUsuario);";
  Disparador("AFTER", "WHEN NEW.Tarea IS NOT 'OTRA COPIA' BEGIN " + copia + " END;",
             "IF NEW.Tarea IS DISTINCT FROM 'OTRA COPIA' THEN " + copia + " END IF;");
  Conectar();
  RegistrarIngreso(*ctx, "");
  FinalizarPrograma(*ctx);
  const auto filas = Filas();
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(std::get<1>(filas[0]), "");
  EXPECT_TRUE(std::get<2>(filas[0]));
  EXPECT_EQ(std::get<1>(filas[1]), "OTRA COPIA");
  EXPECT_FALSE(std::get<2>(filas[1]));
}

TEST_P(RegistroEnCadaMotor, UnUsuarioLlamadoNullTambienTieneSalida) {
  Conectar();
  ctx->gDB().gUsuario = "null";
  RegistrarIngreso(*ctx, "");
  ASSERT_GT(ctx->gIdAcceso, 0);
  FinalizarPrograma(*ctx);
  const auto filas =
      base->query("SELECT Usuario, NombreUsuario, Egreso FROM Control_Acceso ORDER BY ID");
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_FALSE(filas[0][0].has_value());  // stored as Null, as the statement builder writes it
  EXPECT_FALSE(filas[0][1].has_value());
  EXPECT_TRUE(filas[0][2].has_value());
  EXPECT_TRUE(prompt.prompts().empty());
}

TEST_P(RegistroEnCadaMotor, UnaFilaDeIngresoRechazadaSeAvisaYSeAnota) {
  Disparador("BEFORE", "BEGIN SELECT RAISE(ABORT, 'ingreso bloqueado'); END;",
             "RAISE EXCEPTION 'ingreso bloqueado';");
  Conectar();
  prompt.Answer(1);
  RegistrarIngreso(*ctx, "");
  EXPECT_EQ(ctx->gIdAcceso, 0);
  ASSERT_EQ(prompt.prompts().size(), 1u);
  EXPECT_NE(prompt.prompts()[0].text.find("ingreso bloqueado"), std::string::npos)
      << prompt.prompts()[0].text;
  EXPECT_EQ(prompt.prompts()[0].title, "Aviso al Operador!");
  EXPECT_EQ(prompt.prompts()[0].style, 16);
  EXPECT_EQ(base->scalar("SELECT COUNT(*) FROM Control_Acceso"), "0");
  const auto aux = base->query("SELECT sql FROM AUX_ERR");
  ASSERT_EQ(aux.size(), 1u);
  EXPECT_NE(aux[0][0].value_or("").find("INSERT INTO Control_Acceso"), std::string::npos);
  FinalizarPrograma(*ctx);  // no row of its own: nothing to close, nothing to tell
  EXPECT_EQ(prompt.prompts().size(), 1u);
}

}  // namespace
}  // namespace ferolin::testing
