/*
 * Formats report lines and dates and appends lines to the log file: Reportar builds a line with
 * LineaRegistro from Ahora's time and hands it to ArchivoRegistro::Escribir.
 */
#include "data_access/registro_errores.h"

#include <cstdio>

#include "platform/os/codepage.h"

namespace ferolin {

std::string PalabraRespuesta(int respuesta) {
  switch (respuesta) {
    case 2:
      return "Cancelar";
    case 3:
      return "Abortar";
    case 4:
      return "Reintentar";
    case 5:
      return "Ignorar";
    case 6:
      return "Sí";
    case 7:
      return "No";
    default:
      return "";
  }
}

std::string LineaRegistro(const std::tm& momento, const std::optional<std::string>& rutina,
                          const std::string& mensaje, int respuesta, const std::string& sentencia) {
  char fecha[32];
  std::strftime(fecha, sizeof fecha, "%m-%d-%Y %H:%M:%S", &momento);
  // With rutina "Carga" the line reads "... Rutina: - Carga Mensaje ..."; without one, two blanks
  // stand between "Rutina:" and "Mensaje".
  const std::string parteRutina = rutina ? "- " + *rutina : "";
  // One report is one line, whatever the server's message or the statement hold.
  std::string texto = mensaje + (sentencia.empty() ? "" : " [" + sentencia + "]");
  for (char& c : texto) {
    // DEL (0x7F) is blanked too, while bytes of 0x80 and above, UTF-8 letters included, pass
    // untouched because the cast makes them large.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return std::string(fecha) + " Rutina: " + parteRutina + " Mensaje " + texto +
         " Respondió : " + PalabraRespuesta(respuesta);
}

std::string FechaHoraCorta(const std::tm& momento) {
  char texto[32];
  std::strftime(texto, sizeof texto, "%d/%m/%y %H:%M", &momento);
  return texto;
}

std::tm Ahora() {
  const std::time_t t = std::time(nullptr);
  std::tm m{};
  localtime_r(&t, &m);
  return m;
}

ArchivoRegistro::ArchivoRegistro(const std::string& ruta)
    : archivo_(ruta, std::ios::binary | std::ios::app) {}

void ArchivoRegistro::Escribir(const std::string& lineaUtf8) {
  if (!archivo_) return;
  archivo_ << os::Utf8ToCp1252(lineaUtf8) << "\r\n";
  // Flushed after each line so every report reaches the disk before the operator's answer is
  // returned.
  archivo_.flush();
}

}  // namespace ferolin
