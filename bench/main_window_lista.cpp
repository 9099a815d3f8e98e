// The main window on the embedded engine: loading a stored list of 10,000,
// 100,000 and 1,000,000 entries (each code checked through the editor path),
// importing files of as many lines, keystrokes on the loaded grid, PLANILLA
// over the accounts master, the save of 10,000 rows and the start-up.
// MA_CUENTAS holds 100,000 accounts, or 1,000,000 for the largest list. Each
// path runs beside its floor, the same work done the plainest way:
//   load:     raw SQLite, the list read and each code looked up by a prepared
//             statement, the rows shown in a bare QTableView;
//   import:   the file read and split into code and comment, then each code
//             looked up by a prepared statement and the rows shown in a
//             bare QTableView;
//   grid:     the same keys on a bare QTableView over a vector of rows;
//   PLANILLA: the master read by raw SQLite into a bare view, filtered by
//             QSortFilterProxyModel.
// Counters: s_por_entrada (time per entry), pico_MB (peak resident memory of
// the benchmark, the loaded window included).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <valgrind/valgrind.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/memoria.h"
#include "bench/piso.h"
#include "data_access/db_dll.h"
#include "main_window/frm_ferolin.h"
#include "main_window/grilla.h"
#include "main_window/planilla_window.h"
#include "main_window/txt_edit.h"
#include "startup/contexto_programa.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/test_database.h"

namespace {

using ferolin::ContextoPrograma;
using ferolin::Frm_Ferolin;
using ferolin::PlanillaWindow;
using ferolin::bench::ModeloPlano;
using ferolin::bench::PicoMemoriaMB;
using ferolin::bench::ReiniciarPicoMemoria;

constexpr int kMil = 1000;

int CuentasPara(int entradas) {
  return std::max(100 * kMil, entradas);
}

void Estilos(const std::filesystem::path& carpeta) {
  std::filesystem::create_directories(carpeta / "Styles");
  std::ofstream(carpeta / "Styles" / "iTunes.qss") << "";
}

// The code of entry i (1-based): distinct accounts spread over the master.
std::string ExpresionCodigo(const std::string& i, int cuentas) {
  return "printf('%07d', ((" + i + ") * 7919) % " + std::to_string(cuentas) + " + 1)";
}

struct Entorno {
  explicit Entorno(int n) : cuentas(n) {
    Estilos(db.folder());
    db.exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(cuentas) +
            ") INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) SELECT printf('%07d', x), "
            "'CUENTA ' || x FROM c;");
    ctx = std::make_unique<ContextoPrograma>(prompt, db.folderWithSlash());
    Frm_Ferolin::Servicios s;
    s.iniciar = [this] {
      ctx->gDB().OpenServerADODB(false, 3, db.connectionString(), false, false);
      // Under valgrind statements run some 50 times slower than the
      // connection's timeout allows for.
      if (RUNNING_ON_VALGRIND) ctx->gDB().gCnn().SetCommandTimeout(0);
      return ctx->gDB().gOpenFlag;
    };
    s.finalizar = [] {};
    ventana = std::make_unique<Frm_Ferolin>(*ctx, s);
    ventana->Form_Load();
    ventana->show();
    if (!QTest::qWaitForWindowExposed(ventana.get())) std::abort();
  }
  ~Entorno() { ventana->close(); }

  // Releases the rows of an earlier benchmark, so peaks are not inherited.
  void VaciarGrilla() {
    ventana->MSFlexGrid1().LimpiarTextos();
    ventana->MSFlexGrid1().SetRows(2);
  }

  void GuardarLista(int entradas) {
    if (guardadas == entradas) return;
    db.exec(
        "DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN';"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
        std::to_string(entradas) +
        ") INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) SELECT 'FEROLIN', 'FEROLIN_' "
        "|| " +
        ExpresionCodigo("x", cuentas) +
        " || ' ', 'Comentario ' || x FROM c ORDER BY 2;");  // stored in key order, as saved
    guardadas = entradas;
  }

  // The import file: its codes ascending, or scattered over the master.
  std::filesystem::path Archivo(int lineas, bool ordenado) {
    const auto ruta =
        db.folder() / ("importar" + std::to_string(lineas) + (ordenado ? "o" : "d") + ".txt");
    if (std::filesystem::exists(ruta)) return ruta;
    std::vector<int> codigos;
    for (int i = 1; i <= lineas; ++i)
      codigos.push_back(static_cast<int>((static_cast<long long>(i) * 7919) % cuentas + 1));
    if (ordenado) std::sort(codigos.begin(), codigos.end());
    std::ofstream out(ruta, std::ios::binary);
    for (int i = 0; i < lineas; ++i) {
      char linea[64];
      std::snprintf(linea, sizeof linea, "%07d,Comentario %d\r\n", codigos[i], i + 1);
      out << linea;
    }
    return ruta;
  }

