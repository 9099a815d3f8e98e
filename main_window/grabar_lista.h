#pragma once
// Saving the list: the rows replace the stored list in one transaction,
// under a lock that lets one workstation at a time replace it. The save reads
// the rows, shows its progress through a small interface and asks nothing:
// it returns what happened, and the caller decides what to tell or ask.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// What the save shows while it runs.
class AvisosGrabado {
 public:
  virtual ~AvisosGrabado() = default;
  // The row being written ("" at the end).
  virtual void CartelMostrar(const std::string& mensaje) = 0;
  virtual void ComenzarProgreso(std::size_t total) = 0;
  virtual void AvanzarProgreso(std::size_t hechas) = 0;
  virtual void TerminarProgreso() = 0;
};

enum class Grabado {
  Confirmado,  // the rows are stored, less those refused
  NoGrabado,   // nothing changed: the stored list is as it was
  Modificada,  // nothing changed: the stored list is not the one expected
};

struct FilaRechazada {
  std::size_t fila;  // data row, from 0
  std::string codigo;
  std::string descripcion;  // the database's
};

struct ResultadoGrabado {
  Grabado estado = Grabado::NoGrabado;
  // Confirmado: the rows the database refused, in row order.
  std::vector<FilaRechazada> rechazadas;
  // NoGrabado: why.
  outside::ErrorInfo error;
  // NoGrabado because another workstation held the list past the time-out.
  bool ocupada = false;
  // Modificada: the fingerprint of the list found stored.
  std::uint64_t huella = 0;
};

// Deletes the stored list and inserts one entry per row with a code, in one
// transaction on gdb's connection, after taking the list's lock. With
// `esperada`, a stored list whose Huella differs is left alone (Modificada).
// A refused row is left out; any other failure leaves the stored list as it
// was.
ResultadoGrabado GrabarLista(DB_Dll& gdb, const FilasAGrabar& filas, AvisosGrabado& avisos,
                             std::optional<std::uint64_t> esperada = std::nullopt);

}  // namespace lista
}  // namespace ferolin
