#pragma once
// Whether a window manager runs on an X display, whether it minimised a window, the frame it
// put a window in, and what a window tells it of its user's last input. Main thread only.

struct _XDisplay;

namespace platform {

// True when a window manager runs on the display: the root names its check window
// (_NET_SUPPORTING_WM_CHECK), and that window names itself. One that was killed leaves the
// root's note behind, naming a window that is gone, or one that names another.
bool WindowManagerRuns(_XDisplay* display);

// Which window manager manages the display: the check window it names (where WindowManagerRuns),
// and the window that owns the screen's window manager selection (WM_S0, taken by a window
// manager as it starts and given up as it ends); each 0 where there is none. One that takes the
// screen over from another changes either.
struct sWindowManagerMark {
  unsigned long check = 0, owner = 0;
  bool operator==(const sWindowManagerMark&) const = default;
};
sWindowManagerMark WindowManagerMark(_XDisplay* display);

// The check window the root names (_NET_SUPPORTING_WM_CHECK), as written, whether or not it
// names itself; 0 where it names none.
unsigned long RootCheckWindow(_XDisplay* display);

// The window the window manager says is active (_NET_ACTIVE_WINDOW on the root); 0 where it says
// none.
unsigned long ActiveWindow(_XDisplay* display);

// True while window exists.
bool WindowExists(_XDisplay* display, unsigned long window);

// True where window, or a window it lies in below the root, is a program's window that a window
// manager manages or managed (it carries WM_STATE): the keyboard there is with that program.
bool WithinManagedWindow(_XDisplay* display, unsigned long window);

// True where window is outer, or lies in it (outer's child windows, and theirs); false where
// either is gone.
bool WithinWindow(_XDisplay* display, unsigned long window, unsigned long outer);

// True where window is override-redirect: no window manager manages it (a menu, or a window
// manager's own window).
bool OverrideRedirect(_XDisplay* display, unsigned long window);

// True where a window manager minimised the window (iconified it): its WM_STATE says so, or its
// _NET_WM_STATE holds _NET_WM_STATE_HIDDEN. Only a window manager writes either; a window gone
// has neither.
bool WindowIconified(_XDisplay* display, unsigned long window);

// The top-left corner of window's own area on the screen; false where window is gone.
bool WindowOrigin(_XDisplay* display, unsigned long window, int& x, int& y);

// The outermost window between window and the root (the frame a window manager put window in;
// window itself where it sits on the root), and that one's place and size on the screen, its
// border included. False where window is gone.
bool OutermostWindow(_XDisplay* display, unsigned long window, unsigned long& outer, int& x, int& y,
                     int& width, int& height);

// True where the outermost window of window (its frame, or itself) stands above that of other
// among the root's windows; false where either is gone.
bool StandsAbove(_XDisplay* display, unsigned long window, unsigned long other);

// The widths of the frame a window manager put window in (its title bar is the top), measured
// from the frame's own geometry (OutermostWindow), whether or not the window manager tells them
// (one without EWMH, as twm, tells none). False where window sits on the root itself (no window
// manager framed it), or where it is gone.
bool MeasuredFrame(_XDisplay* display, unsigned long window, int& left, int& right, int& top,
                   int& bottom);

// The widths of the frame the window manager says it put window in (_NET_FRAME_EXTENTS: left,
// right, top, bottom); false where window tells none (no EWMH window manager framed it, or it is
// gone). A window manager that went may have left them written.
bool FrameExtents(_XDisplay* display, unsigned long window, long& left, long& right, long& top,
                  long& bottom);

// A window of the program's own, never shown, that the window manager is asked to move: it takes
// the move as a request to itself and grants it, as it does for a window it does not manage, in
// the order it was asked. Once the mark stands moved (MarkMoved), the window manager has read all
// the program asked of it before the mark. 0 where none could be made; DropMark destroys it (0
// asks nothing).
unsigned long AskWindowManagerForMark(_XDisplay* display);
bool MarkMoved(_XDisplay* display, unsigned long mark);
void DropMark(_XDisplay* display, unsigned long mark);

// The widths of the frame the window manager would put window in, asked of it before window is
// shown (_NET_REQUEST_FRAME_EXTENTS) and answered on window as FrameExtents; false where no window
// manager runs, where it takes no such question, where it read the question and gave no answer
// (one that tells its frame only once window shows), or where it did not get to the question
// within five seconds.
bool AskedFrameExtents(_XDisplay* display, unsigned long window, long& left, long& right, long& top,
                       long& bottom);

// Asks the window manager to keep window's own area where a move or the first map puts it, the
// frame around it (static gravity), or, with keep false, to put the frame's corner there (the
// default, north-west gravity). The other size hints stay as they are.
void KeepAreaWhereAsked(_XDisplay* display, unsigned long window, bool keep);

// The X server's time of the user's last key or click in the window, as the window tells the
// window manager (_NET_WM_USER_TIME, on the window that _NET_WM_USER_TIME_WINDOW names where it
// names one); 0 where it tells none, or is gone.
unsigned long UserTime(_XDisplay* display, unsigned long window);

}  // namespace platform
