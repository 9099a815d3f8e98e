/*
 * Turns an import file's raw bytes into lines, splits each line into a code and a comment, and
 * words the warning for a file that is not text.
 */
#include "main_window/importacion.h"

#include "platform/os/codepage.h"

namespace ferolin {

std::optional<LineaImportada> SepararLinea(std::string_view linea) {
  std::size_t pos = linea.find(',');
  // A comma anywhere wins over an earlier semicolon: "A;b,c" splits at the comma into "A;b" and
  // "c".
  if (pos == std::string_view::npos) pos = linea.find(';');
  if (pos == std::string_view::npos) pos = linea.find('\t');
  if (pos == std::string_view::npos) return std::nullopt;
  return LineaImportada{std::string(linea.substr(0, pos)), std::string(linea.substr(pos + 1))};
}

std::optional<std::vector<std::string>> LineasImportacion(std::string_view bytes) {
  const std::optional<std::string> texto = os::DecodeImportText(bytes);
  // Undecodable bytes give nullopt, which CmdBuscar_Click reports once with AvisoArchivoNoEsTexto
  // instead of loading any line.
  if (!texto) return std::nullopt;
  return os::SplitLines(*texto);
}

std::string AvisoArchivoNoEsTexto(const std::string& archivo) {
  return "El archivo " + archivo +
         " no es un archivo de texto: no se cargó ninguna línea.\r\nElija un archivo con el "
         "Codigo y los comentarios separados por coma, punto y coma o tab.";
}

}  // namespace ferolin
