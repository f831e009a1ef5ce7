// How the program's toolkit windows take the keyboard: by themselves where no window manager
// runs or one has ended, and with the time of the user's last key or click where one gives it.
#include "platform/toolkit_window.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/input.h"
#include "platform/video.h"
#include "platform/window_manager.h"

namespace platform {
namespace {

#ifdef GDK_WINDOWING_X11
using detail::cXErrorTrap;
using detail::XDisplayOf;
using detail::XWindowViewable;

void GiveKeyboardTo(GtkWidget* widget, ::Window window) {
  Display* x11 = XDisplayOf(widget);
  const cXErrorTrap trap(x11);
  XSetInputFocus(x11, window, RevertToParent, CurrentTime);
  XFlush(x11);
}

// Whether a window manager ran at the last look, which one (known once a look was taken while
// the program's windows now shown were), when that was, and until when the window on top takes
// the keyboard back wherever it goes, after one ended, came or took the screen over.
struct sManagerWatch {
  bool ran = false;
  bool known = false;
  sWindowManagerMark manager;
  std::uint64_t lookedAt = 0, holdUntil = 0;
};
sManagerWatch g_watch;

// The program's windows that take the keyboard while shown, in the order they showed: the last
// is the one on top (a box opens over the dialog it belongs to).
std::vector<GtkWidget*>& ShownWindows() {
  static std::vector<GtkWidget*> s_Shown;
  return s_Shown;
}
void NoteHidden(GtkWidget* widget, gpointer) {
  std::vector<GtkWidget*>& shown = ShownWindows();
  shown.erase(std::remove(shown.begin(), shown.end(), widget), shown.end());
  // What became of the window manager while none showed is no change the next ones saw.
  if (shown.empty()) g_watch.known = false;
}
void NoteShown(GtkWidget* widget, gpointer) {
  NoteHidden(widget, nullptr);
  ShownWindows().push_back(widget);
}

// The X server's time of the user's last key or click that the program took: in the game window
// (the video system tells the window manager each) or in the toolkit's windows, whichever came
// later; 0 where neither took one. A window shown or brought forward with it tells the window
// manager that the user asked for it: one that keeps windows the user did not ask for from
// taking the keyboard would otherwise leave it on the game window, which took a key after the
// toolkit's last (the one that closed the dialog before).
guint32 LastUserTime(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  if (!x11) return 0;
  const guint32 own = gdk_x11_display_get_user_time(gtk_widget_get_display(widget));
  const auto game = static_cast<guint32>(UserTime(x11, GameWindowBeside(widget)));
  // The server's times wrap at 32 bits: the later one is less than half the range ahead.
  return own == 0 || (game != 0 && static_cast<gint32>(game - own) > 0) ? game : own;
}

// As it is made real on the screen, before it shows, the window takes the time of the user's
// last key or click as its own.
void TakeLastUserTime(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window || !GDK_IS_X11_WINDOW(window)) return;
  if (const guint32 time = LastUserTime(widget)) gdk_x11_window_set_user_time(window, time);
}

// The shown window takes the keyboard where nothing else gives it (no window manager runs),
// noting the window that had it. Under a window manager the time it showed is noted, for
// KeptFromKeyboard.
gboolean TakeKeyboardOnMap(GtkWidget* widget, GdkEvent*, gpointer) {
  g_object_set_data(G_OBJECT(widget), "tw-shown-at", GSIZE_TO_POINTER(MonotonicMs()));
  Display* x11 = XDisplayOf(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!x11 || !window || WindowManagerRuns(x11)) return FALSE;
  const ::Window own = GDK_WINDOW_XID(window);
  ::Window had = None;
  int revert = 0;
  XGetInputFocus(x11, &had, &revert);
  if (had != own)
    g_object_set_data(
        G_OBJECT(widget), "tw-keyboard-had",
        had > PointerRoot && had != DefaultRootWindow(x11) ? GSIZE_TO_POINTER(had) : nullptr);
  GiveKeyboardTo(widget, own);
  return FALSE;
}

// The X window of the program's window now on top, where one is shown; None elsewhere.
::Window TopWindow() {
  const std::vector<GtkWidget*>& shown = ShownWindows();
  GdkWindow* window = shown.empty() ? nullptr : gtk_widget_get_window(shown.back());
  return window && GDK_IS_X11_WINDOW(window) ? GDK_WINDOW_XID(window) : None;
}

// As it hides, the window gives the keyboard back to the window that had it where that is still
// on the screen (the dialog a box opened over), else to the program's window now on top (the
// dialog below a box shown under a window manager that ended since), else to the game window.
void GiveKeyboardBackOnUnmap(GtkWidget* widget, gpointer) {
  Display* x11 = XDisplayOf(widget);
  if (!x11 || WindowManagerRuns(x11)) return;
  ::Window back = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), "tw-keyboard-had"));
  if (back == None || !XWindowViewable(widget, back)) back = TopWindow();
  if (back == None || !XWindowViewable(widget, back)) back = GameWindowBeside(widget);
  if (back != None && XWindowViewable(widget, back)) GiveKeyboardTo(widget, back);
}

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

