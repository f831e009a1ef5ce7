#pragma once
// Toolkit windows of the program (dialogs, file choosers, message boxes) and the game window.
#include <gtk/gtk.h>

namespace platform {

// Marks the window as belonging to the game window, so that window managers keep it above the
// game window and give it the focus where the user activates the game window. Done as the
// window is made real on the screen; nothing where the game window is no X window on the
// toolkit's own X server (no window yet, the dummy driver, Wayland).
void BelongToGameWindow(GtkWidget* window);
// Keeps the window, frame included, inside the work area of its monitor: it grows no larger than
// the area, whoever asks for the size, and is moved inside whenever its size or frame changes.
// A place the user moves it to is kept.
void HoldInWorkArea(GtkWidget* window);
// The label goes on to further lines where its text is wider than the label: at spaces, and
// between any two characters where a word alone is wider.
void WrapAnywhere(GtkWidget* label);
// The message dialog's texts wrap as WrapAnywhere's (a long file name is one word).
void WrapMessageText(GtkWidget* box);

}  // namespace platform
