#pragma once
// A connection dialog for tests: records what it was shown and answers from
// a queue; an empty queue is a cancel.

#include <deque>
#include <optional>
#include <vector>

#include "data_access/contexto_datos.h"

namespace ferolin::testing {

class DialogoGuionado : public DialogoConexion {
 public:
  std::optional<Datos> Pedir(const Datos& iniciales) override {
    pedidos.push_back(iniciales);
    if (respuestas.empty()) return std::nullopt;
    auto r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  void Ocultar() override { ++ocultado; }
  std::deque<std::optional<Datos>> respuestas;
  std::vector<Datos> pedidos;
  int ocultado = 0;
};

}  // namespace ferolin::testing
