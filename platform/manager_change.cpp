// What the program does as its window manager ends, comes, or is replaced by another while its
// toolkit windows are shown: the one on top keeps the keyboard, over the game window, drawn.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/Xatom.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/dialog_keyboard_internal.h"
#include "platform/window_manager.h"

namespace platform::detail {
namespace {

// How often the window manager is looked at, and for how long after it ended, came or was
// replaced the program's windows are brought forward and the one on top takes the keyboard back
// wherever it goes (while the leaving one still moves windows, or the new one settles).
constexpr std::uint64_t kLookEveryMs = 100;
constexpr std::uint64_t kHoldForMs = 3000;

// Whether a window manager ran at the last look, which one (known once a look was taken while
// the program's windows now shown were), when that was, and until when the window on top takes
// the keyboard back wherever it goes.
struct sManagerWatch {
  bool ran = false;
  bool known = false;
  sWindowManagerMark manager;
  std::uint64_t lookedAt = 0, holdUntil = 0;
};
sManagerWatch g_watch;

// The program's shown windows are raised above every other, in the order they showed, and drawn
// again. Under a compositing window manager the toolkit draws a window's next picture once the
// manager says it showed the last (_NET_WM_FRAME_DRAWN); one that ends between the two leaves a
// window it never framed (which the toolkit sees neither hidden nor shown again) drawn no more,
// showing what lay under it: each is told its last picture was shown, as the manager would have.
// And the toolkit takes a window for inactive (drawn greyed) where the window manager's last word
// on its state (_NET_WM_STATE) said so: it reads that word again (nothing is added to it) and,
// with no window manager to say otherwise, takes the window for active.
void BringShownWindowsForward(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  const cXErrorTrap trap(x11);
  const Atom drawn = XInternAtom(x11, "_NET_WM_FRAME_DRAWN", False),
             state = XInternAtom(x11, "_NET_WM_STATE", False);
  for (GtkWidget* shown : ShownWindows()) {
    if (GdkWindow* window = gtk_widget_get_window(shown); window && GDK_IS_X11_WINDOW(window)) {
      XRaiseWindow(x11, GDK_WINDOW_XID(window));
      XChangeProperty(x11, GDK_WINDOW_XID(window), state, XA_ATOM, 32, PropModeAppend, nullptr, 0);
      XEvent shownLast{};
      shownLast.xclient.type = ClientMessage;
      shownLast.xclient.window = GDK_WINDOW_XID(window);
      shownLast.xclient.message_type = drawn;
      shownLast.xclient.format = 32;
      XSendEvent(x11, GDK_WINDOW_XID(window), False, NoEventMask, &shownLast);
    }
    gtk_widget_queue_draw(shown);
  }
  XFlush(x11);
}

}  // namespace

// A window manager that ends may take the keyboard with it (it leaves it with no window) or
// leave it on a window below, and nothing gives it back after; and as it gives the windows it
// framed back to the root, each goes above the others, the game window above a dialog it never
// framed (the name box). One that comes, or takes the screen over from another, finds the
// keyboard with no window or with one it did not give it to (which it then neither draws as
// active nor gives the keyboard back from), and may stack the game window over a dialog. Looked
// at a few times a second from the loops of the open windows: once one has ended, come or taken
// over, the program's shown windows are brought over the game window, and the one on top takes
// the keyboard, again and again for a few seconds wherever the leaving window manager still puts
// them or the new one settles, the new one asked to make it its active window (one that saw the
// program give it the keyboard may not, and then draws it greyed); while none runs, it takes the
// keyboard whenever no window has it.
void TakeKeyboardAsManagerChanges(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  const std::uint64_t now = MonotonicMs();
  if (!x11 || ShownWindows().empty() || now - g_watch.lookedAt < kLookEveryMs) return;
  g_watch.lookedAt = now;
  const sWindowManagerMark manager = WindowManagerMark(x11);
  const bool runs = manager.check != None;
  if (g_watch.ran && !runs) g_watch.holdUntil = now + kHoldForMs;
  if (runs && g_watch.known && !(manager == g_watch.manager)) g_watch.holdUntil = now + kHoldForMs;
  g_watch.ran = runs;
  g_watch.known = true;
  g_watch.manager = manager;
  const ::Window top = TopWindow();
  if (top == None) return;
  const bool holding = now < g_watch.holdUntil;
  if (runs && !holding) return;
  if (holding) BringShownWindowsForward(widget);
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(x11, &focus, &revert);
  const bool nobody = focus == None || focus == PointerRoot || focus == DefaultRootWindow(x11);
  if (focus != top && (nobody || holding) && XWindowViewable(widget, top))
    GiveKeyboardTo(widget, top);
  if (runs && ActiveWindow(x11) != top) AskToActivate(x11, top);
}

void ForgetWindowManager() { g_watch.known = false; }

}  // namespace platform::detail
#endif
