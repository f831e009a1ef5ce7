#pragma once
// What the keyboard's parts share (internal to platform/; X11 only): the program's toolkit
// windows now shown, the keyboard given to one of them, and the watch over the window manager
// that gives it back to them as the window manager ends or changes (manager_change.cpp).
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>

#include <cstdint>
#include <vector>

namespace platform::detail {

// How often the window manager, the compositor and the keyboard are looked at.
inline constexpr std::uint64_t kLookEveryMs = 100;

// The program's windows that take the keyboard while shown, in the order they showed: the last
// is the one on top (a box opens over the dialog it belongs to).
const std::vector<GtkWidget*>& ShownWindows();
// The X window of the program's window now on top, where one is shown; None elsewhere.
::Window TopWindow();
// The window between window and the root (the frame a window manager put it in); window itself
// where it sits on the root or is gone.
::Window TopLevel(Display* x11, ::Window window);
// The X window takes the keyboard (errors of one gone meanwhile ignored).
void GiveKeyboardTo(GtkWidget* widget, ::Window window);

// Run from the loops of the open windows: where the window manager ended, came or was replaced,
// the program's window on top takes the keyboard (manager_change.cpp).
void TakeKeyboardAsManagerChanges(GtkWidget* widget);
// Whether the keyboard was last seen with another program's window, which the user picked.
bool KeyboardPickedElsewhere();
// Whether the program's windows follow the window manager's signs after it ended, came or was
// replaced, or after they were shown again to it: it has not yet settled.
bool SettlingAsTheManagerChanged();
// The program's windows were shown again to the window manager there: they follow its signs as
// after a change of window manager. The manager reads the unmap and the map before the window is
// viewable again, and the watch looks at none until then: its earlier word cannot settle them.
void SettleAsAfterAManagerChange();

// Run from the loops of the open windows: where a compositing manager took the screen over, the
// program's windows shown without a frame are shown again (compositor_change.cpp).
void ShowFramelessWindowsToANewCompositor(GtkWidget* widget);
// None of the program's windows is shown any more: the next to show meets the compositor anew.
void ForgetCompositor(Display* x11);

}  // namespace platform::detail
#endif
