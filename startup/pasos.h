#pragma once
// The shared procedures' steps that are skipped when they fail; the steps run
// under an error report use data_access/pasos.h.

#include <exception>
#include <string>

#include "outside/utilidades.h"

namespace ferolin::pasos {

// A skipped failure leaves a trace on standard error; the operator sees nothing.
void Anotar(const std::string& rutina, const std::exception& e);

// Runs paso; a failure is noted and skipped. Returns false when it failed.
template <class Paso>
bool Omitible(const std::string& rutina, Paso&& paso) {
  try {
    paso();
    return true;
  } catch (const std::exception& e) {
    Anotar(rutina, e);
    return false;
  }
}

}  // namespace ferolin::pasos
