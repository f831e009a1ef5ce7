/*
 * Implements the window framework's geometry and message routing. cWnd keeps its client, outer and
 * drawing rectangles in step through CalcFrame. It asks the host for its real rectangle and moves
 * it through the virtual HostWindowRect and HostMove, falling back to its stored position when the
 * host reports none. DefWndProc refreshes the mouse state on each message before dispatching the
 * routed ones to the virtual handlers. Each cWnd stays in the list it was bound to until it is
 * rebound or destroyed.
 */
#include "shell/wnd.h"

#include "foundation/window_messages.h"

#include <algorithm>

#include "foundation/report.h"
#include "platform/video.h"

// Allocated and never freed, so the list still exists whenever a window's destructor erases itself
// from it.
cWndList& g_WndList = *new cWndList;

namespace {
// The button latches and the previous down states, shared by every window.
bool g_bLeftLatch = false, g_bRightLatch = false;
bool g_bPrevLeft = false, g_bPrevRight = false;

// Converts width and height to right and bottom; gives 640×480 at the origin when the platform
// reports no work area.
cRect WorkArea() {
  int x = 0, y = 0, w = 0, h = 0;
  if (!platform::DisplayWorkArea(x, y, w, h)) return cRect{0, 0, 640, 480};
  return cRect{x, y, x + w, y + h};
}
}  // namespace

// Previous down states are taken first, so released means down at this window's last update and up
// now. A press counts only while the shared latch is clear: left held over two updates is pressed
// on the first only, and no other window sees that press until the button goes up. Without bit 1
// the old down states feed bits 2 and 4.
int cMouse::Update(int mask, bool leftDown, bool rightDown) {
  const bool wasLeft = bLeft != 0, wasRight = bRight != 0;
  g_bPrevLeft = wasLeft;
  g_bPrevRight = wasRight;
  nMask = mask;
  if (mask & 1) {
    bLeft = leftDown;
    bRight = rightDown;
  }
  if (mask & 2) {
    bLeftPressed = bLeft && !g_bLeftLatch;
    bRightPressed = bRight && !g_bRightLatch;
    g_bLeftLatch = bLeft != 0;
    g_bRightLatch = bRight != 0;
  }
  if (mask & 4) {
    bLeftReleased = wasLeft && !bLeft;
    bRightReleased = wasRight && !bRight;
  }
  return 1;
}

void ResetMouseLatches() { g_bLeftLatch = g_bRightLatch = g_bPrevLeft = g_bPrevRight = false; }

sFrame FrameForStyle(std::uint32_t) {
  // The host's window manager draws caption and borders outside the client area, so a
  // window's outer size as the program places it is its client size.
  return sFrame{};
}

// A negative coordinate goes to 0, not to the area's left or top. Width 800 at x 1200, in an area
// whose right is 1920, reaches the edge and moves to 1120; a window wider than the area ends with
// a negative x.
void ClampToWorkArea(int& x, int& y, int outerWidth, int outerHeight, const cRect& workArea) {
  if (x < 0)
    x = 0;
  else if (x + outerWidth >= workArea.right)
    x = workArea.right - outerWidth;
  if (y < 0)
    y = 0;
  else if (y + outerHeight >= workArea.bottom)
    y = workArea.bottom - outerHeight;
}

void KeepTitleBarInWorkArea(int& x, int& y, int width, int height, const sFrame& frame,
                            const cRect& workArea) {
  const int left = x - frame.nLeft, top = y - frame.nTop;
  const int outerWidth = width + frame.Horizontal(), outerHeight = height + frame.Vertical();
  // The window passes when its outer left, top and right fit and the client top, just under the
  // title bar, is not below the area's bottom.
  const bool titleBarInside = left >= workArea.left && top >= workArea.top &&
                              left + outerWidth <= workArea.right && y <= workArea.bottom;
  if (titleBarInside) return;
  auto into = [](int at, int size, int from, int to) {
    // A size at least as large as the span goes to its start; otherwise the window is clamped to
    // end inside: width 300 at 900 in 0 to 1024 moves to 724.
    return size >= to - from ? from : std::clamp(at, from, to - size);
  };
  x = into(left, outerWidth, workArea.left, workArea.right) + frame.nLeft;
  y = into(top, outerHeight, workArea.top, workArea.bottom) + frame.nTop;
}

