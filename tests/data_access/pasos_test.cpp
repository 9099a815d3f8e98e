// The step runner every procedure uses, and how a caught failure becomes the
// number, description and source the reports show.

#include "data_access/pasos.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/errors.h"
#include "platform/os/codepage.h"

namespace ferolin {
namespace {

struct CasoPaso {
  const char* nombre;
  int fallas;                   // failures before the step succeeds
  std::vector<int> respuestas;  // the report's answers, in order
  Resultado esperado;
  int ejecuciones;  // times the step ran
};

// CorrerPaso runs the step and, on each throw, asks the report: a retry runs the step again,
// ignore gives Omitido, and abort, none or cancel give Abandonado; a step that succeeds is never
// reported.
TEST(Pasos, LaRespuestaDelReporteDecideSiRepetirSeguirODejar) {
  const CasoPaso casos[] = {
      {"sin falla", 0, {}, Resultado::Hecho, 1},
      {"reintentar repite hasta lograrlo",
       2,
       {ui::answer::kRetry, ui::answer::kRetry},
       Resultado::Hecho,
       3},
      {"ignorar sigue sin repetir", 5, {ui::answer::kIgnore}, Resultado::Omitido, 1},
      {"reintentar y luego ignorar",
       5,
       {ui::answer::kRetry, ui::answer::kIgnore},
       Resultado::Omitido,
       2},
      {"abortar deja", 5, {ui::answer::kAbort}, Resultado::Abandonado, 1},
      {"sin respuesta (error 0) deja", 5, {ui::answer::kNone}, Resultado::Abandonado, 1},
      {"cancelar deja", 5, {ui::answer::kCancel}, Resultado::Abandonado, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int ejecuciones = 0;
    std::size_t preguntas = 0;
    const Resultado r = CorrerPaso(
        [&] {
          // Throws on the first fallas runs and succeeds afterwards, so two failures with two
          // retries make three runs.
          if (ejecuciones++ < c.fallas) throw std::runtime_error("falla");
        },
        [&](const outside::ErrorInfo&) {
          // Fails the case if CorrerPaso asks more often than the case has answers; kAbort is then
          // returned so the loop still ends.
          EXPECT_LT(preguntas, c.respuestas.size()) << "asked once too often";
          return preguntas < c.respuestas.size() ? c.respuestas[preguntas++] : ui::answer::kAbort;
        });
    EXPECT_EQ(r, c.esperado);
    EXPECT_EQ(ejecuciones, c.ejecuciones);
    EXPECT_EQ(preguntas, c.respuestas.size());
  }
}

struct CasoError {
  const char* nombre;
  std::function<void()> lanzar;
  long numero;
  std::string descripcion;
  std::string fuente;
  std::string sentencia;
};

// A DbError keeps its own number, description, source and statement; a text-file error becomes 75,
// bad_alloc 7 with a fixed description, and any other exception or non-exception throw 5, each
// with the third argument as source.
TEST(Pasos, CadaFallaLlegaAlReporteConUnSoloNumero) {
  const CasoError casos[] = {
      {"de la base", [] { throw db::DbError(-2147217900, "sintaxis", "Proveedor", "SELEC 1"); },
       -2147217900, "sintaxis", "Proveedor", "SELEC 1"},
      {"de un archivo", [] { throw os::TextFileError("no se puede leer x.txt"); }, 75,
       "no se puede leer x.txt", "Lista", ""},
      {"sin memoria", [] { throw std::bad_alloc(); }, 7, "Memoria insuficiente", "Lista", ""},
      {"argumento no valido", [] { throw std::invalid_argument("Mid"); }, 5, "Mid", "Lista", ""},
      {"cualquier otra", [] { throw std::runtime_error("otra"); }, 5, "otra", "Lista", ""},
      {"ajena a la biblioteca", [] { throw 42; }, 5, "Error desconocido", "Lista", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    outside::ErrorInfo visto;
    const Resultado r = CorrerPaso(
        c.lanzar,
        [&](const outside::ErrorInfo& e) {
          // Copied so the failure can be checked after CorrerPaso returns.
          visto = e;
          return ui::answer::kAbort;
        },
        "Lista");
    EXPECT_EQ(r, Resultado::Abandonado);
    EXPECT_EQ(visto.number, c.numero);
    EXPECT_EQ(visto.description, c.descripcion);
    EXPECT_EQ(visto.source, c.fuente);
    EXPECT_EQ(visto.statement, c.sentencia);
  }
}

}  // namespace
}  // namespace ferolin
