/*
 * Binds a procedure's name into Utilidades::ManejarError, then runs the step through PasoSigue
 * with that handler, the step first wrapped when invalid-argument failures are to be passed over.
 */
#include "main_window/manejo_errores.h"

#include <stdexcept>

namespace ferolin {

bool EjecutarPaso(outside::Utilidades& utilidades, const std::string& procedimiento,
                  const std::function<void()>& paso, bool saltarArgumentoInvalido) {
  return EjecutarPaso(
      [&](const outside::ErrorInfo& e) { return utilidades.ManejarError(e, procedimiento); }, paso,
      saltarArgumentoInvalido);
}

bool EjecutarPaso(const std::function<int(const outside::ErrorInfo&)>& manejar,
                  const std::function<void()>& paso, bool saltarArgumentoInvalido) {
  if (!saltarArgumentoInvalido) return PasoSigue(paso, manejar);
  // Only std::invalid_argument is swallowed here; any other exception still reaches PasoSigue and
  // the handler.
  return PasoSigue(
      [&] {
        try {
          paso();
        } catch (const std::invalid_argument&) {  // NOLINT(bugprone-empty-catch): passed over
        }
      },
      manejar);
}

}  // namespace ferolin
