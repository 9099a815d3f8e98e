// The list lookup window over a statement of 100,000 and 1,000,000 rows of
// three columns on the embedded engine: loading and showing, one keystroke of
// incremental search, and a header sort. Peak memory of each benchmark is
// reported as a counter (MB). Each beside its floor: the rows read by raw
// SQLite into a bare view over a vector of texts, searched by Qt's own
// QAbstractItemModel::match and sorted by QSortFilterProxyModel.
#include <benchmark/benchmark.h>
#include <valgrind/valgrind.h>

#include <QApplication>
#include <QComboBox>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/memoria.h"
#include "bench/piso.h"
#include "data_access/contexto_datos.h"
#include "data_access/db_dll.h"
#include "lookup/lib_frm_cons3.h"
#include "lookup/modelo_consulta.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/test_database.h"

namespace {

using ferolin::ContextoDatos;
using ferolin::Lib_FrmCons3;
using ferolin::bench::ModeloPlano;
using ferolin::bench::ReiniciarPicoMemoria;

const std::string kSql = "SELECT DESCRIPCION, CONTACTO, CODIGO FROM T_BENCH ORDER BY CODIGO";

struct Entorno {
  explicit Entorno(int n) : filas(n), ctx(prompt, db.folderWithSlash()) {
    db.exec(
        "CREATE TABLE T_BENCH (CODIGO VARCHAR(10) PRIMARY KEY, DESCRIPCION VARCHAR(60), "
        "CONTACTO VARCHAR(40));"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
        std::to_string(filas) +
        ") INSERT INTO T_BENCH SELECT printf('%07d', x), 'ARTICULO ' || ((x * 7919) % " +
        std::to_string(filas) + "), 'Contacto ' || x FROM c;");
    ctx.tarvex.CarpetaPrograma = db.folderWithSlash();
    ctx.gDB().OpenServerADODB(false, 3, db.connectionString(), false, false);
    // Under valgrind statements run some 50 times slower than the
    // connection's timeout allows for.
    if (RUNNING_ON_VALGRIND) ctx.gDB().gCnn().SetCommandTimeout(0);
  }
  std::unique_ptr<Lib_FrmCons3> Ventana() {
    auto frm = std::make_unique<Lib_FrmCons3>(ctx, [](const std::string&) { return " "; });
    frm->sql = kSql;
    frm->CampoDevuelto = "CODIGO";
    return frm;
  }
  const int filas;
  ferolin::testing::TestDatabase db;
  ferolin::testing::ScriptedPrompt prompt;
  ContextoDatos ctx;
};

// One table at a time: the larger one is built after the smaller is gone.
Entorno& Con(benchmark::State& state) {
  static std::unique_ptr<Entorno> e;
  const int n = static_cast<int>(state.range(0));
  if (!e || e->filas != n) {
    e.reset();
    e = std::make_unique<Entorno>(n);
  }
  ReiniciarPicoMemoria();
  return *e;
}

void BM_CargarYMostrar(benchmark::State& state) {
  auto& e = Con(state);
  for (auto _ : state) {
    auto frm = e.Ventana();
    frm->Cargar();
    frm->show();
    QCoreApplication::processEvents();
    if (frm->Modelo().Filas() != e.filas) state.SkipWithError("rows missing");
    frm->close();
    frm->Descargar();
  }
  state.counters["pico_MB"] = ferolin::bench::PicoMemoriaMB();
}

void BM_TeclaDeBusqueda(benchmark::State& state) {
  auto& e = Con(state);
  auto frm = e.Ventana();
  frm->Cargar();
  frm->show();
  QCoreApplication::processEvents();
  // Alternates a prefix near the end of the list with one that matches nothing,
  // so every keystroke scans most or all of the rows.
  const QString textos[] = {"Contacto " + QString::number(e.filas - 1),
                            "Contacto " + QString::number(e.filas - 1) + "x"};
  int i = 0;
  for (auto _ : state) {
    frm->CmbSearch(1)->setEditText(textos[i++ % 2]);
    QCoreApplication::processEvents();
  }
  state.counters["pico_MB"] = ferolin::bench::PicoMemoriaMB();
  frm->close();
}

void BM_OrdenPorEncabezado(benchmark::State& state) {
  auto& e = Con(state);
  auto frm = e.Ventana();
  frm->Cargar();
  frm->show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    frm->ClickEncabezado(0);
    QCoreApplication::processEvents();
  }
  state.counters["pico_MB"] = ferolin::bench::PicoMemoriaMB();
  frm->close();
}

