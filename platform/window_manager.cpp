#include "platform/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

// The window that property of window names; None where it names none, or where window is gone
// (the error is taken here).
bool g_bLookFailed = false;
int NoteLookFailure(Display*, XErrorEvent*) {
  g_bLookFailed = true;
  return 0;
}
Window NamedWindow(Display* display, Window window, Atom property) {
  XSync(display, False);
  g_bLookFailed = false;
  XErrorHandler previous = XSetErrorHandler(&NoteLookFailure);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &left, &data);
  XSync(display, False);
  XSetErrorHandler(previous);
  Window named = None;
  if (status == Success && !g_bLookFailed && type == XA_WINDOW && format == 32 && count == 1 &&
      data)
    named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return named;
}

}  // namespace

bool WindowManagerRuns(Display* display) {
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const Window named = NamedWindow(display, DefaultRootWindow(display), check);
  return named != None && NamedWindow(display, named, check) == named;
}

}  // namespace platform
