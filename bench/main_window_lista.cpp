// The main window on the embedded engine: loading a stored list of 10,000,
// 100,000 and 1,000,000 entries (each code checked through the editor path),
// importing files of as many lines, PLANILLA over the accounts master, the
// save of 10,000 rows and the start-up. MA_CUENTAS holds 100,000 accounts, or
// 1,000,000 for the largest list. Each path runs beside its floor, the same
// work done the plainest way:
//   load:   raw SQLite, the list read and each code looked up by a prepared
//           statement, the rows shown in a bare QTableView;
//   import: the file read and split into code and comment.
// Counters: s_por_entrada (time per entry), pico_MB (peak resident memory of
// the benchmark, the loaded window included).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/memoria.h"
#include "data_access/db_dll.h"
#include "main_window/frm_ferolin.h"
#include "main_window/grilla.h"
#include "main_window/planilla_window.h"
#include "startup/contexto_programa.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/test_database.h"

namespace {

using ferolin::ContextoPrograma;
using ferolin::Frm_Ferolin;
using ferolin::PlanillaWindow;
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
// tight way in a model over a vector of rows, as a hand-tuned program would.
class ModeloPlano : public QAbstractTableModel {
 public:
  std::vector<std::array<QString, 3>> filas;
  int rowCount(const QModelIndex& p) const override {
    return p.isValid() ? 0 : static_cast<int>(filas.size());
  }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return filas[static_cast<std::size_t>(i.row())][static_cast<std::size_t>(i.column())];
  }
  void Llenar(std::vector<std::array<QString, 3>> f) {
    beginResetModel();
    filas = std::move(f);
    endResetModel();
  }
};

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
      sqlite3_bind_text(cuenta_, 1, codigo.data(), static_cast<int>(codigo.size()),
                        SQLITE_TRANSIENT);
      std::string descripcion;
      if (sqlite3_step(cuenta_) == SQLITE_ROW) descripcion = Columna(cuenta_, 0);
      sqlite3_reset(cuenta_);
      fila(QString::fromStdString(codigo), QString::fromStdString(descripcion),
           QString::fromStdString(Columna(lista_, 1)));
    }
    sqlite3_reset(lista_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* lista_ = nullptr;
  sqlite3_stmt* cuenta_ = nullptr;
};

// What both floors share: the stored list, its raw reading and a bare view
// on screen.
struct Piso {
  explicit Piso(benchmark::State& state)
      : n(static_cast<int>(state.range(0))), e(Con(CuentasPara(n))), lectura(Preparar(e, n)) {
    vista.resize(e.ventana->MSFlexGrid1().size());
    vista.show();
    if (!QTest::qWaitForWindowExposed(&vista)) state.SkipWithError("vista no mostrada");
    ReiniciarPicoMemoria();
  }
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

void BM_CargarListaPiso(benchmark::State& state) {
  Piso p(state);
  int filas = 0;
  for (auto _ : state) {
    auto modelo = std::make_unique<QStandardItemModel>(0, 3);
    p.lectura.Leer([&](QString codigo, QString descripcion, QString comentario) {
      modelo->appendRow({new QStandardItem(std::move(codigo)),
                         new QStandardItem(std::move(descripcion)),
                         new QStandardItem(std::move(comentario))});
    });
    p.Mostrar(modelo.get());
    filas = modelo->rowCount();
    p.vista.setModel(nullptr);
  }
  if (filas != p.n) state.SkipWithError("lista incompleta");
  PorEntrada(state, p.n);
}

void BM_CargarListaPisoModeloPropio(benchmark::State& state) {
  Piso p(state);
  ModeloPlano modelo;
  for (auto _ : state) {
    std::vector<std::array<QString, 3>> filas;
    p.lectura.Leer([&](QString codigo, QString descripcion, QString comentario) {
      filas.push_back({std::move(codigo), std::move(descripcion), std::move(comentario)});
    });
    modelo.Llenar(std::move(filas));
    p.Mostrar(&modelo);
  }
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

// The floor: the file read whole and every line split at its separator.
void BM_ImportarArchivoPiso(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Entorno& e = Con(CuentasPara(n));
  const auto ruta = e.Archivo(n, true);
  ReiniciarPicoMemoria();
  std::size_t lineas = 0;
  for (auto _ : state) {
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
    lineas = partes.size();
    benchmark::DoNotOptimize(partes.data());
  }
  if (lineas != static_cast<std::size_t>(n)) state.SkipWithError("lineas perdidas");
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

void BM_GrabarLista(benchmark::State& state) {
  Entorno& e = Con(100 * kMil);
  e.GuardarLista(10 * kMil);
  e.ventana->InicializaGrid2();
  for (auto _ : state) e.ventana->ProcesoPrincipal();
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
  // Runs of each load and import; FEROLIN_BENCH_VUELTAS=1 under callgrind,
  // which counts instructions the same on a busy machine.
  const char* v = std::getenv("FEROLIN_BENCH_VUELTAS");
  const int vueltas = v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 3;
  // Grouped by master size, so each master table is built once.
  benchmark::RegisterBenchmark("BM_Arranque", BM_Arranque)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("BM_GrabarLista", BM_GrabarLista)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  for (const int n : {10 * kMil, 100 * kMil, 1000 * kMil}) {
    auto medir = [vueltas](const char* nombre, void (*f)(benchmark::State&)) {
      return benchmark::RegisterBenchmark(nombre, f)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(vueltas);
    };
    medir("BM_CargarListaPiso", BM_CargarListaPiso)->Arg(n);
    medir("BM_CargarListaPisoModeloPropio", BM_CargarListaPisoModeloPropio)->Arg(n);
    medir("BM_CargarLista", BM_CargarLista)->Arg(n);
    // Second argument: 1 for a file whose codes ascend, 0 for scattered codes.
    medir("BM_ImportarArchivoPiso", BM_ImportarArchivoPiso)->Args({n, 1});
    medir("BM_ImportarArchivo", BM_ImportarArchivo)->Args({n, 1})->Args({n, 0});
    if (n < 100 * kMil) continue;
    benchmark::RegisterBenchmark("BM_AbrirPlanilla", BM_AbrirPlanilla)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_TeclaPlanilla", BM_TeclaPlanilla)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EntornoActual().reset();
  return 0;
}
