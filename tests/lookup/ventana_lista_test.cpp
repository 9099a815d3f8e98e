// The list lookup window: columns, rows, search, keys and results.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lookup/lib_frm_cons3.h"
#include "lookup/modelo_consulta.h"
#include "platform/ui/text_width.h"
#include "tests/lookup/apoyo.h"

namespace ferolin::testing {
namespace {

// Four customers. O'BRIEN has a quote, and the CONTACTO values Ana, abel, Abril and Eva differ in
// case, for the search and sort checks.
class VentanaLista : public ::testing::Test {
 protected:
  void SetUp() override {
    env.db.exec(
        "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO) VALUES "
        "('C1','ZETA SA','Ana'),('C2','ALFA SRL','abel'),('C3','GAMMA','Abril'),"
        "('C4','O''BRIEN','Eva');");
  }
  // A loaded window over sql, shown and active.
  std::unique_ptr<Lib_FrmCons3> Abrir(const std::string& sql, bool mostrar = true) {
    // configurar runs after sql is set and before Cargar. Settings that affect loading, such as
    // widths, ticks and stock colours, are therefore in place when the rows are read.
    auto frm = std::make_unique<Lib_FrmCons3>(env.ctx, env.Lector());
    frm->sql = sql;
    configurar(*frm);
    frm->Cargar();
    // A hidden window is enough for model checks. Key and focus tests need it shown and active,
    // because key events go to the active window.
    if (mostrar) {
      frm->show();
      EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }
    return frm;
  }
  // Returns column c of every model row, in display order, so sorting and filtering can be
  // compared as plain strings.
  std::vector<std::string> Columna(Lib_FrmCons3& frm, int c) {
    std::vector<std::string> v;
    for (int f = 0; f < frm.Modelo().Filas(); ++f)
      v.push_back(frm.Modelo().Celda(f, c).toStdString());
    return v;
  }
  // Does nothing by default; tests replace it before calling Abrir.
  std::function<void(Lib_FrmCons3&)> configurar = [](Lib_FrmCons3&) {};
  EntornoConsulta env;
};

// Ordered by CODIGO, so the rows load as C1, C2, C3, C4.
const std::string kClientes =
    "SELECT RAZON_SOCIAL, CONTACTO, CODIGO FROM VT_CLIENTES ORDER BY CODIGO";

TEST_F(VentanaLista, ColumnasCajasYFilas) {
  auto frm = Abrir(kClientes);
  EXPECT_EQ(frm->windowTitle(), "Consulta...");
  EXPECT_EQ(frm->Modelo().Encabezados(), (QStringList{"RAZON_SOCIAL", "CONTACTO", "CODIGO"}));
  EXPECT_EQ(frm->CantidadLeida(), 4);
  EXPECT_EQ(Columna(*frm, 2), (std::vector<std::string>{"C1", "C2", "C3", "C4"}));
  EXPECT_EQ(frm->TablaConsulta(), "VT_CLIENTES");
  // The statement is kept with one trailing blank added.
  EXPECT_EQ(frm->SqlInicial(), kClientes + " ");
  // At least one search box per column; box 1 carries the F5 hint.
  ASSERT_GE(frm->CantidadCajas(), 3);
  EXPECT_EQ(frm->CmbSearch(1)->toolTip(), "F5 realiza nueva busqueda");
  // Widths: defined size capped at 60 characters.
  auto anchos = frm->AnchosTwips();
  ASSERT_EQ(anchos.size(), 3u);
  // equis(n) is the width in twips of n 'X' characters in the window font; the 15-twip tolerance
  // allows for rounding.
  auto equis = [&](int n) { return ui::TextWidthTwips(frm->font(), std::string(n, 'X')); };
  EXPECT_NEAR(anchos[0], equis(60), 15);
  EXPECT_NEAR(anchos[2], equis(20), 15);
  frm->close();
}

// The expected width in characters depends on the field type. LARGO, a VARCHAR(200), gives 60;
// CORTO, a VARCHAR(8), gives 8; NUM, a DECIMAL(18,4), gives 12. With ValoresDefault "@10" each
// width grows by 10: 70, 18 and 22.
TEST_F(VentanaLista, AnchosDeCampos) {
  env.db.exec(
      "CREATE TABLE T_ANCHOS (LARGO VARCHAR(200), CORTO VARCHAR(8), NUM DECIMAL(18,4));"
      "INSERT INTO T_ANCHOS VALUES ('a','b',1.5);");
  struct Caso {
    std::string valoresDefault;
    int largo, corto, num;
  };
  const Caso casos[] = {{"", 60, 8, 12}, {"@10", 70, 18, 22}};
  for (const auto& c : casos) {
    // Captures c by reference; this holds because Abrir runs within the same loop pass.
    configurar = [&](Lib_FrmCons3& f) { f.ValoresDefault = c.valoresDefault; };
    // Hidden: widths are read without showing the window.
    auto frm = Abrir("SELECT LARGO, CORTO, NUM FROM T_ANCHOS", false);
    auto equis = [&](int n) { return ui::TextWidthTwips(frm->font(), std::string(n, 'X')); };
    auto a = frm->AnchosTwips();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[0], equis(c.largo), 15) << c.valoresDefault;
    EXPECT_NEAR(a[1], equis(c.corto), 15) << c.valoresDefault;
    EXPECT_NEAR(a[2], equis(c.num), 15) << c.valoresDefault;
  }
}

// Price class headers and stock colours in the article list.
TEST_F(VentanaLista, ArticulosConClasesDePrecioYColoresDeStock) {
  env.db.exec(
      "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, PUNTOPEDIDO, PRECIO3) VALUES "
      "('A1','TORNILLO',0,1),('A2','TUERCA',5,1),('A3','ARANDELA',5,1),('A4','CLAVO',0,1);"
      "INSERT INTO MV_STOCK VALUES ('A1','1',3),('A2','1',9),('A3','1',2),('A4','1',0);");
  // NOM_PCLASE3 renames the PRECIO3 header. PRECIO4 has no setting, so the test expects a blank
  // header for it.
  env.cfg["NOM_PCLASE3"] = "Mayorista";
  // Colours are read with red in the low byte. 255 gives QColor(255,0,0), 65280 (0xFF00) gives
  // green, and &HFF0000 gives blue. The stock and PUNTOPEDIDO values are set so that rows 0 to 3
  // are expected to take levels 1 to 4.
  configurar = [](Lib_FrmCons3& f) {
    f.MuestraStock = "si";
    f.StkNivel1 = "255";       // red
    f.StkNivel2 = "65280";     // green
    f.StkNivel3 = "&HFF0000";  // blue
    f.StkNivel4 = " ";         // blank: not coloured
  };
  auto frm = Abrir(
      "SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock, PRECIO3, PRECIO4 FROM V_MA_ARTICULOS "
      "ORDER BY IDARTICULO",
      false);
  EXPECT_EQ(frm->Modelo().Encabezados()[4], "Mayorista");
  EXPECT_EQ(frm->Modelo().Encabezados()[5], " ");  // no key: the blank the store gives
  // The colour is taken from ForegroundRole of column 1. Row 3, at level 4 with a blank setting,
  // has none, so it returns an invalid QVariant.
  auto color = [&](int fila) {
    return frm->Modelo().data(frm->Modelo().index(fila, 1), Qt::ForegroundRole);
  };
  EXPECT_EQ(color(0).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(color(1).value<QColor>(), QColor(0, 255, 0));
  EXPECT_EQ(color(2).value<QColor>(), QColor(0, 0, 255));
  EXPECT_FALSE(color(3).isValid());
}

// The ticked rows are those whose code is found inside "A12|B7". "12" is ticked even though it
// only appears within "A12"; C1 to C4 are not found, so they stay unticked.
TEST_F(VentanaLista, PreTildadoPorSubcadena) {
  env.db.exec(
      "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL) VALUES ('12','DOCE'),('B7','BSIETE');");
  configurar = [](Lib_FrmCons3& f) {
    f.CheckBoxes = true;
    f.CampoDevuelto = "CODIGO";
    f.ValoresDefault = "A12|B7";
  };
  auto frm = Abrir("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES ORDER BY CODIGO", false);
  std::vector<std::string> tildados;
  for (int f = 0; f < frm->Modelo().Filas(); ++f)
    if (frm->Modelo().Tick(f)) tildados.push_back(frm->Modelo().Celda(f, 0).toStdString());
  EXPECT_EQ(tildados, (std::vector<std::string>{"12", "B7"}));
}

TEST_F(VentanaLista, BusquedaIncrementalYTeclasDeLaLista) {
  auto frm = Abrir(kClientes);
  // Typing "ab" into the box of column 2 selects the first CONTACTO starting with it.
  frm->CmbSearch(1)->lineEdit()->setFocus();
  // "ab" matches abel and Abril regardless of case, and the first match, row 1, is selected.
  // BusquedaActual reports box 1.
  QTest::keyClicks(frm->CmbSearch(1)->lineEdit(), "ab");
  EXPECT_EQ(frm->SeleccionActual(), 1);
  EXPECT_EQ(frm->BusquedaActual(), 1);
  // "abr" now matches only Abril, at row 2.
  QTest::keyClicks(frm->CmbSearch(1)->lineEdit(), "r");
  EXPECT_EQ(frm->SeleccionActual(), 2);
  // An empty box goes back to row 0.
  frm->CmbSearch(1)->setEditText("");
  EXPECT_EQ(frm->SeleccionActual(), 0);

  // Keys typed in the list go to the current search box.
  frm->ListView1()->setFocus();
  // The key goes into box 1 and searches there: "E" finds Eva at row 3.
  QTest::keyClick(frm->ListView1(), Qt::Key_E);
  EXPECT_EQ(frm->CmbSearch(1)->currentText(), "E");
  EXPECT_EQ(frm->SeleccionActual(), 3);
  frm->ListView1()->setFocus();
  // Backspace empties the box and moves focus to it, which is why the next step puts focus back on
  // the list.
  QTest::keyClick(frm->ListView1(), Qt::Key_Backspace);
  EXPECT_EQ(frm->CmbSearch(1)->currentText(), "");
  EXPECT_TRUE(frm->CmbSearch(1)->hasFocus() || frm->CmbSearch(1)->lineEdit()->hasFocus());
  frm->ListView1()->setFocus();
  QTest::keyClick(frm->ListView1(), Qt::Key_A);
  QTest::keyClick(frm->ListView1(), Qt::Key_Space);
  EXPECT_EQ(frm->CmbSearch(1)->currentText(), "A ");
  EXPECT_EQ(frm->SeleccionActual(), 0);  // searched trimmed: "A" matches Ana

  // Down in a search box moves the focus to the list.
  QTest::keyClick(frm->CmbSearch(1)->lineEdit(), Qt::Key_Down);
  // Down in a box hands focus to the list.
  EXPECT_TRUE(frm->ListView1()->hasFocus());
  frm->close();
}

// The operator picks a row without the mouse: the window opens in the first
// search box, typing searches, Down goes to the list and Enter accepts; Enter
// in the box accepts as well.
TEST_F(VentanaLista, SeEligeConElTeclado) {
  // Returning CODIGO makes the accepted value C2.
  configurar = [](Lib_FrmCons3& f) { f.CampoDevuelto = "CODIGO"; };
  // Each way of accepting gets a fresh window.
  for (const bool bajarALaLista : {true, false}) {
    SCOPED_TRACE(bajarALaLista ? "Down, then Enter" : "Enter in the box");
    auto frm = Abrir(kClientes);
    // The first box may hold focus itself or through its line edit.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco == frm->CmbSearch(0) || foco == frm->CmbSearch(0)->lineEdit());
    // "al" selects ALFA SRL, which is row 1 in CODIGO order.
    QTest::keyClicks(QApplication::focusWidget(), "al");
    EXPECT_EQ(frm->SeleccionActual(), 1);
    if (bajarALaLista) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      ASSERT_EQ(QApplication::focusWidget(), frm->ListView1());
      // Down moves focus without moving the selection.
      EXPECT_EQ(frm->SeleccionActual(), 1);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_EQ(frm->ValorDevuelto, "C2");
  }
  // Tab walks the boxes, then the list, then the buttons.
  auto frm = Abrir(kClientes);
  // Records five focus steps. Line edits are mapped to their combo, so the list can be compared
  // with the CmbSearch pointers.
  std::vector<QWidget*> orden;
  for (int i = 0; i < 5; ++i) {
    QWidget* w = QApplication::focusWidget();
    orden.push_back(
        w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w);
    QTest::keyClick(w, Qt::Key_Tab);
  }
  EXPECT_EQ(orden, (std::vector<QWidget*>{frm->CmbSearch(0), frm->CmbSearch(1), frm->CmbSearch(2),
                                          frm->ListView1(), frm->CmdAceptar()}));
  frm->close();
}

// F5 on the main window's own statement: its OR stays inside the search.
TEST_F(VentanaLista, F5ConOrNoDejaPasarOtrasFilas) {
  // Only I1, I2 and I3 meet the OR; the fixture rows have no IVA, and I4 has '5'. If the search
  // condition were joined without grouping the OR, PEREZ (I2, IVA '   1') would pass the "gar"
  // search.
  env.db.exec(
      "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, IVA) VALUES "
      "('I1','GARCIA','   1'),('I2','PEREZ','   1'),('I3','GARAY','1'),('I4','GARRIDO','5');");
  auto frm = Abrir(
      "SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE IVA = '   1' OR IVA = '1' ORDER BY "
      "RAZON_SOCIAL");
  EXPECT_EQ(frm->Modelo().Filas(), 3);
  QTest::keyClicks(frm->CmbSearch(0)->lineEdit(), "gar");
  QTest::keyClick(frm->CmbSearch(0)->lineEdit(), Qt::Key_F5);
  // GARAY before GARCIA, following the statement's ORDER BY RAZON_SOCIAL.
  EXPECT_EQ(Columna(*frm, 1), (std::vector<std::string>{"I3", "I1"}));
  frm->close();
}

TEST_F(VentanaLista, F5AcumulaCondicionesYNuevaBusquedaVuelve) {
  auto frm = Abrir(kClientes);
  // The quote is doubled in the like pattern, ORDER BY stays at the end, and the box is cleared
  // after F5.
  QTest::keyClicks(frm->CmbSearch(0)->lineEdit(), "o'b");
  QTest::keyClick(frm->CmbSearch(0)->lineEdit(), Qt::Key_F5);
  EXPECT_EQ(frm->SqlActual(),
            "SELECT RAZON_SOCIAL, CONTACTO, CODIGO FROM VT_CLIENTES  where RAZON_SOCIAL like "
            "'o''b%' ORDER BY CODIGO  ");
  EXPECT_EQ(Columna(*frm, 2), (std::vector<std::string>{"C4"}));
  EXPECT_EQ(frm->CmbSearch(0)->currentText(), "");

  // NuevaBusqueda reloads from sql, set here to the plain statement; all four rows come back.
  frm->sql = kClientes;
  frm->NuevaBusqueda();
  EXPECT_EQ(frm->Modelo().Filas(), 4);
  // '*' becomes '%': "a*l" gives 'a%l%'. The second F5 joins with " and ", so only abel/Abril rows
  // can pass, and of those, GAMMA (C3) starts with g.
  QTest::keyClicks(frm->CmbSearch(1)->lineEdit(), "a*l");
  QTest::keyClick(frm->CmbSearch(1)->lineEdit(), Qt::Key_F5);
  QTest::keyClicks(frm->CmbSearch(0)->lineEdit(), "g");
  QTest::keyClick(frm->CmbSearch(0)->lineEdit(), Qt::Key_F5);
  EXPECT_NE(frm->SqlActual().find("CONTACTO like 'a%l%'  and RAZON_SOCIAL like 'g%'"),
            std::string::npos)
      << frm->SqlActual();
  EXPECT_EQ(Columna(*frm, 2), (std::vector<std::string>{"C3"}));

  // Drops the accumulated conditions and puts focus back in box 0.
  frm->NuevaBusqueda();
  EXPECT_EQ(frm->Modelo().Filas(), 4);
  EXPECT_TRUE(frm->CmbSearch(0)->hasFocus() || frm->CmbSearch(0)->lineEdit()->hasFocus());
  frm->close();
}

TEST_F(VentanaLista, OrdenPorEncabezadoSeInvierteEnCadaClick) {
  auto frm = Abrir(kClientes);
  // The first click on RAZON_SOCIAL gives descending order: ZETA, O'BRIEN, GAMMA, ALFA.
  frm->ClickEncabezado(0);
  EXPECT_EQ(Columna(*frm, 2), (std::vector<std::string>{"C1", "C4", "C3", "C2"}));
  frm->ClickEncabezado(0);
  EXPECT_EQ(Columna(*frm, 2), (std::vector<std::string>{"C2", "C3", "C4", "C1"}));
  // A header click through the view itself.
  const QHeaderView* h = frm->ListView1()->horizontalHeader();
  // Clicks in the middle of header section 1 (CONTACTO). Eva, Ana, Abril, abel is descending
  // without regard to case; a case-sensitive compare would place "abel" first.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
  EXPECT_EQ(Columna(*frm, 1), (std::vector<std::string>{"Eva", "Ana", "Abril", "abel"}));
  frm->close();
}

TEST_F(VentanaLista, AceptarYCancelar) {
  struct Caso {
    const char* nombre;
    std::string campoDevuelto;
    std::optional<std::vector<std::string>> cmps;
    int fila;
    std::string valor;
    std::vector<std::string> valores;
  };
  // "codigo" in lower case still finds CODIGO. In a column list, an unknown name repeats the
  // previous value, or gives "" when it comes first. An empty or unknown CampoDevuelto returns the
  // last value added. Row -1 returns "" and an empty list.
  const Caso casos[] = {
      {"by column", "codigo", std::nullopt, 1, "C2", {}},
      {"values of columns, missing name repeats",
       "CODIGO",
       std::vector<std::string>{"NOPE", "CONTACTO", "NADA"},
       2,
       "C3",
       {"", "Abril", "Abril"}},
      {"no returned column: last value", "", std::vector<std::string>{"CODIGO"}, 0, "C1", {"C1"}},
      {"unknown returned column: last value",
       "XX",
       std::vector<std::string>{"CONTACTO"},
       3,
       "Eva",
       {"Eva"}},
      {"no selection", "CODIGO", std::nullopt, -1, "", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Even with nullopt, Accept is expected to leave Valores holding an empty list.
    configurar = [&](Lib_FrmCons3& f) {
      f.CampoDevuelto = c.campoDevuelto;
      f.CmpsDevueltos = c.cmps;
    };
    auto frm = Abrir(kClientes);
    frm->SeleccionarFila(c.fila);
    frm->ListView1()->setFocus();
    QTest::keyClick(frm->ListView1(), Qt::Key_Return);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->ValorDevuelto, c.valor);
    ASSERT_TRUE(frm->Valores.has_value());
    EXPECT_EQ(*frm->Valores, c.valores);
  }
  // Cancel clears an earlier ValorDevuelto and leaves Valores with no value, unlike Accept with no
  // selection, which gives an empty list.
  auto frm = Abrir(kClientes);
  frm->SeleccionarFila(0);
  frm->ValorDevuelto = "previo";
  QTest::mouseClick(frm->CmdCancelar(), Qt::LeftButton);
  EXPECT_FALSE(frm->isVisible());
  EXPECT_EQ(frm->ValorDevuelto, "");
  EXPECT_FALSE(frm->Valores.has_value());
}

TEST_F(VentanaLista, ListaDeTildadosConEspacioYMarcar) {
  configurar = [](Lib_FrmCons3& f) { f.CheckBoxes = true; };
  auto frm = Abrir(kClientes);
  frm->SeleccionarFila(1);
  frm->ListView1()->setFocus();
  QTest::keyClick(frm->ListView1(), Qt::Key_Space);
  EXPECT_TRUE(frm->Modelo().Tick(1));
  QTest::mouseClick(frm->CmdTodos(), Qt::LeftButton);  // inverts every tick
  frm->Aceptar();
  EXPECT_EQ(frm->CampoDevuelto, "RAZON_SOCIAL");
  EXPECT_EQ(*frm->Valores, (std::vector<std::string>{"ZETA SA", "GAMMA", "O'BRIEN"}));
  EXPECT_EQ(frm->ValorDevuelto, "");
}

TEST_F(VentanaLista, Cantidades) {
  env.db.exec(
      "CREATE TABLE T_CANT (CODIGO VARCHAR(5), Cantidad VARCHAR(12));"
      "INSERT INTO T_CANT VALUES ('A','1.0'),('B','0');");
  configurar = [](Lib_FrmCons3& f) { f.UsaCantidades = true; };
  auto frm = Abrir("SELECT CODIGO, Cantidad FROM T_CANT ORDER BY CODIGO");
  auto cant = [&](int f) { return frm->Modelo().Celda(f, 1).toStdString(); };
  frm->SeleccionarFila(0);
  frm->ListView1()->setFocus();
  // Delete sets the quantity to "0.00" and unticks the row; each Insert adds one, so two give
  // "2.0" and tick the row.
  QTest::keyClick(frm->ListView1(), Qt::Key_Delete);
  EXPECT_EQ(cant(0), "0.00");
  EXPECT_FALSE(frm->Modelo().Tick(0));
  QTest::keyClick(frm->ListView1(), Qt::Key_Insert);
  QTest::keyClick(frm->ListView1(), Qt::Key_Insert);
  EXPECT_EQ(cant(0), "2.0");
  EXPECT_TRUE(frm->Modelo().Tick(0));

  // The queued text answers the next input prompt.
  env.prompt.AnswerInput("7.25x");
  frm->SeleccionarFila(1);
  // Shift+Insert asks for the amount instead of adding one; "7.25x" is stored as "7.25".
  QTest::keyClick(frm->ListView1(), Qt::Key_Insert, Qt::ShiftModifier);
  ASSERT_EQ(env.prompt.prompts().size(), 1u);
  EXPECT_EQ(env.prompt.prompts()[0].text, "Ingrese la Cantidad del Articulo...");
  EXPECT_EQ(env.prompt.prompts()[0].title, "Carga de Datos");
  EXPECT_EQ(cant(1), "7.25");
  EXPECT_TRUE(frm->Modelo().Tick(1));
  // A cancelled input keeps the quantity.
  env.prompt.AnswerInput(std::nullopt);
  QTest::keyClick(frm->ListView1(), Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(cant(1), "7.25");
  frm->close();
}

TEST_F(VentanaLista, FaltanteDeStockConF12) {
  env.db.exec("INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION) VALUES ('A1','LLAVE D''AGUA');");
  // Stored in the Usuario column of the shortage row.
  env.ctx.gDB().gUsuario = "pepe";
  auto frm = Abrir("SELECT Descripcion, idarticulo FROM V_MA_ARTICULOS");
  frm->ListView1()->setFocus();
  QTest::keyClick(frm->ListView1(), Qt::Key_F12);  // no row selected: nothing
  EXPECT_TRUE(env.prompt.prompts().empty());

  // From anywhere in the window, a button included.
  frm->SeleccionarFila(0);
  // The queued answer 6 to the style-36 question is what lets the row be written.
  env.prompt.Answer(6);
  frm->CmdAceptar()->setFocus();
  QTest::keyClick(frm->CmdAceptar(), Qt::Key_F12);
  ASSERT_EQ(env.prompt.prompts().size(), 1u);
  // The description's quote appears unchanged, both in the message and in the stored row.
  EXPECT_EQ(env.prompt.prompts()[0].text,
            "Desea informar el articulo A1 LLAVE D'AGUA\r\ncomo un faltante de stock?");
  EXPECT_EQ(env.prompt.prompts()[0].title, "Atención!");
  EXPECT_EQ(env.prompt.prompts()[0].style, 36);
  auto filas = env.db.query("SELECT IdArticulo, Descripcion, Usuario FROM MV_FALTANTES");
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0][0].value_or(""), "A1" + std::string(23, ' '));  // fixed-width code
  EXPECT_EQ(filas[0][1].value_or(""), "LLAVE D'AGUA");
  EXPECT_EQ(filas[0][2].value_or(""), "pepe");
  frm->close();
}

// The stored line for vt_clientes has four widths, and only the first three are used. After the
// change and Descargar, the line is rewritten as VT_CLIENTES with three widths. MA_CUENTAS and the
// CRLF endings are kept, and no CONSULTASLEN.AUX is left behind.
TEST_F(VentanaLista, AnchosGuardadosSeLeenYSeGraban) {
  const auto archivo = env.db.folder() / "CONSULTASLEN.KVT";
  {
    std::ofstream out(archivo, std::ios::binary);
    out << "\"MA_CUENTAS\",\"100|200|\"\r\n\"vt_clientes\",\"1500|3000|4500|6000|\"\r\n";
  }
  // GrabarCfg enables writing the widths back on Descargar.
  configurar = [](Lib_FrmCons3& f) { f.GrabarCfg = true; };
  auto frm = Abrir(kClientes);
  EXPECT_EQ(frm->AnchosTwips(), (std::vector<int>{1500, 3000, 4500}));
  frm->SetAnchoTwips(1, 750);
  frm->close();
  frm->Descargar();
  std::ifstream in(archivo, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "\"MA_CUENTAS\",\"100|200|\"\r\n\"VT_CLIENTES\",\"1500|750|4500|\"\r\n");
  EXPECT_FALSE(std::filesystem::exists(env.db.folder() / "CONSULTASLEN.AUX"));
}

TEST_F(VentanaLista, SentenciaVaciaOSinFilasYSentenciaInvalida) {
  // An empty statement gives no rows and no columns; a statement with no rows still sets up its
  // columns and boxes.
  auto vacia = Abrir("", false);
  EXPECT_EQ(vacia->Modelo().Filas(), 0);
  EXPECT_EQ(vacia->Modelo().NumColumnas(), 0);

  auto sinFilas = Abrir("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS", false);
  EXPECT_EQ(sinFilas->Modelo().Filas(), 0);
  EXPECT_EQ(sinFilas->Modelo().NumColumnas(), 2);
  EXPECT_GE(sinFilas->CantidadCajas(), 2);

  // A statement the database refuses is reported once; the window stays empty.
  env.prompt.Answer(3);
  // The queued answer 3 replies to the error prompt.
  auto mala = Abrir("SELECT NOEXISTE FROM MA_CUENTAS", false);
  EXPECT_EQ(env.prompt.prompts().size(), 1u);
  EXPECT_EQ(mala->Modelo().Filas(), 0);
}

// NuevoRegistro passes a program and a parameter chosen by table. Customers get "1" and providers
// "0" with the same program. Articles get an empty parameter. Other tables go to V_TA_TABLAS with
// the table name as parameter.
TEST_F(VentanaLista, NuevoLanzaElProgramaDeLaTabla) {
  const std::tuple<std::string, std::string, std::string> casos[] = {
      {"VT_CLIENTES", "SHELL:V_MA_CLIENTES", "1"},
      {"VT_PROVEEDORES", "SHELL:V_MA_CLIENTES", "0"},
      {"V_MA_ARTICULOS", "SHELL:V_MA_ARTICULOS", ""},
      {"V_TA_UNIDAD", "SHELL:V_TA_TABLAS", "V_TA_UNIDAD"},
      {"MA_CUENTAS", "SHELL:V_TA_TABLAS", "MA_CUENTAS"},
  };
  for (const auto& [tabla, programa, parametro] : casos) {
    std::string visto, param;
    configurar = [&](Lib_FrmCons3& f) {
      // Stands in for launching: it records the program and parameter and sets r to 1.
      f.LanzadorProgramas = [&](const std::string& p, std::string& par, long& r) {
        visto = p;
        param = par;
        r = 1;
      };
    };
    // V_TA_UNIDAD must exist for its statement to load; IF NOT EXISTS lets later loop passes run
    // the same line.
    env.db.exec("CREATE TABLE IF NOT EXISTS V_TA_UNIDAD (X INTEGER);");
    // The table is taken from the statement's FROM clause.
    auto frm = Abrir("SELECT * FROM " + tabla + " ", false);
    frm->NuevoRegistro();
    EXPECT_EQ(visto, programa) << tabla;
    EXPECT_EQ(param, parametro) << tabla;
  }
}

}  // namespace
}  // namespace ferolin::testing
