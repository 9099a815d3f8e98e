// REPORTE over a stored list of 10,000 and 100,000 entries on the embedded
// engine (MA_CUENTAS with 100,000 accounts): reading the list with its
// descriptions, laying out and painting every page as the preview does, the
// PDF and the CSV. Beside them:
//   read floor: raw SQLite, the list joined with its accounts in one query;
//   page floor: the same texts drawn line after line with no layout at all;
//   QTextDocument: the same entries as a table, laid out by Qt's text engine
//   (10,000 entries only: it grows far faster than the list).
// Counter: pico_MB (peak resident memory of the benchmark).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <memory>
#include <string>

#include "bench/memoria.h"
#include "data_access/db_dll.h"
#include "main_window/reporte.h"
#include "startup/contexto_programa.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace {

using ferolin::DatosReporte;
using ferolin::DocumentoReporte;
using ferolin::bench::PicoMemoriaMB;
using ferolin::bench::ReiniciarPicoMemoria;

// Every environment holds 100,000 accounts, whatever the number of entries, so only the list's
// length changes between arguments.
constexpr int kCuentas = 100000;

// Builds a test database with the accounts and `entradas` list entries, then reads the report once
// into `datos`, so the layout and export benchmarks time only their own step.
struct Entorno {
  explicit Entorno(int entradas) {
    // Account x gets code printf('%07d', x), e.g. 42 becomes '0000042'. Entry x points at account
    // (x * 7919) % 100000 + 1, e.g. x = 1 gives key 'FEROLIN_0007920 ' with its trailing space.
    // 7919 shares no factor with 100,000, so up to 100,000 entries get distinct keys, scattered so
    // that the ORDER BY must really sort.
    db.exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(kCuentas) +
            ") INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) SELECT printf('%07d', x), "
            "'CUENTA CORRIENTE DEL CLIENTE ' || x FROM c;"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(entradas) +
            ") INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) SELECT 'FEROLIN', "
            "'FEROLIN_' || printf('%07d', (x * 7919) % " +
            std::to_string(kCuentas) + " + 1) || ' ', 'exento por resolucion ' || x FROM c;");
    ctx = std::make_unique<ferolin::ContextoPrograma>(prompt, db.folderWithSlash());
    ctx->gDB().OpenServerADODB(false, 3, db.connectionString(), false, false);
    // Dereferencing assumes the read succeeds; the title text only fills the report's heading.
    datos = *ferolin::LeerReporte(*ctx, {}, "Decreto 603/2019 - FEROLIN");
  }
  // Fields are destroyed in reverse order, so `ctx`, which opened a connection on `db`, goes
  // before the database itself.
  ferolin::testing::TestDatabase db;
  ferolin::testing::ScriptedPrompt prompt;
  std::unique_ptr<ferolin::ContextoPrograma> ctx;
  DatosReporte datos;
};

// Keeps one environment and rebuilds it when the argument changes. Benchmarks that alternate sizes
// pay a rebuild each time, but always outside the timed loop.
Entorno& Compartido(int entradas) {
  static std::unique_ptr<Entorno> e;
  static int actual = 0;
  if (actual != entradas) {
    // The old environment is freed before the new one is built, so the two never stand in memory
    // together.
    e.reset();
    e = std::make_unique<Entorno>(entradas);
    actual = entradas;
  }
  return *e;
}

void Leer(benchmark::State& state) {
  Entorno& e = Compartido(static_cast<int>(state.range(0)));
  // Resetting after the setup makes pico_MB cover the reads, not the filling of the database.
  ReiniciarPicoMemoria();
  for (auto _ : state) benchmark::DoNotOptimize(ferolin::LeerReporte(*e.ctx, {}, "P"));
  state.counters["pico_MB"] = PicoMemoriaMB();
}

