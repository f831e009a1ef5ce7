#include "platform/x_error_trap.h"

namespace platform::detail {
namespace {

// Whether a request failed since the innermost trap was set: noted by the error handler the
// traps put in place.
bool g_bRequestFailed = false;
int NoteFailure(Display*, XErrorEvent*) {
  g_bRequestFailed = true;
  return 0;
}

}  // namespace

cXErrorTrap::cXErrorTrap(Display* display) : m_pDisplay(display) {
  if (!display) return;
  // Requests made before are answered under the trap (or handler) they were made under.
  XSync(display, False);
  m_bOuterFailed = g_bRequestFailed;
  g_bRequestFailed = false;
  m_Previous = XSetErrorHandler(&NoteFailure);
}

cXErrorTrap::~cXErrorTrap() {
  if (!m_pDisplay) return;
  XSync(m_pDisplay, False);
  XSetErrorHandler(m_Previous);
  g_bRequestFailed = m_bOuterFailed;
}

bool cXErrorTrap::failed() {
  if (!m_pDisplay) return false;
  XSync(m_pDisplay, False);
  return g_bRequestFailed;
}

}  // namespace platform::detail
