#pragma once
// The companion library's window placement. It moves windows, so it lives
// beside the toolbar control, apart from the utilities that show nothing.

class QWidget;

namespace ferolin::outside {

// Before a window is shown: centred over its parent (or the screen) and kept
// inside the screen's available area. keepPosition != 0 only keeps it inside.
void PrepararVentana(QWidget* window, int keepPosition = 0);

}  // namespace ferolin::outside
