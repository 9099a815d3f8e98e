/*
 * Writes a skipped step's failure to standard error, tagged with its routine.
 */
#include "startup/pasos.h"

#include <cstdio>

namespace ferolin::pasos {

void Anotar(const std::string& rutina, const std::exception& e) {
  std::fprintf(stderr, "ferolin: %s: %s\n", rutina.c_str(), e.what());
}

}  // namespace ferolin::pasos
