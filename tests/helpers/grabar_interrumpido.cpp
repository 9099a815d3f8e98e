// Saves a list of `filas` entries through the program's save, and halfway
// through says "a mitad" on its output and waits there, inside the save's
// transaction, for the test to kill it. Arguments: connection string, program
// folder, rows.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "data_access/db_dll.h"
#include "main_window/grabar_lista.h"
#include "platform/ui/operator_prompt.h"
#include "startup/contexto_programa.h"

namespace {

// Nothing may be asked: an unexpected question ends the program with 3.
class SinPreguntas : public ferolin::ui::OperatorPrompt {
 public:
  int Message(const std::string& text, int, const std::string&) override {
    std::fprintf(stderr, "grabar_interrumpido: %s\n", text.c_str());
    std::exit(3);
  }
  std::optional<std::string> Input(const std::string&, const std::string&,
                                   const std::string&) override {
    std::exit(3);
  }
  std::optional<std::string> OpenFile(const ferolin::ui::FileRequest&) override { std::exit(3); }
};

class Filas : public ferolin::lista::FilasAGrabar {
 public:
  explicit Filas(std::size_t n) : n_(n) {}
  std::size_t Cantidad() const override { return n_; }
  std::string Codigo(std::size_t i) const override { return "N" + std::to_string(i); }
  std::string Descripcion(std::size_t) const override { return {}; }
  std::string Comentario(std::size_t i) const override { return "nueva " + std::to_string(i); }

 private:
  std::size_t n_;
};

class AMitad : public ferolin::lista::AvisosGrabado {
 public:
  explicit AMitad(std::size_t mitad) : mitad_(mitad) {}
  void CartelMostrar(const std::string&) override {}
  void ComenzarProgreso(std::size_t) override {}
  void AvanzarProgreso(std::size_t hechas) override {
    if (hechas != mitad_) return;
    std::printf("a mitad\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(2));
    std::exit(4);  // never killed: the test has failed already
  }
  void TerminarProgreso() override {}

 private:
  std::size_t mitad_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "uso: grabar_interrumpido CADENA CARPETA FILAS\n");
    return 2;
  }
  SinPreguntas prompt;
  ferolin::ContextoPrograma ctx(prompt, argv[2]);
  ctx.gDB().OpenServerADODB(false, 3, argv[1], false, false);
  if (!ctx.gDB().gOpenFlag) return 5;
  const std::size_t filas = std::strtoul(argv[3], nullptr, 10);
  Filas grilla(filas);
  AMitad avisos(filas / 2);
  ferolin::lista::GrabarLista(ctx.gDB(), grilla, avisos);
  return 6;  // the save ended without stopping halfway
}
