/*
 * Answers the library's keyboard questions: which keys leave a field (Tab, Return, Escape, Up,
 * Down) and the system locale's decimal separator.
 */
#include "outside/teclado.h"

#include <QLocale>
#include <QString>

#include "platform/ui/virtual_keys.h"

namespace ferolin::outside {

bool Teclado::EsTeclaDeSalida(int keyCode) const {
  switch (keyCode) {
    case ui::vk::kTab:
    case ui::vk::kReturn:
    case ui::vk::kEscape:
    case ui::vk::kUp:
    case ui::vk::kDown:
      return true;
    default:
      return false;
  }
}

std::string Teclado::SeparadorDecimal() const {
  const QString point = QLocale::system().decimalPoint();
  // An empty locale answer falls back to ".".
  return point.isEmpty() ? std::string(".") : point.toStdString();
}

}  // namespace ferolin::outside
