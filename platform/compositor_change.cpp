// A compositing window manager that takes the screen over while the program's toolkit windows are
// shown: one it frames is shown through the new frame, but one shown without a frame (the name
// box) that the window manager before had in a frame of its own comes back to the root as that
// one leaves, and may be painted under the game window, or not at all, though X stacks it on top
// (MATE's marco takes a window that comes to the root so for one below all others, and paints
// none it has not seen drawn since). Shown again, it is a new window to the manager, stacked and
// painted as one. One that sat on the root all along (a window manager that puts none without a
// frame in one came back after it was killed) is found there and painted, and is left alone:
// a manager that already took it and gave it the keyboard sees it go as it is shown again, and
// hands the keyboard to the window it had before (another program's, where one is open).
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

// The compositing manager at the last look (the owner of the screen's _NET_WM_CM_Sn), and when
// that look was; known once a look was taken while the windows now shown were. The windows
// shown without a frame of their own that a look found in a window manager's frame since then,
// those of them to show again to the one that came, whether the user had picked another program
// as it came, and the mark asked of the window manager then.
struct sCompositorWatch {
  bool known = false;
  ::Window owner = None;
  std::uint64_t lookedAt = 0;
  std::vector<::Window> framed;
  std::vector<::Window> toShowAgain;
  bool elsewhere = false;
  ::Window mark = None;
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
  // The shown windows without a frame of the program's own, and which of them sit on the root.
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
    for (const ::Window id : g_compositor.framed) {
      if (!Holds(g_compositor.toShowAgain, id)) g_compositor.toShowAgain.push_back(id);
    }
    g_compositor.framed.clear();
    g_compositor.elsewhere = KeyboardPickedElsewhere();
    DropMark(x11, g_compositor.mark);
    g_compositor.mark = None;
    if (!g_compositor.elsewhere)
      g_compositor.mark = static_cast<::Window>(AskWindowManagerForMark(x11));
  }
  if (g_compositor.toShowAgain.empty() || !WindowManagerRuns(x11)) return;
  // A window shown again is a new one to the manager, which gives it the keyboard where its time
  // says so. Where the user picked another program as the compositor came, it is shown again
  // at once with the time that asks for none (0), and stands below that program's window: a
  // manager that has taken the screen and given the keyboard to no window gives it to a window
  // that comes then, whatever its time. Where the keyboard was the program's, it is shown again
  // once the window manager there has taken the screen (the compositing manager took it with
  // it): once it moved the mark asked as the compositor came, or settled. One that goes from the
  // screen while the manager gives it the keyboard as it takes the screen has it give the
  // keyboard on to the window it had before, another program's. The manager may give a window
  // shown again to none (a time from before it came): the watch over the window manager takes
  // it back from nobody, as after a change of window manager.
  const bool elsewhere = g_compositor.elsewhere;
  if (!elsewhere) {
    const bool taken = g_compositor.mark != None && MarkMoved(x11, g_compositor.mark);
    if (!taken && SettlingAsTheManagerChanged()) return;
    DropMark(x11, g_compositor.mark);
    g_compositor.mark = None;
  }
  std::vector<::Window> framed;
  framed.swap(g_compositor.toShowAgain);
  // And a window that goes with the keyboard has the manager give it to the window it had before,
  // another program's where one stands on top: the keyboard goes to the game window first, and
  // comes back to the window on top as the manager settles.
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
  if (shownAgain) SettleAsAfterAManagerChange(x11);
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
