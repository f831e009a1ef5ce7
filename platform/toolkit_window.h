#pragma once
// Toolkit windows of the program (dialogs, file choosers, message boxes) and the game window.
#include <gtk/gtk.h>

namespace platform {

// Marks the window as belonging to the game window, so that window managers keep it above the
// game window and give it the focus where the user activates the game window. Done as the
// window is made real on the screen; nothing where the game window is no X window on the
// toolkit's own X server (no window yet, the dummy driver, Wayland).
void BelongToGameWindow(GtkWidget* window);
// Keeps the window, frame included, inside the work area of its monitor: it grows no larger than
// the area, whoever asks for the size, and is moved inside whenever its size or frame changes.
// A place the user moves it to is kept.
void HoldInWorkArea(GtkWidget* window);
// A window wider than the work area of its monitor (a box's long text, a chooser at a large
// scale on a small screen) is made narrower before it shows, as far as what it shows allows:
// its texts wrap sooner, its edits show fewer characters at once, a chooser leaves out its list
// of places.
void NarrowToWorkArea(GtkWidget* window);
// The label goes on to further lines where its text is wider than the label: at spaces, and
// between any two characters where a word alone is wider.
void WrapAnywhere(GtkWidget* label);
// The message dialog's texts wrap as WrapAnywhere's (a long file name is one word).
void WrapMessageText(GtkWidget* box);

// Run about every millisecond while a dialog, box or chooser is open: the idle service.
gboolean IdleTick(gpointer);
// A close request (a signal from outside, the main window's close box) while a chooser or a
// dialog waits for the user: it gives way, and the request stays for the program's own loop.
bool CloseWaiting();
// A rectangle in the screen's pixels.
struct sScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The one conversion between the toolkit's pixels (those of a dialog's layout) and the
// screen's, by DialogScale. Toward the top left where a screen pixel lies between two of the
// toolkit's.
int ToScreen(int toolkitPixels);
int ToToolkit(int screenPixels);
// The shown window's frame (the window manager's decoration included), and the corner of its
// own area, on the screen to the screen's pixel (the toolkit's own answers count its scaled
// pixels and round a frame at an odd place); false while it is not shown.
bool FrameOnScreen(GtkWidget* window, sScreenRect& frame);
bool OriginOnScreen(GtkWidget* window, int& x, int& y);
// While the user leaves the pointer where the program last put it (MovePointer), it follows the
// window's frame wherever the frame goes, over the point (dx, dy) of its layout from the frame's
// corner (the toolkit's pixels).
void HoldPointerOver(GtkWidget* window, int dx, int dy);
// The window is placed anew by the program, its frame's corner at (x, y) on the screen: its place
// is checked again at its next change, and while it stands there.
void ForgetFit(GtkWidget* window, int x, int y);

}  // namespace platform