// A window manager that ends may take the keyboard with it (it leaves it with no window) or
// leave it on a window below, and nothing gives it back after; and as it gives the windows it
// framed back to the root, each goes above the others, the game window above a dialog it never
// framed (the name box). One that comes, or takes the screen over from another, finds the
// keyboard with no window or with one it did not give it to (which it then neither draws as
// active nor gives the keyboard back from), and may stack the game window over a dialog. Looked
// at a few times a second from the loops of the open windows: once one has ended, come or taken
// over, the program's shown windows are brought over the game window, and the one on top takes
// the keyboard, again and again for a few seconds wherever the leaving window manager still puts
// them or the new one settles (which, seeing it take the keyboard, makes it its active window,
// drawn as active, and gives the keyboard back from it as it closes); while none runs, it takes
// the keyboard whenever no window has it.
void TakeKeyboardAsManagerEnds(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  const std::uint64_t now = MonotonicMs();
  if (!x11 || ShownWindows().empty() || now - g_watch.lookedAt < 100) return;
  g_watch.lookedAt = now;
  const sWindowManagerMark manager = WindowManagerMark(x11);
  const bool runs = manager.check != None;
  if (g_watch.ran && !runs) g_watch.holdUntil = now + 3000;
  if (runs && g_watch.known && !(manager == g_watch.manager)) g_watch.holdUntil = now + 3000;
  g_watch.ran = runs;
  g_watch.known = true;
  g_watch.manager = manager;
  const ::Window top = TopWindow();
  if (top == None) return;
  const bool leaving = now < g_watch.holdUntil;
  if (runs) {
    if (!leaving || !XWindowViewable(widget, top)) return;
    BringShownWindowsForward(widget);
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x11, &focus, &revert);
    if (focus != top) GiveKeyboardTo(widget, top);
    return;
  }
  if (leaving) BringShownWindowsForward(widget);
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(x11, &focus, &revert);
  const bool nobody = focus == None || focus == PointerRoot || focus == DefaultRootWindow(x11);
  if (focus != top && (nobody || leaving) && XWindowViewable(widget, top))
    GiveKeyboardTo(widget, top);
}
#endif

}  // namespace

void TakeKeyboardBack(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(widget);
  if (Display* x11 = XDisplayOf(widget); x11 && window && !WindowManagerRuns(x11)) {
    if (XWindowViewable(widget, GDK_WINDOW_XID(window)))
      GiveKeyboardTo(widget, GDK_WINDOW_XID(window));
    return;
  }
  gtk_window_present_with_time(GTK_WINDOW(widget), LastUserTime(widget));
#else
  gtk_window_present(GTK_WINDOW(widget));
#endif
}

namespace {
// True once a showing, half a second after the window showed, where it has no keyboard while
// the game window has it: the window manager kept the keyboard from it.
bool KeptFromKeyboard(GtkWidget* widget) {
  const auto shownAt = static_cast<std::uint64_t>(
      GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), "tw-shown-at")));
  if (shownAt == 0 || MonotonicMs() - shownAt < 500) return false;
  g_object_set_data(G_OBJECT(widget), "tw-shown-at", nullptr);
  return !gtk_window_is_active(GTK_WINDOW(widget)) && WindowHasFocus();
}
}  // namespace

void HoldKeyboard(GtkWidget* window) {
#ifdef GDK_WINDOWING_X11
  TakeKeyboardAsManagerEnds(window);
#endif
  if (GameWindowTookFocus() || KeptFromKeyboard(window)) TakeKeyboardBack(window);
}

void TakeKeyboardWhileShown(GtkWidget* window) {
#ifdef GDK_WINDOWING_X11
  if (!window) return;
  g_signal_connect_after(window, "realize", G_CALLBACK(TakeLastUserTime), nullptr);
  if (gtk_widget_get_realized(window)) TakeLastUserTime(window, nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(TakeKeyboardOnMap), nullptr);
  g_signal_connect(window, "map", G_CALLBACK(NoteShown), nullptr);
  if (gtk_widget_get_mapped(window)) NoteShown(window, nullptr);
  g_signal_connect(window, "unmap", G_CALLBACK(NoteHidden), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(NoteHidden), nullptr);
  g_signal_connect_after(window, "unmap", G_CALLBACK(GiveKeyboardBackOnUnmap), nullptr);
#else
  (void)window;
#endif
}

}  // namespace platform
