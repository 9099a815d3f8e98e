/*
 * Implements the two engines behind BaseDePrueba. BaseSqlite passes everything to a TestDatabase
 * and picks the main or statistics file by Cual. BasePg resets the PostgreSQL test databases on
 * construction. For Demo it builds the embedded demo in a temporary TestDatabase, reads every
 * table out of its SQLite files, replays the rows as multi-row INSERTs on the server, and then
 * advances the id sequences. Crear picks the engine, and scalar is written once on top of either
 * engine's query.
 */
#include "tests/support/motor.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace ferolin::testing {
namespace {

// Embedded engine: fixed server, database and user names and an empty password; all SQL goes to
// the TestDatabase's main or statistics file.
class BaseSqlite : public BaseDePrueba {
 public:
  explicit BaseSqlite(Datos datos)
      : BaseDePrueba(Motor::Sqlite),
        db_(datos == Datos::Demo ? TestDatabase::Datos::Demo : TestDatabase::Datos::Vacia) {}

  std::string connectionString(Cual cual) const override {
    return cual == Cual::Principal ? db_.connectionString() : db_.statsConnectionString();
  }
  std::string servidor() const override { return "SQLITE"; }
  std::string baseDeDatos(Cual cual) const override {
    return cual == Cual::Principal ? "TEST" : "KV_ESTADISTICAS";
  }
  std::string usuario(Cual cual) const override {
    return cual == Cual::Principal ? "sa" : "KV_ESTADISTICAS";
  }
  std::string clave(Cual) const override { return ""; }

  void exec(const std::string& sql, Cual cual) const override {
    cual == Cual::Principal ? db_.exec(sql) : db_.execStats(sql);
  }
  std::vector<Row> query(const std::string& sql, Cual cual) const override {
    return cual == Cual::Principal ? db_.query(sql) : db_.queryStats(sql);
  }
  const std::filesystem::path& folder() const override { return db_.folder(); }

