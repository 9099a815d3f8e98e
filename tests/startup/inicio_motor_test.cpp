// The start-up on the database of each engine: the main connection from the
// launch string, the statistics connection with its fixed log-in on the same
// server, the time-out it supplies and the access-log row.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data_access/db_dll.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "startup/servicios.h"
#include "tests/startup/programa_motor.h"
#include "tests/support/pg_fixture.h"

namespace ferolin::testing {
namespace {

std::string Consulta(db::Connection& cn, const std::string& sql) {
  auto rs = cn.Execute(sql);
  return rs->Eof() ? "<no row>" : rs->Fields(std::size_t{0}).Text();
}

class ArranqueEnCadaMotor : public ProgramaEnCadaMotor {
 protected:
  ~ArranqueEnCadaMotor() override {
    if (!rolTocado_) return;
    try {
      PgExec(PgBase::Principal, "ALTER ROLE \"" + ReadPgServer().statsUser + "\" LOGIN");
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }

  bool Embebida() const { return motor() == Motor::Sqlite; }

  // Makes the statistics database unreachable, or reachable again: its file
  // set aside on the embedded engine, its log-in refused on the server.
  void Estadisticas(bool accesibles) {
    if (Embebida()) {
      const auto datos = base->folder() / "datos";
      std::filesystem::rename(datos / (accesibles ? "aparte.db" : "KV_ESTADISTICAS.db"),
                              datos / (accesibles ? "KV_ESTADISTICAS.db" : "aparte.db"));
      return;
    }
    rolTocado_ = true;
    PgExec(PgBase::Principal,
           "ALTER ROLE \"" + ReadPgServer().statsUser + "\" " + (accesibles ? "LOGIN" : "NOLOGIN"));
  }

 private:
  bool rolTocado_ = false;
};
FEROLIN_EN_CADA_MOTOR(ArranqueEnCadaMotor);

TEST_P(ArranqueEnCadaMotor, AbreLaBaseYLasEstadisticasEnElMismoServidor) {
  const auto estadisticas = BaseDePrueba::Cual::Estadisticas;
  struct Caso {
    std::optional<std::string> timeOut;  // stored key TimeOut
    bool estadisticasAccesibles;
    int esperado;
  };
  const Caso casos[] = {
      {std::nullopt, true, 360}, {"90", true, 90}, {"0", true, 360}, {"90", false, 360}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.timeOut.value_or("<none>") + (c.estadisticasAccesibles ? "" : " refused"));
    base->exec("DELETE FROM TA_CONFIGURACION", estadisticas);
    base->exec("DELETE FROM Control_Acceso");
    if (c.timeOut) {
      base->exec(
          "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('BaseDeDatos', 'TIMEOUT', '" +
              *c.timeOut + "')",
          estadisticas);
    }
    if (!c.estadisticasAccesibles) Estadisticas(false);
    NuevoContexto();
    std::string cadena;
    ASSERT_TRUE(IniciarPrograma(*ctx, true, Linea(), cadena, 3));
    EXPECT_TRUE(prompt.prompts().empty()) << prompt.prompts().front().text;

    DB_Dll& est = ctx->gDBEstadisticas();
    EXPECT_EQ(est.gOpenFlag, c.estadisticasAccesibles);
    EXPECT_EQ(ctx->gTimeOut, c.esperado);
    EXPECT_EQ(ctx->gDB().gCnn().CommandTimeout(), c.esperado);
    if (c.estadisticasAccesibles) {
      EXPECT_EQ(est.gConnString, "PROVIDER=SQLOLEDB;Server=" + base->servidor() +
                                     ";Database =KV_ESTADISTICAS;UId=KV_ESTADISTICAS;Pwd="
                                     "QT_MIRANDOLESCA;");
      if (!Embebida()) {
        EXPECT_EQ(Consulta(est.gCnn(), "SELECT current_user || '@' || current_database()"),
                  "KV_ESTADISTICAS@KV_ESTADISTICAS");
      }
    }
    // A missing or zero key is written back as "0", which keeps meaning the default.
    if (c.estadisticasAccesibles && c.timeOut.value_or("0") == "0") {
      EXPECT_EQ(
          base->query("SELECT GRUPO, upper(CLAVE), VALOR FROM TA_CONFIGURACION", estadisticas),
          (std::vector<BaseDePrueba::Row>{{"BaseDeDatos", "TIMEOUT", "0"}}));
    }
    EXPECT_EQ(base->scalar("SELECT count(*) FROM Control_Acceso WHERE Usuario = '" +
                           base->usuario() + "' AND Egreso IS NULL"),
              "1");
    // The main connection reads what others have not committed yet.
    db::Connection& cn = ctx->gDB().gCnn();
    EXPECT_EQ(cn.IsolationLevel(), db::isolation::kReadUncommitted);
    if (!Embebida()) {
      cn.BeginTrans();
      EXPECT_EQ(Consulta(cn, "SHOW transaction_isolation"), "read uncommitted");
      cn.RollbackTrans();
    }
    // Opening the statistics again closes the earlier session first.
    if (c.estadisticasAccesibles) {
      const std::string sesion = Embebida() ? "" : Consulta(est.gCnn(), "SELECT pg_backend_pid()");
      AbrirEstadisticas(*ctx);
      EXPECT_TRUE(est.gOpenFlag);
      EXPECT_EQ(Consulta(est.gCnn(), "SELECT COUNT(*) FROM TA_CONFIGURACION"), "1");
      if (!Embebida()) {
        EXPECT_NE(Consulta(est.gCnn(), "SELECT pg_backend_pid()"), sesion);
        // The server notes the end of a session a moment after the client left.
        std::string sesiones;
        for (int i = 0; i < 100 && sesiones != "1"; ++i) {
          if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          sesiones = PgQuery(PgBase::Estadisticas,
                             "SELECT count(*) FROM pg_stat_activity WHERE usename = "
                             "'KV_ESTADISTICAS'")[0][0];
        }
        EXPECT_EQ(sesiones, "1");
      }
    }
    ctx.reset();
    if (!c.estadisticasAccesibles) Estadisticas(true);
  }
}

}  // namespace
}  // namespace ferolin::testing
