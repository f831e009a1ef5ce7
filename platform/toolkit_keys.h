#pragma once
// Keys given to a toolkit window as the keyboard would give them (tests of dialogs and boxes).
#include <gtk/gtk.h>

namespace platform {

// A press and release of key (a character, or the Windows key codes Enter, Esc and Tab) to the
// window's focused widget through the toolkit's own event handling. False when the window is
// not on the screen.
bool SendKeyToWindow(GtkWidget* window, char32_t key);

}  // namespace platform
