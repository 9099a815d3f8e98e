// The command line: the suite's launch-parameter string, the program's own
// options, and what the executable answers to them without a display.

#include "app/opciones.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>

#include <string>
#include <vector>

namespace ferolin::app {
namespace {

// Each case checks the action and argument LeerOrden derives from an argument list. A launch
// string in first place takes every later argument with it.
TEST(Opciones, SeLeenDelPrimerArgumento) {
  const std::string linea = "@server=SQLITE; @dbname= DEMO; @usuario= a; @Password= ;mirk@";
  struct Caso {
    std::vector<std::string> argumentos;
    Accion accion;
    std::string argumento;
  };
  const Caso casos[] = {
      {{}, Accion::Iniciar, ""},
      {{linea}, Accion::Iniciar, ""},
      {{""}, Accion::Iniciar, ""},
      // What follows the launch string belongs to it, as the start-up reads it.
      {{"@server=SQLITE;", "--demo"}, Accion::Iniciar, ""},
      {{"--demo"}, Accion::Demo, ""},
      {{"--crear-demo", "/tmp/d d"}, Accion::CrearDemo, "/tmp/d d"},
      {{"--version"}, Accion::Version, ""},
      {{"--help"}, Accion::Ayuda, ""},
      {{"-h"}, Accion::Ayuda, ""},
      {{"--crear-demo"}, Accion::Error, "Uso: ferolin --crear-demo <carpeta de datos>"},
      {{"--versión"},
       Accion::Error,
       "Opción desconocida: --versión\nUse \"ferolin --help\" para ver las opciones."},
      {{"-platform", "offscreen"},
       Accion::Error,
       "Opción desconocida: -platform\nUse \"ferolin --help\" para ver las opciones."},
      {{"--demo", linea},
       Accion::Error,
       "Sobra \"" + linea + "\" después de --demo\nUse \"ferolin --help\" para ver las opciones."},
      {{"--crear-demo", "a", "b"},
       Accion::Error,
       "Sobra \"b\" después de --crear-demo\nUse \"ferolin --help\" para ver las opciones."},
  };
  for (const Caso& c : casos) {
    const Orden orden = LeerOrden(c.argumentos);
    // The first argument labels any failing expectation.
    const std::string nombre = c.argumentos.empty() ? "(nada)" : c.argumentos[0];
    EXPECT_EQ(orden.accion, c.accion) << nombre;
    EXPECT_EQ(orden.argumento, c.argumento) << nombre;
  }
}

// One run of the program: its exit code and all it wrote to standard output and standard error.
struct Salida {
  int estado;
  std::string salida;
  std::string errores;
};

// The program beside the test executables, started without any display.
Salida Ejecutar(const QStringList& argumentos) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Every display variable is removed, so the program must answer without any graphical platform.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  p.setProcessEnvironment(env);
  // The executable is found relative to the test binary's folder.
  p.start(QCoreApplication::applicationDirPath() + "/../app/ferolin", argumentos);
  // After 30 seconds the wait gives up; the failure is recorded, but whatever output exists is
  // still returned.
  EXPECT_TRUE(p.waitForFinished(30000)) << argumentos.join(' ').toStdString();
  return {p.exitCode(), p.readAllStandardOutput().toStdString(),
          p.readAllStandardError().toStdString()};
}

TEST(Opciones, ElEjecutableLasAtiendeSinPantalla) {
  const Salida version = Ejecutar({"--version"});
  EXPECT_EQ(version.estado, 0);
  EXPECT_EQ(version.salida, TextoVersion() + "\n");
  // rfind at position 0 only matches at the start, so this checks the version text's prefix.
  EXPECT_EQ(version.salida.rfind("Ferolin ", 0), 0u) << version.salida;

  const Salida ayuda = Ejecutar({"--help"});
  EXPECT_EQ(ayuda.estado, 0);
  EXPECT_EQ(ayuda.salida, TextoAyuda());
  for (const char* texto : {"Uso: ferolin", "@server=", "mirk@", "--demo", "--crear-demo",
                            "--version", "FEROLIN_CARPETA", "FEROLIN_DATOS", "XDG_DATA_HOME"}) {
    EXPECT_NE(ayuda.salida.find(texto), std::string::npos) << texto;
  }

  const Salida desconocida = Ejecutar({"--borrar-todo"});
  // An unknown option exits with 2, prints nothing on standard output, and writes exactly the
  // message LeerOrden builds, plus a newline, to standard error.
  EXPECT_EQ(desconocida.estado, 2);
  EXPECT_EQ(desconocida.salida, "");
  EXPECT_EQ(desconocida.errores, LeerOrden({"--borrar-todo"}).argumento + "\n");
}

}  // namespace
}  // namespace ferolin::app