 private:
  TestDatabase db_;
};

// Maps the suite's choice of database onto the PostgreSQL fixture's own enum.
PgBase Base(BaseDePrueba::Cual cual) {
  return cual == BaseDePrueba::Cual::Principal ? PgBase::Principal : PgBase::Estadisticas;
}

// Text of a value as a PostgreSQL literal; the server casts it to the column.
std::string Literal(const std::optional<std::string>& value) {
  if (!value) return "NULL";
  std::string out = "'";
  // Each single quote is doubled, so O'Brien becomes 'O''Brien'; a null value becomes an unquoted
  // NULL.
  for (char c : *value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

class BasePg : public BaseDePrueba {
 public:
  // server_ is read in the initializer list before the body resets every test database, so each
  // BasePg starts from emptied tables before the demo is copied.
  explicit BasePg(Datos datos) : BaseDePrueba(Motor::Postgres), server_(ReadPgServer()) {
    ResetPgDatabases();
    if (datos == Datos::Demo) CopiarDemo();
  }

  std::string connectionString(Cual cual) const override { return PgConnectionString(Base(cual)); }
  std::string servidor() const override { return server_.dsn; }
  std::string baseDeDatos(Cual cual) const override {
    return cual == Cual::Principal ? server_.database : server_.statsDatabase;
  }
  std::string usuario(Cual cual) const override {
    return cual == Cual::Principal ? server_.user : server_.statsUser;
  }
  std::string clave(Cual cual) const override {
    return cual == Cual::Principal ? server_.password : server_.statsPassword;
  }

  void exec(const std::string& sql, Cual cual) const override { PgExec(Base(cual), sql); }

  std::vector<Row> query(const std::string& sql, Cual cual) const override {
    std::vector<Row> rows;
    try {
      db::Connection connection;
      // Opens through the admin connection string rather than connectionString(), so fixture
      // queries run with full rights.
      connection.Open(PgAdminConnectionString(Base(cual)));
      db::Recordset rs;
      rs.Attach(&connection, connection.engine().Execute(sql, 60), sql);
      for (; !rs.Eof(); rs.MoveNext()) {
        Row row;
        for (std::size_t i = 0; i < rs.FieldCount(); ++i) {
          const db::Field f = rs.Fields(i);
          // Each field becomes its text, or nullopt when it is null, matching the Row contract.
          row.push_back(f.IsNull() ? std::nullopt : std::optional<std::string>(f.Text()));
        }
        rows.push_back(std::move(row));
      }
    } catch (const db::EngineError& e) {
      throw std::runtime_error("PostgreSQL refused the query: " + std::string(e.what()) + "\n" +
                               sql);
    } catch (const db::DbError& e) {
      throw std::runtime_error("PostgreSQL refused the query: " + e.description() + "\n" + sql);
    }
    return rows;
  }
  const std::filesystem::path& folder() const override { return folder_.path(); }

 private:
  // The demo rows are generated once, by the embedded demo's own script, and
  // copied table by table, so both engines hold the same data.
  void CopiarDemo() const {
    // demo is local, so its files are read here before it goes out of scope at the end of this
    // method.
    TestDatabase demo(TestDatabase::Datos::Demo);
    CopiarTablas(demo.mainFile(), Cual::Principal);
    CopiarTablas(demo.statsFile(), Cual::Estadisticas);
  }

  void CopiarTablas(const std::filesystem::path& file, Cual cual) const {
    sqlite3* raw = nullptr;
    // Opened read-only; the unique_ptr closes the handle on every exit, including exceptions from
    // CopiarTabla.
    sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    // Tables are copied in name order; SQLite's own sqlite_ tables are left out.
    for (const std::string& tabla :
         Columna(db.get(),
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                 "LIKE 'sqlite_%' ORDER BY name")) {
      CopiarTabla(db.get(), tabla, cual);
    }
  }

  // Returns column 0 of every row as text; a failed prepare throws with SQLite's message.
  static std::vector<std::string> Columna(sqlite3* db, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("demo copy: ") + sqlite3_errmsg(db));
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> st(raw, &sqlite3_finalize);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    }
    return out;
  }

  void CopiarTabla(sqlite3* db, const std::string& tabla, Cual cual) const {
    const std::string select = "SELECT * FROM \"" + tabla + "\"";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, select.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("demo copy: ") + sqlite3_errmsg(db));
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> st(raw, &sqlite3_finalize);
    const int columnas = sqlite3_column_count(st.get());
    // Column names come from the SELECT's own result, so the INSERT lists them in the same order
    // as the values it sends.
    std::string cabeza = "INSERT INTO " + tabla + " (";
    for (int i = 0; i < columnas; ++i) {
      cabeza += (i ? ", " : "") + std::string(sqlite3_column_name(st.get(), i));
    }
    cabeza += ") VALUES ";
    std::string valores;
    bool conId = false;
    for (int i = 0; i < columnas; ++i) {
      // Set when any column is named ID in any letter case.
      conId = conId || sqlite3_stricmp(sqlite3_column_name(st.get(), i), "ID") == 0;
    }
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
      valores += valores.empty() ? "(" : ", (";
      for (int i = 0; i < columnas; ++i) {
        std::optional<std::string> v;
        if (sqlite3_column_type(st.get(), i) != SQLITE_NULL) {
          // Copied with its byte length; every non-null value is read as text, so the number 42
          // travels as '42' and the server casts it.
          v = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i)),
                          sqlite3_column_bytes(st.get(), i));
        }
        valores += (i ? ", " : "") + Literal(v);
      }
      valores += ")";
    }
    // An empty table produces no INSERT and no sequence update.
    if (valores.empty()) return;
    // All rows go in one statement; two rows give INSERT INTO t (ID, NOMBRE) VALUES ('1', 'a'),
    // ('2', 'b').
    exec(cabeza + valores, cual);
    // Identities go on after the copied numbers, as the demo's own would.
    if (conId) {
      // Moves the id sequence to the largest copied id, so a largest id of 17 makes the next
      // generated id 18; HAVING yields no row, and so no setval call, when the column has no
      // sequence.
      exec("SELECT setval(pg_get_serial_sequence('" + tabla + "', 'id'), MAX(id)) FROM " + tabla +
               " HAVING pg_get_serial_sequence('" + tabla + "', 'id') IS NOT NULL",
           cual);
    }
  }

  PgServer server_;
  // Owned by this object, so the path returned by folder() lives as long as the BasePg.
  TempFolder folder_;
};

}  // namespace

const char* NombreMotor(Motor motor) {
  return motor == Motor::Sqlite ? "sqlite" : "postgres";
}

// Lets GoogleTest print sqlite or postgres instead of the enum's raw bytes.
void PrintTo(Motor motor, std::ostream* os) {
  *os << NombreMotor(motor);
}

// Gives instance names ending in /sqlite or /postgres.
std::string NombreDeParametro(const ::testing::TestParamInfo<Motor>& info) {
  return NombreMotor(info.param);
}

std::unique_ptr<BaseDePrueba> BaseDePrueba::Crear(Motor motor, Datos datos) {
  // Any motor other than Sqlite gets the PostgreSQL base.
  if (motor == Motor::Sqlite) return std::make_unique<BaseSqlite>(datos);
  return std::make_unique<BasePg>(datos);
}

BaseDePrueba::~BaseDePrueba() = default;

std::string BaseDePrueba::scalar(const std::string& sql, Cual cual) const {
  const std::vector<Row> rows = query(sql, cual);
  // A result whose first row has no cells also throws, not only an empty result.
  if (rows.empty() || rows.front().empty()) throw std::runtime_error("no rows: " + sql);
  return rows.front().front().value_or("");
}

}  // namespace ferolin::testing
