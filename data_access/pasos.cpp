/*
 * Converts a caught exception into the ErrorInfo the reports take, keeping a database failure's
 * own details and giving the others a program error number chosen by type.
 */
#include "data_access/pasos.h"

#include <new>

#include "platform/db/errors.h"
#include "platform/os/codepage.h"

namespace ferolin {

outside::ErrorInfo ErrorDe(const std::exception& e, std::string_view fuente) {
  if (const auto* db = dynamic_cast<const db::DbError*>(&e))
    return {db->number(), db->description(), db->source(), db->statement()};
  const std::string origen(fuente);
  if (dynamic_cast<const os::TextFileError*>(&e))
    return {err_programa::kAccesoArchivo, e.what(), origen};
  if (dynamic_cast<const std::bad_alloc*>(&e))
    return {err_programa::kSinMemoria, "Memoria insuficiente", origen};
  return {err_programa::kArgumentoNoValido, e.what(), origen};
}

outside::ErrorInfo ErrorActual(std::string_view fuente) {
  try {
    // Rethrows the failure being handled so its type can be tested; called with none active, this
    // terminates the program.
    throw;
  } catch (const std::exception& e) {
    return ErrorDe(e, fuente);
  } catch (...) {
    return {err_programa::kArgumentoNoValido, "Error desconocido", std::string(fuente)};
  }
}

}  // namespace ferolin
