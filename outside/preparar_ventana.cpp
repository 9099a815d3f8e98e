/*
 * Places a top-level window before it is shown. It takes the window's screen, or the primary one,
 * and unless keepPosition is nonzero centres the frame over the visible owner window or the
 * screen's available area. It then clamps the frame into that area and moves the window there.
 */
#include "outside/preparar_ventana.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ferolin::outside {

void PrepararVentana(QWidget* window, int keepPosition) {
  if (window == nullptr || !window->isWindow()) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame(window->pos(), window->frameSize());
  if (keepPosition == 0) {
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A missing or hidden owner falls back to the available area of the screen.
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
    frame.moveCenter(over.center());
  }
  // Kept inside the screen; a window larger than the screen shows its top left.
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  window->move(frame.topLeft());
}

}  // namespace ferolin::outside