  const int cuentas;
  int guardadas = -1;
  ferolin::testing::TestDatabase db;
  ferolin::testing::ScriptedPrompt prompt;
  std::unique_ptr<ContextoPrograma> ctx;
  std::unique_ptr<Frm_Ferolin> ventana;
};

// One master table at a time: the 1,000,000-account one is built only when a
// benchmark needs it, after the smaller one is gone. Released before the
// application ends, as its window must be.
std::unique_ptr<Entorno>& EntornoActual() {
  static std::unique_ptr<Entorno> e;
  return e;
}

Entorno& Con(int cuentas) {
  std::unique_ptr<Entorno>& e = EntornoActual();
  if (!e || e->cuentas != cuentas) {
    e.reset();
    e = std::make_unique<Entorno>(cuentas);
  }
  return *e;
}

void PorEntrada(benchmark::State& state, int entradas) {
  state.counters["s_por_entrada"] =
      benchmark::Counter(static_cast<double>(entradas) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pico_MB"] = PicoMemoriaMB();
}

void BM_CargarLista(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Entorno& e = Con(CuentasPara(n));
  e.GuardarLista(n);
  e.VaciarGrilla();
  ReiniciarPicoMemoria();
  for (auto _ : state) e.ventana->InicializaGrid2();
  if (e.ventana->MSFlexGrid1().Rows() != n + 2) state.SkipWithError("lista incompleta");
  PorEntrada(state, n);
  e.VaciarGrilla();
}

// The floors: the same rows and descriptions read through raw SQLite, the
// list by one statement and each code by a prepared lookup, then shown in a
// bare table view. The plain way holds them in Qt's stock item model; the
// tight way in a model over a vector of texts, as a hand-tuned program would.
std::string Columna(sqlite3_stmt* s, int c) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string();
}

