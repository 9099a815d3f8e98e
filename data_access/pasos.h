#pragma once
// How every procedure of the program runs a step that may fail: the failure
// is handed to a report, and the report's answer decides. Retry runs the step
// again, Ignore goes on with the next step, any other answer leaves the
// procedure.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "data_access/contexto_datos.h"
#include "data_access/error_report.h"
#include "outside/utilidades.h"
#include "platform/ui/operator_prompt.h"

namespace ferolin {

enum class Resultado { Hecho, Omitido, Abandonado };

// The original runtime's numbers for failures that carry none of their own.
namespace err_programa {
inline constexpr long kArgumentoNoValido = 5;  // also any failure of no known kind
inline constexpr long kSinMemoria = 7;
inline constexpr long kAccesoArchivo = 75;
inline constexpr long kObjetoNoEstablecido = 91;
}  // namespace err_programa

// The name the reports give as the source of the program's own failures.
inline constexpr std::string_view kFuentePrograma = "Ferolin";

// A caught failure as the reports take it: a database failure keeps its
// number, description, source and statement; the others get the runtime's
// number (file access 75, memory 7, anything else 5) and fuente as source.
outside::ErrorInfo ErrorDe(const std::exception& e, std::string_view fuente = kFuentePrograma);
// The failure being handled; only for use inside a catch.
outside::ErrorInfo ErrorActual(std::string_view fuente = kFuentePrograma);

// Runs paso until it succeeds or the answer of reportar (ErrorInfo -> answer
// code) says otherwise.
template <class Paso, class Reportar>
Resultado CorrerPaso(Paso&& paso, Reportar&& reportar, std::string_view fuente = kFuentePrograma) {
  for (;;) {
    outside::ErrorInfo error;
    try {
      paso();
      return Resultado::Hecho;
    } catch (...) {
      error = ErrorActual(fuente);
    }
    const int respuesta = reportar(error);
    if (respuesta == ui::answer::kRetry) continue;
    return respuesta == ui::answer::kIgnore ? Resultado::Omitido : Resultado::Abandonado;
  }
}

// CorrerPaso for procedures that only ask whether to go on: false when the
// procedure must be left.
template <class Paso, class Reportar>
bool PasoSigue(Paso&& paso, Reportar&& reportar, std::string_view fuente = kFuentePrograma) {
  return CorrerPaso(std::forward<Paso>(paso), std::forward<Reportar>(reportar), fuente) !=
         Resultado::Abandonado;
}

// The program-wide error report as a step's reportar, naming rutina.
inline auto PorReporte(ContextoDatos& contexto, std::string rutina) {
  return [&contexto, rutina = std::move(rutina)](const outside::ErrorInfo& e) {
    return static_cast<int>(ReporteError(contexto, e, kBotonesReporte, rutina));
  };
}

}  // namespace ferolin
