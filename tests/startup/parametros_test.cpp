// Launch-parameter strings: reading them, and writing them for a sibling
// program so that it reads back the same values.

#include <gtest/gtest.h>

#include <ostream>

#include "data_access/texto.h"
#include "startup/estilo.h"
#include "startup/iniciar_programa.h"
#include "startup/menu_exes.h"

namespace ferolin {
namespace {

// One reading case: a name that becomes the generated test's name, the launch string, and the full
// expected result.
struct CasoParametros {
  const char* nombre;
  const char* linea;
  ParametrosLanzamiento esperado;
};

// gtest calls this to show a case in failure messages; only the launch string is printed.
void PrintTo(const CasoParametros& c, std::ostream* os) {
  *os << c.linea;
}

// Builds the expected parameters. The omitted arguments match what reading gives for an absent
// key: Caja "1" and the rest "", as the empty-string case shows.
ParametrosLanzamiento P(std::string server, std::string db, std::string usuario, std::string clave,
                        std::string logeado = "", std::string caja = "1",
                        std::string adicional = "", std::string menu = "") {
  ParametrosLanzamiento p;
  p.Server = std::move(server);
  p.DbName = std::move(db);
  p.Usuario = std::move(usuario);
  p.Password = std::move(clave);
  p.UsuarioLogeado = std::move(logeado);
  p.Caja = std::move(caja);
  p.ParametroAdicional = std::move(adicional);
  p.Menu = std::move(menu);
  return p;
}

class LeerParametros : public ::testing::TestWithParam<CasoParametros> {};

TEST_P(LeerParametros, DaLosValoresDeCadaClave) {
  const auto& c = GetParam();
  const ParametrosLanzamiento p = LeerParametrosLanzamiento(c.linea);
  EXPECT_EQ(p.Server, c.esperado.Server);
  EXPECT_EQ(p.DbName, c.esperado.DbName);
  EXPECT_EQ(p.Usuario, c.esperado.Usuario);
  EXPECT_EQ(p.Password, c.esperado.Password);
  EXPECT_EQ(p.UsuarioLogeado, c.esperado.UsuarioLogeado);
  EXPECT_EQ(p.Caja, c.esperado.Caja);
  EXPECT_EQ(p.ParametroAdicional, c.esperado.ParametroAdicional);
  EXPECT_EQ(p.Menu, c.esperado.Menu);
}

// Keys match in any letter case, values are trimmed, and every "=" inside a value is dropped
// ("a=b==c" gives "abc"). The first occurrence wins. A value ends only at ";", so a final key
// without one reads as empty: a trailing "@Caja=3" gives "", not the default "1". The search for
// @usuario also matches inside "@UsuarioLogeado=juan" when that comes first, giving "Logeadojuan".
INSTANTIATE_TEST_SUITE_P(
    Reglas, LeerParametros,
    ::testing::Values(
        CasoParametros{"ComoLaEscribeLaSuite",
                       "@server=SRV01; @dbname= GESTION; @usuario= sa; @Password= secreta; "
                       "@ParametroAdicional=; @Caja=1;mirk@",
                       P("SRV01", "GESTION", "sa", "secreta")},
        CasoParametros{"VaciaDaLosValoresPorDefecto", "", P("", "", "", "")},
        CasoParametros{"SoloBlancos", "    ", P("", "", "", "")},
        CasoParametros{"ClavesEnCualquierCasoYSinBlanco",
                       "@SERVER=SRV01;@DBNAME=GESTION;@USUARIO=sa;@password=x;@caja=7;mirk@",
                       P("SRV01", "GESTION", "sa", "x", "", "7")},
        CasoParametros{"BlancosAlrededorDelValor", "@server =   SRV01   ; @dbname=  A B  ;mirk@",
                       P("SRV01", "A B", "", "")},
        CasoParametros{"ElValorPierdeSusIguales", "@Password= a=b==c; @server=S;mirk@",
                       P("S", "", "", "abc")},
        CasoParametros{"PrimeraAparicion", "@server=UNO; @server=DOS;mirk@", P("UNO", "", "", "")},
        CasoParametros{"UsuarioAntesDeUsuarioLogeado",
                       "@usuario=sa; @UsuarioLogeado = juan; @Caja=2;mirk@",
                       P("", "", "sa", "", "juan", "2")},
        CasoParametros{"UsuarioLogeadoAntesDeUsuario", "@UsuarioLogeado=juan; @usuario=sa;mirk@",
                       P("", "", "Logeadojuan", "", "juan")},
        CasoParametros{"UltimoSinPuntoYComaQuedaVacio", "@server=S; @usuario=sa",
                       P("S", "", "", "")},
        CasoParametros{"CajaSinPuntoYComaQuedaVacia", "@server=S; @Caja=3",
                       P("S", "", "", "", "", "")},
        CasoParametros{"MenuYAdicional", "@Menu=ABM; @ParametroAdicional=001 X;mirk@",
                       P("", "", "", "", "", "1", "001 X", "ABM")},
        CasoParametros{"TextoAjenoSeIgnora", "basura @server=S; otra cosa;mirk@",
                       P("S", "", "", "")},
        CasoParametros{"ValorNoAscii", "@usuario= Muñoz ;mirk@", P("", "", "Muñoz", "")}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Text up to the "/" is dropped, and so is everything from ":" on. So "np/SRV01:1433" gives
// "SRV01", "a/b/c:1" gives "b/c", and "tcp:SRV01" keeps "tcp". A backslash instance name is kept
// whole.
TEST(ServidorSinPuerto, QuitaProtocoloYPuerto) {
  const std::pair<const char*, const char*> casos[] = {
      {"np/SRV01:1433", "SRV01"}, {"SRV01:1433", "SRV01"}, {"SRV01\\SQL", "SRV01\\SQL"},
      {"tcp:SRV01", "tcp"},       {"a/b/c:1", "b/c"},      {"", ""},
      {"SRV01", "SRV01"},
  };
  for (const auto& [entrada, salida] : casos) {
    EXPECT_EQ(ServidorSinPuerto(entrada), salida) << entrada;
  }
}

// What MenuExes writes must read back, with the start-up's rules, to the same
// connection data; ";" and "=" are the characters that cannot travel.
TEST(ParametrosParaHermano, SeLeenConLasReglasDelInicio) {
  // The string opens with " ; " and puts "mirk@ ;" after ParametroAdicional, with UsuarioLogeado
  // and Caja after it. The reader still finds those two because it searches for keys anywhere in
  // the string. The "@" in "cl@ve 1" survives because only ";" ends a value.
  const std::string s =
      ParametrosParaHermano("np/SRV:1433", "GESTION", "sa", "cl@ve 1", "ABC", "Juan Pérez", "4");
  EXPECT_EQ(s,
            " ; @server=np/SRV:1433; @dbname=GESTION; @usuario=sa; @Password=cl@ve 1; "
            "@ParametroAdicional=ABC; mirk@ ; @UsuarioLogeado = Juan Pérez; @Caja=4;");
  // Reading returns the server with its protocol and port intact; only ServidorSinPuerto strips
  // them.
  const ParametrosLanzamiento p = LeerParametrosLanzamiento(s);
  EXPECT_EQ(p.Server, "np/SRV:1433");
  EXPECT_EQ(p.DbName, "GESTION");
  EXPECT_EQ(p.Usuario, "sa");
  EXPECT_EQ(p.Password, "cl@ve 1");
  EXPECT_EQ(p.ParametroAdicional, "ABC");
  EXPECT_EQ(p.UsuarioLogeado, "Juan Pérez");
  EXPECT_EQ(p.Caja, "4");

  // The writer escapes nothing. A ";" in the password cuts it there, so "a;b" reads back as "a",
  // and an "=" is removed, so "a=b" reads back as "ab".
  EXPECT_EQ(
      LeerParametrosLanzamiento(ParametrosParaHermano("S", "D", "u", "a;b", "", "", "1")).Password,
      "a");
  EXPECT_EQ(
      LeerParametrosLanzamiento(ParametrosParaHermano("S", "D", "u", "a=b", "", "", "1")).Password,
      "ab");
}

// A "SHELL:" prefix is removed in any letter case. An absolute path such as "/usr/bin/prog" or
// "C:\KV\PROG.EXE" is then used as it stands, while a bare name is appended to the folder given.
TEST(ProgramaHermano, RutaSegunLaFormaDelNombre) {
  const std::pair<const char*, const char*> casos[] = {
      {"SHELL:V_TA_TABLAS", "/opt/kv/V_TA_TABLAS"},   {"shell:V_TA_TABLAS", "/opt/kv/V_TA_TABLAS"},
      {"V_TA_TABLAS", "/opt/kv/V_TA_TABLAS"},         {"SHELL:/usr/bin/prog", "/usr/bin/prog"},
      {"SHELL:C:\\KV\\PROG.EXE", "C:\\KV\\PROG.EXE"},
  };
  for (const auto& [programa, ruta] : casos) {
    EXPECT_EQ(ProgramaHermano("/opt/kv/", programa), ruta) << programa;
  }
}

// ValorEstilo reads the leading number, so " 3 " gives 3 and "2abc" gives 2. Values 1 to 4 each
// pick their own sheet, and only 4 brings a settings file. 5, 0, negatives, large numbers, empty
// and non-numeric text all give Office2007.
TEST(ElegirEstilo, UnEstiloPorValor) {
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"1", "Styles/Vista.qss", ""},          {"2", "Styles/WinXP.Luna.qss", ""},
      {" 3 ", "Styles/WinXP.Royale.qss", ""}, {"4", "Styles/iTunes.qss", "Normalitunes.ini"},
      {"5", "Styles/Office2007.qss", ""},     {"0", "Styles/Office2007.qss", ""},
      {"azul", "Styles/Office2007.qss", ""},  {"", "Styles/Office2007.qss", ""},
      {"-1", "Styles/Office2007.qss", ""},    {"99999", "Styles/Office2007.qss", ""},
      {"2abc", "Styles/WinXP.Luna.qss", ""},
  };
  for (const auto& [valor, archivo, opciones] : casos) {
    const EleccionEstilo e = ElegirEstilo(ValorEstilo(valor));
    EXPECT_EQ(e.archivo, archivo) << valor;
    EXPECT_EQ(e.opciones, opciones) << valor;
  }
}

// Only a leading decimal number is read, after blanks and an optional sign. "," is no decimal
// point ("1,5" gives 1). Hex and exponents stop at the letter ("0x10" gives 0, "1e3" gives 1).
// Text with no number gives 0.
TEST(ValorNumerico, LeeElNumeroDelPrincipio) {
  const std::pair<const char*, double> casos[] = {
      {"", 0},    {"abc", 0}, {"90", 90},  {"  12.5xyz", 12.5}, {"-3", -3},
      {"1,5", 1}, {"+7", 7},  {".5", 0.5}, {"0x10", 0},         {"1e3", 1},
  };
  for (const auto& [t, v] : casos) EXPECT_DOUBLE_EQ(texto::ValorNumerico(t), v) << t;
}

}  // namespace
}  // namespace ferolin
