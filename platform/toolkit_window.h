#pragma once
// Toolkit windows of the program (dialogs, file choosers, message boxes) and the game window.
#include <gtk/gtk.h>

namespace platform {

// Marks the window as belonging to the game window, so that window managers keep it above the
// game window and give it the focus where the user activates the game window. Done as the
// window is made real on the screen; nothing where the game window is no X window on the
// toolkit's own X server (no window yet, the dummy driver, Wayland).
void BelongToGameWindow(GtkWidget* window);
// Keeps the window, frame included, inside the work area of its monitor whenever its size or
// frame changes.
void HoldInWorkArea(GtkWidget* window);

}  // namespace platform
