// What the program does as its window manager ends, comes or is replaced while its toolkit
// windows are shown. The one on top keeps the keyboard, over the game window, drawn.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/dialog_keyboard_internal.h"
#include "platform/manager_watch.h"
#include "platform/toolkit_window.h"
#include "platform/window_manager.h"

namespace platform::detail {
namespace {

// What the program knows of the window manager.
struct sManagerWatch {
  // The marks seen, and the one that went until it is gone: it may still move windows and the
  // keyboard. A change while no window was shown is settled by the next window's first looks.
  sManagerLooks looks;
  // It ended, came or was replaced under the shown windows, and has not settled since.
  bool settling = false;
  // The keyboard was last seen with another program's window.
  bool picked = false;
  std::uint64_t lookedAt = 0;
};
sManagerWatch g_watch;

// The root's words, in the order the window managers wrote them. One that ends leaves its last
// active window and its windows' WM_STATE behind: a new one's word is what it writes after its
// check window.
struct sRootWords {
  bool watched = false;
  // The check window last named.
  ::Window check = None;
  // The active window was written since.
  bool activeSinceCheck = false;
  // The windows framed since: put in a frame, or given WM_STATE or _NET_FRAME_EXTENTS. All of
  // them where that window manager was there at the first look.
  bool framedAll = false;
  std::vector<::Window> framed;
};
sRootWords g_root;

GdkFilterReturn NoteFramedWindows(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const XEvent* event = static_cast<const XEvent*>(xevent);
  ::Window window = None;
  if (event->type == ReparentNotify) {
    if (event->xreparent.parent != DefaultRootWindow(event->xreparent.display))
      window = event->xreparent.window;
  } else if (event->type == PropertyNotify && event->xproperty.state == PropertyNewValue) {
    Display* x11 = event->xproperty.display;
    if (event->xproperty.atom == XInternAtom(x11, "WM_STATE", False) ||
        event->xproperty.atom == XInternAtom(x11, "_NET_FRAME_EXTENTS", False))
      window = event->xproperty.window;
  }
  if (window != None &&
      std::find(g_root.framed.begin(), g_root.framed.end(), window) == g_root.framed.end())
    g_root.framed.push_back(window);
  return GDK_FILTER_CONTINUE;
}

GdkFilterReturn NoteRootWords(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const XEvent* event = static_cast<const XEvent*>(xevent);
  if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  Display* x11 = event->xproperty.display;
  if (event->xproperty.atom == XInternAtom(x11, "_NET_SUPPORTING_WM_CHECK", False)) {
    g_root.check = static_cast<::Window>(RootCheckWindow(x11));
    g_root.activeSinceCheck = false;
    g_root.framedAll = false;
    g_root.framed.clear();
  } else if (event->xproperty.atom == XInternAtom(x11, "_NET_ACTIVE_WINDOW", False)) {
    g_root.activeSinceCheck = true;
  }
  return GDK_FILTER_CONTINUE;
}

// From the first look on, the root's words are followed as written. What stands at that look is
// the word of the window manager there.
void WatchRootWords(GtkWidget* widget, const sWindowManagerMark& manager) {
  if (g_root.watched) return;
  GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(widget));
  if (!root || !GDK_IS_X11_WINDOW(root)) return;
  Display* x11 = GDK_WINDOW_XDISPLAY(root);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x11, GDK_WINDOW_XID(root), &attributes)) return;
  XSelectInput(x11, GDK_WINDOW_XID(root), attributes.your_event_mask | PropertyChangeMask);
  gdk_window_add_filter(root, &NoteRootWords, nullptr);
  gdk_window_add_filter(nullptr, &NoteFramedWindows, nullptr);
  g_root.watched = true;
  g_root.check = static_cast<::Window>(manager.check);
  g_root.activeSinceCheck = true;
  g_root.framedAll = true;
}

// Where the keyboard is. kOurs: the game window, or a dialog below a box. kNobody: no window,
// the root, PointerRoot, or a window manager's own window. kAnother: another program's window,
// which the user picked (or a window manager gave it).
enum class eKeyboard { kTop, kOurs, kNobody, kAnother };

// Whether the window manager whose check window is check has framed window. Once the one that
// went is gone, a window in a frame stands in one of this one's: the server tells it as the
// program looks, whatever order the events came in. A window without a frame tells nothing (the
// one that went leaves its WM_STATE on it). It counts as framed once this one wrote its WM_STATE
// or _NET_FRAME_EXTENTS after its check window.
bool FramedByTheManagerThere(Display* x11, ::Window window, ::Window check) {
  if (g_watch.looks.leaving == None && TopLevel(x11, window) != window) return true;
  return g_root.check == check &&
         (g_root.framedAll ||
          std::find(g_root.framed.begin(), g_root.framed.end(), window) != g_root.framed.end());
}

