#pragma once
// The program-wide error report, the error table, and the report shared with
// DB_Dll::TratamientoErrores.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data_access/contexto_datos.h"
#include "outside/utilidades.h"

namespace ferolin {

std::int16_t ReporteError(ContextoDatos& contexto, const outside::ErrorInfo& CodErr,
                          int Botones = kBotonesReporte,
                          const std::optional<std::string>& Rutina = std::nullopt);

void GrabarErrorTabla(ContextoDatos& contexto, const std::string& sentencia,
                      const std::string& proceso, long numeroError, const std::string& descripcion);

// What both reports do: the message box (the error's number and description;
// the title ends with " Aviso al operador!!! - " + marca + " ") and, once
// answered, the log line handed to registrar, which also names the statement
// that failed. Number 0 shows and writes nothing; while the context answers
// without asking, only the line is written.
std::int16_t Reportar(ContextoDatos& contexto, const outside::ErrorInfo& CodErr, int Botones,
                      const std::optional<std::string>& Rutina, char marca,
                      const std::function<void(const std::string&)>& registrar);

}  // namespace ferolin
