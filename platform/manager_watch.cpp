#include "platform/manager_watch.h"

#include <utility>

namespace platform {

bool NoteManagerMark(sManagerLooks& looks, const sWindowManagerMark& mark) {
  const sWindowManagerMark last = std::exchange(looks.last, mark);
  if (!std::exchange(looks.known, true) || mark == last) return false;
  if (mark.check != last.check) {
    // The check window that stood went, or another stands for it: the one that named it leaves.
    if (last.check != 0) looks.leaving = last.check;
    if (mark.owner != last.owner) {
      looks.checkAhead = false;
      looks.ownerAhead = mark.check == 0 && mark.owner != 0;
    } else if (mark.check != 0) {
      // A new check window under the same owner is the next owner's, unless that owner came first.
      looks.checkAhead = !looks.ownerAhead;
      looks.ownerAhead = false;
    } else {
      looks.checkAhead = false;
    }
  } else if (looks.checkAhead) {
    // The one whose check window came ahead takes the selection.
    if (mark.owner != 0) looks.checkAhead = false;
  } else {
    // Another took the selection, or none holds it: the check window that stands is the one
    // leaving's.
    if (last.check != 0) looks.leaving = last.check;
    looks.ownerAhead = mark.owner != 0;
  }
  return true;
}

bool NoteLeavingGone(sManagerLooks& looks, const sWindowManagerMark& mark) {
  if (mark.check == looks.leaving) return false;
  looks.leaving = 0;
  return true;
}

bool ManagerThere(const sManagerLooks& looks, const sWindowManagerMark& mark) {
  return mark.check != 0 && mark.owner != 0 && mark.check != looks.leaving && !looks.checkAhead;
}

}  // namespace platform
