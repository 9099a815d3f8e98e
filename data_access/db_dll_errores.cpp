// DB_Dll: the data-access error report.

#include "data_access/db_dll.h"
#include "data_access/error_report.h"
#include "data_access/registro_errores.h"

namespace ferolin {

// Logs to gLogErr or, when that is empty, to KVERR.LOG in the program folder, adding '/' when
// needed, e.g. "/opt/app" gives "/opt/app/KVERR.LOG" and an empty folder gives "/KVERR.LOG".
// Reportar's answer is returned to the caller's step.
std::int16_t DB_Dll::TratamientoErrores(const outside::ErrorInfo& CodErr, int Botones,
                                        const std::optional<std::string>& Rutina) {
  std::string archivo = gLogErr;
  if (archivo.empty()) {
    archivo = contexto_.carpetaPrograma;
    if (archivo.empty() || archivo.back() != '/') archivo += "/";
    archivo += "KVERR.LOG";
  }
  return Reportar(contexto_, CodErr, Botones, Rutina, '5',
                  [&](const std::string& linea) { ArchivoRegistro(archivo).Escribir(linea); });
}

}  // namespace ferolin
