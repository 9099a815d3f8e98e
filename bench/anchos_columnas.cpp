// Reading the remembered column widths (CONSULTASLEN.KVT) when the file is
// far larger than any real one, as a corrupt or hand-edited file can be: one
// line holding many widths, and many lines before the query's own. The floor
// reads the same bytes and counts the separators, nothing more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "lookup/anchos_columnas.h"
#include "tests/support/temp_folder.h"

namespace {

using ferolin::testing::TempFolder;

std::string Escribir(const TempFolder& carpeta, long lineas, long anchos) {
  std::ofstream out(carpeta.file(ferolin::consulta::kArchivoAnchos), std::ios::binary);
  for (long i = 0; i < lineas; ++i) out << "\"OTRA_" << i << "\",\"1500|3000|\"\r\n";
  out << "\"VT_CLIENTES\",\"";
  for (long i = 0; i < anchos; ++i) out << 1000 + i % 9000 << '|';
  out << "\"\r\n";
  return carpeta.withSlash();
}

void Leer(benchmark::State& state, long lineas, long anchos) {
  TempFolder carpeta;
  const std::string ruta = Escribir(carpeta, lineas, anchos);
  std::size_t leidos = 0;
  for (auto _ : state) {
    leidos = ferolin::consulta::LeerAnchos(ruta, "vt_clientes").size();
    benchmark::DoNotOptimize(leidos);
  }
  state.counters["anchos"] = static_cast<double>(leidos);
  state.counters["bytes"] = static_cast<double>(
      std::filesystem::file_size(carpeta.file(ferolin::consulta::kArchivoAnchos)));
}

void Piso(benchmark::State& state, long lineas, long anchos) {
  TempFolder carpeta;
  Escribir(carpeta, lineas, anchos);
  const auto archivo = carpeta.file(ferolin::consulta::kArchivoAnchos);
  for (auto _ : state) {
    std::ifstream in(archivo, std::ios::binary);
    std::string todo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(std::count(todo.begin(), todo.end(), '|'));
  }
}

void UnaLineaLarga(benchmark::State& state) {
  Leer(state, 0, state.range(0));
}
void UnaLineaLargaPiso(benchmark::State& state) {
  Piso(state, 0, state.range(0));
}
void MuchasLineas(benchmark::State& state) {
  Leer(state, state.range(0), 10);
}
void MuchasLineasPiso(benchmark::State& state) {
  Piso(state, state.range(0), 10);
}

BENCHMARK(UnaLineaLarga)->Arg(20000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(UnaLineaLargaPiso)->Arg(20000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(MuchasLineas)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(MuchasLineasPiso)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
