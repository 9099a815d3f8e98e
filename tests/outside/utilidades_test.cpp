/*
 * Tests the helper object's text coding, number reading, string editing, error prompt and field
 * reading, each against literal inputs and expected outputs. One Utilidades is built over a
 * scripted prompt, so ManejarError can be answered and its message read without a real dialog.
 * Number reading runs as a parameter table, one case per text.
 */
#include "outside/utilidades.h"

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/test_database.h"

namespace ferolin::outside {
namespace {

// prompt_ is declared before u_, so it is built first and already exists when u_ takes it.
class UtilidadesTest : public ::testing::Test {
 protected:
  testing::ScriptedPrompt prompt_;
  Utilidades u_{prompt_};
};

// Each sample has to decode back exactly, an embedded NUL and invalid UTF-8 included. The coded
// form must hold none of the comma-file or INI separators, quotes or line breaks, no blank at
// either end and only ASCII bytes.
TEST_F(UtilidadesTest, CodificarRoundTripsAndStaysSafeInCommaAndIniFiles) {
  for (const std::string& text : std::vector<std::string>{
           "", "pelmora", "Korvant", "a,b", "\"quoted\"", "x|y", "line\r\nbreak\n", "  blanks  ",
           "ñandú €", "~41", "~", ";=[]", std::string("nul\0byte", 8), "\xFF\xFE invalid"}) {
    const std::string coded = u_.Codificar(text);
    EXPECT_EQ(u_.Decodificar(coded), text) << coded;
    EXPECT_EQ(coded.find_first_of(",\"|\r\n;="), std::string::npos) << coded;
    if (!coded.empty()) {
      EXPECT_NE(coded.front(), ' ');
      EXPECT_NE(coded.back(), ' ');
    }
    for (unsigned char c : coded) EXPECT_LT(c, 0x80) << coded;
  }
  // Coding gives the same output for the same input and changes even plain words, so coded values
  // can be compared as they are stored.
  EXPECT_EQ(u_.Codificar("pelmora"), u_.Codificar("pelmora"));
  EXPECT_NE(u_.Codificar("pelmora"), "pelmora");
}

TEST_F(UtilidadesTest, DecodificarLeavesPlainValuesAlone) {
  // Texts that only look like a code, such as a lone tilde or a tilde followed by characters that
  // form no code, come back exactly as given.
  for (const std::string text : {"pelmora", "~", "~4", "~4G", "~zz", "41"}) {
    EXPECT_EQ(u_.Decodificar(text), text);
  }
}

struct NumberCase {
  const char* text;
  double value;
};

class TextoANumeroTable : public UtilidadesTest,
                          public ::testing::WithParamInterface<NumberCase> {};

// EXPECT_DOUBLE_EQ compares within a few units in the last place, so each expected value has to be
// the exact result, rounding included.
TEST_P(TextoANumeroTable, ReadsTheNumberAtTheStart) {
  EXPECT_DOUBLE_EQ(u_.TextoANumero(GetParam().text), GetParam().value) << GetParam().text;
}

// With one kind of separator it is the decimal mark (1,5 is 1.5) unless it repeats, when it groups
// thousands (1.234.567); with both kinds the last one is the decimal mark (1.234,56 and 1,234.56).
// Reading stops at the first character that does not fit, so 12abc gives 12 and 1.234,5,6 gives
// 1234.5. &H starts a hexadecimal value, equal to 16776960, and 0.123456 gives 0.1235, a result
// kept to four decimals.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextoANumeroTable,
    ::testing::Values(NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"42", 42},
                      NumberCase{"  42  ", 42}, NumberCase{"1.5", 1.5}, NumberCase{"1,5", 1.5},
                      NumberCase{"-3,25", -3.25}, NumberCase{"+7", 7}, NumberCase{".5", 0.5},
                      NumberCase{"12abc", 12}, NumberCase{"12,5 %", 12.5},
                      NumberCase{"1.234,56", 1234.56}, NumberCase{"1,234.56", 1234.56},
                      NumberCase{"1.234.567", 1234567}, NumberCase{"1,234,567", 1234567},
                      NumberCase{"0.123456", 0.1235}, NumberCase{"16776960", 16776960},
                      NumberCase{"&HFFFF00", 16776960}, NumberCase{"100|200", 100},
                      NumberCase{"1.234,5,6", 1234.5}));

TEST_F(UtilidadesTest, TextoAIndiceGivesASixteenBitColumn) {
  EXPECT_EQ(u_.TextoAIndice("3"), 3);
  EXPECT_EQ(u_.TextoAIndice(" 12 "), 12);
  EXPECT_EQ(u_.TextoAIndice("x"), 0);
  // Values past the signed 16-bit range are held at 32767 rather than wrapped.
  EXPECT_EQ(u_.TextoAIndice("99999"), 32767);
}

