// What the program's toolkit windows do as a compositing window manager takes the screen.
// A window it frames is shown through its new frame.
// A window without a frame (the name box) that the previous manager had framed comes back to the
// root as that one leaves.
// The new compositor may paint it under the game window, or not at all: marco takes it for one
// below all others, and paints none it has not seen drawn since.
// Shown again, it is a new window to the manager, stacked and painted as one.
// One that sat on the root all along is found there and painted: it is left alone, and keeps the
// screen and the keyboard.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/dialog_keyboard_internal.h"
#include "platform/toolkit_window.h"
#include "platform/window_manager.h"
#include "platform/x_error_trap.h"

namespace platform::detail {
namespace {

// What the looks found of the compositing manager and of the windows without a frame.
struct sCompositorWatch {
  bool known = false;                 // a look was taken while the windows now shown were
  ::Window owner = None;              // the owner of _NET_WM_CM_Sn at the last look
  std::uint64_t lookedAt = 0;         // when the last look was
  std::vector<::Window> framed;       // frameless windows seen in a manager's frame since
  std::vector<::Window> toShowAgain;  // those to show again to the compositor that came
  bool elsewhere = false;             // the user had picked another program as it came
  ::Window mark = None;               // asked of the window manager as the compositor came
};
sCompositorWatch g_compositor;

bool Holds(const std::vector<::Window>& windows, ::Window window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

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
  const cXErrorTrap trap(x11);
  // The shown windows without a frame of their own, and which of them sit on the root.
  struct sFrameless {
    GdkWindow* window;
    bool onTheRoot;
  };
  std::vector<sFrameless> frameless;
  for (GtkWidget* shown : ShownWindows()) {
    GdkWindow* window = gtk_widget_get_window(shown);
    if (gtk_window_get_decorated(GTK_WINDOW(shown)) || !window || !GDK_IS_X11_WINDOW(window) ||
        !XWindowViewable(shown, GDK_WINDOW_XID(window)))
      continue;
    const ::Window id = GDK_WINDOW_XID(window);
    frameless.push_back({window, TopLevel(x11, id) == id});
    if (!frameless.back().onTheRoot && !Holds(g_compositor.framed, id))
      g_compositor.framed.push_back(id);
  }
  if (came) {
    // Only a window that came to the root out of the previous manager's frame is shown again.
    for (const ::Window id : g_compositor.framed) {
      if (!Holds(g_compositor.toShowAgain, id)) g_compositor.toShowAgain.push_back(id);
    }
    g_compositor.framed.clear();
    g_compositor.elsewhere = KeyboardPickedElsewhere();
    DropMark(x11, g_compositor.mark);
    g_compositor.mark = None;
    // The window manager moves the mark only once it has taken the screen.
    if (!g_compositor.elsewhere)
      g_compositor.mark = static_cast<::Window>(AskWindowManagerForMark(x11));
  }
  if (g_compositor.toShowAgain.empty() || !WindowManagerRuns(x11)) return;
  // Shown again, a window is new to the manager, which gives it the keyboard where its time says.
  // Where the user picked another program, it is shown again at once, asking for no keyboard.
  // (A manager that took the screen with the keyboard on no window gives it to any that comes.)
  const bool elsewhere = g_compositor.elsewhere;
  if (!elsewhere) {
    // Otherwise it waits until the window manager took the screen: it moved the mark, or settled.
    // A window that goes before has the manager give the keyboard on to another program's.
    const bool taken = g_compositor.mark != None && MarkMoved(x11, g_compositor.mark);
    if (!taken && SettlingAsTheManagerChanged()) return;
    DropMark(x11, g_compositor.mark);
    g_compositor.mark = None;
  }
  std::vector<::Window> framed;
  framed.swap(g_compositor.toShowAgain);
  // A window that goes with the keyboard has the manager give it to the window it had before.
  // That may be another program's, on top: so the keyboard goes to the game window first.
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(x11, &focus, &revert);
  const auto game = static_cast<::Window>(GameWindowBeside(widget));
  bool shownAgain = false;
  for (const sFrameless& shown : frameless) {
    const ::Window id = GDK_WINDOW_XID(shown.window);
    if (!shown.onTheRoot || !Holds(framed, id)) continue;
    if (game != None && XWindowViewable(widget, game) && WithinWindow(x11, focus, id))
      GiveKeyboardTo(widget, game);
    if (elsewhere) gdk_x11_window_set_user_time(shown.window, 0);
    XUnmapWindow(x11, id);
    XMapWindow(x11, id);
    shownAgain = true;
  }
  XFlush(x11);
  // The manager may leave a window shown again without the keyboard (its time is older than the
  // manager): the watch over the window manager gives it back, as after a change of manager.
  if (shownAgain) SettleAsAfterAManagerChange();
}

void ForgetCompositor(Display* x11) {
  DropMark(x11, g_compositor.mark);
  g_compositor.mark = None;
  g_compositor.known = false;
  g_compositor.framed.clear();
  g_compositor.toShowAgain.clear();
}

}  // namespace platform::detail
#endif