std::string Recortar(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

class LecturaCruda {
 public:
  explicit LecturaCruda(const std::filesystem::path& archivo) {
    sqlite3_open_v2(archivo.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db_,
                       "SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN' ORDER "
                       "BY CLAVE",
                       -1, &lista_, nullptr);
    sqlite3_prepare_v2(db_,
                       "SELECT DESCRIPCION FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) = ?1 "
                       "COLLATE NOCASE",
                       -1, &cuenta_, nullptr);
  }
  ~LecturaCruda() {
    sqlite3_finalize(lista_);
    sqlite3_finalize(cuenta_);
    sqlite3_close(db_);
  }
  // fila(code, description, comment) for every stored entry.
  template <typename F>
  void Leer(F&& fila) {
    while (sqlite3_step(lista_) == SQLITE_ROW) {
      const std::string codigo = Recortar(Columna(lista_, 0).substr(8));
      fila(QString::fromStdString(codigo), Descripcion(codigo),
           QString::fromStdString(Columna(lista_, 1)));
    }
    sqlite3_reset(lista_);
  }
  QString Descripcion(const std::string& codigo) {
    sqlite3_bind_text(cuenta_, 1, codigo.data(), static_cast<int>(codigo.size()), SQLITE_TRANSIENT);
    std::string descripcion;
    if (sqlite3_step(cuenta_) == SQLITE_ROW) descripcion = Columna(cuenta_, 0);
    sqlite3_reset(cuenta_);
    return QString::fromStdString(descripcion);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* lista_ = nullptr;
  sqlite3_stmt* cuenta_ = nullptr;
};

// What both floors share: the stored list, its raw reading and a bare view
// on screen.
struct Piso {
  // With the stored list of n entries; the master sized for `cuentasPara`.
  Piso(benchmark::State& state, int entradas, int cuentasPara)
      : n(entradas), e(Con(CuentasPara(cuentasPara))), lectura(Preparar(e, n)) {
    vista.resize(e.ventana->MSFlexGrid1().size());
    vista.show();
    if (!QTest::qWaitForWindowExposed(&vista)) state.SkipWithError("vista no mostrada");
    ReiniciarPicoMemoria();
  }
  explicit Piso(benchmark::State& state)
      : Piso(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(0))) {}
  static std::filesystem::path Preparar(Entorno& e, int n) {
    e.GuardarLista(n);
    e.VaciarGrilla();
    return e.db.mainFile();
  }
  void Mostrar(QAbstractItemModel* modelo) {
    vista.setModel(modelo);
    vista.scrollToBottom();
    QCoreApplication::processEvents();
  }
  const int n;
  Entorno& e;
  LecturaCruda lectura;
  QTableView vista;
};

// Each floor's timed work is a function of its own, so an instrumented run
// counts it apart from the setup (callgrind_annotate --inclusive=yes), as
// InicializaGrid2 and CmdBuscar_Click are on the program's side.
[[gnu::noinline]] int CargaPisoEstandar(Piso& p) {
  auto modelo = std::make_unique<QStandardItemModel>(0, 3);
  p.lectura.Leer([&](QString codigo, QString descripcion, QString comentario) {
    modelo->appendRow({new QStandardItem(std::move(codigo)),
                       new QStandardItem(std::move(descripcion)),
                       new QStandardItem(std::move(comentario))});
  });
  p.Mostrar(modelo.get());
  p.vista.setModel(nullptr);
  return modelo->rowCount();
}

[[gnu::noinline]] void CargaPisoPropia(Piso& p, ModeloPlano& modelo) {
  std::vector<QString> celdas;
  p.lectura.Leer([&](QString codigo, QString descripcion, QString comentario) {
    celdas.push_back(std::move(codigo));
    celdas.push_back(std::move(descripcion));
    celdas.push_back(std::move(comentario));
  });
  modelo.Llenar(std::move(celdas));
  p.Mostrar(&modelo);
}

void BM_CargarListaPiso(benchmark::State& state) {
  Piso p(state);
  int filas = 0;
  for (auto _ : state) filas = CargaPisoEstandar(p);
  if (filas != p.n) state.SkipWithError("lista incompleta");
  PorEntrada(state, p.n);
}

void BM_CargarListaPisoModeloPropio(benchmark::State& state) {
  Piso p(state);
  ModeloPlano modelo;
  for (auto _ : state) CargaPisoPropia(p, modelo);
  if (modelo.rowCount({}) != p.n) state.SkipWithError("lista incompleta");
  PorEntrada(state, p.n);
}

void BM_ImportarArchivo(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Entorno& e = Con(CuentasPara(n));
  e.GuardarLista(0);
  const auto ruta = e.Archivo(n, state.range(1) != 0);
  e.VaciarGrilla();
  ReiniciarPicoMemoria();
  for (auto _ : state) {
    e.prompt.Answer(6).AnswerFile(ruta.string());
    e.ventana->CmdBuscar_Click();
  }
  if (e.ventana->MSFlexGrid1().Rows() != n + 2) state.SkipWithError("importacion incompleta");
  PorEntrada(state, n);
  e.VaciarGrilla();
}

// The floors: the file read whole and every line split at its separator;
// then, as the import does, each code looked up (raw SQLite, a prepared
// statement) and the rows shown in a bare view over Qt's stock item model.
std::vector<std::pair<std::string, std::string>> Partir(const std::filesystem::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::stringstream contenido;
  contenido << in.rdbuf();
  const std::string bytes = contenido.str();
  std::vector<std::pair<std::string, std::string>> partes;
  std::size_t desde = 0;
  while (desde < bytes.size()) {
    std::size_t fin = bytes.find_first_of("\r\n", desde);
    if (fin == std::string::npos) fin = bytes.size();
    const std::string_view linea(bytes.data() + desde, fin - desde);
    const std::size_t sep = linea.find(',');
    if (sep != std::string_view::npos)
      partes.emplace_back(linea.substr(0, sep), linea.substr(sep + 1));
    desde = fin + (bytes.compare(fin, 2, "\r\n") == 0 ? 2 : 1);
  }
  return partes;
}

// Without `p`, the file is only split.
[[gnu::noinline]] int ImportacionPiso(const std::filesystem::path& ruta, Piso* p) {
  const auto partes = Partir(ruta);
  if (p == nullptr) return static_cast<int>(partes.size());
  auto modelo = std::make_unique<QStandardItemModel>(0, 3);
  for (const auto& [codigo, comentario] : partes) {
    modelo->appendRow({new QStandardItem(QString::fromStdString(codigo)),
                       new QStandardItem(p->lectura.Descripcion(codigo)),
                       new QStandardItem(QString::fromStdString(comentario))});
  }
  p->Mostrar(modelo.get());
  p->vista.setModel(nullptr);
  return modelo->rowCount();
}

void BM_ImportarArchivoPiso(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Entorno& e = Con(CuentasPara(n));
  const auto ruta = e.Archivo(n, state.range(1) != 0);
  std::unique_ptr<Piso> p;
  if (state.range(2) != 0) p = std::make_unique<Piso>(state, 0, n);
  ReiniciarPicoMemoria();
  int filas = 0;
  for (auto _ : state) filas = ImportacionPiso(ruta, p.get());
  if (filas != n) state.SkipWithError("lineas perdidas");
  PorEntrada(state, n);
}

// PLANILLA: the master-table sheet over the accounts, opened and shown, and
// one keystroke in its search box.
void BM_AbrirPlanilla(benchmark::State& state) {
  const int cuentas = static_cast<int>(state.range(0));
  Entorno& e = Con(cuentas);
  ReiniciarPicoMemoria();
  for (auto _ : state) {
    PlanillaWindow planilla(e.ctx->gDB(), "MA_CUENTAS", "Maestro de Cuentas");
    planilla.show();
    if (!QTest::qWaitForWindowExposed(&planilla)) state.SkipWithError("planilla no mostrada");
    if (planilla.FilasTotales() != cuentas) state.SkipWithError("planilla incompleta");
  }
  state.counters["pico_MB"] = PicoMemoriaMB();
}

// Alternates a text that matches one account near the end with one that
// matches none, so every keystroke looks at every row.
void BM_TeclaPlanilla(benchmark::State& state) {
  const int cuentas = static_cast<int>(state.range(0));
  Entorno& e = Con(cuentas);
  PlanillaWindow planilla(e.ctx->gDB(), "MA_CUENTAS", "Maestro de Cuentas");
  planilla.show();
  if (!QTest::qWaitForWindowExposed(&planilla)) state.SkipWithError("planilla no mostrada");
  const QString textos[] = {QString::number(cuentas - 1), QString::number(cuentas - 1) + "x"};
  int i = 0;
  for (auto _ : state) {
    planilla.TxtBuscar().setText(textos[i++ % 2]);
    QCoreApplication::processEvents();
  }
  if (planilla.FilasVisibles() > 2) state.SkipWithError("filtro sin efecto");
}

// The floors of PLANILLA: the master read through raw SQLite into a bare
// view, and a keystroke as Qt's stock filter does it (any column, any case).
void BM_AbrirPlanillaPiso(benchmark::State& state) {
  const int cuentas = static_cast<int>(state.range(0));
  Entorno& e = Con(cuentas);
  ReiniciarPicoMemoria();
  for (auto _ : state) {
    int columnas = 0;
    std::vector<QString> celdas = ferolin::bench::LeerCrudo(
        e.db.mainFile(), "SELECT * FROM MA_CUENTAS ORDER BY CODIGO", columnas);
    ModeloPlano completo(columnas);
    completo.Llenar(std::move(celdas));
    QTableView vista;
    vista.setModel(&completo);
    vista.show();
    if (!QTest::qWaitForWindowExposed(&vista)) state.SkipWithError("vista no mostrada");
    if (completo.rowCount({}) != cuentas) state.SkipWithError("planilla incompleta");
  }
  state.counters["pico_MB"] = PicoMemoriaMB();
}

void BM_TeclaPlanillaPiso(benchmark::State& state) {
  const int cuentas = static_cast<int>(state.range(0));
  Entorno& e = Con(cuentas);
  int columnas = 0;
  std::vector<QString> celdas = ferolin::bench::LeerCrudo(
      e.db.mainFile(), "SELECT * FROM MA_CUENTAS ORDER BY CODIGO", columnas);
  ModeloPlano completo(columnas);
  completo.Llenar(std::move(celdas));
  QSortFilterProxyModel filtro;
  filtro.setSourceModel(&completo);
  filtro.setFilterKeyColumn(-1);
  filtro.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QTableView vista;
  vista.setModel(&filtro);
  vista.show();
  if (!QTest::qWaitForWindowExposed(&vista)) state.SkipWithError("vista no mostrada");
  const QString textos[] = {QString::number(cuentas - 1), QString::number(cuentas - 1) + "x"};
  int i = 0;
  for (auto _ : state) {
    filtro.setFilterFixedString(textos[i++ % 2]);
    QCoreApplication::processEvents();
  }
  if (filtro.rowCount() > 2) state.SkipWithError("filtro sin efecto");
}

// The grid with a loaded list of n entries, from its middle row on: what one
// keystroke costs, the view repainted. Keys: Down, PageDown; a comment typed
// and confirmed with Enter (which moves to the next row); Insert then Delete.
enum class Tecleo { kBajar, kPagina, kComentario, kInsertarYBorrar };

Entorno& ConListaCargada(int n) {
  Entorno& e = Con(CuentasPara(n));
  e.GuardarLista(n);
  if (e.ventana->MSFlexGrid1().Rows() != n + 2) e.ventana->InicializaGrid2();
  return e;
}

void Teclear(Tecleo tecleo, ferolin::Grilla& grilla, QWidget& editor) {
  switch (tecleo) {
    case Tecleo::kBajar:
      QTest::keyClick(&grilla, Qt::Key_Down);
      break;
    case Tecleo::kPagina:
      QTest::keyClick(&grilla, Qt::Key_PageDown);
      break;
    case Tecleo::kComentario:
      grilla.SetCol(2);
      QTest::keyClick(&grilla, Qt::Key_X);
      QTest::keyClick(&editor, Qt::Key_Return);
      break;
    case Tecleo::kInsertarYBorrar:
      QTest::keyClick(&grilla, Qt::Key_Insert);
      QTest::keyClick(&grilla, Qt::Key_Delete);
      break;
  }
  QCoreApplication::processEvents();
}

void BM_TeclaGrilla(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto tecleo = static_cast<Tecleo>(state.range(1));
  Entorno& e = ConListaCargada(n);
  ferolin::Grilla& grilla = e.ventana->MSFlexGrid1();
  const int desde = n / 2;
  grilla.SetRow(desde);
  grilla.SetCol(0);
  grilla.MostrarCeldaActual();
  QCoreApplication::processEvents();
  ReiniciarPicoMemoria();
  for (auto _ : state) Teclear(tecleo, grilla, e.ventana->txtedit());
  const bool bien = tecleo == Tecleo::kBajar || tecleo == Tecleo::kComentario
                        ? grilla.Row() == desde + static_cast<int>(state.iterations())
                    : tecleo == Tecleo::kPagina ? grilla.Row() > desde
                                                : grilla.Rows() == n + 2;
  if (!bien || (tecleo == Tecleo::kComentario && grilla.TextMatrix(desde, 2) != "x"))
    state.SkipWithError("tecla sin efecto");
  state.counters["pico_MB"] = PicoMemoriaMB();
  if (tecleo == Tecleo::kComentario) e.guardadas = -1;  // comments changed: reload next time
}

// The floor: the same keys on a bare view over a vector of n rows; the
// comment is written into the model and the view moved down by its own key.
void BM_TeclaGrillaPiso(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto tecleo = static_cast<Tecleo>(state.range(1));
  Entorno& e = Con(CuentasPara(n));
  ModeloPlano modelo;
  {
    std::vector<QString> celdas;
    celdas.reserve(static_cast<std::size_t>(n) * 3);
    for (int i = 1; i <= n; ++i) {
      celdas.push_back(QString::number(i));
      celdas.push_back("CUENTA " + QString::number(i));
      celdas.push_back("Comentario " + QString::number(i));
    }
    modelo.Llenar(std::move(celdas));
  }
  QTableView vista;
  vista.verticalHeader()->hide();
  vista.setModel(&modelo);
  vista.resize(e.ventana->MSFlexGrid1().size());
  vista.show();
  if (!QTest::qWaitForWindowExposed(&vista)) state.SkipWithError("vista no mostrada");
  vista.setCurrentIndex(modelo.index(n / 2, 0));
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const int fila = vista.currentIndex().row();
    switch (tecleo) {
      case Tecleo::kBajar:
        QTest::keyClick(&vista, Qt::Key_Down);
        break;
      case Tecleo::kPagina:
        QTest::keyClick(&vista, Qt::Key_PageDown);
        break;
      case Tecleo::kComentario:
        modelo.setData(modelo.index(fila, 2), QString("x"), Qt::EditRole);
        QTest::keyClick(&vista, Qt::Key_Down);
        break;
      case Tecleo::kInsertarYBorrar:
        modelo.insertRow(fila);
        modelo.removeRow(fila);
        break;
    }
    QCoreApplication::processEvents();
  }
  if (modelo.rowCount({}) != n) state.SkipWithError("filas perdidas");
}