cWnd::~cWnd() {
  for (cMemDC& dc : m_MemDC) dc.Release();
  if (m_pWndList) std::erase(*m_pWndList, this);
}

void cWnd::Bind(int id, HWND owner, cWndList* list) {
  m_nId = id;
  m_hOwner = owner;
  // Leaving the previous list first keeps a rebound window from being listed twice or left in a
  // stale list.
  if (m_pWndList) std::erase(*m_pWndList, this);
  m_pWndList = list;
  if (list) list->push_back(this);
}

void cWnd::Setup(int width, int height, int minWidth, int minHeight, int maxWidth, int maxHeight,
                 std::uint32_t style) {
  m_rcRequest = cRect{0, 0, width, height};
  m_rcClient = cRect{0, 0, width, height};
  m_rcMin = cRect{0, 0, minWidth, minHeight};
  m_rcMax = cRect{0, 0, maxWidth, maxHeight};
  m_dwStyle = style;
  if (!m_hWnd) CalcFrame();
}

void cWnd::CalcFrame() {
  m_Frame = FrameForStyle(m_dwStyle);
  m_rcOuter = cRect{0, 0, m_rcClient.Width() + m_Frame.Horizontal(),
                    m_rcClient.Height() + m_Frame.Vertical()};
  m_rcDraw = cRect{0, 0, m_rcClient.Width(), m_rcClient.Height()};
}

void cWnd::RefreshStyle() {
  cRect outer;
  if (m_hWnd && HostWindowRect(outer))
    m_rcClient = cRect{0, 0, outer.Width() - m_Frame.Horizontal(),
                       outer.Height() - m_Frame.Vertical()};
  CalcFrame();
}

void cWnd::SetPos(int x, int y) {
  HostMove(x, y, m_rcOuter.Width(), m_rcOuter.Height());
  m_nX = x;
  m_nY = y;
  CalcFrame();
}

void cWnd::SetClientSize(int width, int height) {
  cRect outer;
  // Keeps the current top-left, taken from the host or else the stored position, and changes only
  // the client size.
  if (!HostWindowRect(outer)) outer = cRect{m_nX, m_nY, m_nX, m_nY};
  MoveClient(outer.left, outer.top, width, height);
}

void cWnd::MoveClient(int x, int y, int width, int height) {
  m_rcClient = cRect{0, 0, width, height};
  HostMove(x, y, width + m_Frame.Horizontal(), height + m_Frame.Vertical());
  CalcFrame();
}

void cWnd::Center() {
  cRect outer;
  if (!HostWindowRect(outer)) outer = cRect{m_nX, m_nY, m_nX + m_rcOuter.Width(),
                                            m_nY + m_rcOuter.Height()};
  int dx = 0, dy = 0, dw = 0, dh = 0;
  if (!platform::DisplaySize(dw, dh)) return;
  // With dx and dy at 0, each coordinate is (display size − outer size) / 2: an 800-wide window on
  // a 1920-wide display goes to x 560.
  SetPos((outer.left + dx + dw - outer.right) / 2, (outer.top + dy + dh - outer.bottom) / 2);
}

