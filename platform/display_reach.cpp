#include "platform/display_reach.h"

#include <cstdlib>

namespace platform {

bool WaylandReachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display && display[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime;
}

}  // namespace platform
