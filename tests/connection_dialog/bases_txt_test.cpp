/*
 * Tests how a connection-list line is read and written. LeerCampos splits a line into fields, much
 * like comma-separated input. RegistroDesdeLinea maps those fields by position onto a
 * RegistroBase, and LineaRegistro writes a record back as a line. NombreConexion and SepararPuerto
 * derive the shown name and the bare server and port from a stored server. The round-trip test
 * ties the writer to the reader, so a change to quoting on one side must be matched on the other.
 */
#include "connection_dialog/bases_txt.h"

#include <gtest/gtest.h>

namespace ferolin {
namespace {

// One parameter row: nombre labels the case in test output, linea is the raw input and campos the
// fields expected from it.
struct CasoCampos {
  const char* nombre;
  const char* linea;
  std::vector<std::string> campos;
};
// gtest uses this PrintTo overload to print a parameter, so a failing case shows its name rather
// than the struct's raw bytes.
void PrintTo(const CasoCampos& c, std::ostream* os) {
  *os << c.nombre;
}

class LeerCamposTest : public ::testing::TestWithParam<CasoCampos> {};

TEST_P(LeerCamposTest, ReadsLikeCommaSeparatedInput) {
  EXPECT_EQ(LeerCampos(GetParam().linea), GetParam().campos);
}

// Bare fields lose blanks and a trailing "\r\n", but quoted ones keep them. A doubled quote inside
// quotes becomes one quote, and text after a closing quote up to the next comma is dropped. A
// trailing comma adds one more empty field, and an unterminated quote runs to the end of the line.
// A blank or empty line yields no fields at all, not one empty field.
INSTANTIATE_TEST_SUITE_P(
    Lineas, LeerCamposTest,
    ::testing::Values(
        CasoCampos{"bare",
                   "EMPRESA / SRV01,EMPRESA,EMPRESA,~41,SRV01",
                   {"EMPRESA / SRV01", "EMPRESA", "EMPRESA", "~41", "SRV01"}},
        CasoCampos{"blanksAndLineEnd",
                   "  A / B ,  b\t, u ,p,  srv:1450  \r\n",
                   {"A / B", "b", "u", "p", "srv:1450"}},
        CasoCampos{"quoted",
                   "\"A, B / S\",\" keep \",u,\"x\"\"y\",s",
                   {"A, B / S", " keep ", "u", "x\"y", "s"}},
        CasoCampos{"textAfterQuote", "\"quoted\" trailing,next", {"quoted", "next"}},
        CasoCampos{"emptyField", "a,,c", {"a", "", "c"}},
        CasoCampos{"trailingComma", "a,", {"a", ""}},
        CasoCampos{"unterminatedQuote", "\"unterminated, still one", {"unterminated, still one"}},
        CasoCampos{"blankLine", "   ", {}}, CasoCampos{"emptyLine", "", {}}));

// Fields are taken strictly by position. Two fields fill nombre and dbName and leave servidor
// empty instead of failing. Six fields put "er" in password and "pw" in servidor.
TEST(RegistroBaseTest, LineHoldsOneRecordWhateverItsFieldCount) {
  const RegistroBase corto = RegistroDesdeLinea("SOLO / S,db");
  EXPECT_EQ(corto.nombre, "SOLO / S");
  EXPECT_EQ(corto.dbName, "db");
  EXPECT_EQ(corto.servidor, "");

  // A bare comma inside a value shifts the fields of its own record only.
  const RegistroBase largo = RegistroDesdeLinea("N / S,db,us,er,pw,srv");
  EXPECT_EQ(largo.usuario, "us");
  EXPECT_EQ(largo.password, "er");
  EXPECT_EQ(largo.servidor, "pw");
}

// The second record needs quoting for its commas, its quote and its edge blanks. The third carries
// non-ASCII UTF-8 text. Every member must come back unchanged.
TEST(RegistroBaseTest, WrittenLineReadsBackToTheSameValues) {
  const std::vector<RegistroBase> registros = {
      {"EMPRESA / SRV01", "Empresa", "Empresa", "~456D7072657361", "srv01:1450"},
      {"A,B / S", "a,b", "u\"v", " clave con bordes ", "s"},
      {"ÑANDÚ / SRV", "ñandú", "José", "~C3B1", "SRV"},
  };
  for (const auto& r : registros) {
    const RegistroBase leido = RegistroDesdeLinea(LineaRegistro(r));
    EXPECT_EQ(leido.nombre, r.nombre);
    EXPECT_EQ(leido.dbName, r.dbName);
    EXPECT_EQ(leido.usuario, r.usuario);
    EXPECT_EQ(leido.password, r.password);
    EXPECT_EQ(leido.servidor, r.servidor);
  }
  // Plain values stay bare, as every program of the suite writes them.
  EXPECT_EQ(LineaRegistro(registros[0]),
            "EMPRESA / SRV01,Empresa,Empresa,~456D7072657361,srv01:1450");
  // A newline inside a value cannot be kept on one line, so writing it throws
  // std::invalid_argument instead of producing a line.
  EXPECT_THROW(LineaRegistro({"N", "d", "u", "p\nq", "s"}), std::invalid_argument);
}

// db and servidor are the inputs. nombre is the expected NombreConexion result, and sinPuerto and
// puerto are the expected SepararPuerto parts.
struct CasoServidor {
  const char* caso;
  const char* db;
  const char* servidor;
  const char* nombre;
  const char* sinPuerto;
  std::optional<std::string> puerto;
};

void PrintTo(const CasoServidor& c, std::ostream* os) {
  *os << c.caso;
}

class ServidorTest : public ::testing::TestWithParam<CasoServidor> {};

TEST_P(ServidorTest, NameAndPortComeFromTheServer) {
  const auto& c = GetParam();
  EXPECT_EQ(NombreConexion(c.db, c.servidor), c.nombre);
  const ServidorPuerto partes = SepararPuerto(c.servidor);
  EXPECT_EQ(partes.servidor, c.sinPuerto);
  EXPECT_EQ(partes.puerto, c.puerto);
}

// NombreConexion trims and upper-cases both parts, accented letters included, joins them with " /
// " and drops any port. SepararPuerto splits at the first colon, so "host\\inst:1:2" gives port
// "1:2". It trims and upper-cases the server only when a port was found.
INSTANTIATE_TEST_SUITE_P(Servidores, ServidorTest,
                         ::testing::Values(CasoServidor{"plain", "empresa", "SRV01",
                                                        "EMPRESA / SRV01", "SRV01", std::nullopt},
                                           CasoServidor{"port", " Empresa ", " srv01:1450",
                                                        "EMPRESA / SRV01", "SRV01", "1450"},
                                           CasoServidor{"instanceAndPort", "e", "host\\inst:1:2",
                                                        "E / HOST\\INST", "HOST\\INST", "1:2"},
                                           // Without a port the server is left exactly as stored.
                                           CasoServidor{"instanceNoPort", "e", "srv\\inst",
                                                        "E / SRV\\INST", "srv\\inst", std::nullopt},
                                           CasoServidor{"accented", "ñandú", "sérvidor",
                                                        "ÑANDÚ / SÉRVIDOR", "sérvidor",
                                                        std::nullopt}));

}  // namespace
}  // namespace ferolin