// GRABAR's save of 10,000 entries. Argument 1: the list is loaded again
// before each save, as GRABAR leaves it, so every save first checks that no
// other workstation changed it; 0: saves with nothing loaded to check against.
void BM_GrabarLista(benchmark::State& state) {
  Entorno& e = Con(100 * kMil);
  e.GuardarLista(10 * kMil);
  e.ventana->InicializaGrid2();
  const bool comprobar = state.range(0) != 0;
  if (!comprobar) e.ventana->ProcesoPrincipal();  // a stored list forgets the loaded one
  for (auto _ : state) {
    if (comprobar) {
      state.PauseTiming();
      e.ventana->InicializaGrid2();
      state.ResumeTiming();
    }
    if (!e.ventana->ProcesoPrincipal()) state.SkipWithError("no grabada");
  }
  if (e.db.scalar("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'") !=
      std::to_string(10 * kMil)) {
    state.SkipWithError("lista no guardada");
  }
}

// From the program context to the window shown, through the real start-up
// (launch parameters, connection, configuration, access log) on the demo data.
void BM_Arranque(benchmark::State& state) {
  ferolin::testing::TestDatabase db(ferolin::testing::TestDatabase::Datos::Demo);
  Estilos(db.folder());
  ferolin::testing::ScriptedPrompt prompt;
  prompt.requireAllUsed = false;
  for (auto _ : state) {
    ContextoPrograma ctx(prompt, db.folderWithSlash());
    ctx.lineaComandoProceso = [] {
      return "@server=SQLITE; @dbname= TEST; @usuario= supervisor; @Password= ; "
             "@ParametroAdicional=; @Caja=1;mirk@";
    };
    Frm_Ferolin ventana(ctx);
    if (!ventana.Form_Load()) {
      state.SkipWithError("sin conexion");
      break;
    }
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana)) state.SkipWithError("ventana no mostrada");
    state.PauseTiming();
    ventana.close();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Runs of each load, import and opening, the best one quoted ("_min"):
  // the machine is shared. FEROLIN_BENCH_VUELTAS=1 under callgrind, which
  // counts instructions the same on a busy machine.
  const char* v = std::getenv("FEROLIN_BENCH_VUELTAS");
  const int vueltas = v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 3;
  auto medir = [vueltas](const char* nombre, void (*f)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(nombre, f)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(vueltas)
        ->ComputeStatistics("min", [](const std::vector<double>& tiempos) {
          return *std::min_element(tiempos.begin(), tiempos.end());
        });
  };
  // Grouped by master size, so each master table is built once.
  benchmark::RegisterBenchmark("BM_Arranque", BM_Arranque)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("BM_GrabarLista", BM_GrabarLista)
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  for (const int n : {10 * kMil, 100 * kMil, 1000 * kMil}) {
    medir("BM_CargarListaPiso", BM_CargarListaPiso)->Arg(n);
    medir("BM_CargarListaPisoModeloPropio", BM_CargarListaPisoModeloPropio)->Arg(n);
    medir("BM_CargarLista", BM_CargarLista)->Arg(n);
    // Second argument: 1 for a file whose codes ascend, 0 for scattered codes.
    // Third argument of the floor: 0 splits the file only, 1 also looks up
    // the codes and shows the rows.
    medir("BM_ImportarArchivoPiso", BM_ImportarArchivoPiso)
        ->Args({n, 1, 0})
        ->Args({n, 1, 1})
        ->Args({n, 0, 1});
    medir("BM_ImportarArchivo", BM_ImportarArchivo)->Args({n, 1})->Args({n, 0});
    // Keystrokes: the mean of many.
    for (const int tecleo : {0, 1, 2, 3}) {
      for (auto* f : {BM_TeclaGrillaPiso, BM_TeclaGrilla}) {
        benchmark::RegisterBenchmark(f == BM_TeclaGrilla ? "BM_TeclaGrilla" : "BM_TeclaGrillaPiso",
                                     f)
            ->Args({n, tecleo})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(tecleo == 3 ? 10 : 50);
      }
    }
    if (n < 100 * kMil) continue;
    medir("BM_AbrirPlanillaPiso", BM_AbrirPlanillaPiso)->Arg(n);
    medir("BM_AbrirPlanilla", BM_AbrirPlanilla)->Arg(n);
    for (auto* f : {BM_TeclaPlanillaPiso, BM_TeclaPlanilla}) {
      benchmark::RegisterBenchmark(
          f == BM_TeclaPlanilla ? "BM_TeclaPlanilla" : "BM_TeclaPlanillaPiso", f)
          ->Arg(n)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(20);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EntornoActual().reset();
  return 0;
}