void LeerPiso(benchmark::State& state) {
  Entorno& e = Compartido(static_cast<int>(state.range(0)));
  sqlite3* db = nullptr;
  sqlite3_open_v2(e.db.mainFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    // The statement is prepared inside the loop, so its parse is timed as the adapter's is.
    // SUBSTR(…, 9) drops the 8-character 'FEROLIN_' and TRIM drops the trailing space, so
    // 'FEROLIN_0007920 ' matches code '0007920'.
    sqlite3_prepare_v2(db,
                       "SELECT C.CLAVE, C.VALOR, M.DESCRIPCION FROM TA_CONFIGURACION C LEFT JOIN "
                       "MA_CUENTAS M ON LTRIM(RTRIM(M.CODIGO)) = TRIM(SUBSTR(C.CLAVE, 9)) "
                       "COLLATE NOCASE WHERE C.GRUPO = 'FEROLIN' ORDER BY C.CLAVE",
                       -1, &st, nullptr);
    std::size_t filas = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // CLAVE and VALOR are always filled by the setup, so only the description can be NULL.
      std::string a(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      std::string b(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      // The LEFT JOIN gives an entry without an account a NULL description; it is read as empty.
      const unsigned char* c = sqlite3_column_text(st, 2);
      std::string d(c ? reinterpret_cast<const char*>(c) : "");
      benchmark::DoNotOptimize(a.size() + b.size() + d.size());
      ++filas;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(filas);
  }
  sqlite3_close(db);
}

// What the preview does: lay the report out and paint every page, each into
// a picture it keeps.
void Vista(benchmark::State& state) {
  Entorno& e = Compartido(static_cast<int>(state.range(0)));
  QPrinter impresora(QPrinter::ScreenResolution);
  int paginas = 0;
  ReiniciarPicoMemoria();
  for (auto _ : state) {
    // The widget is built inside the loop, so each pass keeps its own page pictures and frees them
    // at the end.
    QPrintPreviewWidget vista(&impresora);
    QObject::connect(&vista, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) {
      // The document is built on the printer the preview hands over, so its pages take that
      // printer's size.
      DocumentoReporte doc(e.datos, *p);
      doc.Imprimir(*p);
    });
    // This emits paintRequested and records every page before pageCount is read.
    vista.updatePreview();
    paginas = vista.pageCount();
  }
  state.counters["paginas"] = paginas;
  state.counters["pico_MB"] = PicoMemoriaMB();
}

void VistaPiso(benchmark::State& state) {
  Entorno& e = Compartido(static_cast<int>(state.range(0)));
  QPrinter impresora(QPrinter::ScreenResolution);
  // Fixed page length: 10,000 entries make ceil(10000 / 60) = 167 pages.
  const int porPagina = 60;
  for (auto _ : state) {
    std::vector<std::unique_ptr<QPicture>> paginas;
    for (std::size_t i = 0; i < e.datos.lineas.size(); i += porPagina) {
      auto pagina = std::make_unique<QPicture>();
      QPainter p(pagina.get());
      for (std::size_t j = i; j < std::min(i + porPagina, e.datos.lineas.size()); ++j) {
        const auto& l = e.datos.lineas[j];
        // 12 pixels per line from each page's top, e.g. entry 125 on the page starting at 120 is
        // drawn at y = 60.
        const int y = static_cast<int>(j - i) * 12;
        p.drawText(0, y, QString::fromStdString(l.codigo));
        p.drawText(100, y, QString::fromStdString(l.descripcion));
        p.drawText(300, y, QString::fromStdString(l.comentario));
      }
      paginas.push_back(std::move(pagina));
    }
    benchmark::DoNotOptimize(paginas.size());
  }
}

void Pdf(benchmark::State& state) {
  Entorno& e = Compartido(static_cast<int>(state.range(0)));
  ferolin::testing::TempFolder carpeta;
  for (auto _ : state) {
    // Aborting stops a failed save from being reported as a fast one.
    if (!ferolin::GuardarPdf(e.datos, carpeta.file("r.pdf").string())) std::abort();
  }
  // The size of the file from the last pass, in decimal megabytes.
  state.counters["MB"] =
      static_cast<double>(std::filesystem::file_size(carpeta.file("r.pdf"))) / 1e6;
}

void Csv(benchmark::State& state) {
  Entorno& e = Compartido(static_cast<int>(state.range(0)));
  ferolin::testing::TempFolder carpeta;
  for (auto _ : state) {
    if (!ferolin::GuardarCsv(e.datos, carpeta.file("r.csv").string())) std::abort();
  }
}

void TablaQTextDocument(benchmark::State& state) {
  Entorno& e = Compartido(static_cast<int>(state.range(0)));
  QPrinter impresora(QPrinter::ScreenResolution);
  int paginas = 0;
  for (auto _ : state) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // One row more than the entries; row 0 stays empty as a header.
    QTextTable* tabla = cursor.insertTable(static_cast<int>(e.datos.lineas.size()) + 1, 3);
    int fila = 1;
    for (const auto& l : e.datos.lineas) {
      tabla->cellAt(fila, 0).firstCursorPosition().insertText(QString::fromStdString(l.codigo));
      tabla->cellAt(fila, 1).firstCursorPosition().insertText(
          QString::fromStdString(l.descripcion));
      tabla->cellAt(fila, 2).firstCursorPosition().insertText(QString::fromStdString(l.comentario));
      ++fila;
    }
    // Uses the same page as the preview's printer, so the page count is comparable with Vista's.
    doc.setPageSize(impresora.pageLayout().paintRectPixels(impresora.resolution()).size());
    // Asking for the page count forces the text engine to lay the whole table out.
    paginas = doc.pageCount();
  }
  state.counters["paginas"] = paginas;
}

BENCHMARK(Leer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LeerPiso)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Vista)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VistaPiso)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Pdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Csv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TablaQTextDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // An offscreen platform by default lets the widgets run without a display; it must be set before
  // QApplication picks the platform.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