eKeyboard KeyboardHolder(GtkWidget* widget, ::Window top, bool managerRuns, ::Window& focus) {
  Display* x11 = XDisplayOf(widget);
  int revert = 0;
  XGetInputFocus(x11, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(x11))
    return eKeyboard::kNobody;
  // A window of the program's holds it itself or in the toolkit's window inside it, whatever
  // frame it stands in meanwhile. Another program's holder may be its frame.
  if (WithinWindow(x11, focus, top)) return eKeyboard::kTop;
  const auto game = static_cast<::Window>(GameWindowBeside(widget));
  std::vector<::Window> ours;
  if (game != None) ours.push_back(game);
  for (GtkWidget* shown : ShownWindows()) {
    GdkWindow* window = gtk_widget_get_window(shown);
    if (window && GDK_IS_X11_WINDOW(window)) ours.push_back(GDK_WINDOW_XID(window));
  }
  for (const ::Window window : ours) {
    if (WithinWindow(x11, focus, window)) return eKeyboard::kOurs;
  }
  const ::Window held = TopLevel(x11, focus);
  if (held == TopLevel(x11, top)) return eKeyboard::kTop;
  for (const ::Window window : ours) {
    if (held == TopLevel(x11, window)) return eKeyboard::kOurs;
  }
  if (WithinManagedWindow(x11, focus)) return eKeyboard::kAnother;
  // Where none runs, a window that no window manager would leave alone is a program's. Where one
  // runs, a window without WM_STATE is its own: it keeps the keyboard there for no program.
  if (managerRuns || OverrideRedirect(x11, held) || !XWindowViewable(widget, held))
    return eKeyboard::kNobody;
  return eKeyboard::kAnother;
}

BroughtForwardHook g_broughtForwardHook = nullptr;

