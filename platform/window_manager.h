#pragma once
// Whether a window manager runs on an X display, whether it minimised a window, and what a
// window tells it of its user's last input. Main thread only.

struct _XDisplay;

namespace platform {

// True when a window manager runs on the display: the root names its check window
// (_NET_SUPPORTING_WM_CHECK), and that window names itself. One that was killed leaves the
// root's note behind, naming a window that is gone, or one that names another.
bool WindowManagerRuns(_XDisplay* display);

// True where a window manager minimised the window (iconified it): its WM_STATE says so, or its
// _NET_WM_STATE holds _NET_WM_STATE_HIDDEN. Only a window manager writes either; a window gone
// has neither.
bool WindowIconified(_XDisplay* display, unsigned long window);

// The X server's time of the user's last key or click in the window, as the window tells the
// window manager (_NET_WM_USER_TIME, on the window that _NET_WM_USER_TIME_WINDOW names where it
// names one); 0 where it tells none, or is gone.
unsigned long UserTime(_XDisplay* display, unsigned long window);

}  // namespace platform
