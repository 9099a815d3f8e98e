/*
 * Builds the command toolbar from a fixed table of words, titles and function keys. Each action
 * carries its word in a dynamic property. Both a click and EnviarTecla emit ComandoBarra with that
 * word. Boton and HabilitarComando find actions by that property, ignoring case, and SetStyleBar
 * switches the buttons between flat and raised.
 */
#include "outside/util_korv.h"

#include <QAction>
#include <QStyle>
#include <QToolButton>

#include "platform/ui/virtual_keys.h"

namespace ferolin::outside {
namespace {

constexpr const char* kWordProperty = "palabraComando";

// A word not listed here, CANCELAR among them, gets the cancel icon.
QStyle::StandardPixmap IconOf(const QString& palabra) {
  if (palabra == QLatin1String("NUEVO")) return QStyle::SP_FileIcon;
  if (palabra == QLatin1String("BORRAR")) return QStyle::SP_TrashIcon;
  if (palabra == QLatin1String("GRABAR")) return QStyle::SP_DialogSaveButton;
  if (palabra == QLatin1String("PLANILLA")) return QStyle::SP_FileDialogDetailedView;
  if (palabra == QLatin1String("CONSULTAR")) return QStyle::SP_FileDialogContentsView;
  if (palabra == QLatin1String("REPORTE")) return QStyle::SP_FileDialogInfoView;
  if (palabra == QLatin1String("CERRAR")) return QStyle::SP_DialogCloseButton;
  return QStyle::SP_DialogCancelButton;
}

}  // namespace

const std::vector<ComandoKorv>& UtilKorv::Comandos() {
  // Keys are offsets from F1, so kF1 + 1 is F2: NUEVO answers F2 and CANCELAR F11.
  static const std::vector<ComandoKorv> comandos{
      {"NUEVO", "Nuevo", ui::vk::kF1 + 1},         {"BORRAR", "Borrar", ui::vk::kF1 + 2},
      {"GRABAR", "Grabar", ui::vk::kF1 + 9},       {"PLANILLA", "Planilla", ui::vk::kF1 + 5},
      {"CONSULTAR", "Consultar", ui::vk::kF1 + 6}, {"REPORTE", "Reporte", ui::vk::kF1 + 7},
      {"CERRAR", "Cerrar", ui::vk::kF1 + 3},       {"CANCELAR", "Cancelar", ui::vk::kF1 + 10},
  };
  return comandos;
}

UtilKorv::UtilKorv(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("UtilKorv1"));
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  for (const ComandoKorv& c : Comandos()) {
    const QString palabra = QString::fromLatin1(c.palabra);
    QAction* action =
        addAction(style()->standardIcon(IconOf(palabra)), QString::fromUtf8(c.titulo));
    action->setObjectName(QStringLiteral("Cmd") + QString::fromUtf8(c.titulo));
    // Boton and HabilitarComando match this word. The tooltip's F number is tecla - kF1 + 1, so
    // GRABAR at kF1 + 9 shows "Grabar (F10)".
    action->setProperty(kWordProperty, palabra);
    // The key is shown, not bound: keys reach the toolbar through EnviarTecla.
    action->setToolTip(
        QStringLiteral("%1 (F%2)").arg(QString::fromUtf8(c.titulo)).arg(c.tecla - ui::vk::kF1 + 1));
    // palabra is captured by value, so each action emits its own word.
    connect(action, &QAction::triggered, this, [this, palabra] { emit ComandoBarra(palabra); });
  }
  // Runs after every action exists, because SetStyleBar only reaches buttons already created;
  // style 1 gives flat auto-raise buttons.
  SetStyleBar(1);
}

// keyCode is in-out. It becomes 0 only when a matching command's button exists and is enabled,
// which tells the caller the key was used. A disabled toolbar or button leaves it untouched and
// emits nothing.
void UtilKorv::EnviarTecla(int& keyCode) {
  if (!isEnabled()) return;
  for (const ComandoKorv& c : Comandos()) {
    if (c.tecla != keyCode) continue;
    QToolButton* button = Boton(QString::fromLatin1(c.palabra));
    if (button == nullptr || !button->isEnabled()) return;
    keyCode = 0;
    emit ComandoBarra(QString::fromLatin1(c.palabra));
    return;
  }
}

void UtilKorv::SetStyleBar(int style) {
  styleBar_ = style;
  // Any nonzero style makes the buttons flat; 0 keeps them raised.
  const bool flat = style != 0;
  for (QAction* action : actions()) {
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
      button->setAutoRaise(flat);
    }
  }
}

// Returns the button of the first action whose word matches ignoring case, or nullptr.
QToolButton* UtilKorv::Boton(const QString& palabra) const {
  for (QAction* action : actions()) {
    if (action->property(kWordProperty).toString().compare(palabra, Qt::CaseInsensitive) == 0) {
      return qobject_cast<QToolButton*>(widgetForAction(action));
    }
  }
  return nullptr;
}

// Unlike Boton, this sets every matching action; an unknown word changes nothing.
void UtilKorv::HabilitarComando(const QString& palabra, bool enabled) {
  for (QAction* action : actions()) {
    if (action->property(kWordProperty).toString().compare(palabra, Qt::CaseInsensitive) == 0) {
      action->setEnabled(enabled);
    }
  }
}

}  // namespace ferolin::outside
