/*
 * Answers questions about the X11 window manager through an Xlib display: whether an EWMH window
 * manager runs, which windows it manages, iconifies or stacks higher, and how wide the frames it
 * draws are. Requests that name a window that may have gone run under a cXErrorTrap, so a vanished
 * window gives false, None, 0 or an empty list rather than an X error. PropertyItems is the shared
 * reader behind the property-based queries. AskedFrameExtents sends a frame question, then asks
 * for a move of a small mark window and polls, taking the mark's move as a sign that the question
 * has been read.
 */
#include "platform/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/x_error_trap.h"

namespace platform {
namespace {

// The most features a window manager's list of them (_NET_SUPPORTED) is read for, and how long
// it is given to get to a question about a frame (one standing still that long on a busy machine
// frames nothing meanwhile either).
constexpr long kMostSupportedAtoms = 1024;
constexpr std::uint64_t kFrameAnswerMs = 5000;

using detail::cXErrorTrap;

// The first items (32 bits each, up to most) of property of window, where it holds items of that
// type; empty where it holds none, or where window is gone (the error is taken here).
std::vector<unsigned long> PropertyItems(Display* display, Window window, Atom property,
                                         Atom wanted, long most = 32) {
  // Traps BadWindow for a window destroyed meanwhile, so the property read simply yields nothing.
  cXErrorTrap trap(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // Reads from offset 0 at most most 32-bit units and never deletes the property; passing wanted
  // as the requested type lets the type check below reject a property of any other type.
  const int status = XGetWindowProperty(display, window, property, 0, most, False, wanted, &type,
                                        &format, &count, &left, &data);
  std::vector<unsigned long> items;
  if (status == Success && !trap.failed() && type == wanted && format == 32 && data) {
    // Xlib hands format-32 data out as an array of C longs, so each item is read as an unsigned
    // long even where that is 64 bits wide.
    const auto* first = reinterpret_cast<const unsigned long*>(data);
    items.assign(first, first + count);
  }
  // Xlib may return a buffer even when the type or format does not match, so it is freed whenever
  // set.
  if (data) XFree(data);
  return items;
}

// The window that property of window names; None where it names none, or where window is gone.
Window NamedWindow(Display* display, Window window, Atom property) {
  const std::vector<unsigned long> items = PropertyItems(display, window, property, XA_WINDOW);
  // Only the first item is used; a property holding several windows names the first.
  return items.empty() ? None : static_cast<Window>(items[0]);
}

}  // namespace

bool WindowManagerRuns(Display* display) {
  if (!display) return false;
  // only_if_exists is True: an atom no client has ever interned means no window manager ever set
  // the check, and no atom is created just to ask.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const Window named = NamedWindow(display, DefaultRootWindow(display), check);
  // The EWMH check both ways: the root names a window that names itself. A property left behind by
  // a window manager that has exited names a window that is gone or no longer points to itself,
  // and fails here.
  return named != None && NamedWindow(display, named, check) == named;
}

sWindowManagerMark WindowManagerMark(Display* display) {
  sWindowManagerMark mark;
  if (!display) return mark;
  // check stays unset unless a window manager passes the two-way check.
  if (WindowManagerRuns(display)) mark.check = RootCheckWindow(display);
  // The ICCCM selection a window manager holds for its screen, e.g. "WM_S0" for screen 0.
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
  mark.owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
  return mark;
}

unsigned long RootCheckWindow(Display* display) {
  if (!display) return None;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  return check == None ? None : NamedWindow(display, DefaultRootWindow(display), check);
}

unsigned long ActiveWindow(Display* display) {
  if (!display) return None;
  const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
  return active == None ? None : NamedWindow(display, DefaultRootWindow(display), active);
}

bool WindowExists(Display* display, unsigned long window) {
  if (!display || window == None) return false;
  cXErrorTrap trap(display);
  XWindowAttributes attributes;
  // A nonzero status alone is not enough: the BadWindow for a missing window arrives as an error,
  // which the trap catches.
  return XGetWindowAttributes(display, window, &attributes) && !trap.failed();
}

namespace {

// Whether window, or a window it lies in below the root, is one that is(at) says so of; false
// where window is gone.
template <typename tIs>
bool WithinWindowThat(Display* display, Window window, tIs is) {
  // Walks up from window through its ancestors; the walk stops at the child of the root, so the
  // root itself is never tested.
  cXErrorTrap trap(display);
  for (Window at = window; at != None;) {
    if (is(at)) return true;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status asked = XQueryTree(display, at, &root, &parent, &children, &count);
    if (children) XFree(children);
    // A failed query also ends the walk, with false.
    if (!asked || trap.failed() || parent == root) break;
    at = parent;
  }
  return false;
}

}  // namespace

bool WithinManagedWindow(Display* display, unsigned long window) {
  if (!display || window == None) return false;
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  if (wmState == None) return false;
  return WithinWindowThat(display, window, [&](Window at) {
    // ICCCM window managers put WM_STATE, of type WM_STATE, on the windows they manage; one item
    // is enough to see it is there.
    return !PropertyItems(display, at, wmState, wmState, 1).empty();
  });
}

bool WithinWindow(Display* display, unsigned long window, unsigned long outer) {
  if (!display || window == None || outer == None) return false;
  // window itself counts, so a window lies within itself.
  return WithinWindowThat(display, window, [&](Window at) { return at == outer; });
}

bool OverrideRedirect(Display* display, unsigned long window) {
  if (!display || window == None) return false;
  cXErrorTrap trap(display);
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && !trap.failed() &&
         attributes.override_redirect;
}

bool WindowIconified(Display* display, unsigned long window) {
  if (!display) return false;
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  if (wmState != None) {
    const std::vector<unsigned long> state = PropertyItems(display, window, wmState, wmState);
    // WM_STATE's first item is the ICCCM state; IconicState means iconified.
    if (!state.empty() && state[0] == IconicState) return true;
  }
  const Atom netState = XInternAtom(display, "_NET_WM_STATE", True),
             hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", True);
  if (netState == None || hidden == None) return false;
  // _NET_WM_STATE is a list of atoms; up to 32 are read, and the window is hidden if
  // _NET_WM_STATE_HIDDEN is among them.
  const std::vector<unsigned long> states = PropertyItems(display, window, netState, XA_ATOM);
  return std::find(states.begin(), states.end(), hidden) != states.end();
}

bool WindowOrigin(Display* display, unsigned long window, int& x, int& y) {
  if (!display || !window) return false;
  cXErrorTrap trap(display);
  Window child = None;
  int atX = 0, atY = 0;
  // Translating (0, 0) gives the corner inside the window's border in root coordinates; x and y
  // are left as they were when this fails.
  const bool known = XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0,
                                           &atX, &atY, &child) &&
                     !trap.failed();
  if (known) {
    x = atX;
    y = atY;
  }
  return known;
}

bool OutermostWindow(Display* display, unsigned long window, unsigned long& outer, int& x, int& y,
                     int& width, int& height) {
  if (!display || !window) return false;
  cXErrorTrap trap(display);
  // Up from window to the window just below the root.
  Window top = window, root = None;
  // Climbs parent by parent; the parent == None case stops the climb when window is the root
  // itself.
  for (;;) {
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status asked = XQueryTree(display, top, &root, &parent, &children, &count);
    if (children) XFree(children);
    if (!asked || trap.failed()) return false;
    if (parent == root || parent == None) break;
    top = parent;
  }
  int atX = 0, atY = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  // Its corner is the outer edge of its border.
  if (!XGetGeometry(display, top, &root, &atX, &atY, &w, &h, &border, &depth) || trap.failed())
    return false;
  outer = top;
  x = atX;
  y = atY;
  // Geometry excludes the border on both sides, e.g. 800 wide with a 1-pixel border gives 802.
  width = static_cast<int>(w + 2 * border);
  height = static_cast<int>(h + 2 * border);
  return true;
}

bool StandsAbove(Display* display, unsigned long window, unsigned long other) {
  unsigned long outer = None, otherOuter = None;
  int x = 0, y = 0, width = 0, height = 0;
  // x, y, width and height are scratch shared by both calls; only the two outermost windows are
  // used.
  if (!OutermostWindow(display, window, outer, x, y, width, height) ||
      !OutermostWindow(display, other, otherOuter, x, y, width, height))
    return false;
  cXErrorTrap trap(display);
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  const Status asked =
      XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  bool above = false;
  if (asked && !trap.failed() && children) {
    // Bottom to top: whichever of the two comes last stands above.
    Window* end = children + count;
    // XQueryTree lists the root's children bottom to top, so window stands above other when
    // other's outermost window comes earlier; the same outermost window for both gives false.
    Window* at = std::find(children, end, static_cast<Window>(outer));
    above = at != end && std::find(children, at, static_cast<Window>(otherOuter)) != at;
  }
  if (children) XFree(children);
  return above;
}

bool MeasuredFrame(Display* display, unsigned long window, int& left, int& right, int& top,
                   int& bottom) {
  unsigned long frame = None;
  int frameX = 0, frameY = 0, outerW = 0, outerH = 0;
  // frame == window means no window manager frame encloses the window, so there is nothing to
  // measure.
  if (!OutermostWindow(display, window, frame, frameX, frameY, outerW, outerH) || frame == window)
    return false;
  cXErrorTrap trap(display);
  Window root = None, child = None;
  int clientX = 0, clientY = 0;
  unsigned int clientW = 0, clientH = 0, clientBorder = 0, depth = 0;
  // The window's area lies inside its own border.
  if (!XGetGeometry(display, window, &root, &clientX, &clientY, &clientW, &clientH, &clientBorder,
                    &depth) ||
      !XTranslateCoordinates(display, window, root, 0, 0, &clientX, &clientY, &child) ||
      trap.failed())
    return false;
  // E.g. frame at (100, 50) sized 820x640 with the client's inside at (110, 80) sized 800x600
  // gives left 10, top 30, right 10, bottom 10; the client's own border counts toward the frame.
  left = clientX - frameX;
  top = clientY - frameY;
  right = frameX + outerW - (clientX + static_cast<int>(clientW));
  bottom = frameY + outerH - (clientY + static_cast<int>(clientH));
  return true;
}

bool FrameExtents(Display* display, unsigned long window, long& left, long& right, long& top,
                  long& bottom) {
  if (!display || window == None) return false;
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
  if (extents == None) return false;
  const std::vector<unsigned long> items = PropertyItems(display, window, extents, XA_CARDINAL);
  // EWMH orders the items left, right, top, bottom; fewer than four means no usable answer.
  if (items.size() < 4) return false;
  // 32-bit items, which the library hands out as longs.
  left = static_cast<long>(items[0]);
  right = static_cast<long>(items[1]);
  top = static_cast<long>(items[2]);
  bottom = static_cast<long>(items[3]);
  return true;
}

namespace {
// Where the mark is created; MarkMoved tells a move by x no longer being kMarkX.
constexpr int kMarkX = -16, kMarkY = -16;
}  // namespace

unsigned long AskWindowManagerForMark(Display* display) {
  if (!display) return None;
  cXErrorTrap trap(display);
  XSetWindowAttributes attributes{};
  // A 1x1 InputOnly window, never mapped, which shows nothing.
  const Window mark = XCreateWindow(display, DefaultRootWindow(display), kMarkX, kMarkY, 1, 1, 0,
                                    CopyFromParent, InputOnly, CopyFromParent, 0, &attributes);
  // The move is asked one pixel to the right, after the frame question, so its taking effect comes
  // after that question.
  if (mark != None) XMoveWindow(display, mark, kMarkX + 1, kMarkY);
  XFlush(display);
  // On any error the mark, if it was made, is destroyed and None returned.
  if (!trap.failed()) return mark;
  DropMark(display, mark);
  return None;
}

bool MarkMoved(Display* display, unsigned long mark) {
  if (!display || mark == None) return false;
  cXErrorTrap trap(display);
  Window markRoot = None;
  int x = kMarkX, y = kMarkY;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  return XGetGeometry(display, mark, &markRoot, &x, &y, &width, &height, &border, &depth) &&
         !trap.failed() && x != kMarkX;
}

void DropMark(Display* display, unsigned long mark) {
  if (!display || mark == None) return;
  cXErrorTrap trap(display);
  // Destroying an already gone window raises an error the trap takes.
  XDestroyWindow(display, mark);
  XFlush(display);
}

bool AskedFrameExtents(Display* display, unsigned long window, long& left, long& right, long& top,
                       long& bottom) {
  // Without a running window manager no one would answer, so nothing is asked.
  if (!display || window == None || !WindowManagerRuns(display)) return false;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", True),
             supported = XInternAtom(display, "_NET_SUPPORTED", True);
  if (request == None || supported == None) return false;
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> features =
      PropertyItems(display, root, supported, XA_ATOM, kMostSupportedAtoms);
  // Only asked where the window manager lists _NET_REQUEST_FRAME_EXTENTS among up to 1024
  // supported features.
  if (std::find(features.begin(), features.end(), request) == features.end()) return false;
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = window;
  ask.xclient.message_type = request;
  ask.xclient.format = 32;
  // A window manager answers when it gets to the question, which on a busy machine may be long
  // after it was asked; one that tells its frame only once the window shows (fluxbox) answers
  // nothing. Once the mark asked after the question stands moved, the window manager has read the
  // question, and answered it or not.
  {
    cXErrorTrap trap(display);
    // Client messages meant for the window manager go to the root with these masks, as EWMH asks.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    XFlush(display);
    if (trap.failed()) return false;
  }
  // The mark may be None; the loop then ends only on an answer, a stopped window manager or the
  // 5-second limit.
  const unsigned long mark = AskWindowManagerForMark(display);
  bool answered = false;
  // Polls every 5 ms until kFrameAnswerMs (5000 ms) have passed.
  for (const std::uint64_t start = MonotonicMs(); MonotonicMs() - start < kFrameAnswerMs;
       SleepMs(5)) {
    // The mark first: the window manager wrote its answer before it moved it.
    const bool read = mark != None && MarkMoved(display, mark);
    answered = FrameExtents(display, window, left, right, top, bottom);
    if (answered || read || !WindowManagerRuns(display)) break;
  }
  // DropMark ignores None, so a mark that could not be made needs no check.
  DropMark(display, mark);
  return answered;
}

void KeepAreaWhereAsked(Display* display, unsigned long window, bool keep) {
  if (!display || !window) return;
  cXErrorTrap trap(display);
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  // A window without normal hints starts from empty flags, so only gravity would be set.
  if (!XGetWMNormalHints(display, window, hints, &supplied)) hints->flags = 0;
  const int wanted = keep ? StaticGravity : NorthWestGravity;
  const bool asked = (hints->flags & PWinGravity) != 0;
  // A gravity already given is rewritten only when it differs; none given is written only when
  // keep asks for StaticGravity, since NorthWestGravity is what no gravity means. E.g. keep false
  // and no hints: nothing is written.
  if (asked ? hints->win_gravity != wanted : keep) {
    hints->win_gravity = wanted;
    hints->flags |= PWinGravity;
    XSetWMNormalHints(display, window, hints);
  }
  XFree(hints);
  // Reads the trap so an error from a window gone meanwhile is taken here.
  trap.failed();  // a window gone meanwhile asks nothing
}

unsigned long UserTime(Display* display, unsigned long window) {
  if (!display || window == None) return 0;
  const Atom time = XInternAtom(display, "_NET_WM_USER_TIME", True),
             timeWindow = XInternAtom(display, "_NET_WM_USER_TIME_WINDOW", True);
  if (time == None) return 0;
  if (timeWindow != None) {
    // A window may keep its user time on another window named by _NET_WM_USER_TIME_WINDOW; that
    // one is read instead.
    if (const Window named = NamedWindow(display, window, timeWindow); named != None)
      window = named;
  }
  const std::vector<unsigned long> items = PropertyItems(display, window, time, XA_CARDINAL);
  // Keeps the low 32 bits, the width of an X timestamp; 0 stands for no time known.
  return items.empty() ? 0 : items[0] & 0xFFFFFFFFul;
}

}  // namespace platform
