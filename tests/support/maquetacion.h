#pragma once
// Whether a window's captions read whole: every visible button, tool button
// and label at least as large as its text asks (its size hint), inside the
// window, and not covered by another caption. The shipped skins are applied
// as the program applies them; the same checks run again at twice the scale
// in a child process (the scale is fixed when the application starts).

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace ferolin::testing {

// The skin files shipped with the program (Styles/*.qss), by name.
std::vector<std::string> Pieles();
// Sets the skin's style sheet on the window and lets the window settle; with
// FEROLIN_CAPTURAS naming a folder, a picture of the window is saved there.
void Vestir(QWidget& ventana, const std::string& piel);
// One line per caption that does not read whole; empty when all do.
std::vector<std::string> TextosCortados(QWidget& ventana);

// True when this process runs at the doubled scale.
bool AlDoble();
// Runs the tests matching filtro in a child process at twice the scale;
// returns its exit code, and its output in salida.
int CorrerAlDoble(const std::string& filtro, std::string& salida);

}  // namespace ferolin::testing
