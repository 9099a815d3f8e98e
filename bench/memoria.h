#pragma once
// Peak memory of one benchmark inside a process that runs several: the
// kernel's high-water mark is reset before it (after handing freed heap back),
// so each figure is the peak of its own work on top of what stays loaded.

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace ferolin::bench {

inline void ReiniciarPicoMemoria() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// VmHWM in MB: the most resident memory since the last reset.
inline double PicoMemoriaMB() {
  std::ifstream in("/proc/self/status");
  std::string linea;
  while (std::getline(in, linea))
    if (linea.rfind("VmHWM:", 0) == 0) return std::atof(linea.c_str() + 6) / 1024.0;
  return 0;
}

}  // namespace ferolin::bench
