// How dialogs, boxes and choosers are held inside the work area: where they stand on the screen,
// where they open, and how they are kept inside the area as they change.
#include "platform/dialog_fit.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "platform/clock.h"
#include "platform/dialog_fit_internal.h"
#include "platform/dialog_host.h"
#include "platform/toolkit_window.h"
#include "platform/window_manager.h"

namespace platform {

namespace detail {

sFitted& FittedOf(GtkWidget* widget) {
  auto* fitted = static_cast<sFitted*>(g_object_get_data(G_OBJECT(widget), "tw-fitted"));
  if (!fitted) {
    fitted = new sFitted;
    g_object_set_data_full(G_OBJECT(widget), "tw-fitted", fitted,
                           [](gpointer p) { delete static_cast<sFitted*>(p); });
  }
  return *fitted;
}

namespace {

// The monitor the window lies on; where it is not on the screen yet, the one under the pointer,
// where it most likely opens.
GdkMonitor* MonitorOf(GtkWidget* widget) {
  GdkDisplay* display = widget ? gtk_widget_get_display(widget) : gdk_display_get_default();
  if (!display) return nullptr;
  if (GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
      window && gtk_widget_get_mapped(widget))
    return gdk_display_get_monitor_at_window(display, window);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

}  // namespace

bool WorkAreaOnScreen(GtkWidget* widget, sScreenRect& area) {
  GdkMonitor* monitor = MonitorOf(widget);
  if (!monitor) return false;
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  const int scale = DialogScale();
  area = sScreenRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
  return area.width > 0 && area.height > 0;
}

#ifdef GDK_WINDOWING_X11
Display* XDisplayOf(GtkWidget* widget) {
  GdkDisplay* display = widget ? gtk_widget_get_display(widget) : gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

bool XWindowViewable(GtkWidget* widget, ::Window window) {
  Display* x11 = XDisplayOf(widget);
  if (!x11) return false;
  const cXErrorTrap trap(x11);
  XWindowAttributes attributes;
  return XGetWindowAttributes(x11, window, &attributes) && attributes.map_state == IsViewable;
}
#endif

}  // namespace detail

namespace {

using detail::FittedOf;
using detail::sFitted;
using detail::WorkAreaOnScreen;
#ifdef GDK_WINDOWING_X11
using detail::cXErrorTrap;
using detail::XDisplayOf;
#endif
using detail::KeepPointerOver;

#ifdef GDK_WINDOWING_X11
// The X window's frame on the screen: its ancestor that is a child of the root, the frame where a
// window manager reparented it, else the window itself (reparented says which).
bool XFrameOnScreen(GtkWidget* widget, ::Window window, sScreenRect& frame, bool& reparented) {
  unsigned long outer = None;
  sScreenRect r;
  if (!OutermostWindow(XDisplayOf(widget), window, outer, r.x, r.y, r.width, r.height))
    return false;
  reparented = outer != window;
  frame = r;
  return true;
}
#endif

// The window's frame on the screen, and whether it is a window manager's (the window was
// reparented into it) or the window itself.
bool FrameOnScreen(GtkWidget* widget, sScreenRect& frame, bool& reparented) {
  reparented = false;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window || !gtk_widget_get_mapped(widget)) return false;
#ifdef GDK_WINDOWING_X11
  if (XDisplayOf(widget)) return XFrameOnScreen(widget, GDK_WINDOW_XID(window), frame, reparented);
#endif
  GdkRectangle r;
  gdk_window_get_frame_extents(window, &r);
  const int scale = DialogScale();
  frame = sScreenRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
  return true;
}

}  // namespace


bool FrameOnScreen(GtkWidget* widget, sScreenRect& frame) {
  bool reparented = false;
  return FrameOnScreen(widget, frame, reparented);
}

bool OriginOnScreen(GtkWidget* widget, int& x, int& y) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window || !gtk_widget_get_mapped(widget)) return false;
#ifdef GDK_WINDOWING_X11
  if (Display* x11 = XDisplayOf(widget)) {
    const cXErrorTrap trap(x11);
    ::Window child = 0;
    return XTranslateCoordinates(x11, GDK_WINDOW_XID(window), DefaultRootWindow(x11), 0, 0, &x, &y,
                                 &child);
  }
#endif
  gdk_window_get_origin(window, &x, &y);
  x = ToScreen(x);
  y = ToScreen(y);
  return true;
}

