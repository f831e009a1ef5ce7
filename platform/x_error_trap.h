#pragma once
// Requests about an X window that may be gone by the time the server reads them (a window
// manager's frame, a window of the program's or of another): their errors are taken here, not
// by the error handler that ends the program (internal to platform/; main thread only).
#include <X11/Xlib.h>

namespace platform::detail {

// While it lives, the server's refusals of requests made on display are noted, not reported;
// failed() tells whether any request made since it was set failed. Traps may be set inside one
// another: each tells only its own requests' failures, and the one outside goes on as it was.
// Any X connection (the toolkit's, the video system's); a null display traps nothing.
class cXErrorTrap {
 public:
  explicit cXErrorTrap(Display* display);
  ~cXErrorTrap();
  cXErrorTrap(const cXErrorTrap&) = delete;
  cXErrorTrap& operator=(const cXErrorTrap&) = delete;
  bool failed();

 private:
  Display* m_pDisplay;
  XErrorHandler m_Previous = nullptr;
  bool m_bOuterFailed = false;
};

}  // namespace platform::detail
