// Starts Ferolin: the command line, the program folder, the program context,
// the connection dialog and the main window, whose load runs the start-up and
// ends the program without a connection.

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/opciones.h"
#include "connection_dialog/dialogo_conexion_qt.h"
#include "main_window/frm_ferolin.h"
#include "platform/os/environment.h"
#include "platform/ui/qt_prompt.h"
#include "schema/esquema.h"
#include "startup/contexto_programa.h"

namespace {

constexpr int kSalidaError = 1;
constexpr int kSalidaUso = 2;

// Creates (or replaces) the demo databases in a folder the caller names.
int CrearDemo(const std::string& carpeta) {
  try {
    ferolin::schema::CrearDemo(carpeta);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "No se pudo crear la base de demostración en " << carpeta << ": " << e.what()
              << "\n";
    return kSalidaError;
  }
}

// Without a display Qt would abort with a terse message; say what to do.
bool HayPantalla() {
#if defined(__linux__)
  const std::string plataforma = ferolin::os::GetEnv("QT_QPA_PLATFORM");
  if (!plataforma.empty()) return true;
  return !ferolin::os::GetEnv("DISPLAY").empty() || !ferolin::os::GetEnv("WAYLAND_DISPLAY").empty();
#else
  return true;
#endif
}

// The program folder must exist before anything is written there: an
// installed program creates the user's on its first run.
bool PrepararCarpetaPrograma() {
  const std::string carpeta = ferolin::os::ProgramFolder();
  const std::string error = carpeta.empty() ? std::string(
                                                  "No se puede determinar la carpeta del "
                                                  "programa: defina HOME o FEROLIN_CARPETA.")
                                            : ferolin::os::EnsureFolder(carpeta);
  if (error.empty()) return true;
  std::cerr << error << "\n";
  return false;
}

// The demo databases are made once; later runs keep what the operator saved.
bool PrepararDemo() {
  const std::filesystem::path datos = ferolin::os::DataFolder();
  try {
    ferolin::schema::CompletarDemo(datos);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "No se pudo crear la base de demostración en " << datos.string() << ": "
              << e.what() << "\n";
    return false;
  }
}

int Ejecutar(int argc, char** argv, bool demo) {
  QApplication app(argc, argv);
  QApplication::setDesktopFileName(QStringLiteral("ferolin"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("ferolin"), QIcon(QStringLiteral(":/ferolin.png"))));
  ferolin::ui::QtOperatorPrompt prompt;
  ferolin::ContextoPrograma ctx(prompt, ferolin::os::ProgramFolder(),
                                ferolin::os::ExecutableName());
  ctx.carpetaCompartida = ferolin::os::InstalledDataFolder();
  if (demo) ctx.lineaComandoProceso = [] { return std::string(ferolin::app::kLineaDemo); };
  ferolin::DialogoConexionQt dialogoConexion(ctx);

  ferolin::Frm_Ferolin ventana(ctx);
  prompt.SetParent(&ventana);
  // Without a connection the program ends here, without a window.
  if (!ventana.Form_Load()) return kSalidaError;
  ventana.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  using ferolin::app::Accion;
  const ferolin::app::Orden orden =
      ferolin::app::LeerOrden(std::vector<std::string>(argv + 1, argv + argc));
  switch (orden.accion) {
    case Accion::Version:
      std::cout << ferolin::app::TextoVersion() << "\n";
      return 0;
    case Accion::Ayuda:
      std::cout << ferolin::app::TextoAyuda();
      return 0;
    case Accion::Error:
      std::cerr << orden.argumento << "\n";
      return kSalidaUso;
    case Accion::CrearDemo:
      return CrearDemo(orden.argumento);
    case Accion::Iniciar:
    case Accion::Demo:
      break;
  }
  if (!HayPantalla()) {
    std::cerr << "Ferolin necesita una pantalla: no hay DISPLAY ni WAYLAND_DISPLAY.\n"
                 "Ejecútelo en una sesión gráfica, bajo Xvfb (xvfb-run -a ...), o con\n"
                 "QT_QPA_PLATFORM=offscreen para probarlo sin ventana visible.\n";
    return kSalidaUso;
  }
  if (!PrepararCarpetaPrograma()) return kSalidaError;
  const bool demo = orden.accion == Accion::Demo;
  if (demo && !PrepararDemo()) return kSalidaError;
  return Ejecutar(argc, argv, demo);
}
