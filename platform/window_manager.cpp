#include "platform/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// The first items (32 bits each, up to 32) of property of window, where it holds items of that
// type; empty where it holds none, or where window is gone (the error is taken here).
bool g_bLookFailed = false;
int NoteLookFailure(Display*, XErrorEvent*) {
  g_bLookFailed = true;
  return 0;
}
std::vector<unsigned long> PropertyItems(Display* display, Window window, Atom property,
                                         Atom wanted) {
  XSync(display, False);
  g_bLookFailed = false;
  XErrorHandler previous = XSetErrorHandler(&NoteLookFailure);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 32, False, wanted, &type,
                                        &format, &count, &left, &data);
  XSync(display, False);
  XSetErrorHandler(previous);
  std::vector<unsigned long> items;
  if (status == Success && !g_bLookFailed && type == wanted && format == 32 && data) {
    const auto* first = reinterpret_cast<const unsigned long*>(data);
    items.assign(first, first + count);
  }
  if (data) XFree(data);
  return items;
}

// The window that property of window names; None where it names none, or where window is gone.
Window NamedWindow(Display* display, Window window, Atom property) {
  const std::vector<unsigned long> items = PropertyItems(display, window, property, XA_WINDOW);
  return items.empty() ? None : static_cast<Window>(items[0]);
}

}  // namespace

bool WindowManagerRuns(Display* display) {
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const Window named = NamedWindow(display, DefaultRootWindow(display), check);
  return named != None && NamedWindow(display, named, check) == named;
}

bool WindowIconified(Display* display, unsigned long window) {
  if (!display) return false;
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  if (wmState != None) {
    const std::vector<unsigned long> state = PropertyItems(display, window, wmState, wmState);
    if (!state.empty() && state[0] == IconicState) return true;
  }
  const Atom netState = XInternAtom(display, "_NET_WM_STATE", True),
             hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", True);
  if (netState == None || hidden == None) return false;
  const std::vector<unsigned long> states = PropertyItems(display, window, netState, XA_ATOM);
  return std::find(states.begin(), states.end(), hidden) != states.end();
}

unsigned long UserTime(Display* display, unsigned long window) {
  if (!display || window == None) return 0;
  const Atom time = XInternAtom(display, "_NET_WM_USER_TIME", True),
             timeWindow = XInternAtom(display, "_NET_WM_USER_TIME_WINDOW", True);
  if (time == None) return 0;
  if (timeWindow != None) {
    if (const Window named = NamedWindow(display, window, timeWindow); named != None)
      window = named;
  }
  const std::vector<unsigned long> items = PropertyItems(display, window, time, XA_CARDINAL);
  return items.empty() ? 0 : items[0] & 0xFFFFFFFFul;
}

}  // namespace platform
