#pragma once
// The window's procedures run their steps under the companion library's
// error handler: answer 4 runs the failing step again, 5 goes on with the
// next step, any other answer leaves the procedure.

#include <functional>
#include <string>

#include "data_access/pasos.h"
#include "outside/utilidades.h"

namespace ferolin {

// Returns true when the procedure goes on with its next step, false when it
// must be left. With saltarArgumentoInvalido, a step that fails on an invalid
// argument is passed over without a report.
bool EjecutarPaso(outside::Utilidades& utilidades, const std::string& procedimiento,
                  const std::function<void()>& paso, bool saltarArgumentoInvalido = false);
// The same, the failure reported by `manejar` (ManejarError's answers).
bool EjecutarPaso(const std::function<int(const outside::ErrorInfo&)>& manejar,
                  const std::function<void()>& paso, bool saltarArgumentoInvalido = false);

}  // namespace ferolin
