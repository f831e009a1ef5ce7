#pragma once
// What the watch over the window manager (manager_change.cpp) decides from its looks at the
// screen's window manager mark, one look at a time, without a display; and its test hooks.
#include "platform/window_manager.h"

namespace platform {

// What the looks so far tell: the mark at the last look, once one was taken; whether the check
// window there came ahead of the owner that takes the selection with it, or the owner came
// ahead of its check window; and the check window of the window manager leaving, until it is
// gone.
struct sManagerLooks {
  bool known = false;
  sWindowManagerMark last;
  bool checkAhead = false, ownerAhead = false;
  unsigned long leaving = 0;
};

// Notes a look's mark; true where it changed since the last look. The one leaving is the one
// whose check window stood before the change, whichever of the two signs the looks saw first.
bool NoteManagerMark(sManagerLooks& looks, const sWindowManagerMark& mark);

// The leaving one's check window was found gone after mark was read. False where mark still
// names it: it went after the read, and the next look reads the mark again.
bool NoteLeavingGone(sManagerLooks& looks, const sWindowManagerMark& mark);

// True where the one that comes is there: it owns the selection and names a check window that is
// not the leaving one's.
bool ManagerThere(const sManagerLooks& looks, const sWindowManagerMark& mark);

namespace detail {
// Test hook: called each time the watch raises the program's shown windows or draws them again.
// Returns what it replaces.
using BroughtForwardHook = void (*)();
BroughtForwardHook SetBroughtForwardHook(BroughtForwardHook hook);
// Test hook: called as the watch is about to take the keyboard, after it looked where it is and
// before it grabs the server to look again. Returns what it replaces.
using KeyboardTakenHook = void (*)();
KeyboardTakenHook SetKeyboardTakenHook(KeyboardTakenHook hook);
}  // namespace detail

}  // namespace platform
