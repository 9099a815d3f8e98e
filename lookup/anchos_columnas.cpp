/*
 * Keeps per-table column widths in a comma-separated file in a given folder, one line per table: a
 * quoted table name, then a quoted list of widths, each ended by '|'. LeerAnchos returns one
 * table's widths. GrabarAnchos rewrites the file with that table's line replaced by a new one,
 * written last.
 */
#include "lookup/anchos_columnas.h"
#include "data_access/texto.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "lookup/sentencias.h"
#include "platform/os/codepage.h"

namespace ferolin::consulta {
namespace {

// One field of a comma-separated line: quoted (quotes end it) or bare.
bool Campo(const std::string& linea, std::size_t& pos, std::string& out) {
  while (pos < linea.size() && linea[pos] == ' ') ++pos;
  out.clear();
  if (pos < linea.size() && linea[pos] == '"') {
    std::size_t fin = linea.find('"', pos + 1);
    // A quoted field with no closing quote is the only case that fails; quotes inside a field are
    // not escaped, so the first one ends it.
    if (fin == std::string::npos) return false;
    out = linea.substr(pos + 1, fin - pos - 1);
    pos = fin + 1;
    while (pos < linea.size() && linea[pos] == ' ') ++pos;
  } else {
    std::size_t fin = linea.find(',', pos);
    out = texto::Recortar(
        linea.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos));
    pos = fin == std::string::npos ? linea.size() : fin;
  }
  if (pos < linea.size() && linea[pos] == ',') ++pos;
  return true;
}

std::string Ruta(const std::string& carpeta, const char* nombre) {
  std::string c = carpeta;
  // An empty folder gives the bare file name, taken relative to the working directory.
  if (!c.empty() && c.back() != '/' && c.back() != '\\') c += '/';
  return c + nombre;
}

}  // namespace

bool PartirLinea(const std::string& linea, std::string& tabla, std::string& anchos) {
  std::size_t pos = 0;
  if (!Campo(linea, pos, tabla)) return false;
  return Campo(linea, pos, anchos);
}

std::vector<std::string> LeerAnchos(const std::string& carpeta, const std::string& tabla) {
  std::string ruta = Ruta(carpeta, kArchivoAnchos);
  std::vector<std::string> anchos;
  if (!std::filesystem::exists(ruta)) return anchos;
  for (const auto& linea : os::ReadTextLines(ruta)) {
    if (texto::Recortar(linea).empty()) continue;
    std::string t, a;
    // A malformed line ends the reading; what the lines before it gave stays.
    if (!PartirLinea(linea, t, a)) break;
    // Table names match with ASCII case ignored; later lines for the same table overwrite the
    // widths position by position.
    if (!texto::IgualSinCaso(t, tabla)) continue;
    // One pass over the line, however many widths it holds.
    std::size_t i = 0;
    // Only text followed by '|' counts: "10|20|" gives {"10","20"}, and anything after the last
    // '|' is dropped.
    for (std::size_t desde = 0, p; (p = a.find('|', desde)) != std::string::npos;
         desde = p + 1, ++i) {
      if (i < anchos.size()) {
        anchos[i].assign(a, desde, p - desde);
      } else {
        anchos.emplace_back(a, desde, p - desde);
      }
    }
  }
  return anchos;
}

void GrabarAnchos(const std::string& carpeta, const std::string& tabla,
                  const std::vector<std::string>& anchos) {
  std::string ruta = Ruta(carpeta, kArchivoAnchos);
  std::string aux = Ruta(carpeta, kArchivoAnchosAux);
  std::string contenido;
  if (std::filesystem::exists(ruta)) {
    for (const auto& linea : os::ReadTextLines(ruta)) {
      std::string t, a;
      // A malformed line would stop every later reading short of the line
      // written here: it is not copied.
      if (!PartirLinea(linea, t, a) || texto::IgualSinCaso(t, tabla)) continue;
      contenido += os::Utf8ToCp1252(linea) + "\r\n";
    }
  }
  std::string nueva = "\"" + tabla + "\",\"";
  for (const auto& w : anchos) nueva += w + "|";
  nueva += "\"";
  contenido += os::Utf8ToCp1252(nueva) + "\r\n";
  {
    std::ofstream out(aux, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("No se puede escribir " + aux);
    out.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
    out.close();
    // Checked after close, so a failed flush also throws and leaves the file as it was.
    if (!out) throw std::runtime_error("No se puede escribir " + aux);
  }
  // The file is replaced only once the temporary copy is complete.
  std::filesystem::remove(ruta);
  std::filesystem::rename(aux, ruta);
}

}  // namespace ferolin::consulta
