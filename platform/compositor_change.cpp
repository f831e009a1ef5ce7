// A compositing window manager that takes the screen over while the program's toolkit windows are
// shown: one it frames is shown through the new frame, but one shown without a frame (the name
// box) may be painted under the game window, or not at all, though X stacks it on top (MATE's
// marco takes it for a window below the game window's new frame, and paints none it has not
// seen drawn since). Shown again, it is a new window to the manager, stacked and painted as one.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/dialog_keyboard_internal.h"
#include "platform/window_manager.h"
#include "platform/x_error_trap.h"

namespace platform::detail {
namespace {

constexpr std::uint64_t kLookEveryMs = 100;

// The compositing manager at the last look (the owner of the screen's _NET_WM_CM_Sn), and when
// that look was; known once a look was taken while the windows now shown were.
struct sCompositorWatch {
  bool known = false;
  ::Window owner = None;
  std::uint64_t lookedAt = 0;
};
sCompositorWatch g_compositor;

::Window CompositorOwner(Display* x11) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x11));
  return XGetSelectionOwner(x11, XInternAtom(x11, name.c_str(), False));
}

}  // namespace

void ShowFramelessWindowsToANewCompositor(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  const std::uint64_t now = MonotonicMs();
  if (!x11 || ShownWindows().empty() || now - g_compositor.lookedAt < kLookEveryMs) return;
  g_compositor.lookedAt = now;
  const ::Window owner = CompositorOwner(x11);
  const bool came = g_compositor.known && owner != None && owner != g_compositor.owner;
  g_compositor.known = true;
  g_compositor.owner = owner;
  // Once the compositing manager has the screen, the window manager has it too (it took it
  // first, and holds the server while it takes the windows shown on it).
  if (!came || !WindowManagerRuns(x11)) return;
  // A window shown again is a new one to the manager, which gives it the keyboard where its time
  // says so: where the user picked another program, it is shown with the time that asks for
  // none (0), and stands below that program's window. Where the keyboard was the program's, the
  // manager may give it to none (a time from before it came): the watch over the window manager
  // takes it back from nobody, as after a change of window manager.
  const bool elsewhere = KeyboardPickedElsewhere();
  bool shownAgain = false;
  const cXErrorTrap trap(x11);
  for (GtkWidget* shown : ShownWindows()) {
    GdkWindow* window = gtk_widget_get_window(shown);
    if (gtk_window_get_decorated(GTK_WINDOW(shown)) || !window || !GDK_IS_X11_WINDOW(window) ||
        !XWindowViewable(shown, GDK_WINDOW_XID(window)))
      continue;
    if (elsewhere) gdk_x11_window_set_user_time(window, 0);
    XUnmapWindow(x11, GDK_WINDOW_XID(window));
    XMapWindow(x11, GDK_WINDOW_XID(window));
    shownAgain = true;
  }
  XFlush(x11);
  if (shownAgain) SettleAsAfterAManagerChange();
}

void ForgetCompositor() { g_compositor.known = false; }

}  // namespace platform::detail
#endif
