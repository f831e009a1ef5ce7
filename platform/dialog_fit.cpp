// How dialogs, boxes and choosers are held inside the work area, and the one conversion between
// the toolkit's pixels and the screen's.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>

#include "platform/dialog_host.h"
#include "platform/toolkit_window.h"

namespace platform {

namespace {

// How a window is held to its work area: the largest size it was allowed, and the size and frame
// its place was last checked with.
struct sFitted {
  int maxWidth = -1, maxHeight = -1;
  int width = -1, height = -1, frameWidth = -1, frameHeight = -1;
};

sFitted& FittedOf(GtkWidget* widget) {
  auto* fitted = static_cast<sFitted*>(g_object_get_data(G_OBJECT(widget), "tw-fitted"));
  if (!fitted) {
    fitted = new sFitted;
    g_object_set_data_full(G_OBJECT(widget), "tw-fitted", fitted,
                           [](gpointer p) { delete static_cast<sFitted*>(p); });
  }
  return *fitted;
}

// The work area of the window's monitor; false where it has none.
bool WorkAreaOf(GdkWindow* window, GdkRectangle& area) {
  GdkDisplay* display = gdk_window_get_display(window);
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_window(display, window) : nullptr;
  if (!monitor) return false;
  gdk_monitor_get_workarea(monitor, &area);
  return area.width > 0 && area.height > 0;
}

// The window may grow no larger than the area, less the frame the window manager draws round
// it: the toolkit holds every size it asks for to that (the remembered sizes it applies, and
// those of a layout made anew for another font or resolution), as the window manager holds the
// user's.
void LimitSize(GtkWidget* widget, const GdkRectangle& area, int borderW, int borderH) {
  // A window that cannot be resized keeps the hints the toolkit gives it (its largest size is
  // its smallest): a largest size of the area's would let the window manager maximise it.
  if (!gtk_window_get_resizable(GTK_WINDOW(widget))) return;
  sFitted& fitted = FittedOf(widget);
  const int maxW = std::max(1, area.width - borderW), maxH = std::max(1, area.height - borderH);
  if (fitted.maxWidth == maxW && fitted.maxHeight == maxH) return;
  fitted.maxWidth = maxW;
  fitted.maxHeight = maxH;
  GdkGeometry geometry{};
  geometry.max_width = maxW;
  geometry.max_height = maxH;
  gtk_window_set_geometry_hints(GTK_WINDOW(widget), nullptr, &geometry, GDK_HINT_MAX_SIZE);
}

// Until the window shows on a monitor, no larger than the work area of the one under the
// pointer, where it most likely opens: the toolkit makes it no larger from the start.
void LimitToPointersMonitor(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  if (area.width > 0 && area.height > 0) LimitSize(widget, area, 0, 0);
}

// Holds the window, frame included, inside the work area of its monitor, as it now is: its
// largest size follows the area and the frame, and whenever its size or frame changes, whoever
// changed it, the frame is moved inside. A window the user moves keeps its place.
void FitToWorkArea(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkRectangle area;
  if (!window || !gtk_widget_get_mapped(widget) || !WorkAreaOf(window, area)) return;
  GdkRectangle frame;
  gdk_window_get_frame_extents(window, &frame);
  const int width = gdk_window_get_width(window), height = gdk_window_get_height(window);
  const int borderW = std::max(0, frame.width - width), borderH = std::max(0, frame.height - height);
  LimitSize(widget, area, borderW, borderH);
  sFitted& fitted = FittedOf(widget);
  if (fitted.width == width && fitted.height == height && fitted.frameWidth == frame.width &&
      fitted.frameHeight == frame.height)
    return;
  fitted.width = width;
  fitted.height = height;
  fitted.frameWidth = frame.width;
  fitted.frameHeight = frame.height;
  // A frame still larger than the area (a window that cannot be made as small) shows its top
  // left corner, where the title bar and the window's first controls lie.
  const int x = std::clamp(frame.x, area.x, std::max(area.x, area.x + area.width - frame.width));
  const int y = std::clamp(frame.y, area.y, std::max(area.y, area.y + area.height - frame.height));
  // The frame's corner is the window's reference point (north-west gravity).
  if (x != frame.x || y != frame.y) gtk_window_move(GTK_WINDOW(widget), x, y);
}

gboolean FitOnConfigure(GtkWidget* widget, GdkEvent*, gpointer) {
  FitToWorkArea(widget);
  return FALSE;
}

void FitOnMap(GtkWidget* widget, gpointer) { FitToWorkArea(widget); }

}  // namespace

void ForgetFit(GtkWidget* widget) {
  sFitted& fitted = FittedOf(widget);
  fitted.width = fitted.height = fitted.frameWidth = fitted.frameHeight = -1;
}


void HoldInWorkArea(GtkWidget* window) {
  if (!window) return;
  gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_NORTH_WEST);
  LimitToPointersMonitor(window);
  g_signal_connect_after(window, "map", G_CALLBACK(FitOnMap), nullptr);
  // Before the toolkit's own handling, which ends the signal.
  g_signal_connect(window, "configure-event", G_CALLBACK(FitOnConfigure), nullptr);
}

bool MonitorWorkArea(int& x, int& y, int& width, int& height) {
  if (!StartDialogToolkit()) return false;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return false;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  x = area.x;
  y = area.y;
  width = area.width;
  height = area.height;
  return width > 0 && height > 0;
}


int DialogScale() {
  if (!DialogToolkitStarted()) return 1;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

bool MovePointer(int x, int y) {
  if (!StartDialogToolkit()) return false;
  GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  // In the screen's pixels: the toolkit's own move counts its scaled ones, and cannot reach a
  // pixel between two of them.
  Display* x11 = GDK_DISPLAY_XDISPLAY(display);
  XWarpPointer(x11, None, DefaultRootWindow(x11), 0, 0, 0, 0, x, y);
  gdk_display_flush(display);
  return true;
#else
  (void)display;
  (void)x;
  (void)y;
  return false;
#endif
}

}  // namespace platform
