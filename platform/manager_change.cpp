// What the program does as its window manager ends, comes, or is replaced by another while its
// toolkit windows are shown: the one on top keeps the keyboard, over the game window, drawn.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/dialog_keyboard_internal.h"
#include "platform/toolkit_window.h"
#include "platform/window_manager.h"

namespace platform::detail {
namespace {

// What the program knows of the window manager: which one ran at the last look (known once a
// look was taken; one that changed while none of the program's windows was shown is settled by
// the next one's first looks as one that changed under it), whether it ended, came or was
// replaced under them and has not settled since, whether the keyboard was last seen with another
// program's window, the check window of the one that went until it is gone (a leaving window
// manager may still move windows and the keyboard), the mark asked of the one there after the
// program showed its windows again to it until the mark is moved (what it wrote before it read
// that is no word on the windows shown again), and when the last look was.
struct sManagerWatch {
  bool known = false;
  sWindowManagerMark manager;
  bool settling = false;
  bool picked = false;
  ::Window leaving = None;
  ::Window shownAgainMark = None;
  std::uint64_t lookedAt = 0;
};
sManagerWatch g_watch;

// What the root says of the window managers as they write it, in the order they wrote it: the
// check window the last one to write it named, whether the active window was written since, and
// the windows it framed since (put in a frame, or given WM_STATE or _NET_FRAME_EXTENTS; all where
// it was there at the first look). A window manager that ends leaves the window it last named
// active behind, and the windows it framed with their WM_STATE: a new one's word is only what it
// writes after its check window.
struct sRootWords {
  bool watched = false;
  ::Window check = None;
  bool activeSinceCheck = false;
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

// From the first look on, the root's words are followed as they are written; what stands then
// is taken for the word of the window manager there.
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

// Where the keyboard is: with the program's window on top, with another of its windows (the
// game window, a dialog below a box), with nothing (no window, the root, PointerRoot, or a window
// manager's own window that it gives the keyboard to where it gives it to no program), or with
// another program's window, which the user picked there (or a window manager gave it).
enum class eKeyboard { kTop, kOurs, kNobody, kAnother };


// Whether the window manager there (whose check window is check) has framed window. The server
// says where the window stands now: in a frame, once the one that went is gone (its frames went
// with it, the windows back on the root first), it stands in one of this one's, whatever order
// the program heard of the two in. A window it shows without a frame carries nothing of its own
// to tell (the one that went leaves its WM_STATE on the window): that one counts as framed once
// this one wrote its WM_STATE or _NET_FRAME_EXTENTS after the root named its check window.
bool FramedByTheManagerThere(Display* x11, ::Window window, ::Window check) {
  if (g_watch.leaving == None && TopLevel(x11, window) != window) return true;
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
  // A window of the program's holds it in the window itself or in one of its own inside it (the
  // toolkit's, which a window manager gives it to): so whatever frame it stands in meanwhile, as
  // a window manager that goes puts it back on the root. Otherwise the holder may be the frame.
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
  // Where none runs, any window on the screen that no window manager would leave alone is a
  // program's; where one runs, a window it manages carries WM_STATE, and one that does not is
  // its own (where it keeps the keyboard while no program has it).
  if (managerRuns || OverrideRedirect(x11, held) || !XWindowViewable(widget, held))
    return eKeyboard::kNobody;
  return eKeyboard::kAnother;
}

// The program's shown windows are raised above every other, in the order they showed (where
// raise: the keyboard is the program's or nobody's, never over a window the user picked), and
// drawn again. Under a compositing window manager the toolkit draws a window's next picture once
// the manager says it showed the last (_NET_WM_FRAME_DRAWN); one that ends between the two leaves a
// window it never framed (which the toolkit sees neither hidden nor shown again) drawn no more,
// showing what lay under it: each is told its last picture was shown, as the manager would have.
// And the toolkit takes a window for inactive (drawn greyed) where the window manager's last word
// on its state (_NET_WM_STATE) said so: it reads that word again (nothing is added to it) and,
// with no window manager to say otherwise, takes the window for active.
void BringShownWindowsForward(GtkWidget* widget, bool raise) {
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

// The window on top takes the keyboard from window, which has it (nobody's or the program's),
// where no other program (a window manager giving it to the window the user clicked) took it
// meanwhile.
void TakeKeyboardFrom(GtkWidget* widget, ::Window top, ::Window holder) {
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

// A window manager that ends may take the keyboard with it (it leaves it with no window) or
// leave it on a window below, and nothing gives it back after; and as it gives the windows it
// framed back to the root, each goes above the others, the game window above a dialog it never
// framed (the name box). One that comes, or takes the screen over from another, finds the
// keyboard with no window or with one it did not give it to (which it then neither draws as
// active nor gives the keyboard back from), may take it to the root as it frames the windows, and
// may stack the game window over a dialog; a slow one does so many seconds after it took the
// screen. Looked at a few times a second from the loops of the open windows. Once one has ended,
// come or taken over under them, the program's windows follow the window managers' own signs,
// not a time, until the one that went is gone and the one there (if any) names a window active:
// while the keyboard is nobody's or the program's, they are brought over the game window and the
// one on top takes it (once the one that comes is there, which then takes the window for its
// active one). The keyboard is never taken from another program's window, nor, once the user
// picked one, from nobody (a window manager that frames that window anew gives it back there).
// A window manager that comes refuses a program's own request for its window made with the time
// of the user's last input to it, which came before the window manager did: the keyboard is
// taken, not asked for. While none runs, the window on top takes the keyboard whenever no window
// has it.
void TakeKeyboardAsManagerChanges(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  const std::uint64_t now = MonotonicMs();
  if (!x11 || ShownWindows().empty() || now - g_watch.lookedAt < kLookEveryMs) return;
  g_watch.lookedAt = now;
  const sWindowManagerMark manager = WindowManagerMark(x11);
  WatchRootWords(widget, manager);
  const bool changed = g_watch.known && !(manager == g_watch.manager);
  if (changed) {
    g_watch.settling = true;
    // The one that went grants no mark; the one there settles as any that comes.
    DropMark(x11, g_watch.shownAgainMark);
    g_watch.shownAgainMark = None;
    if (g_watch.manager.check != None) g_watch.leaving = g_watch.manager.check;
    // What the one there at the first look framed was framed by one that went; and what the root
    // says under the check window of the one that went is that one's word.
    g_root.framedAll = false;
    if (g_root.check == g_watch.manager.check) g_root.activeSinceCheck = false;
  }
  g_watch.known = true;
  g_watch.manager = manager;
  const ::Window top = TopWindow();
  if (top == None || !XWindowViewable(widget, top)) return;
  const bool none = manager.check == None && manager.owner == None;
  ::Window holder = None;
  const eKeyboard keyboard = KeyboardHolder(widget, top, !none, holder);
  // Where the keyboard was last seen with a window, the user picked that program: while it is
  // another's, one that finds it with nobody leaves it so (the window manager that moves it
  // gives it back to the window it framed anew).
  if (keyboard != eKeyboard::kNobody) g_watch.picked = keyboard == eKeyboard::kAnother;
  const bool ours =
      keyboard == eKeyboard::kNobody ? !g_watch.picked : keyboard != eKeyboard::kAnother;
  if (changed) BringShownWindowsForward(widget, ours);
  if (!g_watch.settling) {
    if (none && keyboard == eKeyboard::kNobody) TakeKeyboardFrom(widget, top, holder);
    return;
  }
  if (g_watch.leaving != None && !WindowExists(x11, g_watch.leaving)) {
    // Gone since the root was read above, which may have named it: the next look reads it again.
    if (manager.check == g_watch.leaving) return;
    g_watch.leaving = None;
  }
  if (none) {
    if (ours) {
      BringShownWindowsForward(widget, true);
      if (keyboard != eKeyboard::kTop) TakeKeyboardFrom(widget, top, holder);
    }
    // The one that went has done all it does: the windows stand as it left them.
    if (g_watch.leaving == None) {
      BringShownWindowsForward(widget, ours);
      g_watch.settling = false;
    }
    return;
  }
  // The one that comes is there once it owns the selection and names a check window of its own;
  // until then it may still frame windows and move the keyboard. (What it supports is no sign: a
  // window manager that leaves may remove its list after the new one wrote it.)
  if (manager.check == None || manager.owner == None || manager.check == g_watch.leaving) return;
  // The window named active counts once this window manager wrote it, and read the windows the
  // program showed again to it.
  if (g_watch.shownAgainMark != None && MarkMoved(x11, g_watch.shownAgainMark)) {
    DropMark(x11, g_watch.shownAgainMark);
    g_watch.shownAgainMark = None;
  }
  const bool itsWord = g_root.check == manager.check && g_root.activeSinceCheck &&
                       g_watch.shownAgainMark == None;
  const ::Window active = static_cast<::Window>(ActiveWindow(x11));
  const bool named = itsWord && active != None &&
                     (active == top ? keyboard == eKeyboard::kTop : keyboard == eKeyboard::kAnother);
  if (named && g_watch.leaving == None) {
    g_watch.settling = false;
    return;
  }
  if (!ours) return;
  BringShownWindowsForward(widget, true);
  // Where the keyboard is nobody's, the window manager may be on its way to give it (it holds it
  // on a window of its own as it starts, and gives it to the window it names active once it has
  // framed it): until it has framed the window on top, or named a window active, that window
  // does not take it. Taken before, the keyboard goes back to the root as the window is put in
  // its frame, and the window manager gives it to the first window it can (another program's).
  if (keyboard == eKeyboard::kNobody &&
      !FramedByTheManagerThere(x11, top, static_cast<::Window>(manager.check)) &&
      !(itsWord && active != None))
    return;
  if (keyboard != eKeyboard::kTop) TakeKeyboardFrom(widget, top, holder);
}

bool KeyboardPickedElsewhere() { return g_watch.picked; }

bool SettlingAsTheManagerChanged() { return g_watch.settling; }

void SettleAsAfterAManagerChange(Display* x11) {
  g_watch.settling = true;
  DropMark(x11, g_watch.shownAgainMark);
  g_watch.shownAgainMark = static_cast<::Window>(AskWindowManagerForMark(x11));
}

::Window TopLevel(Display* x11, ::Window window) {
  unsigned long outer = None;
  int x = 0, y = 0, width = 0, height = 0;
  return OutermostWindow(x11, window, outer, x, y, width, height) ? outer : window;
}

}  // namespace platform::detail
#endif
