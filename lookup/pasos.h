#pragma once
// How the lookup windows run their steps: under the program's error report
// (retry runs the step again, ignore goes on, any other answer leaves) or
// under continue-on-error (a failing step is skipped).

#include <exception>
#include <string>
#include <utility>

#include "data_access/contexto_datos.h"
#include "data_access/pasos.h"

namespace ferolin::consulta {

// True to go on with the next step, false to leave the procedure.
template <typename F>
bool ConReporte(ContextoDatos& ctx, const std::string& rutina, F&& paso) {
  return PasoSigue(std::forward<F>(paso), PorReporte(ctx, rutina), "Lib_Consultas");
}

// The step is skipped when it fails, as the continue-on-error procedures do.
template <typename F>
void Omitible(F&& paso) {
  try {
    paso();
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the rule of these steps
  }
}

}  // namespace ferolin::consulta
