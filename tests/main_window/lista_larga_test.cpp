// Lists longer than the grid shows, on every engine: a load and an import
// enter entry after entry through the editor path while the grid is out of
// sight; the rows keep their order, each missing code gets its one message,
// the editor then opens over the current cell, in view; and closing the
// window in the middle stops the work.

#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data_access/db_dll.h"
#include "main_window/frm_ferolin.h"
#include "main_window/grilla.h"
#include "main_window/txt_edit.h"
#include "platform/ui/operator_prompt.h"
#include "startup/contexto_programa.h"
#include "tests/main_window/ventana_fixture.h"
#include "tests/support/motor.h"
#include "tests/support/scripted_prompt.h"

namespace ferolin::testing {
namespace {

using Fila = FilaGrilla;

constexpr const char* kNoExiste = "El Codigo Informado no existe";

class ListaLarga : public EnCadaMotor {
 protected:
  static constexpr int kCuentas = 400;

  ListaLarga() {
    std::filesystem::create_directories(base->folder() / "Styles");
    std::ofstream(base->folder() / "Styles" / "iTunes.qss") << "";
    std::string sql = "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ";
    for (int i = 1; i <= kCuentas; ++i) {
      sql += (i > 1 ? ",('" : "('") + Codigo(i) + "', 'Cuenta " + std::to_string(i) + "')";
    }
    base->exec(sql);
    ctx = std::make_unique<ContextoPrograma>(prompt, base->folderWithSlash());
  }
  ~ListaLarga() override {
    if (ventana) ventana->close();
  }

  static std::string Codigo(int i) { return "K" + std::to_string(10000 + i); }
  static Fila Cuenta(int i, const std::string& comentario) {
    return {Codigo(i), "Cuenta " + std::to_string(i), comentario};
  }

  void Guardar(const std::vector<std::pair<std::string, std::string>>& entradas) {
    std::string sql = "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ";
    for (std::size_t i = 0; i < entradas.size(); ++i) {
      sql += (i > 0 ? ",('FEROLIN', 'FEROLIN_" : "('FEROLIN', 'FEROLIN_") + entradas[i].first +
             " ', '" + entradas[i].second + "')";
    }
    base->exec(sql);
  }

  // Opens the window and loads the stored list.
  void Abrir() {
    Frm_Ferolin::Servicios s;
    s.iniciar = [this] {
      DB_Dll& g = ctx->gDB();
      g.gCnn().Open(base->connectionString());
      g.gOpenFlag = true;
      g.gEsAdmin = true;
      g.gConnString = base->connectionString();
      return true;
    };
    s.finalizar = [this] { ++finalizados; };
    ventana = std::make_unique<Frm_Ferolin>(*ctx, s);
    ASSERT_TRUE(ventana->Form_Load());
    ventana->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
  }

  Grilla& grilla() { return ventana->MSFlexGrid1(); }

  std::vector<Fila> Filas() { return FilasDe(grilla()); }

  int Mensajes(const std::string& texto) {
    int n = 0;
    for (const auto& p : prompt.prompts()) n += p.text == texto;
    return n;
  }

  // The current cell is in view, and Enter opens the editor exactly over it.
  void EditorSobreLaCeldaActual(int fila, int col) {
    ASSERT_EQ(grilla().Row(), fila);
    ASSERT_EQ(grilla().Col(), col);
    TxtEdit& editor = ventana->txtedit();
    EXPECT_FALSE(editor.Mostrado());
    const QRect celda = grilla().visualRect(grilla().model()->index(fila - 1, col));
    EXPECT_TRUE(grilla().viewport()->rect().contains(celda)) << "la celda actual no se ve";
    QTest::keyClick(&grilla(), Qt::Key_Return);
    ASSERT_TRUE(editor.Mostrado());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.geometry(), grilla().CeldaActual().translated(grilla().pos()));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.Mostrado());
  }

  ScriptedPrompt prompt;
  std::unique_ptr<ContextoPrograma> ctx;
  std::unique_ptr<Frm_Ferolin> ventana;
  int finalizados = 0;
};
FEROLIN_EN_CADA_MOTOR(ListaLarga);

// 300 stored entries in key order, with a missing code in the middle (the
// entry after it takes its row) and one at the end (its row keeps the code).
TEST_P(ListaLarga, CargaEnOrdenConUnAvisoPorCodigoInexistente) {
  std::vector<std::pair<std::string, std::string>> guardadas;
  for (int i = 1; i <= 300; ++i) guardadas.emplace_back(Codigo(i), "c" + std::to_string(i));
  guardadas.emplace_back("K10100X", "perdido");  // sorts right after K10100
  guardadas.emplace_back("K9", "ultimo");        // sorts last
  Guardar(guardadas);
  prompt.Answer(ui::answer::kOk).Answer(ui::answer::kOk);
  Abrir();

  std::vector<Fila> esperadas;
  for (int i = 1; i <= 300; ++i) esperadas.push_back(Cuenta(i, "c" + std::to_string(i)));
  esperadas.push_back({"K9", "", ""});
  EXPECT_EQ(Filas(), esperadas);
  EXPECT_EQ(Mensajes(kNoExiste), 2);
  EXPECT_EQ(prompt.prompts().size(), 2u);
  EditorSobreLaCeldaActual(301, 2);
}