TEST_F(UtilidadesTest, TextOperations) {
  // With no limit given the text is cut to 250 characters.
  EXPECT_EQ(u_.CortarTexto(std::string(300, 'x')), std::string(250, 'x'));
  EXPECT_EQ(u_.CortarTexto("corto"), "corto");
  EXPECT_EQ(u_.CortarTexto("ñañaña", 3), "ñañ");  // characters, not bytes

  EXPECT_EQ(u_.QuitarCaracter("a|b|c", U'|'), "abc");
  // The fifteen-byte literal holds an embedded NUL and two ÿ characters; QuitarCaracter takes
  // several characters at once, and removing both leaves only the table name.
  EXPECT_EQ(u_.QuitarCaracter(std::string("MA_\0CUENTASÿÿ", 15), U'\0', U'\u00FF'), "MA_CUENTAS");
  // Only the character itself goes; the blanks around it stay, so two spaces remain.
  EXPECT_EQ(u_.QuitarCaracter("clave = valor", U'='), "clave  valor");
  EXPECT_EQ(u_.QuitarCaracter("año", U'ñ'), "ao");

  EXPECT_EQ(u_.Reemplazar("a|b|C", "|", ","), "a,b,C");
  EXPECT_EQ(u_.Reemplazar("A*b*", "*", "%"), "A%b%");
  // Matching ignores case, so both X and x become y, while replacement text is inserted as given.
  EXPECT_EQ(u_.Reemplazar("Select X from x", "x", "y"), "Select y from y");
  // An empty search text changes nothing.
  EXPECT_EQ(u_.Reemplazar("sin cambios", "", "y"), "sin cambios");

  // The name matches without regard to case but only as a whole identifier: a dbo. prefix still
  // counts, while longer names that contain it, with a suffix or a prefix, are left alone.
  EXPECT_EQ(
      u_.ReemplazarNombre("select v_ma_articulos.x from v_ma_articulos a join "
                          "V_MA_ARTICULOS b on a.id = b.id",
                          "V_MA_ARTICULOS", "VT_MA_ARTICULOS"),
      "select VT_MA_ARTICULOS.x from VT_MA_ARTICULOS a join VT_MA_ARTICULOS b on a.id = b.id");
  EXPECT_EQ(
      u_.ReemplazarNombre("select * from V_MA_ARTICULOS_X, XV_MA_ARTICULOS, dbo.V_MA_ARTICULOS",
                          "V_MA_ARTICULOS", "VT_MA_ARTICULOS"),
      "select * from V_MA_ARTICULOS_X, XV_MA_ARTICULOS, dbo.VT_MA_ARTICULOS");
  // The new name holding the old one is not replaced again.
  EXPECT_EQ(u_.ReemplazarNombre("T T", "T", "T T"), "T T T T");
  EXPECT_EQ(u_.ReemplazarNombre("select 1", "V_MA_ARTICULOS", "X"), "select 1");

  // Words are split on blanks, tabs and line breaks; a run of them counts once, and leading or
  // trailing ones add no word.
  EXPECT_EQ(u_.ContarPalabras(""), 0);
  EXPECT_EQ(u_.ContarPalabras("LEN"), 1);
  EXPECT_EQ(u_.ContarPalabras("  LEN\t"), 1);
  EXPECT_EQ(u_.ContarPalabras("select a\r\nfrom\tb"), 4);

  EXPECT_EQ(u_.AjustarTexto("  A100  "), "A100");
  // With a width, the trimmed text is padded on the right with blanks to that many characters, or
  // cut to it, counting Í as one character.
  EXPECT_EQ(u_.AjustarTexto(" A100 ", 6), "A100  ");
  EXPECT_EQ(u_.AjustarTexto("ARTÍCULO-LARGO", 8), "ARTÍCULO");

  EXPECT_EQ(u_.CarpetaConBarra("/opt/ferolin"), "/opt/ferolin/");
  EXPECT_EQ(u_.CarpetaConBarra("/opt/ferolin/"), "/opt/ferolin/");
  // Repeated trailing slashes become one, a trailing backslash already counts as a separator, and
  // the root and the empty folder stay as given.
  EXPECT_EQ(u_.CarpetaConBarra("/opt/ferolin//"), "/opt/ferolin/");
  EXPECT_EQ(u_.CarpetaConBarra("C:\\Kv\\"), "C:\\Kv\\");
  EXPECT_EQ(u_.CarpetaConBarra("/"), "/");
  EXPECT_EQ(u_.CarpetaConBarra(""), "");
}

TEST_F(UtilidadesTest, ManejarErrorAsksRetryIgnoreAbortAndReturnsTheAnswer) {
  const ErrorInfo error{3709, "La conexión no se puede usar", "DB_Dll"};
  // Whatever number the prompt answers, ManejarError returns it unchanged; one answer is queued
  // per call.
  for (const int answer : {4, 5, 3}) {
    prompt_.Answer(answer);
    EXPECT_EQ(u_.ManejarError(error, "EditKeyCode"), answer);
  }
  ASSERT_EQ(prompt_.prompts().size(), 3u);
  const auto& p = prompt_.prompts().front();
  EXPECT_EQ(p.buttons, 2);
  EXPECT_EQ(p.icon, 16);
  EXPECT_EQ(p.title, "Aviso al Operador");
  for (const char* part : {"3709", "La conexión no se puede usar", "EditKeyCode", "DB_Dll"}) {
    EXPECT_NE(p.text.find(part), std::string::npos) << p.text;
  }

  // With an empty procedure name the message has no Procedimiento part at all.
  prompt_.clear();
  prompt_.Answer(5);
  EXPECT_EQ(u_.ManejarError({53, "Archivo no encontrado", ""}, ""), 5);
  EXPECT_EQ(prompt_.prompts().front().text.find("Procedimiento"), std::string::npos);
}

TEST_F(UtilidadesTest, ValorCampoTurnsNullIntoEmptyText) {
  testing::TestDatabase database;
  db::Connection cn;
  cn.Open(database.connectionString());
  auto rs = cn.Execute("select NULL as a, 12 as b, 'texto' as c");
  ASSERT_TRUE(rs && !rs->Eof());
  // NULL reads as empty text and a number as its plain decimal text.
  EXPECT_EQ(u_.ValorCampo(rs->Fields("a")), "");
  EXPECT_EQ(u_.ValorCampo(rs->Fields("b")), "12");
  EXPECT_EQ(u_.ValorCampo(rs->Fields("c")), "texto");
}

}  // namespace
}  // namespace ferolin::outside
