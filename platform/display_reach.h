#pragma once
// Whether a display server of each kind could be reached from this process at all, so that no
// library is given a display where it would only complain on standard error, or one that is
// not what it takes it for.

namespace platform {

// True when a Wayland display answers as a compositor: the socket WAYLAND_DISPLAY names (by an
// absolute path, or by its name, wayland-0 unset, in the runtime folder XDG_RUNTIME_DIR) takes
// a connection and, asked for its globals, announces a compositor and a seat within a short
// wait. Another server's socket there (an X server's, a message bus's) does not, nor one that
// never answers. The answer for a socket is kept for the process's life, for as long as the
// same socket takes connections: a socket that did not answer in time is not waited for again.
bool WaylandReachable();

}  // namespace platform
