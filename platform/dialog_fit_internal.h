#pragma once
// What the parts of the dialogs' fit share (internal to platform/): the state each dialog keeps
// of its fit and of the pointer held on it, the work area of its monitor, and the toolkit's X
// connection.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdint>

#include "platform/dialog_fit.h"
#ifdef GDK_WINDOWING_X11
#include "platform/x_error_trap.h"
#endif

namespace platform::detail {

// How a window is held to its work area: the largest size it was allowed, and the size and frame
// its place was last checked with (screen pixels). And the point of its layout the pointer is
// held over while the user leaves the pointer where the program put it.
struct sFitted {
  int maxWidth = -1, maxHeight = -1;
  int width = -1, height = -1, frameWidth = -1, frameHeight = -1;
  GtkWidget* pointerOn = nullptr;  // the control the pointer is held on, until the user moves it
  int heldAtX = -1, heldAtY = -1;  // the place on the screen the pointer was last put at
  guint watch = 0;                   // the check while the window is shown
  bool seen = false;                 // on the screen as itself since it was shown
  bool shownBefore = false;          // mapped at least once
  bool moveAwaited = false;  // the program moved it from here; the window manager has not ...
  int movedFromX = 0, movedFromY = 0;  // ... answered yet
  bool away = false;                   // minimised (or on the way) by the window manager
  bool placeAsked = false;             // the program or the fit asked for a place ...
  int askedX = 0, askedY = 0;          // ... for the frame's corner there
  // Where a window manager puts the window's own area at the place asked for its frame (one that
  // places a window by its area, whatever its gravity, as i3), a move asks for the place of the
  // area: the frame's corner and the frame's widths the window was found framed with.
  int requestDX = 0, requestDY = 0;
  bool centreByFrame = false;  // placed without its frame's widths: centred by them once framed
  // Centred over its owner by the fit (no place asked by the program), and not moved since: the
  // frame it was last centred as, whether it was seen standing there, and, until it is, the place
  // it stood at before (the window manager has not answered the move yet).
  bool centred = false, seenCentred = false, recentring = false;
  sScreenRect centredAs;
  int centredFromX = 0, centredFromY = 0;
  // Where its own area last stood inside a window manager's frame, and that frame.
  bool framed = false;
  int areaX = 0, areaY = 0;
  sScreenRect framedIn;
  std::uint64_t unframedAt = 0;  // when it was first seen without its frame (MonotonicMs)
};

// The window's own record of its fit, made as it is first asked for (kept as long as the window).
sFitted& FittedOf(GtkWidget* widget);

// The work area (the monitor less panels) of the monitor the window lies on, in screen pixels;
// where it is not on the screen yet, of the one under the pointer, where it most likely opens.
bool WorkAreaOnScreen(GtkWidget* widget, sScreenRect& area);

// The widths of the frame the window manager draws round the window, in screen pixels (its left
// and right sides together, its top and bottom together): those it says it drew round it
// (_NET_FRAME_EXTENTS), else those of the frame it drew round the window it belongs to; false
// where neither is known.
bool DrawnFrameWidths(GtkWidget* widget, int& width, int& height);

#ifdef GDK_WINDOWING_X11
// The toolkit's X connection (of the window's display, else the default one) where it is an X
// display; null elsewhere.
Display* XDisplayOf(GtkWidget* widget);

// True while the X window is on the screen (a window gone meanwhile is not), on the display of
// widget's toolkit.
bool XWindowViewable(GtkWidget* widget, ::Window window);
#endif

// Wherever the window went (the program's place, the window manager's, the fit's), and whatever
// frame it stands in, the pointer the program put on one of its controls follows that control,
// until the user moves the pointer.
void KeepPointerOver(GtkWidget* widget);

}  // namespace platform::detail
