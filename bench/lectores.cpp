// Readers of files the operator can damage or replace, fed 2 MB and 20 MB of
// what a corrupt or foreign file may hold: the import file (lines, lines
// ending in line feeds only, binary noise), BASES.TXT (one line of quotes and
// commas), the settings file (a key that is never found among brackets and
// equal signs) and the masks file (noise in fixed records). Each reader must
// cost about ten times as much for ten times the bytes: s_por_MB stays flat.
// Floor: the file read whole and its line breaks counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "connection_dialog/bases_txt.h"
#include "lookup/mascaras.h"
#include "main_window/importacion.h"
#include "outside/sistema.h"
#include "platform/os/codepage.h"
#include "tests/support/temp_folder.h"

namespace {

enum class Contenido { kLineas, kSinRetornos, kRuido, kComillasYComas, kCorchetesEIguales };

std::string Generar(Contenido c, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + 64);
  std::mt19937 azar(7);
  while (s.size() < bytes) {
    switch (c) {
      case Contenido::kLineas:
        s += std::to_string(1000000 + s.size() % 999983) + ",Comentario\r\n";
        break;
      case Contenido::kSinRetornos:
        s += "0000001,Comentario\n";
        break;
      case Contenido::kRuido:
        s += static_cast<char>(azar() & 0xFF);
        break;
      case Contenido::kComillasYComas:
        s += "\"a\"\",b,\" ,";
        break;
      case Contenido::kCorchetesEIguales:
        s += "[Base]\r\n= =\r\n[=]\r\nclave=valor\r\n";
        break;
    }
  }
  return s;
}

struct Archivo {
  Archivo(Contenido c, std::size_t bytes) : ruta(carpeta.path() / "archivo.txt") {
    std::ofstream(ruta, std::ios::binary) << Generar(c, bytes);
  }
  ferolin::testing::TempFolder carpeta;
  std::filesystem::path ruta;
};

void PorMB(benchmark::State& state) {
  state.counters["s_por_MB"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::size_t Bytes(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) << 20;
}

void BM_Piso(benchmark::State& state) {
  const Archivo a(Contenido::kLineas, Bytes(state));
  for (auto _ : state) {
    const std::string bytes = ferolin::os::ReadFileBytes(a.ruta.string());
    benchmark::DoNotOptimize(std::count(bytes.begin(), bytes.end(), '\r'));
  }
  PorMB(state);
}

// What the import does with the file before its first entry.
void BM_Importacion(benchmark::State& state) {
  const Archivo a(static_cast<Contenido>(state.range(1)), Bytes(state));
  for (auto _ : state) {
    std::size_t entradas = 0;
    // A file that is not text is refused whole (nullopt), after one pass.
    const auto lineas = ferolin::LineasImportacion(ferolin::os::ReadFileBytes(a.ruta.string()));
    if (lineas) {
      for (const std::string& linea : *lineas) entradas += ferolin::SepararLinea(linea).has_value();
    }
    benchmark::DoNotOptimize(entradas);
  }
  PorMB(state);
}

void BM_BasesTxt(benchmark::State& state) {
  const Archivo a(Contenido::kComillasYComas, Bytes(state));
  for (auto _ : state) {
    for (const std::string& linea : ferolin::os::ReadTextLines(a.ruta.string())) {
      benchmark::DoNotOptimize(ferolin::RegistroDesdeLinea(linea));
    }
  }
  PorMB(state);
}

void BM_Ini(benchmark::State& state) {
  const Archivo a(Contenido::kCorchetesEIguales, Bytes(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ferolin::outside::LeerIni(a.ruta.string(), "Base", "falta", "-"));
  }
  PorMB(state);
}

void BM_Mascaras(benchmark::State& state) {
  const Archivo a(Contenido::kRuido, Bytes(state));
  for (auto _ : state) benchmark::DoNotOptimize(ferolin::LeerMascaras(a.ruta.string()));
  PorMB(state);
}

// The best of three runs ("_min"): the machine is shared.
benchmark::internal::Benchmark* Mejor(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3)
      ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
      });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const int mb : {2, 20}) {
    Mejor(benchmark::RegisterBenchmark("BM_Piso", BM_Piso)->Arg(mb));
    for (const auto c : {Contenido::kLineas, Contenido::kSinRetornos, Contenido::kRuido}) {
      Mejor(benchmark::RegisterBenchmark("BM_Importacion", BM_Importacion)
                ->Args({mb, static_cast<int>(c)}));
    }
    Mejor(benchmark::RegisterBenchmark("BM_BasesTxt", BM_BasesTxt)->Arg(mb));
    Mejor(benchmark::RegisterBenchmark("BM_Ini", BM_Ini)->Arg(mb));
    Mejor(benchmark::RegisterBenchmark("BM_Mascaras", BM_Mascaras)->Arg(mb));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
