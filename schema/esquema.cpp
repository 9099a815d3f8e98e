/*
 * Creates SQLite database files from schema scripts kept as named texts, and fills them with demo
 * rows. The texts come from TextoSql by name. Each script runs inside one transaction on a
 * connection that closes itself. A file that fails while being created is deleted. The demo pair
 * is built under provisional names and then renamed over the final files, so a failed rebuild
 * leaves the earlier demo in place. For PostgreSQL, DdlPostgres only returns the DDL text and
 * opens nothing.
 */
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "schema/esquema.h"
#include "schema/sql_textos.h"

namespace ferolin::schema {
namespace {

namespace fs = std::filesystem;

// Deleter for the unique_ptr below, so that every exit path, including a throw, closes the
// connection.
struct CerrarSqlite {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using BaseAbierta = std::unique_ptr<sqlite3, CerrarSqlite>;

// A missing or empty named text is a packaging error rather than a data error, so it throws
// std::logic_error instead of returning an empty script.
std::string_view Texto(const char* nombre) {
  std::string_view texto = TextoSql(nombre);
  if (texto.empty()) throw std::logic_error(std::string("schema text missing: ") + nombre);
  return texto;
}

std::string_view Ddl(Base base) {
  return Texto(base == Base::Principal ? "sqlite/principal.sql" : "sqlite/estadisticas.sql");
}

std::string_view Demo(Base base) {
  return Texto(base == Base::Principal ? "sqlite/demo_principal.sql"
                                       : "sqlite/demo_estadisticas.sql");
}

BaseAbierta Abrir(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.string().c_str(), &raw, flags, nullptr);
  // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is wrapped before rc
  // is checked; that way it is also closed on failure.
  BaseAbierta db(raw);
  if (rc != SQLITE_OK) {
    // With a handle, sqlite3_errmsg gives the connection's own message. Without one,
    // sqlite3_errstr describes the bare result code.
    std::string detalle = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    throw std::runtime_error("cannot open " + file.string() + ": " + detalle);
  }
  // Extended result codes make the message of a later failing script more specific.
  sqlite3_extended_result_codes(db.get(), 1);
  return db;
}

// Runs a whole script in one transaction: it either takes full effect or none.
void EjecutarScript(sqlite3* db, std::string_view script, const fs::path& file) {
  char* error = nullptr;
  std::string texto = "BEGIN;\n" + std::string(script) + "\nCOMMIT;";
  if (sqlite3_exec(db, texto.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string detalle = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    // sqlite3_exec stops at the first failing statement, which leaves the BEGIN open. The explicit
    // ROLLBACK undoes the statements that already ran before the handle is closed.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw std::runtime_error("script failed on " + file.string() + ": " + detalle);
  }
}

// Errors are collected in ec and ignored, so a file that is not there is no error. The rollback
// journal beside the file is removed with it.
void BorrarSiExiste(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  fs::remove(fs::path(file.string() + "-journal"), ec);
}

}  // namespace

void CrearBaseSqlite(const fs::path& file, Base base) {
  // Refusing an existing file also keeps the catch below from deleting a database this call did
  // not create.
  if (fs::exists(file)) throw std::runtime_error("database file already exists: " + file.string());
  try {
    BaseAbierta db = Abrir(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    EjecutarScript(db.get(), Ddl(base), file);
  } catch (...) {
    // A half-made file would later be taken for a database.
    BorrarSiExiste(file);
    throw;
  }
}

void CargarDatosDemo(const fs::path& file, Base base) {
  BaseAbierta db = Abrir(file, SQLITE_OPEN_READWRITE);
  EjecutarScript(db.get(), Demo(base), file);
}

namespace {

constexpr std::pair<const char*, Base> kBasesDemo[] = {{"DEMO.db", Base::Principal},
                                                       {"KV_ESTADISTICAS.db", Base::Estadisticas}};

void CrearBaseDemo(const fs::path& datos, const char* nombre, Base base) {
  // Built beside the final name and moved over it, so a failure leaves the
  // earlier demo in place.
  fs::path destino = datos / nombre;
  // For example, the name DEMO.db is built as DEMO.db.nuevo. A leftover from an earlier failed run
  // is removed first, because CrearBaseSqlite refuses an existing file.
  fs::path provisorio = datos / (std::string(nombre) + ".nuevo");
  BorrarSiExiste(provisorio);
  try {
    CrearBaseSqlite(provisorio, base);
    CargarDatosDemo(provisorio, base);
  } catch (...) {
    BorrarSiExiste(provisorio);
    throw;
  }
  // A stale journal beside the destination would be read as belonging to the new file once it
  // takes that name, so the journal is removed before the rename.
  BorrarSiExiste(fs::path(destino.string() + "-journal"));
  // std::filesystem::rename replaces an existing regular file at the destination.
  fs::rename(provisorio, destino);
}

}  // namespace

void CrearDemo(const fs::path& datos) {
  fs::create_directories(datos);
  // The databases are rebuilt in table order. If the second one fails, the first has already been
  // replaced.
  for (const auto& [nombre, base] : kBasesDemo) CrearBaseDemo(datos, nombre, base);
}

void CompletarDemo(const fs::path& datos) {
  fs::create_directories(datos);
  for (const auto& [nombre, base] : kBasesDemo) {
    // Only the presence of the final file is checked, not its contents.
    if (!fs::exists(datos / nombre)) CrearBaseDemo(datos, nombre, base);
  }
}

// The shared part comes first, followed by the part for this kind of database.
std::string DdlPostgres(Base base) {
  return std::string(Texto("postgres/comun.sql")) +
         std::string(Texto(base == Base::Principal ? "postgres/principal.sql"
                                                   : "postgres/estadisticas.sql"));
}

}  // namespace ferolin::schema