namespace {

// The window is moved so that its frame's corner stands at (x, y) on the screen (north-west
// gravity), to the pixel: at once where it is shown, so that a place someone else asks after
// this is the one that stays; else through the toolkit, on its grid, and to the pixel as it
// shows (FitToWorkArea). A window hidden after it was shown shows again where its own window
// stands (the toolkit keeps no place asked of it then): that is moved too.
void SendFrameTo(GtkWidget* widget, int x, int y) {
  sFitted& fitted = FittedOf(widget);
  fitted.placeAsked = true;
  fitted.askedX = x;
  fitted.askedY = y;
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(widget);
  Display* x11 = XDisplayOf(widget);
  // A window shown before and hidden since shows again where its own window stands (the
  // toolkit keeps no place asked of it then): that is moved too. One not yet shown is placed by
  // the toolkit's move alone, as the window manager reads it when the window first shows.
  if (window && x11 && (fitted.shownBefore || gtk_widget_get_mapped(widget))) {
    const cXErrorTrap trap(x11);
    XMoveWindow(x11, GDK_WINDOW_XID(window), x + fitted.requestDX, y + fitted.requestDY);
    XFlush(x11);
    if (gtk_widget_get_mapped(widget)) return;
  }
#endif
  gtk_window_move(GTK_WINDOW(widget), ToToolkit(x), ToToolkit(y));
  gdk_display_flush(gtk_widget_get_display(widget));
}

// A window whose own area moved up or left (to (x, y)) inside a frame that stayed as it was is
// being taken out of it: a leaving window manager first puts it at the frame's corner.
bool BeingTakenOut(const sFitted& fitted, const sScreenRect& frame, int x, int y) {
  return fitted.framed && frame == fitted.framedIn && x <= fitted.areaX && y <= fitted.areaY &&
         (x != fitted.areaX || y != fitted.areaY);
}

// The window manager went (killed, or ended) while the window was shown: the window is left
// without its frame (the server gives it back to the root, still shown), at the frame's corner
// (where a leaving window manager puts it) or where its own area stood (where the server leaves
// it). Its own area goes back where the user saw it, and the pointer held on a control stays on
// it. A window manager may give the window back before it stops taking the program's moves as
// requests to itself, which it no longer answers: the move is asked again at each check until the
// window stands there, for a few seconds at most. False while it keeps its frame. The fit asks
// only while the window is shown as itself: as a window manager frames a window that shows, it
// makes the frame, takes the window into it and then moves the frame, and a window read in
// between stands nowhere the user saw it. A window that moved up or left inside a frame that
// stayed as it was is being taken out of it (a leaving window manager first puts it at the
// frame's corner): nowhere the user saw it either.
bool KeepAreaWithoutFrame(GtkWidget* widget, const sScreenRect& frame, bool reparented) {
  sFitted& fitted = FittedOf(widget);
  int x = frame.x, y = frame.y;
  OriginOnScreen(widget, x, y);

  if (reparented) {
    const bool takenOut = BeingTakenOut(fitted, frame, x, y);
    fitted.framed = true;
    fitted.unframedAt = 0;
    if (takenOut) return false;
    fitted.areaX = x;
    fitted.areaY = y;
    fitted.framedIn = frame;
    return false;
  }
  // Without a frame the window stands where it is asked to.
  fitted.requestDX = fitted.requestDY = 0;
  if (!fitted.framed) return false;
  fitted.centred = false;  // it stays where the user saw it
  const std::uint64_t now = MonotonicMs();
  if (fitted.unframedAt == 0) fitted.unframedAt = now;
  if ((frame.x == fitted.areaX && frame.y == fitted.areaY) || now - fitted.unframedAt > 3000) {
    fitted.framed = false;
    return true;
  }
  SendFrameTo(widget, fitted.areaX, fitted.areaY);
  return true;
}

// True while the window is on the screen as itself: not minimised, and its own window shown
// (where a window manager draws it shrinking to a task bar, it draws its frame alone).
bool ShownAsItself(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window ||
      (gdk_window_get_state(window) & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)))
    return false;
