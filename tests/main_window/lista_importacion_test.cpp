// The stored form of the list and the import file format.

#include <gtest/gtest.h>

#include "main_window/importacion.h"
#include "main_window/lista_ferolin.h"
#include "tests/main_window/texto_utf16.h"

namespace ferolin {

using namespace lista;
namespace {

TEST(ListaFerolin, CodigoDeClaveTomaDesdeElNovenoCaracterRecortado) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"FEROLIN_1001 ", "1001"}, {"FEROLIN_  A B  ", "A B"}, {"FEROLIN_", ""},
      {"FEROLIN", ""},           {"XXXXXXXX77", "77"},       {"FEROLIN_Ñandú ", "Ñandú"},
  };
  for (const auto& [clave, codigo] : casos) EXPECT_EQ(CodigoDeClave(clave), codigo) << clave;
}

TEST(ListaFerolin, InsertDuplicaApostrofes) {
  EXPECT_EQ(
      SentenciaInsertarCuenta("1001", "Rev 2"),
      "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('FEROLIN','FEROLIN_1001 ','Rev "
      "2')");
  EXPECT_EQ(
      SentenciaInsertarCuenta("O'B", "it's ''x'"),
      "INSERT INTO TA_CONFIGURACION (GRUPO,CLAVE,VALOR) VALUES('FEROLIN','FEROLIN_O''B ','it''s "
      "''''x''')");
}

TEST(Importacion, SeparadorEsLaPrimeraComaLuegoPuntoYComaLuegoTab) {
  struct Caso {
    const char* linea;
    std::optional<LineaImportada> esperado;
  };
  const std::vector<Caso> casos = {
      {"1001,Rev 2", LineaImportada{"1001", "Rev 2"}},
      {"1001;Rev 2", LineaImportada{"1001", "Rev 2"}},
      {"1001\tRev 2", LineaImportada{"1001", "Rev 2"}},
      {"1001,a;b", LineaImportada{"1001", "a;b"}},
      {"1001;a,b", LineaImportada{"1001;a", "b"}},
      {"1001\ta;b", LineaImportada{"1001\ta", "b"}},
      {" 1001 , x ", LineaImportada{" 1001 ", " x "}},
      {",", LineaImportada{"", ""}},
      {"1001", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(SepararLinea(c.linea), c.esperado) << c.linea;
}

TEST(Importacion, LineasTerminanEnCrLfCrOLfYSeDecodifican) {
  struct Caso {
    std::string bytes;
    std::vector<std::string> lineas;
  };
  const std::vector<Caso> casos = {
      {"a,1\r\nb,2\r\n", {"a,1", "b,2"}},
      {"a,1\rb,2", {"a,1", "b,2"}},
      {"a,1\nb,2\n", {"a,1", "b,2"}},
      {"a,1\r\n\r\nb,2", {"a,1", "", "b,2"}},
      {"", {}},
      // UTF-8 with a byte-order mark, plain UTF-8, and Windows-1252.
      {"\xEF\xBB\xBF"
       "1,Señal",
       {"1,Señal"}},
      {"1,Se\xC3\xB1"
       "al",
       {"1,Señal"}},
      {"1,Se\xF1"
       "al \x80",
       {"1,Señal €"}},
  };
  for (const auto& c : casos) EXPECT_EQ(LineasImportacion(c.bytes), c.lineas) << c.bytes;
}

TEST(Importacion, Utf16ConMarcaSeDecodifica) {
  using testing::Utf16;
  for (const bool be : {false, true}) {
    SCOPED_TRACE(be ? "big endian" : "little endian");
    EXPECT_EQ(LineasImportacion(Utf16(u"1001,Señal ñandú €\r\n2001;Año 😀\r\n", be)),
              (std::vector<std::string>{"1001,Señal ñandú €", "2001;Año 😀"}));
    // A NUL character is text there; the code that holds it is not found.
    EXPECT_EQ(LineasImportacion(Utf16(std::u16string(u"10\0"
                                                     u"01,un comentario\r\n",
                                                     20),
                                      be)),
              (std::vector<std::string>{std::string("10\0"
                                                    "01,un comentario",
                                                    19)}));
    // A lone surrogate and an odd last byte are kept as replacement characters.
    EXPECT_EQ(LineasImportacion(Utf16(u"1,\xD800x", be) + "z"),
              (std::vector<std::string>{"1,\xEF\xBF\xBDx\xEF\xBF\xBD"}));
  }
}

// A file that is not text is refused whole: NUL bytes without a UTF-16 mark
// (a binary file, UTF-16 without its mark), or control characters in more
// than one character of ten. A stray control character does not refuse it.
TEST(Importacion, UnArchivoQueNoEsTextoSeRechaza) {
  std::string binario;
  for (int i = 0; i < 4096; ++i) binario += static_cast<char>((i * 7919) % 256);
  const std::vector<std::string> rechazados = {
      binario,
      std::string("1001,uno\r\n10\0"
                  "02,dos\r\n",
                  19),
      std::string("1\0,\0x\0", 7),  // UTF-16 without its mark
      "\x01\x02\x03\x04\x05\x06\x07\x08,\x0B\x0E\x0F",
  };
  for (const auto& bytes : rechazados) {
    EXPECT_EQ(LineasImportacion(bytes), std::nullopt) << bytes.size();
  }
  EXPECT_EQ(LineasImportacion("1001,uno\r\n1002,dos\x1A"),
            (std::vector<std::string>{"1001,uno", "1002,dos\x1A"}));
  EXPECT_EQ(LineasImportacion("1001,a\tb\f\r\n"), (std::vector<std::string>{"1001,a\tb\f"}));
}

}  // namespace
}  // namespace ferolin
