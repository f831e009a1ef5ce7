#pragma once
// Whether a window manager runs on an X display. Main thread only.

struct _XDisplay;

namespace platform {

// True when a window manager runs on the display: the root names its check window
// (_NET_SUPPORTING_WM_CHECK), and that window names itself. One that was killed leaves the
// root's note behind, naming a window that is gone, or one that names another.
bool WindowManagerRuns(_XDisplay* display);

}  // namespace platform
