// What the T-SQL adapter adds to the program's own statements: the account-code
// check with fresh SQL text per code (adapter, catalog, client-side result
// set, expression index) on the program's schema, beside the same lookup
// prepared and stepped on SQLite directly; the adapter alone on the check and
// on batches 10x and 100x as long (its cost should grow with the text).
//
// FEROLIN_BENCH_VUELTAS=n runs every benchmark exactly n times (use it under
// callgrind, whose instruction counts hold when the clock does not).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/tsql_adapter.h"
#include "schema/esquema.h"
#include "tests/support/temp_folder.h"

namespace {

using ferolin::db::Connection;
using ferolin::db::Recordset;

std::string Code(int i) {
  return std::to_string(100000 + i);
}

std::string CodeCheck(int i, int accounts) {
  return "SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='" +
         Code((i * 7919) % accounts) + "'";
}

// A data folder with <name>.db on the program's schema, MA_CUENTAS holding
// `accounts` codes.
class Database {
 public:
  explicit Database(int accounts) : accounts_(accounts) {
    setenv("FEROLIN_DATOS", folder_.path().c_str(), 1);
    const std::string name = "CUENTAS" + std::to_string(accounts);
    file_ = folder_.file(name + ".db").string();
    ferolin::schema::CrearBaseSqlite(file_, ferolin::schema::Base::Principal);
    sqlite3* db = nullptr;
    sqlite3_open(file_.c_str(), &db);
    std::string sql = "BEGIN;";
    for (int i = 0; i < accounts; ++i) {
      sql += "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('" + Code(i) + "','Cuenta " +
             std::to_string(i) + "');";
    }
    sql += "COMMIT;";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot fill the bench database");
    cn.Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database =" + name + ";UId=sa;Pwd=;");
  }

  int accounts() const { return accounts_; }
  const std::string& file() const { return file_; }

 private:
  ferolin::testing::TempFolder folder_;
  std::string file_;
  int accounts_;

 public:
  Connection cn;
};

Database& Shared(int accounts) {
  static Database small(10000);
  static Database large(100000);
  return accounts == small.accounts() ? small : large;
}

void BM_CodeCheck(benchmark::State& state) {
  Database& db = Shared(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    Recordset rs;
    rs.Open(CodeCheck(i++, db.accounts()), db.cn);
    if (rs.Eof()) state.SkipWithError("code not found");
    benchmark::DoNotOptimize(rs.Fields("DESCRIPCION").Text());
  }
}

// The floor: SQLite's own dialect, prepared and stepped, nothing in between.
void BM_CodeCheckSqliteFloor(benchmark::State& state) {
  Database& shared = Shared(static_cast<int>(state.range(0)));
  sqlite3* db = nullptr;
  sqlite3_open_v2(shared.file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  int i = 0;
  for (auto _ : state) {
    const std::string sql =
        "SELECT * FROM MA_CUENTAS WHERE LTRIM(RTRIM(CODIGO)) COLLATE NOCASE ='" +
        Code((i++ * 7919) % shared.accounts()) + "' LIMIT 1";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("code not found");
    benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

// The rewrite alone, without the engine's schema: one check, or a batch of
// `range(0)` statements of the kinds the suite's masks and scripts send.
void BM_AdaptBatch(benchmark::State& state) {
  std::string batch;
  for (int i = 0; i < state.range(0); ++i) {
    batch += CodeCheck(i, 100000) +
             "\nUPDATE MV_ASIENTOS SET DETALLE = 'x' + CUENTA WHERE FECHA < GETDATE() - 7 AND "
             "CUENTA LIKE '[1-3]%'\n";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(ferolin::db::AdaptBatch(batch, ferolin::db::Dialect::Sqlite));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * batch.size()));
}

// Fixed runs when FEROLIN_BENCH_VUELTAS is set.
benchmark::internal::Benchmark* Runs(benchmark::internal::Benchmark* b) {
  if (const char* v = std::getenv("FEROLIN_BENCH_VUELTAS")) b->Iterations(std::atoi(v));
  return b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CodeCheck)->Apply([](benchmark::internal::Benchmark* b) {
  Runs(b)->Arg(10000)->Arg(100000);
});
BENCHMARK(BM_CodeCheckSqliteFloor)->Apply([](benchmark::internal::Benchmark* b) {
  Runs(b)->Arg(10000)->Arg(100000);
});
BENCHMARK(BM_AdaptBatch)->Apply([](benchmark::internal::Benchmark* b) {
  Runs(b)->Arg(1)->Arg(10)->Arg(100);
});

}  // namespace

BENCHMARK_MAIN();