// The shown windows are drawn again, and with raise put over every other in the order they
// showed. raise is false where the user picked another program: nothing goes over it. The toolkit
// draws a window's next picture once a compositor says it showed the last (_NET_WM_FRAME_DRAWN).
// One that ends before it says so leaves a window it never framed drawn no more: each is told so
// here. The toolkit greys a window where the last _NET_WM_STATE said inactive: appending nothing
// makes it read the state again, active where no window manager says otherwise.
void BringShownWindowsForward(GtkWidget* widget, bool raise) {
  if (g_broughtForwardHook) g_broughtForwardHook();
  Display* x11 = XDisplayOf(widget);
  const cXErrorTrap trap(x11);
  const Atom drawn = XInternAtom(x11, "_NET_WM_FRAME_DRAWN", False),
             state = XInternAtom(x11, "_NET_WM_STATE", False);
  for (GtkWidget* shown : ShownWindows()) {
    if (GdkWindow* window = gtk_widget_get_window(shown); window && GDK_IS_X11_WINDOW(window)) {
      if (raise) XRaiseWindow(x11, GDK_WINDOW_XID(window));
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

// Whether the game window stands above one of the program's shown windows.
bool GameWindowOverShown(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  const auto game = static_cast<::Window>(GameWindowBeside(widget));
  if (game == None) return false;
  for (GtkWidget* shown : ShownWindows()) {
    GdkWindow* window = gtk_widget_get_window(shown);
    if (window && GDK_IS_X11_WINDOW(window) && !StandsAbove(x11, GDK_WINDOW_XID(window), game))
      return true;
  }
  return false;
}

KeyboardTakenHook g_keyboardTakenHook = nullptr;

// The window on top takes the keyboard from holder (nobody or the program's own window), under a
// server grab. It does only where the focus stayed since it looked: a window manager may have
// given it meanwhile to the window the user clicked.
void TakeKeyboardFrom(GtkWidget* widget, ::Window top, ::Window holder) {
  if (g_keyboardTakenHook) g_keyboardTakenHook();
  Display* x11 = XDisplayOf(widget);
  XGrabServer(x11);
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(x11, &focus, &revert);
  if (focus == holder) GiveKeyboardTo(widget, top);
  XUngrabServer(x11);
  XFlush(x11);
}

}  // namespace

// Looked at a few times a second from the loops of the open windows.
// A window manager that ends may leave the keyboard with no window or on a window below. As it
// puts the windows it framed back on the root, each goes on top: the game window over a box it
// never framed. One that comes finds the keyboard where it did not put it, and does not draw that
// window active. It may move the keyboard to the root as it frames the windows, and stack the game
// window over a dialog, seconds after it took the screen where it is slow.
// So after a change the windows follow the window managers' signs, not a time: until the one
// that went is gone and the one there, if any, names a window active. Meanwhile, while the
// keyboard is nobody's or the program's, they are kept over the game window and the one on top
// takes it. The one that comes then takes that window for its active one.
// The keyboard is never taken from another program's window, nor from nobody once the user picked
// one: the window manager gives it back there. It is taken, not asked for: one that comes refuses
// a request dated before it came. While none runs, the window on top takes the keyboard whenever
// no window has it.
void TakeKeyboardAsManagerChanges(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  const std::uint64_t now = MonotonicMs();
  if (!x11 || ShownWindows().empty() || now - g_watch.lookedAt < kLookEveryMs) return;
  g_watch.lookedAt = now;
  const sWindowManagerMark manager = WindowManagerMark(x11);
  WatchRootWords(widget, manager);
  const bool changed = NoteManagerMark(g_watch.looks, manager);
  if (changed) {
    g_watch.settling = true;
    // What was framed at the first look was framed by one that went. What the root says under the
    // leaving one's check window is that one's word.
    g_root.framedAll = false;
    if (g_root.check == None || g_root.check == g_watch.looks.leaving)
      g_root.activeSinceCheck = false;
  }
  const ::Window top = TopWindow();
  if (top == None || !XWindowViewable(widget, top)) return;
  const bool none = manager.check == None && manager.owner == None;
  ::Window holder = None;
  const eKeyboard keyboard = KeyboardHolder(widget, top, !none, holder);
  // The user picked the program whose window the keyboard was last seen with. Where that is
  // another's, the keyboard found with nobody is left so: the window manager gives it back.
  if (keyboard != eKeyboard::kNobody) g_watch.picked = keyboard == eKeyboard::kAnother;
  const bool ours =
      keyboard == eKeyboard::kNobody ? !g_watch.picked : keyboard != eKeyboard::kAnother;
  if (changed) BringShownWindowsForward(widget, ours);
  if (!g_watch.settling) {
    if (none && keyboard == eKeyboard::kNobody) TakeKeyboardFrom(widget, top, holder);
    return;
  }
  if (g_watch.looks.leaving != None && !WindowExists(x11, g_watch.looks.leaving) &&
      !NoteLeavingGone(g_watch.looks, manager))
    return;
  if (none) {
    if (ours) {
      BringShownWindowsForward(widget, true);
      if (keyboard != eKeyboard::kTop) TakeKeyboardFrom(widget, top, holder);
    }
    // The one that went has done all it does: the windows stand as it left them.
    if (g_watch.looks.leaving == None) {
      BringShownWindowsForward(widget, ours);
      g_watch.settling = false;
    }
    return;
  }
  // Until the one that comes is there, it may still frame windows and move the keyboard. What it
  // supports is no sign: the one that leaves may remove its list after the new one wrote it.
  if (!ManagerThere(g_watch.looks, manager)) return;
  const bool itsWord = g_root.check == manager.check && g_root.activeSinceCheck;
  const ::Window active = static_cast<::Window>(ActiveWindow(x11));
  const bool named =
      itsWord && active != None &&
      (active == top ? keyboard == eKeyboard::kTop : keyboard == eKeyboard::kAnother);
  if (named && g_watch.looks.leaving == None) {
    g_watch.settling = false;
    return;
  }
  if (!ours) return;
  // Once the window on top has the keyboard and the one that went is gone, they are raised and
  // drawn again only where the game window came over one of them.
  if (keyboard == eKeyboard::kTop && g_watch.looks.leaving == None && !GameWindowOverShown(widget))
    return;
  BringShownWindowsForward(widget, true);
  // The keyboard with nobody may be on its way: the window manager gives it once it framed the
  // window it names active. So the window on top waits until it is framed or a window is named.
  // Taken before, the keyboard goes to the root as the window is framed, then to another program.
  if (keyboard == eKeyboard::kNobody &&
      !FramedByTheManagerThere(x11, top, static_cast<::Window>(manager.check)) &&
      !(itsWord && active != None))
    return;
  if (keyboard != eKeyboard::kTop) TakeKeyboardFrom(widget, top, holder);
}

bool KeyboardPickedElsewhere() { return g_watch.picked; }

BroughtForwardHook SetBroughtForwardHook(BroughtForwardHook hook) {
  return std::exchange(g_broughtForwardHook, hook);
}

KeyboardTakenHook SetKeyboardTakenHook(KeyboardTakenHook hook) {
  return std::exchange(g_keyboardTakenHook, hook);
}

bool SettlingAsTheManagerChanged() { return g_watch.settling; }

void SettleAsAfterAManagerChange() { g_watch.settling = true; }

::Window TopLevel(Display* x11, ::Window window) {
  unsigned long outer = None;
  int x = 0, y = 0, width = 0, height = 0;
  return OutermostWindow(x11, window, outer, x, y, width, height) ? outer : window;
}

}  // namespace platform::detail
#endif
