// The remembered column widths file as the operator may leave it: several
// lines for one query, a damaged line, a line far longer than any window.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "lookup/anchos_columnas.h"
#include "tests/support/temp_folder.h"

namespace ferolin::testing {
namespace {

using Anchos = std::vector<std::string>;

// Each test gets its own TempFolder, so the widths file starts absent and nothing carries over
// between tests.
class ArchivoAnchos : public ::testing::Test {
 protected:
  // Binary mode writes the bytes as given, so "\r\n" and damaged lines reach the file unchanged;
  // the temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it.
  void Escribir(const std::string& bytes) {
    std::ofstream(carpeta.file(consulta::kArchivoAnchos), std::ios::binary) << bytes;
  }
  // Reads the file back byte for byte, so the test can compare the exact text GrabarAnchos wrote.
  std::string Leido() {
    std::ifstream in(carpeta.file(consulta::kArchivoAnchos), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Anchos Leer(const std::string& tabla = "VT_CLIENTES") {
    return consulta::LeerAnchos(carpeta.withSlash(), tabla);
  }
  TempFolder carpeta;
};

// Traced cases: "1|2|3|" then "4|" gives {4,2,3}, because a shorter line replaces only the widths
// it reaches; a line without its closing quote stops the reading, so the later "5|" is never
// applied; "1|2" keeps only the "1" that ends in a bar; "vt_clientes" matches VT_CLIENTES whatever
// the case.
TEST_F(ArchivoAnchos, CadaLineaDeLaConsultaPoneLosAnchosQueAlcanza) {
  struct Caso {
    const char* nombre;
    std::string archivo;
    Anchos esperado;
  } casos[] = {
      {"sin archivo", "", {}},
      {"otra consulta", "\"MA_CUENTAS\",\"1|2|\"\r\n", {}},
      {"la ultima gana", "\"VT_CLIENTES\",\"1|2|\"\r\n\"vt_clientes\",\"3|4|\"\r\n", {"3", "4"}},
      {"una linea corta deja los anchos de la anterior",
       "\"VT_CLIENTES\",\"1|2|3|\"\r\n\"VT_CLIENTES\",\"4|\"\r\n",
       {"4", "2", "3"}},
      {"una linea danada termina la lectura y deja lo leido",
       "\"VT_CLIENTES\",\"1|2|\"\r\n\"VT_CLIENTES\",\"9|9|\r\n\"VT_CLIENTES\",\"5|\"\r\n",
       {"1", "2"}},
      {"texto sin barra final no cuenta", "\"VT_CLIENTES\",\"1|2\"\r\n", {"1"}},
      {"lineas en blanco y sin comillas", "\r\n  \r\nVT_CLIENTES,7|8|\n", {"7", "8"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Removing the file first keeps one case's file from feeding the next.
    std::filesystem::remove(carpeta.file(consulta::kArchivoAnchos));
    // An empty text means no file at all, not an empty file.
    if (!c.archivo.empty()) Escribir(c.archivo);
    EXPECT_EQ(Leer(), c.esperado);
  }
}

// 200000 widths of five bytes each make a line of about a million bytes; the last is 1000 + 199999
// % 7 = 1002.
TEST_F(ArchivoAnchos, UnaLineaEnormeSeLeeEntera) {
  std::string linea = "\"VT_CLIENTES\",\"";
  for (int i = 0; i < 200000; ++i) linea += std::to_string(1000 + i % 7) + "|";
  Escribir(linea + "\"\r\n");
  const Anchos anchos = Leer();
  ASSERT_EQ(anchos.size(), 200000u);
  EXPECT_EQ(anchos.front(), "1000");
  EXPECT_EQ(anchos.back(), std::to_string(1000 + 199999 % 7));
}

// The other query's line stays, the damaged ROTA line is dropped, and the lower-case line is
// rewritten under the name passed in, with the new widths; the auxiliary file must be gone
// afterwards.
TEST_F(ArchivoAnchos, GrabarReemplazaLaLineaYDescartaLasDanadas) {
  Escribir("\"MA_CUENTAS\",\"1|\"\r\n\"ROTA\",\"2|\r\n\"vt_clientes\",\"3|\"\r\n");
  consulta::GrabarAnchos(carpeta.withSlash(), "VT_CLIENTES", {"10", "20"});
  EXPECT_EQ(Leido(), "\"MA_CUENTAS\",\"1|\"\r\n\"VT_CLIENTES\",\"10|20|\"\r\n");
  EXPECT_EQ(Leer(), (Anchos{"10", "20"}));
  EXPECT_FALSE(std::filesystem::exists(carpeta.file(consulta::kArchivoAnchosAux)));
}

}  // namespace
}  // namespace ferolin::testing