#ifdef GDK_WINDOWING_X11
  if (XDisplayOf(widget)) return detail::XWindowViewable(widget, GDK_WINDOW_XID(window));
#endif
  return true;
}

// True where the frame is smaller than the window with the sides the window manager says its
// frame has (_NET_FRAME_EXTENTS): it draws the frame alone then, shrinking to a task bar or
// growing from it as it minimises or restores the window. A frame that cannot hold the window's
// own area, whatever its sides, is not yet (or no longer) the one it stands in: one the window
// manager has made but not sized and placed yet (i3 makes it 10 by 10 at -15,-15 first).
bool FrameDrawnShrunk(GtkWidget* widget, const sScreenRect& frame, int width, int height) {
  if (frame.width < width || frame.height < height) return true;
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(widget);
  long left = 0, right = 0, top = 0, bottom = 0;
  return window && FrameExtents(XDisplayOf(widget), GDK_WINDOW_XID(window), left, right, top,
                                bottom) &&
         (frame.width < width + left + right || frame.height < height + top + bottom);
#else
  (void)widget;
  (void)frame;
  (void)width;
  (void)height;
  return false;
#endif
}

// The window may grow no larger than the area, less the frame the window manager draws round
// it: the toolkit holds every size it asks for to that (the remembered sizes it applies, and
// those of a layout made anew for another font or resolution), as the window manager holds the
// user's. In the toolkit's pixels, rounded down.
void LimitSize(GtkWidget* widget, const sScreenRect& area, int borderW, int borderH) {
  // A window that cannot be resized keeps the hints the toolkit gives it (its largest size is
  // its smallest): a largest size of the area's would let the window manager maximise it.
  if (!gtk_window_get_resizable(GTK_WINDOW(widget))) return;
  sFitted& fitted = FittedOf(widget);
  const int maxW = std::max(1, ToToolkit(area.width - borderW)),
            maxH = std::max(1, ToToolkit(area.height - borderH));
  if (fitted.maxWidth == maxW && fitted.maxHeight == maxH) return;
  fitted.maxWidth = maxW;
  fitted.maxHeight = maxH;
  GdkGeometry geometry{};
  geometry.max_width = maxW;
  geometry.max_height = maxH;
  gtk_window_set_geometry_hints(GTK_WINDOW(widget), nullptr, &geometry, GDK_HINT_MAX_SIZE);
}

// A window manager that put the window's own area, not its frame, at the place asked for the frame
// (one that places a window by its area whatever its gravity, as i3, which also tells nothing of
// its frames): the frame's widths are measured from the frame it put the window in, and the
// place is asked again for the area, so that the frame stands where it was asked. True where it
// was asked again.
bool AreaPutAtFramesPlace(GtkWidget* widget, const sScreenRect& frame) {
  sFitted& fitted = FittedOf(widget);
  int x = 0, y = 0;
  if (!fitted.placeAsked || !OriginOnScreen(widget, x, y) || x != fitted.askedX + fitted.requestDX ||
      y != fitted.askedY + fitted.requestDY || (x == frame.x && y == frame.y))
    return false;
  fitted.requestDX = x - frame.x;
  fitted.requestDY = y - frame.y;
  SendFrameTo(widget, fitted.askedX, fitted.askedY);
  return true;
}

bool CentredOverOwner(GtkWidget* widget, int width, int height, int& x, int& y);
sScreenRect DrawnFrameOf(GtkWidget* widget, const sScreenRect& frame, bool reparented);

// The fit centred the dialog over its owner as the frame given: it is kept centred as its size
// changes (KeepCentred).
void NoteCentred(GtkWidget* widget, const sScreenRect& frame) {
  sFitted& fitted = FittedOf(widget);
  fitted.centred = true;
  fitted.seenCentred = fitted.recentring = false;
  fitted.centredAs = frame;
}