// A file longer than the stored list, its codes in no order, with a missing
// code, a line without separator and a blank line: the rows follow the file.
TEST_P(ListaLarga, ImportacionEnElOrdenDelArchivo) {
  std::vector<std::pair<std::string, std::string>> guardadas;
  for (int i = 1; i <= 250; ++i) guardadas.emplace_back(Codigo(i), "viejo");
  Guardar(guardadas);
  Abrir();

  std::string archivo;
  std::vector<Fila> esperadas;
  for (int n = 1; n <= 330; ++n) {
    const int i = (n * 37) % 330 + 1;  // every account once, scattered
    archivo += Codigo(i) + ";nuevo " + std::to_string(n) + "\r\n";
    esperadas.push_back(Cuenta(i, "nuevo " + std::to_string(n)));
    if (n == 120) archivo += "K77777,perdido\r\nsin separador\r\n\r\n";
  }
  esperadas.push_back({"", "", ""});
  const auto ruta = base->folder() / "lista.txt";
  std::ofstream(ruta, std::ios::binary) << archivo;

  prompt.Answer(ui::answer::kYes).AnswerFile(ruta.string()).Answer(ui::answer::kOk);
  ventana->CmdBuscar_Click();
  EXPECT_EQ(Filas(), esperadas);
  EXPECT_EQ(Mensajes(kNoExiste), 1);
  EXPECT_EQ(prompt.prompts().size(), 3u);  // question, file dialog, missing code
  EditorSobreLaCeldaActual(331, 0);
}

// While a long import runs, window events run, the progress bar shows and
// moves forward (painted as it moves), and it is gone at the end.
TEST_P(ListaLarga, LaBarraDeProgresoAvanzaDuranteLaImportacion) {
  Abrir();
  // Long enough for the window's events to run many times on the way.
  constexpr int kLineas = 50000;
  std::string archivo;
  for (int n = 0; n < kLineas; ++n) archivo += Codigo(n % kCuentas + 1) + ",c\r\n";
  const auto ruta = base->folder() / "lista.txt";
  std::ofstream(ruta, std::ios::binary) << archivo;

  QProgressBar& barra = ventana->Progreso();
  struct Pintadas : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      n += e->type() == QEvent::Paint;
      return false;
    }
  } pintadas;
  barra.installEventFilter(&pintadas);
  std::vector<int> valores;
  QTimer reloj;
  reloj.setInterval(0);
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    if (!barra.isVisible()) return;
    valores.push_back(barra.value());
    // The bar moves at most every 100 ms: the first few events outlast that.
    if (valores.size() <= 2) QThread::msleep(110);
  });
  reloj.start();
  prompt.Answer(ui::answer::kYes).AnswerFile(ruta.string());
  ventana->CmdBuscar_Click();
  reloj.stop();

  ASSERT_GE(valores.size(), 2u);
  EXPECT_TRUE(std::is_sorted(valores.begin(), valores.end()));
  EXPECT_GT(valores.back(), valores.front());
  EXPECT_LE(valores.back(), kLineas);
  EXPECT_GE(pintadas.n, 2);
  EXPECT_FALSE(barra.isVisible());
  ASSERT_EQ(grilla().Rows(), kLineas + 2);
  EXPECT_EQ(grilla().TextMatrix(kLineas, 0), Codigo(kCuentas));
  EXPECT_EQ(prompt.prompts().size(), 2u);  // question and file dialog
}

TEST_P(ListaLarga, CerrarDuranteUnaImportacionLaDetiene) {
  std::vector<std::pair<std::string, std::string>> guardadas;
  for (int i = 1; i <= 300; ++i) guardadas.emplace_back(Codigo(i), "c");
  guardadas.emplace_back("K9", "sin cuenta");
  Guardar(guardadas);
  prompt.Answer(ui::answer::kOk);
  Abrir();
  prompt.clear();
  // The import's reload lets window events run at its first chance.
  QTest::qWait(30);
  QTimer::singleShot(0, ventana.get(), [this] { ventana->close(); });
  prompt.Answer(ui::answer::kYes);
  ventana->CmdBuscar_Click();
  EXPECT_EQ(finalizados, 1);
  EXPECT_FALSE(ventana->isVisible());
  EXPECT_LT(grilla().Rows(), 300);
  // Only the question: no file dialog, and the missing code is never reached.
  EXPECT_EQ(prompt.prompts().size(), 1u);
}

}  // namespace
}  // namespace ferolin::testing
