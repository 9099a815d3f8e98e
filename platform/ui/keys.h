#pragma once
// Qt keys become the program's virtual-key codes here, once.

#include "platform/ui/virtual_keys.h"

class QKeyEvent;

namespace ferolin::ui {

// 0 when the key has no virtual-key code. Keypad digits give the same codes
// as the main row (48..57): handlers that append "the character of the code"
// then get the digit, not a letter.
int VirtualKeyFromQt(const QKeyEvent& event);
int VirtualKeyFromQt(int qtKey, bool keypad = false);
// The Qt::Key for a virtual-key code; 0 (Qt::Key_unknown is not used) when none.
int QtKeyFromVirtual(int virtualKey);
// The character code a key press produces (the original key-press events):
// Enter 13, Backspace 8, Escape 27, Tab 9, otherwise the typed character's
// code point; 0 for keys that type nothing.
int KeyAsciiFromQt(const QKeyEvent& event);

}  // namespace ferolin::ui
