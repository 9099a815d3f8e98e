// The save of the list (lista::GrabarLista, the path GRABAR runs without the
// grid) at 10,000, 100,000 and 1,000,000 rows on the embedded engine, and at
// 10,000 and 100,000 over PostgreSQL when the FEROLIN_PG_* variables name a
// server (scripts/with-postgres.sh build-bench/bench/grabar_lista). Each size
// runs beside its floor, the same work done the plainest way: one
// transaction holding the delete of the stored list and one prepared insert
// per row, through raw SQLite or through libpq (inserts pipelined).
// Counter s_por_fila: time per row, to compare growth between sizes.
// Run with --benchmark_repetitions=5 on a shared machine; the "min" line is
// the figure least disturbed by other work.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#ifdef FEROLIN_CON_LIBPQ
#include <libpq-fe.h>
#endif

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data_access/db_dll.h"
#include "main_window/grabar_lista.h"
#include "main_window/lista_ferolin.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "startup/contexto_programa.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace {

using ferolin::ContextoPrograma;
using ferolin::DB_Dll;

constexpr int kMil = 1000;

// The grid's rows: distinct codes spread over the master in ascending order,
// as a loaded list holds them, each commented.
class Filas : public ferolin::lista::FilasAGrabar {
 public:
  explicit Filas(int n) {
    for (int i = 1; i <= n; ++i) {
      char codigo[16];
      std::snprintf(codigo, sizeof codigo, "%07d", i * 7);
      codigos_.emplace_back(codigo);
      comentarios_.push_back("Comentario " + std::to_string(i));
    }
  }
  std::size_t Cantidad() const override { return codigos_.size(); }
  std::string Codigo(std::size_t i) const override { return codigos_[i]; }
  std::string Descripcion(std::size_t) const override { return {}; }
  std::string Comentario(std::size_t i) const override { return comentarios_[i]; }
  // The stored key, as the save writes it.
  std::string Clave(std::size_t i) const { return "FEROLIN_" + codigos_[i] + " "; }

 private:
  std::vector<std::string> codigos_;
  std::vector<std::string> comentarios_;
};

class Avisos : public ferolin::lista::AvisosGrabado {
 public:
  void CartelMostrar(const std::string&) override {}
  void ComenzarProgreso(std::size_t) override {}
  void AvanzarProgreso(std::size_t) override {}
  void TerminarProgreso() override {}
};

// One engine: the program's connection as the start-up opens it, the row
// count as stored, and the floor's save.
struct Motor {
  virtual ~Motor() = default;
  virtual std::string CadenaConexion() const = 0;
  virtual void GrabarPiso(const Filas& filas, benchmark::State& state) = 0;

  void Abrir() {
    ctx = std::make_unique<ContextoPrograma>(prompt, carpeta.withSlash());
    ctx->gDB().OpenServerADODB(false, 3, CadenaConexion(), false, false);
    if (!ctx->gDB().gOpenFlag) throw std::runtime_error("no se pudo conectar");
  }
  long Guardadas() {
    auto rs =
        ctx->gDB().gCnn().Execute("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'");
    return static_cast<long>(rs->Fields(std::size_t{0}).value().ToNumber());
  }

  ferolin::testing::TempFolder carpeta;
  ferolin::testing::ScriptedPrompt prompt;
  std::unique_ptr<ContextoPrograma> ctx;
};

struct Sqlite : Motor {
  Sqlite() { Abrir(); }
  std::string CadenaConexion() const override { return db.connectionString(); }