void cWnd::Place() {
  const cRect work = WorkArea();
  int x = 0, y = 0;
  cWnd* ref = m_pRefWnd ? m_pRefWnd : m_pRefCtrl;
  cRect refRect;
  if (ref && ref->HostWindowRect(refRect)) {
    x = refRect.left;
    y = refRect.top;
    if (m_bCenterOnRef) {
      x += ref->m_rcClient.Width() / 2 - m_rcClient.Width() / 2;
      y += ref->m_rcClient.Height() / 2 - m_rcClient.Height() / 2;
    }
    ClampToWorkArea(x, y, m_rcOuter.Width(), m_rcOuter.Height(), work);
  } else if (m_nReqX != -1000 && m_nReqY != -1000) {
    x = m_nReqX;
    y = m_nReqY;
    ClampToWorkArea(x, y, m_rcOuter.Width(), m_rcOuter.Height(), work);
    m_nReqX = x;
    m_nReqY = y;
  } else {
    return;
  }
  SetPos(x, y);
}

void cWnd::FillMinMaxInfo(sMinMaxInfo& info) const {
  info.nMinTrackWidth = m_rcMin.Width() + m_Frame.Horizontal();
  info.nMinTrackHeight = m_rcMin.Height() + m_Frame.Vertical();
  info.nMaxTrackWidth = m_rcMax.Width() + m_Frame.Horizontal();
  info.nMaxTrackHeight = m_rcMax.Height() + m_Frame.Vertical();
}

int cWnd::GetCursorClient(int anyPosition, int mask) {
  int sx = 0, sy = 0;
  bool left = false, right = false;
  if (!platform::GlobalMouse(sx, sy, left, right)) ErrLog("GetCursorPos失敗！");
  cRect outer;
  if (!HostWindowRect(outer)) outer = cRect{m_nX, m_nY, m_nX, m_nY};
  // Screen coordinates become drawing-area coordinates by subtracting the window origin, the frame
  // and the drawing offset.
  const int x = sx - outer.left - m_Frame.nLeft - m_rcDraw.left;
  const int y = sy - outer.top - m_Frame.nTop - m_rcDraw.top;
  // Outside the drawing area, unless anyPosition is set, the mouse state keeps its old values and
  // 0 is returned.
  if (!anyPosition && (x < 0 || x >= m_rcDraw.Width() || y < 0 || y >= m_rcDraw.Height()))
    return 0;
  m_Mouse.x = x;
  m_Mouse.y = y;
  m_nCursorX = outer.left + x;
  m_nCursorY = outer.top + y;
  return m_Mouse.Update(mask, left, right);
}

int cWnd::DefWndProc(HWND hwnd, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) {
  m_hWnd = hwnd;
  if (message == WM_COMMAND) {
    if (m_bCommandGuard) return 0;  // a command arriving while one is handled is dropped
    // The guard is cleared only after OnCommand returns, so commands raised inside it are dropped.
    m_bCommandGuard = 1;
  }
  // Every message, routed or not, refreshes the mouse with all three mask bits.
  GetCursorClient(0, 7);
  switch (message) {
    case WM_DESTROY:
      m_hWnd = nullptr;
      return 1;
    case WM_MOVE: {
      cRect outer;
      if (HostWindowRect(outer)) {
        m_nX = outer.left;
        m_nY = outer.top;
      }
      return 1;
    }
    case WM_SIZE:
      RefreshStyle();
      return 1;
    case WM_ACTIVATEAPP:
      return 1;
    case WM_PAINT:
      OnPaint();
      return 1;
    case WM_GETMINMAXINFO:
      if (lParam) FillMinMaxInfo(*reinterpret_cast<sMinMaxInfo*>(lParam));
      return 1;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      m_bCommandGuard = 0;
      return 1;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); return 1;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); return 1;
    case WM_RBUTTONDOWN: OnRButtonDown(wParam, lParam); return 1;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(wParam, lParam); return 1;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(wParam, lParam); return 1;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); return 1;
    case WM_RBUTTONUP: OnRButtonUp(wParam, lParam); return 1;
  }
  return 0;
}

bool cWnd::HostWindowRect(cRect& outer) const {
  (void)outer;
  return false;
}

void cWnd::HostMove(int, int, int, int) {}