// A dialog that belongs to no window on the screen, placed as it showed without the frame the
// window manager draws round it (one that tells nothing of it before, as i3), is centred by that
// frame once it is put in it, as a window manager centres a dialog: by the frame it draws, where
// it tells its widths (it places a frame by that one, and metacity's frame window holds borders
// the user does not see round it). True where it was moved.
bool CentredByItsFrame(GtkWidget* widget, const sScreenRect& frameWindow) {
  sFitted& fitted = FittedOf(widget);
  if (!fitted.centreByFrame) return false;
  fitted.centreByFrame = false;
  sScreenRect frame = DrawnFrameOf(widget, frameWindow, true);
  // Widths a window manager that has gone left on the window may not fit the frame it is in now.
  if (frame.x < frameWindow.x || frame.y < frameWindow.y ||
      frame.x + frame.width > frameWindow.x + frameWindow.width ||
      frame.y + frame.height > frameWindow.y + frameWindow.height)
    frame = frameWindow;
  int x = 0, y = 0;
  if (fitted.placeAsked || !CentredOverOwner(widget, frame.width, frame.height, x, y)) return false;
  NoteCentred(widget, sScreenRect{x, y, frame.width, frame.height});
  if (x == frame.x && y == frame.y) return false;
  SendFrameTo(widget, x, y);
  return true;
}

// True while a button of the pointer is held down: the user drags or resizes a window.
bool PointerButtonHeld(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!pointer || !window) return false;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_device_get_state(pointer, window, nullptr, &mask);
  return (mask & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK |
                  GDK_BUTTON5_MASK)) != 0;
}

// A dialog the fit centred over its owner, and that nobody moved since, is centred again by its
// frame's new size when that changes after it shows (a chooser grows as it reads its folder, and
// is made smaller to fit the work area), inside the work area, as the window manager would have
// centred it at that size. Once it has stood where it was centred, a place it leaves without
// the fit's asking is someone else's (the user's, or the window manager's), and a size it takes
// while the user holds a pointer button (dragging its edge) the user's: it is not centred again
// then. True where it was moved.
bool KeepCentred(GtkWidget* widget, const sScreenRect& drawn) {
  sFitted& fitted = FittedOf(widget);
  if (!fitted.centred) return false;
  const auto at = [](int at, int place) {
    return at == place || at == ToScreen(ToToolkit(place));
  };
  const bool atPlace = at(drawn.x, fitted.centredAs.x) && at(drawn.y, fitted.centredAs.y);
  const bool atFormerPlace =
      fitted.recentring && at(drawn.x, fitted.centredFromX) && at(drawn.y, fitted.centredFromY);
  if (atPlace) {
    fitted.seenCentred = true;
    fitted.recentring = false;
  } else if (!atFormerPlace) {
    // Not yet where the window manager puts it, or moved away by someone.
    if (fitted.seenCentred) fitted.centred = false;
    return false;
  }
  if (!fitted.seenCentred ||
      (drawn.width == fitted.centredAs.width && drawn.height == fitted.centredAs.height))
    return false;
  if (PointerButtonHeld(widget)) {
    fitted.centred = false;
    return false;
  }
  int x = 0, y = 0;
  if (!CentredOverOwner(widget, drawn.width, drawn.height, x, y)) return false;
  fitted.centredAs = sScreenRect{x, y, drawn.width, drawn.height};
  if (x == drawn.x && y == drawn.y) return false;
  fitted.recentring = true;
  fitted.centredFromX = drawn.x;
  fitted.centredFromY = drawn.y;
  SendFrameTo(widget, x, y);
  return true;
}

detail::FrameSeenHook g_frameSeenHook = nullptr;

