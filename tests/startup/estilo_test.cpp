// Window dressing: the skin per user and database, the toolbar style.

#include <gtest/gtest.h>

#include <QFile>
#include <QToolBar>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <set>

#include "data_access/db_dll.h"
#include "data_access/texto.h"
#include "outside/sistema.h"
#include "outside/util_korv.h"
#include "startup/estilo.h"
#include "startup/servicios.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"

namespace ferolin {
namespace {

namespace fs = std::filesystem;

// The shipped style sheets.
const fs::path& Estilos() {
  // FEROLIN_STYLES_DIR is a macro fixed when compiling; the function-local static builds the path
  // once, on the first call.
  static const fs::path carpeta = FEROLIN_STYLES_DIR;
  return carpeta;
}

// Reads the whole file through QFile. A file that cannot be opened records a non-fatal failure
// naming the path and yields an empty string, so a later comparison of contents fails instead of
// the test stopping.
std::string Leer(const fs::path& p) {
  QFile f(QString::fromStdString(p.string()));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p;
  return f.readAll().toStdString();
}

// A program context over a temporary folder that holds a copy of the shipped sheets under
// "Styles", with the database name set to "empresa". Members are built in declaration order, so
// carpeta and prompt exist before ctx is given them.
struct Programa {
  Programa() : ctx(prompt, carpeta.withSlash()) {
    fs::copy(Estilos(), carpeta.path() / "Styles");
    ctx.gDB().gDBName = "empresa";
  }
  // Overwrites quadrel.ini in the program folder. The temporary ofstream closes the file at the
  // end of the statement, before AplicarEstilo reads it.
  void Ini(const std::string& texto) { std::ofstream(carpeta.path() / "quadrel.ini") << texto; }
  // The ini section that holds a skin for one user and database: the system user passed through
  // MayusculasUnicode, then "_", the database name and "Styles".
  std::string Seccion(const std::string& base) {
    return texto::MayusculasUnicode(ctx.tarvex.sistema().UsuarioSistema()) + "_" + base + "Styles";
  }
  testing::TempFolder carpeta;
  testing::ScriptedPrompt prompt;
  ContextoPrograma ctx;
};

// Each value from 1 to 5 must name a readable, non-empty sheet, and the set must end up with 5
// different contents. ensurePolished makes Qt parse the sheet and apply it to a real widget.
TEST(Estilos, CincoHojasDistintasQueQtAcepta) {
  std::set<std::string> contenidos;
  for (long v = 1; v <= 5; ++v) {
    // Only the file name of the chosen path is kept, so the sheet is read from the shipped folder
    // rather than from the relative "Styles/..." path.
    const fs::path p = Estilos() / fs::path(ElegirEstilo(v).archivo).filename();
    const std::string qss = Leer(p);
    EXPECT_FALSE(qss.empty()) << p;
    contenidos.insert(qss);
    QWidget w;
    w.setStyleSheet(QString::fromStdString(qss));
    w.ensurePolished();
  }
  EXPECT_EQ(contenidos.size(), 5u);
}

TEST(AplicarEstilo, SegunUsuarioYBase) {
  Programa pr;
  // Section EMPRESA holds 1 and section OTRA holds "x". A value that is not a number picks the
  // same sheet as 0, which is Office2007.
  pr.Ini("[" + pr.Seccion("EMPRESA") + "]\nStyles=1\n[" + pr.Seccion("OTRA") + "]\nStyles=x\n");
  QWidget w;
  AplicarEstilo(pr.ctx, w);
  EXPECT_EQ(w.styleSheet().toStdString(), Leer(Estilos() / "Vista.qss"));
  EXPECT_EQ(w.property(kPropiedadEstilo).toString(), "Styles/Vista.qss");

  // Same user with another database: the second section now applies, and its "x" gives Office2007.
  pr.ctx.gDB().gDBName = "otra";
  AplicarEstilo(pr.ctx, w);
  EXPECT_EQ(w.property(kPropiedadEstilo).toString(), "Styles/Office2007.qss");

  // No key for this database: the default skin with its settings name.
  pr.ctx.gDB().gDBName = "tercera";
  AplicarEstilo(pr.ctx, w);
  EXPECT_EQ(w.property(kPropiedadEstilo).toString(), "Styles/iTunes.qss");
  EXPECT_EQ(w.property(kPropiedadOpcionesEstilo).toString(), "Normalitunes.ini");
  EXPECT_EQ(w.styleSheet().toStdString(), Leer(Estilos() / "iTunes.qss"));
}

// With the default sheet deleted and no shared folder set, AplicarEstilo throws and leaves the
// widget's sheet unset.
TEST(AplicarEstilo, SinArchivoDeEstiloFallaAlLlamador) {
  Programa pr;
  fs::remove(pr.carpeta.path() / "Styles" / "iTunes.qss");
  QWidget w;
  EXPECT_THROW(AplicarEstilo(pr.ctx, w), std::runtime_error);
  EXPECT_TRUE(w.styleSheet().isEmpty());
}

// The program folder's Styles is searched before carpetaCompartida. The shared copy is used only
// once the program folder has no file, and the recorded property stays the relative path either
// way.
TEST(AplicarEstilo, LaCarpetaDelProgramaPrimaSobreLaCompartida) {
  Programa pr;
  testing::TempFolder compartida;
  fs::create_directories(compartida.path() / "Styles");
  const std::string propia = "QWidget { color: red; }";
  std::ofstream(compartida.path() / "Styles" / "iTunes.qss") << propia;
  pr.ctx.carpetaCompartida = compartida.withSlash();
  QWidget w;
  AplicarEstilo(pr.ctx, w);
  EXPECT_EQ(w.styleSheet().toStdString(), Leer(Estilos() / "iTunes.qss"));

  // An installed program keeps no skins in its own folder.
  fs::remove_all(pr.carpeta.path() / "Styles");
  AplicarEstilo(pr.ctx, w);
  EXPECT_EQ(w.styleSheet().toStdString(), propia);
  EXPECT_EQ(w.property(kPropiedadEstilo).toString(), "Styles/iTunes.qss");

  // With neither folder holding sheets the call throws. A fresh widget is used so that a sheet
  // left from earlier calls cannot hide the outcome.
  pr.ctx.carpetaCompartida.clear();
  QWidget sinEstilos;
  EXPECT_THROW(AplicarEstilo(pr.ctx, sinEstilos), std::runtime_error);
}

// A gFlatToolbars of 0 must reach the UtilKorv child, which starts at 1, and the toolbar named
// TBarRep1 as property 0. A toolbar with any other name gets no StyleBar property, and the
// operator is asked nothing.
TEST(AplicarIconoYBarras, EstiloDeLasBarrasConocidas) {
  Programa pr;
  pr.ctx.gFlatToolbars = 0;
  QWidget w;
  // These children are parented to w and are deleted with it.
  auto* korv = new outside::UtilKorv(&w);
  auto* rep = new QToolBar(&w);
  rep->setObjectName("TBarRep1");
  auto* otra = new QToolBar(&w);
  otra->setObjectName("Otra");
  ASSERT_EQ(korv->StyleBar(), 1);
  AplicarIconoYBarras(pr.ctx, w);
  EXPECT_EQ(korv->StyleBar(), 0);
  EXPECT_EQ(rep->property("StyleBar").toInt(), 0);
  EXPECT_FALSE(otra->property("StyleBar").isValid());
  EXPECT_TRUE(pr.prompt.prompts().empty());
}

}  // namespace
}  // namespace ferolin