  void GrabarPiso(const Filas& filas, benchmark::State& state) override {
    sqlite3* cn = nullptr;
    sqlite3_open_v2(db.mainFile().c_str(), &cn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(cn, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* insertar = nullptr;
    sqlite3_prepare_v2(
        cn, "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('FEROLIN', ?, ?)", -1,
        &insertar, nullptr);
    for (auto _ : state) {
      bool bien = sqlite3_exec(cn, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(cn, "DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'", nullptr,
                               nullptr, nullptr) == SQLITE_OK;
      for (std::size_t i = 0; bien && i < filas.Cantidad(); ++i) {
        const std::string clave = filas.Clave(i);
        const std::string valor = filas.Comentario(i);
        sqlite3_bind_text(insertar, 1, clave.c_str(), static_cast<int>(clave.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insertar, 2, valor.c_str(), static_cast<int>(valor.size()),
                          SQLITE_TRANSIENT);
        bien = sqlite3_step(insertar) == SQLITE_DONE;
        sqlite3_reset(insertar);
      }
      if (!bien || sqlite3_exec(cn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(cn));
        break;
      }
    }
    sqlite3_finalize(insertar);
    sqlite3_close(cn);
  }

  ferolin::testing::TestDatabase db;
};

#ifdef FEROLIN_CON_LIBPQ
struct Postgres : Motor {
  Postgres() {
    ferolin::testing::ResetPgDatabases();
    Abrir();
  }
  std::string CadenaConexion() const override { return ferolin::testing::PgConnectionString(); }

  void GrabarPiso(const Filas& filas, benchmark::State& state) override {
    const ferolin::testing::PgServer s = ferolin::testing::ReadPgServer();
    const std::string info = "host=" + s.host + " port=" + s.port + " dbname=" + s.database +
                             " user=" + s.user + " password=" + s.password;
    PGconn* cn = PQconnectdb(info.c_str());
    if (PQstatus(cn) != CONNECTION_OK) {
      state.SkipWithError(PQerrorMessage(cn));
      PQfinish(cn);
      return;
    }
    PQclear(PQprepare(cn, "insertar",
                      "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) "
                      "VALUES ('FEROLIN', $1, $2)",
                      2, nullptr));
    for (auto _ : state) {
      PQenterPipelineMode(cn);
      PQsendQueryParams(cn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
      PQsendQueryParams(cn, "DELETE FROM TA_CONFIGURACION WHERE GRUPO = 'FEROLIN'", 0, nullptr,
                        nullptr, nullptr, nullptr, 0);
      for (std::size_t i = 0; i < filas.Cantidad(); ++i) {
        const std::string clave = filas.Clave(i);
        const std::string valor = filas.Comentario(i);
        const char* valores[] = {clave.c_str(), valor.c_str()};
        PQsendQueryPrepared(cn, "insertar", 2, valores, nullptr, nullptr, 0);
      }
      PQsendQueryParams(cn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
      PQpipelineSync(cn);
      // Every statement's result, then the sync's.
      bool bien = true;
      for (std::size_t k = 0; k < filas.Cantidad() + 3; ++k) {
        while (PGresult* r = PQgetResult(cn)) {
          bien = bien && PQresultStatus(r) == PGRES_COMMAND_OK;
          PQclear(r);
        }
      }
      PGresult* sync = PQgetResult(cn);
      PQclear(sync);
      PQexitPipelineMode(cn);
      if (!bien) {
        state.SkipWithError(PQerrorMessage(cn));
        break;
      }
    }
    PQfinish(cn);
  }
};
#endif

void PorFila(benchmark::State& state, int filas) {
  state.counters["s_por_fila"] =
      benchmark::Counter(static_cast<double>(filas) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The fingerprint of the stored list, as a window that loaded it holds it.
std::uint64_t HuellaGuardada(Motor* motor) {
  ferolin::lista::Huella huella;
  auto rs = motor->ctx->gDB().gCnn().Execute(ferolin::lista::kSentenciaEntradas);
  for (; !rs->Eof(); rs->MoveNext()) {
    huella.Agregar(rs->Fields(std::size_t{0}).Text(), rs->Fields(std::size_t{1}).Text());
  }
  return huella.Valor();
}

// Second argument 1: the save checks first that the stored list is the one
// the window loaded, as GRABAR does.
void BM_Grabar(benchmark::State& state, Motor* motor) {
  const int n = static_cast<int>(state.range(0));
  const bool comprobar = state.range(1) != 0;
  const Filas filas(n);
  Avisos avisos;
  // The list as the rows store it, so every check finds it unchanged.
  if (ferolin::lista::GrabarLista(motor->ctx->gDB(), filas, avisos).estado !=
      ferolin::lista::Grabado::Confirmado) {
    state.SkipWithError("no grabado");
    return;
  }
  std::optional<std::uint64_t> esperada;
  if (comprobar) esperada = HuellaGuardada(motor);
  for (auto _ : state) {
    const ferolin::lista::ResultadoGrabado r =
        ferolin::lista::GrabarLista(motor->ctx->gDB(), filas, avisos, esperada);
    if (r.estado != ferolin::lista::Grabado::Confirmado || !r.rechazadas.empty()) {
      state.SkipWithError(("no grabado: " + r.error.description).c_str());
      break;
    }
  }
  if (motor->Guardadas() != n) state.SkipWithError("lista incompleta");
  PorFila(state, n);
}

void BM_GrabarPiso(benchmark::State& state, Motor* motor) {
  const int n = static_cast<int>(state.range(0));
  const Filas filas(n);
  motor->GrabarPiso(filas, state);
  if (motor->Guardadas() != n) state.SkipWithError("lista incompleta");
  PorFila(state, n);
}

double Menor(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

void Registrar(const std::string& motor, Motor* m, const std::vector<int>& tamanos) {
  for (const int n : tamanos) {
    const int vueltas = n >= 1000 * kMil ? 1 : 3;
    benchmark::RegisterBenchmark(("BM_GrabarPiso/" + motor).c_str(), BM_GrabarPiso, m)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Menor)
        ->Iterations(vueltas);
    benchmark::RegisterBenchmark(("BM_Grabar/" + motor).c_str(), BM_Grabar, m)
        ->Args({n, 0})
        ->Args({n, 1})
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Menor)
        ->Iterations(vueltas);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::vector<std::unique_ptr<Motor>> motores;
  try {
    motores.push_back(std::make_unique<Sqlite>());
    Registrar("sqlite", motores.back().get(), {10 * kMil, 100 * kMil, 1000 * kMil});
#ifdef FEROLIN_CON_LIBPQ
    if (std::getenv("FEROLIN_PG_DSN") != nullptr) {
      motores.push_back(std::make_unique<Postgres>());
      Registrar("postgres", motores.back().get(), {10 * kMil, 100 * kMil});
    }
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grabar_lista: %s\n", e.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