// Holds the window, frame included, inside the work area of its monitor, as it now is: its
// largest size follows the area and the frame, and whenever its size or frame changes, whoever
// changed it, the frame is moved inside. A window the user moves keeps its place.
void FitToWorkArea(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  sScreenRect area, frame;

  bool reparented = false;
  if (!window || !FrameOnScreen(widget, frame, reparented) || !WorkAreaOnScreen(widget, area))
    return;
  if (reparented && g_frameSeenHook) g_frameSeenHook(frame);
  sFitted& fitted = FittedOf(widget);
  const int width = ToScreen(gdk_window_get_width(window)),
            height = ToScreen(gdk_window_get_height(window));
  // Minimised by the window manager, or on the way there or back (its frame drawn shrinking to
  // the task bar, or growing from it), the window is not where it stands: nothing is fitted
  // then (a window manager's change of state is no change of size), and back on the screen it
  // stands where it stood, its size and frame taken as they are.
  // Before it first shows, a window manager has not placed it yet: a move then would be taken as
  // the program's own place, asked before the window manager's (which centres a dialog over its
  // window), so nothing is fitted until it shows.
  const bool shown = ShownAsItself(widget);
  if (!shown) {
    fitted.away = fitted.away || fitted.seen;
    return;
  }
  fitted.seen = true;
  // A window without a frame has no frame drawn shrunk, whatever frame widths a window manager
  // that has gone left written on it.
  if (reparented && FrameDrawnShrunk(widget, frame, width, height)) return;
  if (reparented && CentredByItsFrame(widget, frame)) return;
  if (fitted.away) {
    fitted.away = false;
    fitted.width = width;
    fitted.height = height;
    fitted.frameWidth = frame.width;
    fitted.frameHeight = frame.height;
  }
  // By the frame the window manager draws, not its frame's window: mutter's holds borders the
  // user does not see, which it changes as the largest size changes, so that a largest size
  // leaving room for them flips with them, the window drawn and moved again and again.
  const sScreenRect drawn = DrawnFrameOf(widget, frame, reparented);
  LimitSize(widget, area, std::max(0, drawn.width - width), std::max(0, drawn.height - height));
  if (KeepAreaWithoutFrame(widget, frame, reparented)) {
    // Checked again where it now stands.
    fitted.width = fitted.height = fitted.frameWidth = fitted.frameHeight = -1;
    KeepPointerOver(widget);
    return;
  }
  if (KeepCentred(widget, DrawnFrameOf(widget, frame, reparented))) {
    fitted.width = width;
    fitted.height = height;
    fitted.frameWidth = frame.width;
    fitted.frameHeight = frame.height;
    KeepPointerOver(widget);
    return;
  }
  // Where the program or the fit asked for a place, the frame stands there or where the
  // toolkit's grid put it (the toolkit may also send the program's place again after the
  // fit's): it goes to the place asked, to the pixel. A place someone else gave it is theirs.
  // Each way on its own: a window manager may have moved it inside the screen one way only.
  const auto asked = [&](int at, int place) {
    return fitted.placeAsked && (at == place || at == ToScreen(ToToolkit(place)));
  };
  const bool askedX = asked(frame.x, fitted.askedX), askedY = asked(frame.y, fitted.askedY);
  const bool atAskedPlace = askedX && askedY;
  if (reparented && !atAskedPlace && AreaPutAtFramesPlace(widget, frame)) return;
  const int wantX = askedX ? fitted.askedX : frame.x, wantY = askedY ? fitted.askedY : frame.y;
  // A frame still larger than the area (a window that cannot be made as small) shows its top
  // left corner, where the title bar and the window's first controls lie.
  const int x = std::clamp(wantX, area.x, std::max(area.x, area.x + area.width - frame.width));
  const int y = std::clamp(wantY, area.y, std::max(area.y, area.y + area.height - frame.height));
  // Moved inside when its size or frame changed, whoever changed it, and while it stands at a
  // place the program or the fit asked; and once the window manager has answered the program's
  // move (the frame left the place it stood at, or stands where asked), wherever it put it: it
  // may hold part of it on the screen, where nobody asked. A check before that answer counts
  // no change.
  const bool answered = fitted.moveAwaited && (atAskedPlace || frame.x != fitted.movedFromX ||
                                               frame.y != fitted.movedFromY);
  const bool changed = answered || fitted.width != width || fitted.height != height ||
                       fitted.frameWidth != frame.width || fitted.frameHeight != frame.height;
  if (answered) fitted.moveAwaited = false;
  fitted.width = width;
  fitted.height = height;
  fitted.frameWidth = frame.width;
  fitted.frameHeight = frame.height;
  if ((changed || atAskedPlace) && (x != frame.x || y != frame.y)) SendFrameTo(widget, x, y);
  KeepPointerOver(widget);
}

