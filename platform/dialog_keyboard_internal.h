#pragma once
// What the keyboard's parts share (internal to platform/; X11 only): the program's toolkit
// windows now shown, the keyboard given to one of them, and the watch over the window manager
// that gives it back to them as the window manager ends or changes (manager_change.cpp).
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>

#include <vector>

namespace platform::detail {

// The program's windows that take the keyboard while shown, in the order they showed: the last
// is the one on top (a box opens over the dialog it belongs to).
const std::vector<GtkWidget*>& ShownWindows();
// The X window of the program's window now on top, where one is shown; None elsewhere.
::Window TopWindow();
// The X window takes the keyboard (errors of one gone meanwhile ignored).
void GiveKeyboardTo(GtkWidget* widget, ::Window window);
// The X server's time of the user's last key or click that the program took (in the game window
// or in its toolkit's windows); where it took none, the time the shown window was last mapped.
// 0 where neither is known.
guint32 UserTimeOf(GtkWidget* widget);

// Run from the loops of the open windows: where the window manager ended, came or was replaced,
// the program's window on top takes the keyboard (manager_change.cpp).
void TakeKeyboardAsManagerChanges(GtkWidget* widget);
// None of the program's windows is shown any more: what becomes of the window manager until the
// next one shows is no change that one saw (it shows under the window manager there then).
void ForgetWindowManager();

}  // namespace platform::detail
#endif
