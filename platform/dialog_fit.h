#pragma once
// One unit for every dialog, box and chooser, and how they are held inside the screen's work
// area: places, sizes, the work area and the pointer are in the screen's pixels, as the game
// window's are; a dialog's layout (and points within it) in the layout's pixels, which are the
// toolkit's. Main thread only. The scale's conversions are in dialog_scale.cpp, the pointer in
// dialog_pointer.cpp, the narrowing and shortening to a small screen in dialog_narrow.cpp, the
// fit and its rules in dialog_fit.cpp.

// The toolkit's window, for the parts used by the program's other toolkit windows.
typedef struct _GtkWidget GtkWidget;

namespace platform {

// The number of screen pixels to a layout pixel, the scale the desktop draws the toolkit's
// windows at: known before the first dialog is built (it starts the toolkit; 1 without a
// display).
int DialogScale();
// The one conversion between the toolkit's pixels and the screen's, by DialogScale. Toward the
// top left where a screen pixel lies between two of the toolkit's.
int ToScreen(int toolkitPixels);
int ToToolkit(int screenPixels);

// The work area (the screen less panels) of the monitor dialogs open on (the one under the
// pointer); false without one.
bool MonitorWorkArea(int& x, int& y, int& width, int& height);

// Moves the pointer to a screen position where the display allows it (X11); false elsewhere.
bool MovePointer(int x, int y);
// Moves the pointer over the point (dx, dy) of a dialog's layout (from its frame's corner) for
// a dialog whose frame stands at (x, y) on the screen: where it will most likely be, before the
// dialog shows.
bool MovePointerIntoDialog(int x, int y, int dx, int dy);

// A rectangle in the screen's pixels.
struct sScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const sScreenRect&) const = default;
};

// Keeps the window, frame included, inside the work area of its monitor: it grows no larger than
// the area, whoever asks for the size, and is moved inside whenever its size or frame changes.
// A place the user moves it to is kept.
void HoldInWorkArea(GtkWidget* window);
// A window wider than the work area of its monitor (a box's long text, a chooser at a large
// scale on a small screen) is made narrower before it shows, as far as what it shows allows:
// its texts wrap sooner, its edits show fewer characters at once, a chooser leaves out its list
// of places. One taller than the area, frame included, is made shorter: a chooser's list of
// files asks for no more height than the page it shows. Again whenever what it shows asks for
// more, and as the window manager tells the frame it put it in.
void NarrowToWorkArea(GtkWidget* window);
// The one way a window is moved, by the program and by the fit alike: its frame's corner to
// (x, y) on the screen, to the pixel (where the toolkit's own move reaches only its scaled
// pixels). A window not yet shown shows there, inside the work area; its place is checked again
// at its next change, and while it stands there.
void MoveFrameTo(GtkWidget* window, int x, int y);
// The shown window's frame (the window manager's decoration included), and the corner of its
// own area, on the screen to the screen's pixel (the toolkit's own answers count its scaled
// pixels and round a frame at an odd place); false while it is not shown.
bool FrameOnScreen(GtkWidget* window, sScreenRect& frame);
bool OriginOnScreen(GtkWidget* window, int& x, int& y);
// While the user leaves the pointer where the program last put it (MovePointer), it is put on the
// middle of the window's control, as the control stands on the screen once the window shows, and
// follows it wherever the window goes, whatever frame the window manager draws round it.
void HoldPointerOn(GtkWidget* window, GtkWidget* control);

namespace detail {
// Test hook: given each frame a window manager put a dialog in, as the fit measures it, which it
// may change (to one the window manager shows between its steps). Returns what it replaces.
using FrameSeenHook = void (*)(sScreenRect& frame);
FrameSeenHook SetFrameSeenHook(FrameSeenHook hook);
// Test hook: while set, the window manager is taken to tell nothing of the frame it will draw
// round a dialog before the dialog shows (as one that answers too late). Returns what it replaces.
bool SetFrameWidthsUntold(bool untold);
}  // namespace detail

}  // namespace platform