gboolean FitOnConfigure(GtkWidget* widget, GdkEvent*, gpointer) {
  FitToWorkArea(widget);
  return FALSE;
}

// The window manager does not always tell the window that its frame changed (its decoration
// arriving after the window showed): the window is also checked while it is shown.
gboolean FitTick(gpointer widget) {
  FitToWorkArea(static_cast<GtkWidget*>(widget));
  return G_SOURCE_CONTINUE;
}

#ifdef GDK_WINDOWING_X11
// The rectangle of the X window's own area on the screen; false where it is gone.
bool WindowAreaOnScreen(GtkWidget* widget, ::Window window, sScreenRect& out) {
  Display* x11 = XDisplayOf(widget);
  const cXErrorTrap trap(x11);
  ::Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(x11, window, &root, &x, &y, &width, &height, &border, &depth) ||
      !XTranslateCoordinates(x11, window, root, 0, 0, &x, &y, &child))
    return false;
  out = sScreenRect{x, y, static_cast<int>(width), static_cast<int>(height)};
  return true;
}
#endif

#ifdef GDK_WINDOWING_X11
// The frame as the window manager draws it round the X window's area, where it tells its widths
// (_NET_FRAME_EXTENTS): its frame window may hold more round it (borders the user does not see,
// to grab for a resize, as metacity's), and it places a frame by the frame it draws. The frame
// stays as it is where the window manager tells none.
void DrawnFrame(GtkWidget* widget, ::Window window, const sScreenRect& area, sScreenRect& frame) {
  long left = 0, right = 0, top = 0, bottom = 0;
  if (!FrameExtents(XDisplayOf(widget), window, left, right, top, bottom)) return;
  frame = sScreenRect{area.x - static_cast<int>(left), area.y - static_cast<int>(top),
                      area.width + static_cast<int>(left + right),
                      area.height + static_cast<int>(top + bottom)};
}
#endif

// Where the window manager draws the dialog's frame (the frame it tells, _NET_FRAME_EXTENTS,
// round the dialog's own area, of the size the toolkit gave it), as it places it and as the user
// sees it; the frame window it put the dialog in (frame) where it tells none, and the window
// itself where nothing frames it.
sScreenRect DrawnFrameOf(GtkWidget* widget, const sScreenRect& frame, bool reparented) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(widget);
  long left = 0, right = 0, top = 0, bottom = 0;
  int x = 0, y = 0;
  if (!reparented || !window ||
      !FrameExtents(XDisplayOf(widget), GDK_WINDOW_XID(window), left, right, top, bottom) ||
      !OriginOnScreen(widget, x, y))
    return frame;
  return sScreenRect{x - static_cast<int>(left), y - static_cast<int>(top),
                     ToScreen(gdk_window_get_width(window)) + static_cast<int>(left + right),
                     ToScreen(gdk_window_get_height(window)) + static_cast<int>(top + bottom)};
#else
  (void)widget;
  (void)reparented;
  return frame;
#endif
}

// The window a dialog belongs to, on the screen: the toolkit window it is transient for, else the
// game window. Its frame as the window manager draws it, and its own area inside it (the same
// where no window manager frames it): the frame's widths are those the window manager draws round
// a dialog too. False without either.
bool OwnerOnScreen(GtkWidget* widget, sScreenRect& frame, sScreenRect& area) {
  bool reparented = false;
#ifdef GDK_WINDOWING_X11
  ::Window owner = None;
#endif
  if (GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(widget));
      parent && FrameOnScreen(GTK_WIDGET(parent), frame, reparented)) {
    area = frame;
    OriginOnScreen(GTK_WIDGET(parent), area.x, area.y);
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent));
    area.width = ToScreen(gdk_window_get_width(window));
    area.height = ToScreen(gdk_window_get_height(window));
#ifdef GDK_WINDOWING_X11
    if (XDisplayOf(widget)) owner = GDK_WINDOW_XID(window);
#endif
  } else {
#ifdef GDK_WINDOWING_X11
    owner = static_cast<::Window>(GameWindowBeside(widget));
    if (owner == None || !WindowAreaOnScreen(widget, owner, area) ||
        !XFrameOnScreen(widget, owner, frame, reparented))
      return false;
#else
    return false;
#endif
  }
