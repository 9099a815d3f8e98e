#pragma once
// The database client's tests that every engine must pass: a connection
// opened through the provider string on a fresh database of the engine
// under test, holding three accounts.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "tests/support/motor.h"
#include "tests/support/pg_fixture.h"

namespace ferolin::db::dbtest {

using ferolin::testing::Motor;

// The client's error number of what f raises; 0 when it succeeds.
inline long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbError& e) {
    return e.number();
  }
  return 0;
}

class OnEachEngine : public ferolin::testing::EnCadaMotor {
 protected:
  OnEachEngine() {
    base->exec(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1001', 'Caja'), ('  2002  ', "
        "'Banco'), ('abc', 'Minusculas')");
    cn.Open(base->connectionString());
  }

  // First column of the first row, as text, read through the client.
  std::string Scalar(const std::string& sql) {
    Recordset rs;
    rs.Open(sql, cn);
    if (rs.Eof()) return "<no row>";
    return rs.Fields(std::size_t{0}).Text();
  }
  long Count(const std::string& table) {
    return std::stol(Scalar("SELECT COUNT(*) FROM " + table));
  }

  // Breaks the link under cn: the server ends its session, or the database
  // file is overwritten.
  void CutTheLink() {
    if (motor() == Motor::Postgres) {
      ferolin::testing::PgExec(
          ferolin::testing::PgBase::Principal,
          "SELECT pg_terminate_backend(" + Scalar("SELECT pg_backend_pid()") + ")");
      return;
    }
    std::ofstream wreck(base->folder() / "datos" / "TEST.db", std::ios::binary | std::ios::trunc);
    wreck << std::string(8192, 'x');
  }

  Connection cn;
};

}  // namespace ferolin::db::dbtest
