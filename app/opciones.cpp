/*
 * Turns the arguments that follow the program path into an Orden. No arguments, or a first
 * argument not starting with '-', gives the default Iniciar with an empty argumento, so the
 * launch-parameter string is left for the start-up to read. Otherwise the first argument is looked
 * up in kOpciones, which says which action it selects and whether a folder must follow it. An
 * unknown option, a missing folder or a surplus argument becomes Accion::Error, with the message
 * to print in argumento. The version and help texts are also built here.
 */
#include "app/opciones.h"

#include <algorithm>
#include <iterator>

namespace ferolin::app {
namespace {

// One accepted option: its exact spelling, the action it selects, and whether the next argument
// must be a folder.
struct Opcion {
  const char* nombre;
  Accion accion;
  bool llevaCarpeta;
};

// Matched by exact, case-sensitive comparison, so "-h" and "--help" both select Ayuda while
// "--HELP" is unknown.
constexpr Opcion kOpciones[] = {
    {"--demo", Accion::Demo, false},       {"--crear-demo", Accion::CrearDemo, true},
    {"--version", Accion::Version, false}, {"--help", Accion::Ayuda, false},
    {"-h", Accion::Ayuda, false},
};

// Starts with a line break, so the hint is printed on its own line below the error.
constexpr const char* kVerAyuda = "\nUse \"ferolin --help\" para ver las opciones.";

Orden Error(const std::string& mensaje) {
  return {Accion::Error, mensaje};
}

}  // namespace

// Only argumentos[0] decides the case; an empty first argument also counts as the launch-parameter
// string.
Orden LeerOrden(const std::vector<std::string>& argumentos) {
  // The suite passes its launch-parameter string first; anything that is not
  // an option is that string, as the start-up has always read it.
  if (argumentos.empty() || argumentos[0].empty() || argumentos[0][0] != '-') return {};
  const std::string& nombre = argumentos[0];
  const auto opcion = std::find_if(std::begin(kOpciones), std::end(kOpciones),
                                   [&](const Opcion& o) { return nombre == o.nombre; });
  // For example "--demos" is not in the table and yields "Opción desconocida: --demos" followed by
  // the hint.
  if (opcion == std::end(kOpciones)) return Error("Opción desconocida: " + nombre + kVerAyuda);
  if (opcion->llevaCarpeta && argumentos.size() < 2) {
    return Error("Uso: ferolin " + nombre + " <carpeta de datos>");
  }
  // For example "--crear-demo /tmp/x extra" has 3 arguments, more than 2, so "extra" is named as
  // the surplus one.
  const std::size_t esperados = opcion->llevaCarpeta ? 2 : 1;
  if (argumentos.size() > esperados) {
    return Error("Sobra \"" + argumentos[esperados] + "\" después de " + nombre + kVerAyuda);
  }
  // argumento holds the folder only for --crear-demo; every other option leaves it empty.
  return {opcion->accion, opcion->llevaCarpeta ? argumentos[1] : std::string()};
}

std::string TextoVersion() {
  return std::string("Ferolin ") + FEROLIN_VERSION;
}

std::string TextoAyuda() {
  // A raw string printed as it stands; its exit statuses 1 and 2 match kSalidaError and kSalidaUso
  // in main.cpp, so keep them in step.
  return R"(Uso: ferolin ["PARÁMETROS DE LANZAMIENTO"]
     ferolin --demo
     ferolin --crear-demo CARPETA
     ferolin --version | --help

Mantiene la lista de cuentas de clientes (Responsables Inscriptos) a las que
se aplica la alícuota cero de IVA del Decreto 603/2019.

Parámetros de lanzamiento: un solo argumento, como lo pasan los programas de
la suite, con claves "@clave=valor;" y la marca final "mirk@", por ejemplo
  "@server=SERVIDOR; @dbname= BASE; @usuario= USUARIO; @Password= CLAVE; @ParametroAdicional=; @Caja=1;mirk@"
Claves: @Server, @DbName, @Usuario, @Password, @UsuarioLogeado, @Caja, @Menu y
@ParametroAdicional, en mayúsculas o minúsculas. El servidor SQLITE abre la
base local CARPETA_DE_DATOS/BASE.db; otro servidor se abre por ODBC. Sin
parámetros, o sin servidor o usuario, se muestra el diálogo de conexión.

Opciones:
  --demo                 crea las bases de demostración en la carpeta de datos
                         cuando faltan y entra en ellas como supervisor
  --crear-demo CARPETA   crea (o reemplaza) las bases de demostración DEMO.db y
                         KV_ESTADISTICAS.db en CARPETA y termina
  --version              muestra el nombre y la versión del programa
  -h, --help             muestra esta ayuda

Carpeta del programa (BASES.TXT, Quadrel.INI, consultas.kvt, KVERR.LOG, datos/):
la del ejecutable cuando admite escritura y no es una instalación; si no,
$FEROLIN_CARPETA; si no, ${XDG_DATA_HOME:-$HOME/.local/share}/ferolin, que se
crea la primera vez. Los estilos se leen de Styles/ en esa carpeta, o de los
instalados con el programa.

Variables de entorno:
  FEROLIN_CARPETA        carpeta del programa de una instalación
  XDG_DATA_HOME          base de la carpeta del programa por omisión
  FEROLIN_DATOS          carpeta de las bases locales (por omisión datos/ en
                         la carpeta del programa)
  FEROLIN_ODBC_DRIVER    controlador ODBC para un servidor sin origen de datos
                         con su nombre (por omisión "ODBC Driver 18 for SQL Server")
  ODBCSYSINI, ODBCINI    configuración de unixODBC
  TEMP, TMP, TMPDIR      carpeta temporal; allí anotan también los informes
                         de error (KVERR.LOG)
  QT_QPA_PLATFORM        plataforma de ventanas (offscreen: sin ventana visible)

Estado de salida: 0 al terminar bien; 1 sin conexión o ante un error; 2 con una
opción incorrecta o sin pantalla.
)";
}

}  // namespace ferolin::app
