#pragma once
// The command line: the suite's launch-parameter string (the first argument,
// starting with "@"), or one of the program's own options.

#include <string>
#include <vector>

namespace ferolin::app {

enum class Accion {
  Iniciar,    // the launch-parameter string, or none: the connection dialog
  Demo,       // --demo
  CrearDemo,  // --crear-demo <carpeta>
  Version,    // --version
  Ayuda,      // --help, -h
  Error,      // a wrong option: ends with exit status 2
};

struct Orden {
  Accion accion = Accion::Iniciar;
  std::string argumento;  // the folder of --crear-demo; the message of a wrong option
};

// The arguments without the program path.
Orden LeerOrden(const std::vector<std::string>& argumentos);

// "Ferolin <version>".
std::string TextoVersion();
// Usage in Spanish: the launch-parameter string, the options, the environment.
std::string TextoAyuda();

// The demo's launch-parameter string: its supervisor on the embedded DEMO database.
inline constexpr const char* kLineaDemo =
    "@server=SQLITE; @dbname= DEMO; @usuario= supervisor; @Password= ; @ParametroAdicional=; "
    "@Caja=1;mirk@";

}  // namespace ferolin::app
