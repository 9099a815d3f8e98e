#pragma once
// Saving the list: the rows replace the stored list in one transaction. The
// save reads the rows and reports through two small interfaces, so it runs
// the same under the window, a test or a benchmark.

#include <cstddef>
#include <string>

#include "outside/utilidades.h"

namespace ferolin {

class DB_Dll;

namespace lista {

// The rows to store, as the grid holds them: data rows 0 .. Cantidad() - 1,
// each cell untrimmed.
class FilasAGrabar {
 public:
  virtual ~FilasAGrabar() = default;
  virtual std::size_t Cantidad() const = 0;
  virtual std::string Codigo(std::size_t fila) const = 0;
  virtual std::string Descripcion(std::size_t fila) const = 0;
  virtual std::string Comentario(std::size_t fila) const = 0;
};

// What the save shows and asks while it runs.
class AvisosGrabado {
 public:
  virtual ~AvisosGrabado() = default;
  // The row being written ("" at the end).
  virtual void CartelMostrar(const std::string& mensaje) = 0;
  virtual void ComenzarProgreso(std::size_t total) = 0;
  virtual void AvanzarProgreso(std::size_t hechas) = 0;
  virtual void TerminarProgreso() = 0;
  // The operator's answer to a failure: 4 runs the failing step again, 5 goes
  // on with the next one, any other answer leaves the save.
  virtual int ManejarError(const outside::ErrorInfo& error) = 0;
  // A row or the delete the database refused, with its description.
  virtual void Rechazo(const std::string& descripcion) = 0;
};

enum class Grabado {
  Confirmado,  // the rows are stored, less those refused
  NoGrabado,   // nothing changed: the stored list is as it was
};

// Deletes the stored list and inserts one entry per row with a code, in one
// transaction on gdb's connection. A refused row is reported and left out;
// a failure that ends the transaction (a lost connection) is reported once
// and nothing is stored.
Grabado GrabarLista(DB_Dll& gdb, const FilasAGrabar& filas, AvisosGrabado& avisos);

}  // namespace lista
}  // namespace ferolin