#ifdef GDK_WINDOWING_X11
  // An owner without a frame has none drawn round it, whatever frame widths a window manager
  // that has gone left written on it.
  if (reparented && owner != None) DrawnFrame(widget, owner, area, frame);
#endif
  return true;
}

// The place of the corner of a frame (width x height) centred over the window the dialog belongs
// to, inside the work area (centred in the area where it belongs to none).
bool CentredOverOwner(GtkWidget* widget, int width, int height, int& x, int& y) {
  sScreenRect over, ownArea, area;
  if (!WorkAreaOnScreen(widget, area)) return false;
  if (!OwnerOnScreen(widget, over, ownArea)) over = area;
  x = std::clamp(over.x + (over.width - width) / 2, area.x,
                 std::max(area.x, area.x + area.width - width));
  y = std::clamp(over.y + (over.height - height) / 2, area.y,
                 std::max(area.y, area.y + area.height - height));
  return true;
}

bool g_frameWidthsUntold = false;

// The widths of the frame the window manager will draw round the dialog, asked of it before the
// dialog shows, for a dialog that belongs to no window on the screen; false, and left as they
// are, where it does not tell them.
bool AskFrameWidths(GtkWidget* widget, int& left, int& top, int& right, int& bottom) {
#ifdef GDK_WINDOWING_X11
  if (g_frameWidthsUntold) return false;
  GdkWindow* window = gtk_widget_get_window(widget);
  Display* x11 = XDisplayOf(widget);
  long l = 0, r = 0, t = 0, b = 0;
  if (!window || !x11 || !AskedFrameExtents(x11, GDK_WINDOW_XID(window), l, r, t, b))
    return false;
  left = static_cast<int>(l);
  right = static_cast<int>(r);
  top = static_cast<int>(t);
  bottom = static_cast<int>(b);
  return true;
#else
  (void)widget;
  (void)left;
  (void)top;
  (void)right;
  (void)bottom;
  return false;
#endif
}

// A dialog the program gives no place opens centred over the window it belongs to, inside the
// work area: asked of the window manager as the program's place as the window is about to show
// (with the frame it draws round the window the dialog belongs to, which it draws round the
// dialog too; for a dialog that belongs to none, the frame it says it will draw), before the
// window manager places it anywhere else (some put a window at the screen's corner, or centre
// it on the screen). A dialog shown before opens where it stood.
void CentreAsItShows(GtkWidget* widget, gpointer) {
  sFitted& fitted = FittedOf(widget);
  if (fitted.placeAsked || fitted.shownBefore) return;
  sScreenRect frame, area;
  int left = 0, top = 0, right = 0, bottom = 0;
  if (OwnerOnScreen(widget, frame, area)) {
    left = area.x - frame.x;
    top = area.y - frame.y;
    right = frame.x + frame.width - area.x - area.width;
    bottom = frame.y + frame.height - area.y - area.height;
  } else {
    // Where the window manager does not tell its frame before it shows, the dialog is centred
    // again by the frame it is put in.
    fitted.centreByFrame = !AskFrameWidths(widget, left, top, right, bottom);
  }
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  const int frameWidth = ToScreen(width) + left + right,
            frameHeight = ToScreen(height) + top + bottom;
  if (!CentredOverOwner(widget, frameWidth, frameHeight, x, y)) return;
  gtk_window_move(GTK_WINDOW(widget), ToToolkit(x), ToToolkit(y));
  // Where the window manager tells nothing of its frame, it is centred by it once it shows.
  if (!fitted.centreByFrame) NoteCentred(widget, sScreenRect{x, y, frameWidth, frameHeight});
}

// Where no window manager runs, the dialog's size on the screen is known once it shows: it is
// centred again by that, as a window manager centres a dialog.
void CentreWhereNothingPlaces(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  Display* x11 = XDisplayOf(widget);
  sScreenRect frame;
  int x = 0, y = 0;
  if (!x11 || FittedOf(widget).placeAsked || WindowManagerRuns(x11) ||
      !FrameOnScreen(widget, frame) || !CentredOverOwner(widget, frame.width, frame.height, x, y))
    return;
  NoteCentred(widget, sScreenRect{x, y, frame.width, frame.height});
  SendFrameTo(widget, x, y);
#else
  (void)widget;
#endif
}

