#pragma once
// One test body for every engine, as nanodbc runs its tests per backend: a
// test suite derived from EnCadaMotor and instantiated with
// FEROLIN_EN_CADA_MOTOR runs once on the embedded engine (label unit) and once
// on the PostgreSQL test server (label pg; the test names start with "Pg").
// BaseDePrueba gives the test a fresh main and statistics database on its
// engine, the connection data the program needs to reach them, and fixture
// helpers in the engine's own dialect.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferolin::testing {

enum class Motor { Sqlite, Postgres };

const char* NombreMotor(Motor motor);
// How GoogleTest names the parameter in its listings.
void PrintTo(Motor motor, std::ostream* os);

class BaseDePrueba {
 public:
  enum class Datos { Vacia, Demo };
  enum class Cual { Principal, Estadisticas };
  using Row = std::vector<std::optional<std::string>>;

  // Vacia: the schema only. Demo: the demo rows as the embedded demo holds
  // them. On PostgreSQL every table of the test server is emptied first.
  static std::unique_ptr<BaseDePrueba> Crear(Motor motor, Datos datos = Datos::Vacia);
  virtual ~BaseDePrueba();

  Motor motor() const { return motor_; }

  // The suite's provider string with the program's own log-in.
  virtual std::string connectionString(Cual cual = Cual::Principal) const = 0;
  // gDB's connection data (gServidor, gDBName, gUsuario, gUserPassWord) for
  // the start-up's own route (OpenServerADODB).
  virtual std::string servidor() const = 0;
  virtual std::string baseDeDatos(Cual cual = Cual::Principal) const = 0;
  virtual std::string usuario(Cual cual = Cual::Principal) const = 0;
  virtual std::string clave(Cual cual = Cual::Principal) const = 0;

  // Fixture SQL in the engine's own dialect (plain INSERT/UPDATE/DELETE and
  // CREATE TABLE read the same on both), run with full rights and committed
  // at once. Throws std::runtime_error with the engine's message.
  virtual void exec(const std::string& sql, Cual cual = Cual::Principal) const = 0;
  // Rows of a query; a null cell is std::nullopt.
  virtual std::vector<Row> query(const std::string& sql, Cual cual = Cual::Principal) const = 0;
  // First column of the first row as text ("" for null); throws without rows.
  std::string scalar(const std::string& sql, Cual cual = Cual::Principal) const;

  // A temporary program folder (holding datos/ on the embedded engine).
  virtual const std::filesystem::path& folder() const = 0;
  std::string folderWithSlash() const { return folder().string() + "/"; }

 protected:
  explicit BaseDePrueba(Motor motor) : motor_(motor) {}

 private:
  Motor motor_;
};

// Base of a suite that runs on every engine; the database is created before
// the fixture's own constructor runs.
class EnCadaMotor : public ::testing::TestWithParam<Motor> {
 protected:
  explicit EnCadaMotor(BaseDePrueba::Datos datos = BaseDePrueba::Datos::Vacia)
      : base(BaseDePrueba::Crear(GetParam(), datos)) {}
  Motor motor() const { return base->motor(); }

  std::unique_ptr<BaseDePrueba> base;
};

std::string NombreDeParametro(const ::testing::TestParamInfo<Motor>& info);

}  // namespace ferolin::testing

// Instantiates a suite derived from EnCadaMotor on each engine. The
// PostgreSQL instance is named "Pg/...": the build labels it pg, and it runs
// only against the server that scripts/with-postgres.sh starts.
#define FEROLIN_EN_CADA_MOTOR(Suite)                                                            \
  INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::Values(::ferolin::testing::Motor::Sqlite), \
                           ::ferolin::testing::NombreDeParametro);                              \
  INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(::ferolin::testing::Motor::Postgres),   \
                           ::ferolin::testing::NombreDeParametro)
