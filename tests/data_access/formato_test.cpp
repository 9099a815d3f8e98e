// SQL literals, type tests, name operations and the statement builder.

#include <gtest/gtest.h>

#include <stdexcept>

#include "data_access/sentencias.h"
#include "tests/data_access/apoyo.h"

namespace ferolin::testing {
namespace {

using db::Value;

// One literal case: the value, the marker passed to SQLValue, and the text expected back.
struct CasoLiteral {
  Value valor;
  std::string tipo;
  std::string esperado;
};

TEST(SQLValue, EscribeLiteralesSegunTipo) {
  Entorno e;
  // Marker "'" quotes text and integers alike, "#" writes the text bare, and "@" writes a number
  // with a dot as decimal separator, turning "12,5" into 12.5; an empty Value gives NULL for "'"
  // and "#" but 0 for "@".
  const CasoLiteral casos[] = {
      {Value::Text("abc"), "'", "'abc'"},
      {Value(), "'", "NULL"},
      {Value(), "#", "NULL"},
      {Value::Text("abc"), "#", "abc"},
      {Value::Text("12,5"), "@", "12.5"},
      {Value::Text("12.5"), "@", "12.5"},
      {Value::Text("-3"), "@", "-3"},
      {Value(), "@", "0"},
      {Value::Integer(7), "'", "'7'"},
      {Value::Text("O'Brien"), "'", "'O'Brien'"},  // the formatter does not escape
  };
  for (const auto& c : casos) {
    EXPECT_EQ(e.ctx.gDB().SQLValue(c.valor, c.tipo), c.esperado) << c.valor.ToText() << c.tipo;
  }
}

// Each code is claimed by exactly one predicate or by none, whether given as integer, real or
// numeric text with blanks; ADOComilla returns a quote for the date and text codes and an empty
// string for every other.
TEST(TiposADO, ClasificanCodigosComoNumero) {
  struct Caso {
    Value codigo;
    bool fecha, textoADO, numerico, moneda, booleano;
    const char* comilla;
  } casos[] = {
      {Value::Integer(7), true, false, false, false, false, "'"},
      {Value::Integer(135), true, false, false, false, false, "'"},
      {Value::Text("64"), true, false, false, false, false, "'"},
      {Value::Integer(8), false, true, false, false, false, "'"},
      {Value::Text(" 202 "), false, true, false, false, false, "'"},
      {Value::Integer(131), false, false, true, false, false, ""},
      {Value::Real(20), false, false, true, false, false, ""},
      {Value::Integer(6), false, false, false, true, false, ""},
      {Value::Integer(11), false, false, false, false, true, ""},
      {Value::Text("abc"), false, false, false, false, false, ""},
      {Value(), false, false, false, false, false, ""},
      {Value::Integer(999), false, false, false, false, false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo.ToText());
    EXPECT_EQ(DB_Dll::adodate(c.codigo), c.fecha);
    EXPECT_EQ(DB_Dll::ADOText(c.codigo), c.textoADO);
    EXPECT_EQ(DB_Dll::ADONumeric(c.codigo), c.numerico);
    EXPECT_EQ(DB_Dll::ADOCurrency(c.codigo), c.moneda);
    EXPECT_EQ(DB_Dll::ADOBoolean(c.codigo), c.booleano);
    EXPECT_EQ(DB_Dll::ADOComilla(c.codigo), c.comilla);
  }
}

TEST(Nombres, SeSeparanYSeEncierran) {
  Entorno e;
  DB_Dll& db = e.ctx.gDB();
  // Brackets are added only to a name with a blank, and never twice.
  EXPECT_EQ(db.AddBrackets("MI TABLA"), "[MI TABLA]");
  EXPECT_EQ(db.AddBrackets("[MI TABLA]"), "[MI TABLA]");
  EXPECT_EQ(db.AddBrackets("TABLA"), "TABLA");
  // A name starting with "[" loses its first and last characters, whatever the last one is, so
  // "[MI TABLA" gives "MI TABL".
  EXPECT_EQ(db.StripBrackets("[MI TABLA]"), "MI TABLA");
  EXPECT_EQ(db.StripBrackets("[MI TABLA"), "MI TABL");
  EXPECT_EQ(db.StripBrackets("TABLA"), "TABLA");
  // Only the part up to the first dot is removed, so a three-part name keeps two parts.
  EXPECT_EQ(db.StripOwner("dbo.MA_CUENTAS"), "MA_CUENTAS");
  EXPECT_EQ(db.StripOwner("srv.dbo.T"), "dbo.T");
  EXPECT_EQ(db.StripOwner("T"), "T");
  EXPECT_EQ(db.StripConnect("MA_CUENTAS -> ODBC"), "MA_CUENTAS");
  EXPECT_EQ(db.StripConnect("T"), "T");
  // Cuts at the last separator of either kind, dropping a trailing one, and gives an empty string
  // when there is none.
  EXPECT_EQ(db.StripFileName("C:\\datos\\base.mdb"), "C:\\datos");
  EXPECT_EQ(db.StripFileName("C:\\datos\\"), "C:\\datos");
  EXPECT_EQ(db.StripFileName("/home/op/base.db"), "/home/op");
  EXPECT_EQ(db.StripFileName("base.mdb"), "");
  EXPECT_EQ(db.stSTF("dbo.T", 1), "T");
  EXPECT_EQ(db.stSTF("dbo.T", 0), "dbo");
  EXPECT_EQ(db.stSTF("T", 1), "T");
  EXPECT_EQ(db.stSTF("a.b.c", 0), "b.c");
  // Texts these operations cannot take apart fail to the caller, never crash.
  EXPECT_THROW(db.stSTF("T", 0), std::invalid_argument);
  EXPECT_THROW(db.StripConnect("->X"), std::invalid_argument);
  EXPECT_THROW(db.StripBrackets("["), std::invalid_argument);
}

// The fourth argument chooses INSERT or UPDATE, and each call appends its statement followed by an
// empty string.
TEST(ArmarSentencia, InsertYUpdateDesdeParesDeCampos) {
  Entorno e;
  CamposValores campos;
  std::vector<std::string> sentencias;
  std::string a = "x";
  std::string b = "1";
  AgregarCampo(e.ctx, campos, "A", a, "'", true);
  AgregarCampo(e.ctx, campos, "B", b, "#", false);
  std::string sinCondicion;
  ArmarSentencia(campos, sentencias, "T", false, sinCondicion, true);
  // A condition without "where" is rewritten in place as " WHERE ..." and joined after a blank,
  // hence the double blank before WHERE; one that already starts with "where" is used unchanged.
  std::string where = "ID = 5";
  ArmarSentencia(campos, sentencias, "T", true, where, false);
  std::string conWhere = "where ID = 6";
  std::string c = "y";
  AgregarCampo(e.ctx, campos, "C", c, "'", true);
  // Only C appears because the previous call, with its last argument false, cleared the pairs,
  // while the first call, with true, kept A and B for the second.
  ArmarSentencia(campos, sentencias, "T", true, conWhere, false);
  const std::vector<std::string> esperadas = {"INSERT INTO T (A,B) VALUES ('x',1)",       "",
                                              "UPDATE T SET A = 'x',B = 1  WHERE ID = 5", "",
                                              "UPDATE T SET C = 'y' where ID = 6",        ""};
  EXPECT_EQ(sentencias, esperadas);
  EXPECT_EQ(where, " WHERE ID = 5");
  EXPECT_EQ(conWhere, "where ID = 6");
  ASSERT_EQ(campos.size(), 1u);  // started anew: one empty pair
  EXPECT_EQ(campos[0].campo, "");
}

TEST(AgregarCampo, QuitaApostrofesYEscribeNull) {
  Entorno e;
  struct Caso {
    std::string valor, guardado, queda;
  } casos[] = {
      {"O'Brien", "'OBrien'", "OBrien"},
      {"null", "Null", "null"},
      {"NuLL", "Null", "NuLL"},
      {"'NULL'", "Null", "NULL"},
      {"", "''", ""},
      // The access log's values: no control character reaches the statement.
      {std::string("PC\0-1\x01\t'", 8), "'PC-1\t'", "PC-1\t"},
  };
  for (auto& c : casos) {
    CamposValores campos;
    std::string valor = c.valor;
    AgregarCampo(e.ctx, campos, "NOMBRE", valor, "'", true);
    ASSERT_EQ(campos.size(), 1u);
    EXPECT_EQ(campos[0].valor, c.guardado) << c.valor;
    EXPECT_EQ(valor, c.queda) << c.valor;
  }
}

}  // namespace
}  // namespace ferolin::testing
