#pragma once
// Whether a display server of each kind could be reached from this process at all, read from
// the environment alone, so that no library is asked to connect where it would only complain
// on standard error.

namespace platform {

// True when a Wayland display could be reached: WAYLAND_DISPLAY names its socket by an absolute
// path, or the runtime folder XDG_RUNTIME_DIR is set, where the socket lies.
bool WaylandReachable();

}  // namespace platform
