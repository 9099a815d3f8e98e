// Statement lists run as one script inside one transaction, on every
// engine: kept all or none, the failure logged and told as the caller asked.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data_access/db_dll.h"
#include "data_access/operaciones_conexion.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/ui/operator_prompt.h"
#include "startup/servicios.h"
#include "tests/startup/programa_motor.h"

namespace ferolin::testing {
namespace {

// The key and name are spliced between quotes without escaping, so a caller writes "''" for a
// quote, as "it''s two" does.
std::string Menu(const std::string& clave, const std::string& nombre) {
  return "INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('" + clave + "', 'FEROLIN', '" +
         nombre + "')";
}

// Every test starts with gDB already open through Conectar. The server database persists between
// tests, so anything a test moves must be put back.
class Script : public ProgramaEnCadaMotor {
 protected:
  Script() { Conectar(); }
  ~Script() override {
    if (!tablaDeErroresApartada) return;
    // The server outlives the test: the table goes back to its place.
    try {
      base->exec("ALTER TABLE AUX_ERR_APARTADA RENAME TO AUX_ERR");
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }

  // The TA_MENU keys in key order, with NULL shown as "<null>". Used to prove that no row of a
  // failed script remained.
  std::vector<std::string> Claves() const {
    std::vector<std::string> claves;
    for (const auto& fila : base->query("SELECT Clave FROM TA_MENU ORDER BY Clave")) {
      claves.push_back(fila[0].value_or("<null>"));
    }
    return claves;
  }

  // Set right after AUX_ERR is renamed, so the destructor undoes only a rename that actually
  // happened.
  bool tablaDeErroresApartada = false;
};
FEROLIN_EN_CADA_MOTOR(Script);

// Blank entries are dropped. The echoed text is a fixed "BEGIN TRANSACTION " with three "\r", then
// each statement followed by "\r". The doubled quote is stored as one quote, and the commit leaves
// the transaction level at 0.
TEST_P(Script, UnScriptSinFallasSeConfirmaEntero) {
  const ResultadoScript r =
      GActualizarDatoScript(*ctx, {"", Menu("1", "uno"), "  ", Menu("2", "it''s two"), ""});
  EXPECT_FALSE(r.Fallo);
  EXPECT_EQ(r.CodigoError, 0);
  EXPECT_EQ(r.TextoEjecutado,
            "BEGIN TRANSACTION \r\r\r" + Menu("1", "uno") + "\r" + Menu("2", "it''s two") + "\r");
  EXPECT_EQ(base->query("SELECT Clave, Nombre FROM TA_MENU ORDER BY Clave"),
            (std::vector<BaseDePrueba::Row>{{"1", "uno"}, {"2", "it's two"}}));
  EXPECT_EQ(base->scalar("SELECT COUNT(*) FROM AUX_ERR"), "0");
  EXPECT_TRUE(prompt.prompts().empty());
  EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);
}

// Once the blanks are dropped no statement is left, so nothing is sent and the echo is "", not
// even the transaction header.
TEST_P(Script, SoloBlancosNoEnviaNada) {
  const ResultadoScript r = GActualizarDatoScript(*ctx, {"", "   ", ""});
  EXPECT_FALSE(r.Fallo);
  EXPECT_EQ(r.TextoEjecutado, "");
  EXPECT_TRUE(prompt.prompts().empty());
}

// A later statement fails: nothing of the earlier ones stays, the failure is
// recorded in AUX_ERR and told to the operator unless tolerated, and the
// connection is out of the script's transaction.
TEST_P(Script, UnaSentenciaQueFallaNoDejaNadaDeLasAnteriores) {
  // The failing second statement, whether duplicate keys are tolerated, whether a message may be
  // shown, the expected native code, and whether the operator is asked.
  struct Caso {
    const char* nombre;
    std::string segunda;
    bool ignorarDuplicados;
    bool mostrar;
    long codigo;
    bool avisa;
  };
  // Tolerating duplicates affects only the 2627 cases; the too-long value is still told even with
  // the flag set. Turning messages off silences the duplicate but still records it.
  const Caso casos[] = {
      {"clave repetida, avisada", Menu("1", "otra"), false, true, 2627, true},
      {"clave repetida, tolerada", Menu("1", "otra"), true, true, 2627, false},
      {"clave repetida, sin mensaje", Menu("1", "otra"), false, false, 2627, false},
      {"valor demasiado largo", Menu("2", std::string(150, 'n')), true, true, 8152, true},
      {"tabla inexistente", "INSERT INTO NO_EXISTE (A) VALUES (1)", false, true, 208, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The cases share one fixture, so prompts, menu rows and logged errors are cleared before each
    // one.
    prompt.clear();
    base->exec("DELETE FROM TA_MENU");
    base->exec("DELETE FROM AUX_ERR");
    // A reply is scripted only where a prompt is expected; the size check below catches any other
    // prompt.
    if (c.avisa) prompt.Answer(ui::answer::kOk);
    const ResultadoScript r = GActualizarDatoScript(*ctx, {"", Menu("1", "uno"), " ", c.segunda},
                                                    c.ignorarDuplicados, false, c.mostrar);
    EXPECT_TRUE(r.Fallo);
    EXPECT_EQ(r.CodigoError, c.codigo);
    EXPECT_EQ(r.TextoEjecutado,
              "BEGIN TRANSACTION \r\r\r" + Menu("1", "uno") + "\r" + c.segunda + "\r");
    EXPECT_TRUE(Claves().empty());
    const auto aux = base->query("SELECT Proceso, Error, sql FROM AUX_ERR");
    ASSERT_EQ(aux.size(), 1u);
    EXPECT_EQ(aux[0][0], "ferolin");
    EXPECT_EQ(aux[0][1], std::to_string(c.codigo));
    EXPECT_EQ(aux[0][2], r.TextoEjecutado);
    ASSERT_FALSE(r.MensajeError.empty());
    // A tolerated duplicate still fails the script and fills MensajeError, but not in the "code :
    // description" form.
    if (c.ignorarDuplicados && c.codigo == 2627) {
      EXPECT_EQ(r.MensajeError.find("2627 : "), std::string::npos) << r.MensajeError;
    } else {
      // One error: its native code, " : ", its description and a line end.
      EXPECT_EQ(r.MensajeError.rfind(std::to_string(c.codigo) + " : ", 0), 0u) << r.MensajeError;
      EXPECT_EQ(r.MensajeError.substr(r.MensajeError.size() - 2), "\r\n");
    }
    ASSERT_EQ(prompt.prompts().size(), c.avisa ? 1u : 0u);
    if (c.avisa) {
      const RecordedPrompt& p = prompt.prompts()[0];
      EXPECT_EQ(p.text, r.MensajeError);
      EXPECT_EQ(p.title, "Aviso al Operador!");
      EXPECT_EQ(p.icon, ui::icon::kCritical);
      EXPECT_EQ(p.buttons, ui::buttons::kOk);
    }
    EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);
    // A later script must commit normally, which shows the failed one left the connection usable
    // and outside any transaction.
    const ResultadoScript despues = GActualizarDatoScript(*ctx, {Menu("9", "despues")});
    EXPECT_FALSE(despues.Fallo) << despues.MensajeError;
    EXPECT_EQ(Claves(), std::vector<std::string>{"9"});
  }
}

// A provider that answers the script with several errors at once, as SQL
// Server does; everything else reaches the real connection.
class VariosErrores : public ConexionDirecta {
 public:
  using ConexionDirecta::ConexionDirecta;
  // Statements without "FALLA" reach the real connection. The failing one first runs a real
  // insert, so a commit would leave key "1" behind, then loads three errors and throws.
  std::unique_ptr<db::Recordset> Execute(const std::string& sql, long* afectadas) override {
    enviadas.push_back(sql);
    if (sql.find("FALLA") == std::string::npos) return ConexionDirecta::Execute(sql, afectadas);
    ConexionDirecta::Execute(Menu("1", "antes de fallar"), afectadas);
    Errors().Add({"23000", db::err::kIntegrity, 2627, "primero", "prov"});
    Errors().Add({"23000", db::err::kIntegrity, 547, "segundo", "prov"});
    Errors().Add({"01000", db::err::kIntegrity, 3621, "se cancelo la instruccion", "prov"});
    throw db::DbError(db::err::kIntegrity, "primero");
  }
  std::vector<std::string> enviadas;
};

TEST_P(Script, VariosErroresListaTodosMenosElUltimo) {
  auto proveedor = std::make_unique<VariosErrores>(ctx->gDB().gCnn());
  VariosErrores& p = *proveedor;
  ctx->gDB().UsarOperaciones(std::move(proveedor));
  prompt.Answer(ui::answer::kOk);
  const ResultadoScript r = GActualizarDatoScript(*ctx, {"FALLA"}, false, true);
  EXPECT_TRUE(r.Fallo);
  EXPECT_EQ(r.CodigoError, 2627);
  // The message lists the first two errors only, leaving out the last (3621). The reported code is
  // the first error's.
  EXPECT_EQ(r.MensajeError, "2627 : primero\r\n547 : segundo\r\n");
  ASSERT_EQ(prompt.prompts().size(), 1u);
  EXPECT_EQ(prompt.prompts()[0].text, r.MensajeError);
  // What ran before the failure is undone with the script, never committed.
  EXPECT_TRUE(Claves().empty());
  EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);
  // No statement the provider received may contain COMMIT, so the insert made before the failure
  // was rolled back, not committed.
  for (const auto& s : p.enviadas) EXPECT_EQ(s.find("COMMIT"), std::string::npos) << s;
}

// With AUX_ERR renamed away the failure cannot be recorded, yet the script is still rolled back
// and told to the operator once.
TEST_P(Script, SinTablaDeErroresIgualDeshaceYAvisa) {
  // The flag is set straight after the rename, so even if a later assertion fails the destructor
  // puts the table back.
  base->exec("ALTER TABLE AUX_ERR RENAME TO AUX_ERR_APARTADA");
  tablaDeErroresApartada = true;
  prompt.Answer(ui::answer::kOk);
  const ResultadoScript r =
      GActualizarDatoScript(*ctx, {Menu("1", "uno"), "INSERT INTO NO_EXISTE (X) VALUES (1)"});
  EXPECT_TRUE(r.Fallo);
  EXPECT_TRUE(Claves().empty());
  EXPECT_EQ(prompt.prompts().size(), 1u);
  EXPECT_EQ(ctx->gDB().gCnn().TransactionLevel(), 0);
}

}  // namespace
}  // namespace ferolin::testing
