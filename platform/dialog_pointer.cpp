// The pointer the program puts on a dialog's control, held on it as the dialog moves.
#include "platform/dialog_fit.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/dialog_fit_internal.h"
#include "platform/dialog_host.h"

namespace platform {

namespace {

#ifdef GDK_WINDOWING_X11
using detail::XDisplayOf;
#endif

// The pointer's last place as this program asked for it (screen pixels), and where it landed
// (the server holds it on the screen); -1 before the first move.
int g_nWarpedX = -1, g_nWarpedY = -1, g_nLandedX = -1, g_nLandedY = -1;

// The pointer's place on the screen; false where the display does not tell.
bool PointerOnScreen(int& x, int& y) {
#ifdef GDK_WINDOWING_X11
  if (Display* x11 = XDisplayOf(nullptr)) {
    ::Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned int mask = 0;
    return XQueryPointer(x11, DefaultRootWindow(x11), &root, &child, &x, &y, &wx, &wy, &mask);
  }
#endif
  (void)x;
  (void)y;
  return false;
}

// The middle of the control on the screen, to the pixel, as its window stands now (inside
// whatever frame the window manager drew round it, or none); false while it is not shown.
bool ControlMiddleOnScreen(GtkWidget* widget, GtkWidget* control, int& x, int& y) {
  int left = 0, top = 0;
  if (!gtk_widget_get_mapped(control) ||
      !gtk_widget_translate_coordinates(control, widget, 0, 0, &left, &top) ||
      !OriginOnScreen(widget, x, y))
    return false;
  x += ToScreen(left) + ToScreen(gtk_widget_get_allocated_width(control)) / 2;
  y += ToScreen(top) + ToScreen(gtk_widget_get_allocated_height(control)) / 2;
  return true;
}

}  // namespace

namespace detail {

void KeepPointerOver(GtkWidget* widget) {
  sFitted& fitted = FittedOf(widget);
  int targetX = 0, targetY = 0;
  if (!fitted.pointerOn || !ControlMiddleOnScreen(widget, fitted.pointerOn, targetX, targetY))
    return;
  if (targetX == fitted.heldAtX && targetY == fitted.heldAtY) return;
  int x = 0, y = 0;
  if (!PointerOnScreen(x, y) || x != g_nLandedX || y != g_nLandedY) {
    fitted.pointerOn = nullptr;  // the user has moved it
    return;
  }
  fitted.heldAtX = targetX;
  fitted.heldAtY = targetY;
  MovePointer(targetX, targetY);
}

}  // namespace detail

void HoldPointerOn(GtkWidget* window, GtkWidget* control) {
  detail::sFitted& fitted = detail::FittedOf(window);
  fitted.pointerOn = g_nWarpedX >= 0 ? control : nullptr;
  fitted.heldAtX = g_nWarpedX;
  fitted.heldAtY = g_nWarpedY;
  if (gtk_widget_get_mapped(window)) detail::KeepPointerOver(window);
}

bool MovePointer(int x, int y) {
  if (!StartDialogToolkit()) return false;
#ifdef GDK_WINDOWING_X11
  if (Display* x11 = XDisplayOf(nullptr)) {
    // In the screen's pixels: the toolkit's own move counts its scaled ones, and cannot reach a
    // pixel between two of them.
    XWarpPointer(x11, None, DefaultRootWindow(x11), 0, 0, 0, 0, x, y);
    XFlush(x11);
    g_nWarpedX = x;
    g_nWarpedY = y;
    // A place off the screen is held on it by the server: the pointer is the program's where it
    // landed, not where it was asked to go.
    if (!PointerOnScreen(g_nLandedX, g_nLandedY)) {
      g_nLandedX = x;
      g_nLandedY = y;
    }
    return true;
  }
#endif
  (void)x;
  (void)y;
  return false;
}

bool MovePointerIntoDialog(int x, int y, int dx, int dy) {
  return MovePointer(x + ToScreen(dx), y + ToScreen(dy));
}

}  // namespace platform
