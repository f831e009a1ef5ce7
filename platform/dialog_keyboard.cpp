// How the program's toolkit windows take the keyboard: by themselves where no window manager
// runs, and with the time of the user's last key or click where one gives it (what becomes of
// it as a window manager ends or changes: manager_change.cpp).
#include "platform/toolkit_window.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/dialog_keyboard_internal.h"
#include "platform/input.h"
#include "platform/video.h"
#include "platform/window_manager.h"

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace detail {
namespace {
std::vector<GtkWidget*> g_shown;
}  // namespace

const std::vector<GtkWidget*>& ShownWindows() { return g_shown; }

::Window TopWindow() {
  GdkWindow* window = g_shown.empty() ? nullptr : gtk_widget_get_window(g_shown.back());
  return window && GDK_IS_X11_WINDOW(window) ? GDK_WINDOW_XID(window) : None;
}

void GiveKeyboardTo(GtkWidget* widget, ::Window window) {
  Display* x11 = XDisplayOf(widget);
  const cXErrorTrap trap(x11);
  XSetInputFocus(x11, window, RevertToParent, CurrentTime);
  XFlush(x11);
}
}  // namespace detail
#endif

namespace {

#ifdef GDK_WINDOWING_X11
using detail::GiveKeyboardTo;
using detail::ShownWindows;
using detail::TopWindow;
using detail::XDisplayOf;
using detail::XWindowViewable;

void NoteHidden(GtkWidget* widget, gpointer) {
  std::vector<GtkWidget*>& shown = detail::g_shown;
  shown.erase(std::remove(shown.begin(), shown.end(), widget), shown.end());
  if (shown.empty()) detail::ForgetCompositor(XDisplayOf(widget));
}
void NoteShown(GtkWidget* widget, gpointer) {
  NoteHidden(widget, nullptr);
  detail::g_shown.push_back(widget);
}

// The X server's time of the user's last key or click that the program took: in the game window
// (the video system tells the window manager each) or in the toolkit's windows, whichever came
// later; 0 where neither took one. A window shown or brought forward with it tells the window
// manager that the user asked for it: one that keeps windows the user did not ask for from
// taking the keyboard would otherwise leave it on the game window, which took a key after the
// toolkit's last (the one that closed the dialog before).
// A game window that is no X window here (a Wayland one, the toolkit's windows going through
// Xwayland) tells no time: its last key's is the server's time now less the key's age.
guint32 LastUserTime(GtkWidget* widget) {
  Display* x11 = XDisplayOf(widget);
  if (!x11) return 0;
  const guint32 own = gdk_x11_display_get_user_time(gtk_widget_get_display(widget));
  const std::uint64_t beside = GameWindowBeside(widget);
  auto game = static_cast<guint32>(UserTime(x11, beside));
  GdkWindow* window = gtk_widget_get_window(widget);
  std::uint64_t age = 0;
  if (beside == 0 && window && GameWindowInputAge(age))
    game = gdk_x11_get_server_time(window) - static_cast<guint32>(age);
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
  detail::TakeKeyboardAsManagerChanges(window);
  detail::ShowFramelessWindowsToANewCompositor(window);
#endif
  if (GameWindowTookFocus() || KeptFromKeyboard(window)) TakeKeyboardBack(window);
}

namespace {

// The selection in the edit that has the focus in a window as it shows: the name box's name,
// a save chooser's proposed name without its extension, selected to be typed over. Where the
// window does not have the keyboard yet, a Wayland compositor refuses the selection (mutter
// takes one only from the program it gives the keyboard) and the toolkit then unselects the
// text, leaving the cursor after it: each key typed would go after the name. The window makes
// the selection again as it gets the keyboard, where the text is still the same and nothing is
// selected.
struct sSelectionAtShow {
  GtkWidget* edit = nullptr;  // held
  std::string text;
  gint cursor = 0, bound = 0;
};
constexpr const char* kSelectionAtShow = "tw-selection-at-show";

void NoteSelectionOnMap(GtkWidget* window, gpointer) {
  g_object_set_data(G_OBJECT(window), kSelectionAtShow, nullptr);
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  if (!focus || !GTK_IS_ENTRY(focus) || gtk_window_has_toplevel_focus(GTK_WINDOW(window)) ||
      !gtk_editable_get_selection_bounds(GTK_EDITABLE(focus), nullptr, nullptr))
    return;
  auto* kept = new sSelectionAtShow;
  kept->edit = GTK_WIDGET(g_object_ref(focus));
  kept->text = gtk_entry_get_text(GTK_ENTRY(focus));
  g_object_get(focus, "cursor-position", &kept->cursor, "selection-bound", &kept->bound, nullptr);
  g_object_set_data_full(G_OBJECT(window), kSelectionAtShow, kept, +[](gpointer p) {
    auto* kept = static_cast<sSelectionAtShow*>(p);
    g_object_unref(kept->edit);
    delete kept;
  });
}

gboolean SelectAgainOnFocusIn(GtkWidget* window, GdkEventFocus*, gpointer) {
  const auto* kept =
      static_cast<const sSelectionAtShow*>(g_object_get_data(G_OBJECT(window), kSelectionAtShow));
  if (!kept) return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  if (focus == kept->edit && kept->text == gtk_entry_get_text(GTK_ENTRY(focus)) &&
      !gtk_editable_get_selection_bounds(GTK_EDITABLE(focus), nullptr, nullptr))
    gtk_editable_select_region(GTK_EDITABLE(focus), kept->bound, kept->cursor);
  g_object_set_data(G_OBJECT(window), kSelectionAtShow, nullptr);
  return FALSE;
}

}  // namespace

void TakeKeyboardWhileShown(GtkWidget* window) {
  if (!window) return;
  g_signal_connect_after(window, "map", G_CALLBACK(NoteSelectionOnMap), nullptr);
  g_signal_connect_after(window, "focus-in-event", G_CALLBACK(SelectAgainOnFocusIn), nullptr);
#ifdef GDK_WINDOWING_X11
  g_signal_connect_after(window, "realize", G_CALLBACK(TakeLastUserTime), nullptr);
  if (gtk_widget_get_realized(window)) TakeLastUserTime(window, nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(TakeKeyboardOnMap), nullptr);
  g_signal_connect(window, "map", G_CALLBACK(NoteShown), nullptr);
  if (gtk_widget_get_mapped(window)) NoteShown(window, nullptr);
  g_signal_connect(window, "unmap", G_CALLBACK(NoteHidden), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(NoteHidden), nullptr);
  g_signal_connect_after(window, "unmap", G_CALLBACK(GiveKeyboardBackOnUnmap), nullptr);
#endif
}

}  // namespace platform