void FitOnMap(GtkWidget* widget, gpointer) {
  FittedOf(widget).shownBefore = true;
  CentreWhereNothingPlaces(widget);
  FitToWorkArea(widget);
  sFitted& fitted = FittedOf(widget);
  if (fitted.watch == 0) fitted.watch = g_timeout_add(50, FitTick, widget);
}

void StopFitOnUnmap(GtkWidget* widget, gpointer) {
  sFitted& fitted = FittedOf(widget);
  // A window manager gives a hidden window back to the root: it is framed anew as it shows.
  fitted.seen = fitted.away = fitted.framed = false;
  // Shown again, it opens where it stood.
  fitted.centred = false;
  fitted.requestDX = fitted.requestDY = 0;
  if (fitted.watch != 0) g_source_remove(fitted.watch);
  fitted.watch = 0;
}

// Until the window shows on a monitor, no larger than the work area of the one under the
// pointer, where it most likely opens: the toolkit makes it no larger from the start.
void LimitToPointersMonitor(GtkWidget* widget) {
  sScreenRect area;
  if (WorkAreaOnScreen(widget, area)) LimitSize(widget, area, 0, 0);
}

}  // namespace

void MoveFrameTo(GtkWidget* widget, int x, int y) {
  if (!widget) return;
  // Checked again once the window manager has answered the move (at its next change where it is
  // not shown), wherever it put it.
  sFitted& fitted = FittedOf(widget);
  sScreenRect frame{INT_MIN, INT_MIN, 0, 0};
  FrameOnScreen(widget, frame);
  fitted.centred = false;  // the program's place is kept
  fitted.moveAwaited = true;
  fitted.movedFromX = frame.x;
  fitted.movedFromY = frame.y;
  SendFrameTo(widget, x, y);
}

void HoldInWorkArea(GtkWidget* window) {
  if (!window) return;
  gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_NORTH_WEST);
  LimitToPointersMonitor(window);
  g_signal_connect_after(window, "realize", G_CALLBACK(CentreAsItShows), nullptr);
  g_signal_connect_after(window, "map", G_CALLBACK(FitOnMap), nullptr);
  g_signal_connect(window, "unmap", G_CALLBACK(StopFitOnUnmap), nullptr);
  // Before the toolkit's own handling, which ends the signal.
  g_signal_connect(window, "configure-event", G_CALLBACK(FitOnConfigure), nullptr);
  // The window manager writes its word on the window as it frames it (the frame's widths, the
  // window's state).
  g_signal_connect(window, "property-notify-event", G_CALLBACK(FitOnConfigure), nullptr);
}

detail::FrameSeenHook detail::SetFrameSeenHook(FrameSeenHook hook) {
  return std::exchange(g_frameSeenHook, hook);
}

bool detail::DrawnFrameWidths(GtkWidget* widget, int& width, int& height) {
  if (!widget) return false;
#ifdef GDK_WINDOWING_X11
  long left = 0, right = 0, top = 0, bottom = 0;
  if (GdkWindow* window = gtk_widget_get_window(widget);
      window && XDisplayOf(widget) &&
      FrameExtents(XDisplayOf(widget), GDK_WINDOW_XID(window), left, right, top, bottom)) {
    width = static_cast<int>(left + right);
    height = static_cast<int>(top + bottom);
    return true;
  }
#endif
  sScreenRect frame, area;
  if (!OwnerOnScreen(widget, frame, area)) return false;
  width = frame.width - area.width;
  height = frame.height - area.height;
  return true;
}

bool detail::SetFrameWidthsUntold(bool untold) {
  return std::exchange(g_frameWidthsUntold, untold);
}

bool MonitorWorkArea(int& x, int& y, int& width, int& height) {
  sScreenRect area;
  if (!StartDialogToolkit() || !WorkAreaOnScreen(nullptr, area)) return false;
  x = area.x;
  y = area.y;
  width = area.width;
  height = area.height;
  return true;
}

}  // namespace platform