// The first click on a column of a freshly opened list, which works out the
// column's order; later clicks on it reuse that.
void BM_PrimerOrdenPorEncabezado(benchmark::State& state) {
  auto& e = Con(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto frm = e.Ventana();
    frm->Cargar();
    frm->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    frm->ClickEncabezado(0);
    QCoreApplication::processEvents();
    state.PauseTiming();
    frm->close();
    frm.reset();
    state.ResumeTiming();
  }
  state.counters["pico_MB"] = ferolin::bench::PicoMemoriaMB();
}

// The floors.
struct Piso {
  explicit Piso(Entorno& e) {
    int columnas = 0;
    modelo.Llenar(ferolin::bench::LeerCrudo(e.db.mainFile(), kSql.c_str(), columnas));
    vista.setModel(&modelo);
    vista.show();
    QCoreApplication::processEvents();
  }
  ModeloPlano modelo{3};
  QTableView vista;
};

void BM_CargarYMostrarPiso(benchmark::State& state) {
  auto& e = Con(state);
  for (auto _ : state) {
    Piso p(e);
    if (p.modelo.rowCount({}) != e.filas) state.SkipWithError("rows missing");
  }
  state.counters["pico_MB"] = ferolin::bench::PicoMemoriaMB();
}

void BM_TeclaDeBusquedaPiso(benchmark::State& state) {
  auto& e = Con(state);
  Piso p(e);
  const QString textos[] = {"Contacto " + QString::number(e.filas - 1),
                            "Contacto " + QString::number(e.filas - 1) + "x"};
  int i = 0;
  for (auto _ : state) {
    const QModelIndexList hallada = p.modelo.match(p.modelo.index(0, 1), Qt::DisplayRole,
                                                   textos[i++ % 2], 1, Qt::MatchStartsWith);
    if (!hallada.isEmpty()) p.vista.setCurrentIndex(hallada.front());
    QCoreApplication::processEvents();
  }
}

void BM_OrdenPorEncabezadoPiso(benchmark::State& state) {
  auto& e = Con(state);
  Piso p(e);
  QSortFilterProxyModel orden;
  orden.setSourceModel(&p.modelo);
  orden.setSortLocaleAware(true);
  orden.setSortCaseSensitivity(Qt::CaseInsensitive);
  p.vista.setModel(&orden);
  int i = 0;
  for (auto _ : state) {
    orden.sort(0, i++ % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    QCoreApplication::processEvents();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Openings: the best of three runs ("_min"), the machine being shared.
  // Keystrokes and sorts: the mean of several.
  for (const int n : {100000, 1000000}) {
    for (auto* f : {BM_CargarYMostrarPiso, BM_CargarYMostrar}) {
      benchmark::RegisterBenchmark(
          f == BM_CargarYMostrar ? "BM_CargarYMostrar" : "BM_CargarYMostrarPiso", f)
          ->Arg(n)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->Repetitions(3)
          ->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());
          });
    }
    benchmark::RegisterBenchmark("BM_TeclaDeBusquedaPiso", BM_TeclaDeBusquedaPiso)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TeclaDeBusqueda", BM_TeclaDeBusqueda)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OrdenPorEncabezadoPiso", BM_OrdenPorEncabezadoPiso)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark("BM_OrdenPorEncabezado", BM_OrdenPorEncabezado)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark("BM_PrimerOrdenPorEncabezado", BM_PrimerOrdenPorEncabezado)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
